#include "app/webservice/VLMusicListAPIBase.h"

#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"

void VLMusicListAPIBase::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    if (reply.isListingOK()) {
        log("requestFinished", messages_.finished);
        reportFinished(reply.items(), pf::Value(reply.countValue()));
        return;
    }
    if (retryAfterRefusal("requestFinished", messages_.refusalRetry)) return;
    if (!answersFailed()) return;
    log("requestFinished", pf::format(messages_.refusal, refusalLogValue(reply)));
    willReportRefusal();
    reportFailed(reply.listingError());
}

void VLMusicListAPIBase::requestFailed(const VLWebServiceResponse& response) {
    if (retryAfterFailure("requestFailed", messages_.failureRetry)) return;
    if (!answersFailed()) return;
    log("requestFailed", pf::format(messages_.failure, response.error, bodyText(response.body)));
    reportFailed(response.error);
}

void VLMusicListAPIBase::appendName(VLWebServiceCall& call, const std::string& searchKey) {
    if (!searchKey.empty()) call.parameters.push_back({kVLWSName, searchKey, VLWebServiceParameter::Form::Encoded});
}

void VLMusicListAPIBase::appendStartWith(VLWebServiceCall& call, const std::string& letter) {
    if (!letter.empty()) call.parameters.push_back({kVLWSStartWith, letter});
}
