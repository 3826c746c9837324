#pragma once

#include <cstdint>

namespace Kesp {

/// A key that travels as DER bytes.
class IKey {
public:
    IKey& operator=(const IKey&) { return *this; }
    virtual ~IKey() = default;
    virtual bool isPrivate() const = 0;
    /// 0 on success, 1 on failure.
    virtual int readFromBuffer(const uint8_t* der, int length, bool isPrivate) = 0;
    /// 0 when written; 1 with the needed length set when the output is absent or too small.
    virtual int serialize(uint8_t* output, int* length) const = 0;

protected:
    IKey() = default;
    IKey(const IKey&) = default;
};

}  // namespace Kesp
