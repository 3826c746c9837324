#pragma once

#include <optional>

#include "relay/core/crypto/IRandomDataGenerator.h"

namespace Kesp {

/// Random data from libcrypto's cryptographically strong generator.
class RandomDataGenerator : public IRandomDataGenerator {
public:
    int initialize() override { return 0; }
    int randomBytes(uint8_t* output, int length) override;
    /// A random 32-bit value drawn from a 256-byte block; none when the generator failed.
    std::optional<uint32_t> random32BitsNumber();
};

}  // namespace Kesp
