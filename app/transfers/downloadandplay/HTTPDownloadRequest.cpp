/*
 * Runs one GET for a file and places its body in the local copy. A start gives the downloader a
 * raw delegate pointer, the headers settle where the bytes belong, and the data blocks are
 * written, measured and reported to the file's range list. A cancel marks the request first and
 * stops the downloader after. The end arrives in one callback, which records the outcome, settles
 * the range, queues the removal and asks for a new matching pass. Self-tests share this path but
 * leave it early, without writing to the local file.
 */
#include "app/transfers/downloadandplay/HTTPDownloadRequest.h"

#include <algorithm>
#include <cstdio>

#include "app/foundation/VLFileLog.h"
#include "app/transfers/downloadandplay/DownloadAndPlayFile.h"
#include "app/transfers/downloadandplay/PlayerManager.h"
#include "app/transfers/downloadandplay/ProxyManagerImpl.h"
#include "platform/foundation/Thread.h"

namespace {

void dnpDownloadLog(std::string_view method, pf::FormatString format, const auto&... args) {
    VLFileLogFrom("HTTPDownloadRequest", method, VLLogLevelDebug, VLLogContextNet, format, args...);
}

// Names are compared without regard to case, as HTTP asks. The casts keep std::tolower defined for
// characters that are negative as a plain char.
std::optional<std::string> dnpHeaderValue(const pf::Dictionary& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (key.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < key.size() && same; ++i) {
            same =
                std::tolower(static_cast<unsigned char>(key[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        }
        if (same && value.isString()) return value.stringValue();
    }
    return std::nullopt;
}

// The device's type, as printable ASCII only: it goes into the answers' header.
std::optional<std::string> dnpPrintableType(const std::optional<std::string>& type) {
    if (!type) return std::nullopt;
    std::string out;
    // Dropping control characters, CR and LF among them, keeps the value on one header line. If
    // nothing remains the result is nullopt, and contentType() uses its default.
    for (char c : *type) {
        if (c >= 0x20 && c < 0x7f) out += c;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace

int parseContentRangeOrLength(const pf::Dictionary& headers, bool* hasRange, std::int64_t* first, std::int64_t* last,
                              std::int64_t* total) {
    *hasRange = false;
    *first = *last = *total = 0;
    if (auto range = dnpHeaderValue(headers, "Content-Range")) {
        long long a = 0, b = 0, n = 0;
        const int read = std::sscanf(range->c_str(), "bytes %lld-%lld/%lld", &a, &b, &n);
        if (read >= 1) *first = a;
        if (read >= 2) *last = b;
        if (read >= 3) *total = n;
        *hasRange = read == 3;
        // An empty value makes sscanf answer EOF, which is negative, hence the floor of 0.
        // Content-Length is not consulted here, since on a partial answer it counts the part and
        // not the document.
        return std::max(read, 0);
    }
    if (auto length = dnpHeaderValue(headers, "Content-Length")) {
        long long n = 0;
        if (std::sscanf(length->c_str(), "%lld", &n) == 1) {
            *total = n;
            return 1;
        }
    }
    return 0;
}

std::shared_ptr<HTTPDownloadRequest> HTTPDownloadRequest::create(const std::shared_ptr<ProxyManagerImpl>& manager,
                                                                 const std::shared_ptr<DownloadAndPlayFile>& file,
                                                                 long retryMaxCount, double retryConnectionDelay,
                                                                 int internal) {
    (void)retryMaxCount;
    (void)retryConnectionDelay;
    // The constructor is private, so std::make_shared cannot be used.
    std::shared_ptr<HTTPDownloadRequest> r(new HTTPDownloadRequest);
    r->proxyManager_ = manager;
    r->downloadFile_ = file;
    r->internalDownload = internal;
    if (manager) r->ordinal_ = manager->takeRequestOrdinal();
    // The list keeps a device download alive. A self-test is not listed, so it lives as long as
    // someone holds the returned pointer.
    if (internal == kInternalDownloadNone && file) {
        file->downloadRequests.push_back(r);
        r->addedToDownloadRequests = true;
    }
    return r;
}

HTTPDownloadRequest::~HTTPDownloadRequest() {
    // The downloader was given a raw pointer to this request, so it is cut off first; a late
    // callback would otherwise reach a destroyed object.
    if (downloadHTTPRequest_) {
        downloadHTTPRequest_->setDelegate(nullptr);
        downloadHTTPRequest_.reset();
    }
    finalize();
}

std::int64_t HTTPDownloadRequest::effectiveRequestedEnd() const {
    if (requestedRangeEnd >= 0) return requestedRangeEnd;
    auto f = file();
    if (f && f->receivedDocumentLength >= 0) return f->receivedDocumentLength;
    return kDownloadAndPlayNoLimit;
}

bool HTTPDownloadRequest::startDownloadRequestURL(const pf::URLPtr& url, std::int64_t atOffset, std::int64_t rangeStart,
                                                  std::int64_t end) {
    auto f = file();
    auto m = proxyManager_.lock();
    if (!f || !m) return false;
    if (f->downloadStatus == kDownloadAndPlayStopped || f->downloadStatus == kDownloadAndPlayFinished) return false;
    // A self-test may start while the manager is not active, a device download may not.
    if (internalDownload == kInternalDownloadNone && m->notActive()) return false;
    if (downloadHTTPRequest_ && downloadHTTPRequest_->inProgress()) return false;
    if (!downloadHTTPRequest_) downloadHTTPRequest_ = HTTPDownloader::create();
    // The same request starts again after a redirect, so what an earlier answer left is cleared.
    // If adjustRangeOnConnectionEndCalled stayed true, the end of the new transfer would not
    // settle its range.
    downloadRequestStatus = kDownloadRequestStarting;
    adjustRangeOnConnectionEndCalled = false;
    receivedRange = false;
    receivedRangeEnd = -1;
    receivedContentLength = -1;
    receivedLastByteOffset = -1;
    writeToOffset = atOffset;
    // A redirect restarts this clock and counts as one more start, so the answer delay covers the
    // last hop alone.
    timeOfDownloadStart = DownloadAndPlayNow();
    if (internalDownload == kInternalDownloadNone) ++f->statDownloadStartCount;
    downloadHTTPRequest_->setDelegate(this);
    std::optional<std::string> headerName;
    std::string headerValue;
    if (internalDownload != kInternalDownloadNone) {
        headerName = "X-VLPelloranProxy";
        headerValue = internalDownload == kInternalDownloadInternal ? "Internal" : "Ping";
    }
    if (!downloadHTTPRequest_->startReceive(url, this, atOffset, rangeStart, end, headerName, headerValue)) {
        downloadRequestStatus = kDownloadRequestFailed;
        return false;
    }
    downloadRequestStatus = kDownloadRequestSent;
    // Kept once the GET is out, because a redirect repeats the GET from these two values.
    requestedRangeStart = rangeStart;
    requestedRangeEnd = end;
    return true;
}

void HTTPDownloadRequest::didReceiveResponseHeaders(const pf::Dictionary& headers, std::int64_t code) {
    auto keep = shared_from_this();
    auto f = file();
    if (!f) return;
    const double now = DownloadAndPlayNow();
    if (code == 302) {
        // A start does not reset redirectCount, so four redirects are followed and the fifth ends
        // the download. Self-tests follow none.
        if (redirectCount >= kDownloadRequestMaxRedirects || internalDownload != kInternalDownloadNone) {
            downloadHTTPRequest_->cancelOnError();
            return;
        }
        const auto location = dnpHeaderValue(headers, "Location");
        auto target = location ? pf::URL::URLWithString(*location, f->remoteURLCurrent) : nullptr;
        // A relative Location was resolved against the current address; rebuilding it from its
        // absolute text gives a URL that needs no base.
        if (target) target = pf::URL::URLWithString(target->absoluteString());
        if (!target || !target->scheme() || (*target->scheme() != "http" && *target->scheme() != "https")) {
            downloadHTTPRequest_->cancelOnError();
            return;
        }
        ++redirectCount;
        // Moving the old downloader out makes the start below create a fresh one instead of
        // refusing because a transfer is in progress. Its delegate is cleared before the cancel,
        // so that the cancel is not taken for the end of this request.
        auto old = std::move(downloadHTTPRequest_);
        old->setDelegate(nullptr);
        old->cancel();
        f->remoteURLCurrent = target;
        if (!startDownloadRequestURL(target, requestedRangeStart, requestedRangeStart, requestedRangeEnd)) {
            // The old downloader can no longer report and the new one did not start, so the end is
            // reported by hand.
            downloadEndedWithCode(kHTTPDownloaderFailed, nullptr);
        }
        return;
    }
    timeoutHappened = false;
    lastDownloadedTime = now;
    bool hasRange = false;
    std::int64_t first = 0, last = 0, total = 0;
    const int values = parseContentRangeOrLength(headers, &hasRange, &first, &last, &total);
    downloadRequestStatus = kDownloadRequestReceiving;
    receivedRange = hasRange;
    // Without a full range this is 0, which keeps the early stop in didReceiveData from applying:
    // last byte + 1 is then above it.
    receivedRangeEnd = hasRange ? last : 0;
    receivedContentLength = values > 0 ? total : -1;
    receivedLastByteOffset = -1;
    downloadedSize = 0;
    downloadBenchmarkRate = 0;
    downloadBenchmarkStarted = downloadBenchmarkStartedNext = now;
    downloadSizeAtBenchmarkStart = downloadSizeAtBenchmarkStartNext = 0;
    if (internalDownload != kInternalDownloadNone) {
        // A self-test may learn the length before a device download does; a ping does not record
        // it. Returning here keeps the self-test's answer time out of the device figures.
        if (internalDownload == kInternalDownloadInternal && f->receivedDocumentLength == -1 && hasRange && total > 0) {
            f->receivedDocumentLength = total;
        }
        return;
    }
    const double answerTime = now - timeOfDownloadStart;
    f->lastDownloadResponseTime = answerTime;
    f->downloadResponseTotalTime += answerTime;
    ++f->downloadResponseTotalTimeCount;
    f->lastDownloadActivityTime = now;
    if (!idleRequest) f->lastDownloadActivityTimeNonIdle = now;
    if (auto m = proxyManager_.lock()) {
        if (auto pm = m->playerManager()) {
            pf::Thread::performOnMainThread([pm] { pm->dismissTimeoutAlertOnMainThread(); }, false);
        }
    }
    // Where the bytes of this answer belong: a device that ignores the Range
    // sends the document from its start, one that answers another range says so.
    const bool whole = code == 200 && !hasRange;
    if (code == 206 && !hasRange) {
        dnpDownloadLog("didReceiveResponseHeaders", "206 without a Content-Range: the bytes cannot be placed");
        downloadHTTPRequest_->cancelOnError();
        return;
    }
    const std::int64_t documentLength = hasRange ? total : (whole && values > 0 ? total : -1);
    // Bytes of a changed document would mix with the old ones in one local file, so the answer is
    // refused before anything is written. A length unknown on either side (-1) passes.
    if (f->receivedDocumentLength >= 0 && documentLength >= 0 && documentLength != f->receivedDocumentLength) {
        dnpDownloadLog("didReceiveResponseHeaders", "The document's length changed from %lld to %lld",
                       static_cast<long long>(f->receivedDocumentLength), static_cast<long long>(documentLength));
        downloadHTTPRequest_->cancelOnError();
        return;
    }
    // A request from 5000 answered by a plain 200 is written from 0, and one answered with a range
    // starting at 4096 from 4096.
    if (whole) {
        writeToOffset = 0;
    } else if (hasRange && first != writeToOffset) {
        writeToOffset = first;
    }
    if (f->receivedDocumentLength == -1 && values > 0) {
        f->receivedDocumentLength = documentLength >= 0 ? documentLength : total;
        f->receivedDocumentContentType = dnpPrintableType(dnpHeaderValue(headers, "Content-Type"));
        // The last range may have been reserved past the document's end. With a length of 1000 an
        // end without limit becomes 999, but it is not moved below endDownloaded, whose bytes are
        // already valid.
        if (f->downloadedRangesLast && f->downloadedRangesLast->end >= f->receivedDocumentLength) {
            f->downloadedRangesLast->end =
                std::max(f->receivedDocumentLength - 1, f->downloadedRangesLast->endDownloaded);
        }
    }
    if (f->downloadStatus == kDownloadAndPlayStarting || !f->fileHandle) {
        if (!f->createLocalFileWithSize(f->receivedDocumentLength)) {
            downloadHTTPRequest_->cancelOnError();
            f->proxyFailedPlayOriginalMovie();
        }
    }
}

// Queued, so that the downloader is not cancelled inside its own data callback, and marked as an
// error, so that the end counts as a connection failure.
void HTTPDownloadRequest::failWrite() {
    cancelDownloadAsync(true, true);
}

std::int64_t HTTPDownloadRequest::didReceiveData(const std::uint8_t* bytes, std::int64_t length, std::int64_t offset) {
    (void)offset;  // the downloader's count; this request places the bytes itself
    timeoutHappened = false;
    // Blocks may still arrive between a cancel and the queued stop. They are answered as taken but
    // not stored.
    if (downloadRequestStatus != kDownloadRequestReceiving) return std::max<std::int64_t>(length, 0);
    const double now = DownloadAndPlayNow();
    if (internalDownload != kInternalDownloadNone) {
        lastDownloadedTime = now;
        return std::max<std::int64_t>(length, 0);
    }
    if (length == 0) return 0;
    auto f = file();
    if (length < 0 || !f) {
        failWrite();
        return -1;
    }
    auto keep = shared_from_this();
    f->lastDownloadActivityTime = now;
    if (!idleRequest) f->lastDownloadActivityTimeNonIdle = now;
    const std::int64_t a = writeToOffset;
    // The write comes before the range list is told, since player requests are answered from those
    // ranges and must not be promised bytes that are not on disk.
    if (!f->writeLocal(bytes, static_cast<std::size_t>(length), a)) {
        dnpDownloadLog("didReceiveData", "Writing %lld bytes at %lld failed", static_cast<long long>(length),
                       static_cast<long long>(a));
        failWrite();
        return -1;
    }
    writeToOffset += length;
    downloadedSize += length;
    lastDownloadedTime = now;
    receivedLastByteOffset = a + length - 1;
    // Two start marks overlap, so the rate spans about two windows and changes smoothly. With
    // blocks 0.6, 1.2 and 1.8 s after the headers, the third is measured from 0.6, over 1.2 s.
    if (now - downloadBenchmarkStartedNext > 0.5) {
        const double span = now - downloadBenchmarkStarted;
        if (span > 0) {
            downloadBenchmarkRate = static_cast<double>(downloadedSize - downloadSizeAtBenchmarkStart) / span;
            f->downloadBenchmarkRate = downloadBenchmarkRate;
        }
        downloadBenchmarkStarted = downloadBenchmarkStartedNext;
        downloadSizeAtBenchmarkStart = downloadSizeAtBenchmarkStartNext;
        downloadBenchmarkStartedNext = now;
        downloadSizeAtBenchmarkStartNext = downloadedSize;
    }
    const bool joined = f->adjustDownloadedRangeOnDataReceivedByRequest(*this, a, receivedLastByteOffset);
    // Stops the transfer only while bytes are still to come: with receivedRangeEnd 999, a last
    // byte of 499 gives 500 <= 999 and cancels, while 999 gives 1000 and the transfer ends by
    // itself.
    if (joined && receivedLastByteOffset + 1 <= receivedRangeEnd) cancelDownloadAsync(true, false);
    return length;
}

void HTTPDownloadRequest::downloadEndedWithCode(std::int64_t code, const pf::ErrorPtr& error) {
    auto keep = shared_from_this();
    // A normal end wins over a pending cancel: the status is Completed before the test for
    // Cancelling.
    if (code == kHTTPDownloaderEnded && !error) downloadRequestStatus = kDownloadRequestCompleted;
    // A cancel on an error is a failure, so that the retry delay applies.
    if (downloadRequestStatus == kDownloadRequestCancelling) {
        downloadRequestStatus = code == kHTTPDownloaderFailed ? kDownloadRequestFailed : kDownloadRequestCancelled;
    }
    auto f = file();
    if (!f) return;
    if (internalDownload != kInternalDownloadNone) {
        f->internalRequestEndedWithCode(code, error, internalDownload);
        return;
    }
    if (downloadRequestStatus != kDownloadRequestCancelled && downloadRequestStatus != kDownloadRequestCompleted) {
        f->lastDownloadConnectionFailureTime = DownloadAndPlayNow();
        f->hadDownloadConnectionFailure_ = true;
        downloadRequestStatus = kDownloadRequestFailed;
    } else if (downloadedSize >= 65535 && f->downloadBenchmarkRate == 0) {
        // Serves transfers too short for a rate window: 100000 bytes, the last of them 0.4 s after
        // the start, give 250000 bytes per second. The span includes the wait for the answer.
        const double span = lastDownloadedTime - timeOfDownloadStart;
        if (span > 0) f->downloadBenchmarkRate = static_cast<double>(downloadedSize) / span;
    }
    // The flag is set before the call, so the range is settled once per start.
    if (!adjustRangeOnConnectionEndCalled) {
        adjustRangeOnConnectionEndCalled = true;
        f->adjustDownloadedRangeOnConnectionEndForRequest(*this);
    }
    // Queued because the callers of this callback are still using the request, and removal clears
    // its links.
    removeThisRequestAsync();
    f->matchDownloadsAndUploadsAsync();
}

void HTTPDownloadRequest::cancelDownloadAsync(bool async, bool onError) {
    if (!isActive()) return;
    // Set at once even when the stop is queued: isActive() turns false, so a second cancel is
    // ignored and later blocks are dropped.
    downloadRequestStatus = kDownloadRequestCancelling;
    // The task keeps the request alive and looks the downloader up when it runs, so it acts on the
    // one in use then.
    auto run = [self = shared_from_this(), onError] {
        auto d = self->downloadHTTPRequest_;
        if (!d) return;
        if (onError) {
            d->cancelOnError();
        } else {
            d->cancel();
        }
    };
    auto m = proxyManager_.lock();
    if (async && m) {
        m->performOnWorker(run, false);
    } else {
        run();
    }
}

void HTTPDownloadRequest::setPauseDownload(bool pause) {
    if (!isActive() || pause == paused) return;
    paused = pause;
    // A paused request still counts as active, since its status does not change. Resuming drops an
    // earlier timeout mark and notes the time apart from the start.
    if (!pause) {
        timeoutHappened = false;
        timeOfDownloadResume = DownloadAndPlayNow();
    }
    if (downloadHTTPRequest_) downloadHTTPRequest_->setPaused(pause);
}

void HTTPDownloadRequest::removeThisRequest() {
    auto f = file();
    if (!f) return;
    // The list may hold the last other reference, so this one must exist before the erase.
    auto keep = shared_from_this();
    std::erase(f->downloadRequests, keep);
    addedToDownloadRequests = false;
    if (f->internalDownloadRequest == keep) f->internalDownloadRequest.reset();
    // A file marked for removal can go once its last upload and download have left. The posted
    // task holds the manager weakly, so it does not prolong its life.
    if (f->removePending && f->uploadRequests.empty() && f->downloadRequests.empty()) {
        if (auto m = proxyManager_.lock()) {
            std::weak_ptr<ProxyManagerImpl> weak = m;
            m->performOnWorker(
                [weak] {
                    if (auto mm = weak.lock()) mm->removeUnusedFiles();
                },
                false);
        }
    }
    // Comes last because it clears the manager link used above.
    finalize();
}

void HTTPDownloadRequest::removeThisRequestAsync() {
    auto m = proxyManager_.lock();
    if (!m) return;
    m->performOnWorker([self = shared_from_this()] { self->removeThisRequest(); }, false);
}

// Runs on removal and again from the destructor, where the second run finds no file and changes
// nothing more. The ranges are cleared of this request first, while the file can still be reached.
// The final status makes isActive() false, so later cancels and pauses are ignored.
void HTTPDownloadRequest::finalize() {
    if (auto f = file()) f->eraseHTTPRequestFromDownloadedRanges(*this);
    curDownloadedRange_.reset();
    downloadFile_.reset();
    proxyManager_.reset();
    downloadRequestStatus = kDownloadRequestCompleted;
}
