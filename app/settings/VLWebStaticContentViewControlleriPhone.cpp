/*
 * Shows a web or bundled help page under a cover with a spinner, and lets the page rules judge
 * each load the web view asks about. Loading the view creates the web view, starts the first
 * request and begins observing the connection manager; the first finished load uncovers the page
 * after a delay. A cloud sign-in leaves through the hand-off and comes back as a notification,
 * which ends the screen. A modal page can also be closed by its Cancel button or by a network name
 * announcement. The destructor undoes the observers, the delayed work and the web view's delegate.
 */
#include "app/settings/VLWebStaticContentViewControlleriPhone.h"

#include "app/cloudsync/VLCloudServiceConnectionManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLContentTypeTables.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/settings/VLLinkToFerrowynWebViewViewController.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UINavigationBar_Additions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr char kWebPageClass[] = "VLWebStaticContentViewControlleriPhone";
// The page rules hold the same name in a constant of their own; the two have to stay equal, or the
// user agent and the hand-off would apply to different pages.
constexpr char kWebPageAnswerPage[] = "dropboxAuthorized.psp";
constexpr char kWebPageManualKey[] = "VLOnlineManualAddress";
constexpr char kWebPageSecondManualKey[] = "VLOnlineManualAddressBremt";
constexpr char kWebPageCancel[] = "Cancel";
constexpr char kWebPageActivityCategory[] = "Activity";
constexpr char kWebPageAuthorisedAction[] = "User Authorised Drobox Sync";
constexpr char kWebPageAuthorisedLabel[] = "UserCloudSyncAuthorisation";
// The observed property names. They are used to add, to remove and to tell changes apart, so a new
// one needs a place in viewDidLoad(), the destructor and observeValueForKeyPath().
constexpr char kWebPageServiceOKKey[] = "serviceOK";
constexpr char kWebPageSSIDKey[] = "pelloranSSID";
constexpr char kWebPageConnectedNetworkKey[] = "connectedNetwork";
constexpr char kWebPageSuccessKey[] = "success";
constexpr long kWebPageTabletTheme = 0;
constexpr long kWebPagePhoneTheme = 11;
constexpr pf::Size kWebPageContentSize{550, 550};
constexpr double kWebPageBackButtonWidth = 110;
constexpr double kWebPageBackButtonHeight = 30;

void webPageLog(std::string_view method) {
    VLFileLogFrom(kWebPageClass, method, 1, 1, "%@", std::string(method));
}

// A missing entry, or one that is not text, becomes an empty string, which the page rules take as
// "no such address".
std::string webPageInfoString(const char* key) {
    const pf::Value v = pf::Bundle::mainBundle()->objectForInfoDictionaryKey(key);
    return v.isString() ? *v.string() : std::string();
}

bool webPageHasSuffix(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Parses the path as an address first, so that it is cut the same way as the loaded address it is
// compared with.
std::string webPageLastPathComponent(const std::string& path) {
    const pf::URLPtr url = pf::URL::URLWithString(path);
    return url ? url->lastPathComponent() : std::string();
}

}  // namespace

void VLCloudAuthorizationAppHandOff::getCloudAuthorizedWithURL(const std::string& url, long cloudType) {
    VLCloudServiceConnectionManager::sharedInstance()->getCloudAuthorizedWithURL(url, cloudType);
}

std::shared_ptr<VLCloudAuthorizationHandOff> VLCloudAuthorization() {
    return VLCloudAuthorizationHandOffProvider::requiredOr<VLCloudAuthorizationAppHandOff>();
}

// The view may never have been loaded, so both the observers and the web view are checked before
// they are undone.
VLWebStaticContentViewControlleriPhone::~VLWebStaticContentViewControlleriPhone() {
    if (observing_)
        if (auto manager = observed_.lock()) {
            // Observers are removed by plain pointer, since shared_from_this() no longer works
            // during destruction.
            kvoProxyRemoveObserver(manager, this, kWebPageServiceOKKey);
            kvoProxyRemoveObserver(manager, this, kWebPageSSIDKey);
            kvoProxyRemoveObserver(manager, this, kWebPageConnectedNetworkKey);
        }
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // Cancels the delayed uncovering that webViewDidFinishLoad() may have queued under this owner.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    if (webView_) {
        // The delegate goes first, so that stopping the load cannot call back into an object being
        // destroyed.
        webView_->setDelegate(nullptr);
        webView_->stopLoading();
    }
}

std::string VLWebStaticContentViewControlleriPhone::googleAnalyticsScreenName() const {
    return pf::format("Popover %@", titleString);
}

// Built anew for each request, so a change of the device's address counts from the next load on.
// Without a base address the field stays empty, and then no page counts as the device's.
VLWebPageRuleInputs VLWebStaticContentViewControlleriPhone::ruleInputsForURL(const std::string& url) const {
    VLWebPageRuleInputs in;
    in.url = url;
    if (const pf::URLPtr base = quillonBaseURL()) in.deviceBaseURL = base->absoluteString();
    in.productSiteURL = webPageInfoString(kProductSiteKey);
    in.manualURLs = {webPageInfoString(kWebPageManualKey), webPageInfoString(kWebPageSecondManualKey)};
    in.gettingStartedRedirectURL = kGettingStartedRedirectingURL();
    return in;
}

void VLWebStaticContentViewControlleriPhone::viewDidLoad() {
    VLViewControlleriPhone::viewDidLoad();
    webPageLog("viewDidLoad");
    const pf::Rect bounds = view()->bounds();
    webView_ = pf::WebView::create(bounds);
    webView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    webView_->setOpaque(true);
    webView_->setBackgroundColor(pf::Color::blackColor());
    // Kept transparent as well as covered until the first page has finished;
    // webViewDidFinishLoad() swaps the two alphas.
    webView_->setAlpha(0);
    // The delegate is in place before the first request below, so that load is judged by
    // shouldStartLoadWithRequest() too.
    webView_->setDelegate(std::dynamic_pointer_cast<pf::WebViewDelegate>(shared_from_this()));
    view()->addSubview(webView_);
    cover_ = pf::View::create(bounds);
    cover_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    cover_->setBackgroundColor(activityBackgroundViewColor());
    cover_->setAlpha(kCoverAlpha);
    spinner_ = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::White);
    spinner_->setCenter({bounds.size.width / 2, bounds.size.height / 2});
    // Flexible margins on all four sides keep the spinner centred when the cover changes size.
    spinner_->setAutoresizingMask(pf::kAutoresizingFlexibleLeftMargin | pf::kAutoresizingFlexibleRightMargin |
                                  pf::kAutoresizingFlexibleTopMargin | pf::kAutoresizingFlexibleBottomMargin);
    spinner_->startAnimating();
    cover_->addSubview(spinner_);
    // Added after the web view, so that it lies on top of it.
    view()->addSubview(cover_);
    firstWebViewLoad_ = true;
    // Needs the web view, whose scaling it may set, and comes before the request so that the
    // setting is in place when the page is asked for.
    applyUserAgent();
    // The bundle directory serves as base: a bare file name in urlString is found in the app,
    // while a full address ignores the base.
    const pf::URLPtr bundle = pf::URL::fileURLWithPath(pf::Bundle::mainBundle()->bundlePath(), true);
    if (const pf::URLPtr url = pf::URL::URLWithString(urlString, bundle))
        webView_->loadRequest(pf::URLRequest::requestWithURL(url));
    setPreferredContentSize(kWebPageContentSize);
    const auto manager = VLPelloranConnectionManager::sharedInstance();
    // Remembered weakly together with the flag, so that the destructor removes the observers from
    // the same manager they were added to, if it still exists.
    observed_ = manager;
    observing_ = true;
    auto observer = std::dynamic_pointer_cast<pf::KeyValueObserver>(shared_from_this());
    // Both values are asked for because observeValueForKeyPath() compares the old network name
    // with the new one.
    const unsigned newOld = pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld;
    kvoProxyAddObserver(manager, observer, kWebPageServiceOKKey, newOld, nullptr);
    kvoProxyAddObserver(manager, observer, kWebPageSSIDKey, newOld, nullptr);
    kvoProxyAddObserver(manager, observer, kWebPageConnectedNetworkKey, newOld, nullptr);
}

// Does nothing on a phone or with another kind of device. On a tablet the provider's answer page
// gets the phone user agent and is scaled to fit; for other pages the stored user agent entry is
// removed.
void VLWebStaticContentViewControlleriPhone::applyUserAgent() {
    if (!VLSettingsOnTablet() || !VLPelloranConnectionManager::sharedInstance()->isMarrowindDevice()) return;
    // Tests the end of the whole address, so an address with a query after the page name does not
    // match.
    if (webPageHasSuffix(urlString, kWebPageAnswerPage)) {
        // The provider's page is given to a phone browser.
        pf::UserDefaults::standardUserDefaults()->registerDefaults(
            pf::Dictionary{{kUserAgentKey, pf::Value(std::string(kPhoneUserAgent))}});
        webView_->setScalesPageToFit(true);
        return;
    }
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(kUserAgentKey);
    defaults->synchronize();
}

// The bar is themed at each appearance, since it belongs to the navigation controller and is
// shared with that controller's other screens.
void VLWebStaticContentViewControlleriPhone::viewWillAppear(bool animated) {
    VLViewControlleriPhone::viewWillAppear(animated);
    webPageLog("viewWillAppear:");
    auto navigation = navigationController();
    auto bar = navigation ? navigation->navigationBar() : nullptr;
    if (VLSettingsOnTablet()) {
        if (bar) {
            switchToNavigationBarThemeForBar(kWebPageTabletTheme, *bar);
            bar->setNeedsDisplay();
        }
    } else if (displayEnvironment() == 0) {
        if (bar) {
            switchToNavigationBarThemeForBar(kWebPagePhoneTheme, *bar);
            bar->setNeedsDisplay();
        }
        // Takes over the title view of the navigation controller's own item, so this page shows
        // the same one.
        if (navigation) navigationItem()->setTitleView(navigation->navigationItem()->titleView());
    }
    // The Cancel button is meant for modal pages: the address has to begin with "http", which
    // includes https, or end in ".html". Other modal pages get no button here.
    if (isModal && (urlString.rfind("http", 0) == 0 || webPageHasSuffix(urlString, ".html"))) {
        std::weak_ptr<VLWebStaticContentViewControlleriPhone> weak =
            std::static_pointer_cast<VLWebStaticContentViewControlleriPhone>(shared_from_this());
        // The item is held by this controller's navigation item, so its handler keeps a weak
        // reference to avoid a cycle.
        navigationItem()->setLeftBarButtonItem(std::make_shared<pf::BarButtonItem>(
            VLLocalizedString(kWebPageCancel), pf::BarButtonItemStyle::Bordered, [weak] {
                if (auto self = weak.lock()) self->cancelBarButtonItemClicked();
            }));
    }
    refreshIcons();
}

// The cast also yields null for a missing delegate or controller, so a current screen without
// action items is simply left alone.
void VLWebStaticContentViewControlleriPhone::refreshIcons() {
    auto delegate = VLAppDelegateProvider::current();
    if (auto root = std::dynamic_pointer_cast<VLActionBarItemsRefreshing>(delegate ? delegate->currentViewController()
                                                                                   : nullptr))
        root->refreshActionItems();
}

// Inside a navigation controller it is that controller which was presented, so its presenter is
// asked to dismiss it. Without a presenter nothing happens.
void VLWebStaticContentViewControlleriPhone::cancelBarButtonItemClicked() {
    std::weak_ptr<VLWebStaticContentViewControlleriPhone> weak =
        std::static_pointer_cast<VLWebStaticContentViewControlleriPhone>(shared_from_this());
    auto presented = navigationController() ? std::static_pointer_cast<pf::ViewController>(navigationController())
                                            : std::static_pointer_cast<pf::ViewController>(shared_from_this());
    // The icons are refreshed in the completion, once the dismissal is over, because
    // refreshIcons() asks for the current view controller at that time. The weak reference covers
    // the case that this page is gone by then.
    if (auto presenter = presented->presentingViewController())
        presenter->dismissViewControllerAnimated(true, [weak] {
            if (auto self = weak.lock()) self->refreshIcons();
        });
}

// Starts from the base class's button and changes just its size and title shadow.
std::shared_ptr<pf::Button> VLWebStaticContentViewControlleriPhone::backButton() {
    auto button = VLViewControlleriPhone::backButton();
    button->setFrame(pf::Rect(0, 0, kWebPageBackButtonWidth, kWebPageBackButtonHeight));
    button->setTitleShadowColor(pf::Color::whiteColor(), pf::kControlStateNormal);
    return button;
}

// Names whichever controller is on top of the navigation stack, which need not be this one.
// Outside a navigation controller there is no title to set.
void VLWebStaticContentViewControlleriPhone::setTopTitle(const std::string& title) {
    if (auto navigation = navigationController())
        if (auto top = navigation->topViewController()) top->setTitle(title);
}

// Before viewDidLoad() there is no web view, so a call then sets the title without loading
// anything. An index without a file keeps the current page, and one without a title clears the
// title.
void VLWebStaticContentViewControlleriPhone::loadURLForHelpType(long helpIndex) {
    const std::optional<std::string> path = pathFilenameForHelpIndex(helpIndex);
    const pf::URLPtr bundle = pf::URL::fileURLWithPath(pf::Bundle::mainBundle()->bundlePath(), true);
    if (path && webView_)
        if (const pf::URLPtr url = pf::URL::URLWithString(*path, bundle))
            webView_->loadRequest(pf::URLRequest::requestWithURL(url));
    setTopTitle(titleForHelpIndex(helpIndex).value_or(""));
}

// Carries out the flags of the decision one by one; they are not exclusive, so an analytics event
// can go together with a hand-off. The return value tells the web view whether to load the page
// itself. A request without an address is refused.
bool VLWebStaticContentViewControlleriPhone::shouldStartLoadWithRequest(const std::shared_ptr<pf::WebView>&,
                                                                        const std::shared_ptr<pf::URLRequest>& request,
                                                                        pf::WebViewNavigationType) {
    const pf::URLPtr target = request ? request->URL() : nullptr;
    if (!target) return false;
    const VLWebPageNavigation decision = decideWebPageNavigation(ruleInputsForURL(target->absoluteString()));
    if (decision.postsCloudServiceAuthorized)
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLCloudServiceAuthorizedNotification);
    if (decision.sendsAuthorisationEvent)
        if (auto app = VLAppDelegateProvider::current())
            if (const auto& tracker = app->googleDataFormatTracker())
                tracker->sendEvent(kWebPageActivityCategory, kWebPageAuthorisedAction, kWebPageAuthorisedLabel,
                                   std::nullopt);
    if (decision.opensInSystemBrowser) pf::Application::sharedApplication()->openURL(target);
    // Goes back in the navigation controller of the parent, the screen this page is embedded in.
    // Without a parent the load is merely refused.
    if (decision.popsParent)
        if (auto parent = parentViewController())
            if (auto navigation = parent->navigationController()) navigation->popViewControllerAnimated(true);
    if (decision.handsOffToCloud) {
        auto center = pf::NotificationCenter::defaultCenter();
        // Removing before adding keeps a single registration when several hand-offs follow one
        // another; otherwise one answer would be handled more than once.
        center->removeObserver(this, kVLGetDropboxAuthorizedFinishedNotification);
        center->addObserver(std::static_pointer_cast<VLWebStaticContentViewControlleriPhone>(shared_from_this()),
                            &VLWebStaticContentViewControlleriPhone::GetDropboxAuthorizedFinishedNotification,
                            kVLGetDropboxAuthorizedFinishedNotification);
        // Comes after the registration, so that an answer posted during the call itself is not
        // missed.
        VLCloudAuthorization()->getCloudAuthorizedWithURL(decision.handOffURL, decision.cloudType);
    }
    return decision.allowed;
}

void VLWebStaticContentViewControlleriPhone::webViewDidFinishLoad(const std::shared_ptr<pf::WebView>& webView) {
    // A web view can report several finished loads, so the flag makes sure the uncovering is
    // queued once.
    if (firstWebViewLoad_) {
        firstWebViewLoad_ = false;
        std::weak_ptr<VLWebStaticContentViewControlleriPhone> weak =
            std::static_pointer_cast<VLWebStaticContentViewControlleriPhone>(shared_from_this());
        // Queued with this object as owner, which is what lets the destructor cancel it.
        pf::RunLoop::main().after(kRevealDelay, this, [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->webView_->setAlpha(1);
            self->cover_->setAlpha(0);
        });
    }
    const auto request = webView ? webView->request() : nullptr;
    const pf::URLPtr loaded = request ? request->URL() : nullptr;
    if (!loaded) return;
    const std::string last = loaded->lastPathComponent();
    // Two help pages can be reached by links inside the page, so the title follows the loaded
    // file: when its name equals that of help page 1 or 10, that page's title is set. Other pages
    // leave the title as it was.
    for (const long page : {1L, 10L}) {
        const std::optional<std::string> path = pathFilenameForHelpIndex(page);
        // The empty check matters because webPageLastPathComponent() gives an empty string for a
        // path that does not parse, which would otherwise equal an address without a last
        // component.
        if (path && !last.empty() && webPageLastPathComponent(*path) == last) {
            setTopTitle(titleForHelpIndex(page).value_or(""));
            return;
        }
    }
}

// Ends the sign-in whatever its outcome: the registration is dropped, so each hand-off is answered
// once, and the page leaves its parent after success and failure alike.
void VLWebStaticContentViewControlleriPhone::GetDropboxAuthorizedFinishedNotification(const pf::Notification& n) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLGetDropboxAuthorizedFinishedNotification);
    const pf::Value& success = n.userInfo()[kWebPageSuccessKey];
    // Only an explicit false counts as failure; a missing or null entry is treated as success and
    // shows no alert.
    if (success.hasValue() && !success.isNull() && !success.boolValue()) {
        const pf::Value& error = n.userInfo()[kVLErrorKey];
        const long long code = error[kErrorCodeKey].integerValue();
        // One error code closes the page without a message.
        if (code != kSilentAuthorisationError) {
            std::shared_ptr<pf::Error> shown = error.objectAs<pf::Error>();
            // The user info may carry something other than an error object; then one is made from
            // the code so that the alert still has something to show.
            if (!shown) shown = pf::Error::create(kVLErrorKey, static_cast<long>(code));
            showAlertForError(shown);
        }
    }
    // Asking for view() on a controller whose view is not loaded would load it just to take it
    // away, hence the check.
    if (isViewLoaded()) view()->removeFromSuperview();
    removeFromParentViewController();
}

// Acts on the network name alone. Changes of the other two observed keys are taken in and dropped
// here, and keys this class did not ask for go to the base class.
void VLWebStaticContentViewControlleriPhone::observeValueForKeyPath(const std::string& keyPath, pf::Observable* object,
                                                                    const pf::Dictionary& change, void* context) {
    if (keyPath != kWebPageSSIDKey) {
        if (keyPath != kWebPageServiceOKKey && keyPath != kWebPageConnectedNetworkKey)
            VLViewControlleriPhone::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    const pf::Value& before = change[pf::kKeyValueChangeOldKey];
    const pf::Value& after = change[pf::kKeyValueChangeNewKey];
    // Kept as it is meant: the same name announced again closes the page.
    if (!isModal || before != after || !before.isString() || before.stringValue().empty()) return;
    closeModal();
}

// On a tablet the main view controller dismisses what it presents; on a phone the page's own
// navigation controller is asked. Neither is animated, and the icons are not refreshed from here.
void VLWebStaticContentViewControlleriPhone::closeModal() {
    if (VLSettingsOnTablet()) {
        if (auto app = VLAppDelegateProvider::current())
            if (auto main = std::dynamic_pointer_cast<pf::ViewController>(app->mainViewController()))
                main->dismissViewControllerAnimated(false, nullptr);
        return;
    }
    if (auto navigation = navigationController()) navigation->dismissViewControllerAnimated(false, nullptr);
}
