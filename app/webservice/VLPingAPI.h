#pragma once

// The device's service-status ping: tells whether the device's service
// answers, with which firmware and media-scanner state. Reports the first
// failure (no retries); a transport failure also forgets the client
// registration and falls back to the gateway address when discovery knows no
// device address.

#include <memory>

#include "app/webservice/VLBaseWebServiceAPI.h"
#include "platform/foundation/Value.h"

// Keys and values of the ping's (and the wake-up's) result dictionary.
inline constexpr char kVLPingAPIResultKey[] = "com.halvorn.pingapi.kVLPingAPIResultKey";
inline constexpr char kVLPingAPIUIDKey[] = "com.halvorn.pingapi.kVLPingAPIUIDKey";
inline constexpr char kVLPingAPIVersionKey[] = "com.halvorn.pingapi.kVLPingAPIVersionKey";
inline constexpr char kVLPingAPIRevisionKey[] = "com.halvorn.pingapi.kVLPingAPIRevisionKey";
inline constexpr char kVLPingAPIPicVersionKey[] = "com.halvorn.pingapi.kVLPingAPIPicVersionKey";
inline constexpr char kVLPingAPIClientCountKey[] = "com.halvorn.pingapi.kVLPingAPIClientCountKey";
inline constexpr char kVLPingAPIClientIPsKey[] = "com.halvorn.pingapi.kVLPingAPIClientIPsKey";
inline constexpr char kVLPingAPIAPInterfaceIPKey[] = "ap-interface-ip";
inline constexpr char kVLPingAPIUptimeKey[] = "com.halvorn.pingapi.kVLPingAPIUptimeKey";
inline constexpr char kVLPingAPIEncryptionKey[] = "com.halvorn.pingapi.kVLPingAPIEncryptionKey";
inline constexpr char kVLPingApiScannerStatus[] = "com.halvorn.pingapi.kVLPingApiScannerStatus";
inline constexpr char kVLPingAPIIndexStatus[] = "com.halvorn.pingapi.kVLPingAPIIndexStatus";
inline constexpr char kVLPingAPIId3Status[] = "com.halvorn.pingapi.kVLPingAPIId3Status";
inline constexpr char kVLPingAPIThumbGenerationStatus[] = "com.halvorn.pingapi.kVLPingAPIThumbGenerationStatus";
inline constexpr char kAPI_PING_OK[] = "com.halvorn.pingapi.kAPI_PING_OK";
inline constexpr char kAPI_PING_FAILED[] = "com.halvorn.pingapi.kAPI_PING_FAILED";

class VLPingAPIDelegate : public virtual VLWebServiceDelegate {
public:
    virtual void startPingRequestFinishedWithResult(const pf::Dictionary& result) { (void)result; }
};

class VLPingAPI : public VLBaseWebServiceAPI {
public:
    static std::shared_ptr<VLPingAPI> create();

    void startPingRequest() { startPingRequestAsync(true); }
    /// Starts the ping; with `async` false the caller blocks until the reply was handled.
    void startPingRequestAsync(bool async);
    /// Cancels the running ping so that its failure still reaches the delegate,
    /// which reads `silentReport` to decide whether to announce it.
    void cancelAndReportSilently(bool silently);

    bool silentReport() const { return silentReport_; }
    void setSilentReport(bool silent) { silentReport_ = silent; }
    bool async() const { return async_; }

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

    /// The success dictionary made from a service-status reply's "data".
    static pf::Dictionary resultFromStatus(const pf::Value& data);
    /// The failure dictionary.
    static pf::Dictionary failureResult();
    /// When no discovered device has an address, the device address becomes
    /// the gateway guess of the phone's network.
    static void fallBackToGatewayAddressUnlessDiscovered();
    /// The service-status call (async or not).
    static VLWebServiceCall statusCall(bool async);

protected:
    VLPingAPI() = default;

private:
    void report(const pf::Dictionary& result);

    bool silentReport_ = false;
    bool async_ = true;
};
