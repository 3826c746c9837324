#include "app/webservice/VLFileOperationAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSObject+JSON.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLRedaction.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"

namespace {

using Kind = VLFileOperationCall::Kind;
using Form = VLWebServiceParameter::Form;
using namespace vlfileops;

constexpr char kFileOperationEndpoint[] = "fileOperation.psp";
constexpr char kDeleteAlbumEndpoint[] = "deleteAlbum.psp";
constexpr char kStatusEndpoint[] = "getOperationStatus.psp";
constexpr char kAlbumToDelete[] = "albumToDelete";
// Item dictionary keys (as the item model writes them).
constexpr char kItemSize[] = "size";
constexpr char kItemContentType[] = "contentType";

pf::Dictionary requestInfo(const VLBatchOperationPtr& batch) {
    pf::Dictionary info = batchInfo(batch);
    info.set(kVLDictionaryRepresentingVLBaseItemKey, pf::Value(batch->toDictionary()));
    info.set(kVLNotificationCreationTimeKey, pf::Date::now());
    return info;
}

/// The batch's dictionary, or the one the request was made with.
pf::Dictionary activitySource(const VLFileOperationCall& call) {
    if (const VLBatchOperationPtr batch = call.batch()) return batch->toDictionary();
    const pf::Dictionary* d = call.info()[kVLDictionaryRepresentingVLBaseItemKey].dictionary();
    return d ? *d : pf::Dictionary();
}

std::string jsonText(const pf::Value& value) {
    return JSONRepresentation(value).value_or(std::string());
}

}  // namespace

// ---------------------------------------------------------------------------
// One request.

std::shared_ptr<VLFileOperationCall> VLFileOperationCall::create(std::weak_ptr<VLFileOperationAPI> owner, Kind kind,
                                                                 pf::Dictionary userInfo) {
    return std::shared_ptr<VLFileOperationCall>(new VLFileOperationCall(std::move(owner), kind, std::move(userInfo)));
}

VLFileOperationCall::VLFileOperationCall(std::weak_ptr<VLFileOperationAPI> owner, Kind kind, pf::Dictionary userInfo)
    : owner_(std::move(owner)), kind_(kind), info_(std::move(userInfo)) {}

VLBatchOperationPtr VLFileOperationCall::batch() const {
    return info_[kVLFileOperationBatchOperationKey].objectAs<VLBatchOperation>();
}

bool VLFileOperationCall::retryShared(long long& counter, long long maximum, const std::string& logFormat,
                                      bool withRequest, const pf::ErrorPtr& error) {
    if (counter >= maximum || cancelled() || vlfileops::isCancellation(error)) return false;
    ++counter;
    const pf::URLPtr url = request() ? request()->url() : nullptr;
    const std::string shown = url ? VLRedactedURLString(url->absoluteString()) : std::string("(null)");
    log("retry", withRequest ? pf::format(logFormat.c_str(), counter, shown) : pf::format(logFormat.c_str(), counter));
    retryRequest();
    return true;
}

void VLFileOperationCall::requestStarted() {
    if (auto owner = owner_.lock()) owner->callStarted(*this);
}

void VLFileOperationCall::requestFinished(const VLWebServiceResponse& response) {
    auto me = std::static_pointer_cast<VLFileOperationCall>(shared_from_this());
    if (auto owner = owner_.lock()) owner->callFinished(me, response);
}

void VLFileOperationCall::requestFailed(const VLWebServiceResponse& response) {
    auto me = std::static_pointer_cast<VLFileOperationCall>(shared_from_this());
    if (auto owner = owner_.lock()) owner->callFailed(me, response);
}

// ---------------------------------------------------------------------------
// Batches.

std::shared_ptr<VLFileOperationAPI> VLFileOperationAPI::create() {
    return std::shared_ptr<VLFileOperationAPI>(new VLFileOperationAPI());
}

std::shared_ptr<VLFileOperationCall> VLFileOperationAPI::makeCall(Kind kind, pf::Dictionary info) {
    auto self = std::static_pointer_cast<VLFileOperationAPI>(shared_from_this());
    auto call = VLFileOperationCall::create(self, kind, std::move(info));
    call->setIpAddress(ipAddress());
    calls_.push_back(call);
    return call;
}

void VLFileOperationAPI::forget(const std::shared_ptr<VLFileOperationCall>& call) {
    std::erase(calls_, call);
}

void VLFileOperationAPI::startBatchOperation(const VLBatchOperationPtr& batch) {
    if (!batch) return;
    application()->disableIdleTimer();
    if (batch->operationType() != VLBatchOperationCopy) {
        records()->addDatabaseEntryForBatchOepration(batch, true);
        createAndStartRequestForFileOperationWithBatch(batch);
        return;
    }
    pf::Array running;
    unsigned long long runningSize = 0;
    for (const pf::Value& entry : batch->items()) {
        const pf::Dictionary* d = entry.dictionary();
        // Copy batches hold item dictionaries; anything else is not sent.
        if (!d) continue;
        const unsigned long long size = (*d)[kItemSize].unsignedLongLongValue();
        const bool folder = (*d)[kItemContentType].integerValue() == static_cast<long long>(VLContentFolder);
        if (size < kCopySplitLimit && !folder) {
            if (runningSize + size < kCopySplitLimit) {
                running.push_back(entry);
                runningSize += size;
            } else {
                sendCopyPart(batch, running);
                running = pf::Array{entry};
                runningSize = size;
            }
            continue;
        }
        // Large entries and folders travel alone.
        auto alone = VLBatchOperation::create();
        alone->setItems(pf::Array{entry});
        alone->setDestinationFolderURL(batch->destinationFolderURL());
        alone->setSourceFolderURL(batch->sourceFolderURL());
        alone->setOperationType(batch->operationType());
        alone->setProgressID(batch->progressID());
        alone->setIsInProgress(batch->progressID().hasValue());
        records()->addDatabaseEntryForBatchOepration(alone, true);
        createAndStartRequestForFileOperationWithBatch(alone);
    }
    if (!running.empty()) sendCopyPart(batch, running);
}

void VLFileOperationAPI::sendCopyPart(const VLBatchOperationPtr& whole, const pf::Array& entries) {
    if (entries.empty()) return;
    auto part = VLBatchOperation::create();
    part->setItems(entries);
    part->setDestinationFolderURL(whole->destinationFolderURL());
    part->setSourceFolderURL(std::nullopt);
    part->setOperationType(whole->operationType());
    // The store keeps one record per batch, keyed by its first entry.
    records()->addDatabaseEntryForBatchOepration(whole, true);
    createAndStartRequestForFileOperationWithBatch(part);
}

void VLFileOperationAPI::createAndStartRequestForFileOperationWithBatch(const VLBatchOperationPtr& batch) {
    if (!batch) return;
    const long type = batch->operationType();
    const std::string keyword = stringForFileOperationType(type);
    const std::string json = jsonText(pf::Value(dictionaryForFileOperations(batch->items())));

    VLWebServiceCall call;
    call.endpoint = kFileOperationEndpoint;
    call.postForm = true;
    call.isFileOperationRequest = true;
    call.tag = type;
    call.logsBody = false;
    call.requestLogFormat = "File Operation - URL: %@";
    call.parameters.push_back({kVLFileOperationsOperationType, keyword});
    std::string second, third;
    if (type == VLBatchOperationDeleteMusicPlaylists || type == VLBatchOperationDeletePhotoPlaylists) {
        const std::string owner = ownership()->ownerID();
        call.parameters.push_back({kVLWSOwnerId, owner, Form::Encoded});
        call.parameters.push_back({kVLWSType, type == VLBatchOperationDeleteMusicPlaylists ? "MUSIC" : "PHOTO"});
    } else {
        call.parameters.push_back({kVLFileOperationsOperationDestination, batch->destinationFolderURL().value_or("")});
        call.parameters.push_back({kVLFileOperationsFileOverwrite, batch->overwriteFlag() ? "1" : "0"});
    }
    call.parameters.push_back({kVLFileOperationsURLs, json, Form::Encoded});
    log("createAndStartRequestForFileOperationWithBatch",
        pf::format("File Operation - %@&%@&%@&%@", call.parameters[0].wireForm(), call.parameters[1].wireForm(),
                   call.parameters[2].wireForm(), std::string(kVLFileOperationsURLs) + "=" + json));

    auto request = makeCall(Kind::FileOperation, requestInfo(batch));
    // The first request of a series waits; the ones that follow do not.
    const double delay = registry()->hasBatchOperations() ? 0 : kFirstRequestDelay;
    const std::weak_ptr<VLFileOperationCall> weak = request;
    pf::RunLoop::main().after(delay, this, [weak, call] {
        if (auto r = weak.lock()) r->begin("createAndStartRequestForFileOperationWithBatch", call);
    });
    registry()->addBatchOperation(batch);
}

void VLFileOperationAPI::deleteAlbumsInBatch(const VLBatchOperationPtr& batch) {
    if (!batch) return;
    const std::string json = jsonText(pf::Value(dictionaryForAlbumsDeletion(batch->items())));
    VLWebServiceCall call;
    call.endpoint = kDeleteAlbumEndpoint;
    call.postForm = true;
    call.isFileOperationRequest = true;
    call.tag = batch->operationType();
    call.logsBody = false;
    call.requestLogFormat = "Delete albums - URL: %@";
    call.parameters.push_back({kVLWSType, stringForFileOperationType(batch->operationType())});
    call.parameters.push_back({kAlbumToDelete, json, Form::Encoded});

    pf::Dictionary info = requestInfo(batch);
    info.set(kVLNotificationActivityTypeKey, activities()->stringFromActivityType(VLActivityTypeDelete));
    auto request = makeCall(Kind::DeleteAlbums, std::move(info));
    registry()->addBatchOperation(batch);
    request->begin("deleteAlbumsInBatch", call);
    log("deleteAlbumsInBatch",
        pf::format("Delete albums - %@=%@&%@=%@", kVLWSType, call.parameters[0].value, kAlbumToDelete, json));
}

void VLFileOperationAPI::getFileOperationStatusForBatchOperation(const VLBatchOperationPtr& batch) {
    if (!batch) return;
    VLWebServiceCall call;
    call.endpoint = kStatusEndpoint;
    call.parameters.push_back({kVLFileOperationsOperationID, pf::format("%@", batch->progressID())});
    call.tag = kProgressTag;
    call.requestLogFormat = "Check Progress: %@";
    makeCall(Kind::Progress, batchInfo(batch))->begin("getFileOperationStatusForBatchOperation", call);
}

void VLFileOperationAPI::schedulePoll(const VLBatchOperationPtr& batch) {
    const std::weak_ptr<VLBaseWebServiceAPI> weak = weak_from_this();
    pf::RunLoop::main().after(kPollInterval, this, [weak, batch] {
        if (auto self = std::static_pointer_cast<VLFileOperationAPI>(weak.lock())) {
            self->getFileOperationStatusForBatchOperation(batch);
        }
    });
}

void VLFileOperationAPI::cancel() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    for (const auto& call : std::vector(calls_)) call->cancel();
    calls_.clear();
    VLBaseWebServiceAPI::cancel();
}

void VLFileOperationAPI::cleanupRenameInProgressData() {
    const std::shared_ptr<VLRenameServices> r = renames();
    if (r->hasCurrentDevice()) r->setRenameInProgress(pf::Value(), -1);
}

// ---------------------------------------------------------------------------
// Answers.

void VLFileOperationAPI::callStarted(VLFileOperationCall& call) {
    if (call.kind() == Kind::FileOperation) {
        records()->pauseFileOperations();
        activities()->updateNotificationsUI();
    } else if (call.kind() == Kind::Progress) {
        records()->pauseFileOperations();
    }
}

void VLFileOperationAPI::callFinished(const std::shared_ptr<VLFileOperationCall>& call,
                                      const VLWebServiceResponse& response) {
    switch (call->kind()) {
        case Kind::FileOperation:
        case Kind::DeleteAlbums:
        case Kind::RenameWithOperationID:
            operationAccepted(call, response);
            return;
        case Kind::Progress:
            progressFinished(call, response);
            return;
        case Kind::Rename:
            renameFinished(call, response);
            return;
        case Kind::CreateFolder:
            createFolderFinished(call, response);
            return;
    }
}

void VLFileOperationAPI::callFailed(const std::shared_ptr<VLFileOperationCall>& call,
                                    const VLWebServiceResponse& response) {
    switch (call->kind()) {
        case Kind::FileOperation:
            fileOperationFailed(call, response);
            return;
        case Kind::DeleteAlbums:
            deleteAlbumsFailed(call, response);
            return;
        case Kind::Progress:
            progressFailed(call, response);
            return;
        case Kind::RenameWithOperationID:
        case Kind::Rename:
            renameFailed(call, response);
            return;
        case Kind::CreateFolder:
            createFolderFinished(call, response);
            return;
    }
}

void VLFileOperationAPI::operationAccepted(const std::shared_ptr<VLFileOperationCall>& call,
                                           const VLWebServiceResponse& response) {
    log("requestFinished", pf::format("Response: %@ Error: %@", bodyText(response.body), response.error));
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    const VLBatchOperationPtr batch = call->batch();
    if (!reply.isOK() || !batch) {
        callFailed(call, response);
        return;
    }
    forget(call);
    batch->setProgressID(reply.data()[kVLFileOperationsOperationID]);
    if (call->kind() != Kind::DeleteAlbums) {
        batch->setIsInProgress(true);
        records()->updateBatchOperation(batch, batch->progressID());
    }
    records()->pauseFileOperations();
    schedulePoll(batch);
    post(kVLFileOperationStartedNotification, batchInfo(batch));
}

void VLFileOperationAPI::progressFinished(const std::shared_ptr<VLFileOperationCall>& call,
                                          const VLWebServiceResponse& response) {
    log("progressRequestFinished", pf::format("Response: %@ Error: %@", bodyText(response.body), response.error));
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    const VLBatchOperationPtr batch = call->batch();
    if (!reply.isOK() || !batch) {
        progressFailed(call, response);
        return;
    }
    forget(call);
    const pf::Value& progress = reply.data()[kVLWSProgress];
    batch->setCompletedOperations(progress[kVLWSCompleted]);
    batch->setFailedOperations(progress[kVLWSFailed]);
    batch->setTotalOperations(progress[kVLWSTotalItems]);
    const bool ended = reply.data()[kVLWSOperationStatus].boolValue();
    if (ended) batch->markAsCompleted();
    if (ended && batch->operationStatusCompleted()) {
        const long status = batch->failedOperations().integerValue() == batch->totalOperations().integerValue()
                                ? VLActivityStatusFailed
                                : VLActivityStatusComplete;
        recordActivity(activities()->activityTypeFromFileOperationType(batch->operationType()), status,
                       batch->toDictionary(), call->info());
        records()->resumeFileOperations();
        records()->removeDBEntryForBatchOperation(batch);
        registry()->removeBatchOperation(batch);
        post(kVLFileOperationsFinishedNotification, batchInfo(batch));
        application()->enableSystemIdleTimer();
        cleanupRenameInProgressData();
        return;
    }
    post(kVLFileOperationGetProgressNotification, batchInfo(batch));
    schedulePoll(batch);
}

void VLFileOperationAPI::progressFailed(const std::shared_ptr<VLFileOperationCall>& call,
                                        const VLWebServiceResponse& response) {
    if (call->retryShared(retryCount_, maxRetryCount(), "File Progress - retry %ld for request %@", true,
                          response.error))
        return;
    forget(call);
    analytics()->sendGoogleAnalyticsEventForAPIFailure(
        pf::format("Get file operation progress (getOperationStatus.psp) - failed with message %@", response.error));
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    const VLBatchOperationPtr batch = call->batch();
    if (batch && reply.parsed()[kVLWSCode].integerValue() == kVLOperationAlreadyFinishedCode) {
        // The device no longer knows the operation: it ended.
        recordActivity(activities()->activityTypeFromFileOperationType(batch->operationType()),
                       VLActivityStatusComplete, batch->toDictionary(), call->info());
        const std::shared_ptr<VLConnectionServices> c = VLConnectionServicesProvider::current();
        const std::optional<std::string> uid = c ? c->UID() : std::nullopt;
        const std::optional<std::string> stored = records()->searchDBEntryForBatchOperation(batch);
        if (stored && uid && *stored == *uid) records()->removeDBEntryForBatchOperation(batch);
    }
    if (batch) registry()->removeBatchOperation(batch);
    records()->resumeFileOperations();
    if (batch) post(kVLFileOperationsFailedNotification, batchInfo(batch));
    retryCount_ = 0;
    application()->enableSystemIdleTimer();
    cleanupRenameInProgressData();
}

void VLFileOperationAPI::fileOperationFailed(const std::shared_ptr<VLFileOperationCall>& call,
                                             const VLWebServiceResponse& response) {
    if (call->retryShared(retryCount_, maxRetryCount(), "File Operation - retry %ld for request %@", true,
                          response.error)) {
        // The retry waits in the file-operation queue, which the first attempt's start suspended.
        records()->resumeFileOperations();
        return;
    }
    forget(call);
    const VLBatchOperationPtr batch = call->batch();
    const long type = batch ? batch->operationType() : 0;
    recordActivity(activities()->activityTypeFromFileOperationType(type),
                   isCancellation(response.error) ? VLActivityStatusCancelled : VLActivityStatusFailed,
                   activitySource(*call), call->info(), response.error);
    analytics()->sendGoogleAnalyticsEventForAPIFailure(
        pf::format("File operation request (fileOperation.psp) - failed with message %@", response.error));
    if (batch) {
        registry()->removeBatchOperation(batch);
        records()->removeDBEntryForBatchOperation(batch);
    }
    records()->resumeFileOperations();
    post(kVLFileOperationsFailedNotification, batchInfo(batch));
    retryCount_ = 0;
    application()->enableSystemIdleTimer();
}

void VLFileOperationAPI::deleteAlbumsFailed(const std::shared_ptr<VLFileOperationCall>& call,
                                            const VLWebServiceResponse& response) {
    if (call->retryShared(retryCount_, maxRetryCount(), "Delete albums - retry %ld", false, response.error)) return;
    forget(call);
    const VLBatchOperationPtr batch = call->batch();
    recordActivity(VLActivityTypeDelete,
                   isCancellation(response.error) ? VLActivityStatusCancelled : VLActivityStatusFailed,
                   activitySource(*call), call->info(), response.error);
    analytics()->sendGoogleAnalyticsEventForAPIFailure(
        pf::format("Delete albums (deleteAlbum.psp) - failed with message %@", response.error));
    if (auto d = delegateAnswering<VLFileOperationAPIDelegate>(VLFileOperationAPIDelegate::kDeleteAlbumsFailed)) {
        log("deleteAlbumsRequestFailed", pf::format("Delete albums - failed with message %@", response.error));
        d->deleteAlbumsFailedWithError(response.error);
    }
    if (batch) {
        records()->removeDBEntryForBatchOperation(batch);
        registry()->removeBatchOperation(batch);
    }
    // A failure is reported as one: the album screens refresh on this notification too.
    post(kVLFileOperationsFailedNotification, batchInfo(batch));
    retryCount_ = 0;
}
