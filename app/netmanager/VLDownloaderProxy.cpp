/*
 * Turns item dictionaries into download tasks on one of two URL sessions and turns the sessions'
 * events back into report dictionaries for a weakly held delegate. A task's description holds the
 * item's relative URL, and that string is the only link between the two: pausing, resuming and
 * cancelling search the sessions for it, and the reports carry it back. No list of running
 * downloads is kept here. Objects have to come from initWithServer, which fills in the delegate
 * and server before it creates the sessions.
 */
#include "app/netmanager/VLDownloaderProxy.h"

#include <mutex>

#include "app/core/VLPelloranAppDelegate.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/URLComponents.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/SystemLog.h"

namespace {

// These two are the platform's numeric quality-of-service classes, given to the queues on which
// session events are delivered. The timeout is in seconds.
constexpr long kQualityOfServiceUserInitiated = 25;
constexpr long kQualityOfServiceBackground = 9;
constexpr double kDownloadTimeout = 10;

std::mutex& downloaderSourceMutex() {
    static std::mutex m;
    return m;
}

VLDownloaderProxy::HandlerSource& handlerSource() {
    static VLDownloaderProxy::HandlerSource source;
    return source;
}

// The source is copied under the lock and called after the lock is released, so a source that
// calls setCompletionHandlerSource itself does not deadlock. A source that is set replaces the
// application delegate entirely, even when it returns an empty function.
std::function<void()> takeHandler(const std::string& identifier) {
    VLDownloaderProxy::HandlerSource source;
    {
        std::lock_guard lock(downloaderSourceMutex());
        source = handlerSource();
    }
    if (source) return source(identifier);
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate ? delegate->takeBackgroundSessionCompletionHandler(identifier) : nullptr;
}

// The size differs by event: progress and failure reports pass the expected total, a completion
// report the bytes received.
pf::Dictionary report(const std::string& url, std::int64_t size, long state, long long progress) {
    return pf::Dictionary{{kVLDownloadItemURLKey, url},
                          {kVLDownloadItemSizeKey, static_cast<long long>(size)},
                          {kVLDownloadStateKey, state},
                          {kVLDownloadProgressKey, progress}};
}

}  // namespace

// The argument is not read. An object built directly has no server and no sessions.
VLDownloaderProxy::VLDownloaderProxy(int) {}

VLDownloaderProxy::~VLDownloaderProxy() = default;

// An empty function brings the application delegate back as the source.
void VLDownloaderProxy::setCompletionHandlerSource(HandlerSource source) {
    std::lock_guard lock(downloaderSourceMutex());
    handlerSource() = std::move(source);
}

std::shared_ptr<VLDownloaderProxy> VLDownloaderProxy::initWithServer(
    const std::optional<std::string>& server, bool useForeground, std::weak_ptr<VLDownloadProgressDelegate> delegate) {
    // The object must be owned by a shared pointer before setupURLSessions runs, since that calls
    // shared_from_this. This is why the constructor does not create the sessions.
    auto made = std::make_shared<VLDownloaderProxy>(0);
    made->progressDelegate_ = std::move(delegate);
    // Only a missing server reads the setting, and the built-in default applies when the setting
    // has no value either.
    if (server) {
        made->server_ = *server;
    } else {
        auto defaults = pf::UserDefaults::standardUserDefaults();
        made->server_ = defaults->stringForKey(kVLDownloaderDefaultServerKey).value_or(kVLDownloaderDefaultServer);
    }
    made->useForeground_ = useForeground;
    // This comes last because it reads useForeground_, and events may arrive as soon as the
    // sessions exist.
    made->setupURLSessions();
    return made;
}

void VLDownloaderProxy::setupURLSessions() {
    // The sessions get a weak pointer, so this reference does not keep the downloader alive.
    std::weak_ptr<pf::URLSessionDelegate> self = shared_from_this();
    // Each session is created only if it is absent, so another call would fill in what is missing
    // and leave an existing session with its tasks.
    if (!smallFilesSession_) {
        auto queue = pf::OperationQueue::create();
        queue->setQualityOfService(kQualityOfServiceUserInitiated);
        auto configuration = pf::URLSessionConfiguration::backgroundSessionConfigurationWithIdentifier(
            kBackgroundSessionSmallFilesIdentifier);
        configuration.HTTPMaximumConnectionsPerHost = 5;
        if (!useForeground_) smallFilesSession_ = pf::URLSession::sessionWithConfiguration(configuration, self, queue);
        // The in-process session serves two cases: foreground use was asked for, or the background
        // session could not be made.
        if (!smallFilesSession_ || useForeground_) {
            auto fallback = pf::URLSessionConfiguration::defaultSessionConfiguration();
            fallback.HTTPMaximumConnectionsPerHost = 5;
            smallFilesSession_ = pf::URLSession::sessionWithConfiguration(fallback, self, queue);
        }
    }
    if (!largeFilesSession_) {
        auto queue = pf::OperationQueue::create();
        queue->setQualityOfService(kQualityOfServiceBackground);
        auto configuration = pf::URLSessionConfiguration::backgroundSessionConfigurationWithIdentifier(
            kBackgroundSessionLargeFilesIdentifier);
        if (!useForeground_) largeFilesSession_ = pf::URLSession::sessionWithConfiguration(configuration, self, queue);
        if (!largeFilesSession_ || useForeground_) {
            // Large files fall back to an ephemeral session, which keeps no cache on disk, and the
            // single connection per host makes them queue behind each other.
            auto fallback = pf::URLSessionConfiguration::ephemeralSessionConfiguration();
            fallback.HTTPMaximumConnectionsPerHost = 1;
            largeFilesSession_ = pf::URLSession::sessionWithConfiguration(fallback, self, queue);
        }
    }
}

// Joins the path to the server's base path and returns null for whatever could lead to another
// host. With a base path of "/api/", "/files/a.jpg?x=1" becomes "/api/files/a.jpg?x=1".
pf::URLPtr VLDownloaderProxy::URLForRelativeURL(const std::string& relativeURL) const {
    // Only a path of the server: "//host", "@host" or "scheme:" must not send the request elsewhere.
    if (relativeURL.empty() || relativeURL[0] != '/' || (relativeURL.size() > 1 && relativeURL[1] == '/'))
        return nullptr;
    // Control characters, spaces, backslashes and fragments are refused, so a caller must
    // percent-encode a space first. The unsigned type matters: with a signed char, UTF-8 bytes
    // from 0x80 up would be negative and fail the first comparison.
    for (unsigned char c : relativeURL)
        if (c <= 0x20 || c == 0x7f || c == '\\' || c == '#') return nullptr;
    auto base = pf::URLComponents::componentsWithString(server_);
    auto relative = pf::URLComponents::componentsWithString(relativeURL);
    // The parsed form is checked as well, so a string that passed the character tests is still
    // refused if the parser finds a scheme or a host in it.
    if (!base || !base->host() || !relative || relative->scheme() || relative->percentEncodedHost()) return nullptr;
    std::string path = base->percentEncodedPath();
    // The relative path brings its own leading slash, so the trailing one is dropped to avoid
    // "/api//files".
    if (!path.empty() && path.back() == '/') path.pop_back();
    if (!base->setPercentEncodedPath(path + relative->percentEncodedPath())) return nullptr;
    if (!base->setPercentEncodedQuery(relative->percentEncodedQuery())) return nullptr;
    return base->URL();
}

pf::URLSessionDownloadTaskPtr VLDownloaderProxy::downloadTaskWithURlString(
    const std::string& relativeURL, const std::shared_ptr<pf::URLSession>& session) {
    auto url = URLForRelativeURL(relativeURL);
    if (!url || !session) {
        pf::SystemLog::log("Refused download path: not a path of the server");
        return nullptr;
    }
    auto request =
        pf::URLRequest::requestWithURL(url, pf::URLRequestCachePolicy::UseProtocolCachePolicy, kDownloadTimeout);
    // The task is returned suspended, and nothing is transferred until the caller resumes it.
    return session->downloadTaskWithRequest(request);
}

void VLDownloaderProxy::downloadItem(const pf::Dictionary& item) {
    const pf::Value* url = item.find(kVLDownloadItemURLKey);
    if (!url || !url->string()) return;
    const std::int64_t size = item[kVLDownloadItemSizeKey].integerValue();
    // The limit itself counts as large: 10485760 bytes go to the large session, 10485759 to the
    // small one.
    const auto& session = size >= kVLDownloaderLargeFileSize ? largeFilesSession_ : smallFilesSession_;
    auto task = downloadTaskWithURlString(*url->string(), session);
    // A refused path ends here with a log line only, and the delegate gets no failure report.
    if (!task) return;
    // The description must be set before the task resumes, because the first event already reads
    // it to name the item.
    task->setTaskDescription(*url->string());
    task->resume();
}

// Looks through the large session and asks the small one only if nothing matched there. The
// searches are asynchronous, and the completion gets null when no task is found. If the same URL
// was started twice, the first match in the list is taken.
void VLDownloaderProxy::findTaskMatchingItem(const pf::Dictionary& item, TaskCompletion completion) {
    const pf::Value* value = item.find(kVLDownloadItemURLKey);
    const std::string url = value ? value->stringValue() : std::string();
    // The lambdas hold copies of the session, matcher and completion instead of this, so a search
    // can finish after the downloader is gone.
    auto small = smallFilesSession_;
    auto match = [url](const std::vector<pf::URLSessionDownloadTaskPtr>& tasks) -> pf::URLSessionDownloadTaskPtr {
        for (const auto& task : tasks)
            if (task->taskDescription() == url) return task;
        return nullptr;
    };
    if (!largeFilesSession_) {
        if (completion) completion(nullptr);
        return;
    }
    largeFilesSession_->getTasksWithCompletionHandler(
        [small, match, completion](const auto&, const auto&, const std::vector<pf::URLSessionDownloadTaskPtr>& large) {
            if (auto found = match(large)) {
                if (completion) completion(found);
                return;
            }
            if (!small) {
                if (completion) completion(nullptr);
                return;
            }
            small->getTasksWithCompletionHandler(
                [match, completion](const auto&, const auto&, const std::vector<pf::URLSessionDownloadTaskPtr>& tasks) {
                    if (completion) completion(match(tasks));
                });
        });
}

void VLDownloaderProxy::updateTask(const pf::URLSessionTaskPtr& task, long state) {
    if (!task) return;
    switch (state) {
        case VLDownloadControlCancel:
            task->cancel();
            break;
        case VLDownloadControlPause:
            task->suspend();
            break;
        case VLDownloadControlResume:
            task->resume();
            break;
        // Unknown control values leave the task as it is.
        default:
            break;
    }
}

void VLDownloaderProxy::updateItem(const pf::Dictionary& item, long state) {
    // Only the state is captured and updateTask is static, so the command still applies if the
    // downloader is released meanwhile.
    findTaskMatchingItem(item, [state](const pf::URLSessionDownloadTaskPtr& task) {
        if (task) updateTask(task, state);
    });
}

void VLDownloaderProxy::cancelItemWithResumeData(const pf::Dictionary& item) {
    // Two asynchronous steps lie between this call and the delegate, so the downloader is held
    // weakly and looked up again at the end.
    std::weak_ptr<VLDownloaderProxy> weak = shared_from_this();
    findTaskMatchingItem(item, [weak, item](const pf::URLSessionDownloadTaskPtr& task) {
        if (!task) return;
        task->cancelByProducingResumeData([weak, item](const std::optional<pf::Data>& data) {
            auto self = weak.lock();
            // Without resume data the delegate is not called, so a caller must not wait for an
            // answer.
            if (!self || !data) return;
            auto delegate = self->delegate();
            if (delegate && delegate->respondsToCancelWithResumeData())
                delegate->cancelWithResumeDataCompletedForItem(item, *data);
        });
    });
}

// Cancels the tasks of both sessions but does not invalidate them, so new downloads can be started
// afterwards.
void VLDownloaderProxy::cancelAllTasksAndCleanup() {
    for (const auto& session : {smallFilesSession_, largeFilesSession_}) {
        if (!session) continue;
        // The callback holds the session weakly so that a pending request does not keep it alive.
        std::weak_ptr<pf::URLSession> weak = session;
        session->getTasksWithCompletionHandler(
            [weak](const auto& data, const auto& uploads, const std::vector<pf::URLSessionDownloadTaskPtr>& downloads) {
                for (const auto& task : data) task->cancel();
                for (const auto& task : uploads) task->cancel();
                for (const auto& task : downloads) task->cancel();
                // The flush comes after the cancel calls and is skipped if the session has gone.
                if (auto s = weak.lock()) s->flushWithCompletionHandler(nullptr);
            });
    }
}

void VLDownloaderProxy::listRunningTasks() {
    const std::pair<const char*, std::shared_ptr<pf::URLSession>> sessions[] = {{"S", smallFilesSession_},
                                                                                {"L", largeFilesSession_}};
    for (const auto& [tag, session] : sessions) {
        if (!session) continue;
        const std::string mark = tag;
        session->getTasksWithCompletionHandler(
            [mark](const auto&, const auto&, const std::vector<pf::URLSessionDownloadTaskPtr>& downloads) {
                for (const auto& task : downloads)
                    pf::SystemLog::log(pf::LogLevel::debug,
                                       pf::format("(%s) task: %s, %ld", mark.c_str(), task->taskDescription().c_str(),
                                                  static_cast<long>(task->state())));
            });
    }
}

// The percentage is cut to a whole number: 524288 of 2097152 bytes gives 25, and one byte short of
// the total still gives 99.
void VLDownloaderProxy::didWriteData(pf::URLSession&, pf::URLSessionDownloadTask& task, std::int64_t,
                                     std::int64_t totalWritten, std::int64_t expected) {
    auto delegate = this->delegate();
    if (!delegate || !delegate->respondsToProgressUpdate()) return;
    // An unknown total (-1) or none at all gives 0, never a negative share.
    const long long progress = expected > 0 ? static_cast<long long>(totalWritten * 100 / expected) : 0;
    delegate->progressUpdateReceivedForItem(
        report(task.taskDescription(), expected, VLDownloadStateDownloading, progress));
}

void VLDownloaderProxy::didFinishDownloadingToURL(pf::URLSession&, pf::URLSessionDownloadTask& task,
                                                  const pf::URLPtr& location) {
    auto delegate = this->delegate();
    if (!delegate || !delegate->respondsToDownloadComplete()) return;
    // The delegate is called directly and not through another queue, because the temporary file
    // must be moved or read before this method returns.
    delegate->downloadCompleteForItem(
        report(task.taskDescription(), task.countOfBytesReceived(), VLDownloadStateComplete, 100), location);
}

void VLDownloaderProxy::didCompleteWithError(pf::URLSession&, pf::URLSessionTask& task, const pf::ErrorPtr& error) {
    // A task that ends without an error was already reported by didFinishDownloadingToURL, so
    // passing it on would report it twice.
    if (!error) return;
    auto delegate = this->delegate();
    if (!delegate || !delegate->respondsToDownloadFailed()) return;
    delegate->downloadFailedForItem(
        report(task.taskDescription(), task.countOfBytesExpectedToReceive(), VLDownloadStateFailed, 0), error);
}

// Nothing needs storing here, since each didWriteData call brings the running total.
void VLDownloaderProxy::didResumeAtOffset(pf::URLSession&, pf::URLSessionDownloadTask&, std::int64_t, std::int64_t) {
    pf::SystemLog::log(pf::LogLevel::info, "did resume");
}

void VLDownloaderProxy::didBecomeInvalidWithError(pf::URLSession&, const pf::ErrorPtr& error) {
    // The error may be null, and the literal keeps a null pointer away from the %s.
    pf::SystemLog::log(pf::format("Error: %s", error ? error->localizedDescription().c_str() : "(null)"));
}

void VLDownloaderProxy::didReceiveChallenge(pf::URLSession&, const pf::URLAuthenticationChallenge& challenge,
                                            pf::URLSessionChallengeCompletion completion) {
    pf::SystemLog::log(pf::LogLevel::info,
                       pf::format("Authentication challenge from %s", challenge.protectionSpace.host.c_str()));
    // Answered at once: a challenge left waiting would hold the download for good.
    completion(pf::URLSessionAuthChallengeDisposition::PerformDefaultHandling, std::nullopt);
}

void VLDownloaderProxy::didFinishEventsForBackgroundURLSession(pf::URLSession& session) {
    const std::string identifier = session.configuration().identifier.value_or("");
    pf::SystemLog::log(pf::LogLevel::info,
                       pf::format("Background URL session %s finished events.\n", identifier.c_str()));
    // A session without an identifier, such as an in-process one, has no completion handler to run
    // and is left out here.
    if (identifier != kBackgroundSessionSmallFilesIdentifier && identifier != kBackgroundSessionLargeFilesIdentifier)
        return;
    // The handler is both fetched and run on the main queue, where the platform expects it to be
    // called. Only the identifier is captured, so this works even if the downloader is gone by
    // then.
    pf::DispatchQueue::main().async([identifier] {
        if (auto handler = takeHandler(identifier)) handler();
    });
}
