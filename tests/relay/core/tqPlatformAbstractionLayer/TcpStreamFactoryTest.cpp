#include "relay/core/tqPlatformAbstractionLayer/TcpStreamFactory.h"

#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/NetworkSettings.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpSocket.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"
#include "relay/support/NetTestSupport.h"

#include <gtest/gtest.h>

using Kesp::Application;
using Kesp::HostAddress;
using Kesp::NetworkSettings;
using Kesp::TcpStream;
using Kesp::TcpStreamFactory;

namespace {
class TcpStreamFactoryTest : public ::testing::Test {
protected:
    ~TcpStreamFactoryTest() override { NetworkSettings::reset(); }
    Application app_{0, nullptr};
};
}  // namespace

TEST_F(TcpStreamFactoryTest, ConnectsFromThePreferredInterfaceWithTheConfiguration) {
    KESP_NEED_PRIVATE_NETWORK(net);
    ASSERT_TRUE(net.addInterface("en0", "02:00:00:00:00:00"));
    ASSERT_TRUE(net.addAddress("en0", "10.1.0.1/24"));
    kesptest::Listener probe("10.1.0.1");
    kesptest::Listener service("127.0.0.1");
    NetworkSettings::setReachabilityHost("10.1.0.1", probe.port());
    TcpStreamFactory::StreamConfiguration config;
    config.receiveBufferSize = 100000;
    TcpStream* stream = TcpStreamFactory::getInstanceAndConnectTimeout(
        HostAddress(std::string("127.0.0.1")), service.port(), 1000, &TcpStreamFactory::basicConfiguration, &config);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->isAttached());
    EXPECT_EQ(stream->thread(), Application::CurrentThread());
    EXPECT_GE(stream->socket()->getReceiveBufferSize(), 100000);
    const int peer = service.accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(kesptest::peerAddressOf(peer), "10.1.0.1");  // bound to the preferred interface
    close(peer);
    delete stream;
}

TEST_F(TcpStreamFactoryTest, RefusedOrUnreachableTargetsGiveNull) {
    KESP_NEED_PRIVATE_NETWORK(net);
    ASSERT_TRUE(net.addInterface("en0", "02:00:00:00:00:00"));
    ASSERT_TRUE(net.addAddress("en0", "10.1.0.1/24"));
    kesptest::Listener probe("10.1.0.1");
    NetworkSettings::setReachabilityHost("10.1.0.1", probe.port());
    kesptest::Listener gone("10.1.0.1");
    const uint16_t port = gone.port();
    gone.closeNow();
    EXPECT_EQ(TcpStreamFactory::getInstanceAndConnectTimeout(HostAddress(std::string("10.1.0.1")), port, 1000),
              nullptr);
    EXPECT_EQ(TcpStreamFactory::getInstanceAndConnect(HostAddress(std::string("10.1.0.1")), port), nullptr);
    EXPECT_EQ(TcpStreamFactory::getInstanceAndConnectTimeout(std::string("no-such-host.invalid"), 80, 100), nullptr);
}

TEST_F(TcpStreamFactoryTest, NoPreferredInterfaceGivesNull) {
    KESP_NEED_PRIVATE_NETWORK(net);
    kesptest::Listener service("127.0.0.1");
    EXPECT_EQ(
        TcpStreamFactory::getInstanceAndConnectTimeout(HostAddress(std::string("127.0.0.1")), service.port(), 1000),
        nullptr);
}

TEST_F(TcpStreamFactoryTest, IPv4TargetOnAnIPv6OnlyNetworkGoesThroughTheNat64Prefix) {
    KESP_NEED_PRIVATE_NETWORK(net);
    ASSERT_TRUE(net.addInterface("en0", "02:00:00:00:00:00"));
    ASSERT_TRUE(net.addAddress("en0", "fd00::1/64"));
    // The translated address of 10.0.0.5 is local here and has a listener: the
    // connection reaching it shows the mapping.
    ASSERT_TRUE(net.addAddress("en0", "64:ff9b::a00:5/128"));
    kesptest::Listener probe("fd00::1");
    kesptest::Listener translated("64:ff9b::a00:5");
    kesptest::DnsResponder dns({"--dns64", "64:ff9b::", "ipv4only.test=192.0.2.170", "svc.test=10.0.0.5"});
    ASSERT_NE(dns.port(), 0) << "the test DNS responder did not start";
    NetworkSettings::setDnsServer(HostAddress(std::string("127.0.0.1")), dns.port());
    NetworkSettings::setReachabilityHost("fd00::1", probe.port());
    NetworkSettings::setNat64ProbeName("ipv4only.test");

    TcpStream* stream =
        TcpStreamFactory::getInstanceAndConnectTimeout(HostAddress(std::string("10.0.0.5")), translated.port(), 1000);
    ASSERT_NE(stream, nullptr);
    int peer = translated.accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(kesptest::localAddressOf(peer), "64:ff9b::a00:5");
    EXPECT_EQ(kesptest::peerAddressOf(peer), "fd00::1");
    close(peer);
    delete stream;

    // By name: the DNS64 answer already carries the prefix.
    stream = TcpStreamFactory::getInstanceAndConnectTimeout(std::string("svc.test"), translated.port(), 1000);
    ASSERT_NE(stream, nullptr);
    peer = translated.accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(kesptest::localAddressOf(peer), "64:ff9b::a00:5");
    close(peer);
    delete stream;
}
