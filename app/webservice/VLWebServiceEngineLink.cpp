#include "app/webservice/VLWebServiceEngineLink.h"

#include <algorithm>

#include "app/foundation/NSURL_Additions.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/webservice/VLBaseWebServiceAPI.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace {

VLWebServiceResponse responseOf(const RQEHTTPRequest& request, std::optional<long> tag) {
    VLWebServiceResponse response;
    response.tag = tag;
    if (std::optional<pf::Data> body = request.responseData()) response.body = std::move(*body);
    response.error = request.error();
    return response;
}

// A request's copy does not keep its queue or priority.
void applyQueueSettings(RQEHTTPRequest& request, const VLWebServiceCall& call) {
    if (call.queuePriority) request.setQueuePriority(*call.queuePriority);
    if (call.firmwareDownloadQueue) request.setIsFirmwareDownloadRequest(true);
    if (call.isFileOperationRequest) request.setIsFileOperationRequest(true);
    if (call.userInfo.hasValue()) request.setUserInfo(call.userInfo);
}

}  // namespace

double VLWebServiceAttemptTimeLimit(double timeOutSeconds, long retriesOnTimeOut) {
    const double set = pf::UserDefaults::standardUserDefaults()->doubleForKey(kVLWebServiceAttemptTimeLimitKey);
    if (set > 0) return set;
    const double timeOut = timeOutSeconds > 0 ? timeOutSeconds : RQEHTTPRequest::defaultTimeOutSeconds();
    // Each of the engine's own retries follows a stall of up to one and a half time-outs.
    return timeOut * (kVLWebServiceAttemptTimeLimitFactor + 1.5 * static_cast<double>(std::max(0L, retriesOnTimeOut)));
}

double VLWebServiceCallTimeLimit(double attemptLimit) {
    return attemptLimit * kVLWebServiceCallTimeLimitFactor;
}

struct VLWebServiceEngineLink::State {
    std::weak_ptr<VLBaseWebServiceAPI> owner;
    std::shared_ptr<RQEHTTPRequest> request;
    VLWebServiceCall call;
    /// The attempt whose time limit runs (a delayed call on the main loop, this state its target).
    std::weak_ptr<RQEHTTPRequest> limited;
    /// The running attempt ran past its limit: a reply of it already on its way is not heard.
    bool overLimit = false;
    /// The whole call's limit runs (armed when its first attempt started; its
    /// delayed call's target is `callLimitTarget`).
    bool callLimitArmed = false;
    char callLimitTarget = 0;
    pf::Date callDeadline;
    /// The call ran past its overall limit: no attempt is started any more.
    bool callOverLimit = false;
    /// Counts starts and cancels: a failure handed on later belongs to the call it was made for.
    unsigned long turn = 0;

    void stopLimit() {
        pf::RunLoop::main().cancelPreviousPerformRequests(this);
        limited.reset();
    }
    void stopCallLimit() {
        pf::RunLoop::main().cancelPreviousPerformRequests(&callLimitTarget);
        callLimitArmed = false;
    }
    /// A new call: both limits start afresh with its first attempt.
    void resetLimits() {
        stopLimit();
        stopCallLimit();
        overLimit = false;
        callOverLimit = false;
    }
};

// Arms the running attempt's time limit, once per attempt, from the moment
// the engine starts it (time waiting in the engine's queue does not count).
void VLWebServiceEngineLink::armLimit(const std::shared_ptr<State>& state) {
    const std::shared_ptr<RQEHTTPRequest> request = state->request;
    if (!request || state->call.synchronous || state->limited.lock() == request) return;
    state->stopLimit();
    state->limited = request;
    const double limit =
        VLWebServiceAttemptTimeLimit(request->timeOutSeconds(), request->numberOfTimesToRetryOnTimeout());
    if (!state->callLimitArmed) armCallLimit(state, limit);
    const std::weak_ptr<State> weakState = state;
    const std::weak_ptr<RQEHTTPRequest> weakRequest = request;
    pf::RunLoop::main().after(limit, state.get(), [weakState, weakRequest] {
        const std::shared_ptr<State> state = weakState.lock();
        const std::shared_ptr<RQEHTTPRequest> running = weakRequest.lock();
        if (!state || !running || running != state->request) return;
        // Both limits fall at once: the call's wins, so no further attempt starts.
        if (state->callLimitArmed && state->callDeadline.timeIntervalSinceNow() <= 0) {
            callTimeUp(state);
            return;
        }
        state->limited.reset();
        state->overLimit = true;
        running->clearDelegatesAndCancel();
        const std::shared_ptr<VLBaseWebServiceAPI> owner = state->owner.lock();
        if (owner) owner->requestFailed({state->call.tag, {}, RQEHTTPRequest::requestTimedOutError()});
    });
}

// The whole call's limit, from its first attempt's start, over its retries.
void VLWebServiceEngineLink::armCallLimit(const std::shared_ptr<State>& state, double attemptLimit) {
    state->callLimitArmed = true;
    state->callDeadline = pf::Date::now().dateByAddingTimeInterval(VLWebServiceCallTimeLimit(attemptLimit));
    const std::weak_ptr<State> weakState = state;
    pf::RunLoop::main().after(VLWebServiceCallTimeLimit(attemptLimit), &state->callLimitTarget, [weakState] {
        if (const std::shared_ptr<State> state = weakState.lock()) callTimeUp(state);
    });
}

void VLWebServiceEngineLink::callTimeUp(const std::shared_ptr<State>& state) {
    state->stopCallLimit();
    state->callOverLimit = true;
    state->stopLimit();
    state->overLimit = true;
    if (state->request) state->request->clearDelegatesAndCancel();
    const std::shared_ptr<VLBaseWebServiceAPI> owner = state->owner.lock();
    if (owner) owner->requestFailed({state->call.tag, {}, RQEHTTPRequest::requestTimedOutError()});
}

VLWebServiceEngineLink::VLWebServiceEngineLink(std::weak_ptr<VLBaseWebServiceAPI> owner)
    : state_(std::make_shared<State>()), receiver_(std::make_shared<RQEHTTPRequestDelegate>()) {
    state_->owner = std::move(owner);
    const std::weak_ptr<State> weakState = state_;
    // Only the running attempt is heard; the owner is held for the length of
    // the callback, as its delegate may drop it meanwhile.
    auto deliver = [weakState](const std::shared_ptr<RQEHTTPRequest>& request, bool finished) {
        const std::shared_ptr<State> state = weakState.lock();
        if (!state || request != state->request || state->overLimit) return;
        state->stopLimit();
        const std::shared_ptr<VLBaseWebServiceAPI> owner = state->owner.lock();
        if (!owner) return;
        VLWebServiceResponse response = responseOf(*request, state->call.tag);
        if (finished) {
            owner->requestFinished(response);
        } else {
            owner->requestFailed(response);
        }
        // No further attempt followed: the call is over.
        if (state->request == request) state->stopCallLimit();
    };
    receiver_->setHandler(kRQERequestFinishedSelector,
                          [deliver](const std::shared_ptr<RQEHTTPRequest>& r, const pf::Value&) { deliver(r, true); });
    receiver_->setHandler(kRQERequestFailedSelector,
                          [deliver](const std::shared_ptr<RQEHTTPRequest>& r, const pf::Value&) { deliver(r, false); });
    receiver_->setHandler(kRQERequestStartedSelector,
                          [weakState](const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value&) {
                              const std::shared_ptr<State> state = weakState.lock();
                              if (!state || request != state->request) return;
                              armLimit(state);
                              if (const std::shared_ptr<VLBaseWebServiceAPI> owner = state->owner.lock()) {
                                  owner->requestStarted();
                              }
                          });
}

VLWebServiceEngineLink::~VLWebServiceEngineLink() {
    state_->stopLimit();
    state_->stopCallLimit();
    if (state_->request) state_->request->setDelegate(nullptr);
}

void VLWebServiceEngineLink::start(const VLWebServiceCall& call) {
    state_->resetLimits();
    ++state_->turn;
    if (state_->request) state_->request->setDelegate(nullptr);
    state_->call = call;
    const std::vector<std::string> parameters = call.wireParameters();
    pf::URLPtr url;
    if (call.absoluteURL) {
        url = pf::URL::URLWithString(*call.absoluteURL);
    } else if (call.address) {
        url = URLForAPIMethodQueryParametersIPAddress(
            call.endpoint, call.postForm ? VLQueryParameters() : VLQueryParameters(parameters), *call.address);
    } else {
        url = call.postForm ? URLForAPIMethod(call.endpoint) : URLForAPIMethod(call.endpoint, parameters);
    }
    VLRequestBuilder builder(url);
    if (call.postForm) builder.updateRequestWithPostBody(parameters);
    for (const auto& [name, value] : call.headers) builder.addRequestHeader(name, value);
    std::shared_ptr<RQEHTTPRequest> request = builder.makeRQEHTTPRequest();
    if (call.tag) request->setTag(*call.tag);
    // The family's settings go after the builder's.
    if (call.timeOutSeconds) request->setTimeOutSeconds(*call.timeOutSeconds);
    if (call.numberOfTimesToRetryOnTimeout) {
        request->setNumberOfTimesToRetryOnTimeout(*call.numberOfTimesToRetryOnTimeout);
    }
    if (call.noPersistentConnection) request->setShouldAttemptPersistentConnection(false);
    request->setResponseSizeLimitInMemory(kVLWebServiceResponseSizeLimit);
    applyQueueSettings(*request, call);
    request->setDelegate(receiver_);
    state_->request = request;
    if (call.synchronous) {
        request->startSynchronous();
    } else {
        request->startAsynchronous();
    }
}

void VLWebServiceEngineLink::retry() {
    if (!state_->request) return;
    if (state_->callOverLimit) {
        // The call is over: its owner hears the time-out again, on the next turn, instead of a new attempt.
        const std::weak_ptr<State> weakState = state_;
        pf::RunLoop::main().perform([weakState, turn = state_->turn] {
            const std::shared_ptr<State> state = weakState.lock();
            if (!state || state->turn != turn) return;
            if (const std::shared_ptr<VLBaseWebServiceAPI> owner = state->owner.lock()) {
                owner->requestFailed({state->call.tag, {}, RQEHTTPRequest::requestTimedOutError()});
            }
        });
        return;
    }
    state_->stopLimit();
    state_->overLimit = false;
    // The copy keeps the URL, method, body, headers, settings and tag.
    std::shared_ptr<RQEHTTPRequest> copy = state_->request->copy();
    applyQueueSettings(*copy, state_->call);
    copy->setDelegate(receiver_);
    state_->request = copy;
    if (state_->call.synchronous) {
        copy->startSynchronous();
    } else {
        copy->startAsynchronous();
    }
}

void VLWebServiceEngineLink::cancel() {
    state_->stopLimit();
    state_->stopCallLimit();
    ++state_->turn;
    if (state_->request) state_->request->clearDelegatesAndCancel();
}

void VLWebServiceEngineLink::cancelKeepingDelegate() {
    if (state_->request) state_->request->cancel();
}

bool VLWebServiceEngineLink::callTimeIsUp() const {
    return state_->callOverLimit;
}

std::string VLWebServiceEngineLink::urlDescription() const {
    const pf::URLPtr url = state_->request ? state_->request->url() : nullptr;
    return url ? url->absoluteString() : std::string("(null)");
}

std::string VLWebServiceEngineLink::bodyDescription() const {
    const std::shared_ptr<pf::Data> body = state_->request ? state_->request->postBody() : nullptr;
    return body ? std::string(body->begin(), body->end()) : std::string();
}

std::shared_ptr<RQEHTTPRequest> VLWebServiceEngineLink::request() const {
    return state_->request;
}

std::unique_ptr<VLWebServiceLink> VLWebServiceEngineLinkFactory::makeLink(std::weak_ptr<VLBaseWebServiceAPI> owner) {
    return std::make_unique<VLWebServiceEngineLink>(std::move(owner));
}
