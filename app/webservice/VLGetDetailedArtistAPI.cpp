#include "app/webservice/VLGetDetailedArtistAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/webservice/VLWebServiceConstants.h"

std::shared_ptr<VLGetDetailedArtistAPI> VLGetDetailedArtistAPI::create() {
    return std::shared_ptr<VLGetDetailedArtistAPI>(new VLGetDetailedArtistAPI());
}

// The artist requests log under the playlist-songs messages.
VLGetDetailedArtistAPI::VLGetDetailedArtistAPI()
    : VLMusicDetailAPIBase({"Playlist songs listing - finished", "Playlist songs listing - retry %ld",
                            "Playlist songs listing - retry %ld", "Playlist songs listing - failed with message %@",
                            "Playlist songs listing - failed with message %@\n%@"}) {}

void VLGetDetailedArtistAPI::start(const char* method, const std::shared_ptr<VLWebServiceAlbumCountItem>& artist,
                                   std::optional<pf::Range> range, long long ordered, long long orderCriteria) {
    item_ = artist;
    setOrderCriteria(orderCriteria);
    setOrderMode(ordered);
    VLWebServiceCall call;
    call.endpoint = "getArtistDetail.psp";
    call.parameters.push_back(
        {kVLWSName, artist ? artist->title() : std::string(), VLWebServiceParameter::Form::Encoded});
    if (range) {
        setContentType(VLContentDetailedArtist);
        appendPage(call, range->location, range->length);
    }
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(orderCriteria)});
    call.requestLogFormat = "Artist detail list - request: %@";
    startCall(method, call);
}

void VLGetDetailedArtistAPI::fetchDetailsOfArtist(const std::shared_ptr<VLWebServiceAlbumCountItem>& artist,
                                                  pf::Range range, long long ordered, long long orderCriteria) {
    start("fetchDetailsOfArtist", artist, range, ordered, orderCriteria);
}

void VLGetDetailedArtistAPI::fetchDetailsOfArtist(const std::shared_ptr<VLWebServiceAlbumCountItem>& artist,
                                                  long long ordered, long long orderCriteria) {
    fetchDetailsOfArtist(artist, pf::Range(0, 60), ordered, orderCriteria);
}

void VLGetDetailedArtistAPI::fetchAllDetailsOfArtist(const std::shared_ptr<VLWebServiceAlbumCountItem>& artist,
                                                     long long ordered, long long orderCriteria) {
    start("fetchAllDetailsOfArtist", artist, std::nullopt, ordered, orderCriteria);
}

bool VLGetDetailedArtistAPI::acceptReply(const VLDeviceReply& reply) {
    // An artist's album count is always the length of the list it came with.
    const AlbumList list = albumList(reply, true);
    if (!list.albums) return false;
    if (item_ && writesCountsBack()) {
        item_->setSongsCount(list.songCount);
        item_->setAlbumCount(list.albumCount);
    }
    logFinished();
    const pf::Value albumCount(list.albumCount);
    if (finishedSelector_) {
        if (hasDelegate()) finishedSelector_(*list.albums, albumCount);
    } else if (auto d = delegateAnswering<VLGetDetailedArtistAPIDelegate>(VLGetDetailedArtistAPIDelegate::kFinished)) {
        d->artistDetailListingAPIFinished(*list.albums, albumCount);
    }
    return true;
}

void VLGetDetailedArtistAPI::reportDefaultFailure() {
    if (auto d = delegateAnswering<VLGetDetailedArtistAPIDelegate>(VLGetDetailedArtistAPIDelegate::kFailed)) {
        d->artistDetailListingAPIFailed();
    }
}
