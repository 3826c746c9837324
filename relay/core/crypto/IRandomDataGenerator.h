#pragma once

#include <cstdint>

namespace Kesp {

/// A source of random bytes.
class IRandomDataGenerator {
public:
    virtual ~IRandomDataGenerator() = default;
    virtual int initialize() = 0;
    /// 0 when the output was filled, 1 otherwise.
    virtual int randomBytes(uint8_t* output, int length) = 0;
};

}  // namespace Kesp
