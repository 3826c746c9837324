/*
 * Checks the functions that turn a list of items into sections for display, filter it by kind and
 * file extension, or pack it into request bodies. A sectioned result is a dictionary with the
 * titles under VLAlphaSortSectionsKey and the items of section i under VLSectionKey(i); titlesOf
 * and contents turn these back into plain strings to compare. Many lists contain numbers or texts
 * among the items to show what becomes of foreign entries. The casting provider is shared state
 * that changes some filters, so the fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include "app/core/ItemTestSupport.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLConstants.h"

namespace {

using itemtest::json;

class ArrayItemsTest : public itemtest::ItemStoreTest {
protected:
    void TearDown() override {
        // One test installs a provider that reports a connection. Left in place, it would change
        // the photo and music filters for later tests.
        VLCastingServicesProvider::setCurrent(nullptr);
        itemtest::ItemStoreTest::TearDown();
    }

    // Items whose original titles are the given texts.
    pf::Array titled(const std::vector<std::string>& titles) {
        // Keeps the order given. Nothing is sorted here, and the sectioning functions work on the
        // order they receive.
        pf::Array items;
        for (const auto& t : titles) {
            auto item = VLBaseItem::baseItem(main());
            item->setTitle(t);
            item->setTitleOriginal(t);
            items.emplace_back(item);
        }
        return items;
    }

    // Builds an item of the given class from a small JSON record. The URL is pasted in without
    // escaping, so it must not contain quotes or backslashes.
    template <class T>
    pf::Value item(const char* url) {
        return pf::Value(T::itemWithDictionary(json(std::string(R"({"url":")") + url + "\"}"), main()));
    }

    static std::vector<std::string> titlesOf(const pf::Dictionary& sections) {
        std::vector<std::string> titles;
        // A missing title list reads as no titles, so tests that care also check the size of the
        // dictionary.
        if (const pf::Array* list = sections[VLAlphaSortSectionsKey].array())
            for (const auto& t : *list) titles.push_back(t.stringValue());
        return titles;
    }

    // The sections as lists of original titles.
    static std::vector<std::vector<std::string>> contents(const pf::Dictionary& sections) {
        std::vector<std::vector<std::string>> out;
        // Counts up from 0 and stops at the first missing key. A gap in the numbering would
        // therefore hide the later sections and make the comparison fail.
        for (std::size_t i = 0; sections.contains(VLSectionKey(i)); ++i) {
            out.emplace_back();
            // Every section must be an array of items; one without an original title shows up as
            // "?".
            for (const auto& v : *sections[VLSectionKey(i)].array())
                out.back().push_back(v.objectAs<VLBaseItem>()->titleOriginal().value_or("?"));
        }
        return out;
    }
};

using Titles = std::vector<std::string>;
using Sections = std::vector<Titles>;

TEST_F(ArrayItemsTest, SectioningGroupsInListOrder) {
    struct Case {
        Titles titles;
        long orderMode;
        Titles sectionTitles;
        Sections sections;
    };
    // In ascending order, titles that start with no listed letter go under "#" before the first
    // letter and under "?" after it; descending order swaps the two. Sections follow the list and
    // are not merged: "Abba", "Äpfel", "Aha" gives A, ?, and then a second A.
    const std::vector<Case> cases = {
        {{"1984", "Alpha", "Apple", "Beta", "Éclair"},
         1,
         {"#", "A", "B", "?"},
         {{"1984"}, {"Alpha", "Apple"}, {"Beta"}, {"Éclair"}}},
        {{"Éclair", "Beta", "Alpha", "1984"}, 2, {"?", "B", "A", "#"}, {{"Éclair"}, {"Beta"}, {"Alpha"}, {"1984"}}},
        {{"Abba", "Äpfel", "Aha"}, 1, {"A", "?", "A"}, {{"Abba"}, {"Äpfel"}, {"Aha"}}},
        // "#" is a letter of the list in both orders.
        {{"#hash", "Bee"}, 1, {"#", "B"}, {{"#hash"}, {"Bee"}}},
        {{"#hash", "Bee"}, 2, {"#", "B"}, {{"#hash"}, {"Bee"}}},
        // Symbols after the first letter fall under the trailing symbol.
        {{"alpha", "(x)", "9"}, 1, {"A", "?"}, {{"alpha"}, {"(x)", "9"}}},
        {{"(x)", "9", "b"}, 1, {"#", "B"}, {{"(x)", "9"}, {"b"}}},
        {{"Solo"}, 1, {"S"}, {{"Solo"}}},
        // Untitled items are left out; any order mode but 2 is ascending.
        {{"", "  ", "zed", "\t"}, 7, {"Z"}, {{"zed"}}},
    };
    for (const auto& c : cases) {
        auto sections = alphabeticalRepresentationOfItemsWithOrderMode(titled(c.titles), c.orderMode);
        ASSERT_TRUE(sections) << c.titles.front();
        EXPECT_EQ(titlesOf(*sections), c.sectionTitles) << c.titles.front();
        EXPECT_EQ(contents(*sections), c.sections) << c.titles.front();
    }
    // With nothing to place, be it an empty list, blank titles or entries that are no items, the
    // result is absent instead of an empty dictionary.
    EXPECT_FALSE(alphabeticalRepresentationOfItemsWithOrderMode({}, 1));
    EXPECT_FALSE(alphabeticalRepresentationOfItemsWithOrderMode(titled({"", " "}), 1));
    EXPECT_FALSE(alphabeticalRepresentationOfItemsWithOrderMode(pf::Array{1, "text"}, 1));
}

TEST_F(ArrayItemsTest, ExtraSectionsComeFirstAndRepeatedTitlesKeepTheirOwnItems) {
    auto aggregate = VLBaseItem::baseItem(main());
    aggregate->setTitleOriginal("Albums");
    // A single item makes a section of its own and a filled array makes one section. The empty
    // array and the number make none.
    pf::Dictionary extra{
        {"/", pf::Value(aggregate)}, {"skipped", pf::Array{}}, {"also skipped", 5}, {"several", titled({"x", "y"})}};
    auto sections = alphabeticalRepresentationOfItemsInsertingItems(titled({"Abba", "Äpfel", "Aha"}), extra, 1);
    // The title "A" occurs twice with different items. Since items are stored by section index and
    // not by title, the second does not overwrite the first.
    EXPECT_EQ(titlesOf(sections), (Titles{"/", "several", "A", "?", "A"}));
    EXPECT_EQ(contents(sections), (Sections{{"Albums"}, {"x", "y"}, {"Abba"}, {"Äpfel"}, {"Aha"}}));

    // Unlike the function without extras, this one returns a dictionary even for no input, with
    // one entry and no section titles.
    auto none = alphabeticalRepresentationOfItemsInsertingItems({}, std::nullopt, 1);
    EXPECT_EQ(none.size(), 1u);
    EXPECT_TRUE(titlesOf(none).empty());
}

TEST_F(ArrayItemsTest, SectionedDataHasAtMostTwoBlankSections) {
    // The extra section is the second argument but comes first in the result. Both titles are a
    // single space.
    auto both = sectionedDataWithSection(titled({"a", "b"}), titled({"s"}));
    EXPECT_EQ(titlesOf(both), (Titles{" ", " "}));
    EXPECT_EQ(contents(both), (Sections{{"s"}, {"a", "b"}}));
    // An empty part gets no blank section, so the remaining items move up to index 0.
    auto onlyArray = sectionedDataWithSection(titled({"a"}), pf::Array{});
    EXPECT_EQ(contents(onlyArray), (Sections{{"a"}}));
    auto empty = sectionedDataWithSection({}, pf::Array{});
    EXPECT_EQ(empty.size(), 1u);
    EXPECT_TRUE(titlesOf(empty).empty());
}

TEST_F(ArrayItemsTest, CountsFirstLettersOfSongs) {
    pf::Array list;
    for (const char* title : {"apple", "Avocado", "banana", "1up", "(x)", ""}) {
        auto song = VLMusicSongItem::musicSongItem(main());
        song->setTitle(title);
        list.emplace_back(song);
    }
    list.emplace_back(VLVideoItem::videoItem(main()));
    // "apple" and "Avocado" share A whatever their case, and "1up" and "(x)" share "#". The
    // untitled song and the video raise the count no further.
    EXPECT_EQ(numberOfDifferentFirstLettersInSongItems(list), 3u);  // A, B, #
}

TEST_F(ArrayItemsTest, MediaFiltersByKindAndExtension) {
    // The list mixes upper and lower case extensions, extensions that follow "=" in a query, items
    // without a URL and a plain text, so each filter has something to accept and something to pass
    // over.
    pf::Array list{item<VLFolderItem>("/f"),
                   item<VLVideoItem>("/a/clip.MP4"),
                   item<VLVideoItem>("/get?type=mp4"),
                   item<VLVideoItem>("/a/clip.mkv"),
                   pf::Value(VLVideoItem::videoItem(main())),
                   item<VLMusicSongItem>("/s/a.mp3"),
                   item<VLMusicSongItem>("/get?x=mp3"),
                   item<VLMusicSongItem>("/s/a.ogg"),
                   item<VLPhotoItem>("/p/a.ico"),
                   item<VLPhotoItem>("/p/a.JPG"),
                   item<VLPhotoItem>("/p/IMG_0042.HEIC"),
                   item<VLDocumentItem>("/d/a.pages"),
                   item<VLDocumentItem>("/d/a.cbz"),
                   pf::Value("text"),
                   item<VLPhotoItem>(".jpg")};
    EXPECT_EQ(getAllFolders(list).size(), 1u);
    EXPECT_EQ(getAllVideos(list).size(), 3u);
    // ".MP4" counts despite its case, and for videos "type=mp4" counts as well as a real file
    // extension. The two halves need not add up to the whole: 2 compatible and 2 not compatible
    // stand against 3 in getAllVideos.
    EXPECT_EQ(getCompatibleVideos(list).size(), 2u);
    // The video without a URL matches no list.
    EXPECT_EQ(getNotCompatibleVideos(list).size(), 2u);
    EXPECT_EQ(getAllFoldersAndVideos(list).size(), 4u);
    EXPECT_EQ(getAllFoldersAndVideos(list)[0], list[0]);
    // Music lists take only a dot before the extension.
    EXPECT_EQ(getCompatibleMusic(list).size(), 1u);
    // The song with "x=mp3" lands here next to the .ogg file, although the same form is accepted
    // for videos.
    EXPECT_EQ(getNotCompatibleMusic(list).size(), 2u);
    EXPECT_EQ(getAllFoldersAndMusic(list).size(), 3u);
    EXPECT_EQ(getAllSupportedMusic(list).size(), 1u);
    // Phones' HEIC photos are pictures the viewer shows.
    EXPECT_EQ(getAllPictures(list).size(), 3u);
    EXPECT_EQ(getCompatiblePhotos(list).size(), 2u);
    EXPECT_EQ(getNotCompatiblePhotos(list).size(), 2u);
    EXPECT_EQ(getAllDocuments(list).size(), 1u);
    EXPECT_EQ(getCompatibleDocuments(list).size(), 1u);
    EXPECT_EQ(getNotCompatibleDocuments(list).size(), 1u);
    EXPECT_EQ(getAllFoldersAndDocuments(list).size(), 2u);
    EXPECT_EQ(getAllFoldersAndPictures(list).size(), 4u);

    class Casting : public VLCastingServices {
    public:
        bool isConnected() const override { return true; }
    };
    // Installed only now because the counts above hold for the state without a connection.
    VLCastingServicesProvider::setCurrent(std::make_shared<Casting>());
    // While casting is connected the photo filter returns the list as it is, including the folder
    // and the text entry. Supported music grows from 1 to all 3 songs.
    EXPECT_EQ(getCompatiblePhotos(list), list);
    EXPECT_EQ(getAllSupportedMusic(list).size(), 3u);
}

TEST_F(ArrayItemsTest, RequestBodiesCountEveryEntry) {
    auto folder = VLFolderItem::folderWithName("F", "/static/F", main());
    auto untitledFolder = VLFolderItem::folderItem(main());
    auto video = VLVideoItem::videoItem(main());
    video->setTitle("Clip");
    auto song = VLMusicSongItem::itemWithDictionary(json(R"({"url":"/s.mp3","title":"Song"})"), main());
    // Nine entries, of which six name something: four files and two folders. The number, the
    // folder without a URL and the record with only a name are listed nowhere.
    pf::Array list{pf::Value(folder),
                   pf::Value(video),
                   5,
                   pf::Value(untitledFolder),
                   pf::Value(song),
                   json(R"({"folderAbsUrl":"/g"})"),
                   json(R"({"url":"/u","title":"t"})"),
                   json(R"({"title":"t2"})"),
                   json(R"({"name":"n"})")};
    auto body = dictionaryForFileOperations(list);
    const pf::Value& data = body[kVLFileOperationsDataKey];
    // The count is the length of the input list, not the number of paths sent, hence 9 and not 6.
    EXPECT_EQ(data[kVLFileOperationsCountKey], pf::Value(9));
    // A URL is preferred and the title is the fallback: the video has no URL and goes in as
    // "Clip", while the record with both sends "/u".
    EXPECT_EQ(data[kVLFileOperationsFilesKey], pf::Value(pf::Array{"Clip", "/s.mp3", "/u", "t2"}));
    EXPECT_EQ(data[kVLFileOperationsFoldersKey], pf::Value(pf::Array{"/static/F", "/g"}));

    // Playlists are named by URL. The number 3 in the list adds no entry but is still counted.
    auto playlists = dictionaryForMusicPlaylistsDeletion({pf::Value(song), json(R"({"url":"/p"})"), 3});
    EXPECT_EQ(playlists["data"]["items"], pf::Value(pf::Array{"/s.mp3", "/p"}));
    EXPECT_EQ(playlists["data"]["count"], pf::Value(3));
    // Albums go by title, so the song that was sent as "/s.mp3" above appears here as "Song".
    auto albums = dictionaryForAlbumsDeletion({pf::Value(song), json(R"({"title":"Blue"})"), pf::Value(video)});
    EXPECT_EQ(albums["data"]["albums"], pf::Value(pf::Array{"Song", "Blue", "Clip"}));

    // The remaining builders pass their list through unchanged and differ in the key they use. The
    // key "Photos" begins with a capital, the others do not.
    pf::Array raw{"a", "b"};
    EXPECT_EQ(dictionaryForCustomPhotoPlaylist(raw)["data"]["Photos"], pf::Value(raw));
    EXPECT_EQ(dictionaryForPlaylistDeletion(raw)["data"]["songs"], pf::Value(raw));
    EXPECT_EQ(dictionaryForCustomMusicPlaylist(raw)["data"]["count"], pf::Value(2));
    EXPECT_EQ(dictionaryForPhotoPlaylistsDeletion(raw)["data"]["items"], pf::Value(raw));
    EXPECT_EQ(dictionaryForMarrowindDropboxSyncFolders(raw)["data"]["folders"], pf::Value(raw));
    // The cloud type goes into the body as the number it was given.
    auto cloud = dictionaryForCloudSyncFoldersForCloudType(raw, 1);
    EXPECT_EQ(cloud["data"]["serviceID"], pf::Value(1));
    auto deleting = dictionaryForDropboxSyncFoldersWithDeleteFiles(raw, true);
    EXPECT_EQ(deleting["data"]["deleteFiles"], pf::Value(true));
    EXPECT_EQ(deleting["data"]["folders"], pf::Value(raw));
}

TEST_F(ArrayItemsTest, CloudFolderUrlsOfRecordsAndStrings) {
    // A minimal record whose URL may be absent, to cover both answers of the interface.
    class CloudFolder : public pf::Object, public VLCloudFolderURLSource {
    public:
        explicit CloudFolder(std::optional<std::string> url) : url_(std::move(url)) {}
        std::optional<std::string> cloudFolderURL() const override { return url_; }

    private:
        std::optional<std::string> url_;
    };
    pf::Array list{pf::Value(std::make_shared<CloudFolder>("/c1")), "/s", 4,
                   pf::Value(std::make_shared<CloudFolder>(std::nullopt))};
    // Records give their URL and strings are taken as they are, in list order. The number and the
    // record without a URL are left out and leave no gap.
    EXPECT_EQ(getCloudFolderUrls(list), (std::vector<std::string>{"/c1", "/s"}));
}

}  // namespace
