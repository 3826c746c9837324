#include "platform/foundation/URLComponents.h"

#include <gtest/gtest.h>

#include "platform/foundation/URL.h"

using pf::URLComponents;
using pf::URLQueryItem;

TEST(URLComponents, BuildsFromParts) {
    URLComponents c;
    ASSERT_TRUE(c.setScheme("https"));
    c.setUser("me@home");
    c.setPassword("p:w d");
    c.setHost("example.org");
    ASSERT_TRUE(c.setPort(8443));
    c.setPath("/a b/\xC3\xA9;x");
    c.setQueryItems(std::vector<URLQueryItem>{{"q", "a&b=c+d e"}, {"flag", std::nullopt}, {"x y", ""}});
    c.setFragment("top #1");
    EXPECT_EQ(c.string(),
              "https://me%40home:p%3Aw%20d@example.org:8443/a%20b/%C3%A9%3Bx?"
              "q=a%26b%3Dc%2Bd%20e&flag&x%20y=#top%20%231");
    auto url = c.URL();
    ASSERT_TRUE(url);
    EXPECT_EQ(url->user(), "me@home");
    EXPECT_EQ(url->password(), "p:w d");
    EXPECT_EQ(url->path(), "/a b/\xC3\xA9;x");

    auto back = URLComponents::componentsWithURL(*url, true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->queryItems(), (std::vector<URLQueryItem>{{"q", "a&b=c+d e"}, {"flag", std::nullopt}, {"x y", ""}}));
    EXPECT_EQ(back->percentEncodedQueryItems()->front().value, "a%26b%3Dc%2Bd%20e");
    EXPECT_EQ(back->fragment(), "top #1");
    EXPECT_EQ(*back, c);
}

TEST(URLComponents, RewritesSchemeHostAndPortKeepingPathAndQuery) {
    auto url = pf::URL::URLWithString("http://192.168.0.1/frontend/api/v1/pnx/getToken?UID=a%40b.c");
    auto c = URLComponents::componentsWithURL(*url, true);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->setScheme("https"));
    c->setHost("web.example");
    ASSERT_TRUE(c->setPort(443));
    EXPECT_EQ(c->string(), "https://web.example:443/frontend/api/v1/pnx/getToken?UID=a%40b.c");
}

TEST(URLComponents, QueryAbsentEmptyAndIPv6) {
    URLComponents c;
    c.setHost("::1");
    EXPECT_EQ(c.percentEncodedHost(), "[::1]");
    EXPECT_EQ(c.host(), "::1");
    c.setPath("/x");
    EXPECT_EQ(c.string(), "//[::1]/x");
    EXPECT_EQ(c.queryItems(), std::nullopt);
    c.setQueryItems(std::vector<URLQueryItem>{});
    EXPECT_EQ(c.string(), "//[::1]/x?");
    EXPECT_EQ(c.queryItems(), std::vector<URLQueryItem>{});
    c.setQueryItems(std::nullopt);
    EXPECT_EQ(c.string(), "//[::1]/x");
}

TEST(URLComponents, RefusesPartsThatMakeNoURL) {
    URLComponents c;
    EXPECT_FALSE(c.setScheme("1http"));
    EXPECT_FALSE(c.setPort(-1));
    EXPECT_FALSE(c.setPort(70000));
    EXPECT_FALSE(c.setPercentEncodedPath("/a b"));
    EXPECT_FALSE(c.setPercentEncodedQuery("a=%zz"));
    EXPECT_FALSE(c.setPercentEncodedQueryItems(std::vector<URLQueryItem>{{"a", "b&c"}}));
    EXPECT_FALSE(c.setPercentEncodedHost("a b"));
    EXPECT_TRUE(c.setPercentEncodedHost("[fe80::1]"));

    c.setHost("h");
    c.setPath("relative");
    EXPECT_EQ(c.string(), std::nullopt);  // a path after a host starts with "/"
    EXPECT_EQ(c.URL(), nullptr);

    URLComponents noHost;
    noHost.setPath("//x");
    EXPECT_EQ(noHost.string(), std::nullopt);
    noHost.setPath("a:b");
    EXPECT_EQ(noHost.string(), std::nullopt);  // would read as a scheme
    ASSERT_TRUE(noHost.setScheme("urn"));
    EXPECT_EQ(noHost.string(), "urn:a:b");

    EXPECT_EQ(URLComponents::componentsWithString("http://a/b c"), std::nullopt);
}
