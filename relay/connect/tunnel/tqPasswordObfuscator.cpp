#include "relay/connect/tunnel/tqPasswordObfuscator.h"

#include "relay/core/buffer/tqByteBuffer.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/crypto/AESCipher.h"
#include "relay/core/crypto/HashFunctions.h"

#include <cstring>
#include <vector>

namespace Kesp {

int tqPasswordObfuscator::ObfuscatePassword(const std::string& userName, const std::string& password, uint8_t* output,
                                            uint32_t& length) {
    uint8_t digest[16];
    uint32_t digestLength = sizeof digest;
    MD5(reinterpret_cast<const uint8_t*>(userName.data()), userName.size(), digest, &digestLength);
    if (digestLength == 0) return kFailed;
    const tqByteBuffer& key = OEMConfiguration::getPasswordObfuscationKey();
    if (key.size() != static_cast<int>(OEMConfiguration::kObfuscationKeyLength)) return kFailed;
    AESCipher cipher;
    if (!cipher.init(key.getPointer(), key.size(), digest, 8)) return kFailed;
    const int inputLength = static_cast<int>(password.size());
    // PKCS#7 always adds 1 to 16 bytes: the exact size, not the cipher's room estimate.
    const uint32_t size = static_cast<uint32_t>((inputLength / 16 + 1) * 16);
    if (output == nullptr) {
        length = size;
        return kSizeAnswered;
    }
    if (inputLength <= 0 || length != size) return kFailed;
    std::vector<uint8_t> out(size + 16);
    int produced = static_cast<int>(out.size());
    if (cipher.encrypt(reinterpret_cast<const uint8_t*>(password.data()), inputLength, out.data(), &produced) == 0 ||
        static_cast<uint32_t>(produced) != length) {
        return kFailed;
    }
    std::memcpy(output, out.data(), size);
    return kDone;
}

}  // namespace Kesp
