#include "app/notifications/VLNotificationsManagerNeighbours.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/Ratewell.h"
#include "app/notifications/VLFerrowynNotificationsManager.h"

namespace {

std::shared_ptr<VLPelloranConnectionManager> notifConnection() {
    return VLPelloranConnectionManager::sharedInstance();
}

std::shared_ptr<VLAPIVersionsManager> notifVersions() {
    return VLAPIVersionsManager::sharedInstance();
}

}  // namespace

std::shared_ptr<pf::Observable> VLNotificationsManagerNeighbours::connectionManager() const {
    return notifConnection();
}

std::optional<std::string> VLNotificationsManagerNeighbours::UID() const {
    return notifConnection()->UID();
}

long VLNotificationsManagerNeighbours::serviceOK() const {
    return notifConnection()->serviceOK();
}

bool VLNotificationsManagerNeighbours::wifiUP() const {
    return notifConnection()->wifiUP();
}

bool VLNotificationsManagerNeighbours::ratingConditionsHaveBeenMet() const {
    return Ratewell::sharedInstance()->ratingConditionsHaveBeenMet();
}

bool VLNotificationsManagerNeighbours::isConnectedToNASDevice() const {
    return notifConnection()->isConnectedToNASDevice();
}

bool VLNotificationsManagerNeighbours::isQuillonDevice() const {
    return notifConnection()->isQuillonDevice();
}

std::string VLNotificationsManagerNeighbours::currentDeviceName() const {
    std::optional<VLCurrentDevice> device = notifConnection()->currentDevice();
    return device && device->ssid ? *device->ssid : std::string();
}

std::string VLNotificationsManagerNeighbours::connectedZRVModelName() const {
    return notifConnection()->connectedZRVModelName();
}

bool VLNotificationsManagerNeighbours::isUploadSupported() const {
    return notifVersions()->isUploadSupported();
}

bool VLNotificationsManagerNeighbours::isGetCloudAuthUrlSupported() const {
    return notifVersions()->isGetCloudAuthUrlSupported();
}

bool VLNotificationsManagerNeighbours::isGetCloudStatusSupported() const {
    return notifVersions()->isGetCloudStatusSupported();
}

bool VLNotificationsManagerNeighbours::isGetDropboxStatusSupported() const {
    return notifVersions()->isGetDropboxStatusSupported();
}

bool VLNotificationsManagerNeighbours::isLoggedIn(long cloudType) const {
    std::shared_ptr<VLCloudServiceConnection> cloud = VLNeighbour<VLCloudServiceConnection>();
    switch (cloudType) {
        case 0:
        case 2:
            return cloud->isDropboxLoggedIn();
        case 1:
            return cloud->isGoogleDriveLoggedIn();
        default:
            return false;
    }
}

bool VLNotificationsManagerNeighbours::isDuringGettingStartedFlow() const {
    std::shared_ptr<VLPelloranAppDelegate> delegate = VLAppDelegateProvider::current();
    if (!delegate) delegate = VLPelloranAppDelegate::sharedInstance();
    if (!delegate) return false;
    auto screen = std::dynamic_pointer_cast<VLGettingStartedScreen>(delegate->gettingStartedViewController());
    return screen && screen->isDuringGettingStartedFlow();
}

long VLNotificationsManagerNeighbours::retrieveNumberOfFileOperationRequests() const {
    return VLNetManager::sharedInstance()->retrieveNumberOfFileOperationRequests();
}

pf::Array VLNotificationsManagerNeighbours::retrieveFileOperationRequestsConvertInDummyItems(bool convert) const {
    return VLNetManager::sharedInstance()->retrieveFileOperationRequestsConvertInDummyItems(convert);
}

void VLNotificationsManagerNeighbours::cancelAllFileOperationsAndCancelOtherRunningOperations(bool alsoTransfers) {
    VLNetManager::sharedInstance()->cancelAllFileOperationsAndCancelOtherRunningOperations(alsoTransfers);
}

bool VLNotificationsManagerNeighbours::shouldDisplayFerrowynOption() const {
    return VLFerrowynNotificationsManager::sharedInstance()->shouldDisplayFerrowynOption();
}

std::shared_ptr<VLNotificationsManagerNeighbours> VLNotificationsNeighbours() {
    if (auto installed = VLNotificationsManagerNeighboursProvider::current()) return installed;
    static const std::shared_ptr<VLNotificationsManagerNeighbours> landed =
        std::make_shared<VLNotificationsManagerNeighbours>();
    return landed;
}

std::shared_ptr<VLNotificationTransfers> VLNotificationsTransfers() {
    if (auto installed = VLNotificationTransfersProvider::current()) return installed;
    static const std::shared_ptr<VLNotificationTransfers> none = std::make_shared<VLNotificationTransfers>();
    return none;
}
