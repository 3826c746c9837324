/*
 * Runs a phone list screen from creation to teardown: initWithNibName makes the helper objects and
 * registers observers, viewDidLoad builds the table with its index strip and action bar, and the
 * appear and disappear methods start and stop fetching. Notifications and key-value changes from
 * the connection, cloud and table arrive at handlers that refresh, empty or leave the list.
 * Observations made at creation last until the destructor, while the views may be dropped and
 * rebuilt in between. isVisible_ and datasourceShouldRefresh_ decide whether a change is acted on
 * at once or at the next appearance. attemptToAutoNavigate reopens a saved path one level per
 * call.
 */
#include "app/phone/VLItemBaseViewControlleriPhone.h"

#include <filesystem>
#include <functional>
#include <map>

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLThumbnailMenuOverlayHandler.h"
#include "app/cloudsync/VLCloudServiceConnectionManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/content/VLFetchKeys.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLOtherItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/netmanager/VLNetManager.h"
#include "app/search/VLFiltersUtilities.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SwipeGestureRecognizer.h"

namespace {

constexpr double kPopoverWidth = 340;
constexpr double kPopoverHeight = 600;
// viewDidLoad tests for these four as one range, from kVideosContent to kDocumentsContent, so they
// must stay consecutive with those two at the ends.
constexpr long kVideosContent = 1, kMusicContent = 2, kPhotosContent = 3, kDocumentsContent = 4;
constexpr long kDeviceFoldersContent = 7, kLocalContent = 8;

bool itemListOnTablet() {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

using ItemMaker = std::function<std::shared_ptr<VLBaseItem>(const pf::Dictionary&)>;

/// The item kinds a saved navigation entry may name.
const std::map<std::string, ItemMaker>& itemListEntryMakers() {
    // Built once, on the first call. The keys are compared with the class name in a saved entry
    // and with VLBaseItem::className(), so both spellings must match exactly; a name not listed
    // here is opened as a plain VLBaseItem by attemptToAutoNavigate.
    static const std::map<std::string, ItemMaker> makers = {
        {"VLBaseItem", [](const pf::Dictionary& d) { return VLBaseItem::itemWithDictionary(d); }},
        {"VLFolderItem", [](const pf::Dictionary& d) { return VLFolderItem::itemWithDictionary(d); }},
        {"VLDocumentItem", [](const pf::Dictionary& d) { return VLDocumentItem::itemWithDictionary(d); }},
        {"VLMediaCategoryItem", [](const pf::Dictionary& d) { return VLMediaCategoryItem::itemWithDictionary(d); }},
        {"VLMusicAlbumItem", [](const pf::Dictionary& d) { return VLMusicAlbumItem::itemWithDictionary(d); }},
        {"VLMusicArtistItem", [](const pf::Dictionary& d) { return VLMusicArtistItem::itemWithDictionary(d); }},
        {"VLMusicGenreItem", [](const pf::Dictionary& d) { return VLMusicGenreItem::itemWithDictionary(d); }},
        {"VLMusicPlaylistItem", [](const pf::Dictionary& d) { return VLMusicPlaylistItem::itemWithDictionary(d); }},
        {"VLMusicSongItem", [](const pf::Dictionary& d) { return VLMusicSongItem::itemWithDictionary(d); }},
        {"VLOtherItem", [](const pf::Dictionary& d) { return VLOtherItem::itemWithDictionary(d); }},
        {"VLPhotoItem", [](const pf::Dictionary& d) { return VLPhotoItem::itemWithDictionary(d); }},
        {"VLVideoItem", [](const pf::Dictionary& d) { return VLVideoItem::itemWithDictionary(d); }},
    };
    return makers;
}

// A missing key and a value that is not a string both give nullopt, so callers cannot tell them
// apart; an empty string is returned as a real value.
std::optional<std::string> itemListText(const pf::Dictionary& d, const char* key) {
    if (const auto* value = d.find(key))
        if (const auto* text = value->string()) return *text;
    return std::nullopt;
}

/// The change's old and new values differ (a missing new value counts as different).
bool itemListValueChanged(const pf::Dictionary& change) {
    const pf::Value* now = change.find(pf::kKeyValueChangeNewKey);
    const pf::Value* before = change.find(pf::kKeyValueChangeOldKey);
    if (!now || now->isNull()) return true;
    // With no old value there is nothing to compare with, so the change counts as real and the
    // caller refreshes.
    if (!before) return true;
    return !(*now == *before);
}

// Reports only the step from off to on: false to true gives true, while true to true and true to
// false give false. A missing or non-numeric value reads as off, so a change with no old value and
// a new value of true also counts.
bool itemListFlagTurnedOn(const pf::Dictionary& change) {
    const pf::Value* now = change.find(pf::kKeyValueChangeNewKey);
    const pf::Value* before = change.find(pf::kKeyValueChangeOldKey);
    const bool wasOn = before && before->isNumber() && before->boolValue();
    const bool isOn = now && now->isNumber() && now->boolValue();
    return !wasOn && isOn;
}

}  // namespace

// Everything here is keyed by the raw this pointer or goes through the helpers, because shared
// ownership has already ended and self() can no longer be used. The delayed refresh and the
// observers go first, so neither can call into a half-destroyed screen.
VLItemBaseViewControlleriPhone::~VLItemBaseViewControlleriPhone() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    removeInitialObservers();
    if (fetchContentHandler_) fetchContentHandler_->cancelCurrentRequest();
    // Only a bar this screen made is prepared for removal. The browse screen's bar is still in use
    // there, so this screen just drops its reference to it.
    if (actionBarProxy_ && ownsActionBarProxy_) {
        actionBarProxy_->prepareForRemoval();
        actionBarProxy_->setProxyDelegate(nullptr);
    }
    clearHelperDelegates();
}

// Cuts the links by which helpers could still call back into this screen. Each helper is tested
// first because they exist only once initWithNibName has run, and the table may already have been
// released by removeUIElements.
void VLItemBaseViewControlleriPhone::clearHelperDelegates() {
    if (fileOperationProxy_) fileOperationProxy_->setFileOperationProxyDelegate(nullptr);
    forwardingDelegate.reset();
    if (operationPerformer_) operationPerformer_->setOperatorPerformerDelegate(nullptr);
    if (displayProxy_) displayProxy_->setDisplayProxyDelegate(nullptr);
    if (playDispatcher_) playDispatcher_->clearPlayDispatcherDelegate();
    playlistHandlerDelegate.reset();
    if (fetchContentHandler_) fetchContentHandler_->setCompletionBlock(nullptr);
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
    if (auto delegate = VLAppDelegateProvider::current())
        if (const auto& interaction = delegate->documentInteractionController()) interaction->setDelegate(nullptr);
}

// ---- Creation

void VLItemBaseViewControlleriPhone::initWithNibName() {
    VLViewControlleriPhone::initWithNibName();
    // The helpers below need a shared pointer to this screen, so this method must run after the
    // object is owned by one and not from a constructor.
    auto me = self();
    displayProxy_ = VLDisplayProxy::create();
    displayProxy_->setDisplayProxyDelegate(me);
    fileOperationProxy_ = VLFileOperationProxy::create();
    fileOperationProxy_->setFileOperationProxyDelegate(me);
    operationPerformer_ = VLOperationPerformer::create();
    operationPerformer_->setOperatorPerformerDelegate(me);
    dataHelper_ = VLDataHelper();
    prefetchHandler_ = std::make_shared<VLPrefetchHandler>();
    prefetchHandler_->setPrefetchHandlerDelegate(me);
    playDispatcher_ = VLItemListNeighbours::current()->makePlayDispatcher(me);
    fetchContentHandler_ = VLContentHandler::create();
    referenceVisibleItem = nullptr;
    inSlideshowMusicSelection_ = false;
    inAddingItemsToExistingPlaylist_ = false;
    shouldRefreshView = false;
    // Observers are added last because their handlers use displayProxy_ and prefetchHandler_
    // without testing them for null.
    addInitialObservers();
}

// ---- View set-up

void VLItemBaseViewControlleriPhone::applyNavigationBarRule() {
    // A pushed list hides the system navigation bar and relies on the action bar instead; a modal
    // or pop-over list keeps it. The rule is applied at load and again at each ordinary
    // appearance, since without a navigation controller the call does nothing.
    const bool hidden = !isModal() && !isDisplayedInPopover();
    if (auto navigation = navigationController()) {
        if (auto bar = navigation->navigationBar()) bar->setHidden(hidden);
        navigation->setNavigationBarHidden(hidden);
    }
}

void VLItemBaseViewControlleriPhone::viewDidLoad() {
    VLViewControlleriPhone::viewDidLoad();
    applyNavigationBarRule();
    auto me = self();
    auto root = view();
    root->setAutoresizingMask(pf::kAutoresizingFlexibleHeight);
    resetScrollStateFlags();
    prefetchHandler_->resetStatePrefetchFlags();
    updateLayoutSpecificLook();
    setPreferredContentSize(pf::Size{kPopoverWidth, kPopoverHeight});
    root->setAutoresizesSubviews(true);
    datasourceShouldRefresh_ = true;

    // The browse screen's bar serves the pushed lists; a modal, pop-over or picking list has its own.
    const bool picking = inSlideshowMusicSelection_ || inAddingItemsToExistingPlaylist_;
    // Three cases follow: borrow the browse screen's bar, make an own bar, or keep the own bar
    // from an earlier load. ownsActionBarProxy_ records the outcome, and the destructor relies on
    // it to decide whether the bar may be torn down.
    auto shared = VLItemListNeighbours::current()->browseActionBarProxy();
    if (shared && !isModal() && !isDisplayedInPopover() && !picking) {
        actionBarProxy_ = shared;
        ownsActionBarProxy_ = false;
        // The borrowed bar is not placed in this view, so the table starts at the very top.
        topInset_ = 0;
    } else if (!actionBarProxy_ || !ownsActionBarProxy_) {
        actionBarProxy_ = VLActionBarProxy::create();
        ownsActionBarProxy_ = true;
        actionBarProxy_->setProxyDelegate(me);
        actionBarProxy_->setSmallDisplay(true);
        actionBarProxy_->layoutForState(0);
        // A picking list owns a bar but does not add it to its view further down, so no room is
        // reserved for it.
        topInset_ = picking ? 0 : kOwnActionBarHeight;
    } else {
        // removeUIElements leaves the own bar alone, so when the view is loaded again only the
        // inset has to be worked out.
        topInset_ = picking ? 0 : kOwnActionBarHeight;
    }

    const pf::Rect bounds = root->bounds();
    // The inset moves the table down and shortens it by the same amount, keeping its bottom edge
    // in place: in a root 480 high, an inset of 44 gives a table at y 44 with height 436.
    tableView_ = pf::TableView::create(pf::Rect(0, topInset_, bounds.size.width, bounds.size.height - topInset_),
                                       static_cast<pf::TableViewStyle>(tableViewStyle));
    tableView_->setDataSource(me);
    tableView_->setDelegate(me);
    tableView_->setAutoresizesSubviews(true);
    tableView_->setSeparatorColor(cellSeparatorColor());
    tableView_->setSeparatorStyle(pf::TableViewCellSeparatorStyle::None);
    tableView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    auto refresh = pf::RefreshControl::create();
    // The screen owns the table, which owns the refresh control and the gesture recognizer, which
    // own these closures. A strong reference back to the screen would close the circle and keep
    // all of them alive; the refresh control is held weakly in its own closure for the same
    // reason.
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = me;
    refresh->addTarget(
        [weak, control = std::weak_ptr<pf::RefreshControl>(refresh)]() {
            if (auto screen = weak.lock()) screen->pullToRefresh(control.lock());
        },
        pf::kControlEventValueChanged);
    tableView_->addSubview(refresh);
    root->addSubview(tableView_);
    // A second reference to the table, kept so that the observer is removed from exactly the table
    // it was added to. The content size handler reads no values from the change, hence the options
    // of 0.
    observedTable_ = tableView_;
    observedTable_->addObserver(me, kVLContentSize, 0, nullptr);

    // Videos, music, photos and documents (1 to 4) get a filter hint bar. For other types, such as
    // device folders (7) or local content (8), filtersHintBar_ is not created here, and code that
    // uses it must allow for null.
    const unsigned long contentType = displayProxy_->contentType();
    if (contentType >= kVideosContent && contentType <= kDocumentsContent) {
        filtersHintBar_ = VLFiltersUtilities::filtersHintBarViewControllerWithSize(
            pf::Size{tableView_->frame().size.width, kFiltersHeaderHeight});
        filtersHintBar_->delegate = me;
        filtersHintBar_->currentFilterType = VLFiltersUtilities::filterTypeForContent(static_cast<long>(contentType));
        addChildViewController(filtersHintBar_);
    }

    activityOverlay_ = VLActivityIOverlayView::create(tableView_->frame());

    // Order mode 2 lists the items backwards, so the letters of the index strip are reversed to
    // match.
    indexView_ = VLTableIndexView::create(arrayWithLettersOfTheAlphabetReversed(displayProxy_->contentOrderMode() == 2),
                                          kIndexFontSize);
    indexView_->setFlagViewSize(pf::Size{kIndexFlagSize, kIndexFlagSize});
    indexView_->setAutoresizesSubviews(true);
    indexView_->setAutoresizingMask(pf::kAutoresizingFlexibleLeftMargin | pf::kAutoresizingFlexibleHeight);
    // The strip lies along the right edge and covers the table's height: in a root 320 wide, a
    // strip of 20 would start at x 300. The flexible left margin keeps it at that edge when the
    // width changes.
    indexView_->setFrame(
        pf::Rect(bounds.size.width - kIndexStripWidth, topInset_, kIndexStripWidth, tableView_->frame().size.height));
    indexView_->setBackgroundColor(pf::Color::colorWithWhite(0.9, 0.9));
    indexView_->setDelegate(me);
    indexView_->setHidden(!isTableIndexEnabled());
    root->addSubview(indexView_);

    const pf::Rect spinnerFrame(0, 0, bounds.size.width, kRefreshSpinnerHeight);
    footerRefreshView_ =
        VLActivityView::create(spinnerFrame, pf::Color::clearColor(), pf::ActivityIndicatorViewStyle::Gray);
    footerRefreshView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    headerRefreshView_ =
        VLActivityView::create(spinnerFrame, pf::Color::clearColor(), pf::ActivityIndicatorViewStyle::Gray);
    headerRefreshView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);

    // Only an own bar outside picking mode is added to the view, the same condition under which
    // topInset_ leaves room for it.
    if (ownsActionBarProxy_ && !picking) {
        root->addSubview(actionBarProxy_->actionBarController()->actionBarWithFrame(
            pf::Rect(0, 0, bounds.size.width, kOwnActionBarHeight)));
        actionBarProxy_->layoutForState(0);
    }

    auto swipe = pf::SwipeGestureRecognizer::create([weak](pf::GestureRecognizer& recognizer) {
        if (auto screen = weak.lock()) screen->didPerformSwipe(recognizer.shared_from_this());
    });
    swipe->setDirection(pf::kSwipeGestureRecognizerDirectionRight);
    tableView_->addGestureRecognizer(swipe);
}

// ---- Appearing and disappearing

void VLItemBaseViewControlleriPhone::viewWillAppear(bool animated) {
    VLViewControlleriPhone::viewWillAppear(animated);
    // On the way back from an advanced search the list is left as it is. The flag stays set
    // through viewDidAppear, which tests it too, and is cleared by attemptToAutoNavigate.
    if (backFromAdvancedSearch) return;
    refreshView();
    applyNavigationBarRule();
    VLItemListNeighbours::current()->setBrowseSearchContentType(displayProxy_->contentType());
    markDataAsSelected(false);
    // Several lists can share one bar, so the screen that is appearing has to claim the delegate
    // for itself.
    if (actionBarProxy_) actionBarProxy_->setProxyDelegate(self());
    refreshUIControlsState();
    isVisible_ = true;
    sendGoogleAnalitycsInfoForContentTypeAndActiveControllerType(std::static_pointer_cast<pf::ViewController>(self()),
                                                                 displayProxy_->contentType(), 0);
    // The header starts as switched off and is turned on again only if filters are selected;
    // otherwise a header view left from the last appearance is taken off the table.
    setShouldAddFiltersHeader(false);
    // Without a hint bar the proxy is made with filter type 0.
    filterProxy_ = VLFiltersProxy::create(filtersHintBar_ ? filtersHintBar_->currentFilterType : 0);
    if (filterProxy_->formatedArgumentForSelectedFiltersExcludingCategory(nullptr)) {
        setShouldAddFiltersHeader(true);
    } else if (tableView_ && tableView_->tableHeaderView()) {
        tableView_->setTableHeaderView(nullptr);
    }
    dataPurgeRequired_ = true;
    // Set here and acted on in viewDidAppear, which starts the refresh once the screen is shown;
    // the spinner covers the time between.
    datasourceShouldRefresh_ = true;
    showSpinner();
}

void VLItemBaseViewControlleriPhone::viewDidAppear(bool animated) {
    VLViewControlleriPhone::viewDidAppear(animated);
    if (backFromAdvancedSearch) return;
    // The argument is true only if no move or copy is under way and no refresh is pending. After
    // an ordinary viewWillAppear, which marks a refresh as pending, it is therefore false.
    displayProxy_->loadStyleDefaults(fileOperationProxy_->isMoveOrCopyFileOperation() ? false
                                                                                      : !datasourceShouldRefresh_);
    // Claimed a second time because another screen that shares the bar sets the delegate to null
    // in its viewWillDisappear; should that run after this screen's viewWillAppear, the bar would
    // be left without a delegate.
    if (actionBarProxy_) actionBarProxy_->setProxyDelegate(self());
    refreshUIControlsState();
    // This has to come before the path is worked out, since the code below reads the folder of the
    // listing that the refresh starts.
    if (datasourceShouldRefresh_) handleRefreshAtViewAppear();
    if (!isLocalContent()) {
        auto net = VLNetManager::sharedInstance();
        // The path follows the listing this screen has just started (its
        // folder, split at "/"), else goes one level up.
        if (auto folder = VLItemListNeighbours::current()->liveFolderContentsCurrentFolder()) {
            std::vector<std::string> parts;
            std::string::size_type start = 0;
            // A listing of no folder (the root's directory list) leaves no path.
            while (!folder->empty()) {
                // "Music/Rock/Live" gives the three parts Music, Rock and Live. For the last part
                // find returns npos and substr stops at the end of the text. A leading or trailing
                // slash gives an empty part, so "/Music" becomes "" and Music.
                const auto slash = folder->find('/', start);
                parts.push_back(folder->substr(start, slash - start));
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
            net->pathForCurrentFolderOnZRV = std::move(parts);
        } else if (!net->pathForCurrentFolderOnZRV.empty()) {
            // With no live folder, a path of Music and Rock becomes just Music. The test for empty
            // above is needed because pop_back on an empty vector is undefined.
            net->pathForCurrentFolderOnZRV.pop_back();
        }
    }
}

void VLItemBaseViewControlleriPhone::viewWillDisappear(bool animated) {
    VLViewControlleriPhone::viewWillDisappear(animated);
    // Drops the refresh that may have been scheduled after a scan ended, so it does not fire on a
    // screen that has gone.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    cancelRequests();
    resetScrollStateFlags();
    prefetchHandler_->resetStatePrefetchFlags();
    if (actionBarProxy_) {
        if (const auto& controller = actionBarProxy_->actionBarController()) controller->prepareForDismissing();
        // The delegate is released so that a shared bar stops sending its actions to a list that
        // is no longer shown.
        actionBarProxy_->setProxyDelegate(nullptr);
    }
    isVisible_ = false;
}

// ---- Memory

void VLItemBaseViewControlleriPhone::didReceiveMemoryWarning() {
    // A visible screen ignores the warning altogether, base class included, since its views are in
    // use and would have to be rebuilt at once.
    if (isVisible_) return;
    VLViewControlleriPhone::didReceiveMemoryWarning();
    removeUIElements();
}

void VLItemBaseViewControlleriPhone::viewDidUnload() {
    VLViewControlleriPhone::viewDidUnload();
    removeUIElements();
}

void VLItemBaseViewControlleriPhone::removeUIElements() {
    // Tested here as well because viewDidUnload calls this method without checking visibility.
    if (isVisible_) return;
    // Only the views go: the creation-time observations must outlive them,
    // since no later view set-up registers them again.
    if (observedTable_) {
        // Must happen before the table is released: the observation is tied to this table, and
        // viewDidLoad will add a new one to the next.
        observedTable_->removeObserver(this, kVLContentSize);
        observedTable_.reset();
    }
    if (tableView_) {
        // The root view still holds the table until setView(nullptr) below, so its links to this
        // screen are cut first.
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
    tableView_.reset();
    if (indexView_) indexView_->setDelegate(nullptr);
    indexView_.reset();
    activityOverlay_.reset();
    headerRefreshView_.reset();
    footerRefreshView_.reset();
    fileOperationOverlayController_.reset();
    // With the view gone, the next use of the screen loads it again and viewDidLoad rebuilds what
    // was dropped here.
    setView(nullptr);
}

// ---- Orientation

bool VLItemBaseViewControlleriPhone::shouldAutorotateToInterfaceOrientation(
    pf::InterfaceOrientation orientation) const {
    // Tablets are held to the two landscape orientations and phones to upright portrait.
    // supportedInterfaceOrientations gives the same answer as a mask, and the two must be changed
    // together.
    if (itemListOnTablet())
        return orientation == pf::InterfaceOrientation::LandscapeLeft ||
               orientation == pf::InterfaceOrientation::LandscapeRight;
    return orientation == pf::InterfaceOrientation::Portrait;
}

unsigned long VLItemBaseViewControlleriPhone::supportedInterfaceOrientations() const {
    return itemListOnTablet() ? pf::kInterfaceOrientationMaskLandscape : pf::kInterfaceOrientationMaskPortrait;
}

// ---- Observers

void VLItemBaseViewControlleriPhone::observeManagers(bool add) {
    if (add) {
        auto me = self();
        observedConnection_ = VLPelloranConnectionManager::sharedInstance();
        // The handler for this path asks the manager for its current state, so the change needs no
        // values. The paths registered with 3 are those whose handlers compare the old and new
        // values in the change.
        kvoProxyAddObserver(observedConnection_, me, kVLServiceOK, 0, nullptr);
        kvoProxyAddObserver(observedConnection_, me, kVLIsScanning, 3, nullptr);
        kvoProxyAddObserver(observedConnection_, me, kVLPelloranIPAddress, 3, nullptr);
        kvoProxyAddObserver(observedConnection_, me, kVLPelloranSSID, 3, nullptr);
        observedCloud_ = VLCloudServiceConnectionManager::sharedInstance();
        kvoProxyAddObserver(observedCloud_, me, kVLCloudNewSyncActivity, 3, nullptr);
        kvoProxyAddObserver(observedCloud_, me, kVLCloudSyncInProgress, 3, nullptr);
        return;
    }
    if (observedConnection_) {
        for (const char* path : {kVLServiceOK, kVLIsScanning, kVLPelloranIPAddress, kVLPelloranSSID})
            kvoProxyRemoveObserver(observedConnection_, this, path);
        observedConnection_.reset();
    }
    if (observedCloud_) {
        for (const char* path : {kVLCloudNewSyncActivity, kVLCloudSyncInProgress})
            kvoProxyRemoveObserver(observedCloud_, this, path);
        observedCloud_.reset();
    }
}

void VLItemBaseViewControlleriPhone::addInitialObservers() {
    observeManagers(true);
    auto me = self();
    auto center = pf::NotificationCenter::defaultCenter();
    // The handlers hold the screen weakly. The destructor is what unregisters them, so a strong
    // reference in a handler would keep the screen alive and the destructor would not run.
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = me;
    auto on = [&](const char* name, std::function<void(VLItemBaseViewControlleriPhone&, const pf::Notification&)> h) {
        center->addObserver(
            me,
            [weak, h = std::move(h)](const pf::Notification& notification) {
                if (auto screen = weak.lock()) h(*screen, notification);
            },
            name);
    };
    // Many notifications lead to the one method documentNotification, which gets the name as its
    // first argument to tell them apart. Only the pointer is captured, so the name must be a
    // constant that outlives the registration.
    auto documents = [](const char* name) {
        return
            [name](VLItemBaseViewControlleriPhone& s, const pf::Notification& n) { s.documentNotification(name, n); };
    };
    on(kVLApplicationBecameActiveNotification,
       [](VLItemBaseViewControlleriPhone& s, const pf::Notification& n) { s.applicationBecameActive(n); });
    on(kVLRestablishConnectionWithSameDeviceFinishedNotification,
       documents(kVLRestablishConnectionWithSameDeviceFinishedNotification));
    on(kVLDocumentBecameAvailableNotification, documents(kVLDocumentBecameAvailableNotification));
    on(kVLDocumentNotAvailableNotification, documents(kVLDocumentNotAvailableNotification));
    on(kVLDownloadedForSharingFinishedNotification, documents(kVLDownloadedForSharingFinishedNotification));
    // kVLPrepareForBackgroundNotification: the base screen observes it once its view is loaded.
    on(kConnectedToADifferentPelloranNotification,
       [](VLItemBaseViewControlleriPhone& s, const pf::Notification& n) { s.connectedPelloranChangedNotification(n); });
    on(kVLDownloadResumedNotification, documents(kVLDownloadResumedNotification));
    on(kVLFileOperationGetProgressNotification, documents(kVLFileOperationGetProgressNotification));
    on(kVLFileOperationsFailedNotification, documents(kVLFileOperationsFailedNotification));
    on(kVLFileOperationsFinishedNotification, documents(kVLFileOperationsFinishedNotification));
    on(kVLFileOperationStartedNotification, documents(kVLFileOperationStartedNotification));
    on(kVLRestoreDefaultActionBarNotification, documents(kVLRestoreDefaultActionBarNotification));
    on(kVLLanguageChangedNotification,
       [](VLItemBaseViewControlleriPhone& s, const pf::Notification& n) { s.languageChanged(n); });
    // This is decided once, when the screen is created; prefetchModeChanged tests again at the
    // time of the notification.
    if (!isLocalContent())
        on(kVLPrefetchModeChangedMotification,
           [](VLItemBaseViewControlleriPhone& s, const pf::Notification& n) { s.prefetchModeChanged(n); });
    // Lets removeInitialObservers be called again without unregistering twice.
    notificationsRegistered_ = true;
}

void VLItemBaseViewControlleriPhone::removeInitialObservers() {
    observeManagers(false);
    if (observedTable_) {
        observedTable_->removeObserver(this, kVLContentSize);
        observedTable_.reset();
    }
    if (notificationsRegistered_) {
        pf::NotificationCenter::defaultCenter()->removeObserver(this);
        notificationsRegistered_ = false;
    }
}

void VLItemBaseViewControlleriPhone::applicationBecameActive(const pf::Notification& notification) {
    (void)notification;
    auto delegate = VLAppDelegateProvider::current();
    if (!delegate) return;
    // A delegate on the shared interaction controller means that its menu may be open; it is
    // closed without animation when the app comes back to the front.
    if (const auto& interaction = delegate->documentInteractionController(); interaction && interaction->delegate())
        interaction->dismissMenuAnimated(false);
}

void VLItemBaseViewControlleriPhone::languageChanged(const pf::Notification& notification) {
    (void)notification;
    updateTitle();
    // Filters are cleared only while their header is in use, and before the reload so that the
    // table is drawn without them.
    if (shouldAddFiltersHeader_) didPressClearFilters();
    reloadData();
}

void VLItemBaseViewControlleriPhone::prefetchModeChanged(const pf::Notification& notification) {
    (void)notification;
    if (isLocalContent()) return;
    prefetchHandler_->setIsPrefetchEnabled(
        pf::UserDefaults::standardUserDefaults()->boolForKey(kUserDefaultsPrefetchModeKey));
    // One above the maximum, so that the next first page clears the stored items.
    storeOverallPersistentFetchCount(21);
    // A hidden list needs no refresh now, since viewWillAppear calls refreshView anyway.
    if (isVisible_) refreshView();
}

void VLItemBaseViewControlleriPhone::connectedPelloranChangedNotification(const pf::Notification& notification) {
    (void)notification;
    cancelRequests();
    auto navigation = navigationController();
    // A list that is the root, or has no navigation controller, is reset in place. Deeper lists go
    // back to the root, because what they show belongs to the device connected before.
    if (!navigation || navigation->viewControllers().size() < 2) {
        prepareForPersistentDelete();
    } else {
        navigation->popToRootViewControllerAnimated(false);
    }
}

void VLItemBaseViewControlleriPhone::prepareForPersistentDelete() {
    if (auto delegate = VLAppDelegateProvider::current()) delegate->handleDeviceChangeEvent();
    if (presentedViewController()) dismissViewControllerAnimated(false);
    showSpinner();
    // The old data is dropped before the table reloads, so the table does not draw rows of the
    // previous device.
    prepareScreenForDataChange();
    if (tableView_) tableView_->reloadData();
    if (referenceItem_) {
        // The search text must be cleared first: otherwise returnToPreviousScreen would see a
        // search in progress and fetch the list again instead of leaving the screen.
        searchText_.reset();
        returnToPreviousScreen();
        return;
    }
    if (isVisible_) {
        // The count has to be stored before the fetch, because the value above the maximum is what
        // makes that first page clear the stored items.
        if (contentTypeAppropriateForRemovingPersistentData(displayProxy_->contentType()))
            storeOverallPersistentFetchCount(21);
        fetchFirstPage();
    } else {
        // A hidden screen fetches nothing now; the flag makes viewDidAppear do it later.
        datasourceShouldRefresh_ = true;
    }
}

void VLItemBaseViewControlleriPhone::returnToPreviousScreen() {
    if (auto device = VLPelloranConnectionManager::sharedInstance()->storedCurrentDevice())
        device->removeLastNavigationItemFromTheStack();
    // Leaving a search stays on the same screen: the text is cleared and the full list is fetched
    // from its first page.
    if (isDuringSearch()) {
        searchText_.reset();
        prepareScreenForDataChange();
        fetchFirstPage();
        return;
    }
    auto navigation = navigationController();
    // The root controller cannot be popped, so a pop needs at least two on the stack. A lone
    // screen is dismissed if it is modal, and otherwise stays where it is.
    if (navigation && navigation->viewControllers().size() > 1) {
        navigation->popViewControllerAnimated(false);
    } else if (isModal()) {
        dismiss();
    }
}

void VLItemBaseViewControlleriPhone::dismiss() {
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(false);
}

// Sorts changes by key path. Each path handled here returns at the end of its branch, so the base
// class sees only what this screen does not know, including a content size change from an object
// other than the observed table.
void VLItemBaseViewControlleriPhone::observeValueForKeyPath(const std::string& keyPath, pf::Observable* object,
                                                            const pf::Dictionary& change, void* context) {
    if (keyPath == kVLContentSize && observedTable_ && object == &observedTable_->keyValueObservable()) {
        if (isVisible_ && tableView_ && !dataHelper_.dataSource().isNull()) {
            std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
            // Run on a later turn of the main queue, so the pull view is not laid out from inside
            // the table's own size change. The screen may be gone by then, hence the weak
            // reference.
            pf::DispatchQueue::main().async([weak] {
                if (auto screen = weak.lock()) screen->layoutPullView();
            });
        }
        return;
    }
    auto connection = VLPelloranConnectionManager::sharedInstance();
    if (keyPath == kVLServiceOK) {
        // While the download-and-play proxy is or was just active, a failed ping does not count as
        // a lost connection, so playback and list are left alone.
        if (VLItemListNeighbours::current()->downloadAndPlayProxyRecentlyActive()) {
            VLFileLog(1, 1, "Ignore ping failure because Proxy is active");
            return;
        }
        auto delegate = VLAppDelegateProvider::current();
        if (connection->serviceOK() != 1 && delegate) {
            std::optional<std::string> url;
            if (const auto& item = delegate->mediaItem())
                if (const auto* value = item->find(kVLBaseItemUrl))
                    if (const auto* text = value->string()) url = *text;
            std::error_code ec;
            if (!url || !std::filesystem::exists(*url, ec)) {
                delegate->stop();
                auto navigation = navigationController();
                // What this screen's own navigation controller presents is closed first; only if
                // there is nothing does the app's current one get asked.
                if (navigation && navigation->presentedViewController()) {
                    navigation->dismissViewControllerAnimated(true);
                } else if (auto current = delegate->getCurrentNavigationController();
                           current && current->presentedViewController()) {
                    current->dismissViewControllerAnimated(true);
                }
            }
        }
        // Local content does not depend on the device, so only other lists are emptied and sent
        // back to the browse menu.
        if (connection->serviceOK() != 1 && !isLocalContent()) {
            cancelRequests();
            prepareScreenForDataChange();
            VLItemListNeighbours::current()->presentBrowseMenu(false);
            enableUserInteractionByShowingActivity();
        }
        // Reached both when the service is lost and when it returns, so the rows are redrawn in
        // either case.
        if (tableView_) tableView_->reloadData();
        return;
    }
    if (keyPath == kVLIsScanning) {
        const pf::Value* now = change.find(pf::kKeyValueChangeNewKey);
        const pf::Value* before = change.find(pf::kKeyValueChangeOldKey);
        const long nowValue = now && now->isNumber() ? now->integerValue() : 0;
        const long beforeValue = before && before->isNumber() ? before->integerValue() : 0;
        // Acts only at the end of a scan: a change from 1 to 0 passes once the manager reports no
        // scan, while the change from 0 to 1 at its start does not. Missing values count as 0, so
        // an empty change is ignored.
        if (nowValue != beforeValue && !connection->isScanning()) {
            if (auto delegate = VLAppDelegateProvider::current()) delegate->fetchPartitions();
            const unsigned long type = displayProxy_->contentType();
            if (type == kLocalContent) return;
            if (type == kDeviceFoldersContent)
                if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(false);
            std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
            // The delayed call is filed under this and its selector, which is how
            // viewWillDisappear and the destructor can cancel it.
            pf::RunLoop::main().after(kScanEndRefreshDelay, this, kScanEndRefreshSelector, pf::Value(), [weak] {
                if (auto screen = weak.lock()) screen->refreshView();
            });
        }
        return;
    }
    if (keyPath == kVLPelloranSSID || keyPath == kVLPelloranIPAddress) {
        if (itemListValueChanged(change)) refreshView();
        return;
    }
    if (keyPath == kVLCloudNewSyncActivity) {
        if (itemListFlagTurnedOn(change)) refreshView();
        return;
    }
    if (keyPath == kVLCloudSyncInProgress) {
        // Only the start of a sync restarts the status timer; its end changes nothing here. The
        // stop comes first so that a timer already running begins again.
        if (itemListFlagTurnedOn(change)) {
            auto cloud = VLCloudServiceConnectionManager::sharedInstance();
            cloud->stopGetCloudSyncStatusTimer();
            cloud->startGetCloudSyncStatusTimer();
        }
        return;
    }
    if (keyPath == kVLMediaItem) {
        const pf::Value* now = change.find(pf::kKeyValueChangeNewKey);
        const pf::Value* before = change.find(pf::kKeyValueChangeOldKey);
        // Two missing values count as equal; if just one is missing, the item has changed.
        const bool same = (now == nullptr && before == nullptr) || (now && before && *now == *before);
        if (!same && displayEnvironment() == 0) {
            const bool playing = now && !now->isNull();
            // The bar is refreshed when playback starts, changes or ends, but the table is
            // reloaded only when there is an item playing.
            if (actionBarProxy_) actionBarProxy_->refreshActionItems();
            if (playing && tableView_) tableView_->reloadData();
        }
        return;
    }
    VLViewControlleriPhone::observeValueForKeyPath(keyPath, object, change, context);
}

// ---- Auto-navigation

void VLItemBaseViewControlleriPhone::attemptToAutoNavigate() {
    // Opens the next entry of the navigation path saved for the device. navigationStackIndex is
    // the cursor: with entries A and B and index 0, the first call opens A and sets 1, the next
    // opens B and sets 2, and when no entry is found shouldAutoNavigate is switched off.
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
    pf::DispatchQueue::main().async([weak] {
        auto screen = weak.lock();
        if (!screen) return;
        auto device = VLPelloranConnectionManager::sharedInstance()->storedCurrentDevice();
        std::optional<pf::Dictionary> entry;
        if (device) entry = device->itemDictionaryAtIndex(static_cast<long>(device->navigationStackIndex));
        if (screen->backFromAdvancedSearch) {
            screen->backFromAdvancedSearch = false;
            // After an advanced search the last entry on the stack is wanted, not the one at the
            // cursor. The earlier result is dropped so that an empty stack ends the navigation.
            entry.reset();
            if (device) {
                const pf::Array all = device->retrieveAllNavigationItemsFromTheStack();
                if (!all.empty() && all.back().isDictionary()) entry = *all.back().dictionary();
            }
        }
        if (!entry || !screen->shouldAutoNavigate) {
            screen->shouldAutoNavigate = false;
            return;
        }
        // device cannot be null here, since an entry is only ever read from it. The cursor moves
        // before the item is opened, so a list opened by the selection finds the following entry.
        device->navigationStackIndex += 1;
        const auto className = itemListText(*entry, kVLNavigationItemsClassTypeKey).value_or("VLBaseItem");
        const auto& makers = itemListEntryMakers();
        auto maker = makers.find(className);
        // An item already known under this title and URL is reused, but only if its class and
        // content type match the saved ones; otherwise a new item is built from the entry. A
        // missing content type is compared as 0.
        std::shared_ptr<VLBaseItem> item =
            VLBaseItem::findItemByTitle(itemListText(*entry, kVLBaseItemTitle), itemListText(*entry, kVLBaseItemUrl));
        const pf::Value* type = entry->find("contentType");
        const long wanted = type && type->isNumber() ? type->integerValue() : 0;
        if (!item || item->className() != className || static_cast<long>(item->contentType()) != wanted)
            item = maker != makers.end() ? maker->second(*entry) : VLBaseItem::itemWithDictionary(*entry);
        screen->shouldAutoNavigate = true;
        // Library assets are not opened, although the cursor has already moved past their entry.
        if (item && !item->isLibraryAsset()) screen->handleItemSelection(item, std::nullopt, nullptr);
    });
}

// ---- Answers

bool VLItemBaseViewControlleriPhone::isModal() const {
    // The free function takes a non-const pointer, so the const from this method is cast away; the
    // :: is needed because the member of the same name hides it. shared_from_this throws unless a
    // shared_ptr owns the screen, which rules out calls from the constructor or destructor.
    auto me = std::const_pointer_cast<pf::ViewController>(
        std::static_pointer_cast<const pf::ViewController>(shared_from_this()));
    return ::isModal(me);
}

bool VLItemBaseViewControlleriPhone::isDisplayedInPopover() const {
    auto me = std::const_pointer_cast<pf::ViewController>(
        std::static_pointer_cast<const pf::ViewController>(shared_from_this()));
    return ::isDisplayedInPopover(me);
}

bool VLItemBaseViewControlleriPhone::firstInNavigation() const {
    auto me = std::const_pointer_cast<pf::ViewController>(
        std::static_pointer_cast<const pf::ViewController>(shared_from_this()));
    return ::firstInNavigation(me);
}

bool VLItemBaseViewControlleriPhone::isDuringSearch() const {
    // No text and empty text both mean that no search is running.
    return searchText_ && !searchText_->empty();
}

void VLItemBaseViewControlleriPhone::presentViewController(const std::shared_ptr<pf::ViewController>& controller,
                                                           bool animated, std::function<void()> completion) {
    // Names the platform base class directly, so an override in a class between it and this one
    // would be skipped.
    pf::ViewController::presentViewController(controller, animated, std::move(completion));
}
