/*
 * Loads an RSA private key from a PEM file and signs ready-made digests with it through OpenSSL.
 * fromPEMFile hands the key handle to the new object, which owns it until its destructor frees it.
 * The other methods read that handle; those that check or sign make their own context per call and
 * free it before returning.
 */
#include "platform/foundation/RSAPrivateKey.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>

#include "platform/foundation/detail/EvpDigest.h"

namespace pf {

namespace {

EVP_PKEY* pkey(void* p) {
    return static_cast<EVP_PKEY*>(p);
}

}  // namespace

std::unique_ptr<RSAPrivateKey> RSAPrivateKey::fromPEMFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    // No passphrase callback: an encrypted key is not readable here.
    EVP_PKEY* key = PEM_read_PrivateKey(
        file, nullptr, [](char*, int, int, void*) { return 0; }, nullptr);
    std::fclose(file);
    if (!key) return nullptr;
    // The PEM reader accepts other key types too, such as EC, so a wrong one is freed here, before
    // any object owns it.
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return std::unique_ptr<RSAPrivateKey>(new RSAPrivateKey(key));
}

RSAPrivateKey::~RSAPrivateKey() {
    EVP_PKEY_free(pkey(key_));
}

bool RSAPrivateKey::isValid() const {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(pkey(key_), nullptr);
    if (!ctx) return false;
    const bool ok = EVP_PKEY_private_check(ctx) == 1 && EVP_PKEY_pairwise_check(ctx) == 1;
    EVP_PKEY_CTX_free(ctx);
    return ok;
}

std::size_t RSAPrivateKey::size() const {
    return static_cast<std::size_t>(EVP_PKEY_get_size(pkey(key_)));
}

std::optional<Data> RSAPrivateKey::signDigest(DigestAlgorithm algorithm, const Data& digest) const {
    if (digest.size() != Digest::length(algorithm)) return std::nullopt;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(pkey(key_), nullptr);
    if (!ctx) return std::nullopt;
    std::optional<Data> out;
    std::size_t length = 0;
    // Naming the digest makes OpenSSL put the DigestInfo before it. The first sign call only
    // reports the buffer size, 256 bytes for a 2048-bit key.
    if (EVP_PKEY_sign_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
        EVP_PKEY_CTX_set_signature_md(ctx, detail::evpDigest(algorithm)) == 1 &&
        EVP_PKEY_sign(ctx, nullptr, &length, digest.data(), digest.size()) == 1) {
        Data signature(length);
        if (EVP_PKEY_sign(ctx, signature.data(), &length, digest.data(), digest.size()) == 1) {
            signature.resize(length);
            out = std::move(signature);
        }
    }
    EVP_PKEY_CTX_free(ctx);
    return out;
}

}  // namespace pf
