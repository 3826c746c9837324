#pragma once

#include "relay/core/crypto/ISigner.h"

namespace Kesp {

/// RSASSA-PKCS1-v1_5 over MD5, SHA-1 or SHA-256 (digest codes of ISigner.h).
class RSASigner : public ISigner {
public:
    static constexpr int kDone = 0;
    static constexpr int kSizeQuery = 1;  // the length now holds the signature size
    static constexpr int kValid = 2;
    static constexpr int kInvalid = 3;
    static constexpr int kKeyFailed = 4;
    static constexpr int kFailed = 5;

    int sign(const IKey& key, int digest, const uint8_t* data, int length, uint8_t* signature,
             int* signatureLength) override;
    int verifySignature(const IKey& key, int digest, const uint8_t* data, int length, const uint8_t* signature,
                        int signatureLength) override;
};

}  // namespace Kesp
