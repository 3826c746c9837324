// The category screen following the device's batch file operations: items
// marked busy while their batch runs, the running counts and the outcome in
// the hint bar, the batch closed and the list refreshed when it ends; and the
// app-wide events the screen answers (another device, reconnection, resumed
// downloads, cleared caches, language, prefetch mode, the hint bar closed).

#include <algorithm>
#include <unordered_set>

#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFetchKeys.h"
#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/tablet/VLCategoryViewController.h"
#include "app/webservice/VLFileOperationServices.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

// Operation types as VLBatchOperation reports them. The outcome switch below also handles several
// further types by plain number.
constexpr long kBatchMove = 1;
constexpr long kBatchCopy = 2;
constexpr long kBatchDelete = 3;
constexpr long kBatchRename = 11;
constexpr unsigned long kBatchFolderContent = 7;
constexpr unsigned long kBatchRecentsContent = 12;
constexpr char kBatchIdentifierKey[] = "uniqueIdentifier";
// These names identify delayed calls on the run loop. The refresh is cancelled by owner and name,
// so scheduling and cancelling must use the same one.
constexpr char kBatchRefreshSelector[] = "refreshViewAfterFileOperation";
constexpr char kBatchDeferredCloseSelector[] = "closeBatchAfterSpacing";

// Anything that is not a number counts as 0, so a batch without a count adds nothing to the
// totals.
long batchNumber(const pf::Value& value) {
    return value.isNumber() ? static_cast<long>(value.integerValue()) : 0;
}

/// A batch entry's or a listed entry's identifier (an item's, or a dictionary's "uniqueIdentifier").
std::string batchIdentifier(const pf::Value& entry) {
    // An empty string stands for no identifier. Callers that collect identifiers in a set erase
    // it, or all unidentified entries would match each other.
    if (auto item = entry.objectAs<VLBaseItem>()) return item->uniqueIdentifier().value_or("");
    if (const auto* dictionary = entry.dictionary()) {
        const pf::Value& id = (*dictionary)[kBatchIdentifierKey];
        return id.isString() ? *id.string() : std::string();
    }
    return {};
}

unsigned long batchContentType(const pf::Value& entry) {
    if (auto item = entry.objectAs<VLBaseItem>()) return item->contentType();
    if (const auto* dictionary = entry.dictionary()) return contentTypeForKey(*dictionary, kVLBaseItemContentType);
    return 0;
}

// Null when the notification carries no batch or a value of another type; the handlers check for
// that.
std::shared_ptr<VLBatchOperation> batchOf(const pf::Notification& notification) {
    return notification.userInfo()[kVLFileOperationBatchOperationKey].objectAs<VLBatchOperation>();
}

// Drops trailing slashes so that equal folders compare equal: "/a/b//" becomes "/a/b". A lone "/"
// is kept, since the loop stops at one character.
std::string batchFolderKey(std::string url) {
    while (url.size() > 1 && url.back() == '/') url.pop_back();
    return url;
}

/// Whether the screen lists the folder a move or copy went into (the batch keeps it encoded).
bool listsDestinationOf(const VLFileOperationProxy& proxy, const VLBatchOperation& batch) {
    const auto& folder = proxy.currentFolder();
    const auto listed = folder ? folder->folderAbsUrl() : std::nullopt;
    const auto& destination = batch.destinationFolderURL();
    if (!listed || listed->empty() || !destination || destination->empty()) return false;
    const std::string target = batchFolderKey(*destination);
    // The listed URL is tried both encoded and as it stands, because one that is already encoded
    // would be changed by a second encoding and no longer match.
    return batchFolderKey(encodedURLString(*listed)) == target || batchFolderKey(*listed) == target;
}

/// The folder screens with their observers up: they close moves and copies.
long& liveFolderScreens() {
    static long count = 0;
    return count;
}

}  // namespace

void VLCategoryViewController::countFolderScreen(bool observing) {
    // The screen's own flag makes repeated calls harmless: observing twice and then stopping twice
    // adds 1 once and takes it away once. Only screens that close moves and copies are counted,
    // but a counted screen can always be removed.
    if (observing == countedAsFolderScreen_ || (observing && !closesMovesAndCopies())) return;
    countedAsFolderScreen_ = observing;
    liveFolderScreens() += observing ? 1 : -1;
}

bool VLCategoryViewController::anyFolderScreenObserving() {
    return liveFolderScreens() > 0;
}

// ---- The outcome in the hint bar

void VLCategoryViewController::updateHintViewWithCorrectStatusOfFileOperation(
    const std::shared_ptr<VLBatchOperation>& batch) {
    if (!batch || !isViewLoaded() || !view()->window()) return;
    long total = 0, failed = 0, finished = 0;
    bool listed = false;
    for (const auto& other : VLDataManager::sharedInstance()->batchOperations()) {
        if (!other || other->operationType() != batch->operationType()) continue;
        listed = true;
        // A batch may hold more items than its stated total, or state none; the larger number is
        // used.
        total += std::max(batchNumber(other->totalOperations()), static_cast<long>(other->items().size()));
        failed += batchNumber(other->failedOperations());
        finished += batchNumber(other->completedOperations());
    }
    // The batch is shown by its own counts when the data manager lists none of its type, for
    // instance because it has already been closed and removed.
    if (!listed) {
        total = std::max(batchNumber(batch->totalOperations()), static_cast<long>(batch->items().size()));
        failed = batchNumber(batch->failedOperations());
        finished = batchNumber(batch->completedOperations());
    }
    // Keeps the bar from showing more outcomes than files: a total of 3 with 3 finished and 1
    // failed is raised to 4.
    total = std::max(total, failed + finished);
    const auto& hint = actionBarProxy_->hintBarWriter();
    if (!hint) return;
    switch (batch->operationType()) {
        case kBatchMove:
            hint->showMoveOperationOutcomeTotalFileNumber(total, finished, failed, std::nullopt, false);
            break;
        case kBatchCopy:
            hint->showCopyOperationOutcomeTotalFileNumber(total, finished, failed, std::nullopt, false);
            break;
        // These types share the delete outcome with type 3. A type without a case, such as 4,
        // leaves the hint bar as it is.
        case 3:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
            hint->showDeleteOperationOutcomeTotalFileNumber(total, finished, failed, false);
            break;
        case kBatchRename: {
            // A rename is shown by its old and new name instead of by counts, so the sums above
            // are not used for it.
            const std::string from = batch->fileOrFolderToBeRenamed().value_or("");
            hint->showRenameOperationOutcomeInitialName(
                pf::lastPathComponent(from),
                updatefinalNameExtensionFormSource(from, batch->finalNameOfFileOrFolder().value_or(""),
                                                   batch->isFolderType()),
                false);
            pf::DispatchQueue::main().async([] { vlfileops::activities()->updateNotificationsUI(); });
            break;
        }
        default:
            break;
    }
}

// ---- Started, progress, finished

void VLCategoryViewController::fileOperationsStarted(const pf::Notification& notification) {
    // The states set here follow the operation: 2 when it starts, 3 when it has finished, and 0
    // once the batch is closed.
    fileOperationProxy_->setFileOperationState(2);
    auto batch = batchOf(notification);
    updateHintViewWithCorrectStatusOfFileOperation(batch);
    if (!batch) return;
    // Identifiers are gathered first, so a long listing is walked once with a set lookup for each
    // row instead of once for each batch entry.
    std::unordered_set<std::string> running;
    for (const auto& entry : batch->items()) {
        if (entry.objectAs<VLBaseItem>() || entry.isDictionary()) running.insert(batchIdentifier(entry));
    }
    running.erase("");
    if (running.empty()) return;
    if (const pf::Array* list = dataHelper_.dataSource().array()) {
        for (const auto& entry : *list) {
            // Only rows that are items can carry the busy mark. fileOperationsFinished sets it
            // back to 0 by the same identifier match.
            if (auto item = entry.objectAs<VLBaseItem>(); item && running.count(batchIdentifier(entry))) {
                item->setCurrentExecutingFileOperation(batch->operationType());
            }
        }
    }
}

void VLCategoryViewController::receivedFileOperationProgress(const pf::Notification& notification) {
    updateHintViewWithCorrectStatusOfFileOperation(batchOf(notification));
}

// Ends a batch for the whole app: it leaves the shared list, so later totals no longer include it,
// and the operation settings return to their defaults. Every path that closes a batch goes through
// here.
void VLCategoryViewController::closeBatchOperation(const std::shared_ptr<VLBatchOperation>& batch) {
    // This time opens the spacing window: a batch finishing within
    // kFileOperationCloseSpacingSeconds of it, while batches are still listed, is closed later.
    if (auto app = VLAppDelegateProvider::current()) app->lastDate = pf::Date::now();
    VLDataManager::sharedInstance()->removeBatchOperation(batch);
    fileOperationProxy_->setFileOperationType(0);
    fileOperationProxy_->setupSourceAndDestinationDefaults();
    fileOperationProxy_->setFileOperationState(0);
}

void VLCategoryViewController::scheduleDeferredBatchClose(const std::shared_ptr<VLBatchOperation>& batch,
                                                          double after) {
    // A batch that ends inside another's spacing window is closed when the window ends:
    // nothing else would close it, and its counts would stay in every later total.
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    // Both the screen and the batch are held weakly, so waiting keeps neither alive; if either is
    // gone when the time comes, nothing is done.
    std::weak_ptr<VLBatchOperation> weakBatch = batch;
    // A negative delay is raised to 0, so a window that has run out in the meantime closes the
    // batch at the next chance.
    pf::RunLoop::main().after(std::max(after, 0.0), this, kBatchDeferredCloseSelector, pf::Value(), [weak, weakBatch] {
        auto screen = weak.lock();
        auto pending = weakBatch.lock();
        if (!screen || !pending) return;
        const auto& listed = VLDataManager::sharedInstance()->batchOperations();
        // Someone else may have closed the batch during the wait. Closing it again would reset the
        // operation settings, possibly under a newer operation.
        if (std::find(listed.begin(), listed.end(), pending) == listed.end()) return;
        screen->closeBatchOperation(pending);
        // fileOperationsFinished skips the refresh for a batch it left open, so the deferred close
        // has to do it. A hidden screen was already marked for refresh there if the batch affected
        // it.
        if (screen->isVisible_) {
            screen->clearPersistentDataShowingActivity(true);
            screen->refreshView();
        }
    });
}

// Handles the end of a batch in this order: playlist, busy marks, hint bar, closing, refresh. The
// hint bar comes before closing because closing takes the batch out of the list that the totals
// are summed from.
void VLCategoryViewController::fileOperationsFinished(const pf::Notification& notification) {
    if (!isViewLoaded()) return;
    fileOperationProxy_->setFileOperationState(3);
    auto batch = batchOf(notification);
    if (!batch) return;
    const long type = batch->operationType();
    auto app = VLAppDelegateProvider::current();
    // After a rename or delete the old identifier no longer leads to the song, so it is taken off
    // the playlist. This is skipped when nothing is loaded in the player.
    if ((type == kBatchRename || type == kBatchDelete) && playDispatcher_->hasMediaItem()) {
        for (const auto& entry : batch->items()) {
            if (entry.isDictionary() || entry.objectAs<VLMusicSongItem>()) {
                const std::string id = batchIdentifier(entry);
                if (!id.empty()) playDispatcher_->removeFromPlaylistSongWithPath(id);
            }
        }
    }

    // Tells whether this listing has to change. It becomes true through a rename, an affected
    // content type, a listed row of the batch, or a move or copy into the listed folder; the first
    // three need a listing that is not empty.
    bool affected = false;
    const pf::Array* list = dataHelper_.dataSource().array();
    if (list && !list->empty()) {
        std::unordered_set<std::string> done;
        for (const auto& entry : batch->items()) done.insert(batchIdentifier(entry));
        done.erase("");
        const unsigned long filtering = displayProxy_->filteringContentType();
        affected = type == kBatchRename;
        for (const auto& entry : batch->items()) {
            // The batch can matter even if none of its rows is listed, when the type of an entry
            // affects what this screen filters for.
            if (contentTypeIsAffectedBySubcontent(filtering, batchContentType(entry))) affected = true;
        }
        // Every listed row of the batch leaves its busy look, not only the first found.
        for (const auto& entry : *list) {
            if (!done.count(batchIdentifier(entry))) continue;
            if (auto item = entry.objectAs<VLBaseItem>()) item->setCurrentExecutingFileOperation(0);
            affected = true;
        }
    }
    // A move or copy into the listed folder changes it, even when it was empty before.
    if (!affected && (type == kBatchMove || type == kBatchCopy) && listsDestinationOf(*fileOperationProxy_, *batch)) {
        affected = true;
    }
    if (isVisible_) updateHintViewWithCorrectStatusOfFileOperation(batch);

    auto data = VLDataManager::sharedInstance();
    const pf::Date now = pf::Date::now();
    // True only if a batch was closed a moment ago and the manager still lists some. A window of S
    // seconds and a close 0.4 seconds ago leave a wait of S minus 0.4 for the deferred close.
    const bool withinSpacing = app && app->lastDate &&
                               now.timeIntervalSinceDate(*app->lastDate) < kFileOperationCloseSpacingSeconds &&
                               !data->batchOperations().empty();
    // Moves and copies are the folder screens' to close; with none open, this screen closes them.
    const bool mayClose =
        closesMovesAndCopies() || (type != kBatchMove && type != kBatchCopy) || !anyFolderScreenObserving();
    bool closed = false;
    if (mayClose) {
        if (withinSpacing) {
            scheduleDeferredBatchClose(batch,
                                       kFileOperationCloseSpacingSeconds - now.timeIntervalSinceDate(*app->lastDate));
        } else {
            closeBatchOperation(batch);
            closed = true;
        }
    }
    // Comes after the closing on purpose: a batch must be closed even by a screen whose own
    // listing it does not touch.
    if (!affected) return;
    const unsigned long content = displayProxy_->contentType();
    if (content == kBatchFolderContent || content == kBatchRecentsContent) {
        storeOverallPersistentFetchCount(kVLOverallPersistentFetchCountMax + 1);
    }
    if (shouldForwardRefreshesToDelegateForContent(displayProxy_->filteringContentType())) {
        if (auto forward = forwardingDelegate()) forward->handleDataRefreshWhenPossible();
    }
    // A hidden screen does not fetch now. It prepares for the change and leaves two flags that
    // mark its data as due for purging and refreshing.
    if (!isVisible_) {
        prepareScreenForDataChange();
        dataPurgeRequired_ = true;
        datasourceShouldRefresh_ = true;
        return;
    }
    // A batch still open gets no refresh here: a deferred close brings its own, and one left to a
    // folder screen is not this screen's to finish.
    if (!closed) return;
    clearPersistentDataShowingActivity(true);
    // One refresh for a run of batches: a later one moves it on.
    pf::RunLoop::main().cancelPreviousPerformRequests(this, kBatchRefreshSelector, pf::Value());
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    pf::RunLoop::main().after(kFileOperationRefreshDelaySeconds, this, kBatchRefreshSelector, pf::Value(), [weak] {
        if (auto screen = weak.lock()) screen->refreshView();
    });
}

void VLCategoryViewController::restoreDefaultStateAfterFileOperation(const pf::Notification&) {
    actionBarProxy_->layoutForState(0);
}

void VLCategoryViewController::hintBarClosedByUser(const pf::Notification&) {
    actionBarProxy_->hideHintBarAnimated(true);
}

// ---- App events

void VLCategoryViewController::didConnectToDifferentPelloran(const pf::Notification&) {
    // Requests are cancelled first, so answers meant for the previous device do not arrive during
    // the change.
    cancelRequests();
    auto nav = navigationController();
    // At the root, or without a navigation controller, there is nothing to pop, so the screen
    // prepares to delete its stored data. Otherwise the stack returns to its root.
    if (!nav || nav->viewControllers().size() <= 1) {
        prepareForPersistentDelete();
        return;
    }
    nav->popToRootViewControllerAnimated(false);
}

void VLCategoryViewController::restablishConnectionWithSameDeviceFinishedNotification(const pf::Notification&) {
    // Recents start again from the first page; every other listing goes on with its next page and
    // keeps what it has loaded.
    if (displayProxy_->contentType() == kBatchRecentsContent) {
        fetchFirstPage();
    } else {
        getNextPage();
    }
}

void VLCategoryViewController::downloadWillResume(const pf::Notification&) {
    // With no download queued no row has one to follow: a long listing costs nothing per row.
    const auto& queue = VLNetManager::sharedInstance()->itemQueue;
    if (!queue || queue->operationCount() == 0) return;
    if (const pf::Array* list = dataHelper_.dataSource().array()) {
        for (const auto& entry : *list) {
            // Reconnects each listed object to the progress of its queued download. Entries that
            // are not objects are skipped.
            if (auto object = entry.object()) VLNetManager::sharedInstance()->updateProgressDelegateWithItem(object);
        }
    }
}

void VLCategoryViewController::cacheCleared(const pf::Notification&) {
    // Set for hidden screens too; only a visible one reloads its table at once.
    dataSHouldReload_ = true;
    if (isVisible_ && tableView_) tableView_->reloadData();
}

void VLCategoryViewController::languageChanged(const pf::Notification&) {
    if (isVisible_) {
        updateTitle();
        actionBarProxy_->refreshActionItems();
        // Clearing the filters is limited to a visible screen that has a filters header; the
        // reload below happens in every case.
        if (shouldAddFiltersHeader_) didPressClearFilters();
    }
    reloadData();
}

void VLCategoryViewController::prefetchModeChanged(const pf::Notification&) {
    // Local content takes no part in prefetching, so the setting is neither read nor applied
    // there.
    if (isLocalContent_) return;
    prefetchHandler_->setIsPrefetchEnabled(
        pf::UserDefaults::standardUserDefaults()->boolForKey(kUserDefaultsPrefetchModeKey));
    // Stored before the refresh, so the refresh already finds the count one above its maximum, the
    // same value fileOperationsFinished stores for folder and recents listings.
    storeOverallPersistentFetchCount(kVLOverallPersistentFetchCountMax + 1);
    if (isVisible_) refreshView();
}
