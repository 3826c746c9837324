#include "app/webservice/VLGetDetailedPlaylistAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/webservice/VLWebServiceConstants.h"

std::shared_ptr<VLGetDetailedPlaylistAPI> VLGetDetailedPlaylistAPI::create() {
    return std::shared_ptr<VLGetDetailedPlaylistAPI>(new VLGetDetailedPlaylistAPI());
}

VLGetDetailedPlaylistAPI::VLGetDetailedPlaylistAPI()
    : VLMusicListAPIBase({"Playlist songs listing - finished", "Playlist songs listing - retry %ld",
                          "Playlist songs listing - retry %ld", "Playlist songs listing - failed with message %@",
                          "Playlist songs listing - failed with message %@\n%@"}) {}

void VLGetDetailedPlaylistAPI::start(const std::shared_ptr<VLWebServiceLocatedItem>& playlist, pf::Range range,
                                     bool withOrder) {
    range_ = range;
    setContentType(VLContentDetailedPlaylist);
    VLWebServiceCall call;
    call.endpoint = "getPlaylistSongsDetails.psp";
    appendPage(call, range.location, range.length);
    call.parameters.push_back(
        {"url", playlist ? playlist->url() : std::string(), VLWebServiceParameter::Form::DecodedThenEncoded});
    if (withOrder) {
        call.parameters.push_back({kVLWSOrder, nameOfOrderMode(orderMode())});
        call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(orderCriteria())});
    }
    call.timeOutSeconds = kTimeOutSeconds;
    call.requestLogFormat = "Playlist songs list - request: %@";
    startCall("fetchPlaylistsDetailsOfItem", call);
}

void VLGetDetailedPlaylistAPI::fetchPlaylistsDetailsOfItem(const std::shared_ptr<VLWebServiceLocatedItem>& playlist,
                                                           pf::Range range) {
    setOrderMode(1);
    setOrderCriteria(1);
    start(playlist, range, false);
}

void VLGetDetailedPlaylistAPI::fetchPlaylistsDetailsOfItem(const std::shared_ptr<VLWebServiceLocatedItem>& playlist,
                                                           pf::Range range, long long ordered,
                                                           long long orderCriteria) {
    setOrderMode(ordered);
    setOrderCriteria(orderCriteria);
    start(playlist, range, true);
}

void VLGetDetailedPlaylistAPI::reportFinished(const pf::Array& items, const pf::Value& count) {
    if (auto d = delegateAnswering<VLGetDetailedPlaylistAPIDelegate>(VLGetDetailedPlaylistAPIDelegate::kFinished)) {
        d->detailedPlaylistListingAPIFinished(items, count);
    }
}

bool VLGetDetailedPlaylistAPI::answersFailed() const {
    return delegateAnswering<VLGetDetailedPlaylistAPIDelegate>(VLGetDetailedPlaylistAPIDelegate::kFailed) != nullptr;
}

void VLGetDetailedPlaylistAPI::reportFailed(const pf::ErrorPtr&) {
    if (auto d = delegateAnswering<VLGetDetailedPlaylistAPIDelegate>(VLGetDetailedPlaylistAPIDelegate::kFailed)) {
        d->detailedPlaylistListingAPIFailed();
    }
}

pf::Value VLGetDetailedPlaylistAPI::refusalLogValue(const VLDeviceReply& reply) const {
    return reply.parsed()[kVLWSName];
}
