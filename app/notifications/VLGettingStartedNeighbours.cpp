/*
 * Connects the getting-started cards and lessons to the running app: the Ferrowyn card and the
 * lesson overlay find the root screen and the device kind through gettingStartedNeighbours().
 * Calls go to the application delegate, the connection manager, the network manager or a root
 * screen. The root is either a VLMainViewController or a VLBrowseTableViewControlleriPhone, told
 * apart by casts, and a call that finds no fitting target does nothing or returns an empty value.
 * The object keeps no state, so each call sees the app as it is at that moment.
 */
#include "app/notifications/VLGettingStartedNeighbours.h"

#include "app/actionbar/VLActionBarController.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataHelper.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLFileLog.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/VLRedirectionHandler.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/tablet/VLGettingStartedViewController.h"
#include "app/tablet/VLListScreenParts.h"
#include "app/tablet/VLMainViewController.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"

namespace {

std::shared_ptr<VLPelloranAppDelegate> gsApplication() {
    return VLAppDelegateProvider::current();
}

// Null when there is no root or it is of another class, so a single test at the caller covers
// both.
template <class T>
std::shared_ptr<T> gsRootAs(const VLGettingStartedNeighbours& n) {
    return std::dynamic_pointer_cast<T>(n.currentViewController());
}

/// The list screen on top of the root screen's content navigation.
VLListScreenParts gsTopScreen(const VLGettingStartedNeighbours::Controller& root) {
    // Each step may come up empty: no VLRootScreen, no navigation, no top screen.
    // VLListScreenPartsOf() then receives null, and callers test the single parts before using
    // them.
    auto rootScreen = std::dynamic_pointer_cast<VLRootScreen>(root);
    auto navigation = rootScreen ? rootScreen->navigationControllerForScreens() : nullptr;
    return VLListScreenPartsOf(navigation ? navigation->topViewController() : nullptr);
}

}  // namespace

bool VLGettingStartedAppNeighbours::isTablet() const {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

VLGettingStartedNeighbours::Controller VLGettingStartedAppNeighbours::currentViewController() const {
    auto app = gsApplication();
    return app ? app->currentViewController() : nullptr;
}

bool VLGettingStartedAppNeighbours::isDuringGettingStartedFlow() const {
    // Asking must not make the page screen.
    auto app = gsApplication();
    // The delegate is asked instead of the page screen, because fetching that screen could create
    // it.
    return app && app->isDuringGettingStartedFlow();
}

void VLGettingStartedAppNeighbours::endGettingStartedFlow() {
    auto app = gsApplication();
    if (!app) return;
    // The flow is tested first so that gettingStartedViewController() is not called, and the page
    // screen not made, merely to clear its flag. The dismissal below stands outside both
    // conditions and runs even when no flow was under way.
    if (app->isDuringGettingStartedFlow())
        if (auto pages = std::dynamic_pointer_cast<VLGettingStartedViewController>(app->gettingStartedViewController()))
            pages->setIsDuringGettingStartedFlow(false);
    dismissGettingStartedController();
}

void VLGettingStartedAppNeighbours::dismissGettingStartedController() {
    if (auto app = gsApplication()) app->dismissGettingStartedController();
}

// False means that there was no delegate, no handler, or a handler that did not redirect; a caller
// cannot tell these apart.
bool VLGettingStartedAppNeighbours::redirectForNotificationAction(long action, const pf::ObjectPtr& sender) {
    auto app = gsApplication();
    auto handler = app ? app->redirectionHandler() : nullptr;
    return handler && handler->redirectForNotificationAction(action, sender);
}

void VLGettingStartedAppNeighbours::switchToLightStyle() {
    if (auto app = gsApplication()) app->switchToLightStyle();
}

unsigned long VLGettingStartedAppNeighbours::pelloranWifiStatus() const {
    return VLPelloranConnectionManager::sharedInstance()->pelloranWifiStatus();
}

std::string VLGettingStartedAppNeighbours::currentDeviceSSID() const {
    const auto device = VLPelloranConnectionManager::sharedInstance()->currentDevice();
    // No device and a device without an SSID both give an empty string.
    return device && device->ssid ? *device->ssid : std::string();
}

// Has an effect only when the root is a VLMainViewController; with the phone's browse screen as
// root the request is dropped.
void VLGettingStartedAppNeighbours::loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate) {
    if (auto main = gsRootAs<VLMainViewController>(*this)) main->loadOnDeviceCategoryAndAutoNavigate(autoNavigate);
}

void VLGettingStartedAppNeighbours::loadVideoScreenForPlayAVideoLesson(bool lesson, bool autoNavigate) {
    loadVideoScreenOfRootForPlayAVideoLesson(currentViewController(), lesson, autoNavigate);
}

// Here the device kind picks the branch before the cast, unlike the methods below that go by the
// root's class alone. A root that does not match the device is therefore ignored.
void VLGettingStartedAppNeighbours::loadVideoScreenOfRootForPlayAVideoLesson(const Controller& root, bool lesson,
                                                                             bool autoNavigate) {
    if (isTablet()) {
        if (auto main = std::dynamic_pointer_cast<VLMainViewController>(root))
            main->loadVideoCategoryForPlayAVideoLesson(lesson, autoNavigate);
    } else if (auto browse = std::dynamic_pointer_cast<VLBrowseTableViewControlleriPhone>(root)) {
        browse->loadVideoScreenForPlayAVideoLesson(lesson, autoNavigate);
    }
}

void VLGettingStartedAppNeighbours::resetNavigationlayout(const Controller& root) {
    if (auto browse = std::dynamic_pointer_cast<VLBrowseTableViewControlleriPhone>(root))
        browse->resetNavigationlayout();
}

// Returns the button's frame in the coordinates of the root's view, or a default rectangle when
// the proxy, its controller or the bar is missing. The controller gives the frame relative to the
// bar, hence the conversion: with a bar at y = 20 in the root, a button at y = 5 comes out at y =
// 25.
pf::Rect VLGettingStartedAppNeighbours::notificationsButtonFrameInRoot(const Controller& root, long buttonType) {
    std::shared_ptr<VLActionBarProxy> proxy;
    if (auto main = std::dynamic_pointer_cast<VLMainViewController>(root)) {
        proxy = main->actionBarProxy();
    } else if (auto browse = std::dynamic_pointer_cast<VLBrowseTableViewControlleriPhone>(root)) {
        proxy = browse->browseActionBarProxy();
    }
    auto controller = proxy ? proxy->actionBarController() : nullptr;
    auto bar = controller ? controller->actionBar() : nullptr;
    if (!bar) return {};
    return bar->convertRectToView(controller->frameForActionBarButtonType(buttonType), root->view().get());
}

void VLGettingStartedAppNeighbours::showFerrowynCardsIfNeededAfterDelay(double seconds) {
    VLPelloranConnectionManager::sharedInstance()->showFerrowynCardsIfNeededAfterDelay(seconds);
}

void VLGettingStartedAppNeighbours::hideModalsAndMenues(const Controller& root, bool force) {
    if (auto main = std::dynamic_pointer_cast<VLMainViewController>(root)) {
        main->hideModalsAndMenues(force);
    } else if (auto browse = std::dynamic_pointer_cast<VLBrowseTableViewControlleriPhone>(root)) {
        browse->hideModalsAndMenues(force);
    }
}

// Collects the objects in list order but skips values that hold none, so positions may differ from
// those in the data source: of object, non-object, object, the third ends up at index 1. The
// result is empty when the top screen has no data part or no array.
std::vector<pf::ObjectPtr> VLGettingStartedAppNeighbours::topScreenItems(const Controller& root) {
    std::vector<pf::ObjectPtr> items;
    const VLListScreenParts top = gsTopScreen(root);
    const pf::Array* list = top.data ? top.data->dataSource().array() : nullptr;
    if (!list) return items;
    for (const pf::Value& value : *list)
        if (auto object = value.object()) items.push_back(std::move(object));
    return items;
}

void VLGettingStartedAppNeighbours::playThroughVorrelVideo(const Controller& root, const pf::ObjectPtr& video) {
    auto item = std::dynamic_pointer_cast<VLVideoItem>(video);
    const VLListScreenParts top = gsTopScreen(root);
    // The tests run left to right, so the dispatcher is known to exist before its handler is asked
    // for. An object that is no VLVideoItem ends here too, with the same log text.
    if (!item || !top.dispatcher || !top.dispatcher->hasVideoPlayHandler()) {
        VLFileLog(VLLogLevelInfo, VLLogContextShowC, "%@",
                  std::string("No video play handler to play the lesson video"));
        return;
    }
    top.dispatcher->playThroughVorrelVideo(item, nullptr);
}

void VLGettingStartedAppNeighbours::openNotificationsPanel(const Controller& root) {
    // The root screens anchor the panel at their own notifications button.
    if (auto main = std::dynamic_pointer_cast<VLMainViewController>(root)) {
        // An empty sender is passed, as the tap came from the lesson and not from a button of the
        // root screen.
        main->showNotificationsPanel(pf::ObjectPtr());
    } else if (auto browse = std::dynamic_pointer_cast<VLBrowseTableViewControlleriPhone>(root)) {
        browse->displayNotificationsPanel(pf::ObjectPtr());
    }
}

void VLGettingStartedAppNeighbours::checkHeadersForItem(const std::shared_ptr<VLBaseItem>& item) {
    VLNetManager::sharedInstance()->checkHeadersForItem(item);
}

std::string VLGettingStartedAppNeighbours::currentAssetCollectionName() const {
    // An unset name and an empty one look the same to the caller.
    return VLNetManager::sharedInstance()->currentAssetCollectionName.value_or("");
}

// Callers should go through this function instead of creating the class themselves, so that they
// all use what the provider hands out.
std::shared_ptr<VLGettingStartedNeighbours> gettingStartedNeighbours() {
    return VLGettingStartedNeighboursProvider::requiredOr<VLGettingStartedAppNeighbours>();
}
