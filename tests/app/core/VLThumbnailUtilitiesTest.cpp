/*
 * Checks which default thumbnail is picked for genres, content types, file extensions and whole
 * items. Genre texts are first mapped to numeric codes, tested on their own, and then to image
 * names. Since the choice is only visible through the image returned, the chosen() helper
 * registers one expected name and reads back the name of the result. Cloud folders are recognised
 * by path, so two fake services supply the connection state and the root folders before the shared
 * cache manager is created.
 */
#include <gtest/gtest.h>

#include "app/core/LocalStoreTestSupport.h"

#include "app/core/VLCacheManager.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLThumbnailUtilities.h"
#include "app/foundation/VLCloudFolderServices.h"
#include "app/foundation/VLConnectionServices.h"
#include "support/TestSupport.h"

namespace {

// Reports a device that supports cloud root folders and leaves every optional detail empty.
class CloudConnection : public VLConnectionServices {
public:
    std::optional<std::string> pelloranIPAddress() const override { return std::nullopt; }
    std::optional<VLCurrentDevice> currentDevice() const override { return std::nullopt; }
    std::optional<std::string> UID() const override { return std::nullopt; }
    long connectedZRVType() const override { return 1; }
    std::optional<std::string> pelloranRevision() const override { return std::nullopt; }
    std::optional<std::string> hostname() const override { return std::nullopt; }
    std::optional<VLHostedAgent> selectedAgent() const override { return std::nullopt; }
    bool isGetCloudRootFoldersSupported() const override { return true; }
};

// The two roots returned here are the same paths as in the folder rows of the item table; change
// one and the other has to follow.
class CloudFolders : public VLCloudFolderServices {
public:
    std::string selectedPartition() const override { return "/Share"; }
    std::optional<std::string> cloudRootFolderUrlForType(long type) const override {
        // Type 1 is the first cloud root; every other type gets the second.
        return type == 1 ? "/Share/GDrive" : "/Share/Dropbox";
    }
};

class ThumbnailUtilitiesTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        // Both providers and the shared manager are global, so they are set for each test and
        // cleared again in TearDown, in reverse order.
        VLConnectionServicesProvider::setCurrent(std::make_shared<CloudConnection>());
        VLCloudFolderServicesProvider::setCurrent(std::make_shared<CloudFolders>());
        VLCacheManager::setSharedInstance(VLCacheManager::create());
    }
    void TearDown() override {
        VLCacheManager::setSharedInstance(nullptr);
        VLCloudFolderServicesProvider::setCurrent(nullptr);
        VLConnectionServicesProvider::setCurrent(nullptr);
        pf::Image::removeAllNamed();
    }
    /// The name of the image a call chose: only that name is in the image set.
    template <class Call>
    std::string chosen(const std::string& expected, Call call) {
        // The image set is shared by the whole process, so names left by an earlier call are
        // removed first.
        pf::Image::removeAllNamed();
        pf::Image::registerNamed(expected, {10, 10});
        pf::ImagePtr image = call();
        // A null image becomes a readable text, so a failed comparison prints a name instead of
        // crashing.
        return image ? image->name() : std::string("(none)");
    }
};

TEST_F(ThumbnailUtilitiesTest, MusicGenreFamilies) {
    struct Case {
        const char* genre;
        unsigned long code;
    } cases[] = {
        {"Hip-Hop/Rap", 9},
        {"Soft Rock", 18},
        {"Rock", 16},
        {"Classic Rock", 3},
        {"R&B", 2},
        {"Polka", 12},
        {"RapFreestyle", 15},
        {"Rap", 9},
        {"AudioBook", 1},
        {"reggae", 17},
        {"Heavy Metal", 11},
        {"-", 0},
        {"", 0},
        {"   ", 0},
    };
    // The rows fix which match wins when several fit: Classic Rock is 3 and Soft Rock 18, although
    // both contain Rock, which alone is 16; RapFreestyle is 15 and not 9 like Rap. The lower-case
    // reggae still matches, Polka falls to the catch-all 12, and a dash, an empty or a blank text
    // gives 0.
    for (const Case& c : cases) EXPECT_EQ(mostLikelyMusicGenreType(c.genre, true), c.code) << c.genre;
    // Kept out of the table because its genre field is a plain C string, which cannot stand for a
    // missing value.
    EXPECT_EQ(mostLikelyMusicGenreType(std::nullopt, true), 0u);
}

TEST_F(ThumbnailUtilitiesTest, VideoGenreFamilies) {
    struct Case {
        const char* genre;
        unsigned long code;
    } cases[] = {
        {"Sci-Fi & Fantasy", 19},
        {"Kids & Family", 4},
        {"Documentary", 16},
        {"Action/Adventure", 1},
        {"-", 16},
        {"Romantic Comedy", 17},
        {"TV Show", 21},
        {"", 0},
    };
    // A lone dash has a code here, the same 16 as Documentary, while in the music table it gives
    // 0. An empty text gives 0 in both.
    for (const Case& c : cases) EXPECT_EQ(mostLikelyMovieGenreType(c.genre, false), c.code) << c.genre;
}

TEST_F(ThumbnailUtilitiesTest, GenreImagesInBothStyles) {
    // The flag selects the list style, which shows in the name as an added "list_" part.
    EXPECT_EQ(chosen("img_thumbnail_artwork_music_genre_jazz",
                     [] { return defaultThumbnailImageForMusicGenre(std::string("Jazz"), false); }),
              "img_thumbnail_artwork_music_genre_jazz");
    EXPECT_EQ(chosen("img_thumbnail_artwork_list_music_genre_jazz",
                     [] { return defaultThumbnailImageForMusicGenre(std::string("Jazz"), true); }),
              "img_thumbnail_artwork_list_music_genre_jazz");
    EXPECT_EQ(chosen("img_thumbnail_artwork_list_video_genre_action",
                     [] { return defaultThumbnailImageForVideoGenre(std::string("Action"), true); }),
              "img_thumbnail_artwork_list_video_genre_action");
    // The name x matches no genre image; a missing or empty genre gives no image at all, not a
    // general one.
    EXPECT_EQ(chosen("x", [] { return defaultThumbnailImageForMusicGenre(std::nullopt, false); }), "(none)");
    EXPECT_EQ(chosen("x", [] { return defaultThumbnailImageForMusicGenre(std::string(""), false); }), "(none)");
}

TEST_F(ThumbnailUtilitiesTest, ItemDictionariesChooseByContentType) {
    // Each row pairs an item dictionary and a style with the image expected. For folders, the path
    // is compared with the cloud roots, and partitionType 2 changes the image even for the same
    // path: the Dropbox root gives the logo with it and the folder image without it. Types 0 and
    // 57 and an empty dictionary end at the document image.
    struct Case {
        pf::Dictionary item;
        bool list;
        const char* image;
    } cases[] = {
        {{{"contentType", 2}, {"extensionName", "flac"}}, true, "default-music-sq"},
        {{{"contentType", 2}, {"extensionName", "flac"}}, false, "default-music"},
        {{{"contentType", 1}}, true, "default-video-sq"},
        {{{"contentType", 3}}, false, "default-photo-nothumb-thumbnail"},
        {{{"contentType", 4}}, true, "default-document-list"},
        {{{"contentType", 7}, {"folderAbsUrl", "/Share/Dropbox"}, {"partitionType", 2}},
         false,
         "img_thumbnail_logo_dropbox"},
        {{{"contentType", 7}, {"folderAbsUrl", "/Share/Dropbox"}}, true, "img_thumbnail_list_dropboxFolder"},
        {{{"contentType", 24}, {"folderAbsUrl", "/Share/GDrive"}}, true, "img_thumbnail_list_logo_google_drive"},
        {{{"contentType", 7}, {"folderAbsUrl", "/Share/Photos"}, {"partitionType", 2}}, true, "shared-folder-sq"},
        {{{"contentType", 7}, {"folderAbsUrl", "/Share/Photos"}}, false, "default-folder"},
        {{{"contentType", 20}, {"title", "Polka"}}, false, "img_thumbnail_artwork_music_genre_other"},
        {{{"contentType", 20}, {"title", "-"}}, false, "img_thumbnail_artwork_music_view_genres"},
        {{{"contentType", 33}, {"title", "Kids & Family"}}, true, "img_thumbnail_artwork_list_video_genre_children"},
        {{{"contentType", 0}}, false, "default-document-thumbnail"},
        {{{"contentType", 57}}, true, "default-document-list"},
        {{}, true, "default-document-list"},
        {{{"contentType", 49}}, true, "homevideos-genre-list"},
        {{{"contentType", 52}}, false, "img_thumbnail_artwork_music_view_playlists"},
        {{{"contentType", 31}}, true, "img_thumbnail_artwork_list_photo_view_albums"},
        {{{"contentType", 45}}, false, "default-document-thumbnail"},
    };
    for (const Case& c : cases) {
        // Prints the expected image on failure, as the rows have no names of their own.
        SCOPED_TRACE(c.image);
        EXPECT_EQ(
            chosen(c.image, [&] { return defaultThumbnailImageForItemWithDictionaryRepresentation(c.item, c.list); }),
            c.image);
    }
    // A music genre whose genre image is missing (none drawn) falls back to the genres view.
    setenv("PELLORAN_DRAWN_IMAGES", "", 1);
    // Only the genres view is registered, so the image for Jazz cannot be found and the fallback
    // has to step in.
    pf::Image::removeAllNamed();
    pf::Image::registerNamed("img_thumbnail_artwork_music_view_genres", {10, 10});
    auto fallback =
        defaultThumbnailImageForItemWithDictionaryRepresentation({{"contentType", 20}, {"title", "Jazz"}}, false);
    // Reset before the assertion, because a failed ASSERT leaves the test at once and the setting
    // would reach later tests.
    unsetenv("PELLORAN_DRAWN_IMAGES");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->name(), "img_thumbnail_artwork_music_view_genres");
}

TEST_F(ThumbnailUtilitiesTest, ContentTypesUseOneImageForFoldersInBothStyles) {
    // Types 7 and 8 ignore the style flag, whereas type 46 below has a separate list image.
    for (bool list : {true, false}) {
        EXPECT_EQ(chosen("default-folder", [&] { return defaultThumbnailImageForContentType(7, list); }),
                  "default-folder");
        EXPECT_EQ(chosen("default-folder", [&] { return defaultThumbnailImageForContentType(8, list); }),
                  "default-folder");
    }
    EXPECT_EQ(chosen("img_thumbnail_artwork_list_video_view_years",
                     [] { return defaultThumbnailImageForContentType(46, true); }),
              "img_thumbnail_artwork_list_video_view_years");
    // These two helpers choose by file extension alone and need no item or content type.
    EXPECT_EQ(chosen("default-video", [] { return videoImageForExtension("mkv"); }), "default-video");
    EXPECT_EQ(chosen("default-photo-nothumb-list", [] { return photoSquareImageForExtension("heic"); }),
              "default-photo-nothumb-list");
}

// Uses the local store fixture because this test builds a real item instead of a bare dictionary.
class ThumbnailItemTest : public localstoretest::LocalStoreTest {
protected:
    void TearDown() override {
        // The image set is global and not part of the store, so the base teardown is not relied on
        // to clear it.
        pf::Image::removeAllNamed();
        LocalStoreTest::TearDown();
    }
};

TEST_F(ThumbnailItemTest, ItemsGoThroughTheirDictionary) {
    auto song = VLMusicSongItem::itemWithDictionary(pf::Dictionary{{"url", "http://d/a.flac"}, {"title", "a"}});
    ASSERT_TRUE(song);
    pf::Image::registerNamed("default-music-sq", {10, 10});
    // The song's own dictionary has to supply the content type. The result is the same list image
    // as for the table row with type 2 and flac.
    auto image = defaultThumbnailImageForItem(*song, true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->name(), "default-music-sq");
}

}  // namespace
