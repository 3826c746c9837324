#include "relay/core/tqPlatformAbstractionLayer/AsyncTcpServer.h"

#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpSocket.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"
#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"
#include "relay/support/KespTestSupport.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Kesp::Application;
using Kesp::HostAddress;

namespace {

class Server : public Kesp::AsyncTcpServer {
public:
    Server() : AsyncTcpServer(Kesp::Socket::IPv4) {}
    ~Server() override {
        for (Kesp::TcpStream* s : accepted) delete s;
    }
    void streamAccepted(Kesp::TcpStream* stream) override { accepted.push_back(stream); }
    std::vector<Kesp::TcpStream*> accepted;
};

void iterate(int n) {
    for (int i = 0; i < n; ++i) Application::ProcessEvents(false);
}

}  // namespace

TEST(AsyncTcpServer, AcceptsOneConnectionPerArming) {
    Application app(0, nullptr);
    Server server;
    ASSERT_TRUE(server.bind(HostAddress(HostAddress::LocalHost), 0));
    ASSERT_TRUE(server.listen());
    server.asyncAccept(Application::CurrentThread());
    EXPECT_TRUE(server.isArmed());
    Kesp::TcpSocket a(Kesp::Socket::IPv4), b(Kesp::Socket::IPv4);
    ASSERT_TRUE(a.connect(HostAddress(HostAddress::LocalHost), server.localPort(), 1000));
    ASSERT_TRUE(b.connect(HostAddress(HostAddress::LocalHost), server.localPort(), 1000));
    for (int i = 0; i < 200 && server.accepted.empty(); ++i) iterate(1);
    iterate(20);
    ASSERT_EQ(server.accepted.size(), 1u);  // the second client waits in the backlog
    EXPECT_FALSE(server.isArmed());
    EXPECT_TRUE(server.accepted[0]->isAttached());
    server.reArm(Application::CurrentThread());
    for (int i = 0; i < 200 && server.accepted.size() < 2; ++i) iterate(1);
    EXPECT_EQ(server.accepted.size(), 2u);
    // The accepted streams carry data.
    EXPECT_EQ(server.accepted[0]->writeData("hi", 2), 2);
}

TEST(AsyncTcpServer, DestroyedWhileArmed) {
    Application app(0, nullptr);
    struct Counting : Server {
        explicit Counting(int* calls) : calls_(calls) {}
        void streamAccepted(Kesp::TcpStream* stream) override {
            ++*calls_;
            delete stream;
        }
        int* calls_;
    };
    int calls = 0;
    auto server = std::make_unique<Counting>(&calls);
    ASSERT_TRUE(server->bind(HostAddress(HostAddress::LocalHost), 0));
    ASSERT_TRUE(server->listen());
    const uint16_t port = server->localPort();
    server->asyncAccept(Application::CurrentThread());
    iterate(2);
    // A client waits in the backlog, so the listening socket is ready when the server goes.
    Kesp::TcpSocket waiting(Kesp::Socket::IPv4);
    ASSERT_TRUE(waiting.connect(HostAddress(HostAddress::LocalHost), port, 1000));
    server.reset();
    iterate(5);
    EXPECT_EQ(calls, 0);  // nothing dispatched to the gone server
    Kesp::TcpSocket late(Kesp::Socket::IPv4);
    EXPECT_FALSE(late.connect(HostAddress(HostAddress::LocalHost), port, 1000));  // no longer listening
}

TEST(AsyncTcpServer, AFailedAcceptBacksOffInsteadOfRetryingAtOnce) {
    Kesp::ManualTimeSource clock;
    Kesp::TimeSource::install(&clock);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    {
        Application app(0, nullptr);
        kesptest::CapturingHandler log;
        Server server;
        ASSERT_TRUE(server.bind(HostAddress(HostAddress::LocalHost), 0));
        ASSERT_TRUE(server.listen());
        server.asyncAccept(Application::CurrentThread());
        Kesp::TcpSocket first(Kesp::Socket::IPv4), client(Kesp::Socket::IPv4);
        ASSERT_TRUE(first.connect(HostAddress(HostAddress::LocalHost), server.localPort(), 1000));
        for (int i = 0; i < 200 && server.accepted.empty(); ++i) iterate(1);
        ASSERT_EQ(server.accepted.size(), 1u);
        server.reArm(Application::CurrentThread());
        ASSERT_TRUE(client.connect(HostAddress(HostAddress::LocalHost), server.localPort(), 1000));
        // The sanitizers' type check needs a descriptor the first time it meets
        // a type: the calls made below were all made once above or here.
        clock.advanceMilliseconds(0);
        (void)server.failedAccepts();
        // Use up every descriptor below a lowered limit: the accept then fails.
        rlimit low = saved;
        low.rlim_cur = 128;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<int> held;
        for (int fd = open("/dev/null", O_RDONLY); fd >= 0; fd = open("/dev/null", O_RDONLY)) held.push_back(fd);
        ASSERT_EQ(errno, EMFILE);

        iterate(50);
        EXPECT_EQ(server.failedAccepts(), 1);
        EXPECT_EQ(log.count("gave null result"), 1u);
        EXPECT_EQ(log.count("retrying in 10 ms"), 1u);
        clock.advanceMilliseconds(Kesp::AsyncTcpServer::kFirstBackoffMs);
        iterate(50);
        EXPECT_EQ(server.failedAccepts(), 2);
        EXPECT_EQ(log.count("retrying in 20 ms"), 1u);  // doubles while it keeps failing

        for (int fd : held) close(fd);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
        iterate(20);
        EXPECT_EQ(server.accepted.size(), 1u);  // still backing off
        clock.advanceMilliseconds(2 * Kesp::AsyncTcpServer::kFirstBackoffMs);
        for (int i = 0; i < 200 && server.accepted.size() < 2; ++i) iterate(1);
        ASSERT_EQ(server.accepted.size(), 2u);
        EXPECT_EQ(server.failedAccepts(), 0);
        EXPECT_EQ(log.count("gave null result"), 2u);
    }
    Kesp::TimeSource::install(nullptr);
}
