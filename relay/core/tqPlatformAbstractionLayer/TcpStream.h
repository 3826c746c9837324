#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Socket.h"
#include "relay/core/tqPlatformAbstractionLayer/Stream.h"

#include <cstdint>
#include <memory>

namespace Kesp {

class HostAddress;
class TcpSocket;

/// A Stream over a TCP socket, low delay on.
class TcpStream : public Stream {
public:
    /// A new, unconnected socket of the family.
    explicit TcpStream(Socket::Family family);
    /// Wraps a connected descriptor and attaches it to the calling thread.
    static TcpStream* fromConnectedDescriptor(int fd);
    ~TcpStream() override;

    /// On success the stream is attached to the calling thread.
    bool connect(const HostAddress& address, uint16_t port);
    bool connect(const HostAddress& address, uint16_t port, int64_t timeoutMs);
    bool bind(const HostAddress& address, uint16_t port);
    void setSendBufferSize(int32_t size);
    void setReceiveBufferSize(int32_t size);
    bool setLowDelay(bool on);

    TcpSocket* socket() const { return socket_.get(); }

private:
    explicit TcpStream(TcpSocket* connected);
    std::unique_ptr<TcpSocket> socket_;
};

}  // namespace Kesp
