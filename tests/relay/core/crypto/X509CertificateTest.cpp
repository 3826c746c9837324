#include <gtest/gtest.h>

#include <ctime>

#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/ids/GenericID.h"
#include "relay/testkit/RelayTestSupport.h"
#include "support/Fixtures.h"

using namespace Kesp;
using kesptest::Bytes;
using kesptest::bytesOf;
using kesptest::keyFixture;
using kesptest::readFile;

namespace {

RSAKey loadCertificateKey(const std::string& fixture, bool isPrivate) {
    const Bytes der = readFile(keyFixture(fixture));
    RSAKey key;
    EXPECT_EQ(key.readFromBuffer(der.data(), static_cast<int>(der.size()), isPrivate), 0);
    return key;
}

Bytes derOf(const X509Certificate& c) {
    int length = 0;
    EXPECT_FALSE(c.serialize(nullptr, &length));
    Bytes out(length);
    EXPECT_TRUE(c.serialize(out.data(), &length));
    return out;
}

// Offset and total size of the DER element at `pos`.
std::pair<size_t, size_t> element(const Bytes& der, size_t pos) {
    size_t length = der[pos + 1];
    size_t header = 2;
    if (length & 0x80) {
        const size_t n = length & 0x7F;
        length = 0;
        for (size_t i = 0; i < n; ++i) length = length << 8 | der[pos + 2 + i];
        header += n;
    }
    return {header, header + length};
}

// The signed part of a certificate and its signature, cut out of the DER by hand.
std::pair<Bytes, Bytes> tbsAndSignature(const Bytes& der) {
    const size_t tbs = element(der, 0).first;
    const size_t tbsSize = element(der, tbs).second;
    const size_t algorithm = tbs + tbsSize;
    const size_t bits = algorithm + element(der, algorithm).second;
    const auto [bitsHeader, bitsSize] = element(der, bits);
    return {Bytes(der.begin() + tbs, der.begin() + tbs + tbsSize),
            Bytes(der.begin() + bits + bitsHeader + 1, der.begin() + bits + bitsSize)};
}

time_t parseOpensslDate(const std::string& text) {
    tm t{};
    strptime(text.c_str(), "%b %e %H:%M:%S %Y GMT", &t);
    return timegm(&t);
}

std::string field(const std::string& out, const std::string& name) {
    const auto at = out.find(name + "=");
    if (at == std::string::npos) return "<missing>";
    const auto start = at + name.size() + 1;
    return out.substr(start, out.find('\n', start) - start);
}

}  // namespace

TEST(X509Certificate, GeneratedCertificateAsTheCommandLineSeesIt) {
    const RSAKey subject = loadCertificateKey("user-public.der", false);
    const RSAKey issuer = loadCertificateKey("signing.der", true);
    const time_t before = time(nullptr);
    const auto cert = X509Certificate::generate("TST-123456", subject, issuer);
    ASSERT_TRUE(cert);
    const Bytes der = derOf(*cert);
    kesptest::TempDir dir;
    const std::string file = dir.put("cert.der", der);

    const auto text = kesptest::run({"openssl", "x509", "-inform", "DER", "-in", file, "-noout", "-text"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Version: 3 (0x2)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Serial Number: 0 (0x0)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Signature Algorithm: sha256WithRSAEncryption"), std::string::npos);

    const auto fields = kesptest::run(
        {"openssl", "x509", "-inform", "DER", "-in", file, "-noout", "-issuer", "-subject", "-dates", "-pubkey"});
    ASSERT_EQ(fields.status, 0) << fields.err;
    EXPECT_EQ(field(fields.out, "issuer"), "");
    EXPECT_EQ(field(fields.out, "subject"), "CN = TST-123456");
    const time_t notBefore = parseOpensslDate(field(fields.out, "notBefore"));
    const time_t notAfter = parseOpensslDate(field(fields.out, "notAfter"));
    EXPECT_NEAR(static_cast<double>(notBefore), static_cast<double>(before - 4 * 86400), 60.0);
    EXPECT_EQ(notAfter - notBefore, 5479L * 86400);
    EXPECT_NE(fields.out.find(kesptest::textOf(readFile(keyFixture("user-public.pem")))), std::string::npos);

    // The signature over the signed part verifies under the issuer's key with SHA-256.
    const auto [tbs, signature] = tbsAndSignature(der);
    const auto verify = kesptest::run({"openssl", "dgst", "-sha256", "-verify", keyFixture("signing-public.pem"),
                                       "-signature", dir.put("sig", signature), dir.put("tbs", tbs)});
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;

    EXPECT_TRUE(cert->isDeliveredBy(loadCertificateKey("signing-public.der", false)));
    EXPECT_FALSE(cert->isDeliveredBy(loadCertificateKey("other-public.der", false)));
}

TEST(X509Certificate, GenerateRefusesSwappedKeys) {
    const RSAKey pub = loadCertificateKey("user-public.der", false);
    const RSAKey priv = loadCertificateKey("signing.der", true);
    kesptest::LogCapture log;
    EXPECT_FALSE(X509Certificate::generate("TST-123456", priv, priv));
    EXPECT_TRUE(log.contains("publicKey is not public"));
    EXPECT_FALSE(X509Certificate::generate("TST-123456", pub, pub));
    EXPECT_TRUE(log.contains("privateKey is  public"));
    EXPECT_FALSE(X509Certificate::generate("TST-123456", pub, RSAKey()));
}

TEST(X509Certificate, ReadsACertificateMadeByTheCommandLine) {
    kesptest::TempDir dir;
    const std::string deviceName = "KRP-000000000000000100000000000000ff-00000000000000aa";
    const std::string file = dir.file("device.der");
    const auto made = kesptest::run({"openssl", "req", "-x509", "-new", "-key", keyFixture("user.pem"), "-subj",
                                     "/O=Maker/CN=" + deviceName, "-days", "2", "-outform", "DER", "-out", file});
    ASSERT_EQ(made.status, 0) << made.err;
    const Bytes der = readFile(file);

    X509Certificate cert;
    ASSERT_TRUE(cert.readFromBuffer(der.data(), static_cast<int>(der.size())));
    EXPECT_EQ(derOf(cert), der);
    EXPECT_TRUE(cert.isDeliveredBy(loadCertificateKey("user-public.der", false)));

    std::unique_ptr<GenericID> id;
    ASSERT_EQ(cert.getID(id), 0);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->getType(), "KRP");
    std::string text;
    id->toString(text);
    EXPECT_EQ(text, deviceName);

    RSAKey key;
    ASSERT_EQ(cert.publicKey(key), 0);
    int length = 300;
    Bytes spki(300);
    ASSERT_EQ(key.serialize(spki.data(), &length), 0);
    spki.resize(length);
    EXPECT_EQ(spki, readFile(keyFixture("user-public.der")));

    // verifySignature is RSASSA-PKCS1-v1_5 with SHA-1 under the certificate's key.
    const Bytes data = bytesOf("server reply");
    const Bytes signature = kesptest::checkedOutput(
        {"openssl", "dgst", "-sha1", "-sign", keyFixture("user.pem"), "-binary", dir.put("data", data)});
    EXPECT_TRUE(cert.verifySignature(data.data(), static_cast<int>(data.size()), signature.data(),
                                     static_cast<int>(signature.size())));
    const Bytes other = bytesOf("server replY");
    EXPECT_FALSE(cert.verifySignature(other.data(), static_cast<int>(other.size()), signature.data(),
                                      static_cast<int>(signature.size())));

    X509Certificate copy(cert);
    EXPECT_EQ(derOf(copy), der);
}

TEST(X509Certificate, GetIDOnANameThatIsNoIdentifier) {
    kesptest::TempDir dir;
    const std::string file = dir.file("plain.der");
    ASSERT_EQ(kesptest::run({"openssl", "req", "-x509", "-new", "-key", keyFixture("user.pem"), "-subj",
                             "/CN=just a name", "-days", "1", "-outform", "DER", "-out", file})
                  .status,
              0);
    const Bytes der = readFile(file);
    X509Certificate cert;
    ASSERT_TRUE(cert.readFromBuffer(der.data(), static_cast<int>(der.size())));
    kesptest::LogCapture log;
    std::unique_ptr<GenericID> id = std::make_unique<DeviceID>();
    EXPECT_EQ(cert.getID(id), 3);
    EXPECT_FALSE(id);
    EXPECT_TRUE(log.contains("X509Certificate::getID - couldn't parse CommonName to a valid ID ('just a name')"));
}

TEST(X509Certificate, RefusesGarbage) {
    X509Certificate cert;
    kesptest::LogCapture log;
    const Bytes garbage = bytesOf("0\x82 not a certificate");
    EXPECT_FALSE(cert.readFromBuffer(garbage.data(), static_cast<int>(garbage.size())));
    EXPECT_TRUE(log.contains("X509Certificate::readFromBuffer - cannot read certificate from buffer (" +
                             std::to_string(garbage.size()) + ")"));
    EXPECT_FALSE(cert.isValid());
    EXPECT_FALSE(cert.isDeliveredBy(RSAKey()));
    EXPECT_TRUE(log.contains("X509Certificate::isDeliveredBy : invalid cert"));
}

TEST(X509Certificate, RefusesACertificateThatCannotBeCopied) {
    // libcrypto reads this one (its signature algorithm's parameters are an
    // empty constructed tag) but writes it back in a form it refuses, so a
    // copy of it would hold no certificate.
    const Bytes der = readFile(pftest::fixturePath("crashes/x509-unknown-signature-parameters-cannot-be-copied.der"));
    ASSERT_FALSE(der.empty());
    X509Certificate cert;
    kesptest::LogCapture log;
    EXPECT_FALSE(cert.readFromBuffer(der.data(), static_cast<int>(der.size())));
    EXPECT_FALSE(cert.isValid());
    EXPECT_TRUE(log.contains("X509Certificate::readFromBuffer - cannot read certificate from buffer"));
}
