#include "BridgeTestSupport.h"

#include "app/remoteaccess/VLCallBackLink.h"
#include "app/remoteaccess/VLRADevice.h"
#include "app/remoteaccess/VLRADeviceConnection.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/usercred/tqDeviceItem.h"
#include "relay/testkit/FakeIceDevice.h"

using namespace bridgetest;

namespace {

std::shared_ptr<VLRADevice> theDevice() {
    Kesp::tqDeviceItem item;
    Kesp::DeviceID(0x11, 0x22, 0x33).toString(item.deviceIdAsString);
    item.deviceFriendlyName = "Den";
    return VLRADevice::createWithRemoteDevice(item);
}

bool canConnect(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

class VLRADeviceConnectionTest : public BridgeFixture {
protected:
    explicit VLRADeviceConnectionTest(bool withStun = false) : BridgeFixture(withStun) {}
    /// The library started and a user of a default-key account signed in.
    std::shared_ptr<VLRAUser> startSignedIn() {
        startLibrary();
        addAccount("user@example.test", "pass", false);
        return signIn("user@example.test", "pass");
    }
    /// Runs one connect operation on the queue; its outcomes.
    std::vector<bool> connect(const std::shared_ptr<VLRADeviceConnection>& c, const std::shared_ptr<VLRAUser>& user) {
        Handover<bool> got;
        auto op = c->connectToDeviceWithUser(user, [&](bool ok) { got.put(ok); });
        EXPECT_TRUE(op);
        if (!op) return {};
        queue_->addOperation(op);
        EXPECT_TRUE(got.wait());  // bounded: a connection that never completes fails here
        queue_->waitUntilAllOperationsAreFinished();
        return got.values();
    }
};

/// With a STUN server, so that an ICE attempt would get as far as the device.
class VLRADeviceConnectionIceTest : public VLRADeviceConnectionTest {
protected:
    VLRADeviceConnectionIceTest() : VLRADeviceConnectionTest(true) {}
};

}  // namespace

TEST_F(VLRADeviceConnectionTest, ARelayedDeviceGetsALoopbackPortThatReachesItsWebServer) {
    kesptest::TempDir root;
    root.put("index.txt", kesptest::bytesOf("the device's web server\n"));
    HttpServer http(root.path());
    ASSERT_NE(http.port(), 0);
    startRelay(http.port());
    auto user = startSignedIn();
    auto device = theDevice();
    auto c = VLRADeviceConnection::create(device);
    EXPECT_EQ(connect(c, user), std::vector<bool>{true});
    EXPECT_TRUE(c->connectionSuccessful());
    EXPECT_EQ(c->connectionType(), 2);
    const uint16_t port = c->mappedPort();
    EXPECT_GE(port, 57000);
    EXPECT_EQ(device->IpAddress(), "127.0.0.1");
    EXPECT_EQ(device->getIpAddressAndPort(), "127.0.0.1:" + std::to_string(port));
    const auto got =
        kesptest::run({"curl", "-s", "--max-time", "20", "http://" + device->getIpAddressAndPort() + "/index.txt"});
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "the device's web server\n");
    EXPECT_EQ(requestTypes(), (std::vector<uint8_t>{68, 10, 12}));
    c.reset();  // freeing the connection closes the tunnel and the port
    EXPECT_FALSE(canConnect(port));
}

TEST_F(VLRADeviceConnectionTest, ADeviceOnTheLocalNetworkIsReachedAtItsAddressAndPort80) {
    autotest::Listener lan("10.1.0.1", 18811);
    ASSERT_GE(lan.fd, 0);
    *facts_ = {0, 0, true, true, {10, 1, 0, 1}};
    auto user = startSignedIn();
    auto device = theDevice();
    auto c = VLRADeviceConnection::create(device);
    EXPECT_EQ(connect(c, user), std::vector<bool>{true});
    EXPECT_EQ(c->connectionType(), 8);
    EXPECT_EQ(c->mappedPort(), 80);
    EXPECT_EQ(device->getIpAddressAndPort(), "10.1.0.1:80");
}

TEST_F(VLRADeviceConnectionTest, AnOfflineDeviceFailsAfterOneQueryAndKeepsItsAddress) {
    facts_->status = 1;
    auto user = startSignedIn();
    auto device = theDevice();
    auto c = VLRADeviceConnection::create(device);
    EXPECT_EQ(connect(c, user), std::vector<bool>{false});
    EXPECT_FALSE(c->connectionSuccessful());
    EXPECT_EQ(requestTypes(), std::vector<uint8_t>{68});
    EXPECT_EQ(device->getIpAddressAndPort(), "127.0.0.1:(null)");
}

TEST_F(VLRADeviceConnectionTest, ACancelledOperationNeverRunsAndDisconnectClearsTheDevice) {
    startLibrary();
    auto user = VLRAUser::create("user@example.test", "pass");
    auto c = VLRADeviceConnection::create(theDevice());
    EXPECT_EQ(VLRADeviceConnection::create()->connectToDeviceWithUser(user, [](bool) {}), nullptr);
    EXPECT_EQ(c->connectToDeviceWithUser(nullptr, [](bool) {}), nullptr);
    Handover<bool> got;
    auto op = c->connectToDeviceWithUser(user, [&](bool ok) { got.put(ok); });
    op->cancel();
    queue_->addOperation(op);
    queue_->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(got.values().empty());
    EXPECT_TRUE(devices_->requests().empty());
    auto registry = VLCallBackLink::registryFor("VLRADeviceConnection");
    const auto before = registry->entries().size();
    auto disconnect = c->disconnectBlockOperation();
    ASSERT_TRUE(disconnect);
    EXPECT_EQ(c->remoteDevice(), nullptr);
    EXPECT_EQ(registry->entries().size(), before - 1);
}

TEST_F(VLRADeviceConnectionIceTest, ADeviceThatCanDoIceIsStillReachedOverTheRelay) {
    kesptest::TempDir root;
    root.put("index.txt", kesptest::bytesOf("over the relay\n"));
    HttpServer http(root.path());
    ASSERT_NE(http.port(), 0);
    startRelay(http.port());
    kesptest::FakeMuxDevice iceMux(http.port());
    kesptest::FakeIceDevice ice(autotest::deviceTunnel(&iceMux), "10.1.0.1");
    facts_->word = 1;  // the device server says it can do ICE
    facts_->iceOffer = [&](const Bytes& offer) { return ice.answerOffer(offer); };
    auto user = startSignedIn();
    auto device = theDevice();
    auto c = VLRADeviceConnection::create(device);
    EXPECT_EQ(connect(c, user), std::vector<bool>{true});
    EXPECT_EQ(c->connectionType(), 2);
    EXPECT_EQ(requestTypes(), (std::vector<uint8_t>{68, 10, 12}));  // no offer (66) for a peer-to-peer session
    EXPECT_FALSE(ice.connected());
    EXPECT_TRUE(ice.appOfferLines().empty());
    const auto got =
        kesptest::run({"curl", "-s", "--max-time", "20", "http://" + device->getIpAddressAndPort() + "/index.txt"});
    EXPECT_EQ(got.out, "over the relay\n");
}

TEST_F(VLRADeviceConnectionTest, APeerKilledAtAnyStepOfTheConnectionGivesOneFailure) {
    auto user = startSignedIn();
    using Script = kesptest::FakeRelay::Script;
    Script beforeAnswer;  // reads the request, then goes away
    beforeAnswer.session = [](kesptest::Conn&) {};
    Script midHandshake;  // answers, takes part of the tunnel's hello, goes away
    midHandshake.answer = kesptest::FakeRelay::answerFor(0);
    midHandshake.session = [](kesptest::Conn& conn) {
        Bytes some;
        conn.readSome(some, 16);
    };
    Script afterHandshake;  // the device's tunnel comes up, the device goes away before its multiplexer
    afterHandshake.answer = kesptest::FakeRelay::answerFor(0);
    kesptest::TunnelScript gone = tunnel_;
    gone.afterHandshake = [](kesptest::TunnelChannel&) {};
    afterHandshake.session = [gone](kesptest::Conn& conn) { kesptest::FakeTunnelServer::serve(conn, gone); };
    const struct {
        const char* why;
        bool serverDrops;
        const Script* relay;
    } cases[] = {
        {"the relay, before its answer", false, &beforeAnswer},
        {"the relay, during the tunnel handshake", false, &midHandshake},
        {"the device, after the tunnel handshake", false, &afterHandshake},
        // Last: a connection the fake only closes orders nothing of its thread
        // before the facts written for a next case.
        {"the device server, on the relay request", true, nullptr},
    };
    for (const auto& c : cases) {
        std::unique_ptr<kesptest::FakeRelay> relay;
        if (c.relay != nullptr) relay = std::make_unique<kesptest::FakeRelay>(*c.relay);
        facts_->dropOnRelay = c.serverDrops;
        facts_->relayPort = relay ? relay->port() : 0;
        auto device = theDevice();
        auto conn = VLRADeviceConnection::create(device);
        EXPECT_EQ(connect(conn, user), std::vector<bool>{false}) << c.why;
        EXPECT_FALSE(conn->connectionSuccessful()) << c.why;
        EXPECT_EQ(conn->mappedPort(), 0) << c.why;
        EXPECT_EQ(device->getIpAddressAndPort(), "127.0.0.1:(null)") << c.why;
        EXPECT_EQ(conn->connectionType(), 0) << c.why;  // nothing kept of the failed attempt
        if (relay) {
            EXPECT_FALSE(relay->request().empty()) << c.why;
        }
    }
}
