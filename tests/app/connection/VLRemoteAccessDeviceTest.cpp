// The remote device descriptor: its dictionary reader, identity, the
// pass-through base-URL rule and the activity check of agents (last report)
// and relay devices (cached relay status).

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "app/connection/VLRemoteAccessServices.h"
#include "app/connection/support/RemoteAccessTestSupport.h"
#include "support/app/HeardMissingServices.h"

namespace {

using ratest::RemoteAccessTest;

struct RecordingStatusSource : VLRemoteAccessDeviceStatusSource {
    std::mutex mutex;
    std::vector<std::string> asked;
    std::optional<long> answer;  // none: nothing asked (relay unusable, device not listed)
    bool getDeviceStatus(const std::string& ID, std::function<void(long)> completion) override {
        {
            std::lock_guard lock(mutex);
            asked.push_back(ID);
        }
        if (!answer) return false;
        completion(*answer);
        return true;
    }
};

class RemoteAccessDeviceTest : public RemoteAccessTest {
protected:
    void SetUp() override {
        RemoteAccessTest::SetUp();
        VLRemoteAccessDevice::setStatusSource(source);
    }
    /// The activity answer, which comes from a global queue.
    std::optional<bool> activity(const VLRemoteAccessDevicePtr& device) {
        auto promise = std::make_shared<std::promise<bool>>();
        std::future<bool> answer = promise->get_future();
        device->isActiveWithCompletionBlock([promise](bool active) { promise->set_value(active); });
        if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return std::nullopt;
        return answer.get();
    }
    VLRemoteAccessDevicePtr relayDescriptor(long long status, double fetchedSecondsAgo) {
        auto device =
            VLRemoteAccessDevice::createWithDictionary(pf::Dictionary{{"AgentId", "R1"}, {"RemoteAccessType", 1LL}});
        if (status != VLRemoteAccessDevice::kUnknownStatus || fetchedSecondsAgo > 0)
            device->setStatus(status, pf::Date::now().timeIntervalSince1970() - fetchedSecondsAgo);
        return device;
    }
    std::shared_ptr<RecordingStatusSource> source = std::make_shared<RecordingStatusSource>();
};

TEST_F(RemoteAccessDeviceTest, TheReaderTakesNameAsTheListedNameAndDeviceNameAsTheOwnName) {
    const auto device =
        VLRemoteAccessDevice::createWithDictionary(pf::Dictionary{{"AgentId", "A-7"},
                                                                  {"Name", "Listed"},
                                                                  {"DeviceSerialNumber", "SN-7"},
                                                                  {"DeviceName", "Own"},
                                                                  {"CloudServerBaseUrl", "https://relay1.vorrel.test/"},
                                                                  {"LastMessageTime", "2026-12-16 10:20:30Z"},
                                                                  {"RemoteAccessType", 1LL},
                                                                  {"deviceAddress", "127.0.0.1:57001"}});
    EXPECT_EQ(device->ID, "A-7");
    EXPECT_EQ(device->deviceName, "Listed");
    EXPECT_EQ(device->name, "Own");
    EXPECT_EQ(device->serialNumber, "SN-7");
    EXPECT_EQ(device->storedCloudServerBaseUrl(), "https://relay1.vorrel.test/vorrel/passthrough/");
    ASSERT_TRUE(device->lastMessageTime);
    EXPECT_EQ(device->lastMessageTime->timeIntervalSince1970(), 1797416430.0);
    EXPECT_EQ(device->remoteAccessType, 1);
    EXPECT_EQ(device->deviceAddress, "127.0.0.1:57001");
    EXPECT_EQ(device->status(), -1);
    EXPECT_EQ(device->statusUpdateTimestamp(), 0);
    EXPECT_EQ(device->description(), "Remote Access device ID: A-7 device name: Listed serial number: SN-7 name: Own");

    // Null markers count as absent; times that are blank or do not match leave none.
    for (const pf::Value& time : {pf::Value::null(), pf::Value(""), pf::Value("   "), pf::Value("16/12/2026 10:20")}) {
        const auto sparse = VLRemoteAccessDevice::createWithDictionary(
            pf::Dictionary{{"AgentId", pf::Value::null()}, {"Name", pf::Value::null()}, {"LastMessageTime", time}});
        EXPECT_FALSE(sparse->ID);
        EXPECT_FALSE(sparse->deviceName);
        EXPECT_FALSE(sparse->lastMessageTime) << time.description();
        EXPECT_EQ(sparse->remoteAccessType, 0);
    }
}

TEST_F(RemoteAccessDeviceTest, DescriptorsAreEqualByIDAndOneWithoutIDEqualsNothing) {
    const auto a = ratest::agent("A1", "S1");
    const auto sameID = ratest::agent("A1", "other serial", "https://elsewhere.test/");
    const auto other = ratest::agent("A2", "S1");
    const auto noID = VLRemoteAccessDevice::create();
    EXPECT_TRUE(a->isEqual(*sameID));
    EXPECT_FALSE(a->isEqual(*other));
    EXPECT_FALSE(noID->isEqual(*noID));
    EXPECT_FALSE(a->isEqual(*noID));
    EXPECT_FALSE(a->isEqual(pf::Object()));
}

TEST_F(RemoteAccessDeviceTest, TheBaseURLGetsThePassThroughSuffixOnceAndTheSettingsHaveTheirSay) {
    const auto device = VLRemoteAccessDevice::create();
    struct Case {
        std::optional<std::string> set;
        std::optional<std::string> stored;
    };
    for (const Case& c : std::vector<Case>{
             {"https://a.vorrel.test/", "https://a.vorrel.test/vorrel/passthrough/"},
             {"https://a.vorrel.test/vorrel/passthrough/", "https://a.vorrel.test/vorrel/passthrough/"},
             {"https://a.vorrel.test/x/", "https://a.vorrel.test/x/vorrel/passthrough/"},
             {std::nullopt, std::nullopt},
         }) {
        device->setCloudServerBaseUrl(c.set);
        EXPECT_EQ(device->storedCloudServerBaseUrl(), c.stored) << c.set.value_or("(none)");
    }
    // Nothing stored: the production URL, as stored in the settings.
    EXPECT_EQ(device->cloudServerBaseUrl(), "https://service.vorrel.test/");
    device->setCloudServerBaseUrl("https://a.vorrel.test/");
    EXPECT_EQ(device->cloudServerBaseUrl(), "https://a.vorrel.test/vorrel/passthrough/");
    defaults()->setBool(true, kUserDefaultsTalmetDevelopementEnabled);
    EXPECT_EQ(device->cloudServerBaseUrl(), "https://dev.vorrel.test/");
}

TEST_F(RemoteAccessDeviceTest, AnAgentIsActiveUntilItsLastReportIsFiveMinutesOld) {
    auto device = ratest::agent("A1", "S1");
    EXPECT_EQ(activity(device), true) << "no report time counts as active";
    struct Case {
        double ago;
        bool active;
    };
    for (const Case& c : std::vector<Case>{{0, true}, {299, true}, {300, false}, {3600, false}}) {
        device->lastMessageTime = pf::Date::now().dateByAddingTimeInterval(-c.ago);
        EXPECT_EQ(activity(device), c.active) << c.ago << " s";
    }
    EXPECT_TRUE(source->asked.empty()) << "agents never ask the relay";
}

TEST_F(RemoteAccessDeviceTest, ARelayStatusIsServedFromItsCacheForThreeMinutes) {
    struct Case {
        long long status;
        double ago;
        bool asks;
        bool active;
    };
    source->answer = 0;
    for (const Case& c : std::vector<Case>{
             {2, 100, false, true},
             {1, 100, false, false},
             {2, 180, false, true},
             {2, 181, true, true},
             {-1, 0, true, true},
             {-1, 10, true, true},
         }) {
        source->asked.clear();
        const auto device = relayDescriptor(c.status, c.ago);
        EXPECT_EQ(activity(device), c.active) << c.status << " fetched " << c.ago << " s ago";
        EXPECT_EQ(!source->asked.empty(), c.asks) << c.status << " fetched " << c.ago << " s ago";
        if (c.asks) {
            EXPECT_EQ(device->status(), 0);
            EXPECT_EQ(device->statusUpdateTimestamp(), pf::Date::now().timeIntervalSince1970());
        }
    }
}

TEST_F(RemoteAccessDeviceTest, AFetchedActiveStatusAnnouncesTheRelayListAndNoAnswerIsInactive) {
    ratest::Heard heard({kVLFinishedGettingDevicesForNotification});
    source->answer = 2;
    EXPECT_EQ(activity(relayDescriptor(-1, 0)), true);
    pf::test::runUntilIdle();
    ASSERT_EQ(heard.infos.size(), 1u);
    EXPECT_EQ(heard.infos[0]["key"].stringValue(), "RA");

    source->answer = 5;
    EXPECT_EQ(activity(relayDescriptor(-1, 0)), false);
    pf::test::runUntilIdle();
    EXPECT_EQ(heard.infos.size(), 1u) << "an inactive status announces nothing";

    // The relay gives no answer: the caller still hears, and the status stays.
    source->answer.reset();
    const auto unlisted = relayDescriptor(2, 500);
    EXPECT_EQ(activity(unlisted), false);
    EXPECT_EQ(unlisted->status(), 2);
}

// As composed, the relay status is the relay manager's: it asks the bridge
// about the listed device and its answer is the device's activity.
TEST_F(RemoteAccessDeviceTest, TheInstalledSourceIsTheRelayManagerAskingItsBridge) {
    VLRemoteAccessDevice::setStatusSource(nullptr);
    VLInstallRemoteAccessServices();
    bridge->setList({ratest::relayDevice("R1", "SN1")});
    auto promise = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = promise->get_future();
    relayDescriptor(-1, 0)->isActiveWithCompletionBlock([promise](bool active) { promise->set_value(active); });
    ASSERT_EQ(bridge->count("status R1"), 1);
    ASSERT_EQ(bridge->statuses.size(), 1u);
    bridge->statuses[0](2);
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(answer.get());
    VLConnectionRemoteAccessProvider::setCurrent(nullptr);
    VLFerrowynServicesProvider::setCurrent(nullptr);
}

// Nothing installed: the check names the missing source and the device reads
// as not active, at once, rather than asking nobody or waiting.
TEST_F(RemoteAccessDeviceTest, AnEmptyStatusSourceIsReportedByNameAndTheDeviceIsNotActive) {
    VLRemoteAccessDevice::setStatusSource(nullptr);
    HeardMissingServices heard;
    EXPECT_EQ(activity(relayDescriptor(-1, 0)), false);
    EXPECT_TRUE(heard.heard(VLRemoteAccessDeviceStatusSourceProvider::name())) << heard.names().size();
    EXPECT_EQ(bridge->count("status R1"), 0) << "the relay manager is not asked behind the composition's back";
}

}  // namespace
