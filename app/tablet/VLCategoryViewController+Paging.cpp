// The category screen's paging: the prefetch handler's answers, first, next
// and previous pages, the completion handler, refresh and pull to refresh,
// the stored pages, back navigation and automatic navigation.

#include <functional>
#include <map>

#include "app/actionbar/VLActionBarController.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFetchKeys.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/OperationQueue.h"
#include "app/tablet/VLCategoryViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLTabletNeighbours.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLActivityView.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"

namespace {

/// The queued name-entry alert a refresh discards.
constexpr long kCategoryNameEntryAlertTag = 1015;
// Scheduling and cancelling the wait must use this same name, object and empty argument, or the
// timer would not be found when stopWaitingForRename cancels it.
constexpr char kCategoryRenameWaitSelector[] = "renameWaitEnded";

std::vector<pf::ObjectPtr> categoryItemObjects(const pf::Value& list) {
    std::vector<pf::ObjectPtr> out;
    // With no download queued none of the items has one to follow; one the
    // call restores reaches them through the resumed-download notice.
    const auto& queue = VLNetManager::sharedInstance()->itemQueue;
    if (!queue || queue->operationCount() == 0) return out;
    if (const pf::Array* items = list.array()) {
        out.reserve(items->size());
        for (const auto& v : *items) {
            if (auto object = v.object()) out.push_back(object);
        }
    }
    return out;
}

// While this holds, the refresh paths below keep the local playlist and the action bar's state,
// and fetchFirstPage does not purge stored pages.
bool categoryIsMoveOrCopy(const VLFileOperationProxy& proxy) {
    return proxy.isMoveOrCopyFileOperation();
}

/// The item kinds a saved navigation step may name: the stored text picks
/// from these only, never a class by name.
using CategoryItemMaker = std::function<std::shared_ptr<VLBaseItem>(const pf::Dictionary&)>;
// A new item kind needs a row here before a saved step can reopen it. attemptToAutoNavigate ends
// the walk at a name it does not find.
const std::map<std::string, CategoryItemMaker>& categoryNavigationItemKinds() {
    static const std::map<std::string, CategoryItemMaker> kinds = {
        {"VLBaseItem", [](const pf::Dictionary& d) { return VLBaseItem::itemWithDictionary(d); }},
        {"VLFolderItem", [](const pf::Dictionary& d) { return VLFolderItem::itemWithDictionary(d); }},
        {"VLMusicArtistItem", [](const pf::Dictionary& d) { return VLMusicArtistItem::itemWithDictionary(d); }},
        {"VLMusicAlbumItem", [](const pf::Dictionary& d) { return VLMusicAlbumItem::itemWithDictionary(d); }},
        {"VLMusicGenreItem", [](const pf::Dictionary& d) { return VLMusicGenreItem::itemWithDictionary(d); }},
        {"VLMusicPlaylistItem", [](const pf::Dictionary& d) { return VLMusicPlaylistItem::itemWithDictionary(d); }},
        {"VLMediaCategoryItem", [](const pf::Dictionary& d) { return VLMediaCategoryItem::itemWithDictionary(d); }},
    };
    return kinds;
}

}  // namespace

// ---- The prefetch handler's questions

long VLCategoryViewController::pageSize() {
    // Read again before each request through setupFetchContentHandlerForFetch, so switching
    // prefetch on or off changes the size from the next request on.
    return prefetchHandler_->isPrefetchEnabled() ? kPrefetchPageSize : kPageSize;
}

// More than a question: each call also renews the flag that blocks fetching the next page.
bool VLCategoryViewController::nextPageAvailable() {
    const bool available = fetchContentHandler_->isNextPageAvailable();
    disableNextPageFecth_ = !available;
    return available;
}

// Renews the matching flag for the previous page in the same way.
bool VLCategoryViewController::previousPageAvailable() {
    const bool available = fetchContentHandler_->isPreviousPageAvailable();
    disablePreviousPageFetch_ = !available;
    return available;
}

bool VLCategoryViewController::allItemsFetched() {
    // An empty listing with a total of 0 counts as completely fetched.
    return dataHelper_.allCount() == numberOfFetchedItems();
}

long VLCategoryViewController::numberOfFetchedItems() {
    return dataHelper_.totalNumberOfDataSourceItems();
}

bool VLCategoryViewController::reachedTopOfView() {
    // A table with a top inset does not count as being at the top, whatever its offset. The
    // completion handlers set the insets back to zero.
    return tableView_ && tableView_->contentOffset().y < kEdgeTolerance && tableView_->contentInset().top == 0;
}

bool VLCategoryViewController::reachedBottomOfView() {
    if (!tableView_) return false;
    // The offset is that of the visible area's upper edge. With content 2000 high in a frame of
    // 600, the bottom is reached from 1400 less the tolerance. Content shorter than the frame
    // gives a negative limit, so an unscrolled short list is at its bottom too.
    return tableView_->contentOffset().y >=
           tableView_->contentSize().height - tableView_->frame().size.height - kEdgeTolerance;
}

double VLCategoryViewController::positionInPage() {
    // Guards the division for an empty table. The result is the upper edge's share of the content:
    // offset 500 of 2000 gives 0.25, and a list in a 600-high frame scrolled to its end gives 0.7,
    // not 1.
    if (!tableView_ || tableView_->contentSize().height <= 0) return 0;
    return tableView_->contentOffset().y / tableView_->contentSize().height;
}

// ---- Fetches

void VLCategoryViewController::setupFetchContentHandlerForFetch() {
    // Each fetch in this file goes through here first. A changed search key, letter, order or
    // reference item has no effect on the content handler until this has run, so a new kind of
    // request must call it as well.
    auto& h = *fetchContentHandler_;
    h.setOrderMode(displayProxy_->contentOrderMode());
    h.setOrderCriteria(displayProxy_->contentOrderCriteria());
    h.setContentType(displayProxy_->contentType());
    h.setFileringContentType(displayProxy_->filteringContentType());
    h.setSearchKey(searchKeyword_);
    h.setFetchLetter(lastSelectedIndexCharacter_);
    h.setPageSize(static_cast<unsigned long>(pageSize()));
    h.setReferenceItem(referenceItem_);
    h.setPrefetchEnabled(prefetchHandler_->isPrefetchEnabled());
}

bool VLCategoryViewController::fetchFirstPage() {
    isTheFirstPageFetch_ = true;
    // Stored pages are considered for purging only if the listing is empty. A refresh over visible
    // rows leaves them alone here.
    if (dataHelper_.totalNumberOfDataSourceItems() == 0 && !categoryIsMoveOrCopy(*fileOperationProxy_)) {
        clearPersistentDataIfNecessary();
    }
    showSpinner();
    // The older request is cancelled before the state is reset, so its answer does not get mixed
    // into the new listing.
    cancelRequests();
    resetScrollStateFlags();
    prefetchHandler_->resetStatePrefetchFlags();
    dataHelper_.returnToDefaults();
    updateTitle();
    // Starting values for a new listing: forward paging is open and backward paging closed until
    // nextPageAvailable and previousPageAvailable ask the content handler.
    disableNextPageFecth_ = false;
    disablePreviousPageFetch_ = true;
    prefetchHandler_->setFirstPageInPrefetch(true);
    actionBarProxy_->updateActionBarState();
    // Has to come before the request, because handleCompletion drops answers for a screen that is
    // not visible.
    setIsVisible(true);
    setupFetchContentHandlerForFetch();
    if (avoidFtechItemsIfRenameInProgress()) {
        // No request while the folder is renamed; wait (bounded) for the
        // rename to report rather than leave the spinner up for good.
        if (!waitingForRename_) {
            // Repeated calls during the wait reuse the one observer and timer already set up.
            waitingForRename_ = true;
            pf::NotificationCenter::defaultCenter()->addObserver(
                strongSelf(), &VLCategoryViewController::renameFinished, kVLRenameFileOrFolderFinishedNotification);
            std::weak_ptr<VLCategoryViewController> weak = strongSelf();
            pf::RunLoop::main().after(kRenameWaitSeconds, this, kCategoryRenameWaitSelector, pf::Value(), [weak] {
                auto screen = weak.lock();
                if (!screen || !screen->waitingForRename_) return;
                screen->stopWaitingForRename();
                screen->hideSpinner();
                // The timeout does not fetch by itself; it leaves the loading to the next
                // appearance of the screen.
                screen->datasourceShouldRefresh_ = true;
            });
        }
        // True here means the fetch is being taken care of, not that a request was sent.
        return true;
    }
    return fetchContentHandler_->fetchFirstPageWithCompletionBlock(completionBlock());
}

// The rename notice and the timeout both end the wait here. Flag, observer and timer go together,
// so whichever comes first disarms the other.
void VLCategoryViewController::stopWaitingForRename() {
    waitingForRename_ = false;
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLRenameFileOrFolderFinishedNotification);
    pf::RunLoop::main().cancelPreviousPerformRequests(this, kCategoryRenameWaitSelector, pf::Value());
}

void VLCategoryViewController::renameFinished(const pf::Notification&) {
    // A notice that arrives after the timeout finds the flag down and changes nothing.
    if (!waitingForRename_) return;
    stopWaitingForRename();
    // The notice does not say that this screen's folder is free, so the check is made again. If it
    // is still being renamed, or the screen is hidden, loading waits until the screen next
    // appears.
    if (!avoidFtechItemsIfRenameInProgress() && isVisible_) {
        fetchFirstPage();
    } else {
        hideSpinner();
        datasourceShouldRefresh_ = true;
    }
}

// True only if the rename belongs to the main screen last used and its item has the same URL as
// this screen's reference item. Any missing piece of information gives false, so that loading is
// not held back without a definite match.
bool VLCategoryViewController::avoidFtechItemsIfRenameInProgress() const {
    auto device = VLPelloranConnectionManager::sharedInstance()->storedCurrentDevice();
    if (!device) return false;
    // A negative value means that no screen has a rename under way.
    if (device->renameInProgressScreen < 0 ||
        device->renameInProgressScreen != device->retreiveLastAccsessedMainScreenType()) {
        return false;
    }
    if (!device->renameInProgressItem) return false;
    if (!referenceItem_) return false;
    const auto url = referenceItem_->url();
    if (!url || url->empty()) return false;
    const pf::Value* entry = device->renameInProgressItem->find("url");
    // The URLs must be equal as a whole: renaming "/music/a" does not hold back a screen that
    // shows "/music/a/b".
    return entry && entry->isString() && *entry->string() == *url;
}

bool VLCategoryViewController::getNextPage() {
    setupFetchContentHandlerForFetch();
    // The result tells whether a page was asked for; saving an edited list relies on it to give up
    // instead of waiting for an answer.
    return fetchContentHandler_->getNextPageWithCompletionBlock(completionBlock());
}

bool VLCategoryViewController::getPreviousPage() {
    // Listings without a table index are not paged backwards, and no request is made for them.
    if (!isTableIndexEnabled()) return false;
    setupFetchContentHandlerForFetch();
    return fetchContentHandler_->getPreviousPageWithCompletionBlock(completionBlock());
}

bool VLCategoryViewController::prefetchPreviousPage() {
    // Nothing is left to prefetch once the number of loaded items equals the total.
    if (dataHelper_.totalNumberOfDataSourceItems() == dataHelper_.allCount()) return false;
    if (!isTableIndexEnabledTakingPageSizeIntoAccount(true)) return false;
    setupFetchContentHandlerForFetch();
    // No completion block is passed, unlike in getPreviousPage, so this call does not itself
    // update the listing.
    return fetchContentHandler_->prefetchPreviousPage();
}

VLContentFetchCompletionBlock VLCategoryViewController::completionBlock() {
    // Weak: the content handler keeps the block, and the screen owns the
    // handler, so a strong capture would keep a popped screen alive.
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    // The single page is ignored: handleCompletion replaces the listing with the full list of
    // items fetched so far.
    return [weak](const pf::Value&, const pf::Value& allItems, const pf::Value& sections, unsigned long total,
                  const pf::ErrorPtr& error) {
        if (auto screen = weak.lock()) screen->handleCompletion(allItems, sections, static_cast<long>(total), error);
    };
}

void VLCategoryViewController::handleCompletion(const pf::Value& allItems, const pf::Value& sections, long total,
                                                const pf::ErrorPtr& error) {
    // Answers for a hidden screen are dropped whole, errors included, and leave its state
    // untouched.
    if (!isVisible_) return;
    if (error) {
        // On failure the listing is kept and the spinner stays over it. The overlay's tag limits
        // the alert to one until a fetch succeeds.
        showSpinner();
        prefetchHandler_->resetStatePrefetchFlags();
        if (activityOverlay_ && activityOverlay_->tag() == 0) {
            showAlertForError(error);
            activityOverlay_->setTag(1);
        }
        return;
    }
    // Must run before the new values are stored, because it empties data source, sections and
    // total.
    setupAtSuccessfulFetch();
    if (activityOverlay_) activityOverlay_->setTag(0);
    dataHelper_.setDataSource(allItems);
    dataHelper_.setSections(sections);
    dataHelper_.setAllCount(total);
    auto net = VLNetManager::sharedInstance();
    net->updateProgressDelegateWithItems(categoryItemObjects(allItems));
    if (const pf::Array* items = allItems.array()) net->setTemporaryDownloadedItemURLSForItems(*items);
    if (tableView_) tableView_->setContentInset({});
    // Replaces the value set in setupAtSuccessfulFetch, which looked at the table index alone.
    // Some content types show sections without an index.
    dataHelper_.setIsSectionEnabled(isTableIndexEnabled() || isAggregateItemsAvailableForContentAndSearch(
                                                                 displayProxy_->contentType(), isDuringSearch()));
    handleDataAfterSucessfulFetch();
    // The jump needs the new rows, so it follows the reload in handleDataAfterSucessfulFetch.
    if (fetchContentHandler_->fetchLetter() && shouldLetterJump_) jumpToLetterForData(sections);
    // With an index letter chosen, the position belongs to that letter and the list must not go
    // back to the top.
    if (!lastSelectedIndexCharacter_) scrollToTopIfNeeded();
}

// Clears the way for a new listing; the caller stores the items afterwards. The two page questions
// also renew the flags that block further paging.
void VLCategoryViewController::setupAtSuccessfulFetch() {
    if (headerRefreshView_) headerRefreshView_->setHidden(!previousPageAvailable());
    if (footerRefreshView_) footerRefreshView_->setHidden(!nextPageAvailable());
    hideSpinner();
    // Keeps the offset changes of the coming reload from being taken for scrolling by the user.
    // handleDataAfterSucessfulFetch lowers it again.
    shouldSkipScrollBasedActions_ = true;
    dataHelper_.setDataSource(pf::Value());
    dataHelper_.setSections(pf::Value());
    dataHelper_.setAllCount(0);
    dataHelper_.setIsSectionEnabled(isTableIndexEnabled());
    // Only hands a block to the main run loop; the block finds out for itself whether a walk is
    // under way.
    attemptToAutoNavigate();
}

// Second half of a successful fetch, to be called once the new listing is stored: it reloads the
// table, settles the scroll position and then brings action bar, prefetching and index up to date.
void VLCategoryViewController::handleDataAfterSucessfulFetch() {
    // The selection is cleared only in the action bar's state 0. In other states, or during a move
    // or copy, a further page must not undo what the user has selected.
    if (!categoryIsMoveOrCopy(*fileOperationProxy_) && actionBarProxy_->actionBarState() == 0) {
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        markDataAsSelected(false);
    }
    shouldSkipScrollBasedActions_ = true;
    reloadData();
    VLNetManager::sharedInstance()->updateProgressDelegateWithItems(categoryItemObjects(dataHelper_.dataSource()));
    // Still under the raised skip flag, since moving the table to its position changes the offset
    // too.
    resolveScrollFocusingAfterPageFetch();
    shouldSkipScrollBasedActions_ = false;
    actionBarProxy_->updateActionBarState();
    // Decided after the reload and the scroll correction, so that it rests on the table's new
    // length and position.
    prefetchHandler_->determinePrefetchStateAfterPageObtained();
    updateIndexing();
}

// The completion runs after the screen has handled the answer, on errors too, and even if the
// screen is gone by then. If there is no page in the wanted direction, nothing is requested and
// the completion is not called.
void VLCategoryViewController::refreshDataSourceWithNextPage(bool next, std::function<void()> completion) {
    setupFetchContentHandlerForFetch();
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    VLContentFetchCompletionBlock block = [weak, completion](const pf::Value& page, const pf::Value& all,
                                                             const pf::Value& sections, unsigned long total,
                                                             const pf::ErrorPtr& error) {
        // The screen's own block is fetched only when the answer arrives, so the capture here can
        // stay weak.
        if (auto screen = weak.lock()) screen->completionBlock()(page, all, sections, total, error);
        if (completion) completion();
    };
    if (next) {
        if (fetchContentHandler_->isNextPageAvailable()) fetchContentHandler_->getNextPageWithCompletionBlock(block);
    } else if (fetchContentHandler_->isPreviousPageAvailable()) {
        fetchContentHandler_->getPreviousPageWithCompletionBlock(block);
    }
}

void VLCategoryViewController::cancelRequests() {
    if (fetchContentHandler_) fetchContentHandler_->cancelCurrentRequest();
}

void VLCategoryViewController::flushCache() {
    VLDataManager::sharedInstance()->flushPlaylistLocal();
}

// ---- Refresh

void VLCategoryViewController::refreshView() {
    // Search results kept from earlier are removed first, so the refresh does not show them again.
    if (isDuringSearch()) clearPersistentDataShowingActivity(true);
    removeOverlay(false);
    VLAlertManager::sharedManager()->discardAlertWithTag(kCategoryNameEntryAlertTag);
    cancelRequests();
    auto root = delegate();
    if (displayProxy_->contentType() != 13 && root) root->setSearchContentType(displayProxy_->contentType());
    updateIndexing();
    prepareScreenForDataChange();
    showSpinner();
    // A hidden screen is only marked; handleRefreshAtViewAppear does the loading when it is shown.
    if (isVisible_) {
        fetchFirstPage();
    } else {
        datasourceShouldRefresh_ = true;
    }
}

// Takes the screen back to an empty starting state without fetching. Callers follow it with a
// fetch or raise datasourceShouldRefresh_, otherwise the listing would stay empty.
void VLCategoryViewController::prepareScreenForDataChange() {
    cancelRequests();
    if (!categoryIsMoveOrCopy(*fileOperationProxy_)) {
        flushCache();
        actionBarProxy_->returnToDefault();
    }
    resetScrollStateFlags();
    prefetchHandler_->resetStatePrefetchFlags();
    referenceVisibleItem_.reset();
    // setupFetchContentHandlerForFetch passes this letter on, so an old one would make the next
    // listing start from it.
    lastSelectedIndexCharacter_.reset();
    // Scrolls while the old rows still exist; after the reset below there may be no row 0 to
    // scroll to.
    tableViewScrollIfPossibleAtRow(0, 0, pf::TableViewScrollPosition::Bottom, false);
    dataHelper_.returnToDefaults();
}

void VLCategoryViewController::handleRefreshAtViewAppear() {
    if (!datasourceShouldRefresh_) return;
    // Lowered before the fetch, so that a flag raised again by a rename wait is not lost.
    datasourceShouldRefresh_ = false;
    showSpinner();
    // Unlike prepareScreenForDataChange, this path keeps the chosen index letter and the
    // remembered visible item, so the user can return to the same place.
    if (!categoryIsMoveOrCopy(*fileOperationProxy_)) flushCache();
    refreshUIControlsState();
    resetScrollStateFlags();
    prefetchHandler_->resetStatePrefetchFlags();
    shouldSkipScrollBasedActions_ = true;
    fetchFirstPage();
}

void VLCategoryViewController::refreshUIControlsState() {
    updateLayoutSpecificLook();
    updateTitle();
    actionBarProxy_->refreshActionItems();
}

void VLCategoryViewController::handleDataRefreshWhenPossible() {
    if (isVisible_) {
        refreshView();
        return;
    }
    // A hidden screen is emptied now and loaded later. The purge flag makes that later first fetch
    // drop the stored pages as well, whatever the content type.
    prepareScreenForDataChange();
    datasourceShouldRefresh_ = true;
    dataPurgeRequired_ = true;
}

void VLCategoryViewController::handleDataReloadWhenPossible() {
    if (isVisible_) {
        reloadData();
    } else {
        dataSHouldReload_ = true;
    }
}

void VLCategoryViewController::setShouldReloadView() {
    shouldRefreshView_ = displayProxy_->contentType() == 8;
}

void VLCategoryViewController::reloadDisplayData() {
    VLNetManager::sharedInstance()->updateProgressDelegateWithItems(categoryItemObjects(dataHelper_.dataSource()));
    reloadData();
}

bool VLCategoryViewController::shouldRefreshScreenAtStyleDefaultsLoad() const {
    if (categoryIsMoveOrCopy(*fileOperationProxy_)) return false;
    // With a refresh already pending the listing will be loaded anyway, so a second one is not
    // asked for.
    return !datasourceShouldRefresh_;
}

void VLCategoryViewController::pullToRefresh() {
    // The control is closed at once, as progress is shown by the screen's own spinner.
    if (refreshControl_) refreshControl_->endRefreshing();
    lastSelectedIndexCharacter_.reset();
    // Outside the action bar's state 0 the pull reloads nothing, which leaves a selection in
    // progress alone.
    if (actionBarProxy_->actionBarState() != 0) return;
    // Pulling on an empty listing is the stronger refresh: it also wakes the ping and drops the
    // stored pages before starting over.
    if (dataHelper_.totalNumberOfDataSourceItems() == 0 && !categoryIsMoveOrCopy(*fileOperationProxy_)) {
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLNetManager::sharedInstance()->wakeUpPing();
        clearPersistentDataShowingActivity(true);
        refreshView();
        return;
    }
    VLAlertManager::sharedManager()->discardAlertWithTag(kCategoryNameEntryAlertTag);
    cancelRequests();
    auto root = delegate();
    if (displayProxy_->contentType() != 13 && root) root->setSearchContentType(displayProxy_->contentType());
    resetScrollStateFlags();
    updateIndexing();
    // For this type the stored pages go even if rows are shown; for others they survive a pull
    // over a filled listing.
    if (displayProxy_->contentType() == 12) clearPersistentDataShowingActivity(true);
    wasPullToRefreshPerformed_ = true;
    isTheFirstPageFetch_ = true;
    fetchFirstPage();
}

// ---- Stored pages

void VLCategoryViewController::clearPersistentDataShowingActivity(bool show) {
    if (show && isVisible_) showSpinner();
    prepareScreenForDataChange();
    // The listing was emptied just above, so the table is reloaded at once and does not keep rows
    // without data behind them.
    if (tableView_) tableView_->reloadData();
    fetchContentHandler_->removePersistentItemsSpecificForContentHandler();
    // Any purge asked for earlier is fulfilled by this.
    dataPurgeRequired_ = false;
}

// Two levels of clearing. The listed content types, or a purge asked for earlier, drop only the
// pages of this screen's own query. Otherwise the pages of all content handlers go, but only once
// the overall fetch count has reached its limit.
void VLCategoryViewController::clearPersistentDataIfNecessary() {
    const unsigned long type = displayProxy_->contentType();
    static constexpr unsigned long kAlwaysPurged[] = {7, 8, 12, 13, 14, 15, 30, 42};
    bool alwaysPurged = false;
    for (unsigned long t : kAlwaysPurged) alwaysPurged = alwaysPurged || t == type;
    if (dataPurgeRequired_ || alwaysPurged) {
        // The content handler must know the current query before it is told to remove that query's
        // pages.
        setupFetchContentHandlerForFetch();
        clearPersistentDataShowingActivity(false);
        return;
    }
    // The full clearing is left to a first-level screen that is neither modal nor in a popover, so
    // that deeper screens do not lose their stored pages while in use.
    if (contentTypeAppropriateForRemovingPersistentData(type) && firstInNavigation() && !isModal() &&
        !isDisplayedInPopover() && maximumOverallPersistentFetchCountReached()) {
        dataPurgeRequired_ = false;
        fetchContentHandler_->cancelCurrentRequest();
        // Counting starts again from 0, so the next full clearing comes only after the limit is
        // reached anew.
        storeOverallPersistentFetchCount(0);
        deleteAllContentHandlerItems();
    }
}

void VLCategoryViewController::prepareForPersistentDelete() {
    fetchContentHandler_->cancelCurrentRequest();
    if (auto app = VLAppDelegateProvider::current()) app->handleDeviceChangeEvent();
    dismissViewControllerAnimated(false);
    showSpinner();
    prepareScreenForDataChange();
    if (tableView_) tableView_->reloadData();
    // A screen opened from an item goes back instead of loading again; only a screen without a
    // reference item refills itself.
    if (referenceItem_) {
        returnToPreviousScreen();
        return;
    }
    if (isVisible_) {
        if (contentTypeAppropriateForRemovingPersistentData(displayProxy_->contentType())) {
            // One past the limit: the coming first page clears every stored page.
            storeOverallPersistentFetchCount(21);
        }
        // The listing has just been emptied, so this fetch reaches clearPersistentDataIfNecessary,
        // which sees the count of 21 as over the limit and sets it to 0 again.
        fetchFirstPage();
    } else {
        datasourceShouldRefresh_ = true;
    }
}

// ---- Navigation

void VLCategoryViewController::returnToPreviousScreen() {
    // Undoes the step that pushCategoryScreen recorded for a tap, so a later automatic walk does
    // not reopen the screen being left.
    if (auto device = VLPelloranConnectionManager::sharedInstance()->storedCurrentDevice()) {
        device->removeLastNavigationItemFromTheStack();
    }
    auto nav = navigationController();
    // The lowest screen cannot be popped. During a search, going back there means leaving the
    // search and loading the plain listing; otherwise nothing more happens.
    if (nav && nav->viewControllers().size() > 1) {
        nav->popViewControllerAnimated(false);
    } else if (isDuringSearch()) {
        // Must be reset before the fetch, which hands the keyword to the content handler.
        searchKeyword_.reset();
        prepareScreenForDataChange();
        fetchFirstPage();
    }
}

// Each screen performs one saved step and passes the walk on. With steps A and B and the index at
// 0, the first screen moves the index to 1 and opens A; that screen moves it to 2 and opens B,
// where no step is left and the walk ends.
void VLCategoryViewController::attemptToAutoNavigate() {
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    pf::RunLoop::main().perform([weak] {
        auto screen = weak.lock();
        if (!screen) return;
        auto device = VLPelloranConnectionManager::sharedInstance()->storedCurrentDevice();
        std::optional<pf::Dictionary> saved;
        if (device) saved = device->itemDictionaryAtIndex(static_cast<long>(device->navigationStackIndex));
        // After an advanced search the last saved step is used instead of the one at the index.
        // The flag is lowered, so this happens once.
        if (screen->backFromAdvancedSearch_) {
            screen->backFromAdvancedSearch_ = false;
            saved.reset();
            if (device) {
                const pf::Array all = device->retrieveAllNavigationItemsFromTheStack();
                if (!all.empty() && all.back().dictionary()) saved = *all.back().dictionary();
            }
        }
        // A saved step can only come from a device, so past this check the device pointer is set
        // and is used without another test.
        if (!saved || !screen->shouldAutoNavigate_) {
            screen->shouldAutoNavigate_ = false;
            return;
        }
        // The index moves on before the step is examined, so a step that cannot be opened is not
        // tried again.
        device->navigationStackIndex += 1;
        const pf::Value* kindName = saved->find(kVLNavigationItemsClassTypeKey);
        const auto& kinds = categoryNavigationItemKinds();
        auto kind = kinds.end();
        if (kindName && kindName->isString()) kind = kinds.find(*kindName->string());
        if (kind == kinds.end()) {
            // A kind the stored text may not name: the walk ends here.
            screen->shouldAutoNavigate_ = false;
            return;
        }
        auto text = [&](const char* key) -> std::optional<std::string> {
            const pf::Value* v = saved->find(key);
            if (v && v->isString()) return *v->string();
            return std::nullopt;
        };
        // Stands for a missing or non-numeric type. It equals no ordinary content type, so the
        // item is then built from the saved dictionary.
        long long savedType = -1;
        if (const pf::Value* t = saved->find("contentType"); t && t->isNumber()) savedType = t->integerValue();
        std::shared_ptr<VLBaseItem> item = VLBaseItem::findItemByTitle(text("title"), text("url"));
        // An item already known under this title and URL is reused only if its type matches too.
        // If type 7 was saved and the item found has type 12, a new one is made by the maker for
        // the saved kind.
        if (!item || static_cast<long long>(item->contentType()) != savedType) item = kind->second(*saved);
        if (!item) {
            screen->shouldAutoNavigate_ = false;
            return;
        }
        // shouldAutoNavigate_ is still set here on purpose: pushCategoryScreen reads it to hand
        // the walk to the next screen and to leave the saved steps unchanged.
        screen->handleItemSelection(item, std::nullopt, nullptr);
    });
}
