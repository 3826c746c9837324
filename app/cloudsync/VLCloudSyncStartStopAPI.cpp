#include "app/cloudsync/VLCloudSyncStartStopAPI.h"

#include "app/cloudsync/VLCloudTypes.h"

std::shared_ptr<VLCloudSyncStartStopAPI> VLCloudSyncStartStopAPI::create() {
    return std::shared_ptr<VLCloudSyncStartStopAPI>(new VLCloudSyncStartStopAPI());
}

void VLCloudSyncStartStopAPI::startSyncForCloudType(long cloudType) {
    setCloudType(cloudType);
    stopping_ = false;
    Member m;
    m.method = "startSyncForCloudType";
    m.logName = "Cloud Start Sync";
    m.selector = "startCloudSyncFinished:";
    m.callback = &VLCloudServiceAPIDelegate::startCloudSyncFinished;
    VLWebServiceCall call;
    call.endpoint = kVLCloudStartSyncEndpoint;
    call.tag = kStartTag;
    startMember(m, call);
}

void VLCloudSyncStartStopAPI::stopSyncForCloudType(long cloudType) {
    setCloudType(cloudType);
    stopping_ = true;
    Member m;
    m.method = "stopSyncForCloudType";
    m.logName = "Cloud Stop Sync";
    m.selector = "stopCloudSyncFinished:";
    m.callback = &VLCloudServiceAPIDelegate::stopCloudSyncFinished;
    VLWebServiceCall call;
    if (cloudType == kVLCloudTypeDropbox || cloudType == kVLCloudTypeGoogleDrive) {
        call.endpoint = cloudStopSyncURLString();
        call.parameters.push_back(number("serviceID", cloudType));
    } else if (cloudType == kVLCloudTypeMarrowindDropbox) {
        call.endpoint = cloudStopSyncURLString();
    }
    call.tag = kStopTag;
    startMember(m, call);
}

void VLCloudSyncStartStopAPI::handleReply(const pf::Value& reply, const VLWebServiceResponse& response) {
    const bool done = hasExactOKStat(reply) || (stopping_ && replyCode(reply) == kAlreadyStoppedCode);
    if (!done) {
        fail(response);
        return;
    }
    succeed(pf::Dictionary{{kVLCloudResultSuccessKey, true},
                           {kVLCloudResultCloudTypeKey, static_cast<unsigned long>(cloudType())}});
}
