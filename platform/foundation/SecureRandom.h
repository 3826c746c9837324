#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/foundation/Value.h"

namespace pf {

/// Cryptographically secure random bytes (OpenSSL's generator).
class SecureRandom {
public:
    /// False when the generator could not give them.
    [[nodiscard]] static bool fill(void* bytes, std::size_t size);
    static std::optional<Data> bytes(std::size_t size);
    /// A uniform value below `upperBound` (0 for a bound of 0), without modulo bias.
    static std::optional<std::uint32_t> uniform(std::uint32_t upperBound);
};

}  // namespace pf
