#pragma once

// One request of the movie player forwarded to the device over an HTTP read
// stream, attempt after attempt (start, retry, restart), with a 10 s
// inactivity timer. It hands the device's accepted header and the body on to
// its delegate, the player's connection. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/HTTPReadStream.h"
#include "platform/net/SocketStream.h"

namespace pf {
class Timer;
}

class VLHTTPRequest;

/// "VLHTTPRequestError": 1 no stream event for 10 s, 2 the answer ended without an accepted header.
inline constexpr char kVLHTTPRequestErrorDomain[] = "VLHTTPRequestError";
inline constexpr long kVLHTTPRequestErrorTimeout = 1;
inline constexpr long kVLHTTPRequestErrorNoHeader = 2;
/// Seconds without a stream event before an attempt fails.
inline constexpr double kVLHTTPRequestInactivityTimeout = 10.0;
/// The device's side is taken in blocks of up to this size, straight from
/// the stream's buffer (the transport's read chunk): one write to the player
/// each, with no copy between.
inline constexpr std::size_t kVLHTTPRequestReadBlock = 262144;
/// A plain body of known length waits for the player in a kernel pipe of
/// this size: the device is not read while it is full, and the bytes go to
/// the player's socket without passing through user space.
inline constexpr std::size_t kVLHTTPRequestBodyPipe = 1048576;

class VLHTTPRequestDelegate {
public:
    virtual ~VLHTTPRequestDelegate() = default;
    /// The serialized response header (status line, fields, empty line).
    virtual void requestDidReceivedHeaders(VLHTTPRequest& request, const pf::Data& header) = 0;
    /// Body bytes, valid only during the call.
    virtual void requestDidReceivedBytes(VLHTTPRequest& request, const std::uint8_t* bytes, std::int64_t length) = 0;
    /// The answer ended after an accepted header.
    virtual void requestFinishedWithResponse(VLHTTPRequest& request, const std::optional<pf::Data>& data) = 0;
    virtual void requestDidFailedRequest(VLHTTPRequest& request, const pf::ErrorPtr& error) = 0;
    /// Whether the player's side takes more bytes now; while it does not,
    /// the request leaves the device's bytes in the stream.
    virtual bool requestCanTakeBytes(VLHTTPRequest& request) = 0;
    /// The player's socket when the body may be written to it straight from
    /// the device's stream (nothing waits before it); none otherwise, and the
    /// bytes come through requestDidReceivedBytes. Once given, nothing else
    /// is written to it until the request ends or is cancelled: the
    /// transport's thread moves the body there itself.
    virtual std::shared_ptr<pf::SocketOutputStream> requestBodyOutput(VLHTTPRequest&) { return nullptr; }
    /// Body bytes that reached that socket.
    virtual void requestDidSendBytes(VLHTTPRequest&, std::int64_t) {}
};

class VLHTTPRequest : public pf::Object, public std::enable_shared_from_this<VLHTTPRequest> {
public:
    /// `initWithRequest:`: keeps its own reference to the message. With none
    /// (no device address), every attempt fails at once.
    static std::shared_ptr<VLHTTPRequest> create(const pf::HTTPMessagePtr& request);
    ~VLHTTPRequest() override;

    void start();
    void cancel();
    void retry();
    void restart();
    /// Releases the message: no attempt can be made after it.
    void finish();
    /// The same request for another URL (`createRequestByChangingURLTo`).
    void changeRequestUrlWith(const pf::URL& url);

    /// Before a retry or restart: an attempt that follows bytes the player
    /// already has asks for the rest only (Range from the next byte) and
    /// takes only a 206 that starts there. False when the rest cannot be
    /// asked for (the answer was not a plain or ranged 200/206, or the
    /// player asked a suffix range): the player's connection must close.
    bool canContinueAfterDelivery();

    /// Reads what the device has sent while the player could not take it.
    void readWaitingBytes();

    std::shared_ptr<VLHTTPRequestDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VLHTTPRequestDelegate> delegate) { delegate_ = std::move(delegate); }
    std::int64_t retryCount() const { return retryCount_; }
    std::uint64_t restartCount() const { return restartCount_; }
    const pf::HTTPMessagePtr& request() const { return request_; }
    void setRequest(pf::HTTPMessagePtr request) { request_ = std::move(request); }
    /// An attempt is running (a stream is open).
    bool isRunning() const { return readStream_ != nullptr; }
    /// Body bytes the device's stream holds, not handed to the player yet.
    std::size_t waitingBodyBytes() const { return readStream_ ? readStream_->availableByteCount() : 0; }
    /// Body bytes handed to the player so far, over every attempt.
    std::uint64_t deliveredBodyBytes() const { return delivered_; }
    bool deliveredHeader() const { return headerDelivered_; }
    /// The answer runs to the end of the player's connection (its body was
    /// chunked and goes on plain): the connection closes after it.
    bool closesPlayerConnection() const { return closesPlayerConnection_; }

private:
    VLHTTPRequest() = default;
    void handleEvent(pf::StreamEvent event);
    void restartTimer();
    void streamTimeout();
    bool getHeaders();
    void readBody();
    void playerIsSlow();
    void ended();
    void fail(const pf::ErrorPtr& error);

    pf::HTTPReadStreamPtr readStream_;
    bool forwarding_ = false;  // the stream moves the body to the player's socket itself
    bool gotHeaders_ = false;
    std::shared_ptr<pf::Timer> timeoutTimer_;
    std::weak_ptr<VLHTTPRequestDelegate> delegate_;
    std::int64_t retryCount_ = 0;
    std::uint64_t restartCount_ = 0;
    pf::HTTPMessagePtr request_;

    // What reached the player, for an attempt that continues it.
    bool headerDelivered_ = false;
    std::uint64_t delivered_ = 0;
    std::optional<std::uint64_t> continueFrom_;  // the byte a continuing attempt must start at
    bool discarding_ = false;                    // the header was refused: its body goes nowhere
    long acceptedStatus_ = 0;
    std::uint64_t answerStart_ = 0;             // the first byte of the accepted answer's body
    std::optional<std::string> originalRange_;  // the player's own Range
    bool closesPlayerConnection_ = false;
};

using VLHTTPRequestPtr = std::shared_ptr<VLHTTPRequest>;
