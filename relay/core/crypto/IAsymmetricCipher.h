#pragma once

#include <cstdint>

namespace Kesp {

class IKey;

/// A public-key cipher; results are the implementation's status codes.
class IAsymmetricCipher {
public:
    virtual ~IAsymmetricCipher() = default;
    virtual int encrypt(const IKey& key, const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) = 0;
    virtual int decrypt(const IKey& key, const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) = 0;
};

}  // namespace Kesp
