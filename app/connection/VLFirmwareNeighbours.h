#pragma once

// What the firmware update assistant asks of the rest of the app: the
// connected device's facts, the application delegate's flags and alerts, the
// in-app notices, the device storage (the selected partition, the file check
// and the upload of the upload part) and the folder downloads go to. The
// default reads the connection manager, the application neighbour and the
// data manager; the application's services (installed at launch) add the
// alerts, the file check and the upload. Tests install a recording fake.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLNotificationCentreServices.h"
#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/URL.h"

class VLFirmwareUpgradeServices {
public:
    virtual ~VLFirmwareUpgradeServices() = default;

    // The connected device.
    virtual std::optional<std::string> deviceUID() const;
    virtual long connectedZRVType() const;
    virtual std::optional<std::string> deviceRevision() const;
    virtual std::string connectedZRVModelName() const;
    virtual std::optional<std::string> connectedNetwork() const;
    /// The phone reaches the device through a router (not on the drive's own network).
    virtual bool isConnectedThroughRouter() const;
    /// The phone is on a router's network.
    virtual bool isConnectedToRouter() const;
    virtual bool wifiUP() const;
    virtual bool dataPlanUP() const;
    virtual void setServiceOK(long value);

    // The application delegate.
    virtual bool allowsCommunicationOverDataPlan() const;
    virtual void setAllowsCommunicationOverDataPlan(bool allowed);
    virtual bool isVideoMediaAssetPlaying() const;
    virtual bool isDuringGettingStartedFlow() const;
    /// Alert 1051 ("Update"), not queued twice.
    virtual void showConnectedToInternetAlert(const std::string& modelName) { (void)modelName; }
    /// Alert 1026; the answer comes back to the assistant's alertViewClickedButtonAtIndex.
    virtual void showSwitchingBetweenWiFiAndDataPlanAlert() {}
    virtual void sendEvent(const std::string& category, const std::string& action, const std::string& label);

    // In-app notices: 26 an update is due, 27 the file waits on the device.
    // The notification centre's, unless overridden; the centre reads the
    // model name from the connection manager itself.
    virtual void addFirmwareUpgradeNotification(const std::string& modelName) {
        (void)modelName;
        VLNotificationCentre()->addFirmwareUpgradeNotification();
    }
    virtual void addZRVDeviceRebootNotification() { VLNotificationCentre()->addZRVDeviceRebootNotification(); }
    virtual void removeNotificationsOfType(long type) {
        VLNotificationCentre()->removeNotificationWithIdentifier(type);
    }

    // Device storage.
    virtual long numberOfPartitions() const;
    /// The absolute URL of the selected partition; none without one.
    virtual pf::URLPtr selectedPartitionURL() const;
    /// Whether a file exists at the URL (a HEAD answered 200); the answer may come on any thread.
    virtual void isItemAvailableAtPath(const pf::URLPtr& url, std::function<void(bool)> completion) {
        (void)url;
        completion(false);
    }
    /// The upload part's upload of a local file into a device folder.
    virtual void uploadItemFromLocalFilePath(const std::string& path, const pf::URLPtr& destination,
                                             std::function<void(bool)> completion) {
        (void)path, (void)destination;
        completion(false);
    }
};

using VLFirmwareUpgradeServicesProvider = VLServiceProvider<VLFirmwareUpgradeServices>;
