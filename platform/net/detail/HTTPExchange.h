#pragma once

// The transport behind pf::HTTPReadStream: one exchange per stream, run on
// the transport's I/O thread (a run loop's that hosts it, or one of its own)
// over Boost.Asio and Beast, with OpenSSL for https. Internal to pf.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HTTPReadStream.h"

namespace pf::detail {

class Connection;
struct ExchangeIO;

// Body bytes per socket read, and how many unread bytes make the transport
// stop reading until the client catches up (and start again).
inline constexpr std::size_t kReadChunk = 256 * 1024;
inline constexpr std::size_t kHighWater = 1024 * 1024;
inline constexpr std::size_t kLowWater = 512 * 1024;
// A chunk with less free room than this is left for a new one.
inline constexpr std::size_t kMinimumRoom = 16 * 1024;

/// The parts of an http or https URL the transport needs.
struct RequestTarget {
    std::string scheme;  // lower case
    std::string host;    // without brackets
    std::uint16_t port = 0;
    std::string hostField;  // the "Host" value
    std::string target;     // path and query, never the fragment
};

/// Splits an absolute http(s) URL; none for anything else.
std::optional<RequestTarget> splitRequestURL(const std::string& url);
/// The same for a URL already parsed.
std::optional<RequestTarget> splitRequestURL(const URL& url);

/// Has the calling thread's run loop do the transport's socket work; false
/// when a thread does it already.
bool hostTransportOnCurrentRunLoop();

class HTTPExchange : public std::enable_shared_from_this<HTTPExchange> {
public:
    HTTPExchange(std::shared_ptr<const HTTPMessage> request, InputStreamPtr body);
    ~HTTPExchange();

    void attach(std::weak_ptr<HTTPReadStream> owner);
    void detach();

    void setPersistent(bool persistent);
    bool persistent() const;
    void setProperty(const std::string& key, Value value);
    Value property(const std::string& key) const;
    void setTLSClientIdentity(std::optional<TLSClientIdentity> identity);
    void setProxy(bool socks, std::string host, long port);
    void setBodyPipeCapacity(std::size_t capacity);

    bool setClient(int mask, HTTPReadStream::ClientCallback callback);
    void schedule(HTTPReadStream::EventTarget target);
    void unschedule();

    bool open();
    void close();
    long read(std::uint8_t* buffer, std::size_t maxLength);
    const std::uint8_t* getBuffer(std::size_t maxLength, long* length);
    long writeBodyTo(SocketOutputStream& output, std::size_t maxLength);
    void forwardBodyTo(std::shared_ptr<SocketOutputStream> output);
    std::uint64_t stopForwarding();
    bool hasBytesAvailable() const;
    std::size_t availableByteCount() const;
    StreamStatus status() const;
    ErrorPtr error() const;
    std::shared_ptr<const HTTPMessage> responseHeader() const;
    std::uint64_t bytesWritten() const;
    /// When body bytes last went out (the current clock's time); 0 before any.
    double lastBodyWriteTime() const;
    bool reused() const;

    // I/O-thread side.
    void ioStart();
    void ioAfterConnect();
    void ioSecureAndWrite();
    void ioSOCKSConnect();
    void ioConnectTunnel();
    void ioHeadOnlyResponse(std::shared_ptr<const HTTPMessage> response);
    void ioWriteRequest();
    void ioWriteBodyChunk(bool withHead);
    void ioBodyReadable();
    void ioReadHeader();
    void ioReadBody();
    void ioNotifySoon();
    void ioStartDirectBody(std::uint64_t length);
    void ioReadDirect();
    // The direct body through the pipe: spliced from the socket into it.
    void ioSpliceDirect();
    // Reading again once the reader caught up.
    void ioResume();
    // The pipe's bytes to the forward output, as many as it takes now; when
    // it is full, its space calls ioForwardAgain.
    void ioForwardSome();
    void ioForwardAgain();
    void ioFinish();
    void ioFail(ErrorPtr error);
    void ioAbort();

private:
    // Body bytes as they came: the I/O side fills the last chunk from `size`
    // on while the reader takes them from `offset`.
    struct Chunk {
        std::unique_ptr<std::uint8_t[]> data;
        std::size_t capacity = 0;
        std::size_t size = 0;
        std::size_t offset = 0;
    };

    std::string connectionKey() const;
    /// Hands a pending event to the target; returns with the lock released,
    /// so that the target's thread finds it free when it delivers.
    void notifyAndUnlock(std::unique_lock<std::mutex>& lock);
    bool hasPendingEventLocked() const;
    void deliver(std::uint64_t generation);
    void failLocked(ErrorPtr error);
    /// After the reader took `n` bytes: the counts, the end, the paused I/O side.
    void tookLocked(std::size_t n);
    /// Drops drained chunks at the front (the one the I/O side fills stays).
    void dropDrainedLocked();
    /// Reads up to `n` bytes out of the pipe.
    std::size_t readPipeLocked(std::uint8_t* into, std::size_t n);

    const std::shared_ptr<const HTTPMessage> request_;
    const InputStreamPtr body_;

    mutable std::mutex mutex_;
    std::condition_variable readable_;
    std::weak_ptr<HTTPReadStream> owner_;
    bool persistent_ = false;
    std::map<std::string, Value> properties_;
    std::optional<TLSClientIdentity> identity_;
    // The proxy the exchange goes through, if any.
    bool proxySOCKS_ = false;
    std::string proxyHost_;
    long proxyPort_ = 0;
    int mask_ = 0;
    HTTPReadStream::ClientCallback callback_;
    HTTPReadStream::EventTarget target_;
    std::uint64_t generation_ = 0;
    bool eventQueued_ = false;
    std::atomic<int> handingOver_{0};    // target calls under way
    std::atomic<int> detachWaiters_{0};  // detach calls waiting for handingOver_ to reach 0
    std::condition_variable handedOver_;

    StreamStatus status_ = StreamStatus::NotOpen;
    ErrorPtr error_;
    bool errorDelivered_ = false;
    std::shared_ptr<const HTTPMessage> response_;
    bool headerPending_ = false;
    std::deque<Chunk> inbound_;
    Chunk lent_;            // taken whole by getBuffer: kept until the reader's next call
    bool filling_ = false;  // the I/O side writes into inbound_.back()
    std::size_t buffered_ = 0;
    std::uint64_t totalRead_ = 0;
    bool endOfBody_ = false;
    bool endDelivered_ = false;
    bool paused_ = false;  // the I/O side waits for the reader
    bool reused_ = false;
    std::uint64_t bytesWritten_ = 0;
    double lastBodyWrite_ = 0;
    bool bodySentPending_ = false;
    // The body's pipe (setBodyPipeCapacity): after the chunks, in order.
    std::size_t pipeWanted_ = 0;
    std::size_t pipeCapacity_ = 0;
    std::size_t piped_ = 0;  // of buffered_, in the pipe
    int pipeRead_ = -1;
    int pipeWrite_ = -1;  // the I/O side's
    // forwardBodyTo: the I/O side moves the pipe's bytes to forward_ itself;
    // forwarded_ of them are not told to the reader yet. forwardMutex_ is
    // held over each move (taken before mutex_), so that none runs once
    // forwarding stopped.
    std::shared_ptr<SocketOutputStream> forward_;
    std::size_t forwarded_ = 0;
    std::size_t forwardedSinceTold_ = 0;
    std::mutex forwardMutex_;

    // Touched only on the I/O thread.
    std::unique_ptr<ExchangeIO> io_;
};

}  // namespace pf::detail
