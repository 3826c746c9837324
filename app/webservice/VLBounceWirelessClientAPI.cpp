/*
 * Sends one bounce request to the drive and reduces the outcome to a result dictionary holding
 * either the OK or the failed value. A new call first drops the request still running. Both
 * callbacks end in report(), which hands the dictionary to the delegate if it still exists.
 */
#include "app/webservice/VLBounceWirelessClientAPI.h"

#include "app/webservice/VLDeviceReply.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Operation.h"

std::shared_ptr<VLBounceWirelessClientAPI> VLBounceWirelessClientAPI::create() {
    // The constructor is protected, so make_shared could not call it. The object has to be owned
    // by a shared_ptr for the base class to link its callbacks to it.
    return std::shared_ptr<VLBounceWirelessClientAPI>(new VLBounceWirelessClientAPI());
}

void VLBounceWirelessClientAPI::bounceWirelessClientAsync(bool async) {
    // Keeps the object alive to the end of this method: a blocking call, or one without an engine,
    // reports before startCall returns, and the delegate may then let go of its last reference.
    const std::shared_ptr<VLBaseWebServiceAPI> self = weak_from_this().lock();
    async_ = async;
    dropRunningRequest();
    log("bounceWirelessClientAsync", "Bounce API");
    VLWebServiceCall call;
    call.endpoint = "bounceMe.psp";
    call.queuePriority = pf::OperationQueuePriorityVeryHigh;
    call.synchronous = !async;
    startCall("bounceWirelessClientAsync", call);
}

void VLBounceWirelessClientAPI::report(const char* value) {
    pf::Dictionary result;
    result.set(kVLBounceWirelessClientResultKey, pf::Value(value));
    if (auto d = std::dynamic_pointer_cast<VLBounceWirelessClientAPIDelegate>(delegate())) {
        d->bounceWirelessClientRequestFinishedWithResult(result);
    }
}

void VLBounceWirelessClientAPI::requestFinished(const VLWebServiceResponse& response) {
    // A completed exchange can still carry a refusal, so the reply body decides between the two
    // results.
    if (!VLDeviceReply::parse(response.body).isOK()) {
        log("requestFinished", "Bounce - failed");
        report(kVLBounceWirelessClientResultFailed);
        return;
    }
    log("requestFinished", "Bounce - ok");
    report(kVLBounceWirelessClientResultOK);
}

void VLBounceWirelessClientAPI::requestFailed(const VLWebServiceResponse& response) {
    // An exchange that failed is also sent to analytics, which a refusal in requestFinished is
    // not.
    analytics()->sendGoogleAnalyticsEventForAPIFailure(
        pf::format("Bounce (bounceMe.psp) - failed with message %@", response.error));
    log("requestFailed", pf::format("Bounce - failed with error: %@\n%@", response.error, bodyText(response.body)));
    report(kVLBounceWirelessClientResultFailed);
}
