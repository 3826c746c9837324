#pragma once

#include <cstdint>
#include <vector>

namespace Kesp {

/// Opaque bytes of the identity store (identifier, certificate, key, serial number).
struct IMM_blob {
    std::vector<uint8_t> bytes;
};

}  // namespace Kesp
