#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Socket.h"

namespace Kesp {

class TcpStream;

/// A listening stream socket.
class TcpServer : public Socket {
public:
    explicit TcpServer(int family) : Socket(family, SOCK_STREAM) {}

    /// One accepted connection as a stream attached to the calling thread, or null.
    TcpStream* acceptStream();
};

}  // namespace Kesp
