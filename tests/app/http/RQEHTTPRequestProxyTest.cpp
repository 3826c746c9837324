/*
 * Runs requests against proxies and servers started on this machine, and checks which route they
 * took and how they ended. The proxy can be set on the request, read from the process-wide system
 * settings or named by a PAC script, and the tests cover these sources and their precedence. Plain
 * HTTP routes are judged by the headers the echo server reports back. System settings outlive a
 * request, so the fixture clears them after a test. The two time-out tests turn the main loop
 * themselves and move a manual clock, while most others simply run the request to its end.
 */
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/ProxySettings.h"
#include "tests/app/http/AuthProxyPeers.h"
#include "tests/app/http/EngineTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;

std::shared_ptr<RQEHTTPRequest> proxiedRequest(const std::string& u) {
    return RQEHTTPRequest::requestWithURL(url(u));
}

// Puts the proxy on the request itself, so it has to be called before the request is started. A
// proxy set this way wins over the system settings.
void throughProxy(RQEHTTPRequest& r, std::uint16_t port, const char* type = pf::kProxyTypeHTTP) {
    r.setProxyHost(std::string("127.0.0.1"));
    r.setProxyPort(port);
    r.setProxyType(std::string(type));
}

// The echo server returns the headers it received, and an HTTP proxy adds Via to a request it
// forwards. A direct request carries no such header, so the search finds nothing and gives false.
// This works for plain HTTP only: inside a TLS tunnel the proxy cannot add headers.
bool cameThroughTinyproxy(const RQEHTTPRequest& r) {
    return echoed(r)["headers"]["Via"].stringValue().find("tinyproxy") != std::string::npos;
}

// Settings that send every URL to the given PAC script.
pf::Dictionary pacSettings(const std::string& pacURL) {
    return pf::Dictionary{{pf::kProxySettingsProxyAutoConfigEnable, 1LL},
                          {pf::kProxySettingsProxyAutoConfigURLString, pacURL}};
}

class RQEHTTPRequestProxies : public ::testing::Test {
protected:
    // TearDown also runs after a failed ASSERT has left the test body early, so one test's proxy
    // cannot leak into the next.
    void TearDown() override { pf::ProxySettings::setSystemProxySettings(std::nullopt); }
};

// The order of the three requests matters. The first must run while no credentials for this proxy
// are stored, the second supplies them and so creates the session entry, and the third lives off
// that entry.
TEST_F(RQEHTTPRequestProxies, AnHTTPProxyAsksForCredentialsAndTakesThem) {
    Tinyproxy proxy;
    MisbehavingServer server;
    auto refused = proxiedRequest(server.url("/echo"));
    throughProxy(*refused, proxy.port());
    // With no credentials and the dialog turned off, nothing can answer the proxy's challenge, so
    // the request ends with an authentication error instead of waiting.
    refused->setShouldPresentProxyAuthenticationDialog(false);
    runToEnd(refused);
    ASSERT_NE(refused->error(), nullptr);
    EXPECT_EQ(refused->error()->code(), RQEErrorCodeAuthentication);
    EXPECT_EQ(refused->proxyAuthenticationScheme(), "Basic");
    EXPECT_EQ(refused->proxyAuthenticationRealm(), "Tinyproxy");

    auto r = proxiedRequest(server.url("/echo"));
    throughProxy(*r, proxy.port());
    r->setProxyUsername("alice");
    r->setProxyPassword("secret");
    runToEnd(r);
    // GoogleTest evaluates the streamed text only when the check fails, so the null error of a
    // successful run is not dereferenced.
    ASSERT_EQ(r->error(), nullptr) << r->error()->description();
    EXPECT_TRUE(cameThroughTinyproxy(*r));
    // The proxy store is process-wide and only ever loses single entries: count this proxy's.
    const auto store = RQEHTTPRequest::sessionProxyCredentialsStore();
    ASSERT_EQ(std::count_if(store.begin(), store.end(), [&](const auto& e) { return e->port == proxy.port(); }), 1);

    // The proxy's session entry answers before the next challenge.
    auto later = proxiedRequest(server.url("/echo"));
    throughProxy(*later, proxy.port());
    // No credentials are set and no dialog may ask for them, so success here can come only from
    // the stored entry.
    later->setShouldPresentProxyAuthenticationDialog(false);
    runToEnd(later);
    ASSERT_EQ(later->error(), nullptr);
    EXPECT_TRUE(cameThroughTinyproxy(*later));
}

TEST_F(RQEHTTPRequestProxies, HTTPSGoesThroughATunnelOpenedWithTheProxyCredentials) {
    Tinyproxy proxy;
    TempDir dir;
    SelfSignedCertificate certificate(dir);
    ::setenv("SSL_CERT_FILE", certificate.certificatePath.c_str(), 1);
    // The server presents the same certificate that SSL_CERT_FILE now names. OpenSSL reads its
    // trusted certificates from there, so the self-signed one passes verification without
    // verification being turned off.
    TLSServer server(certificate);
    auto r = proxiedRequest(server.url("/"));
    throughProxy(*r, proxy.port());
    r->setProxyUsername("alice");
    r->setProxyPassword("secret");
    runToEnd(r);
    ASSERT_EQ(r->error(), nullptr) << r->error()->description();
    EXPECT_EQ(r->responseStatusCode(), 200);
    // Via is no help for a tunnelled request, so the page's own text shows that the TLS server
    // answered. value_or turns a missing body into a failed check rather than a read of an empty
    // optional.
    EXPECT_NE(r->responseString().value_or("").find("s_server"), std::string::npos);
}

TEST_F(RQEHTTPRequestProxies, SOCKSCarriesPlainRequests) {
    Dante socks;
    MisbehavingServer server;
    auto r = proxiedRequest(server.url("/echo"));
    throughProxy(*r, socks.port(), pf::kProxyTypeSOCKS);
    // Proxy credentials are for an HTTP proxy that reads the request, never for the server behind SOCKS.
    r->addRequestHeader("Proxy-Authorization", "Basic c2VjcmV0");
    runToEnd(r);
    ASSERT_EQ(r->error(), nullptr) << r->error()->description();
    EXPECT_EQ(echoed(*r)["path"].stringValue(), "/echo");
    EXPECT_FALSE(echoed(*r)["headers"]["Proxy-Authorization"].hasValue());
    // dante logged the connection it made for us.
    auto port = url(server.url("/"))->port();
    // The log writes an endpoint as address, dot, port: for port 40001 the text looked for is
    // 127.0.0.1.40001.
    EXPECT_NE(socks.log().find("127.0.0.1." + std::to_string(*port)), std::string::npos) << socks.log();

    // Without the proxy there, nothing goes direct instead.
    auto nowhere = proxiedRequest(server.url("/echo"));
    // Nothing listens on a free port, while the target server is still up. A fallback to a direct
    // connection would therefore succeed, and the missing error would give it away.
    throughProxy(*nowhere, freeLoopbackPort(), pf::kProxyTypeSOCKS);
    runToEnd(nowhere);
    ASSERT_NE(nowhere->error(), nullptr);
    EXPECT_EQ(nowhere->error()->code(), RQEErrorCodeConnectionFailure);
}

TEST_F(RQEHTTPRequestProxies, SystemSettingsChooseTheProxyUnlessTheRequestHasOne) {
    Tinyproxy proxy;
    MisbehavingServer server;
    AuthServer pacServer;
    pf::ProxySettings::setSystemProxySettings(pf::Dictionary{{pf::kProxySettingsHTTPEnable, 1LL},
                                                             {pf::kProxySettingsHTTPProxy, std::string("127.0.0.1")},
                                                             {pf::kProxySettingsHTTPPort, (long long)proxy.port()}});
    auto viaSettings = proxiedRequest(server.url("/echo"));
    viaSettings->setProxyUsername("alice");
    viaSettings->setProxyPassword("secret");
    runToEnd(viaSettings);
    ASSERT_EQ(viaSettings->error(), nullptr);
    EXPECT_TRUE(cameThroughTinyproxy(*viaSettings));
    // The request was given no proxy type; after the run it reports the one it took from the
    // settings.
    EXPECT_EQ(viaSettings->proxyType(), pf::kProxyTypeHTTP);

    // A request with its own proxy never reads the settings (which name a PAC script now).
    pacServer.writePAC("direct.pac", "function FindProxyForURL(u, h) { return 'DIRECT'; }");
    // The script answers DIRECT, so if it were consulted in place of the request's own proxy, the
    // Via header would be absent.
    pf::ProxySettings::setSystemProxySettings(pacSettings(pacServer.url("/pac/direct.pac")));
    auto own = proxiedRequest(server.url("/echo"));
    throughProxy(*own, proxy.port());
    own->setProxyUsername("alice");
    own->setProxyPassword("secret");
    runToEnd(own);
    ASSERT_EQ(own->error(), nullptr);
    EXPECT_TRUE(cameThroughTinyproxy(*own));
    auto stats = proxiedRequest(pacServer.url("/stats"));
    stats->setIsPACFileRequest(true);  // not through the script either
    runToEnd(stats);
    // The server counts the script downloads it served. Zero shows that the script was not even
    // fetched, which the route alone could not prove.
    EXPECT_EQ(pf::JSON::JSONObjectWithData(*stats->responseData())["pac"].integerValue(), 0);
}

TEST_F(RQEHTTPRequestProxies, APACScriptFromTheSettingsNamesTheProxy) {
    Tinyproxy proxy;
    MisbehavingServer server;
    AuthServer pacServer;
    pacServer.writePAC("proxy.pac",
                       "function FindProxyForURL(url, host) {\n"
                       "  if (isPlainHostName(host)) return 'DIRECT';\n"
                       "  if (isInNet(host, '127.0.0.0', '255.0.0.0') && shExpMatch(url, '*/echo*'))\n"
                       "    return 'PROXY 127.0.0.1:" +
                           std::to_string(proxy.port()) + "; DIRECT';\n  return 'DIRECT';\n}\n");
    pf::ProxySettings::setSystemProxySettings(pacSettings(pacServer.url("/pac/proxy.pac")));
    auto r = proxiedRequest(server.url("/echo"));
    r->setProxyUsername("alice");
    r->setProxyPassword("secret");
    runToEnd(r);
    ASSERT_EQ(r->error(), nullptr) << r->error()->description();
    EXPECT_TRUE(cameThroughTinyproxy(*r));
    EXPECT_EQ(r->proxyPort(), proxy.port());
    // The script said direct for this one.
    auto direct = proxiedRequest(server.url("/bytes/3"));
    runToEnd(direct);
    ASSERT_EQ(direct->error(), nullptr);
    EXPECT_FALSE(direct->proxyHost());
}

TEST_F(RQEHTTPRequestProxies, PACDownloadsRunEvenWhenTheSharedQueueIsFullAndTheWidthComesBack) {
    AuthServer pacServer;
    MisbehavingServer server;
    pacServer.writePAC("direct.pac", "function FindProxyForURL(u, h) { return 'DIRECT'; }");
    pf::ProxySettings::setSystemProxySettings(pacSettings(pacServer.url("/pac/direct.pac")));
    auto queue = RQEHTTPRequest::sharedQueue();
    const long width = queue->maxConcurrentOperationCount();
    std::vector<std::shared_ptr<RQEHTTPRequest>> requests;
    std::vector<std::shared_ptr<RecordingDelegate>> delegates;
    // Two more requests than the queue has slots: with a width of 4, six are started. If a script
    // download had to wait for a slot in this queue, the requests holding the slots would wait for
    // downloads that could not start.
    for (long i = 0; i < width + 2; ++i) {
        auto r = proxiedRequest(server.url("/echo"));
        auto d = std::make_shared<RecordingDelegate>();
        r->setDelegate(d);
        requests.push_back(r);
        delegates.push_back(d);
        r->startAsynchronous();
    }
    ASSERT_TRUE(runMainUntil([&] {
        for (const auto& d : delegates)
            if (!d->ended()) return false;
        return true;
    }));
    for (const auto& r : requests) EXPECT_EQ(r->error(), nullptr);
    // Whatever is done to the queue to let the downloads through must be undone by the time the
    // requests have ended.
    EXPECT_EQ(queue->maxConcurrentOperationCount(), width);
}

TEST_F(RQEHTTPRequestProxies, PACFilesInLatin1RunAndBadScriptsMeanNoProxy) {
    Tinyproxy proxy;
    MisbehavingServer server;
    TempDir dir;
    // The limit is real time: only the endless script gets a short one, so
    // that a slow machine never cuts short a script that would answer.
    constexpr double kUnhurried = 30;
    struct Case {
        const char* name;
        std::string script;
        bool viaProxy;
        double seconds = kUnhurried;
    };
    const std::string named = "return 'PROXY 127.0.0.1:" + std::to_string(proxy.port()) + "';";
    // A lone 0xE9 byte is not valid UTF-8, so the first script runs only if its text is also tried
    // as Latin-1. The others fail to parse, throw, lack the function or hit a limit.
    const Case cases[] = {
        {"latin1", "// caf\xe9\nfunction FindProxyForURL(u, h) { " + named + " }", true},
        {"syntax error", "function FindProxyForURL(u, h) { return", false},
        {"throws", "function FindProxyForURL(u, h) { throw new Error('no'); }", false},
        {"no function", "var x = 1;", false},
        {"runs for ever", "function FindProxyForURL(u, h) { for (;;) {} }", false, 0.5},
        {"eats memory", "function FindProxyForURL(u, h) { var a = []; for (;;) a.push(new Array(100000)); }", false},
    };
    for (const auto& c : cases) {
        pf::ProxySettings::setPACScriptLimits(c.seconds, 8 * 1024 * 1024);
        // The same path is rewritten for each case, so the request has to read the file afresh.
        writeFile(dir.file("script.pac"), c.script);
        auto r = proxiedRequest(server.url("/echo"));
        r->setPACurl(pf::URL::fileURLWithPath(dir.file("script.pac")));
        r->setProxyUsername("alice");
        r->setProxyPassword("secret");
        runToEnd(r);
        // A broken script is not an error of the request: it goes direct and still succeeds.
        ASSERT_EQ(r->error(), nullptr) << c.name;
        EXPECT_EQ(cameThroughTinyproxy(*r), c.viaProxy) << c.name;
    }
}

TEST_F(RQEHTTPRequestProxies, APACFileThatNeverEndsTimesOutIntoNoProxy) {
    pf::test::ManualClockScope clock;
    MisbehavingServer server;
    TempDir dir;
    const std::string fifo = dir.file("never.pac");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening for both reading and writing succeeds without a reader at the other end, where a
    // non-blocking write-only open would fail. Keeping it open also means the request does not see
    // the end of the file.
    int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "function", 8), 8);
    auto r = proxiedRequest(server.url("/echo"));
    r->setPACurl(pf::URL::fileURLWithPath(fifo));
    auto d = std::make_shared<RecordingDelegate>();
    r->setDelegate(d);
    r->startAsynchronous();
    // The time-out starts with the read: once the request has taken the bytes
    // from the pipe, its timer runs on the manual clock, however slow the machine.
    auto unread = [&] {
        // Minus one stands for a failed query, so a failure cannot be taken for an emptied pipe.
        int pending = -1;
        return ::ioctl(writer, FIONREAD, &pending) == 0 ? pending : -1;
    };
    ASSERT_TRUE(runMainUntil([&] { return unread() == 0; }));
    // Twenty turns of 5 ms let about 0.1 s of real time pass. The manual clock has not moved, so
    // the request must still be waiting.
    for (int i = 0; i < 20; ++i) rqe::detail::runMainLoopOnce(0.005);
    EXPECT_FALSE(d->ended());
    clock.advance(r->timeOutSeconds() + 0.1);
    ASSERT_TRUE(runMainUntil([&] { return d->ended(); }));
    EXPECT_EQ(r->error(), nullptr);
    EXPECT_FALSE(r->proxyHost());
    ::close(writer);
}

TEST_F(RQEHTTPRequestProxies, APACDownloadThatNeverEndsTimesOutIntoNoProxy) {
    pf::test::ManualClockScope clock;
    AuthServer pacServer;
    MisbehavingServer server;
    auto r = proxiedRequest(server.url("/echo"));
    r->setPACurl(url(pacServer.url("/pac/never-ending")));
    auto d = std::make_shared<RecordingDelegate>();
    r->setDelegate(d);
    r->startAsynchronous();
    // The script's request does not exist until the main request has created it, hence the null
    // check before asking whether it is executing.
    ASSERT_TRUE(runMainUntil([&] { return r->PACFileRequest() && r->PACFileRequest()->isExecuting(); }));
    for (int i = 0; i < 20; ++i) rqe::detail::runMainLoopOnce(0.005);
    EXPECT_FALSE(d->ended());
    // The script's request may show as executing before its network thread
    // has taken its deadline, so the clock moves past the time-out until that
    // request ends; then no more, so the direct request keeps its own time.
    ASSERT_TRUE(runMainUntil([&] {
        const auto pac = r->PACFileRequest();
        // A script request that has been let go counts as ended, just like one that has stopped
        // executing.
        if (!pac || !pac->isExecuting()) return true;
        clock.advance(r->timeOutSeconds() + 0.5);
        return false;
    }));
    ASSERT_TRUE(runMainUntil([&] { return d->ended(); }));
    EXPECT_EQ(r->error(), nullptr);
    EXPECT_FALSE(r->proxyHost());
    EXPECT_EQ(echoed(*r)["path"].stringValue(), "/echo");
}

TEST_F(RQEHTTPRequestProxies, ALatin1PACDownloadRuns) {
    Tinyproxy proxy;
    AuthServer pacServer;
    MisbehavingServer server;
    // The same lone 0xE9 byte as in the file test, but arriving over HTTP. The escape ends at the
    // s, which is not a hexadecimal digit.
    pacServer.writePAC("latin1.pac", "// r\xe9seau\nfunction FindProxyForURL(u, h) { return 'PROXY 127.0.0.1:" +
                                         std::to_string(proxy.port()) + "'; }\n");
    auto r = proxiedRequest(server.url("/echo"));
    r->setPACurl(url(pacServer.url("/pac/latin1.pac")));
    r->setProxyUsername("alice");
    r->setProxyPassword("secret");
    runToEnd(r);
    ASSERT_EQ(r->error(), nullptr);
    EXPECT_TRUE(cameThroughTinyproxy(*r));
}

}  // namespace
