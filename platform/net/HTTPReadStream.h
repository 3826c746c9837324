#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPMessage.h"

namespace pf {

namespace detail {
class HTTPExchange;
}

class SocketOutputStream;

/// Events a read stream reports to its client, with the platform's numbers.
/// BodyBytesSent: request body bytes went out (requestBytesWrittenCount); told once for
/// however many writes ended since it was last told.
enum class StreamEvent : int {
    OpenCompleted = 1,
    HasBytesAvailable = 2,
    ErrorOccurred = 8,
    EndEncountered = 16,
    BodyBytesSent = 32
};

/// The client certificate a TLS connection presents, in PEM form: the
/// identity's certificate and key, then further chain certificates.
struct TLSClientIdentity {
    std::string certificatePEM;
    std::string privateKeyPEM;
    std::vector<std::string> chainPEM;
};

/// One HTTP exchange over the process-wide transport: it sends one request and
/// reads its response.
///
/// - Redirects are not followed and Content-Encoding is not decoded; chunked
///   bodies are decoded. HEAD, 1xx, 204 and 304 responses have no body.
/// - https verifies the server's certificate chain against the system trust
///   store and its name against the URL's host; there is no way to turn that off.
/// - A stream with the persistent-connection flag reuses a free connection of
///   an earlier persistent stream to the same scheme, host and port whose
///   custom properties (setProperty) are all equal; streams whose properties
///   differ never share one. After a complete response that the server lets
///   stay open, the connection waits for the next such stream until the stream
///   that last used it is closed or destroyed.
/// - Events arrive on the thread of the target the stream is scheduled on:
///   HasBytesAvailable as soon as the response head is complete and again
///   when body bytes are waiting, then EndEncountered or ErrorOccurred. The
///   transport stops reading from the socket while enough unread bytes wait.
/// - Errors use the platform's numbers: a connection that the peer closed or
///   reset before the response was complete is kCFNetworkErrorDomain
///   kCFNetworkErrorNetworkConnectionLost, a write to a closed socket POSIX
///   EPIPE (32), TLS failures OSStatus kSSLErrorFirst...kSSLErrorLast.
///
/// All methods may be called from any thread.
class HTTPReadStream : public Object {
public:
    /// Runs a task on the thread that should receive the stream's events (for
    /// a run loop: perform it in the stream's mode).
    using EventTarget = std::function<void(std::function<void()>)>;
    using ClientCallback = std::function<void(HTTPReadStream&, StreamEvent)>;

    /// A stream for a message without body (or whose body is nothing).
    /// None when the message holds a refused header field.
    static std::shared_ptr<HTTPReadStream> createForHTTPRequest(std::shared_ptr<const HTTPMessage> request);
    /// A stream whose body is pulled from `body` while it is sent; without a
    /// "Content-Length" field the body goes chunked.
    static std::shared_ptr<HTTPReadStream> createForStreamedHTTPRequest(std::shared_ptr<const HTTPMessage> request,
                                                                        InputStreamPtr body);
    /// Makes the calling thread's run loop do the socket work of every
    /// stream: the loop waits for socket events besides its own work, and
    /// events of streams scheduled on it come without a hand-over between
    /// threads. For the thread that carries most streams; call it before its
    /// loop first runs. False when the transport already has its thread
    /// (streams opened earlier start one of its own).
    static bool runTransportOnCurrentRunLoop();
    ~HTTPReadStream() override;

    // Properties; set them before open.
    void setShouldAttemptPersistentConnection(bool persistent);
    bool shouldAttemptPersistentConnection() const;
    /// A custom property: streams share connections only when all of theirs are equal.
    void setProperty(const std::string& key, Value value);
    Value property(const std::string& key) const;
    void setTLSClientIdentity(std::optional<TLSClientIdentity> identity);
    /// The proxy the exchange goes through: an HTTP proxy carries http
    /// requests (absolute target) and tunnels https ones (CONNECT, whose
    /// refusal, a 407 among them, is the stream's response); SOCKS5 (no
    /// authentication) carries both. Proxy-Authorization of the request goes
    /// to the HTTP proxy only, never through a tunnel or SOCKS.
    void setHTTPProxy(std::string host, long port);
    void setSOCKSProxy(std::string host, long port);
    /// With `capacity` above 0: the body of a response of known length that
    /// comes over a plain (not TLS) connection waits in a kernel pipe of
    /// about that many bytes instead of the stream's own buffers, and the
    /// socket is not read while the pipe is full; writeBodyTo then moves it
    /// to a socket without a copy through user space. read and getBuffer
    /// give it as ever. 0 (the default) keeps the stream's buffers.
    void setBodyPipeCapacity(std::size_t capacity);

    /// Sets (or, with an empty callback, clears) the client. Events outside
    /// the mask are not reported.
    bool setClient(int eventMask, ClientCallback callback);
    void scheduleWithTarget(EventTarget target);
    void unschedule();

    /// Starts connecting and sending; false when the stream cannot start
    /// (it is then in the error state).
    bool open();
    /// Ends the exchange; a connection still in the middle of it is closed,
    /// a free one this stream used last is closed too.
    void close();

    /// Up to `maxLength` body bytes: the count, 0 at the end, -1 after an
    /// error. Waits only when no byte, end or error is there yet; on the
    /// thread that does the socket work it does that work meanwhile, so a
    /// request body must never wait for that thread.
    long read(std::uint8_t* buffer, std::size_t maxLength);
    /// Up to `maxLength` body bytes that have arrived, without copying them:
    /// they are taken as a read takes them, and stay valid until the next
    /// read, getBuffer or close of this stream. Never waits: none (with
    /// `length` 0) when no byte is there yet or at the end, none with
    /// `length` -1 after an error.
    const std::uint8_t* getBuffer(std::size_t maxLength, long* length);
    /// Writes up to `maxLength` body bytes that have arrived to `output`, as
    /// getBuffer and that stream's write would, taking only what the output
    /// takes now: the count (0 when no byte is there yet or the output takes
    /// none now: its has-space event follows); -1 after the output's error
    /// (its error event follows) or once this stream is closed. Never waits.
    long writeBodyTo(SocketOutputStream& output, std::size_t maxLength);
    /// From now on the body's bytes that wait in the pipe go to `output`
    /// from the transport's I/O thread as the output takes them, with no
    /// hand-over to the reader for each: writeBodyTo (to that output) counts
    /// them as written, and has-bytes events come about every MiB moved,
    /// when the device's side runs dry or the output fills, and at the end.
    /// Bytes that came before the pipe (with the head) still go by
    /// writeBodyTo. Nothing else may write to `output` until the body ends
    /// or stopForwarding returns. Without a pipe it changes nothing.
    void forwardBodyTo(std::shared_ptr<SocketOutputStream> output);
    /// Ends forwardBodyTo: no byte goes to the output once it returns (close
    /// does the same). The bytes moved that writeBodyTo has not counted yet.
    std::uint64_t stopForwarding();
    bool hasBytesAvailable() const;
    /// Body bytes that have arrived and are not read yet.
    std::size_t availableByteCount() const;
    StreamStatus streamStatus() const;
    ErrorPtr copyError() const;

    /// The response head, once it is complete; none before.
    std::shared_ptr<const HTTPMessage> responseHeader() const;
    /// Request body bytes written to the connection so far.
    std::uint64_t requestBytesWrittenCount() const;
    /// When request body bytes last went out (the current clock's time); 0 before any.
    double requestLastBodyWriteTime() const;
    /// Whether the exchange ran on a connection an earlier stream had used.
    bool reusedConnection() const;

private:
    explicit HTTPReadStream(std::shared_ptr<detail::HTTPExchange> exchange);
    std::shared_ptr<detail::HTTPExchange> exchange_;
};

using HTTPReadStreamPtr = std::shared_ptr<HTTPReadStream>;

}  // namespace pf
