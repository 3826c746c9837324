#pragma once

// What the firmware update assistant asks of the rest of the app: the
// connected device's facts, the application delegate's flags and alerts, the
// in-app notices, the device storage (the selected partition, the file check
// and the upload of the upload part) and the folder downloads go to. This
// floor's part reads the connection manager, the application neighbour and
// the data manager; the application's services (installed at launch) add the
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
    virtual std::optional<std::string> deviceUID() const = 0;
    virtual long connectedZRVType() const = 0;
    virtual std::optional<std::string> deviceRevision() const = 0;
    virtual std::string connectedZRVModelName() const = 0;
    virtual std::optional<std::string> connectedNetwork() const = 0;
    /// The phone reaches the device through a router (not on the drive's own network).
    virtual bool isConnectedThroughRouter() const = 0;
    /// The phone is on a router's network.
    virtual bool isConnectedToRouter() const = 0;
    virtual bool wifiUP() const = 0;
    virtual bool dataPlanUP() const = 0;
    virtual void setServiceOK(long value) = 0;

    // The application delegate.
    virtual bool allowsCommunicationOverDataPlan() const = 0;
    virtual void setAllowsCommunicationOverDataPlan(bool allowed) = 0;
    virtual bool isVideoMediaAssetPlaying() const = 0;
    virtual bool isDuringGettingStartedFlow() const = 0;
    /// Alert 1051 ("Update"), not queued twice.
    virtual void showConnectedToInternetAlert(const std::string& modelName) = 0;
    /// Alert 1026; the answer comes back to the assistant's alertViewClickedButtonAtIndex.
    virtual void showSwitchingBetweenWiFiAndDataPlanAlert() = 0;
    virtual void sendEvent(const std::string& category, const std::string& action, const std::string& label) = 0;

    // In-app notices: 26 an update is due, 27 the file waits on the device.
    virtual void addFirmwareUpgradeNotification(const std::string& modelName) = 0;
    virtual void addZRVDeviceRebootNotification() = 0;
    virtual void removeNotificationsOfType(long type) = 0;

    // Device storage.
    virtual long numberOfPartitions() const = 0;
    /// The absolute URL of the selected partition; none without one.
    virtual pf::URLPtr selectedPartitionURL() const = 0;
    /// Whether a file exists at the URL (a HEAD answered 200); the answer may come on any thread.
    virtual void isItemAvailableAtPath(const pf::URLPtr& url, std::function<void(bool)> completion) = 0;
    /// The upload part's upload of a local file into a device folder.
    virtual void uploadItemFromLocalFilePath(const std::string& path, const pf::URLPtr& destination,
                                             std::function<void(bool)> completion) = 0;
};

/// What this floor answers: the connection manager's device facts, the
/// application neighbour's flags and events, the notification centre's
/// notices and the data manager's partitions. The alerts, the data-plan
/// setting, the file check and the upload stand above it (the
/// application's services).
class VLDeviceFirmwareUpgradeServices : public VLFirmwareUpgradeServices {
public:
    std::optional<std::string> deviceUID() const override;
    long connectedZRVType() const override;
    std::optional<std::string> deviceRevision() const override;
    std::string connectedZRVModelName() const override;
    std::optional<std::string> connectedNetwork() const override;
    bool isConnectedThroughRouter() const override;
    bool isConnectedToRouter() const override;
    bool wifiUP() const override;
    bool dataPlanUP() const override;
    void setServiceOK(long value) override;
    bool allowsCommunicationOverDataPlan() const override;
    bool isVideoMediaAssetPlaying() const override;
    bool isDuringGettingStartedFlow() const override;
    void sendEvent(const std::string& category, const std::string& action, const std::string& label) override;
    /// The centre reads the model name from the connection manager itself.
    void addFirmwareUpgradeNotification(const std::string& modelName) override;
    void addZRVDeviceRebootNotification() override;
    void removeNotificationsOfType(long type) override;
    long numberOfPartitions() const override;
    pf::URLPtr selectedPartitionURL() const override;
};

using VLFirmwareUpgradeServicesProvider = VLServiceProvider<VLFirmwareUpgradeServices>;
