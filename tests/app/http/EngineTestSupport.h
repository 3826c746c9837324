#pragma once

// Helpers for the request engine's tests: driving the main thread, and a
// delegate that records what reaches it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/http/RQEHTTPRequest.h"
#include "app/http/detail/RQEThreads.h"
#include "platform/foundation/JSON.h"
#include "support/Peers.h"

namespace enginetest {

/// Runs the main thread's work until `done` holds; false when it did not
/// within a few seconds (a guard against hangs, not a timing).
inline bool runMainUntil(const std::function<bool()>& done, double limitSeconds = 20) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        rqe::detail::runMainLoopOnce(0.02);
    }
    return true;
}

inline pf::URLPtr url(const std::string& text) {
    return pf::URL::URLWithString(text);
}

/// Records every message it answers, with the thread it came on.
class RecordingDelegate : public RQEHTTPRequestDelegate {
public:
    explicit RecordingDelegate(const std::string& name = "delegate") : name_(name) {
        for (const char* s : {kRQERequestStartedSelector, kRQERequestDidReceiveResponseHeadersSelector,
                              kRQERequestFinishedSelector, kRQERequestFailedSelector, kRQERequestRedirectedSelector}) {
            answer(s);
        }
    }

    void answer(const std::string& selector) {
        setHandler(selector, [this, selector](const std::shared_ptr<RQEHTTPRequest>&, const pf::Value& argument) {
            std::lock_guard lock(mutex_);
            events_.push_back(name_ + " " + selector);
            if (!rqe::detail::isMainThread()) offMain_ = true;
            if (selector == kRQERequestWillRedirectToURLSelector) redirectTarget = argument.objectAs<pf::URL>();
            if (selector == kRQERequestDidReceiveDataSelector && argument.data()) {
                data.insert(data.end(), argument.data()->begin(), argument.data()->end());
            }
        });
    }

    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::size_t count(const std::string& selector) const {
        std::size_t n = 0;
        for (const auto& e : events()) n += e == name_ + " " + selector;
        return n;
    }
    bool ended() const { return count(kRQERequestFinishedSelector) + count(kRQERequestFailedSelector) > 0; }
    bool offMain() const { return offMain_; }

    pf::URLPtr redirectTarget;
    pf::Data data;

private:
    std::string name_;
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    bool offMain_ = false;
};

/// Starts a request asynchronously with a recording delegate and waits for its end.
inline std::shared_ptr<RecordingDelegate> runToEnd(const std::shared_ptr<RQEHTTPRequest>& request) {
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    request->startAsynchronous();
    EXPECT_TRUE(runMainUntil([&] { return delegate->ended(); })) << request->description();
    return delegate;
}

/// The JSON the misbehaving server's /echo answered.
inline pf::Value echoed(const RQEHTTPRequest& request) {
    auto data = request.responseData();
    if (!data) return {};
    return pf::JSON::JSONObjectWithData(*data);
}

}  // namespace enginetest
