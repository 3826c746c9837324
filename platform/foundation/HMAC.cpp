/*
 * Computes a keyed digest in one call to OpenSSL. Both compute overloads reduce their arguments to
 * pointers and sizes and hand them to mac(), which holds no state between calls.
 */
#include "platform/foundation/HMAC.h"

#include <openssl/hmac.h>

#include "platform/foundation/detail/EvpDigest.h"

namespace pf {

namespace {

Data mac(DigestAlgorithm algorithm, const void* key, std::size_t keySize, const unsigned char* message,
         std::size_t size) {
    // The buffer starts at the largest digest size and is cut to the length reported by HMAC, for
    // example 32 bytes for SHA-256.
    Data out(EVP_MAX_MD_SIZE);
    unsigned length = 0;
    // An empty key still needs a valid pointer.
    static const unsigned char kNoKey = 0;
    ::HMAC(detail::evpDigest(algorithm), keySize ? key : &kNoKey, static_cast<int>(keySize), size ? message : &kNoKey,
           size, out.data(), &length);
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
