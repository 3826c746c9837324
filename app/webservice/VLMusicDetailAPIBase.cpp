#include "app/webservice/VLMusicDetailAPIBase.h"

#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"

namespace {

constexpr char kAlbumList[] = "album_list";
constexpr char kAlbumCount[] = "album_count";
// Device kinds whose counts are not written into the items: a NAS and another wireless device.
constexpr long kNASKind = 3;
constexpr long kOtherWirelessKind = 1;

}  // namespace

void VLMusicDetailAPIBase::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    if (reply.isOK() && acceptReply(reply)) return;
    if (retryAfterRefusal("requestFinished", messages_.refusalRetry)) return;
    log("requestFinished", pf::format(messages_.refusal, reply.message()));
    reportFailure();
}

void VLMusicDetailAPIBase::requestFailed(const VLWebServiceResponse& response) {
    if (retryAfterFailure("requestFailed", messages_.failureRetry)) return;
    log("requestFailed", pf::format(messages_.failure, response.error, bodyText(response.body)));
    reportFailure();
}

void VLMusicDetailAPIBase::reportFailure() {
    if (failedSelector_) {
        if (hasDelegate()) failedSelector_();
        return;
    }
    reportDefaultFailure();
}

VLMusicDetailAPIBase::AlbumList VLMusicDetailAPIBase::albumList(const VLDeviceReply& reply, bool countFromList) {
    AlbumList list;
    const pf::Value& data = reply.data();
    if (!data.isDictionary()) return list;
    list.albums = data[kAlbumList].array();
    if (!list.albums) return list;
    list.songCount = numberOrZero(data[kVLWSCount]);
    list.albumCount = numberOrZero(data[kAlbumCount]);
    if (countFromList && list.albumCount != static_cast<long long>(list.albums->size())) {
        list.albumCount = static_cast<long long>(list.albums->size());
    }
    return list;
}

bool VLMusicDetailAPIBase::writesCountsBack() {
    const long kind = connectedZRVType();
    return kind != kNASKind && kind != kOtherWirelessKind;
}
