#include "relay/core/usercred/tqUCLink.h"

#include <atomic>

#include "relay/connect/tunnel/TunnelTestSupport.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/usercred/Invitation.h"
#include "relay/core/usercred/tqTokenByteBuffer.h"
#include "relay/core/usercred/tqUCTokens.h"
#include "relay/core/usercred/tqUserCredentialsAnonymous.h"
#include "relay/core/usercred/tqUserCredentialsAuthenticated.h"
#include "relay/core/usercred/tqUserCredentialsError.h"
#include "relay/support/KespTestSupport.h"
#include "relay/testkit/FakeCredentialsServer.h"

using Kesp::tqDynaByteBuffer;
using kesptest::Bytes;
using kesptest::FakeCredentialsServer;

namespace {

Bytes bytesOfBuffer(const Kesp::tqByteBuffer& b) {
    return Bytes(b.getPointer(), b.getPointer() + b.size());
}

tqDynaByteBuffer buffer(const std::string& s) {
    return tqDynaByteBuffer(s.data(), static_cast<int>(s.size()));
}

class CredentialsLinkTest : public tunneltest::TunnelFixture {
protected:
    void SetUp() override {
        if (!net_.ok()) GTEST_SKIP() << "skipped: " << net_.reason();
        server_ = std::make_unique<FakeCredentialsServer>(script());
        FakeCredentialsServer::Account ann;
        ann.accessKey = kesptest::bytesOf("ann-access-key16");
        ann.certificate = kesptest::bytesOf("ann's certificate");
        ann.privateKeyBlob = kesptest::bytesOf("enciphered key of ann");
        ann.version = 4;
        ann.deviceList = kesptest::bytesOf("device list v1");
        server_->addAccount("ann@example.test", ann);
    }
    ~CredentialsLinkTest() override {
        delete anonymous_;
        delete authenticated_;
        server_.reset();
    }
    void openAnonymous(uint32_t timeoutMs = 20000) {
        const Kesp::HostAddress local(std::string("127.0.0.1"));
        ASSERT_EQ(Kesp::createTqUCAnonymous(anonymous_, timeoutMs, &local, server_->port(), nullptr, nullptr), 0);
        ASSERT_NE(anonymous_, nullptr);
    }
    void openAuthenticated(uint32_t timeoutMs = 20000) {
        const Kesp::HostAddress local(std::string("127.0.0.1"));
        ASSERT_EQ(Kesp::createTqUCAuthenticated(authenticated_, timeoutMs, &clientCert_, &clientKey_, &local,
                                                server_->port()),
                  0);
    }

    kesptest::KitNetwork net_;
    std::unique_ptr<FakeCredentialsServer> server_;
    Kesp::tqUserCredentialsAnonymous* anonymous_ = nullptr;
    Kesp::tqUserCredentialsAuthenticated* authenticated_ = nullptr;
};

}  // namespace

TEST(CredentialsFrame, PaddingTable) {
    // Body bytes before the padding: u. u mod 16 in {0,1,2,3,6,15} from one text field of n bytes (u = n + 5).
    for (size_t u : {16u, 17u, 18u, 19u, 6u, 15u, 31u}) {
        const std::string value(u - 5, 'x');
        Kesp::tqUCTokenEmailWrite field(value);
        Kesp::tqTokenByteBuffer message;
        ASSERT_TRUE(message.packTokens("CRUQ", {&field}));
        const Bytes sent = bytesOfBuffer(message);
        EXPECT_EQ(sent, FakeCredentialsServer::frame("CRUQ", kesptest::tlv("EMAL", kesptest::bytesOf(value))))
            << "u=" << u;
        EXPECT_EQ(sent.size() % 16, 0u);
        const size_t r = u % 16;
        EXPECT_EQ(sent.size() - 8 - u, r < 3 ? 8 - r : 24 - r) << "u=" << u;
    }
    // Six bytes before the padding: an 18-byte padding field (13 value bytes), L = 24.
    const std::string a = "a";
    Kesp::tqUCTokenEmailWrite one(a);
    Kesp::tqTokenByteBuffer message;
    ASSERT_TRUE(message.packTokens("GULQ", {&one}));
    EXPECT_EQ(message.size(), 32);
    EXPECT_EQ(message.getPointer()[3], 24);
}

TEST(CredentialsFrame, StatusTexts) {
    struct Case {
        uint32_t code;
        const char* text;
    } cases[] = {{1085, "INVALID_ACCESS_KEY"},
                 {3, "UC_Rejected"},
                 {0, "tqUC:Unknown error"},
                 {2147483647, "GENERIC_ERROR"},
                 {99, "tqUC:Unknown error"},
                 {1, "UC_Timeout"},
                 {6, "UC_BadReply"},
                 {1110, "NO_PENDING_INVITES"},
                 {1282, "BLOCKED_EMAIL_DOMAIN"},
                 {1111, "tqUC:Unknown error"}};
    for (const Case& c : cases) EXPECT_EQ(Kesp::tqUserCredentialsErrorToString(c.code), c.text) << c.code;
}

TEST_F(CredentialsLinkTest, TheServerVersionRequestIsSixteenBytes) {
    openAnonymous();
    uint32_t version = 0;
    ASSERT_EQ(anonymous_->getServerVersion(version), 0u);
    EXPECT_EQ(version, 7u);
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].raw, (Bytes{'G', 0, 0, 8, 'G', 'S', 'V', 'Q', 'P', 'A', 'D', 'D', 3, 0, 0, 0}));
}

TEST_F(CredentialsLinkTest, EveryAnonymousOperation) {
    openAnonymous();
    uint32_t a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(anonymous_->getServerAPIVersion2(a, b, c, d), 0u);
    EXPECT_EQ((std::vector<uint32_t>{a, b, c, d}), (std::vector<uint32_t>{1, 3, 2, 4}));

    tqDynaByteBuffer cert, blob;
    uint32_t version = 0;
    ASSERT_EQ(anonymous_->readCredentials("ann@example.test", buffer("ann-access-key16"), version, cert, blob), 0u);
    EXPECT_EQ(version, 4u);
    EXPECT_EQ(cert.toString(), "ann's certificate");
    EXPECT_EQ(blob.toString(), "enciphered key of ann");
    // A refusal that carries only its status gives that status.
    EXPECT_EQ(anonymous_->readCredentials("ann@example.test", buffer("wrong"), version, cert, blob), 1085u);
    EXPECT_EQ(anonymous_->readCredentials("nobody@example.test", buffer("x"), version, cert, blob), 1000u);

    ASSERT_EQ(anonymous_->storeCredentials("KTM-1-2-3-4-5", "123456", buffer("new blob"), buffer("k"), version), 0u);
    EXPECT_EQ(version, 5u);
    EXPECT_EQ(kesptest::textOf(*kesptest::findRecord(server_->requests().back().fields, "USEI")), "KTM-1-2-3-4-5");

    ASSERT_EQ(anonymous_->createUser("bob@example.test", "a hint", buffer("PUBLIC"), buffer("bob-akey"), "fr_FR", cert),
              0u);
    EXPECT_EQ(cert.toString(), "CERT-OF-bob@example.test");
    EXPECT_EQ(anonymous_->createUser("bob@example.test", "", buffer("P"), buffer("k"), "", cert), 1015u);
    const auto create = server_->requests()[server_->requests().size() - 2];
    EXPECT_EQ(create.code, "CRUQ");
    std::vector<std::string> tags;
    for (const auto& f : create.fields) tags.push_back(f.tag);
    EXPECT_EQ(tags, (std::vector<std::string>{"EMAL", "HINT", "PUBK", "AKEY", "LOCA"}));

    ASSERT_EQ(anonymous_->createUserCombined("cy@example.test", buffer("PUB"), buffer("BLOB"), buffer("ak"), "h",
                                             "de_DE", cert),
              0u);
    EXPECT_EQ(anonymous_->confirmUserCombined("cy@example.test", buffer("ak"), "999999"), 1045u);
    EXPECT_EQ(anonymous_->confirmUserCombined("cy@example.test", buffer("ak"), "123456"), 0u);
    EXPECT_TRUE(server_->account("cy@example.test").confirmed);
    for (const auto& r : server_->requests()) EXPECT_TRUE(r.paddingOk) << r.code;
}

TEST_F(CredentialsLinkTest, EveryAuthenticatedOperation) {
    openAuthenticated();
    uint32_t version = 0;
    tqDynaByteBuffer list, cert;
    ASSERT_EQ(authenticated_->getDeviceList(version, list), 0u);
    EXPECT_EQ(version, 1u);
    EXPECT_EQ(list.toString(), "device list v1");
    ASSERT_EQ(authenticated_->setDeviceList(1, buffer("device list v2")), 0u);
    EXPECT_EQ(authenticated_->setDeviceList(1, buffer("stale")), 1035u);
    ASSERT_EQ(authenticated_->getDeviceListVersion(version), 0u);
    EXPECT_EQ(version, 2u);
    ASSERT_EQ(authenticated_->getCredentialsVersion(version), 0u);
    EXPECT_EQ(version, 4u);
    ASSERT_EQ(authenticated_->updateCredentials(4, buffer("akey2"), buffer("blob2"), "it_IT", "hint2"), 0u);
    EXPECT_EQ(server_->account("ann@example.test").privateKeyBlob, kesptest::bytesOf("blob2"));
    ASSERT_EQ(authenticated_->getCertFromEmail("ann@example.test", cert), 0u);
    EXPECT_EQ(cert.toString(), "ann's certificate");
    EXPECT_EQ(authenticated_->getCertFromEmail("zed@example.test", cert), 1005u);
    std::string locales;
    ASSERT_EQ(authenticated_->getUserLocales("ann@example.test", locales), 0u);
    EXPECT_EQ(locales, "it_IT");
    EXPECT_EQ(authenticated_->eraseInvite(42), 0u);
    EXPECT_EQ(authenticated_->eraseInvite(41), 1145u);
    EXPECT_EQ(authenticated_->deleteAnonymousInvite("anon-1", buffer("k")), 0u);
    std::vector<Kesp::Invitation> invitations;
    EXPECT_EQ(authenticated_->getInviteList(invitations), 0u);
    EXPECT_TRUE(invitations.empty());
}

TEST_F(CredentialsLinkTest, BadRepliesTable) {
    struct Case {
        const char* why;
        Bytes reply;
        uint32_t expected;
    } cases[] = {
        {"extra field",
         FakeCredentialsServer::frame("GSVR", kesptest::cat({kesptest::tlvU32("VERS", 1), kesptest::tlvU32("STAT", 0),
                                                             kesptest::tlvU32("XTRA", 0)})),
         5},
        {"no status", FakeCredentialsServer::frame("GSVR", kesptest::tlvU32("VERS", 1)), 5},
        {"another reply",
         FakeCredentialsServer::frame("GCRR",
                                      kesptest::cat({kesptest::tlvU32("VERS", 1), kesptest::tlvU32("STAT", 0)})),
         6},
        // Last: its stray bytes make the link unusable afterwards.
        {"no padding",
         kesptest::cat(
             {Bytes{'G', 0, 0, 18, 'G', 'S', 'V', 'R'}, kesptest::tlvU32("VERS", 1), kesptest::tlvU32("STAT", 0)}),
         5},
    };
    std::atomic<size_t> next{0};  // the fake's thread reads it
    server_->setOverride([&](const FakeCredentialsServer::Frame&) { return cases[next.load()].reply; });
    openAnonymous();
    for (; next < std::size(cases); ++next) {
        uint32_t version = 0;
        EXPECT_EQ(anonymous_->getServerVersion(version), cases[next].expected) << cases[next].why;
    }
}

TEST_F(CredentialsLinkTest, AFrameThatCannotBeReadEndsTheLinkAtOnce) {
    for (const Bytes& reply : {kesptest::cat({Bytes{'H', 0, 0, 8}, kesptest::bytesOf("GSVRPADD"), Bytes{3, 0, 0, 0}}),
                               kesptest::cat({Bytes{'G', 0x00, 0xFF, 0xF9}, kesptest::bytesOf("GSVR"), Bytes(8, 0)})}) {
        server_->setOverride([&](const FakeCredentialsServer::Frame&) { return reply; });
        delete anonymous_;
        anonymous_ = nullptr;
        // A wait without limit: only the end of the link can end it.
        openAnonymous(0);
        uint32_t version = 0;
        EXPECT_EQ(anonymous_->getServerVersion(version), 1u);
        EXPECT_EQ(anonymous_->getServerVersion(version), 4u);  // the link stays down: nothing can be sent
    }
}

TEST_F(CredentialsLinkTest, OpeningFailures) {
    const Kesp::HostAddress local(std::string("127.0.0.1"));
    EXPECT_EQ(Kesp::createTqUCAuthenticated(authenticated_, 1000, nullptr, &clientKey_, &local, server_->port()), 20);
    EXPECT_EQ(Kesp::createTqUCAuthenticated(authenticated_, 1000, &clientCert_, nullptr, &local, server_->port()), 20);
    EXPECT_EQ(Kesp::createTqUCAnonymous(anonymous_, 1000, &local, server_->port(), &clientCert_, nullptr), 10);
    uint16_t port;
    {
        kesptest::FakePeer gone([](kesptest::Conn&, int) {});
        port = gone.port();
    }
    EXPECT_EQ(Kesp::createTqUCAnonymous(anonymous_, 1000, &local, port, &clientCert_, &clientKey_), 15);
    EXPECT_EQ(anonymous_, nullptr);
    EXPECT_EQ(authenticated_, nullptr);
    EXPECT_EQ(Kesp::tqUCOpenResultToString(15), "connectionFailed");
    EXPECT_EQ(Kesp::tqUCOpenResultToString(3), "Undefined error(should not happen)");
}
