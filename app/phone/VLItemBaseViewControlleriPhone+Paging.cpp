// The item list's paging: fetch set-up, first and further pages, page
// arrival, reload with the edge spinners and the refresh paths.

#include <algorithm>
#include <cmath>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLFetchKeys.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/content/VLDataManager.h"
#include "app/foundation/VLAlertManager.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/netmanager/VLNetManager.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "platform/ui/Color.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/RefreshControl.h"

namespace {

// pageSize() picks one of these two sizes by the prefetch state, and the result is also the limit
// that prefetchPreviousPage() holds the total count against.
constexpr long kPageSizePrefetchOn = 210;
constexpr long kPageSizePrefetchOff = 18;
// The comparison in isTableIndexEnabled() is strict: a listing of 60 entries has no index, one of
// 61 has it.
constexpr long kIndexThreshold = 60;
constexpr long kFetchErrorAlertTag = 1015;
constexpr long kPagingSpinnerHeight = 30;

}  // namespace

// Copies the screen's present query into the fetch handler. The handler keeps its own values, so
// this has to run before a fetch and before a removal of stored items; otherwise it would work
// with an earlier search text, letter or page size.
void VLItemBaseViewControlleriPhone::setupFetchContentHandlerForFetch() {
    auto& handler = *fetchContentHandler_;
    handler.setOrderMode(displayProxy_->contentOrderMode());
    handler.setOrderCriteria(displayProxy_->contentOrderCriteria());
    handler.setContentType(displayProxy_->contentType());
    handler.setFileringContentType(displayProxy_->filteringContentType());
    handler.setSearchKey(searchText_);
    handler.setFetchLetter(lastSelectedIndexCharacter_);
    handler.setPageSize(static_cast<unsigned long>(pageSize()));
    handler.setReferenceItem(referenceItem_);
    handler.setPrefetchEnabled(prefetchHandler_->isPrefetchEnabled());
}

// First, next and previous page fetches share this block, and it does nothing but hand the result
// on to pageArrived().
VLContentFetchCompletionBlock VLItemBaseViewControlleriPhone::completionBlock() {
    // Weak: a popped screen must go away and stop reacting to its late pages.
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
    return [weak](const pf::Value& pageItems, const pf::Value& allItems, const pf::Value& sections, unsigned long total,
                  const pf::ErrorPtr& error) {
        if (auto screen = weak.lock()) screen->pageArrived(pageItems, allItems, sections, total, error);
    };
}

void VLItemBaseViewControlleriPhone::pageArrived(const pf::Value& pageItems, const pf::Value& allItems,
                                                 const pf::Value& sections, unsigned long total,
                                                 const pf::ErrorPtr& error) {
    // A result for a screen that is not visible is dropped whole, error included. fetchFirstPage()
    // and pullToRefresh() therefore set isVisible_ before they start the request.
    if (!isVisible_) return;
    if (error) {
        showSpinner();
        showPageErrorOnce(error);
        return;
    }
    showSuccessfulPage(pageItems, allItems, sections, total);
}

// The overlay's tag is the "already told" mark: 0 lets the alert through and 1 holds back the
// following ones, until showSuccessfulPage() sets it to 0 again. Without an overlay no alert is
// shown.
void VLItemBaseViewControlleriPhone::showPageErrorOnce(const pf::ErrorPtr& error) {
    if (activityOverlay_ && activityOverlay_->tag() == 0) {
        showAlertForError(error);
        activityOverlay_->setTag(1);
    }
}

// Returns the entries that the running save has not had yet and advances savingListingCount_ past
// them. With 40 taken and a full listing of 58, entries 40 to 57 are returned and the count
// becomes 58. If only the page is an array, it is taken whole and its size is added.
pf::Value VLItemBaseViewControlleriPhone::entriesNotTakenForSaving(const pf::Value& pageItems,
                                                                   const pf::Value& allItems) {
    pf::Array fresh;
    if (const pf::Array* all = allItems.array()) {
        for (std::size_t i = savingListingCount_; i < all->size(); ++i) fresh.push_back((*all)[i]);
        // The maximum keeps the count from going back when a listing arrives that is shorter than
        // what was already taken.
        savingListingCount_ = std::max(savingListingCount_, all->size());
    } else if (const pf::Array* page = pageItems.array()) {
        fresh = *page;
        savingListingCount_ += page->size();
    }
    return pf::Value(fresh);
}

// Turns the edited copy into the data source and begins the save with an empty value for the last
// fetched items.
void VLItemBaseViewControlleriPhone::startSavingTheEditedList() {
    isFetchingForSaving = true;
    // The loaded part of the listing is in the edited copy already.
    savingListingCount_ = static_cast<std::size_t>(std::max(0L, dataHelper().totalNumberOfDataSourceItems()));
    // The edited copy has to be handed over before the next line empties it.
    dataHelper().setDataSource(dataHelper().editableDataSource());
    dataHelper().setEditableDataSource(pf::Value());
    handleDataFetchForEditingPlaylistWithLastFetchedItems(pf::Value());
}

void VLItemBaseViewControlleriPhone::showPageKeepingTheEditableCopy(const pf::Value& pageItems,
                                                                    const pf::Value& allItems,
                                                                    const pf::Value& sections, unsigned long total) {
    // During editing just the new page is appended to the editable copy, so changes already made
    // there survive. The full listing still replaces the data source below.
    if (isEditing()) {
        if (const pf::Array* page = pageItems.array()) {
            const pf::Array* held = dataHelper().editableDataSource().array();
            pf::Array editable = held ? *held : pf::Array{};
            editable.insert(editable.end(), page->begin(), page->end());
            dataHelper().setEditableDataSource(pf::Value(editable));
        }
    }
    showSuccessfulPage(pageItems, allItems, sections, total);
}

void VLItemBaseViewControlleriPhone::attachDownloadProgressToItems(const pf::Value& items) {
    // With no download running a page costs nothing per item held.
    static const pf::Array none;
    const pf::Array* list = items.array();
    // A value that is not an array is passed on as an empty list.
    VLNetManager::sharedInstance()->updateProgressDelegateWithEntries(list ? *list : none);
}
// Replaces the shown listing with the full one that came with the page. The order matters:
// setupAtSuccessfulFetch() empties the helper, so the new values have to be stored after it and
// before handleDataAfterSucessfulFetch() reloads the table from them.
void VLItemBaseViewControlleriPhone::showSuccessfulPage(const pf::Value& pageItems, const pf::Value& allItems,
                                                        const pf::Value& sections, unsigned long total) {
    (void)pageItems;
    setupAtSuccessfulFetch();
    // Lets the next failed fetch show its alert again.
    if (activityOverlay_) activityOverlay_->setTag(0);
    dataHelper_.setDataSource(allItems);
    dataHelper_.setSections(sections);
    dataHelper_.setAllCount(static_cast<long>(total));
    // Running downloads report their progress to the items now shown.
    attachDownloadProgressToItems(allItems);
    if (tableView_) tableView_->setContentInset(pf::EdgeInsets{});
    // Decided only after setAllCount(), because isTableIndexEnabled() reads that count. A total of
    // 61 enables sections by itself; with 60 the content type and the search state decide.
    dataHelper_.setIsSectionEnabled(isTableIndexEnabled() || isAggregateItemsAvailableForContentAndSearch(
                                                                 displayProxy_->contentType(), isDuringSearch()));
    handleDataAfterSucessfulFetch();
    // A listing entered at an index letter keeps its position instead of going back to the top.
    if (!lastSelectedIndexCharacter_) scrollToTopIfNeeded();
}

// Only hides or reveals edge spinners that exist already; creating and removing them is left to
// reloadData().
void VLItemBaseViewControlleriPhone::setupAtSuccessfulFetch() {
    if (headerRefreshView_) headerRefreshView_->setHidden(!previousPageAvailable());
    if (footerRefreshView_) footerRefreshView_->setHidden(!nextPageAvailable());
    hideSpinner();
    // Stays set while the data is swapped, so that scroll callbacks do not act on a half-filled
    // helper. handleDataAfterSucessfulFetch() clears it.
    shouldSkipScrollBasedActions = true;
    dataHelper_.setDataSource(pf::Value());
    dataHelper_.setSections(pf::Value());
    dataHelper_.setAllCount(0);
    // The count was just set to 0, so this turns sections off until the caller has stored the new
    // total.
    dataHelper_.setIsSectionEnabled(isTableIndexEnabled());
    attemptToAutoNavigate();
}

void VLItemBaseViewControlleriPhone::handleDataAfterSucessfulFetch() {
    // The selection is dropped only when no move or copy is under way and the action bar is in
    // state 0; in other states a page arriving in the background must not undo what the user
    // marked.
    if (!fileOperationProxy_->isMoveOrCopyFileOperation() && actionBarProxy_ &&
        actionBarProxy_->actionBarState() == 0) {
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        markDataAsSelected(false);
    }
    // Reloading and refocusing can move the content offset. With the flag set,
    // scrollViewDidScroll() does not take that for scrolling by the user, and neither the
    // reference item nor the scroll direction changes.
    shouldSkipScrollBasedActions = true;
    reloadData();
    attachDownloadProgressToItems(dataHelper_.dataSource());
    resolveScrollFocusingAfterPageFetch();
    shouldSkipScrollBasedActions = false;
    if (actionBarProxy_) actionBarProxy_->updateActionBarState();
    prefetchHandler_->determinePrefetchStateAfterPageObtained();
    updateIndexing();
}

// Starts the listing over: whatever depends on the old entries is reset, then the handler is set
// up and asked for page one. The result comes back through pageArrived().
void VLItemBaseViewControlleriPhone::fetchFirstPage() {
    isTheFirstPageFetch = true;
    // Checked before returnToDefaults() below, which would make each list look empty. A list that
    // still has items skips the purge.
    if (dataHelper_.totalNumberOfDataSourceItems() == 0 && !fileOperationProxy_->isMoveOrCopyFileOperation())
        clearPersistentDataIfNecessary();
    showSpinner();
    cancelRequests();
    resetScrollStateFlags();
    prefetchHandler_->resetStatePrefetchFlags();
    dataHelper_.returnToDefaults();
    // These are tied to the entries just dropped, so they go together with them.
    unmarked_ = {};
    sectionPositions_.clear();
    sectionPositionsBefore_.clear();
    positionsListing_ = nullptr;
    updateTitle();
    const long orderMode = orderModeForSortingType(displayProxy_->sortingType());
    // Has to be in the proxy before setupFetchContentHandlerForFetch() copies the order mode into
    // the handler.
    displayProxy_->setContentOrderMode(orderMode);
    prefetchHandler_->setFirstPageInPrefetch(true);
    if (actionBarProxy_) actionBarProxy_->updateActionBarState();
    isVisible_ = true;
    displayProxy_->setContentOrderMode(orderMode);
    setupFetchContentHandlerForFetch();
    // When the listing is the one being renamed, the screen has been reset but no request goes
    // out.
    if (avoidFtechItemsIfRenameInProgress()) return;
    fetchContentHandler_->fetchFirstPageWithCompletionBlock(completionBlock());
}

// Answers true only if a rename is recorded for the main screen last accessed and the renamed
// item's URL equals that of the reference item, character for character. A negative screen number,
// a missing item or an empty URL lets the fetch go ahead.
bool VLItemBaseViewControlleriPhone::avoidFtechItemsIfRenameInProgress() {
    auto device = VLPelloranConnectionManager::sharedInstance()->storedCurrentDevice();
    if (!device || device->renameInProgressScreen < 0 ||
        device->renameInProgressScreen != device->retreiveLastAccsessedMainScreenType())
        return false;
    if (!device->renameInProgressItem || !referenceItem_) return false;
    const auto url = referenceItem_->url();
    if (!url || url->empty()) return false;
    const pf::Value* renamed = device->renameInProgressItem->find(kVLBaseItemUrl);
    if (!renamed || !renamed->string() || *renamed->string() != *url) return false;
    // The listing being renamed is not refetched; the spinner of the skipped fetch must not stay up.
    hideSpinner();
    return true;
}

// Empties the screen first and the stored items afterwards: prepareScreenForDataChange() cancels
// the running request, and the table is reloaded so that it no longer counts on rows the helper
// has given up.
void VLItemBaseViewControlleriPhone::clearPersistentDataShowingActivity(bool showing) {
    if (showing && isVisible_) showSpinner();
    prepareScreenForDataChange();
    if (tableView_) tableView_->reloadData();
    fetchContentHandler_->removePersistentItemsSpecificForContentHandler();
    dataPurgeRequired_ = false;
}

// Decides by content type. Types 7, 8, 12 and 13 are cleared each time; 14, 15, 34 and 42 too,
// except on a modal screen without forcePersistenceClearWhenModal. Other types are cleared when a
// purge was asked for, or else by the overall fetch count.
void VLItemBaseViewControlleriPhone::clearPersistentDataIfNecessary() {
    const unsigned long type = displayProxy_->contentType();
    auto clearOwn = [&] {
        // The removal works through the handler, so the handler is given the current content type
        // and search first.
        setupFetchContentHandlerForFetch();
        clearPersistentDataShowingActivity(false);
    };
    switch (type) {
        case 7:
        case 8:
        case 12:
        case 13:
            clearOwn();
            return;
        case 14:
        case 15:
        case 34:
        case 42:
            if (isModal() && !forcePersistenceClearWhenModal) return;
            clearOwn();
            return;
        default:
            break;
    }
    if (dataPurgeRequired_) {
        clearOwn();
        return;
    }
    // The platform's modal-in-pop-over flag is never set here, so only modal counts.
    if (contentTypeAppropriateForRemovingPersistentData(type) &&
        isFirstAndOnlyItemInNavigation(std::static_pointer_cast<pf::ViewController>(self())) && !isModal() &&
        maximumOverallPersistentFetchCountReached()) {
        // The request is stopped before the items go, and the counter restarts at 0 so that the
        // limit has to be reached anew before the next such removal.
        fetchContentHandler_->cancelCurrentRequest();
        storeOverallPersistentFetchCount(0);
        deleteAllContentHandlerItems();
        dataPurgeRequired_ = false;
    }
}

// False means that no request was made because paging is switched off, or it is the handler's own
// refusal.
bool VLItemBaseViewControlleriPhone::getNextPage() {
    if (!nextPageFetchingEnabled) return false;
    setupFetchContentHandlerForFetch();
    return fetchContentHandler_->getNextPageWithCompletionBlock(completionBlock());
}

bool VLItemBaseViewControlleriPhone::getPreviousPage() {
    // Earlier pages exist only for a listing entered at a letter of the index.
    if (!previousPageFetchingEnabled || !isTableIndexEnabled()) return false;
    setupFetchContentHandlerForFetch();
    return fetchContentHandler_->getPreviousPageWithCompletionBlock(completionBlock());
}

// Takes no completion block, so nothing reaches pageArrived() from this call. It stops early when
// all entries are loaded or the total fits in one page: with prefetch on, a total of 200 is
// refused and one of 300 goes on.
bool VLItemBaseViewControlleriPhone::prefetchPreviousPage() {
    if (dataHelper_.totalNumberOfDataSourceItems() == dataHelper_.allCount()) return false;
    if (!isTableIndexEnabledTakingPageSizeIntoAccount(true)) return false;
    setupFetchContentHandlerForFetch();
    return fetchContentHandler_->prefetchPreviousPage();
}

bool VLItemBaseViewControlleriPhone::nextPageAvailable() {
    return nextPageFetchingEnabled && fetchContentHandler_->isNextPageAvailable();
}

bool VLItemBaseViewControlleriPhone::previousPageAvailable() {
    return previousPageFetchingEnabled && fetchContentHandler_->isPreviousPageAvailable();
}

// Brings the index, edge spinners, table and title in line with the helper's present data; it
// fetches nothing itself unless shouldRefreshView is set.
void VLItemBaseViewControlleriPhone::reloadData() {
    // The group size comes first because the index calculation that follows uses it.
    dataHelper_.setNrOfItemsPerGroupUsedInIndexCache(rowCellCount());
    dataHelper_.recalculateIndexes();
    if (indexView_) indexView_->setHidden(!isTableIndexEnabled());
    if (tableView_) {
        // Creates a spinner on first need and reuses it afterwards. An unwanted one is also
        // released, which makes layoutPullView() pass over it.
        auto edge = [&](std::shared_ptr<VLActivityView>& spinner, bool wanted) {
            if (wanted) {
                if (!spinner)
                    spinner =
                        VLActivityView::create(pf::Rect(0, 0, tableView_->frame().size.width, kPagingSpinnerHeight),
                                               pf::Color::whiteColor(), pf::ActivityIndicatorViewStyle::Gray);
                tableView_->addSubview(spinner);
            } else if (spinner) {
                spinner->removeFromSuperview();
                spinner.reset();
            }
        };
        edge(footerRefreshView_, nextPageAvailable());
        edge(headerRefreshView_, previousPageAvailable());
    }
    // The spinners are created at the origin, so they need their real place before they are seen.
    layoutPullView();
    if (tableView_) tableView_->reloadData();
    setStatusCount();
    updateTitle();
    if (prefetchHandler_->firstPageInPrefetch() && actionBarProxy_) actionBarProxy_->updateActionBarState();
    if (shouldRefreshView) {
        refreshView();
        shouldRefreshView = false;
    }
}

void VLItemBaseViewControlleriPhone::layoutPullView() {
    if (!tableView_) return;
    const double width = tableView_->contentSize().width;
    if (footerRefreshView_) {
        // Keeps the footer below the visible area when the content is short: content of 300 in a
        // table of 500 puts it at 500, content of 900 at 900.
        const double y = std::max(tableView_->contentSize().height, tableView_->bounds().size.height);
        footerRefreshView_->setFrame(pf::Rect(0, y, width, kPagingSpinnerHeight));
    }
    // The negative offset puts the header just above the first row, out of sight until the list is
    // pulled down.
    if (headerRefreshView_)
        headerRefreshView_->setFrame(pf::Rect(0, -kPagingSpinnerHeight, width, kPagingSpinnerHeight));
}

void VLItemBaseViewControlleriPhone::cancelRequests() {
    // A fetch that was cut off is redone when the screen is next shown.
    datasourceShouldRefresh_ = fetchContentHandler_->fetchingContent();
    fetchContentHandler_->cancelCurrentRequest();
}

void VLItemBaseViewControlleriPhone::flushCache() {
    VLDataManager::sharedInstance()->flushPlaylistLocal();
}

// Leaves the screen empty and idle without starting a fetch. During a move or copy the local
// playlist and the action bar are left as they are.
void VLItemBaseViewControlleriPhone::prepareScreenForDataChange() {
    cancelRequests();
    if (!fileOperationProxy_->isMoveOrCopyFileOperation()) {
        flushCache();
        if (actionBarProxy_) actionBarProxy_->returnToDefault();
    }
    resetScrollStateFlags();
    prefetchHandler_->resetStatePrefetchFlags();
    referenceVisibleItem = nullptr;
    // Without a letter the next fetch begins at the start of the listing.
    lastSelectedIndexCharacter_.reset();
    tableViewScrollIfPossibleAtRow(0, 0, pf::TableViewScrollPosition::Bottom, false);
    dataHelper_.returnToDefaults();
    unmarked_ = {};
    sectionPositions_.clear();
    sectionPositionsBefore_.clear();
    positionsListing_ = nullptr;
}

void VLItemBaseViewControlleriPhone::refreshView() {
    VLAlertManager::sharedManager()->discardAlertWithTag(kFetchErrorAlertTag);
    fetchContentHandler_->cancelCurrentRequest();
    updateIndexing();
    prepareScreenForDataChange();
    showSpinner();
    if (isVisible_) {
        fetchFirstPage();
    } else {
        // Must stay after prepareScreenForDataChange(), whose cancelRequests() overwrites this
        // flag. handleRefreshAtViewAppear() picks it up when the screen comes back.
        datasourceShouldRefresh_ = true;
    }
}

void VLItemBaseViewControlleriPhone::handleRefreshAtViewAppear() {
    if (!datasourceShouldRefresh_) return;
    // Cleared before fetchFirstPage(), which goes through cancelRequests() and may set the flag
    // again.
    datasourceShouldRefresh_ = false;
    showSpinner();
    if (!fileOperationProxy_->isMoveOrCopyFileOperation()) flushCache();
    refreshUIControlsState();
    resetScrollStateFlags();
    prefetchHandler_->resetStatePrefetchFlags();
    shouldSkipScrollBasedActions = true;
    fetchFirstPage();
}

// Refetches page one while the old rows stay on screen. A filter bar in the table header or an
// empty list leads to the full refreshView() instead, and a pull is ignored unless the action bar
// is in state 0.
void VLItemBaseViewControlleriPhone::pullToRefresh(const pf::ObjectPtr& sender) {
    if (auto control = std::dynamic_pointer_cast<pf::RefreshControl>(sender)) control->endRefreshing();
    lastSelectedIndexCharacter_.reset();
    if (!actionBarProxy_ || actionBarProxy_->actionBarState() != 0) return;
    if (tableView_ && filtersHintBar_ && tableView_->tableHeaderView() &&
        tableView_->tableHeaderView() == filtersHintBar_->view()) {
        refreshView();
        return;
    }
    VLNetManager::sharedInstance()->wakeUpPing();
    if (dataHelper_.totalNumberOfDataSourceItems() == 0 && !fileOperationProxy_->isMoveOrCopyFileOperation()) {
        clearPersistentDataShowingActivity(true);
        refreshView();
        return;
    }
    dataPurgeRequired_ = false;
    VLAlertManager::sharedManager()->discardAlertWithTag(kFetchErrorAlertTag);
    fetchContentHandler_->cancelCurrentRequest();
    cancelRequests();
    resetScrollStateFlags();
    prefetchHandler_->resetStatePrefetchFlags();
    updateTitle();
    const long orderMode = orderModeForSortingType(displayProxy_->sortingType());
    displayProxy_->setContentOrderMode(orderMode);
    prefetchHandler_->setFirstPageInPrefetch(true);
    actionBarProxy_->updateActionBarState();
    isVisible_ = true;
    displayProxy_->setContentOrderMode(orderMode);
    setupFetchContentHandlerForFetch();
    if (avoidFtechItemsIfRenameInProgress()) return;
    // Type 12 gives up its rows before the fetch. This has to come before the request below,
    // because the clearing cancels whatever is running.
    if (displayProxy_->contentType() == 12) clearPersistentDataShowingActivity(true);
    wasPullToRefreshPerformed = true;
    isTheFirstPageFetch = true;
    // The list keeps its items until the page arrives.
    fetchContentHandler_->fetchFirstPageWithCompletionBlock(completionBlock());
}

// With direction 0 the wobble test in scrollViewDidScroll() does not apply, so the next movement
// is accepted however small it is.
void VLItemBaseViewControlleriPhone::resetScrollStateFlags() {
    scrollDirection_ = 0;
    shouldSkipScrollBasedActions = false;
    lastScrollOffset = pf::Point();
}

bool VLItemBaseViewControlleriPhone::isTableIndexEnabled() {
    return dataHelper_.allCount() > kIndexThreshold;
}

bool VLItemBaseViewControlleriPhone::isTableIndexEnabledTakingPageSizeIntoAccount(bool takePageSizeIntoAccount) {
    if (!takePageSizeIntoAccount) return isTableIndexEnabled();
    return dataHelper_.allCount() > pageSize();
}

long VLItemBaseViewControlleriPhone::pageSize() {
    return prefetchHandler_->isPrefetchEnabled() ? kPageSizePrefetchOn : kPageSizePrefetchOff;
}

long VLItemBaseViewControlleriPhone::numberOfFetchedItems() {
    return dataHelper_.totalNumberOfDataSourceItems();
}

bool VLItemBaseViewControlleriPhone::allItemsFetched() {
    // An empty listing counts as fully fetched, since both numbers are 0.
    return dataHelper_.allCount() == dataHelper_.totalNumberOfDataSourceItems();
}

bool VLItemBaseViewControlleriPhone::reachedTopOfView() {
    // Allows 5 points of slack. A top inset other than 0 counts as not being at the top.
    return tableView_ && tableView_->contentOffset().y < 5 && tableView_->contentInset().top == 0;
}

bool VLItemBaseViewControlleriPhone::reachedBottomOfView() {
    if (!tableView_) return false;
    // With content of 1000 and a frame of 600 this holds from offset 395 on. Content shorter than
    // the frame gives a negative limit and so counts as being at the bottom straight away.
    return tableView_->contentOffset().y >= tableView_->contentSize().height - tableView_->frame().size.height - 5;
}

double VLItemBaseViewControlleriPhone::positionInPage() {
    if (!tableView_ || tableView_->contentSize().height <= 0) return 0;
    // Measures the upper edge of the visible part: offset 400 in content of 1000 gives 0.4. The
    // check above keeps an empty table from dividing by zero.
    return tableView_->contentOffset().y / tableView_->contentSize().height;
}

// ---- Scroll tracking

void VLItemBaseViewControlleriPhone::scrollViewDidScroll(const std::shared_ptr<pf::ScrollView>& scrollView) {
    (void)scrollView;
    // Only the scan end's refresh waits for the scrolling to stop; the
    // one-shot refreshes after file operations and renames still run.
    pf::RunLoop::main().cancelPreviousPerformRequests(this, kScanEndRefreshSelector, pf::Value());
    if (!tableView_) return;
    if (indexView_ && !indexView_->isHidden()) indexView_->show(!indexView_->isVisible());
    setStatusCount();
    if (!shouldSkipScrollBasedActions) {
        // The reference item is the entry at the first row index, and it is left unchanged if that
        // index lies outside the data.
        const pf::Array* shown = dataHelper_.dataSource().array();
        if (shown && firstRowIndex_ >= 0 && static_cast<std::size_t>(firstRowIndex_) < shown->size())
            referenceVisibleItem = (*shown)[static_cast<std::size_t>(firstRowIndex_)].object();
    }
    const double y = tableView_->contentOffset().y;
    // 4 stands for a growing offset, 3 for a shrinking one and 0 for no vertical change.
    const long direction = y > lastScrollOffset.y ? 4 : (y < lastScrollOffset.y ? 3 : 0);
    const float moved = std::fabs(static_cast<float>(y) - static_cast<float>(lastScrollOffset.y));
    // A small turn inside the content is a wobble, not a reversal; beyond the edges (bounces) it counts.
    if (y >= 0 && y <= tableView_->contentSize().height && direction != scrollDirection_ && scrollDirection_ != 0 &&
        moved <= 10.0f)
        return;
    if (shouldSkipScrollBasedActions) return;
    lastScrollOffset = tableView_->contentOffset();
    scrollDirection_ = direction;
    prefetchHandler_->determinePrefetchRequirementForScrollState();
}

void VLItemBaseViewControlleriPhone::scrollViewDidEndDragging(const std::shared_ptr<pf::ScrollView>& scrollView,
                                                              bool willDecelerate) {
    (void)scrollView;
    // Without deceleration the scrolling ends here. Otherwise scrollViewDidEndDecelerating()
    // clears the flag.
    if (!willDecelerate) shouldSkipScrollBasedActions = false;
    if (actionBarProxy_) actionBarProxy_->hideHintBarAnimated(true);
}

void VLItemBaseViewControlleriPhone::scrollViewDidEndDecelerating(const std::shared_ptr<pf::ScrollView>& scrollView) {
    (void)scrollView;
    shouldSkipScrollBasedActions = false;
}
