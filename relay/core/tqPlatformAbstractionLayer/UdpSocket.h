#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Socket.h"

namespace Kesp {

/// A datagram socket (bind, sendto, recvfrom of Socket).
class UdpSocket : public Socket {
public:
    explicit UdpSocket(int family) : Socket(family, SOCK_DGRAM) {}
};

}  // namespace Kesp
