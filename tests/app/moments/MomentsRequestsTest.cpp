// The moments requests as the simulated device records them: their queries
// and bodies, the cache key, the answers' shapes, and the day's items page by
// page.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "MomentsTestSupport.h"
#include "app/moments/VLMomentsConstants.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/ui/View.h"

namespace {

using momentstest::waitOnMain;

class MomentsRequestsTest : public momentstest::MomentsDeviceTest {};

TEST_F(MomentsRequestsTest, WithoutFiltersEveryRequestIsAGetOfTheQueryAlone) {
    // Set last in the callback, after the values, so once the wait is over both are there to be
    // read. The other tests here wait in the same way.
    bool done = false;
    pf::Value dates, all;
    proxy->getMomentsSummaryChecksumWithCompletion([&](const pf::Value& d, const pf::Value& a) {
        dates = d;
        all = a;
        done = true;
    });
    ASSERT_TRUE(waitOnMain([&] { return done; }));
    // The first value is read as a number and the second as text, the two forms in which the
    // device sends its check values.
    EXPECT_GT(dates.integerValue(), 0);
    EXPECT_FALSE(all.stringValue().empty());
    auto sent = requestsTo("getMomentsChecksum.psp");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].target, "/getMomentsChecksum.psp?checksumType=momentsDatesCheckValue");
    EXPECT_EQ(sent[0].body, "");
    // With no filters there is no body at all, rather than an empty one, and the request goes out
    // as a GET.
    EXPECT_FALSE(proxy->filtersPostDataForMoments());
}

TEST_F(MomentsRequestsTest, WithFiltersTheBodyCarriesThemAndTheLanguageWithADash) {
    // Filters and language are both set before the body is asked for, since it is made from the
    // two: the filters as percent-encoded JSON, the language 4 as pt-BR.
    momentstest::storeMomentsFilter("Album", {"Summer"});
    setVLLanguage(4);
    const std::optional<std::string> body = proxy->filtersPostDataForMoments();
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, "filters=%7B%22Album%22%3A%5B%22Summer%22%5D%7D&languageID=pt-BR");
    bool done = false;
    // This request has no query of its own, so with filters its target is the bare path and
    // everything it says is in the body.
    proxy->getMomentsSummaryWithcompletion([&](const std::optional<VLMomentsSummaryAnswer>&) { done = true; });
    ASSERT_TRUE(waitOnMain([&] { return done; }));
    auto sent = requestsTo("getMomentsSummary.psp");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].target, "/getMomentsSummary.psp");
    EXPECT_EQ(sent[0].body, *body);
    ASSERT_TRUE(sent[0].param("filters"));
    // The device undoes the form encoding once, and plain JSON comes out. Had the filters been
    // encoded twice, percent signs would still stand here.
    EXPECT_EQ(sent[0].param("filters")->value, "{\"Album\":[\"Summer\"]}");
}

TEST_F(MomentsRequestsTest, TheCacheKeyIsTheSerialOrTheSerialAndTheFilters) {
    EXPECT_EQ(proxy->currentUniqueDeviceID(), "SERIAL-1");
    // Set on the proxy directly. The key becomes the serial, a dash and the string just as it is,
    // still encoded, so days stored under one filter are kept apart from those of another and from
    // the unfiltered ones.
    proxy->filtersString = "%7B%22Album%22%3A%5B%22Summer%22%5D%7D";
    EXPECT_EQ(proxy->currentUniqueDeviceID(), "SERIAL-1-%7B%22Album%22%3A%5B%22Summer%22%5D%7D");
}

TEST_F(MomentsRequestsTest, TheFiveQueriesGoAsWrittenDoubledAmpersandsIncluded) {
    int done = 0;
    proxy->getMomentsSummaryChecksumWithCompletion([&](const pf::Value&, const pf::Value&) { ++done; });
    // One date is given, and the query carries it as both the newest and the oldest, a range of a
    // single day.
    proxy->getMomentDateChecksum(
        "2021-06-02", [&](const pf::Value&, const pf::Value&, const std::optional<std::string>&) { ++done; });
    proxy->getMomentsSummaryWithcompletion([&](const std::optional<VLMomentsSummaryAnswer>&) { ++done; });
    pf::Dictionary range{{kVLMomentsArgNewestDate, "2021-06-21"},
                         {kVLMomentsArgOldestDate, "2021-06-01"},
                         {kVLMomentsArgDayLimit, 9},
                         {kVLMomentsArgMaxDays, 10},
                         {kVLMomentsArgInclusive, "yes"},
                         {kVLMomentsArgDatesCheckValue, 12345}};
    proxy->getMomentsSummaryDetailsWithArgumentsDictionary(
        range,
        [&](const std::optional<pf::Dictionary>&, const pf::Value&, const std::optional<pf::Array>&) { ++done; });
    pf::Dictionary page{{kVLMomentsArgDate, "2021-06-02"},
                        {kVLMomentsArgDatesCheckValue, 12345},
                        {kVLMomentsArgOffset, 0},
                        {kVLMomentsArgCount, 9}};
    proxy->getMomentDetailsWithArgumentsDictionary(
        page, [&](const std::optional<pf::Dictionary>&, const pf::Value&, const std::optional<pf::Array>&) { ++done; });
    // The five requests are sent without waiting for one another, so the test waits for the number
    // of answers and relies on no order among them.
    ASSERT_TRUE(waitOnMain([&] { return done == 5; }));
    std::vector<std::string> targets;
    for (const auto& r : device.requests()) targets.push_back(r.target);
    // Sorted because the order of arrival is open. The list below is in byte order: a capital D
    // comes before a small s, so getMomentDetails leads, and a full stop comes before D, so
    // getMomentsSummary.psp stands ahead of getMomentsSummaryDetails.psp.
    std::sort(targets.begin(), targets.end());
    // The raw targets are compared, not the parsed parameters, so the doubled ampersands after the
    // date and after dayLimit=9 have to be there.
    EXPECT_EQ(targets, (std::vector<std::string>{
                           "/getMomentDetails.psp?date=2021-06-02&&datesCheckValue=12345&offset=0&count=9",
                           "/getMomentsChecksum.psp?checksumType=momentDetailsCheckValue&newestDate=2021-06-02"
                           "&oldestDate=2021-06-02",
                           "/getMomentsChecksum.psp?checksumType=momentsDatesCheckValue",
                           "/getMomentsSummary.psp",
                           "/getMomentsSummaryDetails.psp?newestDate=2021-06-21&oldestDate=2021-06-01&dayLimit=9"
                           "&&maxDays=10&inclusive=yes&datesCheckValue=12345",
                       }));
}

TEST_F(MomentsRequestsTest, DeviceTextsInTheQueriesAreEncodedAsValues) {
    bool done = false;
    // A date with an ampersand and an equals sign in it. Put into the query unencoded it would end
    // at the ampersand and add a fourth parameter named x.
    proxy->getMomentDateChecksum(
        "2021-06-02&x=1", [&](const pf::Value&, const pf::Value&, const std::optional<std::string>&) { done = true; });
    ASSERT_TRUE(waitOnMain([&] { return done; }));
    auto sent = requestsTo("getMomentsChecksum.psp");
    ASSERT_EQ(sent.size(), 1u);
    // Just the three names the request is meant to have. The text after the ampersand has stayed
    // inside the value, which the next check reads back whole.
    EXPECT_EQ(sent[0].paramNames(), (std::vector<std::string>{"checksumType", "newestDate", "oldestDate"}));
    EXPECT_EQ(sent[0].param("newestDate")->value, "2021-06-02&x=1");
}

TEST_F(MomentsRequestsTest, TheAnswersAreReadAsTheirShapesSay) {
    // The list of days.
    std::optional<VLMomentsSummaryAnswer> summary;
    bool done = false;
    proxy->getMomentsSummaryWithcompletion([&](const std::optional<VLMomentsSummaryAnswer>& a) {
        summary = a;
        done = true;
    });
    ASSERT_TRUE(waitOnMain([&] { return done; }));
    ASSERT_TRUE(summary);
    EXPECT_GT(summary->datesCheckValue, 0u);
    // The count the device states is compared with the number of days actually read from the same
    // answer.
    EXPECT_EQ(summary->dateCount.integerValue(), static_cast<long long>(summary->dateSummary.size()));
    EXPECT_FALSE(summary->allCheckValue.stringValue().empty());

    // A day check naming one day gives its value; two give none.
    pf::Value dayCheck;
    std::optional<std::string> day;
    // Cleared before each further request, or the wait would end at once on the answer before it.
    done = false;
    proxy->getMomentDateChecksum("2021-06-02",
                                 [&](const pf::Value&, const pf::Value& c, const std::optional<std::string>& d) {
                                     dayCheck = c;
                                     day = d;
                                     done = true;
                                 });
    ASSERT_TRUE(waitOnMain([&] { return done; }));
    EXPECT_GT(dayCheck.integerValue(), 0);
    EXPECT_EQ(day, "2021-06-02");
    // Two items in the answer leave it open which one is the day's, so no day value is given. The
    // dates value of 7 stands outside the items and still comes through.
    device.replaceData("getMomentsChecksum.psp",
                       pf::Value(pf::Dictionary{{"momentsDatesCheckValue", 7},
                                                {"items", pf::Array{pf::Dictionary{{"momentDetailsCheckValue", 1}},
                                                                    pf::Dictionary{{"momentDetailsCheckValue", 2}}}}}));
    done = false;
    pf::Value dates;
    proxy->getMomentDateChecksum("2021-06-02",
                                 [&](const pf::Value& d, const pf::Value& c, const std::optional<std::string>& name) {
                                     dates = d;
                                     dayCheck = c;
                                     day = name;
                                     done = true;
                                 });
    ASSERT_TRUE(waitOnMain([&] { return done; }));
    EXPECT_EQ(dates.integerValue(), 7);
    // dayCheck held a positive number from the first request, so finding it empty shows that the
    // callback really passed an empty value.
    EXPECT_FALSE(dayCheck.hasValue());
    // The date handed back is the one asked for, whether or not the day's value could be read.
    EXPECT_EQ(day, "2021-06-02");
}

TEST_F(MomentsRequestsTest, UnusableOrMissingAnswersGiveNothing) {
    // Asks once with a flag and a result of its own, so no answer carries over to the next case.
    // It uses EXPECT because a fatal assertion cannot stand in a lambda that returns a value.
    auto summaryOf = [&]() {
        bool done = false;
        std::optional<VLMomentsSummaryAnswer> got;
        proxy->getMomentsSummaryWithcompletion([&](const std::optional<VLMomentsSummaryAnswer>& a) {
            got = a;
            done = true;
        });
        EXPECT_TRUE(waitOnMain([&] { return done; }));
        return got;
    };
    // The status says OK and the JSON is valid, but data has to be a dictionary, so the answer is
    // refused all the same. The cases after it fail at other steps: the parsing, the type of one
    // field and the connection.
    device.answerRaw("getMomentsSummary.psp", "{\"stat\":\"OK\",\"data\":[1,2]}");
    EXPECT_FALSE(summaryOf()) << "data as an array";
    device.answerNonJSON("getMomentsSummary.psp");
    EXPECT_FALSE(summaryOf()) << "not JSON";
    device.replaceData("getMomentsSummary.psp", pf::Value(pf::Dictionary{{"dateSummary", "none"}}));
    EXPECT_FALSE(summaryOf()) << "dateSummary not an array";
    device.closeConnection("getMomentsSummary.psp");
    EXPECT_FALSE(summaryOf()) << "closed without an answer";

    bool done = false;
    // Both start with a value, so that the empty ones checked below must have come from the
    // callback.
    pf::Value dates = 1, all = 1;
    device.closeConnection("getMomentsChecksum.psp");
    proxy->getMomentsSummaryChecksumWithCompletion([&](const pf::Value& d, const pf::Value& a) {
        dates = d;
        all = a;
        done = true;
    });
    ASSERT_TRUE(waitOnMain([&] { return done; }));
    EXPECT_FALSE(dates.hasValue());
    EXPECT_FALSE(all.hasValue());
    // Looked up under the key that a good answer would be stored under.
    EXPECT_FALSE(VLMomentsPersistencer::rootItemForDevice(proxy->currentUniqueDeviceID())) << "nothing stored";
}

TEST_F(MomentsRequestsTest, ASilentDeviceTimesOutOnTheManualClock) {
    // Put in place before the request is made, so that the load's time limits run on this clock
    // and the test need not wait for them.
    pf::test::ManualClockScope clock;
    device.holdUnanswered("getMomentsSummary.psp");
    bool done = false;
    std::optional<VLMomentsSummaryAnswer> got;
    proxy->getMomentsSummaryWithcompletion([&](const std::optional<VLMomentsSummaryAnswer>& a) {
        got = a;
        done = true;
    });
    // The clock may move only once the device has the request; moved sooner, the time might pass
    // before the load had begun.
    ASSERT_EQ(device.waitForRequests(1).size(), 1u);
    pf::test::runUntilIdle();
    EXPECT_FALSE(done);
    clock.advance(29);
    // Lets anything already due run, so that the check after it means the limit has not been
    // reached and not merely that its callback is still waiting.
    pf::test::runUntilIdle();
    EXPECT_FALSE(done) << "within the 30 s without data";
    // 29 s and 2 s make 31, just past the 30 s, and the request ends with no answer.
    clock.advance(2);
    ASSERT_TRUE(waitOnMain([&] { return done; }));
    EXPECT_FALSE(got);
}

TEST_F(MomentsRequestsTest, ADeviceThatKeepsSendingIsCutAtTheWholeLoadLimit) {
    pf::test::ManualClockScope clock;
    // The device keeps sending small pieces, which arrive in real time even though the limits are
    // counted on the manual clock.
    device.drip("getMomentsSummary.psp", 0.02);
    bool done = false;
    std::optional<VLMomentsSummaryAnswer> got;
    proxy->getMomentsSummaryWithcompletion([&](const std::optional<VLMomentsSummaryAnswer>& a) {
        got = a;
        done = true;
    });
    ASSERT_EQ(device.waitForRequests(1).size(), 1u);
    // Bytes keep coming, so the wait for more data never runs out; the whole load's limit does.
    for (int second = 0; second < 55; second += 5) {
        // A real pause, so that new bytes arrive before the manual clock jumps. Each jump of 5 s
        // is far below the 30 s allowed without data, and the bytes in between start that wait
        // anew.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        clock.advance(5);
        pf::test::runUntilIdle();
        // The loop makes eleven steps, with second going from 0 to 50, so the last check is at 55
        // s and the load must still be running.
        ASSERT_FALSE(done) << "at " << second + 5 << " s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Brings the total to 61 s. The limit of the whole load lies between this and the 55 s reached
    // in the loop, and passing it ends the request although data is still coming.
    clock.advance(6);
    ASSERT_TRUE(waitOnMain([&] { return done; }));
    EXPECT_FALSE(got);
}

class MomentsDayPagingTest : public momentstest::MomentsDeviceTest {
protected:
    /// The day "2022-03-04" of 20 new items, stored from the list of days, without items.
    VLMomentsDateSummaryPtr twentyItemDay() {
        // The items are one minute apart, beginning at midnight UTC of that day. The last comes 19
        // times 60, or 1140 s, later, so all twenty fall on the one date and N19 is the newest.
        pf::Array added;
        for (int i = 0; i < 20; ++i)
            added.push_back(pf::Dictionary{{"kind", "photos"},
                                           {"date", 1646352000 + i * 60},
                                           {"title", "Pic " + std::to_string(100 + i)},
                                           {"uid", "N" + std::to_string(i)}});
        momentsControl(pf::Dictionary{{"add", added}});
        bool done = false;
        std::optional<VLMomentsSummaryAnswer> summary;
        proxy->getMomentsSummaryWithcompletion([&](const std::optional<VLMomentsSummaryAnswer>& a) {
            summary = a;
            done = true;
        });
        // The method returns a value, so a failed wait is noted without leaving, and a null
        // pointer is returned below. The callers assert on it before they go on.
        EXPECT_TRUE(waitOnMain([&] { return done; }));
        if (!summary) return nullptr;
        storeAnswer(summary->data, proxy->currentUniqueDeviceID());
        // The day is read back from the store, so what the tests get is the stored object itself.
        // One of them compares an item's parent with it.
        auto days = VLMomentsPersistencer::sortedDatesForDevice(proxy->currentUniqueDeviceID());
        if (!days) return nullptr;
        for (const auto& d : *days)
            if (d->dateString() == "2022-03-04") return d;
        return nullptr;
    }

    // Writes each page request as offset and count, such as 9/9 for the second page of nine, in
    // the order sent. A missing parameter becomes a question mark, which makes the comparison fail
    // readably instead of following a null pointer.
    std::vector<std::string> pageOffsets() {
        std::vector<std::string> out;
        for (auto& r : requestsTo("getMomentDetails.psp")) {
            const pftest::SimDeviceParam* offset = r.param("offset");
            const pftest::SimDeviceParam* count = r.param("count");
            out.push_back((offset ? offset->value : "?") + "/" + (count ? count->value : "?"));
        }
        return out;
    }
};

TEST_F(MomentsDayPagingTest, TwentyItemsNineAtATimeComeInThreePagesEachReported) {
    auto day = twentyItemDay();
    ASSERT_TRUE(day);
    EXPECT_EQ(day->itemsCount(), 20);
    // The paging goes on only while its screen is in a window, so it is given one that is showing.
    auto screen = shownScreen();
    // Drops the requests made to prepare the day, so the counts below are those of the paging
    // alone.
    device.clearRequests();
    std::vector<std::pair<std::size_t, bool>> calls;
    // The range sets the first offset and the size of a page. The pages after it follow at 9 and
    // 18 without another call from here.
    proxy->fetchDateItemsForDateSummary(
        day, pf::Range(0, 9), screen,
        [&](const std::optional<std::vector<VLMomentsDateItemPtr>>& items, bool finished) {
            calls.emplace_back(items ? items->size() : 0, finished);
        });
    ASSERT_TRUE(waitOnMain([&] { return calls.size() == 3; }));
    // The sizes add up and are not the size of each page: 9, then 18, then 20. The last page asks
    // for nine and finds the two that remain, which makes up the day's 20 and sets finished.
    EXPECT_EQ(calls, (std::vector<std::pair<std::size_t, bool>>{{9, false}, {18, false}, {20, true}}));
    EXPECT_EQ(pageOffsets(), (std::vector<std::string>{"0/9", "9/9", "18/9"}));
    // Each page first asks the day's check value.
    EXPECT_EQ(requestsTo("getMomentsChecksum.psp").size(), 3u);
    auto items = VLMomentsPersistencer::sortedDateItemsForDate("2022-03-04", proxy->currentUniqueDeviceID());
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 20u);
    EXPECT_EQ(items->front()->uidString(), "N19") << "newest first";
    // The stored items point back to the same day object that the paging was started with.
    EXPECT_EQ(items->front()->dateParent(), day);
}

TEST_F(MomentsDayPagingTest, PagingStopsWhenTheScreenLeavesItsWindow) {
    auto day = twentyItemDay();
    ASSERT_TRUE(day);
    auto screen = shownScreen();
    device.clearRequests();
    std::vector<std::pair<std::size_t, bool>> calls;
    proxy->fetchDateItemsForDateSummary(
        day, pf::Range(0, 9), screen,
        [&](const std::optional<std::vector<VLMomentsDateItemPtr>>& items, bool finished) {
            // Noted before the size is looked at, so the size is 1 exactly while the first page is
            // being reported.
            calls.emplace_back(items ? items->size() : 0, finished);
            // Out of the window once the first page is reported: the
            // second page was already on its way.
            if (calls.size() == 1) screen->view()->removeFromSuperview();
        });
    ASSERT_TRUE(waitOnMain([&] { return calls.size() >= 3; }));
    // A 0 stands for a call without items. The second page was already under way, so it is still
    // taken in and reported as 18, but a third page is not asked for and finished is never set.
    EXPECT_EQ(calls, (std::vector<std::pair<std::size_t, bool>>{{9, false}, {0, false}, {18, false}}));
    EXPECT_EQ(pageOffsets(), (std::vector<std::string>{"0/9", "9/9"}));

    bool answered = false;
    // Nothing waits for this answer: the callback has to run before the call returns, and it
    // brings neither items nor the finished flag.
    proxy->fetchDateItemsForDateSummary(day, pf::Range(0, 9), screen,
                                        [&](const std::optional<std::vector<VLMomentsDateItemPtr>>& items, bool f) {
                                            EXPECT_FALSE(items);
                                            EXPECT_FALSE(f);
                                            answered = true;
                                        });
    EXPECT_TRUE(answered) << "a screen out of its window is answered at once";
}

TEST_F(MomentsDayPagingTest, AnEmptyOrFailedPageStopsThePaging) {
    auto day = twentyItemDay();
    ASSERT_TRUE(day);
    auto screen = shownScreen();
    device.clearRequests();
    // The answer still claims 20 items but holds none. Going by the count alone would ask for the
    // same offset again and again, so an empty page has to end the paging.
    device.replaceData("getMomentDetails.psp", pf::Value(pf::Dictionary{{"momentItems", pf::Array{}}, {"count", 20}}));
    std::vector<std::pair<std::size_t, bool>> calls;
    proxy->fetchDateItemsForDateSummary(
        day, pf::Range(0, 9), screen,
        [&](const std::optional<std::vector<VLMomentsDateItemPtr>>& items, bool finished) {
            calls.emplace_back(items ? items->size() : 0, finished);
        });
    ASSERT_TRUE(waitOnMain([&] { return !calls.empty(); }));
    EXPECT_EQ(calls, (std::vector<std::pair<std::size_t, bool>>{{0, false}}));
    device.closeConnection("getMomentDetails.psp");
    // Cleared before the second attempt, since the wait below ends as soon as the list holds a
    // call.
    calls.clear();
    proxy->fetchDateItemsForDateSummary(
        day, pf::Range(0, 9), screen,
        [&](const std::optional<std::vector<VLMomentsDateItemPtr>>& items, bool finished) {
            calls.emplace_back(items ? items->size() : 0, finished);
        });
    ASSERT_TRUE(waitOnMain([&] { return !calls.empty(); }));
    EXPECT_EQ(calls, (std::vector<std::pair<std::size_t, bool>>{{0, false}}));
    // Each attempt asked for the first page and no more, and the second one began again at 0
    // because nothing had been gained.
    EXPECT_EQ(pageOffsets(), (std::vector<std::string>{"0/9", "0/9"}));
    // Neither the empty page nor the failed one leaves a list of items behind, so the day still
    // counts as not fetched.
    EXPECT_FALSE(VLMomentsPersistencer::sortedDateItemsForDate("2022-03-04", proxy->currentUniqueDeviceID()));
}

TEST_F(MomentsDayPagingTest, TheDayChecksDatesValueIsKeptForTheCacheKeyAndSentWithThePage) {
    auto day = twentyItemDay();
    ASSERT_TRUE(day);
    auto screen = shownScreen();
    device.clearRequests();
    // The check answer names no day but carries a dates value. That is enough for the paging to go
    // on, and 4242 can be followed from here into the page request and the defaults.
    device.replaceData("getMomentsChecksum.psp",
                       pf::Value(pf::Dictionary{{"momentsDatesCheckValue", 4242}, {"items", pf::Array{}}}));
    bool done = false;
    // A range of 20 covers the whole day, so a single page request is expected.
    proxy->fetchDateItemsForDateSummary(
        day, pf::Range(0, 20), screen,
        [&](const std::optional<std::vector<VLMomentsDateItemPtr>>&, bool) { done = true; });
    ASSERT_TRUE(waitOnMain([&] { return done; }));
    auto pages = requestsTo("getMomentDetails.psp");
    ASSERT_EQ(pages.size(), 1u);
    // The value sent is the one just received from the check, not the one that came with the list
    // of days.
    EXPECT_EQ(pages[0].param("datesCheckValue")->value, "4242");
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // Stored under a key that ends in the device's serial, so the values of two devices do not
    // overwrite each other. The name without a serial stays unset.
    EXPECT_EQ(defaults->objectForKey("com.halvorn.VLDefaultsChecksumKey-SERIAL-1").integerValue(), 4242);
    EXPECT_FALSE(defaults->objectForKey("com.halvorn.VLDefaultsChecksumKey").hasValue());
}

}  // namespace
