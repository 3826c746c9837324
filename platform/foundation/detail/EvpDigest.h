#pragma once

// The OpenSSL digest behind each algorithm, shared by digests and HMAC.
// Private to the foundation's .cpp files: no public header includes OpenSSL.

#include <openssl/evp.h>

#include "platform/foundation/Digest.h"
#include "platform/foundation/detail/OpenSSLLifetime.h"

namespace pf::detail {

inline const EVP_MD* evpDigest(DigestAlgorithm algorithm) {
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

}  // namespace pf::detail
