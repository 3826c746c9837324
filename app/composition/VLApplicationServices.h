#pragma once

// The services below the screens that the application delegate, the screens,
// the alerts, casting and the firmware upload answer: the device calls'
// application, the firmware assistant's alerts and upload, and the
// remote-access managers' screens.

#include <functional>
#include <memory>
#include <string>

#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/connection/VLFirmwareNeighbours.h"
#include "app/connection/VLRemoteAccessEnvironment.h"

class VLPelloranAppDelegate;

/// The firmware assistant's alerts and the device storage it checks and uploads to.
class VLApplicationFirmwareUpgradeServices final : public VLDeviceFirmwareUpgradeServices {
public:
    void setAllowsCommunicationOverDataPlan(bool allowed) override;
    void showConnectedToInternetAlert(const std::string& modelName) override;
    void showSwitchingBetweenWiFiAndDataPlanAlert() override;
    void isItemAvailableAtPath(const pf::URLPtr& url, std::function<void(bool)> completion) override;
    void uploadItemFromLocalFilePath(const std::string& path, const pf::URLPtr& destination,
                                     std::function<void(bool)> completion) override;
};

/// The delegate, its root screen and alerts, and the managers the device calls hand on to.
class VLApplicationDeviceStatus final : public VLDeviceStatusApplication {
public:
    explicit VLApplicationDeviceStatus(std::weak_ptr<VLPelloranAppDelegate> delegate)
        : delegate_(std::move(delegate)) {}

    void setShouldBounce(bool on) override;
    void displayHelp() override;
    void showTelemetryAlertView() override;
    void discardAllAlerts() override;
    std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const override;
    void sendGoogleAnalyticsEventForBatteryCharge(long charge) override;
    void showPleaseConnectToInternetForFWUpgradeAlertIfNeeded() override;
    void getAgents() override;

private:
    std::weak_ptr<VLPelloranAppDelegate> delegate_;
};

/// The remote-access managers' screens, playback and casting.
class VLApplicationRemoteAccessEnvironment final : public VLConnectionRemoteAccessEnvironment {
public:
    explicit VLApplicationRemoteAccessEnvironment(std::weak_ptr<VLPelloranAppDelegate> delegate)
        : delegate_(std::move(delegate)) {}

    void openOnDeviceContent() override;
    void handleDeviceChangeEvent() override;
    void disconnectFromCastingDevice() override;

private:
    std::weak_ptr<VLPelloranAppDelegate> delegate_;
};

/// Installs the services above.
void VLInstallApplicationServices(const std::shared_ptr<VLPelloranAppDelegate>& delegate);
