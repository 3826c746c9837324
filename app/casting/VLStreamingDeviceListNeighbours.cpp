/*
 * Answers the device list's questions by forwarding them to the application's shared objects.
 * Facts about the main screen go through the application delegate, and a missing delegate turns
 * into a null answer or no action. Thumbnail downloads leave the calling thread and come back on
 * the main queue, so the list can touch its views in the completion.
 */
#include "app/casting/VLStreamingDeviceListNeighbours.h"

#include <utility>

#include "app/actionbar/VLActionBarProxy.h"
#include "app/playback/VLNowPlayingViewControlleriPhone.h"
#include "app/casting/VLStreamingManager.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/http/IMXWebImageDownloader.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace {

std::shared_ptr<pf::ViewController> castListMainScreen() {
    // The delegate may be absent, so callers must expect a null screen.
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate ? delegate->mainViewControllerScreen() : nullptr;
}

}  // namespace

std::shared_ptr<VLStreamingDeviceListNeighbours> VLStreamingDeviceListNeighbours::current() {
    return VLStreamingDeviceListNeighboursProvider::requiredOr<VLStreamingDeviceListAppNeighbours>();
}

void VLStreamingDeviceListNeighbours::install(std::shared_ptr<VLStreamingDeviceListNeighbours> neighbours) {
    VLStreamingDeviceListNeighboursProvider::setCurrent(std::move(neighbours));
}

std::shared_ptr<VLStreamingManager> VLStreamingDeviceListAppNeighbours::streamingManager() const {
    return VLStreamingManager::sharedInstance();
}

bool VLStreamingDeviceListAppNeighbours::isGetNetworkInformationSupported() const {
    return VLAPIVersionsManager::sharedInstance()->isGetNetworkInformationSupported();
}

void VLStreamingDeviceListAppNeighbours::getAdvancedStatusNetworkInformation() {
    VLNetManager::sharedInstance()->getAdvancedStatusNetworkInformation();
}

std::shared_ptr<pf::AnalyticsTracker> VLStreamingDeviceListAppNeighbours::analyticsTracker() const {
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate ? delegate->googleDataFormatTracker() : nullptr;
}

void VLStreamingDeviceListAppNeighbours::downloadThumbnail(const std::shared_ptr<pf::URL>& url,
                                                           ThumbnailCompletion completion) {
    // The completion is moved into the block, which outlives this call. The download itself is
    // started from the background queue, so the caller returns at once.
    pf::DispatchQueue::global(pf::DispatchQueue::Priority::High).async([url, completion = std::move(completion)] {
        IMXWebImageDownloader::sharedDownloader()->downloadImageWithURL(
            url, 0, nullptr,
            [completion](const pf::ImagePtr& image, const std::optional<pf::Data>&, const pf::ErrorPtr&,
                         bool finished) {
                // Unfinished deliveries are dropped. The finished one is passed on with whatever
                // image it carries, null included, so the completion has to check.
                if (!finished) return;
                // The completion changes views, so it hops to the main queue whatever thread the
                // downloader answers on.
                pf::DispatchQueue::main().async([completion, image] { completion(image); });
            });
    });
}

std::shared_ptr<pf::ViewController> VLStreamingDeviceListAppNeighbours::mainScreenPresentedController() const {
    auto main = castListMainScreen();
    return main ? main->presentedViewController() : nullptr;
}

void VLStreamingDeviceListAppNeighbours::showNowPlaying() {
    // The tablet's main screen answers as the root screen, or through its bar's delegate.
    const auto main = castListMainScreen();
    // The root screen is tried first, and a screen that fits both types is asked just once. A null
    // main screen fails both casts, so nothing happens.
    if (auto root = std::dynamic_pointer_cast<VLRootScreen>(main)) {
        root->showNowPlaying(nullptr);
    } else if (auto screen = std::dynamic_pointer_cast<VLActionBarProxyDelegate>(main)) {
        screen->showNowPlaying(nullptr);
    }
}

bool VLStreamingDeviceListAppNeighbours::isNowPlayingScreen(const std::shared_ptr<pf::ViewController>& screen) const {
    auto shown = screen;
    // A navigation container is judged by the screen on top of it, not by its own type.
    if (auto nav = std::dynamic_pointer_cast<pf::NavigationController>(screen)) shown = nav->topViewController();
    // Casting a null pointer gives null, so a missing screen answers false.
    return std::dynamic_pointer_cast<VLNowPlayingViewControlleriPhone>(shown) != nullptr;
}
