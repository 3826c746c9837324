#include "app/notifications/VLRedirectionHandler.h"

#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLFileLog.h"
#include "app/moments/VLMomentsViewController.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/tablet/VLMainViewController.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"

namespace {

using RedirScreen = std::shared_ptr<pf::ViewController>;

// Action types (the notification's action).
constexpr long kRedirActionConnectToTheZRVDevice = 25;
constexpr long kRedirActionStreamingService = 26;
constexpr long kRedirActionOpenWelcome = 27;
constexpr long kRedirActionDRMContent = 28;
constexpr long kRedirActionFerrowynCard = 29;
constexpr long kRedirActionSharedFoldersCard = 30;
constexpr long kRedirActionAutoUploadFailedForLargeItems = 33;
constexpr long kRedirActionSecureWirelessNetwork = 34;
constexpr long kRedirFirstAction = 3;
constexpr long kRedirLastAction = 35;

// The root screens set these while the moments module is shown over them.
constexpr unsigned long kRedirMomentsSearchContentType = 5;
constexpr unsigned long kRedirMomentsSearchContentTypeOther = 6;

bool redirWiredAction(long action) {
    switch (action) {
    case kRedirActionConnectToTheZRVDevice:
    case kRedirActionStreamingService:
    case kRedirActionOpenWelcome:
    case kRedirActionDRMContent:
    case kRedirActionFerrowynCard:
    case kRedirActionSharedFoldersCard:
    case kRedirActionAutoUploadFailedForLargeItems:
    case kRedirActionSecureWirelessNetwork:
        return true;
    default:
        return action < kRedirFirstAction || action > kRedirLastAction;
    }
}

pf::UserInterfaceIdiom redirIdiom() {
    const auto value = pf::Device::currentDevice()->userInterfaceIdiom();
    return value == pf::UserInterfaceIdiom::Unspecified ? pf::UserInterfaceIdiom::Phone : value;
}

RedirScreen redirFirstChild(const RedirScreen& screen) {
    if (!screen || screen->childViewControllers().empty()) return nullptr;
    return screen->childViewControllers().front();
}

RedirScreen redirPresentedBy(const RedirScreen& screen) { return screen ? screen->presentedViewController() : nullptr; }

/// The screens one redirection works with, found afresh on each call.
struct RedirectionScreens {
    RedirScreen current;
    RedirScreen root;
    RedirScreen display;
    bool moments = false;
};

bool redirIsMomentsScreen(const RedirScreen& screen) {
    unsigned long type = 0;
    if (auto main = std::dynamic_pointer_cast<VLMainViewController>(screen)) {
        type = main->searchContentType();
    } else if (auto browse = std::dynamic_pointer_cast<VLBrowseTableViewControlleriPhone>(screen)) {
        type = browse->searchContentType();
    } else {
        return false;
    }
    return type == kRedirMomentsSearchContentType || type == kRedirMomentsSearchContentTypeOther;
}

RedirectionScreens redirFindScreens() {
    RedirectionScreens screens;
    auto app = VLAppDelegateProvider::current();
    if (!app) return screens;
    screens.current = app->currentViewController();
    if (auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(screens.current))
        screens.current = navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front();
    screens.moments = redirIsMomentsScreen(screens.current);
    const auto kind = redirIdiom();
    screens.root = kind == pf::UserInterfaceIdiom::Pad ? app->mainViewControllerScreen() : app->browseScreen();
    if (screens.moments || (kind != pf::UserInterfaceIdiom::Pad && kind != pf::UserInterfaceIdiom::Phone))
        screens.display = redirPresentedBy(screens.root);
    else
        screens.display = screens.root;
    return screens;
}

void redirClearTheWay(const RedirectionScreens& screens) {
    if (!screens.moments) {
        if (auto root = std::dynamic_pointer_cast<VLRootScreen>(screens.root)) root->hideModalsAndMenues(true);
        return;
    }
    if (auto moments = std::dynamic_pointer_cast<VLMomentsViewController>(redirFirstChild(redirPresentedBy(screens.current))))
        moments->hidePopoversModalsAndMenues(false);
}

}  // namespace

bool VLRedirectionHandler::redirectForNotificationAction(long action, const pf::ObjectPtr&) {
    // The other actions' screens are not wired yet: nothing opens.
    if (!redirWiredAction(action)) return false;
    const RedirectionScreens screens = redirFindScreens();
    redirClearTheWay(screens);
    const RedirScreen& display = screens.display;
    // A missing screen presents nothing: the action stays open.
    auto routed = [&display](bool (*operation)(const VLRouterController&, const pf::ObjectPtr&)) {
        return display && operation(display, nullptr);
    };
    switch (action) {
    case kRedirActionConnectToTheZRVDevice:
        return routed(displayConnectToDriveScreen);
    case kRedirActionStreamingService:
        return routed(displayStreamingServiceScreen);
    case kRedirActionOpenWelcome:
        return routed(displayWelcomeScreen);
    case kRedirActionDRMContent:
        return routed(displayDRMContentScreen);
    case kRedirActionFerrowynCard:
        return routed(displayFerrowynCardNew);
    case kRedirActionSharedFoldersCard:
        return routed(displaySharedFoldersCardNew);
    case kRedirActionAutoUploadFailedForLargeItems:
        return display && displayAutoUploadFilePicker(display);
    case kRedirActionSecureWirelessNetwork:
        return routed(displaySecureWirelessConnection);
    default:
        // Below 3 or above 35: only the way cleared.
        return true;
    }
}

void VLInstallRedirectionHandler() {
    VLPelloranAppDelegate::setRedirectionHandlerFactory([] { return std::make_shared<VLRedirectionHandler>(); });
}

void VLUninstallRedirectionHandler() { VLPelloranAppDelegate::setRedirectionHandlerFactory(nullptr); }
