#include "app/webservice/VLGetHostnameAPI.h"

#include "app/webservice/VLDeviceReply.h"
#include "platform/foundation/Format.h"

std::shared_ptr<VLGetHostnameAPI> VLGetHostnameAPI::create() {
    return std::shared_ptr<VLGetHostnameAPI>(new VLGetHostnameAPI());
}

void VLGetHostnameAPI::getHostname() {
    VLWebServiceCall call;
    call.endpoint = "getHostName.psp";
    call.requestLogFormat = "Get Hostname - request: %@";
    startCall("getHostname", call);
}

void VLGetHostnameAPI::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    log("requestFinished", pf::format("Response: %@ Error: %@", bodyText(response.body), response.error));
    if (!reply.isOK()) {
        requestFailed(response);
        return;
    }
    const pf::Value& data = reply.data();
    if (const std::string* hostName = data["hostName"].string(); data.isDictionary() && hostName) {
        connection()->setHostname(*hostName);
    }
    log("requestFinished", pf::format("Get Hostname - finished with response %@", data));
}

void VLGetHostnameAPI::requestFailed(const VLWebServiceResponse& response) {
    if (retryAfterFailure("requestFailed", "Get Hostname - retry %ld")) return;
    log("requestFailed", pf::format("Get Hostname - failed with response %@", bodyText(response.body)));
    if (auto d = delegateAnswering<VLGetHostnameAPIDelegate>(VLGetHostnameAPIDelegate::kFailed)) {
        d->getHostnameAPIFailed();
    }
}
