// The rating prompt: per-version counters, when it may ask, the network
// check and path, the answers (buttons, stars, the feedback mail's results),
// hiding on resign-active, one alert at a time, and counting under load.

#include <thread>

#include "RatingTestSupport.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/foundation/VLRatingPromptServices.h"
#include "app/playback/VLRatingServices.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/UIConstants.h"
#include "support/Peers.h"

using ratingtest::RatingFixture;

namespace {

// The address expected for the default flavour with no settings changed. The flavour test below
// expects a different id for flavour 1.
constexpr char kRatewellReviewURL[] = "store-review://reviews?id=1180000201&action=write-review";

// Tests act through Ratewell's class operations or its shared instance, then read the results from
// the user defaults, the fake neighbours' call log and the application's opened URLs. The clock,
// the reachability flags and the network names are set by each test.
class RatingPromptTest : public RatingFixture {
protected:
    void SetUp() override {
        RatingFixture::SetUp();
        // Without this the network check would use another probe address; with it, tests that do
        // not care about the probe get an answer from loopback.
        defaults()->setObject(pf::Value(server.url("/echo")), kVLRatewellProbeURLKey);
    }
    void TearDown() override {
        // Closed before the base fixture is torn down, with a second on the test clock for the
        // closing to finish.
        if (auto alert = Ratewell::sharedInstance()->ratingAlert(); alert && alert->isVisible()) alert->close();
        pf::UITestDriver::advance(1);
        RatingFixture::TearDown();
    }
    /// Weighted events counted, the prompt asked for with the last.
    void significantEvents(long units, bool showRating) {
        // Every event weighs 1, and only the last may prompt: significantEvents(9, true) sends
        // eight events with false and one with true. With 0 units nothing is sent.
        for (long i = 0; i < units; ++i) Ratewell::userDidSignificantEvent(1, showRating && i + 1 == units);
        // The counting and the prompt are finished only after the loop has run, so callers can
        // check the result directly.
        pf::test::runUntilIdle();
    }
    std::shared_ptr<VLRatingAlertView> shownAlert() const {
        // The instance may still hold an alert that is no longer visible; that case is returned as
        // null, so a null here means nothing is on screen.
        auto alert = Ratewell::sharedInstance()->ratingAlert();
        return alert && alert->isVisible() ? alert : nullptr;
    }
    void setEligible(const std::string& version = "7") {
        // Writes the threshold of ten straight into the defaults. No event is sent, so this cannot
        // bring up the prompt by itself.
        defaults()->setInteger(10, significantEventCountDefaultsKey(version));
    }
    const std::vector<std::string>& openedURLs() const { return pf::Application::sharedApplication()->openedURLs(); }

    pftest::MisbehavingServer server;
};

// Each key ends in the version, so changing the version selects another set of counters without
// erasing the old one.
TEST_F(RatingPromptTest, CountersCarryTheVersionAndANewVersionStartsFromZero) {
    Ratewell::appLaunched(false);
    // Weights add up rather than counting calls: 2 and 3 give 5.
    Ratewell::userDidSignificantEvent(2, false);
    Ratewell::userDidSignificantEvent(3, false);
    pf::test::runUntilIdle();
    // The keys are spelled out here instead of being built by the helper functions, so a change to
    // the stored names, which would orphan existing counters, fails this test.
    EXPECT_EQ(defaults()->integerForKey("kRatewellUseCount7"), 1);
    EXPECT_EQ(defaults()->integerForKey("kRatewellSignificantEventCount7"), 5);
    EXPECT_EQ(defaults()->stringForKey("kRatewellTrakingVersion7"), "7");
    const double firstUse = defaults()->doubleForKey("kRatewellFirstUseDate7");
    EXPECT_EQ(firstUse, now());

    // Time moves on so that a first-use date rewritten by the reset would differ from the one read
    // above.
    pf::test::advance(60);
    Ratewell::sharedInstance()->resetSignificantEventCount();
    EXPECT_EQ(eventCount(), 0);
    EXPECT_EQ(defaults()->doubleForKey("kRatewellFirstUseDate7"), firstUse) << "the first use is kept";

    // "No, thanks" in version 7 does not hold in version 8.
    defaults()->setBool(true, "kRatewellDeclinedToRate7");
    setEligible("7");
    neighbours->setVersion("8");
    // The ten events set for version 7 do not help: version 8 has its own count, still 0.
    EXPECT_FALSE(Ratewell::sharedInstance()->ratingConditionsHaveBeenMet());
    significantEvents(10, false);
    EXPECT_EQ(eventCount("8"), 10);
    // Events alone do not count as a use; only a launch raises that counter.
    EXPECT_EQ(defaults()->integerForKey("kRatewellUseCount8"), 0);
    EXPECT_TRUE(Ratewell::sharedInstance()->ratingConditionsHaveBeenMet());
}

// Automatic prompts need at least ten events, no decline, no rating for this version, and either
// no reminder or one more than three days old. A user-initiated request passes in spite of all of
// these.
TEST_F(RatingPromptTest, ConditionsTable) {
    struct Case {
        const char* name;
        bool declined;
        bool rated;
        // Seconds since "Remind me later" was chosen. No value is stored as date 0, which means no
        // reminder. Three days are 3 * 86400 = 259200 seconds, and exactly that age is still too
        // early.
        std::optional<double> reminderAgo;
        long count;
        bool userInitiated;
        bool met;
    };
    const Case cases[] = {
        {"nine events", false, false, std::nullopt, 9, false, false},
        {"ten events", false, false, std::nullopt, 10, false, true},
        {"declined", true, false, std::nullopt, 40, false, false},
        {"rated", false, true, std::nullopt, 40, false, false},
        {"reminder under 3 days", false, false, 259100, 40, false, false},
        {"reminder just at 3 days", false, false, 259200, 40, false, false},
        {"reminder over 3 days", false, false, 259300, 40, false, true},
        {"reminder over 3 days, nine events", false, false, 259300, 9, false, false},
        {"user-initiated, nothing counted", false, false, std::nullopt, 0, true, true},
        {"user-initiated after a decline and a rating", true, true, 10, 0, true, true},
    };
    // Keeps the computed reminder dates well away from 0: with a clock starting at zero, 400000 -
    // 259300 still leaves 140700.
    pf::test::advance(400000);
    for (const Case& c : cases) {
        // All four values are written for each case, because the defaults persist and a decline
        // from one row would otherwise decide the next.
        defaults()->setBool(c.declined, declinedToRateDefaultsKey("7"));
        defaults()->setBool(c.rated, ratedCurrentVersionDefaultsKey("7"));
        defaults()->setDouble(c.reminderAgo ? now() - *c.reminderAgo : 0, reminderRequestDateDefaultsKey("7"));
        defaults()->setInteger(c.count, significantEventCountDefaultsKey("7"));
        EXPECT_EQ(Ratewell::sharedInstance()->ratingConditionsHaveBeenMetAndUserInitiatedRateAction(c.userInitiated),
                  c.met)
            << c.name;
    }
}

// Reachable counts only without "connection required", while a transient connection counts with or
// without it. Flags that cannot be read are treated as no network.
TEST_F(RatingPromptTest, NetworkCheckReadsTheZeroAddressFlags) {
    using F = pf::NetworkReachabilityFlags;
    struct Case {
        const char* name;
        std::optional<std::uint32_t> flags;
        bool connected;
    };
    const Case cases[] = {
        {"unreadable", std::nullopt, false},
        {"nothing", 0u, false},
        {"reachable", F::kNetworkReachabilityFlagsReachable, true},
        {"reachable, connection required",
         F::kNetworkReachabilityFlagsReachable | F::kNetworkReachabilityFlagsConnectionRequired, false},
        {"transient", F::kNetworkReachabilityFlagsTransientConnection, true},
        {"transient, connection required",
         F::kNetworkReachabilityFlagsTransientConnection | F::kNetworkReachabilityFlagsConnectionRequired, true},
    };
    auto prompt = Ratewell::sharedInstance();
    for (const Case& c : cases) {
        reachability->flags = c.flags;
        EXPECT_EQ(prompt->connectedToNetwork(), c.connected) << c.name;
        // Confirms that the model was really asked in this case, and guards the dereference on the
        // next line.
        ASSERT_TRUE(reachability->lastAddress);
        EXPECT_EQ(*reachability->lastAddress, pf::SocketAddress::ipv6Any());
    }
}

// The check only needs a probe that can be started. A stalled, closed or refused one still counts
// as connected; an empty address, from which no request can be made, does not.
TEST_F(RatingPromptTest, TheProbeIsAskedForButItsAnswerDoesNotMatter) {
    auto prompt = Ratewell::sharedInstance();
    struct Case {
        const char* name;
        std::string address;
        bool connected;
    };
    const Case cases[] = {
        {"answered", server.url("/echo"), true}, {"stalled", server.url("/stall-head"), true},
        {"closed", server.url("/close"), true},  {"refused", "http://127.0.0.1:1/", true},
        {"not an address", "", false},
    };
    for (const Case& c : cases) {
        defaults()->setObject(pf::Value(c.address), kVLRatewellProbeURLKey);
        EXPECT_EQ(prompt->connectedToNetwork(), c.connected) << c.name;
        // Lets the work of this probe run before the next case replaces the address.
        pf::test::runUntilIdle();
    }
    defaults()->setObject(pf::Value(server.url("/stall-head")), kVLRatewellProbeURLKey);
    ASSERT_TRUE(prompt->connectedToNetwork());
    auto probe = prompt->probe();
    ASSERT_TRUE(probe);
    // A locally cached answer would not touch the network, so the probe must bypass the cache.
    EXPECT_EQ(probe->originalRequest()->cachePolicy(), pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(probe->originalRequest()->timeoutInterval(), 20);
    EXPECT_EQ(probe->originalRequest()->URL()->absoluteString(), server.url("/stall-head"));
}

// One of three is enough: a network with a non-empty name, remote access, or a NAS. The last row
// shows the NAS counting even though the network name is empty.
TEST_F(RatingPromptTest, NetworkPathTable) {
    struct Case {
        const char* name;
        std::optional<std::string> network;
        bool remote;
        bool nas;
        bool allowed;
    };
    const Case cases[] = {
        {"a named network", std::string("Home"), false, false, true},
        {"an empty name", std::string(), false, false, false},
        {"none", std::nullopt, false, false, false},
        {"remote access", std::nullopt, true, false, true},
        {"a NAS", std::string(), false, true, true},
    };
    for (const Case& c : cases) {
        neighbours->network = c.network;
        neighbours->remote = c.remote;
        neighbours->nas = c.nas;
        EXPECT_EQ(Ratewell::sharedInstance()->networkPathAllowsRating(), c.allowed) << c.name;
    }
}

// The count passes through 9, 10 and 11. Reaching ten is not enough by itself: the prompt waits
// for the first event after that whose caller allows it.
TEST_F(RatingPromptTest, NineUnitsNeverPromptAndTheTenthDoesWhenAsked) {
    significantEvents(9, true);
    EXPECT_FALSE(shownAlert());
    significantEvents(1, false);
    EXPECT_FALSE(shownAlert()) << "the caller did not ask for the prompt";
    EXPECT_EQ(eventCount(), 10);

    Ratewell::appLaunched(false);
    pf::test::runUntilIdle();
    EXPECT_FALSE(shownAlert()) << "a launch that may not prompt";

    significantEvents(1, true);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    // The notifications are added once for the shown alert, and none of the earlier refused
    // attempts added any.
    EXPECT_EQ(neighbours->count("addRateAppNotifications"), 1);
    EXPECT_EQ(alert->ratingView()->title()->text(), "Rate Pelloran");
    EXPECT_EQ(alert->ratingView()->message()->text(), "How would you rate your Pelloran experience?");
    EXPECT_EQ(alert->alertView()->buttonTitles(), (std::vector<std::string>{"No, thanks", "Remind me later"}));
}

// The count is already sufficient, so each refusal comes from the one condition under test: first
// the network, then the path, until remote access supplies a path.
TEST_F(RatingPromptTest, AnEventPromptNeedsTheNetworkAndThePath) {
    setEligible();
    reachability->flags = std::nullopt;
    significantEvents(1, true);
    EXPECT_FALSE(shownAlert()) << "no network";
    reachability->flags = pf::kNetworkReachabilityFlagsReachable;
    neighbours->network.reset();
    significantEvents(1, true);
    EXPECT_FALSE(shownAlert()) << "no path";
    neighbours->remote = true;
    significantEvents(1, true);
    EXPECT_TRUE(shownAlert());
}

// The network name stays unset throughout, and remote access and NAS are not turned on, so the
// second launch shows that a missing path does not stop a launch prompt.
TEST_F(RatingPromptTest, ALaunchThatMayPromptNeedsTheNetworkButNoPath) {
    setEligible();
    neighbours->network.reset();
    reachability->flags = std::nullopt;
    Ratewell::appLaunched(true);
    pf::test::runUntilIdle();
    EXPECT_FALSE(shownAlert()) << "no network";
    reachability->flags = pf::kNetworkReachabilityFlagsReachable;
    Ratewell::appLaunched(true);
    pf::test::runUntilIdle();
    EXPECT_TRUE(shownAlert());
    // The launch that was refused for lack of network is counted too, which gives 2.
    EXPECT_EQ(defaults()->integerForKey(useCountDefaultsKey("7")), 2);
}

// Declined and rated are both set, so rateApp() is refused, while the user's own request gets past
// them and stops only at the missing path.
TEST_F(RatingPromptTest, AUserInitiatedRatingIgnoresTheCountersButNeedsTheNetworkPath) {
    defaults()->setBool(true, declinedToRateDefaultsKey("7"));
    defaults()->setBool(true, ratedCurrentVersionDefaultsKey("7"));
    auto prompt = Ratewell::sharedInstance();
    prompt->rateApp();
    pf::test::runUntilIdle();
    EXPECT_FALSE(shownAlert()) << "not user-initiated";

    neighbours->network.reset();
    prompt->userInitiatedRateApp();
    pf::test::runUntilIdle();
    EXPECT_FALSE(shownAlert()) << "no network path";

    // A NAS provides the path although the network still has no name, and the same request now
    // succeeds.
    neighbours->nas = true;
    prompt->userInitiatedRateApp();
    pf::test::runUntilIdle();
    EXPECT_TRUE(shownAlert());
}

TEST_F(RatingPromptTest, ButtonsDeclineOrPutOff) {
    setEligible();
    auto prompt = Ratewell::sharedInstance();
    prompt->showRatingAlert();
    ASSERT_TRUE(pf::UITestDriver::tapButton("No, thanks"));
    EXPECT_TRUE(declined());
    EXPECT_FALSE(shownAlert());
    // Only the decline blocks here: the ten events are still stored and there is no reminder.
    EXPECT_FALSE(prompt->ratingConditionsHaveBeenMet());

    defaults()->setBool(false, declinedToRateDefaultsKey("7"));
    // Moves the clock so that the reminder date checked below belongs to this tap and not to an
    // earlier moment.
    pf::test::advance(1000);
    prompt->showRatingAlert();
    ASSERT_TRUE(shownAlert());
    ASSERT_TRUE(pf::UITestDriver::tapButton("Remind me later"));
    EXPECT_FALSE(declined());
    EXPECT_EQ(reminderDate(), now());
    // Putting off also clears the ten counted events, so a later prompt needs ten new ones as well
    // as the three days.
    EXPECT_EQ(eventCount(), 0);
    EXPECT_FALSE(shownAlert());
}

// Four stars is the dividing line. From there up, the review page opens and the version counts as
// rated, but only with a network. Below it the network does not matter: 3 stars without network
// still reports a problem, and 2 stars without mail shows the error and sets a reminder.
TEST_F(RatingPromptTest, StarsWithAndWithoutNetwork) {
    struct Case {
        long stars;
        bool network;
        bool mail;
        bool opensReview;
        bool reports;
        bool cantSend;
        const char* action;
    };
    const char* low = "Operation Type: Rate App below 4 stars";
    const char* high = "Operation Type: Rate App 4 stars or above";
    const Case cases[] = {
        {1, true, true, false, true, false, low},    {2, true, false, false, false, true, low},
        {3, false, true, false, true, false, low},   {4, true, true, true, false, false, high},
        {5, true, true, true, false, false, high},   {4, false, true, false, false, false, high},
        {5, false, true, false, false, false, high},
    };
    auto prompt = Ratewell::sharedInstance();
    for (const Case& c : cases) {
        const std::string name =
            std::to_string(c.stars) + (c.network ? " with" : " without") + " network" + (c.mail ? "" : ", no mail");
        // Clears what the previous case may have stored, so the checks on the rating and the
        // reminder see only this case's effects.
        defaults()->setBool(false, ratedCurrentVersionDefaultsKey("7"));
        defaults()->setDouble(0, reminderRequestDateDefaultsKey("7"));
        neighbours->calls.clear();
        neighbours->tracker->clearSentHits();
        // Opened URLs accumulate over the cases, so each case compares the growth of the list and
        // not its size.
        const std::size_t openedBefore = openedURLs().size();
        reachability->flags =
            c.network ? std::optional<std::uint32_t>(pf::kNetworkReachabilityFlagsReachable) : std::nullopt;
        pf::MailComposeViewController::setCanSendMail(c.mail);
        prompt->showRatingAlert();
        auto alert = shownAlert();
        ASSERT_TRUE(alert) << name;
        // A drag with a single point acts as a touch on the centre of the star.
        drag(alert->ratingView(), {centreOfStar(alert->ratingView(), static_cast<int>(c.stars))});

        EXPECT_FALSE(shownAlert()) << name;
        EXPECT_EQ(openedURLs().size() - openedBefore, c.opensReview ? 1u : 0u) << name;
        if (c.opensReview) {
            EXPECT_EQ(openedURLs().back(), kRatewellReviewURL) << name;
        }
        EXPECT_EQ(rated(), c.opensReview) << name;
        EXPECT_EQ(neighbours->count("completeRatingNotification"), c.opensReview ? 1 : 0) << name;
        EXPECT_EQ(neighbours->count("reportAProblemAfterNegativeRate"), c.reports ? 1 : 0) << name;
        EXPECT_EQ(neighbours->count("showCantSendEmailError"), c.cantSend ? 1 : 0) << name;
        // Only the failed mail sets a reminder straight away. Where the mail can be opened, the
        // reminder is left to the mail's own result.
        EXPECT_EQ(reminderDate(), c.cantSend ? now() : 0) << name;
        const auto hits = neighbours->tracker->sentHits();
        // Each answer is tracked once, including 4 and 5 stars without network, where no page
        // opens.
        ASSERT_EQ(hits.size(), 1u) << name;
        EXPECT_EQ(hits[0].category, "Activity");
        EXPECT_EQ(hits[0].action, c.action) << name;
        EXPECT_EQ(hits[0].label, "RateApp");
        EXPECT_FALSE(hits[0].value);
        // Gives the closed alert a second on the test clock before the next case shows a new one.
        pf::UITestDriver::advance(1);
    }
}

TEST_F(RatingPromptTest, TheReviewAddressFollowsTheFlavourAndTheSettings) {
    neighbours->flavour = 1;
    ASSERT_TRUE(Ratewell::rateAppIfInternetConnection());
    EXPECT_EQ(openedURLs().back(), "store-review://reviews?id=1180000202&action=write-review");
    // A stored identifier takes the place of the built-in one for flavour 1, so the next address
    // carries 42.
    defaults()->setInteger(42, kVLRatewellSecondFlavourStoreIdentifierKey);
    // APP_ID appears twice to show that each occurrence is replaced, not just the first.
    defaults()->setObject(pf::Value(std::string("store-review://app/APP_ID/review?again=APP_ID")),
                          kVLRatewellReviewURLTemplateKey);
    ASSERT_TRUE(Ratewell::rateAppIfInternetConnection());
    EXPECT_EQ(openedURLs().back(), "store-review://app/42/review?again=42");
    EXPECT_EQ(Ratewell::appStoreApplicationID(), "42");

    reachability->flags = std::nullopt;
    // The successful calls above may have marked the version as rated, so the flag is cleared; it
    // must stay false when the network is missing.
    defaults()->setBool(false, ratedCurrentVersionDefaultsKey("7"));
    const std::size_t before = openedURLs().size();
    EXPECT_FALSE(Ratewell::rateAppIfInternetConnection());
    EXPECT_EQ(openedURLs().size(), before);
    EXPECT_FALSE(rated());
}

// The delegate's neighbours reach the prompt through the installed services, so the prompt is
// installed before they are made.
TEST_F(RatingPromptTest, TheFeedbackMailsResultsPostponeOrRemind) {
    VLInstallRatingPrompt();
    const auto delegateNeighbours = makeLandedAppDelegateNeighbours();
    setEligible();
    pf::test::advance(500);
    delegateNeighbours->shouldRemindUserToRate();
    EXPECT_EQ(reminderDate(), now());
    EXPECT_EQ(eventCount(), 0);
    EXPECT_FALSE(rated());

    // The reminder has just reset the count to 0. It is set to ten again so that the reset by
    // postponeRateApp() can be seen.
    setEligible();
    delegateNeighbours->postponeRateApp();
    // Despite its name, postponing marks this version as rated, so it is not asked about again.
    EXPECT_TRUE(rated());
    EXPECT_EQ(eventCount(), 0);
    EXPECT_EQ(neighbours->count("completeRatingNotification"), 1);

    // The launch and the crash reset reach the counters as well, and so do the players.
    delegateNeighbours->rateAppLaunched();
    // Ten is stored first so that the reset matters: a count of 3 at the end shows that it ran
    // before the players' event, where 13 would mean it did not.
    setEligible();
    delegateNeighbours->resetSignificantEventCount();
    VLRatingServicesProvider::current()->userDidSignificantEvent(3, false);
    pf::test::runUntilIdle();
    EXPECT_EQ(defaults()->integerForKey(useCountDefaultsKey("7")), 1);
    EXPECT_EQ(eventCount(), 3);
    VLUninstallRatingPrompt();
    // After uninstalling, the provider holds no services, so nothing of this test's prompt is left
    // for the next one.
    EXPECT_FALSE(VLRatingPromptServicesProvider::current());
}

// Hiding is not an answer: neither a decline nor a reminder is stored and the ten events remain,
// so the prompt may come back later.
TEST_F(RatingPromptTest, LeavingTheForegroundHidesTheAlertWithoutAnAnswer) {
    setEligible();
    auto prompt = Ratewell::sharedInstance();
    prompt->showRatingAlert();
    ASSERT_TRUE(shownAlert());
    pf::NotificationCenter::defaultCenter()->postNotificationName(pf::kApplicationWillResignActiveNotification);
    EXPECT_FALSE(shownAlert());
    EXPECT_FALSE(declined());
    EXPECT_EQ(reminderDate(), 0);
    EXPECT_EQ(eventCount(), 10);
}

TEST_F(RatingPromptTest, ASecondRequestWhileShowingMakesNoSecondAlert) {
    setEligible();
    auto prompt = Ratewell::sharedInstance();
    prompt->showRatingAlert();
    // Kept to compare by identity, so a replacement alert would be noticed even if only one were
    // visible.
    auto first = shownAlert();
    ASSERT_TRUE(first);
    // Both ways of asking are tried, by the user and by an event. Each would be allowed to prompt
    // if no alert were showing.
    prompt->userInitiatedRateApp();
    significantEvents(1, true);
    EXPECT_EQ(shownAlert(), first);
    EXPECT_EQ(alertsOnScreen().size(), 1u);
    EXPECT_EQ(neighbours->count("addRateAppNotifications"), 1);
}

// Each increment reads and rewrites a stored number, so two threads overlapping without protection
// would lose one. Half the calls take each way in, which shows that both are guarded against each
// other.
TEST_F(RatingPromptTest, ConcurrentEventsLoseNoIncrement) {
    constexpr int kThreads = 6;
    constexpr int kEach = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Adding t makes neighbouring threads start on different ways in, so the two are mixed
            // from the first round.
            for (int i = 0; i < kEach; ++i) {
                // Both ways in: the class operation and the instance counter.
                if ((i + t) % 2 == 0)
                    Ratewell::userDidSignificantEvent(1, false);
                else
                    Ratewell::sharedInstance()->incrementSignificantEventCountWithValue(1);
            }
            // One launch per thread, which gives a use count of 6 and runs that counter alongside
            // the events of the other threads.
            Ratewell::appLaunched(false);
        });
    // All threads are joined before the loop is run, so no new event can arrive after the queued
    // work has been drained.
    for (auto& thread : threads) thread.join();
    pf::test::runUntilIdle();
    // 6 threads with 40 events of weight 1 make 240; a smaller number would be a lost increment.
    EXPECT_EQ(eventCount(), kThreads * kEach);
    EXPECT_EQ(defaults()->integerForKey(useCountDefaultsKey("7")), kThreads);
}

}  // namespace
