/*
 * Loads, stores and shares an RSA key held as one counted libcrypto reference. DER bytes pass
 * through decode into readFromBuffer, which hands the new key to setRSAStruct, the place where a
 * held key is replaced and the old reference released. Writing goes the other way through
 * serialize, whose form depends on whether isPrivate finds the private values. The byte buffer
 * methods are thin layers over these two.
 */
#include "relay/core/crypto/RSAKey.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstring>

#include "relay/core/buffer/tqByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {

constexpr const char* kRSAKeyTag = "CryptoToolbox-OpenSSL";

// Leaving value null makes libcrypto allocate the number. It may be a private exponent, so it is
// wiped as it is freed.
bool hasParameter(EVP_PKEY* key, const char* name) {
    BIGNUM* value = nullptr;
    const bool present = EVP_PKEY_get_bn_param(key, name, &value) == 1 && value != nullptr;
    BN_clear_free(value);
    return present;
}

EVP_PKEY* decode(const uint8_t* der, int length, bool isPrivate) {
    EVP_PKEY* key = nullptr;
    OSSL_DECODER_CTX* ctx =
        OSSL_DECODER_CTX_new_for_pkey(&key, "DER", isPrivate ? "type-specific" : "SubjectPublicKeyInfo", "RSA",
                                      isPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
    if (!ctx) return nullptr;
    // The decoder advances the pointer and lowers the count it is given, so it works on local
    // copies.
    const unsigned char* data = der;
    size_t remaining = static_cast<size_t>(length);
    const bool ok = OSSL_DECODER_from_data(ctx, &data, &remaining) == 1;
    OSSL_DECODER_CTX_free(ctx);
    // A failed decode may still have left a key behind, which is released here; freeing null is
    // harmless.
    if (!ok || !key || !EVP_PKEY_is_a(key, "RSA")) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return key;
}

}  // namespace

RSAKey::RSAKey(const RSAKey& other) : IKey(other) {
    // If the reference can't be taken, the copy stays invalid and does not point at a key it has
    // no share in.
    if (other.key_ && EVP_PKEY_up_ref(other.key_) == 1) key_ = other.key_;
}

RSAKey& RSAKey::operator=(const RSAKey& other) {
    if (this == &other || key_ == other.key_) return *this;
    EVP_PKEY* shared = nullptr;
    // The new reference is taken before setRSAStruct drops the old one. An invalid source, or a
    // failed count, leaves this key invalid.
    if (other.key_ && EVP_PKEY_up_ref(other.key_) == 1) shared = other.key_;
    setRSAStruct(shared);
    return *this;
}

RSAKey::~RSAKey() {
    EVP_PKEY_free(key_);
}

void RSAKey::setRSAStruct(EVP_PKEY* key) {
    if (key == key_) return;
    EVP_PKEY_free(key_);
    key_ = key;
}

bool RSAKey::isPrivate() const {
    KESP_ASSERT(key_ != nullptr);
    return hasParameter(key_, OSSL_PKEY_PARAM_RSA_D) && hasParameter(key_, OSSL_PKEY_PARAM_RSA_EXPONENT1) &&
           hasParameter(key_, OSSL_PKEY_PARAM_RSA_EXPONENT2);
}

int RSAKey::modulusSize() const {
    return key_ ? EVP_PKEY_get_size(key_) : 0;
}

int RSAKey::readFromBuffer(const uint8_t* der, int length, bool isPrivate) {
    KESP_ASSERT(der != nullptr || length == 0);
    // The held key goes first, so a failed read leaves the object invalid and not with its former
    // key.
    setRSAStruct(nullptr);
    EVP_PKEY* key = length > 0 ? decode(der, length, isPrivate) : nullptr;
    if (!key) {
        char reason[256];
        ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
        ERR_clear_error();
        Logger::Warning(kRSAKeyTag,
                        isPrivate ? "RSAKey::readFromBuffer - cannot read private key from buffer\n %s"
                                  : "RSAKey::readFromBuffer - cannot read public key from buffer\n %s",
                        reason);
        return 1;
    }
    setRSAStruct(key);
    return 0;
}

int RSAKey::serialize(uint8_t* output, int* length) const {
    KESP_ASSERT(key_ != nullptr && length != nullptr);
    unsigned char* der = nullptr;
    size_t size = 0;
    // A key that lacks one of the three values isPrivate looks for is written in the public form.
    if (isPrivate()) {
        OSSL_ENCODER_CTX* ctx = OSSL_ENCODER_CTX_new_for_pkey(key_, EVP_PKEY_KEYPAIR, "DER", "type-specific", nullptr);
        const bool ok = ctx && OSSL_ENCODER_to_data(ctx, &der, &size) == 1;
        OSSL_ENCODER_CTX_free(ctx);
        if (!ok) return 1;
    } else {
        const int n = i2d_PUBKEY(key_, &der);
        if (n <= 0) return 1;
        size = static_cast<size_t>(n);
    }
    int result = 0;
    // A null or short output still gets the needed size in length, along with result 1. An
    // encoding failure returns earlier and leaves length as it was.
    if (!output || *length < static_cast<int>(size)) {
        result = 1;
    } else {
        memcpy(output, der, size);
    }
    *length = static_cast<int>(size);
    // The encoding may contain the private key, so it is wiped before the memory is released.
    OPENSSL_clear_free(der, size);
    return result;
}

bool RSAKey::toByteBuffer(tqByteBuffer& buffer) const {
    if (!key_) {
        Logger::Warning(kRSAKeyTag, "toByteBuffer : Cannot serialize an invalid key");
        return false;
    }
    int length = 0;
    // This size query returns 1 even when it works, so the length is tested instead; it stays 0 if
    // encoding failed.
    serialize(nullptr, &length);
    if (length <= 0 || !buffer.setSize(length) || serialize(buffer.getPointer(), &length) != 0) {
        Logger::Warning(kRSAKeyTag, "toByteBuffer: Error serializing rsakey");
        return false;
    }
    return true;
}

bool RSAKey::fromByteBuffer(const tqByteBuffer& buffer, bool isPrivate) {
    return readFromBuffer(buffer.getPointer(), buffer.getPointer() ? buffer.size() : 0, isPrivate) == 0;
}

}  // namespace Kesp
