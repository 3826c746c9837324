#pragma once

#include "relay/core/crypto/IAsymmetricCipher.h"

namespace Kesp {

/// RSA-OAEP with SHA-1 (RFC 8017).
class RSACipher : public IAsymmetricCipher {
public:
    static constexpr int kDone = 0;
    static constexpr int kSizeQuery = 1;     // the length now holds the modulus size
    static constexpr int kInputTooLong = 2;  // input length >= modulus size - 41
    static constexpr int kEncryptFailed = 4;
    static constexpr int kDecryptFailed = 5;

    int encrypt(const IKey& key, const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) override;
    int decrypt(const IKey& key, const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) override;
};

}  // namespace Kesp
