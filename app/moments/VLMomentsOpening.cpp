/*
 * Opens the moments timeline modally and closes it again. Opening builds a proxy for the current
 * device, takes the kept timeline or asks the proxy for one, hands it the proxy and the opener,
 * and presents it inside the proxy's navigation controller. Closing relies on nothing stored while
 * opening: it finds the module by the type of a presented controller.
 */
#include "app/moments/VLMomentsOpening.h"

#include <string>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLMomentsNavigationController.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/moments/VLMomentsProxy.h"
#include "app/moments/VLMomentsViewController.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

// A missing base URL or serial becomes an empty string, so a proxy is built even with no device
// selected.
std::shared_ptr<VLMomentsProxy> momentsProxyForCurrentDevice() {
    const pf::URLPtr base = quillonBaseURL();
    const auto device = VLPelloranConnectionManager::sharedInstance()->currentDeviceItem();
    return VLMomentsProxy::initWithZrvDeviceBaseURL(base ? base->absoluteString() : std::string(),
                                                    device ? device->serial.value_or("") : std::string());
}

}  // namespace

std::shared_ptr<pf::ViewController> VLOpenMomentsModule(const std::shared_ptr<pf::ViewController>& opener,
                                                        std::shared_ptr<pf::ViewController>* keptTimeline) {
    const auto proxy = momentsProxyForCurrentDevice();
    std::shared_ptr<pf::ViewController> timeline = keptTimeline ? *keptTimeline : nullptr;
    if (!timeline) timeline = proxy->momentsRootViewController();
    if (!timeline) return nullptr;
    // The slot is filled before the early returns below, so the next opening reuses this timeline
    // even if nothing gets presented now.
    if (keptTimeline) *keptTimeline = timeline;
    if (auto screen = std::dynamic_pointer_cast<VLMomentsPlayerController>(timeline)) {
        screen->momentsProxy = proxy;
        screen->presenterController = opener;
    }
    if (keptTimeline)
        if (auto moments = std::dynamic_pointer_cast<VLMomentsViewController>(timeline))
            moments->setShouldScrollToTop(true);

    auto delegate = VLPelloranAppDelegate::sharedInstance();
    std::shared_ptr<pf::ViewController> presenter = delegate ? delegate->mainViewControllerScreen() : nullptr;
    if (!presenter) presenter = opener;
    // From here on the timeline is returned even when it was not presented; a non-null result does
    // not prove that it is on screen.
    if (!presenter) return timeline;
    // A kept timeline already on screen is only handed the new proxy.
    if (keptTimeline && presenter->presentedViewController()) return timeline;
    auto navigation = proxy->momentsNavigationController();
    if (!navigation) return timeline;
    // The timeline leaves a navigation controller of an earlier opening.
    if (auto earlier = timeline->navigationController(); earlier && earlier != navigation)
        earlier->setViewControllers({}, false);
    navigation->setViewControllers({timeline}, false);
    presenter->presentViewController(navigation, false);
    return timeline;
}

bool VLCloseMomentsModule(bool animated) {
    auto app = pf::Application::sharedApplication();
    auto window = app ? app->keyWindow() : nullptr;
    for (auto shown = window ? window->rootViewController() : nullptr; shown;
         shown = shown->presentedViewController()) {
        // The match is made one step ahead, because the controller that presents the module does
        // the dismissing. With root presenting A and A presenting the module, `shown` is A at the
        // match.
        auto presented = shown->presentedViewController();
        if (!std::dynamic_pointer_cast<VLMomentsNavigationController>(presented)) continue;
        shown->dismissViewControllerAnimated(animated);
        return true;
    }
    return false;
}
