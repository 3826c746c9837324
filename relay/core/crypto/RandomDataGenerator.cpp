/*
 * Fills buffers from libcrypto's random generator and builds 32-bit values from such a block,
 * passing a generator failure on to the caller.
 */
#include "relay/core/crypto/RandomDataGenerator.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {

int RandomDataGenerator::randomBytes(uint8_t* output, int length) {
    KESP_ASSERT(output != nullptr || length == 0);
    if (length < 0) return 1;
    if (length == 0) return 0;
    return RAND_bytes(output, length) == 1 ? 0 : 1;
}

std::optional<uint32_t> RandomDataGenerator::random32BitsNumber() {
    uint8_t b[256];
    if (randomBytes(b, sizeof b) != 0) {
        // A fixed fallback value would make whatever it seeds predictable.
        Logger::Warning("RNG", "Failed to get randome stuff");
        return std::nullopt;
    }
    const unsigned i = b[128];
    // One random byte picks where four bytes are read, lowest first, wrapping at the end: i = 254
    // uses bytes 254, 255, 0 and 1.
    const uint32_t value = b[i] | static_cast<uint32_t>(b[(i + 1) % 256]) << 8 |
                           static_cast<uint32_t>(b[(i + 2) % 256]) << 16 |
                           static_cast<uint32_t>(b[(i + 3) % 256]) << 24;
    // Unlike a plain memset, this wipe is not dropped as a dead store.
    OPENSSL_cleanse(b, sizeof b);
    return value;
}

}  // namespace Kesp
