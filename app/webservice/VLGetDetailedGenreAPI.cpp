#include "app/webservice/VLGetDetailedGenreAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/webservice/VLWebServiceConstants.h"

std::shared_ptr<VLGetDetailedGenreAPI> VLGetDetailedGenreAPI::create() {
    return std::shared_ptr<VLGetDetailedGenreAPI>(new VLGetDetailedGenreAPI());
}

VLGetDetailedGenreAPI::VLGetDetailedGenreAPI()
    : VLMusicDetailAPIBase({"Genre albums listing - finished", "Genres albums listing - retry %ld",
                            "Genre albums listing - retry %ld", "Genre albums listing - failed with message %@",
                            "Genres albums listing - failed with message %@\n%@"}) {}

void VLGetDetailedGenreAPI::fetchGenres(const std::shared_ptr<VLWebServiceAlbumCountItem>& genre, pf::Range range,
                                        long long ordered, long long orderCriteria) {
    item_ = genre;
    setOrderCriteria(orderCriteria);
    setOrderMode(ordered);
    range_ = range;
    setContentType(VLContentDetailedGenre);
    VLWebServiceCall call;
    call.endpoint = "getGenreDetail.psp";
    appendPage(call, range.location, range.length);
    call.parameters.push_back(
        {kVLWSName, genre ? genre->title() : std::string(), VLWebServiceParameter::Form::Encoded});
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(orderCriteria)});
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    call.requestLogFormat = "Genres albums list - request: %@";
    startCall("fetchGenres", call);
}

void VLGetDetailedGenreAPI::fetchGenres(const std::shared_ptr<VLWebServiceAlbumCountItem>& genre, long long ordered,
                                        long long orderCriteria) {
    fetchGenres(genre, pf::Range(0, 60), ordered, orderCriteria);
}

bool VLGetDetailedGenreAPI::acceptReply(const VLDeviceReply& reply) {
    // A genre keeps the device's album count, whatever the list's length.
    const AlbumList list = albumList(reply, false);
    if (!list.albums) return false;
    if (item_ && writesCountsBack()) {
        item_->setSongsCount(list.songCount);
        item_->setAlbumCount(list.albumCount);
    }
    logFinished();
    const pf::Value albumCount(list.albumCount);
    if (finishedSelector_) {
        if (hasDelegate()) finishedSelector_(*list.albums, albumCount);
    } else if (auto d = delegateAnswering<VLGetDetailedGenreAPIDelegate>(VLGetDetailedGenreAPIDelegate::kFinished)) {
        d->genreDetailListingAPIFinished(*list.albums, albumCount);
    }
    return true;
}

void VLGetDetailedGenreAPI::reportDefaultFailure() {
    if (auto d = delegateAnswering<VLGetDetailedGenreAPIDelegate>(VLGetDetailedGenreAPIDelegate::kFailed)) {
        d->genreDetailsListingAPIFailed();
    }
}
