#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"

namespace pf {

class RunLoopSource;

namespace detail {
struct ListeningCore;
}

/// A socket's file descriptor.
using NativeSocket = int;

// Socket flags, with the platform's numbers.
inline constexpr unsigned kSocketAutomaticallyReenableReadCallBack = 1;
inline constexpr unsigned kSocketAutomaticallyReenableAcceptCallBack = 2;
inline constexpr unsigned kSocketCloseOnInvalidate = 128;

/// A numeric IPv4 or IPv6 address and a port.
struct SocketEndpoint {
    enum class Family { IPv4, IPv6 };
    Family family = Family::IPv4;
    std::string host;  // "127.0.0.1", "::1"
    std::uint16_t port = 0;

    static SocketEndpoint loopback(Family family, std::uint16_t port);
    bool operator==(const SocketEndpoint&) const = default;
};

/// A listening TCP socket whose accepted connections are handed, as native
/// handles, to a callback on the run loop its source is in. The socket work
/// runs on the transport's I/O thread; nothing waits on the loop's thread.
///
/// Accepting goes on after each connection while a re-enable flag (read or
/// accept) is set; without one the socket accepts one connection. The flags
/// start as both re-enable flags and close-on-invalidate. Writes to accepted
/// sockets by the stream pair never raise SIGPIPE.
class Socket : public Object, public std::enable_shared_from_this<Socket> {
public:
    /// The callback owns the handle it is given (close it or hand it on).
    using AcceptCallback = std::function<void(Socket& socket, NativeSocket handle)>;

    /// A stream socket of the family, not bound yet; none when the system refuses one.
    static std::shared_ptr<Socket> createListening(SocketEndpoint::Family family, AcceptCallback callback);
    ~Socket() override;

    /// The descriptor (-1 once invalidated and closed).
    NativeSocket nativeHandle() const;
    unsigned flags() const;
    void setFlags(unsigned flags);

    /// Binds to the address and listens. False (errno kept) when it cannot.
    bool setAddress(const SocketEndpoint& address);
    /// The bound address, with the port the system chose for port 0.
    std::optional<SocketEndpoint> copyAddress() const;

    /// The socket's source: while it is in a run loop, accepts are called
    /// back there. Always the same source.
    std::shared_ptr<RunLoopSource> createRunLoopSource();

    /// Stops accepting for good; closes the descriptor under close-on-invalidate.
    /// Connections accepted but not yet called back are closed.
    void invalidate();
    bool isValid() const;

    /// The peer of a connected socket; none when it has none.
    static std::optional<SocketEndpoint> peerAddress(NativeSocket handle);

private:
    Socket(std::shared_ptr<detail::ListeningCore> core);
    std::shared_ptr<detail::ListeningCore> core_;
};

using SocketPtr = std::shared_ptr<Socket>;

}  // namespace pf
