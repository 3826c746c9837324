#pragma once

// Where a session's transfer tasks live and report. A background
// identifier's channel outlives the session objects made for it (the
// platform's transfer service): it keeps each task's record and bytes in its
// folder under Library/, holds completions while no session is attached and
// hands them to the next one, each once.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/net/URLSession.h"

namespace pf::detail {

/// A task as its record file keeps it.
struct TaskRecord {
    unsigned long identifier = 0;
    URLSessionTask::Kind kind = URLSessionTask::Kind::Download;
    std::string description;
    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    double timeout = 60;
    std::string uploadFile;
    int state = 1;
    std::int64_t received = 0;
    std::int64_t expected = -1;
    std::string etag;
    std::string lastModified;
    bool done = false;
    bool hasFile = false;
    std::optional<std::string> errorDomain;
    long errorCode = 0;
    std::string errorDescription;
    /// An upload's reply, kept with its end.
    Data reply;

    Value toValue() const;
    static std::optional<TaskRecord> fromValue(const Value& value);
};

/// What resume data carries: the request, the validator, and the name of the
/// kept bytes in the resume folder (a plain file name only).
struct ResumeRecord {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    double timeout = 60;
    std::int64_t received = 0;
    std::string etag;
    std::string lastModified;
    std::string file;

    Data encode() const;
    static std::optional<ResumeRecord> decode(const Data& data);
    static std::string folder();
};

class TransferChannel : public std::enable_shared_from_this<TransferChannel> {
public:
    using Event = std::function<void(URLSession&, URLSessionDelegate&)>;

    /// The identifier's channel, loaded from its folder when the process has none.
    static std::shared_ptr<TransferChannel> background(const std::string& identifier,
                                                       const URLSessionConfiguration& configuration);
    /// A channel of one ordinary session (its bytes under tmp/, removed with it).
    static std::shared_ptr<TransferChannel> local(const URLSessionConfiguration& configuration);
    static void detachAll();
    static void restartAll();
    static bool waitIdle(const std::string& identifier, double seconds);

    TransferChannel(std::optional<std::string> identifier, URLSessionConfiguration configuration, std::string folder);
    ~TransferChannel();

    void attach(const std::shared_ptr<URLSession>& session, std::weak_ptr<URLSessionDelegate> delegate,
                std::shared_ptr<OperationQueue> queue);
    void detach(const URLSession* session);
    bool isAttached(const URLSession* session) const;
    bool isBackground() const { return identifier_.has_value(); }
    const std::string& folder() const { return folder_; }
    const URLSessionConfiguration& configuration() const { return configuration_; }

    URLSessionDownloadTaskPtr newDownload(URLRequestPtr request);
    URLSessionDownloadTaskPtr newDownloadFromResume(const ResumeRecord& resume);
    URLSessionUploadTaskPtr newUpload(URLRequestPtr request, const std::string& file);
    std::vector<URLSessionTaskPtr> liveTasks() const;
    void cancelAll();
    /// Invalidation: no new tasks; the delegate hears it once the tasks are done.
    void invalidate(const URLSession* session, bool cancel);

    // From the tasks.
    bool isDead() const;
    /// Dropped when no session is attached.
    void post(Event event);
    /// A delegate upload's reply bytes; kept on the task for its end's delivery when no session hears them.
    void postReplyData(const std::shared_ptr<URLSessionTask>& task, const Data& data);
    void postProgress(const std::shared_ptr<URLSessionTask>& task, std::int64_t written, std::int64_t total,
                      std::int64_t expected);
    void taskCompleted(const std::shared_ptr<URLSessionTask>& task);
    /// Asks the delegate, or answers default handling when nobody can be asked;
    /// the completion runs exactly once.
    void askChallenge(const URLAuthenticationChallenge& challenge, URLSessionChallengeCompletion completion);
    /// Starts the task's load now or when its host has a free place.
    void acquire(const std::shared_ptr<URLSessionTask>& task, unsigned long generation);
    void release(const std::string& hostKey);
    void loadStateChanged();
    void writeRecord(const TaskRecord& record);
    void removeRecord(unsigned long identifier);

private:
    struct Item {
        Event run;
        std::function<void()> onDrop;  // the item could not reach a session
        std::shared_ptr<URLSessionTask> progressTask;
        std::int64_t written = 0, total = 0, expected = 0;
        unsigned long epoch = 0;
    };
    struct Waiting {
        std::weak_ptr<URLSessionTask> task;
        unsigned long generation;
    };
    void load();
    void makeFolder();
    void queueCompletionLocked(const std::shared_ptr<URLSessionTask>& task);
    void pumpLocked();
    void runOne();
    void finishInvalidationLocked();
    unsigned long nextIdentifierLocked() { return nextIdentifier_++; }
    template <class T>
    std::shared_ptr<T> makeTask(URLSessionTask::Kind kind, URLRequestPtr request);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    const std::optional<std::string> identifier_;
    const URLSessionConfiguration configuration_;
    const std::string folder_;
    std::once_flag folderOnce_;
    bool folderMade_ = false;  // set once, under folderOnce_
    std::weak_ptr<URLSession> session_;
    const URLSession* sessionKey_ = nullptr;
    std::weak_ptr<URLSessionDelegate> delegate_;
    std::shared_ptr<OperationQueue> queue_;
    unsigned long epoch_ = 0;
    std::deque<Item> outbox_;
    bool inFlight_ = false;
    std::vector<std::shared_ptr<URLSessionTask>> tasks_;
    unsigned long nextIdentifier_ = 1;
    std::map<std::string, long> active_;
    std::map<std::string, std::deque<Waiting>> waiting_;
    bool dead_ = false;
    bool invalidating_ = false;
    bool invalidationQueued_ = false;
};

}  // namespace pf::detail
