#include "AutoConnectTestSupport.h"

#include "relay/connect/autoconnect/tqAutoRemoteClient.h"
#include "relay/core/tqPlatformAbstractionLayer/tqTweaks.h"
#include "relay/support/KespTestSupport.h"

#include <pthread.h>

#include <algorithm>

using namespace autotest;
using Kesp::tqRemoteAutoConnect;
using Kesp::tqRemoteConnection;
using Kesp::tqRemoteConnectionCapabilities;

namespace {

class AutoConnectTest : public AutoConnectFixture {};

bool has(const std::vector<uint8_t>& types, uint8_t type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

TEST(AutoConnectText, CapabilitiesToString) {
    const struct {
        int32_t mask;
        const char* text;
    } cases[] = {{11, " DIRECT RELAY LAN"},
                 {15, " DIRECT RELAY ICE LAN"},
                 {16, " WTF??"},
                 {2 | 32, " RELAY WTF??"},
                 {0, ""},
                 {-11, "NONE"},
                 {256, ""}};
    for (const auto& c : cases) EXPECT_EQ(tqRemoteAutoConnect::capabilitiesToString(c.mask), c.text) << c.mask;
}

TEST_F(AutoConnectTest, ALanOnlyMaskAsksNoServerAndKeepsTheGivenAddress) {
    tqRemoteConnectionCapabilities caps;
    caps.capabilities = tqRemoteAutoConnect::kLan | tqRemoteAutoConnect::kRelay;
    caps.allowedCapabilities = tqRemoteAutoConnect::kLan;
    caps.lanAddress = Kesp::HostAddress(std::string("10.1.0.20"));
    caps.directPort = 99;
    EXPECT_EQ(tqRemoteAutoConnect::getConnectCapabilities("dev", device, caps), 0);
    EXPECT_EQ(caps.capabilities, uint32_t(tqRemoteAutoConnect::kLan));
    EXPECT_EQ(caps.lanAddress.toString(), "10.1.0.20");
    EXPECT_EQ(caps.directPort, 0);
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(AutoConnectTest, TheQueryTurnsTheServersAnswersIntoCapabilities) {
    const struct {
        const char* why;
        DeviceFacts facts;
        uint32_t bits;
        const char* lan;
        uint16_t directPort;
    } cases[] = {
        {"offline", {1, 1, true}, 0, "", 0},
        {"external address, ICE", {0, 1, true, false}, 1 | 2 | 4, "", 4433},
        {"internal address", {0, 0, true, true, {10, 1, 0, 7}}, 2 | 8, "10.1.0.7", 0},
        {"no direct address", {0, 0, false}, 2, "", 0},
        {"external address without port", {0, 0, true, false, {10, 1, 0, 9}, 0}, 2, "", 0},
    };
    for (const auto& c : cases) {
        *facts_ = c.facts;
        tqRemoteConnectionCapabilities caps;
        EXPECT_EQ(tqRemoteAutoConnect::getConnectCapabilities("dev", device, caps), 0) << c.why;
        EXPECT_EQ(caps.capabilities, c.bits) << c.why;
        EXPECT_EQ(caps.lanAddress.isValid() ? caps.lanAddress.toString() : "", c.lan) << c.why;
        EXPECT_EQ(caps.directPort, c.directPort) << c.why;
    }
}

TEST_F(AutoConnectTest, ACallerGivenLanAddressWinsOverAnInternalOne) {
    *facts_ = {0, 0, true, true, {10, 1, 0, 7}};
    tqRemoteConnectionCapabilities caps;
    caps.capabilities = tqRemoteAutoConnect::kLan;
    caps.lanAddress = Kesp::HostAddress(std::string("10.1.0.30"));
    EXPECT_EQ(tqRemoteAutoConnect::getConnectCapabilities("dev", device, caps), 0);
    EXPECT_EQ(caps.lanAddress.toString(), "10.1.0.30");
}

TEST_F(AutoConnectTest, AServerThatCannotBeAskedGivesMinusEleven) {
    server_.reset();  // its port now refuses
    kesptest::CapturingHandler log;
    tqRemoteConnectionCapabilities caps;
    EXPECT_EQ(tqRemoteAutoConnect::getConnectCapabilities("dev", device, caps), tqRemoteAutoConnect::kFailed);
    EXPECT_EQ(log.count("dev : Cannot get status from server"), 1u);
}

TEST_F(AutoConnectTest, ALanListenerOn18811IsReachedWithoutAskingTheServer) {
    Listener lan("10.1.0.1", tqRemoteAutoConnect::kLanProbePort);
    ASSERT_GE(lan.fd, 0);
    tqRemoteConnectionCapabilities caps;
    caps.capabilities = tqRemoteAutoConnect::kLan;
    caps.lanAddress = Kesp::HostAddress(std::string("10.1.0.1"));
    tqRemoteConnection connection;
    EXPECT_EQ(tqRemoteAutoConnect::autoConnect(device, caps, connection, clientCert_, clientKey_), 0);
    EXPECT_EQ(connection.connectionType, int32_t(tqRemoteAutoConnect::kLan));
    EXPECT_EQ(connection.debugIpAddress, "10.1.0.1");
    EXPECT_NE(connection.client, nullptr);
    EXPECT_NE(connection.dispatchThread, nullptr);
    EXPECT_TRUE(server_->requests().empty());
    connection.cleanup();
    EXPECT_EQ(connection.client, nullptr);
    EXPECT_EQ(connection.dispatchThread, nullptr);
}

TEST_F(AutoConnectTest, ARefusedLanProbeIsNotLanOk) {
    tqRemoteConnectionCapabilities caps;  // nothing listens on 10.1.0.1:18811
    caps.capabilities = tqRemoteAutoConnect::kLan;
    caps.lanAddress = Kesp::HostAddress(std::string("10.1.0.1"));
    tqRemoteConnection connection;
    kesptest::CapturingHandler log;
    EXPECT_EQ(tqRemoteAutoConnect::autoConnect(device, caps, connection, clientCert_, clientKey_),
              tqRemoteAutoConnect::kFailed);
    EXPECT_EQ(log.count("LAN OK"), 0u);
    EXPECT_EQ(log.count("cannot connect on LAN"), 1u);
    EXPECT_EQ(log.count(" nothing worked"), 1u);
    EXPECT_EQ(connection.connectionType, 0);
    EXPECT_EQ(connection.client, nullptr);
}

TEST_F(AutoConnectTest, ALanAddressElsewhereFallsThroughToDirectThenRelay) {
    startRelay(9);  // no stream is opened here
    tqRemoteConnectionCapabilities caps;
    caps.capabilities = tqRemoteAutoConnect::kLan | tqRemoteAutoConnect::kDirect | tqRemoteAutoConnect::kRelay;
    caps.lanAddress = Kesp::HostAddress(std::string("10.2.0.5"));  // no route from this network
    caps.directAddress = Kesp::HostAddress(std::string("127.0.0.1"));
    caps.directPort = 1;  // refuses
    tqRemoteConnection connection;
    kesptest::CapturingHandler log;
    ASSERT_EQ(tqRemoteAutoConnect::autoConnect(device, caps, connection, clientCert_, clientKey_), 0);
    EXPECT_EQ(connection.connectionType, int32_t(tqRemoteAutoConnect::kRelay));
    ASSERT_NE(connection.client, nullptr);
    EXPECT_EQ(connection.client->status(), 2);
    std::vector<std::string> steps;
    for (const auto& l : log.lines())
        if (l.tag == "AutoConnect") steps.push_back(l.text);
    auto at = [&](const std::string& what) {
        return std::find_if(steps.begin(), steps.end(), [&](const std::string& s) { return s.find(what) == 0; }) -
               steps.begin();
    };
    EXPECT_LT(at(" cannot connect on LAN"), at("Direct failed"));
    EXPECT_LT(at("Direct failed"), at(" Relay ok"));
    EXPECT_LT(at(" Relay ok"), long(steps.size()));
    EXPECT_EQ(requestTypes(), std::vector<uint8_t>{12});
}

TEST_F(AutoConnectTest, TheTweakKeepsIceOutAndAFailedRelayEndsInMinusEleven) {
    ASSERT_TRUE(Kesp::tqTweaks::set(tqRemoteAutoConnect::kTweakName, 11));
    *facts_ = {0, 1, false};  // can do ICE; the relay request fails
    tqRemoteConnectionCapabilities caps;
    ASSERT_EQ(tqRemoteAutoConnect::getConnectCapabilities("dev", device, caps), 0);
    EXPECT_EQ(caps.capabilities, uint32_t(tqRemoteAutoConnect::kRelay | tqRemoteAutoConnect::kIce));
    tqRemoteConnection connection;
    kesptest::CapturingHandler log;
    EXPECT_EQ(tqRemoteAutoConnect::autoConnect(device, caps, connection, clientCert_, clientKey_),
              tqRemoteAutoConnect::kFailed);
    EXPECT_EQ(log.count(" Caps is now 2  RELAY"), 1u);
    EXPECT_EQ(log.count(" trying iced"), 0u);
    EXPECT_EQ(log.count(" Device  : can't get relay address..."), 1u);
    EXPECT_FALSE(has(requestTypes(), 66));  // no offer for a peer-to-peer session
    EXPECT_EQ(connection.client, nullptr);
    Kesp::tqTweaks::set(tqRemoteAutoConnect::kTweakName, 255);  // all ways again for later tests
}

TEST(AutoConnectThreads, AWorkerThatCannotStartFailsAtOnceInsteadOfWaiting) {
    Kesp::Application app(0, nullptr);
    // Threads made from here on ask for a stack no system can give.
    pthread_attr_t saved, huge;
    ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
    pthread_attr_init(&huge);
    ASSERT_EQ(pthread_attr_setstacksize(&huge, size_t(1) << 46), 0);
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
    kesptest::CapturingHandler log;
    tqRemoteConnectionCapabilities caps;
    const int32_t capsResult = tqRemoteAutoConnect::getConnectCapabilities("dev", Kesp::DeviceID(1, 2, 3), caps);
    Kesp::X509Certificate cert;
    Kesp::RSAKey key;
    tqRemoteConnection connection;
    const int32_t connectResult =
        tqRemoteAutoConnect::autoConnect(Kesp::DeviceID(1, 2, 3), caps, connection, cert, key);
    // The worker itself on this thread: its dispatch thread cannot start.
    caps.capabilities = tqRemoteAutoConnect::kRelay;
    const int32_t dispatchResult =
        Kesp::tqRemoteAutoConnect_autoConnect(Kesp::DeviceID(1, 2, 3), caps, connection, cert, key);
    pthread_setattr_default_np(&saved);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&saved);
    EXPECT_EQ(capsResult, tqRemoteAutoConnect::kFailed);
    EXPECT_EQ(connectResult, tqRemoteAutoConnect::kFailed);
    EXPECT_EQ(connection.client, nullptr);
    EXPECT_EQ(log.count("Cannot start the connection thread"), 2u);
    EXPECT_EQ(dispatchResult, tqRemoteAutoConnect::kFailed);
    EXPECT_EQ(log.count(" dispatch thread did not start"), 1u);
    EXPECT_EQ(log.count(" trying relay"), 0u);  // nothing tried without it
    EXPECT_EQ(connection.dispatchThread, nullptr);
}
