#pragma once

#include <cstddef>
#include <cstdint>

namespace Kesp::tqMuxerChecksum {

/// XOR of the bytes (0 for none); folds machine words where it can, the
/// result is that of the byte-wise XOR.
uint8_t xorify(const uint8_t* data, size_t length);

}  // namespace Kesp::tqMuxerChecksum
