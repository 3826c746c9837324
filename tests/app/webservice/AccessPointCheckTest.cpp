// The access-point check: how a reply is evaluated against the app's own
// operation, when the check repeats, the join time-out after seven failed
// checks, and the captive-portal check that a connected-network reply starts.

#include <gtest/gtest.h>

#include <functional>

#include "app/foundation/VLConstants.h"
#include "app/webservice/VLClientModeAPI.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "support/AdminTestSupport.h"
#include "support/TestSupport.h"

namespace {

using wstest::okReply;
using wstest::transportError;
using Calls = std::vector<std::string>;

// Runs the checks on a clock that moves only when a test advances it, so the wait before a
// repeated check can be measured to a tenth of a second. Replies and failures are fed by hand to
// the newest link, and the recorded calls are compared afterwards.
class AccessPointCheckTest : public wstest::AdminTest {
protected:
    void settle() {
        clock.advance(0);
        pf::test::runUntilIdle();
    }
    pftest::TempHome home;
    // Declared after the home, so it is destroyed first, while the home still exists.
    pf::test::ManualClockScope clock;
};

// Each row sets the app's own operation, feeds one reply to a check and compares everything the
// check touched. All the recorders are emptied per row, because the rows share one fixture.
TEST_F(AccessPointCheckTest, RepliesAreEvaluatedAgainstTheAppsOwnOperation) {
    const struct {
        const char* name;
        // Put into manager->operation before the check. The reply's lastOperation may name the
        // same operation or another one, and the outcome depends on which: a finished "disconnect"
        // while ours is "connect" ends the join monitoring with no alert.
        const char* ours;
        const char* data;
        // Passed to the check and expected back unchanged in the repeated one, as check(YES) or
        // check(NO).
        bool getName;
        std::optional<bool> apMode;  // none: left alone
        bool recheck;
        // False just for our own join still in transition: listeners are not told until it has
        // ended.
        bool posted;
        Calls device;  // after the check's own calls
        // In the rows that expect a button call, button(1) goes with ap-mode 0 and button(0) with
        // ap-mode 1.
        Calls app;
        Calls alerts;
        Calls manager;  // besides the re-check
        // Rows start from 5. It drops to 0 where the reply says that our connect ended with result
        // code 0, and stays 5 otherwise, even after a failed join.
        long retriesAfter;
    } cases[] = {
        {"the mode alone, as a string",
         "connect",
         R"("1")",
         false,
         true,
         false,
         true,
         {"setJoinNetworkName(nil)"},
         {},
         {},
         {},
         5},
        {"detection running leaves the mode and re-checks",
         "connect",
         R"({"ap-mode": "0", "captive-portal-detection": {"transition": true},
             "ap-state": {"transition": false, "lastOperation": "connect", "lastResultCode": 0}})",
         true,
         std::nullopt,
         true,
         true,
         {"stopJoinNetworkMonitoring", "setJoinNetworkName(nil)"},
         {"button(1)"},
         {},
         {"getConnectedNetwork"},
         0},
        {"our join still in transition",
         "connect",
         R"({"ap-mode": "1", "ap-state": {"transition": true, "lastOperation": "connect", "lastResultCode": 0}})",
         true,
         true,
         true,
         false,
         {},
         {},
         {},
         {},
         5},
        {"our join done",
         "connect",
         R"({"ap-mode": "0", "ap-state": {"transition": false, "lastOperation": "connect", "lastResultCode": 0}})",
         true,
         false,
         false,
         true,
         {"stopJoinNetworkMonitoring", "setJoinNetworkName(nil)"},
         {"button(1)"},
         {},
         {"getConnectedNetwork"},
         0},
        {"our join failed",
         "connect",
         R"({"ap-mode": 1, "ap-state": {"transition": false, "lastOperation": "connect", "lastResultCode": 5}})",
         false,
         true,
         false,
         true,
         {"stopJoinNetworkMonitoring", "setJoinNetworkName(nil)"},
         {"button(0)"},
         {"routerFailed"},
         {},
         5},
        {"our leave failed",
         "disconnect",
         R"({"ap-mode": "0", "ap-state": {"transition": false, "lastOperation": "disconnect", "lastResultCode": 3}})",
         false,
         false,
         false,
         true,
         {"setJoinNetworkName(nil)"},
         {},
         {"alert(Error attempting to disconnect from the network|Please try again)"},
         {},
         5},
        {"someone else's leave",
         "connect",
         R"({"ap-mode": "1", "ap-state": {"transition": false, "lastOperation": "disconnect", "lastResultCode": 0}})",
         true,
         true,
         false,
         true,
         {"stopJoinNetworkMonitoring", "setJoinNetworkName(nil)"},
         {"button(0)"},
         {},
         {"getConnectedNetwork"},
         5},
        {"a transition of no named operation",
         "connect",
         R"({"ap-mode": "1", "ap-state": {"transition": true}})",
         true,
         true,
         true,
         true,
         {"setJoinNetworkName(nil)"},
         {},
         {},
         {},
         5},
        {"someone else's leave in transition",
         "connect",
         R"({"ap-mode": "0", "ap-state": {"transition": true, "lastOperation": "disconnect"}})",
         true,
         false,
         false,
         true,
         {"stopJoinNetworkMonitoring", "setJoinNetworkName(nil)"},
         {"button(1)"},
         {},
         {},
         5},
        {"a captive portal",
         "connect",
         R"({"ap-mode": "0", "captive-portal-present": true})",
         false,
         false,
         false,
         true,
         {"setJoinNetworkName(nil)"},
         {},
         {"captivePortal"},
         {},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->operation = c.ours;
        // Neither 0 nor close to the limit of seven, so a reset count can be told from an
        // untouched one.
        manager->retries = 5;
        manager->calls.clear();
        deviceNetwork->calls.clear();
        // Emptied so that a row expecting no mode proves that the check wrote none, rather than
        // finding the previous row's value.
        deviceNetwork->apMode.reset();
        app->calls.clear();
        alerts->calls.clear();
        notes.posted.clear();
        delegate->calls.clear();

        made<VLClientModeAPI>()->checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(c.getName);
        EXPECT_EQ(pf::Value(links().back()->starts.back().parameters.size()), pf::Value(0));
        links().back()->finish(okReply(c.data));
        // The delegate hears "finished" in all rows, also when the reply reports a failed join or
        // leave: the request itself succeeded.
        EXPECT_EQ(delegate->calls, Calls{"clientModeIsAPAPIFinished"});
        EXPECT_EQ(deviceNetwork->apMode, c.apMode);
        EXPECT_EQ(deviceNetwork->calls, c.device);
        EXPECT_EQ(app->calls, c.app);
        EXPECT_EQ(alerts->calls, c.alerts);
        // Compared before the clock moves, so a scheduled re-check cannot be in this list yet.
        EXPECT_EQ(manager->calls, c.manager);
        EXPECT_EQ(manager->retries, c.retriesAfter);
        const auto posted = notes.named(VLIsAccessPointFinishedNotification);
        ASSERT_EQ(posted.size(), c.posted ? 1u : 0u);
        if (c.posted) {
            // The reply "1" is a bare JSON string, neither object nor array, so it parses only
            // with fragments allowed.
            const pf::Value data = pf::JSON::JSONObjectWithString(c.data, pf::kJSONReadingFragmentsAllowed);
            // A bare string is posted wrapped, "1" becoming {"ap-mode": "1"}; an object is posted
            // as it came.
            const pf::Value expected = data.isString() ? pf::Value(pf::Dictionary{{"ap-mode", data}}) : data;
            EXPECT_EQ(pf::Value(posted[0].userInfo), expected);
        }

        // Drops calls such as getConnectedNetwork, so that what follows holds only what the timer
        // causes. The re-check is due at 3 seconds: nothing at 2.9, one call after another 0.1.
        // Running it out here also keeps it from falling into the next row.
        manager->calls.clear();
        clock.advance(2.9);
        pf::test::runUntilIdle();
        EXPECT_TRUE(manager->calls.empty());
        clock.advance(0.1);
        pf::test::runUntilIdle();
        const Calls again = c.recheck ? Calls{c.getName ? "check(YES)" : "check(NO)"} : Calls{};
        EXPECT_EQ(manager->calls, again);
    }
}

TEST_F(AccessPointCheckTest, SevenFailedChecksTimeTheJoinOutOnce) {
    manager->operation = "connect";
    for (int check = 1; check <= 7; ++check) {
        SCOPED_TRACE(check);
        notes.posted.clear();
        manager->calls.clear();
        made<VLClientModeAPI>()->checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(true);
        // Four transport errors make up one failed check: the link counts four attempts, yet one
        // notification is posted and retries rises by one.
        for (int attempt = 0; attempt < 4; ++attempt) links().back()->fail(transportError());
        EXPECT_EQ(links().back()->attempts(), 4);
        const auto posted = notes.named(VLIsAccessPointFinishedNotification);
        ASSERT_EQ(posted.size(), 1u);
        // A failed check still posts, but with empty info, unlike the replies above.
        EXPECT_TRUE(posted[0].userInfo.empty());
        if (check < 7) {
            EXPECT_EQ(manager->retries, check);
            EXPECT_EQ(delegate->count("clientModeIsAPAPIFailed"), 0);
            clock.advance(3);
            pf::test::runUntilIdle();
            // The call is only recorded; the loop makes the next check itself.
            EXPECT_EQ(manager->calls, Calls{"check(YES)"});
        }
    }
    // The seventh failure ends the series: the delegate is told once, the count returns to 0 and
    // the connected network is asked for instead of another check.
    EXPECT_EQ(delegate->count("clientModeIsAPAPIFailed"), 1);
    EXPECT_EQ(deviceNetwork->count("handleJoinNetworkTimeout"), 1);
    EXPECT_EQ(manager->retries, 0);
    EXPECT_EQ(manager->calls, Calls{"getConnectedNetwork"});
    clock.advance(10);
    pf::test::runUntilIdle();
    EXPECT_EQ(manager->calls, Calls{"getConnectedNetwork"}) << "no check after the time-out";
}

TEST_F(AccessPointCheckTest, WithoutTheFailedCallbackAFailedCheckCountsNothingButStillPosts) {
    // The failure count and the repeat hang on this callback: without it retries stays 0 and no
    // check follows, even 5 seconds later.
    delegate->declined = {"clientModeIsAPAPIFailed"};
    made<VLClientModeAPI>()->isNetworkAccessPoint();
    for (int attempt = 0; attempt < 4; ++attempt) link(0).fail(transportError());
    EXPECT_EQ(manager->retries, 0);
    EXPECT_EQ(notes.named(VLIsAccessPointFinishedNotification).size(), 1u);
    clock.advance(5);
    pf::test::runUntilIdle();
    EXPECT_TRUE(manager->calls.empty());
}

// The limit is strict: a portal shown 86400 seconds ago still holds the check back, one shown
// 86401 seconds ago does not.
TEST_F(AccessPointCheckTest, AConnectedNetworkReplyStartsACaptivePortalCheckOncePerDay) {
    const pf::Date now = pf::Date::now();
    const struct {
        const char* name;
        std::optional<std::string> uid;
        std::optional<double> shownAgo;
        // Null leaves the key out of the reply, while "" sends it empty; neither starts a check.
        const char* network;
        bool checks;
    } cases[] = {
        {"shown exactly a day ago", "UID-1", 86400, "HomeNet", false},
        {"shown a day and a second ago", "UID-1", 86401, "HomeNet", true},
        {"never shown for this device", "UID-2", std::nullopt, "HomeNet", true},
        {"no device id", std::nullopt, 10, "HomeNet", true},
        {"an empty network", "UID-2", std::nullopt, "", false},
        {"no network at all", std::nullopt, std::nullopt, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->calls.clear();
        connection->uid = c.uid;
        pf::Dictionary shown;
        // The date is always filed under UID-1. With no device id it cannot be matched, so a
        // portal shown 10 seconds ago does not hold the check back.
        if (c.shownAgo) shown.set("UID-1", pf::Value(now.dateByAddingTimeInterval(-*c.shownAgo)));
        // Written even when empty, so that no row sees the date of the one before.
        pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(shown), kUserDefaultsCaptivePortalKey);
        made<VLClientModeAPI>()->getConnectedNetwork();
        links().back()->finish(c.network ? okReply(std::string(R"({"network": ")") + c.network + "\"}")
                                         : okReply("{}"));
        EXPECT_EQ(notes.named(VLGetConnectedNetworkFinishedNotification).size(), 1u);
        notes.posted.clear();
        EXPECT_EQ(manager->calls, c.checks ? Calls{"isNetworkAccessPoint"} : Calls{});
    }
}

}  // namespace
