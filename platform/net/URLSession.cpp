/*
 * Runs data tasks itself and hands file transfers to a shared channel. A data task's resume builds
 * a URLConnection with a Loader as its delegate; the Loader gathers the body and reports to
 * complete, which cancel and expire also reach, and which lets the first valid outcome through.
 * Downloads and uploads are made by the session's TransferChannel and need the session to be
 * attached to it. Task state is guarded by the task's mutex, which is released before handlers,
 * completions or connection calls run.
 */
#include "platform/net/URLSession.h"

#include <atomic>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/URLConnection.h"
#include "platform/net/detail/TransferChannel.h"

namespace pf {

namespace {

ErrorPtr sessionBodyTooLargeError(unsigned long long limit, const URLRequestPtr& request) {
    Dictionary info;
    if (request && request->URL()) info.set(kURLErrorKey, request->URL()->absoluteString());
    info.set(kLocalizedDescriptionKey,
             "The response is larger than " + std::to_string(limit) + " bytes, the most this load keeps in memory.");
    return Error::create(kURLErrorDomain, kURLErrorDataLengthExceedsMaximum, std::move(info));
}

}  // namespace

// Gives code outside this file the same error a data task reports, so both carry the same code and
// text.
ErrorPtr URLSession::responseTooLargeError(unsigned long long limit, const URLRequestPtr& request) {
    return sessionBodyTooLargeError(limit, request);
}

// Collects one load's response and body for its task. The task holds the connection, the
// connection its delegate, and the delegate the task; this ring is broken when task_ is moved out
// at the end and complete resets connection_. An empty task_ also means the outcome has been
// reported.
class URLSessionDataTask::Loader : public URLConnectionDelegate {
public:
    // Holds its task while the load runs, so a caller may drop it after resume.
    Loader(std::shared_ptr<URLSessionDataTask> task, unsigned long long limit)
        : task_(std::move(task)), limit_(limit) {}
    void didReceiveResponse(URLConnection& connection, const HTTPURLResponsePtr& response) override {
        response_ = response;
        // Bytes gathered for an earlier response must not end up in front of this one's body.
        data_.clear();
        if (!task_) return;
        if (!task_->receiveResponse(response)) {
            stopped_ = true;
            task_->cancel();
            return;
        }
        // A told length past the limit fails before any of the body is read
        // (a HEAD's length is the file's, with no body to come).
        const bool head = task_->request_ && task_->request_->HTTPMethod() == "HEAD";
        if (limit_ > 0 && !head && response && response->expectedContentLength() > 0 &&
            static_cast<unsigned long long>(response->expectedContentLength()) > limit_)
            tooLarge(connection);
    }
    // Counts what really arrives, which covers a response without a told length (-1) or with more
    // bytes than it told. With a limit of 1000 and 900 held, 100 more are kept and 101 fail the
    // load; a limit of 0 means none.
    void didReceiveData(URLConnection& connection, const Data& data) override {
        if (stopped_) return;
        if (limit_ > 0 && data_.size() + data.size() > limit_) return tooLarge(connection);
        data_.insert(data_.end(), data.begin(), data.end());
    }
    void didFinishLoading(URLConnection&) override {
        if (auto task = std::move(task_)) task->complete(data_, response_, nullptr);
    }
    void didFailWithError(URLConnection&, const ErrorPtr& error) override {
        if (auto task = std::move(task_)) task->complete({}, nullptr, error);
    }

private:
    // Frees the gathered bytes and completes the task directly with the size error, since a
    // cancelled connection tells its delegate nothing more. Moving task_ out first leaves later
    // callbacks with no task to complete.
    void tooLarge(URLConnection& connection) {
        stopped_ = true;
        data_ = Data();
        auto task = std::move(task_);
        connection.cancel();
        if (task) task->complete({}, nullptr, sessionBodyTooLargeError(limit_, task->request_));
    }

    std::shared_ptr<URLSessionDataTask> task_;
    const unsigned long long limit_;
    HTTPURLResponsePtr response_;
    Data data_;
    // Set once the response is refused or too large, so that data still being delivered is
    // dropped.
    bool stopped_ = false;
};

URLSessionDataTask::URLSessionDataTask(std::shared_ptr<URLSession> session, URLRequestPtr request,
                                       Completion completion)
    : session_(std::move(session)), request_(std::move(request)), completion_(std::move(completion)) {}

// Takes effect only before resume; a later call is ignored, so the handler cannot change while the
// load runs.
void URLSessionDataTask::setResponseHandler(ResponseHandler handler) {
    std::lock_guard lock(mutex_);
    if (state_ == State::Suspended) responseHandler_ = std::move(handler);
}

HTTPURLResponsePtr URLSessionDataTask::response() const {
    std::lock_guard lock(mutex_);
    return response_;
}

// Records the response, then asks the handler whether to go on; false makes the Loader cancel the
// task. The handler is copied and called outside the lock, because it may call response() or
// cancel(), which take the same mutex. Without a handler, or when the task is no longer running,
// the answer is true.
bool URLSessionDataTask::receiveResponse(const HTTPURLResponsePtr& response) {
    ResponseHandler handler;
    {
        std::lock_guard lock(mutex_);
        response_ = response;
        if (state_ != State::Running) return true;
        handler = responseHandler_;
    }
    return !handler || handler(response) != URLSessionResponseDisposition::Cancel;
}

URLSessionDataTask::State URLSessionDataTask::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

// Starts the load once: a second call, or one after cancel, finds the state other than Suspended
// and returns.
void URLSessionDataTask::resume() {
    // The task may finish, and its owner let it go, before this returns.
    const auto keep = shared_from_this();
    std::shared_ptr<URLConnection> connection;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Suspended) return;
        state_ = State::Running;
        // The form type and time-out below are set on a copy, so the caller's request stays
        // unchanged.
        auto request = request_ ? request_->copy() : nullptr;
        // As the platform does: a body sent without a type of its own goes as a form.
        if (request && !request->HTTPBody().empty() && !request->valueForHTTPHeaderField("Content-Type"))
            request->setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
        // The session's wait for more data bounds the request's own.
        const double idle = session_->configuration().timeoutIntervalForRequest;
        // The shorter wait wins: a session's 30 seconds cuts a request's 60, but leaves a
        // request's 10 alone. A session value of 0 changes nothing.
        if (request && idle > 0 && idle < request->timeoutInterval()) request->setTimeoutInterval(idle);
        connection = URLConnection::create(
            request, std::make_shared<Loader>(shared_from_this(), session_->configuration().responseBodyLimitInMemory),
            false);
        // Held weakly, so the connection does not keep the queue alive; calls that come after the
        // queue is gone are dropped.
        std::weak_ptr<DispatchQueue> queue = session_->delegateQueue();
        connection->scheduleWithTarget([queue](std::function<void()> task) {
            if (auto q = queue.lock()) q->async(std::move(task));
        });
        // Stored under the same lock that set Running, so cancel and expire never see a running
        // task without its connection.
        connection_ = connection;
    }
    connection->start();
    // A bound on the whole load, when the session sets one below the default week.
    const double whole = session_->configuration().timeoutIntervalForResource;
    if (whole > 0 && whole < URLSessionConfiguration{}.timeoutIntervalForResource) {
        // The timer must not keep a finished task alive until it fires, hence the weak pointer.
        std::weak_ptr<URLSessionDataTask> weak = shared_from_this();
        DispatchQueue::global().after(whole, [weak] {
            if (auto task = weak.lock()) task->expire();
        });
    }
}

// Ends a load that outlived the session's resource time-out. The state stays Running until the
// queued complete runs, so if another outcome gets there first, this error is dropped.
void URLSessionDataTask::expire() {
    std::shared_ptr<URLConnection> connection;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Running) return;
        connection = connection_;
    }
    if (connection) connection->cancel();
    Dictionary info;
    if (request_ && request_->URL()) info.set(kURLErrorKey, request_->URL()->absoluteString());
    info.set(kLocalizedDescriptionKey, "The request timed out.");
    auto error = Error::create(kURLErrorDomain, kURLErrorTimedOut, std::move(info));
    auto self = shared_from_this();
    session_->delegateQueue()->async([self, error] { self->complete({}, nullptr, error); });
}

// Works on a suspended task too: there is no connection to stop, but the completion still gets the
// cancelled error. The completion is reached through the session's queue, never from inside this
// call. Repeated calls do nothing.
void URLSessionDataTask::cancel() {
    std::shared_ptr<URLConnection> connection;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Completed || state_ == State::Canceling) return;
        // Set before the connection is stopped, so a finish already on its way is turned down by
        // complete and the task still ends as cancelled.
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

// The single exit of a data task: whichever outcome comes first moves the state to Completed, and
// later ones return at once.
void URLSessionDataTask::complete(const Data& data, const HTTPURLResponsePtr& response, const ErrorPtr& error) {
    Completion completion;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Completed) return;
        // While cancelling, only the cancelled error may end the task; a success or a time-out
        // arriving now is dropped, and the call queued by cancel finishes the job.
        if (state_ == State::Canceling && (!error || error->code() != kURLErrorCancelled)) return;
        state_ = State::Completed;
        // Taken out under the lock and called after it, so it runs at most once and may use the
        // task freely. Clearing the handler and connection lets go of what they hold.
        completion = std::move(completion_);
        responseHandler_ = nullptr;
        connection_.reset();
    }
    if (!completion) return;
    // Sessions made with a delegate queue run completions there. The others have no operation
    // queue, so the completion runs right here, on the thread that called complete.
    if (const std::shared_ptr<OperationQueue>& queue = session_->delegateOperationQueue()) {
        // The session stays until its task's completion has run there, not only until the load ended.
        queue->addOperationWithBlock([completion = std::move(completion), data, response, error, session = session_] {
            (void)session;
            completion(data, response, error);
        });
        return;
    }
    completion(data, response, error);
}

namespace {
std::atomic<bool> backgroundSessionsFail{false};
}

URLSession::URLSession(const URLSessionConfiguration& configuration)
    : configuration_(configuration), queue_(DispatchQueue::create("URLSessionDelegateQueue")) {}

// The session detaches itself before the transfers are cancelled. There is no channel when a
// configuration with an identifier went through the one-argument factory.
URLSession::~URLSession() {
    if (!channel_) return;
    channel_->detach(this);
    // An ordinary session's transfers end with it; a background one's go on.
    if (!channel_->isBackground()) channel_->cancelAll();
}

// An identifier selects the background channel of that name, and its absence a local one. An empty
// identifier gives null. If the caller brings no queue, the session makes one that runs a single
// operation at a time, so callbacks do not overlap.
std::shared_ptr<URLSession> URLSession::sessionWithConfiguration(const URLSessionConfiguration& configuration,
                                                                 std::weak_ptr<URLSessionDelegate> delegate,
                                                                 std::shared_ptr<OperationQueue> delegateQueue) {
    if (configuration.identifier && (configuration.identifier->empty() || backgroundSessionsFail)) return nullptr;
    auto session = std::shared_ptr<URLSession>(new URLSession(configuration));
    if (!delegateQueue) {
        delegateQueue = OperationQueue::create();
        delegateQueue->setMaxConcurrentOperationCount(1);
    }
    session->operationQueue_ = delegateQueue;
    session->channel_ = configuration.identifier
                            ? detail::TransferChannel::background(*configuration.identifier, configuration)
                            : detail::TransferChannel::local(configuration);
    // Attaching needs the session's shared pointer, so it happens here and not in the constructor.
    session->channel_->attach(session, std::move(delegate), delegateQueue);
    return session;
}

bool URLSession::isAttached() const {
    return channel_ && channel_->isAttached(this);
}

URLSessionDownloadTaskPtr URLSession::downloadTaskWithRequest(URLRequestPtr request) {
    if (!request || !isAttached()) return nullptr;
    return channel_->newDownload(std::move(request));
}

// Data that does not decode to a resume record gives null instead of a download from the start.
URLSessionDownloadTaskPtr URLSession::downloadTaskWithResumeData(const Data& resumeData) {
    if (!isAttached()) return nullptr;
    auto resume = detail::ResumeRecord::decode(resumeData);
    if (!resume) return nullptr;
    return channel_->newDownloadFromResume(*resume);
}

URLSessionUploadTaskPtr URLSession::uploadTaskWithRequest(URLRequestPtr request, const std::string& fromFile) {
    if (!request || !isAttached()) return nullptr;
    return channel_->newUpload(std::move(request), fromFile);
}

// Wraps the completion in the form transfer tasks share, leaving out the body argument, as a
// download delivers a file location.
URLSessionDownloadTaskPtr URLSession::downloadTaskWithRequest(URLRequestPtr request, DownloadCompletion completion) {
    if (!request || !isAttached()) return nullptr;
    auto task = channel_->newDownload(std::move(request));
    std::lock_guard lock(task->mutex_);
    task->completion_ = [completion = std::move(completion)](const URLPtr& location, const Data&,
                                                             const HTTPURLResponsePtr& response,
                                                             const ErrorPtr& error) {
        if (completion) completion(location, response, error);
    };
    // The task holds its session, so a caller may drop the session while the transfer runs;
    // otherwise its destructor would cancel an ordinary session's transfers.
    task->sessionHold_ = shared_from_this();
    return task;
}

// The counterpart for uploads: the completion gets the reply's body, and the location is left out.
URLSessionUploadTaskPtr URLSession::uploadTaskWithRequest(URLRequestPtr request, const std::string& fromFile,
                                                          UploadCompletion completion) {
    if (!request || !isAttached()) return nullptr;
    auto task = channel_->newUpload(std::move(request), fromFile);
    std::lock_guard lock(task->mutex_);
    task->completion_ = [completion = std::move(completion)](const URLPtr&, const Data& body,
                                                             const HTTPURLResponsePtr& response,
                                                             const ErrorPtr& error) {
        if (completion) completion(body, response, error);
    };
    task->sessionHold_ = shared_from_this();
    return task;
}

URLSessionUploadTaskPtr URLSession::uploadTaskWithStreamedRequest(
    URLRequestPtr request, std::function<std::shared_ptr<InputStream>()> bodyStream) {
    // Streamed bodies are refused for sessions with an identifier. The provider is a function and
    // not a stream because a redirect or second try needs a fresh one.
    if (!request || !bodyStream || configuration_.identifier || !isAttached()) return nullptr;
    auto task = channel_->newUpload(std::move(request), std::string());
    std::lock_guard lock(task->mutex_);
    task->uploadStream_ = std::move(bodyStream);
    return task;
}

// Takes the list of tasks now but calls the handler later on a global queue, so a task may have
// ended by then. The first list is always empty, since data tasks do not go through the channel. A
// detached session reports no tasks.
void URLSession::getTasksWithCompletionHandler(TasksHandler handler) {
    std::vector<URLSessionTaskPtr> live;
    if (channel_ && isAttached()) live = channel_->liveTasks();
    DispatchQueue::global().async([handler = std::move(handler), live = std::move(live)] {
        std::vector<URLSessionUploadTaskPtr> uploads;
        std::vector<URLSessionDownloadTaskPtr> downloads;
        for (const auto& task : live) {
            // The casts trust kind(): whatever is not an Upload is treated as a download, so a new
            // kind needs its own branch here.
            if (task->kind() == URLSessionTask::Kind::Upload)
                uploads.push_back(std::static_pointer_cast<URLSessionUploadTask>(task));
            else
                downloads.push_back(std::static_pointer_cast<URLSessionDownloadTask>(task));
        }
        if (handler) handler({}, uploads, downloads);
    });
}

// Only calls the handler, asynchronously on a global queue; it does not wait for tasks.
void URLSession::flushWithCompletionHandler(std::function<void()> handler) {
    DispatchQueue::global().async([handler = std::move(handler)] {
        if (handler) handler();
    });
}

// The flag tells the two ways of invalidating apart: false here lets running transfers finish,
// true in invalidateAndCancel stops them.
void URLSession::finishTasksAndInvalidate() {
    if (channel_) channel_->invalidate(this, false);
}

void URLSession::invalidateAndCancel() {
    if (channel_) channel_->invalidate(this, true);
}

void URLSession::detachBackgroundSessionsForTesting() {
    detail::TransferChannel::detachAll();
}

void URLSession::restartBackgroundTransfersForTesting() {
    detail::TransferChannel::restartAll();
}

// Asks for the identifier's channel without attaching a session to it; a configuration without one
// does nothing.
void URLSession::takeUpBackgroundTransfersForTesting(const URLSessionConfiguration& configuration) {
    if (configuration.identifier) (void)detail::TransferChannel::background(*configuration.identifier, configuration);
}

bool URLSession::waitForBackgroundTransfersForTesting(const std::string& identifier, double seconds) {
    return detail::TransferChannel::waitIdle(identifier, seconds);
}

void URLSession::setBackgroundSessionsFailForTesting(bool fail) {
    backgroundSessionsFail = fail;
}

// Leaves operationQueue_ unset, which is why data completions run directly in complete; the queue
// made here serves the channel alone. With an identifier there is no channel, so download and
// upload calls return null while data tasks still work.
std::shared_ptr<URLSession> URLSession::sessionWithConfiguration(const URLSessionConfiguration& configuration) {
    auto session = std::shared_ptr<URLSession>(new URLSession(configuration));
    // Transfers with completions report nowhere else; data tasks keep completing on the session's queue.
    if (!configuration.identifier) {
        auto queue = OperationQueue::create();
        queue->setMaxConcurrentOperationCount(1);
        session->channel_ = detail::TransferChannel::local(configuration);
        session->channel_->attach(session, {}, std::move(queue));
    }
    return session;
}

// The pointer itself lives on the heap, so no static destructor releases the session at exit. The
// first call creates it, and the language makes that initialisation thread-safe.
std::shared_ptr<URLSession> URLSession::sharedSession() {
    // Kept to the end of the process: late completions may still reach its queue.
    static const auto* shared = new std::shared_ptr<URLSession>(
        sessionWithConfiguration(URLSessionConfiguration::defaultSessionConfiguration()));
    return *shared;
}

// Nothing is loaded until resume. The task holds the session strongly, so its queue and
// configuration stay available until the task is gone.
std::shared_ptr<URLSessionDataTask> URLSession::dataTaskWithRequest(URLRequestPtr request,
                                                                    URLSessionDataTask::Completion completion) {
    return std::shared_ptr<URLSessionDataTask>(
        new URLSessionDataTask(shared_from_this(), std::move(request), std::move(completion)));
}

}  // namespace pf
