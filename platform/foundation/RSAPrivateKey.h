#pragma once

// An RSA private key read from a PEM file, signing a precomputed digest with
// PKCS #1 v1.5 (the DigestInfo of the digest's algorithm). The key material
// stays inside OpenSSL and is never written anywhere else.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Digest.h"
#include "platform/foundation/Value.h"

namespace pf {

class RSAPrivateKey {
public:
    /// None when the file is missing or holds no readable RSA private key.
    static std::unique_ptr<RSAPrivateKey> fromPEMFile(const std::string& path);
    ~RSAPrivateKey();
    RSAPrivateKey(const RSAPrivateKey&) = delete;
    RSAPrivateKey& operator=(const RSAPrivateKey&) = delete;

    /// The key's own consistency check.
    bool isValid() const;
    /// The modulus size in bytes (the signature's length).
    std::size_t size() const;
    /// The PKCS #1 v1.5 signature of `digest` made with `algorithm`; none when signing fails.
    std::optional<Data> signDigest(DigestAlgorithm algorithm, const Data& digest) const;

private:
    explicit RSAPrivateKey(void* key) : key_(key) {}
    void* key_;
};

}  // namespace pf
