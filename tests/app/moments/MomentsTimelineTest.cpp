// The timeline's data side against the simulated device: when the device is
// asked again, the first batch of changed days, the lazy rule and its budget,
// the busy flag, failures, and switching devices.

#include <gtest/gtest.h>

#include "MomentsTestSupport.h"
#include "app/moments/VLMomentsConstants.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/Device.h"

namespace {

using momentstest::waitOnMain;

// Drives a timeline loader directly, with a fake screen above it and a simulated device below, and
// judges it by the requests it sends and the days it then holds. A pass asks for the check values,
// then the list of days if those changed, then one batch of items; each step may end the pass. The
// request log, the store and the user defaults carry over from step to step inside a test. Days
// can appear before their batch is done, so tests settle before they clear the log or count.
class MomentsTimelineTest : public momentstest::MomentsDeviceTest {
protected:
    // Passes the library's description on to the device, so that a derived fixture can ask for
    // more days; without it the sample is used.
    explicit MomentsTimelineTest(std::vector<std::string> generate = {})
        : momentstest::MomentsDeviceTest(std::move(generate)) {}

    void SetUp() override {
        // The base gives the proxy and shownScreen the screen, and the loader needs both, so the
        // loader comes last. The screen is passed twice because it serves as the view controller
        // and as the receiver of the loader's calls.
        momentstest::MomentsDeviceTest::SetUp();
        shownScreen();
        loader = VLMomentsTimelineLoader::create(screen, screen);
        loader->momentsProxy = proxy;
        loader->viewDidLoad();
    }
    void TearDown() override {
        // The loader goes before the base drops the screen and closes down the store it works on.
        loader.reset();
        momentstest::MomentsDeviceTest::TearDown();
    }

    /// A pass run to its end.
    void refresh() {
        // The completion can come while a batch is still running, so settling follows it. A failed
        // assertion here leaves this helper, not the test that called it.
        bool done = false;
        loader->fetchMomentsSummaryWithCompletion([&] { done = true; });
        ASSERT_TRUE(waitOnMain([&] { return done; }));
        settle();
    }
    /// What was posted to the main queue and the store's answers, run out.
    void settle() {
        // Waits for the batch first and only then drains the main queue, since the end of a batch
        // can post more work.
        ASSERT_TRUE(waitOnMain([&] { return !loader->busy; }));
        pf::test::runUntilIdle();
    }

    /// The main loop run for a while of real time: what would follow has had its chance.
    static void quietFor(double seconds) {
        // The condition is never met, so the wait runs its whole time. Use it to show that
        // something does not happen.
        waitOnMain([] { return false; }, seconds);
    }

    std::vector<std::string> endpoints() {
        // Kept in the order received and with repeats, so comparing the whole list checks order,
        // number and the absence of others at once.
        std::vector<std::string> out;
        for (auto& r : device.requests()) out.push_back(r.endpoint);
        return out;
    }
    std::vector<pftest::SimDeviceRequest> batches() { return requestsTo("getMomentsSummaryDetails.psp"); }
    static std::string param(const pftest::SimDeviceRequest& r, const char* name) {
        const pftest::SimDeviceParam* p = r.param(name);
        return p ? p->value : "<none>";
    }

    VLMomentsTimelineLoaderPtr loader;
};

TEST_F(MomentsTimelineTest, APhoneAsksTwentyDaysOfNineItemsATabletFifteenOfEighteen) {
    EXPECT_EQ(loader->maxDatesInRequest, 20u);
    EXPECT_EQ(loader->itemsInSection, 9u);
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    // The limits are worked out in viewDidLoad, so a new device kind has no effect on them until
    // it is called again.
    loader->viewDidLoad();
    EXPECT_EQ(loader->maxDatesInRequest, 15u);
    EXPECT_EQ(loader->itemsInSection, 18u);
    // An unspecified kind gets the phone's limits.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Unspecified);
    loader->viewDidLoad();
    EXPECT_EQ(loader->maxDatesInRequest, 20u);
}

TEST_F(MomentsTimelineTest, TheFirstUpdateFillsTheScreenAndTheSameCheckValuesAskNothingMore) {
    loader->updateScreenContent();
    ASSERT_TRUE(waitOnMain([&] { return !loader->managedObjectDates.empty(); }));
    // The days are there before the batch has ended, and the third request below belongs to that
    // batch.
    settle();
    EXPECT_FALSE(loader->freshInstance);
    EXPECT_EQ(loader->managedObjectDates.size(), 9u);
    EXPECT_EQ(endpoints(), (std::vector<std::string>{"getMomentsChecksum.psp", "getMomentsSummary.psp",
                                                     "getMomentsSummaryDetails.psp"}));
    // The sample's days are few and small: the batch brought all of them.
    for (const auto& day : loader->managedObjectDates)
        EXPECT_EQ(static_cast<long>(day->dateItems().size()), day->itemsCount()) << *day->dateString();

    device.clearRequests();
    // The instance is no longer fresh, so this call ends before it reaches the device.
    loader->updateScreenContent();
    settle();
    EXPECT_TRUE(device.requests().empty()) << "a screen shown again without filters keeps what it shows";

    // This goes straight to a pass, which does ask for the check values and stops there because
    // they match the saved ones.
    refresh();
    EXPECT_EQ(endpoints(), (std::vector<std::string>{"getMomentsChecksum.psp"}))
        << "unchanged check values: the cache is shown, nothing more is asked";
}

TEST_F(MomentsTimelineTest, WithFiltersTheListOfDaysIsAskedEveryTime) {
    // The same choice is set in two places: the stored selection, and the percent-encoded string
    // the proxy holds.
    momentstest::storeMomentsFilter("Album", {"Summer"});
    proxy->filtersString = "%7B%22Album%22%3A%5B%22Summer%22%5D%7D";
    loader->updateScreenContent();
    ASSERT_TRUE(waitOnMain([&] { return !loader->managedObjectDates.empty(); }));
    settle();
    // Two rounds with nothing changed on the device, to show that the saved check values do not
    // cut a filtered pass short.
    for (int i = 0; i < 2; ++i) {
        device.clearRequests();
        loader->updateScreenContent();
        ASSERT_TRUE(waitOnMain([&] { return !requestsTo("getMomentsSummary.psp").empty(); }));
        settle();
        EXPECT_EQ(requestsTo("getMomentsSummary.psp").size(), 1u);
        EXPECT_EQ(requestsTo("getMomentsSummary.psp")[0].method, "POST");
    }
    // Filtered days are stored under the serial followed by the filter string, so they do not mix
    // with the unfiltered ones. Nothing was loaded without a filter, so the plain serial has no
    // root.
    EXPECT_TRUE(
        VLMomentsPersistencer::rootItemForDevice(std::string("SERIAL-1-%7B%22Album%22%3A%5B%22Summer%22%5D%7D")));
    EXPECT_FALSE(VLMomentsPersistencer::rootItemForDevice(std::string("SERIAL-1")));
}

TEST_F(MomentsTimelineTest, ACheckValueOfZeroShowsNoDays) {
    loader->updateScreenContent();
    ASSERT_TRUE(waitOnMain([&] { return !loader->managedObjectDates.empty(); }));
    settle();
    // Replaced after the days are shown and stored, so what follows shows that the cache does not
    // win over a check value of zero.
    device.replaceData("getMomentsChecksum.psp",
                       pf::Value(pf::Dictionary{{"momentsDatesCheckValue", 0}, {"momentsAllCheckValue", ""}}));
    refresh();
    EXPECT_TRUE(loader->managedObjectDates.empty());
    EXPECT_FALSE(loader->managedObjectDataSource);
    EXPECT_TRUE(screen->noContentShown);
    device.closeConnection("getMomentsChecksum.psp");
    refresh();
    EXPECT_TRUE(screen->noContentShown) << "a failed check request too";
}

TEST_F(MomentsTimelineTest, ACheckValueWithoutDaysIsAskedAgainAFewTimesFiveSecondsApart) {
    // The answer contradicts itself: a check value of 77 says that there are days, yet the list is
    // empty. That is the case the loader asks about again.
    device.replaceData("getMomentsSummary.psp",
                       pf::Value(pf::Dictionary{{"dateSummary", pf::Array{}},
                                                {"dateCount", 0},
                                                {"momentsDatesCheckValue", 77},
                                                {"momentsAllCheckValue", "seventy-seven"}}),
                       -1);
    auto summaries = [&] { return requestsTo("getMomentsSummary.psp").size(); };
    loader->updateScreenContent();
    // Its no-data state has set the first follow-up going.
    ASSERT_TRUE(waitOnMain([&] { return loader->countWasZero && loader->zeroCountFollowUps() == 1; }));
    EXPECT_EQ(summaries(), 1u);
    // Each round is 4.9 + 0.2 = 5.1 s, just over the interval. The requests go from 1 to 2, 3 and
    // 4.
    for (int pass = 1; pass <= 3; ++pass) {
        pf::UITestDriver::advance(4.9);
        settle();
        EXPECT_EQ(summaries(), static_cast<std::size_t>(pass)) << "not before 5 s";
        pf::UITestDriver::advance(0.2);
        // After rounds 1 and 2 the next follow-up must be under way, so the count reads 2 and then
        // 3. After round 3 none is left, and the screen says that there is no content.
        ASSERT_TRUE(waitOnMain([&] {
            return summaries() == pass + 1u &&
                   (pass < 3 ? loader->zeroCountFollowUps() == pass + 1 : screen->noContentShown);
        }));
    }
    EXPECT_EQ(loader->zeroCountFollowUps(), 3);
    pf::UITestDriver::advance(30);
    settle();
    EXPECT_EQ(summaries(), 4u) << "three follow-ups at most";

    // The next content update starts the count again.
    loader->freshInstance = true;
    loader->updateScreenContent();
    // The fifth request is the update's own, and the count is back at 1 rather than going on from
    // 3.
    ASSERT_TRUE(waitOnMain([&] { return summaries() == 5u && loader->zeroCountFollowUps() == 1; }));
    pf::UITestDriver::advance(5.1);
    ASSERT_TRUE(waitOnMain([&] { return summaries() == 6u; }));
    settle();
}

TEST_F(MomentsTimelineTest, AFailedListOfDaysKeepsTheCachedDays) {
    loader->updateScreenContent();
    ASSERT_TRUE(waitOnMain([&] { return !loader->managedObjectDates.empty(); }));
    settle();
    const std::size_t shown = loader->managedObjectDates.size();
    device.closeConnection("getMomentsSummary.psp");
    bool done = false;
    // Called directly, because a whole pass would find the check values unchanged and stop before
    // the list of days. The completion is due on failure as well.
    loader->invokeMomentsSummaryRequestWithCompletion([&] { done = true; });
    ASSERT_TRUE(waitOnMain([&] { return done; }));
    EXPECT_EQ(loader->managedObjectDates.size(), shown);
}

TEST_F(MomentsTimelineTest, AFailedBatchKeepsTheCachedDaysAndFreesTheNextOne) {
    loader->updateScreenContent();
    ASSERT_TRUE(waitOnMain([&] { return !loader->managedObjectDates.empty(); }));
    settle();
    const std::size_t shown = loader->managedObjectDates.size();
    device.closeConnection("getMomentsSummaryDetails.psp");
    // The batch is built by hand: the days already hold their items, so the loader would have no
    // reason to send one.
    std::vector<pf::Dictionary> entries{
        VLMomentsTimelineLoader::dictionaryForRequestFromItem(loader->managedObjectDates.front())};
    bool done = false;
    loader->fetchMomentsSummaryDetailsFromDatesArray(entries, 20, false, [&] { done = true; });
    // The flag is set within the call, before the main loop runs, so a second caller sees it at
    // once.
    EXPECT_TRUE(loader->busy);
    ASSERT_TRUE(waitOnMain([&] { return done; }));
    // A flag left set after a failure would make the loader drop each later batch.
    EXPECT_FALSE(loader->busy);
    EXPECT_EQ(loader->managedObjectDates.size(), shown);
    EXPECT_TRUE(loader->managedObjectDataSource);
}

TEST_F(MomentsTimelineTest, ABatchAskedWhileOneRunsIsDropped) {
    loader->updateScreenContent();
    ASSERT_TRUE(waitOnMain([&] { return !loader->managedObjectDates.empty(); }));
    settle();
    device.clearRequests();
    // The delay keeps the first batch unanswered while the second is asked for.
    device.delay("getMomentsSummaryDetails.psp", 0.3);
    std::vector<pf::Dictionary> entries{
        VLMomentsTimelineLoader::dictionaryForRequestFromItem(loader->managedObjectDates.front())};
    int completions = 0;
    loader->fetchMomentsSummaryDetailsFromDatesArray(entries, 20, false, [&] { ++completions; });
    loader->fetchMomentsSummaryDetailsFromDatesArray(entries, 20, false, [&] { ++completions; });
    // The main loop has not run since the two calls, so this one completion can only be the second
    // call's.
    EXPECT_EQ(completions, 1) << "the second is answered at once, unsent";
    ASSERT_TRUE(waitOnMain([&] { return completions == 2; }));
    EXPECT_EQ(batches().size(), 1u);
}

TEST_F(MomentsTimelineTest, AnotherDevicesProxyShowsThatDevicesDays) {
    loader->updateScreenContent();
    ASSERT_TRUE(waitOnMain([&] { return !loader->managedObjectDates.empty(); }));
    settle();
    ASSERT_EQ(loader->managedObjectDates.size(), 9u);

    // The second device: another library, another serial, the same screen kept.
    pftest::SimDevice other(pftest::SimDevice::Options{}, {"photos=12,days=3"});
    ASSERT_TRUE(other.running());
    // Only the loader gets the new proxy; the fixture's own still points to the first device for
    // the way back.
    loader->momentsProxy = VLMomentsProxy::initWithZrvDeviceBaseURL(other.baseURL(), "SERIAL-2");
    loader->updateScreenContent();
    // Checked without running the main loop: the old days must go within the call, not when the
    // new device answers.
    EXPECT_TRUE(loader->managedObjectDates.empty()) << "not the first device's days meanwhile";
    ASSERT_TRUE(waitOnMain([&] { return loader->managedObjectDates.size() == 3u; }));
    settle();
    EXPECT_EQ(loader->managedObjectDates.size(), 3u);

    // Back to the first: its own cache at once, and its own check values say it is unchanged.
    device.clearRequests();
    loader->momentsProxy = proxy;
    loader->updateScreenContent();
    // Again without a wait, so these nine days come from the store and not from the device.
    EXPECT_EQ(loader->managedObjectDates.size(), 9u);
    ASSERT_TRUE(waitOnMain([&] { return !requestsTo("getMomentsChecksum.psp").empty(); }));
    // Gives a list of days or a batch sent by mistake half a second to reach the log before it is
    // compared.
    quietFor(0.5);
    EXPECT_EQ(endpoints(), (std::vector<std::string>{"getMomentsChecksum.psp"}));
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // Each device keeps its check value under a key ending in its serial. A key shared by both
    // would let one device's value pass for the other's, so the bare key must stay unset.
    EXPECT_TRUE(defaults->objectForKey("com.halvorn.VLDefaultsGlobalMomentshHashKey-SERIAL-1").hasValue());
    EXPECT_TRUE(defaults->objectForKey("com.halvorn.VLDefaultsGlobalMomentshHashKey-SERIAL-2").hasValue());
    EXPECT_NE(defaults->objectForKey("com.halvorn.VLDefaultsGlobalMomentshHashKey-SERIAL-1"),
              defaults->objectForKey("com.halvorn.VLDefaultsGlobalMomentshHashKey-SERIAL-2"));
    EXPECT_FALSE(defaults->objectForKey("com.halvorn.VLDefaultsGlobalMomentshHashKey").hasValue());
}

TEST_F(MomentsTimelineTest, PullToRefreshEndsTheRefreshing) {
    // The days are loaded here without an earlier update, so a pull works as the first load too.
    loader->collectionViewRefresh();
    ASSERT_TRUE(waitOnMain([&] { return screen->refreshEnds == 1; }));
    EXPECT_FALSE(loader->managedObjectDates.empty());
}

/// Thirty days of two photos each.
class MomentsThirtyDaysTest : public MomentsTimelineTest {
protected:
    // Two photos a day stay under the limit of nine, so a day that was in a batch is complete.
    MomentsThirtyDaysTest() : MomentsTimelineTest({"photos=60,days=30"}) {}
};

TEST_F(MomentsThirtyDaysTest, APhoneBatchOfThirtyChangedDaysSpansTheFirstToTheTwentyFirst) {
    loader->updateScreenContent();
    ASSERT_TRUE(waitOnMain([&] { return batches().size() == 1u; }));
    settle();
    auto days = loader->managedObjectDates;
    ASSERT_EQ(days.size(), 30u);
    const auto sent = batches()[0];
    // The span runs from index 0 to index 20, both included, which is 21 days, while maxDays
    // carries the number of changed days, 30.
    EXPECT_EQ(param(sent, "newestDate"), *days[0]->dateString());
    EXPECT_EQ(param(sent, "oldestDate"), *days[20]->dateString());
    EXPECT_EQ(param(sent, "maxDays"), "30");
    EXPECT_EQ(param(sent, "dayLimit"), "9");
    EXPECT_EQ(param(sent, "inclusive"), "yes");
    EXPECT_NE(param(sent, "datesCheckValue"), "<none>");
    // Indexes 0 to 20 have their two photos; the nine days after them are listed but still empty.
    for (std::size_t i = 0; i < days.size(); ++i)
        EXPECT_EQ(days[i]->dateItems().size(), i <= 20 ? 2u : 0u) << "day " << i;
}

TEST_F(MomentsThirtyDaysTest, AnUnchangedAllCheckValueSendsNoBatch) {
    loader->updateScreenContent();
    ASSERT_TRUE(waitOnMain([&] { return batches().size() == 1u; }));
    settle();
    device.clearRequests();
    bool done = false;
    // The list of days is asked for a second time with nothing changed on the device. Nine days
    // still lack items, yet that alone does not start a batch here.
    loader->invokeMomentsSummaryRequestWithCompletion([&] { done = true; });
    ASSERT_TRUE(waitOnMain([&] { return done; }));
    settle();
    EXPECT_EQ(endpoints(), (std::vector<std::string>{"getMomentsSummary.psp"}))
        << "days 22 to 30 wait for the lazy rule";
}

/// Thirty days of fifty photos each.
class MomentsLazyRuleTest : public MomentsTimelineTest {
protected:
    // Fifty photos a day are more than the nine a phone shows, so each day asked for counts as
    // nine items.
    MomentsLazyRuleTest() : MomentsTimelineTest({"photos=1500,days=30"}) {}

    /// The days stored from the list of days, without a batch.
    void storeDaysOnly() {
        // The list is fetched through the proxy and stored by the test, past the loader, which
        // would have sent a first batch after it.
        bool done = false;
        std::optional<VLMomentsSummaryAnswer> summary;
        proxy->getMomentsSummaryWithcompletion([&](const std::optional<VLMomentsSummaryAnswer>& a) {
            summary = a;
            done = true;
        });
        ASSERT_TRUE(waitOnMain([&] { return done; }));
        ASSERT_TRUE(summary);
        storeAnswer(summary->data, proxy->currentUniqueDeviceID());
        // The dates check value a batch sends.
        pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(summary->datesCheckValue),
                                                            "com.halvorn.VLDefaultsChecksumKey-SERIAL-1");
        // The loader did not take part in the storing, so it has to read the root and the days
        // again.
        loader->reloadRootAndDays();
        // Clears the request for the list, so that the first request a test waits for is the
        // batch.
        device.clearRequests();
    }
};

TEST_F(MomentsLazyRuleTest, SectionZeroTakesTenDaysThenWidensOlderToTheBudget) {
    storeDaysOnly();
    ASSERT_EQ(loader->managedObjectDates.size(), 30u);
    loader->fetchDetailsIfNeededForSection(0);
    ASSERT_EQ(device.waitForRequests(1).size(), 1u);
    settle();
    auto sent = batches();
    ASSERT_EQ(sent.size(), 1u);
    const auto& days = loader->managedObjectDates;
    // Days 0-9 (90 items), then 10-18 while the budget is under 171.
    EXPECT_EQ(param(sent[0], "newestDate"), *days[0]->dateString());
    // Ten days make 90 items and each further day adds 9. Day 18 is the nineteenth, and 19 * 9 =
    // 171 reaches the budget.
    EXPECT_EQ(param(sent[0], "oldestDate"), *days[18]->dateString());
    EXPECT_EQ(param(sent[0], "maxDays"), "19");
    EXPECT_EQ(param(sent[0], "dayLimit"), "9");
    // Each day in the batch holds nine of its fifty photos, which is as many as the phone shows.
    for (std::size_t i = 0; i < days.size(); ++i)
        EXPECT_EQ(days[i]->dateItems().size(), i <= 18 ? 9u : 0u) << "day " << i;

    // Days that hold what they show are only looked at: the budget goes to the ones that lack.
    device.clearRequests();
    loader->fetchDetailsIfNeededForSection(0);
    ASSERT_EQ(device.waitForRequests(1).size(), 1u);
    settle();
    sent = batches();
    ASSERT_EQ(sent.size(), 1u);
    // Days 0 to 18 already hold their nine, so the batch starts at 19. It takes nine days, 19 to
    // 27, and leaves the last two for another call.
    EXPECT_EQ(param(sent[0], "newestDate"), *days[19]->dateString());
    EXPECT_EQ(param(sent[0], "oldestDate"), *days[27]->dateString());
    EXPECT_EQ(param(sent[0], "maxDays"), "9");
}

TEST_F(MomentsLazyRuleTest, AtTheEndTheWindowWidensToNewerDays) {
    storeDaysOnly();
    // The last section has no older days after it, so the window can only grow towards newer ones.
    loader->fetchDetailsIfNeededForSection(29);
    ASSERT_EQ(device.waitForRequests(1).size(), 1u);
    settle();
    auto sent = batches();
    ASSERT_EQ(sent.size(), 1u);
    const auto& days = loader->managedObjectDates;
    // Days 19-29 (99 items), then 18 down to 11 while under 171.
    EXPECT_EQ(param(sent[0], "newestDate"), *days[11]->dateString());
    EXPECT_EQ(param(sent[0], "oldestDate"), *days[29]->dateString());
    EXPECT_EQ(param(sent[0], "maxDays"), "19");
}

}  // namespace
