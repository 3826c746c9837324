#include "app/webservice/VLGetGenresAPI.h"

#include "app/core/VLContentTypes.h"
#include "app/webservice/VLWebServiceConstants.h"

std::shared_ptr<VLGetGenresAPI> VLGetGenresAPI::create() {
    return std::shared_ptr<VLGetGenresAPI>(new VLGetGenresAPI());
}

VLGetGenresAPI::VLGetGenresAPI()
    : VLMusicListAPIBase({"Genre listing - finished", "Genre listing - retry %ld", "Genre listing - retry %ld",
                          "Genre listing - failed with message %@", "Genre listing - failed with message %@\n%@"}) {}

void VLGetGenresAPI::fetchGenreInRange(pf::Range range, const std::string& searchKey, long long ordered) {
    range_ = range;
    searchKey_ = searchKey;
    setOrderMode(ordered);
    setOrderCriteria(1);
    setContentType(VLContentGenre);

    VLWebServiceCall call;
    call.endpoint = "getGenre.psp";
    appendPage(call, range.location, range.length);
    call.parameters.push_back({kVLWSOrder, nameOfOrderMode(ordered)});
    appendName(call, searchKey_);
    call.requestLogFormat = "Genre listing - request: %@";
    startCall("fetchGenreInRange", call);
}

void VLGetGenresAPI::fetchGenreInRange(pf::Range range, long long ordered) {
    fetchGenreInRange(range, {}, ordered);
}

void VLGetGenresAPI::fetchGenreListing() {
    fetchGenreInRange(pf::Range(0, 60), 1);
}

void VLGetGenresAPI::reportFinished(const pf::Array& items, const pf::Value& count) {
    if (auto d = delegateAnswering<VLGetGenresAPIDelegate>(VLGetGenresAPIDelegate::kFinished)) {
        d->genreListingAPIFinished(items, count);
    }
}

bool VLGetGenresAPI::answersFailed() const {
    return delegateAnswering<VLGetGenresAPIDelegate>(VLGetGenresAPIDelegate::kFailed) != nullptr;
}

void VLGetGenresAPI::reportFailed(const pf::ErrorPtr&) {
    if (auto d = delegateAnswering<VLGetGenresAPIDelegate>(VLGetGenresAPIDelegate::kFailed)) d->genreListingAPIFailed();
}
