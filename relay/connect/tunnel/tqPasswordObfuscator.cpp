#include "relay/connect/tunnel/tqPasswordObfuscator.h"

#include "relay/core/buffer/tqByteBuffer.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/crypto/AESCipher.h"
#include "relay/core/crypto/HashFunctions.h"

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
    int size = 0;
    (void)cipher.encrypt(nullptr, inputLength, nullptr, &size);
    if (output == nullptr) {
        length = static_cast<uint32_t>(size);
        return kSizeAnswered;
    }
    if (inputLength <= 0 || length < static_cast<uint32_t>(size)) return kFailed;
    int produced = static_cast<int>(length);
    if (cipher.encrypt(reinterpret_cast<const uint8_t*>(password.data()), inputLength, output, &produced) == 0) {
        return kFailed;
    }
    return static_cast<uint32_t>(produced) == length ? kDone : kFailed;
}

}  // namespace Kesp
