/*
 * Builds the photo listing requests, sends them through the base class and sorts the replies into
 * delegate calls. A fetch first stores its order, item and content type, then fills a call with an
 * endpoint, a page, parameters and a tag. The tag comes back with the response and decides who
 * hears of it. A refused or malformed reply moves from the success handler to the failure handler,
 * which parses the body again, picks the error, may retry, and reports only when no retry was
 * started. Replies to playlist operations go on to handlers of their own.
 */
#include "app/webservice/VLGetPhotosAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Strings.h"

namespace {

constexpr char kGetPhotosAPIRetry[] = "Photos listing - retry %ld";
constexpr char kIsDeleted[] = "isDeleted";
// The device's refusal code whose "Playlist" messages are about photo playlists.
constexpr long long kPlaylistRefusalCode = 95;

using Form = VLWebServiceParameter::Form;

// The four listing tags are consecutive, 1013 to 1016, so a range test covers them: 1015 passes,
// 1017 (creating a playlist) does not, and a response without a tag is no listing. A listing tag
// outside this range would have its failures kept from the delegate.
bool isListingTag(std::optional<long> tag) {
    return tag && *tag >= VLGetPhotosAPI::kPhotoListTag && *tag <= VLGetPhotosAPI::kCategoryDetailsTag;
}

}  // namespace

// The constructor is protected, which std::make_shared cannot reach, so the object is made with
// new inside a member.
std::shared_ptr<VLGetPhotosAPI> VLGetPhotosAPI::create() {
    return std::shared_ptr<VLGetPhotosAPI>(new VLGetPhotosAPI());
}

// Must run before the call is built, because startCategoryList() reads the order mode back from
// the object. A null item clears the one left by an earlier album or date request.
void VLGetPhotosAPI::record(long long ordered, long long criteria, std::shared_ptr<VLWebServiceTitledItem> item,
                            unsigned long contentType) {
    setOrderMode(ordered);
    setOrderCriteria(criteria);
    detailedItem_ = std::move(item);
    setContentType(contentType);
}

void VLGetPhotosAPI::fetchPicturesInRange(pf::Range range, long long ordered, long long byCriteria) {
    // An empty optional means that no photo filter is in force. The same value picks the endpoint
    // behind the gate, adds the filter parameters and turns the request into a posted form, so
    // these stay in step.
    const std::optional<std::string> filters = filtersInForce(kVLFilterTypePhotos, "Photos");
    record(ordered, byCriteria, nullptr, VLContentPicture);
    // The name of the order parameter depends on the firmware, a test separate from the feature
    // gate that picks the endpoint.
    const char* orderKey = connection()->firmwareIsEqualOrGreaterThanQiullon() ? kVLWSOrder : kVLWSOrderedTalmet;

    VLWebServiceCall call;
    if (gates()->isGetQuillonPhotosSupported()) {
        call.endpoint = filters ? "getFilteredItems.psp" : "getPhoto.psp";
    } else {
        // The general list serves more than one type, so the request has to name photos.
        call.endpoint = "getList.psp";
        call.parameters.push_back({kVLWSType, "PHOTO"});
    }
    appendPage(call, range.location, range.length, filters.has_value());
    call.parameters.push_back({orderKey, nameOfOrderMode(ordered)});
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(byCriteria)});
    if (filters) appendFilterParameters(call, kVLFilterTypePhotos, *filters);
    call.postForm = filters.has_value();
    call.tag = gates()->isGetQuillonPhotosSupported() ? kPhotoListTag : kOldPhotoListTag;
    call.requestLogFormat = "Photos listing - request: %@";
    startCall("fetchPicturesInRange", call);
}

void VLGetPhotosAPI::fetchPicturesListing() {
    fetchPicturesInRange(pf::Range(0, 60), 1, 1);
}

// Shared by albums and dates. Both use one tag, so their replies take the same path, and the
// recorded content type is what tells them apart.
void VLGetPhotosAPI::startCategoryList(const char* method, const char* endpoint, pf::Range range,
                                       const char* logFormat) {
    VLWebServiceCall call;
    call.endpoint = endpoint;
    appendPage(call, range.location, range.length);
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(orderMode())});
    call.tag = kCategoryListTag;
    call.requestLogFormat = logFormat;
    startCall(method, call);
}

void VLGetPhotosAPI::fetchPhotoAlbumsInRange(pf::Range range, long long ordered) {
    record(ordered, 1, nullptr, VLContentTypePhotoAlbums);
    startCategoryList("fetchPhotoAlbumsInRange", "getPhotoAlbums.psp", range, "Photo albums listing - request: %@");
}

void VLGetPhotosAPI::getPhotoDatesInRange(pf::Range range, long long ordered) {
    record(ordered, 1, nullptr, VLContentTypePhotoDayTaken);
    startCategoryList("getPhotoDatesInRange", "getPhotoDatesQuery.psp", range, "Photo dates listing - request: %@");
}

void VLGetPhotosAPI::fetchDetailsForPhotoAlbum(const std::shared_ptr<VLWebServiceTitledItem>& album, pf::Range range,
                                               long long ordered, long long byCriteria) {
    record(ordered, byCriteria, album, VLContentTypeDetailedPhotoAlbums);
    VLWebServiceCall call;
    call.endpoint = "getPhotoAlbumDetails.psp";
    // Without an album the name is sent empty, not left out.
    call.parameters.push_back({"albumName", album ? album->title() : std::string(), Form::Encoded});
    appendPage(call, range.location, range.length);
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(byCriteria)});
    call.tag = kCategoryDetailsTag;
    call.requestLogFormat = "Photo album details listing - request: %@";
    startCall("fetchDetailsForPhotoAlbum", call);
}

void VLGetPhotosAPI::getDetailsForPhotoDate(const std::shared_ptr<VLWebServiceTitledItem>& date, pf::Range range,
                                            long long ordered, long long byCriteria) {
    record(ordered, byCriteria, date, VLContentTypeDetailedPhotoDayTaken);
    VLWebServiceCall call;
    call.endpoint = "getPhotoDatesDetails.psp";
    appendPage(call, range.location, range.length);
    // The date goes as the device gave it, after "count".
    call.parameters.push_back({"date", date ? date->title() : std::string()});
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(byCriteria)});
    call.tag = kCategoryDetailsTag;
    call.requestLogFormat = "Photo dates details listing - request: %@";
    startCall("getDetailsForPhotoDate", call);
}

// Keeps the order of the entries. A missing flag, or one that is not a number, leaves the entry
// in.
pf::Array VLGetPhotosAPI::removeDeletedImagesFromArray(const pf::Array& entries) {
    pf::Array kept;
    for (const pf::Value& entry : entries) {
        const pf::Value& deleted = entry[kIsDeleted];
        if (deleted.isNumber() && deleted.doubleValue() == 1) continue;
        kept.push_back(entry);
    }
    return kept;
}

void VLGetPhotosAPI::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    // The item check is skipped for playlist operations, whose replies are not handled as
    // listings.
    if (!reply.isOK() || (!isPlaylistOperationTag(response.tag) && reply.hasMalformedItems())) {
        // Every refusal forgets the saved photo filters, before any retry.
        filters()->clearAllFiltersForType(kVLFilterTypePhotos);
        requestFailed(response);
        return;
    }
    if (isPlaylistOperationTag(response.tag)) {
        playlistOperationFinished(response, reply);
        return;
    }
    const pf::Array entries = removeDeletedImagesFromArray(reply.items());
    // The device's count is passed on unreduced: a page of 60 with 2 deleted entries gives 58
    // entries beside the same count.
    const pf::Value count(reply.countValue());
    if (response.tag == kCategoryListTag) {
        if (auto d = delegateAnswering<VLMediaCategoryItemsDelegate>(VLGetPhotosAPIDelegate::kCategoryFinished)) {
            d->getMediaCategoryItemsAPIFinished(categoryResult(entries, count, VLContentMediaCategoryPictures));
        }
        return;
    }
    // Album and date details arrive here too, since their pages hold photos just as the whole list
    // does.
    if (auto d = delegateAnswering<VLGetPhotosAPIDelegate>(VLGetPhotosAPIDelegate::kFinished)) {
        d->getPhotosAPIFinished(entries, count);
    }
}

void VLGetPhotosAPI::requestFailed(const VLWebServiceResponse& response) {
    VLDeviceReply reply = VLDeviceReply::parse(response.body);
    const std::string text = bodyText(response.body);
    pf::ErrorPtr error;
    pf::Dictionary info;
    // Three cases: an accepted reply with malformed items gives a listing error, a refusal gives
    // the device's error, and otherwise the engine's own error stands with no info.
    if (reply.isOK() && !isPlaylistOperationTag(response.tag) && reply.hasMalformedItems()) {
        error = reply.listingError();
        info.set(kVLFetchContentErrorKey, pf::Value(error));
    } else if (!reply.isOK()) {
        const pf::Value& message = reply.message();
        // The new wording is put into the parsed reply before deviceError() is called, so the
        // error is made from the changed message. The string test comes first because the message
        // may be missing.
        if (reply.parsed()[kVLWSCode].integerValue() == kPlaylistRefusalCode && message.string() &&
            pf::hasPrefix(*message.string(), kVLPlaylist)) {
            const std::string rewritten = pf::stringByReplacingOccurrencesOfString(
                *message.string(), kVLPlaylist, kVLSlideshowOperationFailedErrorMessagePrefix);
            reply.parsed().mutableDictionary()->set(kVLWSMessage, rewritten);
        }
        error = reply.deviceError();
        info.set(kVLFetchContentErrorKey, pf::Value(error));
    } else {
        error = response.error;
    }

    // A cancelled playlist operation is not sent again.
    const bool cancelledOperation = isPlaylistOperationTag(response.tag) && vlfileops::isCancellation(response.error);
    // The test for cancellation comes first, so a cancelled operation never reaches the retry
    // call. A cancelled listing still does.
    if (!cancelledOperation && retryAfterFailure("requestFailed", kGetPhotosAPIRetry)) return;
    errorInfo_ = info;
    if (isPlaylistOperationTag(response.tag)) {
        playlistOperationFailed(response, reply, error);
        return;
    }
    if (isListingTag(response.tag)) {
        // The log gets the engine's error and the body text, while the delegate gets the error
        // chosen above.
        log("requestFailed", pf::format("Photos listing - failed with message %@\n%@", response.error, text));
        if (auto d = delegateAnswering<VLGetPhotosAPIDelegate>(VLGetPhotosAPIDelegate::kFailed)) {
            d->pictureListingAPIFailedWithError(error);
        }
    }
}
