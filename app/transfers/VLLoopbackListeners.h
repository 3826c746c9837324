#pragma once

// The listening pair both local servers open: one TCP socket on 127.0.0.1
// and one on ::1 at the same port, scheduled on the current run loop.

#include <cstdint>
#include <memory>

#include "platform/net/Socket.h"

struct VLLoopbackListeners {
    std::shared_ptr<pf::Socket> ipv4;
    std::shared_ptr<pf::Socket> ipv6;  // none on a machine without ::1

    /// Binds `port` (0: the system chooses, and `port` is set to its
    /// choice). Both none, nothing open, when the sockets cannot be made or bound.
    static VLLoopbackListeners open(std::uint16_t& port, const pf::Socket::AcceptCallback& onAccept);
    void close();
};
