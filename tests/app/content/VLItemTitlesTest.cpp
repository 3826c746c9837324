// Item titles with their counts, shortening, hashed partition names,
// observed keys, incompatible files and the selection rule.
#include "app/content/VLItemTitles.h"

#include <gtest/gtest.h>

#include "app/content/ContentTestSupport.h"
#include "app/content/VLContentTypeTables.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLOtherItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLCloudFolderServices.h"
#include "platform/ui/Device.h"

namespace {

class ItemTitlesTest : public contenttest::ContentTest {
protected:
    void TearDown() override {
        pf::Device::resetCurrentDevice();
        contenttest::ContentTest::TearDown();
    }
    template <class F>
    void onMain(F&& f) {
        main()->performBlockAndWait(std::forward<F>(f));
    }
};

TEST(ItemTitleTextTest, ShorteningAndHashedNames) {
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
    EXPECT_EQ(truncateString("Twenty-five characters ok"), "Twenty-five characters ok");
    EXPECT_EQ(truncateString("Twenty-six characters: CUT"), "twenty-six characters:...");
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    EXPECT_EQ(truncateString("Twenty-six characters: CUT"), "Twenty-six characters: CUT");
    pf::Device::resetCurrentDevice();

    struct Case {
        const char* name;
        const char* cleaned;
    };
    for (Case c : {Case{"Media_x7Gh2", "Media"}, Case{"Media", "Media"}, Case{"a_b_c", "a_b"}, Case{"x_1_y_1", "x_y"},
                   Case{"Media_", "Media"}, Case{"", ""}}) {
        EXPECT_EQ(removeHashedName(c.name), c.cleaned) << c.name;
    }
}

TEST_F(ItemTitlesTest, MusicTitlesWithTheirCounts) {
    onMain([&] {
        auto album = VLMusicAlbumItem::musicAlbumItem(main());
        album->setUpdatedTitle("A Forty Character Album Title Goes Here.");
        album->setArtist("Someone");
        album->setSongsCount(1);
        // Always with details; the title and artist text is cut to 22 characters.
        EXPECT_EQ(titleForItem(album, false), "a forty character albu...\n(1 Song)");

        auto genre = VLMusicGenreItem::musicGenreItem(main());
        genre->setTitle("Jazz");
        genre->setAlbumCount(3);
        genre->setSongsCount(12);
        EXPECT_EQ(titleForItem(genre, true), "Jazz\n(3 albums, 12 songs)");
        genre->setAlbumCount(0);
        genre->setSongsCount(5);
        EXPECT_EQ(titleForItem(genre, true), "Jazz\n(5 songs)");
        genre->setSongsCount(0);
        EXPECT_EQ(titleForItem(genre, true), "Jazz\n()");
        EXPECT_EQ(titleForItem(genre, false), "Jazz");

        auto artist = VLMusicArtistItem::musicArtistItem(main());
        artist->setTitle("Band");
        artist->setAlbumCount(1);
        artist->setSongsCount(7);
        EXPECT_EQ(titleForItem(artist, true), "Band\n(1 Album, 7 Songs)");

        auto playlist = VLMusicPlaylistItem::playlistItem(main());
        playlist->setFriendlyName("Mix");
        playlist->setSongsCount(1);
        EXPECT_EQ(titleForItem(playlist, true), "Mix\n(1 Song)");
        playlist->setSongsCount(7);
        EXPECT_EQ(titleForItem(playlist, true), "Mix\n(7 Songs)");
        EXPECT_EQ(titleForItem(playlist, false), "Mix");

        // A title that works out empty falls back to the stored title.
        auto song = VLMusicSongItem::musicSongItem(main());
        song->setTitle("");
        EXPECT_EQ(titleForItem(song, true), "");
        playlist->setFriendlyName("");
        playlist->setTitle("list.m3u");
        EXPECT_EQ(titleForItem(playlist, false), "list.m3u");
        EXPECT_EQ(titleForItem(nullptr, true), std::nullopt);
    });
}

TEST_F(ItemTitlesTest, FolderAndCategoryTitles) {
    onMain([&] {
        auto folder = VLFolderItem::folderItem(main());
        folder->setFolderName("Media_x7Gh2");
        EXPECT_EQ(titleForItem(folder, false), "Media_x7Gh2");
        folder->setPartitionType(2);
        EXPECT_EQ(titleForItem(folder, false), "Media");
        folder->setFolderName("Media");
        EXPECT_EQ(titleForItem(folder, false), "Media");

        auto category = VLMediaCategoryItem::mediaCategoryItem(main());
        category->setUpdatedTitle("Holidays");
        category->setNumberOfItems(1);
        // Chosen by the content type given, not the item's own.
        EXPECT_EQ(titleForItemAndContentType(category, 37, true), "Holidays\n(1 Item)");
        category->setNumberOfItems(0);
        EXPECT_EQ(titleForItemAndContentType(category, 37, true), "Holidays\n(0 Item)");
        category->setNumberOfItems(2);
        EXPECT_EQ(titleForItemAndContentType(category, 33, true), "Holidays\n(2 Items)");
        EXPECT_EQ(titleForItemAndContentType(category, 31, true), "Holidays\n(2 Photos)");
        EXPECT_EQ(titleForItemAndContentType(category, 1, true), "Holidays");
        EXPECT_EQ(titleForItemAndContentType(category, 31, false), "Holidays");

        auto aggregate = VLMediaCategoryItem::mediaAggregateType(50, main());
        EXPECT_EQ(titleForItem(aggregate, false), aggregate->title());

        auto other = VLOtherItem::otherItem(main());
        other->setTitle("my%20file.bin");
        EXPECT_EQ(titleForItem(other, false), "my file.bin");
    });
}

TEST_F(ItemTitlesTest, ObservedKeys) {
    onMain([&] {
        std::vector<std::string> common = {"selected", "dropboxSyncStat", "googleDriveSyncStat",
                                           "currentExecutingFileOperation", "thumbImage"};
        auto withThumbs = common;
        withThumbs.insert(withThumbs.end(), {"thumbImage2", "thumbImage3"});
        auto withProgress = common;
        withProgress.insert(withProgress.end(), {"downloading", "progress"});
        EXPECT_EQ(observerKeysForItem(VLMusicPlaylistItem::playlistItem(main()).get()), withThumbs);
        EXPECT_EQ(observerKeysForItem(VLMediaCategoryItem::mediaCategoryItem(main()).get()), withThumbs);
        EXPECT_EQ(observerKeysForItem(VLVideoItem::videoItem(main()).get()), withProgress);
    });
}

TEST_F(ItemTitlesTest, IncompatibleFilesByKindAndExtension) {
    onMain([&] {
        struct Case {
            std::shared_ptr<VLBaseItem> item;
            std::optional<std::string> url;
            bool incompatible;
        };
        std::vector<Case> cases = {
            {VLVideoItem::videoItem(main()), "http://d/v/clip.MP4", false},
            {VLVideoItem::videoItem(main()), "http://d/v/clip.avi", true},
            {VLVideoItem::videoItem(main()), "http://d/stream?type=m4v", false},
            {VLVideoItem::videoItem(main()), std::nullopt, false},
            {VLMusicSongItem::musicSongItem(main()), "http://d/a/song.flac", true},
            {VLMusicSongItem::musicSongItem(main()), "http://d/a/song.mp3", false},
            {VLMusicSongItem::musicSongItem(main()), "http://d/a/get?type=mp3", true},
            {VLDocumentItem::documentItem(main()), "http://d/doc/Report.PDF", false},
            {VLDocumentItem::documentItem(main()), "http://d/doc/book.cbz", true},
            {VLPhotoItem::photoItem(main()), "http://d/p/x=shot.jpeg", false},
            {VLPhotoItem::photoItem(main()), "http://d/p/shot.heic", false},
            {VLPhotoItem::photoItem(main()), "http://d/p/shot.webp", true},
            {VLOtherItem::otherItem(main()), "http://d/o/x.jpg", true},
            {VLFolderItem::folderItem(main()), "http://d/folder", false},
        };
        for (auto& c : cases) {
            c.item->setUrl(c.url);
            EXPECT_EQ(itemIsIncompatible(c.item.get()), c.incompatible)
                << c.item->className() << " " << c.url.value_or("(none)");
        }
        EXPECT_FALSE(itemIsIncompatible(nullptr));
    });
}

TEST_F(ItemTitlesTest, SelectionRuleInOrder) {
    onMain([&] {
        auto folder = VLFolderItem::folderItem(main());
        // A device folder without file-control operations.
        EXPECT_TRUE(itemSelectionNotPermitted(folder.get()));
        folder->setIsLocalContentItem(true);
        EXPECT_FALSE(itemSelectionNotPermitted(folder.get()));
        folder->setIsLocalContentItem(false);
        gates->open = {"fileControl"};
        EXPECT_FALSE(itemSelectionNotPermitted(folder.get()));
        folder->setMoveCopyOperationNavigationFolder(true);
        EXPECT_TRUE(itemSelectionNotPermitted(folder.get()));
        folder->setMoveCopyOperationNavigationFolder(false);

        auto aggregate = VLMediaCategoryItem::mediaAggregateType(54, main());
        EXPECT_TRUE(itemSelectionNotPermitted(aggregate.get()));

        auto video = VLVideoItem::videoItem(main());
        EXPECT_FALSE(itemSelectionNotPermitted(video.get()));
        video->setCurrentExecutingFileOperation(3);
        EXPECT_TRUE(itemSelectionNotPermitted(video.get()));

        pf::Array none;
        EXPECT_TRUE(selectedItemsFromArrayAreNonFolderItems(std::nullopt));
        EXPECT_TRUE(selectedItemsFromArrayAreNonFolderItems(none));
        pf::Array mixed{pf::Value(pf::ObjectPtr(video)), pf::Value(pf::ObjectPtr(folder))};
        EXPECT_FALSE(selectedItemsFromArrayAreNonFolderItems(mixed));
        pf::Array files{pf::Value(pf::ObjectPtr(video))};
        EXPECT_TRUE(selectedItemsFromArrayAreNonFolderItems(files));
    });
}

// The kind tests skip the cast for a type they failed for last: a listing
// that mixes kinds must still get every answer right, each asked twice running.
TEST_F(ItemTitlesTest, KindTestsStayRightOverMixedListings) {
    onMain([&] {
        auto video = VLVideoItem::videoItem(main());
        auto photo = VLPhotoItem::photoItem(main());
        auto folder = VLFolderItem::folderItem(main());
        auto aggregate = VLMediaCategoryItem::mediaAggregateType(54, main());
        struct Entry {
            std::shared_ptr<VLBaseItem> item;
            bool aggregate;
            bool refused;  // device folders without file control, and aggregates
        };
        const Entry mixed[] = {{video, false, false},   {folder, false, true},   {video, false, false},
                               {folder, false, true},   {aggregate, true, true}, {photo, false, false},
                               {aggregate, true, true}, {video, false, false},   {aggregate, true, true}};
        for (int round = 0; round < 2; ++round) {
            for (const auto& e : mixed) {
                for (int twice = 0; twice < 2; ++twice) {
                    EXPECT_EQ(isAggregateItem(e.item.get()), e.aggregate) << e.item->className();
                    EXPECT_EQ(itemSelectionNotPermitted(e.item.get()), e.refused) << e.item->className();
                }
            }
        }
        EXPECT_FALSE(isAggregateItem(nullptr));
        EXPECT_FALSE(itemSelectionNotPermitted(nullptr));
    });
}

struct FakeCloudFolders : VLCloudFolderServices {
    std::string selectedPartition() const override { return "/mnt/part1"; }
    std::optional<std::string> cloudRootFolderUrlForType(long) const override { return std::nullopt; }
};

TEST_F(ItemTitlesTest, SignedInCloudFoldersCannotBeSelected) {
    gates->open = {"fileControl"};
    connectionServices->cloudRoots = true;
    VLCloudFolderServicesProvider::setCurrent(std::make_shared<FakeCloudFolders>());
    onMain([&] {
        auto dropbox = VLFolderItem::folderItem(main());
        dropbox->setFolderAbsUrl("/mnt/part1/Dropbox");
        auto drive = VLFolderItem::folderItem(main());
        drive->setFolderAbsUrl("/mnt/part1/Google%20Drive");
        EXPECT_FALSE(itemSelectionNotPermitted(dropbox.get()));
        EXPECT_FALSE(itemSelectionNotPermitted(drive.get()));
        services->signedIn = {0};
        EXPECT_TRUE(itemSelectionNotPermitted(dropbox.get()));
        EXPECT_FALSE(itemSelectionNotPermitted(drive.get()));
        services->signedIn = {1};
        EXPECT_FALSE(itemSelectionNotPermitted(dropbox.get()));
        EXPECT_TRUE(itemSelectionNotPermitted(drive.get()));
    });
    VLCloudFolderServicesProvider::setCurrent(nullptr);
}

}  // namespace
