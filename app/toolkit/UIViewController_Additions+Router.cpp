/*
 * Puts the application's modal screens on display. A typical entry function logs its call, looks
 * for the screen by tag, checks what the device or network must offer, builds the screen and
 * passes it to presentInNavigationHierarchyModally. That core wraps the screen in a navigation
 * container, marks it with the tag and presents it. If another modal has to go first, the request
 * is kept in a shared list under its receiver and tag, so that repeated requests join it. The list
 * has no lock, so these functions belong on the main thread.
 */
#include "app/toolkit/UIViewController_Additions+Router.h"

#include <vector>

#include "app/casting/VLStreamingDeviceListTableViewController.h"
#include "app/cloudsync/VLCloudStorageViewController.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/content/VLContentTypeTables.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLMomentsNavigationController.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/settings/VLLinkToFerrowynWebViewViewController.h"
#include "app/settings/VLLocalHelpTableViewControlleriPhone.h"
#include "app/settings/VLSettingsMenuTableViewControllerViewController.h"
#include "app/settings/VLSettingsTableViewControlleriPhone.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/toolkit/VLBaseScreenRouting.h"
#include "app/tablet/VLGettingStartedViewController.h"
#include "app/toolkit/VLRoutedScreens.h"
#include "app/toolkit/VLScreenRouterServices.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"

namespace {

constexpr char kSettingsTitle[] = "Settings";
constexpr char kHelpTitle[] = "Help";
constexpr char kFerrowynTitle[] = "Ferrowyn";
constexpr char kCloudServiceAPI[] = "authorizeCloudService.psp";
constexpr long kNoInternetAccessAlertTag = 1034;
constexpr long kHelpPageUpdate = 9;
constexpr long kHelpPageConnectStorageDevice = 1;
constexpr long kHelpPageBatteryLife = 10;
// Tablet size of the welcome and connect-to-drive screens.
constexpr pf::Size kGettingStartedCardSize{480, 500};

// The "Close" button, told apart from other right bar items.
class VLDismissBarButtonItem : public pf::BarButtonItem {
public:
    using pf::BarButtonItem::BarButtonItem;
};

/// The router's services; none is a composition fault (reported by name), and then
/// every entry with a precondition refuses.
std::shared_ptr<VLScreenRouterServices> routerServices() {
    return VLScreenRouterServicesProvider::required();
}

/// What the services answer, or `otherwise` without them.
template <class T, class Ask>
T routerAsk(Ask ask, T otherwise) {
    // The caller chooses the answer that stands in for absent services, usually the one that holds
    // a screen back: false for a support question, true for shouldPostponeDisplayingModals.
    const auto services = routerServices();
    return services ? ask(*services) : otherwise;
}

void routerLogLine(const std::string& text) {
    // The text goes in as an argument and not as the format, so a percent sign inside it is
    // printed as it is.
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "%@", text);
}

void logEntry(const char* selector) {
    // The selector "displayHelp:" is logged as "-[UIViewController(Additions) displayHelp:]".
    routerLogLine(std::string("-[UIViewController(Additions) ") + selector + "]");
}

bool isTablet() {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

// Any status other than 1 counts as down, and so do absent services.
bool serviceUp() {
    return routerAsk([](const VLScreenRouterServices& s) { return s.serviceOK() == 1; }, false);
}

// The core leaves the tag in two places: on the container's view and, when a Close button is
// added, on that button in the wrapped screen's navigation item. Testing both recognises either
// controller. The view is asked for only if loaded, so that a mere check does not build it.
bool tagged(const VLRouterController& vc, long tag) {
    if (!vc) return false;
    if (auto view = vc->viewIfLoaded(); view && view->tag() == tag) return true;
    auto right = vc->navigationItem()->rightBarButtonItem();
    return right && right->tag() == tag;
}

// The cast also gives null when nothing is presented, so that case answers false.
bool presentsMoviePlayer(const VLRouterController& receiver) {
    return std::dynamic_pointer_cast<pf::MoviePlayerViewController>(receiver->presentedViewController()) != nullptr;
}

// Presents from the receiver, and tells whether the platform took the screen.
bool presentNow(const VLRouterController& receiver, const VLRouterController& container, bool animated,
                VLRouterCompletion completion) {
    receiver->presentViewController(container, animated, std::move(completion));
    // An accepted container is linked to its presenter by now, so a null link means that the
    // platform refused.
    return container->presentingViewController() != nullptr;
}

// The entries' common form: presented animated, with a dismiss button.
bool routerPresent(const VLRouterController& receiver, const VLRouterController& screen, long tag,
                   bool dismissOtherModals = false, bool addDismissButton = true,
                   pf::ModalPresentationStyle style = pf::ModalPresentationStyle::FormSheet) {
    // With the default arguments an entry gives way to a modal that is already standing: the core
    // answers false unless dismissOtherModals is set.
    return presentInNavigationHierarchyModally(receiver, screen, true, nullptr, dismissOtherModals, tag,
                                               addDismissButton, style);
}

// Already there: log and answer YES.
bool alreadyOnScreen(const VLRouterController& receiver, long tag, const char* message) {
    // The core repeats this test. Making it here first records the reason in the log and spares
    // the entry its precondition checks and the building of a screen that would be thrown away.
    if (!modallyPresentedViewWithTagAlreadyOnScreen(receiver, tag)) return false;
    if (message) routerLogLine(message);
    return true;
}

// A navigation container, or the tablet's getting-started tag while that flow runs.
long gettingStartedFlowTag(long tag) {
    // On a tablet during that flow, the screens that ask for their tag here share the
    // getting-started screen's tag. While one of them stands, a request for another counts as
    // already shown.
    const bool inFlow =
        routerAsk([](const VLScreenRouterServices& s) { return s.isDuringGettingStartedFlow(); }, false);
    return isTablet() && inFlow ? kVLScreenTagGettingStarted : tag;
}

// Screens waiting for what stood before them to be dismissed: asked for
// again meanwhile, they count as on screen.
struct PendingPresentation {
    // Weak, so that a waiting request does not keep its presenter alive. Together with the tag it
    // identifies the request.
    std::weak_ptr<pf::ViewController> receiver;
    long tag;
    /// Completions of the calls that found the screen on its way.
    std::vector<VLRouterCompletion> waiting;
};
std::vector<PendingPresentation>& pendingPresentations() {
    // Allocated once and not freed, so the list still exists for a completion that runs while
    // static objects are being destroyed.
    static auto* pending = new std::vector<PendingPresentation>();
    return *pending;
}

// The result points into the vector and is valid only until an entry is added or removed, so use
// it at once and do not store it. An entry whose receiver has died locks to null and cannot match
// a live receiver.
PendingPresentation* pendingFor(const VLRouterController& receiver, long tag) {
    for (auto& p : pendingPresentations())
        if (p.tag == tag && p.receiver.lock() == receiver) return &p;
    return nullptr;
}

/// Ends the wait and hands back the completions that waited with it.
std::vector<VLRouterCompletion> endPending(const pf::ViewController* receiver, long tag) {
    auto& pending = pendingPresentations();
    std::vector<VLRouterCompletion> waiting;
    // The receiver's address is compared but not followed, and only with receivers that are still
    // alive. Entries whose receiver has died are swept out in the same pass, and the completions
    // they held are dropped without being run.
    std::erase_if(pending, [&](PendingPresentation& p) {
        auto r = p.receiver.lock();
        const bool mine = r && r.get() == receiver && p.tag == tag;
        if (mine) waiting = std::move(p.waiting);
        return !r || mine;
    });
    return waiting;
}

// A receiver that shows a VLMomentsNavigationController is already presenting. Help is then put on
// top of that controller; presented from the receiver, it would first dismiss it. The receiver
// must not be null.
VLRouterController presenterForHelp(const VLRouterController& receiver) {
    auto presented = receiver->presentedViewController();
    if (std::dynamic_pointer_cast<VLMomentsNavigationController>(presented)) return presented;
    return receiver;
}

}  // namespace

// MARK: - Presentation core

bool presentInNavigationHierarchyModally(const VLRouterController& receiver, const VLRouterController& controller,
                                         bool animated, VLRouterCompletion completion, bool dismissOtherModals,
                                         long tag, bool addDismissButton, pf::ModalPresentationStyle style) {
    routerLogLine(
        "-[UIViewController(Additions) "
        "presentInNavigationHierarchyModally:animated:completion:dismissOtherModals:tag:addDismissButton:"
        "modalPresentationStyle:]");
    // Entries rely on this refusal of a null screen: displayWelcomeScreen and
    // displayMetadataFiters pass on whatever the services gave them, which is null when there are
    // no services.
    if (!receiver || !controller) return false;
    // Already up, or on its way: the caller's completion runs once the screen stands.
    if (modallyPresentedViewWithTagAlreadyOnScreen(receiver, tag)) {
        // The screen is already standing, so the completion runs now, before the call returns.
        if (completion) completion();
        return true;
    }
    // The first request decides how the screen will look: this call's controller, style and
    // animation are dropped, and just its completion is kept until the screen is up.
    if (auto* pending = pendingFor(receiver, tag)) {
        if (completion) pending->waiting.push_back(std::move(completion));
        return true;
    }
    // Over the movie player nothing may be presented, nor may it be dismissed
    // to make room: refuse rather than answer YES for a screen that never comes.
    if (presentsMoviePlayer(receiver)) {
        routerLogLine("Screen not presented - the movie player is on screen");
        return false;
    }
    const bool presenting = receiver->presentedViewController() != nullptr;
    // Refused before the controller is touched, so a screen that is turned down keeps its own bar
    // button and style.
    if (!dismissOtherModals && presenting) return false;

    if (addDismissButton) {
        // The button is made for the receiver and not for the new screen, because the receiver is
        // the one that dismisses what it presents.
        auto button = dismissButton(receiver);
        button->setTag(tag);
        controller->navigationItem()->setRightBarButtonItem(button);
    }
    controller->setModalPresentationStyle(pf::ModalPresentationStyle::FormSheet);
    // The container, not the screen, is what the platform presents, so the caller's style, the
    // transition and the tag are set on it.
    auto container = VLNavigationViewControlleriPhone::initWithRootViewController(controller);
    if (tag == kVLScreenTagMetadataFilters) container->setNavigationBarHidden(true);
    container->setModalPresentationStyle(style);
    container->setModalTransitionStyle(pf::ModalTransitionStyle::CrossDissolve);
    // Asking for the view also loads it, which lets the later search by tag, limited to loaded
    // views, find this container.
    container->view()->setTag(tag);
    // Replaces the style passed by the caller, so it has to come after the general assignment
    // above.
    if (tag == kVLScreenTagFerrowyn) container->setModalPresentationStyle(pf::ModalPresentationStyle::FullScreen);
    if (isTablet() && (tag == kVLScreenTagWelcome || tag == kVLScreenTagConnectToDrive))
        container->setPreferredContentSize(kGettingStartedCardSize);

    if (dismissOtherModals && presenting) {
        // What stands is dismissed first: the platform refuses a presentation
        // over another screen.
        std::weak_ptr<pf::ViewController> weakReceiver = receiver;
        // Kept as a plain address for finding the list entry later. Capturing the shared pointer
        // instead would keep the receiver alive until the dismissal ends.
        const pf::ViewController* key = receiver.get();
        // Entered before the dismissal starts, because the dismissal's completion takes the entry
        // out. Were it added afterwards, a completion that ran at once would miss it, and later
        // requests would wait on an entry that nobody ends.
        pendingPresentations().push_back({receiver, tag, {}});
        // This relies on the movie player having been ruled out above: for it dismissModals
        // returns without running the completion, and the entry would stay in the list.
        dismissModals(receiver, receiver, animated,
                      [weakReceiver, key, tag, container, animated, completion = std::move(completion)]() mutable {
                          // The wait ends before anything else, so the entry goes even if the
                          // receiver has died meanwhile. In that case nothing is presented and
                          // neither the first caller's completion nor the waiting ones run.
                          std::vector<VLRouterCompletion> waiting = endPending(key, tag);
                          auto r = weakReceiver.lock();
                          if (!r) return;
                          presentNow(r, container, animated,
                                     [completion = std::move(completion), waiting = std::move(waiting)] {
                                         // The first caller's completion runs before those that
                                         // joined, which follow in the order of their requests.
                                         if (completion) completion();
                                         for (const auto& w : waiting)
                                             if (w) w();
                                     });
                      });
        // Here true means that the screen is on its way; it is not standing yet.
        return true;
    }
    if (!presentNow(receiver, container, animated, std::move(completion))) {
        routerLogLine("Screen not presented - the presenter cannot present now");
        return false;
    }
    return true;
}

// Searches three places: what the receiver presents, what its navigation controller presents, and
// what stands one level above the receiver's own modal. Taller stacks are not followed further.
// The second place matters when the receiver is a child of a container that did the presenting.
bool modallyPresentedViewWithTagAlreadyOnScreen(const VLRouterController& receiver, long tag) {
    if (!receiver) return false;
    auto presented = receiver->presentedViewController();
    if (tagged(presented, tag)) return true;
    if (auto nav = receiver->navigationController())
        if (tagged(nav->presentedViewController(), tag)) return true;
    if (presented && tagged(presented->presentedViewController(), tag)) return true;
    return false;
}

// Three outcomes matter to a caller that waits for the completion. With nothing presented it runs
// at once. With the movie player up the screen stays and the completion does not run. Otherwise
// the platform receives it along with the dismissal. The unnamed object parameter is ignored.
void dismissModals(const VLRouterController& receiver, const pf::ObjectPtr&, bool animated,
                   VLRouterCompletion completion) {
    routerLogLine("-[UIViewController(Additions) dismissModals:animated:completion:]");
    if (!receiver) return;
    auto presented = receiver->presentedViewController();
    if (!presented) {
        if (completion) completion();
        return;
    }
    // A null receiver or a standing movie player ends the call without the completion, so do not
    // hang clean-up work on it without checking for these first.
    if (std::dynamic_pointer_cast<pf::MoviePlayerViewController>(presented)) return;
    receiver->dismissViewControllerAnimated(animated, std::move(completion));
}

// The same rules without a completion, and with the dismissal animated.
void dismissModals(const VLRouterController& receiver, const pf::ObjectPtr&) {
    if (!receiver) return;
    if (std::dynamic_pointer_cast<pf::MoviePlayerViewController>(receiver->presentedViewController())) return;
    if (receiver->presentedViewController()) receiver->dismissViewControllerAnimated(true);
}

std::shared_ptr<pf::BarButtonItem> dismissButton(const VLRouterController& receiver) {
    // Held weakly because the receiver presents the screen that owns this button; a strong
    // reference would close a cycle between them. If the receiver is gone, a tap does nothing.
    std::weak_ptr<pf::ViewController> weak = receiver;
    return std::make_shared<VLDismissBarButtonItem>(VLLocalizedString(kVLCloseText), pf::BarButtonItemStyle::Plain,
                                                    [weak] {
                                                        if (auto r = weak.lock()) dismissModals(r);
                                                    });
}

bool isDismissButton(const std::shared_ptr<pf::BarButtonItem>& item) {
    // Recognised by its class, as the title changes with the language and the tag differs from
    // screen to screen.
    return std::dynamic_pointer_cast<VLDismissBarButtonItem>(item) != nullptr;
}

void updateDefaultControlsForLanguageChange(const VLRouterController& receiver) {
    if (!receiver) return;
    auto right = receiver->navigationItem()->rightBarButtonItem();
    // Just the Close button of a modal screen is retitled. A right bar item that a screen put
    // there itself keeps its title.
    if (right && isModal(receiver) && isDismissButton(right)) right->setTitle(VLLocalizedString(kVLCloseText));
}

// Being shown in a popover rules out being modal. Otherwise the parent and the presenter are
// tested in turn, and one match is enough.
bool isModal(const VLRouterController& receiver) {
    if (!receiver || isDisplayedInPopover(receiver)) return false;
    auto presentedBy = [&](const VLRouterController& other) {
        if (!other) return false;
        if (other->presentedViewController() == receiver) return true;
        auto nav = receiver->navigationController();
        // A screen wrapped by the core is not itself the presented controller, its container is,
        // so the receiver's navigation controller has to be compared too.
        if (nav && other->presentedViewController() == nav) return true;
        auto tab = receiver->tabBarController();
        return tab && std::dynamic_pointer_cast<pf::TabBarController>(tab->parentViewController()) != nullptr;
    };
    return presentedBy(receiver->parentViewController()) || presentedBy(receiver->presentingViewController());
}

// Climbs first and looks at views last: a presented screen asks its presenter, a screen in a
// navigation stack asks the navigation controller, and the controller where the climb ends
// searches its superviews for a popover view. If that controller's view is not loaded the answer
// is false, and the view is not loaded for the question.
bool isDisplayedInPopover(const VLRouterController& receiver) {
    if (!receiver) return false;
    if (auto presenting = receiver->presentingViewController()) return isDisplayedInPopover(presenting);
    if (auto nav = receiver->navigationController()) return isDisplayedInPopover(nav);
    auto view = receiver->viewIfLoaded();
    for (auto v = view; v && v->superview(); v = v->superview())
        if (std::dynamic_pointer_cast<pf::PopoverView>(v)) return true;
    return false;
}

void alertViewDidDismissWithButtonIndex(const VLRouterController& receiver,
                                        const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) {
    // Button 0 of the no-Internet alert does nothing more; any other index leads on to the Wi-Fi
    // list. Alerts with other tags are ignored, so a receiver may pass on the dismissals of all
    // its alerts.
    if (alertView && alertView->tag() == kNoInternetAccessAlertTag && buttonIndex != 0)
        displayWifiConnections(receiver);
}

namespace {

class RouterBehindBaseScreen final : public VLBaseScreenRouting {
public:
    // The leading :: in the body selects the free function. Without it the name would resolve to
    // this method, which would call itself without end.
    void alertViewDidDismissWithButtonIndex(const std::shared_ptr<pf::ViewController>& receiver,
                                            const std::shared_ptr<pf::AlertView>& alertView,
                                            long buttonIndex) override {
        ::alertViewDidDismissWithButtonIndex(receiver, alertView, buttonIndex);
    }
};

/// The connection managers' screens, over the screen the user is on.
class RouterConnectionScreens final : public VLConnectionScreens {
public:
    void showVorrelLoginScreen() override {
        // Moved to the main queue, where screens must be handled, so the caller may be on another
        // thread and does not wait. The current screen is looked up inside the block, which makes
        // it the one showing when the block runs and not the one at the time of the call. Without
        // an application delegate or a current screen nothing happens.
        pf::DispatchQueue::main().async([] {
            const auto app = VLAppDelegateProvider::current();
            if (const auto screen = app ? app->currentViewController() : nullptr) ::showVorrelLoginScreen(screen);
        });
    }
};

}  // namespace

// Registers both adapters with their providers, through which other code reaches the router
// without calling it directly. Run this before that code needs a screen.
void installBaseScreenRouting() {
    VLBaseScreenRoutingProvider::setCurrent(std::make_shared<RouterBehindBaseScreen>());
    VLConnectionScreensProvider::setCurrent(std::make_shared<RouterConnectionScreens>());
}

// MARK: - Web pages

bool presentWebViewForUrl(const VLRouterController& receiver, const std::optional<std::string>& url,
                          const std::string& title, bool addDismissButton, bool dismissOtherModals, bool animated,
                          long tag) {
    auto page = std::make_shared<VLWebStaticContentViewControlleriPhone>();
    page->titleString = title;
    // An absent address becomes an empty string at this point, so callers that want a refusal must
    // test for it first, as the help functions do.
    page->urlString = url.value_or("");
    page->isModal = true;
    page->setDisplayEnvironment(isTablet());
    return presentInNavigationHierarchyModally(receiver, page, animated, nullptr, dismissOtherModals, tag,
                                               addDismissButton);
}

bool presentWebViewForFerrowyn(const VLRouterController& receiver, const std::optional<std::string>& url,
                               const std::string& title, bool addDismissButton, bool dismissOtherModals, bool animated,
                               long tag) {
    auto page = VLLinkToFerrowynWebViewViewController::instantiateFromStoryboard();
    // Tested here because the setters below use the page before the core gets the chance to refuse
    // a null screen.
    if (!page) return false;
    page->setTitle(title);
    page->setUrl(url);
    page->setIsModal(true);
    page->setDisplayEnvironment(isTablet());
    return presentInNavigationHierarchyModally(receiver, page, animated, nullptr, dismissOtherModals, tag,
                                               addDismissButton);
}

bool presentHelpForUrl(const VLRouterController& receiver, const std::optional<std::string>& url,
                       const std::string& title, bool addDismissButton) {
    logEntry("presentHelpForUrl:title:addDismissButton:");
    if (!url) {
        routerLogLine("Help VC cannot be presented - nil url");
        return false;
    }
    if (alreadyOnScreen(receiver, kVLScreenTagHelp, "Help VC is already on screen")) return true;
    // The two literal flags mean that other modals are dismissed first and that the change is
    // animated.
    return presentWebViewForUrl(receiver, url, title, addDismissButton, true, true, kVLScreenTagHelp);
}

bool presentHelpForUrl(const VLRouterController& receiver, const std::optional<std::string>& url,
                       const std::string& title) {
    return presentHelpForUrl(receiver, url, title, true);
}

// Differs from presentHelpForUrl in two ways: the caller supplies the tag, and the page can go on
// top of a standing VLMomentsNavigationController.
bool presentHelpForUrlWithTag(const VLRouterController& receiver, const std::optional<std::string>& url,
                              const std::string& title, bool addDismissButton, long tag) {
    logEntry("presentHelpForUrl:title:addDismissButton:withTag:");
    if (!url) {
        routerLogLine("Help VC cannot be presented - nil url");
        return false;
    }
    // Needed before the next call, which uses the receiver without testing it.
    if (!receiver) return false;
    auto presenter = presenterForHelp(receiver);
    // Asked of the presenter and not of the receiver, since that is the controller the page will
    // stand on.
    if (alreadyOnScreen(presenter, tag, "Help VC is already on screen")) return true;
    return presentWebViewForUrl(presenter, url, title, addDismissButton, true, true, tag);
}

// Without a path for this page the call is refused and logged as a nil url, whereas an absent
// title just leaves the title empty. The page gets no Close button.
bool presentUpdateHelp(const VLRouterController& receiver) {
    return presentHelpForUrl(receiver, pathFilenameForHelpIndex(kHelpPageUpdate),
                             titleForHelpIndex(kHelpPageUpdate).value_or(""), false);
}

// MARK: - Entry operations

bool displayEcoModeStatus(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("displayEcoModeStatus:");
    if (alreadyOnScreen(receiver, kVLScreenTagPower, "Eco Mode VC is already on screen")) return true;
    if (!routerAsk([](const VLScreenRouterServices& s) { return s.isEconoModeStatusSupported(); }, false)) {
        routerLogLine("Eco Mode not supported by API - not displaying vc");
        return false;
    }
    auto screen =
        VLTableViewControlleriPhone::initWithStyle<VLSettingsTableViewControlleriPhone>(pf::TableViewStyle::Plain);
    screen->setDisplayEnvironment(isTablet());
    // The same controller class also serves the auto-upload settings; the type tells it which
    // screen to be, so it is set before presentation.
    screen->setType(8);
    screen->setHidesBottomBarWhenPushed(true);
    return routerPresent(receiver, screen, kVLScreenTagPower);
}

bool displayWifiConnections(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("displayWifiConnections:");
    if (alreadyOnScreen(receiver, kVLScreenTagConnections, "Wi-Fi list VC is already on screen")) return true;
    // Tested after the search by tag, so a list that is already up still answers true when the
    // service has gone down since.
    if (!serviceUp()) {
        routerLogLine("Wi-Fi VC not displayed - service status not up");
        return false;
    }
    return routerPresent(receiver,
                         VLConnectToViewControlleriPhone::initWithNibName(VLConnectToViewControlleriPhone::kNibName),
                         kVLScreenTagConnections);
}

// Carries the same tag as the Wi-Fi list, the streaming device list and the favourites screen.
// While one of those stands, this call answers true and adds nothing.
bool displaySecureWirelessConnection(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("displaySecureWirelessConnection:");
    if (alreadyOnScreen(receiver, kVLScreenTagConnections, "Secure Wireless Connection VC is already on screen"))
        return true;
    if (!serviceUp()) {
        routerLogLine("Secure Wireless Connection VC not displayed - service status not up");
        return false;
    }
    return routerPresent(receiver, VLSecureWirelessNetworkController::create(), kVLScreenTagConnections);
}

bool showStreamingDeviceListScreenAndCanShowPlaybackInfo(const VLRouterController& receiver, bool canShow) {
    if (!receiver) return false;
    // Goes by class because the tag is shared with other connection screens. A navigation
    // container is looked into, as the core presents the list wrapped in one.
    auto isList = [](const VLRouterController& vc) {
        auto nav = std::dynamic_pointer_cast<pf::NavigationController>(vc);
        auto shown = nav ? nav->topViewController() : vc;
        return std::dynamic_pointer_cast<VLStreamingDeviceListTableViewController>(shown) != nullptr;
    };
    if (isList(receiver->presentedViewController())) return true;
    // Covers a receiver that is itself the navigation controller whose top screen is the list.
    if (auto nav = std::dynamic_pointer_cast<pf::NavigationController>(receiver))
        if (isList(nav->topViewController())) return true;
    auto list = VLTableViewControlleriPhone::initWithStyle<VLStreamingDeviceListTableViewController>(
        pf::TableViewStyle::Grouped);
    list->setCanShowStreamingPlaybackScreen(canShow);
    return routerPresent(receiver, list, kVLScreenTagConnections);
}

bool showStreamingDeviceListScreen(const VLRouterController& receiver) {
    return showStreamingDeviceListScreenAndCanShowPlaybackInfo(receiver, true);
}

// Makes no check and writes no log line of its own; a repeated request is caught by the core's
// search by tag.
bool showAddRootViewsToFavoritesViewController(const VLRouterController& receiver) {
    return routerPresent(receiver,
                         VLTableViewControlleriPhone::initWithStyle<VLFavoritesRootViewsTableViewController>(
                             pf::TableViewStyle::Grouped),
                         kVLScreenTagConnections);
}

bool displayDeviceSelection(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("displayDeviceSelection:");
    const long tag = gettingStartedFlowTag(kVLScreenTagDeviceSelection);
    if (alreadyOnScreen(receiver, tag, "Device Selection VC is already on screen")) return true;
    // Postponing holds back new screens and does not affect one that is already up. Without
    // services the answer counts as postponed.
    if (routerAsk([](const VLScreenRouterServices& s) { return s.shouldPostponeDisplayingModals(); }, true))
        return false;
    return routerPresent(receiver, VLZRVConnectionsTableViewController::create(), tag);
}

// Asks for no service status, so the settings can be opened while the device is not connected.
bool displaySettings(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("displaySettings:");
    if (alreadyOnScreen(receiver, kVLScreenTagSettings, "Settings VC is already on screen")) return true;
    auto screen = VLTableViewControlleriPhone::initWithStyle<VLSettingsMenuTableViewControllerViewController>(
        pf::TableViewStyle::Plain);
    screen->setTitle(VLLocalizedString(kSettingsTitle));
    screen->setDisplayEnvironment(isTablet());
    return routerPresent(receiver, screen, kVLScreenTagSettings);
}

// Shows one of two help screens under a single tag: the online page in full screen when the
// Internet is reachable, otherwise the local table as a form sheet. While either stands, a further
// request answers true, even if the network has changed since. Both dismiss other modals first.
bool displayHelp(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("displayHelp:");
    if (!receiver) return false;
    auto presenter = presenterForHelp(receiver);
    if (alreadyOnScreen(presenter, kVLScreenTagHelp, "Help VC is already on screen")) return true;
    if (routerAsk([](const VLScreenRouterServices& s) { return s.internetReachable(); }, false)) {
        auto screen = VLViewControlleriPhone::create();
        screen->setTitle(VLLocalizedString(kHelpTitle));
        screen->setDisplayEnvironment(isTablet());
        // Sized after the receiver's view, because the new screen has not been presented yet.
        auto web = pf::WebView::create(receiver->view()->bounds());
        web->loadRequest(
            pf::URLRequest::requestWithURL(pf::URL::URLWithString(onlineBaseUrlWithCurrentApplicationTarget())));
        screen->view()->addSubview(web);
        return routerPresent(presenter, screen, kVLScreenTagHelp, true, true, pf::ModalPresentationStyle::FullScreen);
    }
    auto screen =
        VLTableViewControlleriPhone::initWithStyle<VLLocalHelpTableViewControlleriPhone>(pf::TableViewStyle::Grouped);
    screen->setTitle(VLLocalizedString(kHelpTitle));
    screen->setDisplayEnvironment(isTablet());
    return routerPresent(presenter, screen, kVLScreenTagHelp, true);
}

bool showCloudScreenForCloudType(const VLRouterController& receiver, long cloudType) {
    logEntry("showCloudScreenForCloudType:");
    if (alreadyOnScreen(receiver, kVLScreenTagCloud, "Cloud VC is already on screen")) return true;
    auto s = routerServices();
    if (!s) return false;
    const bool noInternet = !s->internetReachable();
    // AP mode is turned away even when the Internet is reachable; Wi-Fi mode and a router
    // connection are turned away only when it is not. Wi-Fi mode with the Internet reachable
    // therefore goes on, and so does a connection that is none of the three.
    if (s->isAPMode() || (s->wifiMode() && noInternet) || (s->isConnectedThroughRouter() && noInternet)) {
        // The cast gives a null delegate when the receiver does not implement the alert interface.
        showInternetConnectivityRequiredAlertWithDelegate(std::dynamic_pointer_cast<pf::AlertViewDelegate>(receiver));
        return false;
    }
    // Without revision "2" of the cloud API the firmware-update screen is shown in place of the
    // storage list. Both use the cloud tag, so a true answer does not tell which of them is up.
    if (s->isRevisionOfAPI(kCloudServiceAPI, "2")) {
        auto screen = VLCloudStorageViewController::initWithStyle(pf::TableViewStyle::Plain);
        screen->setTitle(VLLocalizedString(s->cloudNameFromType(cloudType)));
        screen->showCloudScreenForCloudType(cloudType);
        return routerPresent(receiver, screen, kVLScreenTagCloud);
    }
    return routerPresent(receiver,
                         VLSettingsUpdateFWForCloudServicesViewController::initWithNibName(
                             "VLSettingsUpdateFWForCloudServicesViewController"),
                         kVLScreenTagCloud);
}

bool presentGettingStartedScreen(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("presentGettingStartedScreen:");
    if (alreadyOnScreen(receiver, kVLScreenTagGettingStarted, "Getting Started screen is already on screen"))
        return true;
    if (!serviceUp()) return false;
    // Dismisses other modals first, unlike the entries that keep the default and are refused when
    // something is already standing.
    return routerPresent(receiver, VLGettingStartedViewController::create(), kVLScreenTagGettingStarted, true);
}

// Also the target of RouterConnectionScreens, which calls it for the screen the user is on. Needs
// no service status, so the login can appear while the device is out of reach.
bool showVorrelLoginScreen(const VLRouterController& receiver) {
    logEntry("showVorrelLoginScreen");
    if (alreadyOnScreen(receiver, kVLScreenTagRemoteAccessLogin, "Vorrel Login VC is already on screen")) return true;
    auto screen = VLViewControlleriPhone::create<VLRemoteAccessLoginViewController>();
    screen->setHidesBottomBarWhenPushed(true);
    return routerPresent(receiver, screen, kVLScreenTagRemoteAccessLogin);
}

bool presentScannerStatusScreen(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("presentScannerStatusScreen:");
    if (alreadyOnScreen(receiver, kVLScreenTagScannerStatus, "Scanner status VC is already on screen")) return true;
    // The support question is put only when the service is up.
    if (!serviceUp() || !routerAsk([](const VLScreenRouterServices& s) { return s.isScannerStatusSupported(); }, false))
        return false;
    return routerPresent(receiver, VLScannerStatusTableViewController::initWithNibName(""), kVLScreenTagScannerStatus,
                         true);
}

bool presentFerrowyn(const VLRouterController& receiver, const std::optional<std::string>& url) {
    // Tested here because presentWebViewForFerrowyn hands an absent address on to the page. The
    // tag used below also makes the core choose full screen.
    if (!url) {
        routerLogLine("Ferrowyn VC cannot be presented - nil url");
        return false;
    }
    return presentWebViewForFerrowyn(receiver, url, VLLocalizedString(kFerrowynTitle), true, true, true,
                                     kVLScreenTagFerrowyn);
}

bool displayWelcomeScreen(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("displayWelcomeScreen:");
    if (alreadyOnScreen(receiver, kVLScreenTagWelcome, "Welcome VC is already on screen")) return true;
    // The screen comes from the services and is not built here. Without them it is null, and the
    // core answers false.
    auto welcome = routerAsk([](const VLScreenRouterServices& s) { return s.gettingStartedViewController(); },
                             std::shared_ptr<pf::ViewController>());
    return routerPresent(receiver, welcome, kVLScreenTagWelcome);
}

bool displayStreamingServiceScreen(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("displayStreamingServiceScreen:");
    if (alreadyOnScreen(receiver, kVLScreenTagStreamingService, "Streaming Service VC is already on screen"))
        return true;
    return routerPresent(receiver, VLStreamingServiceController::create(), kVLScreenTagStreamingService);
}

bool displayConnectToDriveScreen(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("displayConnectToDriveScreen:");
    // While the tablet's flow runs this becomes the getting-started tag. The core picks the fixed
    // card size by tag, so that size applies outside the flow.
    const long tag = gettingStartedFlowTag(kVLScreenTagConnectToDrive);
    if (alreadyOnScreen(receiver, tag, "Connect to drive VC is already on screen")) return true;
    return routerPresent(receiver, VLGSConnectDeviceToDriveViewController::create(), tag);
}

bool displayAutoUploadSettingsScreen(const VLRouterController& receiver) {
    logEntry("displayAutoUploadSettingsScreen");
    if (alreadyOnScreen(receiver, kVLScreenTagAutoUploadSettings, "Auto-upload VC is already on screen")) return true;
    if (!serviceUp()) {
        routerLogLine("Auto-upload not supported - not displaying vc");
        return false;
    }
    auto screen =
        VLTableViewControlleriPhone::initWithStyle<VLSettingsTableViewControlleriPhone>(pf::TableViewStyle::Grouped);
    screen->setDisplayEnvironment(isTablet());
    screen->setType(13);
    screen->setHidesBottomBarWhenPushed(true);
    return routerPresent(receiver, screen, kVLScreenTagAutoUploadSettings);
}

bool displayAutoUploadFilePicker(const VLRouterController& receiver) {
    logEntry("displayAutoUploadFilePicker");
    if (alreadyOnScreen(receiver, kVLScreenTagAutoUploadFilePicker, "Auto Upload File Picker VC is already on screen"))
        return true;
    if (!serviceUp()) {
        routerLogLine("Auto Upload File Picker VC not displayed - service status not up");
        return false;
    }
    auto picker = VLAutoUploadFilePickerStoryboard()->instantiateViewControllerWithIdentifier(
        kVLAutoUploadFilePickerSceneIdentifier);
    // The last two arguments leave other modals standing and add no Close button, so later
    // searches recognise the picker by the tag on its container's view alone.
    return routerPresent(receiver, picker, kVLScreenTagAutoUploadFilePicker, false, false);
}

bool displayDRMContentScreen(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("displayDRMContentScreen:");
    if (alreadyOnScreen(receiver, kVLScreenTagDRMContentCard, "iTunes VC is already on screen")) return true;
    return routerPresent(receiver, VLGettingStartedDRMContentCard::create(), kVLScreenTagDRMContentCard);
}

bool displayFerrowynCardNew(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("displayFerrowynCardNew:");
    if (alreadyOnScreen(receiver, kVLScreenTagFerrowynCard, "Ferrowyn GS Card VC is already on screen")) return true;
    // This check is what sets the call apart from displayFerrowynCard, which shows the same card
    // without asking. They share a tag, so a card opened by one counts as already shown for the
    // other.
    if (!serviceUp() || !routerAsk([](const VLScreenRouterServices& s) { return s.isBrisolaDevice(); }, false)) {
        routerLogLine("Ferrowyn GS Card VC not displayed - service status not up, device is not Brisola");
        return false;
    }
    return routerPresent(receiver, VLGettingStartedFerrowynContentCard::create(), kVLScreenTagFerrowynCard);
}

bool displayFerrowynCard(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("displayFerrowynCard:");
    if (alreadyOnScreen(receiver, kVLScreenTagFerrowynCard, "FerrowynCard VC is already on screen")) return true;
    return routerPresent(receiver, VLGettingStartedFerrowynContentCard::create(), kVLScreenTagFerrowynCard);
}

bool displaySharedFoldersCardNew(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("displaySharedFoldersCardNew:");
    if (alreadyOnScreen(receiver, kVLScreenTagSharedFoldersCard, "Shared Folders GS Card VC is already on screen"))
        return true;
    if (!serviceUp() || !routerAsk([](const VLScreenRouterServices& s) { return s.isBrisolaDevice(); }, false)) {
        routerLogLine("SharedFolders GS Card VC not displayed - service status not up, device is not Brisola");
        return false;
    }
    return routerPresent(receiver, VLGettingStartedSharedFoldersCard::create(), kVLScreenTagSharedFoldersCard);
}

// Shows the card whatever the service status or device type; displaySharedFoldersCardNew asks for
// both first. The shared tag keeps the two from stacking a second card.
bool displaySharedFoldersCard(const VLRouterController& receiver, const pf::ObjectPtr&) {
    logEntry("displaySharedFoldersCard:");
    if (alreadyOnScreen(receiver, kVLScreenTagSharedFoldersCard, "SharedFoldersCard VC is already on screen"))
        return true;
    return routerPresent(receiver, VLGettingStartedSharedFoldersCard::create(), kVLScreenTagSharedFoldersCard);
}

bool displayMetadataFiters(const VLRouterController& receiver, long filterType, const pf::ObjectPtr& filtersProxy) {
    logEntry("displayMetadataFiters:filtersProxy:");
    if (alreadyOnScreen(receiver, kVLScreenTagMetadataFilters, "Metadata Filters VC is already on screen")) return true;
    auto root = routerAsk([](const VLScreenRouterServices& s) { return s.filtersModuleRootViewController(); },
                          std::shared_ptr<pf::ViewController>());
    // The cast skips the filter set-up when the services gave no root or one of another class. A
    // null root is refused by the core, while another class is presented as it is.
    if (auto filters = std::dynamic_pointer_cast<VLFiltersModuleRoot>(root)) {
        filters->setCurrentFilterType(filterType);
        // A null proxy is not passed on, so it does not clear one that was set earlier.
        if (filtersProxy) filters->setFiltersProxy(filtersProxy);
    }
    // No Close button is asked for, as the core hides the navigation bar for this tag and the
    // button would not be seen.
    return routerPresent(receiver, root, kVLScreenTagMetadataFilters, false, false);
}

// Uses the same tag as showConnectYourHalvornStorageDevice, so while one of the two pages stands,
// asking for the other answers true and leaves the first in place.
bool showConservingBatteryLife(const VLRouterController& receiver) {
    logEntry("showConservingBatteryLife");
    return presentHelpForUrlWithTag(receiver, pathFilenameForHelpIndex(kHelpPageBatteryLife),
                                    titleForHelpIndex(kHelpPageBatteryLife).value_or(""), false, kVLScreenTagHelpPage);
}

bool showConnectYourHalvornStorageDevice(const VLRouterController& receiver) {
    logEntry("showConnectYourHalvornStorageDevice");
    // An index without a path is refused in the called function; an index without a title gives an
    // empty title. The false argument leaves out the Close button.
    return presentHelpForUrlWithTag(receiver, pathFilenameForHelpIndex(kHelpPageConnectStorageDevice),
                                    titleForHelpIndex(kHelpPageConnectStorageDevice).value_or(""), false,
                                    kVLScreenTagHelpPage);
}
