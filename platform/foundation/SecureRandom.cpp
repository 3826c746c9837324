/*
 * Draws bytes from OpenSSL's generator and passes its failure up as false or an empty optional.
 */
#include "platform/foundation/SecureRandom.h"
#include "platform/foundation/detail/OpenSSLLifetime.h"

#include <openssl/rand.h>

#include <climits>

namespace pf {

bool SecureRandom::fill(void* bytes, std::size_t size) {
    auto* p = static_cast<unsigned char*>(bytes);
    while (size > 0) {
        // RAND_bytes takes an int count, so larger sizes go in several calls.
        int chunk = size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
        if (RAND_bytes(p, chunk) != 1) return false;
        p += chunk;
        size -= static_cast<std::size_t>(chunk);
    }
    return true;
}

std::optional<Data> SecureRandom::bytes(std::size_t size) {
    Data out(size);
    if (!fill(out.data(), size)) return std::nullopt;
    return out;
}

std::optional<std::uint32_t> SecureRandom::uniform(std::uint32_t upperBound) {
    if (upperBound < 2) return 0u;
    // Values below 2^32 mod bound would make the low results likelier.
    std::uint32_t threshold = static_cast<std::uint32_t>(-upperBound) % upperBound;
    while (true) {
        std::uint32_t value;
        if (!fill(&value, sizeof value)) return std::nullopt;
        // For a bound of 10 the threshold is 6: values 0 to 5 are drawn again, and the remaining
        // 4294967290 divide evenly by 10.
        if (value >= threshold) return value % upperBound;
    }
}

}  // namespace pf
