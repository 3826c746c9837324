#pragma once

// One TCP connection of the movie player to the relay streaming proxy: it
// reads the player's requests, forwards each to the device's base URL as a
// VLHTTPRequest and writes the device's answers back unchanged, one answer
// after the other. Bytes the player cannot take yet wait in a queue; above
// kVLTCPConnectionPendingLimit the device's side is not read until the player
// catches up. Main thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "app/transfers/streamingproxy/VLHTTPRequest.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/net/SocketStream.h"

class VLTCPConnection;

class VLTCPConnectionDelegate {
public:
    virtual ~VLTCPConnectionDelegate() = default;
    virtual void didClosedConnection(VLTCPConnection& connection) = 0;
    virtual void httpConnectionFailed() = 0;
};

/// Bytes waiting for the player above which the device is not read.
inline constexpr std::size_t kVLTCPConnectionPendingLimit = 256 * 1024;
/// The player's side is read in blocks of this size.
inline constexpr std::size_t kVLTCPConnectionReadBlock = 16384;
/// Requests waiting on one connection above which the player is not read.
inline constexpr std::size_t kVLTCPConnectionRequestLimit = 16;

class VLTCPConnection : public pf::Object,
                        public pf::StreamDelegate,
                        public VLHTTPRequestDelegate,
                        public std::enable_shared_from_this<VLTCPConnection> {
public:
    /// `initWithInputStream:andOutputStream:`: schedules both streams on the
    /// current run loop and opens them. Requests must name `pathToken` as
    /// their first path segment.
    static std::shared_ptr<VLTCPConnection> create(std::shared_ptr<pf::SocketInputStream> inputStream,
                                                   std::shared_ptr<pf::SocketOutputStream> outputStream,
                                                   std::string pathToken);
    ~VLTCPConnection() override;

    void closeConnectionToMoviePlayer();
    void closeRequests();
    /// Cancels every request; they stay, and new ones wait, until resume.
    void pause();
    /// Re-targets every request to the device's base URL and starts again.
    void resume();

    /// Queue bytes for the player and write what it takes now; the count queued.
    long uploadResponseData(const pf::Data& data);
    long uploadBytes(const std::uint8_t* bytes, std::int64_t length);

    std::shared_ptr<VLTCPConnectionDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VLTCPConnectionDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<pf::SocketInputStream>& inputStream() const { return inputStream_; }
    const std::shared_ptr<pf::SocketOutputStream>& outputStream() const { return outputStream_; }
    const pf::Data& bytesBuffer() const { return bytesBuffer_; }
    const std::deque<VLHTTPRequestPtr>& httpRequests() const { return httpRequests_; }
    bool isPaused() const { return isPaused_; }
    bool connectionReceivedBytesAfterResume() const { return connectionReceivedBytesAfterResume_; }
    /// Bytes for the player not written yet: those queued here and those the
    /// answer's stream holds for it.
    std::size_t pendingOutputBytes() const;

    /// The device URL for a player's request target ("/token/path?query"):
    /// the path decoded and encoded again against `base`, the query as it
    /// came. None without the token or a base.
    static pf::URLPtr deviceURLForTarget(std::string_view target, std::string_view pathToken, const pf::URLPtr& base);

    // pf::StreamDelegate
    void streamHandleEvent(pf::SocketStream& stream, pf::StreamEventCode event) override;
    // VLHTTPRequestDelegate
    void requestDidReceivedHeaders(VLHTTPRequest& request, const pf::Data& header) override;
    void requestDidReceivedBytes(VLHTTPRequest& request, const std::uint8_t* bytes, std::int64_t length) override;
    void requestFinishedWithResponse(VLHTTPRequest& request, const std::optional<pf::Data>& data) override;
    void requestDidFailedRequest(VLHTTPRequest& request, const pf::ErrorPtr& error) override;
    bool requestCanTakeBytes(VLHTTPRequest& request) override;
    std::shared_ptr<pf::SocketOutputStream> requestBodyOutput(VLHTTPRequest& request) override;
    void requestDidSendBytes(VLHTTPRequest& request, std::int64_t length) override;

private:
    VLTCPConnection() = default;
    void processIncommingBytes();
    void parseRequests();
    void didReceivedRequest(const pf::HTTPMessagePtr& message);
    void answerLocally(long status, const char* reason);
    void startFront();
    void flush();
    void afterOutputDrained();
    void closeAndTell();
    bool playerSideEnded() const;

    bool isPaused_ = false;
    bool connectionReceivedBytesAfterResume_ = false;
    std::weak_ptr<VLTCPConnectionDelegate> delegate_;
    std::shared_ptr<pf::SocketInputStream> inputStream_;
    std::shared_ptr<pf::SocketOutputStream> outputStream_;
    pf::Data bytesBuffer_;
    std::deque<VLHTTPRequestPtr> httpRequests_;
    std::string pathToken_;

    std::deque<pf::Data> pending_;   // bytes for the player, in order
    std::size_t pendingOffset_ = 0;  // written of pending_.front()
    std::size_t pendingBytes_ = 0;
    bool closeWhenWritten_ = false;           // a local answer or an answer to the end of the connection
    std::optional<std::string> localAnswer_;  // waits for the answers before it
    bool inputEnded_ = false;
};

using VLTCPConnectionPtr = std::shared_ptr<VLTCPConnection>;
