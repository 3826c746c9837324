// Relay devices: their status from the device server (cached for three
// minutes), their tunnel and its loopback port, and the device manager's
// relay members, against the relay kit and the simulated device behind it.
#include "ExtRelayTestSupport.h"

#include "app/remoteaccess/VLRADeviceHistory.h"
#include "app/remoteaccess/VLRAThreadRegistration.h"
#include "extensions/shared/NSUserDefaults+ZRVDevicePersistence.h"
#include "extensions/shared/NSURL+Additions.h"
#include "extensions/shared/PNXERemoteDeviceConnection.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager+Relay.h"
#include "extensions/shared/VLERemoteDeviceItem.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "relay/core/tqPlatformAbstractionLayer/tqTweaks.h"
#include "support/SimDevice.h"

using namespace extrelaytest;

namespace {

constexpr uint8_t kStatusRequestType = 14;

/// A device of the account whose status nothing has asked yet.
std::shared_ptr<PNXERemoteDevice> uncheckedRelayDevice(uint32_t n = 7) {
    const std::string id = accountDevice(n, "").deviceIdAsString;
    return PNXERemoteDevice::createWithDictionary({{"AgentId", id}, {"DeviceName", "Den"}});
}

class PNXERemoteDeviceTest : public ExtRelayFixture {
protected:
    size_t statusRequests() {
        size_t n = 0;
        for (uint8_t type : requestTypes()) n += type == kStatusRequestType;
        return n;
    }
    /// The device server answers the status request with an error reply.
    void answerStatusWithError() {
        overrideDeviceServer(
            [](const kesptest::FakeDeviceServer::Request& r) -> std::optional<kesptest::FakeDeviceServer::Reply> {
                if (r.type != kStatusRequestType) return std::nullopt;
                return autotest::send(kesptest::FakeDeviceServer::reply(247, r.sequence, {}));
            });
    }
};

/// The simulated device behind the relay, and a signed-in manager.
class PNXERemoteDeviceConnectionTest : public ExtRelayFixture {
protected:
    void SetUp() override {
        ExtRelayFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(device_.running());
        startRelay(device_.port());
        manager_ = VLEDeviceManager::create();
        // These cases are about the tunnel, not the top-level listing of a new device.
        manager_->setCurrentDeviceReaction([](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
        relay_ = VLEDeviceManagerRelay::install(*manager_);
    }
    void TearDown() override {
        releaseCapabilityQueries();
        overrideDeviceServer(nullptr);
        if (relay_) relay_->closeRemoteDeviceConnection();
        relay_.reset();
        manager_.reset();
        ExtRelayFixture::TearDown();
    }
    void signInManager() {
        addAccount("user@example.test", "secret pass", false, {accountDevice(7, "Den")});
        ASSERT_TRUE(signInWith(relay_->remoteLogin(), credentials("user@example.test", "secret pass")).ok);
    }
    /// The simulated device's service status, asked with curl at the device's address.
    /// The device server holds each capability query until released (bounded).
    void holdCapabilityQueries() {
        overrideDeviceServer(
            [this](const kesptest::FakeDeviceServer::Request& r) -> std::optional<kesptest::FakeDeviceServer::Reply> {
                if (r.type == 68) {
                    std::unique_lock<std::mutex> l(holdMutex_);
                    holdCv_.wait_for(l, std::chrono::seconds(30), [&] { return released_; });
                }
                return std::nullopt;
            });
    }
    void releaseCapabilityQueries() {
        {
            std::lock_guard<std::mutex> l(holdMutex_);
            released_ = true;
        }
        holdCv_.notify_all();
    }
    kesptest::CommandResult curlServiceStatus(const PNXERemoteDevice& device) {
        const pf::URLPtr url =
            vle::URLForAPIMethodQueryParametersAddress(kVLEServiceStatusAPI, std::nullopt, *device.zrvDeviceAddress());
        return kesptest::run({"curl", "-s", "--max-time", "20", url->absoluteString()});
    }

    std::mutex holdMutex_;
    std::condition_variable holdCv_;
    bool released_ = false;
    pftest::SimDevice device_;
    std::shared_ptr<VLEDeviceManager> manager_;
    std::shared_ptr<VLEDeviceManagerRelay> relay_;
};

}  // namespace

TEST_F(PNXERemoteDeviceTest, TheDeviceServerDecidesTheStatus) {
    VLRAThreadRegistration registration;
    PNXERemoteConnection::create();  // the library application, this thread registered
    const struct {
        const char* why;
        uint8_t serverStatus;
        bool errorReply;
        bool serverGone;
        long status;
    } cases[] = {
        {"status 0 is active", 0, false, false, 1},
        {"any other status is not", 3, false, false, 0},
        {"an error reply leaves it unknown", 0, true, false, 2},
        {"no server leaves it unknown", 0, false, true, 2},
    };
    for (const auto& c : cases) {
        facts_->status = c.serverStatus;
        if (c.errorReply) answerStatusWithError();
        if (c.serverGone) devices_.reset();
        auto device = uncheckedRelayDevice();
        std::vector<long> heard;
        auto observation = device->observe(kVLEZRVDeviceReachabilityKey, pf::KeyValueObservingOptionNew,
                                           [&](pf::Observable*, const pf::Dictionary& change) {
                                               heard.push_back(change[pf::kKeyValueChangeNewKey].integerValue());
                                           });
        EXPECT_EQ(device->isActive(), c.status == 1) << c.why;
        EXPECT_EQ(device->status(), c.status) << c.why;
        EXPECT_EQ(device->zrvDeviceReachability(), static_cast<unsigned long>(c.status)) << c.why;
        EXPECT_EQ(heard, c.status == 2 ? std::vector<long>{} : std::vector<long>{c.status}) << c.why;
        overrideDeviceServer(nullptr);
    }
}

TEST_F(PNXERemoteDeviceTest, AKnownStatusIsKeptForThreeMinutes) {
    pf::test::ManualClockScope clock;
    VLRAThreadRegistration registration;
    PNXERemoteConnection::create();
    auto device = uncheckedRelayDevice();
    EXPECT_TRUE(device->isActive());
    EXPECT_EQ(statusRequests(), 1u);
    facts_->status = 5;  // the device went away; the cache does not know yet
    pf::test::advance(PNXERemoteDevice::kStatusCacheSeconds);
    EXPECT_TRUE(device->isActive());
    EXPECT_EQ(statusRequests(), 1u);
    pf::test::advance(1);
    EXPECT_FALSE(device->isActive());
    EXPECT_EQ(statusRequests(), 2u);
    EXPECT_EQ(device->status(), 0);
    // Failed checks keep the last answer, and ask again the next time.
    answerStatusWithError();
    pf::test::advance(PNXERemoteDevice::kStatusCacheSeconds + 1);
    EXPECT_FALSE(device->isActive());
    EXPECT_FALSE(device->isActive());
    EXPECT_EQ(statusRequests(), 4u);
    EXPECT_EQ(device->status(), 0);
}

TEST_F(PNXERemoteDeviceTest, AnIdentifierOfAnotherFormIsNeverActiveAndAsksNothing) {
    VLRAThreadRegistration registration;
    PNXERemoteConnection::create();
    auto device = PNXERemoteDevice::createWithDictionary({{"AgentId", "not-a-device"}});
    EXPECT_FALSE(device->isActive());
    EXPECT_EQ(device->status(), PNXERemoteDevice::kStatusUnknown);
    EXPECT_EQ(statusRequests(), 0u);
}

TEST_F(PNXERemoteDeviceTest, AnAccountDeviceChecksItsStatusOnceMade) {
    PNXERemoteConnection::create();
    auto device = PNXERemoteDevice::createWithRemoteDevice(accountDevice(3, "Den", "Cube"));
    EXPECT_EQ(device->zrvDeviceName(), "Den");
    EXPECT_EQ(device->zrvDeviceSSID(), "Den");
    EXPECT_EQ(device->name(), "Cube");
    EXPECT_EQ(device->zrvDeviceAddress(), "http://127.0.0.1:(null)");
    EXPECT_EQ(device->description(), "Remote Access device ID: " + device->ID() +
                                         " device name: Den serial number: " + device->ID() + " name: Cube");
    pf::test::runUntilIdle();  // the check on the shared queue has finished
    EXPECT_EQ(device->status(), PNXERemoteDevice::kStatusActive);
    EXPECT_GT(device->statusUpdateTimestamp(), 0);
    EXPECT_EQ(statusRequests(), 1u);
}

TEST(PNXERemoteAgentDeviceTest, AnAgentRecordMakesADeviceOfTheHostedService) {
    auto device = PNXERemoteDevice::createWithDictionary({{"AgentId", "agent-1"},
                                                          {"DeviceName", "Den"},
                                                          {"DeviceSerialNumber", "SN1"},
                                                          {"Name", pf::Value::null()},
                                                          {"CloudServerBaseUrl", "https://cloud.example.test/"},
                                                          {"LastMessageTime", "2024-01-01 10:00:00Z"}});
    EXPECT_EQ(device->ID(), "agent-1");
    EXPECT_EQ(device->serialNumber(), "SN1");
    EXPECT_EQ(device->name(), "");
    EXPECT_EQ(device->cloudServerBaseUrl(), "https://cloud.example.test/");
    ASSERT_TRUE(device->lastMessageTime());
    EXPECT_EQ(device->lastMessageTime()->timeIntervalSince1970(), 1704103200.0);
    EXPECT_EQ(device->remoteAccessType(), 0);
    EXPECT_EQ(device->status(), PNXERemoteDevice::kStatusUnknown);
    EXPECT_FALSE(PNXERemoteDevice::createWithDictionary({{"LastMessageTime", "  "}})->lastMessageTime());
}

TEST_F(PNXERemoteDeviceConnectionTest, ARelayDeviceIsReachedAtALoopbackPortThatClosesWhenItIsReplaced) {
    signInManager();
    auto device = uncheckedRelayDevice();
    ASSERT_TRUE(relay_->establishConnectionWithRemoteDevice(device));
    int32_t mask = 0;
    ASSERT_TRUE(Kesp::tqTweaks::get("connectCapabilities", &mask));
    EXPECT_EQ(mask, 11);
    const uint16_t port = relay_->remoteDeviceConnection()->mappedPort();
    ASSERT_NE(port, 0);
    EXPECT_EQ(device->zrvDeviceAddress(), "http://127.0.0.1:" + std::to_string(port));
    const auto got = curlServiceStatus(*device);
    EXPECT_EQ(got.status, 0);
    EXPECT_NE(got.out.find("\"stat\""), std::string::npos) << got.out;
    ASSERT_FALSE(device_.requests().empty());
    EXPECT_NE(device_.requests().back().path.find(kVLEServiceStatusAPI), std::string::npos);

    // In use, the port stays; replaced by another device, it closes.
    manager_->setCurrentDevice(device);
    EXPECT_TRUE(loopbackPortOpen(port));
    manager_->setCurrentDevice(VLERemoteDeviceItem::create({{"AgentId", "other"}}));
    EXPECT_FALSE(loopbackPortOpen(port));
    EXPECT_EQ(relay_->remoteDeviceConnection(), nullptr);
}

TEST_F(PNXERemoteDeviceConnectionTest, ANewConnectionClosesThePreviousTunnelAndClearingTheDeviceClosesItsOwn) {
    signInManager();
    auto first = uncheckedRelayDevice(7);
    ASSERT_TRUE(relay_->establishConnectionWithRemoteDevice(first));
    const uint16_t firstPort = relay_->remoteDeviceConnection()->mappedPort();
    manager_->setCurrentDevice(first);
    relay_->disconnectRemoteDevice();  // the screens' order: the tunnel stays until replaced
    EXPECT_TRUE(loopbackPortOpen(firstPort));
    // The next connection is held at its first query: the previous tunnel is already closed.
    holdCapabilityQueries();
    auto second = uncheckedRelayDevice(7);
    bool connected = false, done = false;
    relay_->establishConnectionWithRemoteDevice(second, [&](bool ok) {
        connected = ok;
        done = true;
    });
    EXPECT_FALSE(loopbackPortOpen(firstPort));
    EXPECT_EQ(first->zrvDeviceAddress(), "http://127.0.0.1:" + std::to_string(firstPort));  // it keeps its port
    releaseCapabilityQueries();
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return done; }, 60));
    ASSERT_TRUE(connected);
    const uint16_t secondPort = relay_->remoteDeviceConnection()->mappedPort();
    manager_->setCurrentDevice(second);
    EXPECT_TRUE(loopbackPortOpen(secondPort));
    EXPECT_EQ(curlServiceStatus(*second).status, 0);
    manager_->setCurrentDevice(nullptr);
    EXPECT_FALSE(loopbackPortOpen(secondPort));
}

TEST_F(PNXERemoteDeviceConnectionTest, AFailedConnectionLeavesTheAddressAsItWas) {
    signInManager();
    auto device = uncheckedRelayDevice();
    device->setNewPort(pf::Value(4242L));
    facts_->status = 1;  // offline at the device server
    EXPECT_FALSE(relay_->establishConnectionWithRemoteDevice(device));
    ASSERT_TRUE(relay_->remoteDeviceConnection());
    EXPECT_FALSE(relay_->remoteDeviceConnection()->connectionSuccessful());
    EXPECT_EQ(relay_->remoteDeviceConnection()->mappedPort(), 0);
    EXPECT_EQ(device->zrvDeviceAddress(), "http://127.0.0.1:4242");
}

TEST_F(PNXERemoteDeviceConnectionTest, ADeviceOnTheLocalNetworkIsReachedAtItsOwnAddress) {
    autotest::Listener lan("10.1.0.1", 18811);
    ASSERT_GE(lan.fd, 0);
    *facts_ = {0, 0, true, true, {10, 1, 0, 1}};
    signInManager();
    auto device = uncheckedRelayDevice();
    ASSERT_TRUE(relay_->establishConnectionWithRemoteDevice(device));
    EXPECT_EQ(relay_->remoteDeviceConnection()->mappedPort(), 80);
    EXPECT_EQ(device->zrvDeviceAddress(), "http://10.1.0.1:80");
}

TEST_F(PNXERemoteDeviceConnectionTest, SignedOutThereIsNoConnectionAndNoTunnel) {
    auto device = uncheckedRelayDevice();
    EXPECT_EQ(relay_->remoteConnection(), nullptr);
    EXPECT_FALSE(relay_->establishConnectionWithRemoteDevice(device));
    EXPECT_TRUE(devices_->requests().empty());
    EXPECT_EQ(device->zrvDeviceAddress(), "http://127.0.0.1:(null)");
}

TEST_F(PNXERemoteDeviceConnectionTest, TheMainLoopKeepsTurningWhileADeviceConnects) {
    signInManager();
    // The device server holds the capability query until the main loop has run a block.
    holdCapabilityQueries();
    auto device = uncheckedRelayDevice();
    std::vector<std::string> order;
    relay_->establishConnectionWithRemoteDevice(
        device, [&](bool connected) { order.push_back(connected ? "connected" : "failed"); });
    pf::DispatchQueue::main().async([&] {
        order.push_back("main turned");
        releaseCapabilityQueries();
    });
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return order.size() == 2; }, 60));
    EXPECT_EQ(order, (std::vector<std::string>{"main turned", "connected"}));
    EXPECT_EQ(device->zrvDeviceAddress(),
              "http://127.0.0.1:" + std::to_string(relay_->remoteDeviceConnection()->mappedPort()));
}

TEST_F(PNXERemoteDeviceConnectionTest, TheManagersConnectionFollowsTheSignInState) {
    addAccount("user@example.test", "secret pass", false);
    std::vector<std::pair<unsigned long, bool>> heard;  // state, connection present
    auto observation = manager_->observe(kVLEDeviceManagerRemoteConnectionKey, pf::KeyValueObservingOptionNew,
                                         [&](pf::Observable*, const pf::Dictionary& change) {
                                             heard.emplace_back(relay_->remoteLogin()->state(),
                                                                change[pf::kKeyValueChangeNewKey].object() != nullptr);
                                         });
    ASSERT_TRUE(signInWith(relay_->remoteLogin(), credentials("user@example.test", "secret pass")).ok);
    ASSERT_TRUE(manager_->valueForKey(kVLEDeviceManagerRemoteConnectionKey).object());
    EXPECT_EQ(relay_->remoteConnection(), relay_->remoteLogin()->remoteConnection());
    relay_->throwAwayRemoteConnection();
    EXPECT_EQ(relay_->remoteLogin()->state(), PNXERemoteConnectionLogin::kSignedOut);
    EXPECT_EQ(manager_->valueForKey(kVLEDeviceManagerRemoteConnectionKey).object(), nullptr);
    // Signing in (1) shows no connection though one exists; signed in (2) shows it.
    EXPECT_EQ(heard, (std::vector<std::pair<unsigned long, bool>>{{1, false}, {2, true}, {0, false}}));
}

TEST_F(PNXERemoteDeviceConnectionTest, AnExtensionsStartInstallsTheRelayOnceAndItsEndClosesTheTunnel) {
    startExtensionRelay();
    auto shared = VLEDeviceManager::sharedManager();
    const auto members = VLEDeviceManagerRelay::of(*shared);
    ASSERT_TRUE(members);
    startExtensionRelay();
    EXPECT_EQ(VLEDeviceManagerRelay::of(*shared), members);
    EXPECT_TRUE(Kesp::Application::instance());
    // The bridge's relay devices reach the shared history.
    VLRADeviceHistory::saveAvailableDeviceInfo("SER-BRIDGE", std::nullopt, std::nullopt, std::nullopt, true);
    const auto record = deviceInfoForDeviceId("SER-BRIDGE");
    ASSERT_TRUE(record);
    EXPECT_TRUE((*record)[kVLEDeviceInfoDictionaryRemote].boolValue());

    addAccount("user@example.test", "secret pass", false);
    ASSERT_TRUE(signInWith(members->remoteLogin(), credentials("user@example.test", "secret pass")).ok);
    auto device = uncheckedRelayDevice();
    ASSERT_TRUE(members->establishConnectionWithRemoteDevice(device));
    const uint16_t port = members->remoteDeviceConnection()->mappedPort();
    EXPECT_TRUE(loopbackPortOpen(port));
    endExtensionRelay();
    EXPECT_FALSE(loopbackPortOpen(port));
    EXPECT_EQ(members->remoteLogin()->state(), PNXERemoteConnectionLogin::kSignedOut);
    EXPECT_EQ(members->remoteConnection(), nullptr);
    EXPECT_EQ(Kesp::Application::instance(), nullptr);
}
