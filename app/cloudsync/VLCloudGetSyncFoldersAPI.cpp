#include "app/cloudsync/VLCloudGetSyncFoldersAPI.h"

#include "app/cloudsync/VLCloudTypes.h"
#include "app/connection/VLCloudServiceFolderItem.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/UserDefaults.h"

namespace {

constexpr char kAllFoldersSyncedKey[] = "allFoldersSynced";

}  // namespace

std::shared_ptr<VLCloudGetSyncFoldersAPI> VLCloudGetSyncFoldersAPI::create() {
    return std::shared_ptr<VLCloudGetSyncFoldersAPI>(new VLCloudGetSyncFoldersAPI());
}

void VLCloudGetSyncFoldersAPI::getCloudFoldersForParentFolder(const std::optional<std::string>& parentFolder,
                                                              long cloudType) {
    setCloudType(cloudType);
    syncFolders_ = false;
    Member m;
    m.method = "getCloudFoldersForParentFolder";
    m.logName = "Cloud Get Folders";
    m.selector = "getCloudFoldersFinished:";
    m.callback = &VLCloudServiceAPIDelegate::getCloudFoldersFinished;
    VLWebServiceCall call;
    if (cloudType == kVLCloudTypeDropbox || cloudType == kVLCloudTypeGoogleDrive) {
        call.endpoint = cloudGetFoldersURLString();
        call.parameters.push_back(number("serviceID", cloudType));
    } else if (cloudType == kVLCloudTypeMarrowindDropbox) {
        call.endpoint = cloudGetFoldersURLString();
        if (parentFolder) call.parameters.push_back(encoded("parent", *parentFolder));
    }
    call.tag = kFoldersTag;
    call.timeOutSeconds = kVLCloudRequestTimeOutSeconds;
    startMember(m, call);
}

void VLCloudGetSyncFoldersAPI::getCloudSyncFoldersForCloudType(long cloudType) {
    setCloudType(cloudType);
    syncFolders_ = true;
    Member m;
    m.method = "getCloudSyncFoldersForCloudType";
    m.logName = "Cloud Get Sync Folders";
    m.selector = "getCloudSyncFoldersFinished:";
    m.callback = &VLCloudServiceAPIDelegate::getCloudSyncFoldersFinished;
    VLWebServiceCall call;
    // One endpoint for every type.
    call.endpoint = kVLCloudSyncFoldersEndpoint;
    call.tag = kSyncFoldersTag;
    call.timeOutSeconds = kVLCloudRequestTimeOutSeconds;
    startMember(m, call);
}

pf::Array VLCloudGetSyncFoldersAPI::foldersOf(const pf::Dictionary& data, bool chosen) const {
    pf::Array folders;
    const pf::Array* items = data[kVLCloudResultItemsKey].array();
    if (!items) return folders;
    for (const pf::Value& item : *items) {
        const pf::Dictionary* entry = item.dictionary();
        if (!entry) continue;
        auto record = VLCloudServiceFolderItem::folderForCloudType(cloudType(), *entry);
        if (!record) continue;
        if (chosen) record->sync = record->selected = true;
        folders.emplace_back(record);
    }
    return folders;
}

void VLCloudGetSyncFoldersAPI::handleReply(const pf::Value& reply, const VLWebServiceResponse& response) {
    const pf::Dictionary* data = dataOf(reply);
    const pf::Value type(static_cast<unsigned long>(cloudType()));
    if (!syncFolders_) {
        if (!hasOKStat(reply) || !data) {
            fail(response);
            return;
        }
        if (const pf::Value* synced = data->find(kAllFoldersSyncedKey)) {
            const auto defaults = pf::UserDefaults::standardUserDefaults();
            defaults->setBool(synced->boolValue(), kVLDropboxSyncAllFolderAndFilesKey);
            defaults->synchronize();
        }
        succeed(pf::Dictionary{{kVLCloudResultFoldersKey, foldersOf(*data, false)},
                               {kVLCloudResultSuccessKey, true},
                               {kVLCloudResultCloudTypeKey, type}});
        return;
    }
    const std::optional<long> code = replyCode(reply);
    const bool bareCode = code == kNoneUnderSyncCode || code == kAllUnderSyncCode;
    if (!hasOKStat(reply) && !bareCode) {
        fail(response);
        return;
    }
    if (data) {
        succeed(pf::Dictionary{{kVLCloudResultFoldersKey, foldersOf(*data, true)},
                               {kVLCloudResultSuccessKey, true},
                               {kVLCloudResultCloudTypeKey, type}});
        return;
    }
    if (!bareCode) {
        fail(response);
        return;
    }
    succeed(pf::Dictionary{{kVLCloudResultFoldersKey, pf::Array()},
                           {kVLCloudResultSuccessKey, true},
                           {kVLCloudResultAllFoldersUnderSyncKey, code == kAllUnderSyncCode},
                           {kVLCloudResultCloudTypeKey, type}});
}
