#include "relay/core/crypto/AESStreamCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "relay/core/crypto/AESKeyDerivation.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {
constexpr const char* kAESStreamCipherTag = "AESStreamCipher-OpenSSL";
constexpr int kAESStreamCipherBlock = 16;
}  // namespace

AESStreamCipher::AESStreamCipher() : encryptContext_(EVP_CIPHER_CTX_new()), decryptContext_(EVP_CIPHER_CTX_new()) {}

AESStreamCipher::~AESStreamCipher() {
    EVP_CIPHER_CTX_free(encryptContext_);
    EVP_CIPHER_CTX_free(decryptContext_);
}

bool AESStreamCipher::init(const uint8_t* key, int keyLength, const uint8_t* salt, int saltLength) {
    KESP_ASSERT(key != nullptr && keyLength > 0);
    ready_ = false;
    unsigned char aesKey[32];
    unsigned char iv[16];
    const int derived = AESKeyDerivation::derive(key, keyLength, salt, saltLength, aesKey, iv);
    if (derived != 32) {
        Logger::Critical(kAESStreamCipherTag, "Key size is %d bits - should be 256 bits", derived * 8);
        return false;
    }
    const bool ok = encryptContext_ && decryptContext_ &&
                    EVP_EncryptInit_ex(encryptContext_, EVP_aes_256_cbc(), nullptr, aesKey, iv) == 1 &&
                    EVP_DecryptInit_ex(decryptContext_, EVP_aes_256_cbc(), nullptr, aesKey, iv) == 1 &&
                    EVP_CIPHER_CTX_set_padding(encryptContext_, 0) == 1 &&
                    EVP_CIPHER_CTX_set_padding(decryptContext_, 0) == 1;
    OPENSSL_cleanse(aesKey, sizeof aesKey);
    OPENSSL_cleanse(iv, sizeof iv);
    encryptHeld_ = decryptHeld_ = 0;
    ready_ = ok;
    return ok;
}

int AESStreamCipher::encrypt(const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) {
    KESP_ASSERT(outputLength != nullptr);
    if (!input) return *outputLength = inputLength + kAESStreamCipherBlock - 1;
    KESP_ASSERT(inputLength > 0 && output != nullptr && *outputLength >= inputLength + kAESStreamCipherBlock - 1);
    int produced = 0;
    if (!ready_ || EVP_EncryptUpdate(encryptContext_, output, &produced, input, inputLength) != 1) {
        Logger::Critical(kAESStreamCipherTag, "ERROR in EVP_EncryptUpdate");
        return 0;
    }
    encryptHeld_ = (encryptHeld_ + inputLength) % kAESStreamCipherBlock;
    return *outputLength = produced;
}

int AESStreamCipher::decrypt(const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) {
    KESP_ASSERT(outputLength != nullptr);
    if (!input) return *outputLength = inputLength;
    KESP_ASSERT(inputLength > 0 && output != nullptr && *outputLength >= inputLength);
    // Bytes held back from an earlier call can make this output longer than the input.
    const int coming = (decryptHeld_ + inputLength) / kAESStreamCipherBlock * kAESStreamCipherBlock;
    if (coming > *outputLength) {
        Logger::Critical(kAESStreamCipherTag, "ERROR in EVP_DecryptUpdate");
        return 0;
    }
    int produced = 0;
    if (!ready_ || EVP_DecryptUpdate(decryptContext_, output, &produced, input, inputLength) != 1) {
        Logger::Critical(kAESStreamCipherTag, "ERROR in EVP_DecryptUpdate");
        return 0;
    }
    decryptHeld_ = (decryptHeld_ + inputLength) % kAESStreamCipherBlock;
    return *outputLength = produced;
}

}  // namespace Kesp
