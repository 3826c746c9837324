#pragma once

#include <cstdint>

namespace Kesp {

/// The first 96 bits of the network's NAT64 prefix.
struct NAT64Prefix {
    uint8_t prefix[12] = {0};
    bool present = false;
};

}  // namespace Kesp
