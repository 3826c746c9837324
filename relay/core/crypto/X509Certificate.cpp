/*
 * Reads, writes, checks and creates X.509 certificates around one owned libcrypto object. A
 * certificate arrives through readFromBuffer, which replaces the held one, or through generate,
 * which builds and signs a new one. Signature checks either use an outside issuer key on the
 * certificate itself, or take the certificate's own key through publicKey and give it to
 * RSASigner. Several methods assert that a certificate is held, so isValid should be consulted
 * first; toByteBuffer and isDeliveredBy report an empty object by returning false.
 */
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/crypto/OpenSSLErrors.h"

#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <cstring>

#include "relay/core/buffer/tqByteBuffer.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/RSASigner.h"
#include "relay/core/ids/GenericID.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {

constexpr const char* kX509CertificateTag = "CryptoToolbox-OpenSSL";

}  // namespace

X509Certificate::X509Certificate(const X509Certificate& other) : ICertificate(other) {
    KESP_ASSERT(other.certificate_ != nullptr);
    // The duplicate is a separate object, so each instance frees its own. An empty source is
    // excluded by the assertion, unlike with RSAKey.
    certificate_ = X509_dup(other.certificate_);
}

X509Certificate& X509Certificate::operator=(const X509Certificate& other) {
    // Without this test, self-assignment would free the certificate just before duplicating it.
    if (this == &other) return *this;
    KESP_ASSERT(other.certificate_ != nullptr);
    X509_free(certificate_);
    certificate_ = X509_dup(other.certificate_);
    return *this;
}

X509Certificate::~X509Certificate() {
    X509_free(certificate_);
}

bool X509Certificate::readFromBuffer(const uint8_t* der, int length) {
    X509* read = nullptr;
    if (der && length > 0) {
        const unsigned char* cursor = der;
        read = d2i_X509(nullptr, &cursor, length);
    }
    // libcrypto reads some encodings that it cannot write back in a form it
    // reads again; such a certificate could be neither copied nor stored.
    if (read) {
        // The duplicate is made by encoding and decoding, so it serves as the round-trip test and
        // is then thrown away.
        X509* copy = X509_dup(read);
        if (!copy) {
            X509_free(read);
            read = nullptr;
        }
        X509_free(copy);
    }
    if (!read) {
        takeOpenSSLError();
        Logger::Warning(kX509CertificateTag,
                        "X509Certificate::readFromBuffer - cannot read certificate from buffer (%d)", length);
        // A failed read also discards the certificate held before, so the object ends up invalid.
        X509_free(certificate_);
        certificate_ = nullptr;
        return false;
    }
    X509_free(certificate_);
    certificate_ = read;
    return true;
}

bool X509Certificate::serialize(uint8_t* output, int* length) const {
    KESP_ASSERT(certificate_ != nullptr && length != nullptr);
    // A null target makes i2d_X509 only measure the encoding.
    const int size = i2d_X509(certificate_, nullptr);
    if (size <= 0) return false;
    // False covers both a size query and an encoding failure; only the query stores the size. A
    // caller tells them apart by presetting length to 0, as toByteBuffer does.
    if (!output || *length < size) {
        *length = size;
        return false;
    }
    // i2d_X509 moves the pointer past what it wrote, so it gets a copy of output.
    unsigned char* cursor = output;
    *length = i2d_X509(certificate_, &cursor);
    return *length == size;
}

bool X509Certificate::toByteBuffer(tqByteBuffer& buffer) const {
    if (!certificate_) {
        Logger::Warning(kX509CertificateTag, "Cannot serialize an invalid certificate");
        return false;
    }
    int length = 0;
    serialize(nullptr, &length);
    if (length <= 0) {
        Logger::Warning(kX509CertificateTag, "Cannot serialize  invalid size ");
        return false;
    }
    // The length still holds the measured size, which serialize now reads as the room available.
    return buffer.setSize(length) && serialize(buffer.getPointer(), &length);
}

bool X509Certificate::fromByteBuffer(const tqByteBuffer& buffer) {
    return readFromBuffer(buffer.getPointer(), buffer.getPointer() ? buffer.size() : 0);
}

bool X509Certificate::isDeliveredBy(const IKey& issuerKey) const {
    if (!certificate_) {
        Logger::Critical(kX509CertificateTag, "X509Certificate::isDeliveredBy : invalid cert");
        return false;
    }
    const auto* rsa = dynamic_cast<const RSAKey*>(&issuerKey);
    if (!rsa || !rsa->isValid()) {
        Logger::Warning(kX509CertificateTag, "X509Certificate::isValid - Cannot create EVP_PKEY object");
        return false;
    }
    // This checks the signature over the certificate against the given key. Validity dates and the
    // issuer name play no part in the result.
    const int r = X509_verify(certificate_, rsa->RSAStruct());
    if (r < 0)
        Logger::Warning(kX509CertificateTag, "X509Certificate::isValid - The certificate is not valid (%lu)",
                        takeOpenSSLError());
    // A plain mismatch is an ordinary answer, so it is not logged, but its queue entries are
    // cleared.
    if (r == 0) takeOpenSSLError();
    return r == 1;
}

bool X509Certificate::verifySignature(const uint8_t* data, int length, const uint8_t* signature,
                                      int signatureLength) const {
    KESP_ASSERT(certificate_ != nullptr);
    // This local key shares the certificate's public key by reference and gives the share back
    // when it goes out of scope.
    RSAKey key;
    if (publicKey(key) != 0) {
        Logger::Critical(kX509CertificateTag,
                         "X509Certificate::verifySignature - couldn't get public key from certificate");
        return false;
    }
    RSASigner signer;
    return signer.verifySignature(key, kDigestSHA1, data, length, signature, signatureLength) == RSASigner::kValid;
}

int X509Certificate::publicKey(IKey& output) const {
    KESP_ASSERT(certificate_ != nullptr);
    // The pointer is borrowed from the certificate and must not be freed without taking a
    // reference first.
    EVP_PKEY* key = X509_get0_pubkey(certificate_);
    if (!key) {
        takeOpenSSLError();
        Logger::Critical(kX509CertificateTag, "X509Certificate::publicKey - couldn't get public key from certificate");
        return 1;
    }
    auto* rsa = dynamic_cast<RSAKey*>(&output);
    // The reference is taken last, after both type checks, so the error path has nothing to
    // release. On success setRSAStruct takes it over.
    if (!rsa || !EVP_PKEY_is_a(key, "RSA") || EVP_PKEY_up_ref(key) != 1) {
        Logger::Critical(kX509CertificateTag, "X509Certificate::publicKey - couldn't get RSA key from public key data");
        return 1;
    }
    rsa->setRSAStruct(key);
    return 0;
}

int X509Certificate::getID(std::unique_ptr<GenericID>& output) const {
    KESP_ASSERT(certificate_ != nullptr);
    // Clearing first means a failure leaves the caller with null and not an earlier ID.
    output.reset();
    X509_NAME* subject = X509_get_subject_name(certificate_);
    if (!subject) {
        Logger::Critical(kX509CertificateTag, "X509Certificate::getID - couldn't get certificate's SubjectName (%lu)",
                         takeOpenSSLError());
        return 3;
    }
    // Starting at -1 searches from the first entry, so with several common names the first one
    // counts.
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    X509_NAME_ENTRY* entry = index >= 0 ? X509_NAME_get_entry(subject, index) : nullptr;
    if (!entry) {
        Logger::Critical(kX509CertificateTag, "X509Certificate::getID - couldn't get CommonName entry (%lu)",
                         takeOpenSSLError());
        return 3;
    }
    unsigned char* utf8 = nullptr;
    // The name may be stored in one of several string types; this converts it to UTF-8 in newly
    // allocated memory.
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
    if (length < 0) {
        Logger::Critical(kX509CertificateTag, "X509Certificate::getID - couldn't get certificate's SubjectName (%lu)",
                         takeOpenSSLError());
        return 3;
    }
    // The length is passed explicitly because the text may hold zero bytes. The string is a copy,
    // so utf8 can be freed at once.
    const std::string commonName(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
    OPENSSL_free(utf8);
    output = GenericID_buildFromString(commonName);
    if (!output) {
        Logger::Critical(kX509CertificateTag, "X509Certificate::getID - couldn't parse CommonName to a valid ID ('%s')",
                         commonName.c_str());
        return 3;
    }
    return 0;
}

// Requires a public-only subject key and a private issuer key, and returns null on failure. The
// certificate stays a raw pointer until it is signed, so each early exit after its creation goes
// through fail.
std::unique_ptr<X509Certificate> X509Certificate::generate(const std::string& commonName,
                                                           const RSAKey& subjectPublicKey,
                                                           const RSAKey& issuerPrivateKey) {
    if (!subjectPublicKey.isValid() || !issuerPrivateKey.isValid()) {
        Logger::Critical(kX509CertificateTag, "X509Certificate::isValid - Cannot create EVP_PKEY object");
        return nullptr;
    }
    if (subjectPublicKey.isPrivate()) {
        Logger::Critical(kX509CertificateTag, "publicKey is not public");
        return nullptr;
    }
    if (!issuerPrivateKey.isPrivate()) {
        Logger::Critical(kX509CertificateTag, "privateKey is  public");
        return nullptr;
    }
    X509* x = X509_new();
    if (!x) {
        Logger::Critical(kX509CertificateTag, "generate:cannot instantiate x509");
        return nullptr;
    }
    // Frees the unfinished certificate and yields the null result. A format must have one slot for
    // the error code; a null format logs nothing and leaves the error queue alone, which is why
    // the name step below empties it itself.
    auto fail = [&](const char* format) {
        if (format) Logger::Critical(kX509CertificateTag, format, takeOpenSSLError());
        X509_free(x);
        return nullptr;
    };
    if (X509_set_pubkey(x, subjectPublicKey.RSAStruct()) != 1) return fail("Cannot set  public Key to cert(%lu)");
    // The serial number and both times are edited in place inside the certificate. Both times
    // count from now: the start lies 345600 seconds back and the end 473040000 seconds ahead, so
    // the whole span is 15 years plus 4 days.
    if (X509_set_version(x, X509_VERSION_3) != 1 || ASN1_INTEGER_set(X509_get_serialNumber(x), 0) != 1 ||
        !X509_gmtime_adj(X509_getm_notBefore(x), -kBackDatingSeconds) ||
        !X509_gmtime_adj(X509_getm_notAfter(x), kValiditySeconds)) {
        return fail(nullptr);
    }
    // This is the certificate's own name object, so the entry added below needs no call to store
    // it back.
    X509_NAME* subject = X509_get_subject_name(x);
    if (X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()),
                                   static_cast<int>(commonName.size()), -1, 0) != 1) {
        takeOpenSSLError();
        return fail(nullptr);
    }
    // Signing comes last because the signature covers the fields set above; changing one
    // afterwards would invalidate it. Success returns the signature size, not 1, hence the test
    // for zero or less.
    if (X509_sign(x, issuerPrivateKey.RSAStruct(), EVP_sha256()) <= 0) {
        return fail("Cannot sign self made certificate (%lu)");
    }
    auto made = std::make_unique<X509Certificate>();
    // From here the returned object owns x and frees it in its destructor.
    made->certificate_ = x;
    return made;
}

}  // namespace Kesp
