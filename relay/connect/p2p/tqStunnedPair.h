#pragma once

#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"

#include <cstdint>
#include <vector>

namespace Kesp {

/// One candidate: a local address and port with the public address and port
/// a STUN server saw for them. A remote candidate from the peer's offer has
/// only the public half (where to send).
struct tqStunnedPair {
    HostAddress localAddress;
    HostAddress publicAddress;
    int32_t localPort = 0;
    int32_t publicPort = 0;
};

using listOfStunnedPairs = std::vector<tqStunnedPair>;

}  // namespace Kesp
