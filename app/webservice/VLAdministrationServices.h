#pragma once

// What the administration requests of a wireless drive (client mode, the
// access-point check, service settings, advanced status, database rebuild,
// firmware logs) ask of their neighbours: the API-version gates of their
// endpoints, the network manager's operation state and follow-up calls, the
// connection manager's device network state, the toolkit's alert catalogue
// and the application delegate. Each is a narrow interface its owner
// installs through VLServiceProvider at launch; tests install recording
// fakes. Until one is installed the requests behave as with no gate open, the
// service down, and calls going nowhere.

#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"

/// The gates that say which administration endpoints the device offers.
class VLAdministrationGates {
public:
    virtual ~VLAdministrationGates() = default;
    virtual bool isNetworkDetailsSupported() const { return false; }
    virtual bool isGetPreferredNetworkSupported() const { return false; }
    virtual bool isSetPreferredNetworkSupported() const { return false; }
    virtual bool isGetNetworkSecureSupported() const { return false; }
    virtual bool isSetNetworkSecureSupported() const { return false; }
    virtual bool isGetDataRatesSupported() const { return false; }
    virtual bool isGetConnectedClientsSupported() const { return false; }
    virtual bool isRegisterClientNameSupported() const { return false; }
    virtual bool isGetNetworkInformationSupported() const { return false; }
    virtual bool isGetWiFiChannelSupported() const { return false; }
    virtual bool isFirmwareLoggingGetDebugStatusSupported() const { return false; }
    virtual bool isFirmwareLoggingSetDebugStatusSupported() const { return false; }
    virtual bool isFirmwareLoggingGetLogsSupported() const { return false; }
};

/// The network manager's side: the operation the app asked the device for
/// last, the count of failed access-point checks, and the calls that the
/// replies start again on it.
class VLNetworkManagerState {
public:
    virtual ~VLNetworkManagerState() = default;
    /// "connect", "disconnect", or empty before either.
    virtual std::string lastOperation() const { return {}; }
    virtual void setLastOperation(const std::string& operation) { (void)operation; }
    virtual long numberOfRetries() const { return 0; }
    virtual void setNumberOfRetries(long count) { (void)count; }

    virtual void checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(bool getNetworkName) { (void)getNetworkName; }
    virtual void isNetworkAccessPoint() {}
    virtual void getConnectedNetwork() {}
    /// Switches the device at `deviceAddress` (the current one when none) back to access-point mode.
    virtual void swithNetworkToAccessPointMode(const std::optional<std::string>& deviceAddress) { (void)deviceAddress; }
    /// Downloads a device file (a device-relative URL) into the local content.
    virtual void downloadFileFromURL(const std::string& url) { (void)url; }
};

/// The connection manager's view of the device's network (whether its service
/// answers is VLWebServiceConnection's serviceOK).
class VLDeviceNetworkState {
public:
    virtual ~VLDeviceNetworkState() = default;
    virtual bool isAPMode() const { return true; }
    virtual void setIsAPMode(bool on) { (void)on; }
    /// The router network the device is joined to, none in access-point mode.
    virtual std::optional<std::string> connectedNetwork() const { return std::nullopt; }
    virtual void setConnectedNetwork(const std::optional<std::string>& ssid) { (void)ssid; }
    /// The address of the device in use (`currentDevice`'s `ipAddress`), none without one.
    virtual std::optional<std::string> currentDeviceAddress() const { return std::nullopt; }
    virtual void stopJoinNetworkMonitoring() {}
    virtual void handleJoinNetworkTimeout() {}
    virtual void setJoinNetworkName(const std::optional<std::string>& ssid) { (void)ssid; }
    virtual void updateLastestClientDeviceRegistrationInfo() {}
};

/// The alerts the replies show.
class VLAdministrationAlerts {
public:
    virtual ~VLAdministrationAlerts() = default;
    /// Limits itself to once per 86400 s per device, recording the time under kUserDefaultsCaptivePortalKey.
    virtual void showCaptivePortalAlertViewWithDelegate() {}
    virtual void showConnectionToRouterFailed() {}
    virtual void showAlertWithTitle(const std::string& title, const std::string& message) {
        (void)title, (void)message;
    }
};

/// The application delegate's side (its failed-request report goes through VLWebServiceAnalytics).
class VLAdministrationAppServices {
public:
    virtual ~VLAdministrationAppServices() = default;
    /// 0: the device is in access-point mode; 1: it is joined to a router.
    virtual void stopAnimatingWiFiButtonToState(long state) { (void)state; }
    virtual void presentMailViewControllerWithAttachment(bool withAttachment) { (void)withAttachment; }
};

using VLAdministrationGatesProvider = VLServiceProvider<VLAdministrationGates>;
using VLNetworkManagerStateProvider = VLServiceProvider<VLNetworkManagerState>;
using VLDeviceNetworkStateProvider = VLServiceProvider<VLDeviceNetworkState>;
using VLAdministrationAlertsProvider = VLServiceProvider<VLAdministrationAlerts>;
using VLAdministrationAppServicesProvider = VLServiceProvider<VLAdministrationAppServices>;
