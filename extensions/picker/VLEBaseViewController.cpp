/*
 * Gives the screens built on it their shared navigation look and ends the extension's request. The
 * bar's background is a one-pixel colour drawn off screen and stretched, applied once when the
 * view loads and only inside a navigation controller. Leaving through a segue blanks the back
 * title, and dismissal clears the thumbnail caches before it hands the request back.
 */
#include "extensions/picker/VLEBaseViewController.h"

#include "app/toolkit/UIColor_Additions.h"
#include "extensions/shared/VLEThumbnailManager.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

void VLEBaseViewController::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    auto navigation = navigationController();
    if (!navigation) return;
    const auto& bar = navigation->navigationBar();
    bar->setTintColor(shareExtensionNavigationBarTintColor());
    navigation->view()->setBackgroundColor(pf::Color::whiteColor());
    bar->setShadowImage(pf::Image::create(pf::Size{0, 0}));
    bar->setBackgroundImage(navigationBarBackgroundImageFromColor(shareExtensionNavigationBarColor()),
                            pf::BarMetrics::Default);
}

// Without a colour nothing is filled and the image stays transparent. The begin and end calls must
// stay paired, and the image has to be taken between them, while the context is still current.
std::shared_ptr<pf::Image> VLEBaseViewController::navigationBarBackgroundImageFromColor(const pf::ColorPtr& color) {
    const pf::Rect rect(0, 0, 1, 1);
    pf::GraphicsBeginImageContextWithOptions(rect.size, false, 0);
    auto context = pf::GraphicsGetCurrentContext();
    if (context && color) {
        context->setFillColor(*color);
        context->fillRect(rect);
    }
    auto image = pf::GraphicsGetImageFromCurrentImageContext();
    pf::GraphicsEndImageContext();
    return image ? image->resizableImageWithCapInsets(pf::EdgeInsets{}) : nullptr;
}

void VLEBaseViewController::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue,
                                            const pf::ObjectPtr& sender) {
    pf::ViewController::prepareForSegue(segue, sender);
    // The next screen's back button shows no text.
    navigationItem()->setBackBarButtonItem(pf::BarButtonItem::withTitle("", pf::BarButtonItemStyle::Plain, {}));
}

// The caches are emptied even when no context was set; in that case no request is completed.
void VLEBaseViewController::dismissExtensionModal() {
    auto thumbnails = VLEThumbnailManager::sharedManager();
    thumbnails->cleanupMemoryCache();
    thumbnails->cleanupDiskCache();
    if (auto context = extensionContext()) context->completeRequestReturningItems(context->inputItems());
}

// A back item on the bar settles it. During a push the bar may not have one yet, so the stack
// decides: in [A, B], B gets true and the root A false, and an empty stack gives false.
bool VLEBaseViewController::showsNavigationBackItem() const {
    auto navigation = navigationController();
    if (!navigation || navigation->isNavigationBarHidden()) return false;
    if (navigation->navigationBar()->backItem()) return true;
    const auto& stack = navigation->viewControllers();
    return !stack.empty() && stack.front().get() != this;
}

std::shared_ptr<VLEExtensionContext> VLEBaseViewController::extensionContext() const {
    return extensionContext_;
}

pf::Value VLEBaseViewController::valueForKey(const std::string& key) const {
    if (key == kVLEBaseViewControllerIsContentLoadedKey) return pf::Value(isContentLoaded_);
    return pf::ViewController::valueForKey(key);
}
