#include "app/casting/VLStreamingDeviceListNeighbours.h"

#include <mutex>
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

std::mutex& castListNeighboursMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<VLStreamingDeviceListNeighbours>& castListNeighboursSlot() {
    static std::shared_ptr<VLStreamingDeviceListNeighbours> slot;
    return slot;
}

std::shared_ptr<pf::ViewController> castListMainScreen() {
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate ? delegate->mainViewControllerScreen() : nullptr;
}

}  // namespace

std::shared_ptr<VLStreamingDeviceListNeighbours> VLStreamingDeviceListNeighbours::current() {
    std::lock_guard lock(castListNeighboursMutex());
    if (!castListNeighboursSlot()) castListNeighboursSlot() = std::make_shared<VLStreamingDeviceListNeighbours>();
    return castListNeighboursSlot();
}

void VLStreamingDeviceListNeighbours::install(std::shared_ptr<VLStreamingDeviceListNeighbours> neighbours) {
    std::lock_guard lock(castListNeighboursMutex());
    castListNeighboursSlot() = std::move(neighbours);
}

std::shared_ptr<VLStreamingManager> VLStreamingDeviceListNeighbours::streamingManager() const {
    return VLStreamingManager::sharedInstance();
}

bool VLStreamingDeviceListNeighbours::isGetNetworkInformationSupported() const {
    return VLAPIVersionsManager::sharedInstance()->isGetNetworkInformationSupported();
}

void VLStreamingDeviceListNeighbours::getAdvancedStatusNetworkInformation() {
    VLNetManager::sharedInstance()->getAdvancedStatusNetworkInformation();
}

std::shared_ptr<pf::AnalyticsTracker> VLStreamingDeviceListNeighbours::analyticsTracker() const {
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate ? delegate->googleDataFormatTracker() : nullptr;
}

void VLStreamingDeviceListNeighbours::downloadThumbnail(const std::shared_ptr<pf::URL>& url,
                                                        ThumbnailCompletion completion) {
    pf::DispatchQueue::global(pf::DispatchQueue::Priority::High).async([url, completion = std::move(completion)] {
        IMXWebImageDownloader::sharedDownloader()->downloadImageWithURL(
            url, 0, nullptr,
            [completion](const pf::ImagePtr& image, const std::optional<pf::Data>&, const pf::ErrorPtr&,
                         bool finished) {
                if (!finished) return;
                pf::DispatchQueue::main().async([completion, image] { completion(image); });
            });
    });
}

std::shared_ptr<pf::ViewController> VLStreamingDeviceListNeighbours::mainScreenPresentedController() const {
    auto main = castListMainScreen();
    return main ? main->presentedViewController() : nullptr;
}

void VLStreamingDeviceListNeighbours::showNowPlaying() {
    // The tablet's main screen answers as the root screen, or through its bar's delegate.
    const auto main = castListMainScreen();
    if (auto root = std::dynamic_pointer_cast<VLRootScreen>(main)) {
        root->showNowPlaying(nullptr);
    } else if (auto screen = std::dynamic_pointer_cast<VLActionBarProxyDelegate>(main)) {
        screen->showNowPlaying(nullptr);
    }
}

bool VLStreamingDeviceListNeighbours::isNowPlayingScreen(const std::shared_ptr<pf::ViewController>& screen) const {
    auto shown = screen;
    if (auto nav = std::dynamic_pointer_cast<pf::NavigationController>(screen)) shown = nav->topViewController();
    return std::dynamic_pointer_cast<VLNowPlayingViewControlleriPhone>(shown) != nullptr;
}
