#pragma once

#include <optional>

#include "platform/foundation/Value.h"

namespace pf {

/// AES with a 256-bit key in CBC mode with PKCS #7 padding (OpenSSL).
/// No integrity: callers that need it add a MAC.
class AES256CBC {
public:
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kBlockSize = 16;

    /// None for a key that is not 32 bytes or an IV that is not 16.
    static std::optional<Data> encrypt(const Data& key, const Data& iv, const Data& plaintext);
    /// None also for input that is not whole blocks or whose padding is wrong
    /// (as with a wrong key), never a garbled result.
    static std::optional<Data> decrypt(const Data& key, const Data& iv, const Data& ciphertext);
};

}  // namespace pf
