/*
 * Turns a numeric notification action into a screen, a prompt or a lesson.
 * redirectForNotificationAction() first finds the screens to work with, then clears modals out of
 * the way, then tries the action as a help topic, and only after that goes through the switch of
 * remaining actions. Its result tells the caller whether the action is done: false leaves it open,
 * as when a routed screen has nothing to appear on. The install function hooks the handler into
 * the app delegate and the action services, and uninstall unhooks it.
 */
#include "app/notifications/VLRedirectionHandler.h"

#include "app/content/VLContentTypeTables.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLNotificationActionServices.h"
#include "app/moments/VLMomentsViewController.h"
#include "app/notifications/Ratewell.h"
#include "app/notifications/VLFerrowynNotificationsManager.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/tablet/VLMainViewController.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "app/toolkit/VLScreenRouterServices.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"

namespace {

using RedirScreen = std::shared_ptr<pf::ViewController>;

// Action types (the notification's action).
constexpr long kRedirActionLinkSettingsRemoteAccess = 3;
constexpr long kRedirActionLinkHelpRemoteAccess = 4;
constexpr long kRedirActionLinkSettingsDropbox = 5;
constexpr long kRedirActionLinkHelpDropbox = 6;
constexpr long kRedirActionLinkSettingsGoogleDrive = 7;
constexpr long kRedirActionLinkHelpGoogleDrive = 8;
constexpr long kRedirActionLinkSettingsCloudSetup = 9;
constexpr long kRedirActionLinkHelpCloudSetup = 10;
constexpr long kRedirActionLinkSettingsEcoMode = 11;
constexpr long kRedirActionLinkHelpEcoMode = 12;
constexpr long kRedirActionLinkSettingsSecurity = 13;
constexpr long kRedirActionLinkHelpSecurity = 14;
constexpr long kRedirActionLinkHelpSoftwareUpdate = 15;
constexpr long kRedirActionLinkAppStoreRating = 16;
constexpr long kRedirActionLinkHelpTourOfTheApp = 17;
constexpr long kRedirActionLinkHelpBuildingMediaLibrary = 18;
constexpr long kRedirActionLinkHelpEnjoyMedia = 19;
constexpr long kRedirActionAutoUpload = 20;
constexpr long kRedirActionLinkHelpManagingContent = 21;
constexpr long kRedirActionLinkPlayVideo = 22;
// VLPlayAVideoLessonViewController.cpp holds the same 23 as kOpenNotificationsAction; change both
// together.
constexpr long kRedirActionLinkOpenNotifications = 23;
constexpr long kRedirActionLinkOpenConnectToTheInternet = 24;
constexpr long kRedirActionConnectToTheZRVDevice = 25;
constexpr long kRedirActionStreamingService = 26;
constexpr long kRedirActionOpenWelcome = 27;
constexpr long kRedirActionDRMContent = 28;
constexpr long kRedirActionFerrowynCard = 29;
constexpr long kRedirActionSharedFoldersCard = 30;
constexpr long kRedirActionFerrowynActionSheet = 31;
constexpr long kRedirActionDatabaseIndexingModalDisplay = 32;
constexpr long kRedirActionAutoUploadFailedForLargeItems = 33;
constexpr long kRedirActionSecureWirelessNetwork = 34;
constexpr long kRedirActionSecureRouterConnection = 35;

// Cloud types of the cloud settings screen.
constexpr long kRedirCloudTypeDropbox = 0;
constexpr long kRedirCloudTypeGoogleDrive = 1;
constexpr long kRedirCloudTypeCloudStorage = 3;

/// The action bar's notifications button.
constexpr long kRedirNotificationsButtonType = 14;
/// The second NAS kind's cards come this long after the play-a-video action.
constexpr double kRedirFerrowynCardsDelay = 1.0;

// The root screens set these while the moments module is shown over them.
constexpr unsigned long kRedirMomentsSearchContentType = 5;
constexpr unsigned long kRedirMomentsSearchContentTypeOther = 6;

/// The help topic (a row of the bundle's help list) of a help action; -1 for other actions.
long redirHelpTopic(long action) {
    // Several help actions share topic 0, which is a real topic, so callers have to test for >= 0
    // and not for non-zero. Action 12 gives 10; action 20 has no topic and gives -1.
    switch (action) {
        case kRedirActionLinkHelpRemoteAccess:
            return 12;
        case kRedirActionLinkHelpDropbox:
        case kRedirActionLinkHelpGoogleDrive:
        case kRedirActionLinkHelpCloudSetup:
        case kRedirActionLinkHelpSecurity:
            return 0;
        case kRedirActionLinkHelpEcoMode:
            return 10;
        case kRedirActionLinkHelpSoftwareUpdate:
            return 9;
        case kRedirActionLinkHelpTourOfTheApp:
            return 5;
        case kRedirActionLinkHelpBuildingMediaLibrary:
            return 3;
        case kRedirActionLinkHelpEnjoyMedia:
            return 4;
        case kRedirActionLinkHelpManagingContent:
            return 8;
        default:
            return -1;
    }
}

/// The router's services; none is a composition fault (reported by name).
std::shared_ptr<VLScreenRouterServices> redirServices() {
    return VLScreenRouterServicesProvider::required();
}

pf::UserInterfaceIdiom redirIdiom() {
    // An unspecified idiom counts as a phone, so the root lookup then takes the browse screen.
    const auto value = pf::Device::currentDevice()->userInterfaceIdiom();
    return value == pf::UserInterfaceIdiom::Unspecified ? pf::UserInterfaceIdiom::Phone : value;
}

// Null in gives null out, here and in redirPresentedBy(), so the two can be nested and a missing
// link ends as null.
RedirScreen redirFirstChild(const RedirScreen& screen) {
    if (!screen || screen->childViewControllers().empty()) return nullptr;
    return screen->childViewControllers().front();
}

RedirScreen redirPresentedBy(const RedirScreen& screen) {
    return screen ? screen->presentedViewController() : nullptr;
}

/// The screens one redirection works with, found afresh on each call.
struct RedirectionScreens {
    RedirScreen current;
    // Presents the login, cloud, eco mode and scanner screens. With moments up it is the first
    // child of what the current screen presents, otherwise the current screen itself.
    RedirScreen acting;
    // The main screen on a tablet, the browse screen otherwise; both lessons start from it even
    // while moments are shown.
    RedirScreen root;
    // Handed to the router's display functions: the root itself, or what the root presents while
    // moments are up.
    RedirScreen display;
    // Set from the current screen's search content type; decides acting, display and which modals
    // are cleared.
    bool moments = false;
};

RedirScreen redirCurrentScreen() {
    auto app = VLAppDelegateProvider::current();
    if (!app) return nullptr;
    RedirScreen current = app->currentViewController();
    // The front of the stack is its bottom screen: with browse and then a detail screen pushed,
    // browse is returned. An empty stack gives null.
    if (auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(current))
        return navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front();
    return current;
}

RedirectionScreens redirFindScreens() {
    RedirectionScreens screens;
    auto app = VLAppDelegateProvider::current();
    if (!app) return screens;
    screens.current = redirCurrentScreen();
    screens.moments = VLRedirectionHandler::isMomentsScreen(screens.current);
    screens.acting = screens.moments ? redirFirstChild(redirPresentedBy(screens.current)) : screens.current;
    const auto kind = redirIdiom();
    screens.root = kind == pf::UserInterfaceIdiom::Pad ? app->mainViewControllerScreen() : app->browseScreen();
    // Idioms other than tablet and phone also display on what the root presents.
    if (screens.moments || (kind != pf::UserInterfaceIdiom::Pad && kind != pf::UserInterfaceIdiom::Phone))
        screens.display = redirPresentedBy(screens.root);
    else
        screens.display = screens.root;
    return screens;
}

void redirHideRootModals(const RedirScreen& root) {
    if (auto screen = std::dynamic_pointer_cast<VLRootScreen>(root)) screen->hideModalsAndMenues(true);
}

void redirClearTheWay(const RedirectionScreens& screens) {
    // With moments up only the popovers, modals and menus of the moments screen are closed. The
    // root's modals are left alone, because acting and display are themselves taken from presented
    // screens then.
    if (!screens.moments) {
        redirHideRootModals(screens.root);
        return;
    }
    if (auto moments =
            std::dynamic_pointer_cast<VLMomentsViewController>(redirFirstChild(redirPresentedBy(screens.current))))
        moments->hidePopoversModalsAndMenues(false);
}

bool redirContains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

/// A help topic: opened outside the app while the internet is up, else in the app's web screen.
bool redirShowHelpTopic(const RedirScreen& current, long topic) {
    // True although nothing is shown: a help action is not kept open for want of a screen.
    if (!current) return true;
    const std::string title = titleForHelpIndex(topic).value_or("");
    const std::optional<std::string> address = pathFilenameForHelpIndex(topic);
    // Only an online page can be opened outside: a local page's path is no address there.
    const auto services = redirServices();
    if (services && services->internetReachable() && address && redirContains(*address, "://")) {
        if (auto url = pf::URL::URLWithString(*address)) {
            pf::Application::sharedApplication()->openURL(url);
            return true;
        }
    }
    // The button is asked for only when an address has neither mark: "page.html" gets none,
    // "guide.pdf" gets one, and a missing address gets none.
    const bool addDismissButton = address && !redirContains(*address, "http://") && !redirContains(*address, ".html");
    return presentHelpForUrl(current, address, title, addDismissButton);
}

/// The rating prompt with internet; else the "No Internet Access" alert for a sender that can hear it.
bool redirRate(const pf::ObjectPtr& sender) {
    // Both the prompt and the alert return false, so the rating action stays open. True comes back
    // only when the connection check fails and the sender is no alert delegate, and then nothing
    // is shown.
    if (VLRedirectionHandler::internetConnectionSeemsOK()) {
        Ratewell::sharedInstance()->userInitiatedRateApp();
        return false;
    }
    if (auto delegate = std::dynamic_pointer_cast<pf::AlertViewDelegate>(sender)) {
        showInternetConnectivityRequiredAlertWithDelegate(delegate);
        return false;
    }
    return true;
}

void redirPlayVideo(const RedirectionScreens& screens) {
    // redirClearTheWay() skips the root's modals while moments are up, so they are hidden here,
    // because the lesson runs on the root.
    redirHideRootModals(screens.root);
    auto neighbours = gettingStartedNeighbours();
    // On this kind of device the cards take the place of the lesson, and no root screen is needed.
    if (const auto services = redirServices(); services && services->isBrisolaDevice()) {
        neighbours->showFerrowynCardsIfNeededAfterDelay(kRedirFerrowynCardsDelay);
        return;
    }
    if (!screens.root) return;
    if (redirIdiom() != pf::UserInterfaceIdiom::Pad) neighbours->resetNavigationlayout(screens.root);
    neighbours->loadVideoScreenOfRootForPlayAVideoLesson(screens.root, true, false);
}

bool redirOpenNotificationsLesson(const RedirectionScreens& screens) {
    redirHideRootModals(screens.root);
    if (!screens.root) return false;
    // The frame is asked for after the root's modals are hidden and becomes the circle's cut-out.
    const pf::Rect cutOut =
        gettingStartedNeighbours()->notificationsButtonFrameInRoot(screens.root, kRedirNotificationsButtonType);
    return presentOpenNotificationsControllerWithFrameOfCutOut(screens.root, cutOut);
}

bool redirFerrowynOffer(const RedirScreen& acting) {
    VLFerrowynNotificationsManager::sharedInstance()->displayCorrespondingBrisolaFerrowynAlert(acting);
    // False keeps the action open even though the alert was asked for.
    return false;
}

/// Carries the application's notification actions to the handler the delegate keeps.
class RedirectionNotificationActions final : public VLNotificationActionServices {
public:
    // Looks up the app delegate and its handler on each call instead of holding them, so a
    // replaced delegate is picked up; answers false while either is missing.
    bool performNotificationAction(long action, const pf::ObjectPtr& sender) override {
        auto app = VLAppDelegateProvider::current();
        auto handler = app ? app->redirectionHandler() : nullptr;
        return handler && handler->redirectForNotificationAction(action, sender);
    }
};

}  // namespace

std::shared_ptr<pf::ViewController> VLRedirectionHandler::currentBaseViewController() const {
    return redirCurrentScreen();
}

bool VLRedirectionHandler::isMomentsScreen(const std::shared_ptr<pf::ViewController>& screen) {
    unsigned long type = 0;
    // A null screen fails both casts and gives false, as does a screen of another class.
    if (auto main = std::dynamic_pointer_cast<VLMainViewController>(screen)) {
        type = main->searchContentType();
    } else if (auto browse = std::dynamic_pointer_cast<VLBrowseTableViewControlleriPhone>(screen)) {
        type = browse->searchContentType();
    } else {
        return false;
    }
    return type == kRedirMomentsSearchContentType || type == kRedirMomentsSearchContentTypeOther;
}

// Reachability counts only in wifi mode or behind a router. With neither, and outside AP mode, the
// answer is true even when internetReachable() is false; AP mode or missing services answer false
// at once.
bool VLRedirectionHandler::internetConnectionSeemsOK() {
    auto s = redirServices();
    if (!s || s->isAPMode()) return false;
    if (s->wifiMode() && !s->internetReachable()) return false;
    if (s->isConnectedThroughRouter() && !s->internetReachable()) return false;
    return true;
}

bool VLRedirectionHandler::redirectForNotificationAction(long action, const pf::ObjectPtr& sender) {
    // Screens are found before anything is dismissed, since what gets cleared depends on whether
    // moments are up. The shared pointers in this struct keep the found objects alive for the
    // whole call, and the lambdas below refer into it, so they must not outlive it.
    const RedirectionScreens screens = redirFindScreens();
    redirClearTheWay(screens);
    const long topic = redirHelpTopic(action);
    // Help actions end here, so the switch has no cases for them; topic 0 passes as well.
    if (topic >= 0) return redirShowHelpTopic(screens.current, topic);
    const RedirScreen& acting = screens.acting;
    const RedirScreen& display = screens.display;
    // A missing screen presents nothing: the action stays open.
    auto routed = [&display](bool (*operation)(const VLRouterController&, const pf::ObjectPtr&)) {
        // The && stops before the call when display is null; the router function gets null as its
        // second argument.
        return display && operation(display, nullptr);
    };
    // Same rule for the cloud settings, tested against acting instead of display: action 7 becomes
    // cloud type 1, or false without an acting screen.
    auto cloud = [&acting](long cloudType) { return acting && showCloudScreenForCloudType(acting, cloudType); };
    switch (action) {
        case kRedirActionLinkSettingsRemoteAccess:
            return acting && showVorrelLoginScreen(acting);
        case kRedirActionLinkSettingsDropbox:
            return cloud(kRedirCloudTypeDropbox);
        case kRedirActionLinkSettingsGoogleDrive:
            return cloud(kRedirCloudTypeGoogleDrive);
        case kRedirActionLinkSettingsCloudSetup:
            return cloud(kRedirCloudTypeCloudStorage);
        case kRedirActionLinkSettingsEcoMode:
            return acting && displayEcoModeStatus(acting, nullptr);
        case kRedirActionLinkSettingsSecurity:
            return true;
        case kRedirActionLinkAppStoreRating:
            return redirRate(sender);
        case kRedirActionAutoUpload:
            return display && displayAutoUploadSettingsScreen(display);
        case kRedirActionLinkPlayVideo:
            redirPlayVideo(screens);
            // Reported as done whichever way redirPlayVideo() went, also when there was no root
            // screen.
            return true;
        case kRedirActionLinkOpenNotifications:
            return redirOpenNotificationsLesson(screens);
        case kRedirActionLinkOpenConnectToTheInternet:
        case kRedirActionSecureRouterConnection:
            return routed(displayWifiConnections);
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
        case kRedirActionFerrowynActionSheet:
            return redirFerrowynOffer(acting);
        case kRedirActionDatabaseIndexingModalDisplay:
            return acting && presentScannerStatusScreen(acting, nullptr);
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
    // The factory gives the app delegate its handler, and the services object below reaches that
    // handler through the delegate, so actions sent through the services need both registrations.
    VLPelloranAppDelegate::setRedirectionHandlerFactory([] { return std::make_shared<VLRedirectionHandler>(); });
    VLNotificationActionServicesProvider::setCurrent(std::make_shared<RedirectionNotificationActions>());
}

void VLUninstallRedirectionHandler() {
    // Services of another type set in the meantime stay in place; the factory is cleared in either
    // case.
    if (std::dynamic_pointer_cast<RedirectionNotificationActions>(VLNotificationActionServicesProvider::current()))
        VLNotificationActionServicesProvider::setCurrent(nullptr);
    VLPelloranAppDelegate::setRedirectionHandlerFactory(nullptr);
}
