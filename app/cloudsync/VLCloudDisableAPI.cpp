#include "app/cloudsync/VLCloudDisableAPI.h"

#include "app/cloudsync/VLCloudTypes.h"

std::shared_ptr<VLCloudDisableAPI> VLCloudDisableAPI::create() {
    return std::shared_ptr<VLCloudDisableAPI>(new VLCloudDisableAPI());
}

void VLCloudDisableAPI::disableCloudType(long cloudType, bool deleteFiles) {
    setCloudType(cloudType);
    Member m;
    m.method = "disableCloudType";
    m.logName = "Cloud Disable";
    m.selector = "disableCloudFinished:";
    m.callback = &VLCloudServiceAPIDelegate::disableCloudFinished;
    VLWebServiceCall call;
    if (cloudType == kVLCloudTypeDropbox || cloudType == kVLCloudTypeGoogleDrive) {
        call.endpoint = cloudDisableURLString();
        call.parameters.push_back(number("serviceID", cloudType));
        call.parameters.push_back(number("deleteFiles", deleteFiles ? 1 : 0));
    } else if (cloudType == kVLCloudTypeMarrowindDropbox) {
        call.endpoint = cloudDisableURLString();
        call.parameters.push_back(number("deleteFiles", deleteFiles ? 1 : 0));
    }
    call.tag = kTag;
    startMember(m, call);
}

void VLCloudDisableAPI::handleReply(const pf::Value& reply, const VLWebServiceResponse& response) {
    if (!hasExactOKStat(reply)) {
        fail(response);
        return;
    }
    succeed(pf::Dictionary{{kVLCloudResultSuccessKey, true},
                           {kVLCloudResultCloudTypeKey, static_cast<unsigned long>(cloudType())}});
}
