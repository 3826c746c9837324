#include "relay/connect/autoconnect/AutoConnectTestSupport.h"

#include "relay/connect/autoconnect/tqAutoRemoteClient.h"
#include "relay/connect/client/RemoteAccessClient.h"
#include "relay/connect/p2p/tqStunnedOffer.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/core/tqPlatformAbstractionLayer/tqTweaks.h"
#include "relay/support/KespTestSupport.h"
#include "relay/testkit/FakeIceDevice.h"
#include "relay/testkit/StaticHttpServer.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

using namespace Kesp;
using autotest::Bytes;

namespace {

// The kit's network with coturn as the STUN server, the device server
// carrying the offers, and a device that answers them.
class IceConnectTest : public autotest::AutoConnectFixture {
protected:
    IceConnectTest() : AutoConnectFixture(true) {}

    std::vector<std::string> connectSteps(kesptest::CapturingHandler& log) {
        std::vector<std::string> steps;
        for (const auto& l : log.lines())
            if (l.tag == "connectICE") steps.push_back(l.text);
        return steps;
    }
};

}  // namespace

TEST_F(IceConnectTest, AnUnreadableDeviceOfferFailsAfterTheThirdStep) {
    facts_->iceOffer = [](const Bytes&) { return kesptest::bytesOf("only one line\n"); };
    RemoteAccessClient client(&clientCert_, nullptr, 51200);
    kesptest::CapturingHandler log;
    EXPECT_EQ(-1, client.connectICE(device, &clientKey_, 5000));
    const std::vector<std::string> steps = connectSteps(log);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ("Step 3 : Reading counter Offer ...\n", steps.back());
    EXPECT_EQ(RemoteAccessClient::kICE, client.connectionType());

    // What went to the device server: fresh credentials and both lines of the one interface.
    const auto requests = server_->requests();
    auto offerRequest = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.type == 66; });
    ASSERT_NE(requests.end(), offerRequest);
    const Bytes* offer = kesptest::findRecord(offerRequest->records, "OFFR");
    ASSERT_NE(nullptr, offer);
    ASSERT_FALSE(offer->empty());
    EXPECT_EQ(0, offer->back());
    std::string login, password;
    listOfStunnedPairs sent;
    ASSERT_TRUE(tqStunned::deserializeOffer(tqDynaByteBuffer(offer->data(), static_cast<int>(offer->size())), login,
                                            password, sent, true));
    EXPECT_EQ(4u, login.size());
    EXPECT_EQ(4u, password.size());
    EXPECT_NE(login, password);
    ASSERT_EQ(2u, sent.size());  // public, then local
    EXPECT_EQ("10.1.0.1", sent[0].publicAddress.toString());
    EXPECT_EQ(sent[0].publicPort, sent[1].publicPort);
    // The one-time credentials stay out of the log.
    for (const auto& l : log.lines()) {
        EXPECT_EQ(std::string::npos, l.text.find(login + "\n" + password)) << l.text;
        EXPECT_EQ(std::string::npos, l.text.find(login + ":")) << l.text;
    }
}

TEST_F(IceConnectTest, TheTunnelAndMultiplexerRunOverThePeerToPeerStream) {
    kesptest::TempDir root;
    const Bytes file = autotest::patternBytes(3u << 20, 99);
    root.put("file.bin", file);
    kesptest::StaticHttpServer http(root.path());
    ASSERT_NE(0, http.port());
    kesptest::FakeMuxDevice mux(http.port());
    kesptest::FakeIceDevice ice(autotest::deviceTunnel(&mux), "10.1.0.1");
    facts_->iceOffer = [&](const Bytes& offer) { return ice.answerOffer(offer); };

    RemoteAccessClient client(&clientCert_, nullptr, 51200);
    kesptest::CapturingHandler log;
    ASSERT_EQ(0, client.connectICE(device, &clientKey_, 10000));
    EXPECT_TRUE(ice.connected());
    EXPECT_EQ(2, client.status());
    EXPECT_EQ(1u, log.count("Connected ICE/Stunned, switching to tunnel"));
    const uint16_t port = client.mapRemotePortToLocalPort(80, 0);
    ASSERT_NE(0, port);
    kesptest::TempDir out;
    const kesptest::CommandResult got =
        autotest::runWhileServing({"curl", "-s", "--max-time", "60", "-o", out.file("got"),
                                   "http://127.0.0.1:" + std::to_string(port) + "/file.bin"});
    EXPECT_EQ(0, got.status) << got.err;
    EXPECT_TRUE(kesptest::readFile(out.file("got")) == file);
    client.disconnect();
    EXPECT_EQ(1, client.status());
}

TEST_F(IceConnectTest, TheAutomaticConnectionTriesIceBeforeTheRelay) {
    kesptest::TempDir root;
    root.put("hello.txt", kesptest::bytesOf("over the pair\n"));
    kesptest::StaticHttpServer http(root.path());
    ASSERT_NE(0, http.port());
    kesptest::FakeMuxDevice mux(http.port());
    kesptest::FakeIceDevice ice(autotest::deviceTunnel(&mux), "10.1.0.1");
    facts_->iceOffer = [&](const Bytes& offer) { return ice.answerOffer(offer); };
    tqRemoteConnectionCapabilities caps;
    caps.capabilities = tqRemoteAutoConnect::kIce | tqRemoteAutoConnect::kRelay;
    tqRemoteConnection connection;
    kesptest::CapturingHandler log;
    ASSERT_EQ(0, tqRemoteAutoConnect::autoConnect(device, caps, connection, clientCert_, clientKey_));
    EXPECT_EQ(int32_t(tqRemoteAutoConnect::kIce), connection.connectionType);
    EXPECT_EQ(1u, log.count(" trying iced"));
    EXPECT_EQ(1u, log.count(" Ice ok"));
    EXPECT_EQ(0u, log.count(" trying relay"));
    ASSERT_NE(nullptr, connection.client);
    EXPECT_EQ(2, connection.client->status());
    connection.cleanup();
}

TEST_F(IceConnectTest, UnansweredChecksFallBackToTheRelay) {
    kesptest::TempDir root;
    kesptest::StaticHttpServer http(root.path());
    startRelay(http.port());
    // The device names a candidate where nobody answers.
    facts_->iceOffer = [](const Bytes&) {
        return kesptest::bytesOf(std::string("DvCe\nDpWd\n4,838861311,10.1.0.1,") +
                                 std::to_string(kesptest::freeLoopbackUdpPort()) + ",srflx\n");
    };
    tqRemoteConnectionCapabilities caps;
    caps.capabilities = tqRemoteAutoConnect::kIce | tqRemoteAutoConnect::kRelay;
    tqRemoteConnection connection;
    kesptest::CapturingHandler log;
    ASSERT_EQ(0, tqRemoteAutoConnect::autoConnect(device, caps, connection, clientCert_, clientKey_));
    EXPECT_EQ(int32_t(tqRemoteAutoConnect::kRelay), connection.connectionType);
    EXPECT_EQ(1u, log.count("Failed to find a working UDP pair"));
    EXPECT_EQ(1u, log.count(" Ice failed"));
    EXPECT_EQ(1u, log.count(" Relay ok"));
    EXPECT_EQ(requestTypes(), (std::vector<uint8_t>{66, 12}));
    connection.cleanup();
}

TEST_F(IceConnectTest, TheTweakDecidesWhetherADeviceThatCanDoIceIsTriedByIce) {
    kesptest::TempDir root;
    root.put("hello.txt", kesptest::bytesOf("hello\n"));
    kesptest::StaticHttpServer http(root.path());
    ASSERT_NE(0, http.port());
    startRelay(http.port());
    kesptest::FakeMuxDevice mux(http.port());
    // Online, able to do ICE, with a public address whose port refuses.
    facts_->word = 1;
    facts_->direct = true;
    facts_->directAddress = {127, 0, 0, 1};
    facts_->directPort = 1;
    std::mutex iceMutex;
    kesptest::FakeIceDevice* current = nullptr;
    facts_->iceOffer = [&](const Bytes& offer) {
        std::lock_guard<std::mutex> l(iceMutex);
        return current != nullptr ? current->answerOffer(offer) : Bytes{};
    };
    const struct {
        const char* why;
        int32_t tweak;
        int32_t type;
        std::vector<uint8_t> requests;
    } cases[] = {
        {"the app's mask: direct, relay, LAN", 11, tqRemoteAutoConnect::kRelay, {68, 10, 12}},
        {"every way", 15, tqRemoteAutoConnect::kIce, {68, 10, 66}},
    };
    for (const auto& c : cases) {
        kesptest::FakeIceDevice ice(autotest::deviceTunnel(&mux), "10.1.0.1");
        {
            std::lock_guard<std::mutex> l(iceMutex);
            current = &ice;
        }
        ASSERT_TRUE(tqTweaks::set(tqRemoteAutoConnect::kTweakName, c.tweak));
        const size_t before = server_->requests().size();
        tqRemoteConnectionCapabilities caps;
        ASSERT_EQ(0, tqRemoteAutoConnect::getConnectCapabilities("dev", device, caps)) << c.why;
        EXPECT_EQ(uint32_t(tqRemoteAutoConnect::kDirect | tqRemoteAutoConnect::kRelay | tqRemoteAutoConnect::kIce),
                  caps.capabilities)
            << c.why;
        tqRemoteConnection connection;
        kesptest::CapturingHandler log;
        ASSERT_EQ(0, tqRemoteAutoConnect::autoConnect(device, caps, connection, clientCert_, clientKey_)) << c.why;
        EXPECT_EQ(c.type, connection.connectionType) << c.why;
        const bool byIce = c.type == tqRemoteAutoConnect::kIce;
        EXPECT_EQ(1u, log.count("Direct failed")) << c.why;
        EXPECT_EQ(byIce ? 1u : 0u, log.count(" trying iced")) << c.why;
        EXPECT_EQ(byIce ? 0u : 1u, log.count(" Relay ok")) << c.why;
        EXPECT_EQ(byIce, ice.connected()) << c.why;
        EXPECT_EQ(byIce, !ice.appOfferLines().empty()) << c.why;  // no offer reached the device
        const auto requests = server_->requests();
        std::vector<uint8_t> types;
        for (size_t i = before; i < requests.size(); ++i) types.push_back(requests[i].type);
        EXPECT_EQ(c.requests, types) << c.why;
        ASSERT_NE(nullptr, connection.client) << c.why;
        EXPECT_EQ(2, connection.client->status()) << c.why;
        connection.cleanup();
        std::lock_guard<std::mutex> l(iceMutex);
        current = nullptr;
    }
    tqTweaks::set(tqRemoteAutoConnect::kTweakName, 255);
}
