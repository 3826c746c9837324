#pragma once

#include <openssl/types.h>

#include "relay/core/crypto/IKey.h"

namespace Kesp {

class tqByteBuffer;

/// An RSA key, or none ("invalid"). Private keys travel as DER PKCS#1
/// RSAPrivateKey, public keys as DER SubjectPublicKeyInfo. Copies share one
/// reference-counted libcrypto key.
class RSAKey : public IKey {
public:
    RSAKey() = default;
    RSAKey(const RSAKey& other);
    RSAKey& operator=(const RSAKey& other);
    RSAKey& operator=(const IKey&) { return *this; }
    ~RSAKey() override;

    bool isValid() const { return key_ != nullptr; }
    /// True when the key holds the private exponent and both CRT exponents.
    bool isPrivate() const override;
    int readFromBuffer(const uint8_t* der, int length, bool isPrivate) override;
    int serialize(uint8_t* output, int* length) const override;
    bool toByteBuffer(tqByteBuffer& buffer) const;
    bool fromByteBuffer(const tqByteBuffer& buffer, bool isPrivate);

    /// Takes ownership of `key`, freeing the key held before.
    void setRSAStruct(EVP_PKEY* key);
    EVP_PKEY* RSAStruct() const { return key_; }
    /// The modulus size in bytes (0 for an invalid key).
    int modulusSize() const;

private:
    EVP_PKEY* key_ = nullptr;
};

}  // namespace Kesp
