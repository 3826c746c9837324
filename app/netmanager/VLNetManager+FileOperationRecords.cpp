// The stored records of sent file-operation batches, one operation record
// with one record per item, per device UID, so that a batch the device works
// on survives a restart and is polled (or sent) again when the device is
// reached.

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLFileOperation.h"
#include "app/core/VLItemInProgress.h"
#include "app/core/VLOperationConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObjectContext.h"

namespace {

using Context = pf::ManagedObjectContextPtr;

constexpr long kMove = 1, kCopy = 2, kDelete = 3, kDeleteDocumentAlbums = 5, kDeleteVideoAlbums = 8;
constexpr long kDeleteMusicPlaylists = 9, kDeletePhotoPlaylists = 10;

void logRecords(const char* method, const std::string& message) {
    VLFileLogFrom("VLNetManager", method, VLLogLevelInfo, VLLogContextWebS, "%@", message);
}

/// Runs `work` in the main context on the main thread, else in the threaded
/// context inside its queue; nothing without an object store.
void inContext(const std::function<void(const Context&)>& work) {
    const std::shared_ptr<VLPelloranAppDelegate> app = VLAppDelegateProvider::current();
    if (!app) return;
    if (pf::RunLoop::isMainThread()) {
        if (const Context main = app->managedObjectContext()) work(main);
        return;
    }
    const Context threaded = app->threadedContext();
    if (threaded) threaded->performBlockAndWait([&] { work(threaded); });
}

void save(const Context& context) {
    const std::shared_ptr<VLPelloranAppDelegate> app = VLAppDelegateProvider::current();
    if (!app) return;
    if (pf::RunLoop::isMainThread() && context == app->managedObjectContext()) {
        pf::ErrorPtr error;
        if (!context->save(&error))
            logRecords("save", pf::format("Updating database failed with error: %@", pf::Value(error)));
        return;
    }
    app->saveThreadedContext(context);
}

/// The first entry's key: the item's identifier, a dictionary's "uniqueIdentifier" (or its "UID").
std::string firstKey(const VLBatchOperationPtr& batch) {
    if (!batch || batch->items().empty()) return {};
    const pf::Value& first = batch->items().front();
    if (const pf::Dictionary* d = first.dictionary()) {
        if ((*d)["uniqueIdentifier"].isString()) return (*d)["uniqueIdentifier"].stringValue();
        if ((*d)["UID"].isString()) return (*d)["UID"].stringValue();
        return {};
    }
    return VLNetManager::entryIdentifier(first);
}

std::optional<std::vector<pf::ManagedObjectPtr>> fetchRecords(const Context& context, const char* entity,
                                                              std::optional<pf::Predicate> predicate) {
    pf::FetchRequest request(entity);
    request.setPredicate(std::move(predicate));
    pf::ErrorPtr error;
    auto found = context->executeFetchRequest(request, &error);
    if (!found) logRecords("fetch", pf::format("Fetching database entries failed with error: %@", pf::Value(error)));
    return found;
}

bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a.value_or("") == b.value_or("");
}

/// A copy's parts carry no source folder of their own: a missing one matches any.
bool sameSource(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return !a || !b || *a == *b;
}

/// The batch's operation record: through an item record of its first entry,
/// whose operation is of the same kind between the same folders (so two
/// batches that start with the same item stay apart).
std::shared_ptr<VLFileOperation> operationRecord(const Context& context, const VLBatchOperationPtr& batch) {
    if (!batch || batch->items().empty()) return nullptr;
    const auto items = fetchRecords(
        context, kVLItemInProgressEntity,
        pf::Predicate::comparison(kVLOperationUniqueItemIdentifier, pf::Predicate::Operator::Equal, firstKey(batch)));
    if (!items) return nullptr;
    for (const pf::ManagedObjectPtr& object : *items) {
        const auto item = std::dynamic_pointer_cast<VLItemInProgress>(object);
        const std::shared_ptr<VLFileOperation> operation = item ? item->fileOperation() : nullptr;
        if (!operation) continue;
        if (operation->operationType().integerValue() == batch->operationType() &&
            sameSource(operation->sourceFolderURL(), batch->sourceFolderURL()) &&
            sameText(operation->destinationFolderURL(), batch->destinationFolderURL()))
            return operation;
    }
    return nullptr;
}

void deleteOperation(const Context& context, const std::shared_ptr<VLFileOperation>& operation) {
    for (const auto& item : operation->itemsInProgress()) context->deleteObject(item);
    context->deleteObject(operation);
}

std::optional<std::string> recordsCurrentUID() {
    return VLPelloranConnectionManager::sharedInstance()->UID();
}

}  // namespace

void VLNetManager::addDatabaseEntryForBatchOepration(const VLBatchOperationPtr& batch, bool isLastElement) {
    if (!batch) return;
    inContext([&](const Context& context) {
        // A batch sent again (after a restore) keeps its records.
        if (operationRecord(context, batch)) return;
        auto operation = context->insertNewObject<VLFileOperation>(kVLFileOperationEntity);
        if (!operation) return;
        operation->setDeviceUID(recordsCurrentUID());
        operation->setDestinationFolderURL(batch->destinationFolderURL());
        operation->setSourceFolderURL(batch->sourceFolderURL());
        operation->setOperationType(batch->operationType());
        operation->setProgressID(pf::Value());
        for (const pf::Value& entry : batch->items()) {
            auto record = context->insertNewObject<VLItemInProgress>(kVLItemInProgressEntity);
            if (!record) continue;
            record->setItem(entry);
            record->setFileOperation(operation);
            operation->addItemsInProgressObject(record);
        }
        if (isLastElement) save(context);
    });
}

void VLNetManager::updateBatchOperation(const VLBatchOperationPtr& batch, const pf::Value& progressID) {
    inContext([&](const Context& context) {
        if (const auto operation = operationRecord(context, batch)) {
            operation->setProgressID(progressID);
            save(context);
        }
    });
}

std::optional<std::string> VLNetManager::searchDBEntryForBatchOperation(const VLBatchOperationPtr& batch) {
    std::optional<std::string> uid;
    bool found = false;
    inContext([&](const Context& context) {
        if (const auto operation = operationRecord(context, batch)) {
            found = true;
            uid = operation->deviceUID();
        }
    });
    return found ? std::optional<std::string>(uid.value_or("")) : std::nullopt;
}

void VLNetManager::removeDBEntryForBatchOperation(const VLBatchOperationPtr& batch) {
    inContext([&](const Context& context) {
        const auto operation = operationRecord(context, batch);
        if (!operation) return;
        deleteOperation(context, operation);
        if (const auto app = VLAppDelegateProvider::current()) app->saveThreadedContext(context);
    });
}

void VLNetManager::removeAllFileOperations(bool currentDeviceOnly) {
    inContext([&](const Context& context) {
        std::optional<pf::Predicate> predicate;
        if (currentDeviceOnly)
            predicate = pf::Predicate::comparison(kVLOperationDeviceUID, pf::Predicate::Operator::Equal,
                                                  recordsCurrentUID() ? pf::Value(*recordsCurrentUID()) : pf::Value());
        const auto operations = fetchRecords(context, kVLFileOperationEntity, predicate);
        if (!operations) return;
        for (const auto& object : *operations) {
            if (auto operation = std::dynamic_pointer_cast<VLFileOperation>(object))
                deleteOperation(context, operation);
        }
        save(context);
    });
}

void VLNetManager::removeAllFileOperationsForCurrentDevice() {
    if (!VLAPIVersionsManager::sharedInstance()->isFileControlOperationSupported()) return;
    removeAllFileOperations(true);
}

void VLNetManager::removeAllFileOperationsFromDB() {
    removeAllFileOperations(false);
}

void VLNetManager::restoreFileOperations() {
    // Batches known in this run are not restored over.
    if (!vlfileops::registry()->batchOperations().empty()) return;
    const std::optional<std::string> uid = recordsCurrentUID();
    if (!uid) return;
    std::vector<VLBatchOperationPtr> restored;
    inContext([&](const Context& context) {
        const auto operations =
            fetchRecords(context, kVLFileOperationEntity,
                         pf::Predicate::comparison(kVLOperationDeviceUID, pf::Predicate::Operator::Equal, *uid));
        if (!operations) return;
        bool deleted = false;
        for (const auto& object : *operations) {
            const auto operation = std::dynamic_pointer_cast<VLFileOperation>(object);
            if (!operation) continue;
            const auto records = operation->itemsInProgress();
            // A record left without items (its items were cleared) would be sent or polled for ever.
            if (records.empty()) {
                context->deleteObject(operation);
                deleted = true;
                continue;
            }
            auto batch = VLBatchOperation::create();
            batch->setProgressID(operation->progressID());
            batch->setDestinationFolderURL(operation->destinationFolderURL());
            batch->setSourceFolderURL(operation->sourceFolderURL());
            batch->setOperationType(static_cast<long>(operation->operationType().integerValue()));
            batch->setIsInProgress(operation->progressID().hasValue());
            for (const auto& record : records) {
                // An archive that cannot be read is left out; the rest of the batch is restored.
                const std::optional<pf::Dictionary> dictionary = record->itemDictionary();
                if (!dictionary) continue;
                if (auto item = VLBaseItem::itemWithDictionary(*dictionary, context)) {
                    batch->items().push_back(pf::Value(item));
                }
            }
            restored.push_back(batch);
        }
        if (deleted) save(context);
    });

    for (const VLBatchOperationPtr& batch : restored) {
        const long type = batch->operationType();
        const bool asFileOperation =
            (type >= kMove && type <= kDelete) ||
            ((type == kDeleteMusicPlaylists || type == kDeletePhotoPlaylists) &&
             VLAPIVersionsManager::sharedInstance()->isRevisionOfAPI("fileOperation.psp", "3"));
        if (asFileOperation) {
            if (batch->progressID().hasValue()) {
                vlfileops::registry()->addBatchOperation(batch);
                getFileOperationStatusForBatchOperation(batch);
            } else {
                startFileOpeartionOfType(batch);
            }
        } else if (type >= kDeleteDocumentAlbums && type <= kDeleteVideoAlbums) {
            deleteAlbums(batch);
        } else if (type == kDeleteMusicPlaylists) {
            deleteCustomPlaylistBatch(batch);
        } else if (type == kDeletePhotoPlaylists) {
            deletePhotoPlaylistsBatch(batch);
        }
        // Any other kind (a favourite) stays stored and is not sent again.
    }
}
