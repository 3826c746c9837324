#pragma once

#include <cstdint>

namespace Kesp {

class IKey;

/// Digest codes of signatures: 0 MD5, 2 SHA-256, any other value SHA-1.
inline constexpr int kDigestMD5 = 0;
inline constexpr int kDigestSHA1 = 1;
inline constexpr int kDigestSHA256 = 2;

/// Signs and verifies data; results are the implementation's status codes.
class ISigner {
public:
    virtual ~ISigner() = default;
    virtual int sign(const IKey& key, int digest, const uint8_t* data, int length, uint8_t* signature,
                     int* signatureLength) = 0;
    virtual int verifySignature(const IKey& key, int digest, const uint8_t* data, int length, const uint8_t* signature,
                                int signatureLength) = 0;
};

}  // namespace Kesp
