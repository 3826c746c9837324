/*
 * Encryption and decryption share one routine, which checks the sizes, runs OpenSSL's EVP cipher
 * over the input in a single pass and returns either the complete result or nothing.
 */
#include "platform/foundation/AES256CBC.h"
#include "platform/foundation/detail/OpenSSLLifetime.h"

#include <openssl/evp.h>

#include <memory>

namespace pf {

namespace {

std::optional<Data> run(bool encrypting, const Data& key, const Data& iv, const Data& input) {
    if (key.size() != AES256CBC::kKeySize || iv.size() != AES256CBC::kBlockSize) return std::nullopt;
    // Padding adds 1 to 16 bytes, so even an empty plaintext encrypts to one block, and a
    // ciphertext of any other length is refused here.
    if (!encrypting && (input.empty() || input.size() % AES256CBC::kBlockSize)) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypting ? 1 : 0) != 1)
        return std::nullopt;
    // The spare block leaves room for padding: 5 bytes encrypt to 16, 16 to 32. The resize below
    // cuts the buffer to the bytes written.
    Data out(input.size() + AES256CBC::kBlockSize);
    int written = 0, final = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1)
        return std::nullopt;
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &final) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(written + final));
    return out;
}

}  // namespace

std::optional<Data> AES256CBC::encrypt(const Data& key, const Data& iv, const Data& plaintext) {
    return run(true, key, iv, plaintext);
}

std::optional<Data> AES256CBC::decrypt(const Data& key, const Data& iv, const Data& ciphertext) {
    return run(false, key, iv, ciphertext);
}

}  // namespace pf
