// The connection manager's own device calls against the simulated device on
// loopback: the settings results, the SSID read, secrets on the wire and in
// logs, the device clock, category counts, disk statistics,
// download-and-play and the internet check.

#include <gtest/gtest.h>

#include <optional>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/core/ItemTestSupport.h"
#include "app/core/VLFolderItem.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "support/DeviceStatusTestSupport.h"

namespace {

using wstest::NotificationRecorder;

// Fixture for calls made through the connection manager. A test scripts the simulated device,
// makes the call, then pumps the run loop with `until` on a notification, a request slot or a
// stored value, because the answers arrive asynchronously. Afterwards it checks what the device
// received as well as what the manager stored. The data manager and the user defaults are shared
// objects, so tests set the values they depend on themselves.
class DeviceCallsTest : public dstest::DeviceStatusTest {
protected:
    // The base set-up runs first, so the host stored here is the one in force when a test starts.
    // Category counts end with an internet check, so even tests that are not about the internet
    // need a harmless host.
    void SetUp() override {
        dstest::DeviceStatusTest::SetUp();
        // Nothing answers here: the internet check never leaves the machine.
        pf::UserDefaults::standardUserDefaults()->setObject("127.0.0.1:9",
                                                            VLPelloranConnectionManager::kSupportSiteHostKey);
    }
    /// The data manager's only partition, named `name`.
    VLFolderItemPtr onlyPartition(const std::string& name) {
        // The data manager is a shared instance, so partitions left by an earlier test are dropped
        // first. The item stack is built on first use and kept for the fixture's life, as the
        // partition is created on it. Tests using this remove the partitions again at their end.
        const auto dm = VLDataManager::sharedInstance();
        dm->removeAllPartitions();
        if (!stack) stack.emplace();
        auto partition = VLFolderItem::folderItem(stack->main);
        partition->setFolderName(name);
        dm->addPartitionsFromArray({partition});
        return partition;
    }
    // Bytes in one gibibyte, 1024 cubed. The device reports bytes and the items hold gibibytes, so
    // 30 * gib on the wire must read back as 30.
    static constexpr double gib = 1073741824.0;
    // Optional, so that tests without a partition do not build an item stack.
    std::optional<itemtest::ItemStack> stack;
    /// The one action notification posted once `count` have come.
    std::vector<wstest::Posted> actions(const NotificationRecorder& posted, std::size_t count) {
        // An EXPECT, since the fatal assertions cannot be used in a function that returns a value.
        // After a time-out the list may therefore be short, and callers assert its size before
        // they index it. The wait accepts more than `count`, so that same size check also catches
        // a duplicate notification.
        EXPECT_TRUE(until([&] { return posted.named(kVLNetManagerActionFinishedNotification).size() >= count; }));
        return posted.named(kVLNetManagerActionFinishedNotification);
    }
};

TEST_F(DeviceCallsTest, SettingsResultsCarryStatSuccessTheTagAndTheDevicesCode) {
    listCalls({"restoreFactory"});
    // One settings call and its expected result. An empty `code` means that the error code key
    // must be absent from the notification, not that it is zero.
    struct Case {
        std::function<void()> call;
        long tag;
        bool success;
        std::optional<long> code;
        std::string endpoint;
    };
    // The calls share one device, so the order matters: the factory reset comes last, and the
    // refused password leaves the security call after it to fail on its own wrong password. Tag 5
    // is missing here because it belongs to the SSID read, which has its own test.
    const std::vector<Case> cases = {
        {[&] { manager->shutdownPelloran(); }, 1, true, std::nullopt, "shutdown.psp"},
        {[&] { manager->restartPelloran(); }, 2, true, std::nullopt, "reboot.psp"},
        {[&] { manager->setNewSSID("Attic Drive"); }, 3, true, std::nullopt, "changeSSID.psp"},
        {[&] { manager->setNewPassword("short"); }, 4, false, 21, "changepwd.psp"},
        {[&] { manager->disableWPASecurityUsingPassword("not it"); }, 6, false, 71, "disablePelloranEncryption.psp"},
        {[&] { manager->restoreFactorySettings(); }, 7, true, std::nullopt, "restoreFactory.psp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        // A new recorder for each case, so the count of 1 below refers to this call and not to
        // results of earlier ones.
        NotificationRecorder posted({kVLNetManagerActionFinishedNotification});
        c.call();
        const auto got = actions(posted, 1);
        ASSERT_EQ(got.size(), 1u);
        const pf::Dictionary& info = got.front().userInfo;
        EXPECT_EQ(info["action"].integerValue(), c.tag);
        EXPECT_EQ(info[kVLRequestSuccessKey].boolValue(), c.success);
        EXPECT_EQ(info["stat"].stringValue(), c.success ? "ok" : "FAIL");
        // Presence is compared before the value, so a success that carried an error code of 0
        // would fail here.
        EXPECT_EQ(info.contains(kVLRequestErrCodeKey), c.code.has_value());
        if (c.code) {
            EXPECT_EQ(info[kVLRequestErrCodeKey].integerValue(), *c.code);
        }
        EXPECT_FALSE(got.front().object);
        EXPECT_EQ(requestsOf(c.endpoint).size(), 1u);
    }
    EXPECT_EQ(requestsOf("changeSSID.psp").front().param("ssid")->value, "Attic Drive");
    // The whole parameter list is compared, which shows that a plain command carries nothing
    // besides the format.
    EXPECT_EQ(requestsOf("reboot.psp").front().rawParams(), std::vector<std::string>{"format=json"});

    // A device that does not answer: a failed result, the same keys but "stat".
    device.closeConnection("reboot.psp", -1);
    NotificationRecorder posted({kVLNetManagerActionFinishedNotification});
    manager->restartPelloran();
    // The requests and the script are dropped before the assertion that can leave the test, so the
    // dropped connection does not outlast this check.
    const auto got = actions(posted, 1);
    device.reset();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got.front().userInfo[kVLRequestSuccessKey].boolValue());
    EXPECT_EQ(got.front().userInfo["action"].integerValue(), 2);
}

TEST_F(DeviceCallsTest, StatVariantsDecideASettingsResultWhileDiskFiguresApplyWhateverItSays) {
    // `stat` is what the notification must carry, spelled as the device sent it; empty means the
    // key must be missing.
    struct Case {
        const char* what;
        std::function<void()> script;
        bool success;
        std::optional<std::string> stat;
    };
    // The word is matched whole and without regard to case: "OK" succeeds, while "okay" fails
    // although it begins with the same letters. A reply with no readable "stat" counts as a
    // failure too.
    const std::vector<Case> cases = {
        {"upper case", [&] { device.replyWithStat("reboot.psp", "OK"); }, true, "OK"},
        {"another word", [&] { device.replyWithStat("reboot.psp", "okay"); }, false, "okay"},
        {"no stat", [&] { device.replyWithStat("reboot.psp", std::nullopt); }, false, std::nullopt},
        {"not JSON", [&] { device.answerNonJSON("reboot.psp"); }, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.script();
        NotificationRecorder posted({kVLNetManagerActionFinishedNotification});
        manager->restartPelloran();
        const auto got = actions(posted, 1);
        ASSERT_EQ(got.size(), 1u);
        const pf::Dictionary& info = got.front().userInfo;
        EXPECT_EQ(info[kVLRequestSuccessKey].boolValue(), c.success);
        EXPECT_EQ(info["action"].integerValue(), 2);
        EXPECT_EQ(info.contains("stat"), c.stat.has_value());
        if (c.stat) {
            EXPECT_EQ(info["stat"].stringValue(), *c.stat);
        }
    }
    listCalls({"getHDDStat"});
    // The figures are applied to a partition the data manager already holds, matched by name, so
    // "Videos" has to exist before the read.
    const VLFolderItemPtr videos = onlyPartition("Videos");
    device.familyControl(
        "settings",
        {{"disks", pf::Array{pf::Dictionary{
                       {"partition", "Videos"}, {"free", 70 * gib}, {"total", 100 * gib}, {"used", 30 * gib}}}}});
    // Only the "stat" is changed to a failure; the disk list in the reply stays valid. A settings
    // call would report failure here, but the disk read must still store 30.
    device.replyWithStat("getHDDStat.psp", "FAIL");
    NotificationRecorder posted({kVLGetHDDStatisticsFinishedNotification});
    manager->getHDDStatistics();
    // The notification is the signal that the figures are in place, so the space is read only
    // after it.
    ASSERT_TRUE(until([&] { return !posted.posted.empty(); }));
    EXPECT_NEAR(videos->usedSpace(), 30, 1e-9);
    VLDataManager::sharedInstance()->removeAllPartitions();
}

TEST_F(DeviceCallsTest, APasswordTravelsEncodedAndNoLogLineNamesIt) {
    // The characters &, = and + have a meaning of their own in a form body. Sent raw, & would end
    // the value after "p" and + would be read as a space, so this password shows whether encoding
    // takes place.
    const std::string secret = "p&ss=w0rd+x";
    // Capturing starts before the first call, so the lines written while the request is built are
    // checked as well.
    dstest::CapturedLog log;
    NotificationRecorder posted({kVLNetManagerActionFinishedNotification});
    manager->setNewPassword(secret);
    ASSERT_EQ(actions(posted, 1).size(), 1u);
    manager->disableWPASecurityUsingPassword(secret);
    const auto got = actions(posted, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].userInfo[kVLRequestSuccessKey].boolValue());
    // The device took the new password: switching security off with it works.
    EXPECT_TRUE(got[1].userInfo[kVLRequestSuccessKey].boolValue());
    const auto change = requestsOf("changepwd.psp");
    ASSERT_EQ(change.size(), 1u);
    // Both forms are compared: `raw` shows the encoding on the wire (& as %26, = as %3D, + as
    // %2B), and `value` shows that it decodes to exactly the original.
    EXPECT_EQ(change.front().param("password")->raw, "p%26ss%3Dw0rd%2Bx");
    EXPECT_EQ(change.front().param("password")->value, secret);
    EXPECT_EQ(requestsOf("disablePelloranEncryption.psp").front().param("oldPassword")->value, secret);
    // Proves that the capture saw these two requests. Without it, the search below would also pass
    // on an empty log.
    EXPECT_TRUE(log.contains("changepwd.psp"));
    EXPECT_TRUE(log.contains("disablePelloranEncryption.psp"));
    for (const std::string& line : log.lines()) {
        // "w0rd" has no character that encoding changes, so it is found in the plain and the
        // encoded form alike. The second fragment catches a line holding only the encoded start.
        EXPECT_EQ(line.find("w0rd"), std::string::npos) << line;
        EXPECT_EQ(line.find("p%26ss"), std::string::npos) << line;
    }
    // The user info is turned into text as a whole, so the password would be found under any key.
    for (const auto& p : posted.posted) EXPECT_EQ(pf::Value(p.userInfo).description().find("w0rd"), std::string::npos);
}

TEST_F(DeviceCallsTest, ARefusedOrDroppedPasswordChangeNamesThePasswordNowhere) {
    const std::string secret = "s&c=7";  // too short: the device refuses it
    dstest::CapturedLog log;
    // No names are given here, unlike in the other tests, so the search below is not limited to
    // the action notification.
    NotificationRecorder posted;
    manager->setNewPassword(secret);
    ASSERT_EQ(actions(posted, 1).size(), 1u);
    EXPECT_EQ(
        posted.named(kVLNetManagerActionFinishedNotification).front().userInfo[kVLRequestErrCodeKey].integerValue(),
        21);
    // The second call takes the other failing path: the connection drops, so there is no reply and
    // the error comes from the transport, whose messages could quote the request.
    device.closeConnection("disablePelloranEncryption.psp", -1);
    manager->disableWPASecurityUsingPassword(secret);
    const auto got = actions(posted, 2);
    // Both counts are taken before the reset, which also empties the device's record of requests.
    // The dropped call is checked with "at least one", as a lost connection may be tried again.
    EXPECT_EQ(requestsOf("changepwd.psp").size(), 1u);
    EXPECT_GE(requestsOf("disablePelloranEncryption.psp").size(), 1u);
    device.reset();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[1].userInfo[kVLRequestSuccessKey].boolValue());
    // Looks for the plain and the percent-encoded start of the password. Both fragments include
    // the ampersand, so ordinary text is unlikely to match by chance.
    auto names = [&](const std::string& text) {
        return text.find("s&c") != std::string::npos || text.find("s%26c") != std::string::npos;
    };
    for (const std::string& line : log.lines()) EXPECT_FALSE(names(line)) << line;
    for (const auto& p : posted.posted) EXPECT_FALSE(names(pf::Value(p.userInfo).description()));
    // Analytics hits leave the app as well, so the three named parts and the value of each further
    // field are searched.
    for (const auto& hit : statusApp->tracker->sentHits()) {
        EXPECT_FALSE(names(hit.category + hit.action + hit.label));
        for (const auto& [field, value] : hit.fields) EXPECT_FALSE(names(value)) << field;
    }
    for (const std::string& event : application->events) EXPECT_FALSE(names(event)) << event;
}

TEST_F(DeviceCallsTest, TheSSIDReadStoresTheNameAndARefusalKeepsIt) {
    listCalls({"getSSID"});
    {
        // The recorders live in separate blocks, so each part counts only the notifications of its
        // own read.
        NotificationRecorder posted({kVLNetManagerActionFinishedNotification});
        manager->getSSID();
        manager->getSSID();  // the slot is taken: nothing more is sent
        const auto got = actions(posted, 1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got.front().userInfo["ssid"].stringValue(), "SimDrive");
        EXPECT_EQ(got.front().userInfo["action"].integerValue(), 5);
        EXPECT_EQ(manager->pelloranSSID(), "SimDrive");
        // The slot is already free when the notification has been received, so a listener could
        // start the next read.
        EXPECT_FALSE(manager->getSSIDRequest());
        EXPECT_EQ(requestsOf("getSSID.psp").size(), 1u);
    }
    {
        // A refusal is still an answer: it posts a failed result whose name reads as empty. That
        // empty name must not replace the stored one, in the manager or in the user defaults.
        device.refuse("getSSID.psp", 30);
        NotificationRecorder posted({kVLNetManagerActionFinishedNotification});
        manager->getSSID();
        const auto got = actions(posted, 1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_FALSE(got.front().userInfo[kVLRequestSuccessKey].boolValue());
        EXPECT_EQ(got.front().userInfo["ssid"].stringValue(), "");
        EXPECT_EQ(manager->pelloranSSID(), "SimDrive");
        EXPECT_EQ(pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsSSID), "SimDrive");
    }
    {
        // A read the device never answers posts nothing.
        device.closeConnection("getSSID.psp", -1);
        NotificationRecorder posted({kVLNetManagerActionFinishedNotification});
        manager->getSSID();
        // With no notification to wait for, the end of the read shows only in the emptied slot.
        // Running until idle afterwards gives a late notification the chance to appear before the
        // list is checked.
        ASSERT_TRUE(until([&] { return !manager->getSSIDRequest(); }));
        device.reset();
        pf::test::runUntilIdle();
        EXPECT_TRUE(posted.posted.empty());
        EXPECT_EQ(manager->pelloranSSID(), "SimDrive");
    }
}

TEST_F(DeviceCallsTest, TheSSIDWithoutTheCallIsTheNameTheDeviceIsReachedBy) {
    // The device does not list getSSID in this test, so the name comes from the remote agent's
    // summary. It is "Cellar NAS" and not the "NAS-9" that the agent was made with.
    remote->agent = conntest::remoteDevice("NAS-9");
    remote->agent->summary.name = "Cellar NAS";
    NotificationRecorder posted;
    manager->getSSID();
    // Checked without waiting: the name must be set before the call returns, with no request and
    // no notification.
    EXPECT_EQ(manager->pelloranSSID(), "Cellar NAS");
    EXPECT_TRUE(posted.named(kVLNetManagerActionFinishedNotification).empty());
    EXPECT_TRUE(requestsOf("getSSID.psp").empty());
}

TEST_F(DeviceCallsTest, TheDeviceClockIsSentUnpaddedInTheLocalTimeZone) {
    listCalls({"setTime", "getTime"});
    // The default zone applies to the whole process. It is fixed before the first call, so the
    // result does not depend on the machine, and handed back at the end of the test.
    pf::TimeZone::setDefaultTimeZone(pf::TimeZone::gmt());
    // The date counts seconds from the start of 2001 in GMT: 8468 whole days are 731635200
    // seconds, and the remaining 32707 are 9 hours, 5 minutes and 7 seconds.
    pf::test::ManualClockScope at(pf::Date(731667907.0));  // 2024-03-09 09:05:07 GMT
    manager->setDeviceTime();
    manager->setDeviceTime();  // one request at a time
    // Asking for the settings with nothing to change just returns the device's state. Once it
    // holds a time, the device has carried out the write.
    ASSERT_TRUE(until([&] { return device.familyControl("settings", {})["state"]["time"].isString(); }));
    const auto sent = requestsOf("setTime.psp");
    ASSERT_EQ(sent.size(), 1u);
    // Without leading zeros, 09:05:07 becomes 9:5:7 and the date 2024-3-9. The order of the two
    // parameters is compared as well.
    EXPECT_EQ(sent.front().rawParams(), (std::vector<std::string>{"time=9:5:7", "date=2024-3-9"}));
    // One hour east, the device is told its local time.
    pf::TimeZone::setDefaultTimeZone(pf::TimeZone::timeZoneForSecondsFromGMT(3600));
    // Asked again until the first answer has freed the slot.
    ASSERT_TRUE(until([&] {
        // The predicate makes the call itself. The device may have stored the time before the
        // manager has handled the answer, and until then a call is dropped. More than two requests
        // could result, hence the >= and the look at the last one.
        manager->setDeviceTime();
        return requestsOf("setTime.psp").size() >= 2;
    }));
    EXPECT_EQ(requestsOf("setTime.psp").back().param("time")->value, "10:5:7");
    pf::TimeZone::setDefaultTimeZone(std::nullopt);
}

TEST_F(DeviceCallsTest, CategoryCountsAreStoredAndAFailureMarksFiveTotalsUnknown) {
    const auto dm = VLDataManager::sharedInstance();
    // A known value, so that a total left alone (5) can be told apart from one marked unknown (-1)
    // or reset by a reply (0).
    dm->setTotalNumberOfMoments(5);
    // Not supported: failed at once, nothing sent; moments untouched.
    manager->getCategoryCount();
    EXPECT_EQ(dm->totalNumberOfVideos(), -1);
    EXPECT_EQ(dm->totalNumberOfDocuments(), -1);
    EXPECT_EQ(dm->totalNumberOfMusic(), -1);
    EXPECT_EQ(dm->totalNumberOfPhotos(), -1);
    EXPECT_EQ(dm->totalNumberOfRecentlyViewed(), -1);
    EXPECT_EQ(dm->totalNumberOfMoments(), 5);

    listCalls({"getCategoryCount"});
    // The moments count is left out on purpose. A successful reply without it sets the total to 0,
    // whereas the failure above left it at 5.
    device.familyControl(
        "settings",
        {{"counts", pf::Dictionary{{"video", 7}, {"music", 8}, {"photo", 6}, {"document", 5}, {"recent", 2}}}});
    manager->getCategoryCount();
    ASSERT_TRUE(until([&] { return dm->totalNumberOfVideos() == 7; }));
    EXPECT_EQ(dm->totalNumberOfMusic(), 8);
    EXPECT_EQ(dm->totalNumberOfRecentlyViewed(), 2);
    EXPECT_EQ(dm->totalNumberOfMoments(), 0);  // missing reads 0
    const auto sent = requestsOf("getCategoryCount.psp");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().rawParams(), std::vector<std::string>{"count=21"});

    // A running request takes the slot.
    device.holdUnanswered("getCategoryCount.psp");
    manager->getCategoryCount();
    // Two requests in all: the answered one and the one now held. Waiting for the second makes
    // sure the slot is taken before the next call, which must then send nothing.
    ASSERT_EQ(device.waitForRequests(2).size(), 2u);
    manager->getCategoryCount();
    pf::test::runUntilIdle();
    EXPECT_EQ(requestsOf("getCategoryCount.psp").size(), 2u);
}

TEST_F(DeviceCallsTest, ACountReplyWithoutADictionaryStillRunsTheLaterStepsAndAnalyticsGoOncePerDay) {
    listCalls({"getCategoryCount"});
    const auto dm = VLDataManager::sharedInstance();
    // A value the reply must leave alone. Data of the wrong type is neither stored nor treated as
    // a failure, which would have written -1.
    dm->setTotalNumberOfVideos(3);
    device.replaceData("getCategoryCount.psp", pf::Value("not a dictionary"));
    NotificationRecorder posted({kVLCheckInternetAvailabilityNotification});
    manager->getCategoryCount();
    // The internet check follows (the support site stand-in refuses here).
    ASSERT_TRUE(until([&] { return !posted.posted.empty(); }));
    EXPECT_EQ(dm->totalNumberOfVideos(), 3);
    std::size_t daily = 0;
    for (const auto& hit : statusApp->tracker->sentHits()) daily += hit.category == "DailyGeneralInfo" ? 1 : 0;
    EXPECT_EQ(daily, 6u);
    EXPECT_EQ(statusApp->tracker->sentHits().back().label, "ItemsCategoryCount");

    // Counts over all hits since the start of the test, so a new day shows as 6 more and not as 6.
    auto countDaily = [&] {
        std::size_t n = 0;
        for (const auto& hit : statusApp->tracker->sentHits()) n += hit.category == "DailyGeneralInfo" ? 1 : 0;
        return n;
    };
    manager->getCategoryCount();
    // The second round must really have been sent and finished; otherwise an unchanged count of
    // hits would prove nothing.
    ASSERT_TRUE(until([&] { return requestsOf("getCategoryCount.psp").size() == 2; }));
    ASSERT_TRUE(until([&] { return posted.posted.size() >= 2; }));
    EXPECT_EQ(countDaily(), 6u);  // the same day: nothing more
    // A full day of 86400 seconds brings the next date, so the six daily hits go out once more: 6
    // + 6 = 12.
    clock->advance(86400);
    manager->getCategoryCount();
    ASSERT_TRUE(until([&] { return posted.posted.size() >= 3; }));
    EXPECT_EQ(countDaily(), 12u);
}

TEST_F(DeviceCallsTest, DiskStatisticsAreInGibibytesAndTheLowDiskNoticeFollowsTheTenPercentLine) {
    listCalls({"getHDDStat"});
    const auto dm = VLDataManager::sharedInstance();
    const VLFolderItemPtr videos = onlyPartition("Videos");
    struct Case {
        double used;  // of 100 GiB
        const char* notice;
    };
    // Exactly 90 of 100 already counts as low and 89.9 does not, so the limit itself belongs to
    // the low side. The order low, not low, low makes the expected notice change with each read.
    for (const Case& c : {Case{90, "addLowDisk"}, Case{89.9, "removeLowDisk"}, Case{95, "addLowDisk"}}) {
        SCOPED_TRACE(c.used);
        notices->clear();
        // `percent_used` stays 90 in all three cases. At 89.9 used the notice is still removed, so
        // it is decided by used and total, not by the reported percentage. The entry for
        // "Elsewhere" has no partition here and must do no harm.
        device.familyControl("settings",
                             {{"disks", pf::Array{pf::Dictionary{{"partition", "Videos"},
                                                                 {"free", (100 - c.used) * gib},
                                                                 {"total", 100 * gib},
                                                                 {"used", c.used * gib},
                                                                 {"percent_used", 90}},
                                                  pf::Dictionary{{"partition", "Elsewhere"}, {"total", 1}}}}});
        NotificationRecorder posted({kVLGetHDDStatisticsFinishedNotification});
        manager->getHDDStatistics();
        ASSERT_TRUE(until([&] { return !posted.posted.empty(); }));
        EXPECT_NEAR(videos->totalSpace(), 100, 1e-9);
        EXPECT_NEAR(videos->usedSpace(), c.used, 1e-9);
        EXPECT_NEAR(videos->freeSpace(), 100 - c.used, 1e-9);
        EXPECT_EQ(videos->percentUsed(), 90);
        // Comparing the whole list also shows that one read gives exactly one notice.
        EXPECT_EQ(notices->calls, std::vector<std::string>{c.notice});
        EXPECT_FALSE(manager->getHDDStatisticsRequest());
    }
    // A total of 0 leaves the share undefined: never low.
    notices->clear();
    device.familyControl("settings",
                         {{"disks", pf::Array{pf::Dictionary{{"partition", "Videos"}, {"total", 0}, {"used", 5}}}}});
    NotificationRecorder posted({kVLGetHDDStatisticsFinishedNotification});
    manager->getHDDStatistics();
    ASSERT_TRUE(until([&] { return !posted.posted.empty(); }));
    EXPECT_EQ(notices->calls, std::vector<std::string>{"removeLowDisk"});
    // A failed read keeps the figures.
    notices->clear();
    device.closeConnection("getHDDStat.psp", -1);
    // The earlier recorder already holds a notification and would end the wait at once, so the
    // failed read gets its own. The notification comes after a failure too, but without any
    // notice.
    NotificationRecorder failed({kVLGetHDDStatisticsFinishedNotification});
    manager->getHDDStatistics();
    ASSERT_TRUE(until([&] { return !failed.posted.empty(); }));
    EXPECT_TRUE(notices->calls.empty());
    // The 5 bytes from the previous read. Dividing by a power of two is exact in a double, so
    // equality works; the result, about 4.7e-9, is too small for the 1e-9 tolerance used above to
    // say much.
    EXPECT_EQ(videos->usedSpace(), 5 / gib);
    dm->removeAllPartitions();
}

TEST_F(DeviceCallsTest, DownloadAndPlayTriesFourTimesPerCall) {
    // The call needs a playing video; the end of the test shows that without one nothing is sent.
    application->videoPlaying = true;
    manager->setIsAPMode(true);
    // The refusal lasts until the reset, so it covers the attempts of both calls below.
    device.refuse("enableDownloadAndPlay.psp", std::nullopt, std::nullopt, -1);
    manager->enableDownloadAndPlay();
    ASSERT_TRUE(until([&] { return requestsOf("enableDownloadAndPlay.psp").size() >= 4; }));
    // Give a fifth attempt the chance to come: none does.
    device.familyControl("settings", {});
    pf::test::runUntilIdle();
    EXPECT_EQ(requestsOf("enableDownloadAndPlay.psp").size(), 4u);
    // The attempts are counted per call, so a second call starts again with four: 4 + 4 = 8.
    manager->enableDownloadAndPlay();
    ASSERT_TRUE(until([&] { return requestsOf("enableDownloadAndPlay.psp").size() >= 8; }));
    device.familyControl("settings", {});
    pf::test::runUntilIdle();
    EXPECT_EQ(requestsOf("enableDownloadAndPlay.psp").size(), 8u);
    // Lifts the refusal, so the next attempt succeeds and the status side is told exactly once.
    device.reset();
    manager->enableDownloadAndPlay();
    ASSERT_TRUE(until([&] { return !statusApp->calls.empty(); }));
    EXPECT_EQ(statusApp->calls, std::vector<std::string>{"bounce"});
    // Not while no video plays.
    device.clearRequests();
    application->videoPlaying = false;
    manager->enableDownloadAndPlay();
    pf::test::runUntilIdle();
    EXPECT_TRUE(device.requests().empty());
}

TEST_F(DeviceCallsTest, TelemetryReadsAskForConsentAndADroppedReadForgetsTheState) {
    listCalls({"getTelemetry", "setTelemetry"});
    manager->getTelemetry();
    // The device's answer of -1 means no choice has been made, which is what brings up the consent
    // alert.
    ASSERT_TRUE(until([&] { return manager->telemetryState() == -1; }));
    EXPECT_EQ(statusApp->count("telemetryAlert"), 1);
    // The consent's first button allows: the state is 1 at once and the write carries it.
    manager->alertViewClickedButtonAtIndex(1029, 0);
    EXPECT_EQ(manager->telemetryState(), 1);
    ASSERT_TRUE(until([&] { return requestsOf("setTelemetry.psp").size() == 1; }));
    EXPECT_EQ(requestsOf("setTelemetry.psp").front().rawParams(), std::vector<std::string>{"setTelemetry=1"});
    // "stat" in another case still counts for the read.
    device.familyControl("settings", {{"telemetry", 0}});
    device.replyWithStat("getTelemetry.psp", "OK");
    manager->getTelemetry();
    ASSERT_TRUE(until([&] { return manager->telemetryState() == 0; }));
    // A device that drops the read: the state is unknown again.
    device.closeConnection("getTelemetry.psp", -1);
    manager->getTelemetry();
    ASSERT_TRUE(until([&] { return manager->telemetryState() == -2; }));
    device.reset();
}

// The clock moves only once the device holds the requests: the engine takes
// its deadline before it sends, so a request the device has is already timed.
TEST_F(DeviceCallsTest, ASilentDeviceEndsEachCallAtItsTimeOutAndNothingStoredIsLost) {
    listCalls({"getSSID", "getHDDStat", "getCategoryCount", "batteryStatus"});
    const auto dm = VLDataManager::sharedInstance();
    const VLFolderItemPtr videos = onlyPartition("Videos");
    device.familyControl(
        "settings",
        {{"counts", pf::Dictionary{{"video", 7}, {"music", 8}, {"photo", 6}, {"document", 5}, {"recent", 2}}},
         {"disks", pf::Array{pf::Dictionary{{"partition", "Videos"},
                                            {"free", 40 * gib},
                                            {"total", 100 * gib},
                                            {"used", 60 * gib},
                                            {"percent_used", 60}}}}});
    // One recorder for all four kinds, so a single check for an empty list shows that none of the
    // calls has ended early.
    NotificationRecorder posted({kVLNetManagerActionFinishedNotification, kVLGetHDDStatisticsFinishedNotification,
                                 kVLGetBatteryStatusFinishedNotification, kVLCheckInternetAvailabilityNotification});
    // Settings results share one notification name, so the SSID read is picked out by its action
    // tag, 5.
    auto actionsTagged = [&](long tag) {
        std::vector<pf::Dictionary> out;
        for (const auto& p : posted.named(kVLNetManagerActionFinishedNotification))
            if (p.userInfo["action"].integerValue() == tag) out.push_back(p.userInfo);
        return out;
    };
    // Four calls with a slot each, so they can run side by side. The same round serves as the
    // baseline, against the silent device, and as proof of recovery.
    auto round = [&] {
        manager->getSSID();
        manager->getHDDStatistics();
        manager->getBatteryStatus();
        manager->getCategoryCount();
    };
    // A first round the device answers stores what the later ones must keep; the counts end
    // with the internet check, which must be over before the engine's queue has room for a round.
    round();
    ASSERT_TRUE(until([&] {
        return manager->pelloranSSID() == "SimDrive" && videos->totalSpace() == 100 &&
               manager->batteryStatusChargedPercentage() == 80 && dm->totalNumberOfVideos() == 7 &&
               !posted.named(kVLCheckInternetAvailabilityNotification).empty();
    }));
    const long videoCount = 7;
    const double used = videos->usedSpace();
    // The first reply had no moments count and set it to 0. A distinct 4 shows later that a failed
    // count leaves it alone.
    dm->setTotalNumberOfMoments(4);
    // Notifications and notices of the first round would otherwise satisfy the waits and spoil the
    // checks below.
    posted.posted.clear();
    notices->clear();

    device.setSilent(true);
    device.clearRequests();
    round();
    const auto held = device.waitForRequests(4);
    ASSERT_EQ(held.size(), 4u) << (held.empty() ? "" : held.back().endpoint);
    ASSERT_TRUE(manager->getSSIDRequest());
    // Taken from the running request, so the test follows the engine's setting. It must be shorter
    // than the limit for the counts, as the test needs a moment when three calls have ended and
    // the counts have not.
    const double timeOut = manager->getSSIDRequest()->timeOutSeconds();
    ASSERT_LT(timeOut, VLPelloranConnectionManager::kCategoryCountTimeOut);
    // With T the plain time-out and C that of the counts, the clock moves to T - 0.5, then T +
    // 0.5, then C + 0.5. Each limit is thus passed by half a second, after a check made before it.
    clock->advance(timeOut - 0.5);
    pf::test::runUntilIdle();
    EXPECT_TRUE(posted.posted.empty());
    EXPECT_TRUE(manager->getSSIDRequest());
    EXPECT_TRUE(manager->getHDDStatisticsRequest());
    EXPECT_TRUE(manager->getBatteryStatusRequest());

    // Past the engine's time-out the plain calls end; the counts have longer.
    clock->advance(1);
    ASSERT_TRUE(until([&] {
        return !manager->getSSIDRequest() && !posted.named(kVLGetHDDStatisticsFinishedNotification).empty() &&
               !posted.named(kVLGetBatteryStatusFinishedNotification).empty();
    }));
    EXPECT_TRUE(actionsTagged(5).empty());  // a failed SSID read posts nothing
    EXPECT_EQ(manager->pelloranSSID(), "SimDrive");
    EXPECT_EQ(pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsSSID), "SimDrive");
    EXPECT_EQ(videos->usedSpace(), used);
    EXPECT_TRUE(notices->calls.empty());
    EXPECT_EQ(manager->batteryStatusChargedPercentage(), 80);
    // The counts request is still running here, so its totals must be the old ones and not yet -1.
    EXPECT_EQ(dm->totalNumberOfVideos(), videoCount);
    clock->advance(VLPelloranConnectionManager::kCategoryCountTimeOut - timeOut);
    ASSERT_TRUE(until([&] { return dm->totalNumberOfVideos() == -1; }));
    EXPECT_EQ(dm->totalNumberOfMusic(), -1);
    EXPECT_EQ(dm->totalNumberOfMoments(), 4);

    // Every slot is free again: the next round is sent and heard.
    device.setSilent(false);
    device.clearRequests();
    posted.posted.clear();
    round();
    ASSERT_TRUE(until([&] {
        return dm->totalNumberOfVideos() == videoCount && !actionsTagged(5).empty() &&
               !posted.named(kVLGetHDDStatisticsFinishedNotification).empty() &&
               !posted.named(kVLGetBatteryStatusFinishedNotification).empty();
    }));
    // Four requests for four calls: nothing from the silent round is sent again. The internet
    // check goes to another host and is not counted here.
    EXPECT_EQ(device.requests().size(), 4u);
    dm->removeAllPartitions();
}

TEST_F(DeviceCallsTest, ASlowAnswerInsideTheTimeOutIsHeardAndTheLaterStepsRun) {
    listCalls({"getCategoryCount"});
    const auto dm = VLDataManager::sharedInstance();
    // A start value different from both the failure mark, -1, and the answer, 9.
    dm->setTotalNumberOfVideos(3);
    device.familyControl("settings", {{"counts", pf::Dictionary{{"video", 9}}}});
    // The device waits a real second; the clock is moved to just short of the time-out meanwhile.
    device.delay("getCategoryCount.psp", 1.0);
    NotificationRecorder posted({kVLCheckInternetAvailabilityNotification});
    manager->getCategoryCount();
    // The request must have reached the device before the clock moves, or its deadline would be
    // taken from the later time and the test would prove nothing.
    ASSERT_EQ(device.waitForRequests(1).size(), 1u);
    clock->advance(VLPelloranConnectionManager::kCategoryCountTimeOut - 0.5);
    pf::test::runUntilIdle();
    // At this point the total is either still 3 or already 9, depending on the machine's speed, so
    // only the failure mark is ruled out.
    EXPECT_NE(dm->totalNumberOfVideos(), -1);  // not failed (answered already on a slow machine)
    ASSERT_TRUE(until([&] { return dm->totalNumberOfVideos() == 9 && !posted.posted.empty(); }));
    EXPECT_EQ(requestsOf("getCategoryCount.psp").size(), 1u);
}

TEST_F(DeviceCallsTest, ATelemetryCallReplacesTheRunningOneOfItsKind) {
    listCalls({"getTelemetry", "setTelemetry"});
    dstest::CapturedLog log;
    // An answered write is recognised by its log line, so this counts the answers heard, not the
    // requests sent.
    auto answeredWrites = [&] {
        std::size_t n = 0;
        for (const std::string& line : log.lines()) n += line.find("telemetry set:") != std::string::npos ? 1 : 0;
        return n;
    };
    auto deviceTelemetry = [&] { return device.familyControl("settings", {})["state"]["telemetry"].integerValue(); };
    // A write the device holds is cancelled by the next one: only the last value is set and heard back.
    device.holdUnanswered("setTelemetry.psp");
    manager->setTelemetry(1);
    ASSERT_EQ(device.waitForRequests(1).size(), 1u);
    manager->setTelemetry(0);
    // The state changes with the call itself, before the device has answered.
    EXPECT_EQ(manager->telemetryState(), 0);
    ASSERT_TRUE(until([&] { return answeredWrites() == 1; }));
    const auto writes = requestsOf("setTelemetry.psp");
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].rawParams(), std::vector<std::string>{"setTelemetry=1"});
    EXPECT_EQ(writes[1].rawParams(), std::vector<std::string>{"setTelemetry=0"});
    EXPECT_EQ(deviceTelemetry(), 0);
    // The held write, let go, is neither heard nor sent again.
    device.reset();
    pf::test::runUntilIdle();
    EXPECT_EQ(deviceTelemetry(), 0);
    pf::test::runUntilIdle();
    EXPECT_EQ(answeredWrites(), 1u);
    EXPECT_EQ(requestsOf("setTelemetry.psp").size(), 0u);
    // The slot is free: the next write goes out.
    manager->setTelemetry(1);
    ASSERT_TRUE(until([&] { return answeredWrites() == 2; }));
    EXPECT_EQ(deviceTelemetry(), 1);

    // A held read is replaced the same way; the held one, let go, changes nothing (a failure would forget the state).
    device.holdUnanswered("getTelemetry.psp");
    manager->getTelemetry();
    // The two are the write sent since the reset and the read now held. Waiting for them ensures
    // that the device has the first read before the second replaces it.
    ASSERT_EQ(device.waitForRequests(2).size(), 2u);
    // The state is 1 from the last write. With the device now at 0, the change to 0 can only come
    // from the second read.
    device.familyControl("settings", {{"telemetry", 0}});
    manager->getTelemetry();
    ASSERT_TRUE(until([&] { return manager->telemetryState() == 0; }));
    EXPECT_EQ(requestsOf("getTelemetry.psp").size(), 2u);
    device.reset();
    pf::test::runUntilIdle();
    // Only the round trip is wanted, not the value: it gives the released read time to arrive. Had
    // its end counted as a failure, the state would be -2.
    deviceTelemetry();
    pf::test::runUntilIdle();
    EXPECT_EQ(manager->telemetryState(), 0);
    EXPECT_EQ(requestsOf("getTelemetry.psp").size(), 0u);
}

// Adds a second simulated server in the role of the support site, so the check can succeed, be
// slow or fail. Its requests are recorded apart from those of the drive.
class InternetCheckTest : public DeviceCallsTest {
protected:
    // The order matters: the parent stores the address where nothing answers under the same key,
    // and this one has to replace it.
    void SetUp() override {
        DeviceCallsTest::SetUp();
        ASSERT_TRUE(support.running());
        pf::UserDefaults::standardUserDefaults()->setObject(support.address(),
                                                            VLPelloranConnectionManager::kSupportSiteHostKey);
    }
    pftest::SimDevice support;
};

TEST_F(InternetCheckTest, AHeadOfTheStatusDocumentTellsWhetherTheInternetIsReachable) {
    NotificationRecorder posted({kVLCheckInternetAvailabilityNotification});
    manager->getInternetAvailabilityForFunctionality(2);
    ASSERT_TRUE(until([&] { return !posted.posted.empty(); }));
    EXPECT_TRUE(manager->internetReachable());
    // The notification carries the result as its object, and the number given to the call comes
    // back in the user info, so listeners can tell which feature asked.
    const auto got = posted.posted.front();
    ASSERT_TRUE(got.object);
    EXPECT_EQ(got.object->description(), pf::Value(true).description());
    EXPECT_EQ(got.userInfo[kVLCheckInternetAvailabilityForFeatureKey].integerValue(), 2);
    const auto seen = support.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front().method, "HEAD");
    EXPECT_EQ(seen.front().path, "/support/software/status.xml");

    // An empty document counts as unreachable.
    support.answerRaw("status.xml", "", 200);
    manager->getInternetAvailabilityForFunctionality(0);
    ASSERT_TRUE(until([&] { return posted.posted.size() == 2; }));
    EXPECT_FALSE(manager->internetReachable());
}

TEST_F(InternetCheckTest, ASecondCallForTheHelpJoinsTheRunningCheck) {
    // Keeps the first check running while the next two calls are made; with a quick answer they
    // might start checks of their own.
    support.delay("status.xml", 0.3);
    // Forgets earlier events, so the overlay count below covers this test alone.
    application->clear();
    NotificationRecorder posted({kVLCheckInternetAvailabilityNotification});
    manager->getInternetAvailabilityForFunctionality(0);
    manager->getInternetAvailabilityForFunctionality(1);
    manager->getInternetAvailabilityForFunctionality(2);  // dropped
    ASSERT_TRUE(until([&] { return !posted.posted.empty(); }));
    pf::test::runUntilIdle();
    EXPECT_EQ(support.requests().size(), 1u);
    EXPECT_EQ(posted.posted.size(), 1u);
    // The first call asked for no help; the second adds it to the running check. It is shown once
    // and the overlay hidden once, although three calls were made.
    EXPECT_EQ(statusApp->calls, std::vector<std::string>{"help"});
    EXPECT_EQ(application->count("hideOverlay"), 1);
}

TEST_F(InternetCheckTest, OnTheDevicesOwnNetworkTheAnswerIsNoAtOnce) {
    manager->setIsAPMode(true);
    NotificationRecorder posted({kVLCheckInternetAvailabilityNotification});
    manager->getInternetAvailabilityForFunctionality(0);
    // Checked without waiting, since the notification is posted before the call returns. Its user
    // info is empty, unlike that of a check that was sent.
    ASSERT_EQ(posted.posted.size(), 1u);
    EXPECT_FALSE(manager->internetReachable());
    EXPECT_TRUE(posted.posted.front().userInfo.empty());
    // The help asked for is still shown, so its overlay does not stay up.
    manager->getInternetAvailabilityForFunctionality(1);
    ASSERT_EQ(posted.posted.size(), 2u);
    EXPECT_TRUE(posted.posted.back().userInfo.empty());
    EXPECT_EQ(statusApp->calls, std::vector<std::string>{"help"});
    EXPECT_TRUE(support.requests().empty());
}

TEST_F(InternetCheckTest, ThroughTheRelayAFailedCheckIsTriedOnceMore) {
    support.closeConnection("status.xml", -1);
    NotificationRecorder posted({kVLCheckInternetAvailabilityNotification});
    manager->getInternetAvailabilityForFunctionality(0);
    ASSERT_TRUE(until([&] { return posted.posted.size() == 1; }));
    // The number of requests one failed check makes is measured and not assumed, because a dropped
    // connection may be tried again below the manager. If it is 2, a check through the relay must
    // make 4.
    const std::size_t direct = support.requests().size();
    // With 0 here, the comparisons with twice this number would hold without any request.
    ASSERT_GT(direct, 0u);
    support.clearRequests();
    remote->relayDevice = conntest::remoteDevice("NAS-2", "relay-1");
    manager->getInternetAvailabilityForFunctionality(0);
    // The first failure of the two is not announced: a check posts one notification, after its
    // second try.
    ASSERT_TRUE(until([&] { return posted.posted.size() == 2; }));
    pf::test::runUntilIdle();
    EXPECT_EQ(support.requests().size(), 2 * direct);
    EXPECT_FALSE(manager->internetReachable());
    // The retry is used up per check: the next one is tried twice again.
    support.clearRequests();
    manager->getInternetAvailabilityForFunctionality(0);
    ASSERT_TRUE(until([&] { return posted.posted.size() == 3; }));
    EXPECT_EQ(support.requests().size(), 2 * direct);
    support.reset();
}

}  // namespace
