#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Socket.h"

namespace Kesp {

/// A stream socket.
class TcpSocket : public Socket {
public:
    explicit TcpSocket(int family);
    /// Wraps a connected descriptor.
    static TcpSocket* fromDescriptor(int fd);

    using Socket::connect;
    /// Connects within timeoutMs (-1: no limit). A refused or failed
    /// connection is a failure. The blocking mode is restored either way.
    bool connect(const HostAddress& address, uint16_t port, int64_t timeoutMs);
    bool setLowDelay(bool on);

private:
    struct FromFd {};
    TcpSocket(int fd, FromFd);
};

}  // namespace Kesp
