/*
 * Passes datagrams between two loopback sockets, one facing each end, and spoils them on the way.
 * pump first empties both sockets, drawing each datagram's fate and putting its copies into held_
 * under a due time, then sends what is due from the front of that map. Index 0 is side A and 1 is
 * side B throughout. setEnds has to come before the first datagram falls due, since the end ports
 * start at 0.
 */
#include "relay/testkit/UdpImpairmentRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace kesptest {

namespace {

sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

}  // namespace

// The buffer is larger than the biggest UDP payload over IPv4, so recv cuts nothing short. A side
// whose socket or bind fails keeps -1, which ok() reports.
UdpImpairmentRelay::UdpImpairmentRelay(const Impairment& impairment)
    : impairment_(impairment), random_(impairment.seed), scratch_(65536) {
    for (int side = 0; side < 2; ++side) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            if (fd >= 0) ::close(fd);
            continue;
        }
        // Room for a burst of full-size segments.
        const int size = 8 << 20;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        fd_[side] = fd;
        port_[side] = ntohs(a.sin_port);
    }
}

UdpImpairmentRelay::~UdpImpairmentRelay() {
    for (int fd : fd_) {
        if (fd >= 0) ::close(fd);
    }
}

void UdpImpairmentRelay::setEnds(uint16_t endA, uint16_t endB) {
    end_[0] = endA;
    end_[1] = endB;
}

// The generator runs on, so a new seed has no effect, and datagrams already held keep their due
// times.
void UdpImpairmentRelay::setImpairment(const Impairment& impairment) {
    impairment_ = impairment;
}

void UdpImpairmentRelay::receive(int side, uint32_t nowMs) {
    for (;;) {
        const ssize_t n = ::recv(fd_[side], scratch_.data(), scratch_.size(), 0);
        // An empty socket ends the loop here; a result of 0 is an empty datagram and is passed on.
        if (n < 0) return;
        ++stats_.received[side];
        if (unit_(random_) < impairment_.loss) {
            ++stats_.dropped;
            continue;
        }
        uint32_t due = nowMs + impairment_.delayMs;
        // With nowMs 100, delayMs 20 and a hold of 5, this one is due at 125, so one read at 103
        // and not held back overtakes it at 123.
        if (unit_(random_) < impairment_.reorder) {
            due += impairment_.reorderHoldMs;
            ++stats_.reordered;
        }
        const int copies = unit_(random_) < impairment_.duplicate ? 2 : 1;
        if (copies == 2) ++stats_.duplicated;
        for (int c = 0; c < copies; ++c) {
            // Equal due times keep their order of insertion, so datagrams that are not held back
            // stay in sequence.
            held_.emplace(due, Held{1 - side, std::vector<uint8_t>(scratch_.begin(), scratch_.begin() + n)});
        }
    }
}

size_t UdpImpairmentRelay::pump(uint32_t nowMs) {
    const uint64_t before = stats_.received[0] + stats_.received[1] + stats_.forwarded[0] + stats_.forwarded[1];
    for (int side = 0; side < 2; ++side) {
        if (fd_[side] >= 0) receive(side, nowMs);
    }
    while (!held_.empty() && static_cast<int32_t>(held_.begin()->first - nowMs) <= 0) {
        const Held& h = held_.begin()->second;
        // Out of the socket facing the receiving end, so the end sees one peer.
        const sockaddr_in to = loopback(end_[h.toSide]);
        ::sendto(fd_[h.toSide], h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ++stats_.forwarded[h.toSide];
        held_.erase(held_.begin());
    }
    // A datagram read and sent in the same call counts as 2.
    return static_cast<size_t>(stats_.received[0] + stats_.received[1] + stats_.forwarded[0] + stats_.forwarded[1] -
                               before);
}

long UdpImpairmentRelay::nextDue(uint32_t nowMs) const {
    if (held_.empty()) return -1;
    const int32_t d = static_cast<int32_t>(held_.begin()->first - nowMs);
    return d < 0 ? 0 : d;
}

}  // namespace kesptest
