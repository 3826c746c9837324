#pragma once

#include <openssl/types.h>

#include "relay/core/crypto/ISymmetricCipher.h"

namespace Kesp {

/// AES-256-CBC message cipher with PKCS#7 padding: every message is enciphered
/// on its own from the same key and IV, so equal messages give equal output.
class AESCipher : public ISymmetricCipher {
public:
    AESCipher() = default;
    ~AESCipher() override;
    AESCipher(const AESCipher&) = delete;
    AESCipher& operator=(const AESCipher&) = delete;

    /// Key and IV by EVP_BytesToKey(SHA-1, 5 rounds) over the key material and
    /// an optional 8-byte salt. May be called again.
    bool init(const uint8_t* key, int keyLength, const uint8_t* salt, int saltLength) override;
    /// Output size: input length + 16 (the padding always adds 1 to 16 bytes).
    int encrypt(const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) override;
    /// Output size: input length. 0 on a bad padding or a length not a multiple of 16.
    int decrypt(const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) override;

private:
    void release();

    EVP_CIPHER_CTX* encryptContext_ = nullptr;
    EVP_CIPHER_CTX* decryptContext_ = nullptr;
    unsigned char key_[32] = {};
    unsigned char iv_[16] = {};
};

}  // namespace Kesp
