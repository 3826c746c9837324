#include "app/composition/VLApplicationServices.h"

#include "app/casting/VLStreamingManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLFirmwareUpgradeManager.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLAlertManager.h"
#include "app/netmanager/VLNetManager.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/tablet/VLMainViewController.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/ui/AlertView.h"

namespace {

/// The firmware assistant hears the answer to its data-plan alert by the alert's tag.
class FirmwareAlertAnswer final : public pf::AlertViewDelegate {
public:
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override {
        if (alertView)
            VLFirmwareUpgradeManager::sharedInstance()->alertViewClickedButtonAtIndex(alertView->tag(), buttonIndex);
    }
};

}  // namespace

void VLApplicationFirmwareUpgradeServices::setAllowsCommunicationOverDataPlan(bool allowed) {
    VLNeighbour<VLConnectionApplication>()->setAllowsCommunicationOverDataPlan(allowed);
}
void VLApplicationFirmwareUpgradeServices::showConnectedToInternetAlert(const std::string& modelName) {
    (void)modelName;  // the alert reads the model name from the connection manager
    showConnectedToInternetAlertView();
}
void VLApplicationFirmwareUpgradeServices::showSwitchingBetweenWiFiAndDataPlanAlert() {
    static const auto answer = std::make_shared<FirmwareAlertAnswer>();
    showSwitchingBetweenWiFiAndDataPlanAlertWithDelegate(answer);
}
void VLApplicationFirmwareUpgradeServices::isItemAvailableAtPath(const pf::URLPtr& url,
                                                                 std::function<void(bool)> completion) {
    if (!url) {
        if (completion) completion(false);
        return;
    }
    VLDataManager::isItemAvailableAtPath(url->absoluteString(), std::move(completion));
}
void VLApplicationFirmwareUpgradeServices::uploadItemFromLocalFilePath(const std::string& path,
                                                                       const pf::URLPtr& destination,
                                                                       std::function<void(bool)> completion) {
    VLNetManager::uploadItemFromLocalFilePath(path, destination, std::move(completion));
}

void VLApplicationDeviceStatus::setShouldBounce(bool on) {
    if (auto d = delegate_.lock()) d->setShouldBounce(on);
}
void VLApplicationDeviceStatus::displayHelp() {
    auto d = delegate_.lock();
    if (!d) return;
    const auto root = d->isTablet() ? d->mainViewControllerScreen() : d->browseScreen();
    if (root) ::displayHelp(root);
}
void VLApplicationDeviceStatus::showTelemetryAlertView() {
    ::showTelemetryAlertView();
}
void VLApplicationDeviceStatus::discardAllAlerts() {
    (void)VLAlertManager::sharedManager()->discardAllAlerts();
}
std::shared_ptr<pf::AnalyticsTracker> VLApplicationDeviceStatus::googleDataFormatTracker() const {
    auto d = delegate_.lock();
    auto tracker = d ? d->googleDataFormatTracker() : nullptr;
    return tracker ? tracker : pf::Analytics::defaultTracker();
}
void VLApplicationDeviceStatus::sendGoogleAnalyticsEventForBatteryCharge(long charge) {
    if (auto d = delegate_.lock()) d->sendGoogleAnalyticsEventForBatteryCharge(charge);
}
void VLApplicationDeviceStatus::showPleaseConnectToInternetForFWUpgradeAlertIfNeeded() {
    VLFirmwareUpgradeManager::sharedInstance()->showPleaseConnectToInternetForFWUpgradeAlertIfNeeded();
}
void VLApplicationDeviceStatus::getAgents() {
    VLVorrelConnectionManager::sharedInstance()->getAgents();
}

void VLApplicationRemoteAccessEnvironment::openOnDeviceContent() {
    if (isTablet()) {
        if (auto main = VLMainViewController::current()) main->loadOnDeviceCategoryAndAutoNavigate(false);
        return;
    }
    if (auto browse = VLBrowseTableViewControlleriPhone::current()) browse->loadOnDeviceScreenAndAutoNavigate(false);
}
void VLApplicationRemoteAccessEnvironment::handleDeviceChangeEvent() {
    if (auto d = delegate_.lock()) d->handleDeviceChangeEvent();
}
void VLApplicationRemoteAccessEnvironment::disconnectFromCastingDevice() {
    VLStreamingManager::sharedInstance()->disconnectFromDevice();
}

void VLInstallApplicationServices(const std::shared_ptr<VLPelloranAppDelegate>& delegate) {
    VLFirmwareUpgradeServicesProvider::setCurrent(std::make_shared<VLApplicationFirmwareUpgradeServices>());
    VLDeviceStatusApplicationProvider::setCurrent(std::make_shared<VLApplicationDeviceStatus>(delegate));
    VLRemoteAccessEnvironmentProvider::setCurrent(std::make_shared<VLApplicationRemoteAccessEnvironment>(delegate));
}
