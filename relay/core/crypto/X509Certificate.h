#pragma once

#include <openssl/types.h>

#include <memory>
#include <string>

#include "relay/core/crypto/ICertificate.h"

namespace Kesp {

class RSAKey;
class tqByteBuffer;

/// An X.509 certificate, or none ("invalid"). Copies are deep.
class X509Certificate : public ICertificate {
public:
    /// Seconds a made certificate is back-dated, and how long it is valid after now.
    static constexpr long kBackDatingSeconds = 345600;   // 4 days
    static constexpr long kValiditySeconds = 473040000;  // 15 years of 365 days

    X509Certificate() = default;
    X509Certificate(const X509Certificate& other);
    X509Certificate& operator=(const X509Certificate& other);
    X509Certificate& operator=(const ICertificate&) { return *this; }
    ~X509Certificate() override;

    bool isValid() const { return certificate_ != nullptr; }
    bool readFromBuffer(const uint8_t* der, int length) override;
    bool serialize(uint8_t* output, int* length) const override;
    bool toByteBuffer(tqByteBuffer& buffer) const;
    bool fromByteBuffer(const tqByteBuffer& buffer);
    bool isDeliveredBy(const IKey& issuerKey) const override;
    /// RSASSA-PKCS1-v1_5 with SHA-1 under the certificate's public key.
    bool verifySignature(const uint8_t* data, int length, const uint8_t* signature, int signatureLength) const override;
    int publicKey(IKey& output) const override;
    int getID(std::unique_ptr<GenericID>& output) const override;

    /// A version-3 certificate for `commonName` and the subject's public key,
    /// serial 0, empty issuer name, signed with SHA-256 by the issuer's private key.
    static std::unique_ptr<X509Certificate> generate(const std::string& commonName, const RSAKey& subjectPublicKey,
                                                     const RSAKey& issuerPrivateKey);

private:
    X509* certificate_ = nullptr;
};

}  // namespace Kesp
