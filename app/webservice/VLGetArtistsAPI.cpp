/*
 * Builds the paged artist-list request and hands its outcome to the delegate. Every fetch ends in
 * the four-argument fetchArtistsInRange, which stores the query, sets order and content type, and
 * only then starts the call. Results go out through delegate lookups by selector name, and an
 * unanswered selector means no call.
 */
#include "app/webservice/VLGetArtistsAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/webservice/VLWebServiceConstants.h"

namespace {

constexpr char kAllLettersIndex[] = "#";

}  // namespace

std::shared_ptr<VLGetArtistsAPI> VLGetArtistsAPI::create() {
    return std::shared_ptr<VLGetArtistsAPI>(new VLGetArtistsAPI());
}

VLGetArtistsAPI::VLGetArtistsAPI()
    : VLMusicListAPIBase({"Artist listing - finished", "Artist listing - retry %ld", "Artist listing - retry %ld",
                          "Artist listing - failed with message %@", "Artist listing - failed with message %@\n%@"}) {}

// The search key comes before the first letter here, the reverse of the albums call. Both are
// strings, so swapped arguments still compile.
void VLGetArtistsAPI::fetchArtistsInRange(pf::Range range, const std::string& searchKey,
                                          const std::string& startWithLetter, long long ordered) {
    range_ = range;
    searchKey_ = searchKey;
    firstLetter_ = startWithLetter;
    setOrderMode(ordered);
    setOrderCriteria(1);
    setContentType(VLContentArtist);

    VLWebServiceCall call;
    call.endpoint = "getArtist.psp";
    appendPage(call, range.location, range.length);
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    appendName(call, searchKey);
    appendStartWith(call, startWithLetter);
    call.requestLogFormat = "Artist listing - request: %@";
    startCall("fetchArtistsInRange", call);
}

void VLGetArtistsAPI::fetchArtistsInRange(pf::Range range, long long ordered) {
    // The full overload treats "#" like any other letter and passes it to appendStartWith.
    fetchArtistsInRange(range, {}, kAllLettersIndex, ordered);
}

void VLGetArtistsAPI::fetchArtistListing() {
    fetchArtistsInRange(pf::Range(0, 60), 1);
}

void VLGetArtistsAPI::reportFinished(const pf::Array& items, const pf::Value& count) {
    if (auto d = delegateAnswering<VLGetArtistsAPIDelegate>(VLGetArtistsAPIDelegate::kFinished)) {
        d->artistListingAPIFinished(items, count);
    }
}

// Only tests whether a delegate answers the failure selector; the report itself is left to
// reportFailed.
bool VLGetArtistsAPI::answersFailed() const {
    return delegateAnswering<VLGetArtistsAPIDelegate>(VLGetArtistsAPIDelegate::kFailed) != nullptr;
}

void VLGetArtistsAPI::reportFailed(const pf::ErrorPtr&) {
    if (auto d = delegateAnswering<VLGetArtistsAPIDelegate>(VLGetArtistsAPIDelegate::kFailed)) {
        d->artistListingAPIFailed();
    }
}
