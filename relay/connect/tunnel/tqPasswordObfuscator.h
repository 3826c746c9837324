#pragma once

#include <cstdint>
#include <string>

namespace Kesp {

/// Enciphers the password digest for the storage-device sign-in under the
/// configured obfuscation key, salted with the user name's MD5.
class tqPasswordObfuscator {
public:
    static constexpr int kDone = 0;
    static constexpr int kSizeAnswered = 2;
    static constexpr int kFailed = 3;

    /// Without output: the ciphertext size goes to `length`. With an output
    /// of that length: the ciphertext.
    static int ObfuscatePassword(const std::string& userName, const std::string& password, uint8_t* output,
                                 uint32_t& length);
};

}  // namespace Kesp
