/*
 * Lets administration tests set what the app's surroundings answer and read back what was asked of
 * them. State queries are answered from plain public fields, while commands are added as short
 * texts to a call list, so a test sets fields before a request and compares the texts, arguments
 * and order afterwards. The delegate records callbacks the same way, by selector, and keeps the
 * items and errors that came with them. The fixture installs the fakes after its base set-up, and
 * two helpers build a network and a refused reply.
 */
#pragma once

// Recording fakes for the administration requests' neighbours (gates, the
// network manager, the connection manager's network state, alerts, the
// application delegate), one delegate for their families, and a fixture that
// installs them over the web-service fakes.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/webservice/VLAdministrationServices.h"
#include "app/webservice/VLClientModeAPI.h"
#include "app/webservice/VLRebuildDatabaseAPI.h"
#include "app/webservice/VLServiceSettingsAPI.h"
#include "app/webservice/support/WebServiceTestSupport.h"

namespace wstest {

// Everything is supported by default, so a test switches off just the gate it is about and the
// others do not get in the way.
struct FakeAdminGates : VLAdministrationGates {
    bool networkDetails = true, getPreferred = true, setPreferred = true, getSecure = true, setSecure = true;
    bool dataRates = true, clients = true, registerName = true, networkInformation = true, channel = true;
    bool fwGetDebug = true, fwSetDebug = true, fwLogs = true;

    bool isNetworkDetailsSupported() const override { return networkDetails; }
    bool isGetPreferredNetworkSupported() const override { return getPreferred; }
    bool isSetPreferredNetworkSupported() const override { return setPreferred; }
    bool isGetNetworkSecureSupported() const override { return getSecure; }
    bool isSetNetworkSecureSupported() const override { return setSecure; }
    bool isGetDataRatesSupported() const override { return dataRates; }
    bool isGetConnectedClientsSupported() const override { return clients; }
    bool isRegisterClientNameSupported() const override { return registerName; }
    bool isGetNetworkInformationSupported() const override { return networkInformation; }
    bool isGetWiFiChannelSupported() const override { return channel; }
    bool isFirmwareLoggingGetDebugStatusSupported() const override { return fwGetDebug; }
    bool isFirmwareLoggingSetDebugStatusSupported() const override { return fwSetDebug; }
    bool isFirmwareLoggingGetLogsSupported() const override { return fwLogs; }
};

// The last operation and the retry count are kept as state and leave no entry in the call list. A
// test sets or reads the fields directly, and the list holds only the actions asked for.
struct FakeNetworkManager : VLNetworkManagerState, CallLog {
    std::string operation;
    long retries = 0;

    std::string lastOperation() const override { return operation; }
    void setLastOperation(const std::string& op) override { operation = op; }
    long numberOfRetries() const override { return retries; }
    void setNumberOfRetries(long count) override { retries = count; }
    void checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(bool name) override {
        // The flag is written into the text, so true gives "check(YES)" and a wrong argument fails
        // the same comparison as a missing call.
        calls.push_back(std::string("check(") + (name ? "YES" : "NO") + ")");
    }
    void isNetworkAccessPoint() override { calls.push_back("isNetworkAccessPoint"); }
    void getConnectedNetwork() override { calls.push_back("getConnectedNetwork"); }
    void swithNetworkToAccessPointMode(const std::optional<std::string>& address) override {
        // A missing address is logged as "none", whereas the device network fake below writes
        // "nil"; expected texts must follow the fake in question.
        calls.push_back("switchToAP(" + address.value_or("none") + ")");
    }
    void downloadFileFromURL(const std::string& url) override { calls.push_back("download(" + url + ")"); }
};

struct FakeDeviceNetwork : VLDeviceNetworkState, CallLog {
    // Empty until someone sets it. The getter then answers true, but a test can look at the field
    // itself to tell "never set" from "set to true".
    std::optional<bool> apMode;
    std::optional<std::string> network;
    // A device is present by default; a test assigns an empty optional to act as if there were
    // none.
    std::optional<std::string> device = std::string("192.168.0.1");

    bool isAPMode() const override { return apMode.value_or(true); }
    void setIsAPMode(bool on) override { apMode = on; }
    std::optional<std::string> connectedNetwork() const override { return network; }
    // The new name is both stored and logged, so later reads see it. A test that fills in the
    // field directly sets the starting state without adding a call.
    void setConnectedNetwork(const std::optional<std::string>& ssid) override {
        network = ssid;
        calls.push_back("setConnectedNetwork(" + ssid.value_or("nil") + ")");
    }
    std::optional<std::string> currentDeviceAddress() const override { return device; }
    void stopJoinNetworkMonitoring() override { calls.push_back("stopJoinNetworkMonitoring"); }
    void handleJoinNetworkTimeout() override { calls.push_back("handleJoinNetworkTimeout"); }
    // Only logged: the name is not kept, so the call list is the place to check it.
    void setJoinNetworkName(const std::optional<std::string>& ssid) override {
        calls.push_back("setJoinNetworkName(" + ssid.value_or("nil") + ")");
    }
    void updateLastestClientDeviceRegistrationInfo() override { calls.push_back("updateRegistration"); }
};

struct FakeAdminAlerts : VLAdministrationAlerts, CallLog {
    void showCaptivePortalAlertViewWithDelegate() override { calls.push_back("captivePortal"); }
    void showConnectionToRouterFailed() override { calls.push_back("routerFailed"); }
    void showAlertWithTitle(const std::string& title, const std::string& message) override {
        // Title and text are joined with a bar, as in "alert(Title|Text)", so one string
        // comparison covers both.
        calls.push_back("alert(" + title + "|" + message + ")");
    }
};

struct FakeAppServices : VLAdministrationAppServices, CallLog {
    void stopAnimatingWiFiButtonToState(long state) override {
        // The state is logged as its number, so expected texts use the numeric value, for example
        // "button(1)".
        calls.push_back("button(" + std::to_string(state) + ")");
    }
    void presentMailViewControllerWithAttachment(bool with) override {
        calls.push_back(std::string("mail(") + (with ? "YES" : "NO") + ")");
    }
};

/// One delegate for the administration families, recording callbacks by selector.
class AdminDelegate : public VLClientModeAPIDelegate,
                      public VLRebuildDatabaseAPIDelegate,
                      public VLServiceSettingsAPIDelegate,
                      public DecliningDelegate,
                      public CallLog {
public:
    // Filled only by callbacks that carry an error. The client-mode failures carry none, so
    // positions here need not match those in the call list.
    std::vector<pf::ErrorPtr> errors;
    // Shared by the MiniDLNA and Samba status callbacks. A later one overwrites the earlier, and
    // the selector in the call list tells which of them filled it.
    std::optional<VLEcoModeOperationStatusItem> statusItem;
    std::optional<VLAllEcoModeOperationStatusItem> ecoItem;

    void clientModeAPIFinished() override { calls.push_back(kFinished); }
    // The class name is needed because the rebuild delegate has a constant with this name too, and
    // the bare name would be ambiguous in a class that inherits both.
    void clientModeAPIFailed() override { calls.push_back(VLClientModeAPIDelegate::kFailed); }
    void clientModeScannerAPIFinished() override { calls.push_back(kScannerFinished); }
    void clientModeScannerAPIFailed() override { calls.push_back(kScannerFailed); }
    void clientModeIsAPAPIFinished() override { calls.push_back(kIsAPFinished); }
    void clientModeIsAPAPIFailed() override { calls.push_back(kIsAPFailed); }
    void databaseRebuildRequestFailedWithError(const pf::ErrorPtr& e) override {
        fail(VLRebuildDatabaseAPIDelegate::kFailed, e);
    }

    void getMiniDLNAStatusAPIFinished(const VLEcoModeOperationStatusItem& i) override {
        statusItem = i;
        calls.push_back("getMiniDLNAStatusAPIFinished:");
    }
    void getMiniDLNAStatusAPIFailedWithError(const pf::ErrorPtr& e) override {
        fail("getMiniDLNAStatusAPIFailedWithError:", e);
    }
    void setMiniDLNAStatusAPIFinished() override { calls.push_back("setMiniDLNAStatusAPIFinished"); }
    void setMiniDLNAStatusAPIFailedWithError(const pf::ErrorPtr& e) override {
        fail("setMiniDLNAStatusAPIFailedWithError:", e);
    }
    void getSambaStatusAPIFinished(const VLEcoModeOperationStatusItem& i) override {
        statusItem = i;
        calls.push_back("getSambaStatusAPIFinished:");
    }
    void getSambaStatusAPIFailedWithError(const pf::ErrorPtr& e) override {
        fail("getSambaStatusAPIFailedWithError:", e);
    }
    void setSambaStatusAPIFinished() override { calls.push_back("setSambaStatusAPIFinished"); }
    void setSambaStatusAPIFailedWithError(const pf::ErrorPtr& e) override {
        fail("setSambaStatusAPIFailedWithError:", e);
    }
    void econoModeStatusAPIFinished(const VLAllEcoModeOperationStatusItem& i) override {
        ecoItem = i;
        calls.push_back("econoModeStatusAPIFinished:");
    }
    void econoModeStatusAPIFailedWithError(const pf::ErrorPtr& e) override {
        fail("econoModeStatusAPIFailedWithError:", e);
    }
    void setEconoModeStatusAPIFinished() override { calls.push_back("setEconoModeStatusAPIFinished"); }
    void setEconoModeStatusAPIFailedWithError(const pf::ErrorPtr& e) override {
        fail("setEconoModeStatusAPIFailedWithError:", e);
    }
    void setConcurrentModeStatusAPIFinished() override { calls.push_back("setConcurrentModeStatusAPIFinished"); }
    void setConcurrentStatusAPIFailedWithError(const pf::ErrorPtr& e) override {
        fail("setConcurrentStatusAPIFailedWithError:", e);
    }

private:
    // Common end of the failure callbacks that carry an error. Selector and error are recorded
    // together, so the errors stay in the order in which the callbacks came.
    void fail(const char* selector, const pf::ErrorPtr& e) {
        calls.push_back(selector);
        errors.push_back(e);
    }
};

/// The web-service fakes plus the administration ones.
class AdminTest : public WithDelegate<WebServiceTest, AdminDelegate> {
protected:
    void SetUp() override {
        // The base set-up runs first, so the administration fakes are added to web-service fakes
        // that are already in place.
        WebServiceTest::SetUp();
        // Each fake is installed under its interface type, named explicitly because the member has
        // the type of the fake.
        install<VLAdministrationGates>(adminGates);
        install<VLNetworkManagerState>(manager);
        install<VLDeviceNetworkState>(deviceNetwork);
        install<VLAdministrationAlerts>(alerts);
        install<VLAdministrationAppServices>(app);
    }

    // The fixture keeps typed pointers to the fakes it installs, so a test can change fields and
    // read call lists. GoogleTest builds a new fixture for each test, so the defaults are restored
    // without any clean-up.
    std::shared_ptr<FakeAdminGates> adminGates = std::make_shared<FakeAdminGates>();
    std::shared_ptr<FakeNetworkManager> manager = std::make_shared<FakeNetworkManager>();
    std::shared_ptr<FakeDeviceNetwork> deviceNetwork = std::make_shared<FakeDeviceNetwork>();
    std::shared_ptr<FakeAdminAlerts> alerts = std::make_shared<FakeAdminAlerts>();
    std::shared_ptr<FakeAppServices> app = std::make_shared<FakeAppServices>();
    NotificationRecorder notes;
};

/// A network to join or ask about, as the Wi-Fi screens fill it in.
inline VLWebServiceNetwork network(std::string ssid, std::string password = {}, bool hidden = false,
                                   bool automatic = true) {
    VLWebServiceNetwork n;
    n.ssid = std::move(ssid);
    // The encryption code and the secure flag are the same for all networks made here; a test that
    // needs other values changes them on the returned object.
    n.encryption = 4;
    n.password = std::move(password);
    n.isHidden = hidden;
    n.shouldAutomaticallyConnect = automatic;
    n.shouldSecureConnection = true;
    return n;
}

// The code is pasted in without quotes, so the default becomes the number 7: {"stat": "FAIL",
// "code": 7, "message": "refused"}. To send it as text the caller passes the quotes too. The
// message is quoted here but not escaped, so it must not contain quotes or backslashes.
inline std::string refusal(const std::string& code = "7", const std::string& message = "refused") {
    return R"({"stat": "FAIL", "code": )" + code + R"(, "message": ")" + message + R"("})";
}

}  // namespace wstest
