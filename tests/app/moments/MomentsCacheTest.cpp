// The moments cache in the object store: roots per cache key, days and their
// items from the device's answers, which days count as changed, and the
// queries the screens use.

#include <gtest/gtest.h>

#include <algorithm>

#include "MomentsTestSupport.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLMomentsModel.h"

namespace {

// Builds device answers by hand and checks what the moments cache keeps of them. Items go into
// days and days into a summary or a details answer, which storeAnswer writes under a cache key,
// giving back the days that count as changed. The tests then read the store through the queries of
// VLMomentsPersistencer. The order of the answers matters, since a later one is judged against
// what the earlier ones left behind.
pf::Dictionary momentsItem(const std::string& uid, const std::string& date, const std::string& name,
                           const std::string& url, std::optional<std::string> thumb = std::nullopt) {
    pf::Dictionary d{{"UID", uid}, {"date", date},    {"name", name}, {"title", name},
                     {"url", url}, {"type", "PHOTO"}, {"typeId", 3},  {"orientation", "landscape"}};
    // This tests whether a thumb was given, not whether it has text: without one the address is
    // derived from url, while an explicitly empty string is kept and makes an item that lacks a
    // thumbnail.
    d.set("thumbUrl", thumb ? *thumb : url + "?thumb=1");
    return d;
}

// count is what the device claims for the day and is independent of the items passed along, so a
// count of 2 with one item describes a day that is still incomplete.
pf::Dictionary momentsDay(const std::string& date, long count, long check, pf::Array items = {}) {
    pf::Dictionary d{{"date", date},
                     {"itemsCount", count},
                     {"momentDetailsCheckValue", check},
                     {"momentsTopItemsCheckValue", "top-" + date}};
    // Without items the key is left out altogether, so the answer says nothing about them instead
    // of naming an empty list.
    if (!items.empty()) d.set("momentItems", items);
    return d;
}

pf::Dictionary summaryOf(pf::Array days, long datesCheck = 100) {
    // The size is taken before the list is moved from, since its content is not to be relied on
    // afterwards. The check value defaults to 100, so successive summaries of a test agree in it
    // and differ in their days alone.
    const long count = static_cast<long>(days.size());
    return pf::Dictionary{{"dateSummary", std::move(days)},
                          {"dateCount", count},
                          {"momentsDatesCheckValue", datesCheck},
                          {"momentsAllCheckValue", "all-" + std::to_string(datesCheck)}};
}

// A details answer names its list items and count, where a summary has dateSummary and dateCount.
// It speaks for the days it lists and leaves the others as they are.
pf::Dictionary detailsOf(pf::Array days) {
    const long count = static_cast<long>(days.size());
    return pf::Dictionary{{"items", std::move(days)}, {"count", count}};
}

// The order of the changed days is not part of what is tested, so both sides are compared sorted.
// A missing answer turns into an empty list and looks the same as no changed day.
std::vector<std::string> sortedTexts(std::optional<std::vector<std::string>> texts) {
    std::vector<std::string> out = texts.value_or(std::vector<std::string>{});
    std::sort(out.begin(), out.end());
    return out;
}

// Reads the cache back as plain strings, so that whole lists can be compared at once. The order of
// the queries is kept, a query without a result becomes an empty list, and a missing date or UID
// shows as a question mark.
class MomentsCacheTest : public momentstest::MomentsStoreTest {
protected:
    std::vector<std::string> dayStrings(const std::string& key) {
        std::vector<std::string> out;
        if (auto days = VLMomentsPersistencer::sortedDatesForDevice(key))
            for (const auto& d : *days) out.push_back(d->dateString().value_or("?"));
        return out;
    }
    std::vector<std::string> itemUids(const std::string& day, const std::string& key) {
        std::vector<std::string> out;
        if (auto items = VLMomentsPersistencer::sortedDateItemsForDate(day, key))
            for (const auto& i : *items) out.push_back(i->uidString().value_or("?"));
        return out;
    }
    // Counts the items of all cache keys together, which brings out duplicates and leftovers that
    // a query for one key and day would not show. A failed fetch gives -1, which matches no
    // expected count.
    long itemsOfEntity() {
        pf::FetchRequest request(kVLMomentsDateItemEntity);
        auto found = main()->executeFetchRequest(request);
        return found ? static_cast<long>(found->size()) : -1;
    }
};

TEST_F(MomentsCacheTest, TheFirstSummaryMakesTheRootAndEveryDayWithoutItemsIsChanged) {
    // The last day claims one item and brings it, so it is complete. The other two claim two and
    // one and bring none, which is enough to list them as changed.
    auto changed = storeAnswer(
        summaryOf({momentsDay("2021-06-03", 2, 11), momentsDay("2021-06-02", 1, 12),
                   momentsDay("2021-06-01", 1, 13, {momentsItem("P1", "2021-06-01 10:00:00", "a.png", "/a.png")})}),
        "S1");
    EXPECT_EQ(sortedTexts(changed), (std::vector<std::string>{"2021-06-02", "2021-06-03"}))
        << "the day that brought its one item is complete";
    auto roots = VLMomentsPersistencer::rootItemForDevice(std::string("S1"));
    ASSERT_TRUE(roots);
    const auto& root = roots->front();
    EXPECT_EQ(root->uniqueZRVDeviceIdentifier(), "S1");
    EXPECT_EQ(root->datesCount(), 3);
    EXPECT_EQ(root->datesCheckValue(), 100);
    EXPECT_FALSE(root->datesChanged()) << "cleared again at the end of the update";
    EXPECT_EQ(dayStrings("S1"), (std::vector<std::string>{"2021-06-03", "2021-06-02", "2021-06-01"}));
    EXPECT_EQ(itemUids("2021-06-01", "S1"), (std::vector<std::string>{"P1"}));
}

TEST_F(MomentsCacheTest, AChangedDayIsOneWithAnotherCheckValueNoItemsOrAnotherCount) {
    // These items get a thumbnail address derived from their url, so no day here is changed for
    // want of a thumbnail and the other causes can be seen by themselves.
    auto full = [](const std::string& day, const std::string& uid) {
        return momentsItem(uid, day + " 10:00:00", uid + ".png", "/" + uid + ".png");
    };
    storeAnswer(summaryOf({momentsDay("2021-06-04", 1, 1, {full("2021-06-04", "A")}),
                           momentsDay("2021-06-03", 1, 2, {full("2021-06-03", "B")}),
                           momentsDay("2021-06-02", 2, 3, {full("2021-06-02", "C"), full("2021-06-02", "D")}),
                           momentsDay("2021-06-01", 1, 4, {full("2021-06-01", "E")})}),
                "S1");
    // Day 4: a new check value; day 3: the device holds two now; day 2 and 1 as they were.
    auto changed = storeAnswer(summaryOf({momentsDay("2021-06-04", 1, 99), momentsDay("2021-06-03", 2, 2),
                                          momentsDay("2021-06-02", 2, 3), momentsDay("2021-06-01", 1, 4)}),
                               "S1");
    // Day 3 kept its check value 2 and still holds one item where the device now counts two, so
    // the count alone puts it on the list; day 4 is there for its value, 99 instead of 1.
    EXPECT_EQ(sortedTexts(changed), (std::vector<std::string>{"2021-06-03", "2021-06-04"}));
    EXPECT_TRUE(itemUids("2021-06-04", "S1").empty()) << "a changed day lets go of its items";
    EXPECT_EQ(itemUids("2021-06-03", "S1"), (std::vector<std::string>{"B"})) << "a count change keeps them";
    // The same list again: the changed day still holds nothing, the short one still one of two.
    changed = storeAnswer(summaryOf({momentsDay("2021-06-04", 1, 99), momentsDay("2021-06-03", 2, 2),
                                     momentsDay("2021-06-02", 2, 3), momentsDay("2021-06-01", 1, 4)}),
                          "S1");
    EXPECT_EQ(sortedTexts(changed), (std::vector<std::string>{"2021-06-03", "2021-06-04"}));
    // A summary entry without a check value counts as changed.
    pf::Dictionary bare = momentsDay("2021-06-01", 1, 4);
    // The key is removed, not set to 0. Day 1 still holds its one item and has the count it had,
    // so the absent value is the sole reason for its being listed.
    bare.remove("momentDetailsCheckValue");
    changed = storeAnswer(summaryOf({momentsDay("2021-06-04", 1, 99), momentsDay("2021-06-03", 2, 2),
                                     momentsDay("2021-06-02", 2, 3), bare}),
                          "S1");
    EXPECT_EQ(sortedTexts(changed), (std::vector<std::string>{"2021-06-01", "2021-06-03", "2021-06-04"}));
}

TEST_F(MomentsCacheTest, ADayWithAnyItemLackingAThumbnailIsChanged) {
    // The item without a thumbnail stands between two that have one, so a look at just the first
    // or the last item would miss it. The second summary repeats count 3 and check value 7, which
    // leaves the thumbnail as the only cause.
    storeAnswer(summaryOf({momentsDay("2021-06-01", 3, 7,
                                      {momentsItem("A", "2021-06-01 10:00:00", "a.png", "/a.png"),
                                       momentsItem("B", "2021-06-01 10:00:01", "b.png", "/b.png", std::string()),
                                       momentsItem("C", "2021-06-01 10:00:02", "c.png", "/c.png")})}),
                "S1");
    auto changed = storeAnswer(summaryOf({momentsDay("2021-06-01", 3, 7)}), "S1");
    EXPECT_EQ(sortedTexts(changed), (std::vector<std::string>{"2021-06-01"}));
}

TEST_F(MomentsCacheTest, TheSummaryIsTheWholeListADayItDoesNotNameIsLetGo) {
    storeAnswer(summaryOf({momentsDay("2021-06-02", 1, 1), momentsDay("2021-06-01", 1, 2)}), "S1");
    // As many entries as held days, one of them another day.
    auto changed = storeAnswer(summaryOf({momentsDay("2021-06-03", 1, 3), momentsDay("2021-06-01", 1, 2)}), "S1");
    EXPECT_EQ(dayStrings("S1"), (std::vector<std::string>{"2021-06-03", "2021-06-01"}));
    EXPECT_EQ(sortedTexts(changed), (std::vector<std::string>{"2021-06-01", "2021-06-03"}));
    // An empty summary is an answer too: it names no day, so both remaining ones go.
    storeAnswer(summaryOf({}), "S1");
    EXPECT_TRUE(dayStrings("S1").empty());
}

TEST_F(MomentsCacheTest, ADetailsAnswerFillsItsDaysAndMarksThemUnchanged) {
    storeAnswer(summaryOf({momentsDay("2021-06-02", 2, 1), momentsDay("2021-06-01", 1, 2)}), "S1");
    // The items are sent with the 09:00 one first, so the expected order A, B shows that the query
    // sorts and does not repeat the order of arrival. The day that this answer leaves out is kept
    // and stays changed, unlike a day missing from a summary.
    auto changed = storeAnswer(detailsOf({momentsDay("2021-06-02", 2, 1,
                                                     {momentsItem("B", "2021-06-02 09:00:00", "b.png", "/b.png"),
                                                      momentsItem("A", "2021-06-02 11:00:00", "a.png", "/a.png")})}),
                               "S1");
    EXPECT_EQ(sortedTexts(changed), (std::vector<std::string>{"2021-06-01"}));
    EXPECT_EQ(itemUids("2021-06-02", "S1"), (std::vector<std::string>{"A", "B"})) << "newest first";
}

TEST_F(MomentsCacheTest, ItemsAreFoundByUidWithinTheirCacheKeyAndRefreshedByLaterAnswers) {
    // The same UID is stored under three keys, one of them a serial with a filter appended. An
    // item's identity is the UID together with the whole key, so an update under S1 must not touch
    // the other two.
    const pf::Array one{momentsItem("U1", "2021-06-01 10:00:00", "one.png", "/one.png")};
    storeAnswer(summaryOf({momentsDay("2021-06-01", 1, 5, one)}), "S1");
    storeAnswer(summaryOf({momentsDay("2021-06-01", 1, 5, one)}), "S2");
    storeAnswer(summaryOf({momentsDay("2021-06-01", 1, 5, one)}), "S1-%7B%7D");
    EXPECT_EQ(itemsOfEntity(), 3) << "one UID under two serials and a filter key: three items";
    for (const std::string key : {"S1", "S2", "S1-%7B%7D"})
        EXPECT_EQ(itemUids("2021-06-01", key), (std::vector<std::string>{"U1"}));

    // The user's state of the item stays; what the device says of it is new.
    auto items = VLMomentsPersistencer::sortedDateItemsForDate("2021-06-01", "S1");
    ASSERT_TRUE(items);
    // These three values belong to the user and do not come from the device. They are saved before
    // the next answer, so that it meets them in the store and has to leave them alone.
    items->front()->setSelected(true);
    items->front()->setDownloading(true);
    items->front()->setProgress(0.5);
    delegate_->saveContext();
    // The url arrives with a plain space and is stored with %20, the thumbnail address arrives
    // escaped and stays so, and the name keeps its space.
    storeAnswer(detailsOf({momentsDay("2021-06-01", 1, 5,
                                      {momentsItem("U1", "2021-06-01 10:00:00", "moved one.png", "/new/moved one.png",
                                                   std::string("/new/moved%20one.png?thumb=1"))})}),
                "S1");
    items = VLMomentsPersistencer::sortedDateItemsForDate("2021-06-01", "S1");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u);
    const auto& item = items->front();
    EXPECT_EQ(item->url(), "/new/moved%20one.png");
    EXPECT_EQ(item->thumbUrl(), "/new/moved%20one.png?thumb=1");
    EXPECT_EQ(item->name(), "moved one.png");
    EXPECT_TRUE(item->selected());
    EXPECT_TRUE(item->downloading());
    EXPECT_DOUBLE_EQ(item->progress(), 0.5);
    // Still three items: the answer updated the one under S1 in place and added none.
    EXPECT_EQ(itemsOfEntity(), 3);
    auto other = VLMomentsPersistencer::sortedDateItemsForDate("2021-06-01", "S2");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->front()->url(), "/one.png") << "the other key's item is its own";
}

TEST_F(MomentsCacheTest, AnItemMovesBetweenDaysOfItsKey) {
    storeAnswer(
        summaryOf({momentsDay("2021-06-02", 0, 1),
                   momentsDay("2021-06-01", 1, 2, {momentsItem("M", "2021-06-01 08:00:00", "m.png", "/m.png")})}),
        "S1");
    // The same UID now arrives under another day of the same key. The held item is moved and not
    // copied, so the old day ends up empty and the store still has one item.
    storeAnswer(
        detailsOf({momentsDay("2021-06-02", 1, 1, {momentsItem("M", "2021-06-02 08:00:00", "m.png", "/m.png")})}),
        "S1");
    EXPECT_EQ(itemUids("2021-06-02", "S1"), (std::vector<std::string>{"M"}));
    EXPECT_TRUE(itemUids("2021-06-01", "S1").empty());
    EXPECT_EQ(itemsOfEntity(), 1);
}

TEST_F(MomentsCacheTest, UrlsAreEscapedOnceAndAnEscapedOneStaysAsReceived) {
    EXPECT_EQ(VLMomentsStoredURL("/Photos/Beach Day.png"), "/Photos/Beach%20Day.png");
    // Escaping this a second time would turn %20 into %2520, an address for another file.
    EXPECT_EQ(VLMomentsStoredURL("/Photos/Beach%20Day.png"), "/Photos/Beach%20Day.png");
    EXPECT_EQ(VLMomentsStoredURL("/Photos/plain.png"), "/Photos/plain.png");
    storeAnswer(summaryOf({momentsDay("2021-06-01", 2, 1,
                                      {momentsItem("A", "2021-06-01 10:00:00", "A b.png", "/Photos/A b.png"),
                                       momentsItem("B", "2021-06-01 10:00:01", "C d.png", "/Photos/C%20d.png")})}),
                "S1");
    auto items = VLMomentsPersistencer::sortedDateItemsForDate("2021-06-01", "S1");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    // B was taken one second after A and comes first, as the query gives the newest first.
    EXPECT_EQ((*items)[0]->url(), "/Photos/C%20d.png");
    EXPECT_EQ((*items)[1]->url(), "/Photos/A%20b.png");
    // This address was derived from the url with the plain space, so it is escaped as well, while
    // the question mark before its query stays as it is.
    EXPECT_EQ((*items)[1]->thumbUrl(), "/Photos/A%20b.png?thumb=1");
}

TEST_F(MomentsCacheTest, DictionaryFormsGiveTheirDefaultsAndOnlyTheirKeys) {
    // This day has just a date and a count. Its dictionary still has to carry both check values,
    // filled with defaults of their types, so a reader finds the keys in any case.
    storeAnswer(summaryOf({pf::Dictionary{{"date", "2021-06-01"}, {"itemsCount", 1}}}), "S1");
    auto days = VLMomentsPersistencer::sortedDatesForDevice("S1");
    ASSERT_TRUE(days);
    const pf::Dictionary day = days->front()->convertToDictionary();
    EXPECT_EQ(day["momentDetailsCheckValue"], pf::Value(0));
    EXPECT_EQ(day["momentsTopItemsCheckValue"], pf::Value(""));
    EXPECT_EQ(day["itemsCount"], pf::Value(1));
    EXPECT_EQ(day["date"], pf::Value("2021-06-01"));

    pf::Dictionary video{{"UID", "V"},     {"url", "/v.mp4"}, {"thumbUrl", "/v.jpg"}, {"type", "VIDEO"},
                         {"duration", 12}, {"typeId", 1},     {"size", 500}};
    storeAnswer(detailsOf({momentsDay("2021-06-01", 1, 3, {video})}), "S1");
    auto items = VLMomentsPersistencer::sortedDateItemsForDate("2021-06-01", "S1");
    ASSERT_TRUE(items);
    const auto& item = items->front();
    EXPECT_EQ(item->contentType(), 1u);
    const pf::Dictionary d = item->convertToDictionary();
    std::vector<std::string> keys = d.keys();
    std::sort(keys.begin(), keys.end());
    // Ten keys: the seven values the video came with, and its content type and the selected and
    // downloading flags. It has no date, name or orientation, and the dictionary has no keys for
    // them. The expected list stands in the sorted order of the constants' values, so a further
    // key has to go in at its sorted place.
    EXPECT_EQ(keys, (std::vector<std::string>{kVLMomentsDateItemUid, kVLBaseItemContentType, kVLBaseItemDownloading,
                                              kVLMomentsDateItemDuration, kVLBaseItemSelected, kVLBaseItemSize,
                                              kVLMomentsDateItemThumbUrl, kVLMomentsDateItemType,
                                              kVLMomentsDateItemTypeId, kVLMomentsDateItemUrl}));
    EXPECT_EQ(d[kVLBaseItemContentType].unsignedLongLongValue(), 1u);
    EXPECT_EQ(d[kVLBaseItemSize].unsignedLongLongValue(), 500u);
    EXPECT_EQ(d[kVLBaseItemSelected], pf::Value(false));
}

TEST_F(MomentsCacheTest, TheQueriesSelectByKeyAndTheirOwnCondition) {
    auto items = [](std::initializer_list<const char*> uids) {
        pf::Array out;
        // The minutes run on from 10, so a later UID in the list is a newer item: for A, B and C
        // the query gives C, B, A. The flags set by index below depend on this.
        int minute = 10;
        for (const char* uid : uids)
            out.push_back(momentsItem(uid, "2021-06-01 10:" + std::to_string(minute++) + ":00",
                                      std::string(uid) + ".png", std::string("/") + uid + ".png"));
        return out;
    };
    storeAnswer(summaryOf({momentsDay("2021-06-02", 1, 1, items({"X"})),
                           momentsDay("2021-06-01", 3, 2, items({"A", "B", "C"}))}),
                "S1");
    storeAnswer(summaryOf({momentsDay("2021-06-01", 1, 2, items({"A"}))}), "S2");

    // Index 0 is C, which becomes selected; 1 and 2 are B and A, which become downloading.
    auto s1 = VLMomentsPersistencer::sortedDateItemsForDate("2021-06-01", "S1");
    ASSERT_TRUE(s1);
    (*s1)[0]->setSelected(true);
    (*s1)[1]->setDownloading(true);
    (*s1)[2]->setDownloading(true);
    // S2 holds an item with the UID A too, and it gets both flags. Under S1 the item A is not
    // selected, so a query that ignored the key would give itself away.
    auto s2 = VLMomentsPersistencer::sortedDateItemsForDate("2021-06-01", "S2");
    ASSERT_TRUE(s2);
    (*s2)[0]->setSelected(true);
    (*s2)[0]->setDownloading(true);
    delegate_->saveContext();

    struct Row {
        const char* query;
        std::vector<std::string> got;
        std::vector<std::string> expected;
    };
    // Sorted, because the flag queries are tested for what they find and not for its order. The
    // rows made with dayStrings and itemUids keep the order of the query.
    auto uids = [](const std::optional<std::vector<VLMomentsDateItemPtr>>& found) {
        std::vector<std::string> out;
        if (found)
            for (const auto& i : *found) out.push_back(i->uidString().value_or("?"));
        std::sort(out.begin(), out.end());
        return out;
    };
    // The url is held under S1 alone, so the second lookup has to come back empty although S2 has
    // a day of the same date.
    auto byUrl = VLMomentsPersistencer::dateItemWithUrl("/B.png", "S1", main());
    auto missing = VLMomentsPersistencer::dateItemWithUrl("/B.png", "S2", main());
    // Without a key the root query meets the roots of S1 and S2 and gives nothing, as it cannot
    // tell which is meant.
    const std::vector<Row> rows{
        {"rootItemForDevice S1",
         {VLMomentsPersistencer::rootItemForDevice(std::string("S1")) ? "one" : "none"},
         {"one"}},
        {"rootItemForDevice any key (two roots)",
         {VLMomentsPersistencer::rootItemForDevice(std::nullopt) ? "one" : "none"},
         {"none"}},
        {"sortedDatesForDevice S1", dayStrings("S1"), {"2021-06-02", "2021-06-01"}},
        {"sortedDatesForDevice none", dayStrings("S3"), {}},
        {"sortedDateItemsForDate S1", itemUids("2021-06-01", "S1"), {"C", "B", "A"}},
        {"dateItemWithUrl S1", {byUrl ? byUrl->uidString().value_or("?") : "none"}, {"B"}},
        {"dateItemWithUrl S2", {missing ? "found" : "none"}, {"none"}},
        {"downloadingDateItemsForDevice S1",
         uids(VLMomentsPersistencer::downloadingDateItemsForDevice("S1")),
         {"A", "B"}},
        {"selectedItemsForDevice S1", uids(VLMomentsPersistencer::selectedItemsForDevice("S1")), {"C"}},
        {"selectedItemsForDevice S2", uids(VLMomentsPersistencer::selectedItemsForDevice("S2")), {"A"}},
    };
    for (const auto& row : rows) EXPECT_EQ(row.got, row.expected) << row.query;

    VLMomentsPersistencer::removeAllDownloadingFlagsForDevice("S1");
    // When nothing matches, the query gives no list at all instead of an empty one, so the
    // optional itself is tested. S2 keeps its flag, since the removal is bound to the key.
    EXPECT_FALSE(VLMomentsPersistencer::downloadingDateItemsForDevice("S1"));
    EXPECT_EQ(uids(VLMomentsPersistencer::downloadingDateItemsForDevice("S2")), (std::vector<std::string>{"A"}));
    EXPECT_FALSE(main()->hasChanges()) << "saved";
}

TEST_F(MomentsCacheTest, APageOfADayIsStoredUnderItsKeyAndNothingWhenTheDayIsUnknown) {
    storeAnswer(summaryOf({momentsDay("2021-06-01", 2, 1)}), "S1");
    bool done = false;
    // The page is stored asynchronously, and the completion writes to a local variable, so the
    // test has to wait for it before it reads the store or returns.
    VLMomentsPersistencer::updateMomentsDateString(
        "2021-06-01", pf::Array{momentsItem("P", "2021-06-01 10:00:00", "p.png", "/p.png")}, "S1",
        [&] { done = true; });
    ASSERT_TRUE(momentstest::waitOnMain([&] { return done; }));
    EXPECT_EQ(itemUids("2021-06-01", "S1"), (std::vector<std::string>{"P"}));
    // Without this reset the second wait would end at once on the first call's result.
    done = false;
    VLMomentsPersistencer::updateMomentsDateString(
        "2021-05-01", pf::Array{momentsItem("Q", "2021-05-01 10:00:00", "q.png", "/q.png")}, "S1",
        [&] { done = true; });
    ASSERT_TRUE(momentstest::waitOnMain([&] { return done; })) << "the completion comes all the same";
    // The one item is P: the page for the unknown day created neither the day nor Q.
    EXPECT_EQ(itemsOfEntity(), 1);
}

TEST_F(MomentsCacheTest, SavingOnceADayGivesTheSameEndStateAsSavingEachItem) {
    pf::Array many;
    // The seconds run from 10 to 39, so they have two digits and differ for each of the 30 items,
    // which gives the day one definite order to compare.
    for (int i = 0; i < 30; ++i)
        many.push_back(momentsItem("I" + std::to_string(i), "2021-06-01 10:00:" + std::to_string(10 + i),
                                   "i" + std::to_string(i) + ".png", "/i" + std::to_string(i) + ".png"));
    storeAnswer(summaryOf({momentsDay("2021-06-01", 30, 1, many)}), "PER-ITEM");
    // The switch acts beyond this test, so it is turned back on right after the one answer that
    // needs it off. Separate keys keep the two results side by side in the store.
    VLMomentsSetSavesPerItem(false);
    storeAnswer(summaryOf({momentsDay("2021-06-01", 30, 1, many)}), "PER-DAY");
    VLMomentsSetSavesPerItem(true);
    EXPECT_EQ(itemUids("2021-06-01", "PER-ITEM"), itemUids("2021-06-01", "PER-DAY"));
    // The comparison before would also hold for two empty lists, so the number is checked as well.
    EXPECT_EQ(itemUids("2021-06-01", "PER-DAY").size(), 30u);
}

}  // namespace
