#include "platform/net/HTTPCookie.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pf::HTTPCookie;
using pf::HTTPCookieStorage;

pf::URLPtr url(const std::string& text) {
    return pf::URL::URLWithString(text);
}

double since1970(const std::optional<pf::Date>& d) {
    return d ? d->timeIntervalSince1970() : std::nan("");
}

TEST(HTTPCookie, CookieDates) {
    struct Case {
        const char* text;
        double expected;  // seconds since 1970; NaN: not a date
    };
    const Case cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
        {"Sun Nov  6 08:49:37 1994", 784111777},
        {"Wed, 21 Oct 2015 07:28:00 GMT", 1445412480},
        {"21 oct 15 7:28:0", 1445412480},
        {"Thu, 31 Feb 2020 00:00:00 GMT", std::nan("")},
        {"Wed, 21 Oct 2015 25:28:00 GMT", std::nan("")},
        {"Wed, 21 Oct 1600 07:28:00 GMT", std::nan("")},
        {"tomorrow", std::nan("")},
        {"", std::nan("")},
    };
    for (const auto& c : cases) {
        double got = since1970(HTTPCookie::parseCookieDate(c.text));
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << c.text;
        } else {
            EXPECT_EQ(got, c.expected) << c.text;
        }
    }
}

TEST(HTTPCookie, SetCookieAttributes) {
    auto from = url("http://www.example.com/dir/page");
    struct Case {
        const char* header;
        bool accepted;
        const char* name;
        const char* value;
        const char* domain;
        bool hostOnly;
        const char* path;
        bool secure;
        bool session;
    };
    const Case cases[] = {
        {"a=b", true, "a", "b", "www.example.com", true, "/dir", false, true},
        {" a = spaced value ; Path=relative", true, "a", "spaced value", "www.example.com", true, "/dir", false, true},
        {"a=b; Domain=.Example.COM; Path=/; Secure; HttpOnly", true, "a", "b", "example.com", false, "/", true, true},
        {"a=b; Domain=www.example.com", true, "a", "b", "www.example.com", false, "/dir", false, true},
        {"a=; Max-Age=60", true, "a", "", "www.example.com", true, "/dir", false, false},
        {"a=b; Domain=other.com", false, "", "", "", false, "", false, false},
        {"a=b; Domain=ample.com", false, "", "", "", false, "", false, false},
        {"a=b; Domain=com", false, "", "", "", false, "", false, false},
        {"=b", false, "", "", "", false, "", false, false},
        {"no-equals-sign", false, "", "", "", false, "", false, false},
    };
    for (const auto& c : cases) {
        auto cookie = HTTPCookie::cookieWithSetCookieString(c.header, *from);
        ASSERT_EQ(cookie != nullptr, c.accepted) << c.header;
        if (!cookie) continue;
        EXPECT_EQ(cookie->name(), c.name) << c.header;
        EXPECT_EQ(cookie->value(), c.value) << c.header;
        EXPECT_EQ(cookie->domain(), c.domain) << c.header;
        EXPECT_EQ(cookie->isHostOnly(), c.hostOnly) << c.header;
        EXPECT_EQ(cookie->path(), c.path) << c.header;
        EXPECT_EQ(cookie->isSecure(), c.secure) << c.header;
        EXPECT_EQ(cookie->isSessionOnly(), c.session) << c.header;
    }
}

TEST(HTTPCookie, MaxAgeWinsOverExpiresAndZeroExpires) {
    auto from = url("http://example.com/");
    auto now = pf::Date::now();
    auto lasting =
        HTTPCookie::cookieWithSetCookieString("a=b; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Max-Age=3600", *from);
    ASSERT_TRUE(lasting && lasting->expiresDate());
    EXPECT_NEAR(lasting->expiresDate()->timeIntervalSinceDate(now), 3600, 5);
    EXPECT_FALSE(lasting->isExpired(now));
    auto old = HTTPCookie::cookieWithSetCookieString("a=b; Expires=Wed, 21 Oct 2015 07:28:00 GMT", *from);
    EXPECT_TRUE(old->isExpired(now));
    auto zero = HTTPCookie::cookieWithSetCookieString("a=b; Max-Age=0", *from);
    EXPECT_TRUE(zero->isExpired(now));
}

TEST(HTTPCookie, AnAddressHostKeepsItsCookiesToItself) {
    auto from = url("http://127.0.0.1:8080/");
    auto cookie = HTTPCookie::cookieWithSetCookieString("a=b; Domain=127.0.0.1", *from);
    ASSERT_TRUE(cookie);
    EXPECT_TRUE(cookie->isHostOnly());
    EXPECT_FALSE(HTTPCookie::cookieWithSetCookieString("a=b; Domain=0.0.1", *from));
}

TEST(HTTPCookie, RepeatedFieldsJoinedWithCommasAreSplitOutsideDates) {
    auto cookies = HTTPCookie::cookiesWithResponseHeaderFields(
        {{"Set-Cookie", "a=1; Expires=Wed, 21 Oct 2037 07:28:00 GMT, b=2,c=3; Path=/x, d=4, 5"}},
        *url("http://example.com/"));
    ASSERT_EQ(cookies.size(), 4u);
    EXPECT_EQ(since1970(cookies[0]->expiresDate()), 2139722880);
    EXPECT_EQ(cookies[1]->name(), "b");
    EXPECT_EQ(cookies[2]->path(), "/x");
    EXPECT_EQ(cookies[3]->value(), "4, 5");
}

TEST(HTTPCookie, OnlySetCookieFieldsGiveCookies) {
    auto cookies = HTTPCookie::cookiesWithResponseHeaderFields(
        {{"Set-Cookie", "a=1"}, {"Content-Type", "text/plain"}, {"set-cookie", "b=2; Path=/x"}, {"Set-Cookie", "bad"}},
        *url("http://example.com/"));
    ASSERT_EQ(cookies.size(), 2u);
    EXPECT_EQ(cookies[0]->name(), "a");
    EXPECT_EQ(cookies[1]->path(), "/x");
}

class HTTPCookieStorageTest : public ::testing::Test {
protected:
    HTTPCookieStorage storage_;

    void set(const std::string& header, const std::string& from) {
        auto u = url(from);
        storage_.setCookies({HTTPCookie::cookieWithSetCookieString(header, *u)}, *u);
    }
    std::string sentTo(const std::string& to) {
        std::string out;
        for (const auto& c : storage_.cookiesForURL(*url(to))) out += (out.empty() ? "" : " ") + c->name();
        return out;
    }
};

TEST_F(HTTPCookieStorageTest, DomainPathAndSecureMatching) {
    set("host=1", "http://example.com/");
    set("domain=1; Domain=example.com", "http://example.com/");
    set("dir=1; Path=/dir", "http://example.com/");
    set("secure=1; Secure", "https://example.com/");
    EXPECT_EQ(sentTo("http://example.com/"), "host domain");
    EXPECT_EQ(sentTo("http://sub.example.com/"), "domain");
    EXPECT_EQ(sentTo("http://notexample.com/"), "");
    EXPECT_EQ(sentTo("http://example.com/dir/x"), "dir host domain");  // longer paths first
    EXPECT_EQ(sentTo("http://example.com/dir"), "dir host domain");
    EXPECT_EQ(sentTo("http://example.com/dirx"), "host domain");
    EXPECT_EQ(sentTo("https://example.com/"), "host domain secure");
}

TEST_F(HTTPCookieStorageTest, ALaterCookieReplacesItsSlotAndAnExpiredOneRemovesIt) {
    set("a=1", "http://example.com/");
    set("b=1", "http://example.com/");
    set("a=2", "http://example.com/");
    auto all = storage_.cookies();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->value(), "2");
    set("a=3; Max-Age=0", "http://example.com/");
    EXPECT_EQ(sentTo("http://example.com/"), "b");
    // A cookie for another host is not stored from here.
    auto foreign = HTTPCookie::cookieWithSetCookieString("c=1", *url("http://other.com/"));
    storage_.setCookies({foreign}, *url("http://example.com/"));
    EXPECT_EQ(storage_.cookies().size(), 1u);
}

// A domain that unrelated sites register names under gets no cookie that
// would reach all of them; its registered names do.
TEST_F(HTTPCookieStorageTest, PublicSuffixesGetNoDomainCookies) {
    struct Case {
        const char* header;
        const char* from;
        bool kept;
        const char* sentTo;  // where a kept cookie goes ("" when refused)
        const char* notSentTo;
    } cases[] = {
        {"a=1; Domain=co.uk", "http://www.example.co.uk/", false, "", "http://other.co.uk/"},
        {"a=1; Domain=.CO.UK", "http://www.example.co.uk/", false, "", "http://other.co.uk/"},
        {"a=1; Domain=example.co.uk", "http://www.example.co.uk/", true, "http://shop.example.co.uk/",
         "http://other.co.uk/"},
        {"a=1; Domain=github.io", "http://someone.github.io/", false, "", "http://another.github.io/"},
        {"a=1; Domain=someone.github.io", "http://someone.github.io/", true, "http://someone.github.io/",
         "http://another.github.io/"},
        {"a=1; Domain=com", "http://www.example.com/", false, "", "http://other.com/"},
        // The suffix's own host keeps the cookie to itself.
        {"a=1; Domain=co.uk", "http://co.uk/", true, "http://co.uk/", "http://www.example.co.uk/"},
        {"a=1", "http://www.example.co.uk/", true, "http://www.example.co.uk/", "http://example.co.uk/"},
    };
    for (const Case& c : cases) {
        storage_.removeAllCookies();
        set(c.header, c.from);
        EXPECT_EQ(storage_.cookies().size(), c.kept ? 1u : 0u) << c.header << " from " << c.from;
        if (c.kept) {
            EXPECT_EQ(sentTo(c.sentTo), "a") << c.header << " to " << c.sentTo;
        }
        EXPECT_EQ(sentTo(c.notSentTo), "") << c.header << " to " << c.notSentTo;
    }

    // One made by hand for a public suffix is not stored either.
    storage_.removeAllCookies();
    HTTPCookie::Properties byHand;
    byHand.name = "a";
    byHand.value = "1";
    byHand.domain = "co.uk";
    byHand.hostOnly = false;
    byHand.path = "/";
    storage_.setCookies({std::make_shared<HTTPCookie>(byHand)}, *url("http://www.example.co.uk/"));
    EXPECT_TRUE(storage_.cookies().empty());
}

}  // namespace
