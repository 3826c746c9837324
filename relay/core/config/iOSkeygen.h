#pragma once

#include "relay/core/buffer/tqDynaByteBuffer.h"

namespace Kesp {

/// The client's own RSA-2048 key pair, made at construction: the public key as
/// DER SubjectPublicKeyInfo, the private key as DER PKCS#1 RSAPrivateKey. This
/// system has no keychain, so the pair is generated in memory and not stored.
class iOSkeygen {
public:
    static constexpr int kKeyBits = 2048;

    iOSkeygen();
    iOSkeygen(const iOSkeygen&) = delete;
    iOSkeygen& operator=(const iOSkeygen&) = delete;
    ~iOSkeygen();

    /// Copies of the DER bytes; empty when the generation failed.
    tqDynaByteBuffer getPublicKey() const { return publicKey_; }
    tqDynaByteBuffer getPrivateKey() const { return privateKey_; }
    int getPublicKeySize() const { return publicKeySize_; }
    int getPrivateKeySize() const { return privateKeySize_; }

private:
    void generateKeys();

    tqDynaByteBuffer publicKey_;
    tqDynaByteBuffer privateKey_;
    int publicKeySize_ = 0;
    int privateKeySize_ = 0;
};

}  // namespace Kesp
