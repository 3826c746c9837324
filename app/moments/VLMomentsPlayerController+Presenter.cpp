// The moments screens' answers to the action bar and the presenter: the
// content-screen questions, the presentation interface, the top-bar buttons,
// the faux popover and its panels, now playing, the filters hint bar and the
// advanced search.

#include <algorithm>

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLMenuOverlay.h"
#include "app/content/VLDisplayProxy.h"
#include "app/foundation/VLConstants.h"
#include "app/moments/VLMomentSlideshowController.h"
#include "app/moments/VLMomentsNeighbours.h"
#include "app/moments/VLMomentsPlayerController.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/search/VLAdvSearchMainVC.h"
#include "app/search/VLAdvSearchProxy.h"
#include "app/search/VLFiltersUtilities.h"
#include "app/search/VLNotRotatingNavigationController.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/PopoverPresentationController.h"

namespace {

bool momentsPresenterIsPad() {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

// Width of a panel on the tablet when the caller gives no size; the phone uses the full width of
// the view.
constexpr double kMomentsPadPanelWidth = 320;

}  // namespace

// Makes both proxies and names this screen as their delegate. Each call replaces them, so settings
// made on the earlier ones are lost.
void VLMomentsPlayerController::initialiseDelegates() {
    actionBarProxy_ = VLActionBarProxy::create();
    // A device that reports no idiom counts as a phone.
    if (!momentsPresenterIsPad()) actionBarProxy_->setSmallDisplay(true);
    actionBarProxy_->setOverlayLayoutType(2);
    actionBarProxy_->setProxyDelegate(std::static_pointer_cast<VLActionBarProxyDelegate>(strongSelf()));
    displayProxy_ = VLDisplayProxy::create();
    displayProxy_->setDisplayProxyDelegate(std::static_pointer_cast<VLDataDisplayHandler>(strongSelf()));
    displayProxy_->setContentType(kVLMomentsContentType, false);
}

std::shared_ptr<VLPresentationProxy> VLMomentsPlayerController::presentationProxy() const {
    return self<VLPresentationProxy>();
}

// Answers null until the view is loaded. Calling view() without the check could load it merely
// because someone asked.
std::shared_ptr<pf::View> VLMomentsPlayerController::displayWindow() const {
    // The view is only read, never made here.
    return isViewLoaded() ? const_cast<VLMomentsPlayerController*>(this)->view() : nullptr;
}

bool VLMomentsPlayerController::deviceConnectionOK() const {
    // Only the exact value 1 counts as connected; any other status gives false.
    return VLMomentsNeighboursCurrent()->serviceOK() == 1;
}
bool VLMomentsPlayerController::deviceScanningComplete() const {
    return !VLMomentsNeighboursCurrent()->isScanning();
}

// ---- Presentation interface

void VLMomentsPlayerController::presentSettings(const pf::ObjectPtr& sender) {
    // On the tablet, open popovers and menus are cleared first so that they do not stay up around
    // the settings.
    if (momentsPresenterIsPad()) hidePopoversModalsAndMenues(true);
    VLMomentsNeighboursCurrent()->displaySettings(strongSelf(), sender);
}

void VLMomentsPlayerController::presentBatteryStatus(const pf::ObjectPtr& sender) {
    if (momentsPresenterIsPad()) hidePopoversModalsAndMenues(true);
    VLMomentsNeighboursCurrent()->displayEcoModeStatus(strongSelf(), sender);
}

void VLMomentsPlayerController::presentSearch(const pf::ObjectPtr&) {
    auto n = VLMomentsNeighboursCurrent();
    // Without metadata filtering on the device, the request ends here and no search is opened.
    if (!n->isMetadataFilteringSupported()) return;
    n->presentAdvancedSearch(strongSelf());
}

void VLMomentsPlayerController::presentMetadataFiltersOptions(const pf::ObjectPtr&) {
    const long type = VLFiltersUtilities::filterTypeForContent(kVLMomentsContentType);
    // A type of 0 or less means there is nothing to filter by. The return comes before the
    // analytics event, so only real openings are counted.
    if (type <= 0) return;
    auto n = VLMomentsNeighboursCurrent();
    n->sendAnalyticsEvent("Activity", "Operation Type: Open Filter Module from menu", "MetadataFilters");
    n->displayMetadataFilters(strongSelf(), type, filterProxy);
}

// ---- Top bar

void VLMomentsPlayerController::moreMenuAction(const pf::ObjectPtr&) {
    VLMomentsNeighboursCurrent()->displayMoreMenu(actionBarProxy_, moreMenuButton);
}

void VLMomentsPlayerController::castButtonAction(const pf::ObjectPtr&) {
    VLMomentsNeighboursCurrent()->showStreamingDeviceList(strongSelf(), true);
}

// Brings the button's image, tint and width in line with the casting state. Call it again whenever
// that state changes, since nothing here observes it.
void VLMomentsPlayerController::updateChromcastBarButtonImage() {
    if (!castButton) return;
    auto n = VLMomentsNeighboursCurrent();
    if (n->shoudDisplayStreamingButton()) {
        castWidthConstraint = 44;
        if (n->isConnected()) {
            castButton->setImage(pf::Image::imageNamed("cast_on"));
            castButton->setTintColor(pf::Color::blackColor());
        } else {
            castButton->setImage(pf::Image::imageNamed("cast_off"));
            castButton->setTintColor(darkGrayBackgroundColor());
        }
    } else {
        // Hiding is done by width: 0 folds the button away, and the image is dropped with it.
        castWidthConstraint = 0;
        castButton->setImage(nullptr);
    }
    // Only the width changes, to 44 or 0; the button keeps its origin and height.
    pf::Rect f = castButton->frame();
    f.size.width = castWidthConstraint;
    castButton->setFrame(f);
}

void VLMomentsPlayerController::chromecastDeviceConnectionChangedNotification(const pf::Notification&) {
    // The slideshow answers the connection itself.
    if (std::dynamic_pointer_cast<VLMomentSlideshowController>(presentedViewController())) return;
    // The action items are refreshed at once, while the button waits for a later turn of the main
    // queue. The weak pointer lets the screen go away in between.
    VLMomentsNeighboursCurrent()->refreshActionItems(actionBarProxy_);
    std::weak_ptr<VLMomentsPlayerController> weak = strongSelf();
    pf::DispatchQueue::main().async([weak] {
        if (auto me = weak.lock()) me->updateChromcastBarButtonImage();
    });
}

// ---- Faux popover and notifications

void VLMomentsPlayerController::showInFauxPopover(const std::shared_ptr<pf::ViewController>& hosted,
                                                  const std::shared_ptr<pf::View>& sender, pf::Size size) {
    // The overlay is made once and reused, so whatever varies between panels (window, size, hosted
    // screen) has to be set again on each call.
    if (!fauxPopover) {
        fauxPopover = VLMenuOverlay::initWithFrame<VLViewControllerMenuOverlay>({});
        fauxPopover->setLayoutType(2);
    }
    fauxPopover->setReferenceWindow(view());
    pf::Rect f;
    std::shared_ptr<pf::View> from;
    // Without a sender the frame stays zero: the anchor is then the view's origin, and no height
    // is taken off for a button.
    if (sender) {
        f = sender->frame();
        from = sender->superview();
    }
    // The anchor is centred across the sender and 70% of the way down it. A frame at (300, 20) of
    // size 40 by 40 gives (320, 48).
    pf::Point anchor{f.origin.x + 0.5 * f.size.width, f.origin.y + 0.7 * f.size.height};
    if (from) {
        // The sender's frame is in its superview's coordinates, but the overlay is placed in this
        // screen's view. The point travels as a rectangle of zero size.
        const pf::Rect converted = from->convertRectToView(pf::Rect{anchor, {0, 0}}, view().get());
        anchor = converted.origin;
    }
    const pf::Rect bounds = view()->bounds();
    double width = bounds.size.width;
    // On the phone the panel takes the height left after the sender's own: a view of 375 by 667
    // with a 44 high button gives 375 by 623.
    double height = bounds.size.height - f.size.height;
    if (momentsPresenterIsPad()) {
        width = kMomentsPadPanelWidth;
        // On the tablet the sender's top edge is taken off too: a view 1024 high with a button at
        // y 20, 44 high, leaves 960.
        height = bounds.size.height - f.origin.y - f.size.height;
    }
    // A given size wins only if both sides are positive; {0, 0} asks for the computed one.
    if (size.width > 0 && size.height > 0) {
        width = size.width;
        height = size.height;
    }
    // The hosted view and the menu get the same size, and both are set before the overlay is
    // shown.
    hosted->view()->setFrame(pf::Rect{{0, 0}, {width, height}});
    fauxPopover->setMenuSize({width, height});
    fauxPopover->setDisplayViewController(hosted);
    VLMomentsNeighboursCurrent()->showFauxPopover(fauxPopover, anchor);
}

void VLMomentsPlayerController::removeFauxPopover() {
    if (fauxPopover) VLMomentsNeighboursCurrent()->removeFauxPopover(fauxPopover);
}

void VLMomentsPlayerController::notificationsButtonAction(const pf::ObjectPtr&) {
    auto n = VLMomentsNeighboursCurrent();
    // The lesson counts as done as soon as the button is pressed, before the panel exists. Only
    // the tablet also saves and updates the notifications here.
    n->markNotificationAsCompleteForIdentifier(kVLOpenNotificationsLesson);
    if (momentsPresenterIsPad()) n->saveAndUpdateNotifications();
    // The panel is kept between openings, while the navigation controller around it is new each
    // time.
    if (!notificationsVC) notificationsVC = n->makeNotificationsPanel();
    auto nav = pf::NavigationController::create(notificationsVC);
    if (momentsPresenterIsPad()) {
        nav->navigationBar()->setBackgroundColor(defaultScreenBackgroundColor());
        nav->navigationBar()->setTintColor(pf::Color::whiteColor());
        nav->view()->setClipsToBounds(true);
    }
    // The zero size leaves the measuring to showInFauxPopover, which works from the button and the
    // view.
    showInFauxPopover(nav, notificationsButton, pf::Size{0, 0});
}

// ---- Now playing

std::shared_ptr<pf::View> VLMomentsPlayerController::nowPlayingAnchor() const {
    return moreMenuButton;
}

void VLMomentsPlayerController::showNowPlayingNotif(const pf::Notification&) {
    showNowPlaying(nullptr);
}

// Picks the controller first, then the way to show it. Both controllers are made on first use and
// kept.
void VLMomentsPlayerController::showNowPlaying(const pf::ObjectPtr&) {
    auto n = VLMomentsNeighboursCurrent();
    // Being connected is not enough: a connected but idle receiver still gets the local
    // now-playing screen.
    const bool streaming = n->isConnected() && n->isPlayingMedia();
    const auto idiom = pf::Device::currentDevice()->userInterfaceIdiom();
    std::shared_ptr<pf::ViewController> shown;
    if (streaming) {
        if (!chromecastNowPlayingController) chromecastNowPlayingController = n->makeCastRemoteController();
        // The remote is reused, so it is taken back to its first screen instead of reopening where
        // it was left.
        if (auto nav = std::dynamic_pointer_cast<pf::NavigationController>(chromecastNowPlayingController))
            nav->popToRootViewControllerAnimated(false);
        shown = chromecastNowPlayingController;
    } else {
        if (!nowPlayingViewController) nowPlayingViewController = n->makeNowPlayingController();
        shown = nowPlayingViewController;
    }
    // An unspecified idiom is treated as a phone, in line with momentsPresenterIsPad(). Idioms
    // other than phone and tablet show nothing.
    if (idiom == pf::UserInterfaceIdiom::Phone || idiom == pf::UserInterfaceIdiom::Unspecified) {
        presentViewController(shown, true);
        return;
    }
    if (idiom != pf::UserInterfaceIdiom::Pad) return;
    // A visible popover only has its content swapped, which lets it change between local playback
    // and the remote in place.
    if (nowPlayingPopoverController && nowPlayingPopoverController->isPopoverVisible()) {
        nowPlayingPopoverController->setContentViewController(shown, false);
        return;
    }
    nowPlayingPopoverController = std::make_shared<pf::PopoverController>(shown);
    nowPlayingPopoverController->setPopoverContentSize(
        {kVLMomentsNowPlayingPopoverWidth, kVLMomentsNowPlayingPopoverHeight});
    auto anchor = nowPlayingAnchor();
    // The anchor's frame is in its superview's coordinates and is converted to this view's.
    // Without an anchor the popover points at an empty rectangle at the origin.
    pf::Rect rect = anchor ? anchor->frame() : pf::Rect{};
    if (anchor && anchor->superview()) rect = anchor->superview()->convertRectToView(rect, view().get());
    nowPlayingPopoverController->presentPopoverFromRect(rect, view(), pf::kPopoverArrowDirectionUp, true);
}

void VLMomentsPlayerController::hidePopoversModalsAndMenues(bool) {
    removeFauxPopover();
    dismissAllPopovers(nullptr);
    VLMomentsNeighboursCurrent()->hideActionBarMenuAndHintBar(actionBarProxy_);
}

void VLMomentsPlayerController::dismissAllPopovers(const pf::ObjectPtr&) {
    // The first test matters: with no now-playing screen and nothing presented, both sides of the
    // comparison would be null and equal, and a dismissal would be sent for nothing.
    if (nowPlayingViewController && presentedViewController() == nowPlayingViewController) {
        dismissViewControllerAnimated(true);
        // Dropping the screen makes the next showNowPlaying build a new one.
        nowPlayingViewController.reset();
    }
}

// ---- Search delegate

namespace {

// Gives null when the presenter is gone or does not take search answers. The forwarding methods
// below then drop the call silently.
std::shared_ptr<VLAdvancedSearchDelegate> momentsPresenterOf(const std::weak_ptr<pf::ViewController>& p) {
    return std::dynamic_pointer_cast<VLAdvancedSearchDelegate>(p.lock());
}

}  // namespace

void VLMomentsPlayerController::instantiateAndPresentAdvancedSearch() {
    const long long searchType = VLAdvSearchProxy::searchTypeForContentType(kVLMomentsContentType);
    const pf::URLPtr base = quillonBaseURL();
    const std::string baseURL = base ? base->absoluteString() : std::string();
    // An existing proxy is updated in place and keeps its delegate, which is set only when the
    // proxy is made.
    if (searchProxy) {
        searchProxy->updateWithFilterType(searchType, baseURL, std::nullopt);
    } else {
        searchProxy = VLAdvSearchProxy::initWithFilterType(searchType, baseURL, std::nullopt);
        searchProxy->delegate = std::static_pointer_cast<VLAdvancedSearchDelegate>(strongSelf());
    }
    // A kept screen is adapted again, since the layout may have changed since it was last shown.
    if (advancedSearchScreen) {
        advancedSearchScreen->setupUIAdaptation();
    } else {
        advancedSearchScreen = VLAdvSearchProxy::advancedSearchRootViewController();
    }
    if (!advancedSearchScreen) return;
    // The proxy is handed over before presenting, so the screen has its search type and base URL
    // when it appears.
    advancedSearchScreen->searchProxy = searchProxy;
    auto navigation = VLAdvSearchProxy::advancedSearchNavigationController();
    if (!navigation) return;
    navigation->setViewControllers({advancedSearchScreen}, false);
    presentViewController(navigation, true);
}

void VLMomentsPlayerController::prepareForSearchDismiss(const pf::Value& toRootMenu) {
    if (auto p = momentsPresenterOf(presenterController)) p->prepareForSearchDismiss(toRootMenu);
}

void VLMomentsPlayerController::didSelectItem(const pf::Dictionary& item, const pf::Value& forContent) {
    if (auto p = momentsPresenterOf(presenterController)) p->didSelectItem(item, forContent);
}

void VLMomentsPlayerController::navigateToAggregateItem(const pf::Dictionary& item,
                                                        const pf::Value& searchContentType) {
    if (auto p = momentsPresenterOf(presenterController)) p->navigateToAggregateItem(item, searchContentType);
}

void VLMomentsPlayerController::performNavigation(const pf::Value& searchContentType) {
    auto p = momentsPresenterOf(presenterController);
    if (!p) return;
    // The module goes first; the presenter navigates once it is gone.
    auto presenter = presenterController.lock();
    std::weak_ptr<VLAdvancedSearchDelegate> weak = p;
    // Runs when the dismissal completes. It holds the presenter weakly, so a presenter released
    // meanwhile just means no navigation.
    auto forward = [weak, searchContentType] {
        if (auto target = weak.lock()) target->performNavigation(searchContentType);
    };
    // When the presenter is presenting something, it dismisses that itself; otherwise this screen
    // dismisses itself. Either way `forward` goes along as the completion.
    if (presenter && presenter->presentedViewController()) {
        presenter->dismissViewControllerAnimated(false, forward);
    } else {
        dismissViewControllerAnimated(false, forward);
    }
}

// ---- Filters

void VLMomentsPlayerController::prepareFiltersHintBar() {
    // The width is read from the view's bounds now, so call this once the view has its size.
    filtersHintBar = VLFiltersUtilities::filtersHintBarViewControllerWithSize(
        {view()->bounds().size.width, kVLMomentsFiltersHintBarHeight});
    if (!filtersHintBar) return;
    filtersHintBar->delegate = std::static_pointer_cast<VLFiltersHintBarDelegate>(strongSelf());
    filtersHintBar->currentFilterType = VLFiltersUtilities::filterTypeForContent(kVLMomentsContentType);
    addChildViewController(filtersHintBar);
    // The detail screen moves the close button by one bar height in the negative direction.
    if (isDetailScreen) filtersHintBar->moveCloseButtonToOffset(-kVLMomentsFiltersHintBarHeight);
}

void VLMomentsPlayerController::updateFiltersHintBarStateWithCompletion(std::function<void()> completion) {
    // Must come before filtersString is tested below, since that test decides whether the bar is
    // shown.
    refreshFiltersString();
    if (filtersHintBar) {
        auto barView = filtersHintBar->view();
        if (momentsProxy && momentsProxy->filtersString) {
            // The bar is attached and the list scrolled to the top only when it is not there yet.
            // Later updates change the title and leave the user's scroll position alone.
            if (barView->superview() != collectionView) {
                collectionView->addSubview(barView);
                collectionView->setContentOffset({0, 0}, false);
            }
            filtersHintBar->updateFilterTitle();
        } else {
            barView->removeFromSuperview();
        }
    }
    // Done whether the bar was added or removed, so that the layout is worked out again for the
    // new state.
    if (collectionView) collectionView->collectionViewLayout()->invalidateLayout();
    if (completion) completion();
}

void VLMomentsPlayerController::didPressOpenFilters() {
    // The detail screen ignores the press; filters are opened from the timeline only.
    if (!isDetailScreen) presentMetadataFiltersOptions(nullptr);
}

void VLMomentsPlayerController::didPressClearFilters() {
    // Selection mode ends first, while the selected items are still listed; the list is emptied
    // further down.
    if (isInSelectionMode()) cancelEditAction();
    if (filterProxy) filterProxy->clearAllFilters();
    // The loaded check avoids building the bar's view only to remove it.
    if (filtersHintBar && filtersHintBar->isViewLoaded()) filtersHintBar->view()->removeFromSuperview();
    if (momentsProxy) momentsProxy->filtersString.reset();
    // The days are emptied before reloadData, so the grid drops the filtered content at once. The
    // refresh at the end then fetches the unfiltered list while the indicator turns.
    managedObjectDates.clear();
    reloadData();
    if (activityIndicator) activityIndicator->startAnimating();
    collectionViewRefresh(nullptr);
}

void VLMomentsPlayerController::willDismissFilters() {
    // Only the tablet updates here; on other devices closing the filters changes nothing through
    // this method.
    if (!momentsPresenterIsPad()) return;
    refreshFiltersString();
    std::weak_ptr<VLMomentsPlayerController> weak = strongSelf();
    // The content is updated after the hint bar is settled, and only if the screen says it answers
    // that call.
    updateFiltersHintBarStateWithCompletion([weak] {
        auto me = weak.lock();
        if (me && me->answersUpdateScreenContent()) me->updateScreenContent();
    });
}
