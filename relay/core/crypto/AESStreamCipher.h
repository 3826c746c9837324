#pragma once

#include <openssl/types.h>

#include "relay/core/crypto/ISymmetricCipher.h"

namespace Kesp {

/// AES-256-CBC without padding as one continuous chain per direction: each call
/// returns the whole 16-byte blocks available, and bytes beyond the last whole
/// block come out with the next call.
class AESStreamCipher : public ISymmetricCipher {
public:
    AESStreamCipher();
    ~AESStreamCipher() override;
    AESStreamCipher(const AESStreamCipher&) = delete;
    AESStreamCipher& operator=(const AESStreamCipher&) = delete;

    bool init(const uint8_t* key, int keyLength, const uint8_t* salt, int saltLength) override;
    /// Output size: input length + 15.
    int encrypt(const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) override;
    /// Output size: input length. A call whose held-back bytes would make the
    /// output longer than the buffer fails (0) and consumes nothing.
    int decrypt(const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) override;

private:
    EVP_CIPHER_CTX* encryptContext_;
    EVP_CIPHER_CTX* decryptContext_;
    int encryptHeld_ = 0;  // bytes inside the chain waiting for a whole block
    int decryptHeld_ = 0;
    bool ready_ = false;
};

}  // namespace Kesp
