#include "platform/net/URLSession.h"

#include "platform/net/URLConnection.h"

namespace pf {

class URLSessionDataTask::Loader : public URLConnectionDelegate {
public:
    // Holds its task while the load runs, so a caller may drop it after resume.
    explicit Loader(std::shared_ptr<URLSessionDataTask> task) : task_(std::move(task)) {}
    void didReceiveResponse(URLConnection&, const HTTPURLResponsePtr& response) override {
        response_ = response;
        data_.clear();
    }
    void didReceiveData(URLConnection&, const Data& data) override {
        data_.insert(data_.end(), data.begin(), data.end());
    }
    void didFinishLoading(URLConnection&) override {
        if (auto task = std::move(task_)) task->complete(data_, response_, nullptr);
    }
    void didFailWithError(URLConnection&, const ErrorPtr& error) override {
        if (auto task = std::move(task_)) task->complete({}, nullptr, error);
    }

private:
    std::shared_ptr<URLSessionDataTask> task_;
    HTTPURLResponsePtr response_;
    Data data_;
};

URLSessionDataTask::URLSessionDataTask(std::shared_ptr<URLSession> session, URLRequestPtr request,
                                       Completion completion)
    : session_(std::move(session)), request_(std::move(request)), completion_(std::move(completion)) {}

URLSessionDataTask::State URLSessionDataTask::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void URLSessionDataTask::resume() {
    std::shared_ptr<URLConnection> connection;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Suspended) return;
        state_ = State::Running;
        auto request = request_ ? request_->copy() : nullptr;
        connection = URLConnection::create(request, std::make_shared<Loader>(shared_from_this()), false);
        std::weak_ptr<DispatchQueue> queue = session_->delegateQueue();
        connection->scheduleWithTarget([queue](std::function<void()> task) {
            if (auto q = queue.lock()) q->async(std::move(task));
        });
        connection_ = connection;
    }
    connection->start();
}

void URLSessionDataTask::cancel() {
    std::shared_ptr<URLConnection> connection;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Completed || state_ == State::Canceling) return;
        state_ = State::Canceling;
        connection = connection_;
    }
    if (connection) connection->cancel();
    auto self = shared_from_this();
    Dictionary info;
    if (request_ && request_->URL()) info.set(kURLErrorKey, request_->URL()->absoluteString());
    info.set(kLocalizedDescriptionKey, "cancelled");
    auto error = Error::create(kURLErrorDomain, kURLErrorCancelled, std::move(info));
    session_->delegateQueue()->async([self, error] { self->complete({}, nullptr, error); });
}

void URLSessionDataTask::complete(const Data& data, const HTTPURLResponsePtr& response, const ErrorPtr& error) {
    Completion completion;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Completed) return;
        if (state_ == State::Canceling && (!error || error->code() != kURLErrorCancelled)) return;
        state_ = State::Completed;
        completion = std::move(completion_);
        connection_.reset();
    }
    if (completion) completion(data, response, error);
}

URLSession::URLSession(const URLSessionConfiguration& configuration)
    : configuration_(configuration), queue_(DispatchQueue::create("URLSessionDelegateQueue")) {}

std::shared_ptr<URLSession> URLSession::sessionWithConfiguration(const URLSessionConfiguration& configuration) {
    return std::shared_ptr<URLSession>(new URLSession(configuration));
}

std::shared_ptr<URLSessionDataTask> URLSession::dataTaskWithRequest(URLRequestPtr request,
                                                                    URLSessionDataTask::Completion completion) {
    return std::shared_ptr<URLSessionDataTask>(
        new URLSessionDataTask(shared_from_this(), std::move(request), std::move(completion)));
}

}  // namespace pf
