#include "app/cloudsync/VLCloudGetRootFoldersAPI.h"

#include "app/cloudsync/VLCloudTypes.h"
#include "app/connection/VLAPIVersionsManager.h"

std::shared_ptr<VLCloudGetRootFoldersAPI> VLCloudGetRootFoldersAPI::create() {
    return std::shared_ptr<VLCloudGetRootFoldersAPI>(new VLCloudGetRootFoldersAPI());
}

void VLCloudGetRootFoldersAPI::getCloudRootFolders() {
    Member m;
    m.method = "getCloudRootFolders";
    m.logName = "Cloud Root Folders";
    m.selector = "getCloudRootFoldersFinished:";
    m.callback = &VLCloudServiceAPIDelegate::getCloudRootFoldersFinished;
    VLWebServiceCall call;
    call.endpoint = kVLCloudRootFoldersEndpoint;
    startMember(m, call);
}

void VLCloudGetRootFoldersAPI::handleReply(const pf::Value& reply, const VLWebServiceResponse& response) {
    const pf::Dictionary* data = dataOf(reply);
    if (!hasExactOKStat(reply) || !data) {
        fail(response);
        return;
    }
    pf::Array items;
    if (const pf::Array* listed = (*data)[kVLCloudResultItemsKey].array()) items = *listed;
    if (!VLAPIVersionsManager::sharedInstance()->isGetCloudsSyncStatusSupported() && items.size() == 1) {
        if (const pf::Dictionary* only = items.front().dictionary()) {
            // The older device's one folder is its Dropbox folder.
            pf::Dictionary entry = *only;
            entry.set("serviceID", static_cast<long>(kVLCloudTypeMarrowindDropbox));
            items.front() = pf::Value(std::move(entry));
        }
    }
    succeed(pf::Dictionary{{kVLCloudResultItemsKey, items},
                           {kVLCloudResultSuccessKey, true},
                           {kVLCloudResultCloudTypeKey, static_cast<unsigned long>(cloudType())}});
}
