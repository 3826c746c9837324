// The connection manager's state rules over recording fakes: device kinds
// and network position, the Wi-Fi watch, the address and current-device
// setters, the battery and SSID notices, the join watch and the address
// re-decision after discovery.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/ConnectionTestSupport.h"

namespace {

using conntest::drive;
using conntest::remoteDevice;

// The tests feed keep-alive replies straight into the manager and read its state back. The fakes
// stand in for the network, the hosted service and the application; they count calls by name, so a
// test can also show that something did not happen.
class ConnectionManagerTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        VLWebServiceLinkFactoryProvider::setCurrent(links);
    }
    void TearDown() override {
        // The provider is shared by the process, so the fake is taken out before the base fixture
        // is torn down.
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        conntest::ConnectionTest::TearDown();
    }
    /// A good keep-alive reply of a device.
    static pf::Dictionary good(const std::string& uid, const std::string& revision = "2.1.7") {
        return pf::Dictionary{{kVLPingAPIResultKey, kAPI_PING_OK}, {kVLPingAPIUIDKey, uid},
                              {kVLPingAPIRevisionKey, revision},   {kVLPingAPIPicVersionKey, "14"},
                              {kVLPingAPIVersionKey, "2.1"},       {kVLPingAPIAPInterfaceIPKey, "172.25.0.1"},
                              {kVLPingApiScannerStatus, 3}};
    }
    // Carries only the result, with no UID or revision, so nothing can be taken over from it.
    static pf::Dictionary failed() { return pf::Dictionary{{kVLPingAPIResultKey, kAPI_PING_FAILED}}; }
    /// Sets the revision as the keep-alive does.
    void revision(const std::string& r) { manager->startPingRequestFinishedWithResult(good("UID-1", r)); }

    std::shared_ptr<wstest::FakeLinkFactory> links = std::make_shared<wstest::FakeLinkFactory>();
};

TEST_F(ConnectionManagerTest, KindsAndModelsByRevisionAndHowTheDeviceIsReached) {
    const struct {
        const char* revision;
        bool wired, relay;
        long kind;
        const char* model;
        bool sort, documentSort;
    } cases[] = {
        {"1.0", false, false, 1, "Durnix Pelloran", false, false},
        {"1.9", false, false, 1, "Durnix Pelloran", true, true},
        {"2.0", false, false, 2, "Skellan", true, true},
        {"3.1", false, false, 4, "Bremt Ardent", true, true},
        {"4.0", false, false, 6, "Skellan", true, true},
        {"5.0", false, false, 5, "Halvorn Lumen", true, true},
        {"6.0.0.0", false, false, 7, "Halvorn Fenwold", true, true},
        {"6.0.0.1", false, false, 5, "Halvorn Lumen", true, true},
        {"5.0", true, false, 3, "Halvorn Ostrel", true, true},
        {"6.0.0.0", true, false, 7, "Halvorn Fenwold", true, true},
        {"2.5", false, true, 3, "Halvorn Ostrel", true, true},
    };
    for (const auto& c : cases) {
        // In the relay row no drive is stored, so the kind must come from the selected relay
        // device. The other rows clear the relay again.
        remote->relayDevice = c.relay ? std::optional(remoteDevice("R1")) : std::nullopt;
        manager->setCurrentDevice(
            c.relay ? nullptr : drive(std::string("S-") + c.revision + (c.wired ? "w" : ""), "10.0.0.2", c.wired));
        revision(c.revision);
        EXPECT_EQ(manager->connectedZRVType(), c.kind) << c.revision << c.wired << c.relay;
        EXPECT_EQ(manager->connectedZRVModelName(), c.model) << c.revision;
        EXPECT_EQ(manager->isSortAvailable(), c.sort) << c.revision;
        EXPECT_EQ(manager->isDocumentSortAvailable(), c.documentSort) << c.revision;
        // Adds up five yes-or-no answers. The rule is at most one, so a device that none of the
        // five describes also passes.
        int kinds = manager->isBrisolaDevice() + manager->isMarrowind2Device() + manager->isTessalyDevice() +
                    manager->isMarrowindDevice() + manager->isQuillonDevice();
        EXPECT_LE(kinds, 1) << c.revision;
    }
}

// Versions compare part by part, not as decimals: 2.10 passes the enhanced gate as 2.3 does,
// though 2.10 is the smaller decimal. The last gate accepts only 2.x on a device that is not a
// NAS, so 3.0 and the NAS with 2.5 both fail it.
TEST_F(ConnectionManagerTest, FirmwareAndAppVersionGates) {
    const struct {
        const char* revision;
        bool nas;
        bool atLeast2, enhanced, quillonOnly;
    } cases[] = {
        {"1.9", false, false, false, false}, {"2.0", false, true, false, true}, {"2.3", false, true, true, true},
        {"2.10", false, true, true, true},   {"3.0", false, true, true, false}, {"2.5", true, true, true, false},
    };
    for (const auto& c : cases) {
        manager->setCurrentDevice(drive(std::string("G-") + c.revision + (c.nas ? "n" : ""), "10.0.0.2", c.nas));
        revision(c.revision);
        EXPECT_EQ(manager->firmwareIsEqualOrGreaterThanQiullon(), c.atLeast2) << c.revision;
        EXPECT_EQ(manager->firmwareIsEqualToEnhancedQiullon(), c.enhanced) << c.revision;
        EXPECT_EQ(manager->firmwareIsEqualToQiullon(), c.quillonOnly) << c.revision << c.nas;
    }
    EXPECT_TRUE(manager->appVersionIsEqualOrGreaterThanAppVersion2_15());  // the bundle says 2.15
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setBool(true, kVLExtendPelloranBatteryLifeKey);
    // Eco mode needs both the saved setting and access-point mode. The three checks cover the
    // setting alone, both together, and access-point mode alone.
    EXPECT_FALSE(VLPelloranConnectionManager::streamAndDownloadStatusForEcoMode());
    manager->setIsAPMode(true);
    EXPECT_TRUE(VLPelloranConnectionManager::streamAndDownloadStatusForEcoMode());
    defaults->setBool(false, kVLExtendPelloranBatteryLifeKey);
    EXPECT_FALSE(VLPelloranConnectionManager::streamAndDownloadStatusForEcoMode());
    // Access-point mode of the device: no connected network and not a NAS.
    manager->setCurrentDevice(drive("W", "10.0.0.2"));
    // A single space counts as no network name. The plain drive set just before replaces the NAS
    // of the last table row, which would make the answer false.
    manager->setConnectedNetwork(std::string(" "));
    EXPECT_TRUE(manager->isPelloranInAccessPointMode());
    manager->setConnectedNetwork(std::string("Router"));
    EXPECT_FALSE(manager->isPelloranInAccessPointMode());
}

TEST_F(ConnectionManagerTest, TheBetaMarkerIsCutAndAnUnchangedRevisionRecomputesNothing) {
    manager->setCurrentDevice(drive("S", "10.0.0.2"));
    // Before any keep-alive reply the text is "NC"; after a failed one it is empty, as checked
    // further down.
    EXPECT_EQ(manager->revisionVersionWithPicVersion(), "NC");
    revision("2.1.0Beta-IR3");
    // Only the marker "Beta-IR" is cut out and the rest is joined, so "2.1.0" and "3" become
    // "2.1.03". The version text then adds "-14" from the reply.
    EXPECT_EQ(manager->pelloranRevision(), "2.1.03");
    EXPECT_EQ(manager->revisionVersionWithPicVersion(), "2.1.03-14");
    EXPECT_EQ(work->count("firmwareNotice"), 1);
    // The marker is matched in any letter case, so this also becomes "2.1.03". The revision has
    // not changed, and the firmware notice is not issued a second time.
    revision("2.1.0bEtA-iR3");
    EXPECT_EQ(work->count("firmwareNotice"), 1);
    EXPECT_EQ(manager->connectedZRVModelNameForGoogleAnalitycs(), "Skellan");

    // A failed keep-alive leaves the empty text, not "NC", and no kind.
    manager->setCurrentDevice(nullptr);
    manager->startPingRequestFinishedWithResult(failed());
    EXPECT_EQ(manager->pelloranRevision(), "");
    EXPECT_EQ(manager->revisionVersionWithPicVersion(), "");
    EXPECT_FALSE(manager->isSortAvailable());
    EXPECT_EQ(manager->connectedZRVType(), 0);
    EXPECT_EQ(manager->connectedZRVModelNameForGoogleAnalitycs(), "NC");
    // With a relay device selected the kind stays 3.
    remote->relayDevice = remoteDevice("R1");
    // The revision is still empty here, so the kind follows from the relay device alone.
    EXPECT_EQ(manager->connectedZRVType(), 3);
}

TEST_F(ConnectionManagerTest, NetworkPositionByAddresses) {
    const struct {
        const char* gateway;
        const char* device;
        std::optional<std::string> configured;
        bool router, throughRouter;
    } cases[] = {
        {"172.25.0.1", "192.168.1.40", "172.25.0.1", false, true},
        {"192.168.1.1", "192.168.1.40", "172.25.0.1", true, true},
        {"192.168.1.1", "172.25.0.1", "172.25.0.1", false, false},
        {"192.168.1.1", "172.25.0.1", "10.0.0.1", true, true},
        {"192.168.1.1", "172.25.0.1", std::nullopt, true, false},
        {"192.168.1.1", "192.168.0.1", std::nullopt, true, false},
        {"192.168.1.1", "10.1.2.3", std::nullopt, true, true},
        {"192.168.1.1", "10.1.2.3", "", true, true},
    };
    for (const auto& c : cases) {
        gateway = c.gateway;
        manager->updateIP(c.device);
        pf::Dictionary reply = good("UID-1");
        if (c.configured) {
            reply.set(kVLPingAPIAPInterfaceIPKey, *c.configured);
        } else {
            // The standard reply always has this key, so a missing address must be made by
            // removing it. The last row sends an empty text instead and expects the same answers
            // as the row without the key.
            reply.remove(kVLPingAPIAPInterfaceIPKey);
        }
        manager->startPingRequestFinishedWithResult(reply);
        EXPECT_EQ(manager->isConnectedToRouter(), c.router) << c.gateway << " " << c.device;
        EXPECT_EQ(manager->isConnectedThroughRouter(), c.throughRouter)
            << c.device << " " << c.configured.value_or("-");
    }
    // Connection types: a drive through a router, a drive on its own access point, a hosted agent.
    gateway = "192.168.1.1";
    manager->setCurrentDevice(drive("S", "192.168.1.40"));
    manager->updateIP("192.168.1.40");
    manager->startPingRequestFinishedWithResult(good("UID-1"));
    EXPECT_EQ(manager->connectionType(), 2);
    // This is the access-point address of the last reply. The type changes from 2 to 3 without a
    // new keep-alive, so it is worked out from the current address when asked.
    manager->updateIP("172.25.0.1");
    EXPECT_EQ(manager->connectionType(), 3);
    EXPECT_EQ(manager->getCurrentConnectionType(), "Concurrent Connection");
    // With no stored drive, the selected agent decides the type.
    manager->setCurrentDevice(nullptr);
    remote->agent = remoteDevice("N1");
    EXPECT_EQ(manager->connectionType(), 1);
    EXPECT_EQ(manager->getCurrentConnectionType(), "Connected To Talmet(WAN)");
}

// A down reading at start may be wrong, so the manager reads at 0, 3 and 6 seconds and believes
// only the third. The data plan alert marks the moment it stops retrying and schedules the watch.
TEST_F(ConnectionManagerTest, AFirstDownReadingIsRetriedTwiceThreeSecondsApart) {
    reachability->linkLocal = 0;
    manager->startWifiListen();
    EXPECT_EQ(reachability->reads, 1);
    EXPECT_EQ(manager->wifiStateDectectionRetryCount(), 1);
    // The steps stand on either side of the 3-second mark: no second reading at 2.9 seconds, one
    // at 3.1.
    pf::test::advance(2.9);
    EXPECT_EQ(reachability->reads, 1);
    pf::test::advance(0.2);
    EXPECT_EQ(reachability->reads, 2);
    EXPECT_EQ(manager->wifiStateDectectionRetryCount(), 2);
    EXPECT_EQ(application->count("dataPlanAlert"), 0);  // not believed yet: no watch scheduled
    pf::test::advance(3.0);
    // The third reading is believed and the watch scheduled.
    EXPECT_FALSE(manager->wifiUP());
    EXPECT_EQ(manager->wifiStateDectectionRetryCount(), 0);
    EXPECT_EQ(application->count("dataPlanAlert"), 1);
    // Half a minute without a further reading shows that the retry timer has ended and that
    // changes now come through the watch.
    const int reads = reachability->reads;
    pf::test::advance(30);
    EXPECT_EQ(reachability->reads, reads);

    // Reachable without IsDirect is down too; the retry then finds Wi-Fi up.
    manager->stopWifiListen();
    // Two readings are scripted. The first is reachable but not direct, which counts as down and
    // starts a retry; the second has the Wi-Fi flags.
    reachability->script = {pf::kNetworkReachabilityFlagsReachable, conntest::kWiFiFlags};
    manager->startWifiListen();
    EXPECT_FALSE(manager->wifiUP());
    pf::test::advance(3);
    EXPECT_TRUE(manager->wifiUP());
    EXPECT_TRUE(net->wakeUpPingUtility());  // connectivity evaluated: a wake-up ping
}

TEST_F(ConnectionManagerTest, UnreadableFlagsSkipTheEvaluationAndABackgroundDropIsIgnored) {
    // No flags at all differs from flags of 0. There is no retry and no ping, but the watch is
    // still scheduled, as the alert count shows.
    reachability->linkLocal = std::nullopt;
    manager->startWifiListen();
    EXPECT_FALSE(net->wakeUpPingUtility());
    EXPECT_EQ(manager->wifiStateDectectionRetryCount(), 0);
    EXPECT_EQ(application->count("dataPlanAlert"), 1);
    manager->stopWifiListen();

    reachability->linkLocal = conntest::kWiFiFlags;
    manager->startWifiListen();
    ASSERT_TRUE(manager->wifiUP());
    // While the application is in the background, a drop reported by the watch leaves the Wi-Fi
    // state as it was.
    application->state = VLConnectionApplication::Background;
    reachability->linkLocal = 0;
    pf::NetworkReachability::flagsMayHaveChanged();
    pf::test::runUntilIdle();
    EXPECT_TRUE(manager->wifiUP());
    application->state = VLConnectionApplication::Active;
    pf::NetworkReachability::flagsMayHaveChanged();
    // The cellular flags are set before the loop runs, so the checks below see the state after the
    // last change: Wi-Fi down, data plan up and a request to ask about resuming.
    reachability->linkLocal = conntest::kCellularFlags;
    pf::NetworkReachability::flagsMayHaveChanged();
    pf::test::runUntilIdle();
    EXPECT_FALSE(manager->wifiUP());
    EXPECT_TRUE(manager->dataPlanUP());
    EXPECT_TRUE(application->askResume);
}

TEST_F(ConnectionManagerTest, AddressChanges) {
    manager->setWifiUP(true);
    manager->updateIP("10.0.0.2");
    // Clears the ping state left by the steps before, so each expectation below shows only what
    // its own call did.
    net->cancelWakeUpPing();
    // The same address pings only with a hosted agent selected.
    manager->setPelloranIPAddress("10.0.0.2");
    EXPECT_FALSE(net->wakeUpPingUtility());
    remote->agent = remoteDevice("N1");
    manager->setPelloranIPAddress("10.0.0.2");
    EXPECT_TRUE(net->wakeUpPingUtility());
    remote->agent.reset();
    net->cancelWakeUpPing();

    // Refused while reconnecting or while alert 1060 shows.
    application->reestablishing = true;
    manager->setPelloranIPAddress("10.0.0.3");
    application->reestablishing = false;
    application->alert1060 = true;
    manager->setPelloranIPAddress("10.0.0.3");
    application->alert1060 = false;
    EXPECT_EQ(manager->pelloranIPAddress(), "10.0.0.2");
    EXPECT_EQ(work->count("clearAPIs"), 0);

    // A new address takes the discovered device with it (or none) and clears the device state.
    auto listed = drive("S-4", "10.0.0.4");
    // The matching drive is second in the list, so it has to be found by its address and not by
    // its place.
    discovery->devices = {drive("S-3", "10.0.0.3"), listed};
    manager->setPelloranIPAddress("10.0.0.4");
    EXPECT_EQ(manager->storedCurrentDevice(), listed);
    EXPECT_EQ(work->count("clearAPIs"), 1);
    EXPECT_TRUE(net->wakeUpPingUtility());
    // No discovered drive has this address, so the stored device is dropped instead of staying
    // with an address that is not its own.
    manager->setPelloranIPAddress("10.0.0.9");
    EXPECT_FALSE(manager->storedCurrentDevice());
}

TEST_F(ConnectionManagerTest, TheCurrentDevice) {
    auto first = drive("S-1", "10.0.0.2");
    manager->setCurrentDevice(first);
    auto standard = pf::UserDefaults::standardUserDefaults();
    // The preferred serial is written to the standard defaults and to those shared with the app
    // group; both copies are checked.
    EXPECT_EQ(standard->stringForKey(kUserDefaultsPrefferedZRVDevice), "S-1");
    EXPECT_EQ(sharedUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "S-1");
    // Removing the standard copy makes any later write visible: if setting the same serial stored
    // it again, the key would come back.
    standard->removeObjectForKey(kUserDefaultsPrefferedZRVDevice);
    // Same serial: the old object stays and nothing is written.
    manager->setCurrentDevice(drive("S-1", "10.0.0.99"));
    EXPECT_EQ(manager->storedCurrentDevice(), first);
    EXPECT_FALSE(standard->stringForKey(kUserDefaultsPrefferedZRVDevice));
    // None keeps the preferred serial.
    manager->setCurrentDevice(nullptr);
    // Read from the shared defaults, since the test itself removed the standard copy.
    EXPECT_EQ(sharedUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "S-1");

    // With nothing stored, the device comes from the agent, then the relay device.
    remote->agent = remoteDevice("N-7");
    auto derived = manager->currentDeviceItem();
    ASSERT_TRUE(derived);
    EXPECT_EQ(derived->serial, "N-7");
    EXPECT_TRUE(manager->isConnectedToNASDevice());
    // So losing the Wi-Fi keeps the remote connection.
    manager->switchToNotConnectedState();
    EXPECT_EQ(remote->count("disconnect"), 0);
    // The stored device is cleared before each change of selection, so the item can come only from
    // what is selected then.
    manager->setCurrentDevice(nullptr);
    remote->agent.reset();
    remote->relayDevice = remoteDevice("R-2");
    EXPECT_EQ(manager->currentDeviceItem()->serial, "R-2");
    manager->setCurrentDevice(nullptr);
    remote->relayDevice.reset();
    EXPECT_FALSE(manager->currentDeviceItem());
    manager->switchToNotConnectedState();
    EXPECT_EQ(remote->count("disconnect"), 1);
    EXPECT_EQ(remote->count("resetHosted"), 1);
    // One fetch after two calls: the earlier switch, made while an agent was connected, left the
    // partitions alone as well as the connection.
    EXPECT_EQ(application->count("fetchPartitions"), 1);
}

// The readings 18, 13 and 9 each give a notice, and the second 9 gives none. The last level
// notified is stored under the device's UID, so each device has its own record.
TEST_F(ConnectionManagerTest, BatteryNoticesAtTheirThresholds) {
    manager->startPingRequestFinishedWithResult(good("UID-B"));
    for (long p : {18L, 13L, 9L, 9L}) manager->setBatteryStatusChargedPercentage(p);
    EXPECT_EQ(work->lowBattery, (std::vector<long>{18, 13, 9}));
    EXPECT_EQ(pf::UserDefaults::standardUserDefaults()
                  ->objectForKey(lastLowBatteryAlertUserDefaultsKey("UID-B"))
                  .integerValue(),
              9);
    // The next reading while charging takes back the notice and deletes the stored level, so a
    // later discharge can start again from the first threshold.
    manager->setBatteryStatusCharging(true);
    manager->setBatteryStatusChargedPercentage(9);
    EXPECT_EQ(work->count("removeLowBattery"), 1);
    EXPECT_FALSE(
        pf::UserDefaults::standardUserDefaults()->objectForKey(lastLowBatteryAlertUserDefaultsKey("UID-B")).hasValue());
    // Nothing left to clear: charging again does nothing.
    manager->setBatteryStatusChargedPercentage(9);
    EXPECT_EQ(work->count("removeLowBattery"), 1);
}

// The setter only records the name; clearForNewSSID compares it with the one before and posts.
// None to a name posts nothing, a name to none posts the old name only, and a name to another name
// posts the new one too.
TEST_F(ConnectionManagerTest, LosingTheDeviceSSIDPostsOldNameOnlyAndAFirstSSIDPostsNothing) {
    wstest::NotificationRecorder posted({kConnectedToADifferentPelloranNotification});
    manager->setPelloranSSID("DriveNet");
    manager->clearForNewSSID();
    EXPECT_TRUE(posted.posted.empty());
    manager->setPelloranSSID(std::nullopt);
    manager->clearForNewSSID();
    ASSERT_EQ(posted.posted.size(), 1u);
    EXPECT_EQ(posted.posted[0].userInfo["oldName"].stringValue(), "DriveNet");
    EXPECT_FALSE(posted.posted[0].userInfo.contains("newName"));
    // One clearing so far, from the loss of the network; the first name did not clear the indexes.
    EXPECT_EQ(work->count("clearAllIndexes"), 1);
    manager->setPelloranSSID("OtherNet");
    manager->clearForNewSSID();
    // After the loss there is no previous name, so this one counts as a first name again.
    EXPECT_EQ(posted.posted.size(), 1u);
    manager->setPelloranSSID("ThirdNet");
    manager->clearForNewSSID();
    ASSERT_EQ(posted.posted.size(), 2u);
    EXPECT_EQ(posted.posted[1].userInfo["newName"].stringValue(), "ThirdNet");
}

TEST_F(ConnectionManagerTest, TheJoinWatchFiresOnceAndAKeepAliveReplyStopsIt) {
    manager->setCurrentDevice(drive("S", "10.0.0.2"));
    manager->storedCurrentDevice()->ssid = "DriveNet";
    manager->startJoinNetworkMonitoring();
    // The watch runs for 60 seconds: nothing at 59, the overlay at 60. The overlay hides itself 5
    // seconds later.
    pf::test::advance(59);
    EXPECT_EQ(application->count("overlay"), 0);
    pf::test::advance(1);
    EXPECT_EQ(application->count("overlay"), 1);
    EXPECT_NE(application->overlays[0].find("DriveNet"), std::string::npos);
    pf::test::advance(5);
    EXPECT_EQ(application->count("hideOverlay"), 1);
    // Two more full periods pass without a second overlay, so the watch does not repeat.
    pf::test::advance(120);
    EXPECT_EQ(application->count("overlay"), 1);

    manager->startJoinNetworkMonitoring();
    pf::test::advance(30);
    // The reply comes at 30 seconds and the clock then runs to 90, well past the point where the
    // watch would have fired. The count of 1 is still the first overlay.
    manager->startPingRequestFinishedWithResult(good("UID-1"));
    pf::test::advance(60);
    EXPECT_EQ(application->count("overlay"), 1);
    EXPECT_FALSE(manager->isMonitoringJoinNetwork());
}

// If the current address was not found, a discovered gateway wins, even against three remote
// devices. With nothing found the gateway is used as well. One drive and at most one remote device
// give that drive; with two drives, or one drive and two remote devices, the hosted service
// chooses and the address stays. If the current address was found but the service is down, the
// manager moves only to a discovered gateway.
TEST_F(ConnectionManagerTest, TheAddressReDecisionAfterDiscovery) {
    // Q: current address discovered; R: gateway discovered; L: devices; N: remote devices.
    const struct {
        const char* name;
        std::vector<std::string> addresses;
        std::string current;
        long n;
        long serviceOK;
        std::string expectAddress;
        bool hostedChooses;
    } cases[] = {
        {"one device, one remote", {"10.0.0.5"}, "10.9.9.9", 1, 0, "10.0.0.5", false},
        {"on a device's own network", {"10.0.0.5", "192.168.7.1"}, "10.9.9.9", 3, 0, "192.168.7.1", false},
        {"nothing to choose from", {}, "10.9.9.9", 1, 0, "192.168.7.1", false},
        {"several to choose from", {"10.0.0.5", "10.0.0.6"}, "10.9.9.9", 0, 0, "10.9.9.9", true},
        {"one device, two remote", {"10.0.0.5"}, "10.9.9.9", 2, 0, "10.9.9.9", true},
        {"current found, service down, gateway not", {"10.0.0.5"}, "10.0.0.5", 0, 0, "10.0.0.5", false},
        {"current found, service down, gateway found",
         {"10.0.0.5", "192.168.7.1"},
         "10.0.0.5",
         0,
         0,
         "192.168.7.1",
         false},
    };
    for (const auto& c : cases) {
        discovery->devices.clear();
        int i = 0;
        for (const std::string& a : c.addresses) discovery->devices.push_back(drive("S" + std::to_string(++i), a));
        remote->available = c.n;
        manager->updateIP(c.current);
        manager->setServiceOK(c.serviceOK);
        // Empties the fake's record, so the count below belongs to this row alone.
        remote->clear();
        manager->validateAvailabilityOfIPAddress();
        EXPECT_EQ(manager->pelloranIPAddress(), c.expectAddress) << c.name;
        EXPECT_EQ(remote->count("selectPreffered"), c.hostedChooses ? 1 : 0) << c.name;
    }

    // Service up with an agent selected: the discovered twin at the current address takes over.
    discovery->devices = {drive("N-1", "10.0.0.5")};
    // The agent and the discovered drive have the same serial, N-1. With the service up, the local
    // drive is stored and the agent is dropped.
    manager->updateIP("10.0.0.5");
    manager->setServiceOK(1);
    remote->agent = remoteDevice("N-1");
    manager->validateAvailabilityOfIPAddress();
    EXPECT_FALSE(remote->agent);
    EXPECT_EQ(manager->storedCurrentDevice(), discovery->devices[0]);
}

TEST_F(ConnectionManagerTest, TheSeamsAnswerFromTheManager) {
    // Makes the manager the source behind the shared providers, which the rest of the application
    // asks instead of the manager.
    manager->installServices();
    manager->updateIP("127.0.0.1:8080");
    EXPECT_EQ(VLConnectionServicesProvider::current()->pelloranIPAddress(), "127.0.0.1:8080");
    // This is the gateway's address, not the device address set above.
    EXPECT_EQ(VLWebServiceConnectionProvider::current()->reachabilityIPAddress(), "192.168.7.1");
    manager->setCurrentDevice(drive("S", "10.0.0.8", true));
    EXPECT_TRUE(VLRequestBuilderServicesProvider::current()->isConnectedToNASDevice());
    EXPECT_EQ(VLDeviceNetworkStateProvider::current()->currentDeviceAddress(), "10.0.0.8");
    // The builder's credentials come from the hosted service for its own HTTPS URLs only.
    auto request = VLRequestBuilder(pf::URL::URLWithString("https://agents.example.test/x.psp")).makeRQEHTTPRequest();
    EXPECT_EQ(request->username(), "anna");
    EXPECT_EQ(request->timeOutSeconds(), VLRequestBuilder::kNASTimeOutSeconds);
    request = VLRequestBuilder(pf::URL::URLWithString("https://elsewhere.test/x.psp")).makeRQEHTTPRequest();
    EXPECT_FALSE(request->username());
}

// The URL and local-copy helpers read the connection from other threads while
// the main thread changes it.
TEST_F(ConnectionManagerTest, TheSeamsMayBeReadFromOtherThreads) {
    manager->installServices();
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        const auto services = VLConnectionServicesProvider::current();
        // The loop tests the flag at its end, so the reader makes at least one pass even if the
        // main thread finishes first.
        do {
            const auto address = services->pelloranIPAddress();
            const auto device = services->currentDevice();
            const auto uid = services->UID();
            const auto revision = services->pelloranRevision();
            // The sum uses every answer and shows that the reader saw real values. Which values it
            // saw depends on timing, so nothing more exact is expected.
            reads += (address ? 1 : 0) + (device ? 1 : 0) + (uid ? 1 : 0) + (revision ? 1 : 0);
        } while (!stop);
    });
    for (int i = 0; i < 200; ++i) {
        manager->updateIP("10.0.0." + std::to_string(i % 250 + 1));
        // Every round needs a new serial, because the manager would keep the stored device for a
        // repeated one and there would be no change to race with.
        manager->setCurrentDevice(drive("S" + std::to_string(i), "10.0.0.9"));
        manager->startPingRequestFinishedWithResult(good("UID-" + std::to_string(i)));
        manager->setHostname("host" + std::to_string(i));
    }
    // The flag must be set before the join, or the reader would never end. No assertion that
    // leaves the test may stand between the thread's start and the join, since destroying a
    // running thread object ends the process.
    stop = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    // The rounds count from 0 to 199, so the last reply must have won.
    EXPECT_EQ(manager->UID(), "UID-199");
}

}  // namespace
