#include "platform/foundation/HMAC.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace pf {

namespace {

const EVP_MD* mdOf(DigestAlgorithm algorithm) {
    switch (algorithm) {
        case DigestAlgorithm::MD5:
            return EVP_md5();
        case DigestAlgorithm::SHA1:
            return EVP_sha1();
        case DigestAlgorithm::SHA256:
            return EVP_sha256();
        case DigestAlgorithm::SHA512:
            return EVP_sha512();
    }
    return EVP_sha256();
}

Data mac(DigestAlgorithm algorithm, const void* key, std::size_t keySize, const unsigned char* message,
         std::size_t size) {
    Data out(EVP_MAX_MD_SIZE);
    unsigned length = 0;
    // An empty key still needs a valid pointer.
    static const unsigned char kNoKey = 0;
    ::HMAC(mdOf(algorithm), keySize ? key : &kNoKey, static_cast<int>(keySize), size ? message : &kNoKey, size,
           out.data(), &length);
    out.resize(length);
    return out;
}

}  // namespace

Data HMAC::compute(DigestAlgorithm algorithm, std::string_view key, std::string_view message) {
    return mac(algorithm, key.data(), key.size(), reinterpret_cast<const unsigned char*>(message.data()),
               message.size());
}

Data HMAC::compute(DigestAlgorithm algorithm, const Data& key, const Data& message) {
    return mac(algorithm, key.data(), key.size(), message.data(), message.size());
}

}  // namespace pf
