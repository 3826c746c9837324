/*
 * Derives keys from passwords and enciphers or deciphers blocks with them. The two key functions
 * differ only in the salt they pass to generateKey, and the two block functions only in the
 * direction they pass to runBlock. tqUcOpenPrivateKey builds on the decipher path and adds a test
 * that the result really is a private key.
 */
#include "relay/core/usercred/UserCipher.h"

#include <cstring>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/crypto/AESCipher.h"
#include "relay/core/crypto/HashFunctions.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {

constexpr const char* kUserCipherTag = "UCutils";
// PKCS#7 padding adds 1 to 16 bytes, so 32 bytes of input become 48 and the output needs at most
// one extra block.
constexpr int kBlockSlack = 16;

bool generateKey(const char* password, const tqByteBuffer& salt, tqByteBuffer& key) {
    // The length is counted in bytes, so an accented letter in UTF-8 takes two. A null password
    // counts as length 0 and is refused.
    const size_t n = password ? strlen(password) : 0;
    if (n < static_cast<size_t>(kMinPasswordLength) || n > static_cast<size_t>(kMaxPasswordLength)) {
        Logger::Warning(kUserCipherTag, "passphrase has a weird size\n");
        return false;
    }
    if (salt.size() <= 0 || !salt.getPointer() || !key.setSize(kUserKeyLength)) {
        Logger::Warning(kUserCipherTag, "pkcs failed\n");
        return false;
    }
    if (!pkcs5(password, static_cast<int>(n), salt.getPointer(), salt.size(), kUserKeyIterations, kUserKeyLength,
               key.getPointer())) {
        Logger::Warning(kUserCipherTag, "pkcs failed\n");
        return false;
    }
    return true;
}

bool runBlock(const tqByteBuffer& input, tqByteBuffer& out, const tqByteBuffer* key, bool encrypting) {
    // Only a null key selects the default. A key that is given but has the wrong size is refused
    // below and not replaced.
    const tqByteBuffer& k = key ? *key : OEMConfiguration::getDefaultCKey();
    if (k.size() != kUserKeyLength || !k.getPointer()) {
        Logger::Warning(kUserCipherTag, "wrong key cipher size\n");
        return false;
    }
    if (input.size() <= 0 || !input.getPointer()) {
        // An empty block (an empty field from a server, say) is nothing to decipher.
        Logger::Warning(kUserCipherTag, "cipher failed\n");
        return false;
    }
    AESCipher cipher;
    if (!cipher.init(k.getPointer(), kUserKeyLength, nullptr, 0)) {
        Logger::Warning(kUserCipherTag, "Cannot init cipher\n");
        return false;
    }
    // The output may be the input's own buffer: work from a copy then, one
    // that is wiped when it goes (it may hold a clear private key).
    tqDynaByteBuffer copy;
    copy.setSecret(true);
    const tqByteBuffer* source = &input;
    if (&input == &out) {
        if (!copy.assign(input.getPointer(), input.size())) return false;
        source = &copy;
    }
    const int inputLength = source->size();
    if (!out.setCapacity(inputLength + kBlockSlack)) {
        Logger::Warning(kUserCipherTag, "cipher failed\n");
        return false;
    }
    // Holds the room in the output buffer, which may exceed what was asked for. The number of
    // bytes produced comes from the return value.
    int outputLength = out.capacity();
    const int produced = encrypting
                             ? cipher.encrypt(source->getPointer(), inputLength, out.getPointer(), &outputLength)
                             : cipher.decrypt(source->getPointer(), inputLength, out.getPointer(), &outputLength);
    // Zero bytes is a failure too: empty plaintext is refused on the way in, so a block made here
    // does not decipher to nothing. By this point out may already have been changed.
    if (produced <= 0 || !out.setSize(produced)) {
        Logger::Warning(kUserCipherTag, "cipher failed\n");
        return false;
    }
    return true;
}

}  // namespace

// The salt is what separates this key from the cipher key: with different salts, one password
// gives two different keys.
bool tqUCGenerateAKey(const char* password, tqByteBuffer& key) {
    return generateKey(password, OEMConfiguration::getSaltA(), key);
}

bool tqUCGenerateCKey(const char* password, tqByteBuffer& key) {
    return generateKey(password, OEMConfiguration::getSaltC(), key);
}

bool tqUcBlockCipher(const tqByteBuffer& plaintext, tqByteBuffer& out, const tqByteBuffer* key) {
    return runBlock(plaintext, out, key, true);
}

bool tqUcBlockDecipher(const tqByteBuffer& block, tqByteBuffer& out, const tqByteBuffer* key) {
    return runBlock(block, out, key, false);
}

bool tqUcOpenPrivateKey(const tqByteBuffer& block, tqDynaByteBuffer& clear, const tqByteBuffer* key, RSAKey& into,
                        bool* deciphered) {
    const bool padded = tqUcBlockDecipher(block, clear, key);
    // Set before the key is parsed, so a caller can tell failed padding (false) from padding that
    // held over something that is not a private key (true, with a false result).
    if (deciphered) *deciphered = padded;
    if (padded && into.fromByteBuffer(clear, true)) return true;
    // Runs on both failure paths, since even a failed decipher may have left bytes behind. After
    // success the clear key stays in the buffer, and wiping it is up to the caller.
    clear.wipe();
    return false;
}

}  // namespace Kesp
