#pragma once

#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"

#include <cstdint>
#include <string>

namespace Kesp {

/// One address of one local interface.
struct NetworkInterfaceInfo {
    std::string name;
    uint8_t hardwareAddress[8] = {0};  // link-layer address in the first bytes, the rest 0
    uint32_t reserved = 0;
    HostAddress address;
    HostAddress otherAddress;  // not filled here
};

/// The same, with the interface kind (NetworkSettings kinds).
struct NetworkInterfaceExtendedInfo : NetworkInterfaceInfo {
    uint32_t kind = 4;
};

}  // namespace Kesp
