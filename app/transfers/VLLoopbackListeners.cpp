#include "app/transfers/VLLoopbackListeners.h"

#include <sys/socket.h>

#include <cerrno>

#include "app/foundation/VLFileLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"

VLLoopbackListeners VLLoopbackListeners::open(std::uint16_t& port, const pf::Socket::AcceptCallback& onAccept) {
    using Family = pf::SocketEndpoint::Family;
    VLLoopbackListeners l;
    l.ipv4 = pf::Socket::createListening(Family::IPv4, onAccept);
    l.ipv6 = pf::Socket::createListening(Family::IPv6, onAccept);
    if (!l.ipv4) {
        l.close();
        return l;
    }
    int one = 1;
    for (const auto& s : {l.ipv4, l.ipv6}) {
        // SIGPIPE needs no option here: the stream pair writes with MSG_NOSIGNAL.
        if (s) ::setsockopt(s->nativeHandle(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    const unsigned flags =
        l.ipv4->flags() | pf::kSocketCloseOnInvalidate | pf::kSocketAutomaticallyReenableReadCallBack;
    for (const auto& s : {l.ipv4, l.ipv6}) {
        if (s) s->setFlags(flags);
    }
    if (!l.ipv4->setAddress(pf::SocketEndpoint::loopback(Family::IPv4, port))) {
        VLFileLog(VLLogLevelDebug, VLLogContextNet, "Could not bind 127.0.0.1:%d: %d", static_cast<int>(port), errno);
        l.close();
        return l;
    }
    if (port == 0) {
        if (auto address = l.ipv4->copyAddress()) port = address->port;
    }
    if (l.ipv6 && !l.ipv6->setAddress(pf::SocketEndpoint::loopback(Family::IPv6, port))) {
        const int error = errno;
        // A machine without ::1 keeps the IPv4 listener, which the players use.
        if (error != EADDRNOTAVAIL && error != EAFNOSUPPORT) {
            VLFileLog(VLLogLevelDebug, VLLogContextNet, "Could not bind [::1]:%d: %d", static_cast<int>(port), error);
            l.close();
            return l;
        }
        l.ipv6->invalidate();
        l.ipv6.reset();
    }
    for (const auto& s : {l.ipv4, l.ipv6}) {
        if (s) pf::RunLoop::current().addSource(s->createRunLoopSource(), pf::RunLoop::kCommonModes);
    }
    return l;
}

void VLLoopbackListeners::close() {
    for (auto* s : {&ipv4, &ipv6}) {
        if (*s) (*s)->invalidate();
        s->reset();
    }
}
