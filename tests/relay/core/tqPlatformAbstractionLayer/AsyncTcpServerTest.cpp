#include "relay/core/tqPlatformAbstractionLayer/AsyncTcpServer.h"

#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpSocket.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"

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
