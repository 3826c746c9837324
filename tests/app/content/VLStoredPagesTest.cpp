// Object-store utilities and stored pages: bound values, grouped counts,
// deletions (partitions kept, totals dropped), the fetch counter, fetch keys
// and reusable aggregate entries. What reached the store file is read back
// with the sqlite3 command line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <thread>

#include "app/content/ContentTestSupport.h"
#include "app/content/VLContentConstants.h"
#include "app/content/VLFetchKeys.h"
#include "app/content/VLObjectStoreUtilities.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLVideoItem.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

using contenttest::ContentTest;

/// The sqlite3 command line's answer to a query of the store file.
std::string sqlite(const std::string& query) {
    // The query stands inside double quotes for the shell, so its own strings must use single
    // quotes. Error output is merged into the answer, so a failed query shows up as text in the
    // comparison. The answer keeps its final newline, hence expected values such as "30\n".
    std::string command = "sqlite3 -readonly '" + itemtest::storePath() + "' \"" + query + "\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    std::array<char, 256> buffer{};
    std::string out;
    while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    pclose(pipe);
    return out;
}

class StoredPagesTest : public ContentTest {
protected:
    // Videos of one listing key at positions 0..n-1, saved to the file.
    void storeVideos(const std::string& key, int n, const std::string& titlePrefix = "v") {
        // The items are made and saved inside the main context's block, and the call waits for it,
        // so a query of the file right afterwards finds them.
        main()->performBlockAndWait([&] {
            for (int i = 0; i < n; ++i) {
                auto v = VLVideoItem::videoItem(main());
                v->setFetchIdentifier(key);
                v->setIdx(i);
                v->setTitle(titlePrefix + std::to_string(i));
                // The url takes the prefix too, so listings stored under different prefixes do not
                // share urls, and a lookup by url finds one item.
                v->setUrl("http://d/" + titlePrefix + std::to_string(i) + ".mp4");
            }
            ASSERT_TRUE(main()->save());
        });
    }
    static std::vector<long> indexes(const std::optional<std::vector<pf::ManagedObjectPtr>>& items) {
        std::vector<long> out;
        // A query without a result gives an empty list, which then fails the comparison instead of
        // being dereferenced.
        if (items) {
            for (auto& o : *items) out.push_back(std::dynamic_pointer_cast<VLBaseItem>(o)->idx());
        }
        return out;
    }
};

TEST(MatchTypeTest, ComparatorTable) {
    // The position in the table is the code: 0 is equality, then begins-with, like and contains in
    // groups of three, plain, [c], [d] and [cd]. Code 5 is thus LIKE[c].
    const char* expected[] = {"==",          "BEGINSWITH",    "LIKE",    "CONTAINS",    "BEGINSWITH[c]",  "LIKE[c]",
                              "CONTAINS[c]", "BEGINSWITH[d]", "LIKE[d]", "CONTAINS[d]", "BEGINSWITH[cd]", "LIKE[cd]",
                              "CONTAINS[cd]"};
    for (long code = 0; code <= 12; ++code) EXPECT_EQ(predicateComparatorForMatchType(code), expected[code]);
    // Codes beyond either end fall back to equality.
    EXPECT_EQ(predicateComparatorForMatchType(13), "==");
    EXPECT_EQ(predicateComparatorForMatchType(-1), "==");
}

TEST_F(StoredPagesTest, PageQueriesByKeyRangeAndDirection) {
    const std::string key = "CT1-FT0-OM1-OC11-FL-SK";
    storeVideos(key, 30);
    // A second listing whose key differs in a single digit, stored so that the queries have
    // something to leave out.
    storeVideos("CT1-FT0-OM2-OC11-FL-SK", 5, "u");
    main()->performBlockAndWait([&] {
        auto down = contentHandlerItemsForFetchInContext(key, "VLVideoItem", 0, 10, 5, main());
        EXPECT_EQ(indexes(down), (std::vector<long>{10, 11, 12, 13, 14}));
        // Direction 1 also starts at the lower position: 25 with a count of 10 covers 25 to 34, of
        // which 25 to 29 exist, and they come back highest first. Asking for the base entity finds
        // the videos as well.
        auto up = contentHandlerItemsForFetchInContext(key, "VLBaseItem", 1, 25, 10, main());
        EXPECT_EQ(indexes(up), (std::vector<long>{29, 28, 27, 26, 25}));
        // An empty key and a missing context give no result at all, which a caller can tell from
        // an empty list.
        EXPECT_FALSE(contentHandlerItemsForFetchInContext("", "VLVideoItem", 0, 0, 5, main()));
        EXPECT_FALSE(contentHandlerItemsForFetchInContext(key, "VLVideoItem", 0, 0, 5, nullptr));
    });
    // The file holds 35 videos; 30 of them are under this key.
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM VLBaseItem WHERE fetchIdentifier = '" + key + "'"), "30\n");
    // The page query under one key has its index.
    EXPECT_NE(sqlite("SELECT name FROM sqlite_master WHERE type = 'index'").find("fetchIdentifier_idx"),
              std::string::npos);
}

TEST_F(StoredPagesTest, BoundValuesMatchLiterally) {
    // Each key holds text with a meaning of its own in a query: an apostrophe, a percent sign, a
    // star, and a closing quote followed by a condition. Pasted into the query text instead of
    // bound, they could break it or match too much.
    const std::vector<std::string> keys = {"CT13-FT1-OM1-OC11-FL-SKit's", "CT13-FT1-OM1-OC11-FL-SK100%",
                                           "CT13-FT1-OM1-OC11-FL-SK*", "CT13-FT1-OM1-OC11-FL-SK\" OR 1=1 --"};
    for (std::size_t i = 0; i < keys.size(); ++i) storeVideos(keys[i], 2, "k" + std::to_string(i) + "-");
    // Differs from the first key just by the missing apostrophe. Its three rows would push a count
    // above 2 if the apostrophe were lost.
    storeVideos("CT13-FT1-OM1-OC11-FL-SKits", 3, "other");
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        auto equal = contentHandlerItemsForEntity("VLVideoItem", "fetchIdentifier", key, 0);
        ASSERT_TRUE(equal);
        EXPECT_EQ(equal->size(), 2u);
    }
    // A begins-with of a prefix ending in a quote, a % or a * still matches only that text.
    auto quoted = contentHandlerItemsForEntity("VLVideoItem", "fetchIdentifier", "CT13-FT1-OM1-OC11-FL-SKit'", 1);
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->size(), 2u);
    auto star = contentHandlerItemsForEntity("VLVideoItem", "fetchIdentifier", "CT13-FT1-OM1-OC11-FL-SK*", 1);
    ASSERT_TRUE(star);
    EXPECT_EQ(star->size(), 2u);
    // Type 3 is contains. The text ends in SK1, which is found in the key ending in SK100% and in
    // no other.
    auto percent = contentHandlerItemsForEntity("VLVideoItem", "fetchIdentifier", "CT13-FT1-OM1-OC11-FL-SK1", 3);
    ASSERT_TRUE(percent);
    EXPECT_EQ(percent->size(), 2u);
    // A missing value gives no result; it does not stand for items without an identifier.
    EXPECT_FALSE(contentHandlerItemsForEntity("VLVideoItem", "fetchIdentifier", std::nullopt, 0));

    main()->performBlockAndWait([&] {
        // The values must hold together: the key alone matches two videos, and the position 1
        // narrows them to "k0-1".
        auto byValues = coreDataItemsMatchingValues(main(), "VLVideoItem",
                                                    pf::Dictionary{{"fetchIdentifier", keys[0]}, {"idx", 1}});
        ASSERT_TRUE(byValues);
        ASSERT_EQ(byValues->size(), 1u);
        EXPECT_EQ(std::dynamic_pointer_cast<VLBaseItem>(byValues->front())->title(), "k0-1");
        // An empty set of values is refused and does not select the whole entity.
        EXPECT_FALSE(coreDataItemsMatchingValues(main(), "VLVideoItem", pf::Dictionary{}));
        EXPECT_FALSE(coreDataItemsMatchingValues(nullptr, "VLVideoItem", pf::Dictionary{{"idx", 1}}));
    });
    EXPECT_EQ(getFromDBItemWithURL("http://d/k0-1.mp4")->title(), "k0-1");
    EXPECT_EQ(getFromDBItemWithURL("http://d/nothing"), nullptr);
}

TEST_F(StoredPagesTest, GroupedCountsIncludeTheNilGroupFromAnyThread) {
    main()->performBlockAndWait([&] {
        for (const char* key : {"a", "a", "b", "", "b"}) {
            auto v = VLVideoItem::videoItem(main());
            // The empty entry leaves the identifier unset, which makes the group without a name.
            if (*key) v->setFetchIdentifier(std::string(key));
        }
        ASSERT_TRUE(main()->save());
    });
    std::optional<std::vector<pf::Dictionary>> groups;
    // The count runs on a plain thread with the threaded context. The result is read after join(),
    // so the two threads do not touch it at once.
    std::thread worker([&] {
        groups = coreDataItemsGroupCount("VLVideoItem", threaded(), "fetchIdentifier", std::nullopt,
                                         {pf::SortDescriptor("fetchIdentifier", true)});
    });
    worker.join();
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 3u);
    std::map<std::string, long long> counts;
    for (auto& g : *groups) {
        const pf::Value& name = g["fetchIdentifier"];
        // The unnamed group carries a value that is no string, so it gets a readable name for the
        // comparison.
        counts[name.isString() ? *name.string() : "(nil)"] = g["count"].integerValue();
    }
    // One video has no identifier, yet its group counts 0, just as SQL's COUNT of a column passes
    // over nulls. A caller that needs the number of unnamed items cannot take it from here.
    EXPECT_EQ(counts, (std::map<std::string, long long>{{"(nil)", 0}, {"a", 2}, {"b", 2}}));
    EXPECT_FALSE(coreDataItemsGroupCount("VLVideoItem", threaded(), "", std::nullopt));
}

TEST_F(StoredPagesTest, DeletionByValuesAndTheNoValuesCase) {
    storeVideos("K", 4);
    main()->performBlockAndWait([&] {
        // Matching nothing still counts as success, so the result does not tell whether something
        // was deleted.
        EXPECT_TRUE(
            deleteCoreDataItemsMatchigValues(pf::Dictionary{{"title", "nothing"}}, "VLVideoItem", main(), false));
        EXPECT_TRUE(deleteCoreDataItemsMatchigValues(pf::Dictionary{{"title", "v1"}}, "VLVideoItem", main(), true));
    });
    // Read from the file, not from the context: of four videos the one titled v1 is gone, so the
    // deletion with the last argument true was saved.
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM VLBaseItem"), "3\n");
    main()->performBlockAndWait([&] {
        // No values clears the entity (as a notification store's "delete all" means).
        EXPECT_TRUE(deleteCoreDataItemsMatchigValues(std::nullopt, "VLVideoItem", main(), true));
        // Leaving out the values clears an entity, but the entity name and the context are still
        // required.
        EXPECT_FALSE(deleteCoreDataItemsMatchigValues(std::nullopt, "", main(), true));
        EXPECT_FALSE(deleteCoreDataItemsMatchigValues(std::nullopt, "VLVideoItem", nullptr, true));
    });
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM VLBaseItem"), "0\n");
}

TEST_F(StoredPagesTest, SavingPicksTheContextOfTheThread) {
    // Left unsaved on purpose: the next call has to find the main context by itself, as it gets
    // null.
    main()->performBlockAndWait([&] { VLVideoItem::videoItem(main())->setTitle("main"); });
    EXPECT_TRUE(saveManagedObjectContext(nullptr));
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM VLBaseItem WHERE title = 'main'"), "1\n");
    bool saved = false;
    std::thread([&] {
        threaded()->performBlockAndWait([&] { VLVideoItem::videoItem(threaded())->setTitle("worker"); });
        // The same call with null, made on a worker thread, picks that thread's context. The
        // result is read after join().
        saved = saveManagedObjectContext(nullptr);
    }).join();
    EXPECT_TRUE(saved);
    // The threaded context pushed into the main one.
    main()->performBlockAndWait([&] { EXPECT_TRUE(main()->hasChanges()); });

    // Without an application delegate there is no context to save.
    VLAppDelegateProvider::setCurrent(nullptr);
    // Starts as true so that false can come only from the call itself.
    bool savedWithout = true;
    std::thread([&] { savedWithout = saveManagedObjectContext(nullptr); }).join();
    EXPECT_FALSE(savedWithout);
    // Puts the fixture's delegate back, since the provider outlives this step.
    VLAppDelegateProvider::setCurrent(delegate_);
}

TEST_F(StoredPagesTest, FetchKeysAndEntities) {
    EXPECT_EQ(fetchKeyForContentType(1, 0, 1, 1, 1, std::nullopt, std::nullopt, nullptr), "CT1-FT0-OM1-OC11-FL-SK");
    EXPECT_EQ(fetchKeyForContentType(1, 0, 1, 2, 1, std::nullopt, std::nullopt, nullptr), "CT1-FT0-OM2-OC11-FL-SK");
    // Shows where the arguments go: the fourth, 1, becomes OM1, while the fifth and third, 3 and
    // 2, join as OC32. The filter and search texts follow FL and SK as they are, apostrophe
    // included. When they are missing, the bare FL and SK stay, so the key keeps its shape.
    EXPECT_EQ(fetchKeyForContentType(13, 1, 2, 1, 3, "M", "cat's", nullptr), "CT13-FT1-OM1-OC32-FLM-SKcat's");
    main()->performBlockAndWait([&] {
        auto a = VLVideoItem::videoItem(main());
        a->setUrl("http://d/album");
        auto b = VLVideoItem::videoItem(main());
        b->setUrl("http://d/album");
        // With a reference item the key starts with RF. The two items are separate objects with
        // the same url, so the key has to come from the item's content and not from its identity
        // in memory.
        std::string key = fetchKeyForContentType(41, 41, 1, 1, 1, std::nullopt, std::nullopt, a);
        EXPECT_EQ(key.rfind("RF", 0), 0u);
        // The same item, in another object or another run, gives the same key.
        EXPECT_EQ(key, fetchKeyForContentType(41, 41, 1, 1, 1, std::nullopt, std::nullopt, b));
        // The generic key is the front part of the full one, cut before "-OM", so one generic key
        // covers the different orders of a listing.
        EXPECT_EQ(genericFetchKeyForReferenceItemAndFilteredContentType(a, 41, 41), key.substr(0, key.find("-OM")));
        EXPECT_EQ(genericFetchKeyForReferenceItemAndContentType(nullptr, 7), "CT7");
        EXPECT_TRUE(isFetchKey(key));
    });
    struct Case {
        unsigned long c, f;
        const char* entity;
    };
    // The entity depends on both types: 1 with 1 gives videos, while 8 with 1 gives the base
    // entity. An unknown pair such as 0 with 99 falls back to the base entity too.
    for (Case c : {Case{7, 3, "VLBaseItem"}, Case{8, 1, "VLBaseItem"}, Case{1, 1, "VLVideoItem"},
                   Case{19, 19, "VLMusicSongItem"}, Case{3, 43, "VLPhotoItem"}, Case{4, 38, "VLDocumentItem"},
                   Case{14, 14, "VLMusicPlaylistItem"}, Case{16, 16, "VLMusicArtistItem"},
                   Case{21, 21, "VLMusicAlbumItem"}, Case{20, 20, "VLMusicGenreItem"},
                   Case{37, 37, "VLMediaCategoryItem"}, Case{36, 36, "VLBaseItem"}, Case{0, 99, "VLBaseItem"}}) {
        EXPECT_EQ(entityKeyForContentType(c.c, c.f), c.entity) << c.c << "/" << c.f;
    }
    EXPECT_EQ(reverseFetchDirection(0), 1);
    EXPECT_EQ(reverseFetchDirection(1), 0);
    // It is no strict swap: a direction other than 0 turns into 0.
    EXPECT_EQ(reverseFetchDirection(7), 0);

    VLContentFetchState state;
    // The arguments are the items fetched and the items handed on. Two fetches add up to 210 + 5 =
    // 215 and 210 + 0 = 210, while the last response count is replaced and ends at 5.
    setupFetchStateAfterSuccessfulFetch(state, 210, 210);
    setupFetchStateAfterSuccessfulFetch(state, 5, 0);
    EXPECT_EQ(state.totalNumberOfDataItems, 215);
    EXPECT_EQ(state.totalNumberOfDataItemsGivenToRequester, 210);
    EXPECT_EQ(state.nrOfSubsequentFetchRequests, 2);
    EXPECT_EQ(state.lastFetchResponseDataCount, 5);
    restoreFetchStateToDefault(state);
    // The default order mode is 1, so restoring is not the same as setting everything to zero.
    EXPECT_EQ(state.fetchOrderMode, 1);
    EXPECT_EQ(state.totalNumberOfDataItems, 0);
}

TEST_F(StoredPagesTest, CounterAndTotals) {
    EXPECT_EQ(overallPersistentFetchCount(), 0);
    // Starts one below the limit's edge: type 7 leaves 19, type 37 makes 20, which is still
    // allowed, and the next counted fetch makes 21 and reaches the maximum.
    storeOverallPersistentFetchCount(19);
    updateOverallPersistentFetchCountForFetchedContent(7);  // not counted
    updateOverallPersistentFetchCountForFetchedContent(37);
    EXPECT_EQ(overallPersistentFetchCount(), 20);
    EXPECT_FALSE(maximumOverallPersistentFetchCountReached());
    updateOverallPersistentFetchCountForFetchedContent(1);
    EXPECT_TRUE(maximumOverallPersistentFetchCountReached());

    // Of the types 0 to 60, just 1 to 4, 8 and 12 qualify.
    for (unsigned long c = 0; c <= 60; ++c)
        EXPECT_EQ(contentTypeAppropriateForRemovingPersistentData(c), c <= 4 && c >= 1 ? true : c == 8 || c == 12) << c;

    storeMaximumFetchNumberForFetchKey(1234, "CT1-FT0-OM2-OC11-FL-SK");
    EXPECT_EQ(retrieveMaximimFetchNumberForFetchKey("CT1-FT0-OM2-OC11-FL-SK"), 1234);
    // The totals live in the user defaults under the fetch key itself. Text found there reads as
    // 0, the same as a key that was not stored.
    pf::UserDefaults::standardUserDefaults()->setObject("many", "CT2-FT0-OM2-OC11-FL-SK");
    EXPECT_EQ(retrieveMaximimFetchNumberForFetchKey("CT2-FT0-OM2-OC11-FL-SK"), 0);
    EXPECT_EQ(retrieveMaximimFetchNumberForFetchKey("CT3-FT0-OM2-OC11-FL-SK"), 0);
}

TEST_F(StoredPagesTest, PurgeKeepsPartitionsTellsFirstAndDropsTheTotals) {
    // Three videos here, then a partition, a navigation folder and an aggregate, make the six rows
    // counted below.
    storeVideos("CT1-FT0-OM1-OC11-FL-SK", 3);
    VLFolderItemPtr partition;
    main()->performBlockAndWait([&] {
        partition = VLFolderItem::folderItem(main());
        partition->setFetchIdentifier("CT24-FT0-OM1-OC11-FL-SK");
        auto navigation = VLFolderItem::parentNavigationFolderItem(main());
        auto aggregate = VLMediaCategoryItem::mediaAggregateType(50, main());
        aggregate->setFetchIdentifier("AG50");
        ASSERT_TRUE(main()->save());
    });
    VLDataManager::sharedInstance()->addPartitionsFromArray({partition});
    // Searches, each with its stored total, and one setting of another kind.
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // A hundred searches leave a hundred separate totals, as the search text is part of the key.
    for (int i = 0; i < 100; ++i)
        storeMaximumFetchNumberForFetchKey(
            i, fetchKeyForContentType(13, 1, 1, 2, 1, std::nullopt, "search " + std::to_string(i), nullptr));
    defaults->setBool(true, kUserDefaultsPrefetchModeKey);
    storeOverallPersistentFetchCount(21);

    // Keeps -1 if the notification does not come, which the check for 6 would show.
    long storedWhenTold = -1;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLPersistentFetchItemsWillDeleteNotification, nullptr,
        [&](const pf::Notification&) { storedWhenTold = std::stol(sqlite("SELECT COUNT(*) FROM VLBaseItem")); });
    EXPECT_TRUE(deleteAllContentHandlerItems());
    // The observer queried the file while it was being told: all six rows were still there, so
    // observers can act on the items before they go.
    EXPECT_EQ(storedWhenTold, 6);
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM VLBaseItem"), "1\n");
    EXPECT_EQ(sqlite("SELECT fetchIdentifier FROM VLBaseItem"), "CT24-FT0-OM1-OC11-FL-SK\n");

    std::size_t fetchKeys = 0;
    for (const auto& [name, value] : defaults->dictionaryRepresentation()) {
        (void)value;
        // Counts by the form of the name, so a leftover total is found whichever search it came
        // from.
        if (isFetchKey(name)) ++fetchKeys;
    }
    EXPECT_EQ(fetchKeys, 0u);
    EXPECT_TRUE(defaults->boolForKey(kUserDefaultsPrefetchModeKey));
    // The purge drops the totals per key but leaves the overall counter at 21; it does not start
    // again from 0 by itself.
    EXPECT_EQ(overallPersistentFetchCount(), 21);
}

TEST_F(StoredPagesTest, AggregatesAreReusedInListOrderAndRenumbered) {
    main()->performBlockAndWait([&] {
        auto made = retrieveReusableAggregateItemsForContentType(2, main());
        ASSERT_TRUE(made);
        ASSERT_EQ(made->size(), 4u);
        for (std::size_t i = 0; i < made->size(); ++i) {
            EXPECT_EQ((*made)[i]->idx(), static_cast<long>(i));
            // The identifier is AG followed by the entry's own content type, the form by which a
            // stored entry can be recognised later.
            EXPECT_EQ((*made)[i]->fetchIdentifier(), "AG" + std::to_string((*made)[i]->itemContentType()));
        }
        // Stored out of order, they come back in the list's order.
        (*made)[0]->setIdx(3);
        (*made)[3]->setIdx(0);
        ASSERT_TRUE(main()->save());
        auto again = retrieveReusableAggregateItemsForContentType(2, main());
        ASSERT_TRUE(again);
        ASSERT_EQ(again->size(), 4u);
        // Compares pointers: the second call hands back the same object, not a new one with equal
        // values.
        EXPECT_EQ((*again)[0], (*made)[0]);
        // The position saved as 3 has been set back to 0, so the entries are renumbered as well as
        // reordered.
        EXPECT_EQ((*again)[0]->idx(), 0);
        EXPECT_EQ((*again)[3]->itemContentType(), 52);
        EXPECT_EQ((*again)[3]->idx(), 3);
        EXPECT_FALSE(retrieveReusableAggregateItemsForContentType(2, nullptr));
    });
    // Still four rows after two successful calls, so the second one added no duplicates.
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM VLBaseItem WHERE fetchIdentifier LIKE 'AG%'"), "4\n");
}

}  // namespace
