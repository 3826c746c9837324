/*
 * Serves one player's GET or HEAD request from a local file, sending only bytes that have already
 * arrived. didReceiveGetRequest records the range and waits; respondToPendingRequestWithHTTPCode
 * fixes the code and the limits; the connection then calls processOutgoingBytesWithStream as often
 * as needed to write header and body. The manager's send buffer is shared, so a request can lose
 * unsent bytes to another and has to step back and produce them again. Once the range is written
 * the server request is deleted on the worker, and finishedRequest queues the removal from the
 * file's list.
 */
#include "app/transfers/downloadandplay/HTTPUploadRequest.h"

#include <algorithm>
#include <cstdio>

#include "app/transfers/downloadandplay/DownloadAndPlayFile.h"
#include "app/transfers/downloadandplay/ProxyManagerImpl.h"

namespace {

// How long one body writer may keep the thread before the others get their turn.
constexpr double kUploadWriterSlice = 0.1;

// The most one send from the file hands the socket: it takes what fits, so
// a larger piece only saves calls.
constexpr std::int64_t kUploadFileSendPiece = 1024 * 1024;

// "bytes=%lld-%lld", else "bytes=%lld-"; false for any other form.
bool uploadReadRange(const std::string& value, std::int64_t* first, std::int64_t* last) {
    long long a = 0, b = 0;
    // Text after the second number is ignored, so "bytes=0-99,200-299" gives 0 and 99. The order
    // of the two ends is not compared here; didReceiveGetRequest does that when it knows the
    // document's length.
    if (std::sscanf(value.c_str(), "bytes=%lld-%lld", &a, &b) == 2) {
        if (a < 0 || b < 0) return false;
        *first = a;
        *last = b;
        return true;
    }
    char dash = 0;
    // For "bytes=100-" the scan above stops after one number, so this one reads 100 again and
    // requires the dash. A suffix form such as "bytes=-500" reads as -500 with no dash after it
    // and is refused.
    if (std::sscanf(value.c_str(), "bytes=%lld%c", &a, &dash) == 2 && dash == '-' && a >= 0) {
        *first = a;
        *last = kDownloadAndPlayOpenEnd;
        return true;
    }
    return false;
}

}  // namespace

// The file's list holds the request strongly while the request holds file and manager weakly, so
// they form no ownership cycle. The object must live in a shared_ptr, because later steps call
// shared_from_this.
std::shared_ptr<HTTPUploadRequest> HTTPUploadRequest::create(const std::shared_ptr<ProxyManagerImpl>& manager,
                                                             const std::shared_ptr<DownloadAndPlayFile>& file,
                                                             bool internal) {
    std::shared_ptr<HTTPUploadRequest> u(new HTTPUploadRequest);
    u->proxyManager_ = manager;
    u->downloadFile_ = file;
    u->internalUploadRequest = internal ? 1 : 0;
    if (manager) {
        u->ordinal_ = manager->takeRequestOrdinal();
        u->sendsFromFile_ = manager->sendsBodiesFromFile();
    }
    if (file) file->uploadRequests.push_back(u);
    return u;
}

// The manager stores a raw pointer to the buffer's owner; finalize clears it before this object's
// memory goes.
HTTPUploadRequest::~HTTPUploadRequest() {
    finalize();
}

// Null both when the server request is gone and when it has no connection, so callers must test
// the result.
HTTPConnection* HTTPUploadRequest::pendingConnection() const {
    auto r = pendingRequest_.lock();
    return r ? r->connection() : nullptr;
}

void HTTPUploadRequest::askConnectionToWrite() {
    if (auto* c = pendingConnection()) c->processOutgoingBytes();
}

// Returns false to refuse the request and true once it is taken on, which includes answering it
// with 416. Nothing is written for a normal range here: the request stays waiting until
// respondToPendingRequestWithHTTPCode is called.
bool HTTPUploadRequest::didReceiveGetRequest(HTTPConnection& connection, const HTTPServerRequestPtr& request,
                                             const pf::HTTPMessagePtr& message) {
    (void)connection;
    auto f = downloadFile_.lock();
    if (!f) return false;
    const double now = DownloadAndPlayNow();
    incomingRequestTime = lastUploadActivityTime = now;
    // Internal requests leave the file's own activity time alone, here and in noteSent.
    if (!internalUploadRequest) f->lastUploadActivityTime = now;
    f->callPlayOnStallCount = 0;
    std::int64_t first = 0, last = kDownloadAndPlayOpenEnd;
    const auto range = message->headerFieldValue("Range");
    if (range && !uploadReadRange(*range, &first, &last)) {
        // create already put this request into the list, so a refused one has to be taken out
        // again.
        std::erase(f->uploadRequests, shared_from_this());
        return false;
    }
    request->setCustom(shared_from_this());
    // Range ends are inclusive: with a length of 1000, "bytes=200-" becomes 200 to 999. While the
    // length is negative, meaning unknown, the open end stays.
    if (last == kDownloadAndPlayOpenEnd && f->receivedDocumentLength >= 0) last = f->receivedDocumentLength - 1;
    pendingRequest_ = request;
    pendingRequestHasRange = range.has_value();
    pendingRequestIsHead = message->requestMethod() == "HEAD";
    pendingRequestRangeStart = first;
    pendingRequestRangeEnd = last;
    // offsetEnd is exclusive, hence the added 1, but the open-end marker must stay unchanged to be
    // recognised. No bytes count as available yet.
    readContext = ReadContext{first, last == kDownloadAndPlayOpenEnd ? last : last + 1, 0};
    uploadRequestStatus = kUploadRequestWaiting;
    // With a length of 1000, "bytes=1000-" starts past the last byte and "bytes=500-400" runs
    // backwards; both get 416. With an unknown length the check cannot be made here.
    if (f->receivedDocumentLength >= 0 && (first >= f->receivedDocumentLength || first > last)) {
        respondRangeNotSatisfiable();
        return true;
    }
    auto m = proxyManager_.lock();
    if (m && !m->notActive()) f->matchDownloadsAndUploadsAsync();
    return true;
}

void HTTPUploadRequest::respondToPendingRequestWithHTTPCode(std::int64_t code) {
    // Only a waiting request can be answered, so a repeated call cannot restart a header or body
    // that is already going out.
    if (!hasPendingRequest() || uploadRequestStatus != kUploadRequestWaiting) return;
    if (code == kUploadRespondPartialOrWhole) code = pendingRequestHasRange ? 206 : 200;
    if (auto f = downloadFile_.lock(); f && f->receivedDocumentLength >= 0 && (code == 200 || code == 206)) {
        const std::int64_t length = f->receivedDocumentLength;
        // With a length of 1000, a request for 200 to 4999 is cut to end at 999. offsetEnd becomes
        // 1000, and bytesAvailable can be at most 800, so bytes beyond the promised Content-Length
        // are not sent.
        if (code == 200 || pendingRequestRangeEnd >= length) pendingRequestRangeEnd = length - 1;
        readContext.offsetEnd = pendingRequestRangeEnd + 1;
        readContext.bytesAvailable = std::min(readContext.bytesAvailable, readContext.offsetEnd - readContext.offset);
    }
    pendingRequestResponseHTTPCode = code;
    uploadRequestStatus = kUploadRequestSendingHeader;
    // Zero marks the header as not yet formatted; processOutgoingBytesWithStream tests for it.
    pendingRequestResponseHeaderBytes = 0;
    pendingRequestResponseHeaderBytesSent = 0;
    bytesSent = 0;
    askConnectionToWrite();
}

void HTTPUploadRequest::respondRangeNotSatisfiable() {
    // The status is tested before readContext is changed, since emptying the range of a running
    // answer would cut its body short.
    if (uploadRequestStatus != kUploadRequestWaiting) return;
    readContext.offsetEnd = readContext.offset;
    readContext.bytesAvailable = 0;
    respondToPendingRequestWithHTTPCode(416);
}

// Returns true when there is nothing more to write for this request and false when it has to be
// called again or a write failed. Each call picks up from the saved status and counters.
bool HTTPUploadRequest::processOutgoingBytesWithStream(pf::SocketOutputStream& stream) {
    auto m = proxyManager_.lock();
    if (!m || !m->httpServerBuffer()) return true;
    if (!stream.hasSpaceAvailable()) return false;
    // Unsent bytes in the shared buffer come first: this request's own are flushed, another's are
    // dropped and handed back. Only then may the buffer be filled again.
    if (m->httpServerBufferNumBytes > 0 && !sendBytesFromBufferToStream(stream)) return false;
    if (uploadRequestStatus == kUploadRequestSendingHeader) {
        if (pendingRequestResponseHeaderBytes == 0 ||
            pendingRequestResponseHeaderBytesSent < pendingRequestResponseHeaderBytes) {
            // The header is formatted again if another request took the buffer midway. If 60 of
            // 180 bytes had gone out, writing resumes at byte 60 with 120 left, so the text must
            // come out identical each time.
            const std::int64_t length = formatResponseHeader();
            pendingRequestResponseHeaderBytes = length;
            m->httpServerBufferBytesRemainForConnection = this;
            m->httpServerBufferBytesStart = pendingRequestResponseHeaderBytesSent;
            m->httpServerBufferNumBytes = length - pendingRequestResponseHeaderBytesSent;
            // Counted as sent in advance; stepBack subtracts whatever is dropped from the buffer.
            pendingRequestResponseHeaderBytesSent = length;
            if (!sendBytesFromBufferToStream(stream)) return false;
        }
        // The status leaves the header stage only after the whole header is out. stepBack and
        // noteSent rely on this to tell header bytes from body bytes.
        prepareToSendBody();
        // A 416 or a HEAD request ends after the header. Closing the range at the current offset
        // makes finishIfComplete agree that nothing is owed.
        if (uploadRequestStatus != kUploadRequestSendingBody || pendingRequestIsHead) {
            uploadRequestStatus = kUploadRequestSendingBody;
            readContext.offsetEnd = readContext.offset;
            deleteRequestOnThreadAsync();
            return true;
        }
    }
    if (uploadRequestStatus == kUploadRequestSendingBody) return sendDataBody(stream);
    return false;
}

std::int64_t HTTPUploadRequest::formatResponseHeader() {
    auto m = proxyManager_.lock();
    auto f = downloadFile_.lock();
    if (!m || !f) return 0;
    char* out = reinterpret_cast<char*>(m->httpServerBuffer());
    const std::string type = f->contentType();
    const long long length = f->receivedDocumentLength;
    int n = 0;
    if (pendingRequestResponseHTTPCode == 416) {
        n = std::snprintf(out, kProxyManagerSendBufferSize,
                          "HTTP/1.1 416 Requested Range Not Satisfiable\r\nContent-Length: 0\r\n"
                          "Content-Range: bytes */%lld\r\n\r\n",
                          length);
    } else if (pendingRequestResponseHTTPCode == 206) {
        long long last = pendingRequestRangeEnd;
        // The end is inclusive, so 200 to 999 of 1000 gives a Content-Length of 800 and "bytes
        // 200-999/1000".
        if (last == kDownloadAndPlayOpenEnd || last >= length) last = length - 1;
        const long long first = pendingRequestRangeStart;
        n = std::snprintf(out, kProxyManagerSendBufferSize,
                          "HTTP/1.1 206 Partial Content\r\nContent-Length: %lld\r\nContent-Type: %s\r\n"
                          "Content-Range: bytes %lld-%lld/%lld\r\n\r\n",
                          last - first + 1, type.c_str(), first, last, length);
    } else {
        n = std::snprintf(out, kProxyManagerSendBufferSize,
                          "HTTP/1.1 200 OK\r\nContent-Length: %lld\r\nContent-Type: %s\r\n\r\n", length, type.c_str());
    }
    if (n < 0) return 0;
    if (static_cast<std::size_t>(n) + 10 > kProxyManagerSendBufferSize) return 65535;
    return n;
}

// Counts body bytes only. nextNeededByte adds bytesSent to the range start, so counting header
// bytes would move it too far ahead.
void HTTPUploadRequest::noteSent(long written) {
    if (written <= 0 || uploadRequestStatus == kUploadRequestSendingHeader) return;
    const double now = DownloadAndPlayNow();
    timeOfLastSend = lastUploadActivityTime = now;
    if (!internalUploadRequest) {
        if (auto f = downloadFile_.lock()) f->lastUploadActivityTime = now;
    }
    bytesSent += written;
}

// Returns true when the buffer is free for new content, and false while this request's own bytes
// remain or after a failed write.
bool HTTPUploadRequest::sendBytesFromBufferToStream(pf::SocketOutputStream& stream) {
    auto m = proxyManager_.lock();
    if (!m || m->httpServerBufferNumBytes <= 0) return true;
    HTTPUploadRequest* owner = m->httpServerBufferBytesRemainForConnection;
    if (owner == this) {
        const long n = stream.write(m->httpServerBuffer() + m->httpServerBufferBytesStart,
                                    static_cast<std::size_t>(m->httpServerBufferNumBytes));
        if (n < 0) {
            ostreamWriteError = true;
            return false;
        }
        // A partial write keeps the rest in place, and the next call continues from the new start.
        m->httpServerBufferBytesStart += n;
        m->httpServerBufferNumBytes -= n;
        noteSent(n);
        if (m->httpServerBufferNumBytes > 0) return false;
        m->httpServerBufferBytesRemainForConnection = nullptr;
        m->httpServerBufferBytesStart = 0;
        return true;
    }
    // Another request's unsent bytes: that one reads them again later.
    if (owner) {
        owner->stepBack(m->httpServerBufferNumBytes);
        ++m->httpServerBufferSteals;
    }
    m->httpServerBufferBytesRemainForConnection = nullptr;
    m->httpServerBufferBytesStart = 0;
    m->httpServerBufferNumBytes = 0;
    return true;
}

// Runs on the request that lost the buffer. read had already moved the offset over the buffered
// bytes: if 30000 were read from offset 0 and 20000 are dropped, the offset returns to 10000 and
// those 20000 count as available again.
void HTTPUploadRequest::stepBack(std::int64_t dropped) {
    if (uploadRequestStatus == kUploadRequestSendingHeader) {
        pendingRequestResponseHeaderBytesSent =
            std::max<std::int64_t>(0, pendingRequestResponseHeaderBytesSent - dropped);
        return;
    }
    const std::int64_t back = std::min(dropped, readContext.offset);
    readContext.offset -= back;
    readContext.bytesAvailable += back;
}

void HTTPUploadRequest::prepareToSendBody() {
    uploadRequestStatus = pendingRequestResponseHTTPCode == 200 || pendingRequestResponseHTTPCode == 206
                              ? kUploadRequestSendingBody
                              : kUploadRequestFinished;
}

// Sends until the range is done, no bytes are available, the socket is full or the time slice is
// used up.
bool HTTPUploadRequest::sendDataBody(pf::SocketOutputStream& stream) {
    auto m = proxyManager_.lock();
    if (!m) return true;
    const double started = DownloadAndPlayNow();
    while (readContext.offset < readContext.offsetEnd) {
        if (!stream.hasSpaceAvailable()) return false;
        if (sendsFromFile_) {
            const long n = sendFromFile(stream);
            // This answer is negative too, so it must be tested before the general error check.
            // The request then stays with the shared buffer for the rest of its body.
            if (n == kUploadCannotSendFromFile) {
                sendsFromFile_ = false;
                continue;
            }
            if (n < 0) {
                ostreamWriteError = true;
                return false;
            }
            // Nothing to send yet, or a full socket (its has-space event follows).
            if (n == 0) break;
        } else {
            const long n = read(m->httpServerBuffer(), static_cast<std::int64_t>(kProxyManagerSendBufferSize));
            if (n <= 0) break;
            m->httpServerBufferBytesRemainForConnection = this;
            m->httpServerBufferBytesStart = 0;
            m->httpServerBufferNumBytes = n;
            if (!sendBytesFromBufferToStream(stream)) return false;
        }
        if (DownloadAndPlayNow() - started > kUploadWriterSlice) {
            // A finished range goes straight to finishIfComplete and needs no further turn.
            if (readContext.offset >= readContext.offsetEnd) break;
            // The socket's events can bring control back here before the delayed call runs; the
            // flag keeps a single continuation queued. The weak pointer lets the request go away
            // in the meantime.
            if (!continuationQueued_) {
                continuationQueued_ = true;
                std::weak_ptr<HTTPUploadRequest> weak = weak_from_this();
                m->performOnWorkerAfter(kUploadWriterSlice, [weak] {
                    if (auto self = weak.lock()) {
                        self->continuationQueued_ = false;
                        self->askConnectionToWrite();
                    }
                });
            }
            return false;
        }
    }
    return finishIfComplete();
}

// Advances readContext as soon as bytes reach the buffer, before the socket has them; stepBack
// undoes this if they are dropped.
long HTTPUploadRequest::read(std::uint8_t* buffer, std::int64_t maxLength) {
    auto f = downloadFile_.lock();
    if (!f) return -1;
    const std::int64_t n = readContext.nextPiece(maxLength);
    if (n <= 0) return 0;
    const long got = f->readLocal(buffer, static_cast<std::size_t>(n), readContext.offset);
    if (got > 0) readContext.taken(got);
    return got;
}

// Advances only by what the socket took, so nothing here ever needs stepping back.
long HTTPUploadRequest::sendFromFile(pf::SocketOutputStream& stream) {
    auto f = downloadFile_.lock();
    if (!f) return 0;
    const std::int64_t n = readContext.nextPiece(kUploadFileSendPiece);
    if (n <= 0) return 0;
    const long sent = f->sendLocal(stream, static_cast<std::size_t>(n), readContext.offset);
    if (sent > 0) {
        readContext.taken(sent);
        noteSent(sent);
    }
    return sent;
}

bool HTTPUploadRequest::didSendResponse(HTTPConnection& connection, HTTPServerRequest& request) {
    (void)connection;
    (void)request;
    return finishIfComplete();
}

bool HTTPUploadRequest::finishIfComplete() {
    if (readContext.offset < readContext.offsetEnd) return false;
    deleteRequestOnThreadAsync();
    return true;
}

// Queued rather than done in place, because the callers are still inside the connection's write or
// response callback. The flag limits it to one deletion, though completion may be noticed more
// than once.
void HTTPUploadRequest::deleteRequestOnThreadAsync() {
    if (deleteQueued_) return;
    deleteQueued_ = true;
    auto m = proxyManager_.lock();
    if (!m) return;
    m->performOnWorker([self = shared_from_this()] { self->deleteRequestOnThread(); }, false);
}

void HTTPUploadRequest::deleteRequestOnThread() {
    // Holds this object while deleteRequest lets go of the server request.
    auto keep = shared_from_this();
    auto request = pendingRequest_.lock();
    if (!request || !request->connection()) return;
    request->connection()->deleteRequest(request);
}

void HTTPUploadRequest::finishedRequest(HTTPConnection& connection, HTTPServerRequest& request) {
    (void)connection;
    (void)request;
    // From here hasPendingRequest is false, so a late response call does nothing.
    pendingRequest_.reset();
    uploadRequestStatus = kUploadRequestFinished;
    releaseSendBufferIfOwned();
    auto f = downloadFile_.lock();
    auto m = proxyManager_.lock();
    if (!m) return;
    m->performOnWorker([self = shared_from_this()] { self->removeThisRequest(); }, false);
    // The set of waiting requests has changed, so the file matches its downloads and uploads
    // afresh.
    if (f) f->matchDownloadsAndUploadsAsync();
}

void HTTPUploadRequest::removeThisRequestAsync() {
    auto m = proxyManager_.lock();
    if (!m) return;
    m->performOnWorker([self = shared_from_this()] { self->removeThisRequest(); }, false);
}

void HTTPUploadRequest::removeThisRequest() {
    auto f = downloadFile_.lock();
    if (!f) return;
    // The list may hold the last other reference, and this object is still used after the erase.
    auto keep = shared_from_this();
    std::erase(f->uploadRequests, keep);
    // The last request to leave a file marked for removal triggers the cleanup, which is queued
    // and skipped if the manager is gone by then.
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
    finalize();
}

// Clears the buffer only for its current owner, so another request's unsent bytes stay untouched.
void HTTPUploadRequest::releaseSendBufferIfOwned() {
    auto m = proxyManager_.lock();
    if (!m || m->httpServerBufferBytesRemainForConnection != this) return;
    m->httpServerBufferBytesRemainForConnection = nullptr;
    m->httpServerBufferBytesStart = 0;
    m->httpServerBufferNumBytes = 0;
}

void HTTPUploadRequest::finalize() {
    // Must come before the manager pointer is reset, since it needs the manager. A second finalize
    // finds no manager and changes nothing more.
    releaseSendBufferIfOwned();
    proxyManager_.reset();
    downloadFile_.reset();
    uploadRequestStatus = kUploadRequestFinished;
}
