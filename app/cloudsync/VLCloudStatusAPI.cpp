#include "app/cloudsync/VLCloudStatusAPI.h"

#include "app/cloudsync/VLCloudTypes.h"
#include "app/connection/VLAPIVersionsManager.h"

std::shared_ptr<VLCloudStatusAPI> VLCloudStatusAPI::create() {
    return std::shared_ptr<VLCloudStatusAPI>(new VLCloudStatusAPI());
}

void VLCloudStatusAPI::getCloudStatus() {
    Member m;
    m.method = "getCloudStatus";
    m.logName = "Cloud Status";
    m.selector = "getCloudStatusFinished:";
    m.callback = &VLCloudServiceAPIDelegate::getCloudStatusFinished;
    m.readsReplyOnFailure = false;
    m.typeInFailure = false;
    VLWebServiceCall call;
    call.endpoint = cloudStatusURLString();
    call.tag = kTag;
    startMember(m, call);
}

void VLCloudStatusAPI::handleReply(const pf::Value& reply, const VLWebServiceResponse& response) {
    const pf::Dictionary* data = dataOf(reply);
    if (!hasExactOKStat(reply) || !data) {
        fail(response);
        return;
    }
    pf::Dictionary result;
    result.set(kVLCloudResultSuccessKey, true);
    if (VLAPIVersionsManager::sharedInstance()->isGetCloudAuthUrlSupported()) {
        if (const pf::Array* services = (*data)[kVLCloudResultServicesKey].array())
            result.set(kVLCloudResultServicesKey, *services);
    } else {
        // The older API answers for its one Dropbox account.
        const pf::Value& linked = (*data)["isLinked"];
        pf::Dictionary service;
        service.set("isLinked", linked.hasValue() && linked.boolValue());
        service.set("email", (*data)["email"]);
        service.set("serviceID", static_cast<long>(kVLCloudTypeMarrowindDropbox));
        result.set(kVLCloudResultServicesKey, pf::Array{pf::Value(std::move(service))});
    }
    succeed(result);
}
