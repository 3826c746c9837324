#pragma once

// Downloads files of one device base URL through two background sessions,
// small files and large files (10 MiB or more), so that they go on while the
// app is suspended. The caller starts, pauses, resumes and cancels a download
// by the item dictionary it started it with ({"url": relative URL, "size":
// bytes}); reports go to the progress delegate on the sessions' queues.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLSession.h"

namespace pf {
class OperationQueue;
}

inline constexpr std::int64_t kVLDownloaderLargeFileSize = 10485760;
/// The base URL a downloader made without one uses.
inline constexpr char kVLDownloaderDefaultServerKey[] = "com.halvorn.pelloran.kVLDownloaderDefaultServerKey";
inline constexpr char kVLDownloaderDefaultServer[] = "http://pelloran.local";

// Report dictionary keys and download states.
inline constexpr char kVLDownloadItemURLKey[] = "url";
inline constexpr char kVLDownloadItemSizeKey[] = "size";
inline constexpr char kVLDownloadStateKey[] = "downloadState";
inline constexpr char kVLDownloadProgressKey[] = "progress";
enum VLDownloadState : long {
    VLDownloadStateDownloading = 0,
    VLDownloadStatePaused = 1,
    VLDownloadStateFailed = 2,
    VLDownloadStateComplete = 3
};
/// What updateTask:withState: applies.
enum VLDownloadControl : long { VLDownloadControlResume = 0, VLDownloadControlPause = 1, VLDownloadControlCancel = 2 };

/// Each operation is optional: a delegate that does not implement one is not called.
class VLDownloadProgressDelegate {
public:
    virtual ~VLDownloadProgressDelegate() = default;
    virtual bool respondsToProgressUpdate() const { return false; }
    virtual bool respondsToDownloadComplete() const { return false; }
    virtual bool respondsToDownloadFailed() const { return false; }
    virtual bool respondsToCancelWithResumeData() const { return false; }
    virtual void progressUpdateReceivedForItem(const pf::Dictionary& /*item*/) {}
    /// The file exists at `location` only until the call returns.
    virtual void downloadCompleteForItem(const pf::Dictionary& /*item*/, const pf::URLPtr& /*location*/) {}
    virtual void downloadFailedForItem(const pf::Dictionary& /*item*/, const pf::ErrorPtr& /*error*/) {}
    virtual void cancelWithResumeDataCompletedForItem(const pf::Dictionary& /*item*/, const pf::Data& /*resumeData*/) {}
};

class VLDownloaderProxy : public pf::Object,
                          public pf::URLSessionDelegate,
                          public std::enable_shared_from_this<VLDownloaderProxy> {
public:
    using TaskCompletion = std::function<void(const pf::URLSessionDownloadTaskPtr&)>;

    /// With no server, the base URL of the setting (the device's default host).
    /// A progress delegate given here is in place before the sessions are
    /// made, so that events kept for them from an earlier run reach it.
    static std::shared_ptr<VLDownloaderProxy> initWithServer(const std::optional<std::string>& server,
                                                             bool useForeground = false,
                                                             std::weak_ptr<VLDownloadProgressDelegate> delegate = {});

    const std::string& server() const { return server_; }
    void setProgressDelegate(std::weak_ptr<VLDownloadProgressDelegate> delegate) {
        progressDelegate_ = std::move(delegate);
    }
    bool useForeground() const { return useForeground_; }
    const std::shared_ptr<pf::URLSession>& smallFilesSession() const { return smallFilesSession_; }
    const std::shared_ptr<pf::URLSession>& largeFilesSession() const { return largeFilesSession_; }

    /// Nothing without "url", or with one that is not a path of the server ("/...").
    void downloadItem(const pf::Dictionary& item);
    void pauseItem(const pf::Dictionary& item) { updateItem(item, VLDownloadControlPause); }
    void resumeItem(const pf::Dictionary& item) { updateItem(item, VLDownloadControlResume); }
    void cancelItem(const pf::Dictionary& item) { updateItem(item, VLDownloadControlCancel); }
    void cancelItemWithResumeData(const pf::Dictionary& item);
    void cancelAllTasksAndCleanup();
    void listRunningTasks();
    /// The large-files session's task first; the completion runs on a platform queue.
    void findTaskMatchingItem(const pf::Dictionary& item, TaskCompletion completion);
    void updateItem(const pf::Dictionary& item, long state);
    static void updateTask(const pf::URLSessionTaskPtr& task, long state);
    /// None when the relative URL is not a path of the server.
    pf::URLSessionDownloadTaskPtr downloadTaskWithURlString(const std::string& relativeURL,
                                                            const std::shared_ptr<pf::URLSession>& session);
    /// The server's URL of a relative one: it must start with a single "/".
    pf::URLPtr URLForRelativeURL(const std::string& relativeURL) const;

    // Session events.
    void didWriteData(pf::URLSession& session, pf::URLSessionDownloadTask& task, std::int64_t written,
                      std::int64_t totalWritten, std::int64_t expected) override;
    void didFinishDownloadingToURL(pf::URLSession& session, pf::URLSessionDownloadTask& task,
                                   const pf::URLPtr& location) override;
    void didCompleteWithError(pf::URLSession& session, pf::URLSessionTask& task, const pf::ErrorPtr& error) override;
    void didResumeAtOffset(pf::URLSession& session, pf::URLSessionDownloadTask& task, std::int64_t offset,
                           std::int64_t expected) override;
    void didBecomeInvalidWithError(pf::URLSession& session, const pf::ErrorPtr& error) override;
    void didReceiveChallenge(pf::URLSession& session, const pf::URLAuthenticationChallenge& challenge,
                             pf::URLSessionChallengeCompletion completion) override;
    void didFinishEventsForBackgroundURLSession(pf::URLSession& session) override;

    /// Where the background-events completion handler of an identifier is
    /// taken from (the application delegate's, cleared there); tests replace it.
    using HandlerSource = std::function<std::function<void()>(const std::string& identifier)>;
    static void setCompletionHandlerSource(HandlerSource source);

    explicit VLDownloaderProxy(int);
    ~VLDownloaderProxy() override;

private:
    void setupURLSessions();
    std::shared_ptr<VLDownloadProgressDelegate> delegate() const { return progressDelegate_.lock(); }

    std::string server_;
    std::weak_ptr<VLDownloadProgressDelegate> progressDelegate_;
    bool useForeground_ = false;
    std::shared_ptr<pf::URLSession> smallFilesSession_;
    std::shared_ptr<pf::URLSession> largeFilesSession_;
};
