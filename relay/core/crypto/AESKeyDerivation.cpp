#include "relay/core/crypto/AESKeyDerivation.h"

#include <openssl/evp.h>

namespace Kesp {

int AESKeyDerivation::derive(const uint8_t* key, int keyLength, const uint8_t* salt, int saltLength, uint8_t* aesKey,
                             uint8_t* iv) {
    // The scheme reads exactly 8 salt bytes; a shorter salt would be read past its end.
    if (salt && saltLength < kSaltBytes) return 0;
    return EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), salt, key, keyLength, kRounds, aesKey, iv);
}

}  // namespace Kesp
