#include "relay/connect/mux/tqMuxerChecksum.h"

#include <cstring>

namespace Kesp::tqMuxerChecksum {

uint8_t xorify(const uint8_t* data, size_t length) {
    uint64_t folded = 0;
    size_t i = 0;
    for (; i + sizeof(uint64_t) <= length; i += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, data + i, sizeof word);  // no alignment assumed
        folded ^= word;
    }
    folded ^= folded >> 32;
    folded ^= folded >> 16;
    folded ^= folded >> 8;
    auto result = static_cast<uint8_t>(folded);
    for (; i < length; ++i) result ^= data[i];
    return result;
}

}  // namespace Kesp::tqMuxerChecksum
