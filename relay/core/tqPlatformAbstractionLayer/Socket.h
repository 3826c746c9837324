#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace Kesp {

class HostAddress;

/// A BSD socket. When the platform refuses to create one the descriptor
/// stays -1 and every operation fails.
class Socket {
public:
    enum Family : int { IPv4 = AF_INET, IPv6 = AF_INET6 };

    Socket(int family, int type);
    /// Wraps an existing descriptor (family 0).
    explicit Socket(int fd);
    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return fd_; }
    int family() const { return family_; }
    bool isOpen() const { return fd_ >= 0; }

    /// Shuts down both directions and closes; false when already closed.
    bool close();
    /// Blocking connect. The address must be of the socket's family.
    bool connect(const HostAddress& address, uint16_t port);
    bool bind(const HostAddress& address, uint16_t port);
    bool listen();
    /// -1 on failure.
    int acceptFd();
    /// Host order; 0 on failure.
    uint16_t localPort() const;

    bool setSocketReuseAddr(bool on);
    bool setSocketNonBlocking(bool on);
    bool socketNonBlocking() const;

    ssize_t sendto(const void* data, size_t length, const HostAddress& address, uint16_t port);
    /// The sender's port is stored only when an address record is given.
    ssize_t recvfrom(void* buffer, size_t size, HostAddress* address, uint16_t* port);

    void setSendBufferSize(int32_t size);
    void setReceiveBufferSize(int32_t size);
    int32_t getSendBufferSize() const;
    int32_t getReceiveBufferSize() const;

    static constexpr int kListenBacklog = 128;

protected:
    /// The address must be of this socket's family.
    bool matchesFamily(const HostAddress& address) const;

    int family_;
    int fd_;
};

}  // namespace Kesp
