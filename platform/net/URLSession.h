#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLResponse.h"

namespace pf {

class URLConnection;
class URLSession;

/// What a session is made with; only the default form exists.
struct URLSessionConfiguration {
    static URLSessionConfiguration defaultSessionConfiguration() { return {}; }
    double timeoutIntervalForRequest = 60;
};

/// One load of a session: suspended until resume; its completion runs once
/// on the session's queue, with -999 after cancel.
class URLSessionDataTask : public Object, public std::enable_shared_from_this<URLSessionDataTask> {
public:
    using Completion = std::function<void(const Data&, const HTTPURLResponsePtr&, const ErrorPtr&)>;
    enum class State { Running = 0, Suspended = 1, Canceling = 2, Completed = 3 };

    void resume();
    void cancel();
    State state() const;
    std::shared_ptr<const URLRequest> originalRequest() const { return request_; }

private:
    friend class URLSession;
    class Loader;
    URLSessionDataTask(std::shared_ptr<URLSession> session, URLRequestPtr request, Completion completion);
    void complete(const Data& data, const HTTPURLResponsePtr& response, const ErrorPtr& error);

    mutable std::mutex mutex_;
    std::shared_ptr<URLSession> session_;
    URLRequestPtr request_;
    Completion completion_;
    State state_ = State::Suspended;
    std::shared_ptr<URLConnection> connection_;
};

/// Loads through URL connections whose events run on the session's own
/// serial background queue.
class URLSession : public Object, public std::enable_shared_from_this<URLSession> {
public:
    static std::shared_ptr<URLSession> sessionWithConfiguration(const URLSessionConfiguration& configuration);
    std::shared_ptr<URLSessionDataTask> dataTaskWithRequest(URLRequestPtr request,
                                                            URLSessionDataTask::Completion completion);
    const std::shared_ptr<DispatchQueue>& delegateQueue() const { return queue_; }
    const URLSessionConfiguration& configuration() const { return configuration_; }

private:
    explicit URLSession(const URLSessionConfiguration& configuration);
    URLSessionConfiguration configuration_;
    std::shared_ptr<DispatchQueue> queue_;
};

}  // namespace pf
