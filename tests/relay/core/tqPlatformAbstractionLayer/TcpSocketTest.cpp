#include "relay/core/tqPlatformAbstractionLayer/TcpSocket.h"

#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/UdpSocket.h"
#include "relay/support/NetTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

using Kesp::HostAddress;
using Kesp::Socket;
using Kesp::TcpSocket;

namespace {
const HostAddress kLoopback(HostAddress::LocalHost);

int64_t millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

TEST(TcpSocket, ConnectTimesOutAgainstASilentPeerAndRestoresBlockingMode) {
    KESP_NEED_PRIVATE_NETWORK(net);
    // 10.77.0.2 is on the link but nobody answers for it: the SYN goes nowhere.
    ASSERT_TRUE(net.addInterface("en0", "02:00:00:00:00:01"));
    ASSERT_TRUE(net.addAddress("en0", "10.77.0.1/24"));
    const HostAddress silent(std::string("10.77.0.2"));
    for (bool startNonBlocking : {false, true}) {
        TcpSocket socket(Socket::IPv4);
        socket.setSocketNonBlocking(startNonBlocking);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(socket.connect(silent, 80, 300));
        const int64_t took = millisecondsSince(start);
        EXPECT_EQ(errno, ETIMEDOUT);
        EXPECT_GE(took, 290);
        EXPECT_LT(took, 2000);
        EXPECT_EQ(socket.socketNonBlocking(), startNonBlocking);
    }
}

TEST(TcpSocket, RefusedConnectIsAFailure) {
    kesptest::Listener gone;
    const uint16_t port = gone.port();
    gone.closeNow();  // nothing listens there any more
    TcpSocket withTimeout(Socket::IPv4);
    EXPECT_FALSE(withTimeout.connect(kLoopback, port, 1000));
    EXPECT_EQ(errno, ECONNREFUSED);
    EXPECT_FALSE(withTimeout.socketNonBlocking());
    TcpSocket blocking(Socket::IPv4);
    EXPECT_FALSE(blocking.connect(kLoopback, port));
}

TEST(TcpSocket, ConnectWithTimeOutReachesALoopbackPeer) {
    kesptest::Listener peer;
    TcpSocket socket(Socket::IPv4);
    ASSERT_TRUE(socket.connect(kLoopback, peer.port(), 1000));
    const int accepted = peer.accept();
    ASSERT_GE(accepted, 0);
    EXPECT_EQ(kesptest::peerAddressOf(accepted), "127.0.0.1");
    EXPECT_EQ(send(socket.fd(), "ping", 4, MSG_NOSIGNAL), 4);
    char buf[8];
    EXPECT_EQ(recv(accepted, buf, sizeof buf, 0), 4);
    close(accepted);
}

TEST(TcpSocket, AddressOfAnotherFamilyFails) {
    TcpSocket v4(Socket::IPv4);
    EXPECT_FALSE(v4.connect(HostAddress(HostAddress::LocalHostIPv6), 80, 100));
    EXPECT_FALSE(v4.bind(HostAddress(HostAddress::AnyIPv6), 0));
    EXPECT_FALSE(v4.bind(HostAddress(), 0));
    TcpSocket* wrapped = TcpSocket::fromDescriptor(dup(v4.fd()));
    EXPECT_EQ(wrapped->family(), 0);
    EXPECT_FALSE(wrapped->connect(kLoopback, 80));
    delete wrapped;
}

TEST(TcpSocket, BindListenAndLocalPortAndClose) {
    TcpSocket s(Socket::IPv4);
    EXPECT_TRUE(s.setSocketReuseAddr(true));
    ASSERT_TRUE(s.bind(kLoopback, 0));
    EXPECT_TRUE(s.listen());
    EXPECT_NE(s.localPort(), 0);
    EXPECT_TRUE(s.close());
    EXPECT_FALSE(s.close());
    EXPECT_EQ(s.localPort(), 0);
    EXPECT_FALSE(s.listen());
}

TEST(TcpSocket, BufferSizesAreSetAndRead) {
    TcpSocket s(Socket::IPv4);
    s.setSendBufferSize(65536);
    s.setReceiveBufferSize(65536);
    EXPECT_GE(s.getSendBufferSize(), 65536);
    EXPECT_GE(s.getReceiveBufferSize(), 65536);
}

TEST(UdpSocket, SendToAndReceiveFromWithTheSender) {
    Kesp::UdpSocket a(Socket::IPv4), b(Socket::IPv4);
    ASSERT_TRUE(a.bind(kLoopback, 0));
    ASSERT_TRUE(b.bind(kLoopback, 0));
    EXPECT_EQ(a.sendto("hello", 5, kLoopback, b.localPort()), 5);
    EXPECT_EQ(a.sendto("x", 1, HostAddress(HostAddress::LocalHostIPv6), b.localPort()), -1);
    char buf[16];
    HostAddress from;
    uint16_t port = 0;
    EXPECT_EQ(b.recvfrom(buf, sizeof buf, &from, &port), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_EQ(from.toString(), "127.0.0.1");
    EXPECT_EQ(port, a.localPort());
    EXPECT_EQ(a.sendto("again", 5, kLoopback, b.localPort()), 5);
    EXPECT_EQ(b.recvfrom(buf, sizeof buf, nullptr, &port), 5);
}
