/*
 * Runs one upload or download of a session as a chain of loads, each over its own URL connection.
 * resume asks the session's channel for a place, startLoad opens the connection, Loader passes its
 * events back, and the on... methods update the counters and post delegate events through the
 * channel. A load carries the value generation_ had when it was asked for; stopping or restarting
 * raises generation_, so late events of an older load fail the comparison and are dropped. mutex_
 * guards the shared state and is released before calls to the channel or to methods that lock it
 * again. Whatever the outcome, a task ends in complete, which takes effect once.
 */
#include "platform/net/URLSessionTask.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/UUID.h"
#include "platform/net/HTTPAuthentication.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLErrors.h"
#include "platform/net/URLSession.h"
#include "platform/net/detail/TransferChannel.h"

namespace pf {

namespace {

/// What is kept of a delegate upload's reply for a later delivery (replies are small answers).
constexpr std::size_t kKeptReplyLimit = 1 << 20;

// The URL entry is left out when the request has no URL, so readers of the error must not count on
// it.
ErrorPtr transferError(long code, const std::string& description, const URLPtr& url) {
    Dictionary info;
    info.set(kLocalizedDescriptionKey, description);
    if (url) info.set(kURLErrorKey, url->absoluteString());
    return Error::create(kURLErrorDomain, code, std::move(info));
}

// Names the place a load gives back to the channel. Scheme, host and port must all match for two
// requests to share a key; a URL without a port counts as port 0, and a request without a URL
// gives an empty key.
std::string hostKey(const URLRequest& request) {
    const URLPtr& url = request.URL();
    if (!url) return {};
    return url->scheme().value_or("") + "://" + url->host().value_or("") + ":" +
           std::to_string(url->port().value_or(0));
}

/// The first byte of a "Content-Range: bytes a-b/n" field, and n (-1 when "*").
bool contentRangeStart(const std::string& field, std::int64_t* start, std::int64_t* total) {
    long long a = 0, b = 0;
    char rest[32] = {0};
    // The width 31 leaves room for the terminating zero in the 32 characters of rest.
    if (std::sscanf(field.c_str(), "bytes %lld-%lld/%31s", &a, &b, rest) != 3) return false;
    *start = a;
    *total = rest[0] == '*' ? -1 : std::atoll(rest);
    return true;
}

// Any scheme other than Digest is reported as the default method. Both the challenge and the later
// credential lookup go through here, so the two protection spaces name the method alike.
std::string authenticationMethodFor(const std::string& scheme) {
    if (scheme == kHTTPAuthenticationSchemeDigest) return "NSURLAuthenticationMethodHTTPDigest";
    return kURLAuthenticationMethodDefault;
}

// HTTPAuthentication reads its challenge from an HTTPMessage, so the status and header fields are
// copied into one; the reason phrase and the body are left empty.
std::shared_ptr<HTTPMessage> responseMessage(const HTTPURLResponse& response) {
    return HTTPMessage::createResponse(response.statusCode(), "", kHTTPVersion1_1, response.headerFields());
}

}  // namespace

/// Forwards the connection's events to the task, tagged with the load they belong to.
class URLSessionTask::Loader : public URLConnectionDelegate {
public:
    // The task is held weakly because it holds the connection this object is the delegate of. Once
    // the task is gone, its events go nowhere.
    Loader(std::weak_ptr<URLSessionTask> task, unsigned long generation)
        : task_(std::move(task)), generation_(generation) {}
    void didReceiveResponse(URLConnection&, const HTTPURLResponsePtr& response) override {
        if (auto t = task_.lock()) t->onResponse(generation_, response);
    }
    void didReceiveData(URLConnection&, const Data& data) override {
        if (auto t = task_.lock()) t->onData(generation_, data);
    }
    void didSendBodyData(URLConnection&, std::uint64_t totalWritten) override {
        if (auto t = task_.lock()) t->onBodySent(generation_, static_cast<std::int64_t>(totalWritten));
    }
    void didFinishLoading(URLConnection&) override {
        if (auto t = task_.lock()) t->onFinish(generation_);
    }
    void didFailWithError(URLConnection&, const ErrorPtr& error) override {
        if (auto t = task_.lock()) t->onFail(generation_, error);
    }
    // Transfers never go through the URL cache.
    CachedURLResponsePtr willCacheResponse(URLConnection&, CachedURLResponsePtr) override { return nullptr; }

private:
    std::weak_ptr<URLSessionTask> task_;
    unsigned long generation_;
};

// The channel is held weakly, so each use has to lock it and cope with none. work_ belongs to this
// task alone and carries the connection's events as well as the clean-up after a stop.
URLSessionTask::URLSessionTask(Kind kind, unsigned long identifier, URLRequestPtr request,
                               std::shared_ptr<detail::TransferChannel> channel)
    : kind_(kind),
      identifier_(identifier),
      request_(std::move(request)),
      channel_(channel),
      work_(DispatchQueue::create("URLSessionTask")) {}

// Closes a file still open when the task goes away without having completed.
URLSessionTask::~URLSessionTask() {
    if (fd_ >= 0) ::close(fd_);
}

std::string URLSessionTask::taskDescription() const {
    std::lock_guard lock(mutex_);
    return description_;
}

// The inner scope ends before persist, which locks mutex_ again to copy the record.
void URLSessionTask::setTaskDescription(std::string description) {
    {
        std::lock_guard lock(mutex_);
        description_ = std::move(description);
    }
    persist();
}

URLSessionTask::State URLSessionTask::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

HTTPURLResponsePtr URLSessionTask::response() const {
    std::lock_guard lock(mutex_);
    return response_;
}

ErrorPtr URLSessionTask::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// For a continued download this includes the bytes kept from earlier loads, not just those of the
// current one.
std::int64_t URLSessionTask::countOfBytesReceived() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::int64_t URLSessionTask::countOfBytesExpectedToReceive() const {
    std::lock_guard lock(mutex_);
    return expected_;
}

std::int64_t URLSessionTask::countOfBytesSent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

// Identifier 7 gives "7.part" in the channel's folder, or in the current directory once the
// channel is gone. The path depends on the identifier alone, so a later load finds the bytes of an
// earlier one.
std::string URLSessionTask::partialPath() const {
    auto channel = channel_.lock();
    return (channel ? channel->folder() : std::string(".")) + "/" + std::to_string(identifier_) + ".part";
}

// In the same folder as the partial file, so onFinish can turn one into the other with a plain
// rename.
std::string URLSessionTask::finishedPath() const {
    auto channel = channel_.lock();
    return (channel ? channel->folder() : std::string(".")) + "/" + std::to_string(identifier_) + ".done";
}

// Acts on a suspended task only, so a second call does not ask for a second place. Without a live
// channel the task still counts as running, but no load is asked for.
void URLSessionTask::resume() {
    unsigned long generation;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Suspended) return;
        state_ = State::Running;
        generation = ++generation_;
    }
    persist();
    auto channel = channel_.lock();
    if (!channel || channel->isDead()) return;
    channel->acquire(shared_from_this(), generation);
}

// Stops the current connection and gives back its place. Callers raise generation_ first, so
// events the connection still delivers are ignored. With no connection and no place held it does
// nothing, so it may be called at any stage.
void URLSessionTask::stopLoad() {
    std::shared_ptr<URLConnection> connection;
    unsigned long held;
    {
        std::lock_guard lock(mutex_);
        // Moving the pointer out under the lock lets just one caller cancel the connection, and
        // the cancel itself runs without the lock.
        connection = std::move(connection_);
        held = slotGeneration_;
    }
    if (connection) connection->cancel();
    if (held) releaseSlot(held);
}

void URLSessionTask::releaseSlot(unsigned long generation) {
    {
        std::lock_guard lock(mutex_);
        // Gives back a place at most once: the first caller with the matching number clears it,
        // and later ones return here. Several paths may therefore release the same load, such as
        // stopLoad followed by onData's error handling, without the channel's count dropping
        // twice.
        if (generation == 0 || slotGeneration_ != generation) return;
        slotGeneration_ = 0;
    }
    if (auto channel = channel_.lock()) channel->release(hostKey(*request_));
}

// Keeps the partial file, received_ and the validators, so that the next resume can ask for just
// the rest of a download.
void URLSessionTask::suspend() {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Running) return;
        state_ = State::Suspended;
        ++generation_;
    }
    stopLoad();
    auto self = shared_from_this();
    // The file is closed on the work queue, where onData writes to it, and not on the caller's
    // thread.
    work_->async([self] {
        self->closeFile();
        self->persist();
        if (auto channel = self->channel_.lock()) channel->loadStateChanged();
    });
}

// The task is Canceling at once and Completed only when the block on the work queue has run. If a
// finish already under way gets to complete first, its result stands and the cancellation error is
// dropped.
void URLSessionTask::cancel() {
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Canceling || state_ == State::Completed) return;
        state_ = State::Canceling;
        ++generation_;
    }
    stopLoad();
    auto self = shared_from_this();
    work_->async([self] {
        self->closeFile();
        FileManager::defaultManager()->removeItemAtPath(self->partialPath());
        self->complete(transferError(kURLErrorCancelled, "cancelled", self->request_->URL()), std::nullopt);
    });
}

// Cancels the download but saves its partial file for a later task. The handler gets nothing when
// the task had already ended, when no bytes were kept, when the server gave no validator, or when
// the file could not be moved.
void URLSessionDownloadTask::cancelByProducingResumeData(std::function<void(const std::optional<Data>&)> handler) {
    bool ended;
    {
        std::lock_guard lock(mutex_);
        ended = state_ == State::Canceling || state_ == State::Completed;
        if (!ended) {
            state_ = State::Canceling;
            ++generation_;
        }
    }
    if (ended) {
        DispatchQueue::global().async([handler = std::move(handler)] {
            if (handler) handler(std::nullopt);
        });
        return;
    }
    stopLoad();
    auto self = std::static_pointer_cast<URLSessionDownloadTask>(shared_from_this());
    work_->async([self, handler = std::move(handler)] {
        self->closeFile();
        std::optional<Data> data;
        detail::ResumeRecord resume;
        {
            // The counters and validators are copied together, so the byte count and the ETag in
            // the record belong to the same state.
            std::lock_guard lock(self->mutex_);
            resume.url = self->request_->URL() ? self->request_->URL()->absoluteString() : "";
            resume.headers = self->request_->allHTTPHeaderFields();
            resume.timeout = self->request_->timeoutInterval();
            resume.received = self->received_;
            resume.etag = self->etag_;
            resume.lastModified = self->lastModified_;
        }
        auto files = FileManager::defaultManager();
        // Without an ETag or Last-Modified there is nothing to send as If-Range, and startLoad
        // would begin from zero anyway, so such bytes are not worth keeping.
        if (resume.received > 0 && (!resume.etag.empty() || !resume.lastModified.empty())) {
            // A fresh name in a folder of its own keeps the bytes apart from the task's partial
            // path, which is removed below. The record stores this name without the folder.
            resume.file = UUID().UUIDString() + ".part";
            files->createDirectoryAtPath(detail::ResumeRecord::folder(), true);
            if (files->moveItemAtPath(self->partialPath(), detail::ResumeRecord::folder() + "/" + resume.file))
                data = resume.encode();
        }
        files->removeItemAtPath(self->partialPath());
        // The task completes as cancelled even when resume data was made; the handler is queued
        // after that.
        self->complete(transferError(kURLErrorCancelled, "cancelled", self->request_->URL()), std::nullopt);
        DispatchQueue::global().async([handler, data] {
            if (handler) handler(data);
        });
    });
}

// With append the old bytes stay and writing goes on at the end of the file. That end has to be at
// received_, the offset the Range header asks from; otherwise the new bytes would land in the
// wrong place.
bool URLSessionTask::openFile(bool append) {
    closeFile();
    const std::string path = partialPath();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? 0 : O_TRUNC), 0600);
    if (fd < 0) return false;
    if (append) ::lseek(fd, 0, SEEK_END);
    fd_ = fd;
    return true;
}

void URLSessionTask::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Starts the load that was given a place under this number. The request is copied because the
// headers added here belong to one load and must not reach the original request or its record.
void URLSessionTask::startLoad(unsigned long generation) {
    auto request = request_->copy();
    bool append = false;
    {
        std::unique_lock lock(mutex_);
        // The task may have been suspended or cancelled while it waited for its place. The place
        // must still go back, and the lock is dropped first because releaseSlot takes it.
        if (generation != generation_ || state_ != State::Running) {
            lock.unlock();
            releaseSlot(generation);
            return;
        }
        if (authorization_) request->setValueForHTTPHeaderField(authorization_->second, authorization_->first);
        // With 1000 bytes kept and an ETag, the load asks for "bytes=1000-" with that ETag as
        // If-Range, so a changed file comes back whole instead of as a mismatched tail. With no
        // validator the count returns to 0 and openFile empties the file.
        const bool validator = !etag_.empty() || !lastModified_.empty();
        if (kind_ == Kind::Download && received_ > 0 && validator) {
            request->setValueForHTTPHeaderField("bytes=" + std::to_string(received_) + "-", "Range");
            request->setValueForHTTPHeaderField(!etag_.empty() ? etag_ : lastModified_, "If-Range");
            resumeOffset_ = received_;
            append = true;
        } else {
            received_ = 0;
            resumeOffset_ = 0;
        }
        // Each load's reply is the one its end is told with.
        replyBody_.clear();
    }
    std::function<std::shared_ptr<InputStream>()> streamed;
    {
        std::lock_guard lock(mutex_);
        streamed = uploadStream_;
    }
    if (kind_ == Kind::Upload && streamed) {
        // As long as the request says; the stream is made anew for every load.
        const auto length = request->valueForHTTPHeaderField("Content-Length");
        std::lock_guard lock(mutex_);
        // Without a Content-Length the expected length is 0, and onBodySent then reports no
        // progress.
        bodyLength_ = length ? std::strtoll(length->c_str(), nullptr, 10) : 0;
    } else if (kind_ == Kind::Upload) {
        // Sent from the file as the connection takes it, never read whole.
        struct stat info {};
        // Checked before a connection exists, so a missing file, a folder or an unreadable file
        // ends the task with an error of its own instead of failing midway.
        if (::stat(uploadFile_.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            ::access(uploadFile_.c_str(), R_OK) != 0) {
            releaseSlot(generation);
            complete(transferError(kURLErrorFileDoesNotExist, "the file to upload cannot be read", request->URL()),
                     std::nullopt);
            return;
        }
        std::lock_guard lock(mutex_);
        bodyLength_ = static_cast<std::int64_t>(info.st_size);
    } else if (!openFile(append)) {
        releaseSlot(generation);
        complete(transferError(kURLErrorCannotCreateFile, "the download file cannot be made", request->URL()),
                 std::nullopt);
        return;
    }
    // A download may carry a request body too; its size is the total that onBodySent measures
    // against.
    if (kind_ != Kind::Upload) {
        std::lock_guard lock(mutex_);
        bodyLength_ = static_cast<std::int64_t>(request->HTTPBody().size());
    }
    auto connection = URLConnection::create(request, std::make_shared<Loader>(weak_from_this(), generation), false);
    if (kind_ == Kind::Upload && streamed)
        connection->setHTTPBodyStream(std::move(streamed));
    else if (kind_ == Kind::Upload)
        connection->setHTTPBodyFile(uploadFile_);
    // The connection's target does not keep the queue alive; events that come after the queue is
    // gone are dropped.
    std::weak_ptr<DispatchQueue> queue = work_;
    connection->scheduleWithTarget([queue](std::function<void()> task) {
        if (auto q = queue.lock()) q->async(std::move(task));
    });
    {
        std::unique_lock lock(mutex_);
        // A stop between the first check and this one found no connection_ to cancel, so the new
        // connection has to be given up here before it starts.
        if (generation != generation_) {
            lock.unlock();
            releaseSlot(generation);  // stopped meanwhile
            return;
        }
        connection_ = connection;
    }
    connection->start();
}

// Decides what the headers mean for the load: ask for credentials, start a download over, or
// accept the response and tell the delegate. The decision is made under the lock and carried out
// after it.
void URLSessionTask::onResponse(unsigned long generation, const HTTPURLResponsePtr& response) {
    auto channel = channel_.lock();
    std::optional<URLAuthenticationChallenge> challenge;
    bool restart = false;
    bool resumed = false;
    std::int64_t offset = 0, expected = -1;
    std::int64_t sentUntold = 0;
    bool toldBefore = false;
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_) return;
        const long status = response->statusCode();
        // authFailures_ is -1 once there is nothing left to answer with; the 401 is then accepted
        // as an ordinary response. A 401 whose challenge cannot be read is accepted the same way.
        if (status == 401 && authFailures_ >= 0) {
            if (auto auth = HTTPAuthentication::createFromResponse(*responseMessage(*response))) {
                const URLPtr& url = request_->URL();
                URLAuthenticationChallenge c;
                const std::string scheme = url->scheme().value_or("http");
                c.protectionSpace = URLProtectionSpace::server(url->host().value_or(""),
                                                               url->port().value_or(scheme == "https" ? 443 : 80),
                                                               scheme, auth->realm().value_or(""));
                c.protectionSpace.authenticationMethod = authenticationMethodFor(auth->method());
                // The delegate sees the count before this challenge: 0 the first time, 1 when the
                // first answer was refused.
                c.previousFailureCount = authFailures_++;
                c.failureResponse = response;
                challenge = c;
                // Drops what remains of the 401 reply, so its body reaches neither the file nor
                // the reply buffers.
                ++generation_;
            }
        }
        if (!challenge && kind_ == Kind::Download) {
            expected = response->expectedContentLength();
            if (resumeOffset_ > 0) {
                std::int64_t start = -1, total = -1;
                auto range = response->valueForHTTPHeaderField("Content-Range");
                // With 1000 bytes kept, "bytes 1000-4999/5000" fits and the full size is 5000. A
                // 206 that starts elsewhere must not be appended and takes the reload branch.
                if (status == 206 && range && contentRangeStart(*range, &start, &total) && start == resumeOffset_) {
                    // When the total is "*", the size is worked out from this reply: 1000 kept
                    // plus a content length of 4000 makes 5000. If that is unknown too, it stays
                    // -1.
                    expected = total >= 0 ? total : (expected >= 0 ? resumeOffset_ + expected : -1);
                } else if (status == 200) {
                    // The server sent the whole file: start over.
                    if (fd_ >= 0 && ::ftruncate(fd_, 0) == 0) ::lseek(fd_, 0, SEEK_SET);
                    received_ = 0;
                    resumeOffset_ = 0;
                } else {
                    // The kept bytes are of no use (416, a changed file): load it all again.
                    etag_.clear();
                    // With both validators and the count cleared, the next load sends no Range and
                    // so cannot come back to this branch.
                    lastModified_.clear();
                    received_ = 0;
                    resumeOffset_ = 0;
                    restart = true;
                    ++generation_;
                }
            }
            if (!restart) {
                expected_ = expected;
                etag_ = response->valueForHTTPHeaderField("ETag").value_or("");
                lastModified_ = response->valueForHTTPHeaderField("Last-Modified").value_or("");
                response_ = response;
                // Read and cleared together, so the resume event is told once. A restart skips
                // this, which leaves the event for the next response, then with offset 0.
                resumed = resumedFromData_;
                resumedFromData_ = false;
                offset = resumeOffset_;
            }
        } else if (!challenge) {
            response_ = response;
            // The body went out from the file: the original request carries none.
            struct stat sentFile {};
            const std::int64_t whole = uploadStream_ ? bodyLength_
                                       : !uploadFile_.empty() && ::stat(uploadFile_.c_str(), &sentFile) == 0
                                           ? static_cast<std::int64_t>(sentFile.st_size)
                                           : static_cast<std::int64_t>(request_->HTTPBody().size());
            // With a body of 100 bytes and 60 reported so far, 40 are still untold and sent_
            // becomes 100. If all 100 were reported, nothing is left to tell.
            sentUntold = whole - sent_;
            toldBefore = sent_ > 0;
            sent_ = whole;
        }
    }
    if (challenge) {
        // Gives the place back while the delegate thinks, so an unanswered challenge does not hold
        // up other loads to the host.
        stopLoad();
        if (!channel) return;
        auto self = shared_from_this();
        // Equals generation_ as raised under the lock above. If the task is suspended or cancelled
        // before the answer arrives, the numbers differ and answerChallenge ignores it.
        const unsigned long next = generation + 1;
        channel->askChallenge(*challenge, [self, next, response](URLSessionAuthChallengeDisposition disposition,
                                                                 const std::optional<URLCredential>& credential) {
            std::optional<std::string> user, password;
            if (credential) {
                user = credential->user;
                password = credential->password;
            }
            // The completion may be called from any thread; the answer moves to the work queue.
            // The credential was copied into strings because the reference lasts only for the
            // call.
            self->work_->async([self, next, disposition, user, password, response] {
                self->answerChallenge(next, static_cast<int>(disposition), user, password, response);
            });
        });
        return;
    }
    if (restart) {
        stopLoad();
        // The task stays Running and just asks for a place again under the new number.
        resumeAfterStop(generation + 1);
        return;
    }
    // Saves the new validators and size, so a background download can be continued from its
    // record.
    persist();
    if (!channel) return;
    auto self = shared_from_this();
    if (kind_ == Kind::Download) {
        if (resumed) {
            auto download = std::static_pointer_cast<URLSessionDownloadTask>(self);
            channel->post([download, offset, expected](URLSession& s, URLSessionDelegate& d) {
                d.didResumeAtOffset(s, *download, offset, expected);
            });
        }
    } else {
        std::int64_t sent;
        {
            std::lock_guard lock(mutex_);
            sent = sent_;
        }
        // A completion replaces the response event, but body progress is still posted.
        const bool quiet = hasCompletion();
        // What went out and was not told yet; a load told nothing tells its whole body, even empty.
        const bool tell = sentUntold > 0 || !toldBefore;
        channel->post([self, sent, sentUntold, tell, response, quiet](URLSession& s, URLSessionDelegate& d) {
            if (tell) d.didSendBodyData(s, *self, sentUntold, sent, sent);
            if (!quiet) d.didReceiveResponse(s, *self, response);
        });
    }
}

// Queues the next load of a task that never left Running. The check drops the request if a suspend
// or cancel came in between.
void URLSessionTask::resumeAfterStop(unsigned long generation) {
    auto channel = channel_.lock();
    if (!channel) return;
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_ || state_ != State::Running) return;
    }
    channel->acquire(shared_from_this(), generation);
}

// Turns the answer into an Authorization header for the next load, or gives up on credentials. A
// rejected space, or UseCredential without a credential, leads to the same place as finding no
// stored default: the 401 becomes the response.
void URLSessionTask::answerChallenge(unsigned long generation, int disposition, const std::optional<std::string>& user,
                                     const std::optional<std::string>& password, const HTTPURLResponsePtr& response) {
    using D = URLSessionAuthChallengeDisposition;
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_ || state_ != State::Running) return;
    }
    if (disposition == static_cast<int>(D::CancelAuthenticationChallenge)) {
        closeFile();
        complete(transferError(kURLErrorCancelled, "cancelled", request_->URL()), std::nullopt);
        return;
    }
    std::optional<URLCredential> credential;
    if (disposition == static_cast<int>(D::UseCredential) && user) {
        credential = URLCredential{*user, password.value_or(""), URLCredentialPersistence::ForSession};
    } else if (disposition == static_cast<int>(D::PerformDefaultHandling)) {
        std::lock_guard lock(mutex_);
        // onResponse has already counted this challenge, so the value is 1 at the first and 2 at
        // the second. The stored default is thus tried once and not sent again after a refusal.
        if (authFailures_ <= 1) {
            // The stored default of the challenge's own space, else of the host's.
            const URLPtr& url = request_->URL();
            const std::string scheme = url->scheme().value_or("http");
            auto challenge = HTTPAuthentication::createFromResponse(*responseMessage(*response));
            auto& storage = URLCredentialStorage::sharedCredentialStorage();
            auto space =
                URLProtectionSpace::server(url->host().value_or(""), url->port().value_or(scheme == "https" ? 443 : 80),
                                           scheme, challenge ? challenge->realm().value_or("") : "");
            if (challenge) space.authenticationMethod = authenticationMethodFor(challenge->method());
            credential = storage.defaultCredentialForProtectionSpace(space);
            // The second lookup uses port 0 and an empty realm, for a default stored for the host
            // as a whole.
            if (!credential)
                credential = storage.defaultCredentialForProtectionSpace(
                    URLProtectionSpace::server(url->host().value_or(""), 0, scheme, ""));
        }
    }
    std::optional<std::pair<std::string, std::string>> header;
    if (credential) {
        auto auth = HTTPAuthentication::createFromResponse(*responseMessage(*response));
        // This message is never sent. It gives applyCredentials the method and URL to work with,
        // and its Authorization value is copied out for the real request.
        auto message =
            HTTPMessage::createRequest(request_->HTTPMethod(), request_->URL()->absoluteString(), kHTTPVersion1_1);
        Dictionary values{{kHTTPAuthenticationUsername, credential->user},
                          {kHTTPAuthenticationPassword, credential->password}};
        if (auth && message && auth->applyCredentials(*message, values)) {
            if (auto value = message->headerFieldValue("Authorization"))
                header = std::make_pair("Authorization", *value);
        }
    }
    {
        std::lock_guard lock(mutex_);
        if (header) {
            // Kept for all later loads of this task, including those after a suspend; it is not
            // part of the saved record.
            authorization_ = header;
        } else {
            // Nothing to answer with: the 401 is the response.
            authFailures_ = -1;
        }
    }
    // Loads again in both cases, since the 401's connection was stopped: with the header, or
    // without one to receive the 401 as the final response.
    resumeAfterStop(generation);
}

// The connection reports running totals, while the delegate also wants the step. With 60 of 100
// bytes told, a total of 90 is posted as a step of 30.
void URLSessionTask::onBodySent(unsigned long generation, std::int64_t total) {
    std::int64_t delta, expected;
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_ || state_ != State::Running) return;
        expected = bodyLength_;
        if (total > expected) total = expected;
        if (total <= sent_) return;  // a body sent again (after a challenge) is told past where it was
        delta = total - sent_;
        sent_ = total;
    }
    auto channel = channel_.lock();
    if (!channel) return;
    auto self = shared_from_this();
    channel->post([self, delta, total, expected](URLSession& s, URLSessionDelegate& d) {
        d.didSendBodyData(s, *self, delta, total, expected);
    });
}

// Adds a piece of the body to the download's file, or to one of two buffers for an upload's reply:
// the completion's, bounded by the configuration, or the one saved with the record, bounded by
// kKeptReplyLimit.
void URLSessionTask::onData(unsigned long generation, const Data& data) {
    std::int64_t total = 0, expected = -1;
    bool writeFailed = false;
    bool tooLarge = false;
    unsigned long long limit = 0;
    if (auto channel = channel_.lock()) limit = channel->configuration().responseBodyLimitInMemory;
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_) return;
        if (kind_ == Kind::Download) {
            std::size_t off = 0;
            while (off < data.size()) {
                // write may take less than it was given, so the loop goes on from where it
                // stopped. An interrupted call is repeated; any other failure leaves off short of
                // the size.
                ssize_t n = ::write(fd_, data.data() + off, data.size() - off);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                off += static_cast<std::size_t>(n);
            }
            writeFailed = off < data.size();
            // Counts what reached the file and not what arrived, because a later Range request
            // starts at this number.
            received_ += static_cast<std::int64_t>(off);
            total = received_;
            expected = expected_;
        } else {
            received_ += static_cast<std::int64_t>(data.size());
            // A limit of 0 means no limit, and a reply of exactly the limit still fits. The sum is
            // tested before copying, so the buffer never grows past it.
            tooLarge = completion_ && limit > 0 && uploadResponseBody_.size() + data.size() > limit;
            if (tooLarge)
                uploadResponseBody_ = Data();
            else if (completion_)
                uploadResponseBody_.insert(uploadResponseBody_.end(), data.begin(), data.end());
            else if (replyBody_.size() + data.size() <= kKeptReplyLimit)
                replyBody_.insert(replyBody_.end(), data.begin(), data.end());
        }
        // Raised under the same lock, so that further data or a finish of this load cannot be
        // taken for a good end.
        if (writeFailed || tooLarge) ++generation_;
    }
    auto channel = channel_.lock();
    if (tooLarge) {
        // A reply kept for a completion is read only so far.
        stopLoad();
        releaseSlot(generation);
        complete(URLSession::responseTooLargeError(limit, request_), std::nullopt);
        return;
    }
    if (writeFailed) {
        stopLoad();
        releaseSlot(generation);
        closeFile();
        complete(transferError(kURLErrorCannotWriteToFile, "the download file cannot be written", request_->URL()),
                 std::nullopt);
        return;
    }
    if (!channel) return;
    if (kind_ == Kind::Download) {
        channel->postProgress(shared_from_this(), static_cast<std::int64_t>(data.size()), total, expected);
    } else {
        if (!hasCompletion()) channel->postReplyData(shared_from_this(), data);
    }
}

// Reaching the end of the body is success whatever the status: a 404 completes without an error,
// and its body becomes the downloaded file. The delegate tells them apart by the response.
void URLSessionTask::onFinish(unsigned long generation) {
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_) return;
        connection_.reset();
    }
    releaseSlot(generation);
    if (kind_ == Kind::Upload) {
        complete(nullptr, std::nullopt);
        return;
    }
    // The file is closed and then renamed, so a ".done" file is one whose load reached its end.
    closeFile();
    auto files = FileManager::defaultManager();
    files->removeItemAtPath(finishedPath());
    if (::rename(partialPath().c_str(), finishedPath().c_str()) != 0) {
        complete(transferError(kURLErrorCannotCreateFile, "the download file cannot be kept", request_->URL()),
                 std::nullopt);
        return;
    }
    complete(nullptr, finishedPath());
}

void URLSessionTask::onFail(unsigned long generation, const ErrorPtr& error) {
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_) return;
        connection_.reset();
    }
    releaseSlot(generation);
    closeFile();
    // A failed download does not keep its bytes, unlike a suspended one.
    if (kind_ == Kind::Download) FileManager::defaultManager()->removeItemAtPath(partialPath());
    complete(error, std::nullopt);
}

// Several paths can race to end a task, such as a finish and a cancel; done_ lets the first
// through and drops the rest. Just the presence of the file is kept, as its path follows from the
// identifier.
void URLSessionTask::complete(ErrorPtr error, std::optional<std::string> file) {
    {
        std::lock_guard lock(mutex_);
        if (done_) return;
        done_ = true;
        state_ = State::Completed;
        error_ = std::move(error);
        hasFile_ = file.has_value();
    }
    // The record is written before the channel hears of the end, so a background task's result is
    // already on disk when its delivery begins. doneRecorded_ follows done_ only after this step.
    persist();
    {
        std::lock_guard lock(mutex_);
        doneRecorded_ = true;
    }
    if (auto channel = channel_.lock()) channel->taskCompleted(shared_from_this());
}

// A piece that would pass the limit is left out whole: with 1,000,000 bytes held, another 100,000
// would exceed 1,048,576 and is not added.
void URLSessionTask::keepUndeliveredReply(const Data& data) {
    std::lock_guard lock(mutex_);
    if (undeliveredReply_.size() + data.size() > kKeptReplyLimit) return;
    undeliveredReply_.insert(undeliveredReply_.end(), data.begin(), data.end());
}

// The caller must hold mutex_, so that the fields form one consistent picture. Streams and
// completions have no place in a record.
detail::TaskRecord URLSessionTask::recordLocked() const {
    detail::TaskRecord r;
    r.identifier = identifier_;
    r.kind = kind_;
    r.description = description_;
    r.url = request_->URL() ? request_->URL()->absoluteString() : "";
    r.method = request_->HTTPMethod();
    r.headers = request_->allHTTPHeaderFields();
    r.timeout = request_->timeoutInterval();
    r.uploadFile = uploadFile_;
    r.state = static_cast<int>(state_);
    r.received = received_;
    r.expected = expected_;
    r.etag = etag_;
    r.lastModified = lastModified_;
    r.done = done_;
    r.hasFile = hasFile_;
    // The reply is added once the upload is done; records written during the load stay small.
    if (done_ && kind_ == Kind::Upload) r.reply = replyBody_;
    if (error_) {
        r.errorDomain = error_->domain();
        r.errorCode = error_->code();
        r.errorDescription = error_->localizedDescription();
    }
    return r;
}

// Does nothing for sessions that are not background ones, so callers need not ask. The record is
// copied under the lock and written after it, which keeps the disk from holding up the task's
// other methods.
void URLSessionTask::persist() {
    auto channel = channel_.lock();
    if (!channel || !channel->isBackground() || channel->isDead()) return;
    detail::TaskRecord record;
    {
        std::lock_guard lock(mutex_);
        // An abandoned task must not write over the record any more.
        if (abandoned_) return;
        record = recordLocked();
    }
    channel->writeRecord(record);
}

}  // namespace pf
