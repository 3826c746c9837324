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
    virtual long telemetryState() const = 0;
    /// The consent answer: sets the state to 1 or 0 and tells the device.
    virtual void setTelemetry(bool allowed) = 0;
    virtual bool isGetTelemetrySupported() const = 0;
    /// The consent alert's delegate (the connection manager), or none.
    virtual std::shared_ptr<VLAlertViewDelegate> consentDelegate() const = 0;

    virtual long serviceOK() const = 0;
    virtual std::string connectedZRVModelName() const = 0;
    virtual std::optional<std::string> UID() const = 0;
    virtual bool isAPMode() const = 0;
    virtual bool wifiUP() const = 0;
    virtual bool dataPlanUP() const = 0;
    virtual bool hasCurrentDevice() const = 0;
    virtual std::optional<std::string> currentDeviceSSID() const = 0;
    virtual bool currentDeviceIsHardwired() const = 0;
    virtual bool isMonitoringJoinNetwork() const = 0;
    virtual bool firmwareIsEqualOrGreaterThanQiullon() const = 0;
    /// The preferred device the last wake-up ping failed to reach.
    virtual std::optional<std::string> failedToConnectNetwork() const = 0;

    // The remote-access managers.
    virtual bool hasSelectedAgent() const = 0;
    virtual bool hasSelectedRelayDevice() const = 0;
    virtual bool hasFilteredWANDevices() const = 0;
};

/// The application delegate's flags and screens as the catalogue uses them.
class VLAlertApplicationFacts {
public:
    virtual ~VLAlertApplicationFacts() = default;
    /// The delegate of the alerts the application delegate answers, or none.
    virtual std::shared_ptr<pf::AlertViewDelegate> alertDelegate() const = 0;
    virtual bool isInBackground() const = 0;
    virtual bool isReestablishingConnection() const = 0;
    virtual bool isServerManuallySelected() const = 0;
    virtual void setCanCloseReestablishingConnectionAlert(bool on) = 0;
    virtual void setLostConnectionTemporaryWithDevice(bool on) = 0;
    virtual bool allowsCommunicationOverDataPlan() const = 0;
    /// The remote-access sign-in screen is the displayed one.
    virtual bool isRemoteAccessLoginDisplayed() const = 0;
    /// The tablet main screen's now-playing pop-over is up.
    virtual bool isAnyPopoverVisible() const = 0;
    virtual bool isDuringGettingStartedFlow() const = 0;
    /// The tablet main screen opens its on-device category.
    virtual void loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate) = 0;
    /// The current navigation controller goes back to its root.
    virtual void popCurrentNavigationControllerToRoot(bool animated) = 0;
};

/// The in-app notification centre. Titles and messages are keys, stored unlocalised.
class VLAlertNotifications {
public:
    virtual ~VLAlertNotifications() = default;
    virtual void addNotification(const std::string& title, const std::string& message,
                                 const std::vector<std::string>& titleParameters,
                                 const std::vector<std::string>& messageParameters, long type, long identifierType) = 0;
};

/// The network manager's current device folder, as path components.
class VLAlertNetManagerFacts {
public:
    virtual ~VLAlertNetManagerFacts() = default;
    virtual std::vector<std::string> pathForCurrentFolderOnZRV() const = 0;
};

using VLAlertConnectionFactsProvider = VLServiceProvider<VLAlertConnectionFacts>;
using VLAlertApplicationFactsProvider = VLServiceProvider<VLAlertApplicationFacts>;
using VLAlertNotificationsProvider = VLServiceProvider<VLAlertNotifications>;
using VLAlertNetManagerFactsProvider = VLServiceProvider<VLAlertNetManagerFacts>;

/// The installed neighbour; none is a composition fault (reported by name).
template <class Interface>
std::shared_ptr<Interface> VLAlertNeighbour() {
    return VLServiceProvider<Interface>::required();
}

/// Installs the real catalogue behind the status and administration
/// requests' alert interfaces (VLWebServiceAlerts, VLAdministrationAlerts)
/// and, while no application delegate is installed, behind the connection
/// manager's alert calls (VLConnectionApplication).
void installAlertCatalogue();
