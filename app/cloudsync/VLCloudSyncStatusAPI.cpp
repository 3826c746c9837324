#include "app/cloudsync/VLCloudSyncStatusAPI.h"

#include "app/cloudsync/VLCloudTypes.h"
#include "app/connection/VLAPIVersionsManager.h"

std::shared_ptr<VLCloudSyncStatusAPI> VLCloudSyncStatusAPI::create() {
    return std::shared_ptr<VLCloudSyncStatusAPI>(new VLCloudSyncStatusAPI());
}

void VLCloudSyncStatusAPI::getSyncStatus() {
    Member m;
    m.method = "getSyncStatus";
    m.logName = "Cloud Sync Status";
    m.selector = "getCloudSyncStatusFinished:";
    m.callback = &VLCloudServiceAPIDelegate::getCloudSyncStatusFinished;
    VLWebServiceCall call;
    call.endpoint = getCloudSyncStatusAPI();
    startMember(m, call);
}

void VLCloudSyncStatusAPI::handleReply(const pf::Value& reply, const VLWebServiceResponse& response) {
    const pf::Dictionary* data = dataOf(reply);
    if (!hasExactOKStat(reply) || !data) {
        fail(response);
        return;
    }
    pf::Array items;
    if (const pf::Array* listed = (*data)[kVLCloudResultItemsKey].array()) {
        items = *listed;
    } else if (VLAPIVersionsManager::sharedInstance()->isGetDropboxSyncStatusSupported()) {
        items.emplace_back(pf::Dictionary{{"serviceID", static_cast<long>(kVLCloudTypeMarrowindDropbox)},
                                          {"newSyncActivity", (*data)["newSyncActivity"].boolValue()},
                                          {"syncInProgress", (*data)["syncInProgress"].boolValue()}});
    }
    succeed(pf::Dictionary{{kVLCloudResultItemsKey, items},
                           {kVLCloudResultSuccessKey, true},
                           {kVLCloudResultCloudTypeKey, static_cast<unsigned long>(cloudType())}});
}
