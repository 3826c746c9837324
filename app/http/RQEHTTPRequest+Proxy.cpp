// Which proxy carries a request: its own, the system's, or the one a proxy
// auto-configuration script names. The script is read from a file or
// downloaded by a request of its own while this one waits; a script that
// cannot be had or run in time leaves the request without a proxy.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "app/foundation/NSString_Additions.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/http/detail/RQEEngine.h"
#include "app/http/detail/RQEThreads.h"
#include "platform/foundation/StringEncoding.h"
#include "platform/net/ProxySettings.h"

using rqe::detail::engine;

namespace {

// PAC file bytes per read; how often a file that has nothing yet is looked at.
constexpr std::size_t kPACReadSize = 16384;
constexpr double kPACPollInterval = 0.05;
// A script larger than this is not a proxy configuration.
constexpr std::size_t kPACMaximumSize = 4 * 1024 * 1024;
// One selector serves success and failure alike; finishedDownloadingPACFile tells them apart by
// the error of the request.
constexpr const char* kPACFinishedSelector = "finishedDownloadingPACFile:";

// Uses the first entry and ignores the rest. An empty list leaves the outputs as they were; an
// entry without a host leaves the host alone, and applyProxyToReadStream sets no proxy while there
// is no host.
void takeFirstProxy(const std::vector<pf::Dictionary>& proxies, std::optional<std::string>* host, long* port,
                    std::optional<std::string>* type) {
    if (proxies.empty()) return;
    const auto& first = proxies.front();
    if (auto h = first[pf::kProxyHostNameKey].string()) *host = *h;
    *port = static_cast<long>(first[pf::kProxyPortNumberKey].integerValue());
    if (auto t = first[pf::kProxyTypeKey].string()) *type = *t;
}

}  // namespace

std::shared_ptr<RQEHTTPRequest> RQEHTTPRequest::PACFileRequest() const {
    std::lock_guard lock(cancelledLock_);
    return PACFileRequest_;
}

// True means the caller can go on with the start now. False means it must not: either a script is
// being fetched, and the fetch calls startRequest itself, or the request has failed.
bool RQEHTTPRequest::configureProxies() {
    // The request that downloads a script must not look for a proxy, or it would need a script of
    // its own. A host or port already set is taken as the answer.
    if (isPACFileRequest_ || proxyHost_ || proxyPort_ != 0) return true;
    if (PACurl_) {
        fetchPACFile();
        return false;
    }
    auto settings = pf::ProxySettings::copySystemProxySettings();
    std::optional<std::vector<pf::Dictionary>> proxies;
    if (settings && url_) proxies = pf::ProxySettings::copyProxiesForURL(*url_, *settings);
    if (proxies && !proxies->empty()) {
        const auto& first = proxies->front();
        if (auto pac = first[pf::kProxyAutoConfigurationURLKey].string()) {
            // A script address that does not parse is not an error here; the entry is then treated
            // as a plain proxy entry below.
            PACurl_ = pf::URL::URLWithString(*pac);
            if (PACurl_) {
                fetchPACFile();
                return false;
            }
        }
    }
    // No list at all, because the settings or the URL were missing, is a failure. An empty list is
    // an answer, and means a direct connection.
    if (!proxies) {
        destroyReadStream();
        failWithError(pf::Error::withDescription(RQEHTTPRequestErrorDomain, RQEErrorCodeBuildingRequest,
                                                 "Unable to obtain information on proxy servers needed for request"));
        return false;
    }
    if (proxies->empty()) return true;
    takeFirstProxy(*proxies, &proxyHost_, &proxyPort_, &proxyType_);
    return true;
}

void RQEHTTPRequest::applyProxyToReadStream() {
    if (!proxyHost_ || proxyPort_ == 0 || !readStream_) return;
    // A host and port given without a type are taken for an HTTP proxy.
    if (!proxyType_) proxyType_ = pf::kProxyTypeHTTP;
    if (*proxyType_ == pf::kProxyTypeSOCKS) {
        readStream_->setSOCKSProxy(*proxyHost_, proxyPort_);
    } else {
        // An http request goes to the proxy as it is; an https one through a tunnel.
        readStream_->setHTTPProxy(*proxyHost_, proxyPort_);
    }
}

// ---- Fetching the script ----

void RQEHTTPRequest::fetchPACFile() {
    auto scheme = PACurl_->scheme() ? asciiLowercase(*PACurl_->scheme()) : std::string();
    if (PACurl_->isFileURL()) {
        // O_NONBLOCK keeps a path such as a named pipe from holding up the request loop, both here
        // and in the reads. O_CLOEXEC keeps the descriptor out of programs the process starts.
        PACFileDescriptor_ = ::open(PACurl_->path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (PACFileDescriptor_ < 0) {
            startRequest();
            return;
        }
        PACFileData_ = std::make_shared<pf::Data>();
        std::weak_ptr<RQEHTTPRequest> weak = self();
        // Set before the first read, because that read may already finish the work, and
        // endPACFileRead then has to find this timer to stop it.
        if (timeOutSeconds_ > 0) {
            PACTimeOutTimer_ = loop_->addRepeatingTimer(timeOutSeconds_, [weak] {
                if (auto me = weak.lock()) me->timeOutPACRead();
            });
        }
        readPACFile();
        // The descriptor is -1 when the first read came to an end. The polling timer is for a file
        // that had nothing more to give yet.
        if (PACFileDescriptor_ >= 0) {
            PACReadTimer_ = loop_->addRepeatingTimer(kPACPollInterval, [weak] {
                if (auto me = weak.lock()) me->readPACFile();
            });
        }
        return;
    }
    if (scheme != "http" && scheme != "https") {
        startRequest();
        return;
    }
    auto pac = RQEHTTPRequest::requestWithURL(PACurl_);
    pac->setIsPACFileRequest(true);
    pac->setTimeOutSeconds(timeOutSeconds_);
    // A synchronous request waits for the script on this same thread, so it needs neither a
    // delegate nor the wider queues.
    if (isSynchronous_) {
        pac->startSynchronous();
        if (!pac->error()) {
            if (auto text = pac->responseString()) runPACScript(*text);
        }
        startRequest();
        return;
    }
    // Stored before the start, since finishedDownloadingPACFile accepts a finish from this very
    // request and no other.
    PACFileRequest_ = pac;
    pac->setQueuePriority(pf::OperationQueuePriorityHigh);
    PACFileRequestDelegate_ = std::make_shared<RQEHTTPRequestDelegate>();
    // This request owns the delegate that holds the handler; a strong reference in the handler
    // would tie the two in a cycle.
    std::weak_ptr<RQEHTTPRequest> weak = self();
    PACFileRequestDelegate_->setHandler(
        kPACFinishedSelector, [weak](const std::shared_ptr<RQEHTTPRequest>& done, const pf::Value&) {
            auto me = weak.lock();
            if (!me) return;
            // The state of this request is changed on its own loop, wherever the delegate was
            // called.
            me->performOnRequestLoop([me, done] { me->finishedDownloadingPACFile(done); });
        });
    pac->setDelegate(PACFileRequestDelegate_);
    pac->setDidFinishSelector(kPACFinishedSelector);
    pac->setDidFailSelector(kPACFinishedSelector);
    pac->startAsynchronous();
    adjustQueueWidthsForPACDownload(+1);
}

void RQEHTTPRequest::adjustQueueWidthsForPACDownload(int delta) {
    // The download runs even when the shared queue is full of requests waiting for it.
    std::lock_guard pool(engine().connectionsLock);
    // The lock makes reading and writing the width one step, so two requests changing it together
    // do not lose a change. A width of 4 becomes 5 with +1 and returns to 4 with -1.
    auto shared = sharedQueue();
    shared->setMaxConcurrentOperationCount(shared->maxConcurrentOperationCount() + delta);
    std::shared_ptr<pf::OperationQueue> kind;
    if (isUploadRequest_) {
        kind = sharedUploadQueue();
    } else if (isFirmwareUploadRequest_) {
        kind = sharedFirmwareUploadQueue();
    } else if (isFileOperationRequest_) {
        kind = sharedFileOperationQueue();
    } else if (isFirmwareDownloadRequest_) {
        kind = sharedFirmwareDownloadQueue();
    }
    if (kind) kind->setMaxConcurrentOperationCount(1);
}

// ---- Reading a PAC file ----

void RQEHTTPRequest::readPACFile() {
    auto keep = self();
    std::lock_guard lock(cancelledLock_);
    // Also covers a timer call that arrives after the read has ended.
    if (PACFileDescriptor_ < 0) return;
    std::uint8_t buffer[kPACReadSize];
    for (;;) {
        // Reads until the file has no more for now: 40000 bytes come as 16384, 16384 and 7232, and
        // then 0 marks the end.
        ssize_t n = ::read(PACFileDescriptor_, buffer, sizeof buffer);
        if (n > 0) {
            PACFileData_->insert(PACFileData_->end(), buffer, buffer + n);
            if (PACFileData_->size() > kPACMaximumSize) return endPACFileRead(false);
            continue;
        }
        if (n == 0) return endPACFileRead(true);
        if (errno == EINTR) continue;
        // Nothing to read yet, but not the end: the descriptor stays open and the polling timer
        // comes back to it.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        return endPACFileRead(false);
    }
}

void RQEHTTPRequest::timeOutPACRead() {
    auto keep = self();
    std::lock_guard lock(cancelledLock_);
    if (PACFileDescriptor_ < 0) return;
    endPACFileRead(false);
}

// Callers check that the descriptor is open and hold cancelledLock_. A script is run when the end
// was reached; a timeout, read error or oversized file goes straight on to the start.
void RQEHTTPRequest::endPACFileRead(bool atEnd) {
    if (PACTimeOutTimer_) PACTimeOutTimer_->invalidate();
    PACTimeOutTimer_.reset();
    if (PACReadTimer_) PACReadTimer_->invalidate();
    PACReadTimer_.reset();
    ::close(PACFileDescriptor_);
    PACFileDescriptor_ = -1;
    auto data = std::move(PACFileData_);
    PACFileData_.reset();
    if (atEnd && data) {
        auto text = pf::decodeString(*data, pf::kUTF8StringEncoding);
        // ISO Latin-1 gives each byte a character, so a script that is not valid UTF-8 can still
        // be read.
        if (!text) text = pf::decodeString(*data, pf::kISOLatin1StringEncoding);
        if (text) runPACScript(*text);
    }
    // A request that was cancelled or failed during the wait must not be started.
    if (cancelled_ || error_) return;
    startRequest();
}

// ---- The end of a PAC download ----

void RQEHTTPRequest::finishedDownloadingPACFile(const std::shared_ptr<RQEHTTPRequest>& pacRequest) {
    auto keep = self();
    std::lock_guard lock(cancelledLock_);
    // A finish that was on its way when stopPACWork dropped the download is ignored; otherwise the
    // queue width would be lowered twice for one raise.
    if (!PACFileRequest_ || pacRequest != PACFileRequest_) return;
    if (!pacRequest->error()) {
        if (auto text = pacRequest->responseString()) runPACScript(*text);
    }
    adjustQueueWidthsForPACDownload(-1);
    PACFileRequest_.reset();
    PACFileRequestDelegate_.reset();
    if (cancelled_ || error_) return;
    startRequest();
}

void RQEHTTPRequest::stopPACWork() {
    if (PACFileDescriptor_ >= 0) {
        if (PACTimeOutTimer_) PACTimeOutTimer_->invalidate();
        if (PACReadTimer_) PACReadTimer_->invalidate();
        PACTimeOutTimer_.reset();
        PACReadTimer_.reset();
        ::close(PACFileDescriptor_);
        PACFileDescriptor_ = -1;
        PACFileData_.reset();
    }
    if (PACFileRequest_) {
        // Taken out of the field before the cancel, so that a finish reported because of it no
        // longer matches.
        auto pac = std::move(PACFileRequest_);
        PACFileRequest_.reset();
        PACFileRequestDelegate_.reset();
        pac->clearDelegatesAndCancel();
        adjustQueueWidthsForPACDownload(-1);
    }
}

// ---- Running the script ----

void RQEHTTPRequest::runPACScript(const std::optional<std::string>& script) {
    if (!script || !url_) return;
    pf::ErrorPtr error;
    auto proxies = pf::ProxySettings::copyProxiesForAutoConfigurationScript(*script, *url_, &error);
    // A script that fails leaves the proxy fields as they were, and the request goes on without a
    // proxy.
    if (!proxies || error) return;
    takeFirstProxy(*proxies, &proxyHost_, &proxyPort_, &proxyType_);
}
