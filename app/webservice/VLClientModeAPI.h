#pragma once

// The Wi-Fi client-mode family of a wireless drive: how many phones may join
// it, the networks it sees and the one it is joined to, joining, forgetting
// and leaving a router network, its own network's security, per-network
// details, and the access-point check (VLClientModeAPI+AccessPoint.cpp).
// One object serves one request (told apart by its tag) and its retries.
// Wi-Fi passwords travel as query parameters because the device takes them
// so; no log line, analytics text or error of this class carries them.

#include <memory>
#include <optional>
#include <string>

#include "app/webservice/VLAdministrationAPI.h"

/// A Wi-Fi network as the requests read it (the connection subsystem's network item).
struct VLWebServiceNetwork {
    std::string ssid;
    /// 1 none, 2 WEP, 3 WPA, 4 WPA2.
    long encryption = 1;
    std::string password;
    bool isHidden = false;
    bool shouldAutomaticallyConnect = false;
    bool shouldSecureConnection = false;
};

class VLClientModeAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFinished[] = "clientModeAPIFinished";
    static constexpr char kFailed[] = "clientModeAPIFailed";
    static constexpr char kScannerFinished[] = "clientModeScannerAPIFinished";
    static constexpr char kScannerFailed[] = "clientModeScannerAPIFailed";
    static constexpr char kIsAPFinished[] = "clientModeIsAPAPIFinished";
    static constexpr char kIsAPFailed[] = "clientModeIsAPAPIFailed";

    virtual void clientModeAPIFinished() {}
    virtual void clientModeAPIFailed() {}
    virtual void clientModeScannerAPIFinished() {}
    virtual void clientModeScannerAPIFailed() {}
    virtual void clientModeIsAPAPIFinished() {}
    virtual void clientModeIsAPAPIFailed() {}
};

class VLClientModeAPI : public VLAdministrationAPI {
public:
    enum Tag : long {
        kGetMaxClientTag = 0,
        kSetMaxClientTag = 1,
        kScanTag = 2,
        kConnectedNetworkTag = 3,
        kGetPasswordTag = 4,
        kSwitchToAPTag = 5,
        kJoinTag = 6,
        kIsAPTag = 7,
        kForgetTag = 8,
        kSecurityStatusTag = 9,
        kChangeSecurityTag = 10,
        kGetDetailsTag = 11,
        kSetDetailsTag = 12,
        kGetPreferredTag = 13,
        kAddPreferredTag = 14,
        kForgetPreferredTag = 15,
        kGetSecureTag = 16,
        kSetSecureTag = 17,
    };
    /// The scan's time-out.
    static constexpr double kScanTimeOutSeconds = 30;
    /// After a join reply, the access-point check follows this much later.
    static constexpr double kCheckAfterJoinSeconds = 10;
    /// Re-checks of the access-point state follow this much later.
    static constexpr double kRecheckSeconds = 3;
    /// Failed checks in a row after which the join times out.
    static constexpr long kMaxFailedChecks = 6;
    /// A captive-portal check is due once this long has passed since the last alert.
    static constexpr double kCaptivePortalInterval = 86400;

    static std::shared_ptr<VLClientModeAPI> create();

    void getMaxClientLimit();
    void setMaxClientLimit(long limit);
    void getWIFINetworks(const std::optional<VLWebServiceNetwork>& network);
    void getConnectedNetwork();
    void getPasswordForNetwork(const std::string& ssid);
    /// To the given device's address, or the object's own when none.
    void swithNetworkToAccessPointMode(const std::optional<std::string>& deviceAddress);
    void joinWIFINetwork(const VLWebServiceNetwork& network);
    /// Nothing at all on a NAS.
    void checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(bool getNetworkName);
    void isNetworkAccessPoint() { checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(false); }
    void forgetNetwork(const std::string& ssid);
    void getNetworkSecurityStatus();
    void changeNetworkSecurity(bool on);
    void getNetworkDetails(const VLWebServiceNetwork& network);
    void setNetworkDetails(const VLWebServiceNetwork& network);
    void getNetworkPreferred(const VLWebServiceNetwork& network);
    /// Adds the network to the preferred ones when it should connect automatically, else removes it.
    void setNetworkPreferred(const VLWebServiceNetwork& network);
    void getSecure(const VLWebServiceNetwork& network);
    void setSecure(const VLWebServiceNetwork& network);

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

    /// The endpoint of the client-mode request started last by any object.
    static const std::string& lastEndpoint();
    /// The request's user info (the forgotten "network", the check's flag).
    const pf::Dictionary& requestUserInfo() const { return requestUserInfo_; }

protected:
    VLClientModeAPI() = default;

private:
    void start(const char* method, VLWebServiceCall call, const char* logFormat,
               const std::optional<std::string>& shown = std::nullopt);
    void postSuccess(long tag, const pf::Value& reply);
    void evaluateAccessPointReply(const pf::Value& reply);
    void accessPointCheckFailed(const std::shared_ptr<VLClientModeAPIDelegate>& delegate, const pf::Value& reply);
    static void checkCaptivePortalIfDue(const pf::Value& data);
    /// Whether the request carries or returns a password, so that logs name only its path.
    static bool carriesSecret(std::optional<long> tag);

    pf::Dictionary requestUserInfo_;
};
