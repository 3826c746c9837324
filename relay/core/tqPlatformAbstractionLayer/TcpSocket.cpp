#include "relay/core/tqPlatformAbstractionLayer/TcpSocket.h"

#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/Time.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>

#include <cerrno>

namespace Kesp {

TcpSocket::TcpSocket(int family) : Socket(family, SOCK_STREAM) {}

TcpSocket::TcpSocket(int fd, FromFd) : Socket(fd) {}

TcpSocket* TcpSocket::fromDescriptor(int fd) {
    return new TcpSocket(fd, FromFd{});
}

bool TcpSocket::connect(const HostAddress& address, uint16_t port, int64_t timeoutMs) {
    if (!matchesFamily(address)) return false;
    const bool wasNonBlocking = socketNonBlocking();
    setSocketNonBlocking(true);
    sockaddr_storage ss;
    socklen_t len;
    address.toSockAddr(port, &ss, &len);
    bool connected = false;
    bool timedOut = false;
    const int r = ::connect(fd_, reinterpret_cast<sockaddr*>(&ss), len);
    if (r == 0) {
        connected = true;
    } else if (errno == EINPROGRESS || errno == EINTR) {
        // Measured on the monotonic clock so that signals do not stretch it.
        const int64_t deadline = timeoutMs < 0 ? -1 : monotonicMicroseconds() + timeoutMs * 1000;
        for (;;) {
            int waitMs = -1;
            if (deadline >= 0) {
                const int64_t left = deadline - monotonicMicroseconds();
                if (left <= 0) {
                    timedOut = true;
                    break;
                }
                waitMs = static_cast<int>((left + 999) / 1000);
            }
            pollfd p{fd_, POLLOUT, 0};
            const int n = ::poll(&p, 1, waitMs);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (n == 0) continue;  // loop re-reads the clock
            // Writable only says the attempt ended: the socket's error says how.
            int soError = 0;
            socklen_t soLen = sizeof soError;
            connected = ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &soLen) == 0 && soError == 0;
            if (!connected && soError != 0) errno = soError;
            break;
        }
    }
    if (timedOut) {
        ::shutdown(fd_, SHUT_RDWR);
        errno = ETIMEDOUT;
    }
    const int savedErrno = errno;
    setSocketNonBlocking(wasNonBlocking);
    errno = savedErrno;
    return connected;
}

bool TcpSocket::setLowDelay(bool on) {
    const int v = on ? 1 : 0;
    return fd_ >= 0 && ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &v, sizeof v) == 0;
}

}  // namespace Kesp
