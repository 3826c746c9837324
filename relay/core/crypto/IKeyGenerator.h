#pragma once

namespace Kesp {

class IKey;

/// Makes key pairs.
class IKeyGenerator {
public:
    virtual ~IKeyGenerator() = default;
    /// 0 on success, 1 on failure.
    virtual int generateKeys(int bits, IKey& publicKey, IKey& privateKey) = 0;
};

}  // namespace Kesp
