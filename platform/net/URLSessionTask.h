#pragma once

// Transfer tasks of a delegate-based URL session: downloads to a file and
// uploads from one. A task starts suspended; resume starts (or continues) its
// load, suspend stops it keeping what it has, cancel ends it with -999. A
// continued download asks only for the missing bytes (Range, If-Range on the
// server's validator) and starts over when the server sends the whole file.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLResponse.h"

namespace pf {

class DispatchQueue;
class InputStream;
class URLConnection;
class URLSession;

namespace detail {
class TransferChannel;
struct TaskRecord;
}  // namespace detail

class URLSessionTask : public Object, public std::enable_shared_from_this<URLSessionTask> {
public:
    enum class State { Running = 0, Suspended = 1, Canceling = 2, Completed = 3 };
    enum class Kind { Download, Upload };
    /// What a task made with a completion gets in place of the delegate's
    /// response, data, finish and completion events (progress still goes to
    /// the delegate): a download's file (valid only during the call) or an
    /// upload's response body.
    using Completion = std::function<void(const URLPtr& location, const Data& body, const HTTPURLResponsePtr& response,
                                          const ErrorPtr& error)>;

    ~URLSessionTask() override;

    unsigned long taskIdentifier() const { return identifier_; }
    Kind kind() const { return kind_; }
    std::string taskDescription() const;
    void setTaskDescription(std::string description);
    State state() const;
    std::shared_ptr<const URLRequest> originalRequest() const { return request_; }
    HTTPURLResponsePtr response() const;
    ErrorPtr error() const;
    std::int64_t countOfBytesReceived() const;
    /// -1 while the server has not told the size.
    std::int64_t countOfBytesExpectedToReceive() const;
    std::int64_t countOfBytesSent() const;

    void resume();
    void suspend();
    void cancel();

protected:
    friend class detail::TransferChannel;
    friend class URLSession;
    URLSessionTask(Kind kind, unsigned long identifier, URLRequestPtr request,
                   std::shared_ptr<detail::TransferChannel> channel);

    class Loader;
    /// Stops the connection and gives back its place; the caller holds no lock.
    void stopLoad();
    /// Gives back the host place the load of `generation` holds, if it does.
    void releaseSlot(unsigned long generation);
    void startLoad(unsigned long generation);
    void onResponse(unsigned long generation, const HTTPURLResponsePtr& response);
    void onData(unsigned long generation, const Data& data);
    void onBodySent(unsigned long generation, std::int64_t total);
    void onFinish(unsigned long generation);
    void onFail(unsigned long generation, const ErrorPtr& error);
    void resumeAfterStop(unsigned long generation);
    void answerChallenge(unsigned long generation, int disposition, const std::optional<std::string>& user,
                         const std::optional<std::string>& password, const HTTPURLResponsePtr& response);
    void complete(ErrorPtr error, std::optional<std::string> file);
    bool hasCompletion() const {
        std::lock_guard lock(mutex_);
        return static_cast<bool>(completion_);
    }
    bool openFile(bool append);
    void closeFile();
    void persist();
    detail::TaskRecord recordLocked() const;
    std::string partialPath() const;
    std::string finishedPath() const;

    mutable std::mutex mutex_;
    const Kind kind_;
    const unsigned long identifier_;
    const URLRequestPtr request_;
    std::weak_ptr<detail::TransferChannel> channel_;
    std::shared_ptr<DispatchQueue> work_;
    std::string description_;
    State state_ = State::Suspended;
    unsigned long generation_ = 0;
    unsigned long slotGeneration_ = 0;  // the load holding a place of its host, 0 none
    std::shared_ptr<URLConnection> connection_;
    HTTPURLResponsePtr response_;
    ErrorPtr error_;
    std::int64_t received_ = 0;
    std::int64_t expected_ = -1;
    std::int64_t sent_ = 0;
    std::int64_t bodyLength_ = 0;    // the request body's size, file or data
    std::int64_t resumeOffset_ = 0;  // where the current load's body starts
    bool resumedFromData_ = false;
    std::string etag_;
    std::string lastModified_;
    std::optional<std::pair<std::string, std::string>> authorization_;
    long authFailures_ = 0;
    std::string uploadFile_;
    std::function<std::shared_ptr<InputStream>()> uploadStream_;  // a streamed upload's body, in place of the file
    Data uploadResponseBody_;                                     // kept only for a completion
    // A delegate upload's reply as far as it came, recorded with the task (a later process hears it),
    // and the part of it no delegate of this process heard (it came while no session was attached).
    Data replyBody_;
    Data undeliveredReply_;
    Completion completion_;
    std::shared_ptr<URLSession> sessionHold_;  // a task with a completion keeps its session until it has run
    int fd_ = -1;
    bool done_ = false;
    bool doneRecorded_ = false;  // its record on disk says done too
    bool hasFile_ = false;
    bool deliveryQueued_ = false;
    bool abandoned_ = false;  // its transfer service restarted: it records nothing more

    /// Keeps reply bytes a delegate did not hear, for the delivery of the task's end.
    void keepUndeliveredReply(const Data& data);
};

class URLSessionDownloadTask final : public URLSessionTask {
public:
    /// Ends the task (its completion reports -999) and gives the data that
    /// continues it through downloadTaskWithResumeData, or none when it cannot
    /// be continued (nothing received, or the server named no validator).
    /// The handler runs on a platform queue.
    void cancelByProducingResumeData(std::function<void(const std::optional<Data>&)> handler);

private:
    friend class detail::TransferChannel;
    using URLSessionTask::URLSessionTask;
};

class URLSessionUploadTask final : public URLSessionTask {
private:
    friend class detail::TransferChannel;
    using URLSessionTask::URLSessionTask;
};

using URLSessionTaskPtr = std::shared_ptr<URLSessionTask>;
using URLSessionDownloadTaskPtr = std::shared_ptr<URLSessionDownloadTask>;
using URLSessionUploadTaskPtr = std::shared_ptr<URLSessionUploadTask>;

}  // namespace pf
