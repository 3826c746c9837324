// The scanner polling and the battery drain against the simulated device
// under the manual clock, and the connection manager's registration,
// device-list, Wi-Fi and SSID-change rules.

#include <gtest/gtest.h>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLAnalyticsConstants.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/CaptiveNetwork.h"
#include "platform/ui/Device.h"
#include "support/DeviceStatusTestSupport.h"

namespace {

using wstest::NotificationRecorder;

// Each test first names the calls the device is to offer, scripts the device's answers and then
// starts a read through the manager. Time moves only by clock->advance(), so polling intervals and
// battery hours pass at once, while the replies themselves are waited for with until(). Results
// are read from the manager, from the recorded notifications and from the fakes for notices and
// analytics.
class ScannerBatteryTest : public dstest::DeviceStatusTest {};

// The count is fixed at 4, which is where "of 4" in the expected descriptions comes from. Progress
// is a double because the tests need a value just below 100.
pf::Dictionary scannerStage(long current, double progress, const std::string& text) {
    return pf::Dictionary{{"count", 4}, {"UIStage", current}, {"progress", progress}, {"UIStageDesc", text}};
}

TEST_F(ScannerBatteryTest, TheScannerIsPolledUntilExactlyOneHundredPercent) {
    listCalls({"scannerStatus"});
    // Successive polls get successive entries: 50, then 99.99, then 100.
    device.familyControl("settings",
                         {{"scannerSteps", pf::Array{scannerStage(1, 50, "Scanning"), scannerStage(3, 99.99, "Meta"),
                                                     scannerStage(4, 100, "Done")}}});
    // The recorder must exist before the timer starts, as the first request goes out at once.
    NotificationRecorder posted({kVLGetScannerStatusFinishedNotification});
    manager->startScannerStatusTimer();  // fires at once
    ASSERT_TRUE(until([&] { return posted.posted.size() == 1; }));
    EXPECT_TRUE(manager->isScanning());
    EXPECT_EQ(manager->scanningProgress(), 50);
    // Put together from the reply: UIStage 1, count 4 and the text "Scanning".
    EXPECT_EQ(manager->scanningStageDescription(), "Stage 1 of 4 - Scanning");
    EXPECT_EQ(posted.posted[0].userInfo["UIStage"].integerValue(), 1);
    // This description does not use the device's text: the reply says just "Scanning", and the
    // longer wording belongs to stage 1.
    EXPECT_EQ(manager->scanningStageDescriptionForCurrentScanningStage(),
              "Stage 1 - Scanning HDD Contents and DB update");
    EXPECT_EQ(notices->count("addIndexing"), 1);

    // A call while a request runs sends nothing.
    device.holdUnanswered("scannerStatus.psp");
    // One interval fires the timer again. The device receives this request but holds its answer,
    // so a request stays in progress for the next steps.
    clock->advance(VLPelloranConnectionManager::kScannerPollInterval);
    ASSERT_TRUE(until([&] { return requestsOf("scannerStatus.psp").size() == 2; }));
    // Holding a reference keeps the object alive, so a new request could not turn up at the same
    // address and pass the comparison below.
    const std::shared_ptr<RQEHTTPRequest> running = manager->getScannerStatusRequest();
    ASSERT_TRUE(running);
    manager->getScannerStatus();
    EXPECT_EQ(manager->getScannerStatusRequest(), running);
    device.reset();  // the held request is let go; the engine asks once more
    ASSERT_TRUE(until([&] { return posted.posted.size() == 2; }));
    // A value close to the end must not count as the end: if 99.99 were rounded to 100, the
    // polling would stop one stage early.
    EXPECT_EQ(manager->scanningProgress(), 99.99);
    EXPECT_TRUE(manager->isScanning());
    EXPECT_TRUE(manager->scannerStatusTimer());
    EXPECT_EQ(notices->count("addIndexing"), 1);  // still scanning: not added again

    // The third reply brings exactly 100, which stops the timer, ends the scan and removes the
    // notice.
    clock->advance(VLPelloranConnectionManager::kScannerPollInterval);
    ASSERT_TRUE(until([&] { return posted.posted.size() == 3; }));
    EXPECT_FALSE(manager->isScanning());
    EXPECT_FALSE(manager->scannerStatusTimer());
    // The closing notification has no user info, whereas the first one carried the stage.
    EXPECT_TRUE(posted.posted[2].userInfo.empty());
    EXPECT_EQ(notices->count("removeIndexing"), 1);
    EXPECT_EQ(manager->scanningProgress(), 100);
    // A timer still alive would fire within three more intervals. The count staying at 3 shows
    // that it is gone.
    clock->advance(3 * VLPelloranConnectionManager::kScannerPollInterval);
    pf::test::runUntilIdle();
    EXPECT_EQ(posted.posted.size(), 3u);
}

TEST_F(ScannerBatteryTest, AFailedScanReadEndsThePollingButKeepsTheScanShown) {
    listCalls({"scannerStatus"});
    // Two good replies come first, so the failure has an earlier progress to keep, namely 20.
    device.familyControl("settings", {{"scannerSteps", pf::Array{scannerStage(1, 10, "A"), scannerStage(2, 20, "B")}}});
    NotificationRecorder posted({kVLGetScannerStatusFinishedNotification});
    manager->startScannerStatusTimer();
    ASSERT_TRUE(until([&] { return posted.posted.size() == 1; }));
    clock->advance(VLPelloranConnectionManager::kScannerPollInterval);
    ASSERT_TRUE(until([&] { return posted.posted.size() == 2; }));
    // Two polls but one notice: it is added when the scan starts and not at each reply.
    EXPECT_EQ(notices->count("addIndexing"), 1);
    device.closeConnection("scannerStatus.psp", -1);
    clock->advance(VLPelloranConnectionManager::kScannerPollInterval);
    ASSERT_TRUE(until([&] { return posted.posted.size() == 3; }));
    // User info is empty here as it is after a finished scan. A listener has to ask isScanning()
    // to tell the two apart, as it stays true after a failure.
    EXPECT_TRUE(posted.posted[2].userInfo.empty());
    EXPECT_FALSE(manager->scannerStatusTimer());
    EXPECT_TRUE(manager->isScanning());
    EXPECT_EQ(manager->scanningProgress(), 20);  // kept for the screens
    // The stage and its text are cleared while the progress and the scanning flag stay, so the two
    // groups must not be reset together.
    EXPECT_EQ(manager->scanningCurrentStage(), 0);
    EXPECT_FALSE(manager->scanningStageDescription());
    EXPECT_EQ(notices->count("removeIndexing"), 1);
    device.reset();
    // A refusal ends it the same way.
    device.refuse("scannerStatus.psp");
    // After a failure the polling does not resume by itself; it takes a new start, whose first
    // request is sent at once and refused here.
    manager->startScannerStatusTimer();
    ASSERT_TRUE(until([&] { return posted.posted.size() == 4; }));
    EXPECT_FALSE(manager->scannerStatusTimer());
    EXPECT_TRUE(manager->isScanning());
}

TEST_F(ScannerBatteryTest, TheDrainPerHourCountsWholeHoursAndTheLevelIsReportedWhenItChanges) {
    listCalls({"batteryStatus"});
    // One battery read from script to notification. Each call has its own recorder, so the user
    // info returned belongs to this read. EXPECT is used because ASSERT cannot leave a lambda that
    // returns a value, and therefore the empty case is handled in the return.
    auto read = [&](long percentage, bool charging) {
        device.familyControl(
            "settings",
            {{"battery",
              pf::Dictionary{{"charging", charging}, {"chargedPercentage", percentage}, {"fullCharged", false}}}});
        NotificationRecorder posted({kVLGetBatteryStatusFinishedNotification});
        manager->getBatteryStatus();
        EXPECT_TRUE(until([&] { return !posted.posted.empty(); }));
        return posted.posted.empty() ? pf::Dictionary() : posted.posted.front().userInfo;
    };
    // Collects the texts of dimension 4 from all hits sent so far, so the result grows over the
    // test and is not limited to the last read.
    auto drains = [&] {
        std::vector<std::string> out;
        for (const auto& hit : statusApp->tracker->sentHits())
            if (auto d = hit.field(pf::analyticsCustomDimensionField(4))) out.push_back(*d);
        return out;
    };
    // The first read sets the current level and also the starting point of the drain measurement,
    // both 80.
    const pf::Dictionary first = read(80, false);
    EXPECT_EQ(first["chargedPercentage"].integerValue(), 80);
    EXPECT_EQ(manager->batteryStatusChargedPercentage(), 80);
    EXPECT_EQ(manager->previouseBatteryStatusChargedPercentage(), 80);
    // 59 minutes hold no whole hour, so the starting point stays at 80 although the level is now
    // 75.
    clock->advance(59 * 60);
    read(75, false);
    EXPECT_EQ(manager->previouseBatteryStatusChargedPercentage(), 80);  // under an hour: nothing
    EXPECT_TRUE(drains().empty());
    // 59 + 91 minutes make 150, which counts as 2 whole hours. The drain is (70 - 80) / 2 = -5;
    // dividing by 2.5 hours would give -4. The measurement then starts again from 70.
    clock->advance(91 * 60);  // 2 h 30 min after the start
    read(70, false);
    EXPECT_EQ(drains(), std::vector<std::string>{"Battery percentage drain per one hour: -5.000000"});
    EXPECT_EQ(manager->previouseBatteryStatusChargedPercentage(), 70);
    // Level events do not wait for the hour: 75 is reported although it gave no drain figure.
    EXPECT_EQ(statusApp->batteryEvents, (std::vector<long>{80, 75, 70}));
    EXPECT_EQ(pf::UserDefaults::standardUserDefaults()->integerForKey(kVLUserDefaultsLastBaterryLevel), 70);
    // The same level again: no event (the stored level survives a restart).
    read(70, false);
    EXPECT_EQ(statusApp->batteryEvents.size(), 3u);
    // Charging drops the measurement.
    read(72, true);
    // A level that rises while charging would spoil the drain figure, so the starting level goes
    // to 0 and its time is cleared.
    EXPECT_EQ(manager->previouseBatteryStatusChargedPercentage(), 0);
    EXPECT_FALSE(manager->timeOfLastBatteryChargeStatus());
    // A refusal: unknown charge, the device's error.
    device.refuse("batteryStatus.psp", 7, "no battery");
    // The 72 scripted here does not arrive, as the refusal takes its place.
    const pf::Dictionary refused = read(72, false);
    // -1 stands for unknown, because 0 is a possible charge.
    EXPECT_EQ(manager->batteryStatusChargedPercentage(), -1);
    const auto error = refused[kVLFetchContentErrorKey].objectAs<pf::Error>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 7);
}

TEST_F(ScannerBatteryTest, TheBatteryOfANASIsNeverRead) {
    listCalls({"batteryStatus"});
    // A remote agent in place makes the manager treat the device as a NAS.
    remote->agent = conntest::remoteDevice("NAS-1");
    NotificationRecorder posted({kVLGetBatteryStatusFinishedNotification});
    manager->getBatteryStatus();
    // There is no event to wait for when nothing is sent, so the loop is run until idle before the
    // absence is checked.
    pf::test::runUntilIdle();
    EXPECT_TRUE(posted.posted.empty());
    EXPECT_FALSE(manager->getBatteryStatusRequest());
}

TEST_F(ScannerBatteryTest, RegistrationIsSentWhenTheNameOrTheDeviceChanged) {
    listCalls({"registerClient"});
    // The phone's name and the drive's serial together form what is registered, so both are set
    // before the first call.
    pf::Device::currentDevice()->setName("Anna's phone");
    manager->setCurrentHalvornDeviceSerialNumber("SIM-0001");
    EXPECT_TRUE(manager->shouldRegsiterClientDevice());
    manager->handleClientDeviceRegistration();
    // Waits for the stored name and not just for the request, as the checks below read what is
    // kept after it.
    ASSERT_TRUE(until([&] { return manager->lastRegisteredClientDeviceName().has_value(); }));
    const auto sent = requestsOf("registerClient.psp");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().param("name")->value, "Anna's phone");
    EXPECT_EQ(manager->lastRegisteredHalvornDeviceSerialNumber(), "SIM-0001");
    EXPECT_FALSE(manager->shouldRegsiterClientDevice());
    // With name and serial unchanged, a second call sends nothing, and the request count stays at
    // 1.
    manager->handleClientDeviceRegistration();
    pf::test::runUntilIdle();
    EXPECT_EQ(requestsOf("registerClient.psp").size(), 1u);

    struct Case {
        std::string phone, serial;
        bool reset;
        bool expected;
    };
    // Compared with the registered pair "Anna's phone" and SIM-0001, the rows change nothing, the
    // name, the serial, and last the record itself. The reset has to come last because it wipes
    // the pair the other rows are measured against.
    for (const Case& c :
         {Case{"Anna's phone", "SIM-0001", false, false}, Case{"Renamed", "SIM-0001", false, true},
          Case{"Anna's phone", "SIM-0002", false, true}, Case{"Anna's phone", "SIM-0001", true, true}}) {
        pf::Device::currentDevice()->setName(c.phone);
        manager->setCurrentHalvornDeviceSerialNumber(c.serial);
        if (c.reset) manager->resetClientDeviceRegistrationInfo();
        EXPECT_EQ(manager->shouldRegsiterClientDevice(), c.expected) << c.phone << " " << c.serial << " " << c.reset;
    }
    // The current device is shared by the whole process, so the changed name must not reach later
    // tests.
    pf::Device::resetCurrentDevice();
}

// These tests mostly set the manager's inputs directly, or through the remote and gateway fakes,
// and read the rule's answer back.
class ConnectionRulesTest : public conntest::ConnectionTest {};

TEST_F(ConnectionRulesTest, TheDeviceListIsOfferedByRemoteListsAndRouterNetworks) {
    struct Case {
        bool agents;
        long wan;
        bool apMode;
        std::string gateway;
        bool device;
        bool wifi;
        long available;
        bool expected;
    };
    // The first rows are settled by remote lists or relay serials, unless access-point mode rules
    // the list out as in row three. On a router network without a current device Wi-Fi decides;
    // with one, more than one available device is needed, so 1 gives no and 2 gives yes.
    const std::vector<Case> cases = {
        {true, 0, false, "172.25.0.1", false, false, 0, true},   // remote list, not on the drive's network
        {false, 2, false, "172.25.0.1", false, false, 0, true},  // relay devices
        {true, 0, true, "172.25.0.1", false, true, 0, false},    // on the drive's access point: not a router
        {false, 0, false, "192.168.7.1", false, true, 0, true},  // router, nothing known: Wi-Fi decides
        {false, 0, false, "192.168.7.1", false, false, 0, false},
        {false, 0, false, "192.168.7.1", true, true, 1, false},  // a device: more than one available?
        {false, 0, false, "192.168.7.1", true, true, 2, true},
    };
    // The manager is shared by all rows, so each row sets every input again, with null where it
    // has no device.
    for (const Case& c : cases) {
        remote->agentsListed = c.agents;
        // Just the number of relay serials matters here, so they all have the same text.
        remote->wanSerials.assign(static_cast<std::size_t>(c.wan), "W");
        remote->available = c.available;
        manager->setIsAPMode(c.apMode);
        gateway = c.gateway;
        manager->setCurrentDevice(c.device ? conntest::drive("S-1", "192.168.7.20") : nullptr);
        manager->setWifiUP(c.wifi);
        EXPECT_EQ(manager->deviceSelectionMode(), c.expected)
            << c.agents << c.wan << c.apMode << c.gateway << c.device << c.wifi << c.available;
    }
}

TEST_F(ConnectionRulesTest, WifiModeNeedsTheDrivesOwnNetworkAKnownDeviceAndTheService) {
    gateway = "172.25.0.1";
    manager->setWifiUP(true);
    manager->setPelloranSSID("Drive");
    EXPECT_FALSE(manager->wifiMode());  // service down
    // From here all conditions hold. Each later step breaks one of them and, apart from the last,
    // puts it back, so every refusal has a single cause.
    manager->setServiceOK(1);
    EXPECT_TRUE(manager->wifiMode());
    manager->setPelloranSSID(std::nullopt);
    EXPECT_FALSE(manager->wifiMode());  // nothing known
    manager->setPelloranSSID("Drive");
    remote->agentsListed = true;  // a remote list, not a direct connection
    EXPECT_FALSE(manager->wifiMode());
    remote->agentsListed = false;
    gateway = "192.168.7.1";  // a router network
    EXPECT_FALSE(manager->wifiMode());
}

TEST_F(ConnectionRulesTest, AChangedWifiNetworkDropsTheConnectionAfterTheFirstRun) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    manager->setServiceOK(1);
    pf::CaptiveNetwork::setCurrentSSID("HomeNet");
    manager->detectCurrentSSIDChangesAndDisconnectIfNeeded();  // first run: stored only
    // Without a stored name there is nothing to compare with, so the first network is recorded and
    // the connection is kept.
    EXPECT_EQ(defaults->stringForKey(kVLLastStoredSSIDKey), "HomeNet");
    EXPECT_EQ(manager->serviceOK(), 1);
    manager->detectCurrentSSIDChangesAndDisconnectIfNeeded();  // the same: nothing
    EXPECT_EQ(remote->count("logout"), 0);
    pf::CaptiveNetwork::setCurrentSSID("Office");
    manager->detectCurrentSSIDChangesAndDisconnectIfNeeded();
    // A different name clears the service state, logs out, updates the stored devices and records
    // the new name, against which the next call compares.
    EXPECT_EQ(manager->serviceOK(), 0);
    EXPECT_EQ(remote->count("logout"), 1);
    EXPECT_EQ(discovery->count("updateStored"), 1);
    EXPECT_EQ(defaults->stringForKey(kVLLastStoredSSIDKey), "Office");
}

TEST_F(ConnectionRulesTest, TheNetworkSecurityAnswerAddsOrRemovesTheUnsecuredRouterNotice) {
    auto notices = std::make_shared<dstest::FakeNotices>();
    VLDeviceStatusNoticesProvider::setCurrent(notices);
    // The nested "security-enabled" wins over "isSecure", as row two shows with false against "1".
    // On its own "isSecure" is read as a number: "1" and 2 are secure, "yes" and 0 are not. A
    // dictionary with neither key counts as unsecured.
    const std::vector<std::pair<pf::Dictionary, std::string>> cases = {
        {pf::Dictionary{{"data", pf::Dictionary{{"security-enabled", true}}}}, "remove29"},
        {pf::Dictionary{{"data", pf::Dictionary{{"security-enabled", false}}}, {"isSecure", "1"}}, "addUnsecured"},
        {pf::Dictionary{{"isSecure", "1"}}, "remove29"},
        {pf::Dictionary{{"isSecure", "yes"}}, "addUnsecured"},
        {pf::Dictionary{{"isSecure", 2}}, "remove29"},
        {pf::Dictionary{{"isSecure", 0}}, "addUnsecured"},
        {pf::Dictionary{{"other", 1}}, "addUnsecured"},
    };
    for (const auto& [info, expected] : cases) {
        notices->clear();
        // The manager is not called here: it listens for this notification itself, and its answer
        // is in place when the post returns.
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLGetNetworkSecureFinishedNotification, nullptr,
                                                                      info);
        EXPECT_EQ(notices->calls, std::vector<std::string>{expected}) << pf::Value(info).description();
    }
    notices->clear();
    // No user info at all is different from a dictionary without a known key: the notice is
    // neither added nor removed.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLGetNetworkSecureFinishedNotification);
    EXPECT_TRUE(notices->calls.empty());
    // The provider is global, so the local fake is taken out again.
    VLDeviceStatusNoticesProvider::setCurrent(nullptr);
}

TEST_F(ConnectionRulesTest, AutoNavigationHappensAtMostOncePerRequest) {
    manager->setCurrentDevice(conntest::drive("S-1", "192.168.7.20"));
    EXPECT_FALSE(manager->isAutoNavigationAllowed());
    manager->setShouldAutoNavigate(true);
    // Asking uses up the permission: the first call says yes and the second no, until a new
    // request is made. A caller must therefore ask once and keep the answer.
    EXPECT_TRUE(manager->isAutoNavigationAllowed());
    EXPECT_FALSE(manager->isAutoNavigationAllowed());
    manager->setShouldAutoNavigate(true);
    // A manual tap overrides a request that is still open.
    manager->setLocalContentManuallyTapped(true);
    EXPECT_FALSE(manager->isAutoNavigationAllowed());
}

TEST_F(ConnectionRulesTest, TheConsentAlertsAnswerIsWrittenAndTheAlertsGo) {
    auto statusApp = std::make_shared<dstest::FakeStatusApplication>();
    VLDeviceStatusApplicationProvider::setCurrent(statusApp);
    // The answer to alert 1029 is handled even without a connection: the telemetry state stays at
    // -2, yet the alerts are discarded.
    manager->alertViewClickedButtonAtIndex(1029, 0);
    EXPECT_EQ(manager->telemetryState(), -2);  // not connected: nothing written
    EXPECT_EQ(statusApp->calls, std::vector<std::string>{"discardAlerts"});
    // Another alert's number is ignored, so the count of calls stays at one.
    manager->alertViewClickedButtonAtIndex(7, 0);
    EXPECT_EQ(statusApp->calls.size(), 1u);
    VLDeviceStatusApplicationProvider::setCurrent(nullptr);
}

}  // namespace
