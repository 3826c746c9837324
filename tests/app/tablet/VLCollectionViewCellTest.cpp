/*
 * These tests pin items as favorite records, show the records in a collection cell and check the
 * cell's labels, pictures and flags. Items and pins are made in the main context, while the cell
 * is given a separate display context in which it builds the item it shows. Several tests reuse
 * one cell on purpose, because values left over from the previous record are part of what they
 * check. The rest cover records that cannot be shown, the number of items kept in the display
 * context, and the activity state.
 */
#include "app/tablet/VLCollectionViewCell.h"

#include <gtest/gtest.h>

#include "FavoritesTestSupport.h"
#include "TabletTestSupport.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/tablet/VLFavoritePinItems.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// The base fixture has to be set up first, since the display context is made from its main
// context. Teardown runs the other way round: the display context goes before the base fixture
// ends, and the named pictures are removed so that no later test finds them registered.
class VLCollectionViewCellTest : public favtest::FavoritesTest {
protected:
    void SetUp() override {
        FavoritesTest::SetUp();
        favtest::registerCellPictures();
        display = VLMakeFavoriteDisplayContext(main());
    }
    void TearDown() override {
        display.reset();
        pf::Image::removeAllNamed();
        FavoritesTest::TearDown();
    }
    std::shared_ptr<VLFavoriteItem> pin(const std::shared_ptr<VLBaseItem>& item) {
        return favtest::pinItem(item, main());
    }
    // The title and the .mp3 URL are fixed; a test that needs another file type changes the URL
    // before pinning.
    std::shared_ptr<VLMusicSongItem> song(const std::optional<std::string>& artist,
                                          const std::optional<std::string>& album, unsigned long long size,
                                          double duration) {
        auto s = VLMusicSongItem::musicSongItem(main());
        s->setTitle("Song");
        s->setUrl("/Music/song.mp3");
        s->setArtist(artist);
        s->setAlbum(album);
        s->setSize(size);
        s->setDuration(duration);
        return s;
    }
    pf::ManagedObjectContextPtr display;
};

TEST_F(VLCollectionViewCellTest, SongDetailsShowDashesForMissingSizeAndDuration) {
    struct Case {
        std::optional<std::string> artist, album;
        unsigned long long size;
        double duration;
        std::string label1, label2, label3, count;
    };
    // Missing text and missing numbers are shown differently: an absent, empty or blank artist or
    // album gives an empty label, while a zero size or duration gives "--". The two numbers are
    // judged separately, so size 0 with duration 61 shows dashes for the size only, and size 10
    // with duration 0 for the duration only.
    const Case cases[] = {
        {"Artist", "Album", 2048, 125, "Artist", "Album", humanReadableStringWithBytesValue(2048),
         displayFileDuration(125, 2)},
        {std::nullopt, "  ", 0, 0, "", "", "--", "--"},
        {"", "Album", 0, 61, "", "Album", "--", displayFileDuration(61, 2)},
        {"A", std::nullopt, 10, 0, "A", "", humanReadableStringWithBytesValue(10), "--"},
    };
    for (const auto& c : cases) {
        // A new cell for each case keeps one case's text from satisfying the next.
        VLCollectionViewCell cell(true);
        cell.updateCellWithItem(pin(song(c.artist, c.album, c.size, c.duration)), display);
        EXPECT_EQ(cell.representedItemDetailsLabel1()->text(), c.label1);
        EXPECT_EQ(cell.representedItemDetailsLabel2()->text(), c.label2);
        EXPECT_EQ(cell.representedItemDetailsLabel3()->text(), c.label3);
        EXPECT_EQ(cell.itemCountLabel()->text(), c.count);
        EXPECT_EQ(cell.contentType(), 2u);
        EXPECT_EQ(cell.titleLabel()->text(), "Song");
    }
}

TEST_F(VLCollectionViewCellTest, OtherItemsShowNoSongDetails) {
    auto doc = VLDocumentItem::documentItem(main());
    doc->setTitle("Notes");
    doc->setUrl("/Docs/notes.pdf");
    VLCollectionViewCell cell;
    cell.updateCellWithItem(pin(doc), display);
    EXPECT_EQ(cell.representedItemDetailsLabel1()->text(), "");
    EXPECT_EQ(cell.representedItemDetailsLabel2()->text(), "");
    // A document leaves the two text labels empty, but the size and duration labels still get
    // their dashes.
    EXPECT_EQ(cell.representedItemDetailsLabel3()->text(), "--");
    EXPECT_EQ(cell.itemCountLabel()->text(), "--");
    EXPECT_EQ(cell.titleLabel()->text(), "Notes");
}

TEST_F(VLCollectionViewCellTest, IncompatibilityPictureByKindAndThumbnail) {
    struct Case {
        std::shared_ptr<VLBaseItem> item;
        std::optional<std::string> thumb;
        std::string picture;  // empty: hidden
    };
    // The result is converted to the base pointer so that videos and photos fit in the same case
    // table.
    auto video = [&](const std::string& url) {
        auto v = VLVideoItem::videoItem(main());
        v->setUrl(url);
        v->setTitle("Clip");
        return std::shared_ptr<VLBaseItem>(v);
    };
    auto photo = [&](const std::string& url) {
        auto p = VLPhotoItem::photoItem(main());
        p->setUrl(url);
        p->setTitle("Shot");
        return std::shared_ptr<VLBaseItem>(p);
    };
    // The picture depends on both kind and thumbnail, and a thumbnail path of blanks counts as
    // none: "   " gives the same "nothumb" picture as no value. The playable .mp4 stands last,
    // after rows that showed a picture, so its hidden view proves that the reused cell was reset.
    const Case cases[] = {
        {video("/V/clip.avi"), std::string("/thumb/1.jpg"), "unsupported-video-thumbnail"},
        {video("/V/clip.avi"), std::nullopt, "unsupported-video-nothumb-thumbnail"},
        {video("/V/clip.avi"), std::string("   "), "unsupported-video-nothumb-thumbnail"},
        {photo("/P/shot.xyz"), std::string("/thumb/2.jpg"), "unsupported-photo-thumbnail-over"},
        {photo("/P/shot.xyz"), std::nullopt, "unsupported-photo-thumbnail"},
        {video("/V/clip.mp4"), std::string("/thumb/3.jpg"), ""},
    };
    // One reused cell: a compatible file hides what the cell showed before.
    VLCollectionViewCell cell;
    for (const auto& c : cases) {
        // The thumbnail is set before the item is pinned, so the record is made from the item as
        // this case wants it.
        c.item->setThumbUrl(c.thumb);
        cell.updateCellWithItem(pin(c.item), display);
        EXPECT_EQ(cell.incompatibilityIndicatorView()->isHidden(), c.picture.empty()) << *c.item->url();
        if (!c.picture.empty()) {
            EXPECT_EQ(favtest::imageName(cell.incompatibilityIndicatorView()->image()), c.picture) << *c.item->url();
        }
    }
    // A FLAC song is a file the phone cannot open; an MP3 is not.
    auto flac = song("A", "B", 1, 1);
    // The helper's .mp3 URL is replaced before pinning; title, artist and album play no part in
    // the result.
    flac->setUrl("/Music/x.flac");
    cell.updateCellWithItem(pin(flac), display);
    EXPECT_FALSE(cell.incompatibilityIndicatorView()->isHidden());
    EXPECT_EQ(favtest::imageName(cell.incompatibilityIndicatorView()->image()), "unsupported-music-nothumb-thumbnail");
    // This follows the FLAC song in the same cell, so the picture shown for that song has to be
    // hidden again.
    auto mp3 = song("A", "B", 1, 1);
    cell.updateCellWithItem(pin(mp3), display);
    EXPECT_TRUE(cell.incompatibilityIndicatorView()->isHidden());
}

TEST_F(VLCollectionViewCellTest, HomeVideoWithoutThumbnailGetsItsIcon) {
    for (const auto& thumb : {std::optional<std::string>(), std::optional<std::string>("/t/h.jpg")}) {
        auto v = VLVideoItem::videoItem(main());
        v->setUrl("/V/home.mp4");
        v->setVideoGenre(std::string("Home Videos"));
        v->setThumbUrl(thumb);
        VLCollectionViewCell cell;
        cell.updateCellWithItem(pin(v), display);
        // Two truth values are compared: without a thumbnail the picture must be the home video
        // icon, and with "/t/h.jpg" it may be anything but that icon.
        EXPECT_EQ(favtest::imageName(cell.placeholderImageView()->image()) == "default-homevideos-thumbnail",
                  !thumb.has_value());
    }
}

TEST_F(VLCollectionViewCellTest, DamagedArchiveOrForeignClassClearsTheCell) {
    VLCollectionViewCell cell;
    cell.updateCellWithItem(pin(song("Artist", "Album", 5, 5)), display);
    // Without this check the test could pass with a cell that never shows anything, as its later
    // expectations describe an empty cell.
    ASSERT_TRUE(cell.representedItem());

    auto damaged = pin(song("X", "Y", 1, 1));
    // Three separate reasons to refuse a record: here the stored data is unusable while the class
    // name is still right; the next record keeps its data but names a class that is not allowed;
    // the last has no class name.
    damaged->setItem(pf::Data{0x6e, 0x6f, 0x74, 0x20, 0x61, 0x6e, 0x20, 0x61, 0x72, 0x63, 0x68, 0x69, 0x76, 0x65});
    auto foreign = pin(song("X", "Y", 1, 1));
    foreign->setItemClass(std::string("VLPelloranAppDelegate"));
    auto noClass = pin(song("X", "Y", 1, 1));
    noClass->setItemClass(std::nullopt);
    for (const auto& bad : {damaged, foreign, noClass}) {
        // The cell is filled with a good song before each bad record, so the empty labels and the
        // content type falling from 2 to 0 come from that record and not from the one before it.
        cell.updateCellWithItem(pin(song("Artist", "Album", 5, 5)), display);
        cell.updateCellWithItem(bad, display);
        EXPECT_FALSE(cell.representedItem());
        EXPECT_EQ(cell.titleLabel()->text(), "");
        EXPECT_EQ(cell.representedItemDetailsLabel1()->text(), "");
        EXPECT_EQ(cell.contentType(), 0u);
        EXPECT_TRUE(cell.incompatibilityIndicatorView()->isHidden());
    }
    // The favorite record's own class is refused as the class of a pinned item, so belonging to
    // the app is not enough to be allowed.
    EXPECT_FALSE(VLIsFavoriteItemClassAllowed("VLFavoriteItem"));
    EXPECT_TRUE(VLIsFavoriteItemClassAllowed("VLMusicSongItem"));
}

TEST_F(VLCollectionViewCellTest, DisplayItemsStayOutOfTheMainContext) {
    auto record = pin(song("Artist", "Album", 5, 5));
    // Pinning leaves unsaved objects in the main context. They are saved first, so that any change
    // seen in the loop must come from showing the record.
    ASSERT_TRUE(main()->save());
    VLCollectionViewCell cell;
    // Showing the same record three times stands for scrolling. Each update builds an item in the
    // display context, and the count of 1 after the loop shows that the earlier ones were taken
    // out again.
    for (int scroll = 0; scroll < 3; ++scroll) {
        cell.updateCellWithItem(record, display);
        ASSERT_TRUE(cell.representedItem());
        EXPECT_EQ(cell.representedItem()->managedObjectContext(), display);
        EXPECT_FALSE(cell.representedItem()->isDeleted());
        EXPECT_FALSE(main()->hasChanges());
    }
    // Only the item shown is kept in the scratch context.
    EXPECT_EQ(display->insertedObjects().size(), 1u);
}

// The flag is switched on and off on one cell, so the second half checks that the dimming goes
// back from 0.3 to 0 and that the spinner stops.
TEST_F(VLCollectionViewCellTest, ActivityFlagDimsAndSpins) {
    VLCollectionViewCell cell;
    EXPECT_EQ(cell.contentView()->autoresizingMask(), 18u);
    cell.setActivityFlag(true);
    EXPECT_TRUE(cell.activityFlag());
    EXPECT_DOUBLE_EQ(cell.activityIndicatorOverlay()->alpha(), 0.3);
    EXPECT_TRUE(cell.activityIndicator()->isAnimating());
    cell.setActivityFlag(false);
    EXPECT_FALSE(cell.activityFlag());
    EXPECT_DOUBLE_EQ(cell.activityIndicatorOverlay()->alpha(), 0);
    EXPECT_FALSE(cell.activityIndicator()->isAnimating());
}

}  // namespace
