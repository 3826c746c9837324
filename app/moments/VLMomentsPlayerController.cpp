/*
 * Runs a grid of photo and video items in which a plain tap opens the slideshow, while an edit
 * mode gathers a selection to play, download, share or delete. Index paths are resolved through
 * itemForIndexPath, either against one flat list or against day sections whose sorted items are
 * cached per device. A delete goes through an alert, a performer and then file operation
 * notifications, with itemsToDelete as the state that links these stages. Download progress is
 * polled by a repeating timer that ends itself. Actions on a selection must read it before edit
 * mode is discarded, because discarding empties it.
 */
#include "app/moments/VLMomentsPlayerController.h"

#include <algorithm>

#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLItemTitles.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLImageProcessQueue.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLConstants.h"
#include "app/http/IMXWebImageManager.h"
#include "app/moments/VLMomentSlideshowController.h"
#include "app/moments/VLMomentsNeighbours.h"
#include "app/moments/VLMomentsPersistencer.h"
#include "app/search/VLFiltersUtilities.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UIConstants.h"

namespace {

constexpr double kMomentsEditAnimation = 0.2;
constexpr double kMomentsPhoneItemSide = 104;
constexpr double kMomentsPadItemSide = 111;
constexpr double kMomentsTopBarButton = 44;
constexpr double kMomentsTopBarMargin = 8;
// 16 plus the 44 point button height ends at 60, inside the 68 points kept free above the
// collection view.
constexpr double kMomentsTopBarY = 16;

bool momentsIsPad() {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

// A null item, a missing URL and an empty URL all count as having none. Tapping, select all, long
// press and itemsForSelectedIndexes share this test, so an item that cannot be opened does not
// reach an action.
bool momentsItemHasURL(const VLMomentsDateItemPtr& item) {
    return item && item->url() && !item->url()->empty();
}

// The button keeps the action. loadView passes closures that capture a bare this, so a button must
// not be tapped once its controller is gone.
std::shared_ptr<pf::Button> momentsButton(const std::string& title, std::function<void()> action) {
    auto b = std::make_shared<pf::Button>(pf::ButtonType::Custom);
    b->setTitle(title);
    b->addTarget(std::move(action), pf::kControlEventTouchUpInside);
    return b;
}

}  // namespace

VLMomentsPlayerController::VLMomentsPlayerController() = default;

VLMomentsPlayerController::~VLMomentsPlayerController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // The context is held weakly: if it has already gone, there is no watch left to take off.
    if (auto context = watchedContext_.lock()) context->removeObjectsDidChangeObserver(contextWatch_);
    if (downloadWatcherTimer) downloadWatcherTimer->invalidate();
    // The shared image manager scales images down again.
    auto manager = IMXWebImageManager::sharedManager();
    // The delegate is replaced if it is still this object or if there is none; one set by another
    // screen stays. Null has to be accepted, since a weak reference to this object can no longer
    // be locked once its destructor runs.
    auto current = manager->delegate();
    if (!current || current.get() == static_cast<IMXWebImageManagerDelegate*>(this))
        manager->setDelegate(VLImageProcessQueue::sharedInstance());
}

// Builds the views in code and wires the buttons. viewDidLoad relies on the collection view,
// layout, search button and counter label made here.
void VLMomentsPlayerController::loadView() {
    VLBackgroundPlaybackViewController::loadView();
    auto root = view();
    const pf::Rect bounds = root->bounds();
    flowLayout = std::make_shared<pf::CollectionViewFlowLayout>();
    // The top bar, and the edit overlay over it, take the first 68 points.
    const double top = -kVLMomentsEditOverlayHidden;
    // A view 480 points high gives a grid at y 68 with height 412. The max keeps the height at
    // zero when the view is lower than the bar.
    collectionView = pf::CollectionView::create(
        pf::Rect{{0, top}, {bounds.size.width, std::max(0.0, bounds.size.height - top)}}, flowLayout);
    collectionView->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    root->addSubview(collectionView);
    activityIndicator = pf::ActivityIndicatorView::create();
    root->addSubview(activityIndicator);
    // Adapts methods that expect a sender to the button's closure without arguments; the sender
    // they receive is null.
    auto act = [this](void (VLMomentsPlayerController::*m)(const pf::ObjectPtr&)) {
        return [this, m] { (this->*m)(nullptr); };
    };
    // Starts above the top edge: at y -68 with height 68 its lower edge is at 0. animateLayout
    // later moves it by changing y.
    editOverlay = std::make_shared<pf::View>(pf::Rect{{0, kVLMomentsEditOverlayHidden}, {bounds.size.width, 68}});
    playButton = momentsButton("Play", act(&VLMomentsPlayerController::playSelectedItemsAction));
    downloadButton = momentsButton("Download", act(&VLMomentsPlayerController::downloadSelectedItemsAction));
    shareButton = momentsButton("Share", act(&VLMomentsPlayerController::shareSelectedItemAction));
    deleteButton = momentsButton("Delete", [this] { deleteSelectedItemsAction(); });
    selectDeselectButton = momentsButton("Select All", [this] { selectDeselectAll(); });
    selectedItemsCounterLabel = pf::Label::create();
    // The vector names the base type because the list mixes buttons with a label.
    for (const auto& v : std::vector<std::shared_ptr<pf::View>>{playButton, downloadButton, shareButton, deleteButton,
                                                                selectDeselectButton, selectedItemsCounterLabel})
        editOverlay->addSubview(v);
    root->addSubview(editOverlay);
    // The closure captures this and reads the member when tapped, by which time the assignment is
    // done.
    moreMenuButton = momentsButton("More", [this] { moreMenuAction(moreMenuButton); });
    castButton = momentsButton("", [this] { castButtonAction(castButton); });
    searchButton = momentsButton("Search", [this] { searchButtonAction(searchButton); });
    notificationsButton = momentsButton("Notifications", [this] { notificationsButtonAction(notificationsButton); });
    for (const auto& v : {moreMenuButton, castButton, searchButton, notificationsButton}) root->addSubview(v);
}

void VLMomentsPlayerController::viewDidLayoutSubviews() {
    VLBackgroundPlaybackViewController::viewDidLayoutSubviews();
    layoutTopBar();
}

// Works leftwards from the right margin. With a width of 320, x starts at 312, the menu button
// lands at 268 and the notifications button at 224. On a phone searchWidth is 0, so the cast
// button follows directly from 224.
void VLMomentsPlayerController::layoutTopBar() {
    // The bar is the 68 points above the collection view; its buttons sit right to left.
    double x = view()->bounds().size.width - kMomentsTopBarMargin;
    for (const auto& [button, width] :
         std::vector<std::pair<std::shared_ptr<pf::Button>, double>>{{moreMenuButton, kMomentsTopBarButton},
                                                                     {notificationsButton, kMomentsTopBarButton},
                                                                     {searchButton, searchWidth},
                                                                     {castButton, castWidthConstraint}}) {
        // A missing button is skipped before x moves, so it leaves no gap.
        if (!button) continue;
        x -= width;
        button->setFrame(pf::Rect{{x, kMomentsTopBarY}, {width, kMomentsTopBarButton}});
    }
}

void VLMomentsPlayerController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    selectedIndexes.clear();
    // From here on the shared manager asks this controller to transform images; the destructor
    // gives that role back.
    IMXWebImageManager::sharedManager()->setDelegate(
        std::static_pointer_cast<IMXWebImageManagerDelegate>(strongSelf()));
    momentsOperationPerformer = VLOperationPerformer::create();
    std::weak_ptr<VLMomentsPlayerController> weak = strongSelf();
    // Runs on a later turn of the main queue, after this method has returned. The weak pointer
    // lets the controller go away in the meantime.
    pf::DispatchQueue::main().async([weak] {
        if (auto me = weak.lock()) me->updateChromcastBarButtonImage();
    });
    collectionView->setDataSource(std::static_pointer_cast<pf::CollectionViewDataSource>(strongSelf()));
    collectionView->setDelegate(std::static_pointer_cast<pf::CollectionViewDelegate>(strongSelf()));
    collectionView->setAllowsMultipleSelection(false);
    if (momentsIsPad()) {
        flowLayout->setItemSize({kMomentsPadItemSide, kMomentsPadItemSide});
    } else {
        flowLayout->setItemSize({kMomentsPhoneItemSide, kMomentsPhoneItemSide});
        // layoutTopBar reads searchWidth, so zero takes the hidden search button's room out of the
        // bar.
        editWidth = editTrailing = searchWidth = searchTrailing = 0;
        searchButton->setHidden(true);
    }
    initialiseDelegates();
    // The proxy must exist before refreshFiltersString, which returns early without it.
    filterProxy = VLFiltersProxy::create(kVLMomentsContentType);
    filterProxy->filtersDelegate = std::static_pointer_cast<VLFiltersProxyDelegate>(strongSelf());
    refreshFiltersString();
    collectionView->setAlwaysBounceVertical(true);
    prepareFiltersHintBar();
    selectedItemsCounterLabel->layer()->setCornerRadius(7);
    selectedItemsCounterLabel->setClipsToBounds(true);
}

// Copies the current filter choice into momentsProxy. If either proxy is missing, the previous
// string stays. Whether a string is set also decides the height of the first section's header.
void VLMomentsPlayerController::refreshFiltersString() {
    if (!momentsProxy || !filterProxy) return;
    momentsProxy->filtersString = filterProxy->formatedArgumentForSelectedFiltersExcludingCategory(nullptr);
}

// Runs on each return to the screen, so filters changed elsewhere are picked up. Edit mode is
// dropped here without animation, which means a selection kept while the screen was covered ends
// when it shows again.
void VLMomentsPlayerController::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    refreshFiltersString();
    addInitialObservers();
    startDownloadWatcherIfNeeded();
    discardEditModeAnimated(false);
}

void VLMomentsPlayerController::viewDidAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidAppear(animated);
    updateFiltersHintBarStateWithCompletion(nullptr);
}

// Both moments screens only take their faux popover off: the selection, the
// observers and a running watcher stay while another screen covers them.
void VLMomentsPlayerController::viewWillDisappear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillDisappear(animated);
    removeFauxPopover();
}

void VLMomentsPlayerController::addInitialObservers() {
    // viewWillAppear calls this repeatedly. Without the flag a second registration could make one
    // notification run its handler twice, for instance in the delete handling.
    if (observersAdded_) return;
    observersAdded_ = true;
    ++observerRegistrations_;
    auto center = pf::NotificationCenter::defaultCenter();
    auto me = strongSelf();
    using Self = VLMomentsPlayerController;
    center->addObserver(me, &Self::momentDocumentAvailable, kVLDocumentBecameAvailableNotification);
    center->addObserver(me, &Self::momentDocumentNotAvailable, kVLDocumentNotAvailableNotification);
    center->addObserver(me, &Self::languageChanged, kVLLanguageChangedNotification);
    center->addObserver(me, &Self::chromecastDeviceConnectionChangedNotification,
                        kVLStreamingDeviceConnectionChangedNotification);
    center->addObserver(me, &Self::chromecastDeviceListChangedNotification,
                        kVLAvailableStreamingDeviceListChangedNotification);
    // The block outlives this call inside the notification center. A strong pointer in it would
    // keep the controller alive and its destructor from running.
    std::weak_ptr<Self> weak = me;
    center->addObserver(
        me,
        [weak](const pf::Notification&) {
            if (auto s = weak.lock()) s->deselectAllItems();
        },
        pf::kApplicationWillTerminateNotification);
    center->addObserver(me, &Self::fileOperationsFinished, kVLFileOperationsFinishedNotification);
    center->addObserver(me, &Self::fileOperationsFailed, kVLFileOperationsFailedNotification);
    center->addObserver(me, &Self::didPressClearFiltersNotification, kVLFiltersViewControllerClearAllNotification);
}

// Clearing the flag as well lets the next viewWillAppear register again; with the flag left set,
// the screen would stay deaf to notifications.
void VLMomentsPlayerController::removeInitialObservers() {
    observersAdded_ = false;
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// The device ID separates one device's cached days and downloading flags from another's.
std::string VLMomentsPlayerController::cacheKey() const {
    return momentsProxy ? momentsProxy->currentUniqueDeviceID() : std::string();
}

// ---- Item look-up

VLMomentsDateItemPtr VLMomentsPlayerController::itemForIndexPath(const pf::IndexPath& p) {
    // The flat list takes precedence when it is set, and the section is then ignored: item 3 is
    // its fourth entry. Paths out of range give null, so callers may pass paths left over from
    // before a reload.
    if (managedObjectItems) {
        const long i = p.item();
        if (i < 0 || i >= static_cast<long>(managedObjectItems->size())) return nullptr;
        return (*managedObjectItems)[static_cast<std::size_t>(i)];
    }
    const long s = p.section;
    if (s < 0 || s >= static_cast<long>(managedObjectDates.size())) return nullptr;
    // Resolving a path also leaves its day in dateSummary, which prepareMomentsSegue reads
    // straight afterwards. This happens even if the item index then proves out of range.
    dateSummary = managedObjectDates[static_cast<std::size_t>(s)];
    const std::optional<std::string> day = dateSummary->dateString();
    if (!day) return nullptr;
    const auto& items = sortedItemsOfDay(dateSummary);
    if (p.item() < 0 || p.item() >= static_cast<long>(items.size())) return nullptr;
    return items[static_cast<std::size_t>(p.item())];
}

// Returns a reference into sortedDays_, which is good until the cache is next cleared. Take what
// is needed from it at once, as itemForIndexPath does, and do not keep it across a reload or a
// context change.
const std::vector<VLMomentsDateItemPtr>& VLMomentsPlayerController::sortedItemsOfDay(
    const VLMomentsDateSummaryPtr& summary) {
    const std::string day = summary->dateString().value_or("");
    const std::string key = cacheKey();
    // Days are stored by date string alone, and two devices can share a date. A change of device
    // therefore has to empty the cache.
    if (key != sortedDaysKey_) {
        sortedDays_.clear();
        sortedDaysKey_ = key;
    }
    // Any change the main context notices may move, add or remove a day's items.
    auto delegate = VLAppDelegateProvider::current();
    auto context = delegate ? delegate->managedObjectContext() : nullptr;
    // Also true if the watched context has been destroyed, since the weak pointer then locks to
    // null. The watch moves to the new context, and the old one is released from it if it still
    // exists.
    if (context && watchedContext_.lock() != context) {
        if (auto old = watchedContext_.lock()) old->removeObjectsDidChangeObserver(contextWatch_);
        std::weak_ptr<VLMomentsPlayerController> weak = strongSelf();
        contextWatch_ = context->addObjectsDidChangeObserver([weak](const pf::ManagedObjectContext::Changes&) {
            if (auto me = weak.lock()) me->forgetSortedDays();
        });
        watchedContext_ = context;
        // Changes made before the watch was in place went unnoticed, so days sorted earlier cannot
        // be kept.
        sortedDays_.clear();
    }
    auto found = sortedDays_.find(day);
    if (found != sortedDays_.end()) return found->second;
    // The day is one of the current key's, so its own items are the device's: sorted
    // here, they cost what the day holds, not what the whole cache does.
    std::vector<VLMomentsDateItemPtr> items = summary->dateItems();
    VLMomentSlideshowController::sortItems(items);
    // The lookup above found no entry for this day, so emplace inserts and returns the new one.
    return sortedDays_.emplace(day, std::move(items)).first->second;
}

void VLMomentsPlayerController::forgetSortedDays() {
    sortedDays_.clear();
}

// Turns the selected paths into items, in the order they were selected. Paths that no longer
// resolve are dropped, so the result can be shorter than selectedIndexes.
std::vector<VLMomentsDateItemPtr> VLMomentsPlayerController::itemsForSelectedIndexes() {
    std::vector<VLMomentsDateItemPtr> out;
    // Iterates over a copy, so a change to selectedIndexes during the look-ups cannot invalidate
    // the loop.
    for (const auto& p : std::vector<pf::IndexPath>(selectedIndexes)) {
        auto item = itemForIndexPath(p);
        if (!item) continue;
        // The flag is set before the URL test, so an item without a URL is marked but not
        // returned.
        item->setSelected(true);
        if (momentsItemHasURL(item)) out.push_back(item);
    }
    return out;
}

// The type must match exactly: an incompatible VIDEO gives "timeline_homevideo_unsupported", while
// any type other than VIDEO and PHOTO, or none, gives no name.
std::optional<std::string> VLMomentsPlayerController::defaultImageNameForMomentsItem(const VLMomentsDateItemPtr& item) {
    if (!item) return std::nullopt;
    const std::string type = item->type().value_or("");
    const bool incompatible = itemIsIncompatible(item.get());
    if (type == "VIDEO") return incompatible ? "timeline_homevideo_unsupported" : "timeline_homevideo";
    if (type == "PHOTO") return incompatible ? "timeline_photo_unsupported" : "timeline_photo";
    return std::nullopt;
}

// ---- Selection

void VLMomentsPlayerController::selectedIndexesArrayAddIndexPath(const pf::IndexPath& p) {
    // Keeping paths unique is what lets selectedIndexes.size() serve as the number shown in the
    // counter label.
    if (!selectedIndexesArrayContainsIndexPath(p)) selectedIndexes.push_back(p);
}
// Removing a path that is not in the list changes nothing, so callers need not check first.
void VLMomentsPlayerController::selectedIndexesArrayRemoveIndexPath(const pf::IndexPath& p) {
    selectedIndexes.erase(std::remove(selectedIndexes.begin(), selectedIndexes.end(), p), selectedIndexes.end());
}
bool VLMomentsPlayerController::selectedIndexesArrayContainsIndexPath(const pf::IndexPath& p) const {
    return std::find(selectedIndexes.begin(), selectedIndexes.end(), p) != selectedIndexes.end();
}

// Can return null, and callers test for it: the selection state must be right even where there is
// no cell to mark.
std::shared_ptr<pf::CollectionViewCell> VLMomentsPlayerController::visibleCellAt(const pf::IndexPath& p) {
    return collectionView ? collectionView->cellForItemAtIndexPath(p) : nullptr;
}

bool VLMomentsPlayerController::shouldSelectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>&,
                                                            const pf::IndexPath& p) {
    return momentsItemHasURL(itemForIndexPath(p));
}

void VLMomentsPlayerController::didSelectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& cv,
                                                         const pf::IndexPath& p) {
    auto cell = visibleCellAt(p);
    // In edit mode a tap only extends the selection. The cell, the collection view and
    // selectedIndexes are three separate records of it and have to change together.
    if (cv->allowsMultipleSelection()) {
        if (cell) cell->setSelected(true);
        cv->selectItemAtIndexPath(p, false, pf::kCollectionViewScrollPositionNone);
        selectedIndexesArrayAddIndexPath(p);
        updateHintBarStateForSelectedItemsCount(selectedIndexes.size());
        return;
    }
    // The cell's rectangle is stored in the coordinates of this controller's view, not those of
    // the scrolling grid.
    if (cell) selectedCellRect = cell->contentView()->convertRectToView(cell->contentView()->bounds(), view().get());
    if (cell) cell->setSelected(false);
    // Outside edit mode a tap opens the item and leaves nothing selected, so the path is taken out
    // of the collection view and the list before the segue.
    cv->deselectItemAtIndexPath(p, false);
    selectedIndexesArrayRemoveIndexPath(p);
    updateHintBarStateForSelectedItemsCount(selectedIndexes.size());
    // The path travels in a sender object; its presence tells prepareMomentsSegue that one item
    // was tapped rather than a selection played.
    performMomentsSegue(kVLMomentsPlayDateItemsSegue, std::make_shared<VLMomentsIndexPathSender>(p));
}

void VLMomentsPlayerController::didDeselectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& cv,
                                                           const pf::IndexPath& p) {
    if (!cv->allowsMultipleSelection()) return;
    if (auto cell = visibleCellAt(p)) cell->setSelected(false);
    selectedIndexesArrayRemoveIndexPath(p);
    updateHintBarStateForSelectedItemsCount(selectedIndexes.size());
}

void VLMomentsPlayerController::selectAllItems() {
    unsigned long count = 0;
    const long sections = collectionView->numberOfSections();
    for (long s = 0; s < sections; ++s) {
        const long items = collectionView->numberOfItemsInSection(s);
        for (long i = 0; i < items; ++i) {
            const pf::IndexPath p = pf::IndexPath::indexPathForItem(i, s);
            // Selection from code has to repeat the URL test that shouldSelectItemAtIndexPath
            // makes for taps.
            if (!momentsItemHasURL(itemForIndexPath(p))) continue;
            collectionView->selectItemAtIndexPath(p, false, pf::kCollectionViewScrollPositionNone);
            if (auto cell = visibleCellAt(p)) cell->setSelected(true);
            selectedIndexesArrayAddIndexPath(p);
            ++count;
        }
    }
    // The count covers selectable items, including those already selected: with 3 of 10 chosen
    // beforehand it is still 10, and the list holds each path once.
    updateHintBarStateForSelectedItemsCount(count);
}

void VLMomentsPlayerController::deselectAllItems() {
    // discardEditModeAnimated can come here with no collection view, in which case there is
    // nothing to clear.
    if (!collectionView) return;
    const long sections = collectionView->numberOfSections();
    for (long s = 0; s < sections; ++s) {
        const long items = collectionView->numberOfItemsInSection(s);
        for (long i = 0; i < items; ++i) {
            const pf::IndexPath p = pf::IndexPath::indexPathForItem(i, s);
            selectedIndexesArrayRemoveIndexPath(p);
            if (auto cell = visibleCellAt(p)) cell->setSelected(false);
            collectionView->deselectItemAtIndexPath(p, false);
        }
    }
    // The loops reach only paths that exist now. This also drops paths whose section or item went
    // away in a reload.
    selectedIndexes.clear();
    updateHintBarStateForSelectedItemsCount(0);
}

// allSelected remembers the last press of this button, not the state of the grid. editButtonAction
// resets it, so the first press in a new edit session selects.
void VLMomentsPlayerController::selectDeselectAll() {
    if (allSelected) {
        deselectAllItems();
        allSelected = false;
    } else {
        selectAllItems();
        allSelected = true;
    }
}

void VLMomentsPlayerController::attachLongPress(const std::shared_ptr<pf::CollectionViewCell>& cell) {
    // Earlier recognizers come off first, so calling this again for the same cell does not make
    // one press fire several times. The loop uses a copy because removal alters the cell's own
    // list.
    for (const auto& r : std::vector<std::shared_ptr<pf::GestureRecognizer>>(cell->gestureRecognizers()))
        cell->removeGestureRecognizer(r);
    std::weak_ptr<VLMomentsPlayerController> weak = strongSelf();
    cell->addGestureRecognizer(pf::LongPressGestureRecognizer::create([weak](pf::GestureRecognizer& r) {
        if (auto me = weak.lock()) me->longPress(r);
    }));
}

void VLMomentsPlayerController::longPress(pf::GestureRecognizer& recognizer) {
    // A recognizer reports several states during one press; acting on Began alone handles it once.
    // In edit mode, taps already do the selecting.
    if (recognizer.state() != pf::GestureRecognizer::State::Began || isInSelectionMode()) return;
    // Must come before the item is added: it disables the action buttons, and the counter update
    // at the end enables them again for one item.
    editButtonAction();
    auto cell = std::dynamic_pointer_cast<pf::CollectionViewCell>(recognizer.view());
    if (!cell) return;
    auto p = collectionView->indexPathForCell(cell);
    // If the pressed item has no URL, edit mode stays on with an empty selection.
    if (!p || !momentsItemHasURL(itemForIndexPath(*p))) return;
    selectedIndexesArrayAddIndexPath(*p);
    cell->setSelected(true);
    collectionView->selectItemAtIndexPath(*p, false, pf::kCollectionViewScrollPositionNone);
    updateHintBarStateForSelectedItemsCount(selectedIndexes.size());
}

// ---- Edit overlay

void VLMomentsPlayerController::animateLayout(bool animated) {
    // Callers set editOverlayDistanceToTop first and this moves the overlay there: 0 shows it,
    // kVLMomentsEditOverlayHidden parks it above the edge. Only y changes, so a resized width is
    // kept.
    auto apply = [this] {
        if (editOverlay) {
            pf::Rect f = editOverlay->frame();
            f.origin.y = editOverlayDistanceToTop;
            editOverlay->setFrame(f);
        }
    };
    if (animated) {
        pf::View::animateWithDuration(kMomentsEditAnimation, apply);
    } else {
        apply();
    }
}

// The action buttons start disabled because nothing is selected yet;
// updateHintBarStateForSelectedItemsCount enables them with the first item.
void VLMomentsPlayerController::editButtonAction() {
    allSelected = false;
    editOverlayDistanceToTop = 0;
    collectionView->setAllowsMultipleSelection(true);
    setAllButtonsEnabled(false);
    animateLayout(true);
}

void VLMomentsPlayerController::cancelEditAction() {
    deselectAllItems();
    editOverlayDistanceToTop = kVLMomentsEditOverlayHidden;
    collectionView->setAllowsMultipleSelection(false);
    animateLayout(true);
}

// Leaves edit mode and empties the selection, so any action that needs the selected items must
// have read them by now. It copes with a missing collection view or overlay.
void VLMomentsPlayerController::discardEditModeAnimated(bool animated) {
    deselectAllItems();
    if (collectionView) collectionView->setAllowsMultipleSelection(false);
    editOverlayDistanceToTop = kVLMomentsEditOverlayHidden;
    animateLayout(animated);
}

// Keeps the label and buttons in step with the selection: 0 disables the four actions and hides
// the label, 1 enables them, and 2 or more enable all but Share.
void VLMomentsPlayerController::updateHintBarStateForSelectedItemsCount(unsigned long n) {
    if (!selectedItemsCounterLabel) return;
    selectedItemsCounterLabel->setText(pf::format("  %lu  ", n));
    selectedItemsCounterLabel->setHidden(false);
    if (n == 0) {
        setAllButtonsEnabled(false);
        selectedItemsCounterLabel->setHidden(true);
    } else if (n == 1) {
        setAllButtonsEnabled(true);
    } else {
        setAllButtonsEnabled(true);
        // Sharing handles exactly one item. This has to follow the call above, which would switch
        // the button on again.
        shareButton->setEnabled(false);
    }
}

// The select all button is not in this list, so it stays usable while nothing is selected.
void VLMomentsPlayerController::setAllButtonsEnabled(bool enabled) {
    for (const auto& b : {playButton, downloadButton, shareButton, deleteButton})
        if (b) b->setEnabled(enabled);
}

// ---- Actions on the selection

void VLMomentsPlayerController::playSelectedItemsAction(const pf::ObjectPtr&) {
    // The null sender makes prepareMomentsSegue take the current selection, which is why the segue
    // comes before edit mode is discarded.
    performMomentsSegue(kVLMomentsPlayDateItemsSegue, nullptr);
    discardEditModeAnimated(true);
}

// The current selection only: a stored `selected` flag outlives the selection it came from.
void VLMomentsPlayerController::downloadSelectedItemsAction(const pf::ObjectPtr&) {
    // The items are gathered into a separate list first, as discarding edit mode clears the paths
    // they come from.
    const auto items = itemsForSelectedIndexes();
    if (!items.empty()) downloadItems(items);
    discardEditModeAnimated(true);
}

void VLMomentsPlayerController::shareSelectedItemAction(const pf::ObjectPtr&) {
    // Asks the collection view for its own selection instead of using selectedIndexes; anything
    // other than exactly one path shares nothing.
    const auto selected = collectionView->indexPathsForSelectedItems();
    if (selected.size() == 1) {
        if (auto item = itemForIndexPath(selected.front())) shareItem(item->convertToDictionary());
    }
    discardEditModeAnimated(true);
}

void VLMomentsPlayerController::deleteSelectedItemsAction() {
    const auto items = itemsForSelectedIndexes();
    if (!items.empty()) deleteItems(items);
    discardEditModeAnimated(true);
}

void VLMomentsPlayerController::deleteItems(const std::vector<VLMomentsDateItemPtr>&) {
    // Read from the selection while it still exists. The alert is answered after the caller has
    // discarded edit mode, so itemsToDelete has to carry the items until then.
    itemsToDelete = itemsForSelectedIndexes();
    auto alert = pf::AlertView::create("", "Are you sure you want to delete the selected items?",
                                       std::static_pointer_cast<pf::AlertViewDelegate>(strongSelf()), "Cancel", {"OK"});
    // The tag is how clickedButtonAtIndex tells this alert from others that use the same delegate.
    alert->setTag(kVLMomentsDeleteAlertTag);
    alert->show();
}

void VLMomentsPlayerController::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView,
                                                     long buttonIndex) {
    if (!alertView || alertView->tag() != kVLMomentsDeleteAlertTag) return;
    // Index 0 is Cancel and 1 is OK.
    if (buttonIndex == 1) {
        prepareItemsForDeletion();
        auto data = VLDataManager::sharedInstance();
        // The items sit in the local playlists just for the performer's call and are taken out
        // right after it. itemsToDelete stays filled, since the later notifications are matched
        // against it.
        data->addLocalPlaylistsFromArray(std::vector<VLBaseItemPtr>(itemsToDelete.begin(), itemsToDelete.end()));
        momentsOperationPerformer->deleteSelectedItems(nullptr);
        data->removeAllLocalPlaylists();
        discardEditModeAnimated(true);
    } else if (buttonIndex == 0) {
        discardEditModeAnimated(true);
    }
}

void VLMomentsPlayerController::prepareItemsForDeletion() {
    // The flags go on before the reload so that the rebuilt cells can show them.
    // fileOperationsFailed takes them off again if the delete does not go through.
    for (const auto& item : itemsToDelete) item->setDeleting(true);
    reloadData();
}

void VLMomentsPlayerController::downloadItems(const std::vector<VLMomentsDateItemPtr>& items) {
    auto data = VLDataManager::sharedInstance();
    // Clears what an earlier action left behind, so that the playlists hold just this selection
    // when the download starts.
    data->removeAllLocalPlaylists();
    data->addLocalPlaylistsFromArray(std::vector<VLBaseItemPtr>(items.begin(), items.end()));
    momentsOperationPerformer->downloadSelectedItems(view());
    // Started after the download is requested, because a tick that finds no running download stops
    // the watcher.
    observeDownloads(nullptr);
}

void VLMomentsPlayerController::shareItem(const pf::Dictionary& item) {
    VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    openDocument(item);
}

void VLMomentsPlayerController::openDocument(const pf::Dictionary& item) {
    VLDataManager::sharedInstance()->fetchAndCacheDocumentDictionary(item);
}

void VLMomentsPlayerController::momentDocumentAvailable(const pf::Notification& n) {
    const pf::Value path = n.userInfo()[kVLDocumentPathKey];
    if (!path.isString()) return;
    std::weak_ptr<VLMomentsPlayerController> weak = strongSelf();
    // The path is copied into the block, since the notification is a reference that need not
    // outlast this call.
    pf::DispatchQueue::main().async([weak, p = path.stringValue()] {
        if (auto me = weak.lock()) me->showDocumentViewerWithURL(p);
    });
}

// The document viewer belongs to the search result player's screens; the anchor is kept for it.
void VLMomentsPlayerController::showDocumentViewerWithURL(const std::string& path) {
    (void)path;
}

// ---- Download watcher

void VLMomentsPlayerController::startDownloadWatcherIfNeeded() {
    if (downloadWatcherTimer && downloadWatcherTimer->isValid()) return;
    // Downloads may have ended while no watcher ran. If none is running now, any downloading flags
    // still stored for this device are stale and are cleared; otherwise watching resumes.
    if (!VLMomentsNeighboursCurrent()->runningDownloads().empty()) {
        observeDownloads(nullptr);
    } else if (momentsProxy) {
        VLMomentsPersistencer::removeAllDownloadingFlagsForDevice(cacheKey());
    }
}

void VLMomentsPlayerController::observeDownloads(const pf::ObjectPtr&) {
    // downloadItems calls this directly, so the check is repeated here to keep a second timer from
    // running beside the first.
    if (downloadWatcherTimer && downloadWatcherTimer->isValid()) return;
    ++watcherStarts;
    // The controller holds the timer and the timer holds this block; a strong pointer here would
    // close a cycle and keep both alive.
    std::weak_ptr<VLMomentsPlayerController> weak = strongSelf();
    downloadWatcherTimer = pf::Timer::scheduledTimer(kVLMomentsDownloadWatcherInterval, true, [weak](pf::Timer&) {
        auto me = weak.lock();
        if (!me) return;
        const auto downloads = VLMomentsNeighboursCurrent()->runningDownloads();
        // The last tick: with nothing left to follow, it stops the timer, clears the stored flags
        // and reloads. The invalidated timer then lets observeDownloads schedule a new one.
        if (downloads.empty()) {
            me->updateUIProgressDownlaodingURL(0, std::nullopt);
            me->downloadWatcherTimer->invalidate();
            if (me->momentsProxy) VLMomentsPersistencer::removeAllDownloadingFlagsForDevice(me->cacheKey());
            me->reloadData();
            return;
        }
        me->lastDownloadsCount = static_cast<long>(downloads.size());
        auto delegate = VLAppDelegateProvider::current();
        auto context = delegate ? delegate->managedObjectContext() : nullptr;
        for (const auto& d : downloads) {
            // A download whose URL has no item under the current device key is skipped; it still
            // counts in lastDownloadsCount.
            if (auto item = VLMomentsPersistencer::dateItemWithUrl(d.url, me->cacheKey(), context))
                item->setProgress(d.progress);
        }
    });
}

void VLMomentsPlayerController::updateUIProgressDownlaodingURL(double, const std::optional<std::string>&) {
    // The cells follow their item's progress themselves; a reload after the last download clears the bars.
}

// ---- After a delete

namespace {

// A batch entry is either a dictionary, identified by its URL, or an item object, identified by
// its unique identifier. Code that matches the result must therefore compare against both.
std::optional<std::string> momentsBatchEntryIdentifier(const pf::Value& entry) {
    if (entry.isDictionary()) {
        const pf::Value url = (*entry.dictionary())["url"];
        if (url.isString() && !url.stringValue().empty()) return url.stringValue();
        return std::nullopt;
    }
    if (auto item = std::dynamic_pointer_cast<VLBaseItem>(entry.object())) return item->uniqueIdentifier();
    return std::nullopt;
}

}  // namespace

void VLMomentsPlayerController::fileOperationsFinished(const pf::Notification& n) {
    if (!isViewLoaded()) return;
    auto batch = std::dynamic_pointer_cast<VLBatchOperation>(n.userInfo()[kVLFileOperationBatchOperationKey].object());
    if (!batch) return;
    // Only what the device reports deleted leaves the cache: with failures among
    // the entries the device's answer does not say which, so nothing leaves and
    // the refetch shows what it holds.
    const long failed = batch->failedOperations().integerValue();
    const bool allDeleted = failed == 0;
    std::vector<std::string> identifiers;
    for (const auto& entry : batch->items()) {
        if (auto id = momentsBatchEntryIdentifier(entry)) identifiers.push_back(*id);
    }
    VLDataManager::sharedInstance()->removeBatchOperation(batch);
    std::weak_ptr<VLMomentsPlayerController> weak = strongSelf();
    if (!allDeleted) {
        // One failure among five entries sends the whole batch down this path: items are unmarked
        // and stay in the cache, including those that may be gone from the device.
        fileOperationsFailed(n);
        return;
    }
    for (const auto& id : identifiers) {
        // Each identifier gets its own block after the same delay. It is captured by value because
        // the list is gone by then.
        pf::DispatchQueue::main().after(kVLMomentsDeleteUpdateDelay, [weak, id] {
            if (auto me = weak.lock()) me->updateContentAfterDeleteForIdentifier(id);
        });
    }
}

// Also called by fileOperationsFinished for partly failed batches. Matching items lose their
// deleting flag and leave itemsToDelete, while others keep waiting: with A, B and C pending and a
// batch of A and B, C remains.
void VLMomentsPlayerController::fileOperationsFailed(const pf::Notification& n) {
    auto batch = std::dynamic_pointer_cast<VLBatchOperation>(n.userInfo()[kVLFileOperationBatchOperationKey].object());
    // With nothing pending here, the batch has no items of this screen to restore.
    if (!batch || itemsToDelete.empty()) return;
    std::vector<std::string> identifiers;
    for (const auto& entry : batch->items())
        if (auto id = momentsBatchEntryIdentifier(entry)) identifiers.push_back(*id);
    std::vector<VLMomentsDateItemPtr> kept;
    for (const auto& item : itemsToDelete) {
        const bool inBatch = std::any_of(identifiers.begin(), identifiers.end(), [&](const std::string& id) {
            return id == item->uniqueIdentifier() || (item->url() && id == *item->url());
        });
        if (inBatch) {
            item->setDeleting(false);
        } else {
            kept.push_back(item);
        }
    }
    itemsToDelete = kept;
    // Saves the cleared deleting flags before the grid is reloaded and the data fetched again.
    if (auto delegate = VLAppDelegateProvider::current()) delegate->saveContext();
    reloadData();
    if (answersRefetchDataAfterDelete()) refetchDataAfterDelete();
}

// Removes one deleted item from the cache, and its day too once that is empty. An identifier that
// matches nothing pending causes no save and no refetch.
void VLMomentsPlayerController::updateContentAfterDeleteForIdentifier(const std::string& identifier) {
    auto delegate = VLAppDelegateProvider::current();
    auto context = delegate ? delegate->managedObjectContext() : nullptr;
    VLMomentsDateSummaryPtr day;
    bool removed = false;
    std::vector<VLMomentsDateItemPtr> kept;
    for (const auto& item : itemsToDelete) {
        const bool match = item->uniqueIdentifier() == identifier || (item->url() && *item->url() == identifier);
        if (!match) {
            kept.push_back(item);
            continue;
        }
        if (auto parent = item->dateParent()) {
            // The day's count is kept by hand, so it is lowered while the item can still name its
            // parent. A day with one item drops to 0 and is removed below.
            parent->setItemsCount(parent->itemsCount() - 1);
            day = parent;
        }
        if (context) context->deleteObject(item);
        removed = true;
    }
    itemsToDelete = kept;
    // The sorted lists may still hold the deleted item, so they are dropped before anything looks
    // up a path again.
    if (removed) forgetSortedDays();
    if (day && day->itemsCount() <= 0 && context) {
        // The day leaves the section list before its object is deleted, so no section refers to a
        // deleted day.
        managedObjectDates.erase(std::remove(managedObjectDates.begin(), managedObjectDates.end(), day),
                                 managedObjectDates.end());
        context->deleteObject(day);
    }
    if (removed && delegate) delegate->saveContext();
    if (removed && answersRefetchDataAfterDelete()) refetchDataAfterDelete();
}

// ---- Segues

std::shared_ptr<pf::ViewController> VLMomentsPlayerController::destinationForSegue(const std::string& identifier) {
    if (identifier == kVLMomentsPlayDateItemsSegue) return std::make_shared<VLMomentSlideshowController>();
    return nullptr;
}

// An identifier without a destination does nothing. The destination is filled before it is shown,
// so it has its data when its view loads.
void VLMomentsPlayerController::performMomentsSegue(const std::string& identifier, const pf::ObjectPtr& sender) {
    auto dest = destinationForSegue(identifier);
    if (!dest) return;
    prepareMomentsSegue(identifier, dest, sender);
    // The details segue is pushed when there is a navigation controller; without one, it is
    // presented like the others.
    if (identifier == kVLMomentDetailsSegue && navigationController()) {
        navigationController()->pushViewController(dest, true);
    } else {
        presentViewController(dest, true);
    }
}

void VLMomentsPlayerController::prepareMomentsSegue(const std::string& identifier,
                                                    const std::shared_ptr<pf::ViewController>& dest,
                                                    const pf::ObjectPtr& sender) {
    if (identifier != kVLMomentsPlayDateItemsSegue) return;
    auto slideshow = std::dynamic_pointer_cast<VLMomentSlideshowController>(dest);
    if (!slideshow) return;
    slideshow->momentsProxy = momentsProxy;
    if (auto path = std::dynamic_pointer_cast<VLMomentsIndexPathSender>(sender)) {
        // Must come before dateSummary is read below, because with day sections this look-up sets
        // it to the tapped item's day.
        slideshow->tappedItem = itemForIndexPath(path->path);
        if (dateSummary) {
            slideshow->currentDate = dateSummary;
        } else if (path->path.section >= 0 && path->path.section < static_cast<long>(managedObjectDates.size())) {
            slideshow->currentDate = managedObjectDates[static_cast<std::size_t>(path->path.section)];
        }
        return;
    }
    auto items = itemsForSelectedIndexes();
    const bool anyVideo = std::any_of(items.begin(), items.end(),
                                      [](const VLMomentsDateItemPtr& i) { return i->type().value_or("") == "VIDEO"; });
    // The slideshow needs at least two items and no video: three photos enable it, two photos with
    // one video do not, and neither does a single photo.
    if (!anyVideo && items.size() >= 2) {
        slideshow->slideshowAvailable = true;
        slideshow->slideshowEnabled = true;
    }
    // Selected items arrive in the order they were tapped. Sorting first makes tappedItem the
    // first in display order rather than the first touched.
    VLMomentSlideshowController::sortItems(items);
    slideshow->managedObjectItems = items;
    if (!items.empty()) slideshow->tappedItem = items.front();
}

// ---- Headers and images

std::optional<pf::Size> VLMomentsPlayerController::referenceSizeForHeaderInSection(
    const std::shared_ptr<pf::CollectionView>& cv, const std::shared_ptr<pf::CollectionViewLayout>&, long section) {
    double height = static_cast<double>(defaultHeaderHeight);
    // Makes room for the filters hint bar above the first section only. What counts is that a
    // filter string is set, not what it contains.
    if (section == 0 && momentsProxy && momentsProxy->filtersString) height += kVLMomentsFiltersHintBarHeight;
    return pf::Size{cv->frame().size.width, height};
}

// Hands the image back untouched, so pictures keep their downloaded size while this controller is
// the manager's delegate.
pf::ImagePtr VLMomentsPlayerController::transformDownloadedImage(const std::shared_ptr<IMXWebImageManager>&,
                                                                 const pf::ImagePtr& image, const pf::URLPtr&) {
    return image;
}

void VLMomentsPlayerController::reloadData() {
    // Cleared first, so the cells asked for by the reload are built from newly sorted days. Before
    // the view is loaded, this is the only effect.
    forgetSortedDays();
    if (collectionView) collectionView->reloadData();
}
