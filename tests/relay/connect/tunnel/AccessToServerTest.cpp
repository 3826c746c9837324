#include "relay/connect/tunnel/tqAccessToServer.h"

#include "relay/connect/tunnel/TunnelTestSupport.h"
#include "relay/connect/tunnel/tqPasswordObfuscator.h"
#include "relay/connect/tunnel/tqSelfCertificate.h"
#include "relay/core/crypto/ISigner.h"
#include "relay/core/crypto/RSASigner.h"
#include "relay/core/ids/GenericID.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"
#include "relay/support/KespTestSupport.h"
#include "relay/testkit/ClockHand.h"

using Kesp::tqAccessToServer;
using kesptest::Bytes;
using kesptest::FakeTunnelServer;

namespace {

class AccessToServerTest : public tunneltest::TunnelFixture {
protected:
    void SetUp() override {
        if (!net_.ok()) GTEST_SKIP() << "skipped: " << net_.reason();
    }
    // Made before anything else: the private network must come before the peers' threads.
    kesptest::KitNetwork net_;
};

struct ServerStreamReader : Kesp::IStreamReadHandler {
    int calls = 0;
    int64_t length = 0;
    void readData(void*, int64_t n) override {
        ++calls;
        length = n;
    }
};

}  // namespace

TEST_F(AccessToServerTest, PortZeroIsRefusedBeforeAnything) {
    auto* access = new tqAccessToServer(&clientCert_, nullptr);
    EXPECT_EQ(access->connect("127.0.0.1", 0, 1000, &clientKey_), tqAccessToServer::kInvalidAddress);
    EXPECT_EQ(access->status(), tqAccessToServer::kClosed);
    EXPECT_EQ(access->getStream(), nullptr);
    EXPECT_EQ(access->connect("127.0.0.1", 5, 1000, nullptr), tqAccessToServer::kNoPrivateKey);  // no identity store
    delete access;
}

TEST_F(AccessToServerTest, NobodyListeningGivesConnectionFailed) {
    uint16_t port;
    {
        kesptest::FakePeer gone([](kesptest::Conn&, int) {});
        port = gone.port();
    }
    auto* access = new tqAccessToServer(&clientCert_, nullptr);
    EXPECT_EQ(access->connect("127.0.0.1", port, 1000, &clientKey_), tqAccessToServer::kConnectionFailed);
    EXPECT_EQ(access->status(), tqAccessToServer::kClosed);
    delete access;
}

TEST_F(AccessToServerTest, ConnectsAndALaterLossIsReportedOnce) {
    kesptest::TunnelScript s = script();
    kesptest::Latch hangUp;
    s.afterHandshake = [&](kesptest::TunnelChannel&) { hangUp.wait(std::chrono::seconds(20)); };
    FakeTunnelServer server(s);
    kesptest::CapturingHandler log;
    auto* access = new tqAccessToServer(&clientCert_, nullptr);
    ASSERT_EQ(access->connect("127.0.0.1", server.port(), 5000, &clientKey_), tqAccessToServer::kConnected);
    EXPECT_EQ(access->status(), tqAccessToServer::kUp);
    Kesp::IStream* stream = access->getStream();
    ASSERT_NE(stream, nullptr);
    ServerStreamReader reader;
    uint8_t buffer[64];
    stream->asyncReadData(buffer, sizeof buffer, &reader);
    hangUp.open();  // the server ends the session
    ASSERT_TRUE(tunneltest::runUntil([&] { return access->status() == tqAccessToServer::kClosed; }));
    EXPECT_EQ(reader.calls, 1);
    EXPECT_EQ(reader.length, 0);
    for (int i = 0; i < 3; ++i) Kesp::Application::ProcessEvents(false);
    EXPECT_EQ(log.count("A network error occured"), 1u);
    EXPECT_EQ(access->getStream(), nullptr);
    delete access;
}

TEST_F(AccessToServerTest, AHandshakeThatNeverEndsTimesOut) {
    Kesp::ManualTimeSource clock;
    Kesp::TimeSource::install(&clock);
    auto* hand = new kesptest::ClockHand(clock);
    kesptest::TunnelScript s = script();
    s.silent = true;
    s.onHello = [&] { hand->advanceLater(3000); };
    FakeTunnelServer server(s);
    auto* access = new tqAccessToServer(&clientCert_, nullptr);
    EXPECT_EQ(access->connect("127.0.0.1", server.port(), 3000, &clientKey_), tqAccessToServer::kTimedOut);
    EXPECT_EQ(access->status(), tqAccessToServer::kClosed);
    delete access;
    delete hand;
    Kesp::TimeSource::install(nullptr);
}

TEST_F(AccessToServerTest, ARejectedHandshakeIsConnectionFailed) {
    kesptest::TunnelScript s = script("TST-000001", "signing.pem");  // not our issuer
    FakeTunnelServer server(s);
    auto* access = new tqAccessToServer(&clientCert_, nullptr);
    EXPECT_EQ(access->connect("127.0.0.1", server.port(), 5000, &clientKey_), tqAccessToServer::kConnectionFailed);
    EXPECT_EQ(access->status(), tqAccessToServer::kClosed);
    delete access;
}

TEST_F(AccessToServerTest, SelfCertificateNamesTheConfiguredIdentifierAndFitsItsKey) {
    Kesp::tqSelfCertificate maker;
    std::unique_ptr<Kesp::X509Certificate> cert;
    Kesp::RSAKey priv, pub;
    ASSERT_TRUE(maker.createCertificate(cert, priv, pub));
    ASSERT_TRUE(cert);
    EXPECT_TRUE(priv.isPrivate());
    EXPECT_FALSE(pub.isPrivate());
    // Signed by the configured signing key, and naming the configured identifier.
    Kesp::RSAKey signingPublic;
    const Bytes der = kesptest::readFile(kesptest::keyFixture("signing-public.der"));
    ASSERT_EQ(signingPublic.readFromBuffer(der.data(), static_cast<int>(der.size()), false), 0);
    EXPECT_TRUE(cert->isDeliveredBy(signingPublic));
    Bytes certDer(4096);
    int certLength = static_cast<int>(certDer.size());
    ASSERT_TRUE(cert->serialize(certDer.data(), &certLength));
    certDer.resize(static_cast<size_t>(certLength));
    kesptest::TempDir dir;
    const std::string subject = kesptest::textOf(kesptest::checkedOutput(
        {"openssl", "x509", "-inform", "DER", "-in", dir.put("c.der", certDer), "-noout", "-subject"}));
    EXPECT_NE(subject.find("CN = " + kesptest::kTestSelfCertID), std::string::npos) << subject;
    // The certificate's key is the handed-out pair.
    const Bytes data = kesptest::bytesOf("proof");
    uint8_t signature[512];
    int signatureLength = sizeof signature;
    Kesp::RSASigner signer;
    ASSERT_EQ(
        signer.sign(priv, Kesp::kDigestSHA1, data.data(), static_cast<int>(data.size()), signature, &signatureLength),
        Kesp::RSASigner::kDone);
    EXPECT_TRUE(cert->verifySignature(data.data(), static_cast<int>(data.size()), signature, signatureLength));
}

TEST_F(AccessToServerTest, ObfuscatedPasswordIsStableAndMatchesAnIndependentCipher) {
    const std::string digest = "5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8";
    uint32_t size = 0;
    ASSERT_EQ(Kesp::tqPasswordObfuscator::ObfuscatePassword("ann@example.test", digest, nullptr, size),
              Kesp::tqPasswordObfuscator::kSizeAnswered);
    EXPECT_EQ(size, 48u);
    Bytes first(size), second(size), other(size);
    ASSERT_EQ(Kesp::tqPasswordObfuscator::ObfuscatePassword("ann@example.test", digest, first.data(), size), 0);
    ASSERT_EQ(Kesp::tqPasswordObfuscator::ObfuscatePassword("ann@example.test", digest, second.data(), size), 0);
    ASSERT_EQ(Kesp::tqPasswordObfuscator::ObfuscatePassword("bob@example.test", digest, other.data(), size), 0);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    uint32_t shorter = size - 1;
    EXPECT_EQ(Kesp::tqPasswordObfuscator::ObfuscatePassword("ann@example.test", digest, first.data(), shorter), 3);
    // AES-256-CBC, key and IV by EVP_BytesToKey(SHA-1, 5) from the configured key and MD5(user)[0..8].
    const Bytes md5 =
        kesptest::checkedOutput({"openssl", "dgst", "-md5", "-binary"}, kesptest::bytesOf("ann@example.test"));
    const auto keyIV = kesptest::pythonKeyAndIV(kesptest::fromHex(kesptest::kTestObfuscationKeyHex),
                                                Bytes(md5.begin(), md5.begin() + 8));
    EXPECT_EQ(second, kesptest::opensslAes(keyIV, kesptest::bytesOf(digest), false));
}
