// Cookies across redirects, against several origins on loopback: the plain
// port of the peer is also a proxy for any host name, so www.device.test,
// other.device.test and evil.test are three origins without a name resolved.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/JSON.h"
#include "support/TestSupport.h"
#include "tests/app/http/EngineTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;

class CookieOrigins {
public:
    explicit CookieOrigins(const SelfSignedCertificate& certificate)
        : process_({"/usr/bin/python3", pftest::fixturePath("http/cookie_origins.py"), certificate.certificatePath,
                    certificate.keyPath},
                   true) {
        std::istringstream ports(process_.readLine());
        ports >> plain_ >> secure_;
    }
    long plainPort() const { return plain_; }
    std::string plain() const { return "http://127.0.0.1:" + std::to_string(plain_); }
    std::string secure() const { return "https://127.0.0.1:" + std::to_string(secure_); }

private:
    ChildProcess process_;
    long plain_ = 0;
    long secure_ = 0;
};

pf::HTTPCookiePtr redirectCookie(const std::string& name, const std::string& domain, bool hostOnly = true,
                                 const std::string& path = "/", bool secure = false) {
    pf::HTTPCookie::Properties p;
    p.name = name;
    p.value = "1";
    p.domain = domain;
    p.hostOnly = hostOnly;
    p.path = path;
    p.secure = secure;
    return std::make_shared<pf::HTTPCookie>(p);
}

// The cookie names a "Cookie" header carries, sorted.
std::string names(const pf::Value& header) {
    if (!header.isString()) return "";
    std::vector<std::string> out;
    std::istringstream in(header.stringValue());
    std::string pair;
    while (std::getline(in, pair, ';')) {
        pair.erase(0, pair.find_first_not_of(' '));
        out.push_back(pair.substr(0, pair.find('=')));
    }
    std::sort(out.begin(), out.end());
    std::string joined;
    for (const auto& n : out) joined += (joined.empty() ? "" : " ") + n;
    return joined;
}

class RQERedirectCookies : public ::testing::Test {
protected:
    TempDir dir_;
    SelfSignedCertificate certificate_{dir_};
    CookieOrigins peer_{certificate_};
    pf::HTTPCookieStorage& storage_ = pf::HTTPCookieStorage::sharedHTTPCookieStorage();

    void SetUp() override {
        ::setenv("SSL_CERT_FILE", certificate_.certificatePath.c_str(), 1);
        RQEHTTPRequest::setSessionCookies({});
        storage_.removeAllCookies();
        const auto www = url("http://www.device.test/");
        storage_.setCookies({redirectCookie("h", "www.device.test"), redirectCookie("d", "device.test", false),
                             redirectCookie("p", "www.device.test", true, "/start")},
                            *www);
        storage_.setCookies({redirectCookie("n", "127.0.0.1"), redirectCookie("s", "127.0.0.1", true, "/", true)},
                            *url(peer_.secure() + "/"));
    }
    void TearDown() override {
        RQEHTTPRequest::setSessionCookies({});
        storage_.removeAllCookies();
        ::unsetenv("SSL_CERT_FILE");
    }

    struct Landing {
        long status = 0;
        std::string origin;
        std::string cookies;
        std::string method;
    };

    // A POST with a cookie added by hand to `from`/start/hop, which answers
    // `code` towards `to`/land.
    Landing follow(const std::string& from, long code, const std::string& to, bool strict) {
        auto request = RQEHTTPRequest::requestWithURL(
            url(from + "/start/hop?code=" + std::to_string(code) + "&to=" + to + "/land"));
        if (from.find("device.test") != std::string::npos) {
            request->setProxyHost(std::string("127.0.0.1"));
            request->setProxyPort(peer_.plainPort());
        }
        request->setShouldUseRFC2616RedirectBehaviour(strict);
        request->setRequestMethod("POST");
        request->appendPostData(pf::Data{'x'});
        request->setRequestCookies({redirectCookie("hand", "www.device.test")});
        runToEnd(request);
        EXPECT_EQ(request->error(), nullptr) << request->error()->description();
        Landing landing;
        landing.status = request->responseStatusCode();
        auto json = echoed(*request);
        if (json.isDictionary()) {
            landing.origin = json["origin"].stringValue();
            landing.cookies = names(json["cookie"]);
            landing.method = json["method"].stringValue();
        }
        return landing;
    }

    void checkTable(bool strict) {
        const std::string www = "http://www.device.test", other = "http://other.device.test", evil = "http://evil.test";
        struct Row {
            std::string from, to, cookies;
        };
        // What the storage holds for each landing, and nothing else: the
        // landing path is not under /start, a host-only cookie stays on its
        // host, a domain cookie goes to its domain, a secure one over https.
        const std::vector<Row> rows = {
            {www, www, "d h"},
            {www, other, "d"},
            {www, evil, ""},
            {peer_.secure(), peer_.secure(), "n s"},
            {peer_.secure(), peer_.plain(), "n"},
        };
        for (long code : {301L, 302L, 303L, 307L}) {
            for (const auto& row : rows) {
                SCOPED_TRACE(std::to_string(code) + " " + row.from + " -> " + row.to);
                auto landing = follow(row.from, code, row.to, strict);
                EXPECT_EQ(landing.status, 200);
                EXPECT_EQ(landing.origin, row.to);
                EXPECT_EQ(landing.cookies, row.cookies);
                bool keepsMethod = code == 307 || (strict && code != 303);
                EXPECT_EQ(landing.method, keepsMethod ? "POST" : "GET");
            }
        }
        // 308 is not a redirect the engine follows: nothing reaches the target.
        for (const auto& row : rows) {
            SCOPED_TRACE("308 " + row.from + " -> " + row.to);
            auto landing = follow(row.from, 308, row.to, strict);
            EXPECT_EQ(landing.status, 308);
            EXPECT_EQ(landing.origin, "");
        }
    }
};

TEST_F(RQERedirectCookies, ARedirectSendsOnlyTheStoredCookiesOfTheNewURL) {
    checkTable(false);
}

TEST_F(RQERedirectCookies, UnderStrictRedirectsTooTheOldURLsCookiesStayBehind) {
    checkTable(true);
}

TEST_F(RQERedirectCookies, ACookieHeaderSetByHandIsNotForwarded) {
    // Without persistence the hand-set header is the only cookie sent.
    auto request =
        RQEHTTPRequest::requestWithURL(url("http://www.device.test/start/hop?code=307&to=http://www.device.test/land"));
    request->setProxyHost(std::string("127.0.0.1"));
    request->setProxyPort(peer_.plainPort());
    request->setUseCookiePersistence(false);
    request->addRequestHeader("Cookie", "hand=1");
    runToEnd(request);
    ASSERT_EQ(request->error(), nullptr) << request->error()->description();
    auto json = echoed(*request);
    ASSERT_TRUE(json.isDictionary());
    EXPECT_EQ(json["origin"].stringValue(), "http://www.device.test");
    EXPECT_TRUE(json["cookie"].isNone() || json["cookie"].isNull()) << json["cookie"].description();
}

}  // namespace
