/*
 * Answers the notification manager's questions about the device, feature gates, cloud sign-in,
 * file operations and rating prompt by passing each one on to the service that knows. Nothing is
 * cached: a service is looked up when the question is asked, so an answer reflects the state at
 * that moment. The few methods that do more than forward turn an absent device, screen or delegate
 * into an empty or negative answer. The two functions at the end are how callers obtain the
 * installed neighbours and transfers.
 */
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

// The lookup is repeated for each question and the result is used at once, without a null check,
// so the shared connection manager has to exist whenever one of these methods runs.
std::shared_ptr<VLPelloranConnectionManager> notifConnection() {
    return VLPelloranConnectionManager::sharedInstance();
}

std::shared_ptr<VLAPIVersionsManager> notifVersions() {
    return VLAPIVersionsManager::sharedInstance();
}

}  // namespace

std::shared_ptr<pf::Observable> VLNotificationsManagerAppNeighbours::connectionManager() const {
    return notifConnection();
}

std::optional<std::string> VLNotificationsManagerAppNeighbours::UID() const {
    return notifConnection()->UID();
}

long VLNotificationsManagerAppNeighbours::serviceOK() const {
    return notifConnection()->serviceOK();
}

bool VLNotificationsManagerAppNeighbours::wifiUP() const {
    return notifConnection()->wifiUP();
}

bool VLNotificationsManagerAppNeighbours::ratingConditionsHaveBeenMet() const {
    return Ratewell::sharedInstance()->ratingConditionsHaveBeenMet();
}

bool VLNotificationsManagerAppNeighbours::isConnectedToNASDevice() const {
    return notifConnection()->isConnectedToNASDevice();
}

bool VLNotificationsManagerAppNeighbours::isQuillonDevice() const {
    return notifConnection()->isQuillonDevice();
}

std::string VLNotificationsManagerAppNeighbours::currentDeviceName() const {
    // Two things can be missing, the device itself or its network name, and both end as an empty
    // string, so callers can't tell them apart.
    std::optional<VLCurrentDevice> device = notifConnection()->currentDevice();
    return device && device->ssid ? *device->ssid : std::string();
}

std::string VLNotificationsManagerAppNeighbours::connectedZRVModelName() const {
    return notifConnection()->connectedZRVModelName();
}

bool VLNotificationsManagerAppNeighbours::isUploadSupported() const {
    return notifVersions()->isUploadSupported();
}

bool VLNotificationsManagerAppNeighbours::isGetCloudAuthUrlSupported() const {
    return notifVersions()->isGetCloudAuthUrlSupported();
}

bool VLNotificationsManagerAppNeighbours::isGetCloudStatusSupported() const {
    return notifVersions()->isGetCloudStatusSupported();
}

bool VLNotificationsManagerAppNeighbours::isGetDropboxStatusSupported() const {
    return notifVersions()->isGetDropboxStatusSupported();
}

bool VLNotificationsManagerAppNeighbours::isLoggedIn(long cloudType) const {
    std::shared_ptr<VLCloudServiceConnection> cloud = VLNeighbour<VLCloudServiceConnection>();
    // Types 0 and 2 share one Dropbox sign-in, so asking for 2 gives the same answer as asking for
    // 0. An unlisted type, such as 3, counts as not signed in.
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

bool VLNotificationsManagerAppNeighbours::isDuringGettingStartedFlow() const {
    // The provider's delegate takes precedence and the shared one is only the fallback. With
    // neither, no flow can be running.
    std::shared_ptr<VLPelloranAppDelegate> delegate = VLAppDelegateProvider::current();
    if (!delegate) delegate = VLPelloranAppDelegate::sharedInstance();
    if (!delegate) return false;
    // The cast gives null both when there is no getting-started controller and when the controller
    // does not implement the screen interface; either way the answer is false.
    auto screen = std::dynamic_pointer_cast<VLGettingStartedScreen>(delegate->gettingStartedViewController());
    return screen && screen->isDuringGettingStartedFlow();
}

long VLNotificationsManagerAppNeighbours::retrieveNumberOfFileOperationRequests() const {
    return VLNetManager::sharedInstance()->retrieveNumberOfFileOperationRequests();
}

pf::Array VLNotificationsManagerAppNeighbours::retrieveFileOperationRequestsConvertInDummyItems(bool convert) const {
    return VLNetManager::sharedInstance()->retrieveFileOperationRequestsConvertInDummyItems(convert);
}

void VLNotificationsManagerAppNeighbours::cancelAllFileOperationsAndCancelOtherRunningOperations(bool alsoTransfers) {
    VLNetManager::sharedInstance()->cancelAllFileOperationsAndCancelOtherRunningOperations(alsoTransfers);
}

bool VLNotificationsManagerAppNeighbours::shouldDisplayFerrowynOption() const {
    return VLFerrowynNotificationsManager::sharedInstance()->shouldDisplayFerrowynOption();
}

std::shared_ptr<VLNotificationsManagerNeighbours> VLNotificationsNeighbours() {
    // The fallback class has no fields, so it makes no difference to callers whether they share
    // one object or get a new one.
    return VLNotificationsManagerNeighboursProvider::requiredOr<VLNotificationsManagerAppNeighbours>();
}

std::shared_ptr<VLNotificationTransfers> VLNotificationsTransfers() {
    // Unlike the neighbours above, no fallback class is named at this call.
    return VLNotificationTransfersProvider::required();
}
