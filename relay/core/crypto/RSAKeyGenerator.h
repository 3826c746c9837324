#pragma once

#include "relay/core/crypto/IKeyGenerator.h"

namespace Kesp {

/// RSA key pairs with public exponent 65537.
class RSAKeyGenerator : public IKeyGenerator {
public:
    /// Stores independent copies of the public half and of the private key.
    int generateKeys(int bits, IKey& publicKey, IKey& privateKey) override;
};

}  // namespace Kesp
