#include "app/cloudsync/VLCloudSetSyncFoldersAPI.h"

#include "app/cloudsync/VLCloudTypes.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSObject+JSON.h"

std::shared_ptr<VLCloudSetSyncFoldersAPI> VLCloudSetSyncFoldersAPI::create() {
    return std::shared_ptr<VLCloudSetSyncFoldersAPI>(new VLCloudSetSyncFoldersAPI());
}

void VLCloudSetSyncFoldersAPI::setCloudSyncFolders(const std::vector<std::string>& folders, long cloudType) {
    setCloudType(cloudType);
    Member m;
    m.method = "setCloudSyncFolders";
    m.logName = "Cloud Set Sync Folders";
    m.selector = "setCloudSyncFoldersFinished:";
    m.callback = &VLCloudServiceAPIDelegate::setCloudSyncFoldersFinished;
    pf::Array paths;
    for (const std::string& folder : folders) paths.emplace_back(folder);
    const pf::Dictionary body = cloudType == kVLCloudTypeMarrowindDropbox
                                    ? dictionaryForMarrowindDropboxSyncFolders(paths)
                                    : dictionaryForCloudSyncFoldersForCloudType(paths, cloudType);
    VLWebServiceCall call;
    call.endpoint = cloudSetSyncFoldersURLString();
    call.postForm = true;
    call.parameters.push_back(encoded("folders", JSONRepresentation(pf::Value(body)).value_or("")));
    if (VLAPIVersionsManager::sharedInstance()->isGetCloudAuthUrlSupported())
        call.parameters.push_back(number("serviceID", cloudType));
    call.tag = kTag;
    startMember(m, call);
}

void VLCloudSetSyncFoldersAPI::handleReply(const pf::Value& reply, const VLWebServiceResponse& response) {
    if (!hasExactOKStat(reply)) {
        fail(response);
        return;
    }
    succeed(pf::Dictionary{{kVLCloudResultSuccessKey, true},
                           {kVLCloudResultCloudTypeKey, static_cast<unsigned long>(cloudType())}});
}
