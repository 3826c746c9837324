// The service-status ping, the wake-up ping with its timed re-pings and relay
// reconnect, and the bounce, over a fake link: what each reports and what it
// asks of the connection manager, discovery, relay and alerts.

#include <gtest/gtest.h>

#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/webservice/VLDeviceReply.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/ui/Device.h"
#include "support/StatusTestSupport.h"

namespace {

using wstest::transportError;

// The fields mix JSON types on purpose: "indexing" is the string "2" while its neighbours are
// plain numbers, and both kinds must read back as integers. The UID also serves as the serial that
// tests expect the connection manager to receive.
constexpr char kFullStatus[] = R"({"stat": "OK", "data": {
    "info": {"version": "2.1", "revision": "2.1.7", "picVersion": "14", "UID": "ZX-0042"},
    "status": {"clients": 2, "clients_ip": ["10.0.0.5", "10.0.0.6"], "uptime": 12.5,
               "encryption": "WPA", "ap-interface-ip": "10.0.0.1"},
    "scanner-status": {"scanner": 1, "indexing": "2", "id3": 3, "thumb-generation": 4}}})";

// The argument is pasted in as raw JSON, so a string value must bring its own quotes: "\"WPA\""
// gives a JSON string, while 1 and null arrive as a number and a null.
std::string statusWithEncryption(const char* encryption) {
    return std::string(R"({"stat": "OK", "data": {"status": {"encryption": )") + encryption + "}}}";
}

// Adds nothing to the shared fixture; it exists so the plain ping and bounce tests form their own
// suite, apart from the wake-up tests that need a manual clock.
class PingTest : public wstest::StatusTest {};

TEST_F(PingTest, TheStatusReplyBecomesTheResultDictionary) {
    auto ping = made<VLPingAPI>();
    ping->startPingRequest();
    ASSERT_EQ(link().call().endpoint, "serviceStatus.psp");
    EXPECT_TRUE(link().call().parameters.empty());
    EXPECT_EQ(link().call().queuePriority, 8);
    link().finish(kFullStatus);

    const pf::Dictionary& r = delegate->only().result;
    EXPECT_EQ(r[kVLPingAPIResultKey].stringValue(), kAPI_PING_OK);
    EXPECT_EQ(r[kVLPingAPIUIDKey].stringValue(), "ZX-0042");
    EXPECT_EQ(r[kVLPingAPIVersionKey].stringValue(), "2.1");
    EXPECT_EQ(r[kVLPingAPIRevisionKey].stringValue(), "2.1.7");
    EXPECT_EQ(r[kVLPingAPIPicVersionKey].stringValue(), "14");
    EXPECT_EQ(r[kVLPingAPIClientCountKey].integerValue(), 2);
    EXPECT_EQ(r[kVLPingAPIClientIPsKey].count(), 2u);
    EXPECT_EQ(r[kVLPingAPIAPInterfaceIPKey].stringValue(), "10.0.0.1");
    EXPECT_DOUBLE_EQ(r[kVLPingAPIUptimeKey].doubleValue(), 12.5);
    // The reply says "WPA", which maps to code 2; the next test goes through the other codes.
    EXPECT_EQ(r[kVLPingAPIEncryptionKey].integerValue(), 2);
    EXPECT_EQ(r[kVLPingApiScannerStatus].integerValue(), 1);
    // Sent as the string "2", so this line checks that text is converted to a number.
    EXPECT_EQ(r[kVLPingAPIIndexStatus].integerValue(), 2);
    EXPECT_EQ(r[kVLPingAPIId3Status].integerValue(), 3);
    EXPECT_EQ(r[kVLPingAPIThumbGenerationStatus].integerValue(), 4);
    // The UID in the reply is passed on to the connection manager once, and a good reply leaves
    // the registration alone.
    EXPECT_EQ(status->serials, std::vector<std::string>{"ZX-0042"});
    EXPECT_EQ(status->registrationResets, 0);
}

// The first half calls the static conversion directly, with no request; the second sends an almost
// empty but accepted reply through a whole ping.
TEST_F(PingTest, EncryptionIsCaseSensitiveAndMissingValuesLeaveKeysOutOrZero) {
    // The match covers the exact whole string: "none" fails on case and "WPA2" on its extra
    // character, so both give 0, as do values that are not strings.
    const struct {
        const char* encryption;
        long code;
    } cases[] = {{R"("NONE")", 1}, {R"("WPA")", 2}, {R"("none")", 0}, {R"("WPA2")", 0}, {"1", 0}, {"null", 0}};
    for (const auto& c : cases) {
        const std::string body = statusWithEncryption(c.encryption);
        // The parsed reply is a temporary that ends with this statement, so the result is held by
        // value rather than by reference.
        const pf::Dictionary r =
            VLPingAPI::resultFromStatus(VLDeviceReply::parse(pf::Data(body.begin(), body.end())).data());
        EXPECT_EQ(r[kVLPingAPIEncryptionKey].integerValue(), c.code) << c.encryption;
    }

    auto ping = made<VLPingAPI>();
    ping->startPingRequest();
    // Lower-case "ok" still counts as success: the stat is compared without regard to case, unlike
    // the encryption name above.
    link().finish(R"({"stat": "ok", "data": {}})");
    const pf::Dictionary& r = delegate->only().result;
    EXPECT_EQ(r[kVLPingAPIResultKey].stringValue(), kAPI_PING_OK);
    // These keys are left out when the reply has no value for them, so a reader of the result must
    // test for the key instead of expecting an empty string or zero.
    for (const char* absent : {kVLPingAPIUIDKey, kVLPingAPIVersionKey, kVLPingAPIRevisionKey, kVLPingAPIPicVersionKey,
                               kVLPingAPIClientCountKey, kVLPingAPIClientIPsKey, kVLPingAPIAPInterfaceIPKey}) {
        EXPECT_FALSE(r.contains(absent)) << absent;
    }
    for (const char* zero : {kVLPingAPIUptimeKey, kVLPingAPIEncryptionKey, kVLPingApiScannerStatus,
                             kVLPingAPIIndexStatus, kVLPingAPIId3Status, kVLPingAPIThumbGenerationStatus}) {
        // Presence is asserted before the value, so the zero checked next is one that was really
        // stored and not the reading of a missing entry.
        ASSERT_TRUE(r.contains(zero)) << zero;
        EXPECT_EQ(r[zero].doubleValue(), 0) << zero;
    }
    // With no UID in the reply there is no serial to hand on, and the connection manager is not
    // told an empty one.
    EXPECT_TRUE(status->serials.empty());
}

// None known means the search has to go on, and with two known it goes on as well; a single known
// device is the case that ends it.
TEST_F(PingTest, DiscoveryStopsListeningOnlyWhenExactlyOneDeviceIsKnown) {
    for (std::size_t known : {0u, 1u, 2u}) {
        // For 2 the list holds the same address twice. Discovery still keeps listening, so the
        // rule counts entries and not distinct addresses.
        discovery->devices.assign(known, std::string("10.0.0.1"));
        // The fake is shared by the three rounds, so the log is emptied to make the comparison
        // below cover this round alone.
        discovery->calls.clear();
        auto ping = made<VLPingAPI>();
        ping->startPingRequest();
        // A new ping object brings its own link, so the newest one belongs to this round.
        links().back()->finish(kFullStatus);
        EXPECT_EQ(discovery->calls, known == 1 ? std::vector<std::string>{"stop"} : std::vector<std::string>{})
            << known;
    }
}

// A transport failure means the device was not reached, so more follows than the failed result:
// the registration is reset, an address is set from reachability, and the failure goes to
// analytics.
TEST_F(PingTest, ATransportFailureResetsTheRegistrationAndFallsBackToTheGatewayAddress) {
    status->reachability = "127.0.0.1";
    auto ping = made<VLPingAPI>();
    ping->startPingRequest();
    link().fail(transportError());

    EXPECT_EQ(delegate->only().result[kVLPingAPIResultKey].stringValue(), kAPI_PING_FAILED);
    // A failed ping reports the result key alone; no status key is present, not even the ones that
    // default to zero on success.
    EXPECT_EQ(delegate->only().result.size(), 1u);
    // One attempt: the ping does not take part in the three retries that the video listing makes.
    EXPECT_EQ(link().attempts(), 1);
    EXPECT_EQ(status->registrationResets, 1);
    EXPECT_EQ(status->addressesSet, std::vector<std::string>{"127.0.0.1"});
    ASSERT_EQ(analytics->failures.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the message that follows depends on the error and is not checked.
    EXPECT_EQ(analytics->failures[0].rfind("Ping (serviceStatus.psp) - failed with message ", 0), 0u);
}

TEST_F(PingTest, NoFallbackWhileADiscoveredDeviceHasAnAddress) {
    // The first device has no address and the second has one. One usable address anywhere in the
    // list is enough to hold back the fallback, so the check must not stop at the first entry.
    discovery->devices = {std::nullopt, std::string("10.0.0.9")};
    auto ping = made<VLPingAPI>();
    ping->startPingRequest();
    link().fail(transportError());
    // The reset does not depend on discovery: it happens here as well, and only the address
    // fallback is held back.
    EXPECT_EQ(status->registrationResets, 1);
    EXPECT_TRUE(status->addressesSet.empty());
}

TEST_F(PingTest, ARefusedOrUnreadableReplyFailsWithoutResetOrFallback) {
    // An explicit refusal, JSON without a stat, a page that is not JSON, and an empty body. All of
    // them arrive as finished requests, so the device did answer and its registration and address
    // are left as they are.
    for (const char* body : {R"({"stat": "FAIL"})", R"({"data": {}})", "<html/>", ""}) {
        // Without clearing, the callback of the previous body would still be recorded when this
        // round looks for its single one.
        delegate->calls.clear();
        auto ping = made<VLPingAPI>();
        ping->startPingRequest();
        links().back()->finish(body);
        EXPECT_EQ(delegate->only().result[kVLPingAPIResultKey].stringValue(), kAPI_PING_FAILED) << body;
        EXPECT_EQ(links().back()->attempts(), 1) << body;
    }
    // These counts run over the four bodies together, so a single reset, fallback or analytics
    // entry in any round would show here.
    EXPECT_EQ(status->registrationResets, 0);
    EXPECT_TRUE(status->addressesSet.empty());
    EXPECT_TRUE(analytics->failures.empty());
}

TEST_F(PingTest, ASilentCancelStillReportsTheFailure) {
    auto ping = made<VLPingAPI>();
    ping->startPingRequest();
    ping->cancelAndReportSilently(true);
    // The link is cancelled with its delegate kept, which is why the failure sent below can still
    // reach the ping and be reported.
    EXPECT_EQ(link().cancelsKeepingDelegate, 1);
    EXPECT_TRUE(ping->silentReport());
    link().fail(transportError(4));
    EXPECT_EQ(delegate->only().result[kVLPingAPIResultKey].stringValue(), kAPI_PING_FAILED);

    // A new start forgets it and drops the earlier request without a callback.
    ping->startPingRequestAsync(false);
    EXPECT_FALSE(ping->silentReport());
    // The false passed to the start shows up twice: as the ping's async state and as a synchronous
    // call on the link.
    EXPECT_FALSE(ping->async());
    EXPECT_TRUE(link().call().synchronous);
}

TEST_F(PingTest, BounceReportsOkOrFailed) {
    // Case of the stat does not matter ("oK" passes), and a refusal, an unreadable body and a
    // transport failure all end in the same failed value.
    const struct {
        const char* body;  // null: a transport failure
        const char* value;
    } cases[] = {
        {R"({"stat": "OK"})", kVLBounceWirelessClientResultOK},
        {R"({"stat": "oK"})", kVLBounceWirelessClientResultOK},
        {R"({"stat": "FAIL"})", kVLBounceWirelessClientResultFailed},
        {"not json", kVLBounceWirelessClientResultFailed},
        {nullptr, kVLBounceWirelessClientResultFailed},
    };
    for (const auto& c : cases) {
        delegate->calls.clear();
        auto bounce = made<VLBounceWirelessClientAPI>();
        bounce->bounceWirelessClient();
        ASSERT_EQ(links().back()->call().endpoint, "bounceMe.psp");
        if (c.body) {
            links().back()->finish(c.body);
        } else {
            links().back()->fail(transportError());
        }
        EXPECT_EQ(delegate->only().result[kVLBounceWirelessClientResultKey].stringValue(), c.value)
            << (c.body ? c.body : "transport failure");
        // A bounce is sent once whatever the outcome; neither a refusal nor a transport failure
        // repeats it.
        EXPECT_EQ(links().back()->attempts(), 1);
    }
    // Of the five rounds only the last is a transport failure, so one analytics entry shows that
    // refusals and unreadable replies are not logged there.
    EXPECT_EQ(analytics->failures.size(), 1u);
}

/// The wake-up against a fake link, with time on a manual clock.
class WakeUpTest : public wstest::StatusTest {
protected:
    // The observer counts wake-up result notifications. The tests below rely on one being posted
    // for each failed attempt, the final one included, and none for a success.
    void SetUp() override {
        wstest::StatusTest::SetUp();
        token = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLNetManWakeUpResultNotification, nullptr, [this](const pf::Notification&) { ++notifications; });
    }
    // One test switches the current device to a tablet. That device is shared state outliving the
    // fixture, so it is put back here for the tests that follow.
    void TearDown() override {
        pf::Device::resetCurrentDevice();
        wstest::StatusTest::TearDown();
    }

    /// Fails the running attempt `after` seconds from now.
    void failAfter(double after) {
        // With 0 the clock stays where it is and the attempt fails at the present moment, without
        // setting off timers that are due.
        if (after > 0) clock.advance(after);
        link().fail(transportError());
    }
    // Re-pings run again on the same link, so this one count covers the whole wake-up.
    int attempts() { return link().attempts(); }

    // Being a member, the clock is in place before SetUp and the test body run, so the re-ping
    // timers started there follow it and no test really waits.
    pf::test::ManualClockScope clock;
    std::shared_ptr<pf::NotificationToken> token;
    int notifications = 0;
};

// Neither a second link nor a second attempt appears, so callers may start a wake-up again without
// checking whether one is running.
TEST_F(WakeUpTest, ASecondStartWhileARequestIsInFlightDoesNothing) {
    auto wake = made<VLWakeUpPingUtility>();
    wake->startWakeUp();
    wake->startWakeUp();
    EXPECT_EQ(links().size(), 1u);
    EXPECT_EQ(attempts(), 1);
}

TEST_F(WakeUpTest, UsesTheEnginesDefaultTimeOutEvenOnANAS) {
    status->nas = true;
    auto wake = made<VLWakeUpPingUtility>();
    wake->startWakeUp();
    EXPECT_EQ(link().call().endpoint, "serviceStatus.psp");
    // The first check ties the request to the engine's default and the second pins that default at
    // 10 s, so a change to either shows up separately. The timing tests below fail attempts after
    // the same 10 s.
    EXPECT_EQ(link().call().timeOutSeconds, RQEHTTPRequest::defaultTimeOutSeconds());
    EXPECT_EQ(RQEHTTPRequest::defaultTimeOutSeconds(), 10);
}

TEST_F(WakeUpTest, SuccessClosesTheAlertAndCarriesTheWakeUpKey) {
    // Exactly one known device is the case in which a plain ping stops discovery, so the empty
    // discovery log below shows a real difference between the two.
    discovery->devices = {std::string("10.0.0.1")};
    auto wake = made<VLWakeUpPingUtility>();
    wake->startWakeUp();
    link().finish(kFullStatus);
    const pf::Dictionary& r = delegate->only().result;
    EXPECT_EQ(delegate->only().selector, "wakeUpFinishedWithResult:");
    // The result is the ping's own dictionary with the wake-up key added, so a delegate can read
    // both outcomes and the status values from it.
    EXPECT_EQ(r[kVLNetManWakeUpResultKey].stringValue(), kVLNetManWakeUpOK);
    EXPECT_EQ(r[kVLPingAPIResultKey].stringValue(), kAPI_PING_OK);
    EXPECT_EQ(status->serials, std::vector<std::string>{"ZX-0042"});
    EXPECT_EQ(alerts->calls, std::vector<std::string>{"closeNotEstablished"});
    EXPECT_TRUE(discovery->calls.empty());  // the wake-up leaves discovery listening
    EXPECT_EQ(notifications, 0);
}

// One cycle is 15 s: 10 s until the attempt fails and 5 s until the next. Re-pings start at 15,
// 30, 45, 60, 75 and 90 s; the seventh attempt, begun at 90 s, fails at 100 s and is the first
// failure past the limit.
TEST_F(WakeUpTest, RePingsEveryFiveSecondsAndFailsOnceAtTheFirstFailureAfterNinetySeconds) {
    auto wake = made<VLWakeUpPingUtility>();
    wake->startWakeUp();
    // Attempts that fail 10 s after they start, as a silent device's do.
    double elapsed = 0;
    // The bound of 200 s ends the loop if no final failure comes, so a broken limit fails the
    // checks below instead of looping for ever.
    while (delegate->calls.empty() && elapsed < 200) {
        failAfter(10);
        elapsed += 10;
        // Each failed attempt posts one notification, even while the delegate has heard nothing
        // yet.
        EXPECT_EQ(notifications, attempts()) << "at " << elapsed;
        // Leaving here skips the 5 s wait, so the elapsed time stops at 100 and not at 105.
        if (!delegate->calls.empty()) break;
        // Nothing before the 5 s are up, then one re-ping.
        const int before = attempts();
        // The wait is split into 4.9 s and 0.1 s to catch a re-ping that comes early as well as
        // one that does not come.
        clock.advance(4.9);
        EXPECT_EQ(attempts(), before);
        clock.advance(0.1);
        EXPECT_EQ(attempts(), before + 1);
        elapsed += 5;
    }
    // Failures at 10, 25, ... 85 s re-ping; the one at 100 s is final.
    EXPECT_DOUBLE_EQ(elapsed, 100);
    EXPECT_EQ(attempts(), 7);
    EXPECT_EQ(notifications, 7);
    const pf::Dictionary& r = delegate->only().result;
    EXPECT_EQ(r[kVLNetManWakeUpResultKey].stringValue(), kVLNetManWakeUpFailed);
    EXPECT_EQ(r[kVLPingAPIResultKey].stringValue(), kAPI_PING_FAILED);
    EXPECT_EQ(r.size(), 2u);
    // The six failures that lead to a re-ping raise this alert; the seventh raises the
    // connection-lost one in its place.
    EXPECT_EQ(alerts->count("notEstablished"), 6);
    EXPECT_EQ(alerts->count("connectionLost"), 1);
    EXPECT_EQ(alerts->count("reestablishing"), 1);  // the service was up
    EXPECT_EQ(alerts->reestablishingDelegate, application->phoneRoot);
    // Seven failures give just one stop followed by one start, so discovery is not restarted for
    // every attempt.
    EXPECT_EQ(discovery->calls, (std::vector<std::string>{"stop", "start"}));
    // The registration is reset on each failed attempt, whereas analytics below hears of the final
    // failure alone.
    EXPECT_EQ(status->registrationResets, 7);
    ASSERT_EQ(analytics->failures.size(), 1u);
    EXPECT_EQ(analytics->failures[0].rfind("Wake up (serviceStatus.psp) - failed with message ", 0), 0u);

    // Nothing more follows.
    clock.advance(60);
    // Sixty more seconds would hold twelve re-ping intervals, so an unchanged count shows that no
    // timer is left.
    EXPECT_EQ(attempts(), 7);
    EXPECT_EQ(delegate->calls.size(), 1u);
}

TEST_F(WakeUpTest, AFailureAtExactlyNinetySecondsIsFinal) {
    auto wake = made<VLWakeUpPingUtility>();
    wake->startWakeUp();
    // A failure at 85 s is still under the limit and earns a re-ping, which starts at 90 s and
    // then fails without the clock moving. That puts the second failure on the limit itself, so
    // the comparison has to include 90.
    failAfter(85);
    EXPECT_TRUE(delegate->calls.empty());
    clock.advance(5);
    ASSERT_EQ(attempts(), 2);
    link().fail(transportError());
    EXPECT_EQ(delegate->only().result[kVLNetManWakeUpResultKey].stringValue(), kVLNetManWakeUpFailed);
}

TEST_F(WakeUpTest, TheFinalFailureAfterALossTheAppIsRepairingPostsInsteadOfAlerting) {
    // In the first row the app is already reconnecting, so a notification replaces the alert. In
    // the second the service was up and nobody is repairing it, so the alert appears. In the third
    // the service was already down, so there is no such alert but automatic upload is cancelled.
    const struct {
        bool reestablishing;
        long service;
        bool tablet;
        int reestablishAlerts, uploadCancels, failedNotifications;
    } cases[] = {
        {true, 1, false, 0, 0, 1},
        {false, 1, true, 1, 0, 0},
        {false, 0, false, 0, 1, 0},
    };
    for (const auto& c : cases) {
        application->reestablishing = c.reestablishing;
        status->service = c.service;
        pf::Device::currentDevice()->setUserInterfaceIdiom(c.tablet ? pf::UserInterfaceIdiom::Pad
                                                                    : pf::UserInterfaceIdiom::Phone);
        // The fakes live through all three rows, so their logs, delegate and counter are reset to
        // keep a row from seeing the one before.
        alerts->calls.clear();
        alerts->reestablishingDelegate = nullptr;
        netManager->autoUploadCancels = 0;
        int failedPosts = 0;
        auto t = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLReestablishConnectionFailedNotification, nullptr, [&](const pf::Notification&) { ++failedPosts; });
        auto wake = made<VLWakeUpPingUtility>();
        // A synchronous wake-up treats its first failure as final, which brings on the closing
        // steps without moving the clock.
        wake->startWakeUPAsync(false);
        links().back()->fail(transportError());
        EXPECT_EQ(alerts->count("reestablishing"), c.reestablishAlerts);
        if (c.reestablishAlerts) {
            EXPECT_EQ(alerts->reestablishingDelegate, application->tabletRoot);
        }
        EXPECT_EQ(netManager->autoUploadCancels, c.uploadCancels);
        EXPECT_EQ(failedPosts, c.failedNotifications);
        // The connection-lost alert comes in all three rows; what varies is only what accompanies
        // it.
        EXPECT_EQ(alerts->count("connectionLost"), 1);
    }
}

TEST_F(WakeUpTest, ASynchronousWakeUpFailsAtOnce) {
    status->reachability = "127.0.0.1";
    auto wake = made<VLWakeUpPingUtility>();
    wake->startWakeUPAsync(false);
    EXPECT_TRUE(link().call().synchronous);
    link().finish(R"({"stat": "FAIL"})");  // a refusal counts as a failed attempt
    EXPECT_EQ(delegate->only().result[kVLNetManWakeUpResultKey].stringValue(), kVLNetManWakeUpFailed);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(status->addressesSet, std::vector<std::string>{"127.0.0.1"});
    // Twice the re-ping interval passes, so a timer wrongly set by the synchronous path would have
    // fired.
    clock.advance(10);
    EXPECT_EQ(attempts(), 1);
}

// A relay has its own, shorter limit. Failures come at 10, 25 and 40 s; the third is the first one
// past 35 s and asks the relay to reconnect instead of scheduling a ping.
TEST_F(WakeUpTest, OnARelayTheFirstFailureAfterThirtyFiveSecondsReconnects) {
    relay->selected = true;
    for (bool reconnected : {true, false}) {
        delegate->calls.clear();
        // Emptied for each round, so that entry 0 below is the callback of this wake-up.
        relay->pending.clear();
        alerts->calls.clear();
        auto wake = made<VLWakeUpPingUtility>();
        wake->startWakeUp();
        auto& l = *links().back();
        // Failures at 10 and 25 s ping again; the one at 40 s asks the relay.
        for (int i = 0; i < 2; ++i) {
            clock.advance(10);
            l.fail(transportError());
            EXPECT_TRUE(relay->pending.empty());
            // These 5 s let the re-ping start, so the next failure has a running attempt to end.
            clock.advance(5);
        }
        clock.advance(10);
        l.fail(transportError());
        ASSERT_EQ(relay->pending.size(), 1u);
        EXPECT_EQ(l.attempts(), 3);
        // Time for six re-pings passes while the relay's answer is open; the wake-up must wait for
        // that answer and neither ping nor report.
        clock.advance(30);
        EXPECT_EQ(l.attempts(), 3);  // no re-ping while the relay reconnects
        EXPECT_TRUE(delegate->calls.empty());

        // The test answers for the relay. Success brings neither a result nor an alert at this
        // point, while failure ends the wake-up at once, well before 90 s.
        relay->pending[0](reconnected);
        if (reconnected) {
            EXPECT_TRUE(delegate->calls.empty());
            EXPECT_EQ(alerts->count("connectionLost"), 0);
        } else {
            EXPECT_EQ(delegate->only().result[kVLNetManWakeUpResultKey].stringValue(), kVLNetManWakeUpFailed);
            EXPECT_EQ(alerts->count("connectionLost"), 1);
        }
    }
}

TEST_F(WakeUpTest, CancelDropsTheScheduledRePing) {
    auto wake = made<VLWakeUpPingUtility>();
    wake->startWakeUp();
    failAfter(10);
    // No request is running at this moment, only the 5 s timer, so cancel has to drop the timer
    // too and not just the link.
    wake->cancel();
    EXPECT_TRUE(link().cancelled);
    // Long enough to pass both the re-ping interval and the 90 s limit, so neither a late ping nor
    // a late failure can hide.
    clock.advance(100);
    EXPECT_EQ(attempts(), 1);
    EXPECT_TRUE(delegate->calls.empty());
}

}  // namespace
