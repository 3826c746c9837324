#include "relay/core/crypto/AESCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "relay/core/crypto/AESKeyDerivation.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {
constexpr const char* kAESCipherTag = "AESCipher-OpenSSL";
constexpr int kBlock = 16;
}  // namespace

AESCipher::~AESCipher() {
    release();
    OPENSSL_cleanse(key_, sizeof key_);
    OPENSSL_cleanse(iv_, sizeof iv_);
}

void AESCipher::release() {
    EVP_CIPHER_CTX_free(encryptContext_);
    EVP_CIPHER_CTX_free(decryptContext_);
    encryptContext_ = decryptContext_ = nullptr;
}

bool AESCipher::init(const uint8_t* key, int keyLength, const uint8_t* salt, int saltLength) {
    KESP_ASSERT(key != nullptr && keyLength > 0);
    release();
    const int derived = AESKeyDerivation::derive(key, keyLength, salt, saltLength, key_, iv_);
    if (derived != 32) {
        Logger::Critical(kAESCipherTag, "Key size is %d bits - should be 256 bits", derived * 8);
        return false;
    }
    encryptContext_ = EVP_CIPHER_CTX_new();
    decryptContext_ = EVP_CIPHER_CTX_new();
    if (!encryptContext_ || !decryptContext_ ||
        EVP_EncryptInit_ex(encryptContext_, EVP_aes_256_cbc(), nullptr, key_, iv_) != 1 ||
        EVP_DecryptInit_ex(decryptContext_, EVP_aes_256_cbc(), nullptr, key_, iv_) != 1) {
        release();
        return false;
    }
    return true;
}

int AESCipher::encrypt(const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) {
    KESP_ASSERT(outputLength != nullptr);
    if (!input) return *outputLength = inputLength + kBlock;
    KESP_ASSERT(inputLength > 0 && output != nullptr && *outputLength >= inputLength + kBlock);
    if (!encryptContext_ || EVP_EncryptInit_ex(encryptContext_, nullptr, nullptr, key_, iv_) != 1) {
        Logger::Critical(kAESCipherTag, "ERROR in EVP_EncryptInit_ex");
        return 0;
    }
    int produced = 0;
    if (EVP_EncryptUpdate(encryptContext_, output, &produced, input, inputLength) != 1) {
        Logger::Critical(kAESCipherTag, "ERROR in EVP_EncryptUpdate");
        return 0;
    }
    int last = 0;
    if (EVP_EncryptFinal_ex(encryptContext_, output + produced, &last) != 1) {
        Logger::Critical(kAESCipherTag, "ERROR in EVP_EncryptFinal_ex");
        return 0;
    }
    return *outputLength = produced + last;
}

int AESCipher::decrypt(const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) {
    KESP_ASSERT(outputLength != nullptr);
    if (!input) return *outputLength = inputLength;
    KESP_ASSERT(inputLength > 0 && output != nullptr && *outputLength >= inputLength);
    if (!decryptContext_ || EVP_DecryptInit_ex(decryptContext_, nullptr, nullptr, key_, iv_) != 1) {
        Logger::Critical(kAESCipherTag, "ERROR in EVP_DecryptInit_ex");
        return 0;
    }
    if (inputLength % kBlock != 0) {
        Logger::Critical(kAESCipherTag, "ERROR in EVP_DecryptFinal_ex");
        return 0;
    }
    int produced = 0;
    if (EVP_DecryptUpdate(decryptContext_, output, &produced, input, inputLength) != 1) {
        Logger::Critical(kAESCipherTag, "ERROR in EVP_DecryptUpdate");
        return 0;
    }
    int last = 0;
    if (EVP_DecryptFinal_ex(decryptContext_, output + produced, &last) != 1) {
        Logger::Critical(kAESCipherTag, "ERROR in EVP_DecryptFinal_ex");
        return 0;
    }
    return *outputLength = produced + last;
}

}  // namespace Kesp
