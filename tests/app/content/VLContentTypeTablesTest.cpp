// The tables keyed by content type: yes/no sets, titles, analytics names,
// sort, index, group and aggregate rules, help pages and small helpers.
#include "app/content/VLContentTypeTables.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <set>

#include "app/content/ContentTestSupport.h"
#include "app/content/VLContentConstants.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLVideoItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"

namespace {

using contenttest::ContentTest;

// Codes a table is checked over: every valid code, past 67, and a negative one.
std::vector<unsigned long> probeCodes() {
    std::vector<unsigned long> codes;
    for (unsigned long c = 0; c <= 70; ++c) codes.push_back(c);
    // The conversion to unsigned turns -1 into ULONG_MAX, the largest code there is. Together with
    // the value half that size it shows that a lookup copes with codes far beyond its table.
    codes.push_back(static_cast<unsigned long>(-1L));
    codes.push_back(ULONG_MAX / 2);
    return codes;
}

std::set<unsigned long> range(unsigned long a, unsigned long b) {
    // Both ends are included, so range(1, 4) holds 1, 2, 3 and 4. A start above the end gives an
    // empty set, and the end must lie below ULONG_MAX for the loop to stop.
    std::set<unsigned long> s;
    for (unsigned long c = a; c <= b; ++c) s.insert(c);
    return s;
}

std::set<unsigned long> join(std::initializer_list<std::set<unsigned long>> parts) {
    // Codes that occur in more than one part are kept once, so overlapping ranges do no harm.
    std::set<unsigned long> s;
    for (auto& p : parts) s.insert(p.begin(), p.end());
    return s;
}

TEST(ContentTypeTablesTest, YesNoTablesHoldExactlyTheirCodes) {
    struct Table {
        const char* name;
        // The tables share one signature, so a plain function pointer is enough to run them all
        // through the same check.
        bool (*function)(unsigned long);
        std::set<unsigned long> yes;
    };
    const std::vector<Table> tables = {
        {"searchIsAvailable", searchIsAvailable, join({range(1, 7), {14, 16, 18, 20}, range(30, 35), {37}})},
        {"shouldForwardRefreshes", shouldForwardRefreshesToDelegateForContent,
         join({{15, 17, 19, 21, 36}, range(38, 44)})},
        {"isMusicContent", isMusicContent, join({{2}, range(14, 21)})},
        {"isPhotoContent", isPhotoContent, join({{3, 7, 8, 12}, range(30, 32), range(42, 44)})},
        {"isAggregateItemsAvailable", isAggregateItemsAvailableForContentType, range(1, 4)},
        {"isAggregatedIntoAggregateItems", isAggregatedIntoAggregateItems,
         join({{14, 16, 18, 20}, range(30, 35), {37}})},
        {"isGroupContent", isGroupContent, join({{7, 8, 10, 14, 16, 18, 20, 25}, range(27, 35), {37}, range(45, 56)})},
    };
    for (const Table& t : tables) {
        for (unsigned long code : probeCodes()) {
            // Compares both ways: a code missing from a table fails, and so does one that it
            // accepts beyond the list. A new content type therefore has to be entered here as well
            // as in the table.
            EXPECT_EQ(t.function(code), t.yes.count(code) != 0) << t.name << " " << code;
        }
    }
}

TEST(ContentTypeTablesTest, SubcontentKindsAndFolderListingTypes) {
    struct Case {
        unsigned long list;
        unsigned long kind;
        bool affected;
    };
    // A list may depend on a kind with another code than its own: 36 and 41 on kind 1, 21 on 2, 32
    // and 44 on 3, and 38 on 4. Codes without an entry, such as 0 and 99, are affected by nothing.
    for (Case c : {Case{1, 1, true}, Case{36, 1, true}, Case{41, 1, true}, Case{1, 2, false}, Case{21, 2, true},
                   Case{32, 3, true}, Case{44, 3, true}, Case{38, 4, true}, Case{37, 1, false}, Case{7, 1, false},
                   Case{0, 0, false}, Case{99, 1, false}}) {
        EXPECT_EQ(contentTypeIsAffectedBySubcontent(c.list, c.kind), c.affected) << c.list << "/" << c.kind;
    }
    struct Folder {
        unsigned long code;
        long type;
    };
    // The result is not simply the code: 2 gives 3 and 3 gives 2, while 7 gives 0. Since 0 is a
    // real answer, codes without a folder listing give -1.
    for (Folder f : {Folder{1, 1}, Folder{2, 3}, Folder{3, 2}, Folder{4, 4}, Folder{7, 0}, Folder{6, -1}, Folder{0, -1},
                     Folder{58, -1}, Folder{static_cast<unsigned long>(-1L), -1}}) {
        EXPECT_EQ(toolbarStateType(f.code), f.type) << f.code;
    }
}

TEST(ContentTypeTablesTest, AnalyticsScreenNames) {
    struct Case {
        unsigned long content;
        long controller;
        std::optional<std::string> name;
    };
    // The name depends on both values: content 1 has three names under the controllers 5, 8 and 1.
    // Content without a name gives no value at all, not an empty string.
    for (const Case& c : {Case{1, 5, "Folder View Videos"}, Case{1, 8, "Recent Video"}, Case{1, 1, "Video"},
                          Case{4, 5, "Folder View Dcouments"}, Case{4, 2, "Documents"}, Case{7, 6, "Local Content"},
                          Case{7, 5, "Folder View"}, Case{36, 1, "Home Videos"},
                          Case{58, 11, "Getting Started: Welcome"}, Case{67, 11, "Getting Started: Open Notifications"},
                          Case{5, 1, std::nullopt}, Case{35, 1, std::nullopt}, Case{68, 11, std::nullopt}}) {
        EXPECT_EQ(screenNameForContentTypeandActiveControllerType(c.content, c.controller), c.name)
            << c.content << "/" << c.controller;
    }
}

TEST(ContentTypeTablesTest, OrderModesLettersAndSortDescriptors) {
    EXPECT_EQ(orderModeForSortingType(0), 1);
    EXPECT_EQ(orderModeForSortingType(1), 1);
    EXPECT_EQ(orderModeForSortingType(2), 2);
    // Sorting types outside the known ones fall back to mode 1, negative ones included.
    EXPECT_EQ(orderModeForSortingType(-3), 1);
    EXPECT_EQ(reverseOrderMode(2), 1);
    EXPECT_EQ(reverseOrderMode(1), 2);
    // Only mode 2 turns into 1; an unset mode 0 is treated like 1 and gives 2.
    EXPECT_EQ(reverseOrderMode(0), 2);
    EXPECT_EQ(referenceLetterForOrderMode(1), "#");
    EXPECT_EQ(referenceLetterForOrderMode(2), "Z");
    EXPECT_EQ(referenceLetterForOrderMode(0), std::nullopt);
    struct Case {
        long mode, criterion;
        const char* key;
        bool ascending;
    };
    // Criterion 1 sorts by name and 3 by size, while 2 and the unknown 7 both use the modification
    // date. Mode 1 is ascending; 2 and the unknown mode 3 are descending.
    for (Case c : {Case{1, 1, "name", true}, Case{2, 3, "size", false}, Case{1, 2, "lastModifiedDate", true},
                   Case{3, 7, "lastModifiedDate", false}}) {
        pf::SortDescriptor d = sortDescriptorForOrderMode(c.mode, c.criterion);
        EXPECT_EQ(d.key(), c.key);
        EXPECT_EQ(d.ascending(), c.ascending);
    }
}

TEST(ContentTypeTablesTest, LineShortening) {
    struct Case {
        const char* text;
        long limit;
        const char* shortened;
    };
    // The three dots count towards the limit: at 8, ten letters become five and the dots. At least
    // one letter stays, so a limit of 2 still gives "a...", and "abc" is left alone because
    // shortening would make it longer. With several lines, the breaks count in the third line's
    // case: "a", "b" and "a..." with two breaks make 8. The last case counts characters and not
    // bytes, as each accented letter takes two bytes.
    for (Case c : {Case{"abcdefgh", 2, "a..."}, Case{"abc", 2, "abc"}, Case{"abcd", 2, "a..."},
                   Case{"abcdefghij", 8, "abcde..."}, Case{"abcdefghij\nsecond line", 8, "abcde...\nsecond line"},
                   Case{"a\nb\nabcdefghij", 8, "a\nb\na..."}, Case{"short\nline", 8, "short\nline"},
                   Case{"\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9", 5, "\xC3\xA9t..."}}) {
        EXPECT_EQ(adjustLengthForString(c.text, c.limit), c.shortened) << c.text;
    }
}

// For the functions whose answer depends on more than the code: the gates, the connection and the
// stored items that the base fixture provides. The plain tests above need none of these.
class ContentTablesTest : public ContentTest {};

TEST_F(ContentTablesTest, SortAvailabilityAsksTheListsGate) {
    // Photo dates sort only by date: criterion 1 never reaches the device.
    EXPECT_FALSE(isSortAvailable(1, 1, 32));
    // The gates record each question put to them, so an empty record shows that the refusal was
    // decided without asking.
    EXPECT_TRUE(gates->sortCalls.empty());
    EXPECT_TRUE(isSortAvailable(2, 2, 32));
    // The arguments are mode, criterion and content type. For photo dates the gate is asked with
    // the mode alone, because the criterion is already settled.
    EXPECT_EQ(gates->sortCalls, std::vector<std::string>{"photoDays(2)"});
    gates->sortCalls.clear();
    EXPECT_TRUE(isSortAvailable(1, 4, 1));
    EXPECT_TRUE(isSortAvailable(2, 1, 37));
    EXPECT_FALSE(isSortAvailable(1, 2, 37));
    // Two entries for three calls: criterion 2 for code 37 was turned down before its gate was
    // reached. The record also shows that code 37 shares the gate of the documents.
    EXPECT_EQ(gates->sortCalls, (std::vector<std::string>{"video(1,4)", "documents(2,1)"}));
    // With the gate closed, a combination that is otherwise valid is refused.
    gates->sorts = false;
    EXPECT_FALSE(isSortAvailable(1, 1, 7));
    // Local lists and the media library need no device.
    EXPECT_TRUE(isSortAvailable(2, 3, 8));
    // Criterion 3 is accepted for the local list just above, but 4 is not, so the local list has
    // its own set of criteria.
    EXPECT_FALSE(isSortAvailable(1, 4, 8));
    EXPECT_TRUE(isSortAvailable(1, 1, 10));
    EXPECT_TRUE(isSortAvailable(1, 2, 11));
    EXPECT_FALSE(isSortAvailable(1, 1, 99));
}

TEST_F(ContentTablesTest, IndexingNeedsTheGateTitleOrderAndMoreThanTheThreshold) {
    EXPECT_FALSE(isIndexingEnabledFor(4, 0, 1, 60, 60));
    // The count must be greater than the threshold: 61 against 60 passes, while exactly 60 does
    // not.
    EXPECT_TRUE(isIndexingEnabledFor(4, 0, 1, 61, 60));
    // Same numbers as the line above with only the third argument changed, so the order alone
    // switches the index off.
    EXPECT_FALSE(isIndexingEnabledFor(4, 0, 2, 61, 60));
    EXPECT_FALSE(isIndexingAvailableAPIBased(1));
    // Videos depend on their own flag, and code 35 follows code 1.
    connection->videoSort = true;
    EXPECT_TRUE(isIndexingAvailableAPIBased(1));
    EXPECT_TRUE(isIndexingAvailableAPIBased(35));
    // This flag alone does not open the index for music; the check passes once the second flag is
    // set as well.
    connection->sortAvailable = true;
    EXPECT_FALSE(isIndexingAvailableAPIBased(2));
    connection->quillon = true;
    EXPECT_TRUE(isIndexingAvailableAPIBased(2));
    EXPECT_TRUE(isIndexingAvailableAPIBased(16));
    // The same flags that open 2 and 16 leave 18 closed, so the rule is not shared by all music
    // lists.
    EXPECT_FALSE(isIndexingAvailableAPIBased(18));
    EXPECT_FALSE(isIndexingAvailableAPIBased(37));
    gates->open = {"documentAlbums"};
    EXPECT_TRUE(isIndexingAvailableAPIBased(37));
    EXPECT_FALSE(isIndexingAvailableAPIBased(3));
}

TEST_F(ContentTablesTest, GroupMenusFollowTheirGates) {
    EXPECT_TRUE(groupsForContent(4).empty());
    // Assigning replaces the whole set, so gates opened by an earlier step are closed again. Only
    // insert, used further down, adds to what is open.
    gates->open = {"documentAlbums", "documentAlbumDetails"};
    EXPECT_EQ(groupsForContent(4), (std::vector<long>{70, 71}));
    EXPECT_EQ(groupsForContent(37), (std::vector<long>{70, 71}));
    EXPECT_TRUE(groupsForContent(1).empty());
    gates->open = {"videoGenres", "videoYears"};
    // The leading 67 depends on the others: with no video gate open, the list just above was empty
    // rather than holding 67 alone.
    EXPECT_EQ(groupsForContent(1), (std::vector<long>{67, 76, 77}));
    // The two gates from before stay open, and the new entry 72 goes to the end of the list.
    gates->open.insert("videoAlbums");
    EXPECT_EQ(groupsForContent(34), (std::vector<long>{67, 76, 77, 72}));
    EXPECT_TRUE(groupsForContent(2).empty());
    gates->open = {"musicGroups"};
    // Here a single gate opens all five entries, unlike the video list with one gate for each.
    EXPECT_EQ(groupsForContent(18), (std::vector<long>{69, 73, 75, 74, 76}));
    gates->open = {"photoDates", "photoAlbums", "photoPlaylists"};
    EXPECT_EQ(groupsForContent(3), (std::vector<long>{68, 80, 79, 78}));
    EXPECT_EQ(groupsForContent(7), (std::vector<long>{66, 67, 68, 69, 70}));
    // The entries for code 12 depend on the kind of connection and not on the gates: kind 2 adds
    // 70 to the three of kind 1.
    connectionServices->kind = 1;
    EXPECT_EQ(groupsForContent(12), (std::vector<long>{67, 68, 69}));
    connectionServices->kind = 2;
    EXPECT_EQ(groupsForContent(12), (std::vector<long>{67, 68, 69, 70}));
    EXPECT_TRUE(groupsForContent(8).empty());
}

TEST_F(ContentTablesTest, AggregateTypesComeInListOrderAndTheCountIsTheirNumber) {
    gates->open = {"videoAlbums", "videoGenres", "videoYears", "homeVideos"};
    // The order is fixed by the table and does not follow the names or codes: 48, 47, 46, 49.
    EXPECT_EQ(aggregateItemTypesForContentType(1), (std::vector<unsigned long>{48, 47, 46, 49}));
    // As many as the listing shows (a fixed 3 here would leave one entry out of the total).
    EXPECT_EQ(aggregateItemCountForContentType(1), 4);
    gates->open = {"videoGenres"};
    EXPECT_EQ(aggregateItemTypesForContentType(1), (std::vector<unsigned long>{47}));
    EXPECT_EQ(aggregateItemCountForContentType(1), 1);
    // Music gets its four entries although no music gate is open here, while photos, checked next,
    // get none without theirs.
    EXPECT_EQ(aggregateItemTypesForContentType(2), (std::vector<unsigned long>{50, 51, 53, 52}));
    EXPECT_EQ(aggregateItemCountForContentType(2), 4);
    EXPECT_TRUE(aggregateItemTypesForContentType(3).empty());
    EXPECT_EQ(aggregateItemCountForContentType(3), 0);
    gates->open = {"photoAlbums", "photoDates", "photoPlaylists", "documentAlbums"};
    EXPECT_EQ(aggregateItemTypesForContentType(3), (std::vector<unsigned long>{54, 56, 55}));
    EXPECT_EQ(aggregateItemTypesForContentType(4), (std::vector<unsigned long>{45}));
    EXPECT_TRUE(aggregateItemTypesForContentType(7).empty());
    EXPECT_EQ(aggregateItemCountForContentType(99), 0);
    EXPECT_TRUE(isAggregateItemsAvailableForContentAndSearch(3, false));
    // The gates for photos are still open, so it is the search flag alone that hides the aggregate
    // entries.
    EXPECT_FALSE(isAggregateItemsAvailableForContentAndSearch(3, true));

    // Items belong to the context they are created in, so they are made and read inside its block.
    main()->performBlockAndWait([&] {
        auto items = aggregateItemsForContentType(2, main());
        ASSERT_EQ(items.size(), 4u);
        // The items come in the order of the types, so the first one carries 50.
        EXPECT_EQ(items[0]->contentType(), 50u);
        // An aggregate item also counts as a group item, whereas an ordinary video is neither.
        EXPECT_TRUE(isAggregateItem(items[3].get()));
        EXPECT_TRUE(isGroupItem(items[3].get()));
        auto video = VLVideoItem::videoItem(main());
        EXPECT_FALSE(isAggregateItem(video.get()));
        EXPECT_FALSE(isGroupItem(video.get()));
        // Both checks accept null and answer false, so callers can pass an item without testing it
        // first.
        EXPECT_FALSE(isAggregateItem(nullptr));
        EXPECT_FALSE(isGroupItem(nullptr));
    });
}

TEST_F(ContentTablesTest, ScreenTitles) {
    // Searches wrap the title of the filtered list.
    EXPECT_EQ(screenTitleForContent(1, 1, false, nullptr, "cat"), "Search - Videos - cat");
    // The search list itself keeps the prefix and the trailing dash without a text.
    EXPECT_EQ(screenTitleForContent(13, 3, false, nullptr, std::nullopt), "Search - Photos - ");
    // For an ordinary list, a text of nothing but spaces does not count as a search, and the plain
    // title is used.
    EXPECT_EQ(screenTitleForContent(1, 1, false, nullptr, "  "), "Videos");

    main()->performBlockAndWait([&] {
        auto folder = VLFolderItem::folderItem(main());
        // The name is stored percent-encoded and shown decoded, so the titles below read "My
        // Files".
        folder->setFolderName("My%20Files");
        auto other = VLFolderItem::folderItem(main());
        VLDataManager::sharedInstance()->addPartitionsFromArray({folder});
        // With a single partition, the top folder is titled after the device, as its own name
        // would say little. The same folder without the top flag uses its name.
        EXPECT_EQ(screenTitleForContent(7, 0, true, folder, std::nullopt), "On Pelloran-1234");
        EXPECT_EQ(screenTitleForContent(7, 0, false, folder, std::nullopt), "My Files");
        // A second partition changes the answer for the same folder and flag: now the name is
        // needed to tell the two apart.
        VLDataManager::sharedInstance()->addPartitionsFromArray({other});
        EXPECT_EQ(screenTitleForContent(7, 0, true, folder, std::nullopt), "My Files");
        // A filter adds its own title on a second line, in brackets.
        EXPECT_EQ(screenTitleForContent(7, 3, true, folder, std::nullopt), "My Files\n(Photos)");
        // Without a folder there is no name to use, so the device is named even with two
        // partitions.
        EXPECT_EQ(screenTitleForContent(7, 0, true, nullptr, std::nullopt), "On Pelloran-1234");
        folder->setFolderName("Media_x7Gh2");
        // With this partition type set, the title stops before the underscore, so "Media_x7Gh2"
        // becomes "Media".
        folder->setPartitionType(2);
        EXPECT_EQ(screenTitleForContent(7, 0, false, folder, std::nullopt), "Media");

        // Local folders by the part of their path.
        folder->setFolderAbsUrl("/home/Documents/Content/Music/Albums");
        // The name comes from the part after Content and not from the last one, which would be
        // "Albums".
        EXPECT_EQ(screenTitleForContent(8, 0, false, folder, std::nullopt), "Music");
        // A path without a known part gives no title, which differs from having no folder at all:
        // that case names the local device.
        folder->setFolderAbsUrl("/home/Documents/Elsewhere");
        EXPECT_EQ(screenTitleForContent(8, 0, false, folder, std::nullopt), std::nullopt);
        EXPECT_EQ(screenTitleForContent(8, 0, false, nullptr, std::nullopt),
                  "On " + pf::Device::currentDevice()->name());

        // Item-based titles.
        auto playlist = VLMusicPlaylistItem::playlistItem(main());
        playlist->setFriendlyName("Road trip");
        playlist->setTitle("rt.m3u");
        // The friendly name wins over the file title when both are set.
        EXPECT_EQ(screenTitleForContent(1, 15, false, playlist, std::nullopt), "Road trip");
        auto video = VLVideoItem::videoItem(main());
        video->setTitle("clip.mp4");
        video->setUpdatedTitle("Clip");
        // The same item gives two titles: filter 17 uses the original one and filter 41 the
        // updated one.
        EXPECT_EQ(screenTitleForContent(1, 17, false, video, std::nullopt), "clip.mp4");
        EXPECT_EQ(screenTitleForContent(1, 41, false, video, std::nullopt), "Clip");
        EXPECT_EQ(screenTitleForContent(1, 41, false, nullptr, std::nullopt), std::nullopt);
    });
    // Some recents lists have a fixed phrase, as here; others, like the playlists in the next
    // line, are put together from "Recents" and the title of the filter.
    EXPECT_EQ(screenTitleForContent(12, 2, false, nullptr, std::nullopt), "Recent music");
    EXPECT_EQ(screenTitleForContent(12, 14, false, nullptr, std::nullopt), "Recents - Music Playlists");
    EXPECT_EQ(screenTitleForContent(0, 11, false, nullptr, std::nullopt), "Media Library");

    // A search or recents list filtered by its own kind names no inner list (and comes back at all).
    struct SelfFiltered {
        unsigned long type, filter;
        std::optional<std::string> search, title;
    };
    for (const SelfFiltered& c :
         {SelfFiltered{13, 13, "cat", "Search - cat"}, SelfFiltered{13, 13, std::nullopt, "Search - "},
          SelfFiltered{1, 13, "cat", "Search - cat"}, SelfFiltered{12, 12, std::nullopt, "Recents"},
          SelfFiltered{12, 12, "cat", "Search - Recents - cat"}, SelfFiltered{13, 12, "cat", "Search - Recents - cat"},
          SelfFiltered{12, 13, std::nullopt, "Recents - Search - "}}) {
        // Type and filter are not interchangeable: 13 filtered by 12 puts the search outside,
        // while 12 filtered by 13 puts the recents outside. A search text also adds the search
        // wrapping to a recents list.
        EXPECT_EQ(screenTitleForContent(c.type, c.filter, false, nullptr, c.search), c.title)
            << c.type << "/" << c.filter;
    }
    EXPECT_EQ(screenTitleForContent(0, 99, false, nullptr, std::nullopt), std::nullopt);
    EXPECT_EQ(titleForFilteringType(2), "Music");
    // A filter without a title gives an empty string here, whereas the screen title above gives no
    // value.
    EXPECT_EQ(titleForFilteringType(5), "");
}

TEST_F(ContentTablesTest, PrefetchSwitchIsStoredAtOnceAndAnnounced) {
    int posts = 0;
    // The observer is registered for any sender and counts by reference, so the counter has to
    // outlive the registration.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLPrefetchModeChangedMotification, nullptr, [&](const pf::Notification&) { ++posts; });
    setPrefetchMode(false);
    // Read back straight after the call, with nothing run in between, so the value must be stored
    // before setPrefetchMode returns.
    EXPECT_FALSE(pf::UserDefaults::standardUserDefaults()->boolForKey(kUserDefaultsPrefetchModeKey));
    setPrefetchMode(true);
    EXPECT_TRUE(pf::UserDefaults::standardUserDefaults()->boolForKey(kUserDefaultsPrefetchModeKey));
    // One announcement for each of the two calls, already delivered at this point without running
    // the main loop.
    EXPECT_EQ(posts, 2);
}

TEST_F(ContentTablesTest, FoldersSortByName) {
    main()->performBlockAndWait([&] {
        auto a = VLFolderItem::folderItem(main());
        auto b = VLFolderItem::folderItem(main());
        a->setFolderName("Alpha");
        b->setFolderName("beta");
        // The result is a three-way comparison: -1, 1, and 0 for a folder compared with itself.
        // The last argument is a context the callback form requires, and null is accepted.
        EXPECT_EQ(folderSort(*a, *b, nullptr), -1);
        EXPECT_EQ(folderSort(*b, *a, nullptr), 1);
        EXPECT_EQ(folderSort(*a, *a, nullptr), 0);
    });
    EXPECT_EQ(mediaApplicationName(), "Halvorn Media Application");
}

}  // namespace
