// The music detail lists' rows: the song row's compatibility mark, texts,
// badge, overlay, long-press lock, one recogniser per reused row, progress
// changes from another thread and the cancelled download; the album header's
// texts by item kind and its artwork; the playlist's song-count line.

#include <gtest/gtest.h>

#include <thread>

#include "app/content/VLDataManager.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/foundation/VLConstants.h"
#include "app/phone/VLCellEnvironment.h"
#include "app/phone/VLCellItemDelegate.h"
#include "app/tablet/VLAlbumHeaderCell.h"
#include "app/tablet/VLAlbumSongCustomCell.h"
#include "app/tablet/VLMusicSongCountTableHeader.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/VLMarrowindOverlayView.h"
#include "app/toolkit/VLMusicProgressView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

// The application's environment with two answers pinned: file operations can be switched off by a
// test, and the application counts as active although no real one runs.
class SongRowEnvironment : public VLCellAppEnvironment {
public:
    bool fileControl = true;
    bool isFileControlOperationSupported() const override { return fileControl; }
    bool applicationIsActive() const override { return true; }
};

/// Records what the rows report.
class SongRowScreen : public VLEventHandlingProtocol {
public:
    // The dictionary is copied, so an event can be examined after the row's call has returned.
    void touchUpEventInView(const std::shared_ptr<pf::View>&, pf::Dictionary& info) override { events.push_back(info); }
    bool longPressInViewRemoteItemPressed(const std::shared_ptr<pf::View>&,
                                          const std::shared_ptr<VLBaseItem>& item) override {
        presses.push_back(item);
        return true;
    }
    std::vector<pf::Dictionary> events;
    std::vector<std::shared_ptr<VLBaseItem>> presses;
};

// Each test gets a fresh row wired to a recording screen. The fixture holds the screen itself, so
// it lives as long as the row may report to it.
class VLAlbumSongCustomCellTest : public tablettest::TabletTest {
protected:
    void SetUp() override {
        TabletTest::SetUp();
        environment = std::make_shared<SongRowEnvironment>();
        // Installed before the row is created, so the row never works with an environment from an
        // earlier test.
        VLCellEnvironmentProvider::setCurrent(environment);
        // The data manager is shared by all tests, and a batch left in it could match a song here
        // and put an unexpected overlay on the row.
        VLDataManager::sharedInstance()->batchOperations().clear();
        row = VLAlbumSongCustomCell::create(pf::TableViewCellStyle::Value1, "CategoryMusicDetailedListCell");
        screen = std::make_shared<SongRowScreen>();
        row->setDelegate(screen);
    }
    void TearDown() override {
        // The row goes first, while the environment and the services it may use are still
        // installed.
        row.reset();
        VLDataManager::sharedInstance()->batchOperations().clear();
        VLCellEnvironmentProvider::setCurrent(std::make_shared<VLCellAppEnvironment>());
        TabletTest::TearDown();
    }
    // The title doubles as the entity ID, while the url carries the extension and is what batches
    // are matched against below.
    static std::shared_ptr<VLMusicSongItem> song(const std::string& title, const std::string& url) {
        return VLMusicSongItem::itemWithDictionary(pf::Dictionary{{"title", title}, {"url", url}, {"entityID", title}});
    }
    /// A long press on the row as a finger makes it.
    void press() {
        // Half a second is longer than the recogniser's minimum of 0.35, so the press is
        // recognised.
        pf::UITestDriver::longPress(row, 0.5);
        pf::UITestDriver::runUntilIdle();
    }
    std::shared_ptr<SongRowEnvironment> environment;
    std::shared_ptr<VLAlbumSongCustomCell> row;
    std::shared_ptr<SongRowScreen> screen;
};

TEST_F(VLAlbumSongCustomCellTest, TheCompatibilityMarkFollowsTheLowerCasedExtension) {
    struct Case {
        const char* url;
        bool supported;
    };
    // "a.MP3" passes because case is ignored. "/m/mp3" fails because it has no dot: the name alone
    // is not an extension.
    for (const Case& c : {Case{"/m/a.MP3", true}, Case{"/m/a.m4a", true}, Case{"/m/a.flac", false},
                          Case{"/m/a.ogg", false}, Case{"/m/mp3", false}}) {
        SCOPED_TRACE(c.url);
        // Emptying the row between cases makes each mark and colour come from the song just set,
        // not from the one before.
        row->setRepresentedItem(nullptr);
        row->setRepresentedItem(song("S", c.url));
        EXPECT_EQ(row->compatibilityIndicatorView()->isHidden(), c.supported);
        EXPECT_TRUE(row->titleLabel()->textColor()->isEqual(
            *(c.supported ? pf::Color::blackColor() : unsupportedMediaHalvornRedColor())));
    }
}

TEST_F(VLAlbumSongCustomCellTest, TextsBadgeAndOverlayShowWhatTheSongHolds) {
    auto s = song("  ", "/m/track.mp3");
    s->setFileName("track.mp3");
    // 125 seconds are 2 * 60 + 5, shown as "2:05"; the seconds are padded to two digits.
    s->setDuration(125);
    s->setDropboxSyncStat(3);
    row->setRepresentedItem(s);
    EXPECT_EQ(row->titleLabel()->text(), "track.mp3") << "a blank title shows the file name";
    EXPECT_EQ(row->rightLabel()->text(), "2:05");
    EXPECT_FALSE(row->dropboxBadgeImageView()->isHidden());
    EXPECT_TRUE(row->marrowindProgressView()->isHidden()) << "state 3 is synced: a badge, no overlay";
    auto syncing = song("Syncing", "/m/sync.mp3");
    // State 1 is still syncing, so the badge comes together with the cloud overlay, unlike state 3
    // above.
    syncing->setDropboxSyncStat(1);
    row->setRepresentedItem(syncing);
    EXPECT_FALSE(row->dropboxBadgeImageView()->isHidden());
    EXPECT_FALSE(row->marrowindProgressView()->isHidden());
    EXPECT_EQ(row->marrowindProgressView()->marrowindOverlayType(), VLMarrowindOverlayView::kVLOverlayTypeCloudSync);
    // Nil empties the row.
    row->setRepresentedItem(nullptr);
    EXPECT_EQ(row->titleLabel()->text(), "");
    EXPECT_EQ(row->rightLabel()->text(), "");
    EXPECT_TRUE(row->marrowindProgressView()->isHidden());
}

TEST_F(VLAlbumSongCustomCellTest, ASongInABatchNotYetStartedShowsTheWaitingIcon) {
    auto s = song("Queued", "/m/queued.mp3");
    auto batch = VLBatchOperation::create();
    batch->setOperationType(1);
    // The batch names its file by a unique identifier equal to the song's url. The two later songs
    // use the same url, so they match this batch too, whatever their titles.
    batch->setItems(pf::Array{pf::Value(pf::Dictionary{{"uniqueIdentifier", "/m/queued.mp3"}})});
    // The batch must be in the list before the row gets the song, since that is when the test
    // expects the match to be made.
    VLDataManager::sharedInstance()->batchOperations().push_back(batch);
    row->setRepresentedItem(s);
    EXPECT_EQ(s->currentExecutingFileOperation(), VLMarrowindOverlayView::kVLOverlayTypeWaiting);
    EXPECT_FALSE(row->marrowindProgressView()->isHidden());
    EXPECT_EQ(row->marrowindProgressView()->marrowindOverlayType(), VLMarrowindOverlayView::kVLOverlayTypeWaiting);
    // A running batch shows its own operation.
    batch->setIsInProgress(true);
    // A new song object starts without an operation, so the value 1 checked next can only come
    // from the running batch's operation type.
    auto other = song("Moving", "/m/queued.mp3");
    row->setRepresentedItem(other);
    EXPECT_EQ(other->currentExecutingFileOperation(), 1);
    // Without file operations on the device nothing is matched.
    environment->fileControl = false;
    // The running batch is still listed, so the 0 expected here comes from the switched-off file
    // control alone.
    auto third = song("Third", "/m/queued.mp3");
    row->setRepresentedItem(third);
    EXPECT_EQ(third->currentExecutingFileOperation(), 0);
}

TEST_F(VLAlbumSongCustomCellTest, ASecondLongPressWithinASecondDoesNothing) {
    auto s = song("S", "/m/s.mp3");
    row->setRepresentedItem(s);
    // The row needs a size and a place in a shown window before a simulated touch can reach it.
    row->setFrame({0, 0, 768, 50});
    windows.push_back(pf::UITestDriver::showRoot(pf::ViewController::create()));
    windows.back()->rootViewController()->view()->addSubview(row);
    press();
    ASSERT_EQ(screen->presses.size(), 1u);
    EXPECT_TRUE(row->longpressDetectionLocked());
    press();
    EXPECT_EQ(screen->presses.size(), 1u) << "locked";
    // The clock is manual, so the lock does not expire by itself; 1.1 seconds take it past the
    // one-second limit without any real waiting.
    pf::UITestDriver::advance(1.1);
    press();
    EXPECT_EQ(screen->presses.size(), 2u);
    // In editing mode a press only sets the lock.
    pf::UITestDriver::advance(1.1);
    // The count stays at 2 because the press is not reported, yet the lock is set. The clock was
    // advanced first, so that lock cannot be left over from the previous press.
    row->setIsTableViewEditingMode(true);
    press();
    EXPECT_EQ(screen->presses.size(), 2u);
    EXPECT_TRUE(row->longpressDetectionLocked());
}

TEST_F(VLAlbumSongCustomCellTest, AReusedRowKeepsItsOneRecogniser) {
    EXPECT_EQ(row->longPressRecognizer()->minimumPressDuration(), 0.35);
    for (int i = 0; i < 5; ++i) {
        row->setRepresentedItem(nullptr);
        row->setRepresentedItem(song("S" + std::to_string(i), "/m/s.mp3"));
        // Adds the recogniser explicitly as well, so neither reuse nor a repeated call may leave a
        // second one; two would report one press twice.
        row->addLongPressGestureRecognizerToView(row);
    }
    long pressRecognizers = 0;
    for (const auto& recognizer : row->gestureRecognizers()) {
        // Counted by type, since the row may carry recognisers of other kinds.
        pressRecognizers += std::dynamic_pointer_cast<pf::LongPressGestureRecognizer>(recognizer) ? 1 : 0;
    }
    EXPECT_EQ(pressRecognizers, 1);
}

TEST_F(VLAlbumSongCustomCellTest, ProgressFromAnotherThreadLandsOnTheMainThread) {
    auto s = song("S", "/m/s.mp3");
    s->setDownloading(true);
    row->setRepresentedItem(s);
    EXPECT_FALSE(row->progressView()->isHidden());
    // Both changes are made before the loop runs. The row still reads 0 right after them, then
    // shows 0.5 and hides the bar in the same turn.
    s->setProgress(0.5);
    s->setDownloading(false);
    EXPECT_EQ(row->progressView()->progress(), 0) << "the row follows on the main loop's next turn";
    pf::UITestDriver::runUntilIdle();
    EXPECT_DOUBLE_EQ(row->progressView()->progress(), 0.5);
    EXPECT_TRUE(row->progressView()->isHidden());
    // A change reported on another thread touches neither the song nor the row there.
    s->setProgress(0.75);
    pf::UITestDriver::runUntilIdle();
    // The thread is joined at once, so the report is over before the song changes again. The 0.8
    // that follows shows that the row still observes the song afterwards.
    std::thread([&] { row->observeValueForKeyPath("progress", s.get(), {}, nullptr); }).join();
    s->setProgress(0.8);
    pf::UITestDriver::runUntilIdle();
    EXPECT_DOUBLE_EQ(row->progressView()->progress(), 0.8);
    // A song no longer shown: its late reports change nothing.
    auto old = s;
    row->setRepresentedItem(song("Other", "/m/other.mp3"));
    // The old song still stands at 0.8. If the row did not compare the sender with its current
    // song, that value would appear on the new song's bar, which must stay at 0.
    row->observeValueForKeyPath("progress", old.get(), {}, nullptr);
    pf::UITestDriver::runUntilIdle();
    EXPECT_DOUBLE_EQ(row->progressView()->progress(), 0);
}

TEST_F(VLAlbumSongCustomCellTest, CancellingTheDownloadResetsTheSongAndTellsTheScreen) {
    auto s = song("S", "/m/s.mp3");
    s->setDownloading(true);
    s->setProgress(0.4);
    row->setRepresentedItem(s);
    // Called directly with the row's own progress view, in place of a tap on its cancel button.
    row->cancelButtonPressed(*row->progressView());
    EXPECT_FALSE(s->downloading());
    EXPECT_EQ(s->progress(), 0);
    ASSERT_EQ(screen->events.size(), 1u);
    EXPECT_EQ(screen->events[0][kVLEventTypeKey].integerValue(), kVLEventTypeDownloadCancelled);
    // The event must carry the very same song object, not an equal copy, so the screen can act on
    // the item the row was showing.
    EXPECT_EQ(screen->events[0][kVLEventItemKey].objectAs<VLBaseItem>(), s);
}

TEST_F(VLAlbumSongCustomCellTest, TheAlbumHeaderShowsEachKindsTextsAndKeepsItsArtworkForTheSameItem) {
    auto header = VLAlbumHeaderCell::loadFromNib();
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->isUserInteractionEnabled());
    // The song's title is "Song" but the header is expected to show its album, "Blue".
    auto s = song("Song", "/m/s.mp3");
    s->setAlbum("Blue");
    s->setArtist("Joni");
    s->setGenre("Folk");
    auto album = VLMusicAlbumItem::itemWithDictionary(pf::Dictionary{{"title", "Court"}, {"url", "/a/1"}});
    album->setArtist("Joni");
    album->setYear("1974");
    auto artist = VLMusicArtistItem::itemWithDictionary(pf::Dictionary{{"title", "Joni"}, {"url", "/r/1"}});
    auto genre = VLMusicGenreItem::itemWithDictionary(pf::Dictionary{{"title", "Folk"}, {"url", "/g/1"}});
    struct Case {
        std::shared_ptr<VLBaseItem> item;
        std::vector<std::string> texts;  // title, artist, year, genre
    };
    // One header is used for every case in this order, so the blanks also prove clearing: the
    // album's "1974" must be gone for the artist, and the artist's "Joni" for the genre. The genre
    // comes last because the artwork checks below need it as the current item.
    const Case cases[] = {{s, {"Blue", "Joni", "", "Folk"}},
                          {album, {album->updatedTitle().value_or(""), "Joni", "1974", ""}},
                          {artist, {"", "Joni", "", ""}},
                          {genre, {"", "", "", ""}}};
    for (const auto& c : cases) {
        header->setRepresentedItem(c.item);
        EXPECT_EQ((std::vector<std::string>{header->albumTitle()->text(), header->artistName()->text(),
                                            header->albumYear()->text(), header->genre()->text()}),
                  c.texts);
    }
    // The loaded artwork shows, also when it arrives on another thread.
    auto art = pf::Image::create({10, 10});
    // The image is set on a finished thread, and the header picks it up once the main loop has
    // run.
    std::thread([genre, art] { genre->setThumbImage(art); }).join();  // the loader's thread
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(header->thumbnailImageView()->image(), art);
    // Shown again with the same item: nothing is reloaded.
    auto other = pf::Image::create({20, 20});
    // A different picture is planted by hand; if setting the same item again reloaded the artwork,
    // it would be replaced by the genre's own image.
    header->thumbnailImageView()->setImage(other);
    header->setRepresentedItem(genre);
    EXPECT_EQ(header->thumbnailImageView()->image(), other);
    // Nil is ignored here, unlike in the song row, which empties itself.
    header->setRepresentedItem(nullptr);
    EXPECT_EQ(header->representedItem(), genre) << "nil is no item to show";
}

TEST_F(VLAlbumSongCustomCellTest, TheSongCountSaysSongForOneAndSongsOtherwise) {
    auto header = VLMusicSongCountTableHeader::create();
    EXPECT_EQ(header->textLabel()->textAlignment(), pf::TextAlignment::Center);
    EXPECT_EQ(header->textLabel()->shadowOffset().height, 1);
    for (const auto& [count, text] :
         std::vector<std::pair<long, std::string>>{{1, "1 Song, 4:00"}, {0, "0 Songs, 4:00"}, {2, "2 Songs, 4:00"}}) {
        // The duration is in minutes, not seconds: 4.0 gives "4:00", and 1.5 below gives "1:30".
        // Zero takes the plural, as only a count of exactly one says "Song".
        header->setupWithDuration(4.0, count);
        EXPECT_EQ(header->textLabel()->text(), text);
    }
    header->setupWithDuration(1.5, 3);
    EXPECT_EQ(header->textLabel()->text(), "3 Songs, 1:30");
    header->clearData();
    EXPECT_EQ(header->textLabel()->text(), "");
    // A header of two lines keeps its second line as it is.
    auto twoLines = std::make_shared<VLMusicSongCountTableHeader>(pf::TableViewCellStyle::Subtitle);
    // Built through the constructor to get the two-line style, so the styling is applied by hand
    // here.
    twoLines->setupStyle();
    ASSERT_TRUE(twoLines->detailTextLabel());
    twoLines->detailTextLabel()->setText("kept");
    twoLines->setupWithDuration(0.5, 1);
    EXPECT_EQ(twoLines->textLabel()->text(), "1 Song, 0:30");
    EXPECT_EQ(twoLines->detailTextLabel()->text(), "kept");
    // Clearing empties both lines, whereas setting a duration touches the first line only.
    twoLines->clearData();
    EXPECT_EQ(twoLines->detailTextLabel()->text(), "");
}

}  // namespace
