#include "app/webservice/VLGetSongsAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/webservice/VLWebServiceConstants.h"

namespace {

// The first entry of the alphabet index.
constexpr char kGetSongsAPIAllLettersIndex[] = "#";

}  // namespace

std::shared_ptr<VLGetSongsAPI> VLGetSongsAPI::create() {
    return std::shared_ptr<VLGetSongsAPI>(new VLGetSongsAPI());
}

VLGetSongsAPI::VLGetSongsAPI()
    : VLMusicListAPIBase({"Music with sort listing - finished", "Music with sort listing - retry %ld",
                          "Music with sort listing - retry %ld", "Music with listing - failed with message %@",
                          "Music with sort listing - failed with message %@\n%@"}) {}

void VLGetSongsAPI::fetchMusicInRange(pf::Range range, const std::string& searchKey, const std::string& startWithLetter,
                                      long long ordered, long long orderCriteria) {
    const std::optional<std::string> filters = filtersInForce(kVLFilterTypeMusic, "Songs");
    range_ = range;
    setOrderMode(ordered);
    setOrderCriteria(orderCriteria);
    searchKey_ = searchKey;
    firstLetter_ = startWithLetter;
    setContentType(VLContentMusic);
    const char* orderKey = connection()->firmwareIsEqualOrGreaterThanQiullon() ? kVLWSOrder : kVLWSOrderedTalmet;

    VLWebServiceCall call;
    call.endpoint = filters ? "getFilteredItems.psp" : "getSong.psp";
    appendPage(call, range.location, range.length, filters.has_value());
    call.parameters.push_back({orderKey, nameOfOrderMode(ordered)});
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(orderCriteria)});
    if (filters) appendFilterParameters(call, kVLFilterTypeMusic, *filters);
    appendName(call, searchKey);
    appendStartWith(call, startWithLetter);
    call.postForm = filters.has_value();
    call.timeOutSeconds = kTimeOutSeconds;
    call.requestLogFormat = "Music listing - request: %@";
    call.logsBody = false;
    startCall("fetchMusicInRange", call);
}

void VLGetSongsAPI::fetchMusicInRange(pf::Range range) {
    fetchMusicInRange(range, {}, kGetSongsAPIAllLettersIndex, 1, 1);
}

void VLGetSongsAPI::fecthMusicListing() {
    fetchMusicInRange(pf::Range(0, 60));
}

void VLGetSongsAPI::reportFinished(const pf::Array& items, const pf::Value& count) {
    if (auto d = delegateAnswering<VLGetSongsAPIDelegate>(VLGetSongsAPIDelegate::kFinished)) {
        d->musicListingWithSortAPIFinished(items, count);
    }
}

bool VLGetSongsAPI::answersFailed() const {
    return delegateAnswering<VLGetSongsAPIDelegate>(VLGetSongsAPIDelegate::kFailed) != nullptr;
}

void VLGetSongsAPI::reportFailed(const pf::ErrorPtr& error) {
    if (auto d = delegateAnswering<VLGetSongsAPIDelegate>(VLGetSongsAPIDelegate::kFailed)) {
        d->musicListingWithSortAPIFailedWithError(error);
    }
}

void VLGetSongsAPI::willReportRefusal() {
    filters()->clearAllFiltersForType(kVLFilterTypeMusic);
}
