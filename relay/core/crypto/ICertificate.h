#pragma once

#include <cstdint>
#include <memory>

namespace Kesp {

class GenericID;
class IKey;

/// A certificate that travels as DER bytes.
class ICertificate {
public:
    ICertificate& operator=(const ICertificate&) { return *this; }
    virtual ~ICertificate() = default;
    virtual bool readFromBuffer(const uint8_t* der, int length) = 0;
    virtual bool serialize(uint8_t* output, int* length) const = 0;
    /// True when the certificate's signature verifies with the issuer's key.
    virtual bool isDeliveredBy(const IKey& issuerKey) const = 0;
    virtual bool verifySignature(const uint8_t* data, int length, const uint8_t* signature,
                                 int signatureLength) const = 0;
    virtual int publicKey(IKey& output) const = 0;
    /// 0 with the subject's identifier, 3 (and none) when it has none.
    virtual int getID(std::unique_ptr<GenericID>& output) const = 0;

protected:
    ICertificate() = default;
    ICertificate(const ICertificate&) = default;
};

}  // namespace Kesp
