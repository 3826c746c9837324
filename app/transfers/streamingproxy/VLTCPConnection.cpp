/*
 * Bytes from the player collect in bytesBuffer_, parseRequests cuts them into requests, and each
 * accepted one joins httpRequests_, of which only the front runs, so answers leave in the order
 * the requests came. The running request calls back with header, body and end; what the socket
 * does not take goes to pending_, and flush sends it when space is reported.
 * requestFinishedWithResponse removes the front and starts the next. Closing the player's side
 * goes through closeConnectionToMoviePlayer, and closeAndTell also informs the delegate. Nothing
 * is locked, so calls belong on the run loop thread that created the connection.
 */
#include "app/transfers/streamingproxy/VLTCPConnection.h"

#include <algorithm>
#include <charconv>

#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSURLRequest_Additions.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/RunLoop.h"

namespace {

void connectionLog(std::string_view method, pf::FormatString format, const auto&... args) {
    VLFileLogFrom("VLTCPConnection", method, VLLogLevelDebug, VLLogContextNet, format, args...);
}

// The whole value must be a decimal number that fits 64 bits: "120" gives 120, while "12a", an
// overflowing number or a missing header gives 0, which the caller treats as no body.
std::uint64_t connectionContentLength(const pf::HTTPMessage& message) {
    auto value = message.headerFieldValue("Content-Length");
    std::uint64_t n = 0;
    if (!value) return 0;
    auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
    return ec == std::errc() && end == value->data() + value->size() ? n : 0;
}

}  // namespace

std::shared_ptr<VLTCPConnection> VLTCPConnection::create(std::shared_ptr<pf::SocketInputStream> inputStream,
                                                         std::shared_ptr<pf::SocketOutputStream> outputStream,
                                                         std::string pathToken) {
    if (!inputStream || !outputStream) return nullptr;
    // The shared owner has to exist before the streams open, because the event handlers call
    // shared_from_this.
    std::shared_ptr<VLTCPConnection> c(new VLTCPConnection);
    connectionLog("initWithInputStream:andOutputStream:", "Connection: New Connection Created");
    c->inputStream_ = std::move(inputStream);
    c->outputStream_ = std::move(outputStream);
    c->pathToken_ = std::move(pathToken);
    for (pf::SocketStream* s : {static_cast<pf::SocketStream*>(c->inputStream_.get()),
                                static_cast<pf::SocketStream*>(c->outputStream_.get())}) {
        s->setDelegate(c);
        s->scheduleInRunLoop(pf::RunLoop::current(), pf::RunLoop::kCommonModes);
        s->open();
    }
    return c;
}

// Only the requests are closed here, since closeAndTell needs shared_from_this, which no longer
// works during destruction.
VLTCPConnection::~VLTCPConnection() {
    closeRequests();
}

// With token "abc", "/abc/v/m.mp4?x=1" becomes the base followed by "/v/m.mp4?x=1", and "/abc"
// alone becomes the base followed by "/". "/abcd/v" passes the prefix test but leaves "d/v", which
// does not start with a slash, so it gives null, as an empty token does.
pf::URLPtr VLTCPConnection::deviceURLForTarget(std::string_view target, std::string_view pathToken,
                                               const pf::URLPtr& base) {
    if (!base) return nullptr;
    const auto mark = target.find('?');
    std::string_view path = target.substr(0, mark);
    const std::string prefix = "/" + std::string(pathToken);
    if (pathToken.empty() || path.substr(0, prefix.size()) != prefix) return nullptr;
    path.remove_prefix(prefix.size());
    if (!path.empty() && path.front() != '/') return nullptr;  // "/tokenX/..." is another segment
    std::string url = base->absoluteString();
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += path.empty() ? std::string("/") : encodedURLString(decodedURLString(path));
    // The query goes on as the player sent it: "=mp4" query URLs name the media.
    if (mark != std::string_view::npos) url += std::string(target.substr(mark));
    return pf::URL::URLWithString(url);
}

// Does not inform the delegate; closeAndTell does that. It must run on the run loop used in
// create, because the streams are removed from the current one. A second call finds no streams and
// no requests and changes nothing more.
void VLTCPConnection::closeConnectionToMoviePlayer() {
    connectionLog("closeConnectionToMoviePlayer", "Connection to media player will close");
    for (pf::SocketStream* s :
         {static_cast<pf::SocketStream*>(inputStream_.get()), static_cast<pf::SocketStream*>(outputStream_.get())}) {
        if (!s) continue;
        s->close();
        s->removeFromRunLoop(pf::RunLoop::current(), pf::RunLoop::kCommonModes);
        s->setDelegate({});
    }
    // The streams go before the requests are closed, so a callback that a request makes while
    // finishing finds no output and writes nothing.
    inputStream_.reset();
    outputStream_.reset();
    pending_.clear();
    pendingOffset_ = 0;
    pendingBytes_ = 0;
    closeRequests();
}

void VLTCPConnection::closeRequests() {
    // The list is emptied first, so a callback from finish or cancel cannot change the container
    // being walked, and requestFinishedWithResponse no longer finds its request there.
    auto requests = std::move(httpRequests_);
    httpRequests_.clear();
    for (const auto& r : requests) {
        r->finish();
        r->cancel();
        r->setDelegate({});
    }
}

void VLTCPConnection::pause() {
    // Set before the cancels, so that a failure reported because of them is ignored by
    // requestDidFailedRequest instead of causing a retry.
    isPaused_ = true;
    for (const auto& r : httpRequests_) r->cancel();
}

void VLTCPConnection::resume() {
    auto self = shared_from_this();
    isPaused_ = false;
    // Starts a new count of progress: VLTCPServer resumes a connection after a later failure only
    // if bytes have arrived since this point.
    connectionReceivedBytesAfterResume_ = false;
    const pf::URLPtr base = quillonBaseURL();
    for (const auto& r : httpRequests_) {
        if (!r->request() || !base) continue;
        auto current = pf::URL::URLWithString(r->request()->requestURL());
        if (!current) continue;
        const std::string origin = current->scheme().value_or("") + "://" + current->host().value_or("") + ":" +
                                   std::to_string(current->port().value_or(0));
        // Only requests whose scheme, host and port differ from the base are rewritten. For
        // example, a request to port 5001 with path /a and query b=1, with the base now on port
        // 5002, becomes the new base followed by /a?b=1.
        if (origin == base->absoluteString()) continue;
        // The device moved (another tunnel port): the same path and query on the new base.
        std::string rebuilt = base->absoluteString();
        while (!rebuilt.empty() && rebuilt.back() == '/') rebuilt.pop_back();
        rebuilt += current->percentEncodedPath();
        if (auto q = current->query()) rebuilt += "?" + *q;
        if (auto moved = pf::URL::URLWithString(rebuilt)) r->changeRequestUrlWith(*moved);
    }
    if (httpRequests_.empty()) return;
    auto front = httpRequests_.front();
    // Part of the answer may already be with the player. If the request cannot carry on from
    // there, a restart would corrupt the answer, so the connection closes. The requests behind the
    // front are started later by startFront.
    if (!front->canContinueAfterDelivery()) return closeAndTell();
    front->restart();
}

long VLTCPConnection::uploadResponseData(const pf::Data& data) {
    if (data.empty() || !outputStream_) return 0;
    return uploadBytes(data.data(), static_cast<std::int64_t>(data.size()));
}

// Returns the full length accepted, whether written or queued, 0 for nothing to do and -1 for a
// failed write. If 1000 bytes come and the socket takes 600, the other 400 are copied into
// pending_ and the result is still 1000. The direct write is allowed only with an empty queue, as
// newer bytes would otherwise overtake older ones.
long VLTCPConnection::uploadBytes(const std::uint8_t* bytes, std::int64_t length) {
    if (length <= 0 || !outputStream_) return 0;
    std::size_t written = 0;
    // Straight from the device's read buffer when nothing waits before it.
    if (pending_.empty() && outputStream_->hasSpaceAvailable()) {
        const long n = outputStream_->write(bytes, static_cast<std::size_t>(length));
        if (n < 0) return -1;  // the error event closes the connection
        written = static_cast<std::size_t>(n);
    }
    if (written == static_cast<std::size_t>(length)) {
        if (pending_.empty()) afterOutputDrained();
        return static_cast<long>(length);
    }
    bytes += written;
    length -= static_cast<std::int64_t>(written);
    // The remainder is copied because the caller's buffer is only borrowed for the duration of the
    // call.
    pending_.emplace_back(bytes, bytes + length);
    pendingBytes_ += static_cast<std::size_t>(length);
    flush();
    return static_cast<long>(length + static_cast<std::int64_t>(written));
}

void VLTCPConnection::flush() {
    while (outputStream_ && !pending_.empty() && outputStream_->hasSpaceAvailable()) {
        const pf::Data& front = pending_.front();
        const long n = outputStream_->write(front.data() + pendingOffset_, front.size() - pendingOffset_);
        if (n < 0) return;  // the error event closes the connection
        if (n == 0) break;
        // A partly written block stays at the front. With 300 bytes queued and 100 taken, the
        // offset is 100, pendingBytes_ is 200, and the next write begins at byte 100.
        pendingOffset_ += static_cast<std::size_t>(n);
        pendingBytes_ -= static_cast<std::size_t>(n);
        if (pendingOffset_ == front.size()) {
            pending_.pop_front();
            pendingOffset_ = 0;
        }
    }
    // Also reached when the queue was empty from the start, so a plain flush() carries out a close
    // that is due. The connection may therefore be closed when flush returns.
    if (outputStream_ && pending_.empty()) afterOutputDrained();
}

void VLTCPConnection::afterOutputDrained() {
    if (closeWhenWritten_) return closeAndTell();
    // An ended input alone is not enough to close: while a request is listed, its answer is still
    // owed to the player.
    if (httpRequests_.empty() && playerSideEnded()) {
        connectionLog("stream:handleEvent:", "Connection closed because no requests are pending");
        closeAndTell();
    }
}

// The stream's status is checked besides inputEnded_, so an end that shows there counts even
// before its event has been handled.
bool VLTCPConnection::playerSideEnded() const {
    return inputEnded_ || !inputStream_ || inputStream_->streamStatus() == pf::StreamStatus::AtEnd ||
           inputStream_->streamStatus() == pf::StreamStatus::Closed;
}

void VLTCPConnection::closeAndTell() {
    // The delegate drops its reference in didClosedConnection, which may be the last one, so this
    // one keeps the object alive until the call returns.
    auto self = shared_from_this();
    closeConnectionToMoviePlayer();
    if (auto d = delegate()) d->didClosedConnection(*this);
}

void VLTCPConnection::streamHandleEvent(pf::SocketStream& stream, pf::StreamEventCode event) {
    auto self = shared_from_this();
    const bool isInput = &stream == inputStream_.get();
    const bool isOutput = &stream == outputStream_.get();
    // After a close both members are null, so an event still arriving from a released stream
    // matches neither and is dropped.
    if (!isInput && !isOutput) return;
    switch (event) {
        case pf::StreamEventCode::HasBytesAvailable:
            if (isInput) processIncommingBytes();
            break;
        case pf::StreamEventCode::HasSpaceAvailable:
            if (!isOutput) break;
            flush();
            // flush may have closed the connection, hence the new test of outputStream_. Once the
            // queue is below the limit, the front request is told to go on reading, which is how a
            // device held back by a slow player starts to flow again.
            if (outputStream_ && pendingBytes_ < kVLTCPConnectionPendingLimit && !httpRequests_.empty() &&
                httpRequests_.front()->isRunning()) {
                auto front = httpRequests_.front();
                front->readWaitingBytes();
            }
            break;
        case pf::StreamEventCode::ErrorOccurred:
            closeAndTell();
            break;
        case pf::StreamEventCode::EndEncountered:
            if (isOutput) return closeAndTell();
            inputEnded_ = true;
            if (!httpRequests_.empty() || !pending_.empty() || localAnswer_) break;  // answers still go out
            connectionLog("stream:handleEvent:", "Connection closed because no requests are pending");
            closeAndTell();
            break;
        default:
            break;
    }
}

// Reads at most one block per event. Once a local answer is due or the connection is to close
// after writing, further input is ignored, since no later request will be answered.
void VLTCPConnection::processIncommingBytes() {
    if (!inputStream_ || localAnswer_ || closeWhenWritten_) return;
    // Too many answers owed: the player waits, its bytes stay in the socket.
    if (httpRequests_.size() >= kVLTCPConnectionRequestLimit) return;
    std::uint8_t block[kVLTCPConnectionReadBlock];
    const long n = inputStream_->read(block, sizeof block);
    if (n <= 0) {
        connectionLog("processIncommingBytes", "No bytes were read");
        return;
    }
    bytesBuffer_.insert(bytesBuffer_.end(), block, block + n);
    parseRequests();
}

// Takes as many complete requests from the buffer as it holds, which lets a player send several at
// once. The loop conditions are tested again on each pass because didReceivedRequest may have
// queued a local answer or closed the connection.
void VLTCPConnection::parseRequests() {
    while (!bytesBuffer_.empty() && !localAnswer_ && !closeWhenWritten_ && inputStream_) {
        auto message = pf::HTTPMessage::createEmpty(true);
        if (!message->appendBytes(bytesBuffer_.data(), bytesBuffer_.size())) {
            // After malformed bytes the start of the next request cannot be found, so the whole
            // buffer is discarded.
            bytesBuffer_.clear();
            return answerLocally(400, "Bad Request");
        }
        // An incomplete header stays in the buffer, and the next read parses it again from its
        // first byte together with the new ones.
        if (!message->isHeaderComplete()) return;
        // The bytes after the header belong to the next request; a GET or
        // HEAD carries no body of its own to the device.
        std::size_t used = message->headerLength();
        // With a 200-byte header, Content-Length 10 and 260 bytes buffered, 210 are removed and 50
        // stay for the next pass. The minimum keeps the erase inside the buffer when the header
        // announces more than has arrived.
        used += static_cast<std::size_t>(
            std::min<std::uint64_t>(connectionContentLength(*message), bytesBuffer_.size() - used));
        bytesBuffer_.erase(bytesBuffer_.begin(), bytesBuffer_.begin() + static_cast<long>(used));
        // The parser was given the entire buffer, so its body may contain the start of the next
        // request, which must not be forwarded.
        message->setBody(std::nullopt);
        didReceivedRequest(message);
    }
}

void VLTCPConnection::didReceivedRequest(const pf::HTTPMessagePtr& message) {
    const std::string& method = message->requestMethod();
    if (method != "GET" && method != "HEAD") return answerLocally(405, "Method Not Allowed");
    const pf::URLPtr base = quillonBaseURL();
    std::string_view target = message->requestURL();
    // A fixed base tests the target alone: a wrong token gets 404 even with no device, while a
    // good target without a device base goes on and becomes a failing request.
    if (!deviceURLForTarget(target, pathToken_, pf::URL::URLWithString("http://127.0.0.1")))
        return answerLocally(404, "Not Found");
    pf::HTTPMessagePtr forwarded;
    if (auto url = deviceURLForTarget(target, pathToken_, base))
        forwarded = createRequestByChangingURLTo(*url, *message);
    // Without a device address the request has nothing to go to: it fails, as a lost device does.
    auto request = VLHTTPRequest::create(forwarded);
    request->setDelegate(weak_from_this());
    // Listed before it starts, because callbacks such as requestCanTakeBytes accept only the front
    // of the list. With others ahead, or while paused, it just waits.
    httpRequests_.push_back(request);
    if (httpRequests_.size() == 1 && !isPaused_) request->start();
}

void VLTCPConnection::answerLocally(long status, const char* reason) {
    std::string answer =
        "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    if (!httpRequests_.empty()) {
        localAnswer_ = std::move(answer);  // after the answers owed before it
        return;
    }
    // The flag comes before the upload, since uploadBytes may write everything at once and
    // afterOutputDrained then closes only if the flag is already set.
    closeWhenWritten_ = true;
    uploadBytes(reinterpret_cast<const std::uint8_t*>(answer.data()), static_cast<std::int64_t>(answer.size()));
}

// Starts the next request or, when none is left, sends the local answer that waited behind them.
// That answer goes out even while paused, as it needs no device.
void VLTCPConnection::startFront() {
    if (isPaused_ || httpRequests_.empty()) {
        if (httpRequests_.empty() && localAnswer_) {
            std::string answer = std::move(*localAnswer_);
            localAnswer_.reset();
            closeWhenWritten_ = true;
            uploadBytes(reinterpret_cast<const std::uint8_t*>(answer.data()), static_cast<std::int64_t>(answer.size()));
        }
        return;
    }
    auto front = httpRequests_.front();
    if (!front->isRunning()) front->start();
}

void VLTCPConnection::requestDidReceivedHeaders(VLHTTPRequest&, const pf::Data& header) {
    connectionReceivedBytesAfterResume_ = true;
    uploadResponseData(header);
}

void VLTCPConnection::requestDidReceivedBytes(VLHTTPRequest&, const std::uint8_t* bytes, std::int64_t length) {
    connectionReceivedBytesAfterResume_ = true;
    uploadBytes(bytes, length);
}

// False makes the request hold its bytes, either because it is not the front or because the player
// is behind; the HasSpaceAvailable event later calls readWaitingBytes to go on.
bool VLTCPConnection::requestCanTakeBytes(VLHTTPRequest& request) {
    return outputStream_ && pendingBytes_ < kVLTCPConnectionPendingLimit && !httpRequests_.empty() &&
           httpRequests_.front().get() == &request;
}

// Bytes written through the returned stream bypass pending_, so it is handed out only to the front
// request and only while nothing is queued; otherwise the body would overtake its header.
std::shared_ptr<pf::SocketOutputStream> VLTCPConnection::requestBodyOutput(VLHTTPRequest& request) {
    // Behind bytes queued here (a header the socket took only a part of) the body queues too.
    if (!pending_.empty() || httpRequests_.empty() || httpRequests_.front().get() != &request) return nullptr;
    return outputStream_;
}

void VLTCPConnection::requestDidSendBytes(VLHTTPRequest&, std::int64_t) {
    // Bytes sent straight to the output stream do not pass through uploadBytes, so progress has to
    // be noted here too.
    connectionReceivedBytesAfterResume_ = true;
}

std::size_t VLTCPConnection::pendingOutputBytes() const {
    std::size_t held = 0;
    if (!httpRequests_.empty()) held = httpRequests_.front()->waitingBodyBytes();
    return pendingBytes_ + held;
}

// Writes the last data, removes the request, and then either closes after the remaining output or
// moves on to the next one. The order matters: startFront looks at the front, which must no longer
// be the finished request.
void VLTCPConnection::requestFinishedWithResponse(VLHTTPRequest& request, const std::optional<pf::Data>& data) {
    auto self = shared_from_this();
    if (data) uploadResponseData(*data);
    auto it = std::find_if(httpRequests_.begin(), httpRequests_.end(),
                           [&](const VLHTTPRequestPtr& r) { return r.get() == &request; });
    // Nothing more is due if the request has left the list, for example because the upload above
    // closed the connection.
    if (it == httpRequests_.end()) return;
    // The request is still inside its own callback, so a reference must outlive its removal from
    // the list.
    auto keep = *it;
    httpRequests_.erase(it);
    keep->setDelegate({});
    if (keep->closesPlayerConnection()) {
        closeWhenWritten_ = true;
        // The end of this answer is marked by the end of the connection, so no further one may
        // follow. With an empty queue flush closes at once, otherwise when the last bytes are out.
        return flush();
    }
    startFront();
    // Requests the player sent while too many were owed.
    if (inputStream_ && inputStream_->hasBytesAvailable()) processIncommingBytes();
    if (!bytesBuffer_.empty()) parseRequests();
    // An input end that came while answers were owed was only noted in inputEnded_; after the last
    // answer this check closes the connection.
    if (outputStream_ && pending_.empty()) afterOutputDrained();
}

void VLTCPConnection::requestDidFailedRequest(VLHTTPRequest& request, const pf::ErrorPtr& error) {
    auto self = shared_from_this();
    connectionLog("requestDidFailedRequest:withError:", "Connection: Request failed with error %@",
                  error ? error->description() : std::string("(null)"));
    if (isPaused_) return;
    if (request.retryCount() <= 0) {
        // A retry after bytes reached the player continues that answer, or the player must ask again.
        if (!request.canContinueAfterDelivery()) return closeAndTell();
        request.retry();
        return;
    }
    // The retry has failed as well. The request stays in the list, so that the server can pause
    // this connection and resume it after a reconnect.
    if (auto d = delegate()) d->httpConnectionFailed();
}
