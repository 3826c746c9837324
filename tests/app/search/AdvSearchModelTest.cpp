// The advanced search's model: the type tables, the stale-cache rule, the
// recent searches, the row texts and icons, and the navigation stack an
// aggregate hit leaves on the current device.

#include <gtest/gtest.h>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLConstants.h"
#include "app/search/VLAdvSearchProxy.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestSupport.h"

namespace {

// Adds nothing to HomeTest but a suite name. The tests feed small tables and hand-made hits to the
// proxy's static functions and compare the results; the recent-search test also relies on starting
// with no stored searches.
class AdvSearchModelTest : public pftest::HomeTest {};

// Lets the case tables build a hit in place from a list of key and value pairs.
pf::Dictionary advHit(std::initializer_list<pf::Dictionary::Entry> entries) {
    return pf::Dictionary(entries);
}

}  // namespace

TEST_F(AdvSearchModelTest, TheCallersContentTypePicksTheCategory) {
    // Each pair is the caller's content type and the search category expected for it. Unmapped
    // values fall back to 1: 6 and 36 are gaps between mapped numbers, while 0, 38 and -4 lie
    // outside them.
    const std::pair<long long, long long> cases[] = {
        {1, 2},    {2, 4},    {3, 3},    {4, 5},    {5, 7},    {7, 6},    {14, 405}, {16, 403},
        {18, 402}, {20, 404}, {30, 303}, {31, 302}, {32, 304}, {33, 203}, {34, 204}, {35, 202},
        {37, 502}, {6, 1},    {36, 1},   {0, 1},    {38, 1},   {-4, 1},
    };
    for (auto [content, search] : cases)
        EXPECT_EQ(VLAdvSearchProxy::searchTypeForContentType(content), search) << content;
    EXPECT_EQ(VLAdvSearchProxy::titleForSearchSubContentType(6), "Files");
    EXPECT_EQ(VLAdvSearchProxy::titleForSearchSubContentType(203), "Video Genre");
    EXPECT_EQ(VLAdvSearchProxy::titleForSearchSubContentType(305), "Photo Equipment");
    // 8 and 206 have no title of their own and get the general word instead of an empty string.
    EXPECT_EQ(VLAdvSearchProxy::titleForSearchSubContentType(8), "Category");
    EXPECT_EQ(VLAdvSearchProxy::titleForSearchSubContentType(206), "Category");
}

TEST_F(AdvSearchModelTest, ANewCategoryOrTheFilesCategoryMakesTheCategoryResultsStale) {
    auto proxy = VLAdvSearchProxy::initWithFilterType(2, "http://d", std::nullopt);
    EXPECT_FALSE(proxy->needsToClearCategoryCachedResults);
    // Filled by hand, so that the checks below can tell a cache that is marked stale from one that
    // has been dropped.
    proxy->cachedSearchResults = VLAdvSearchSections{pf::Dictionary{{"type", 201}}};
    proxy->preventScreenRefresh = true;
    // Category 2 again, with another device address and a path. Neither of these makes the results
    // stale; both are simply taken over.
    proxy->updateWithFilterType(2, "http://e", std::string("/static/Data"));
    EXPECT_FALSE(proxy->needsToClearCategoryCachedResults);
    EXPECT_TRUE(proxy->preventScreenRefresh) << "the same category comes back to the same results";
    EXPECT_EQ(proxy->zrvDeviceBaseURL, "http://e");
    EXPECT_EQ(proxy->currentPath, "/static/Data");
    // Going from 2 to 3 marks the cache stale and lifts the refresh block, so the old category's
    // rows do not stay on display.
    proxy->updateWithFilterType(3, "http://e", std::nullopt);
    EXPECT_TRUE(proxy->needsToClearCategoryCachedResults);
    EXPECT_FALSE(proxy->preventScreenRefresh);
    // The proxy only raises the flag. Whoever shows the results has to test it and clear the
    // cache.
    EXPECT_TRUE(proxy->cachedSearchResults) << "the screen drops the cache when it needs to";

    auto files = VLAdvSearchProxy::initWithFilterType(6, "http://d", std::nullopt);
    files->preventScreenRefresh = true;
    // For the files category even an update with the same category and the same address marks the
    // results stale, because the path is part of what was searched.
    files->updateWithFilterType(6, "http://d", std::string("/static/Data/Videos"));
    EXPECT_TRUE(files->needsToClearCategoryCachedResults) << "the folder may have changed";
    EXPECT_FALSE(files->preventScreenRefresh);
}

TEST_F(AdvSearchModelTest, RecentSearchesAreNewestFirstWithoutRepeatsAndAtMostTen) {
    // Before the first search there is no list at all, which is different from an empty one.
    EXPECT_FALSE(VLAdvSearchProxy::loadRecentSarches());
    for (int i = 1; i <= 10; ++i) VLAdvSearchProxy::addRecentSearch("q" + std::to_string(i));
    // q4 is already stored, so it moves to the front and the count stays at ten. Without the
    // removal of the repeat, the oldest entry would be pushed out for nothing.
    VLAdvSearchProxy::addRecentSearch("q4");
    auto stored = VLAdvSearchProxy::loadRecentSarches();
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, (std::vector<std::string>{"q4", "q10", "q9", "q8", "q7", "q6", "q5", "q3", "q2", "q1"}));
    // An eleventh text drops the last one, q1, so the list then ends with q2.
    VLAdvSearchProxy::addRecentSearch("q11");
    stored = VLAdvSearchProxy::loadRecentSarches();
    ASSERT_EQ(stored->size(), 10u);
    EXPECT_EQ(stored->front(), "q11");
    EXPECT_EQ(stored->back(), "q2") << "the oldest goes";
    // Storing no list removes the key from the defaults instead of writing an empty array.
    VLAdvSearchProxy::storeRecentSearches(std::nullopt);
    EXPECT_TRUE(pf::UserDefaults::standardUserDefaults()->objectForKey(kVLAdvSearchRecentSearchesKey).isNone());
}

TEST_F(AdvSearchModelTest, RowTextsByKind) {
    // Each row is a kind, a hit, and the two texts expected. A file's subtitle is its extension as
    // written, or its size with a missing size read as 0; a group's is its count with 1 in the
    // singular. For 402 albumTitle beats album, album beats name, and a lone genre still serves.
    // 305 and 999 give two empty texts.
    const struct {
        long long type;
        pf::Dictionary hit;
        std::string title;
        std::string subtitle;
    } cases[] = {
        {601, advHit({{"title", "Report"}, {"url", "/static/Data/Report.PDF"}}), "Report", "PDF"},
        {6, advHit({{"title", "Notes"}, {"url", "/static/Data/Notes"}, {"extension", "txt"}}), "Notes", "txt"},
        {201, advHit({{"title", "Clip"}, {"size", 2048}}), "Clip", humanReadableStringWithBytesValue(2048)},
        {702, advHit({{"title", "Shot"}}), "Shot", humanReadableStringWithBytesValue(0)},
        {202, advHit({{"albumTitle", "Trips"}, {"title", "t"}, {"noOfVideos", 3}}), "Trips", "3 Items"},
        {203, advHit({{"genre", "Drama"}, {"noOfVideos", 1}}), "Drama", "1 Item"},
        {304, advHit({{"dateTaken", "2021-06-01"}, {"noOfPhotos", 12}}), "2021-06-01", "12 Items"},
        {402, advHit({{"albumTitle", "Blue"}, {"album", "Red"}, {"noOfSongs", 9}}), "Blue", "9 Items"},
        {402, advHit({{"album", "Red"}, {"name", "N"}}), "Red", "0 Items"},
        {402, advHit({{"name", "N"}}), "N", "0 Items"},
        {402, advHit({{"genre", "Jazz"}}), "Jazz", "0 Items"},
        {403, advHit({{"artist", "Ana"}, {"noOfSongs", 4}}), "Ana", "4 Items"},
        {502, advHit({{"title", "Taxes"}, {"noOfDocs", 2}}), "Taxes", "2 Items"},
        {602, advHit({{"name", "Videos"}}), "Videos", "Folder"},
        {305, advHit({{"title", "Camera"}, {"size", 4}}), "", ""},
        {999, advHit({{"title", "x"}}), "", ""},
    };
    for (const auto& c : cases) {
        pf::Dictionary info = VLAdvSearchProxy::cellItemInfoForContentType(c.type, c.hit);
        // The kind is printed on failure; several rows share 402, so the expected text has to tell
        // those apart.
        EXPECT_EQ(info["title"].stringValue(), c.title) << c.type;
        EXPECT_EQ(info["subtitle"].stringValue(), c.subtitle) << c.type;
        // Both keys must hold real strings even for kinds without texts. Comparing the text alone
        // would not show whether an empty string was stored or the key was missing.
        EXPECT_TRUE(info["title"].isString() && info["subtitle"].isString()) << c.type;
    }
}

TEST_F(AdvSearchModelTest, UnplayableFormatsAndTheirIcons) {
    // Extensions are compared without regard to case. For videos and photos an address that ends
    // in "=mp4" or "=png" also counts as playable, while "=mp3" does not do so for music. 601 and
    // 305 are not judged by format at all, so an .exe passes there but not under 501.
    const struct {
        long long type;
        const char* url;  // none: no "url"
        // The genre "Home Videos" decides the icon before playability does: the .mkv and the .mp4
        // with it get the same picture.
        const char* genre;
        bool incompatible;
        const char* icon;
    } cases[] = {
        {201, "/v/Clip.MKV", "", true, "unsupported-video-nothumb-list"},
        {201, "/v/Clip.mkv", "Home Videos", true, "default-homevideos-list"},
        {201, "/v/Clip.mp4", "Home Videos", false, "default-homevideos-list"},
        {701, "/v/get?format=mp4", "", false, "default-video-sq"},
        {201, "/v/Clip.MOV", "", false, "default-video-sq"},
        {301, "/p/icon.ico", "", true, "unsupported-photo-list"},
        {702, "/p/IMG.JPEG", "", false, "default-photo-sq"},
        {301, "/p/get=png", "", false, "default-photo-sq"},
        {401, "/m/song.flac", "", true, "unsupported-music-nothumb-list"},
        {401, "/m/song=mp3", "", true, "unsupported-music-nothumb-list"},
        {401, "/m/Song.MP3", "", false, "default-music-sq"},
        {501, "/d/a.exe", "", true, "unsupported-document-list"},
        {501, "/d/a.epub", "", false, "default-document-list"},
        {601, "/d/a.exe", "", false, "default-document-list"},
        {305, "/p/x.raw", "", false, "default-document-list"},
        {201, nullptr, "", false, "default-video-sq"},
    };
    for (const auto& c : cases) {
        pf::Dictionary hit{{"genre", c.genre}};
        // The key is left out, not set to an empty text, so the last row shows that a hit without
        // an address counts as compatible.
        if (c.url) hit.set("url", c.url);
        const bool incompatible = VLAdvSearchProxy::itemIsIncompatible(c.type, hit);
        EXPECT_EQ(incompatible, c.incompatible) << c.type << " " << (c.url ? c.url : "(none)");
        // The two icon functions split the work by the answer above, so the test chooses between
        // them by the actual result, not by the expected one.
        const std::string icon = incompatible ? VLAdvSearchProxy::imageNameForIncompatibleItemOfType(c.type, hit)
                                              : VLAdvSearchProxy::imageNameForCompatibleItemOfType(c.type, hit);
        EXPECT_EQ(icon, c.icon) << c.type << " " << (c.url ? c.url : "(none)");
    }
    // With no hit there is nothing to judge, and the answer is again not incompatible.
    EXPECT_FALSE(VLAdvSearchProxy::itemIsIncompatible(201, std::nullopt));
    // A group's icon depends on its kind alone, which is why an empty hit is enough here.
    const std::pair<long long, const char*> aggregates[] = {
        {202, "img_thumbnail_artwork_list_video_view_albums"},
        {303, "img_thumbnail_artwork_list_photo_view_playlists"},
        {304, "img_thumbnail_artwork_list_photo_view_dayTaken"},
        {405, "img_thumbnail_artwork_list_music_view_playlists"},
        {602, "default-folder"},
    };
    for (auto [type, icon] : aggregates) EXPECT_EQ(VLAdvSearchProxy::imageNameForCompatibleItemOfType(type, {}), icon);
}

TEST_F(AdvSearchModelTest, KindMappingsAndEditableKinds) {
    // Columns are the search kind, the content type of the hit itself, that of the list holding
    // it, the navigation tag, and whether such rows can be edited. For most rows the second column
    // undoes searchTypeForContentType: 30 leads to 303 and 303 back to 30. Folders do not, as 602
    // gives 7 but 7 leads to 6.
    const struct {
        long long type;
        // A single file such as 201 has item type 0, and kinds without a holding list share the
        // aggregate value 1. 202 gives 35 and 48, the same two numbers the navigation test finds
        // on the stack.
        long long item, aggregate, tag;
        // True for the kinds that stand for single files, false for whole categories, groups and
        // folders.
        bool editable;
    } cases[] = {
        {2, 1, 1, 0, false},     {7, 5, 1, 0, false},     {201, 0, 1, 0, true},    {202, 35, 48, 0, false},
        {204, 34, 46, 0, false}, {301, 0, 1, 0, true},    {303, 30, 55, 1, false}, {305, 0, 1, 0, false},
        {401, 0, 1, 0, true},    {405, 14, 52, 2, false}, {501, 0, 1, 0, true},    {502, 37, 45, 3, false},
        {601, 0, 1, 0, true},    {602, 7, 7, 6, false},   {701, 0, 1, 0, true},    {702, 0, 1, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VLAdvSearchProxy::itemContentTypeForContentType(c.type), c.item) << c.type;
        EXPECT_EQ(VLAdvSearchProxy::contentTypeForAggregateSearchResult(c.type), c.aggregate) << c.type;
        EXPECT_EQ(VLAdvSearchProxy::navigationTagForSearchContentType(c.type), c.tag) << c.type;
        EXPECT_EQ(VLAdvSearchProxy::isCategoryEditable(c.type), c.editable) << c.type;
    }
}

TEST_F(AdvSearchModelTest, IrregularKindsTakeTheirKeysAndLeaveOutWhatTheHitLacks) {
    // The id is there to show that it is not used: the item's identifier has to come from the
    // address.
    pf::Dictionary folder{{"url", "/static/Data/Trips"}, {"name", "Trips"}, {"id", "7"}};
    auto item = VLAdvSearchProxy::dictionaryForIrregularContent(folder, 602);
    ASSERT_TRUE(item);
    EXPECT_EQ((*item)[kVLNavigationItemsClassTypeKey].stringValue(), "VLFolderItem");
    EXPECT_EQ((*item)["folderAbsUrl"].stringValue(), "/static/Data/Trips");
    EXPECT_EQ((*item)["uniqueIdentifier"].stringValue(), "/static/Data/Trips");
    EXPECT_EQ((*item)["title"].stringValue(), "Trips");
    // The number agrees with itemContentTypeForContentType(602), so the item and the mapping table
    // must be changed together.
    EXPECT_EQ((*item)["contentType"].integerValue(), 7);
    // A key the hit lacks must be absent from the item, not present with an empty value, so a
    // reader can tell unknown from empty.
    EXPECT_FALSE(item->contains("thumbUrl"));
    EXPECT_FALSE(item->contains("fileCreationDate"));

    // Several keys change their names on the way: thumbUrl1 becomes thumbUrl, ownerId becomes
    // ownerID and noOfSongs becomes songsCount. The extension m3u is worked out, since the hit has
    // no key for it.
    pf::Dictionary playlist{{"name", "Road.m3u"},
                            {"url", "/static/Data/Music/Road.m3u"},
                            {"noOfSongs", 3},
                            {"thumbUrl1", "/t1"},
                            {"ownerId", "u1"}};
    item = VLAdvSearchProxy::dictionaryForIrregularContent(playlist, 405);
    ASSERT_TRUE(item);
    EXPECT_EQ((*item)[kVLNavigationItemsClassTypeKey].stringValue(), "VLMusicPlaylistItem");
    EXPECT_EQ((*item)["extensionName"].stringValue(), "m3u");
    EXPECT_EQ((*item)["thumbUrl"].stringValue(), "/t1");
    EXPECT_EQ((*item)["ownerID"].stringValue(), "u1");
    EXPECT_EQ((*item)["songsCount"].integerValue(), 3);
    EXPECT_EQ((*item)["contentType"].integerValue(), 14);
    EXPECT_FALSE(item->contains("duration"));
    EXPECT_FALSE(item->contains("versionNumber"));

    // An artist has neither a title nor a name, so the artist key supplies the title.
    item = VLAdvSearchProxy::dictionaryForIrregularContent(pf::Dictionary{{"artist", "Ana"}, {"UID", "a1"}}, 403);
    ASSERT_TRUE(item);
    EXPECT_EQ((*item)[kVLNavigationItemsClassTypeKey].stringValue(), "VLMusicArtistItem");
    EXPECT_EQ((*item)["title"].stringValue(), "Ana");
    EXPECT_EQ((*item)["contentType"].integerValue(), 16);
    // The hit carries no album count, and none is made up as 0.
    EXPECT_FALSE(item->contains("albumCount"));

    // An album kind and a single file are not irregular. They yield no dictionary, even from a hit
    // that would do for a folder.
    EXPECT_FALSE(VLAdvSearchProxy::dictionaryForIrregularContent(folder, 202));
    EXPECT_FALSE(VLAdvSearchProxy::dictionaryForIrregularContent(folder, 201));
}

namespace {

// Makes a device current for the navigation tests. The proxy finds it through the shared
// connection manager, so nothing has to be passed to the calls under test.
class AdvSearchNavigationTest : public AdvSearchModelTest {
protected:
    void SetUp() override {
        device = VLPelloranNetworkItem::create();
        device->serial = "SN-NAV";
        device->name = "Drive";
        // The stale entry and the index of 3 are there to be cleared: a preparation that only
        // appended would leave three entries for an album, or a wrong index.
        device->addNavigationItemToTheStack(pf::Dictionary{{"title", "left over"}});
        device->navigationStackIndex = 3;
        VLPelloranConnectionManager::sharedInstance()->setCurrentDevice(device);
    }
    // The connection manager is shared by the whole process, so the device must not stay current
    // for later tests.
    void TearDown() override { VLPelloranConnectionManager::sharedInstance()->setCurrentDevice(nullptr); }

    /// The stack of the descriptor stored for the device.
    pf::Array storedStack() {
        // Reads the stored list instead of the device in memory, which shows that the new stack
        // was saved as well as built. The argument turns the reachability check off, since no real
        // device answers here.
        auto stored = VLPelloranNetworkItem::fetchItemsSavedToPersistentStackAndCheckForReachability(false);
        if (stored)
            for (const auto& item : *stored)
                if (item->serial == device->serial) return item->retrieveAllNavigationItemsFromTheStack();
        // Without this failure the empty array returned below would satisfy a test that expects an
        // empty stack, even though nothing had been stored.
        ADD_FAILURE() << "the device was not stored";
        return {};
    }

    std::shared_ptr<VLPelloranNetworkItem> device;
};

}  // namespace

TEST_F(AdvSearchNavigationTest, AVideoAlbumGivesItsHolderThenItself) {
    pf::Dictionary album{{"album", "Trips"}, {"UID", "202:Trips"}, {"noOfVideos", 4}, {"thumbUrl", "/t"}};
    // The last argument says whether to skip the holder. Here it is kept, so the stack leads from
    // the list of albums to the album.
    VLAdvSearchProxy::prepareNavigationStackForAggregateItemType(202, album, false);
    pf::Array stack = device->retrieveAllNavigationItemsFromTheStack();
    ASSERT_EQ(stack.size(), 2u);
    // Index 0, although the stack holds two entries and the index stood at 3 before.
    EXPECT_EQ(device->navigationStackIndex, 0);
    EXPECT_EQ(stack[0][kVLNavigationItemsClassTypeKey].stringValue(), "VLMediaCategoryItem");
    EXPECT_EQ(stack[0]["title"].stringValue(), "Albums");
    // The holder has no identifier from the device, so its title serves as one.
    EXPECT_EQ(stack[0]["uniqueIdentifier"].stringValue(), "Albums");
    EXPECT_EQ(stack[0]["contentType"].integerValue(), 48);
    // The album comes second, under its holder, with the number from the item column of the
    // mapping table; the holder has the one from the aggregate column.
    EXPECT_EQ(stack[1]["title"].stringValue(), "Trips");
    EXPECT_EQ(stack[1]["contentType"].integerValue(), 35);
    EXPECT_EQ(stack[1]["uniqueIdentifier"].stringValue(), "202:Trips");
    EXPECT_EQ(stack[1]["numberOfItems"].integerValue(), 4);
    EXPECT_EQ(stack[1]["thumbUrl"].stringValue(), "/t");
    EXPECT_EQ(storedStack().size(), 2u);

    // Skipping the holder, and a hit without a thumbnail or count: those keys are left out.
    VLAdvSearchProxy::prepareNavigationStackForAggregateItemType(202, pf::Dictionary{{"album", "Bare"}}, true);
    stack = device->retrieveAllNavigationItemsFromTheStack();
    // The two entries of the first call are gone, so each preparation replaces the stack.
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack[0]["title"].stringValue(), "Bare");
    // Asks for the key itself, since reading a missing value would not tell absent from empty.
    EXPECT_FALSE(stack[0].dictionary()->contains("thumbUrl"));
    EXPECT_FALSE(stack[0].dictionary()->contains("numberOfItems"));
    EXPECT_FALSE(stack[0].dictionary()->contains("uniqueIdentifier"));
}

TEST_F(AdvSearchNavigationTest, AFileKindLeavesTheStackEmptyAndStoredAndAFolderStandsAlone) {
    // A single file has no place in the navigation. The call still clears the leftover entry and
    // the index, and stores the empty stack.
    VLAdvSearchProxy::prepareNavigationStackForAggregateItemType(201, pf::Dictionary{{"title", "Clip"}}, false);
    EXPECT_TRUE(device->retrieveAllNavigationItemsFromTheStack().empty());
    EXPECT_EQ(device->navigationStackIndex, 0);
    EXPECT_TRUE(storedStack().empty());

    VLAdvSearchProxy::prepareNavigationStackForAggregateItemType(
        602, pf::Dictionary{{"name", "Trips"}, {"url", "/static/Data/Trips"}}, false);
    pf::Array stack = storedStack();
    // The holder was not skipped, yet a folder gets none: its path already says where it lies.
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack[0][kVLNavigationItemsClassTypeKey].stringValue(), "VLFolderItem");

    VLAdvSearchProxy::prepareNavigationStackForAggregateItemType(
        403, pf::Dictionary{{"artist", "Ana"}, {"noOfSongs", 3}}, false);
    stack = storedStack();
    // An artist is built by dictionaryForIrregularContent like a folder, but is still placed under
    // a holder, with 51 as the holder's content type.
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0]["title"].stringValue(), "Artists");
    EXPECT_EQ(stack[0]["contentType"].integerValue(), 51);
    EXPECT_EQ(stack[1][kVLNavigationItemsClassTypeKey].stringValue(), "VLMusicArtistItem");
}
