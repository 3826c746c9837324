#include "relay/core/config/iOSkeygen.h"

#include <openssl/crypto.h>

#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/RSAKeyGenerator.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {

iOSkeygen::iOSkeygen() {
    generateKeys();
}

iOSkeygen::~iOSkeygen() {
    if (privateKey_.getPointer()) OPENSSL_cleanse(privateKey_.getPointer(), privateKey_.capacity());
}

void iOSkeygen::generateKeys() {
    RSAKey publicKey;
    RSAKey privateKey;
    RSAKeyGenerator generator;
    const bool generated = generator.generateKeys(kKeyBits, publicKey, privateKey) == 0;
    if (!generated || !publicKey.toByteBuffer(publicKey_) || !privateKey.toByteBuffer(privateKey_)) {
        // The user of the pair reads both keys back and treats a bad one as a failed generation.
        Logger::Warning("iOSkeygen", "Could not extract the key");
        (void)publicKey_.setSize(0);
        (void)privateKey_.setSize(0);
    }
    publicKeySize_ = publicKey_.size();
    privateKeySize_ = privateKey_.size();
}

}  // namespace Kesp
