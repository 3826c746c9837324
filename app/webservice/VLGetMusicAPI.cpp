#include "app/webservice/VLGetMusicAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/webservice/VLWebServiceConstants.h"

std::shared_ptr<VLGetMusicAPI> VLGetMusicAPI::create() {
    return std::shared_ptr<VLGetMusicAPI>(new VLGetMusicAPI());
}

VLGetMusicAPI::VLGetMusicAPI()
    : VLMusicListAPIBase({"Music listing - finished", "Music listing - retry %ld", "Music listing - retry %ld",
                          "Music listing - failed with message %@", "Music listing - failed with message %@\n%@"}) {}

void VLGetMusicAPI::fetchMusicInRange(pf::Range range, long long ordered, long long byCriteria) {
    range_ = range;
    setOrderMode(ordered);
    setOrderCriteria(byCriteria);
    setContentType(VLContentMusic);
    const char* orderKey = connection()->firmwareIsEqualOrGreaterThanQiullon() ? kVLWSOrder : kVLWSOrderedTalmet;

    VLWebServiceCall call;
    call.endpoint = "getList.psp";
    appendPage(call, range.location, range.length);
    call.parameters.push_back({orderKey, nameOfOrderMode(ordered)});
    call.parameters.push_back({kVLWSOrderby, nameOfOrderCriteria(byCriteria)});
    call.parameters.push_back({kVLWSType, "MUSIC"});
    call.requestLogFormat = "Music listing - request: %@";
    startCall("fetchMusicInRange", call);
}

void VLGetMusicAPI::fecthMusicListing() {
    fetchMusicInRange(pf::Range(0, 60), 1, 1);
}

void VLGetMusicAPI::reportFinished(const pf::Array& items, const pf::Value& count) {
    if (auto d = delegateAnswering<VLGetMusicAPIDelegate>(VLGetMusicAPIDelegate::kFinished)) {
        d->getMusicAPIFinished(items, count);
    }
}

bool VLGetMusicAPI::answersFailed() const {
    return delegateAnswering<VLGetMusicAPIDelegate>(VLGetMusicAPIDelegate::kFailed) != nullptr;
}

void VLGetMusicAPI::reportFailed(const pf::ErrorPtr&) {
    if (auto d = delegateAnswering<VLGetMusicAPIDelegate>(VLGetMusicAPIDelegate::kFailed)) d->getMusicAPIFailed();
}
