// Application-wide presentation: the root screen and the current navigation
// controller, the activity overlay, the getting-started screens, the visible
// screen's refresh, whether a
// modal must wait, the orientations, the styles and the idle timer.
#include "app/core/VLLogSink.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLConstants.h"
#include "app/toolkit/UIApplication_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLAlertConstants.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/media/Player.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

// A controller that is itself a content screen is preferred; otherwise it may offer one. The
// pointer returned for an offered screen shares ownership of the controller, so that screen must
// live as long as its controller. A null controller gives null.
std::shared_ptr<VLContentScreen> VLContentScreenOf(const std::shared_ptr<pf::ViewController>& controller) {
    if (auto content = std::dynamic_pointer_cast<VLContentScreen>(controller)) return content;
    auto source = std::dynamic_pointer_cast<VLContentScreenSource>(controller);
    VLContentScreen* offered = source ? source->contentScreen() : nullptr;
    return offered ? std::shared_ptr<VLContentScreen>(controller, offered) : nullptr;
}

bool VLPelloranAppDelegate::isTablet() const {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

// The tablet and the phone have separate root controllers. The other lookups here go through this
// choice, so they follow the device without testing it themselves.
std::shared_ptr<pf::ViewController> VLPelloranAppDelegate::currentViewController() const {
    return isTablet() ? mainViewController_ : browseTableViewController_;
}

std::shared_ptr<VLRootScreen> VLPelloranAppDelegate::rootScreen() const {
    return std::dynamic_pointer_cast<VLRootScreen>(currentViewController());
}

// Null when there is no root controller or it is not a VLRootScreen; callers must check.
std::shared_ptr<pf::NavigationController> VLPelloranAppDelegate::getCurrentNavigationController() const {
    auto root = rootScreen();
    return root ? root->navigationControllerForScreens() : nullptr;
}

std::shared_ptr<pf::ViewController> VLPelloranAppDelegate::topContentScreen() const {
    auto navigation = getCurrentNavigationController();
    return navigation ? navigation->topViewController() : nullptr;
}

// Modals and menus are hidden first. Repeated calls reuse the overlay with the new text until it
// is hidden or closed.
void VLPelloranAppDelegate::showActivityOverayWithText(const std::string& text) {
    if (auto root = rootScreen()) root->hideModalsAndMenues(true);
    if (!activityOverlay_) {
        activityOverlay_ = VLActivityIOverlayView::create();
        activityOverlay_->setStyle(2);
    }
    auto screen = currentViewController();
    // The view of the screen's own navigation controller is preferred, then that of the root one.
    // With neither, the overlay is kept but not shown.
    auto container = screen && screen->navigationController() ? screen->navigationController()->view() : nullptr;
    if (!container && rootNavigationController_) container = rootNavigationController_->view();
    if (container) activityOverlay_->showActivityOverlayInView(container, text);
}

// The overlay is released even if it was already hidden, so the next call to show one starts with
// a new object.
void VLPelloranAppDelegate::hideActivityOverlay() {
    if (activityOverlay_ && !activityOverlay_->isHidden()) activityOverlay_->hideActivityOverlay();
    activityOverlay_.reset();
}

// Takes the view out of its parent directly instead of going through hideActivityOverlay, and does
// nothing without an overlay.
void VLPelloranAppDelegate::closeFirmwareUpdateOverlay() {
    logCall("closeFirmwareUpdateOverlay:");
    if (!activityOverlay_) return;
    activityOverlay_->removeFromSuperview();
    activityOverlay_.reset();
}

void VLPelloranAppDelegate::handleLinkTap(const pf::ObjectPtr& sender) {
    logCall("handleLinkTap:");
    // The sender must be a gesture recognizer attached to a label; anything else ends the call
    // quietly.
    auto recognizer = std::dynamic_pointer_cast<pf::GestureRecognizer>(sender);
    auto label = recognizer ? std::dynamic_pointer_cast<pf::Label>(recognizer->view()) : nullptr;
    if (!label) return;
    // A label's text is shown to the user, not trusted: only web pages open from it.
    pf::URLPtr url = pf::URL::URLWithString(label->text());
    // Lower case makes the comparison independent of spelling: HTTPS passes as https, while mailto
    // stops at the next line. Text that gives no URL or no scheme becomes an empty string and
    // stops there too.
    const std::string scheme = url && url->scheme() ? pf::lowercaseString(*url->scheme()) : std::string();
    if (scheme != "http" && scheme != "https") return;
    // A web scheme alone is not enough: without a host there is no page to open.
    if (!url->host() || url->host()->empty()) return;
    pf::Application::sharedApplication()->openURL(url);
}

// Asking for the screens creates them if needed. The same object is then returned until
// dismissGettingStartedController releases it.
std::shared_ptr<pf::ViewController> VLPelloranAppDelegate::gettingStartedViewController() {
    if (!gettingStartedViewController_) gettingStartedViewController_ = neighbours_->makeGettingStartedController(true);
    return gettingStartedViewController_;
}

void VLPelloranAppDelegate::handleSelectionWithTag(long long tag, bool autoNavigate) {
    if (auto root = rootScreen()) root->handleSelectionWithTag(static_cast<long>(tag), autoNavigate);
}

// Looks at the field rather than calling gettingStartedViewController(), which would create the
// screens just by asking.
bool VLPelloranAppDelegate::isDuringGettingStartedFlow() const {
    const auto screen = std::dynamic_pointer_cast<VLGettingStartedScreen>(gettingStartedViewController_);
    return screen && screen->isDuringGettingStartedFlow();
}

void VLPelloranAppDelegate::loadGettingStartedController() {
    // Nothing happens once the screens have been dismissed or while their flow is running, so they
    // are not presented a second time.
    if (firstRunDoneForGettingStartedView_ || isDuringGettingStartedFlow()) return;
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // The key contains the bundle version, so the display is recorded separately for each version.
    defaults->setBool(true, didAutoDisplayGettingStartedUserDefaultsKey(bundleVersion()));
    defaults->synchronize();
    logCall("loadGettingStartedController", 1);
    const std::shared_ptr<pf::ViewController> root = currentViewController();
    const std::shared_ptr<pf::ViewController> screens = gettingStartedViewController();
    if (!root || !screens) return;
    // Tagged so that other parts see the screens are up.
    screens->view()->setTag(9);
    // The dismissal may finish later, so the block holds the screens but not the root; if the root
    // has gone by then, nothing is presented.
    std::weak_ptr<pf::ViewController> weakRoot = root;
    auto present = [weakRoot, screens] {
        if (auto r = weakRoot.lock()) r->presentViewController(screens, true);
    };
    // Any other modal goes first.
    if (root->presentedViewController()) {
        // Presenting waits for the dismissal to complete, because the root cannot present the
        // screens while another modal is still up.
        root->dismissViewControllerAnimated(false, present);
    } else {
        present();
    }
}

// Releases the screens and sets the mark that makes loadGettingStartedController return at once,
// even when nothing was being presented.
void VLPelloranAppDelegate::dismissGettingStartedController() {
    const std::shared_ptr<pf::ViewController> root = currentViewController();
    if (root && root->presentedViewController()) root->dismissViewControllerAnimated(true);
    gettingStartedViewController_.reset();
    firstRunDoneForGettingStartedView_ = true;
}

void VLPelloranAppDelegate::refreshCurrentController() {
    logCall("refreshCurrentController");
    if (auto content = VLContentScreenOf(topContentScreen())) content->refreshView();
}

// The argument has no effect. Unlike refreshCurrentController this calls reloadData() on the
// visible content screen, not refreshView().
void VLPelloranAppDelegate::reloadDataForCurrentController(bool) {
    logCall("reloadDataForCurrentController:");
    if (auto content = VLContentScreenOf(topContentScreen())) content->reloadData();
}

// With false, any presented photo viewer counts. With true, a viewer whose slideShowState() is 1
// does not: in that state the answer is true for a false argument and false for a true one.
bool VLPelloranAppDelegate::isDisplayingPhotoSlideshowAndFilterActiveState(bool filterActive) const {
    auto screen = currentViewController();
    auto viewer = screen ? std::dynamic_pointer_cast<VLPhotoViewerScreen>(screen->presentedViewController()) : nullptr;
    if (!viewer) return false;
    return !filterActive || viewer->slideShowState() != 1;
}

// Either the delegate's own flag or the root screen can report a movie. A root that gives no
// answer counts as not playing.
bool VLPelloranAppDelegate::isDuringMoviePlaying() const {
    if (isVideoMediaAssetPlaying_) return true;
    auto root = rootScreen();
    return root && root->isDuringVideoPlayingFlow().value_or(false);
}

// One reason is enough to wait. The photo viewer counts in any slideshow state, since false is
// passed.
bool VLPelloranAppDelegate::shouldPostponeDisplayingModals() const {
    return isDuringMoviePlaying() || isDisplayingPhotoSlideshowAndFilterActiveState(false) ||
           isDuringMailPresentation() || neighbours_->isReestablishingAlertShown();
}

bool VLPelloranAppDelegate::keyWindowPresentsMoviePlayer() const {
    auto screen = currentViewController();
    return screen && std::dynamic_pointer_cast<VLMoviePlayerScreen>(screen->presentedViewController()) != nullptr;
}

// The argument is ignored; the root screen works out the state to show by itself.
void VLPelloranAppDelegate::stopAnimatingWiFiButtonToState(long) {
    logCall("stopAnimatingWiFiButtonToState:");
    if (auto root = rootScreen()) root->updateConnectivityState();
}

// The light background goes with the dark status bar, so that its text stays readable;
// switchToDarkStyle is the reverse.
void VLPelloranAppDelegate::switchToLightStyle() {
    switchToDarkStatusBar();
    if (auto screen = currentViewController()) screen->view()->setBackgroundColor(statusBarLightColor());
}

void VLPelloranAppDelegate::switchToDarkStyle() {
    switchToLightStatusBar();
    if (auto screen = currentViewController()) screen->view()->setBackgroundColor(statusBarDarkColor());
}

void VLPelloranAppDelegate::prepareForDatabaseRebuild() {
    if (auto root = rootScreen()) root->prepareForDatabaseRebuild();
}

void VLPelloranAppDelegate::popToRootViewController(bool animated) {
    if (auto navigation = getCurrentNavigationController()) navigation->popToRootViewControllerAnimated(animated);
}

void VLPelloranAppDelegate::disableIdleTimer() {
    pf::Application::sharedApplication()->setIdleTimerDisabled(true);
}

// Gives the idle timer back to the system only if nothing needs the screen to stay on. The check
// runs later on the main queue, so the timer is unchanged when this returns.
void VLPelloranAppDelegate::enableSystemIdleTimer() {
    // Calls made before the check runs collapse into one.
    if (shouldUpdateIdleTimer_.exchange(true)) return;
    std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    pf::DispatchQueue::main().async([weak] {
        auto self = weak.lock();
        if (!self) return;
        const std::shared_ptr<VLAppDelegateNeighbours> n = self->neighbours_;
        // One busy party is enough to leave the timer as it is, for example a running upload with
        // everything else idle. Nothing is retried here; another call has to repeat the check. A
        // viewer in slideshow state 1 does not hold the screen on.
        if (!n->isItemQueueBusy() && !n->isUploadQueueBusy() && !n->hasBatchOperations() &&
            !self->isDisplayingPhotoSlideshowAndFilterActiveState(true) && !n->isCastConnected())
            pf::Application::sharedApplication()->setIdleTimerDisabled(false);
        // Lowered after the check, so that the next call can queue a new one.
        self->shouldUpdateIdleTimer_ = false;
    });
}

// Ties the idle timer to a queue: each reported change of its operation count may lead to a check.
// The observation is stored with the delegate, and passing the same queue twice adds a second one.
void VLPelloranAppDelegate::observeQueueOperationCount(const std::shared_ptr<pf::OperationQueue>& queue) {
    if (!queue) return;
    std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    // The count changes on the queue's threads; what plays is read on the main one.
    queueObservations_.push_back(queue->observe(kVLOperationCount, 0, [weak](pf::Observable*, const pf::Dictionary&) {
        pf::DispatchQueue::main().async([weak] {
            auto self = weak.lock();
            if (!self) return;
            // A song counts only with an item, a player and a rate above 0, so a paused player
            // does not block the check.
            const bool song = self->mediaItem_ && self->mediaPlayer_ && self->mediaPlayer_->rate() > 0;
            // This test is stricter than the one in enableSystemIdleTimer: with false, an open
            // photo viewer blocks in any slideshow state.
            if (self->isDuringMoviePlaying() || song || self->isDisplayingPhotoSlideshowAndFilterActiveState(false))
                return;
            self->enableSystemIdleTimer();
        });
    }));
}

// Depends only on its arguments. For a sheet or alert a phone gets 2 and a pad 24; for the movie
// player 30 and 24; for the navigation container 2 and 24. Without a presented controller, or with
// another kind, both get 30.
unsigned long VLPelloranAppDelegate::orientationMaskFor(PresentedKind kind,
                                                        std::optional<pf::UserInterfaceIdiom> idiom) {
    // Bit masks as in UIKit: 2 is portrait, 24 is the two landscape bits 8 and 16, and 30 adds the
    // 4 for upside-down portrait.
    constexpr unsigned long portrait = 2, landscape = 24, all = 30;
    // An unknown idiom is treated as a phone. An idiom that is neither phone nor pad gets
    // landscape for sheets and movies, but portrait for the navigation container.
    const bool phone = !idiom || *idiom == pf::UserInterfaceIdiom::Phone;
    const bool pad = idiom && *idiom == pf::UserInterfaceIdiom::Pad;
    switch (kind) {
        case PresentedKind::activitySheetOrAlert:
            return phone ? portrait : landscape;
        case PresentedKind::moviePlayer:
            return phone ? all : landscape;
        case PresentedKind::navigationContainer:
            return pad ? landscape : portrait;
        case PresentedKind::none:
        case PresentedKind::other:
            break;
    }
    return all;
}

std::optional<unsigned long> VLPelloranAppDelegate::supportedInterfaceOrientationsForWindow(
    pf::Application&, const std::shared_ptr<pf::Window>& window) {
    // Only the controller presented directly by the window's root decides. A null window or root
    // counts as nothing presented and allows all orientations.
    auto root = window ? window->rootViewController() : nullptr;
    auto presented = root ? root->presentedViewController() : nullptr;
    PresentedKind kind = PresentedKind::none;
    if (!presented) {
        kind = PresentedKind::none;
    } else if (std::dynamic_pointer_cast<pf::ActivityViewController>(presented) ||
               std::dynamic_pointer_cast<pf::AlertController>(presented)) {
        kind = PresentedKind::activitySheetOrAlert;
    } else if (std::dynamic_pointer_cast<VLMoviePlayerScreen>(presented)) {
        kind = PresentedKind::moviePlayer;
    } else if (presented->className() == "VLNavigationViewControlleriPhone") {
        // Compared by the exact class name, so the text must match what className() returns; a
        // controller with another name falls to the last branch and gets all orientations.
        kind = PresentedKind::navigationContainer;
    } else {
        kind = PresentedKind::other;
    }
    const pf::UserInterfaceIdiom idiom = pf::Device::currentDevice()->userInterfaceIdiom();
    // Unspecified is passed on as no value, which orientationMaskFor treats as a phone.
    return orientationMaskFor(kind, idiom == pf::UserInterfaceIdiom::Unspecified
                                        ? std::nullopt
                                        : std::optional<pf::UserInterfaceIdiom>(idiom));
}

// MARK: - What the connection manager and the catalogue read

long VLPelloranAppDelegate::applicationState() const {
    // The enumeration is handed out as a plain number, so readers depend on its numeric values.
    return static_cast<long>(pf::Application::sharedApplication()->applicationState());
}

bool VLPelloranAppDelegate::isInBackground() const {
    return pf::Application::sharedApplication()->applicationState() == pf::ApplicationState::Background;
}

bool VLPelloranAppDelegate::isReestablishingConnectionAlertShown() const {
    return neighbours_->isReestablishingAlertShown();
}

// In a const method shared_from_this() yields a pointer to const, while the alert needs a delegate
// it can call freely; the cast removes the const and shares the same ownership.
std::shared_ptr<pf::AlertViewDelegate> VLPelloranAppDelegate::alertDelegate() const {
    return std::const_pointer_cast<VLPelloranAppDelegate>(shared_from_this());
}
