// What the tablet root screen opens over itself: the faux pop-over (browse
// menu, notifications panel, simple search) anchored under a button, now
// playing in a pop-over, the action bar's modal screens and the import of
// a document from another app.

#include <filesystem>

#include "app/actionbar/VLActionBarButton.h"
#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLMenuOverlay.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLFolderItem.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/foundation/VLRedaction.h"
#include "app/moments/VLImportPresentation.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/search/VLAdvSearchMainVC.h"
#include "app/search/VLAdvSearchProxy.h"
#include "app/search/VLNotRotatingNavigationController.h"
#include "app/tablet/VLCategoryViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLTabletNeighbours.h"
#include "app/toolkit/UIAlertController_SortOptions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/system/Analytics.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPresentationController.h"

namespace {

constexpr long kPresentationNowPlayingButton = 16;
constexpr long kPresentationSettingsOptionsButton = 13;
constexpr long kPresentationCancelButton = 11;
// While this content type is active, the screen the root has presented covers it, so overlays and
// connection screens attach to that screen instead of the root.
constexpr long kPresentationMomentsType = 10;
// 0.7 in single precision, as the anchor has always been placed.
constexpr double kPresentationAnchorFraction = static_cast<double>(0.7f);
constexpr char kPresentationImportTitle[] = "Importing files...";
constexpr char kPresentationImportMessage[] = "Go to notifications to view progress";
constexpr char kPresentationActivity[] = "Activity";
constexpr char kPresentationDismissVideoDownload[] =
    "com.halvorn.pelloran.kDismissTalmetVideoDownloadControllerNotification";

// Prefers the app's own tracker and falls back to the default one; callers still test the result
// for null.
std::shared_ptr<pf::AnalyticsTracker> presentationTracker() {
    if (auto app = VLAppDelegateProvider::current()) {
        if (auto tracker = app->googleDataFormatTracker()) return tracker;
    }
    return pf::Analytics::defaultTracker();
}

void presentationAddFlowStep(const std::string& step) {
    if (auto app = VLAppDelegateProvider::current()) app->addAppFlowStep(step);
}

}  // namespace

// ---- The faux pop-over

void VLMainViewController::createFauxPopoverWIthReferenceView(const std::shared_ptr<pf::View>& view) {
    // One overlay is made on first use and then shared by the browse menu, the notifications and
    // the simple search, so showing one replaces another.
    if (!fauxPopover_) {
        fauxPopover_ = VLMenuOverlay::initWithFrame<VLViewControllerMenuOverlay>({});
        fauxPopover_->setLayoutType(2);
    }
    // Set on every call, because the reference may be the root view one time and the moments
    // screen's view the next.
    fauxPopover_->setReferenceWindow(view);
}

// Works out where the overlay points and how big it is. For a sender framed at x 100, y 20, 40
// wide and 30 high, the anchor is (120, 41) in its superview, then converted to the root view. A
// sender that is not a view leaves a zero frame and an anchor at the origin.
std::pair<pf::Point, pf::Size> VLMainViewController::fauxPopoverPlacement(const pf::ObjectPtr& sender, pf::Size size) {
    auto me = view();
    pf::Rect frame{};
    std::shared_ptr<pf::View> superview;
    if (auto senderView = std::dynamic_pointer_cast<pf::View>(sender)) {
        frame = senderView->frame();
        superview = senderView->superview();
    }
    pf::Point anchor{frame.origin.x + 0.5 * frame.size.width,
                     frame.origin.y + kPresentationAnchorFraction * frame.size.height};
    if (superview && me) anchor = superview->convertPointToView(anchor, me.get());
    pf::Size placed = size;
    // If either side is not positive, both are replaced: the width by the standard one, the height
    // by what remains below the sender. With a root view 768 high and the sender above, that is
    // 768 - 20 - 30 = 718.
    if (!(size.width > 0 && size.height > 0)) {
        const double height = me ? me->bounds().size.height : 0;
        placed = {kFauxPopoverWidth, height - frame.origin.y - frame.size.height};
    }
    return {anchor, placed};
}

void VLMainViewController::displayFauxPopoverWithViewController(const std::shared_ptr<pf::ViewController>& controller,
                                                                const pf::ObjectPtr& sender, pf::Size size) {
    // Without a controller or a loaded root view nothing is shown, and the overlay is not created
    // either.
    if (!controller || !isViewLoaded()) return;
    std::shared_ptr<pf::View> reference = view();
    if (activeControllerType_ == kPresentationMomentsType) {
        if (auto moments = presentedViewController()) reference = moments->view();
    }
    createFauxPopoverWIthReferenceView(reference);
    const auto [anchor, placed] = fauxPopoverPlacement(sender, size);
    // The controller's view and the menu get the same size before the overlay appears; showing it
    // comes last, once content and size are in place.
    controller->view()->setFrame({0, 0, placed.width, placed.height});
    fauxPopover_->setMenuSize(placed);
    fauxPopover_->setDisplayViewController(controller);
    fauxPopover_->showFromPoint(anchor);
}

// ---- Browse menu and notifications

void VLMainViewController::presentBrowseMenu(const pf::ObjectPtr& sender) {
    presentationAddFlowStep("Present Menu iPad");
    onBrowse(sender);
}

void VLMainViewController::onBrowse(const pf::ObjectPtr& sender) {
    // Closes what is open before showing the menu; showBrowseMenu on its own leaves other modals
    // as they are.
    hideModalsAndMenues(true);
    showBrowseMenu(sender);
}

void VLMainViewController::showBrowseMenu(const pf::ObjectPtr& sender) {
    browseMenuCreatingIfNeeded();
    // The empty size makes fauxPopoverPlacement choose the standard width and the height left
    // below the sender.
    displayFauxPopoverWithViewController(browseMenu_, sender, {});
}

void VLMainViewController::presentNotifications(const pf::ObjectPtr& sender) {
    showNotificationsPanel(sender);
}

void VLMainViewController::createNotificationsPanel() {
    // Panel and navigation controller are each made once and kept, so repeated calls reuse them
    // along with whatever state they hold.
    if (!notificationsPanel_) notificationsPanel_ = tabletNeighbours()->makeNotificationsPanel();
    if (!panelNavigation_) {
        panelNavigation_ = std::make_shared<pf::NavigationController>(nullptr, nullptr);
        panelNavigation_->navigationBar()->setBackgroundColor(defaultScreenBackgroundColor());
        panelNavigation_->navigationBar()->setTintColor(pf::Color::whiteColor());
        auto host = panelNavigation_->view();
        host->setClipsToBounds(true);
        host->setAutoresizesSubviews(true);
        host->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    }
    const auto& stack = panelNavigation_->viewControllers();
    // The panel is pushed unless it is already somewhere on the stack; pushing the same controller
    // a second time would put it there twice.
    if (notificationsPanel_ && std::find(stack.begin(), stack.end(), notificationsPanel_) == stack.end()) {
        panelNavigation_->pushViewController(notificationsPanel_, false);
    }
}

void VLMainViewController::showNotificationsPanel(const pf::ObjectPtr& sender) {
    // The lesson counts as complete as soon as the panel is asked for, before it is known whether
    // it can be displayed.
    tabletNeighbours()->markNotificationsLessonComplete();
    hideModalsAndMenues(false);
    createNotificationsPanel();
    displayFauxPopoverWithViewController(panelNavigation_, sender, {});
}

void VLMainViewController::removeNotificationPanel() {
    // Hides the shared overlay, so a browse menu or simple search showing in it goes away as well.
    if (fauxPopover_) fauxPopover_->hide();
}

bool VLMainViewController::isDisplayingNotifications() const {
    // The loaded test stands before view(), so asking whether the panel shows does not touch a
    // view that has yet to be made. Having a superview is what counts as displayed.
    return notificationsPanel_ && panelNavigation_ && notificationsPanel_->isViewLoaded() &&
           notificationsPanel_->view()->superview();
}

// ---- Now playing

void VLMainViewController::showNowPlaying(const pf::ObjectPtr& sender) {
    auto app = VLAppDelegateProvider::current();
    // A running photo slideshow is not interrupted: the method returns before anything is hidden.
    if (app && app->isDisplayingPhotoSlideshowAndFilterActiveState(false)) return;
    // Everything open is closed first, then one of three players is chosen: a presented video
    // remote, the cast remote in a pop-over, or the local player in a pop-over.
    hideModalsAndMenues(true);
    if (actionBarProxy_) actionBarProxy_->updateActionBarState();
    auto neighbours = tabletNeighbours();
    std::shared_ptr<pf::ViewController> shown;
    // A cast device without a queue that is playing video gets its remote as a presented screen,
    // not in the pop-over. If no such remote can be made, nothing is shown.
    if (neighbours->isCastConnected() && !neighbours->castHasQueueCapabilities() && neighbours->castIsPlayingVideo()) {
        if (auto remote = neighbours->makeVideoRemote()) presentViewController(remote, true, nullptr);
        return;
    }
    if (neighbours->isCastConnected() && neighbours->castHasQueueCapabilities()) {
        if (app) app->clearForCastIfNeeded();
        if (!chromecastNowPlayingController_) chromecastNowPlayingController_ = neighbours->makeCastRemote();
        if (auto nav = std::dynamic_pointer_cast<pf::NavigationController>(chromecastNowPlayingController_)) {
            // The cast remote is kept between showings, so it is taken back to its first page
            // instead of opening where it was last left.
            nav->popToRootViewControllerAnimated(false);
        }
        shown = chromecastNowPlayingController_;
    } else {
        // This also covers a connected cast device that has no queue and is not playing video: the
        // local player is shown then.
        if (!normalNowPlayingController_) normalNowPlayingController_ = neighbours->makeLocalNowPlaying();
        shown = normalNowPlayingController_;
    }
    showNowPlayingControllerInPopover(shown, sender);
}

void VLMainViewController::showNowPlayingControllerInPopover(const std::shared_ptr<pf::ViewController>& controller,
                                                             const pf::ObjectPtr& sender) {
    if (!controller || !isViewLoaded()) return;
    // A pop-over already on screen keeps its place and just gets the new content; a second one
    // would leave the first without an owner here.
    if (nowPlayingPopover_ && nowPlayingPopover_->isPopoverVisible()) {
        nowPlayingPopover_->setContentViewController(controller);
        return;
    }
    // The anchor is looked for in this order: the sender if it is a button, an action bar button,
    // then the sender as any view. Callers such as the media item observer pass null and so depend
    // on the action bar.
    std::shared_ptr<pf::View> anchor = std::dynamic_pointer_cast<pf::Button>(sender);
    if (!anchor && actionBarProxy_) {
        auto buttons = actionBarProxy_->actionBarController()->buttonsForState(actionBarProxy_->actionBarState());
        // The order of the types is the order of preference: the settings options button is
        // considered when no now playing button is on screen, and the cancel button last.
        for (long type :
             {kPresentationNowPlayingButton, kPresentationSettingsOptionsButton, kPresentationCancelButton}) {
            for (const auto& b : buttons) {
                auto button = std::dynamic_pointer_cast<VLActionBarButton>(b);
                // A button without a superview is not on screen and would give no usable position,
                // so it is passed over.
                if (button && button->actionBarButtonType() == type && button->superview()) anchor = button;
            }
            if (anchor) break;
        }
    }
    if (!anchor) anchor = std::dynamic_pointer_cast<pf::View>(sender);
    pf::Rect rect{};
    // The pop-over is presented from the root view, so the rectangle has to be in that view's
    // coordinates. With no anchor, or one outside any superview, it stays zero at the origin.
    if (anchor && anchor->superview()) rect = anchor->superview()->convertRectToView(anchor->frame(), view().get());
    nowPlayingPopover_ = std::make_shared<pf::PopoverController>(controller);
    nowPlayingPopover_->setPopoverContentSize({kNowPlayingWidth, kNowPlayingHeight});
    // As delegate, the screen learns of a dismissal by the user and lets go of the pop-over in
    // popoverControllerDidDismissPopover.
    nowPlayingPopover_->setDelegate(
        std::dynamic_pointer_cast<pf::PopoverControllerDelegate>(self<pf::ViewController>()));
    nowPlayingPopover_->presentPopoverFromRect(rect, view(), pf::kPopoverArrowDirectionUp, true);
}

bool VLMainViewController::isVorrelVideoDownloadViewDisplayed() const {
    auto shown = container_ ? container_->visibleViewController() : nullptr;
    auto category = std::dynamic_pointer_cast<VLCategoryViewController>(shown);
    return category && category->talmetVideoDownloadController();
}

void VLMainViewController::dismissAllPopovers(bool) {
    if (isVorrelVideoDownloadViewDisplayed()) {
        // The visible list's download screen is told by notification to close itself, since this
        // class holds no reference to it.
        pf::NotificationCenter::defaultCenter()->postNotificationName(kPresentationDismissVideoDownload);
    }
    if (nowPlayingPopover_) {
        // The delegate is cleared before the dismissal so that closing the pop-over from code does
        // not call back into popoverControllerDidDismissPopover, which would also take first
        // responder. The argument has no effect: the dismissal is not animated.
        nowPlayingPopover_->setDelegate(nullptr);
        nowPlayingPopover_->dismissPopoverAnimated(false);
        nowPlayingPopover_.reset();
    }
}

bool VLMainViewController::isAnyPopoverVisible() const {
    // Looks at the now playing pop-over alone; an open browse menu or notifications overlay does
    // not count.
    return nowPlayingPopover_ && nowPlayingPopover_->isPopoverVisible();
}

void VLMainViewController::popoverControllerDidDismissPopover(const std::shared_ptr<pf::PopoverController>& popover) {
    // The identity test keeps a late message about an earlier pop-over from dropping the current
    // one. First responder is taken back in either case.
    if (popover == nowPlayingPopover_) nowPlayingPopover_.reset();
    becomeFirstResponder();
}

// ---- Search, filters, sort and the router's screens

void VLMainViewController::presentSearch(const pf::ObjectPtr& sender) {
    presentationAddFlowStep("Search Tapped");
    auto neighbours = tabletNeighbours();
    // Advanced search takes over completely when it is supported; the service check and the
    // overlay below belong to the simple search.
    if (neighbours->isAdvancedSearchSupported()) {
        instantiateAndPresentAdvancedSearch();
        return;
    }
    hideModalsAndMenues(true);
    // Open modals have been closed by now even if this test fails. Simple search needs a service
    // state of 1 and a root view that is in a window.
    if (VLPelloranConnectionManager::sharedInstance()->serviceOK() != 1 || !isViewLoaded() || !view()->window()) return;
    if (!simpleSearchScreen_) simpleSearchScreen_ = neighbours->makeSimpleSearch();
    createFauxPopoverWIthReferenceView(view());
    displayFauxPopoverWithViewController(simpleSearchScreen_, sender, {kFauxPopoverWidth, kSimpleSearchHeight});
}

void VLMainViewController::instantiateAndPresentAdvancedSearch() {
    const unsigned long contentType = searchContentType_;
    // Stays empty unless the visible list stands for a folder, in which case its absolute url is
    // passed to the search proxy.
    std::optional<std::string> folder;
    if (container_) {
        if (auto visible = std::dynamic_pointer_cast<VLCategoryViewController>(container_->visibleViewController())) {
            if (auto f = std::dynamic_pointer_cast<VLFolderItem>(visible->referenceItem())) folder = f->folderAbsUrl();
        }
    }
    const long long searchType = VLAdvSearchProxy::searchTypeForContentType(static_cast<long long>(contentType));
    const pf::URLPtr base = quillonBaseURL();
    const std::string baseURL = base ? base->absoluteString() : std::string();
    // The proxy outlives a single search: later calls update its type, base address and folder,
    // and the delegate set at creation remains.
    if (searchProxy_) {
        searchProxy_->updateWithFilterType(searchType, baseURL, folder);
    } else {
        searchProxy_ = VLAdvSearchProxy::initWithFilterType(searchType, baseURL, folder);
        searchProxy_->delegate = std::dynamic_pointer_cast<VLAdvancedSearchDelegate>(self<pf::ViewController>());
    }
    searchProxy_->setCallerContentType(static_cast<long>(contentType));
    if (advancedSearchScreen_) {
        // A kept search screen is asked to adapt its layout again, as things may have changed
        // since it was last shown.
        advancedSearchScreen_->setupUIAdaptation();
    } else {
        advancedSearchScreen_ = VLAdvSearchProxy::advancedSearchRootViewController();
    }
    if (!advancedSearchScreen_) return;
    advancedSearchScreen_->searchProxy = searchProxy_;
    auto navigation = VLAdvSearchProxy::advancedSearchNavigationController();
    if (!navigation) return;
    // Replaces the whole stack, so pages left over from an earlier search are not behind the
    // search screen.
    navigation->setViewControllers({advancedSearchScreen_}, false);
    std::weak_ptr<VLMainViewController> weak = self<VLMainViewController>();
    // The flag goes up in the completion, once the search really is on screen;
    // prepareForSearchDismiss takes it down.
    presentViewController(navigation, true, [weak] {
        if (auto root = weak.lock()) root->advancedSearchOnScreen_ = true;
    });
}

void VLMainViewController::prepareForSearchDismiss(const pf::Value& toRootMenu) {
    advancedSearchOnScreen_ = false;
    // On the way to the root menu the list underneath is not marked. Otherwise the top list learns
    // that the user is returning from a search.
    if (toRootMenu.boolValue() || !container_) return;
    if (auto top = std::dynamic_pointer_cast<VLCategoryViewController>(container_->topViewController())) {
        top->setBackFromAdvancedSearch(true);
    }
}

void VLMainViewController::navigateToAggregateItem(const pf::Dictionary& item, const pf::Value& searchContentType) {
    VLAdvSearchProxy::prepareNavigationStackForAggregateItemType(searchContentType.integerValue(), item, false);
    // The navigation above is done without the menu, so the menu's own state is reset afterwards.
    // A menu not yet made, or of another type, is skipped.
    if (auto menu = std::dynamic_pointer_cast<VLBrowseTableViewControlleriPhone>(browseMenu_)) menu->resetMenuState();
}

void VLMainViewController::didSelectItem(const pf::Dictionary& item, const pf::Value& forContent) {
    // The stack is prepared first; the visible list is read after that, so the flags below land on
    // the list the user arrives at.
    VLAdvSearchProxy::prepareNavigationStackForAggregateItemType(forContent.integerValue(), item, true);
    if (!container_) return;
    if (auto visible = std::dynamic_pointer_cast<VLCategoryViewController>(container_->visibleViewController())) {
        // Both flags are set before the attempt, so that attemptToAutoNavigate finds them in
        // place.
        visible->setShouldAutoNavigate(true);
        visible->setBackFromAdvancedSearch(true);
        visible->attemptToAutoNavigate();
    }
}

void VLMainViewController::performNavigation(const pf::Value& searchContentType) {
    const long long tag = VLAdvSearchProxy::navigationTagForSearchContentType(searchContentType.integerValue());
    // The type is set before the menu handles the selection, so anything that reads it during the
    // handling sees advanced search.
    activeControllerType_ = kActiveAdvancedSearch;
    // The menu is made at the first service-up; a search that ends before one still finds it.
    if (!browseMenu_) browseMenu_ = tabletNeighbours()->makeBrowseMenu();
    if (auto menu = std::dynamic_pointer_cast<VLBrowseTableViewControlleriPhone>(browseMenu_)) {
        menu->handleSelectionWithTag(static_cast<long>(tag), true);
    }
}

void VLMainViewController::presentMetadataFiltersOptions(const pf::ObjectPtr&) {
    auto neighbours = tabletNeighbours();
    const long filterType = neighbours->filterTypeForContent(activeControllerType_);
    // Zero or less means there are no filters for this content: nothing opens and no event is
    // sent.
    if (filterType <= 0) return;
    if (auto tracker = presentationTracker()) {
        tracker->sendEvent(kPresentationActivity, "Operation Type: Open Filter Module from menu", "MetadataFilters",
                           std::nullopt);
    }
    // The filters come from the root list of the stack, not the visible one. The proxy stays null
    // when there is no such list and is passed on that way.
    std::shared_ptr<VLFiltersProxy> proxy;
    if (container_ && !container_->viewControllers().empty()) {
        if (auto screen = std::dynamic_pointer_cast<VLCategoryViewController>(container_->viewControllers().front()))
            proxy = screen->filterProxy();
    }
    neighbours->displayMetadataFilters(self<pf::ViewController>(), filterType, proxy);
}

void VLMainViewController::presentSortOptions(const pf::ObjectPtr& sender) {
    // No alert comes back when there is nothing to sort by here, and then nothing is presented.
    if (auto alert = sortingOptionsAlert(sender, pf::AlertControllerStyle::Alert)) {
        presentViewController(alert, true, nullptr);
    }
}

void VLMainViewController::presentSettings(const pf::ObjectPtr& sender) {
    hideModalsAndMenues(true);
    displaySettings(self<pf::ViewController>(), sender);
}

void VLMainViewController::presentBatteryStatus(const pf::ObjectPtr& sender) {
    hideModalsAndMenues(true);
    displayEcoModeStatus(self<pf::ViewController>(), sender);
}

void VLMainViewController::openSettingsViewWithPowerViewSelected() {
    // Unlike presentBatteryStatus, this leaves open modals alone and has no sender to pass on.
    displayEcoModeStatus(self<pf::ViewController>(), nullptr);
}

void VLMainViewController::presentStreamingDeviceList(const pf::ObjectPtr&) {
    hideModalsAndMenues(true);
    showStreamingDeviceListScreen(self<pf::ViewController>());
}

void VLMainViewController::presentWiFiConnections(const pf::ObjectPtr& sender) {
    // A call without a sender keeps open modals in place. The presenter is chosen after this step,
    // so it reflects what is still presented.
    if (sender) hideModalsAndMenues(true);
    std::shared_ptr<pf::ViewController> presenter = self<pf::ViewController>();
    if (activeControllerType_ == kPresentationMomentsType && presentedViewController()) {
        presenter = presentedViewController();
    }
    // Wi-Fi mode leads to the list of Wi-Fi connections, any other mode to the choice of device.
    if (VLPelloranConnectionManager::sharedInstance()->wifiMode()) {
        displayWifiConnections(presenter, sender);
    } else {
        displayDeviceSelection(presenter, sender);
    }
}

void VLMainViewController::didPerformConnectivityViewGesture(const pf::ObjectPtr&) {
    auto presented = presentedViewController();
    if (!presented) {
        // The screen passes itself as sender, which makes presentWiFiConnections close open menus
        // first.
        presentWiFiConnections(self<pf::ViewController>());
        return;
    }
    // With a modal up, the gesture works on the moments screen alone; over any other modal it is
    // ignored.
    if (activeControllerType_ != kPresentationMomentsType) return;
    if (VLPelloranConnectionManager::sharedInstance()->wifiMode()) {
        displayWifiConnections(presented, presented);
    } else {
        displayDeviceSelection(presented, presented);
    }
}

// ---- Document import from another app

void VLMainViewController::presentOpenFile(const pf::ObjectPtr&) {
    // Kept in a member so that the menu lives on after this method returns.
    documentMenu_ = std::make_shared<pf::DocumentMenuViewController>(std::vector<std::string>{"public.data"},
                                                                     pf::DocumentPickerMode::Import);
    documentMenu_->setDelegate(std::dynamic_pointer_cast<pf::DocumentMenuDelegate>(self<pf::ViewController>()));
    // The menu's pop-over points at the settings-options button's centre.
    if (auto popover = documentMenu_->popoverPresentationController()) {
        popover->setSourceView(view());
        pf::Rect source{};
        if (actionBarProxy_) {
            for (const auto& b :
                 actionBarProxy_->actionBarController()->buttonsForState(actionBarProxy_->actionBarState())) {
                auto button = std::dynamic_pointer_cast<VLActionBarButton>(b);
                if (!button || button->actionBarButtonType() != kPresentationSettingsOptionsButton ||
                    !button->superview())
                    continue;
                const pf::Rect r = button->superview()->convertRectToView(button->frame(), view().get());
                // A one-point square at the button's centre: a button at (200, 10), 40 wide and 30
                // high in root coordinates, gives (220, 25, 1, 1). If no such button is on screen,
                // the rectangle stays zero.
                source = {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2, 1, 1};
            }
        }
        popover->setSourceRect(source);
    }
    presentViewController(documentMenu_, true, nullptr);
}

void VLMainViewController::didPickDocumentPicker(const std::shared_ptr<pf::DocumentMenuViewController>&,
                                                 const std::shared_ptr<pf::DocumentPickerViewController>& picker) {
    if (!picker) return;
    if (auto tracker = presentationTracker()) {
        tracker->sendEvent(kPresentationActivity, "User picked a shared extension via <Open File> PNX option",
                           "OpenDocumentPickerOfExternalApp", std::nullopt);
    }
    // The delegate is set before presenting, so that the user's choice reaches
    // didPickDocumentAtURL.
    picker->setDelegate(std::dynamic_pointer_cast<pf::DocumentPickerDelegate>(self<pf::ViewController>()));
    picker->setModalPresentationStyle(pf::ModalPresentationStyle::FormSheet);
    presentViewController(picker, true, nullptr);
}

void VLMainViewController::didPickDocumentAtURL(const std::shared_ptr<pf::DocumentPickerViewController>&,
                                                const pf::URLPtr& url) {
    // A missing url becomes an empty text, which is still logged and then ends the method. The log
    // gets the redacted form, not the address itself.
    const std::string text = url ? url->absoluteString() : std::string();
    VLFileLog(VLLogLevelInfo, 8, "UIDocumentPickerViewController - didPickDocumentAtURL %@", VLRedactedURLString(text));
    if (text.empty()) return;
    // A file gone before the import starts is not handed to the uploader,
    // which would start an import of nothing.
    std::error_code ec;
    // The check applies to file urls; others go straight on. A lookup that fails with an error
    // yields false and is treated like a missing file.
    if (url->isFileURL() && !std::filesystem::exists(url->path(), ec)) {
        VLFileLog(VLLogLevelInfo, 8, "Picked document is gone: %@", VLRedactedURLString(text));
        return;
    }
    auto importController = tabletNeighbours()->makeImportController();
    if (!importController) return;
    importController->setModalPresentationStyle(pf::ModalPresentationStyle::OverFullScreen);
    std::weak_ptr<VLMainViewController> weak = self<VLMainViewController>();
    // The import starts in a later turn of the main queue. The block keeps the import controller
    // and its own copy of the text, but holds the root weakly, so nothing starts if the root is
    // gone by then.
    pf::DispatchQueue::main().async([weak, importController, text] {
        auto main = weak.lock();
        if (!main) return;
        if (auto app = VLAppDelegateProvider::current()) app->presentImportController(importController);
        // The file is handed over after the controller is presented, and even if there is no app
        // object to present it.
        tabletNeighbours()->handOverPickedFile(importController, text);
        VLSetImportDelegate(importController,
                            std::static_pointer_cast<VLDocumentPickerUploaderViewControllerDelegate>(main));
    });
}

void VLMainViewController::didChooseAFolder() {
    // The toast goes on the root view's superview if there is one, otherwise on the root view
    // itself. An unloaded view is not created for this; null is passed instead.
    auto host = isViewLoaded() ? view()->superview() : nullptr;
    tabletNeighbours()->showToast(host ? host : viewIfLoaded(), VLLocalizedString(kPresentationImportTitle),
                                  VLLocalizedString(kPresentationImportMessage));
}

void VLMainViewController::didFinishActivity() {
    // Counterpart of presentImportController: the app object put the import on screen, so it takes
    // it down too.
    if (auto app = VLAppDelegateProvider::current()) app->dismissImportController();
}

void VLMainViewController::didEncounterSpaceProblemWithAlert(const std::shared_ptr<pf::AlertController>& alert) {
    if (alert) presentViewController(alert, true, nullptr);
}
