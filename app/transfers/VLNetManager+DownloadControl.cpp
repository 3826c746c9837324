// Cancelling and pausing item downloads, attaching the items and activity
// rows the screens show to the running requests, listing running and stored
// downloads, and an item's downloading state. Requests are found by the
// item's URL in their user info (the request's own URL is absolute with a
// hosted agent), by the item dictionary's temporary path, or, for an
// activity row, by its user info being the item dictionary.

#include "app/content/VLDataManager.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLFileLog.h"
#include "app/http/RQEProgressDelegate.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/transfers/VLNetManager+Downloads.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ManagedObjectID.h"

using namespace vltransfer;

namespace {

constexpr char kControlUpdateFailed[] = "Updating database failed with error: %@";

// Gives an empty optional both when the request has no user info and when the URL key yields no
// string. Callers comparing the result must first rule out an empty URL on their own side, since
// two empty optionals compare equal.
std::optional<std::string> controlRequestURL(const RQEHTTPRequest& request) {
    const pf::Dictionary* info = userInfoOf(request);
    return info ? stringFor(*info, kVLRequestUserInfoKeyUrl) : std::nullopt;
}

unsigned long controlContentType(const RQEHTTPRequest& request) {
    const pf::Dictionary* info = userInfoOf(request);
    return info ? static_cast<unsigned long>((*info)[kVLRequestUserInfoKeyContentType].integerValue()) : 0;
}

std::optional<std::string> temporaryOf(const RQEHTTPRequest& request) {
    const auto item = itemDictionaryOf(request);
    return item ? stringFor(*item, kVLBaseItemDownloadTempURL) : std::nullopt;
}

// A row matches by comparing whole dictionaries, so a change to either copy breaks the link. A
// request without an item dictionary matches no row, even one whose user info is empty.
bool isRowFor(const VLDummyActivityItem& row, const RQEHTTPRequest& request) {
    const auto item = itemDictionaryOf(request);
    return item && *item == row.activityUserInfo();
}

/// The item's request: by its temporary path for a partly downloaded local file, else by its URL.
bool isRequestOfItem(const VLBaseItem& item, const RQEHTTPRequest& request) {
    const std::optional<std::string> url = item.itemUrl();
    if (url && VLLocalContentManager::isURLATemporaryFile(*url)) {
        // Both temporary paths must be present before they are compared; otherwise a request
        // without a path would match an item without one.
        const std::optional<std::string> temporary = temporaryOf(request);
        return temporary && item.downloadTempURL() && *temporary == *item.downloadTempURL();
    }
    // The test on url comes first because an item and a request that both lack a URL would
    // otherwise compare equal and be taken for a pair.
    return url && controlRequestURL(request) == url;
}

// Accepts null, so callers can pass a lookup's result straight in. The deletion and the save run
// in the same inContext block, and the save's result is dropped.
void deleteRecordAndSave(const VLNetManager::RecordPtr& record) {
    if (!record) return;
    inContext([&](const Context& context) {
        context->deleteObject(record);
        (void)saveRecords(context, kControlUpdateFailed);
    });
}

// The order of the tests decides the answer when several flags are set: a request both cancelled
// and finished is shown as cancelled. Waiting is what remains when no flag is set.
long rowStatusOf(const RQEHTTPRequest& request) {
    if (request.isCancelled()) return kVLActivityStatusTypeCancelled;
    if (request.isFinished()) return kVLActivityStatusTypeComplete;
    if (request.isExecuting() || request.inProgress()) return kVLActivityStatusTypeInProgress;
    return kVLActivityStatusTypeWaiting;
}

}  // namespace

// Takes an item or an activity row and ignores other objects. With suspend set, a matching request
// is cancelled but its database entry and temporary file are kept by the loop below; without it
// both are removed. An item with nothing queued takes a shorter path that does not look at
// suspend.
void VLNetManager::cancelItem(const pf::ObjectPtr& object, bool suspend, bool refreshController) {
    const auto item = std::dynamic_pointer_cast<VLBaseItem>(object);
    const auto row = std::dynamic_pointer_cast<VLDummyActivityItem>(object);
    if (!item && !row) return;
    const std::optional<std::string> url = item ? item->itemUrl() : std::nullopt;
    const unsigned long contentType = item ? item->contentType() : 0;
    const bool isVideo = std::dynamic_pointer_cast<VLVideoItem>(item) != nullptr;

    // Read before the calls below that finish the download and delete records. It stays 0 for a
    // row, for an item without a URL and when no such record exists.
    long hostedStatus = 0;
    if (url)
        if (const RecordPtr hosted = getVorrelVideoDownloadingItemWithURL(*url))
            hostedStatus = hosted->downloadStatus();
    VLDataManager::sharedInstance()->downloadFinishedForItem(item);
    // The device record goes whatever the suspend flag says.
    if (url) deleteRecordAndSave(getDownloadingItemWithURL(*url));

    const bool queueEmpty = !itemQueue || itemQueue->operationCount() == 0;
    // With an empty queue there is no request to cancel, so the item's entry and temporary file
    // are removed directly. A record with status 1 or 2, or a download begun on another device,
    // goes to the other branch, as does a row, which has no item to remove.
    if (item && queueEmpty && hostedStatus != 1 && hostedStatus != 2 && !item->downloadStartedOnAnotherDevice()) {
        removeFromDatabaseItem(pf::Value(item));
        removeFile(item->tempDownloadDestinationURLString());
    } else {
        for (const auto& request : itemRequests(*this)) {
            if (!(item ? isRequestOfItem(*item, *request) : isRowFor(*row, *request))) continue;
            // A row brings no item, so this dictionary is what identifies the download when its
            // database entry is removed further down.
            const std::optional<pf::Dictionary> itemDictionary = itemDictionaryOf(*request);
            request->cancel();
            VLLocalContentManager::sharedInstance()->indexDownloadedUrl(
                controlRequestURL(*request), item ? contentType : controlContentType(*request),
                request->downloadDestinationPath());
            if (suspend) {
                // isVideo is false for a row, so state 1 is stored just for video items while an
                // agent is selected. A partly downloaded local file is looked up by its temporary
                // path, other items by their URL.
                if (isVideo && transferEnvironment()->selectedAgentID()) {
                    if (VLLocalContentManager::isURLATemporaryFile(url.value_or("")))
                        setStateForTemporaryItemWithURL(1, item->downloadTempURL().value_or(""));
                    else
                        setStateForItemWithURL(1, url.value_or(""));
                }
            } else {
                removeFromDatabaseItem(item ? pf::Value(item) : pf::Value(itemDictionary.value_or(pf::Dictionary{})));
                removeFile(temporaryOf(*request));
            }
            // At most one request is cancelled per call, even if several match.
            break;
        }
    }
    // Runs after either branch above and whatever suspend says, so these items lose their entry
    // and temporary file on a suspending cancel too.
    if (item && (item->downloadStartedOnAnotherDevice() || item->isLocalContentItem())) {
        removeFromDatabaseIgnoreDeviceItem(pf::Value(item));
        removeFile(item->downloadTempURL());
    }
    if (item && item->isLocalContentItem() && refreshController)
        if (auto delegate = app()) delegate->refreshCurrentController();
}

// Suspending keeps database entries and temporary files so that downloads can be restored;
// otherwise both are removed for each request, and the remaining stored downloads are cleared
// after the loop.
void VLNetManager::cancelAllItemsAndSuspend(bool suspend) {
    for (const auto& request : itemRequests(*this)) {
        const std::optional<std::string> url = controlRequestURL(*request);
        VLLocalContentManager::sharedInstance()->indexDownloadedUrl(url, controlContentType(*request),
                                                                    request->downloadDestinationPath());
        if (!suspend) {
            if (const auto itemDictionary = itemDictionaryOf(*request))
                removeFromDatabaseItem(pf::Value(*itemDictionary));
            removeFile(temporaryOf(*request));
        }
        request->cancel();
        // The order matters for what is displayed: the progress update comes first and the
        // explicit 0.0 after it, so the receiver ends at zero instead of at the last amount
        // received.
        request->updateDownloadProgress();
        if (auto receiver = request->downloadProgressDelegate())
            receiver->perform(kRQESetProgressSelector, request, 0.0);
        // Set inside the loop, so a call that finds no requests leaves the flag as it was.
        shouldRestoreDownload = suspend;
    }
    auto delegate = app();
    // The context is saved here just on the main thread; a call from another thread skips this
    // step but still does the removal and reload below.
    if (delegate && pf::RunLoop::isMainThread()) delegate->saveContext();
    if (!suspend) removeAllDownloadsFromDBIgnoreDevice(true);
    if (delegate && !transferEnvironment()->isApplicationInBackground()) delegate->reloadDataForCurrentController(true);
}

void VLNetManager::updateProgressDelegateWithItems(const std::vector<pf::ObjectPtr>& items) {
    // An empty queue may mean that stored downloads have not been resumed yet, so they are
    // restored before looking for requests to attach to.
    if (!itemQueue || itemQueue->operationCount() == 0) restoreDownload();
    // Without a download no item has one to follow: a page of a long listing
    // then costs nothing per item.
    if (itemRequests(*this).empty()) return;
    for (const auto& item : items) updateProgressDelegateWithItem(item);
}

void VLNetManager::updateProgressDelegateWithEntries(const pf::Array& entries) {
    if (!itemQueue || itemQueue->operationCount() == 0) restoreDownload();
    if (itemRequests(*this).empty()) return;
    for (const auto& entry : entries)
        if (auto object = entry.object()) updateProgressDelegateWithItem(object);
}

void VLNetManager::updateProgressDelegateWithItem(const pf::ObjectPtr& object) {
    if (auto row = std::dynamic_pointer_cast<VLDummyActivityItem>(object)) {
        // Rows use the second delegate slot and items the first, so a row and an item can follow
        // the same request at once. The row is attached to every matching request, whereas an item
        // stops at its first match.
        for (const auto& request : itemRequests(*this))
            if (isRowFor(*row, *request)) request->setSecondDownloadProgressDelegate(row);
        return;
    }
    const auto item = std::dynamic_pointer_cast<VLBaseItem>(object);
    if (!item) return;
    for (const auto& request : itemRequests(*this)) {
        bool matches = false;
        // A local content item is matched by temporary path, other items by URL. In both cases the
        // item's own value must be present, so two missing values do not count as a match.
        if (item->isLocalContentItem()) {
            const std::optional<std::string> temporary = temporaryOf(*request);
            matches = temporary && item->downloadTempURL() && *temporary == *item->downloadTempURL();
        } else {
            matches = item->itemUrl() && controlRequestURL(*request) == item->itemUrl();
        }
        if (!matches) continue;
        request->setDownloadProgressDelegate(std::dynamic_pointer_cast<RQEProgressDelegate>(item));
        item->setDownloading(true);
        return;
    }
}

void VLNetManager::removeDownloadProgressDelegateItem(const pf::ObjectPtr& object) {
    if (!object) return;
    if (auto row = std::dynamic_pointer_cast<VLDummyActivityItem>(object)) {
        detachDownloadRow(*this, *row);
        return;
    }
    const auto item = std::dynamic_pointer_cast<VLBaseItem>(object);
    if (!item) return;
    for (const auto& request : itemRequests(*this)) {
        const auto itemDictionary = itemDictionaryOf(*request);
        // Compares url() with the URL inside the item dictionary, whereas attaching compares
        // itemUrl() with the request's user info. There is no early exit, so each matching request
        // loses its first delegate, whichever object held that slot.
        if (itemDictionary && item->url() && stringFor(*itemDictionary, kVLBaseItemUrl) == item->url())
            request->setDownloadProgressDelegate(nullptr);
    }
}

void vltransfer::detachDownloadRow(const VLNetManager& net, const VLDummyActivityItem& row) {
    // The row itself decides whether it may be detached; when it declines, its requests keep
    // reporting to it.
    if (!row.shouldRemoveTransferDelegates()) return;
    for (const auto& request : itemRequests(net))
        if (isRowFor(row, *request)) request->setSecondDownloadProgressDelegate(nullptr);
}

void VLNetManager::removeDownloadProgressDelegatesForItems(const std::vector<pf::ObjectPtr>& items) {
    for (const auto& item : items) removeDownloadProgressDelegateItem(item);
}

void VLNetManager::removeDownloadProgressDelegateForUrl(const std::string& url) {
    for (const auto& request : itemRequests(*this))
        if (controlRequestURL(*request) == url) request->setDownloadProgressDelegate(nullptr);
}

// Lists running requests first, then the two groups of stored records, without looking for
// duplicates. With convert the entries are activity rows, otherwise plain dictionaries.
// setAsProgressDelegates has an effect just for converted running requests, as a stored record has
// no request to follow.
pf::Array VLNetManager::retrieveDownloadRequestsConvertInDummyItems(bool convert, bool setAsProgressDelegates) {
    pf::Array out;
    for (const auto& request : itemRequests(*this)) {
        const pf::Dictionary itemDictionary = itemDictionaryOf(*request).value_or(pf::Dictionary{});
        if (!convert) {
            out.emplace_back(itemDictionary);
            continue;
        }
        auto row = VLDummyActivityItem::dummyActivityItemWithType(kVLActivityTypeDownload, rowStatusOf(*request), 0,
                                                                  itemDictionary);
        if (setAsProgressDelegates) request->setSecondDownloadProgressDelegate(row);
        out.emplace_back(pf::Value(row));
    }
    // Held until the records' dictionaries have been read. The unlock is an explicit call after
    // the loop, so a return added in between would leave the lock taken.
    lockIfNeeded();
    std::vector<RecordPtr> records;
    {
        // The lock is held already: the connection's records without taking it again.
        std::vector<RecordPtr> hosted = fetchAllWANVideDownloads().value_or(std::vector<RecordPtr>{});
        std::vector<RecordPtr> devices = fetchAllLANAndNonVideoDownloads().value_or(std::vector<RecordPtr>{});
        records = std::move(hosted);
        records.insert(records.end(), devices.begin(), devices.end());
    }
    for (const RecordPtr& record : records) {
        std::optional<pf::Dictionary> itemDictionary;
        inContext([&](const Context&) { itemDictionary = record->downloadingItemDictionary(); });
        if (!convert) {
            // A stored record without a dictionary is left out here, while a running request
            // without one contributes an empty dictionary and a converted record becomes a row
            // with empty user info.
            if (itemDictionary) out.emplace_back(*itemDictionary);
            continue;
        }
        out.emplace_back(pf::Value(VLDummyActivityItem::dummyActivityItemWithType(
            kVLActivityTypeDownload, kVLActivityStatusTypeWaiting, 0, itemDictionary.value_or(pf::Dictionary{}))));
    }
    unlockIfNeeded();
    return out;
}

// Adds the queue's operations to the stored downloads without matching them up: 2 queued and 3
// stored give 5.
long VLNetManager::retrieveNumberOfDownloadRequests() {
    const long queued = itemQueue ? static_cast<long>(itemQueue->operationCount()) : 0;
    return queued + static_cast<long>(fetchAllDatabaseDownloads().size());
}

// Expects a file path, despite the name. An empty result means the file is missing or its
// attributes could not be read, which keeps it distinct from a file of 0 bytes.
std::optional<unsigned long long> VLNetManager::sizeOfDownloadedTempFileForItemURL(const std::string& path) {
    const auto files = pf::FileManager::defaultManager();
    if (!files->fileExistsAtPath(path)) return std::nullopt;
    pf::ErrorPtr error;
    const auto attributes = files->attributesOfItemAtPath(path, &error);
    if (!attributes) {
        VLFileLog(VLLogLevelError, VLLogContextSys, "Error reading file attributes: %@", pf::Value(error));
        return std::nullopt;
    }
    return (*attributes)[pf::kFileSize].unsignedLongLongValue();
}

// Reports 0 for no download to show, 1 for a recorded download with no running request, 2 when the
// record's status is 1 or 2, 3 for an executing request, and 4 for a fully downloaded video while
// an agent is selected. The lookup runs on the threaded context and every outcome goes through
// answer.
void VLNetManager::retrieveDownloadingState(const ItemPtr& item, bool localContent,
                                            DownloadingStateCompletion completion) {
    // Posts to the main queue even for the early exits, so the completion is not called before
    // this method returns to a caller on the main thread. A null completion is accepted.
    const auto answer = [completion](long state, double progress) {
        pf::DispatchQueue::main().async([completion, state, progress] {
            if (completion) completion(state, progress);
        });
    };
    const auto delegate = app();
    const Context threaded = delegate ? delegate->threadedContext() : nullptr;
    if (!item || !threaded) return answer(0, 0);
    // The threaded context finds the item only once it has its stored identity.
    if (item->objectID() && item->objectID()->isTemporaryID())
        if (const Context own = item->managedObjectContext()) (void)own->save(nullptr);
    // Read after the save, which can replace a temporary identity. The block receives this
    // identity instead of the item, because a managed object belongs to its own context.
    const pf::ManagedObjectIDPtr identity = item->objectID();
    const bool hostedAgent = transferEnvironment()->selectedAgentID().has_value();
    // The pending block does not keep the manager alive; if the manager is gone when the block
    // runs, the answer is 0. Once locked, it stays alive until the block ends.
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    threaded->performBlock([weak, threaded, identity, hostedAgent, localContent, answer] {
        auto net = weak.lock();
        const auto found =
            net && identity ? std::dynamic_pointer_cast<VLBaseItem>(threaded->existingObjectWithID(identity)) : nullptr;
        if (!found) return answer(0, 0);
        const unsigned long type = found->contentType();
        const std::optional<std::string> url = found->itemUrl();
        if (type > 4) return answer(0, 0);
        if (found->isCompletelyDownloaded()) {
            if (hostedAgent && type == kContentTypeVideo) return answer(4, 1.0);
            return answer(0, 0);
        }
        const RecordPtr record = net->checkIfItemIsBeingDownloaded(found, localContent);
        // The record is decisive: without one the answer is 0 even if a request for the URL is
        // executing.
        if (!record) return answer(0, 0);
        long state = 1;
        for (const auto& request : itemRequests(*net))
            if (request->isExecuting() && url && controlRequestURL(*request) == url) state = 3;
        // Checked after the requests so that it overrides them: an executing request whose record
        // has status 2 is reported as 2, not 3.
        const long status = record->downloadStatus();
        if (status == 1 || status == 2) state = 2;
        double progress = found->progress();
        // State 1 keeps the item's stored progress, and so do the others when no temporary file is
        // found. Otherwise the file's size is divided by the item's: 25 bytes of 100 give 0.25,
        // and an item size of 0 gives 0 instead of a division by zero.
        if (state == 2 || state == 3) {
            const auto temporary = VLLocalContentManager::sharedInstance()->tempDownloadPathForUrl(url, type);
            if (temporary)
                if (const auto bytes = net->sizeOfDownloadedTempFileForItemURL(*temporary))
                    progress = found->size() ? static_cast<double>(*bytes) / static_cast<double>(found->size()) : 0;
        }
        answer(state, progress);
    });
}
