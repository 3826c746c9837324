/*
 * Drives an HTTPServer through real loopback sockets and checks the exact bytes that come back.
 * The clients are plain descriptors used on the test's own thread, and the server makes progress
 * only while that thread runs the main loop, so the tests wait through runUntil or dnpReceived
 * rather than by blocking reads. A delegate records connections and requests and can be told which
 * hooks it offers. An answer is a response message plus a body writer, and the writer removes its
 * request once the body is out, which lets the connection move to its next answer or end.
 */
#include "app/transfers/downloadandplay/HTTPServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"

namespace {

// Returns a connected blocking socket that the caller must close, or -1 when the connection is
// refused, which the stop test relies on. The 20 second receive timeout keeps a blocking recv from
// hanging the run.
int dnpConnect(std::uint16_t port, bool v6 = false, int receiveBuffer = 0) {
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval bound{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    // The buffer size has to be set before connect, because the window offered to the server is
    // settled during the handshake. A small value makes the server's writes stop early.
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    int rc;
    if (v6) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(port);
        a.sin6_addr = in6addr_loopback;
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    if (rc != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// An ASSERT in a helper leaves only the helper, so the test goes on after a failed send.
// MSG_NOSIGNAL turns a send to a closed peer into such a failure instead of a SIGPIPE that would
// end the process.
void dnpSend(int fd, const std::string& bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// What arrived without waiting, while the main loop serves; "closed" set at the end.
std::string dnpReceived(int fd, bool* closed = nullptr, std::size_t want = 1, double seconds = 10) {
    std::string got;
    bool ended = false;
    pf::test::runUntil(
        [&] {
            char buf[65536];
            for (;;) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0) {
                    got.append(buf, static_cast<std::size_t>(n));
                    continue;
                }
                // Zero is the peer's orderly end. A negative result usually means that nothing is
                // there yet, and a reset also lands here, so a reset connection is not reported as
                // closed.
                ended = n == 0;
                break;
            }
            // The wanted size is a minimum, not a limit. Asking for more than the answer holds,
            // such as 1000 for an answer of 43 bytes, makes the call wait until the server closes.
            return ended || got.size() >= want;
        },
        seconds);
    if (closed) *closed = ended;
    return got;
}

// Writes a fixed body, then has its request removed.
class DnpBodyWriter : public HTTPUploadRequestCallback {
public:
    explicit DnpBodyWriter(std::string body) : body_(std::move(body)) {}
    // Weak, so that a writer attached to its request does not keep that request alive.
    std::weak_ptr<HTTPServerRequest> request;
    bool finished = false;
    bool didSendResponse(HTTPConnection&, HTTPServerRequest&) override { return true; }
    void finishedRequest(HTTPConnection&, HTTPServerRequest&) override { finished = true; }
    // May be called many times for one body: sent_ remembers the offset between calls. It returns
    // true only once the whole body was accepted by the stream, and false while bytes remain or a
    // write took nothing.
    bool processOutgoingBytesWithStream(pf::SocketOutputStream& stream) override {
        while (sent_ < body_.size() && stream.hasSpaceAvailable()) {
            const long n =
                stream.write(reinterpret_cast<const std::uint8_t*>(body_.data()) + sent_, body_.size() - sent_);
            if (n <= 0) return false;
            sent_ += static_cast<std::size_t>(n);
        }
        if (sent_ < body_.size()) return false;
        // Removal comes after the last byte, since the next pipelined answer may start once this
        // request is gone. The locked pointer keeps the request alive during the call, and a
        // request that has already gone is skipped.
        if (auto r = request.lock()) r->connection()->deleteRequest(r);
        return true;
    }

private:
    std::string body_;
    std::size_t sent_ = 0;
};

// Each hook the server may ask about is a switch, so that a test can present a delegate with or
// without it. Requests are recorded even when the GET hook then declines them.
class DnpDelegate : public TCPServerDelegate, public HTTPConnectionDelegate {
public:
    bool getHook = true;
    bool handles = true;
    bool allHook = false;
    // These are strong references. Tests clear the list before they expect a writer to be finished
    // or a connection to have expired.
    std::vector<HTTPServerRequestPtr> got;
    // Weak, so that expired() shows when the server side has let a connection go.
    std::vector<std::weak_ptr<HTTPConnection>> made;
    bool implementsDidReceiveRequest() const override { return allHook; }
    void didReceiveRequest(HTTPConnection&, const HTTPServerRequestPtr& r) override { got.push_back(r); }
    bool implementsDidReceiveGetRequest() const override { return getHook; }
    bool didReceiveGetRequest(HTTPConnection&, const HTTPServerRequestPtr& r, const pf::HTTPMessagePtr&) override {
        got.push_back(r);
        return handles;
    }
    void didMakeNewConnection(HTTPServer&, const HTTPConnectionPtr& c) override { made.push_back(c); }

    // The answer "hello" with its writer.
    std::shared_ptr<DnpBodyWriter> answer(const HTTPServerRequestPtr& r, const std::string& body = "hello") {
        auto writer = std::make_shared<DnpBodyWriter>(body);
        writer->request = r;
        // The writer is attached before the response is set, so that it is in place whenever
        // sending begins. The Content-Length comes from the same body, so "hello" announces 5.
        r->setCustom(writer);
        r->setResponse(pf::HTTPMessage::createResponse(200, "HTTP/1.1 200 OK", pf::kHTTPVersion1_1,
                                                       {{"Content-Length", std::to_string(body.size())}}));
        return writer;
    }
};

class DnpServerTest : public ::testing::Test {
protected:
    // No port is set, so the system picks one and tests read it from port(). The fixture is built
    // anew for each test, which gives each its own server and delegate.
    void SetUp() override {
        server->setName(std::string("Pelloran HTTP Server"));
        server->setDocumentRoot(pf::URL::fileURLWithPath("/"));
        server->setDelegate(delegate);
        ASSERT_TRUE(server->start());
    }
    void TearDown() override {
        server->stop();
        for (const auto& w : delegate->made) {
            // Stopping the server comes first, so no new connection can join while the remaining
            // ones are ended. Those that have already gone lock to null and are skipped.
            if (auto c = w.lock()) c->invalidateWithCause(9);
        }
    }
    std::shared_ptr<HTTPServer> server = HTTPServer::create();
    std::shared_ptr<DnpDelegate> delegate = std::make_shared<DnpDelegate>();
};

bool dnpHasIPv6() {
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    // Creating an IPv6 socket can succeed on a machine without a ::1 address, so the bind is the
    // real probe. The port stays zero, which takes any free one and cannot clash with the server.
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

TEST_F(DnpServerTest, PortZeroListensOnBothLoopbacksAtOnePortAndStopEndsIt) {
    const std::uint16_t port = server->port();
    ASSERT_NE(port, 0);
    const int c4 = dnpConnect(port);
    ASSERT_GE(c4, 0);
    // The accept is awaited before the client closes, so that the connection still exists when its
    // peer address is read.
    ASSERT_TRUE(pf::test::runUntil([&] { return delegate->made.size() == 1; }, 10));
    auto peer = delegate->made[0].lock()->peerAddress();
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->host, "127.0.0.1");
    ::close(c4);
    if (dnpHasIPv6()) {
        const int c6 = dnpConnect(port, true);
        ASSERT_GE(c6, 0);
        ASSERT_TRUE(pf::test::runUntil([&] { return delegate->made.size() == 2; }, 10));
        ::close(c6);
    }
    EXPECT_TRUE(server->stop());
    EXPECT_EQ(dnpConnect(port), -1);
    // The skip stands at the end so that the IPv4 and stop checks have run in any case.
    if (!dnpHasIPv6()) GTEST_SKIP() << "no ::1 on this machine";
}

TEST_F(DnpServerTest, AHeaderAndBodyInPiecesMakeOneRequestWhenBothAreComplete) {
    // Without this hook the POST would get the default 405 answer and would not be recorded.
    delegate->allHook = true;
    const int c = dnpConnect(server->port());
    dnpSend(c, "POST /up HTTP/1.1\r\nContent-Len");
    // A negative check has to let the full 0.2 seconds pass, which gives the server time to act
    // wrongly on the piece it has.
    EXPECT_FALSE(pf::test::runUntil([&] { return !delegate->got.empty(); }, 0.2));
    dnpSend(c, "gth: 5\r\n\r\nab");
    EXPECT_FALSE(pf::test::runUntil([&] { return !delegate->got.empty(); }, 0.2)) << "the body is not complete";
    // The body needs 5 bytes: "ab" came before and "cde" completes it. What follows in the same
    // send must be kept and read as the start of the next request.
    dnpSend(c, "cdeGET /next HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(pf::test::runUntil([&] { return delegate->got.size() == 2; }, 10));
    const auto& first = *delegate->got[0]->request();
    EXPECT_EQ(first.requestMethod(), "POST");
    ASSERT_TRUE(first.body());
    EXPECT_EQ(std::string(first.body()->begin(), first.body()->end()), "abcde");
    EXPECT_EQ(delegate->got[1]->request()->requestURL(), "/next");
    ::close(c);
}

TEST_F(DnpServerTest, PipelinedRequestsAreAnsweredInTheirOrder) {
    const int c = dnpConnect(server->port());
    dnpSend(c, "GET /a HTTP/1.1\r\n\r\nGET /b HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(pf::test::runUntil([&] { return delegate->got.size() == 2; }, 10));
    EXPECT_EQ(delegate->got[0]->request()->requestURL(), "/a");
    EXPECT_EQ(delegate->got[1]->request()->version(), pf::kHTTPVersion1_0);
    auto connection = delegate->made[0].lock();
    EXPECT_EQ(connection->nextRequest(), delegate->got[0]);
    // The second request is answered first on purpose. Its bytes must be held back until the first
    // answer has gone out whole.
    auto second = delegate->answer(delegate->got[1], "second");
    EXPECT_EQ(dnpReceived(c, nullptr, 1, 0.2), "") << "nothing before the first answer";
    auto first = delegate->answer(delegate->got[0], "first");
    // Each header takes 38 bytes: 17 for the status line, 19 for the length line and 2 for the
    // empty line. The bodies add 5 and 6, so 87 bytes are awaited.
    const std::string wire = dnpReceived(c, nullptr, 2 * 38 + 11);
    EXPECT_EQ(wire,
              "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirstHTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecond");
    EXPECT_TRUE(connection->requests().empty());
    delegate->got.clear();
    EXPECT_TRUE(first->finished && second->finished) << "each body writer hears its request go";
    ::close(c);
}

TEST_F(DnpServerTest, WhatNobodyHandlesGetsTheDefaultAnswers) {
    // The two switches tell the default answers apart: a delegate without the GET hook leads to
    // 404, one that has the hook but declines leads to 405. The HEAD row shows that HEAD goes
    // through the GET hook too.
    struct Case {
        const char* what;
        std::string request;
        bool getHook, handles;
        std::string statusLine;
        int answers;  // a request of another version cannot be read on from: one answer, then the end
    } cases[] = {
        {"another version", "GET / HTTP/2.0\r\n\r\n", true, true, "HTTP/2.0 505 HTTP Version Not Supported", 1},
        {"POST", "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", true, true, "HTTP/1.1 405 Method Not Allowed", 2},
        {"no GET hook", "GET / HTTP/1.1\r\n\r\n", false, true, "HTTP/1.1 404 Not Found", 2},
        {"a declined GET", "HEAD / HTTP/1.1\r\n\r\n", true, false, "HTTP/1.1 405 Method Not Allowed", 2},
    };
    for (const Case& k : cases) {
        delegate->getHook = k.getHook;
        delegate->handles = k.handles;
        const int c = dnpConnect(server->port());
        dnpSend(c, k.request + k.request);  // the connection goes on after a default answer
        const std::string expected = k.statusLine + "\r\nContent-Length: 0\r\n\r\n";
        bool closed = false;
        // Where one answer is expected, twice its size never arrives, so the read ends through the
        // close instead.
        EXPECT_EQ(dnpReceived(c, &closed, 2 * expected.size(), 10), k.answers == 1 ? expected : expected + expected)
            << k.what;
        EXPECT_EQ(closed, k.answers == 1) << k.what;
        ::close(c);
    }
}

TEST_F(DnpServerTest, APartlyWrittenHeaderGoesOnFromWhereItStopped) {
    const int c = dnpConnect(server->port(), false, 4096);
    dnpSend(c, "GET /big HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(pf::test::runUntil([&] { return delegate->got.size() == 1; }, 10));
    std::string fill(3 * 1024 * 1024, '\0');
    // Each run of 26 letters is shifted by one from the run before: index 0 gives 'a' and index 26
    // gives 'b'. A write resumed at a wrong offset therefore shows, unless it is off by a multiple
    // of 676.
    for (std::size_t i = 0; i < fill.size(); ++i) fill[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    auto response = pf::HTTPMessage::createResponse(200, "HTTP/1.1 200 OK", pf::kHTTPVersion1_1,
                                                    {{"X-Fill", fill}, {"Content-Length", "0"}});
    const pf::Data expected = response->serializedMessage();
    std::string got;
    std::atomic<bool> done{false};
    // The reader needs a thread of its own, because the main loop has to keep writing meanwhile.
    // It alone touches the string until join, and the atomic flag only tells the loop to stop
    // waiting.
    std::thread reader([&] {
        char buf[4096];
        while (got.size() < expected.size()) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
            // Short sleeps over the first 512 KiB keep the client slower than the server, so the
            // header cannot leave in one write.
            if (got.size() < 512 * 1024) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        done = true;
    });
    delegate->got[0]->setResponse(response);
    // Proves that the case under test took place: right after the response is set, part of the 3
    // MiB header is still unsent.
    EXPECT_LT(delegate->got[0]->serializedResponseSizeSent(), static_cast<std::int64_t>(expected.size()));
    ASSERT_TRUE(pf::test::runUntil([&] { return done.load(); }, 60));
    reader.join();
    EXPECT_TRUE(got == std::string(expected.begin(), expected.end()));
    ::close(c);
}

TEST_F(DnpServerTest, TheConnectionGoesWhenTheClientHasFinishedAndNothingIsOwed) {
    const int idle = dnpConnect(server->port());
    ASSERT_TRUE(pf::test::runUntil([&] { return delegate->made.size() == 1; }, 10));
    ::shutdown(idle, SHUT_WR);
    EXPECT_TRUE(pf::test::runUntil([&] { return delegate->made[0].expired(); }, 10));
    ::close(idle);

    const int c = dnpConnect(server->port());
    dnpSend(c, "GET /a HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(pf::test::runUntil([&] { return delegate->got.size() == 1; }, 10));
    ::shutdown(c, SHUT_WR);
    EXPECT_FALSE(pf::test::runUntil([&] { return delegate->made[1].expired(); }, 0.3)) << "an answer is owed";
    auto writer = delegate->answer(delegate->got[0]);
    bool closed = false;
    // The size of 1000 is never reached, so the call returns at the close that must follow the
    // last owed answer.
    EXPECT_EQ(dnpReceived(c, &closed, 1000), "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    EXPECT_TRUE(closed);
    auto connection = delegate->made[1].lock();
    // The recorded request may still hold the connection here, so both outcomes are accepted.
    // After the list and the local pointer are released, it must be gone.
    if (connection) {
        EXPECT_FALSE(connection->isValid());
        connection->invalidateWithCause(5);  // twice: nothing
    }
    delegate->got.clear();
    connection.reset();
    EXPECT_TRUE(delegate->made[1].expired());
    EXPECT_TRUE(writer->finished);
    ::close(c);
}

TEST_F(DnpServerTest, HostileRequestsGetAClearStatusAndTheServerServesOthers) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string statusLine;
    } cases[] = {
        {"a request line of 70 KiB", "GET /" + std::string(70 * 1024, 'a') + " HTTP/1.1\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"a header that never ends", "GET / HTTP/1.1\r\nX: " + std::string(70 * 1024, 'h'), "HTTP/1.1 400 Bad Request"},
        {"a body of 10 GB", "POST / HTTP/1.1\r\nContent-Length: 10000000000\r\n\r\nabc",
         "HTTP/1.1 413 Request Entity Too Large"},
        {"binary garbage", std::string("\x16\x03\x01\x00\xff\x01\r\n\r\n", 10), "HTTP/1.1 400 Bad Request"},
    };
    // Stays open and sends nothing throughout, so the other clients are served beside an idle one.
    const int silent = dnpConnect(server->port());
    for (const Case& k : cases) {
        const int c = dnpConnect(server->port());
        dnpSend(c, k.bytes);
        bool closed = false;
        // The limit of 1 MiB is far above any answer, so the read lasts until the server closes.
        // The 10 GB case is refused on its announced length, after only 3 body bytes.
        const std::string got = dnpReceived(c, &closed, 1 << 20);
        EXPECT_EQ(got, k.statusLine + "\r\nContent-Length: 0\r\n\r\n") << k.what;
        EXPECT_TRUE(closed) << k.what;
        ::close(c);
    }
    EXPECT_TRUE(delegate->got.empty());
    const int c = dnpConnect(server->port());
    dnpSend(c, "GET /fine HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(pf::test::runUntil([&] { return delegate->got.size() == 1; }, 10));
    delegate->answer(delegate->got[0]);
    EXPECT_EQ(dnpReceived(c, nullptr, 43), "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    ::close(c);
    ::close(silent);
}

TEST_F(DnpServerTest, WithATokenOnlyPathsThatNameItReachTheDelegate) {
    server->setPathToken(std::string("f00d"));
    const int c = dnpConnect(server->port());
    // The second path begins with the token's letters but has one more, so the token must match a
    // whole path segment and not just a prefix.
    dnpSend(c,
            "GET /ProxyFile_1.mov HTTP/1.1\r\n\r\nGET /f00dx/ProxyFile_1.mov HTTP/1.1\r\n\r\n"
            "GET /f00d/ProxyFile_1.mov HTTP/1.1\r\n\r\n");
    const std::string notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    EXPECT_EQ(dnpReceived(c, nullptr, 2 * notFound.size()), notFound + notFound);
    ASSERT_TRUE(pf::test::runUntil([&] { return delegate->got.size() == 1; }, 10));
    EXPECT_EQ(delegate->got[0]->request()->requestURL(), "/f00d/ProxyFile_1.mov");
    ::close(c);
}

}  // namespace
