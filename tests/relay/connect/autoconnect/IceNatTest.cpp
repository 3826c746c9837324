#include "relay/connect/autoconnect/AutoConnectTestSupport.h"

#include "relay/connect/autoconnect/tqAutoRemoteClient.h"
#include "relay/connect/client/RemoteAccessClient.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/NetworkSettings.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/support/KespTestSupport.h"
#include "relay/testkit/FakeIceDevice.h"
#include "relay/testkit/NatNetwork.h"
#include "relay/testkit/StaticHttpServer.h"

#include <atomic>
#include <string>
#include <thread>

using namespace Kesp;
using autotest::Bytes;

namespace {

// The app at home behind a masquerading router; the device server, the STUN
// server (coturn), the relay and the device on the public side.
class IceNatTest : public ::testing::Test {
protected:
    IceNatTest() {
        if (!net_.ok()) return;
        server_ = std::make_unique<kesptest::FakeDeviceServer>(autotest::scriptFor(facts_));
        probe_ = std::make_unique<kesptest::FakePeer>([](kesptest::Conn&, int) {});
        stun_ = std::make_unique<kesptest::CoturnStunServer>(
            std::vector<std::string>{std::string("--listening-ip=") + kesptest::NatNetwork::kPublicAddress});
        forwarded_ = net_.forwardToLoopback(server_->port()) && net_.forwardToLoopback(probe_->port());
        auto settings = kesptest::testOemSettings();
        settings["relayHost"] = kesptest::NatNetwork::kPublicAddress;
        settings["#devicePort"] = std::to_string(server_->port());
        settings["stunHost"] = kesptest::NatNetwork::kPublicAddress;
        settings["#stunPort"] = std::to_string(stun_->port());
        kesptest::installOemConfiguration(dir_, settings);
        loaded_ = OEMConfiguration::load();
        // Outgoing streams need an interface that reaches this host.
        NetworkSettings::setReachabilityHost(kesptest::NatNetwork::kPublicAddress, probe_->port());
        EXPECT_TRUE(autotest::loadClientIdentity(clientCert_, clientKey_));
    }
    ~IceNatTest() override {
        net_.enterPublic();
        NetworkSettings::reset();
    }
    void SetUp() override {
        if (!net_.ok()) GTEST_SKIP() << "skipped: " << net_.reason();
        ASSERT_TRUE(forwarded_);
        ASSERT_TRUE(loaded_) << OEMConfiguration::lastError();
        ASSERT_TRUE(stun_->waitAnswering()) << stun_->log();
    }
    static std::string logText(kesptest::CapturingHandler& log) {
        std::string all;
        for (const auto& l : log.lines()) {
            if (l.tag != "changeState" && l.tag != "nextState") all += l.tag + ": " + l.text + "\n";
        }
        return all;
    }
    kesptest::NatNetwork net_;
    kesptest::TempDir dir_;
    std::shared_ptr<autotest::DeviceFacts> facts_ = std::make_shared<autotest::DeviceFacts>();
    std::unique_ptr<kesptest::FakeDeviceServer> server_;
    std::unique_ptr<kesptest::FakePeer> probe_;
    std::unique_ptr<kesptest::CoturnStunServer> stun_;
    bool forwarded_ = false;
    bool loaded_ = false;
    Application app_{0, nullptr};
    X509Certificate clientCert_;
    RSAKey clientKey_;
    const DeviceID device{0x11, 0x22, 0x33};
};

}  // namespace

TEST_F(IceNatTest, TheAppBehindTheNatReachesTheDeviceThroughTheMappedPort) {
    kesptest::TempDir root;
    const Bytes file = autotest::patternBytes(2u << 20, 7);
    root.put("file.bin", file);
    kesptest::StaticHttpServer http(root.path());
    ASSERT_NE(0, http.port());
    kesptest::FakeMuxDevice mux(http.port());
    kesptest::FakeIceDevice ice(autotest::deviceTunnel(&mux), kesptest::NatNetwork::kPublicAddress);
    facts_->iceOffer = [&](const Bytes& offer) { return ice.answerOffer(offer); };

    ASSERT_TRUE(net_.enterHome());
    tqRemoteConnectionCapabilities caps;
    caps.capabilities = tqRemoteAutoConnect::kIce | tqRemoteAutoConnect::kRelay;
    tqRemoteConnection connection;
    kesptest::CapturingHandler log;
    ASSERT_EQ(0, tqRemoteAutoConnect::autoConnect(device, caps, connection, clientCert_, clientKey_)) << logText(log);
    EXPECT_EQ(int32_t(tqRemoteAutoConnect::kIce), connection.connectionType);
    EXPECT_TRUE(ice.connected());
    // The device saw the router's public address beside the home one.
    const std::vector<std::string> lines = ice.appOfferLines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(0u, lines[2].find(std::string("4,838861311,") + kesptest::NatNetwork::kRouterAddress + ","));
    EXPECT_EQ(0u, lines[3].find(std::string("4,838861311,") + kesptest::NatNetwork::kHomeAddress + ","));

    ASSERT_NE(nullptr, connection.client);
    const uint16_t port = connection.client->mapRemotePortToLocalPort(80, 0);
    ASSERT_NE(0, port);
    kesptest::TempDir out;
    const kesptest::CommandResult got =
        autotest::runWhileServing({"curl", "-s", "--max-time", "60", "-o", out.file("got"),
                                   "http://127.0.0.1:" + std::to_string(port) + "/file.bin"});
    EXPECT_EQ(0, got.status) << got.err;
    EXPECT_TRUE(kesptest::readFile(out.file("got")) == file);
    connection.cleanup();
}

TEST_F(IceNatTest, WithTheChecksBlockedTheAutomaticConnectionFallsBackToTheRelay) {
    kesptest::TempDir root;
    root.put("hello.txt", kesptest::bytesOf("through the relay\n"));
    kesptest::StaticHttpServer http(root.path());
    ASSERT_NE(0, http.port());
    kesptest::FakeMuxDevice mux(http.port());
    kesptest::FakeRelay::Script r;
    r.answer = kesptest::FakeRelay::answerFor(0);
    const kesptest::TunnelScript s = autotest::deviceTunnel(&mux);
    r.session = [s](kesptest::Conn& conn) { kesptest::FakeTunnelServer::serve(conn, s); };
    kesptest::FakeRelay relay(r);
    ASSERT_TRUE(net_.forwardToLoopback(relay.port()));
    facts_->relayPort = relay.port();
    facts_->relayAddress = {203, 0, 113, 2};
    kesptest::FakeIceDevice ice(autotest::deviceTunnel(&mux), kesptest::NatNetwork::kPublicAddress);
    facts_->iceOffer = [&](const Bytes& offer) { return ice.answerOffer(offer); };
    // Gathering works, but no check to or from the device crosses the router.
    ASSERT_TRUE(net_.blockUdp(true, ice.port()));

    ASSERT_TRUE(net_.enterHome());
    tqRemoteConnectionCapabilities caps;
    caps.capabilities = tqRemoteAutoConnect::kIce | tqRemoteAutoConnect::kRelay;
    tqRemoteConnection connection;
    kesptest::CapturingHandler log;
    ASSERT_EQ(0, tqRemoteAutoConnect::autoConnect(device, caps, connection, clientCert_, clientKey_)) << logText(log);
    EXPECT_EQ(int32_t(tqRemoteAutoConnect::kRelay), connection.connectionType);
    EXPECT_EQ(1u, log.count("Step 4 : Negotiating ...")) << logText(log);
    EXPECT_GE(log.count("Failed to find a working UDP pair"), 1u);  // the device's side fails too
    EXPECT_EQ(1u, log.count(" Ice failed"));
    EXPECT_EQ(1u, log.count(" Relay ok"));
    EXPECT_FALSE(ice.connected());
    ASSERT_NE(nullptr, connection.client);
    const uint16_t port = connection.client->mapRemotePortToLocalPort(80, 0);
    ASSERT_NE(0, port);
    const kesptest::CommandResult got = autotest::runWhileServing(
        {"curl", "-s", "--max-time", "20", "http://127.0.0.1:" + std::to_string(port) + "/hello.txt"});
    EXPECT_EQ("through the relay\n", got.out);
    connection.cleanup();
}
