#pragma once

// What the alert catalogue reads of and tells its neighbours: the connection
// manager's device facts and the usage-data consent, the remote-access
// managers, the application delegate's flags and screens, the in-app
// notification centre and the network manager's current folder. Each is a
// narrow interface its owner installs through VLServiceProvider; tests
// install recording fakes. Until one is installed nothing is connected, the
// consent is decided, no notification is kept and no screen is open.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/VLServiceProvider.h"

namespace pf {
class AlertViewDelegate;
}
class VLAlertViewDelegate;

/// The connection manager (and the API table it keeps) as the catalogue reads it.
class VLAlertConnectionFacts {
public:
    virtual ~VLAlertConnectionFacts() = default;
    /// -1 while the device has not been told whether usage data may be sent; 0 or 1 after.
    virtual long telemetryState() const { return 1; }
    /// The consent answer: sets the state to 1 or 0 and tells the device.
    virtual void setTelemetry(bool allowed) { (void)allowed; }
    virtual bool isGetTelemetrySupported() const { return false; }
    /// The consent alert's delegate (the connection manager), or none.
    virtual std::shared_ptr<VLAlertViewDelegate> consentDelegate() const { return nullptr; }

    virtual long serviceOK() const { return 0; }
    virtual std::string connectedZRVModelName() const { return {}; }
    virtual std::optional<std::string> UID() const { return std::nullopt; }
    virtual bool isAPMode() const { return false; }
    virtual bool wifiUP() const { return false; }
    virtual bool dataPlanUP() const { return false; }
    virtual bool hasCurrentDevice() const { return false; }
    virtual std::optional<std::string> currentDeviceSSID() const { return std::nullopt; }
    virtual bool currentDeviceIsHardwired() const { return false; }
    virtual bool isMonitoringJoinNetwork() const { return false; }
    virtual bool firmwareIsEqualOrGreaterThanQiullon() const { return false; }
    /// The preferred device the last wake-up ping failed to reach.
    virtual std::optional<std::string> failedToConnectNetwork() const { return std::nullopt; }

    // The remote-access managers.
    virtual bool hasSelectedAgent() const { return false; }
    virtual bool hasSelectedRelayDevice() const { return false; }
    virtual bool hasFilteredWANDevices() const { return false; }
};

/// The application delegate's flags and screens as the catalogue uses them.
class VLAlertApplicationFacts {
public:
    virtual ~VLAlertApplicationFacts() = default;
    /// The delegate of the alerts the application delegate answers, or none.
    virtual std::shared_ptr<pf::AlertViewDelegate> alertDelegate() const { return nullptr; }
    virtual bool isInBackground() const { return false; }
    virtual bool isReestablishingConnection() const { return false; }
    virtual bool isServerManuallySelected() const { return false; }
    virtual void setCanCloseReestablishingConnectionAlert(bool on) { (void)on; }
    virtual void setLostConnectionTemporaryWithDevice(bool on) { (void)on; }
    virtual bool allowsCommunicationOverDataPlan() const { return false; }
    /// The remote-access sign-in screen is the displayed one.
    virtual bool isRemoteAccessLoginDisplayed() const { return false; }
    /// The tablet main screen's now-playing pop-over is up.
    virtual bool isAnyPopoverVisible() const { return false; }
    virtual bool isDuringGettingStartedFlow() const { return false; }
    /// The tablet main screen opens its on-device category.
    virtual void loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate) { (void)autoNavigate; }
    /// The current navigation controller goes back to its root.
    virtual void popCurrentNavigationControllerToRoot(bool animated) { (void)animated; }
    /// Opens the privacy statement of the brand (0 the maker's, otherwise the second brand's).
    virtual void showPrivacyPolicy(long flavour) { (void)flavour; }
};

/// The in-app notification centre. Titles and messages are keys, stored unlocalised.
class VLAlertNotifications {
public:
    virtual ~VLAlertNotifications() = default;
    virtual void addNotification(const std::string& title, const std::string& message,
                                 const std::vector<std::string>& titleParameters,
                                 const std::vector<std::string>& messageParameters, long type, long identifierType) {
        (void)title, (void)message, (void)titleParameters, (void)messageParameters, (void)type, (void)identifierType;
    }
};

/// The network manager's current device folder, as path components.
class VLAlertNetManagerFacts {
public:
    virtual ~VLAlertNetManagerFacts() = default;
    virtual std::vector<std::string> pathForCurrentFolderOnZRV() const { return {}; }
};

using VLAlertConnectionFactsProvider = VLServiceProvider<VLAlertConnectionFacts>;
using VLAlertApplicationFactsProvider = VLServiceProvider<VLAlertApplicationFacts>;
using VLAlertNotificationsProvider = VLServiceProvider<VLAlertNotifications>;
using VLAlertNetManagerFactsProvider = VLServiceProvider<VLAlertNetManagerFacts>;

/// The installed neighbour, or one that knows nothing.
template <class Interface>
std::shared_ptr<Interface> VLAlertNeighbour() {
    if (std::shared_ptr<Interface> installed = VLServiceProvider<Interface>::current()) return installed;
    static const std::shared_ptr<Interface> nothingKnown = std::make_shared<Interface>();
    return nothingKnown;
}

/// Installs the real catalogue behind the status and administration
/// requests' alert interfaces (VLWebServiceAlerts, VLAdministrationAlerts)
/// and, while no application delegate is installed, behind the connection
/// manager's alert calls (VLConnectionApplication).
void installAlertCatalogue();
