// Renaming a file or folder, and making a folder.

#include "app/foundation/NSObject+JSON.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLAnalyticsConstants.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLFileOperationAPI.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "app/webservice/VLWebServiceOperationItems.h"
#include "platform/foundation/Format.h"

namespace {

using Kind = VLFileOperationCall::Kind;
using Form = VLWebServiceParameter::Form;
using namespace vlfileops;

constexpr char kRenameEndpoint[] = "renameFileOrFolder.psp";
constexpr char kRenameRevision[] = "1.1";
constexpr char kCreateFolderEndpoint[] = "createFolder.psp";
constexpr char kFolders[] = "folders";
constexpr char kCreateFolderLabel[] = "CreateFolder";

/// The text after the last "/" (empty for a path ending in one).
std::string lastComponent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void VLFileOperationAPI::renameFileOrFolder(const std::shared_ptr<VLWebServiceFileItem>& item,
                                            const std::string& newName) {
    if (!item) return;
    const std::shared_ptr<VLRenameServices> r = renames();
    if (r->hasCurrentDevice())
        r->setRenameInProgress(r->lastNavigationItem(), r->retreiveLastAccsessedMainScreenType());

    const bool folder = item->isFolderItem();
    const std::string currentName = item->currentName();
    const std::string path = item->devicePath();

    VLWebServiceCall call;
    call.endpoint = kRenameEndpoint;
    // Device paths go as the device gave them.
    call.parameters.push_back({kVLWSUrl, path});
    // Decoded first, so that a name holding escapes is not encoded twice.
    call.parameters.push_back({kVLWSNewName, decodedURLString(newName), Form::Encoded});
    call.tag = kRenameTag;
    call.requestLogFormat = "Rename File or Folder - request: %@";

    pf::Dictionary info;
    Kind kind = Kind::Rename;
    if (r->isRevisionOfAPI(kRenameEndpoint, kRenameRevision)) {
        auto batch = VLBatchOperation::create();
        batch->setOperationType(VLBatchOperationRename);
        batch->setFileOrFolderToBeRenamed(currentName);
        batch->setFinalNameOfFileOrFolder(newName);
        batch->setIsFolderType(folder);
        info = batchInfo(batch);
        info.set(kVLDictionaryRepresentingVLBaseItemKey, pf::Value(batch->toDictionary()));
        info.set(kVLNotificationCreationTimeKey, pf::Date::now());
        kind = Kind::RenameWithOperationID;
    } else {
        info.set(kVLWSOldName, currentName);
        info.set(kVLWSNewName, newName);
        info.set(kVLWSType, folder);
        info.set(kVLNotificationCreationTimeKey, pf::Date::now());
        info.set(kVLNotificationActivityNrOfSourceItemsKey, 1);
        info.set(kVLNotificationActivityTypeKey, activities()->stringFromActivityType(VLActivityTypeRename));
    }
    makeCall(kind, std::move(info))->begin("renameFileOrFolder", call);
}

void VLFileOperationAPI::renameFinished(const std::shared_ptr<VLFileOperationCall>& call,
                                        const VLWebServiceResponse& response) {
    log("renameFileOrFolderRequestFinished",
        pf::format("Response: %@ Error: %@", bodyText(response.body), response.error));
    if (!VLDeviceReply::parse(response.body).isOK()) {
        renameFailed(call, response);
        return;
    }
    forget(call);
    recordActivity(VLActivityTypeRename, VLActivityStatusComplete, call->info(), call->info());
    records()->resumeFileOperations();
    if (auto d = delegateAnswering<VLFileOperationAPIDelegate>(VLFileOperationAPIDelegate::kRenameFinished)) {
        d->renameFileOrFolderAPIFinished();
    }
    post(kVLRenameFileOrFolderFinishedNotification, call->info());
    cleanupRenameInProgressData();
}

void VLFileOperationAPI::renameFailed(const std::shared_ptr<VLFileOperationCall>& call,
                                      const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    // Without an OK reply the error is the device's (code 0 when none came).
    const pf::ErrorPtr error = reply.isOK() ? response.error : reply.deviceError();
    if (call->retryShared(retryCount_, maxRetryCount(), "Rename file of folder - retry %ld", false, response.error))
        return;
    forget(call);
    pf::Dictionary info = call->info();
    recordActivity(VLActivityTypeRename,
                   isCancellation(response.error) ? VLActivityStatusCancelled : VLActivityStatusFailed, info, info,
                   error);
    info.set(kVLFetchContentErrorKey, pf::Value(error));
    analytics()->sendGoogleAnalyticsEventForAPIFailure(
        pf::format("Rename file or folder (renameFileOrFolder.psp) - failed with message %@", response.error));
    log("renameFileOrFolderRequestFailed",
        pf::format("Rename file or folder - failed with message: %@\n%@", response.error, reply.parsed()));
    if (auto d = delegateAnswering<VLFileOperationAPIDelegate>(VLFileOperationAPIDelegate::kRenameFailed)) {
        d->renameFileOrFolderFailedWithError(error);
    }
    records()->resumeFileOperations();
    post(kVLRenameFileOrFolderFinishedNotification, info);
    cleanupRenameInProgressData();
    retryCount_ = 0;
}

void VLFileOperationAPI::createNewfolderWithPath(const std::string& path) {
    VLWebServiceCall call;
    call.endpoint = kCreateFolderEndpoint;
    call.postForm = true;
    call.parameters.push_back(
        {kFolders,
         JSONRepresentation(pf::Value(pf::Array{encodedURLParameterString(decodedURLString(path))})).value_or("[]")});
    call.headers.push_back({kVLWSAccept, "application/json"});
    call.requestLogFormat = "Create folder - request: %@";
    pf::Dictionary info;
    info.set(kVLWSName, lastComponent(path));
    // One attempt: a folder made twice would be refused the second time.
    makeCall(Kind::CreateFolder, std::move(info))->begin("createNewfolderWithPath", call);
}

bool VLFileOperationAPI::checkSuccessOrFailureOfCreateFolderOperation(const pf::Value& reply) {
    return reply[kVLWSData][kVLWSFailed].integerValue() == 0;
}

void VLFileOperationAPI::createFolderFinished(const std::shared_ptr<VLFileOperationCall>& call,
                                              const VLWebServiceResponse& response) {
    forget(call);
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    pf::Dictionary info = call->info();
    info.set(kVLNotificationCreationTimeKey, pf::Date::now());
    info.set(kVLNotificationActivityNrOfSourceItemsKey, 1);
    info.set(kVLNotificationActivityTypeKey, activities()->stringFromActivityType(VLActivityTypeCreateFolder));

    // Success needs an OK reply that names no failed folder.
    const bool succeeded =
        !response.error && reply.isOK() && checkSuccessOrFailureOfCreateFolderOperation(reply.parsed());
    if (!succeeded && reply.data().hasValue()) info.set(kVLActivityNotificationCreateFolderFailedKey, reply.data());
    // A request that failed as a whole names no folder: its error goes along, or the
    // screens would report a folder that was never made.
    if (!succeeded && !reply.data().hasValue()) {
        info.set(kVLFetchContentErrorKey, pf::Value(response.error ? response.error : reply.deviceError()));
    }

    pf::Dictionary activity = info;
    activity.set(kVLNotificationCompletionTimeKey, pf::Date::now());
    recordActivity(VLActivityTypeCreateFolder, succeeded ? VLActivityStatusComplete : VLActivityStatusFailed, activity,
                   info);
    records()->resumeFileOperations();
    if (auto d = delegateAnswering<VLFileOperationAPIDelegate>(VLFileOperationAPIDelegate::kCreateFolderFinished)) {
        d->createFolderAPIFinished();
    }
    if (succeeded) {
        analytics()->sendEvent(kGoogleAnalyticsActivityString, kCurrentOperationTypeFileOperationCreateNewFolder,
                               kCreateFolderLabel, std::nullopt);
    }
    post(kVLCreateNewFolderFinishedNotification, info);
    if (!succeeded) log("createFolderRequestFailedWithUserInfo", pf::format("Failed response: %@", pf::Value(info)));
}
