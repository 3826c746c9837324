#include "app/webservice/VLGetMyPelloranContentsAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

constexpr char kGetMyPelloranContentsAPIRetry[] = "Main listing - retry %ld";

const char* recentTypeName(unsigned long long contentType) {
    switch (contentType) {
        case VLContentMovie:
            return kVLWSVideo;
        case VLContentMusic:
            return kVLWSMusic;
        case VLContentPicture:
            return kVLWSPhoto;
        case VLContentDocuments:
            return kVLWSDoc;
        default:
            return kVLWSMisc;
    }
}

void append(pf::Array& to, const pf::Value& entries) {
    if (const pf::Array* a = entries.array()) to.insert(to.end(), a->begin(), a->end());
}

}  // namespace

std::shared_ptr<VLGetMyPelloranContentsAPI> VLGetMyPelloranContentsAPI::create() {
    return std::shared_ptr<VLGetMyPelloranContentsAPI>(new VLGetMyPelloranContentsAPI());
}

void VLGetMyPelloranContentsAPI::getRecentlyViewedItemsForContentType(unsigned long long contentType) {
    requestedContentType_ = contentType;
    VLWebServiceCall call;
    call.endpoint = "getRecentItems.psp";
    call.parameters.push_back({kVLWSType, recentTypeName(contentType)});
    call.parameters.push_back({kVLWSCount, std::to_string(kItemCount)});
    call.tag = kRecentItemsTag;
    call.requestLogFormat = "Get recently viewed items - request: %@";
    call.requestLogLevel = VLLogLevelInfo;
    startCall("getRecentlyViewedItemsForContentType", call);
}

void VLGetMyPelloranContentsAPI::mainSummaryRequestOrdered(long long ordered, long long byCriteria) {
    setOrderMode(ordered);
    setOrderCriteria(byCriteria);
    VLWebServiceCall call;
    call.endpoint = "getList.psp";
    call.parameters.push_back({kVLWSType, kVLWSMedia});
    call.parameters.push_back({kVLWSCount, std::to_string(kItemCount)});
    call.parameters.push_back({kVLWSOrderedTalmet, nameOfOrderMode(ordered)});
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(byCriteria)});
    call.tag = kMainSummaryTag;
    call.requestLogFormat = "Main listing - request: %@";
    call.requestLogLevel = VLLogLevelInfo;
    startCall("mainSummaryRequestOrdered", call);
}

void VLGetMyPelloranContentsAPI::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    log("requestFinished", pf::format("Main listing - response: %@", reply.parsed()));
    if (!reply.isOK()) {
        requestFailed(response);
        return;
    }
    pf::Array videos, photos, music, documents;
    const pf::Value& data = reply.data();
    if (response.tag == kMainSummaryTag) {
        append(photos, data[kVLWSPhoto][kVLWSItems]);
        append(music, data[kVLWSMusic][kVLWSItems]);
        append(videos, data[kVLWSVideo][kVLWSItems]);
    } else if (response.tag == kRecentItemsTag) {
        switch (requestedContentType_) {
            case VLContentMovie:
                append(videos, data[kVLWSItems]);
                break;
            case VLContentMusic:
                append(music, data[kVLWSItems]);
                break;
            case VLContentPicture:
                append(photos, data[kVLWSItems]);
                break;
            case VLContentDocuments:
                append(documents, data[kVLWSItems]);
                break;
            default:
                break;
        }
    }
    if (auto d = delegateAnswering<VLGetMyPelloranContentsAPIDelegate>(VLGetMyPelloranContentsAPIDelegate::kFinished)) {
        log("requestFinished", "Main listing - finished", VLLogLevelInfo);
        pf::Dictionary result;
        result.set(std::to_string(VLContentMovie), pf::Value(std::move(videos)));
        result.set(std::to_string(VLContentMusic), pf::Value(std::move(music)));
        result.set(std::to_string(VLContentPicture), pf::Value(std::move(photos)));
        result.set(std::to_string(VLContentDocuments), pf::Value(std::move(documents)));
        d->mainSummaryRequestFinished(result);
        return;
    }
    pf::Dictionary info;
    info.set(kVLMainSummaryResponseKey, pf::Value(kVLMainSummarySucceeded));
    info.set(kVLReceivedContentType, pf::Value(requestedContentType_));
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLMainSummaryResponseNotification, nullptr, info);
}

void VLGetMyPelloranContentsAPI::requestFailed(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    if (retryAfterFailure("requestFailed", kGetMyPelloranContentsAPIRetry)) return;
    log("requestFailed",
        pf::format("Main listing - failed with message %@\n%@", response.error, bodyText(response.body)),
        VLLogLevelInfo);
    if (auto d = std::dynamic_pointer_cast<VLGetMyPelloranContentsAPIDelegate>(delegate())) {
        d->mainSummaryRequestFailedWithError(reply.deviceError());
    }
}
