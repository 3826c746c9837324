#include <gtest/gtest.h>

#include "app/http/RQEHTTPRequest.h"
#include "platform/net/NetworkErrors.h"
#include "tests/app/http/EngineTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;

std::shared_ptr<RQEHTTPRequest> run(const std::string& u) {
    auto request = RQEHTTPRequest::requestWithURL(url(u));
    runToEnd(request);
    return request;
}

TEST(RQEHTTPRequestConnections, SameHostAndPortShareAnIdOtherPortsAndBodiesDoNot) {
    Nginx nginx;
    Nginx other;
    writeFile(nginx.root() + "/a.txt", "a");
    writeFile(other.root() + "/a.txt", "a");
    auto first = run(nginx.url("/a.txt"));
    auto second = run(nginx.url("/a.txt"));
    auto elsewhere = run(other.url("/a.txt"));
    ASSERT_TRUE(first->connectionID() && second->connectionID() && elsewhere->connectionID());
    EXPECT_EQ(*first->connectionID(), *second->connectionID());
    EXPECT_NE(*first->connectionID(), *elsewhere->connectionID());
    // The second request really ran on the first one's socket.
    EXPECT_TRUE(second->connectionCanBeReused());

    auto post = RQEHTTPRequest::requestWithURL(url(nginx.url("/a.txt")));
    post->appendPostData(pf::Data{'x'});
    runToEnd(post);
    EXPECT_FALSE(post->connectionID());
    EXPECT_EQ(post->requestMethod(), "POST");
}

TEST(RQEHTTPRequestConnections, AConnectionPastItsExpiryIsDroppedAtTheNextStart) {
    MisbehavingServer server;
    auto first = RQEHTTPRequest::requestWithURL(url(server.url("/echo")));
    runToEnd(first);
    ASSERT_TRUE(first->connectionID());
    // The next request reuses the free connection...
    auto second = run(server.url("/echo"));
    EXPECT_EQ(*second->connectionID(), *first->connectionID());
    EXPECT_EQ(second->responseHeader("X-Connection"), first->responseHeader("X-Connection"));
    // ...unless its time is up.
    auto expiring = RQEHTTPRequest::requestWithURL(url(server.url("/echo")));
    expiring->setPersistentConnectionTimeoutSeconds(0);
    runToEnd(expiring);
    auto after = run(server.url("/echo"));
    EXPECT_NE(*after->connectionID(), *expiring->connectionID());
    EXPECT_NE(after->responseHeader("X-Connection"), expiring->responseHeader("X-Connection"));
}

TEST(RQEHTTPRequestConnections, KeepAliveRule) {
    MisbehavingServer server;
    struct Case {
        const char* path;
        bool reusable;
        double keepAlive;
    };
    for (const Case& c : {Case{"/close", false, 60}, Case{"/http10", false, 60}, Case{"/keepalive/5/5", false, 60},
                          Case{"/keepalive/5/100", true, 5}, Case{"/echo", true, 60}}) {
        auto request = run(server.url(c.path));
        ASSERT_EQ(request->error(), nullptr) << c.path;
        EXPECT_EQ(request->connectionCanBeReused(), c.reusable) << c.path;
        EXPECT_EQ(request->persistentConnectionTimeoutSeconds(), c.keepAlive) << c.path;
    }
}

TEST(RQEHTTPRequestConnections, ADeadReusedConnectionIsRetriedOnceOnANewOne) {
    MisbehavingServer server;
    auto first = run(server.url("/close-after"));
    ASSERT_EQ(first->error(), nullptr);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto second = RQEHTTPRequest::requestWithURL(url(server.url("/echo")));
    second->setDelegate(delegate);
    second->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    ASSERT_EQ(second->error(), nullptr);
    EXPECT_EQ(second->retryCount(), 1);
    EXPECT_EQ(second->responseHeader("X-Connection"), "2");
    EXPECT_NE(*second->connectionID(), *first->connectionID());
    // Started again for the retry.
    EXPECT_EQ(delegate->count(kRQERequestStartedSelector), 2u);
}

TEST(RQEHTTPRequestConnections, ASecondLostConnectionFailsWithCodeOne) {
    MisbehavingServer server;
    auto request = run(server.url("/close-mid-body"));
    ASSERT_NE(request->error(), nullptr);
    EXPECT_EQ(request->error()->code(), RQEErrorCodeConnectionFailure);
    EXPECT_EQ(request->error()->localizedDescription(), "A connection failure occurred");
    EXPECT_EQ(request->retryCount(), 1);
    auto underlying = request->error()->underlyingError();
    ASSERT_NE(underlying, nullptr);
    EXPECT_EQ(underlying->domain(), pf::kCFNetworkErrorDomain);
    EXPECT_EQ(underlying->code(), pf::kCFNetworkErrorNetworkConnectionLost);
    EXPECT_EQ(request->rawResponseData(), nullptr);  // the partial body is dropped
}

TEST(RQEHTTPRequestConnections, SSLWordingOnlyForSecureTransportErrors) {
    struct Case {
        const char* domain;
        long code;
        bool ssl;
    };
    for (const Case& c : {Case{pf::kOSStatusErrorDomain, -9807, true}, Case{pf::kOSStatusErrorDomain, -9800, true},
                          Case{pf::kOSStatusErrorDomain, -9818, true}, Case{pf::kOSStatusErrorDomain, -9819, false},
                          Case{pf::kOSStatusErrorDomain, -9799, false}, Case{pf::kPOSIXErrorDomain, -9807, false}}) {
        auto text = RQEHTTPRequest::connectionFailureDescription(pf::Error::create(c.domain, c.code));
        EXPECT_EQ(text.find("SSL problem") != std::string::npos, c.ssl) << c.code;
    }
    TempDir dir;
    SelfSignedCertificate certificate(dir);
    TLSServer server(certificate);
    auto request = run(server.url("/"));
    ASSERT_NE(request->error(), nullptr);
    EXPECT_EQ(request->error()->code(), RQEErrorCodeConnectionFailure);
    EXPECT_EQ(request->error()->localizedDescription(),
              "A connection failure occurred: SSL problem (Possible causes may include a bad/expired/self-signed "
              "certificate, clock set to wrong date)");
    EXPECT_EQ(request->error()->underlyingError()->code(), pf::kSSLErrorXCertChainInvalid);
}

TEST(RQEHTTPRequestConnections, HTTPSWithATrustedCertificateAndAClientIdentity) {
    TempDir dir;
    SelfSignedCertificate certificate(dir);
    SelfSignedCertificate client(dir, "client");
    ::setenv("SSL_CERT_FILE", certificate.certificatePath.c_str(), 1);
    TLSServer server(certificate, client.certificatePath);
    auto request = RQEHTTPRequest::requestWithURL(url(server.url("/")));
    request->setClientCertificateIdentity(pf::TLSClientIdentity{client.certificatePEM(), client.keyPEM(), {}});
    runToEnd(request);
    ASSERT_EQ(request->error(), nullptr) << request->error()->description();
    EXPECT_EQ(request->responseStatusCode(), 200);
}

TEST(RQEHTTPRequestConnections, ConnectionRefusedIsAConnectionFailure) {
    auto request = run("http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/");
    ASSERT_NE(request->error(), nullptr);
    EXPECT_EQ(request->error()->code(), RQEErrorCodeConnectionFailure);
    EXPECT_EQ(request->error()->underlyingError()->code(), pf::kPOSIXErrorECONNREFUSED);
}

}  // namespace
