#pragma once

#include <cstdint>

namespace Kesp {

/// A symmetric cipher keyed from key material (and an optional salt).
class ISymmetricCipher {
public:
    virtual ~ISymmetricCipher() = default;
    virtual bool init(const uint8_t* key, int keyLength, const uint8_t* salt, int saltLength) = 0;
    /// Produced length, 0 on failure. With no input, stores and returns the output size needed.
    virtual int encrypt(const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) = 0;
    virtual int decrypt(const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) = 0;
};

}  // namespace Kesp
