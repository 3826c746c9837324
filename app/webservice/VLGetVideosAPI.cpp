#include "app/webservice/VLGetVideosAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/foundation/NSString_Additions.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"

namespace {

constexpr char kGetVideosAPIRetry[] = "Video listing - retry %ld";
constexpr char kGetVideosAPIHomeVideosGenre[] = "Home Videos";
constexpr int kCategoryRetriesOnTimeout = 3;

using Form = VLWebServiceParameter::Form;

}  // namespace

std::shared_ptr<VLGetVideosAPI> VLGetVideosAPI::create() {
    return std::shared_ptr<VLGetVideosAPI>(new VLGetVideosAPI());
}

std::shared_ptr<VLGetVideosAPI> VLGetVideosAPI::initForHomeVideosWithRange(pf::Range range, long long orderMode,
                                                                           long long orderCriteria) {
    std::shared_ptr<VLGetVideosAPI> api = create();
    api->recordListing(range, orderMode, orderCriteria, {}, {}, nullptr, VLContentTypeDetailedVideoGenre);
    return api;
}

void VLGetVideosAPI::recordListing(pf::Range range, long long orderMode, long long criteria, std::string letter,
                                   std::string key, std::shared_ptr<VLWebServiceTitledItem> item,
                                   unsigned long contentType) {
    range_ = range;
    setOrderMode(orderMode);
    setOrderCriteria(criteria);
    firstLetter_ = std::move(letter);
    searchKey_ = std::move(key);
    detailedItem_ = std::move(item);
    setContentType(contentType);
}

const char* VLGetVideosAPI::categoryOrderKey() {
    return gates()->isGetQuillonVideosSupported() ? kVLWSOrder : kVLWSOrderedTalmet;
}

void VLGetVideosAPI::getVideosAPIRequestInRange(pf::Range range, const std::string& startWithLetter, long long ordered,
                                                long long byCriteria) {
    const std::optional<std::string> filters = filtersInForce(kVLFilterTypeVideos, "Videos");
    recordListing(range, ordered, byCriteria, startWithLetter, searchKey_, nullptr, VLContentMovie);
    const char* orderKey = connection()->firmwareIsEqualOrGreaterThanQiullon() ? kVLWSOrder : kVLWSOrderedTalmet;

    VLWebServiceCall call;
    if (gates()->isGetQuillonVideosSupported()) {
        call.endpoint = filters ? "getFilteredItems.psp" : "getVideo.psp";
    } else {
        call.endpoint = "getList.psp";
        call.parameters.push_back({kVLWSType, "VIDEO"});
    }
    appendPage(call, range.location, range.length, filters.has_value());
    call.parameters.push_back({orderKey, nameOfOrderMode(ordered)});
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(byCriteria)});
    if (filters) appendFilterParameters(call, kVLFilterTypeVideos, *filters);
    if (!startWithLetter.empty()) call.parameters.push_back({kVLWSStartWith, startWithLetter});
    call.postForm = filters.has_value();
    call.tag = gates()->isGetQuillonVideosSupported() ? kVideoListTag : kOldVideoListTag;
    call.requestLogFormat = "Video listing - request: %@";
    startCall("getVideosAPIRequestInRange", call);
}

void VLGetVideosAPI::getVideosAPIRequest() {
    getVideosAPIRequestInRange(pf::Range(0, 60), {}, 1, 1);
}

VLWebServiceCall VLGetVideosAPI::categoryList(const char* endpoint, const char* logFormat) const {
    VLWebServiceCall call;
    call.endpoint = endpoint;
    appendPage(call, range_.location, range_.length);
    call.parameters.push_back({categoryOrderKey(), nameOfOrderMode(orderMode())});
    call.tag = kCategoryListTag;
    call.requestLogFormat = logFormat;
    return call;
}

VLWebServiceCall VLGetVideosAPI::categoryDetails(const char* endpoint, const char* itemKey, const char* orderKey,
                                                 const char* logFormat) const {
    VLWebServiceCall call;
    call.endpoint = endpoint;
    call.parameters.push_back({itemKey, detailedItem_ ? detailedItem_->title() : std::string(), Form::Encoded});
    appendPage(call, range_.location, range_.length);
    call.parameters.push_back({orderKey, nameOfOrderMode(orderMode())});
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(orderCriteria())});
    call.tag = kCategoryDetailsTag;
    call.requestLogFormat = logFormat;
    return call;
}

void VLGetVideosAPI::getVideoGenresInRange(pf::Range range, long long ordered) {
    recordListing(range, ordered, 1, {}, {}, nullptr, VLContentTypeVideoGenre);
    startCall("getVideoGenresInRange", categoryList("getVideoGenreList.psp", "Video genre listing - request: %@"));
}

void VLGetVideosAPI::getDetailsForVideoGenre(const std::shared_ptr<VLWebServiceTitledItem>& genre, pf::Range range,
                                             long long ordered, long long byCriteria) {
    recordListing(range, ordered, byCriteria, {}, {}, genre, VLContentTypeDetailedVideoGenre);
    startCall("getDetailsForVideoGenre", categoryDetails("getVideoGenreDetail.psp", "genre", categoryOrderKey(),
                                                         "Video genre details listing - request: %@"));
}

void VLGetVideosAPI::requestForHomeVideoGenre(long long ordered, long long byCriteria) {
    // The genre details, with "orderby" before "order".
    VLWebServiceCall call;
    call.endpoint = "getVideoGenreDetail.psp";
    call.parameters.push_back({"genre", kGetVideosAPIHomeVideosGenre, Form::Encoded});
    appendPage(call, range_.location, range_.length);
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(byCriteria)});
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    call.tag = kCategoryDetailsTag;
    call.requestLogFormat = "Home video details listing - request: %@";
    startCall("requestForHomeVideoGenre", call);
}

void VLGetVideosAPI::getVideoYearsInRange(pf::Range range, long long ordered) {
    recordListing(range, ordered, 1, {}, {}, nullptr, VLContentTypeVideoYear);
    VLWebServiceCall call = categoryList("getVideoYearList.psp", "Video year listing - request: %@");
    call.noPersistentConnection = true;
    call.numberOfTimesToRetryOnTimeout = kCategoryRetriesOnTimeout;
    startCall("getVideoYearsInRange", call);
}

void VLGetVideosAPI::getDetailsForVideoYear(const std::shared_ptr<VLWebServiceTitledItem>& year, pf::Range range,
                                            long long ordered, long long byCriteria) {
    recordListing(range, ordered, byCriteria, {}, {}, year, VLContentTypeDetailedVideoYear);
    startCall("getDetailsForVideoYear", categoryDetails("getVideoYearDetail.psp", "year", categoryOrderKey(),
                                                        "Video year details listing - request: %@"));
}

void VLGetVideosAPI::getVideoAlbumsInRange(pf::Range range, const std::string& startWith, const std::string& searchKey,
                                           long long ordered) {
    recordListing(range, ordered, 1, startWith, searchKey, nullptr, VLContentTypeVideoAlbum);
    VLWebServiceCall call;
    call.endpoint = "getVideoAlbums.psp";
    appendPage(call, range.location, range.length);
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    if (!startWith.empty()) call.parameters.push_back({kVLWSStartWith, startWith});
    if (!isNilOrEmpty(searchKey)) call.parameters.push_back({kVLWSName, searchKey, Form::Encoded});
    call.tag = kCategoryListTag;
    call.noPersistentConnection = true;
    call.numberOfTimesToRetryOnTimeout = kCategoryRetriesOnTimeout;
    call.requestLogFormat = "Video album listing - request: %@";
    startCall("getVideoAlbumsInRange", call);
}

void VLGetVideosAPI::getDetailsForVideoAlbum(const std::shared_ptr<VLWebServiceTitledItem>& album, pf::Range range,
                                             long long ordered, long long byCriteria) {
    recordListing(range, ordered, byCriteria, {}, {}, album, VLContentTypeDetailedVideoAlbum);
    startCall("getDetailsForVideoAlbum", categoryDetails("getVideoAlbumDetails.psp", "albumName", kVLWSOrder,
                                                         "Video album details listing - request: %@"));
}

void VLGetVideosAPI::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    if (reply.isListingOK()) {
        if (response.tag == kCategoryListTag) {
            log("requestFinished", "Media category items listing - finished");
            if (auto d = delegateAnswering<VLMediaCategoryItemsDelegate>(VLGetVideosAPIDelegate::kCategoryFinished)) {
                d->getMediaCategoryItemsAPIFinished(
                    categoryResult(reply.items(), reply.count(), VLContentMediaCategoryVideos));
            }
        } else if (auto d = delegateAnswering<VLGetVideosAPIDelegate>(VLGetVideosAPIDelegate::kFinished)) {
            log("requestFinished", "Video listing - finished");
            d->getVideosAPIFinished(reply.items(), reply.count());
        }
        return;
    }
    if (retryAfterRefusal("requestFinished", kGetVideosAPIRetry)) return;
    if (auto d = delegateAnswering<VLGetVideosAPIDelegate>(VLGetVideosAPIDelegate::kFailed)) {
        log("requestFinished", pf::format("Video listing - failed with message %@", reply.message()));
        // Saved filters go with every final refusal, filtered request or not.
        filters()->clearAllFiltersForType(kVLFilterTypeVideos);
        d->getVideosAPIFailedWithError(reply.listingError());
    }
}

void VLGetVideosAPI::requestFailed(const VLWebServiceResponse& response) {
    if (retryAfterFailure("requestFailed", kGetVideosAPIRetry)) return;
    if (auto d = delegateAnswering<VLGetVideosAPIDelegate>(VLGetVideosAPIDelegate::kFailed)) {
        log("requestFailed",
            pf::format("Video listing - failed with message %@\n%@", response.error, bodyText(response.body)));
        d->getVideosAPIFailedWithError(response.error);
    }
}
