// The keep-alive's device work as the application installs it, against the
// simulated device: the calls a good reply starts on the connection manager
// reach the device and their answers are stored; a reply from another device
// drops the running status calls.

#include <gtest/gtest.h>

#include <set>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLLandedConnectionDeviceWork.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLPingAPI.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"
#include "support/DeviceStatusTestSupport.h"

namespace {

using wstest::NotificationRecorder;

pf::Dictionary landedGoodReply(const std::string& uid) {
    return pf::Dictionary{
        {kVLPingAPIResultKey, kAPI_PING_OK}, {kVLPingAPIUIDKey, uid}, {kVLPingAPIRevisionKey, "2.1.7"}};
}

class LandedDeviceWorkTest : public dstest::DeviceStatusTest {
protected:
    void SetUp() override {
        dstest::DeviceStatusTest::SetUp();
        // Nothing answers here: the internet check after the counts never leaves the machine.
        pf::UserDefaults::standardUserDefaults()->setObject("127.0.0.1:9",
                                                            VLPelloranConnectionManager::kSupportSiteHostKey);
        VLInstallLandedConnectionDeviceWork();
        listCalls({"getSSID", "getHDDStat", "getCategoryCount", "batteryStatus", "scannerStatus", "registerClient",
                   "getTelemetry", "getConnectedNetwork", "isAP"});
    }
    std::set<std::string> endpointsSeen() {
        std::set<std::string> out;
        for (const auto& r : device.requests()) out.insert(r.endpoint);
        return out;
    }
};

TEST_F(LandedDeviceWorkTest, AGoodWakeUpReplysDeviceCallsReachTheDeviceAndAreStored) {
    ASSERT_TRUE(std::dynamic_pointer_cast<VLLandedConnectionDeviceWork>(VLConnectionDeviceWorkProvider::current()));
    const auto dm = VLDataManager::sharedInstance();
    device.familyControl(
        "settings",
        {{"counts", pf::Dictionary{{"video", 7}, {"music", 3}}},
         {"battery", pf::Dictionary{{"charging", false}, {"chargedPercentage", 64}, {"fullCharged", false}}}});
    pf::Device::currentDevice()->setName("Anna's phone");
    manager->setCurrentHalvornDeviceSerialNumber("SIM-0001");
    NotificationRecorder posted({kVLGetHDDStatisticsFinishedNotification, kVLGetScannerStatusFinishedNotification});
    manager->wakeUpFinishedWithResult(landedGoodReply("SIM-0001"));
    net->cancelWakeUpPing();
    ASSERT_TRUE(until([&] {
        return manager->pelloranSSID() == "SimDrive" && manager->batteryStatusChargedPercentage() == 64 &&
               dm->totalNumberOfVideos() == 7 && manager->lastRegisteredClientDeviceName().has_value() &&
               !posted.named(kVLGetHDDStatisticsFinishedNotification).empty() &&
               !posted.named(kVLGetScannerStatusFinishedNotification).empty() &&
               !net->api(VLNetManager::Family::clientModeIsAP);
    }));
    const std::set<std::string> seen = endpointsSeen();
    for (const char* endpoint : {"getSSID.psp", "batteryStatus.psp", "getHDDStat.psp", "scannerStatus.psp",
                                 "registerClient.psp", "getCategoryCount.psp"})
        EXPECT_EQ(seen.count(endpoint), 1u) << endpoint;
    EXPECT_EQ(dm->totalNumberOfMusic(), 3);
    EXPECT_EQ(manager->lastRegisteredClientDeviceName(), "Anna's phone");
    EXPECT_FALSE(manager->scannerStatusTimer());  // the device's scan is done
    // The cloud calls go to the cloud-sync client.
    EXPECT_EQ(cloud->calls, (std::vector<std::string>{"rootFolders", "status"}));

    // A router network named for the first time asks for the telemetry consent.
    manager->setIsAPMode(false);
    manager->setConnectedNetwork(std::nullopt);
    const std::size_t reads = requestsOf("getTelemetry.psp").size();
    manager->setConnectedNetwork("HomeNet");
    ASSERT_TRUE(until([&] { return requestsOf("getTelemetry.psp").size() == reads + 1; }));
    ASSERT_TRUE(until([&] { return manager->telemetryState() == -1; }));
    EXPECT_GE(statusApp->count("telemetryAlert"), 1);
    pf::Device::resetCurrentDevice();
}

TEST_F(LandedDeviceWorkTest, AnotherDevicesReplyDropsTheRunningStatusCallsAndAsksForItsList) {
    device.holdUnanswered("getHDDStat.psp");
    device.holdUnanswered("batteryStatus.psp");
    manager->getHDDStatistics();
    manager->getBatteryStatus();
    ASSERT_EQ(device.waitForRequests(2).size(), 2u);
    const auto heldHDD = manager->getHDDStatisticsRequest();
    ASSERT_TRUE(heldHDD);
    NotificationRecorder posted({kVLGetHDDStatisticsFinishedNotification, kVLGetBatteryStatusFinishedNotification});
    manager->startPingRequestFinishedWithResult(landedGoodReply("SIM-0002"));
    net->cancelPing();
    EXPECT_FALSE(manager->getBatteryStatusRequest());
    EXPECT_NE(manager->getHDDStatisticsRequest(), heldHDD);  // dropped, and asked of the new device
    // The predecessor's list is gone and the new device's is asked for.
    EXPECT_FALSE(VLAPIVersionsManager::sharedInstance()->availableAPIs());
    ASSERT_TRUE(until([&] {
        return endpointsSeen().count("getAPIVersions.psp") == 1 &&
               posted.named(kVLGetHDDStatisticsFinishedNotification).size() == 1;
    }));
    EXPECT_EQ(requestsOf("getHDDStat.psp").size(), 2u);
    // The dropped calls, let go by the device, report nothing.
    device.reset();
    pf::test::runUntilIdle();
    device.familyControl("settings", {});
    pf::test::runUntilIdle();
    EXPECT_EQ(posted.named(kVLGetHDDStatisticsFinishedNotification).size(), 1u);
    EXPECT_TRUE(posted.named(kVLGetBatteryStatusFinishedNotification).empty());
}

}  // namespace
