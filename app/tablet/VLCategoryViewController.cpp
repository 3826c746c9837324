// The category screen's creation, interface file, life cycle and observers.

#include "app/tablet/VLCategoryViewController.h"

#include "app/search/VLFiltersUtilities.h"

#include <algorithm>
#include <cctype>

#include "app/actionbar/VLActionBarController.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLTabletNeighbours.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLActivityView.h"
#include "app/viewer/VLPinchAndZoomImageController.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

// The constructor passes this name to the base class and loadView registers and loads the
// interface under it, so all three uses must keep the same string.
constexpr char kCategoryNibName[] = "VLCategoryViewController";
// Length of the tap block that viewWillAppear starts, in seconds, measured from the moment that
// method runs.
constexpr double kCategoryInteractionBlockSeconds = 0.5;
/// The app-wide interaction block ends whether or not its screen still exists.
constexpr int kCategoryInteractionBlockToken = 0;

/// The screen's answers to its pinch-to-open controller, holding it weakly.
class CategoryPinchAnswers final : public VLPinchAndZoomImageControllerDelegate {
public:
    // The screen owns this object through pinchAnswers_, so a strong pointer back would form a
    // cycle and neither would ever be freed.
    explicit CategoryPinchAnswers(std::weak_ptr<VLCategoryViewController> screen) : screen_(std::move(screen)) {}
    std::shared_ptr<pf::ImageView> pinchAndZoomControllerDidStart(VLPinchAndZoomImageController& controller,
                                                                  pf::Point location) override {
        // Locking keeps the screen alive until the call returns. Once the screen is gone the
        // answers are neutral: no image view here, an angle of 0 below, and nothing done at the
        // finish.
        auto s = screen_.lock();
        return s ? s->pinchAndZoomControllerDidStart(&controller, location) : nullptr;
    }
    double pinchAndZoomControllerTargetOrientationAngle(VLPinchAndZoomImageController& controller) override {
        auto s = screen_.lock();
        return s ? s->pinchAndZoomControllerTargetOrientationAngle(&controller) : 0;
    }
    void pinchAndZoomControllerDidFinish(VLPinchAndZoomImageController& controller) override {
        if (auto s = screen_.lock()) s->pinchAndZoomControllerDidFinish(&controller);
    }

private:
    std::weak_ptr<VLCategoryViewController> screen_;
};

/// The interface file: the view with the table, the index strip and the
/// spinner overlay; the owner is the table's data source and delegate.
std::vector<pf::ObjectPtr> buildCategoryNib(const pf::ObjectPtr& owner) {
    const pf::Rect bounds = pf::Screen::mainScreen()->bounds();
    auto view = pf::View::create(bounds);
    auto table = pf::TableView::create(bounds);
    table->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    view->addSubview(table);
    // The index strip is added after the table so that it lies on top of the rows. It gets no
    // frame here; viewDidLoad places it once the table's own frame is known.
    auto index = VLTableIndexView::create();
    view->addSubview(index);
    // The overlay is built but not added to the view. Only the outlet keeps it, and the destructor
    // takes it off whichever parent it has at that time.
    auto overlay = VLActivityIOverlayView::create(bounds);
    // The outlets go to the screen only when the owner really is one. For any other owner the cast
    // gives null and the caller just receives the bare view.
    if (auto screen = std::dynamic_pointer_cast<VLCategoryViewController>(owner)) {
        screen->setOutlets(table, index, overlay);
        screen->setView(view);
    }
    return {view};
}

}  // namespace

VLCategoryViewController::VLCategoryViewController() : VLBackgroundPlaybackViewController(kCategoryNibName) {}

// Wires the helpers to the screen. Their delegates need a shared pointer to it, which a
// constructor cannot supply, so this is a separate step after creation. It has to run before the
// view loads, because viewDidLoad uses displayProxy_, prefetchHandler_ and actionBarProxy_ without
// checking them.
void VLCategoryViewController::setupAfterCreation() {
    auto me = strongSelf();
    displayProxy_ = VLDisplayProxy::create();
    displayProxy_->setDisplayProxyDelegate(me);
    operationPerformer_ = VLOperationPerformer::create();
    operationPerformer_->setOperatorPerformerDelegate(me);
    fileOperationProxy_ = VLFileOperationProxy::create();
    fileOperationProxy_->setFileOperationProxyDelegate(me);
    setFetchContentHandler(VLContentHandler::create());
    prefetchHandler_ = std::make_shared<VLPrefetchHandler>();
    prefetchHandler_->setPrefetchHandlerDelegate(me);
    makePlayDispatcher();
    auto root = VLMainViewController::current();
    // With a root screen that has an action bar, the bar is shared and its delegate is left alone
    // until this screen appears. Otherwise the screen makes its own. ownActionBar_ records the
    // choice, and dy, viewDidLoad and the destructor all depend on it.
    if (root && root->actionBarProxy()) {
        actionBarProxy_ = root->actionBarProxy();
        ownActionBar_ = false;
    } else {
        actionBarProxy_ = VLActionBarProxy::create();
        actionBarProxy_->setProxyDelegate(me);
        actionBarProxy_->layoutForState(0);
        ownActionBar_ = true;
    }
}

// No shared pointer to the screen can be obtained any more, so the cleanup identifies it by its
// raw address. Whatever could still call that address, such as delayed calls, observers, table
// callbacks and completion blocks, is detached here.
VLCategoryViewController::~VLCategoryViewController() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    // The address of multipleDocumentTapLock_ is a second key for delayed calls, apart from the
    // screen's own address, so it needs a cancel of its own.
    pf::RunLoop::main().cancelPreviousPerformRequests(&multipleDocumentTapLock_);
    // The recogniser hangs on a window, which can outlive the screen. When it is not attached its
    // view is null and there is nothing to remove.
    if (tapGesture_) {
        if (auto window = tapGesture_->view()) window->removeGestureRecognizer(tapGesture_);
    }
    if (playDispatcher_) playDispatcher_->clearPlayDispatcherDelegate();
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    countFolderScreen(false);
    // The table is null here if removeUIElements has already run; that method does the same
    // detaching, so it is not done twice.
    if (tableView_) {
        kvoProxyRemoveObserver(tableView_, this, "contentSize");
        tableView_->setDelegate(nullptr);
        tableView_->setDataSource(nullptr);
    }
    // The handler is a shared pointer and may live on with another holder. Clearing its block
    // leaves it nothing to call on the destroyed screen.
    if (fetchContentHandler_) {
        fetchContentHandler_->cancelCurrentRequest();
        fetchContentHandler_->setCompletionBlock(nullptr);
    }
    // Only a bar made by this screen is torn down. A shared one belongs to the root screen and
    // stays in use after this screen is gone.
    if (ownActionBar_ && actionBarProxy_) {
        actionBarProxy_->prepareForRemoval();
        actionBarProxy_->setProxyDelegate(nullptr);
    }
    if (activityOverlay_ && activityOverlay_->superview()) activityOverlay_->removeFromSuperview();
}

void VLCategoryViewController::setFetchContentHandler(std::shared_ptr<VLContentHandler> handler) {
    // The outgoing handler loses its block so that a late result cannot reach the screen beside
    // the new handler's. Setting the same handler again keeps its block, hence the comparison.
    if (fetchContentHandler_ && fetchContentHandler_ != handler) fetchContentHandler_->setCompletionBlock(nullptr);
    fetchContentHandler_ = std::move(handler);
}

void VLCategoryViewController::setOutlets(std::shared_ptr<pf::TableView> table, std::shared_ptr<VLTableIndexView> index,
                                          std::shared_ptr<VLActivityIOverlayView> overlay) {
    tableView_ = std::move(table);
    indexView_ = std::move(index);
    activityOverlay_ = std::move(overlay);
    auto me = strongSelf();
    tableView_->setDataSource(me);
    tableView_->setDelegate(me);
}

void VLCategoryViewController::setShouldAddFiltersHeader(bool value) {
    shouldAddFiltersHeader_ = value;
    // The handler gets the same value as the screen's flag, so fetching and the table header agree
    // on whether a filter applies.
    if (fetchContentHandler_) fetchContentHandler_->setContentFilterApplied(value);
}

// Replaces the filter proxy with a fresh one for the current filter type and returns whether any
// filter argument results from it. viewWillAppear uses the answer to decide on purging the data
// and showing the filters header.
bool VLCategoryViewController::renewFilterProxy() {
    filterProxy_ = VLFiltersProxy::create(currentFilterType());
    // The screen hears the filters screen's Done through the proxy it handed over.
    filterProxy_->filtersDelegate = std::dynamic_pointer_cast<VLFiltersProxyDelegate>(strongSelf());
    return filterProxy_->formatedArgumentForSelectedFiltersExcludingCategory(nullptr).has_value();
}

void VLCategoryViewController::loadView() {
    // Registration happens once per name: the first category screen to load registers the builder
    // and later ones find it there.
    if (!pf::Nib::exists(kCategoryNibName)) {
        pf::Nib::registerNib(kCategoryNibName, pf::Screen::mainScreen()->bounds().size, buildCategoryNib);
    }
    // Loading runs buildCategoryNib with this screen as owner, which fills the outlets and sets
    // the view. The base class steps in only if no view was set.
    pf::Nib::loadNibNamed(kCategoryNibName, strongSelf());
    if (!isViewLoaded()) pf::ViewController::loadView();
}

// Top offset of the table and index strip. The 50 must match the height of the bar that
// viewDidLoad creates for a screen with its own bar. With a view 768 high, the table then starts
// at 50 and is 718 high; with a shared bar it starts at 0 and takes the full 768.
double VLCategoryViewController::dy() const {
    return ownActionBar_ ? 50 : 0;
}

void VLCategoryViewController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    resetScrollStateFlags();
    prefetchHandler_->resetStatePrefetchFlags();
    updateLayoutSpecificLook();

    auto container = view();
    const pf::Rect bounds = container->bounds();
    const double y = dy();
    tableView_->setFrame({0, y, bounds.size.width, bounds.size.height - y});
    // Each change of the table's content size leads to observeValueForKeyPath and from there to
    // layoutFooterView. The observer must be removed before the table is released, as
    // removeInitialObservers and the destructor do.
    kvoProxyAddObserver(tableView_, std::dynamic_pointer_cast<pf::KeyValueObserver>(strongSelf()), "contentSize", 0,
                        nullptr);

    indexView_->setDelegate(std::dynamic_pointer_cast<VLTableIndexViewDelegate>(strongSelf()));
    indexView_->setHidden(!isTableIndexEnabled());
    indexView_->setFrame({bounds.size.width - kIndexStripWidth, y, kIndexStripWidth, tableView_->frame().size.height});
    // Sorting type 2 asks for the alphabet in reverse; every other type gets it in normal order.
    indexView_->setupTitles(arrayWithLettersOfTheAlphabetReversed(displayProxy_->sortingType() == 2), 17);

    // Both activity strips start from this same rectangle at the table's origin. The header is
    // laid out right below, while the footer waits for a content size change.
    const pf::Rect strip{0, 0, tableView_->bounds().size.width, kRefreshStripHeight};
    footerRefreshView_ =
        VLActivityView::create(strip, defaultScreenBackgroundColor(), pf::ActivityIndicatorViewStyle::Gray);
    footerRefreshView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    tableView_->addSubview(footerRefreshView_);
    headerRefreshView_ =
        VLActivityView::create(strip, defaultScreenBackgroundColor(), pf::ActivityIndicatorViewStyle::Gray);
    headerRefreshView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    tableView_->addSubview(headerRefreshView_);
    layoutHeaderView();

    refreshControl_ = pf::RefreshControl::create();
    // The refresh control and the tap recogniser are members of the screen and keep their
    // closures, so a strong capture would tie the screen to itself.
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    refreshControl_->addTarget(
        [weak] {
            if (auto screen = weak.lock()) screen->pullToRefresh();
        },
        pf::kControlEventValueChanged);
    tableView_->setRefreshControl(refreshControl_);
    tableView_->addSubview(refreshControl_);

    // The recogniser sits on the window only while an overlay is shown.
    tapGesture_ = pf::TapGestureRecognizer::create([weak](pf::GestureRecognizer& recognizer) {
        if (auto screen = weak.lock()) screen->userTap(recognizer);
    });
    tapGesture_->setDelegate(std::dynamic_pointer_cast<pf::GestureRecognizerDelegate>(strongSelf()));

    // Only the four media kinds filter by metadata.
    if (const unsigned long type = displayProxy_->contentType(); type >= 1 && type <= 4) {
        filtersHintBarController_ = VLFiltersUtilities::filtersHintBarViewControllerWithSize(
            {tableView_->frame().size.width, kFiltersHintBarHeight});
        if (filtersHintBarController_) {
            filtersHintBarController_->currentFilterType = static_cast<long>(type);
            filtersHintBarController_->delegate = std::dynamic_pointer_cast<VLFiltersHintBarDelegate>(strongSelf());
            filtersHintBar_ = filtersHintBarController_->view();
        }
    }
    // Pinch to open a photo from the grid, over the root screen (or this one without a root).
    std::shared_ptr<pf::ViewController> pinchParent = delegate();
    if (!pinchParent) pinchParent = strongSelf();
    pinchAndZoomImageController_ = VLPinchAndZoomImageController::create(pinchParent, tableView_);
    pinchAndZoomImageController_->setTargetFrame(bounds);
    pinchAndZoomImageController_->setScaleThreshold(kPinchOpenScaleThreshold);
    // This object survives removeUIElements, so a view that is loaded again gets a new pinch
    // controller with the same answering object.
    if (!pinchAnswers_) pinchAnswers_ = std::make_shared<CategoryPinchAnswers>(strongSelf());
    pinchAndZoomImageController_->setDelegate(pinchAnswers_);
    if (ownActionBar_) {
        actionBarView_ = actionBarProxy_->actionBarController()->actionBarWithFrame({0, 0, bounds.size.width, 50});
        container->addSubview(actionBarView_);
    }
    // Paired with removeInitialObservers in removeUIElements, so observers last as long as the
    // loaded view and not just while the screen is showing.
    addInitialObservers();
    tableView_->setTableFooterView(pf::View::create(pf::Rect{}));
}

void VLCategoryViewController::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    clearDocumentInteractionFlags();
    // Coming back from the advanced search keeps the screen as it was: no reset, no filter renewal
    // and no tap block. viewDidAppear returns early on the same flag.
    if (backFromAdvancedSearch_) return;
    resetDocumentStateAtAppearance();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    // A shared bar serves several screens, so the one appearing claims it each time. viewDidAppear
    // repeats the claim.
    actionBarProxy_->setProxyDelegate(strongSelf());
    resetScrollStateFlags();
    refreshUIControlsState();
    setIsVisible(true);
    // The header and its flag are cleared first and the flag is set again only if filters are
    // selected, so a filter removed in the meantime leaves no stale header.
    tableView_->setTableHeaderView(nullptr);
    setShouldAddFiltersHeader(false);
    auto neighbours = tabletNeighbours();
    if (renewFilterProxy()) {
        // With filters selected, the rows already loaded may not match them, so they are marked
        // for purging and the table returns to the top.
        dataPurgeRequired_ = true;
        setShouldAddFiltersHeader(true);
        tableView_->setContentOffset({0, 0}, true);
    }
    if (datasourceShouldRefresh_) showSpinner();
    auto root = delegate();
    // Type 13 is the search itself and is not passed on, so the root screen keeps the content type
    // it had before.
    if (displayProxy_->contentType() != 13 && root) root->setSearchContentType(displayProxy_->contentType());
    neighbours->reportScreenView(displayProxy_->contentType(), root ? root->activeControllerType() : 0);
    // Taps during the appearance would land on half-placed rows.
    auto app = pf::Application::sharedApplication();
    app->beginIgnoringInteractionEvents();
    // The end call uses its own token instead of this screen's address because viewWillDisappear
    // cancels everything under that address. Leaving after 0.2 seconds would otherwise drop the
    // call and the app would ignore touches for good. The closure holds the application, not the
    // screen, so it works after the screen is gone.
    pf::RunLoop::main().after(kCategoryInteractionBlockSeconds, &kCategoryInteractionBlockToken,
                              [app] { app->endIgnoringInteractionEvents(); });
}

void VLCategoryViewController::viewDidAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidAppear(animated);
    if (backFromAdvancedSearch_) return;
    displayProxy_->loadStyleDefaults(shouldRefreshScreenAtStyleDefaultsLoad());
    actionBarProxy_->setProxyDelegate(strongSelf());
    refreshUIControlsState();
    // A pending fetch takes precedence over a plain reload, so one appearance starts at most one
    // of the two from here.
    if (datasourceShouldRefresh_) {
        handleRefreshAtViewAppear();
    } else if (dataSHouldReload_) {
        dataSHouldReload_ = false;
        reloadData();
    }
    // Local content has no folder on the device, so the path kept for it stays untouched.
    if (isLocalContent_) return;
    // The device's folder path follows the listing under way, else goes one level up.
    auto net = VLNetManager::sharedInstance();
    if (auto folder = VLItemListNeighbours::current()->liveFolderContentsCurrentFolder()) {
        std::vector<std::string> parts;
        for (std::string::size_type start = 0;;) {
            const auto slash = folder->find('/', start);
            // Splits at each slash: "Music/Rock" gives "Music" and "Rock", and a leading slash
            // gives an empty first part. For the last part slash is npos, the length becomes huge,
            // and substr stops at the end of the string.
            parts.push_back(folder->substr(start, slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        net->pathForCurrentFolderOnZRV = std::move(parts);
    } else if (!net->pathForCurrentFolderOnZRV.empty()) {
        net->pathForCurrentFolderOnZRV.pop_back();
    }
}

void VLCategoryViewController::viewWillDisappear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillDisappear(animated);
    clearDocumentInteractionFlags();
    // Stops the calls still waiting under this screen's address, so none of them acts on a screen
    // that has left.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    if (waitingForRename_) {
        // The wait ended with the delayed calls: the next appearance fetches.
        stopWaitingForRename();
        datasourceShouldRefresh_ = true;
    }
    cancelRequests();
    resetScrollStateFlags();
    prefetchHandler_->resetStatePrefetchFlags();
    // From here a memory warning may release the views; while the flag is true both
    // didReceiveMemoryWarning and removeUIElements do nothing.
    setIsVisible(false);
    if (tableView_) tableView_->setContentInset({});
}

// Restores the visible state itself instead of leaving it to viewWillAppear, which can return
// before reaching those steps.
void VLCategoryViewController::dismissPresentedScreen(bool animated) {
    dismissViewControllerAnimated(animated);
    setIsVisible(true);
    refreshUIControlsState();
}

void VLCategoryViewController::didReceiveMemoryWarning() {
    if (isVisible_) return;
    VLBackgroundPlaybackViewController::didReceiveMemoryWarning();
    removeUIElements();
}

void VLCategoryViewController::viewDidUnload() {
    VLBackgroundPlaybackViewController::viewDidUnload();
    removeUIElements();
}

// Releases the views of a hidden screen while the screen and its helpers live on. Loading the view
// again goes through loadView and viewDidLoad, which rebuild what is dropped here.
void VLCategoryViewController::removeUIElements() {
    if (isVisible_) return;
    // Must come before the table is reset, because removing the contentSize observer needs the
    // table pointer.
    removeInitialObservers();
    if (tableView_) {
        // Another holder may keep the table alive after the reset, so its callbacks to the screen
        // are cut first.
        tableView_->setDelegate(nullptr);
        tableView_->setDataSource(nullptr);
    }
    tableView_.reset();
    indexView_.reset();
    activityOverlay_.reset();
    footerRefreshView_.reset();
    headerRefreshView_.reset();
    refreshControl_.reset();
    actionBarView_.reset();
    pinchAndZoomImageController_.reset();
    setView(nullptr);
}

// Registers once per loaded view. Without the flag a second call would add every observer again,
// so each notification would be handled twice and the folder screen counted twice.
void VLCategoryViewController::addInitialObservers() {
    if (observersAdded_) return;
    observersAdded_ = true;
    auto center = pf::NotificationCenter::defaultCenter();
    auto me = strongSelf();
    using Self = VLCategoryViewController;
    center->addObserver(me, &Self::documentAvailable, kVLDocumentBecameAvailableNotification);
    center->addObserver(me, &Self::documentNotAvailable, kVLDocumentNotAvailableNotification);
    center->addObserver(me, &Self::downloadedForSharingFinishedNotification,
                        kVLDownloadedForSharingFinishedNotification);
    center->addObserver(me, &Self::restablishConnectionWithSameDeviceFinishedNotification,
                        kVLRestablishConnectionWithSameDeviceFinishedNotification);
    center->addObserver(me, &Self::languageChanged, kVLLanguageChangedNotification);
    center->addObserver(me, &Self::downloadWillResume, kVLDownloadResumedNotification);
    center->addObserver(me, &Self::hintBarClosedByUser, kVLHintBarClosedByUserNotifications);
    center->addObserver(me, &Self::receivedFileOperationProgress, kVLFileOperationGetProgressNotification);
    center->addObserver(me, &Self::restoreDefaultStateAfterFileOperation, kVLRestoreDefaultActionBarNotification);
    center->addObserver(me, &Self::cacheCleared, kVLCacheClearNotification);
    center->addObserver(me, &Self::didConnectToDifferentPelloran, kConnectedToADifferentPelloranNotification);
    // Finished and failed operations share one handler, so it has to cope with either outcome.
    center->addObserver(me, &Self::fileOperationsFinished, kVLFileOperationsFinishedNotification);
    center->addObserver(me, &Self::fileOperationsStarted, kVLFileOperationStartedNotification);
    center->addObserver(me, &Self::fileOperationsFinished, kVLFileOperationsFailedNotification);
    // Local content skips this notification; isLocalContent_ is read at registration time, so
    // changing it later has no effect until the observers are added again.
    if (!isLocalContent_) center->addObserver(me, &Self::prefetchModeChanged, kVLPrefetchModeChangedMotification);
    countFolderScreen(true);
}

void VLCategoryViewController::removeInitialObservers() {
    // The removeObserver call below drops every registration of this screen, including those made
    // outside addInitialObservers. The flags that track such registrations are cleared with it, or
    // later code would believe they still exist.
    observersAdded_ = false;
    overlayObserved_ = false;
    waitingForRename_ = false;
    observesRenameFinish_ = false;
    observesCreateFolderFinish_ = false;
    countFolderScreen(false);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (tableView_) kvoProxyRemoveObserver(tableView_, this, "contentSize");
}

void VLCategoryViewController::observeValueForKeyPath(const std::string& keyPath, pf::Observable*,
                                                      const pf::Dictionary&, void*) {
    if (keyPath != "contentSize") return;
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    // The layout is handed to the run loop so that it does not run inside the table's own size
    // change. The screen may be gone by then, hence the weak pointer.
    pf::RunLoop::main().perform([weak] {
        if (auto screen = weak.lock()) screen->layoutFooterView();
    });
}

// Accepts landscape only, refusing both upright and upside-down portrait.
bool VLCategoryViewController::shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation orientation) const {
    return orientation != pf::InterfaceOrientation::Portrait &&
           orientation != pf::InterfaceOrientation::PortraitUpsideDown;
}

void VLCategoryViewController::willRotateToInterfaceOrientation(pf::InterfaceOrientation orientation, double duration) {
    VLBackgroundPlaybackViewController::willRotateToInterfaceOrientation(orientation, duration);
    actionBarProxy_->refreshActionItems();
}

// A screen without a navigation controller, or with an empty stack, also counts as first. In a
// stack of two, only the bottom one does.
bool VLCategoryViewController::firstInNavigation() const {
    auto nav = navigationController();
    return !nav || nav->viewControllers().empty() || nav->viewControllers().front().get() == this;
}

bool VLCategoryViewController::isDuringSearch() const {
    // A keyword of blanks searches nothing.
    const bool keyword = searchKeyword_ && std::any_of(searchKeyword_->begin(), searchKeyword_->end(),
                                                       [](unsigned char c) { return !std::isspace(c); });
    return displayProxy_->contentType() == 13 || keyword;
}

bool VLCategoryViewController::isModal() const {
    return presentingViewController() != nullptr;
}

std::shared_ptr<VLPresentationProxy> VLCategoryViewController::presentationProxy() const {
    // The root screen, also for the screens its loaders make without making it their delegate
    // (videos, music, documents): the shared bar's Browse, notifications and search go to it.
    if (auto root = VLMainViewController::current()) return root;
    return delegate();
}
