/*
 * Forwards service calls to the managers, neighbours and free functions that do the work. Shared
 * instances are looked up at each call and not kept, so the adapters hold no state and follow a
 * change of current device at once. VLInstallLandedServices hands one instance of each adapter to
 * its provider, through which callers reach them.
 */
#include "app/core/VLLandedServices.h"

#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/netmanager/VLNetManager.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIDevice_Additions.h"

namespace {

std::shared_ptr<VLPelloranConnectionManager> connection() {
    return VLPelloranConnectionManager::sharedInstance();
}

}  // namespace

void VLLandedAPIVersionsFollowUps::handleClientDeviceRegistration() {
    VLNeighbour<VLConnectionDeviceWork>()->handleClientDeviceRegistration();
}
void VLLandedAPIVersionsFollowUps::getHostname() {
    VLNeighbour<VLConnectionDeviceWork>()->getHostname();
}
void VLLandedAPIVersionsFollowUps::getTelemetry() {
    VLNeighbour<VLConnectionDeviceWork>()->getTelemetry();
}
void VLLandedAPIVersionsFollowUps::performCloudCalls() {
    VLNeighbour<VLConnectionDeviceWork>()->performCloudCalls();
}
void VLLandedAPIVersionsFollowUps::setupTasks() {
    VLNeighbour<VLConnectionDeviceWork>()->setupTasks();
}
void VLLandedAPIVersionsFollowUps::getConnectedNetwork() {
    VLNeighbour<VLConnectionDeviceWork>()->getConnectedNetwork();
}
// Sent to the connection manager itself, whereas the econo mode and debug status calls below go to
// the network manager.
void VLLandedAPIVersionsFollowUps::setDeviceTime() {
    connection()->setDeviceTime();
}
void VLLandedAPIVersionsFollowUps::econoModeStatus() {
    VLNetManager::sharedInstance()->econoModeStatus();
}
void VLLandedAPIVersionsFollowUps::setDebugStatus(long status) {
    VLNetManager::sharedInstance()->setDebugStatus(status);
}

// Cloud type 0 is Dropbox and 1 is Google Drive, the same codes the item services use. Another
// code counts as not signed in.
bool VLLandedContentServices::isLoggedIn(long cloudType) const {
    const auto cloud = VLNeighbour<VLCloudServiceConnection>();
    if (cloudType == 0) return cloud->isDropboxLoggedIn();
    if (cloudType == 1) return cloud->isGoogleDriveLoggedIn();
    return false;
}
bool VLLandedContentServices::isRevisionOfAPI(const std::string& api, const std::string& revision) const {
    return VLAPIVersionsManager::sharedInstance()->isRevisionOfAPI(api, revision);
}

// The leading :: selects the free function. Without it the name would resolve to this method,
// which would call itself without end. The same holds for showUnableToDeleteItems below.
std::string VLLandedDeviceOwnership::ownerID() const {
    return ::ownerID();
}
void VLLandedDeviceOwnership::showUnableToDeleteItems(unsigned long count) {
    ::showUnableToDeleteItems(static_cast<long>(count));
}

bool VLLandedRenameServices::hasCurrentDevice() const {
    return bool(connection()->currentDeviceItem());
}
// Without a current device nothing is recorded. A value that is not a dictionary clears the item
// in progress, but the screen is still stored, so the two fields are always written together.
void VLLandedRenameServices::setRenameInProgress(const pf::Value& item, long screen) {
    const auto device = connection()->currentDeviceItem();
    if (!device) return;
    const pf::Dictionary* entry = item.dictionary();
    device->renameInProgressItem = entry ? std::optional<pf::Dictionary>(*entry) : std::nullopt;
    device->renameInProgressScreen = screen;
}
// The last element is the top of the navigation stack. An empty value means either no current
// device or an empty stack, and callers cannot tell these apart.
pf::Value VLLandedRenameServices::lastNavigationItem() const {
    const auto device = connection()->currentDeviceItem();
    if (!device) return {};
    const pf::Array stack = device->retrieveAllNavigationItemsFromTheStack();
    return stack.empty() ? pf::Value() : stack.back();
}
// -1 stands for no current device. Otherwise the device's screen type is passed on as a number.
long VLLandedRenameServices::retreiveLastAccsessedMainScreenType() const {
    const auto device = connection()->currentDeviceItem();
    return device ? static_cast<long>(device->retreiveLastAccsessedMainScreenType()) : -1;
}
bool VLLandedRenameServices::isRevisionOfAPI(const std::string& api, const std::string& revision) const {
    return VLAPIVersionsManager::sharedInstance()->isRevisionOfAPI(api, revision);
}

bool VLLandedWebServiceRelay::hasSelectedDevice() const {
    return bool(VLRemoteAccessConnectionManager::sharedInstance()->selectedDevice());
}
void VLLandedWebServiceRelay::reconnectWithCompletionHandler(std::function<void(bool success)> completion) {
    VLRemoteAccessConnectionManager::sharedInstance()->reconnectWithCompletionHandler(std::move(completion));
}

// One instance of each adapter can serve all callers, because none of them keeps state between
// calls.
void VLInstallLandedServices() {
    VLAPIVersionsFollowUpsProvider::setCurrent(std::make_shared<VLLandedAPIVersionsFollowUps>());
    VLContentServicesProvider::setCurrent(std::make_shared<VLLandedContentServices>());
    VLDeviceOwnershipProvider::setCurrent(std::make_shared<VLLandedDeviceOwnership>());
    VLRenameServicesProvider::setCurrent(std::make_shared<VLLandedRenameServices>());
    VLWebServiceRelayProvider::setCurrent(std::make_shared<VLLandedWebServiceRelay>());
}
