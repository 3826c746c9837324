#include "app/transfers/streamingproxy/VLHTTPRequest.h"

#include <charconv>
#include <vector>

#include "app/foundation/NSURLRequest_Additions.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

namespace {

void requestLog(std::string_view method, pf::FormatString format, const auto&... args) {
    VLFileLogFrom("VLHTTPRequest", method, VLLogLevelDebug, VLLogContextNet, format, args...);
}

std::optional<std::uint64_t> requestNumber(std::string_view text) {
    std::uint64_t value = 0;
    if (text.empty()) return std::nullopt;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "bytes=N-" or "bytes=N-M"; anything else (a suffix, several ranges) is none.
bool requestSingleRange(std::string_view value, std::uint64_t& first, std::optional<std::uint64_t>& last) {
    constexpr std::string_view kPrefix = "bytes=";
    if (value.substr(0, kPrefix.size()) != kPrefix) return false;
    value.remove_prefix(kPrefix.size());
    const auto dash = value.find('-');
    if (dash == std::string_view::npos || value.find(',') != std::string_view::npos) return false;
    auto from = requestNumber(value.substr(0, dash));
    if (!from) return false;
    first = *from;
    last.reset();
    if (dash + 1 < value.size()) {
        last = requestNumber(value.substr(dash + 1));
        if (!last) return false;
    }
    return true;
}

// The first byte of "bytes F-L/T".
std::optional<std::uint64_t> requestContentRangeStart(const pf::HTTPMessage& response) {
    auto value = response.headerFieldValue("Content-Range");
    if (!value) return std::nullopt;
    std::string_view v = *value;
    constexpr std::string_view kPrefix = "bytes ";
    if (v.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    v.remove_prefix(kPrefix.size());
    return requestNumber(v.substr(0, v.find('-')));
}

}  // namespace

std::shared_ptr<VLHTTPRequest> VLHTTPRequest::create(const pf::HTTPMessagePtr& request) {
    std::shared_ptr<VLHTTPRequest> r(new VLHTTPRequest);
    r->request_ = request;
    if (request) r->originalRange_ = request->headerFieldValue("Range");
    return r;
}

VLHTTPRequest::~VLHTTPRequest() {
    cancel();
}

void VLHTTPRequest::start() {
    cancel();
    gotHeaders_ = false;
    discarding_ = false;
    if (!request_) {
        if (auto d = delegate()) d->requestDidFailedRequest(*this, nullptr);
        return;
    }
    readStream_ = pf::HTTPReadStream::createForHTTPRequest(request_);
    bool opened = false;
    if (readStream_) {
        readStream_->setBodyPipeCapacity(kVLHTTPRequestBodyPipe);
        std::weak_ptr<VLHTTPRequest> weak = weak_from_this();
        const int mask =
            static_cast<int>(pf::StreamEvent::OpenCompleted) | static_cast<int>(pf::StreamEvent::HasBytesAvailable) |
            static_cast<int>(pf::StreamEvent::ErrorOccurred) | static_cast<int>(pf::StreamEvent::EndEncountered);
        readStream_->setClient(mask, [weak](pf::HTTPReadStream&, pf::StreamEvent event) {
            if (auto self = weak.lock()) self->handleEvent(event);
        });
        readStream_->scheduleWithTarget(
            [](std::function<void()> task) { pf::RunLoop::main().perform(std::move(task)); });
        opened = readStream_->open();
    }
    restartTimer();
    if (!opened) {
        cancel();
        if (auto d = delegate()) d->requestDidFailedRequest(*this, nullptr);
    }
}

void VLHTTPRequest::cancel() {
    if (readStream_ && forwarding_) {
        // What the stream moved to the player before it stopped counts as delivered.
        const std::uint64_t moved = readStream_->stopForwarding();
        forwarding_ = false;
        if (moved > 0) {
            delivered_ += moved;
            if (auto d = delegate()) d->requestDidSendBytes(*this, static_cast<std::int64_t>(moved));
        }
    }
    if (readStream_) {
        readStream_->setClient(0, {});
        readStream_->unschedule();
        readStream_->close();
        readStream_.reset();
    }
    if (timeoutTimer_) {
        timeoutTimer_->invalidate();
        timeoutTimer_.reset();
    }
}

void VLHTTPRequest::retry() {
    ++retryCount_;
    start();
}

void VLHTTPRequest::restart() {
    ++restartCount_;
    retryCount_ = 0;
    start();
}

void VLHTTPRequest::finish() {
    requestLog("finish", "Request: Finish");
    request_.reset();
}

void VLHTTPRequest::changeRequestUrlWith(const pf::URL& url) {
    if (!request_) return;
    if (auto changed = createRequestByChangingURLTo(url, *request_)) request_ = std::move(changed);
}

bool VLHTTPRequest::canContinueAfterDelivery() {
    continueFrom_.reset();
    if (!request_) return false;
    if (!headerDelivered_) return true;  // the player has nothing yet: ask again as it asked
    if (acceptedStatus_ != 200 && acceptedStatus_ != 206) return false;
    const std::uint64_t next = answerStart_ + delivered_;
    std::optional<std::uint64_t> last;
    if (originalRange_ && acceptedStatus_ == 206) {
        std::uint64_t first = 0;
        if (!requestSingleRange(*originalRange_, first, last)) return false;
    }
    if (last && next > *last) return false;
    std::string value = "bytes=" + std::to_string(next) + "-";
    if (last) value += std::to_string(*last);
    if (!request_->setHeaderFieldValue("Range", value)) return false;
    continueFrom_ = next;
    return true;
}

void VLHTTPRequest::restartTimer() {
    if (timeoutTimer_) timeoutTimer_->invalidate();
    std::weak_ptr<VLHTTPRequest> weak = weak_from_this();
    timeoutTimer_ = pf::Timer::create(kVLHTTPRequestInactivityTimeout, false, [weak](pf::Timer&) {
        if (auto self = weak.lock()) self->streamTimeout();
    });
    pf::RunLoop::main().addTimer(timeoutTimer_, pf::RunLoop::kCommonModes);
}

void VLHTTPRequest::streamTimeout() {
    requestLog("streamTimeout", "Request Timeout");
    fail(pf::Error::create(kVLHTTPRequestErrorDomain, kVLHTTPRequestErrorTimeout));
}

void VLHTTPRequest::handleEvent(pf::StreamEvent event) {
    if (!readStream_) return;
    switch (event) {
        case pf::StreamEvent::OpenCompleted:
            restartTimer();
            requestLog("handleEvent", "Request: Open Completed");
            break;
        case pf::StreamEvent::HasBytesAvailable:
            restartTimer();
            if (!gotHeaders_ && !discarding_) gotHeaders_ = getHeaders();
            readBody();
            break;
        case pf::StreamEvent::ErrorOccurred: {
            auto error = readStream_->copyError();
            requestLog("handleEvent", "Request: kCFStreamEventErrorOccurred : ERROR Occurred: %@",
                       error ? error->description() : std::string("(null)"));
            fail(error);
            break;
        }
        case pf::StreamEvent::EndEncountered:
            ended();
            break;
        case pf::StreamEvent::BodyBytesSent:  // not asked for
            break;
    }
}

bool VLHTTPRequest::getHeaders() {
    auto header = readStream_->responseHeader();
    if (!header) return false;
    const long status = header->responseStatusCode();
    if (continueFrom_) {
        // The player has this answer's header already: only the rest of its body may follow.
        if (status == 206 && requestContentRangeStart(*header) == continueFrom_) return true;
        discarding_ = true;
        return false;
    }
    // Any answer of the device goes to the player as it came, an error one too
    // (a missing file, a range past the end): it is that request's answer, not
    // a lost device, and the player may ask for another.
    auto forwarded = pf::HTTPMessage::createResponse(status, header->responseStatusLine(), header->version(),
                                                     header->headerFields());
    // The stream decodes a chunked body: the player gets it plain, to the end of the connection.
    if (forwarded->headerFieldValue("Transfer-Encoding")) {
        forwarded->setHeaderFieldValue("Transfer-Encoding", std::nullopt);
        forwarded->setHeaderFieldValue("Connection", "close");
        closesPlayerConnection_ = true;
    }
    headerDelivered_ = true;
    acceptedStatus_ = status;
    answerStart_ = status == 206 ? requestContentRangeStart(*header).value_or(0) : 0;
    if (auto d = delegate()) d->requestDidReceivedHeaders(*this, forwarded->serializedMessage());
    return true;
}

void VLHTTPRequest::readBody() {
    while (readStream_ && readStream_->hasBytesAvailable()) {
        auto d = delegate();
        const bool passing = gotHeaders_ && !discarding_;
        if (passing && (!d || !d->requestCanTakeBytes(*this))) return playerIsSlow();
        if (auto output = passing ? d->requestBodyOutput(*this) : nullptr) {
            // From the device's stream to the player's socket, in the kernel where it can, and
            // moved by the stream's own thread as the socket takes it (no hand-over per piece).
            if (!forwarding_) {
                readStream_->forwardBodyTo(output);
                forwarding_ = true;
            }
            const long n = readStream_->writeBodyTo(*output, kVLHTTPRequestReadBlock);
            if (n < 0) return;  // the player's error event closes its connection
            if (n == 0) {
                // A full socket: its has-space event brings the rest; else the stream is moving them.
                if (!output->hasSpaceAvailable()) playerIsSlow();
                return;
            }
            delivered_ += static_cast<std::uint64_t>(n);
            d->requestDidSendBytes(*this, n);
            continue;
        }
        // Straight from the stream's own buffer: the bytes go to the player uncopied.
        long n = 0;
        const std::uint8_t* bytes = readStream_->getBuffer(kVLHTTPRequestReadBlock, &n);
        if (!bytes || n <= 0) break;
        if (!passing) continue;  // an answer the player must not see, or bytes before any header
        delivered_ += static_cast<std::uint64_t>(n);
        d->requestDidReceivedBytes(*this, bytes, n);
    }
}

void VLHTTPRequest::playerIsSlow() {
    // The player is the slow side now: no time-out while it catches up.
    if (timeoutTimer_) {
        timeoutTimer_->invalidate();
        timeoutTimer_.reset();
    }
}

void VLHTTPRequest::readWaitingBytes() {
    if (!readStream_ || !gotHeaders_) return;
    restartTimer();
    readBody();
    if (!readStream_ || readStream_->hasBytesAvailable()) return;
    // The end or an error that came while the bytes before it waited is told by no event.
    const pf::StreamStatus status = readStream_->streamStatus();
    if (status == pf::StreamStatus::AtEnd) {
        ended();
    } else if (status == pf::StreamStatus::Error) {
        fail(readStream_->copyError());
    }
}

void VLHTTPRequest::ended() {
    requestLog("handleEvent", "Request Ended");
    const bool accepted = gotHeaders_;
    const bool refusedContinuation = discarding_;
    cancel();
    if (refusedContinuation) {
        // The device answered, but not with the rest the player waits for:
        // only this player's connection ends, and it asks again.
        closesPlayerConnection_ = true;
        finish();
        if (auto d = delegate()) d->requestFinishedWithResponse(*this, std::nullopt);
    } else if (accepted) {
        finish();
        if (auto d = delegate()) d->requestFinishedWithResponse(*this, std::nullopt);
    } else {
        fail(pf::Error::create(kVLHTTPRequestErrorDomain, kVLHTTPRequestErrorNoHeader));
    }
}

void VLHTTPRequest::fail(const pf::ErrorPtr& error) {
    cancel();
    if (auto d = delegate()) d->requestDidFailedRequest(*this, error);
}
