// The network manager's device-settings and maintenance operations against
// the simulated device on loopback: client-mode slots, the power-mode slot,
// the view count, cloud notifications over a recording cloud client, the
// advanced status helper and its polling stop, the rebuild and the logs.

#include <gtest/gtest.h>

#include <map>

#include "app/connection/VLAdvancedStatusScreenHelper.h"
#include "app/connection/VLCloudServiceFolderItem.h"
#include "app/connection/VLEcoModeOperationStatusItems.h"
#include "app/connection/VLNetworkItem.h"
#include "app/connection/support/DeviceStatusTestSupport.h"
#include "app/content/VLDataManager.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/webservice/VLAdministrationConstants.h"
#include "app/webservice/VLAdvancedScreenAPI.h"
#include "app/webservice/VLFirmwareLoggingAPI.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"

namespace {

using Family = VLNetManager::Family;
using wstest::NotificationRecorder;

struct DSRecordingCloudRequest : VLCloudRequest {
    std::string className, method;
    pf::Array arguments;
    Callback callback;
    bool cancelled = false;
    void start(const std::string& m, const pf::Array& a, Callback c) override {
        method = m;
        arguments = a;
        callback = std::move(c);
    }
    void cancel() override { cancelled = true; }
};

struct DSRecordingCloudFactory : VLCloudRequestFactory {
    std::vector<std::shared_ptr<DSRecordingCloudRequest>> made;
    std::shared_ptr<VLCloudRequest> makeRequest(const std::string& className) override {
        auto r = std::make_shared<DSRecordingCloudRequest>();
        r->className = className;
        made.push_back(r);
        return r;
    }
};

struct DSMailRecorder : VLAdministrationAppServices {
    std::vector<bool> mails;
    void presentMailViewControllerWithAttachment(bool withAttachment) override { mails.push_back(withAttachment); }
};

struct DSAdvancedScreen : VLAdvancedStatusScreen {
    int reloads = 0;
    void reloadTableView() override { ++reloads; }
};

class DeviceSettingsOperationsTest : public dstest::DeviceStatusTest {
protected:
    void SetUp() override {
        dstest::DeviceStatusTest::SetUp();
        VLCloudRequestFactoryProvider::setCurrent(cloudRequests);
    }
    void TearDown() override {
        net->cancelDataRatesPooling();
        VLCloudRequestFactoryProvider::setCurrent(nullptr);
        VLAdministrationAppServicesProvider::setCurrent(nullptr);
        VLAdvancedStatusScreenHelper::setPhoneAddressProvider({});
        dstest::DeviceStatusTest::TearDown();
    }
    std::shared_ptr<DSRecordingCloudFactory> cloudRequests = std::make_shared<DSRecordingCloudFactory>();
};

TEST_F(DeviceSettingsOperationsTest, ClientModeCallbacksEmptyTheirOwnSlotAndAFailureWakesTheDevice) {
    listCalls({"getConnectedNetwork", "isAP"});
    device.holdUnanswered("get-scanned-networks.psp");
    NotificationRecorder posted({VLScanWIFINetworksFinishedNotification, VLIsAccessPointFinishedNotification,
                                 VLGetMaxClientLimitFinishedNotification});
    net->getWIFINetworks(nullptr);
    ASSERT_EQ(device.waitForRequests(1).size(), 1u);
    const auto scanner = net->api(Family::clientModeScanner);
    ASSERT_TRUE(scanner);
    // The access-point check stops the running scan.
    net->checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(false);
    ASSERT_TRUE(until([&] { return !posted.named(VLIsAccessPointFinishedNotification).empty(); }));
    EXPECT_FALSE(net->api(Family::clientModeIsAP));
    EXPECT_EQ(net->api(Family::clientModeScanner), scanner);  // cancelled, still in its slot
    net->getMaxClientLimit();
    ASSERT_TRUE(until([&] { return !posted.named(VLGetMaxClientLimitFinishedNotification).empty(); }));
    EXPECT_FALSE(net->api(Family::clientMode));
    device.reset();
    pf::test::runUntilIdle();
    EXPECT_TRUE(posted.named(VLScanWIFINetworksFinishedNotification).empty());
    EXPECT_FALSE(net->wakeUpPingUtility());

    // A failure drops the object and starts a wake-up ping.
    device.closeConnection("getMaxClient.psp", -1);
    net->getMaxClientLimit();
    ASSERT_TRUE(until([&] { return !net->api(Family::clientMode); }));
    EXPECT_TRUE(net->wakeUpPingUtility());
    net->cancelWakeUpPing();
    device.reset();
}

TEST_F(DeviceSettingsOperationsTest, AConnectedNetworkReadThatCannotBeMadeClearsTheNetworkFirst) {
    manager->setConnectedNetwork("Router");
    net->getConnectedNetwork();  // not in the list
    EXPECT_FALSE(manager->connectedNetwork());
    EXPECT_TRUE(net->wakeUpPingUtility());
    net->cancelWakeUpPing();
    listCalls({"getConnectedNetwork"});
    manager->setConnectedNetwork("Router");
    manager->setServiceOK(0);
    net->getConnectedNetwork();
    EXPECT_FALSE(manager->connectedNetwork());
    pf::test::runUntilIdle();
    EXPECT_TRUE(requestsOf("getConnectedNetwork.psp").empty());
}

TEST_F(DeviceSettingsOperationsTest, EconomyModeReadAndSetShareOneSlot) {
    listCalls({"econoModeStatus", "setEconoMode"});
    device.holdUnanswered("econoModeStatus.psp");
    NotificationRecorder posted({kVLEconoModeStatusFinishedNotification, kVLSetEconoModeStatusFinishedNotification});
    net->econoModeStatus();
    ASSERT_EQ(device.waitForRequests(1).size(), 1u);
    net->setEconoModeStatus(true);
    ASSERT_TRUE(until([&] { return !posted.named(kVLSetEconoModeStatusFinishedNotification).empty(); }));
    device.reset();
    pf::test::runUntilIdle();
    EXPECT_TRUE(posted.named(kVLEconoModeStatusFinishedNotification).empty());
    EXPECT_FALSE(net->api(Family::econoModeStatus));
    // The read stores its record before observers hear of it.
    net->econoModeStatus();
    ASSERT_TRUE(until([&] { return !posted.named(kVLEconoModeStatusFinishedNotification).empty(); }));
    const auto stored = VLDataManager::sharedInstance()->econoModeOperationStatusItem();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->ecoModeOperationStatus);
    EXPECT_EQ(descriptionOfAllEcoModeOperationStatusItem(*stored),
              pf::format("Econo Mode Operation Status: status 1  sambaStatus %d  miniDLNA status %d",
                         stored->sambaOperationStatus ? 1 : 0, stored->miniDLNAOperationStatus ? 1 : 0));
    // Not offered: dropped, nothing sent.
    listCalls({});
    device.clearRequests();
    net->setMiniDLNAStatus(true);
    net->setConcurrentModeWithStatus(true);
    EXPECT_FALSE(net->api(Family::miniDLNAStatus));
    EXPECT_FALSE(net->api(Family::setConcurrentMode));
    pf::test::runUntilIdle();
    EXPECT_TRUE(device.requests().empty());
}

TEST_F(DeviceSettingsOperationsTest, TheViewCountPicksItsEndpointAndTypeAndEscapesTheURLForViews) {
    struct Case {
        pf::Value item;
        bool recentList;
        std::string endpoint, rawURL, type;
    };
    const std::string url = "/static/Data/Videos/a b&c=d#e+f%g\xC3\xA9.mp4";
    const std::vector<Case> cases = {
        {pf::Dictionary{{"url", url}, {"type", "VIDEO"}}, true, "addToRecentList.psp",
         "%2Fstatic%2FData%2FVideos%2Fa%20b%26c%3Dd%23e%2Bf%25g%C3%A9%2Emp4", "VIDEO"},
        {pf::Dictionary{{"url", url}, {"contentType", 7}}, true, "views.psp",
         "/static/Data/Videos/a%20b%26c%3Dd%23e%2Bf%25g%C3%A9.mp4", "MISC"},
        {pf::Dictionary{{"url", "/p/list.m3u"}, {"contentType", 14}}, true, "views.psp", "/p/list.m3u", "PL"},
        {pf::Dictionary{{"url", "/v.mp4"}, {"contentType", 1}}, false, "views.psp", "/v.mp4", "VIDEO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint + " " + c.type);
        listCalls(c.recentList ? std::vector<std::string>{"addToRecentList"} : std::vector<std::string>{});
        device.clearRequests();
        NotificationRecorder posted({kVLMarkAsRecentlyPlayedNotification});
        net->incViewCountOfItem(c.item);
        ASSERT_TRUE(until([&] { return !posted.posted.empty(); }));
        const auto seen = device.requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.front().endpoint, c.endpoint);
        ASSERT_TRUE(seen.front().param("url"));
        EXPECT_EQ(seen.front().param("url")->raw, c.rawURL);
        EXPECT_EQ(seen.front().param("url")->value, c.item["url"].stringValue());
        EXPECT_EQ(seen.front().param("type")->value, c.type);
    }
    // A failed count still lets the lists reload.
    device.closeConnection("views.psp");
    NotificationRecorder posted({kVLMarkAsRecentlyPlayedNotification});
    net->incViewCountOfItem(pf::Dictionary{{"url", "/x"}, {"contentType", 7}});
    ASSERT_TRUE(until([&] { return !posted.posted.empty(); }));
    // What is not counted: a text, a library asset, a local item, no URL, the service down.
    device.clearRequests();
    net->incViewCountOfItem(pf::Value("/static/Data/x"));
    net->incViewCountOfItem(pf::Dictionary{{"url", "/a"}, {"contentType", 1}, {"isLibraryAsset", true}});
    net->incViewCountOfItem(pf::Dictionary{{"url", "/a"}, {"contentType", 1}, {"isLocalContentItem", true}});
    net->incViewCountOfItem(pf::Dictionary{{"contentType", 1}});
    manager->setServiceOK(0);
    net->incViewCountOfItem(pf::Dictionary{{"url", "/a"}, {"contentType", 1}});
    pf::test::runUntilIdle();
    EXPECT_TRUE(device.requests().empty());
}

TEST_F(DeviceSettingsOperationsTest, CloudResultsBecomeTheFamilysNotification) {
    listCalls({"getCloudsStatus", "getCloudAuthUrl"});
    NotificationRecorder posted;
    net->getCloudStatus();
    ASSERT_EQ(cloudRequests->made.size(), 1u);
    EXPECT_EQ(cloudRequests->made[0]->method, "getCloudStatus");
    cloudRequests->made[0]->callback(pf::Dictionary{{"success", true}, {"services", 2}});
    ASSERT_EQ(posted.named("com.halvorn.pelloran.kVLGetDropboxStatusFinishedNotification").size(), 1u);
    EXPECT_EQ(posted.posted.back().userInfo["services"].integerValue(), 2);
    EXPECT_FALSE(net->cloudRequest(Family::cloudStatus));

    net->getCloudAuthUrlForCloudType(0);
    cloudRequests->made.back()->callback(std::nullopt);
    // The name ends with a space.
    const auto auth = posted.named("com.halvorn.pelloran.kVLGetDropboxAuthUrlFinishedNotification ");
    ASSERT_EQ(auth.size(), 1u);
    EXPECT_TRUE(auth.front().userInfo.empty());

    // The authorisation hand-over picks its notification by cloud type.
    const std::string base = "http://" + device.address() + "/";
    for (const auto& [type, name] :
         std::vector<std::pair<pf::Value, std::string>>{{1, kVLCloudServiceSetGoogleTokenFinishedNotification},
                                                        {2, kVLGetDropboxAuthorizedFinishedNotification},
                                                        {pf::Value(), kVLGetDropboxAuthorizedFinishedNotification}}) {
        net->getCloudAuthorizedWithURL(base + "cloudAuthorize.psp?code=7", 0);
        ASSERT_TRUE(net->cloudRequest(Family::cloudAuth));
        pf::Dictionary result{{"success", true}};
        if (type.hasValue()) result.set("cloudType", type);
        const std::size_t before = posted.named(name).size();
        cloudRequests->made.back()->callback(result);
        EXPECT_EQ(posted.named(name).size(), before + 1) << name;
    }

    // A running request is cancelled first, also with the device away; then nothing starts.
    net->getCloudStatus();
    const auto running = cloudRequests->made.back();
    manager->setServiceOK(0);
    const std::size_t made = cloudRequests->made.size();
    net->getCloudStatus();
    EXPECT_TRUE(running->cancelled);
    EXPECT_EQ(cloudRequests->made.size(), made);
    // A late answer of the cancelled request reaches nobody.
    const std::size_t statusPosts = posted.named(kVLGetCloudStatusFinishedNotification).size();
    running->callback(pf::Dictionary{});
    EXPECT_EQ(posted.named(kVLGetCloudStatusFinishedNotification).size(), statusPosts);
}

TEST_F(DeviceSettingsOperationsTest, TheCloudSignInIsFollowedOnlyOnTheDevice) {
    NotificationRecorder posted({kVLGetDropboxAuthorizedFinishedNotification});
    for (const std::string& url :
         {std::string("https://evil.example/cloudAuthorize.psp"), "http://" + device.address() + ".evil.example/x",
          std::string("javascript:alert(1)"), std::string("")}) {
        net->getCloudAuthorizedWithURL(url, 0);
        EXPECT_FALSE(net->cloudRequest(Family::cloudAuth)) << url;
    }
    EXPECT_TRUE(cloudRequests->made.empty());
    ASSERT_EQ(posted.posted.size(), 4u);
    EXPECT_FALSE(posted.posted.front().userInfo["success"].boolValue());
    EXPECT_TRUE(posted.posted.front().userInfo["error"].objectAs<pf::Error>());
    // Through a hosted agent: its pass-through URL.
    remote->agent = conntest::remoteDevice("NAS-1", "agent-7");
    net->getCloudAuthorizedWithURL("https://agents.example.test/vorrel/passthrough/agent-7/cloudAuthorize.psp", 0);
    EXPECT_TRUE(net->cloudRequest(Family::cloudAuth));
    net->getCloudAuthorizedWithURL("https://agents.example.test/vorrel/passthrough/agent-70/x", 0);
    EXPECT_FALSE(net->cloudRequest(Family::cloudAuth));
    // Judged as it is followed: dot segments resolved, and one that still climbs refused.
    const struct {
        const char* url;
        bool followed;
    } paths[] = {
        {"https://agents.example.test/vorrel/passthrough/agent-7/../agent-70/cloudAuthorize.psp", false},
        {"https://agents.example.test/vorrel/passthrough/agent-7/./../../x", false},
        {"https://agents.example.test/vorrel/passthrough/agent-7/%2e%2e/agent-70/x", false},
        {"https://agents.example.test/vorrel/passthrough/agent-7/sub/../cloudAuthorize.psp", true},
    };
    for (const auto& p : paths) {
        net->getCloudAuthorizedWithURL(p.url, 0);
        EXPECT_EQ(static_cast<bool>(net->cloudRequest(Family::cloudAuth)), p.followed) << p.url;
    }
    // What is followed is what was judged.
    EXPECT_EQ(cloudRequests->made.back()->arguments.at(0).stringValue(),
              "https://agents.example.test/vorrel/passthrough/agent-7/cloudAuthorize.psp");
}

TEST_F(DeviceSettingsOperationsTest, TheAdvancedStatusRowsFollowTheAnswers) {
    listCalls({"getNetworkInformation", "getConnectedClients", "getDataRates", "networkSecurityStatus"});
    VLAdvancedStatusScreenHelper::setPhoneAddressProvider([] { return std::optional<std::string>("10.0.0.5"); });
    device.familyControl("maintenance",
                         {{"clients", pf::Array{pf::Dictionary{
                                          {"name", "   "}, {"mac", "02:00:00:00:00:09"}, {"ip", "192.168.0.40"}}}}});
    auto screen = std::make_shared<DSAdvancedScreen>();
    auto helper = VLAdvancedStatusScreenHelper::create();
    helper->setDelegate(screen);
    // Before any answer every offered row shows; a row whose call is not offered never does.
    EXPECT_TRUE(helper->shouldPresentCurrentlyConnectedServerMAC());
    EXPECT_TRUE(helper->shouldPresentCurrentlyConnectedServerFirewallStatus());
    EXPECT_FALSE(helper->shouldPresentCurrentlyConnectedServerChannel());
    EXPECT_FALSE(helper->shouldPresentClientMAC());
    helper->populateAdvancedStatusItem();
    EXPECT_EQ(helper->advancedScreenStatusItem()->clientIP, "10.0.0.5");
    ASSERT_TRUE(until([&] {
        const auto& f = helper->screenFetchStatus();
        return f.currentlyConnectedServerMAC && f.connectedClients && f.dataRates && f.currentlyConnectedServerName &&
               helper->advancedScreenStatusItem()->currentlyConnectedServerFirewallStatus.has_value();
    }));
    const auto item = helper->advancedScreenStatusItem();
    EXPECT_TRUE(item->currentlyConnectedServerIP);
    ASSERT_EQ(item->connectedClients.size(), 1u);
    EXPECT_EQ(item->connectedClients[0]->name, "Unknown");
    EXPECT_EQ(item->connectedClients[0]->ipAddress, "192.168.0.40");
    EXPECT_FALSE(item->dataRates.empty());
    for (const auto& rate : item->dataRates) EXPECT_TRUE(rate->dataRate && rate->dataRate->ends_with("/s"));
    EXPECT_EQ(item->currentlyConnectedServerFirewallStatus, "ON");
    EXPECT_GT(screen->reloads, 0);
    EXPECT_TRUE(helper->shouldPresentConnectedClients());
    EXPECT_TRUE(helper->shouldPresentDataRates());

    // The data-rate polling runs every 2 s until it is stopped; then nothing is scheduled or sent.
    const std::size_t before = requestsOf("getDataRates.psp").size();
    clock->advance(VLAdvancedScreenAPI::kPollingInterval);
    ASSERT_TRUE(until([&] { return requestsOf("getDataRates.psp").size() > before; }));
    net->cancelDataRatesPooling();
    EXPECT_FALSE(net->api(Family::advancedScreen));
    pf::test::runUntilIdle();
    const std::size_t stopped = requestsOf("getDataRates.psp").size();
    clock->advance(10 * VLAdvancedScreenAPI::kPollingInterval);
    pf::test::runUntilIdle();
    device.familyControl("settings", {});  // a round trip, so anything sent has arrived
    EXPECT_EQ(requestsOf("getDataRates.psp").size(), stopped);
}

TEST_F(DeviceSettingsOperationsTest, AdvancedStatusAnswersAreReadAsTheRowsShowThem) {
    auto helper = VLAdvancedStatusScreenHelper::create();
    listCalls({"getChannel", "networkSecurityStatus", "getDataRates", "getNetworkInformation"});
    auto post = [](const char* name, const pf::Dictionary& info) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(name, nullptr, info);
    };
    post(kVLGetNetworkSecurityStatusFinishedNotification, {{"data", pf::Dictionary{{"security-enabled", 1}}}});
    EXPECT_EQ(helper->advancedScreenStatusItem()->currentlyConnectedServerFirewallStatus, "ON");
    post(kVLGetNetworkSecurityStatusFinishedNotification, {{"data", pf::Dictionary{{"security-enabled", 0}}}});
    EXPECT_EQ(helper->advancedScreenStatusItem()->currentlyConnectedServerFirewallStatus, "OFF");
    post(kVLGetNetworkSecurityStatusFinishedNotification, {{"data", pf::Dictionary{{"security-enabled", "partly"}}}});
    EXPECT_EQ(helper->advancedScreenStatusItem()->currentlyConnectedServerFirewallStatus, "partly");
    post(kVLAdvancedStatusScreenGetChannelNotification, {{"channel", 11}});
    EXPECT_EQ(helper->advancedScreenStatusItem()->currentlyConnectedServerChannel, "11");
    post(kVLAdvancedStatusScreenGetChannelNotification, {});
    EXPECT_FALSE(helper->advancedScreenStatusItem()->currentlyConnectedServerChannel);
    EXPECT_FALSE(helper->shouldPresentCurrentlyConnectedServerChannel());
    post(kVLAdvancedStatusScreenRequestGetDataRatesNotification,
         {{"items", pf::Array{pf::Dictionary{{"ip_address", "1.2.3.4"}, {"traffic", -5}}}}});
    ASSERT_EQ(helper->advancedScreenStatusItem()->dataRates.size(), 1u);
    EXPECT_EQ(helper->advancedScreenStatusItem()->dataRates[0]->dataRate, humanReadableStringWithBytesValue(0) + "/s");
    // Through a router, the device's external interface; on its own network the internal one.
    const pf::Dictionary interfaces{{"external_interface", pf::Dictionary{{"ip_address", "203.0.113.9"}}},
                                    {"internal_interface", pf::Dictionary{{"ip_address", "172.25.0.1"}}}};
    post(kVLAdvancedStatusScreenGetNetworkInfoNotification, interfaces);
    EXPECT_EQ(helper->advancedScreenStatusItem()->currentlyConnectedServerIP, "203.0.113.9");
    manager->setPelloranIPAddress("172.25.0.1");
    post(kVLAdvancedStatusScreenGetNetworkInfoNotification, interfaces);
    EXPECT_EQ(helper->advancedScreenStatusItem()->currentlyConnectedServerIP, "172.25.0.1");
    net->cancelWakeUpPing();
    // A Wi-Fi status outside the table leaves the security out, and its row with it.
    EXPECT_EQ(VLAdvancedStatusScreenHelper::transformWifiStatusIntoString(2), "WPA");
    EXPECT_FALSE(VLAdvancedStatusScreenHelper::transformWifiStatusIntoString(3));
    VLAdvancedStatusScreenHelper::setPhoneAddressProvider([] { return std::optional<std::string>(); });
    EXPECT_EQ(helper->iOSDeviceIpAddress(), "error");
}

TEST_F(DeviceSettingsOperationsTest, RebuildsAreNotCancelledByTheNextAndUnsupportedLogsOpenThePlainMail) {
    NotificationRecorder posted({kVLGetDatabaseRebuidHistoryFinishedNotification});
    net->startDatabaseRebuild();
    net->startDatabaseRebuild();
    ASSERT_TRUE(until([&] { return requestsOf("rebuildDatabase.psp").size() == 2; }));
    // A failed rebuild request ends with a wake-up ping.
    device.closeConnection("getDatabaseRebuildHistory.psp", -1);
    net->getDatabaseRebuildHistory();
    ASSERT_TRUE(until([&] { return net->wakeUpPingUtility() != nullptr; }));
    EXPECT_FALSE(net->api(Family::databaseRebuild));
    net->cancelWakeUpPing();
    device.reset();

    auto mail = std::make_shared<DSMailRecorder>();
    VLAdministrationAppServicesProvider::setCurrent(mail);
    listCalls({});
    net->getLogs();
    EXPECT_EQ(mail->mails, std::vector<bool>{false});
    EXPECT_FALSE(net->api(Family::getFirmwareLog));
}

TEST_F(DeviceSettingsOperationsTest, ACancelledRebuildFailsWithoutWakingAndTheNextCallStartsAfresh) {
    NotificationRecorder posted({kVLGetDatabaseRebuidHistoryFinishedNotification});
    device.holdUnanswered("getDatabaseRebuildHistory.psp");
    net->getDatabaseRebuildHistory();
    ASSERT_EQ(device.waitForRequests(1).size(), 1u);
    const auto running = net->api(Family::databaseRebuild);
    ASSERT_TRUE(running);
    // Cancelled in its slot, the manager still its delegate: the held request, let go, ends without a word.
    running->cancel();
    device.reset();
    pf::test::runUntilIdle();
    device.familyControl("maintenance", {});
    pf::test::runUntilIdle();
    EXPECT_TRUE(posted.posted.empty());
    EXPECT_TRUE(device.requests().empty());  // no retry either
    EXPECT_FALSE(net->wakeUpPingUtility());
    // Its failure, reported all the same, drops it and wakes nothing.
    net->databaseRebuildRequestFailedWithError(RQEHTTPRequest::requestTimedOutError());
    EXPECT_FALSE(net->api(Family::databaseRebuild));
    EXPECT_FALSE(net->wakeUpPingUtility());

    // The next call is a new request, and its answer is heard.
    net->getDatabaseRebuildHistory();
    ASSERT_TRUE(until([&] { return !posted.posted.empty(); }));
    EXPECT_TRUE(posted.posted.front().userInfo.contains("history"));
    EXPECT_NE(net->api(Family::databaseRebuild), running);
    // With the device away a call drops the kept object and sends nothing.
    device.clearRequests();
    manager->setServiceOK(0);
    net->startDatabaseRebuild();
    EXPECT_FALSE(net->api(Family::databaseRebuild));
    pf::test::runUntilIdle();
    EXPECT_TRUE(device.requests().empty());
    EXPECT_FALSE(net->wakeUpPingUtility());
}

TEST_F(DeviceSettingsOperationsTest, FirmwareLogCallsShareOneKeptObjectUntilACallCannotBeMade) {
    listCalls({"getDebugStatus", "setDebugStatus", "getLogs"});
    auto mail = std::make_shared<DSMailRecorder>();
    VLAdministrationAppServicesProvider::setCurrent(mail);
    // One fetch by id before the archive is built, and an archive too large to attach.
    device.familyControl("maintenance", {{"debugType", 3}, {"archivePolls", 1}, {"fileSize", "2000000"}});
    NotificationRecorder posted(
        {kVLFWLoggingGetDebugStatusFinishedNotification, kVLFWLoggingSetDebugStatusFinishedNotification});
    net->getDebugStatus();
    auto kept = std::dynamic_pointer_cast<VLFirmwareLoggingAPI>(net->api(Family::getFirmwareLog));
    ASSERT_TRUE(kept);
    ASSERT_TRUE(until([&] { return !posted.named(kVLFWLoggingGetDebugStatusFinishedNotification).empty(); }));
    EXPECT_EQ(kept->verbosityType(), 3);
    net->setDebugStatus(0);
    EXPECT_EQ(net->api(Family::getFirmwareLog), kept);
    ASSERT_TRUE(until([&] { return !posted.named(kVLFWLoggingSetDebugStatusFinishedNotification).empty(); }));
    EXPECT_EQ(requestsOf("setDebugStatus.psp").front().param("debugType")->value, "0");

    // The archive: asked for, then fetched by its id every 3 s until the device names it.
    auto logRequests = [&] { return requestsOf("getLogs.psp"); };
    net->getLogs();
    EXPECT_EQ(net->api(Family::getFirmwareLog), kept);
    ASSERT_TRUE(until([&] { return kept->logArchiveID().has_value() && !kept->isLogsRequestRunning(); }));
    const std::string archive = *kept->logArchiveID();
    clock->advance(VLFirmwareLoggingAPI::kArchivePollInterval);
    ASSERT_TRUE(until([&] { return logRequests().size() == 2 && !kept->isLogsRequestRunning(); }));
    EXPECT_EQ(logRequests()[1].param("arch_id")->value, archive);
    EXPECT_TRUE(mail->mails.empty());
    clock->advance(VLFirmwareLoggingAPI::kArchivePollInterval);
    ASSERT_TRUE(until([&] { return !mail->mails.empty(); }));
    EXPECT_EQ(mail->mails, std::vector<bool>{false});
    EXPECT_EQ(logRequests().size(), 3u);
    // A fetch asked for by id goes to the kept object too.
    net->getLogsForArchiveID(archive);
    EXPECT_EQ(net->api(Family::getFirmwareLog), kept);
    ASSERT_TRUE(until([&] { return logRequests().size() == 4 && mail->mails.size() == 2; }));

    // With the device away a call drops the kept object, and the archive fetch it had planned with it.
    net->getLogs();
    ASSERT_TRUE(until([&] { return logRequests().size() == 5 && !kept->isLogsRequestRunning(); }));
    const std::weak_ptr<VLBaseWebServiceAPI> dropped = kept;
    kept.reset();
    manager->setServiceOK(0);
    net->setDebugStatus(1);
    EXPECT_FALSE(net->api(Family::getFirmwareLog));
    EXPECT_TRUE(dropped.expired());
    manager->setServiceOK(1);
    clock->advance(3 * VLFirmwareLoggingAPI::kArchivePollInterval);
    pf::test::runUntilIdle();
    device.familyControl("maintenance", {});
    pf::test::runUntilIdle();
    EXPECT_EQ(logRequests().size(), 5u);
    EXPECT_EQ(requestsOf("setDebugStatus.psp").size(), 1u);
    EXPECT_EQ(mail->mails.size(), 2u);
    // The next call makes a new object.
    net->getDebugStatus();
    const auto fresh = net->api(Family::getFirmwareLog);
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(until([&] { return posted.named(kVLFWLoggingGetDebugStatusFinishedNotification).size() == 2; }));
    net->cancelWakeUpPing();
}

TEST(StatusRecordsTest, FolderRecordsAndServiceStates) {
    const auto plain = VLCloudServiceFolderItem::initWithDictionary({{"name", "Photos"}, {"url", pf::Value::null()}});
    EXPECT_EQ(plain->cloudFolderName, "Photos");
    EXPECT_FALSE(plain->cloudFolderURL());
    EXPECT_FALSE(plain->hasSubfolders);
    EXPECT_FALSE(plain->sync);
    EXPECT_FALSE(plain->selected);
    const auto google = VLCloudServiceFolderItem::folderForCloudType(
        1, {{"name", "Docs"}, {"url", "/g/docs"}, {"hasSubfolders", 1}, {"sync", true}});
    EXPECT_TRUE(std::dynamic_pointer_cast<VLGoogleDriveFolderItem>(google));
    EXPECT_EQ(google->description(),
              "Google Drive folder name: Docs Google Drive folder url: /g/docs has subfolders 1 sync: 1 selected: 0");
    EXPECT_TRUE(std::dynamic_pointer_cast<VLDropboxFolderItem>(VLCloudServiceFolderItem::folderForCloudType(2, {})));
    EXPECT_EQ(getCloudFolderUrls(pf::Array{pf::Value(google), pf::Value(plain)}), std::vector<std::string>{"/g/docs"});
    EXPECT_EQ(descriptionOfEcoModeOperationStatusItem({true, std::nullopt, false}),
              "Eco Mode Operation Status: status 1  ongoingOperation (null)  transition 0");
}

TEST_F(DeviceSettingsOperationsTest, TheEnergyStateOnTheDrivesOwnNetwork) {
    pf::UserDefaults::standardUserDefaults()->setBool(true, kVLExtendPelloranBatteryLifeKey);
    manager->setIsAPMode(true);
    EXPECT_EQ(calculateEnergyConservationState({true, false, false}), (std::array<bool, 3>{true, true, false}));
    manager->setIsAPMode(false);
    EXPECT_EQ(calculateEnergyConservationState({false, false, false}), (std::array<bool, 3>{false, false, true}));
}

}  // namespace
