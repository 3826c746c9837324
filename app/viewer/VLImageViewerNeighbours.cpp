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

bool VLImageViewerNeighbours::isCastConnected() const {
    auto cast = VLStreamingServicesProvider::current();
    return cast && cast->isConnected();
}

void VLImageViewerNeighbours::streamPhoto(const std::shared_ptr<VLBaseItem>& item) {
    if (auto cast = VLStreamingServicesProvider::current()) cast->streamPhoto(item);
}

bool VLImageViewerNeighbours::shouldDisplayStreamingButton() const {
    // The casting manager's own rule (receivers found, a local device), as the
    // action bar and the now-playing screen follow it.
    auto casting = VLCastingServicesProvider::current();
    return casting && casting->shoudDisplayStreamingButton();
}

bool VLImageViewerNeighbours::isRelayConnection() const {
    return VLRemoteAccessConnectionManager::sharedInstance()->selectedDevice() != nullptr;
}

void VLImageViewerNeighbours::reconnectRelay(std::function<void(bool success)> completion) {
    VLRemoteAccessConnectionManager::sharedInstance()->reconnectWithCompletionHandler(std::move(completion));
}

void VLImageViewerNeighbours::incViewCountOfItem(const std::shared_ptr<VLBaseItem>& item) {
    if (item) VLNetManager::sharedInstance()->incViewCountOfItem(pf::Value(item));
}

void VLImageViewerNeighbours::userDidSignificantEvent() {
    Ratewell::userDidSignificantEvent(1, false);
}

void VLImageViewerNeighbours::rateApp() {
    Ratewell::sharedInstance()->rateApp();
}

bool VLImageViewerNeighbours::isDuringMailPresentation() const {
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate && delegate->isDuringMailPresentation();
}

void VLImageViewerNeighbours::showNoImageAvailableAlert() {
    showNoImageAvailableAlertView();
}

std::shared_ptr<pf::ViewController> VLImageViewerNeighbours::makeNowPlayingScreen(
    const std::shared_ptr<VLNowPlayingViewControlleriPhoneDelegate>& delegate) {
    auto screen = std::make_shared<VLNowPlayingViewControlleriPhone>(std::string());
    screen->setDelegate(delegate);
    return screen;
}

void VLImageViewerNeighbours::showStreamingDeviceList(const std::shared_ptr<pf::ViewController>& from) {
    showStreamingDeviceListScreenAndCanShowPlaybackInfo(from, false);
}

std::shared_ptr<VLImageViewerNeighbours> imageViewerNeighbours() {
    static const auto standard = std::make_shared<VLImageViewerNeighbours>();
    auto installed = VLImageViewerNeighboursProvider::current();
    return installed ? installed : standard;
}
