/*
 * Asks for the songs of one album, either a page or the whole list, and delivers them. The public
 * fetch methods all lead to start, which keeps the album in item_ and sends its title. When a
 * reply comes, acceptReply checks its form, writes the song total back into that same album object
 * and passes the songs on.
 */
#include "app/webservice/VLGetDetailedAlbumAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/webservice/VLWebServiceConstants.h"

namespace {

constexpr char kSongList[] = "song_list";

}  // namespace

std::shared_ptr<VLGetDetailedAlbumAPI> VLGetDetailedAlbumAPI::create() {
    return std::shared_ptr<VLGetDetailedAlbumAPI>(new VLGetDetailedAlbumAPI());
}

VLGetDetailedAlbumAPI::VLGetDetailedAlbumAPI()
    : VLMusicDetailAPIBase({"Album details listing - finished", "Album details listing - retry %ld",
                            "Album details listing - retry %ld", "Album details listing - failed with message %@",
                            "Album details listing - failed with message %@\n%@"}) {}

void VLGetDetailedAlbumAPI::start(const char* method, const std::shared_ptr<VLWebServiceSongCountItem>& album,
                                  std::optional<pf::Range> range, long long ordered, long long orderCriteria) {
    // Shared with the caller, who therefore sees the song count that acceptReply sets later.
    item_ = album;
    setOrderCriteria(orderCriteria);
    setOrderMode(ordered);
    VLWebServiceCall call;
    call.endpoint = "getAlbumDetail.psp";
    // A null album is allowed and sends an empty name.
    call.parameters.push_back(
        {kVLWSName, album ? album->title() : std::string(), VLWebServiceParameter::Form::Encoded});
    // Without a range no page parameters are sent, and the content type stays as it was before the
    // call.
    if (range) {
        setContentType(VLcontentDetailedAlbum);
        appendPage(call, range->location, range->length);
    }
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(orderCriteria)});
    call.requestLogFormat = range ? "Album detail list - request: %@" : "Album all detail list - request: %@";
    startCall(method, call);
}

void VLGetDetailedAlbumAPI::fetchDetailsOfAlbum(const std::shared_ptr<VLWebServiceSongCountItem>& album,
                                                pf::Range range, long long ordered, long long orderCriteria) {
    start("fetchDetailsOfAlbum", album, range, ordered, orderCriteria);
}

void VLGetDetailedAlbumAPI::fetchDetailsOfAlbum(const std::shared_ptr<VLWebServiceSongCountItem>& album,
                                                long long ordered, long long orderCriteria) {
    fetchDetailsOfAlbum(album, pf::Range(0, 60), ordered, orderCriteria);
}

void VLGetDetailedAlbumAPI::fetchAllDetailsOfAlbum(const std::shared_ptr<VLWebServiceSongCountItem>& album,
                                                   long long ordered, long long orderCriteria) {
    start("fetchAllDetailsOfAlbum", album, std::nullopt, ordered, orderCriteria);
}

// False means the reply has no usable song list or total. Those checks come first, so a rejected
// reply changes no album, logs no finish and reaches no delegate.
bool VLGetDetailedAlbumAPI::acceptReply(const VLDeviceReply& reply) {
    const pf::Value& data = reply.data();
    if (!data.isDictionary()) return false;
    const pf::Array* songs = data[kSongList].array();
    const pf::Value& count = data[kVLWSCount];
    // The total must be there and read as an integer (a number or a decimal text).
    if (!songs || !(count.isNumber() || count.isString())) return false;
    // A total of 12 and the text "12" both give 12 here.
    const long long total = count.integerValue();
    if (item_) item_->setSongsCount(total);
    logFinished();
    // A custom finish callback replaces the delegate's standard method and receives the songs
    // without the total. If it is set but the delegate is gone, nothing is called, yet the reply
    // still counts as accepted.
    if (finishedSelector_) {
        if (hasDelegate()) finishedSelector_(*songs);
    } else if (auto d = delegateAnswering<VLGetDetailedAlbumAPIDelegate>(VLGetDetailedAlbumAPIDelegate::kFinished)) {
        d->albumDetailListingAPIFinished(*songs, pf::Value(total));
    }
    return true;
}

void VLGetDetailedAlbumAPI::reportDefaultFailure() {
    if (auto d = delegateAnswering<VLGetDetailedAlbumAPIDelegate>(VLGetDetailedAlbumAPIDelegate::kFailed)) {
        d->albumDetailListingAPIFailed();
    }
}
