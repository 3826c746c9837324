#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/rpc/MsgPackRpcTcpClient.h"
#include "relay/core/rpc/session.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"
#include "relay/testkit/FakeNas.h"
#include "relay/testkit/FakeTunnelServer.h"
#include "relay/testkit/RelayTestSupport.h"
#include "tests/relay/core/rpc/RpcClientTestSupport.h"

using Kesp::MsgPackRpcTcpClient;
using kesptest::Bytes;
using kesptest::FakeNas;
using rpctest::LogWaiter;

namespace {

const std::string kAnn = "ann@example.test";

// A port on which nothing listens.
uint16_t closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

class RpcClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        kesptest::installOemConfiguration(dir_, kesptest::testOemSettings());
        ASSERT_TRUE(Kesp::OEMConfiguration::load()) << Kesp::OEMConfiguration::lastError();
    }
    kesptest::TempDir dir_;
};

}  // namespace

TEST_F(RpcClientTest, TheVersionAnswerDecides) {
    struct Case {
        const char* scenario;
        bool accepted;
        const char* line;
    } cases[] = {{R"({"version": "00000001"})", true, "Version numbers match !"},
                 {R"({"version": "01000000"})", false, "Version numbers do NOT match !"},
                 {R"({"version": "00000002"})", false, "Version numbers do NOT match !"}};
    for (const Case& c : cases) {
        kesptest::LogCapture log;
        FakeNas nas(c.scenario);
        ASSERT_TRUE(nas.ok());
        MsgPackRpcTcpClient client("127.0.0.1", nas.service());
        EXPECT_EQ(client.open(), c.accepted) << c.scenario;
        EXPECT_TRUE(log.containsTagged("DummyInitiator", c.line)) << c.scenario << "\n" << log.all();
        EXPECT_EQ(nas.waitFor("VERSION")->json, R"("00000001")");
        EXPECT_EQ(client.msgpackClient()->get_session() != nullptr, c.accepted);
    }
}

TEST_F(RpcClientTest, AVersionAnswerInTwoPiecesIsReadWhole) {
    LogWaiter waiter("Version answer incomplete: 2 of 4 bytes");
    FakeNas nas(R"({"versionSplit": true})");
    ASSERT_TRUE(nas.ok());
    MsgPackRpcTcpClient client("127.0.0.1", nas.service());
    auto opened = std::async(std::launch::async, [&] { return client.open(); });
    ASSERT_TRUE(waiter.wait());
    nas.command("versionrest");
    EXPECT_TRUE(opened.get());
    EXPECT_EQ(client.handleCapabilities(), (std::vector<std::string>{"auth", "invites"}));
}

TEST_F(RpcClientTest, ASilentDeviceIsRejectedWhenTheTimeOutPasses) {
    Kesp::ManualTimeSource clock;
    rpctest::ClockInstall install(clock);
    LogWaiter armed("Activating timeout on stream: 20000");
    kesptest::LogCapture log;
    FakeNas nas(R"({"version": null})");
    ASSERT_TRUE(nas.ok());
    MsgPackRpcTcpClient client("127.0.0.1", nas.service());
    auto opened = std::async(std::launch::async, [&] { return client.open(); });
    ASSERT_TRUE(armed.wait());
    clock.advanceMilliseconds(19999);
    EXPECT_EQ(opened.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    clock.advanceMilliseconds(1);
    EXPECT_FALSE(opened.get());
    EXPECT_TRUE(log.containsTagged("MsgPackRpcStream", "Stream timed out!"));
    EXPECT_TRUE(log.containsTagged("DummyInitiator", "An error occurred !"));
}

TEST_F(RpcClientTest, WithoutATimeOutOnlyTheConnectionEndingRejects) {
    Kesp::ManualTimeSource clock;
    rpctest::ClockInstall install(clock);
    FakeNas nas(R"({"version": null})");
    ASSERT_TRUE(nas.ok());
    MsgPackRpcTcpClient client("127.0.0.1", nas.service());
    auto opened = std::async(std::launch::async, [&] { return client.open(0); });
    ASSERT_TRUE(nas.waitFor("VERSION"));
    clock.advanceMilliseconds(3600 * 1000);
    EXPECT_EQ(opened.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    nas.command("close");
    EXPECT_FALSE(opened.get());
}

TEST_F(RpcClientTest, NothingListeningFailsAtOnce) {
    MsgPackRpcTcpClient client("127.0.0.1", std::to_string(closedPort()));
    EXPECT_FALSE(client.open());
    // A service name nobody knows (looked up locally, no name server asked).
    MsgPackRpcTcpClient unresolvable("127.0.0.1", "no-such-service-name");
    EXPECT_FALSE(unresolvable.open());
    MsgPackRpcTcpClient neverOpened("127.0.0.1", "1");
}

TEST_F(RpcClientTest, PasswordSignInSendsOnlyTheObfuscatedDigest) {
    const std::string password = "correct horse";
    kesptest::LogCapture log;
    FakeNas nas;
    ASSERT_TRUE(nas.ok());
    MsgPackRpcTcpClient client("127.0.0.1", nas.service());
    ASSERT_TRUE(client.open());
    EXPECT_EQ(client.handleAuthenticate(kAnn, password), 0);
    const auto auth = nas.waitFor("AUTH");
    ASSERT_TRUE(auth);
    // Independently: SHA-1 as 40 hex digits, then AES-256-CBC under the configured key.
    const auto sha1 =
        kesptest::python("import hashlib,sys; print(hashlib.sha1(sys.argv[1].encode()).hexdigest())", {password});
    const std::string digest = sha1.out.substr(0, 40);
    const Bytes md5 = kesptest::checkedOutput({"openssl", "dgst", "-md5", "-binary"}, kesptest::bytesOf(kAnn));
    const auto keyIV = kesptest::pythonKeyAndIV(kesptest::fromHex(kesptest::kTestObfuscationKeyHex),
                                                Bytes(md5.begin(), md5.begin() + 8));
    const std::string expected = kesptest::hexOf(kesptest::opensslAes(keyIV, kesptest::bytesOf(digest), false));
    EXPECT_EQ(auth->json, "[\"" + kAnn + "\", \"" + expected + "\"]");
    const std::string wire = nas.request(1);
    EXPECT_EQ(wire.find(password), std::string::npos);
    EXPECT_EQ(wire.find(digest), std::string::npos);
    EXPECT_TRUE(nas.events("NONRAW").empty());
    // Nothing of the secret reaches the log either.
    EXPECT_EQ(log.all().find(password), std::string::npos);
    EXPECT_EQ(log.all().find(digest), std::string::npos);
    EXPECT_EQ(log.all().find(expected.substr(0, 16)), std::string::npos);
}

TEST_F(RpcClientTest, PasswordSignInResults) {
    struct Case {
        const char* action;
        int result;
    } cases[] = {{R"({"result": true})", 0}, {R"({"result": false})", -1}, {R"({"result": 1})", -1},
                 {R"({"error": 5})", 5},     {R"({"error": 1})", -1},      {R"({"error": 2})", -1},
                 {R"({"error": "no"})", -1}, {R"({"error": 0})", -1},      {R"({"close": true})", -1}};
    for (const Case& c : cases) {
        FakeNas nas(std::string(R"({"methods": {"3:authenticate": )") + c.action + "}}");
        ASSERT_TRUE(nas.ok());
        MsgPackRpcTcpClient client("127.0.0.1", nas.service());
        ASSERT_TRUE(client.open());
        EXPECT_EQ(client.handleAuthenticateSha1(kAnn, std::string(40, 'a')), c.result) << c.action;
    }
}

TEST_F(RpcClientTest, CertificateSignInSignsTheDevicesToken) {
    Kesp::X509Certificate certificate;
    const Bytes der =
        kesptest::makeCertificate(kesptest::keyFixture("user.pem"), "KTM-0000002a-0001-0002-0003-00000000abcd",
                                  kesptest::keyFixture("issuer.pem"));
    ASSERT_TRUE(certificate.readFromBuffer(der.data(), static_cast<int>(der.size())));
    Kesp::RSAKey key;
    const Bytes keyDer = kesptest::readFile(kesptest::keyFixture("user.der"));
    ASSERT_TRUE(key.fromByteBuffer(Kesp::tqDynaByteBuffer(keyDer.data(), static_cast<int>(keyDer.size())), true));
    {
        kesptest::LogCapture log;
        FakeNas nas;
        ASSERT_TRUE(nas.ok());
        MsgPackRpcTcpClient client("127.0.0.1", nas.service());
        ASSERT_TRUE(client.open());
        EXPECT_EQ(client.authenticate(certificate, key), 0);
        EXPECT_EQ(log.all().find("nas-token-0001"), std::string::npos);
        EXPECT_EQ(nas.waitFor("VERIFY")->json, "true");
        EXPECT_TRUE(nas.events("NONRAW").empty());
    }
    struct Case {
        const char* scenario;
        int result;
        size_t requests;
    } cases[] = {{R"({"token": 5})", -1, 1},
                 {R"({"methods": {"4:getToken": {"error": 100}}})", -1, 1},
                 {R"({"methods": {"5:verifySignature": {"error": 100}}})", 100, 2},
                 {R"({"methods": {"5:verifySignature": {"result": false}}})", -1, 2}};
    for (const Case& c : cases) {
        FakeNas nas(c.scenario);
        ASSERT_TRUE(nas.ok());
        MsgPackRpcTcpClient client("127.0.0.1", nas.service());
        ASSERT_TRUE(client.open());
        EXPECT_EQ(client.authenticate(certificate, key), c.result) << c.scenario;
        // Asked once more: all of this session's requests are then in.
        client.handleCapabilities();
        ASSERT_TRUE(nas.waitFor("REQ", c.requests + 1));
        EXPECT_EQ(nas.events("REQ").size(), c.requests + 1) << c.scenario;
    }
}

TEST_F(RpcClientTest, ASilentDeviceDoesNotHoldASignInForever) {
    Kesp::ManualTimeSource clock;
    rpctest::ClockInstall install(clock);
    LogWaiter waiting("Waiting up to 20000 ms for the reply to call 0");
    FakeNas nas(R"({"methods": {"3:authenticate": {"silent": true}}})");
    ASSERT_TRUE(nas.ok());
    MsgPackRpcTcpClient client("127.0.0.1", nas.service());
    ASSERT_TRUE(client.open(0));
    auto result = std::async(std::launch::async, [&] { return client.handleAuthenticate(kAnn, "pw"); });
    ASSERT_TRUE(waiting.wait());
    clock.advanceMilliseconds(20000);
    EXPECT_EQ(result.get(), -1);
    EXPECT_TRUE(client.handleCapabilities().size() == 2);
}

TEST_F(RpcClientTest, ThePeerGoingAwayEndsAWaitingCall) {
    FakeNas nas(R"({"methods": {"0:capabilities": {"silent": true}}})");
    ASSERT_TRUE(nas.ok());
    MsgPackRpcTcpClient client("127.0.0.1", nas.service());
    ASSERT_TRUE(client.open());
    auto caps = std::async(std::launch::async, [&] { return client.handleCapabilities(); });
    ASSERT_TRUE(nas.waitFor("REQ"));
    nas.command("close");
    EXPECT_TRUE(caps.get().empty());
    EXPECT_EQ(client.handleAuthenticateSha1(kAnn, std::string(40, 'a')), -1);
}
