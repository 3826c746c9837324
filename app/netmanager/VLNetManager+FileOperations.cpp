// Device file operations: one file-operation object carries them, the
// engine's file-operation queue sends one request at a time, and the manager
// searches and cancels the waiting ones and lists the running batches.

#include "app/connection/VLConnectionNeighbours.h"
#include "app/core/VLBaseItem.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"

namespace {

// States handed to dummyActivityItem for an activity row: a batch whose isInProgress() holds gets
// 2, one that is merely listed gets 1.
constexpr long kActivityWaiting = 1, kActivityInProgress = 2;

// The message goes in as the argument of a fixed "%@" format, so a percent sign inside it is
// printed instead of being read as a placeholder.
void logCall(const char* method, const std::string& message) {
    VLFileLogFrom("VLNetManager", method, VLLogLevelInfo, VLLogContextWebS, "%@", message);
}

std::shared_ptr<VLNetManagerNeighbours> neighbours() {
    return VLInstalledOrDefault<VLNetManagerNeighbours>();
}

/// The batch an engine request carries, none for other requests.
VLBatchOperationPtr batchOf(const std::shared_ptr<pf::Operation>& operation) {
    // The queues hold general operations, so the cast comes first: an operation that is not an
    // HTTP request has no user info to look in and gives null.
    const auto request = std::dynamic_pointer_cast<RQEHTTPRequest>(operation);
    if (!request) return nullptr;
    return request->userInfo()[kVLFileOperationBatchOperationKey].objectAs<VLBatchOperation>();
}

/// The engine's waiting file-operation requests with their batches, in queue order.
std::vector<std::pair<std::shared_ptr<RQEHTTPRequest>, VLBatchOperationPtr>> waitingRequests() {
    // The pairs share ownership of the requests, so a caller can cancel them one after another
    // while walking this list, whatever the queue does with its own entries meanwhile.
    std::vector<std::pair<std::shared_ptr<RQEHTTPRequest>, VLBatchOperationPtr>> out;
    for (const auto& operation : RQEHTTPRequest::sharedFileOperationQueue()->operations()) {
        const auto request = std::dynamic_pointer_cast<RQEHTTPRequest>(operation);
        const VLBatchOperationPtr batch = batchOf(operation);
        // A request without a batch is not a file operation and is skipped. The one being sent and
        // those already done are skipped too, which is why the cancel methods built on this list
        // leave a running request alone.
        if (request && batch && !request->isExecuting() && !request->isFinished()) out.emplace_back(request, batch);
    }
    return out;
}

// Empty for a null batch, for a batch without items, and for a first item that has no identifier.
std::string firstIdentifier(const VLBatchOperationPtr& batch) {
    return batch && !batch->items().empty() ? VLNetManager::entryIdentifier(batch->items().front()) : std::string();
}

// The sender is null, so observers have to go by the name and the info dictionary.
void postFailure(const char* name, const pf::Dictionary& info) {
    pf::NotificationCenter::defaultCenter()->postNotificationName(name, nullptr, info);
}

}  // namespace

// An entry may be an item object or a plain dictionary, and both must give the same key for
// searching and matching. Other values give an empty string, and so does a dictionary whose
// identifier is not a string: {"uniqueIdentifier": 7} yields "" and not "7".
std::string VLNetManager::entryIdentifier(const pf::Value& entry) {
    if (const auto item = entry.objectAs<VLBaseItem>()) return item->uniqueIdentifier().value_or("");
    if (const pf::Dictionary* d = entry.dictionary()) {
        const pf::Value& id = (*d)["uniqueIdentifier"];
        if (id.isString()) return id.stringValue();
    }
    return {};
}

std::shared_ptr<VLFileOperationAPI> VLNetManager::fileOperationObject() {
    // One object for all file operations: a new call never replaces it, so what it queued stays queued.
    if (!fileOperationAPI_) fileOperationAPI_ = VLFileOperationAPI::create();
    // Set on reuse as well as on creation, so the manager is the delegate whenever an entry point
    // is about to use the object.
    fileOperationAPI_->setDelegate(asDelegate());
    return fileOperationAPI_;
}

// The delegate is cleared before the pointer is let go, because the object may live on in other
// hands and its late callbacks must not reach the manager. Without an object the call does
// nothing.
void VLNetManager::releaseFileOperationObject() {
    if (fileOperationAPI_) fileOperationAPI_->setDelegate({});
    fileOperationAPI_.reset();
}

// Rename and folder creation share their object with the batches. While the registry lists even
// one batch the object is kept, so that ending a rename does not take it away from that batch.
void VLNetManager::releaseFileOperationObjectIfIdle() {
    if (vlfileops::registry()->batchOperations().empty()) releaseFileOperationObject();
}

// Entry points.

void VLNetManager::startFileOpeartionOfType(const VLBatchOperationPtr& batch) {
    // With the service down nothing is queued. The failure is posted at once with the batch's own
    // info, so that observers can tell which batch it concerns.
    if (!serviceUp()) {
        // Called directly, as for a request that failed, to drop the object. Null will do as the
        // error because the callback does not read it.
        fileOperationFailedWithError(nullptr);
        postFailure(kVLFileOperationsFailedNotification, vlfileops::batchInfo(batch));
        return;
    }
    fileOperationObject()->startBatchOperation(batch);
}

// Refused in the same way as a start when the service is down, otherwise handed to the shared
// object.
void VLNetManager::getFileOperationStatusForBatchOperation(const VLBatchOperationPtr& batch) {
    if (!serviceUp()) {
        fileOperationFailedWithError(nullptr);
        postFailure(kVLFileOperationsFailedNotification, vlfileops::batchInfo(batch));
        return;
    }
    fileOperationObject()->getFileOperationStatusForBatchOperation(batch);
}

// Album deletion is a batch as well, so a refusal is posted under the same name and with the same
// info as for the other batches.
void VLNetManager::deleteAlbums(const VLBatchOperationPtr& batch) {
    if (!serviceUp()) {
        fileOperationFailedWithError(nullptr);
        postFailure(kVLFileOperationsFailedNotification, vlfileops::batchInfo(batch));
        return;
    }
    fileOperationObject()->deleteAlbumsInBatch(batch);
}

// A refusal is posted under the "finished" name with an error in its info, so an observer must
// look for kVLFetchContentErrorKey before it takes the rename as done.
void VLNetManager::renameFileOrFolder(const std::shared_ptr<VLWebServiceFileItem>& item, const std::string& newName) {
    if (!serviceUp()) {
        // Drops the object only when no batch is listed, unlike the batch entry points, whose
        // failure callback drops it in any case.
        renameFileOrFolderFailedWithError(nullptr);
        postFailure(kVLRenameFileOrFolderFinishedNotification,
                    pf::Dictionary{{kVLFetchContentErrorKey, pf::Value(defaultFilesAPIError())}});
        return;
    }
    fileOperationObject()->renameFileOrFolder(item, newName);
}

// Works like renameFileOrFolder: a refusal carries the default files error under the "finished"
// name, and the object is kept while batches are listed.
void VLNetManager::createFolder(const std::string& path) {
    if (!serviceUp()) {
        createFolderFailedWithError(nullptr);
        postFailure(kVLCreateNewFolderFinishedNotification,
                    pf::Dictionary{{kVLFetchContentErrorKey, pf::Value(defaultFilesAPIError())}});
        return;
    }
    fileOperationObject()->createNewfolderWithPath(path);
}

// Callbacks.

void VLNetManager::fileOperationStartedForBatchOperation(const VLBatchOperationPtr& batch) {
    // From here on the batch is counted, has its activity row and keeps the idle check from
    // dropping the object.
    vlfileops::registry()->addBatchOperation(batch);
    // The unconditional release is needed to drop the object here: the batch was registered just
    // above, so the idle variant would keep it.
    releaseFileOperationObject();
}

// Undoes the registration made at the start, so the batch is no longer counted and its activity
// row disappears.
void VLNetManager::fileOperationFinishedForBatchOperation(const VLBatchOperationPtr& batch) {
    vlfileops::registry()->removeBatchOperation(batch);
    releaseFileOperationObject();
}

// The error is not read and the registry is not changed. Telling observers is left to the caller,
// as the entry points do when the service is down.
void VLNetManager::fileOperationFailedWithError(const pf::ErrorPtr&) {
    releaseFileOperationObject();
}

void VLNetManager::renameFileOrFolderAPIFinished() {
    releaseFileOperationObjectIfIdle();
}

void VLNetManager::renameFileOrFolderFailedWithError(const pf::ErrorPtr&) {
    releaseFileOperationObjectIfIdle();
}

void VLNetManager::createFolderAPIFinished() {
    // The folder request may end on its URL session's queue.
    if (pf::RunLoop::isMainThread()) {
        releaseFileOperationObjectIfIdle();
        return;
    }
    // The block holds the manager weakly, so waiting on the main queue does not prolong its life.
    // If the manager is gone by then, nothing is left to release.
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    pf::DispatchQueue::main().async([weak] {
        if (auto self = weak.lock()) self->releaseFileOperationObjectIfIdle();
    });
}

void VLNetManager::createFolderFailedWithError(const pf::ErrorPtr&) {
    releaseFileOperationObjectIfIdle();
}

// Queue control.

VLBatchOperationPtr VLNetManager::searchInFileOperationQueueForItem(const pf::Value& item) {
    const std::string wanted = entryIdentifier(item);
    // The running request cannot be cancelled, so it is passed over.
    for (const auto& [request, batch] : waitingRequests()) {
        // Every entry is compared, not just the first: a waiting batch of A and B is found by B
        // too. With several matches the one nearest the front of the queue is returned.
        for (const pf::Value& entry : batch->items()) {
            if (entryIdentifier(entry) == wanted) return batch;
        }
    }
    // Null means that no waiting batch holds the item; it may still be part of the running one.
    return nullptr;
}

void VLNetManager::cancelFileOperation(const VLBatchOperationPtr& batch) {
    logCall("cancelFileOperation", "cancel one batch");
    const std::string first = firstIdentifier(batch);
    // For a null or empty batch there is no first entry to match by, so nothing is cancelled and
    // just the refresh below takes place.
    if (batch && !batch->items().empty()) {
        for (const auto& [request, queued] : waitingRequests()) {
            // The batch is matched as a whole: its first entry, its kind and its folders.
            if (firstIdentifier(queued) != first || queued->operationType() != batch->operationType() ||
                queued->sourceFolderURL() != batch->sourceFolderURL() ||
                queued->destinationFolderURL() != batch->destinationFolderURL())
                continue;
            vlfileops::registry()->removeBatchOperation(batch);
            request->clearDelegatesAndCancel();
            logCall("cancelFileOperation", "Canceled An Operation!");
            removeDBEntryForBatchOperation(batch);
        }
    }
    neighbours()->refreshCurrentController();
}

void VLNetManager::onCancelAllSimilarFileOperation(const VLBatchOperationPtr& batch) {
    logCall("onCancelAllSimilarFileOperation", "cancel all batches of one kind");
    // Without a batch there is no kind to compare, and the method ends before the refresh.
    if (!batch) return;
    for (const auto& [request, queued] : waitingRequests()) {
        // Only the kind counts here, not the items or folders: given one copy batch, all waiting
        // copies go and waiting moves stay.
        if (queued->operationType() != batch->operationType()) continue;
        removeDBEntryForBatchOperation(queued);
        logCall("onCancelAllSimilarFileOperation", "Canceled All Similar Operations!");
        request->clearDelegatesAndCancel();
    }
    // Batches the device already accepted (with a progress id) finish on their own.
    const std::shared_ptr<VLBatchOperationRegistry> registry = vlfileops::registry();
    for (const VLBatchOperationPtr& listed : registry->batchOperations()) {
        if (listed->operationType() == batch->operationType() && !listed->progressID().hasValue())
            registry->removeBatchOperation(listed);
    }
    neighbours()->refreshCurrentController();
}

void VLNetManager::onCancelAllFileOperation() {
    logCall("onCancelAllFileOperation", "cancel all batches");
    cancelAllFileOperationsAndCancelOtherRunningOperations(true);
}

// Covers the waiting requests of every kind; the one being sent is left to finish. Unlike the two
// narrower cancels, it does not refresh the current controller.
void VLNetManager::cancelAllFileOperationsAndCancelOtherRunningOperations(bool alsoTransfers) {
    logCall("cancelAllFileOperationsAndCancelOtherRunningOperations", alsoTransfers ? "with transfers" : "");
    for (const auto& [request, queued] : waitingRequests()) {
        vlfileops::registry()->removeBatchOperation(queued);
        removeDBEntryForBatchOperation(queued);
        request->clearDelegatesAndCancel();
    }
    // With false just the file operations are cancelled, and device transfers and uploads carry
    // on.
    if (alsoTransfers) {
        VLNeighbour<VLConnectionDeviceWork>()->cancelAllItemsAndSuspend(false);
        neighbours()->cancelAllUploads();
    }
}

// Reaches further than the other cancels: it empties the registry and walks the whole queue, so
// the request being sent is stopped too. The database entries stay, so the batches can be restored
// later.
void VLNetManager::cancelFileOperationsAndProgressWithoutRemovingDBEntry() {
    logCall("cancelFileOperationsAndProgressWithoutRemovingDBEntry", "stop file operations, keep their records");
    vlfileops::registry()->removeAllBatchOperation();
    // Delayed calls aimed at the object are dropped first; one left on the main run loop could
    // send a new request after the queues were cleared.
    if (fileOperationAPI_) pf::RunLoop::main().cancelPreviousPerformRequests(fileOperationAPI_.get());
    // Progress polls are picked by their batch, not by their tag alone: other calls share the tag.
    for (const auto& operation : RQEHTTPRequest::sharedQueue()->operations()) {
        const auto request = std::dynamic_pointer_cast<RQEHTTPRequest>(operation);
        if (request && request->tag() == VLFileOperationAPI::kProgressTag && batchOf(operation))
            request->clearDelegatesAndCancel();
    }
    for (const auto& operation : RQEHTTPRequest::sharedFileOperationQueue()->operations()) {
        if (const auto request = std::dynamic_pointer_cast<RQEHTTPRequest>(operation)) {
            // An HTTP request also loses its delegates, so its end is not reported as a failure.
            // Other operations have no delegates to clear and get the plain cancel.
            request->clearDelegatesAndCancel();
        } else {
            operation->cancel();
        }
    }
    // The request class paused the queue for the batch it was sending; restored batches must be able to run.
    resumeFileOperations();
}

// Acts on the one shared queue, so it holds back batches of every kind until resumeFileOperations
// is called.
void VLNetManager::pauseFileOperations() {
    logCall("pauseFileOperations", "pause");
    RQEHTTPRequest::sharedFileOperationQueue()->setSuspended(true);
}

void VLNetManager::resumeFileOperations() {
    logCall("resumeFileOperations", "resume");
    RQEHTTPRequest::sharedFileOperationQueue()->setSuspended(false);
}

// Activity rows.

long VLNetManager::retrieveNumberOfFileOperationRequests() const {
    // Counts the registry, not the engine's queue: a batch still waiting to be sent is included
    // only if it has been registered.
    return static_cast<long>(vlfileops::registry()->batchOperations().size());
}

// Gives one row per registered batch, in registry order, either as the batch's own dictionary or
// wrapped as an activity item. Null entries are skipped.
pf::Array VLNetManager::retrieveFileOperationRequestsConvertInDummyItems(bool dummyItems) const {
    pf::Array rows;
    const std::shared_ptr<VLActivityNotifications> activities = vlfileops::activities();
    for (const VLBatchOperationPtr& batch : vlfileops::registry()->batchOperations()) {
        if (!batch) continue;
        if (!dummyItems) {
            rows.push_back(batch->toDictionary());
            continue;
        }
        // The batch's dictionary travels inside the row, so the wrapped form still carries what
        // the plain form would have given.
        rows.push_back(activities->dummyActivityItem(
            activities->activityTypeFromFileOperationType(batch->operationType()),
            batch->isInProgress() ? kActivityInProgress : kActivityWaiting, 0.0, batch->toDictionary()));
    }
    return rows;
}
