#include "BridgeTestSupport.h"

#include <mutex>

#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/remoteaccess/VLCallBackLink.h"
#include "app/remoteaccess/VLRAAuthentication.h"
#include "app/remoteaccess/VLRADevice.h"
#include "app/remoteaccess/VLRADeviceHistory.h"
#include "app/remoteaccess/VLRADiscovery.h"
#include "app/remoteaccess/VLRAThreadRegistration.h"
#include "app/remoteaccess/VLRAUser.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/usercred/tqDeviceItem.h"

using namespace bridgetest;

namespace {

std::string idText(const Kesp::DeviceID& d) {
    std::string s;
    d.toString(s);
    return s;
}

const Kesp::DeviceID kFirst{0x11, 0x22, 0x33}, kSecond{0x44, 0x55, 0x66};

std::vector<Kesp::tqDeviceItem> twoDevices() {
    Kesp::tqDeviceItem a, b;
    a.deviceIdAsString = idText(kFirst);
    a.deviceFriendlyName = "Living room";
    a.deviceCommercialName = "Drive One";
    b.deviceIdAsString = idText(kSecond);
    b.deviceFriendlyName = "Office";
    b.deviceCommercialName = "Store Two";
    return {a, b};
}

/// Runs the main loop (where the link is opened) until the predicate holds.
bool pumpMainUntil(const std::function<bool()>& done) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > bound) return false;
        pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.01));
    }
    return true;
}

struct Fetch {
    VLRADiscovery::Devices devices;
    bool ok = false;
};

class VLRADiscoveryTest : public BridgeFixture {
protected:
    /// One fetch on the queue, the main loop served meanwhile; every outcome reported.
    std::vector<Fetch> fetch(const std::shared_ptr<VLRAUser>& user) {
        auto discovery = VLRADiscovery::create(user);
        Handover<Fetch> got;
        auto op = discovery->getDeviceListFromRemoteAccess([&](VLRADiscovery::Devices d, bool ok) {
            got.put({std::move(d), ok});
        });
        EXPECT_TRUE(op);
        if (!op) return {};
        queue_->addOperation(op);
        EXPECT_TRUE(pumpMainUntil([&] { return op->isFinished(); }));
        return got.values();
    }
};

}  // namespace

TEST_F(VLRADiscoveryTest, TheAccountListGivesItsDevicesInOrderAndRecordsThemInTheHistory) {
    startLibrary();
    VLRAThreadRegistration mainThread;  // as the bridge's start does
    addAccount("two@example.test", "pass", false, twoDevices());
    // The history itself lives in the extensions' core; here its installed save is recorded.
    std::mutex savedMutex;
    std::vector<std::pair<std::string, bool>> saved;
    VLRADeviceHistory::setSaver([&](const std::optional<std::string>& deviceId,
                                    const std::optional<std::string>& address,
                                    const std::optional<std::string>& vorrelUser,
                                    const std::optional<std::string>& vorrelAddress, bool isRemote) {
        std::lock_guard<std::mutex> l(savedMutex);
        EXPECT_FALSE(address || vorrelUser || vorrelAddress);
        saved.emplace_back(deviceId.value_or("<none>"), isRemote);
    });
    struct SaverReset {
        ~SaverReset() { VLRADeviceHistory::setSaver(nullptr); }
    } saverReset;
    auto user = signIn("two@example.test", "pass");
    const auto got = fetch(user);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(got[0].ok);
    ASSERT_TRUE(got[0].devices.has_value());
    const auto& devices = *got[0].devices;
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->ID(), idText(kFirst));
    EXPECT_EQ(devices[0]->deviceName(), "Living room");
    EXPECT_EQ(devices[0]->name(), "Drive One");
    EXPECT_EQ(devices[1]->ID(), idText(kSecond));
    for (const auto& d : devices) {
        EXPECT_EQ(d->IpAddress(), "127.0.0.1");
        EXPECT_EQ(d->remoteAccessType(), 1);
        EXPECT_EQ(d->status(), -1);
        EXPECT_EQ(d->serialNumber(), d->ID());
    }
    EXPECT_TRUE(user->hasLink());  // opened by the fetch, kept for the next one
    {
        std::lock_guard<std::mutex> l(savedMutex);
        EXPECT_EQ(saved,
                  (std::vector<std::pair<std::string, bool>>{{devices[0]->ID(), true}, {devices[1]->ID(), true}}));
    }
    // A second fetch reuses the link.
    const auto again = fetch(user);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0].ok);
}

TEST_F(VLRADiscoveryTest, FailuresReportNoneAndFalseOnce) {
    startLibrary();
    VLRAThreadRegistration mainThread;
    addAccount("two@example.test", "pass", false, twoDevices());
    auto user = signIn("two@example.test", "pass");
    // The list request fails.
    credentials_->setOverride([](const kesptest::FakeCredentialsServer::Frame& f) {
        if (f.code != "GDLQ") return Bytes{};
        return kesptest::FakeCredentialsServer::frame("GDLR", kesptest::tlvU32("STAT", 1030));
    });
    auto got = fetch(user);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].ok);
    EXPECT_FALSE(got[0].devices.has_value());
    // The list does not decipher.
    credentials_->setOverride([](const kesptest::FakeCredentialsServer::Frame& f) {
        if (f.code != "GDLQ") return Bytes{};
        return kesptest::FakeCredentialsServer::frame(
            "GDLR", kesptest::cat({kesptest::tlvU32("VERS", 1), kesptest::tlv("BLOB", Bytes(48, 7)),
                                   kesptest::tlvU32("STAT", 0)}));
    });
    got = fetch(user);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].ok);
    // No link can be opened: the server is gone.
    user->breakLink();
    credentials_.reset();
    got = fetch(user);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].ok);
    EXPECT_FALSE(user->hasLink());
}

TEST_F(VLRADiscoveryTest, AListUnderThePasswordKeyIsReadAndAnEmptyOneIsNoDevices) {
    startLibrary();
    VLRAThreadRegistration mainThread;
    addAccount("secure@example.test", "pass-two", true, twoDevices(), true);
    addAccount("empty@example.test", "pass-three", false);
    auto got = fetch(signIn("secure@example.test", "pass-two"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].ok);
    ASSERT_TRUE(got[0].devices.has_value());
    EXPECT_EQ(got[0].devices->size(), 2u);
    got = fetch(signIn("empty@example.test", "pass-three"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].ok);
    EXPECT_FALSE(got[0].devices.has_value());
}

TEST_F(VLRADiscoveryTest, ADiscoveryWithoutUserHasNoOperationAndRegistersItsCallbacks) {
    auto registry = VLCallBackLink::registryFor("VLRADiscovery");
    const size_t before = registry->entries().size();
    {
        auto discovery = VLRADiscovery::create();
        EXPECT_EQ(discovery->getDeviceListFromRemoteAccess([](VLRADiscovery::Devices, bool) {}), nullptr);
        const auto entries = registry->entries();
        ASSERT_EQ(entries.size(), before + 4);
        EXPECT_EQ(entries[before].name, VLRADiscovery::kAddName);
        EXPECT_EQ(entries[before].target, discovery.get());
    }
    EXPECT_EQ(registry->entries().size(), before);
}

TEST_F(VLRADiscoveryTest, TheStatusIsCachedForThreeMinutes) {
    auto clock = std::make_shared<pf::ManualClock>();
    pf::Clock::setCurrent(clock);
    startLibrary();
    Kesp::tqDeviceItem item = twoDevices()[0];
    auto device = VLRADevice::createWithRemoteDevice(item);
    facts_->status = 2;
    long seen = -9;
    device->solveDeviceStatusCompletionBlock([&](long s) { seen = s; });
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(devices_->requests().size(), 1u);
    facts_->status = 0;
    clock->advance(100);
    device->solveDeviceStatusCompletionBlock([&](long s) { seen = s; });
    EXPECT_EQ(seen, 2);  // cached
    EXPECT_EQ(devices_->requests().size(), 1u);
    clock->advance(200);
    device->solveDeviceStatusCompletionBlock([&](long s) { seen = s; });
    EXPECT_EQ(seen, 0);  // asked again
    EXPECT_EQ(devices_->requests().size(), 2u);
    pf::Clock::setCurrent(nullptr);
}

TEST_F(VLRADiscoveryTest, StatusFailuresTable) {
    startLibrary();
    Kesp::tqDeviceItem bad;
    bad.deviceIdAsString = "not-an-identifier";
    auto noId = VLRADevice::createWithRemoteDevice(bad);
    EXPECT_EQ(noId->getStatus(), -1);
    EXPECT_TRUE(devices_->requests().empty());
    auto device = VLRADevice::createWithRemoteDevice(twoDevices()[0]);
    devices_.reset();  // unreachable
    EXPECT_EQ(device->getStatus(), 1);
}

TEST(VLRADevice, TheRecordDictionaryAndTheAddress) {
    const struct {
        pf::Value time;
        bool hasTime;
    } times[] = {
        {"2024-03-05 06:07:08Z", true}, {"", false}, {"   ", false}, {pf::Value(5), false}, {pf::Value(), false}};
    for (const auto& t : times) {
        pf::Dictionary record;
        record.set(VLRADevice::kAgentIdKey, "KRP-1");
        record.set(VLRADevice::kDeviceNameKey, "Den");
        record.set(VLRADevice::kDeviceSerialNumberKey, "SN9");
        record.set(VLRADevice::kNameKey, "Drive");
        record.set(VLRADevice::kCloudServerBaseUrlKey, "https://cloud.example.test");
        record.set(VLRADevice::kRemoteAccessTypeKey, 1);
        if (!t.time.isNone()) record.set(VLRADevice::kLastMessageTimeKey, t.time);
        auto d = VLRADevice::createWithDictionary(record);
        EXPECT_EQ(d->lastMessageTime().has_value(), t.hasTime);
        if (t.hasTime) {
            EXPECT_DOUBLE_EQ(d->lastMessageTime()->timeIntervalSince1970(), 1709618828.0);
        }
        EXPECT_EQ(d->status(), -1);
        EXPECT_EQ(d->remoteAccessType(), 1);
        EXPECT_EQ(d->cloudServerBaseUrl(), "https://cloud.example.test");
        EXPECT_EQ(d->description(), "Remote Access device ID: KRP-1 device name: Den serial number: SN9 name: Drive");
        EXPECT_EQ(d->getIpAddressAndPort(), "127.0.0.1:(null)");
        d->setNewPort(pf::Value(57001));
        EXPECT_EQ(d->zrvDeviceAddress(), "127.0.0.1:57001");
        EXPECT_EQ(d->zrvDeviceNetworkType(), 2);
    }
}
