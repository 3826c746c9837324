#include "platform/net/HTTPAuthentication.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Hex.h"
#include "support/TestSupport.h"

namespace {

using pf::HTTPAuthentication;
using pf::HTTPMessage;

std::shared_ptr<HTTPMessage> challenge(long status, const std::string& value) {
    return HTTPMessage::createResponse(status, "HTTP/1.1 " + std::to_string(status), pf::kHTTPVersion1_1,
                                       {{status == 407 ? "Proxy-Authenticate" : "WWW-Authenticate", value}});
}

pf::Dictionary credentials(const std::string& user, const std::string& password, const std::string& domain = {}) {
    pf::Dictionary d{{pf::kHTTPAuthenticationUsername, user}, {pf::kHTTPAuthenticationPassword, password}};
    if (!domain.empty()) d.set(pf::kHTTPAuthenticationAccountDomain, domain);
    return d;
}

std::string param(const std::string& header, const std::string& name) {
    auto parsed = pf::parseHTTPChallenges(header);
    if (parsed.empty()) return {};
    auto it = parsed[0].params.find(name);
    return it == parsed[0].params.end() ? std::string() : it->second;
}

TEST(HTTPAuthentication, BasicAnswerAndRefusal) {
    auto auth =
        HTTPAuthentication::createFromResponse(*challenge(401, "Basic realm=\"WallyWorld\", charset=\"UTF-8\""));
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->method(), "Basic");
    EXPECT_EQ(auth->realm(), "WallyWorld");
    EXPECT_TRUE(auth->requiresUserNameAndPassword());
    EXPECT_FALSE(auth->requiresAccountDomain());
    auto request = HTTPMessage::createRequest("GET", "http://h.test/", pf::kHTTPVersion1_1);
    ASSERT_TRUE(auth->applyCredentials(*request, credentials("Aladdin", "open sesame")));
    EXPECT_EQ(request->headerFieldValue("Authorization"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    // Challenged again after answering: refused.
    auth->updateFromResponse(*challenge(401, "Basic realm=\"WallyWorld\""));
    pf::ErrorPtr error;
    EXPECT_FALSE(auth->isValid(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), pf::kStreamErrorHTTPAuthenticationBadPassword);

    // A proxy challenge answers with Proxy-Authorization.
    auto proxy = HTTPAuthentication::createFromResponse(*challenge(407, "Basic realm=\"p\""));
    ASSERT_TRUE(proxy);
    auto viaProxy = HTTPMessage::createRequest("GET", "http://h.test/", pf::kHTTPVersion1_1);
    ASSERT_TRUE(proxy->applyCredentials(*viaProxy, credentials("u", "p")));
    EXPECT_TRUE(viaProxy->headerFieldValue("Proxy-Authorization"));
    EXPECT_FALSE(viaProxy->headerFieldValue("Authorization"));
}

// RFC 7616 section 3.9.1.
TEST(HTTPAuthentication, DigestMatchesTheRFCExamples) {
    struct Case {
        const char* algorithm;
        const char* response;
    };
    for (const Case& c : {Case{"MD5", "8ca523f5e9506fed4657c9700eebdbec"},
                          Case{"SHA-256", "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"}}) {
        auto auth = HTTPAuthentication::createFromResponse(
            *challenge(401, std::string("Digest realm=\"http-auth@example.org\", qop=\"auth, auth-int\", algorithm=") +
                                c.algorithm +
                                ", nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", "
                                "opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\""));
        ASSERT_TRUE(auth) << c.algorithm;
        EXPECT_EQ(auth->method(), "Digest");
        auth->setClientNonceForTesting("f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ");
        auto request = HTTPMessage::createRequest("GET", "http://www.example.org/dir/index.html", pf::kHTTPVersion1_1);
        ASSERT_TRUE(auth->applyCredentials(*request, credentials("Mufasa", "Circle of Life")));
        auto header = *request->headerFieldValue("Authorization");
        EXPECT_EQ(param(header, "response"), c.response) << header;
        EXPECT_EQ(param(header, "nc"), "00000001");
        EXPECT_EQ(param(header, "qop"), "auth");
        EXPECT_EQ(param(header, "uri"), "/dir/index.html");
        EXPECT_EQ(param(header, "opaque"), "FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS");
        // The next answer counts on.
        auto next = HTTPMessage::createRequest("GET", "http://www.example.org/dir/index.html", pf::kHTTPVersion1_1);
        ASSERT_TRUE(auth->applyCredentials(*next, credentials("Mufasa", "Circle of Life")));
        EXPECT_EQ(param(*next->headerFieldValue("Authorization"), "nc"), "00000002");
    }
}

TEST(HTTPAuthentication, AStaleNonceKeepsTheObjectAndStartsCountingAgain) {
    auto auth =
        HTTPAuthentication::createFromResponse(*challenge(401, "Digest realm=\"r\", qop=\"auth\", nonce=\"one\""));
    ASSERT_TRUE(auth);
    auto request = HTTPMessage::createRequest("GET", "http://h.test/x", pf::kHTTPVersion1_1);
    ASSERT_TRUE(auth->applyCredentials(*request, credentials("u", "p")));
    auth->updateFromResponse(*challenge(401, "Digest realm=\"r\", qop=\"auth\", nonce=\"two\", stale=true"));
    EXPECT_TRUE(auth->isValid());
    ASSERT_TRUE(auth->applyCredentials(*request, credentials("u", "p")));
    auto header = *request->headerFieldValue("Authorization");
    EXPECT_EQ(param(header, "nonce"), "two");
    EXPECT_EQ(param(header, "nc"), "00000001");
}

TEST(HTTPAuthentication, ChallengeChoiceAndParsing) {
    struct Case {
        const char* value;
        const char* method;  // empty: no object
        const char* realm;
    };
    for (const Case& c : {
             Case{"Basic realm=\"a\", Digest realm=\"b\", nonce=\"n\"", "Digest", "b"},
             Case{"Digest realm=\"md5\", nonce=\"n\", Digest realm=\"sha\", nonce=\"m\", algorithm=SHA-256", "Digest",
                  "sha"},
             Case{"Negotiate, NTLM", "NTLM", ""},
             Case{"Basic realm=\"with, comma \\\"quoted\\\"\"", "Basic", "with, comma \"quoted\""},
             Case{"Digest realm=\"x\", nonce=\"n\", algorithm=SHA-512-256", "", ""},
             Case{"Bearer realm=\"api\"", "", ""},
             Case{"", "", ""},
         }) {
        auto auth = HTTPAuthentication::createFromResponse(*challenge(401, c.value));
        if (!*c.method) {
            EXPECT_FALSE(auth) << c.value;
            continue;
        }
        ASSERT_TRUE(auth) << c.value;
        EXPECT_EQ(auth->method(), c.method) << c.value;
        EXPECT_EQ(auth->realm().value_or(""), c.realm) << c.value;
    }
    // Only 401 and 407 carry challenges.
    EXPECT_FALSE(HTTPAuthentication::createFromResponse(*challenge(200, "Basic realm=\"a\"")));
}

TEST(HTTPAuthentication, MD4AndNTOWFv2) {
    // RFC 1320 appendix A.5, and MS-NLMP 4.2.4.1.1.
    EXPECT_EQ(pf::Hex::encode(pf::ntlm::md4("")), "31d6cfe0d16ae931b73c59d7e0c089c0");
    EXPECT_EQ(pf::Hex::encode(pf::ntlm::md4("abc")), "a448017aaf21d8525fc10ae87aa6729d");
    EXPECT_EQ(pf::Hex::encode(
                  pf::ntlm::md4("12345678901234567890123456789012345678901234567890123456789012345678901234567890")),
              "e33b4ddc9c38f2199c3e7b164fcc0536");
    EXPECT_EQ(pf::Hex::encode(pf::ntlm::md4(pf::ntlm::utf16le("Password"))), "a4f49c406510bdcab6824ee7c30fd852");
    EXPECT_EQ(pf::Hex::encode(pf::ntlm::ntowfv2("User", "Password", "Domain")), "0c868a403bfd7a93a3001ef22ef02e3f");
}

TEST(HTTPAuthentication, NTLMNegotiatesThenAnswersTheServerChallenge) {
    auto auth = HTTPAuthentication::createFromResponse(*challenge(401, "NTLM"));
    ASSERT_TRUE(auth);
    EXPECT_TRUE(auth->requiresAccountDomain());
    EXPECT_FALSE(auth->realm());
    auto request = HTTPMessage::createRequest("GET", "http://h.test/", pf::kHTTPVersion1_1);
    ASSERT_TRUE(auth->applyCredentials(*request, credentials("User", "Password", "Domain")));
    auto negotiate = pf::Base64::decode(request->headerFieldValue("Authorization")->substr(5));
    ASSERT_TRUE(negotiate);
    EXPECT_EQ(std::string(negotiate->begin(), negotiate->begin() + 8), std::string("NTLMSSP\0", 8));
    EXPECT_EQ((*negotiate)[8], 1);

    // A challenge message with the server challenge 0123456789abcdef.
    std::string m(48, '\0');
    m.replace(0, 8, std::string("NTLMSSP\0", 8));
    m[8] = 2;
    const unsigned char server[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    for (int i = 0; i < 8; ++i) m[24 + i] = static_cast<char>(server[i]);
    m[44] = 48;
    auth->updateFromResponse(*challenge(401, "NTLM " + pf::Base64::encode(m)));
    ASSERT_TRUE(auth->isValid());
    auth->setNTLMClientChallengeForTesting(std::string(8, '\xaa'), 0);
    ASSERT_TRUE(auth->applyCredentials(*request, credentials("User", "Password", "Domain")));
    auto answer = pf::Base64::decode(request->headerFieldValue("Authorization")->substr(5));
    ASSERT_TRUE(answer);
    std::string a(answer->begin(), answer->end());
    EXPECT_EQ(a[8], 3);
    auto field = [&](std::size_t at) {
        std::size_t length = static_cast<unsigned char>(a[at]) | (static_cast<unsigned char>(a[at + 1]) << 8);
        std::size_t offset = static_cast<unsigned char>(a[at + 4]) | (static_cast<unsigned char>(a[at + 5]) << 8);
        return a.substr(offset, length);
    };
    EXPECT_EQ(field(28), pf::ntlm::utf16le("Domain"));
    EXPECT_EQ(field(36), pf::ntlm::utf16le("User"));
    // The NT answer starts with its proof over the server challenge and the blob that follows it.
    std::string nt = field(20);
    ASSERT_GT(nt.size(), 16u);
    EXPECT_EQ(nt.substr(16, 2), std::string("\x01\x01", 2));
    // Refused after the answer: no third leg.
    auth->updateFromResponse(*challenge(401, "NTLM"));
    EXPECT_FALSE(auth->isValid());
}

// An NTLM exchange that has sent its negotiate message and waits for the server's challenge.
std::shared_ptr<HTTPAuthentication> ntlmAfterNegotiate() {
    auto auth = HTTPAuthentication::createFromResponse(*challenge(401, "NTLM"));
    auto request = HTTPMessage::createRequest("GET", "http://h.test/", pf::kHTTPVersion1_1);
    if (!auth || !auth->applyCredentials(*request, credentials("User", "Password", "Domain"))) return nullptr;
    return auth;
}

std::string ntlmChallengeMessage(std::uint16_t infoLength, std::uint32_t infoOffset, std::size_t size = 48) {
    std::string m(size, '\0');
    m.replace(0, 8, std::string("NTLMSSP\0", 8));
    m[8] = 2;
    auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) m[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    put(40, infoLength, 2);
    put(42, infoLength, 2);
    put(44, infoOffset, 4);
    return m;
}

TEST(HTTPAuthentication, AnNTLMChallengeWhoseFieldsPointOutsideItIsRefused) {
    std::ifstream in(pftest::fixturePath("crashes/ntlm-challenge-target-info-offset-wraps.bin"), std::ios::binary);
    std::string wraps{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(wraps.size(), 48u);
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"offset plus length wraps round", wraps},
        {"offset past the end", ntlmChallengeMessage(0, 49)},
        {"length past the end", ntlmChallengeMessage(8, 44)},
        {"largest length and offset", ntlmChallengeMessage(0xffff, 0xffffffff)},
        {"shorter than the fixed part", ntlmChallengeMessage(0, 0).substr(0, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto auth = ntlmAfterNegotiate();
        ASSERT_TRUE(auth);
        auth->updateFromResponse(*challenge(401, "NTLM " + pf::Base64::encode(c.message)));
        pf::ErrorPtr error;
        EXPECT_FALSE(auth->isValid(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), pf::kStreamErrorHTTPAuthenticationBadPassword);
    }
}

TEST(HTTPAuthentication, AnNTLMChallengeMayEndBeforeOrAtItsTargetInformation) {
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"no target information field", ntlmChallengeMessage(0, 0, 48).substr(0, 32)},
        {"target information ends the message", ntlmChallengeMessage(4, 48, 52)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto auth = ntlmAfterNegotiate();
        ASSERT_TRUE(auth);
        auth->updateFromResponse(*challenge(401, "NTLM " + pf::Base64::encode(c.message)));
        EXPECT_TRUE(auth->isValid());
        auto request = HTTPMessage::createRequest("GET", "http://h.test/", pf::kHTTPVersion1_1);
        EXPECT_TRUE(auth->applyCredentials(*request, credentials("User", "Password", "Domain")));
    }
}

}  // namespace
