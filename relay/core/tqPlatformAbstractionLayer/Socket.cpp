#include "relay/core/tqPlatformAbstractionLayer/Socket.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Kesp {

namespace {
void reportOptionError() {
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Error, "socket Error :%s\n", std::strerror(errno));
}
}  // namespace

Socket::Socket(int family, int type) : family_(family), fd_(::socket(family, type | SOCK_CLOEXEC, 0)) {}

Socket::Socket(int fd) : family_(0), fd_(fd) {}

Socket::~Socket() {
    close();
}

bool Socket::close() {
    if (fd_ < 0) return false;
    ::shutdown(fd_, SHUT_RDWR);
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
}

bool Socket::matchesFamily(const HostAddress& address) const {
    return fd_ >= 0 && family_ != 0 && address.isValid() && static_cast<int>(address.type()) == family_;
}

bool Socket::connect(const HostAddress& address, uint16_t port) {
    if (!matchesFamily(address)) return false;
    sockaddr_storage ss;
    socklen_t len;
    address.toSockAddr(port, &ss, &len);
    int r;
    do {
        r = ::connect(fd_, reinterpret_cast<sockaddr*>(&ss), len);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

bool Socket::bind(const HostAddress& address, uint16_t port) {
    if (!matchesFamily(address)) return false;
    sockaddr_storage ss;
    socklen_t len;
    address.toSockAddr(port, &ss, &len);
    return ::bind(fd_, reinterpret_cast<sockaddr*>(&ss), len) == 0;
}

bool Socket::listen() {
    return fd_ >= 0 && ::listen(fd_, kListenBacklog) == 0;
}

int Socket::acceptFd() {
    if (fd_ < 0) return -1;
    // No-SIGPIPE on Linux is per send (MSG_NOSIGNAL); see the stream's writes.
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

uint16_t Socket::localPort() const {
    if (fd_ < 0) return 0;
    sockaddr_storage ss;
    socklen_t len = sizeof ss;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
    if (family_ != 0 && ss.ss_family != family_) return 0;
    if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    return 0;
}

bool Socket::setSocketReuseAddr(bool on) {
    const int v = on ? 1 : 0;
    if (fd_ < 0 || ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &v, sizeof v) != 0) {
        reportOptionError();
        return false;
    }
    return true;
}

bool Socket::setSocketNonBlocking(bool on) {
    const int flags = fd_ >= 0 ? ::fcntl(fd_, F_GETFL) : -1;
    if (flags < 0 || ::fcntl(fd_, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) != 0) {
        reportOptionError();
        return false;
    }
    return true;
}

bool Socket::socketNonBlocking() const {
    const int flags = fd_ >= 0 ? ::fcntl(fd_, F_GETFL) : -1;
    return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

ssize_t Socket::sendto(const void* data, size_t length, const HostAddress& address, uint16_t port) {
    if (!matchesFamily(address)) return -1;
    sockaddr_storage ss;
    socklen_t len;
    address.toSockAddr(port, &ss, &len);
    return ::sendto(fd_, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&ss), len);
}

ssize_t Socket::recvfrom(void* buffer, size_t size, HostAddress* address, uint16_t* port) {
    if (fd_ < 0) return -1;
    sockaddr_storage ss;
    std::memset(&ss, 0, sizeof ss);
    socklen_t len = sizeof ss;
    const ssize_t n = ::recvfrom(fd_, buffer, size, 0, reinterpret_cast<sockaddr*>(&ss), &len);
    if (n >= 0 && address != nullptr) {
        // The sender is read with the socket's own family.
        ss.ss_family = static_cast<sa_family_t>(family_);
        *address = HostAddress(reinterpret_cast<sockaddr*>(&ss));
        if (port != nullptr) {
            *port = family_ == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
        }
    }
    return n;
}

void Socket::setSendBufferSize(int32_t size) {
    const int32_t previous = getSendBufferSize();
    if (fd_ < 0 || ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) != 0) {
        reportOptionError();
        return;
    }
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "%%%%Set Send buffer %d, %d => %d\n", size, previous,
                          getSendBufferSize());
}

void Socket::setReceiveBufferSize(int32_t size) {
    const int32_t previous = getReceiveBufferSize();
    if (fd_ < 0 || ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0) {
        reportOptionError();
        return;
    }
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "%%%%Set Receive buffer %d, %d => %d\n", size, previous,
                          getReceiveBufferSize());
}

int32_t Socket::getSendBufferSize() const {
    int32_t v = 0;
    socklen_t len = sizeof v;
    if (fd_ < 0 || ::getsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &v, &len) != 0) return -1;
    return v;
}

int32_t Socket::getReceiveBufferSize() const {
    int32_t v = 0;
    socklen_t len = sizeof v;
    if (fd_ < 0 || ::getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &v, &len) != 0) return -1;
    return v;
}

}  // namespace Kesp
