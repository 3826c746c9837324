/*
 * Checks how a proxy is chosen for a URL and where its password is kept. Settings come from
 * environment variables or a dictionary, and each lookup turns them into an ordered list of
 * entries, read here through their type, host and port keys. An auto-configuration script is run
 * under a time and memory limit, and its answer becomes the same kind of list. The last test
 * stores credentials by protection space. The environment, the system settings, the script limits
 * and the credential storage are shared by the whole process, so each test sets what it depends on
 * before it looks anything up.
 */
#include "platform/net/ProxySettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/net/URLCredentialStorage.h"
#include "platform/system/Keychain.h"

namespace {

using pf::Dictionary;
using pf::ProxySettings;

std::string typeOf(const Dictionary& entry) {
    return entry[pf::kProxyTypeKey].stringValue();
}

TEST(ProxySettings, TheEnvironmentSeedsTheSystemSettings) {
    ::setenv("http_proxy", "http://user:pw@proxy.test:3128/", 1);
    ::setenv("HTTPS_PROXY", "secure.test:8443", 1);
    ::setenv("all_proxy", "socks5://socks.test:1081", 1);
    ::setenv("no_proxy", "intranet.test, .corp.test", 1);
    // The variables hold three forms: a URL with user and password, a bare host and port, and a
    // socks5 URL. In each the host and port are split apart, and the user part does not end up in
    // the host: the first gives proxy.test and 3128.
    auto d = ProxySettings::settingsFromEnvironment();
    EXPECT_EQ(d[pf::kProxySettingsHTTPProxy].stringValue(), "proxy.test");
    EXPECT_EQ(d[pf::kProxySettingsHTTPPort].integerValue(), 3128);
    EXPECT_EQ(d[pf::kProxySettingsHTTPSProxy].stringValue(), "secure.test");
    EXPECT_EQ(d[pf::kProxySettingsHTTPSPort].integerValue(), 8443);
    EXPECT_EQ(d[pf::kProxySettingsSOCKSProxy].stringValue(), "socks.test");
    EXPECT_EQ(d[pf::kProxySettingsSOCKSPort].integerValue(), 1081);
    // Clears any settings set by hand, so the copy on the next line has to come from the
    // environment above.
    ProxySettings::setSystemProxySettings(std::nullopt);
    auto system = ProxySettings::copySystemProxySettings();
    ASSERT_TRUE(system);
    struct Case {
        const char* url;
        const char* type;
        const char* host;
    };
    for (const Case& c :
         {Case{"http://a.test/", pf::kProxyTypeHTTP, "proxy.test"},
          Case{"https://a.test/", pf::kProxyTypeHTTPS, "secure.test"},
          Case{"ftp://a.test/", pf::kProxyTypeSOCKS, "socks.test"},
          Case{"http://intranet.test/", pf::kProxyTypeNone, ""}, Case{"http://x.corp.test/", pf::kProxyTypeNone, ""},
          Case{"http://127.0.0.1:8080/", pf::kProxyTypeNone, ""}, Case{"http://localhost/", pf::kProxyTypeNone, ""}}) {
        auto list = ProxySettings::copyProxiesForURL(*pf::URL::URLWithString(c.url), *system);
        // Both parts matter: front() and back() below need a list that exists and has an entry.
        ASSERT_TRUE(list && !list->empty()) << c.url;
        EXPECT_EQ(typeOf(list->front()), c.type) << c.url;
        EXPECT_EQ(list->front()[pf::kProxyHostNameKey].stringValue(), c.host) << c.url;
        // A direct connection closes every list.
        EXPECT_EQ(typeOf(list->back()), pf::kProxyTypeNone);
    }
    // The environment outlives the test, so the variables are taken out again for whatever runs
    // next in this process.
    for (const char* v : {"http_proxy", "HTTPS_PROXY", "all_proxy", "no_proxy"}) ::unsetenv(v);
}

TEST(ProxySettings, AutoConfigurationAndNoList) {
    // The list names the script's address and leaves the script itself unread: the URL comes back
    // as it was given.
    Dictionary pac{{pf::kProxySettingsProxyAutoConfigEnable, 1LL},
                   {pf::kProxySettingsProxyAutoConfigURLString, std::string("http://pac.test/p.pac")}};
    auto list = ProxySettings::copyProxiesForURL(*pf::URL::URLWithString("http://a.test/"), pac);
    ASSERT_TRUE(list);
    EXPECT_EQ(typeOf(list->front()), pf::kProxyTypeAutoConfigurationURL);
    EXPECT_EQ(list->front()[pf::kProxyAutoConfigurationURLKey].stringValue(), "http://pac.test/p.pac");
    // Nothing can carry a URL without a host.
    EXPECT_FALSE(ProxySettings::copyProxiesForURL(*pf::URL::fileURLWithPath("/tmp/x"), Dictionary{}));
}

TEST(ProxySettings, PACAnswers) {
    // Five parts give four entries in the order written, as the unknown word BOGUS is dropped.
    // SOCKS without a port gets 1080, and DIRECT is recognised without a space after the
    // semicolon.
    auto entries = ProxySettings::parsePACAnswer("PROXY p.test:8080; SOCKS s.test; HTTPS h.test:8443;DIRECT; BOGUS x");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(typeOf(entries[0]), pf::kProxyTypeHTTP);
    EXPECT_EQ(entries[0][pf::kProxyPortNumberKey].integerValue(), 8080);
    EXPECT_EQ(typeOf(entries[1]), pf::kProxyTypeSOCKS);
    EXPECT_EQ(entries[1][pf::kProxyPortNumberKey].integerValue(), 1080);
    EXPECT_EQ(typeOf(entries[2]), pf::kProxyTypeHTTPS);
    EXPECT_EQ(typeOf(entries[3]), pf::kProxyTypeNone);
    // An answer with no usable part gives an empty list, not a direct connection.
    EXPECT_TRUE(ProxySettings::parsePACAnswer("PROXY :0; nonsense").empty());
}

TEST(ProxySettings, PACScriptsSeeOnlyThePACFunctions) {
    auto url = pf::URL::URLWithString("http://www.example.test/path");
    // The limit is real time: only the endless script gets a short one, so
    // that a slow machine never cuts short a script that would answer.
    constexpr double kUnhurried = 30;
    struct Case {
        const char* name;
        const char* body;
        const char* type;  // empty: no answer
        // A case that leaves this out gets the long limit; the endless loop sets 0.5.
        double seconds = kUnhurried;
    };
    for (const Case& c : {
             Case{"standard functions",
                  "if (dnsDomainIs(host, '.example.test') && !isPlainHostName(host) && "
                  "dnsDomainLevels(host) == 2 && shExpMatch(url, 'http://*/pa?h') && "
                  "isInNet('10.1.2.3', '10.0.0.0', '255.0.0.0') && "
                  "localHostOrDomainIs('www', 'www.example.test')) return 'PROXY p.test:1';"
                  "return 'DIRECT';",
                  pf::kProxyTypeHTTP},
             // No name service: names other than localhost do not resolve.
             Case{"no lookups",
                  "return isResolvable(host) || dnsResolve('example.com') !== null ? 'PROXY p.test:1' : "
                  "(dnsResolve('localhost') === '127.0.0.1' ? 'DIRECT' : 'PROXY q.test:1');",
                  pf::kProxyTypeNone},
             // Nothing reaches files, processes or the network.
             Case{"no outside world",
                  "if (typeof require !== 'undefined' || typeof XMLHttpRequest !== 'undefined' || "
                  "typeof Duktape.modSearch !== 'undefined') return 'PROXY p.test:1'; "
                  "return 'DIRECT';",
                  pf::kProxyTypeNone},
             Case{"an answer that names nothing", "return 'maybe';", ""},
             Case{"not a string", "return 42;", ""},
             Case{"runs for ever", "for (;;) {}", "", 0.5},
             Case{"eats memory", "var s = 'x'; for (;;) s = s + s;", ""},
         }) {
        std::string script = std::string("function FindProxyForURL(url, host) {") + c.body + "}";
        // Limits stay in force until set again, so each case sets both. With 8 MiB, the string
        // that doubles from one character would reach 8388608 characters after 23 rounds and is
        // stopped about there.
        ProxySettings::setPACScriptLimits(c.seconds, 8 * 1024 * 1024);
        pf::ErrorPtr error;
        auto result = ProxySettings::copyProxiesForAutoConfigurationScript(script, *url, &error);
        // A script that fails, runs out of a limit or answers nothing usable must give no list and
        // an error, never an empty list.
        if (!*c.type) {
            EXPECT_FALSE(result) << c.name;
            EXPECT_TRUE(error) << c.name;
            continue;
        }
        ASSERT_TRUE(result) << c.name << (error ? error->description() : "");
        EXPECT_EQ(typeOf(result->front()), c.type) << c.name;
    }
}

TEST(URLCredentialStorage, DefaultCredentialsByProtectionSpace) {
    pf::Keychain::useInMemoryStorage();
    auto& storage = pf::URLCredentialStorage::sharedCredentialStorage();
    auto space = pf::URLProtectionSpace::server("Host.test", 8080, "HTTP", "realm");
    storage.setDefaultCredential({"alice", "one"}, space);
    // The later credential becomes the default, but the first stays stored: the count below is 2.
    storage.setDefaultCredential({"bob", "two"}, space);
    // Host.test and HTTP were stored, host.test and http are asked for: case does not count in
    // either.
    auto found =
        storage.defaultCredentialForProtectionSpace(pf::URLProtectionSpace::server("host.test", 8080, "http", "realm"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->user, "bob");
    EXPECT_EQ(found->password, "two");
    EXPECT_EQ(storage.credentialsForProtectionSpace(space).size(), 2u);
    // Each space differs from the stored one in a single part: port, scheme, realm, or being a
    // proxy instead of a server. One difference is enough to find nothing.
    for (const auto& other :
         {pf::URLProtectionSpace::server("host.test", 8081, "http", "realm"),
          pf::URLProtectionSpace::server("host.test", 8080, "https", "realm"),
          pf::URLProtectionSpace::server("host.test", 8080, "http", "other"),
          pf::URLProtectionSpace::proxy("host.test", 8080, pf::kURLProtectionSpaceHTTPProxy, "realm")}) {
        EXPECT_FALSE(storage.defaultCredentialForProtectionSpace(other));
    }
    // Session-only credentials are not kept here.
    auto session = pf::URLProtectionSpace::server("s.test", 80, "http", "");
    storage.setDefaultCredential({"carol", "x", pf::URLCredentialPersistence::ForSession}, session);
    EXPECT_FALSE(storage.defaultCredentialForProtectionSpace(session));
    storage.removeCredential({"bob", "two"}, space);
    // Removing the default does not move alice into its place. She is still listed, so the count
    // is 1 while there is no default.
    EXPECT_FALSE(storage.defaultCredentialForProtectionSpace(space));
    EXPECT_EQ(storage.credentialsForProtectionSpace(space).size(), 1u);
}

}  // namespace
