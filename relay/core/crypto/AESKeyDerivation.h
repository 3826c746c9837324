#pragma once

#include <cstdint>

namespace Kesp {

/// Key and IV of both AES classes: EVP_BytesToKey for AES-256-CBC with SHA-1 and
/// 5 rounds over the key material and, when given, exactly 8 salt bytes.
class AESKeyDerivation {
public:
    static constexpr int kRounds = 5;
    static constexpr int kSaltBytes = 8;

    /// The number of key bytes derived (32 when it worked).
    static int derive(const uint8_t* key, int keyLength, const uint8_t* salt, int saltLength, uint8_t* aesKey,
                      uint8_t* iv);
};

}  // namespace Kesp
