/*
 * Builds the paged album-list request and passes its outcome to the delegate. The shorter fetch
 * methods fill in defaults and end in the four-argument fetchAlbumsInRange, which records the
 * query on the object before starting the call. The report methods look the delegate up by
 * selector name, so a delegate that does not answer a selector is passed over.
 */
#include "app/webservice/VLGetAlbumsAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/webservice/VLWebServiceConstants.h"

std::shared_ptr<VLGetAlbumsAPI> VLGetAlbumsAPI::create() {
    return std::shared_ptr<VLGetAlbumsAPI>(new VLGetAlbumsAPI());
}

// The texts are told apart by position, and their placeholders fix the arguments: an integer for
// the retries, two objects for the last one.
VLGetAlbumsAPI::VLGetAlbumsAPI()
    : VLMusicListAPIBase({"Album listing - finished", "Album listing - retry %ld", "Playlist listing - retry %ld",
                          "Album listing - failed with message %@", "Playlist listing - failed with message %@\n%@"}) {}

void VLGetAlbumsAPI::fetchAlbumsInRange(pf::Range range, const std::string& startWithLetter,
                                        const std::string& searchkey, long long ordered) {
    // Each fetch overwrites these fields, so values given earlier through the setters do not
    // survive it.
    range_ = range;
    firstLetter_ = startWithLetter;
    searchKey_ = searchkey;
    setOrderMode(ordered);
    setOrderCriteria(1);
    // The albums list is recorded as the detailed-album content type.
    setContentType(VLcontentDetailedAlbum);

    VLWebServiceCall call;
    call.endpoint = "getAlbum.psp";
    appendStartWith(call, startWithLetter);  // the albums list takes the letter first
    appendPage(call, range.location, range.length);
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    appendName(call, searchKey_);
    call.requestLogFormat = "Album list - request: %@";
    startCall("fetchAlbumsInRange", call);
}

void VLGetAlbumsAPI::fetchAlbumsInRange(pf::Range range, long long ordered) {
    fetchAlbumsInRange(range, {}, {}, ordered);
}

void VLGetAlbumsAPI::fetchAlbumListing() {
    // Location 0 with length 60; the following page would start at 60.
    fetchAlbumsInRange(pf::Range(0, 60), 1);
}

void VLGetAlbumsAPI::reportFinished(const pf::Array& items, const pf::Value& count) {
    if (auto d = delegateAnswering<VLGetAlbumsAPIDelegate>(VLGetAlbumsAPIDelegate::kFinished)) {
        d->albumListingAPIFinished(items, count);
    }
}

bool VLGetAlbumsAPI::answersFailed() const {
    return delegateAnswering<VLGetAlbumsAPIDelegate>(VLGetAlbumsAPIDelegate::kFailed) != nullptr;
}

// The error is dropped because the delegate's failure method takes no argument.
void VLGetAlbumsAPI::reportFailed(const pf::ErrorPtr&) {
    if (auto d = delegateAnswering<VLGetAlbumsAPIDelegate>(VLGetAlbumsAPIDelegate::kFailed)) d->albumListingAPIFailed();
}
