// Advanced status, database rebuild and firmware logging against a fake
// link, with the manual clock for their follow-ups.

#include <gtest/gtest.h>

#include "app/foundation/VLConstants.h"
#include "app/webservice/VLAdministrationConstants.h"
#include "app/webservice/VLAdvancedScreenAPI.h"
#include "app/webservice/VLFirmwareLoggingAPI.h"
#include "app/webservice/VLRebuildDatabaseAPI.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/ui/Device.h"
#include "support/AdminTestSupport.h"

namespace {

using wstest::okReply;
using wstest::transportError;
using Calls = std::vector<std::string>;

// Adds a hand-driven clock to the administration fakes, so follow-ups that wait for seconds are
// tested without waiting.
class MaintenanceTest : public wstest::AdminTest {
protected:
    // The retry count belongs to the class and not to an object, so it would carry over into the
    // next test if it were not reset here.
    void TearDown() override {
        VLFirmwareLoggingAPI::resetLogsRetryCount();
        wstest::AdminTest::TearDown();
    }
    // Moves the clock and then runs the main loop until it is idle, so that work which has come
    // due is finished before the test looks at the results.
    void pass(double seconds) {
        clock.advance(seconds);
        pf::test::runUntilIdle();
    }
    /// Every call started on any link, as "endpoint?parameters".
    Calls started() const {
        // Lists calls link by link, and within a link by start. A link started again therefore
        // shows its call ahead of those of links made later. Retries are not listed; the links
        // count them separately.
        Calls out;
        for (const auto& l : factory->links) {
            for (const VLWebServiceCall& c : l->starts) {
                std::string text = c.endpoint;
                // The text equals the bare endpoint only before the first parameter, so that one
                // gets "?" and the later ones "&".
                for (const std::string& p : c.wireParameters()) text += (text == c.endpoint ? "?" : "&") + p;
                out.push_back(text);
            }
        }
        return out;
    }
    // As a member it is in place before SetUp runs and lasts until after TearDown.
    pf::test::ManualClockScope clock;
};

// ---- Advanced status ----

TEST_F(MaintenanceTest, AdvancedStatusRequestsPostTheirDataAndTheChannelIsNotAskedOfANAS) {
    // The apostrophe and the space show that the name is encoded: %27 and %20 in the call below.
    pf::Device::currentDevice()->setName("Anna's phone");
    auto api = made<VLAdvancedScreenAPI>();
    api->getConnectedClients();
    api->registerClientName();
    api->getNetworkInformation();
    api->getWiFiChannelInformation();
    EXPECT_EQ(started(), (Calls{"getConnectedClients.psp", "registerClient.psp?name=Anna%27s%20phone",
                                "getNetworkInformation.psp", "getChannel.psp"}));
    // Each call has its own request: every reply arrives.
    for (std::size_t i = 0; i < links().size(); ++i) links()[i]->finish(okReply(R"({"n": 1})"));
    // In the order of the calls above, because the loop compares by index.
    const Calls names{kVLAdvancedStatusScreenGetConnectedClientsNotification,
                      kVLAdvancedStatusScreenRegisteClientNotification,
                      kVLAdvancedStatusScreenGetNetworkInfoNotification, kVLAdvancedStatusScreenGetChannelNotification};
    ASSERT_EQ(notes.posted.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(notes.posted[i].name, names[i]);
        EXPECT_EQ(pf::Value(notes.posted[i].userInfo), pf::Value(pf::Dictionary{{"n", 1}}));
    }
    // Four replies lead to a single registration update.
    EXPECT_EQ(deviceNetwork->calls, Calls{"updateRegistration"});
    EXPECT_TRUE(delegate->calls.empty());

    // One condition for each of the two calls below: being a NAS stops the channel request, and
    // the closed gate stops the data rates. The count stays at the four earlier calls.
    connection->nas = true;
    adminGates->dataRates = false;
    api->getWiFiChannelInformation();
    api->getDataRates();
    EXPECT_EQ(started().size(), 4u);
}

// The first reply comes at 0 s and the second at 1 s, so the pair is due at 3 s and not at 2 s.
TEST_F(MaintenanceTest, EachDataRatesReplyBringsOnePairTwoSecondsLater) {
    auto api = made<VLAdvancedScreenAPI>();
    api->getDataRates();
    links()[0]->finish(okReply(R"({"rx": 1})"));
    pass(1);
    // A second reply while the pair is pending moves it, rather than adding one.
    links()[0]->finish(okReply(R"({"rx": 2})"));
    // Now at 2.5 s, past the time the first reply had set; still only the original call has
    // started.
    pass(1.5);
    EXPECT_EQ(started(), Calls{"getDataRates.psp"});
    // Reaches 3 s, two seconds after the second reply, and both calls of the pair start.
    pass(0.5);
    EXPECT_EQ(started(), (Calls{"getDataRates.psp", "getDataRates.psp", "getConnectedClients.psp"}));
    pass(10);
    EXPECT_EQ(started().size(), 3u) << "the chain waits for the next reply";

    // Schedules another pair, which cancel() has to drop before its two seconds are over.
    links()[0]->finish(okReply(R"({"rx": 3})"));
    api->cancel();
    pass(5);
    EXPECT_EQ(started().size(), 3u) << "cancel stops the pending pair";
}

// Two requests share one allowance of three retries. A reply with stat FAIL uses it up just like a
// transport error.
TEST_F(MaintenanceTest, AdvancedStatusRetriesAreCountedOverAllRequests) {
    auto api = made<VLAdvancedScreenAPI>();
    api->getDataRates();
    api->getNetworkInformation();
    links()[0]->fail(transportError());
    links()[1]->fail(transportError());
    links()[0]->finish(R"({"stat": "FAIL"})");
    // Only the sum is checked, since the allowance is common to both links.
    EXPECT_EQ(links()[0]->retries + links()[1]->retries, 3);
    EXPECT_TRUE(notes.posted.empty());
    // The fourth failure finds no retry left. It posts the notification of the request that
    // failed, with empty data.
    links()[1]->fail(transportError());
    ASSERT_EQ(notes.posted.size(), 1u);
    EXPECT_EQ(notes.posted[0].name, kVLAdvancedStatusScreenGetNetworkInfoNotification);
    EXPECT_TRUE(notes.posted[0].userInfo.empty());
    // Longer than the two-second delay, so a follow-up would have started by now.
    pass(5);
    EXPECT_EQ(started().size(), 2u) << "a failed data-rates request does not reschedule";
}

// ---- Database rebuild ----

TEST_F(MaintenanceTest, RebuildRepliesPostOnlyWhenSuccessIsTheStringTrue) {
    const struct {
        const char* name;
        // A pointer to a member function lets one loop run all three calls.
        void (VLRebuildDatabaseAPI::*call)();
        const char* reply;
        // Null means that the reply must post nothing.
        const char* notification;
        // True only for the row whose success is the string "true"; the boolean true, "false" and
        // a missing entry all post without data.
        bool withData;
    } cases[] = {
        {"start", &VLRebuildDatabaseAPI::startDatabaseRebuild, R"({"stat": "OK", "data": {}})", nullptr, false},
        {"estimates", &VLRebuildDatabaseAPI::getDatabaseRebuildTimeEstimates,
         R"({"stat": "ok", "data": {"success": "true", "s": 4}})",
         kVLGetDatabaseRebuilTimeEstimatesFinishedNotification, true},
        {"estimates, boolean", &VLRebuildDatabaseAPI::getDatabaseRebuildTimeEstimates,
         R"({"stat": "ok", "data": {"success": true}})", kVLGetDatabaseRebuilTimeEstimatesFinishedNotification, false},
        {"history, false", &VLRebuildDatabaseAPI::getDatabaseRebuildHistory,
         R"({"stat": "ok", "data": {"success": "false"}})", kVLGetDatabaseRebuidHistoryFinishedNotification, false},
        {"history, missing", &VLRebuildDatabaseAPI::getDatabaseRebuildHistory, R"({"stat": "ok", "data": {}})",
         kVLGetDatabaseRebuidHistoryFinishedNotification, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notes.posted.clear();
        auto api = made<VLRebuildDatabaseAPI>();
        ((*api).*c.call)();
        links().back()->finish(c.reply);
        ASSERT_EQ(notes.posted.size(), c.notification ? 1u : 0u);
        if (c.notification) {
            EXPECT_EQ(notes.posted[0].name, c.notification);
            // Either key shows that the reply's data was passed on, so the rows without data must
            // have neither.
            EXPECT_EQ(notes.posted[0].userInfo.contains("s") || notes.posted[0].userInfo.contains("success"),
                      c.withData);
        }
        // None of these replies counts as a failure, not even success "false": no retry follows.
        EXPECT_EQ(links().back()->retries, 0);
    }
    EXPECT_TRUE(delegate->calls.empty());
}

// The first attempt and three retries make four. Nothing is posted until the fourth fails, and
// FAIL counts like a transport error.
TEST_F(MaintenanceTest, AHistoryFailingFourTimesPostsOnceAndTellsTheDelegateOnce) {
    made<VLRebuildDatabaseAPI>()->getDatabaseRebuildHistory();
    link(0).fail(transportError());
    link(0).finish(R"({"stat": "FAIL"})");
    link(0).fail(transportError());
    EXPECT_TRUE(notes.posted.empty());
    link(0).fail(transportError());
    EXPECT_EQ(link(0).attempts(), 4);
    ASSERT_EQ(notes.named(kVLGetDatabaseRebuidHistoryFinishedNotification).size(), 1u);
    EXPECT_TRUE(notes.posted[0].userInfo.empty());
    EXPECT_EQ(delegate->calls, Calls{"databaseRebuildRequestFailedWithError:"});
    ASSERT_EQ(analytics->failures.size(), 1u);
    // rfind with position 0 tests for a prefix; the text after it is left open.
    EXPECT_EQ(analytics->failures[0].rfind("Database Rebuild - failed with message", 0), 0u);
}

// ---- Firmware logging ----

TEST_F(MaintenanceTest, DebugStatusNeedsExactlyLowerCaseOK) {
    auto api = made<VLFirmwareLoggingAPI>();
    api->getDebugStatus();
    EXPECT_TRUE(links().back()->call().firmwareDownloadQueue);
    // The capital OK is not accepted, so nothing is posted, but the request still counts as ended.
    // Were it left running, the next getDebugStatus() would do nothing.
    links().back()->finish(R"({"stat": "OK", "data": {"debugType": 3}})");
    EXPECT_TRUE(notes.posted.empty());
    EXPECT_FALSE(api->isDebugStatusReadRunning());
    api->getDebugStatus();
    // The type arrives as the string "3" and is read back as a number.
    links().back()->finish(R"({"stat": "ok", "data": {"debugType": "3"}})");
    EXPECT_EQ(api->verbosityType(), 3);
    EXPECT_EQ(notes.named(kVLFWLoggingGetDebugStatusFinishedNotification).size(), 1u);

    api->setDebugStatus(4);
    EXPECT_EQ(links().back()->call().wireParameters(), Calls{"debugType=4"});
    links().back()->finish(R"({"stat": "ok"})");
    EXPECT_EQ(notes.named(kVLFWLoggingSetDebugStatusFinishedNotification).size(), 1u);
}

// Calls are blocked by kind: getLogs and getLogsForArchiveID share one, while the debug status has
// its own.
TEST_F(MaintenanceTest, CallsOfARunningKindTheServiceDownOrAClosedGateDoNothing) {
    auto api = made<VLFirmwareLoggingAPI>();
    api->getLogs();
    api->getLogsForArchiveID("A1");
    api->getLogs();
    EXPECT_EQ(started(), Calls{"getLogs.psp"});
    api->getDebugStatus();  // another kind runs alongside
    EXPECT_EQ(started().size(), 2u);
    connection->service = 0;
    api->setDebugStatus(1);
    // Restored first, so that only the closed gate can stop the next call.
    connection->service = 1;
    adminGates->fwSetDebug = false;
    api->setDebugStatus(1);
    EXPECT_EQ(started().size(), 2u);
}

TEST_F(MaintenanceTest, TheArchiveIsFetchedEveryThreeSecondsUntilItHasAURL) {
    auto api = made<VLFirmwareLoggingAPI>();
    api->getLogs();
    links().back()->finish(R"({"stat": "ok", "data": {"archiveID": "A 7"}})");
    EXPECT_EQ(api->logArchiveID(), "A 7");
    // A reply that has an id but no url keeps the polling going. Each round checks 2.9 s, when
    // nothing new has started, and then 3 s, when one more call has.
    for (int poll = 0; poll < 3; ++poll) {
        pass(2.9);
        EXPECT_EQ(started().size(), 1u + poll);
        pass(0.1);
        ASSERT_EQ(started().size(), 2u + poll);
        EXPECT_EQ(started().back(), "getLogs.psp?arch_id=A 7") << "the device's id goes as it gave it";
        links().back()->finish(R"({"stat": "ok", "data": {"archiveID": "A 7"}})");
    }
    // The fourth poll brings the url. With the first request that makes five calls, and ten more
    // seconds add none.
    pass(3);
    links().back()->finish(R"({"stat": "ok", "data": {"url": "/static/Data/Logs/a.tgz", "fileSize": "100"}})");
    EXPECT_EQ(manager->calls, Calls{"download(/static/Data/Logs/a.tgz)"});
    pass(10);
    EXPECT_EQ(started().size(), 5u);
}

// The limit is inclusive: 1048576 is downloaded and 1048577 goes to the mail. Zero, text that is
// no number, and a size that is not a string also go to the mail.
TEST_F(MaintenanceTest, TheArchiveSizeDecidesBetweenDownloadAndMail) {
    const struct {
        // Raw JSON, inserted as it stands, so the quotes decide whether the reply holds a string
        // or a number.
        const char* fileSize;
        bool downloads;
    } cases[] = {
        {R"("1048576")", true}, {R"("1")", true}, {R"("1048577")", false},
        {R"("0")", false},      {"1000", false},  {R"("abc")", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileSize);
        // The fakes are shared by all rows, so the calls of the row before must go.
        manager->calls.clear();
        app->calls.clear();
        auto api = made<VLFirmwareLoggingAPI>();
        api->getLogsForArchiveID("A1");
        links().back()->finish(std::string(R"({"stat": "ok", "data": {"url": "/l.tgz", "fileSize": )") + c.fileSize +
                               "}}");
        EXPECT_EQ(manager->calls, c.downloads ? Calls{"download(/l.tgz)"} : Calls{});
        EXPECT_EQ(app->calls, c.downloads ? Calls{} : Calls{"mail(NO)"});
    }
}

TEST_F(MaintenanceTest, OneRetryStartsANewArchiveAndTheSecondFailureOpensTheMail) {
    auto api = made<VLFirmwareLoggingAPI>();
    api->getLogsForArchiveID("A1");
    // The first failure forgets A1 and asks for a new archive, without an arch_id.
    links().back()->fail(transportError());
    EXPECT_EQ(started(), (Calls{"getLogs.psp?arch_id=A1", "getLogs.psp"}));
    EXPECT_EQ(VLFirmwareLoggingAPI::logsRetryCount(), 1);
    EXPECT_EQ(api->logArchiveID(), std::nullopt);
    // Fails because of the capital OK, so A2 is not followed. As the second failure it opens the
    // mail and sets the count back to 0.
    links().back()->finish(R"({"stat": "OK", "data": {"archiveID": "A2"}})");
    EXPECT_EQ(app->calls, Calls{"mail(NO)"});
    EXPECT_EQ(VLFirmwareLoggingAPI::logsRetryCount(), 0);
    EXPECT_EQ(started().size(), 2u);

    // A success in between gives the flow its retry back.
    api->getLogs();
    links().back()->fail(transportError());
    links().back()->finish(R"({"stat": "ok", "data": {"archiveID": "A3"}})");
    EXPECT_EQ(VLFirmwareLoggingAPI::logsRetryCount(), 0);
    pass(3);
    // Counts as a first failure again, because the success set the count to 0: a new archive is
    // requested and no second mail opens.
    links().back()->fail(transportError());
    EXPECT_EQ(started().back(), "getLogs.psp");
    EXPECT_EQ(app->calls, Calls{"mail(NO)"});
}

}  // namespace
