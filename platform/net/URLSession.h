#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLResponse.h"
#include "platform/net/URLSessionDelegate.h"
#include "platform/net/URLSessionTask.h"

namespace pf {

class InputStream;
class OperationQueue;
class URLConnection;
class URLSession;

namespace detail {
class TransferChannel;
}

/// What a session is made with. A background session keeps its transfers
/// (records and bytes under Library/) beyond its own objects: a later session
/// with the same identifier gets what they reported meanwhile.
struct URLSessionConfiguration {
    static URLSessionConfiguration defaultSessionConfiguration() { return {}; }
    static URLSessionConfiguration ephemeralSessionConfiguration() {
        URLSessionConfiguration c;
        c.ephemeral = true;
        return c;
    }
    static URLSessionConfiguration backgroundSessionConfigurationWithIdentifier(std::string identifier) {
        URLSessionConfiguration c;
        c.identifier = std::move(identifier);
        return c;
    }
    std::optional<std::string> identifier;
    bool ephemeral = false;
    /// A data task waits no longer for more data (when below its request's own time-out)...
    double timeoutIntervalForRequest = 60;
    /// ...and, when this is set below a week, no longer for its whole load (-1001 then).
    double timeoutIntervalForResource = 604800;
    /// The stand-in's own bound on what a load keeps in memory (a data task's
    /// body, an upload's reply to its completion), in bytes; 0: none. Past it
    /// the load ends with kURLErrorDataLengthExceedsMaximum.
    unsigned long long responseBodyLimitInMemory = 0;
    /// Loads of one host beyond this wait for a free place.
    long HTTPMaximumConnectionsPerHost = 4;
    bool allowsCellularAccess = true;
};

/// What a data task does once its response's headers are in.
enum class URLSessionResponseDisposition : int { Cancel = 0, Allow = 1 };

/// One load of a session: suspended until resume; its completion runs once,
/// with -999 after cancel, on the session's delegate queue when it was made
/// with one, else on its own background queue. The task holds its session
/// until it ends, so a session made for one task goes with it. A body without
/// a Content-Type of its own is sent as "application/x-www-form-urlencoded".
class URLSessionDataTask : public Object, public std::enable_shared_from_this<URLSessionDataTask> {
public:
    using Completion = std::function<void(const Data&, const HTTPURLResponsePtr&, const ErrorPtr&)>;
    /// Asked on the session's queue as soon as the response's headers are in,
    /// before any of its body. Cancel ends the load there: nothing more is
    /// read, the connection is closed and the completion gets -999.
    using ResponseHandler = std::function<URLSessionResponseDisposition(const HTTPURLResponsePtr&)>;
    enum class State { Running = 0, Suspended = 1, Canceling = 2, Completed = 3 };

    /// Before resume.
    void setResponseHandler(ResponseHandler handler);
    /// The response once its headers are in (also after a cancel at the headers).
    HTTPURLResponsePtr response() const;

    void resume();
    void cancel();
    State state() const;
    std::shared_ptr<const URLRequest> originalRequest() const { return request_; }

private:
    friend class URLSession;
    class Loader;
    URLSessionDataTask(std::shared_ptr<URLSession> session, URLRequestPtr request, Completion completion);
    void complete(const Data& data, const HTTPURLResponsePtr& response, const ErrorPtr& error);
    /// Keeps the response and asks the handler; false when the load is to end.
    bool receiveResponse(const HTTPURLResponsePtr& response);
    /// The session's resource time-out passed while the load runs.
    void expire();

    mutable std::mutex mutex_;
    std::shared_ptr<URLSession> session_;
    URLRequestPtr request_;
    Completion completion_;
    ResponseHandler responseHandler_;
    HTTPURLResponsePtr response_;
    State state_ = State::Suspended;
    std::shared_ptr<URLConnection> connection_;
};

/// Loads through URL connections whose events run on the session's own
/// serial background queue.
class URLSession : public Object, public std::enable_shared_from_this<URLSession> {
public:
    using TasksHandler = std::function<void(const std::vector<URLSessionTaskPtr>& dataTasks,
                                            const std::vector<URLSessionUploadTaskPtr>& uploadTasks,
                                            const std::vector<URLSessionDownloadTaskPtr>& downloadTasks)>;

    static std::shared_ptr<URLSession> sessionWithConfiguration(const URLSessionConfiguration& configuration);
    /// The process's one session of the default configuration, without a
    /// delegate: its data tasks complete on its own background queue.
    static std::shared_ptr<URLSession> sharedSession();
    /// A session whose transfer tasks report to the delegate (held weakly) on
    /// `delegateQueue`, one event at a time (a serial queue of its own when
    /// none). None when a background session cannot be made (no identifier).
    static std::shared_ptr<URLSession> sessionWithConfiguration(const URLSessionConfiguration& configuration,
                                                                std::weak_ptr<URLSessionDelegate> delegate,
                                                                std::shared_ptr<OperationQueue> delegateQueue);
    ~URLSession() override;
    std::shared_ptr<URLSessionDataTask> dataTaskWithRequest(URLRequestPtr request,
                                                            URLSessionDataTask::Completion completion);
    const std::shared_ptr<DispatchQueue>& delegateQueue() const { return queue_; }
    const std::shared_ptr<OperationQueue>& delegateOperationQueue() const { return operationQueue_; }
    const URLSessionConfiguration& configuration() const { return configuration_; }

    /// Transfer tasks (suspended until resume); none after invalidation.
    URLSessionDownloadTaskPtr downloadTaskWithRequest(URLRequestPtr request);
    /// Continues a download from what cancelByProducingResumeData gave; none
    /// when the data is not such.
    URLSessionDownloadTaskPtr downloadTaskWithResumeData(const Data& resumeData);
    /// Sends the file's bytes as the request's body.
    URLSessionUploadTaskPtr uploadTaskWithRequest(URLRequestPtr request, const std::string& fromFile);
    using DownloadCompletion =
        std::function<void(const URLPtr& location, const HTTPURLResponsePtr& response, const ErrorPtr& error)>;
    using UploadCompletion =
        std::function<void(const Data& body, const HTTPURLResponsePtr& response, const ErrorPtr& error)>;
    /// The same with a completion in place of the delegate's response, data,
    /// finish and completion events (progress still goes to the delegate),
    /// on the delegate queue. A download's file exists only during the call.
    /// The task keeps its session until its completion has run. These work
    /// on a session without a delegate too.
    URLSessionDownloadTaskPtr downloadTaskWithRequest(URLRequestPtr request, DownloadCompletion completion);
    URLSessionUploadTaskPtr uploadTaskWithRequest(URLRequestPtr request, const std::string& fromFile,
                                                  UploadCompletion completion);
    /// An upload whose body is read from streams the provider makes, one for
    /// every load (a second after a challenge), as many bytes as the
    /// request's Content-Length says. None in a background session, whose
    /// transfers outlive the process and so need a file.
    URLSessionUploadTaskPtr uploadTaskWithStreamedRequest(URLRequestPtr request,
                                                          std::function<std::shared_ptr<InputStream>()> bodyStream);
    /// The tasks not yet completed, on a platform queue.
    void getTasksWithCompletionHandler(TasksHandler handler);
    /// Nothing is buffered here; the handler runs on a platform queue.
    void flushWithCompletionHandler(std::function<void()> handler);
    /// No new tasks; running ones finish, then the delegate hears it became invalid.
    void finishTasksAndInvalidate();
    /// As above, with every task cancelled first.
    void invalidateAndCancel();
    /// Whether the session still gets its transfers' events.
    bool isAttached() const;

    /// The error a load past its configuration's responseBodyLimitInMemory ends with.
    static ErrorPtr responseTooLargeError(unsigned long long limit, const URLRequestPtr& request);

    // ---- Test controls of the background transfers
    /// The process "ends": background sessions lose their transfers (their
    /// delegates hear nothing more) while the transfers run on.
    static void detachBackgroundSessionsForTesting();
    /// The transfer service restarts: every background transfer stops with its
    /// record and bytes kept under Library/; a session made later with the
    /// same identifier takes them up (running ones go on where they were).
    static void restartBackgroundTransfersForTesting();
    /// The transfer service takes up the transfers a dead process left under the configuration's
    /// identifier, no app attached: running ones go on, and their events wait for a session.
    static void takeUpBackgroundTransfersForTesting(const URLSessionConfiguration& configuration);
    /// Waits until no transfer of the identifier is loading (false after `seconds`).
    static bool waitForBackgroundTransfersForTesting(const std::string& identifier, double seconds);
    /// Background sessions cannot be made (creation gives none).
    static void setBackgroundSessionsFailForTesting(bool fail);

private:
    friend class detail::TransferChannel;
    explicit URLSession(const URLSessionConfiguration& configuration);
    URLSessionConfiguration configuration_;
    std::shared_ptr<DispatchQueue> queue_;
    std::shared_ptr<OperationQueue> operationQueue_;
    std::shared_ptr<detail::TransferChannel> channel_;
};

}  // namespace pf
