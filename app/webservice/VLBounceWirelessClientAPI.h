#pragma once

// Asks a wireless drive to drop this phone and let it join again. Reports the
// first failure (no retries).

#include <memory>

#include "app/webservice/VLBaseWebServiceAPI.h"
#include "platform/foundation/Value.h"

inline constexpr char kVLBounceWirelessClientResultKey[] = "com.halvorn.bounceapi.kVLBounceWirelessClientResultKey";
inline constexpr char kVLBounceWirelessClientResultOK[] = "com.halvorn.bounceapi.kVLBounceWirelessClientResultOK";
inline constexpr char kVLBounceWirelessClientResultFailed[] =
    "com.halvorn.bounceapi.kVLBounceWirelessClientResultFailed";

class VLBounceWirelessClientAPIDelegate : public virtual VLWebServiceDelegate {
public:
    virtual void bounceWirelessClientRequestFinishedWithResult(const pf::Dictionary& result) { (void)result; }
};

class VLBounceWirelessClientAPI : public VLBaseWebServiceAPI {
public:
    static std::shared_ptr<VLBounceWirelessClientAPI> create();

    void bounceWirelessClient() { bounceWirelessClientAsync(true); }
    /// With `async` false the caller blocks until the reply was handled.
    void bounceWirelessClientAsync(bool async);
    bool async() const { return async_; }

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    VLBounceWirelessClientAPI() = default;

private:
    void report(const char* value);

    bool async_ = true;
};
