/*
 * Answers the photo viewer's questions by passing each one to the application object that knows,
 * looked up at the time of the call. Nothing is stored here, so answers such as the cast state
 * follow the managers. Where a lookup's result is checked, a missing object counts as "no" or
 * makes the request do nothing.
 */
#include "app/viewer/VLImageViewerNeighbours.h"

#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLCastingServices.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/Ratewell.h"
#include "app/playback/VLNowPlayingViewControlleriPhone.h"
#include "app/playback/VLStreamingServices.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/toolkit/UIAlertView_Additions.h"

// False both when no casting service is installed and when one is installed but not connected.
bool VLImageViewerAppNeighbours::isCastConnected() const {
    auto cast = VLStreamingServicesProvider::required();
    return cast && cast->isConnected();
}

void VLImageViewerAppNeighbours::streamPhoto(const std::shared_ptr<VLBaseItem>& item) {
    if (auto cast = VLStreamingServicesProvider::required()) cast->streamPhoto(item);
}

bool VLImageViewerAppNeighbours::shouldDisplayStreamingButton() const {
    // The casting manager's own rule (receivers found, a local device), as the
    // action bar and the now-playing screen follow it.
    auto casting = VLCastingServicesProvider::current();
    return casting && casting->shoudDisplayStreamingButton();
}

// The relay counts as in use exactly while the connection manager has a selected device.
bool VLImageViewerAppNeighbours::isRelayConnection() const {
    return VLRemoteAccessConnectionManager::sharedInstance()->selectedDevice() != nullptr;
}

void VLImageViewerAppNeighbours::reconnectRelay(std::function<void(bool success)> completion) {
    VLRemoteAccessConnectionManager::sharedInstance()->reconnectWithCompletionHandler(std::move(completion));
}

// A null item is dropped here, before it is wrapped in a value for the network manager.
void VLImageViewerAppNeighbours::incViewCountOfItem(const std::shared_ptr<VLBaseItem>& item) {
    if (item) VLNetManager::sharedInstance()->incViewCountOfItem(pf::Value(item));
}

void VLImageViewerAppNeighbours::userDidSignificantEvent() {
    Ratewell::userDidSignificantEvent(1, false);
}

void VLImageViewerAppNeighbours::rateApp() {
    Ratewell::sharedInstance()->rateApp();
}

bool VLImageViewerAppNeighbours::isDuringMailPresentation() const {
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate && delegate->isDuringMailPresentation();
}

void VLImageViewerAppNeighbours::showNoImageAvailableAlert() {
    showNoImageAvailableAlertView();
}

// The screen is new on each call; a caller that wants a single one has to keep it.
std::shared_ptr<pf::ViewController> VLImageViewerAppNeighbours::makeNowPlayingScreen(
    const std::shared_ptr<VLNowPlayingViewControlleriPhoneDelegate>& delegate) {
    auto screen = std::make_shared<VLNowPlayingViewControlleriPhone>(std::string());
    screen->setDelegate(delegate);
    return screen;
}

void VLImageViewerAppNeighbours::showStreamingDeviceList(const std::shared_ptr<pf::ViewController>& from) {
    showStreamingDeviceListScreenAndCanShowPlaybackInfo(from, false);
}

// Gives an installed replacement precedence, so tests can put a recorder in place of the class
// above.
std::shared_ptr<VLImageViewerNeighbours> imageViewerNeighbours() {
    return VLImageViewerNeighboursProvider::requiredOr<VLImageViewerAppNeighbours>();
}
