#include "app/webservice/VLGetPartitionsAPI.h"

#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"

std::shared_ptr<VLGetPartitionsAPI> VLGetPartitionsAPI::create() {
    return std::shared_ptr<VLGetPartitionsAPI>(new VLGetPartitionsAPI());
}

void VLGetPartitionsAPI::fetchPartitionList() {
    dropRunningRequest();
    VLWebServiceCall call;
    call.endpoint = "folderbrowse.psp";
    call.parameters.push_back({kVLWSUrl, kVLWSDataRoot});
    log("fetchPartitionList", "Fetch partition list");
    startCall("fetchPartitionList", call);
}

void VLGetPartitionsAPI::report(bool success, const pf::Value& partitions) {
    pf::Dictionary result;
    result.set(kVLPartitionListingAPIResultKey, pf::Value(success));
    if (success && partitions.isArray()) result.set(kVLPartitionListingAPIPartitionKey, partitions);
    if (auto d = delegateAnswering<VLGetPartitionsAPIDelegate>(VLGetPartitionsAPIDelegate::kFinished)) {
        d->partitionListingFinishedWithResult(result);
    }
}

void VLGetPartitionsAPI::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    if (reply.isOK()) {
        log("requestFinished", pf::format("Partition listing - ok: %@", bodyText(response.body)));
        report(true, reply.data()[kVLWSFolders]);
        return;
    }
    if (retryAfterRefusal("requestFinished", "Partition listing - retry %ld")) return;
    if (delegateAnswering<VLGetPartitionsAPIDelegate>(VLGetPartitionsAPIDelegate::kFinished)) {
        log("requestFinished", pf::format("Partition listing - failed with message %@", reply.message()));
        report(false);
    }
}

void VLGetPartitionsAPI::requestFailed(const VLWebServiceResponse& response) {
    analytics()->sendGoogleAnalyticsEventForAPIFailure(
        pf::format("Partition listing (folderbrowse.psp) - failed with message %@", response.error));
    report(false);
}
