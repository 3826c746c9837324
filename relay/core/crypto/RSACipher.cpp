/*
 * Encrypts and decrypts a single RSA block with OAEP padding through libcrypto's EVP interface.
 * Both directions check the key, answer a null output with the size to allocate, then run one
 * operation on a context from prepare and free it whether or not it worked. A caller therefore
 * normally calls twice, first for the size and then with a buffer of at least that size.
 */
#include "relay/core/crypto/RSACipher.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include "relay/core/crypto/RSAKey.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {

constexpr const char* kRSACipherTag = "RSACipher";
// OAEP with SHA-1 carries at most modulus - 42 bytes.
constexpr int kOaepOverhead = 41;

// Returns a context the caller must free, or null. The init call has to come first, since the
// padding and digest settings apply to the operation it selects, and the chain stops at the first
// step that fails. Encryption and decryption must use the same two digests, so both are set here.
EVP_PKEY_CTX* prepare(EVP_PKEY* key, bool encrypting) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    if (!ctx) return nullptr;
    const bool ok = (encrypting ? EVP_PKEY_encrypt_init(ctx) : EVP_PKEY_decrypt_init(ctx)) == 1 &&
                    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING) == 1 &&
                    EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha1()) == 1 &&
                    EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha1()) == 1;
    if (!ok) {
        EVP_PKEY_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

const RSAKey& validKey(const IKey& key) {
    const auto* rsa = dynamic_cast<const RSAKey*>(&key);
    KESP_ASSERT(rsa != nullptr && rsa->isValid());
    return *rsa;
}

}  // namespace

int RSACipher::encrypt(const IKey& key, const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) {
    const RSAKey& rsa = validKey(key);
    KESP_ASSERT(outputLength != nullptr);
    const int modulus = rsa.modulusSize();
    if (!output) {
        *outputLength = modulus;
        return kSizeQuery;
    }
    KESP_ASSERT((input != nullptr || inputLength == 0) && inputLength >= 0);
    // With a 256-byte modulus the bound is 256 - 41 = 215: 214 bytes pass, 215 are refused before
    // libcrypto is involved.
    if (inputLength >= modulus - kOaepOverhead) return kInputTooLong;
    KESP_ASSERT(*outputLength >= modulus);
    EVP_PKEY_CTX* ctx = prepare(rsa.RSAStruct(), true);
    size_t produced = static_cast<size_t>(*outputLength);
    // Empty input may come with a null pointer, so libcrypto is handed a real address with length
    // 0.
    static const uint8_t kEmpty = 0;
    const bool ok = ctx && EVP_PKEY_encrypt(ctx, output, &produced, input ? input : &kEmpty, inputLength) == 1;
    EVP_PKEY_CTX_free(ctx);
    if (!ok) {
        Logger::Critical(kRSACipherTag, "encrypt - Error when encrypting buffer (%lu)", ERR_get_error());
        ERR_clear_error();
        return kEncryptFailed;
    }
    *outputLength = static_cast<int>(produced);
    return kDone;
}

int RSACipher::decrypt(const IKey& key, const uint8_t* input, int inputLength, uint8_t* output, int* outputLength) {
    const RSAKey& rsa = validKey(key);
    KESP_ASSERT(outputLength != nullptr);
    const int modulus = rsa.modulusSize();
    if (!output) {
        *outputLength = modulus;
        return kSizeQuery;
    }
    // The buffer must hold a whole modulus although the plaintext is shorter; on success the
    // length drops to the plaintext's.
    KESP_ASSERT(input != nullptr && inputLength > 0 && *outputLength >= modulus);
    EVP_PKEY_CTX* ctx = prepare(rsa.RSAStruct(), false);
    size_t produced = static_cast<size_t>(*outputLength);
    const bool ok = ctx && EVP_PKEY_decrypt(ctx, output, &produced, input, inputLength) == 1;
    EVP_PKEY_CTX_free(ctx);
    if (!ok) {
        Logger::Critical(kRSACipherTag, "decrypt - Error when decrypting buffer (%lu)", ERR_get_error());
        ERR_clear_error();
        return kDecryptFailed;
    }
    *outputLength = static_cast<int>(produced);
    return kDone;
}

}  // namespace Kesp
