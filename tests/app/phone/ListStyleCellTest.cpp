// The list row: texts per item kind, unsupported marks, the overlay choice
// and the waiting overlay's cancel, reuse and balanced observation, changes
// from another thread applied on main, the long press and its lock, the
// cancel-button touch filter, editing, dates (calendar year) and thumbnails
// through the real image loader.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app/core/VLBatchOperation.h"
#include "app/core/VLCellConstants.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/http/IMXWebImageManager.h"
#include "app/phone/VLListStyleTableViewCell.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/Peers.h"
#include "tests/app/phone/RowsTestSupport.h"
#include "tests/app/toolkit/ToolkitSnapshots.h"

namespace {

using rowstest::RecordingScreen;
using rowstest::registrations;

// Builds rows whose delegate is a recording screen, so a test can bind an item, send touches and
// then read what the row reported. The fixture owns that screen, which therefore outlives the rows
// made inside a test.
class ListStyleCellTest : public rowstest::RowsTest {
protected:
    // The row has its final size and its delegate before an item is bound, but it is in no window
    // yet. Tests that send touches must also call showOnScreen.
    std::shared_ptr<VLListStyleTableViewCell> makeRow(const VLBaseItem* forLayout = nullptr) {
        auto row = VLListStyleTableViewCell::create(pf::TableViewCellStyle::Value1, kVLListStyleTableViewCellIdentifier,
                                                    forLayout, true);
        row->setFrame({0, 0, 320, kVLListStyleRowHeightPhone});
        row->setDelegate(screen);
        return row;
    }
    /// The row on screen at the top of a window.
    void showOnScreen(const std::shared_ptr<VLListStyleTableViewCell>& row) {
        auto root = std::make_shared<pf::ViewController>();
        pf::UITestDriver::showRoot(root);
        root->view()->addSubview(row);
        // The row is placed 100 points down in the root view, and the loop is run so that layout
        // is settled before a touch is aimed at it.
        row->setFrame({0, 100, 320, kVLListStyleRowHeightPhone});
        pf::UITestDriver::runUntilIdle();
    }
    // Returns the texts in the fixed order title, details 1, 2, 3, count, the same order as the
    // expected lists below.
    static std::vector<std::string> labels(const VLListStyleTableViewCell& row) {
        const auto& v = *row.listStyleCellView();
        return {v.titleLabel->text(), v.representedItemDetailsLabel1->text(), v.representedItemDetailsLabel2->text(),
                v.representedItemDetailsLabel3->text(), v.itemCountLabel->text()};
    }
    std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();
};

TEST_F(ListStyleCellTest, LabelsPerItemKind) {
    struct Case {
        const char* name;
        // The function runs when its case is reached, not when the table is built. The order
        // therefore matters for the cases that change the shared environment.
        std::function<std::shared_ptr<VLBaseItem>()> make;
        std::vector<std::string> expected;  // title, 1, 2, 3, count
    };
    const pf::ManagedObjectContextPtr context = main();
    std::vector<Case> cases = {
        {"video",
         [&] {
             auto v = VLVideoItem::videoItem(context);
             v->setTitle("Trip");
             v->setUrl("/videos/trip.mp4");
             // 1572864 bytes are 1.5 times 1048576, hence 1.5 MB. The third label comes from the
             // url's extension, in capitals.
             v->setSize(1572864);
             return v;
         },
         {"Trip", "", "1.5 MB", "MP4", ""}},
        {"photo with its own extension",
         [&] {
             auto p = VLPhotoItem::photoItem(context);
             p->setTitle("Beach");
             p->setUrl("/photos/beach.jpg");
             // The extension set on the item wins over the one in its url: the row shows JPEG
             // although the path ends in jpg.
             p->setExtensionName("jpeg");
             p->setSize(1024);
             return p;
         },
         {"Beach", "", "1.0 kB", "JPEG", ""}},
        {"folder",
         [&] {
             auto f = VLFolderItem::folderItem(context);
             f->setTitle("Docs");
             f->setUrl("/data/Docs");
             // A folder's size is not shown; the third label carries the word FOLDER instead.
             f->setSize(4096);
             return f;
         },
         {"Docs", "", "", "FOLDER", ""}},
        {"device song without artist or album",
         [&] {
             auto s = VLMusicSongItem::musicSongItem(context);
             s->setTitle("Song");
             s->setUrl("/music/song.mp3");
             // For a song on the device the size moves to the third label, and the count label
             // holds the duration, shown as two dashes when it is unknown.
             s->setSize(2097152);
             return s;
         },
         {"Song", "", "", "2.0 MB", "--"}},
        {"local song without artist or extension",
         [&] {
             auto s = VLMusicSongItem::musicSongItem(context);
             s->setTitle("Local");
             s->setUrl("/local/Local");
             // Marking the song as local puts the size back in the second label and leaves the
             // count empty. The url has no extension, so the third label falls back to dashes.
             s->setIsLocalContentItem(true);
             s->setSize(1572864);
             return s;
         },
         {"Local", "", "1.5 MB", "--", ""}},
        {"song with artist, album and duration",
         [&] {
             auto s = VLMusicSongItem::musicSongItem(context);
             s->setTitle("Tune");
             s->setUrl("/music/tune.mp3");
             s->setArtist("Ann");
             s->setAlbum("First");
             // 65 seconds are shown as 1:05, with the seconds padded to two digits. No size was
             // set, so the size label shows dashes.
             s->setDuration(65);
             return s;
         },
         {"Tune", "Ann", "First", "--", "1:05"}},
        {"album on a NAS with no songs",
         [&] {
             // This setting stays on for later cases, which is why the next album case turns it
             // off before making its item.
             env->nas = true;
             auto a = VLMusicAlbumItem::musicAlbumItem(context);
             // The title is built from three lines: name, artist and number of songs. With no
             // artist the middle line stays empty, which gives the two line breaks in a row.
             a->setUpdatedTitle("Empty");
             return a;
         },
         {"Empty\n\n(0 Songs)", "", "", "", ""}},
        {"album with its artist",
         [&] {
             env->nas = false;
             auto a = VLMusicAlbumItem::musicAlbumItem(context);
             a->setUpdatedTitle("Second");
             a->setArtist("Ben");
             a->setSongsCount(3);
             return a;
         },
         {"Second\nBen\n(3 Songs)", "", "Ben", "", "3 Items"}},
        {"artist with one album",
         [&] {
             auto a = VLMusicArtistItem::musicArtistItem(context);
             // One album gives the singular text, and the four songs become the item count.
             a->setupWithName("Cat", 1, 4);
             a->setTitle("Cat");
             return a;
         },
         {"Cat", "", "", "1 album", "4 Items"}},
        {"genre with two albums",
         [&] {
             auto g = VLMusicGenreItem::musicGenreItem(context);
             g->setTitle("Jazz");
             g->setAlbumCount(2);
             // The opposite mix to the artist case: two albums take the plural while one song
             // takes the singular.
             g->setSongsCount(1);
             return g;
         },
         {"Jazz", "", "", "2 albums", "1 Item"}},
        {"playlist",
         [&] {
             auto p = VLMusicPlaylistItem::playlistItem(context);
             p->setTitle("Mix");
             p->setSongsCount(5);
             return p;
         },
         {"Mix", "", "", "", "5 Items"}},
        {"media category",
         [&] {
             auto c = VLMediaCategoryItem::mediaCategoryItem(context);
             c->setTitle("Vacation");
             c->setNumberOfItems(7);
             return c;
         },
         {"Vacation", "", "", "", "7 Items"}},
    };
    // One row shows all the kinds in turn, so a label that a kind leaves untouched would still
    // hold the previous kind's text and fail the comparison.
    auto row = makeRow();
    for (const Case& c : cases) {
        auto item = c.make();
        row->setRepresentedItem(item);
        EXPECT_EQ(labels(*row), c.expected) << c.name;
    }
    // Binding no item must clear the texts and hide the sync mark, the overlay and the progress
    // bar, since nothing else would remove them from a row without an item.
    row->setRepresentedItem(nullptr);
    auto empty = labels(*row);
    EXPECT_EQ(empty[0], "");
    EXPECT_EQ(empty[1], "");
    EXPECT_EQ(empty[3], "");
    EXPECT_EQ(empty[4], "");
    EXPECT_TRUE(row->listStyleCellView()->cloudStorageSyncIndicatorImageView->isHidden());
    EXPECT_TRUE(row->listStyleCellView()->marrowindProgressView->isHidden());
    EXPECT_TRUE(row->listStyleCellView()->progressView->isHidden());
}

TEST_F(ListStyleCellTest, UnsupportedMarksAndTitleColour) {
    images({kVLListViewUnsupportedPhotoNoThumbnailImage, kVLListViewUnsupportedPhotoImage,
            kVLListViewUnsupportedMusicNoThumbnailImage, kVLListViewUnsupportedVideoNoThumbnailImage,
            kVLListViewUnsupportedDocumentImage});
    struct Case {
        std::function<std::shared_ptr<VLBaseItem>()> make;
        // A thumbnail url made of blanks is treated like a missing one: the second case expects
        // the same mark as the first.
        std::optional<std::string> thumb;
        const char* indicator;  // null: hidden
        bool red;
    };
    const pf::ManagedObjectContextPtr context = main();
    // Returns the base type so that the lambdas in the table all fit the same function type.
    auto photo = [&](const char* url) {
        auto p = VLPhotoItem::photoItem(context);
        p->setUrl(url);
        return std::shared_ptr<VLBaseItem>(p);
    };
    std::vector<Case> cases = {
        {[&] { return photo("/p/raw.xyz"); }, std::nullopt, kVLListViewUnsupportedPhotoNoThumbnailImage, true},
        {[&] { return photo("/p/raw.xyz"); }, std::string("  "), kVLListViewUnsupportedPhotoNoThumbnailImage, true},
        {[&] { return photo("/p/raw.xyz"); }, std::string("/t/raw.jpg"), nullptr, true},
        {[&] { return photo("/p/fine.jpg"); }, std::nullopt, nullptr, false},
        {[&] {
             auto s = VLMusicSongItem::musicSongItem(context);
             s->setUrl("/m/tune.xyz");
             return std::shared_ptr<VLBaseItem>(s);
         },
         std::nullopt, kVLListViewUnsupportedMusicNoThumbnailImage, true},
        {[&] {
             auto v = VLVideoItem::videoItem(context);
             v->setUrl("/v/clip.xyz");
             return std::shared_ptr<VLBaseItem>(v);
         },
         std::nullopt, kVLListViewUnsupportedVideoNoThumbnailImage, true},
        {[&] {
             auto d = VLDocumentItem::documentItem(context);
             d->setUrl("/d/file.xyz");
             return std::shared_ptr<VLBaseItem>(d);
         },
         std::nullopt, kVLListViewUnsupportedDocumentImage, true},
        // An incompatible item with a thumbnail is marked by its red title alone.
        {[&] {
             auto d = VLDocumentItem::documentItem(context);
             d->setUrl("/d/other.xyz");
             return std::shared_ptr<VLBaseItem>(d);
         },
         std::string("/t/file.jpg"), nullptr, true},
    };
    // The row is shared by all cases. The compatible photo comes after the incompatible ones, so
    // it also shows that the mark and the red title are taken back.
    auto row = makeRow();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto item = cases[i].make();
        // Set before the item is bound, so the row decides on its mark with the thumbnail already
        // known.
        item->setThumbUrl(cases[i].thumb);
        row->setRepresentedItem(item);
        const auto& view = *row->listStyleCellView();
        EXPECT_EQ(!view.unsupportedIndicatorImageView->isHidden(), cases[i].indicator != nullptr);
        if (cases[i].indicator) {
            EXPECT_EQ(view.unsupportedIndicatorImageView->image(), pf::Image::imageNamed(cases[i].indicator));
        }
        // The colour follows the file type alone, while the mark also depends on the thumbnail. An
        // incompatible photo with a thumbnail is thus red without a mark.
        EXPECT_TRUE(view.titleLabel->textColor()->isEqual(
            *(cases[i].red ? unsupportedMediaHalvornRedColor() : halvornBlueColor())));
    }
}

TEST_F(ListStyleCellTest, OverlayTypeFollowsOperationThenSync) {
    auto row = makeRow();
    const auto& overlay = row->listStyleCellView()->marrowindProgressView;
    struct Case {
        long operation, dropbox;
        long type;
        bool visible;
    } cases[] = {{2, 1, 2, true},
                 {0, 1, VLMarrowindOverlayView::kVLOverlayTypeCloudSync, true},
                 {0, 0, VLMarrowindOverlayView::kVLOverlayTypeNone, false},
                 {3, 0, 3, true}};
    for (const Case& c : cases) {
        auto item = VLPhotoItem::photoItem(main());
        item->setUrl("/p/x.jpg");
        item->setCurrentExecutingFileOperation(c.operation);
        item->setDropboxSyncStat(c.dropbox);
        // The item is fully set up before it is bound, so the result comes from the binding itself
        // and not from a later change notice.
        row->setRepresentedItem(item);
        EXPECT_EQ(overlay->marrowindOverlayType(), c.type) << c.operation << "/" << c.dropbox;
        EXPECT_EQ(!overlay->isHidden(), c.visible) << c.operation << "/" << c.dropbox;
    }
}

TEST_F(ListStyleCellTest, AQueuedBatchWithoutProgressIdShowsWaitingAndATapCancels) {
    env->fileControl = true;
    auto item = VLPhotoItem::photoItem(main());
    item->setUrl("/p/queued.jpg");
    item->setUniqueIdentifier("u-queued");
    auto other = VLPhotoItem::photoItem(main());
    other->setUrl("/p/moving.jpg");
    other->setUniqueIdentifier("u-moving");
    auto waiting = VLBatchOperation::create();
    waiting->setOperationType(VLBatchOperationCopy);
    // This batch holds the item as an object, while the running one below holds a dictionary with
    // just the identifier. The row must find an item's batch in either form.
    waiting->setItems({pf::Value(pf::ObjectPtr(item))});
    auto running = VLBatchOperation::create();
    running->setOperationType(VLBatchOperationMove);
    // Having a progress id marks the batch as started, so its row shows the move itself. The copy
    // batch has none and is shown as waiting.
    running->setProgressID(pf::Value(17));
    pf::Dictionary entry;
    entry.set("uniqueIdentifier", pf::Value("u-moving"));
    running->setItems({pf::Value(entry)});
    // The batches must be in the shared list before the rows are bound, because the lookup happens
    // while binding.
    VLDataManager::sharedInstance()->batchOperations() = {waiting, running};

    auto row = makeRow();
    showOnScreen(row);
    row->setRepresentedItem(other);
    EXPECT_EQ(row->listStyleCellView()->marrowindProgressView->marrowindOverlayType(), VLBatchOperationMove);
    row->setRepresentedItem(item);
    const auto& overlay = row->listStyleCellView()->marrowindProgressView;
    // Binding also writes the waiting state into the item, so the item and the overlay agree.
    EXPECT_EQ(item->currentExecutingFileOperation(), VLMarrowindOverlayView::kVLOverlayTypeWaiting);
    EXPECT_EQ(overlay->marrowindOverlayType(), VLMarrowindOverlayView::kVLOverlayTypeWaiting);
    ASSERT_FALSE(overlay->isHidden());
    pf::UITestDriver::runUntilIdle();
    // The tap goes to the overlay's image, not to the row, and must reach the delegate as a cancel
    // for this very item.
    ASSERT_TRUE(pf::UITestDriver::tap(overlay->imageView()));
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(screen->cancelled.size(), 1u);
    EXPECT_EQ(screen->cancelled[0], item);
}

TEST_F(ListStyleCellTest, ReuseIsANoOpForTheSameItemAndObservationStaysBalanced) {
    auto first = VLPhotoItem::photoItem(main());
    first->setTitle("First");
    first->setUrl("/p/first.jpg");
    auto second = VLMusicSongItem::musicSongItem(main());
    second->setTitle("Second");
    second->setUrl("/m/second.mp3");
    auto row = makeRow();
    row->setRepresentedItem(first);
    // Counts the observers registered on the item; the row adds one for each key it watches.
    const std::size_t keys = registrations(first);
    EXPECT_EQ(keys, 7u);  // five common keys, "downloading" and "progress"

    // A probe: if binding the same item again rebuilt the row, the title would return to First.
    row->listStyleCellView()->titleLabel->setText("touched");
    row->setRepresentedItem(first);
    EXPECT_EQ(row->listStyleCellView()->titleLabel->text(), "touched");
    // The number has not grown either. A second registration would deliver each change twice and
    // leave one observer behind at the next change of item.
    EXPECT_EQ(registrations(first), keys);

    // Changing items must remove all seven registrations from the old item and add seven to the
    // new one.
    row->setRepresentedItem(second);
    EXPECT_EQ(registrations(first), 0u);
    EXPECT_EQ(registrations(second), 7u);
    row->prepareForReuse();
    EXPECT_EQ(registrations(second), 0u);
    EXPECT_EQ(row->listStyleCellView()->titleLabel->text(), "");
    EXPECT_EQ(row->representedItem(), nullptr);

    row->setRepresentedItem(first);
    // Destroying a bound row has to unregister as well, otherwise the item would go on notifying
    // an object that no longer exists.
    row.reset();
    EXPECT_EQ(registrations(first), 0u);
}

TEST_F(ListStyleCellTest, ChangesFromAnotherThreadAreCoalescedAndAppliedOnMain) {
    auto item = VLPhotoItem::photoItem(main());
    item->setUrl("/p/busy.jpg");
    auto row = makeRow();
    row->setRepresentedItem(item);
    pf::UITestDriver::runUntilIdle();
    const auto& overlay = row->listStyleCellView()->marrowindProgressView;
    const auto& thumbnail = row->listStyleCellView()->thumbnailImageView;
    std::vector<pf::ImagePtr> thumbs;
    // The images differ in width from 1 to 50, and the last one identifies the final state.
    for (int i = 0; i < 50; ++i) thumbs.push_back(pf::Image::create({1.0 + i, 1}));

    // The main thread runs nothing meanwhile: a waiting poster would hang here.
    std::thread poster([&] {
        // 20 rounds of 50 images make 1000 changes, followed by one change of the operation. The
        // row may merge them, since only the latest values matter.
        for (int round = 0; round < 20; ++round)
            for (const auto& image : thumbs) item->setThumbImage(image);
        item->setCurrentExecutingFileOperation(VLBatchOperationDelete);
    });
    poster.join();
    // The changes are noted but nothing on screen has moved: views are touched on the main thread
    // only, and that thread has not run its loop yet.
    EXPECT_TRUE(row->hasPendingUpdate());
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_NE(thumbnail->image(), thumbs.back());

    // One run of the loop brings both the last image and the operation to the views and clears the
    // pending mark.
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(row->hasPendingUpdate());
    EXPECT_EQ(thumbnail->image(), thumbs.back());
    EXPECT_EQ(overlay->marrowindOverlayType(), VLBatchOperationDelete);
    EXPECT_FALSE(overlay->isHidden());
}

TEST_F(ListStyleCellTest, AChangeOfTheOldItemAfterReuseIsNotApplied) {
    auto old = VLPhotoItem::photoItem(main());
    old->setUrl("/p/old.jpg");
    auto shown = VLPhotoItem::photoItem(main());
    shown->setUrl("/p/shown.jpg");
    auto row = makeRow();
    row->setRepresentedItem(old);
    auto stale = pf::Image::create({9, 9});
    // The change is made and the thread joined while the old item is still bound, so an update is
    // waiting when the row moves on to the next item.
    std::thread([&] { old->setThumbImage(stale); }).join();
    // The waiting update must not carry the old item's image over. It runs below, after the row
    // already shows another item.
    row->setRepresentedItem(shown);
    pf::UITestDriver::runUntilIdle();
    EXPECT_NE(row->listStyleCellView()->thumbnailImageView->image(), stale);
}

TEST_F(ListStyleCellTest, LongPressIsReportedOnceAndLockedForOneSecond) {
    auto item = VLPhotoItem::photoItem(main());
    item->setUrl("/p/press.jpg");
    auto row = makeRow();
    showOnScreen(row);
    row->setRepresentedItem(item);
    ASSERT_DOUBLE_EQ(row->longPressRecognizer()->minimumPressDuration(), 0.35);

    // The driver's answer tells that the touch was delivered, not that it was recognized: 0.3 is
    // below the limit of 0.35, so the touch goes through and nothing is reported.
    ASSERT_TRUE(pf::UITestDriver::longPress(row, 0.3));
    EXPECT_TRUE(screen->longPressed.empty());
    ASSERT_TRUE(pf::UITestDriver::longPress(row, 0.4));
    EXPECT_EQ(screen->longPressed.size(), 1u);
    EXPECT_TRUE(row->longpressDetectionLocked());
    // This press is long enough but falls inside the lock, so the delegate hears nothing new.
    ASSERT_TRUE(pf::UITestDriver::longPress(row, 0.4));
    EXPECT_EQ(screen->longPressed.size(), 1u);
    pf::UITestDriver::advance(1.0);
    EXPECT_FALSE(row->longpressDetectionLocked());
    ASSERT_TRUE(pf::UITestDriver::longPress(row, 0.4));
    EXPECT_EQ(screen->longPressed.size(), 2u);

    // The lock from the press above has to run out first; otherwise it, and not the inactive
    // state, could be what stops the last press.
    pf::UITestDriver::advance(1.0);
    env->active = false;
    ASSERT_TRUE(pf::UITestDriver::longPress(row, 0.4));
    EXPECT_EQ(screen->longPressed.size(), 2u);
}

TEST_F(ListStyleCellTest, ATapSendsTheEventDictionary) {
    auto folder = VLFolderItem::folderItem(main());
    folder->setTitle("Docs");
    folder->setUrl("/data/Docs");
    auto row = makeRow();
    showOnScreen(row);
    row->setRepresentedItem(folder);
    ASSERT_TRUE(pf::UITestDriver::tap(row));
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(screen->events.size(), 1u);
    const pf::Dictionary& event = screen->events[0];
    EXPECT_EQ(event[kVLEventTypeKey].doubleValue(), 3);
    // The event carries the item and the row themselves, so the receiver can act on them without
    // searching the table.
    EXPECT_EQ(event[kVLEventItemKey].objectAs<VLBaseItem>(), folder);
    EXPECT_EQ(event[kVLThumbnailCellKey].objectAs<VLListStyleTableViewCell>(), row);
    EXPECT_TRUE(event[kVLIsFolderKey].boolValue());
    // The frame travels as a dictionary of numbers and is the title label's frame, not that of the
    // whole row.
    const pf::Rect title = row->listStyleCellView()->titleLabel->frame();
    EXPECT_EQ(event[kVLEventSoureFrameKey]["Width"].doubleValue(), title.size.width);
    EXPECT_EQ(event[kVLEventSoureFrameKey]["X"].doubleValue(), title.origin.x);
}

TEST_F(ListStyleCellTest, ATouchOnTheVisibleCancelButtonNeitherTapsNorPresses) {
    auto item = VLPhotoItem::photoItem(main());
    item->setUrl("/p/loading.jpg");
    // The bar is visible only while the item downloads, so the flag is set before binding.
    item->setDownloading(true);
    item->setProgress(0.4);
    auto row = makeRow();
    showOnScreen(row);
    row->setRepresentedItem(item);
    const auto& progress = row->listStyleCellView()->progressView;
    ASSERT_FALSE(progress->isHidden());
    pf::UITestDriver::runUntilIdle();
    const auto& cancel = progress->cancelButton();
    ASSERT_TRUE(cancel);
    // The bar's own layout gives its cancel button no place: give it one at the bar's right end.
    cancel->setFrame({progress->bounds().size.width - 16, 0, 16, progress->bounds().size.height});
    // Converting to a null view gives window coordinates, which tapAt expects. The point is kept
    // and used again after the bar is hidden.
    const pf::Point centre =
        cancel->convertPointToView({cancel->bounds().size.width / 2, cancel->bounds().size.height / 2}, nullptr);
    // The touch lands, but the row's own recognizers must leave it to the button, so no tap event
    // is sent.
    ASSERT_TRUE(pf::UITestDriver::tapAt(centre));
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(screen->events.empty());
    ASSERT_TRUE(pf::UITestDriver::longPress(row, 0.5));
    EXPECT_EQ(screen->longPressed.size(), 1u);  // elsewhere on the row it presses
    item->setDownloading(false);

    // With the bar hidden, the same place is the row's.
    row->setRepresentedItem(nullptr);
    row->setRepresentedItem(item);
    ASSERT_TRUE(progress->isHidden());
    // The button gets the same frame again, so the difference below comes from the hidden bar and
    // not from a button that has moved.
    cancel->setFrame({progress->bounds().size.width - 16, 0, 16, progress->bounds().size.height});
    const std::size_t before = screen->events.size();
    ASSERT_TRUE(pf::UITestDriver::tapAt(centre));
    pf::UITestDriver::runUntilIdle();
    // A button that cannot be seen must not swallow touches, so the tap now gives exactly one more
    // event.
    EXPECT_EQ(screen->events.size(), before + 1);
}

TEST_F(ListStyleCellTest, RepeatedEditingOffLeavesOneLongPressRecognizer) {
    auto row = makeRow();
    // Editing mode takes the row's recognizers off, so that touches do not compete with the
    // table's editing controls.
    row->setIsTableViewEditingMode(true);
    EXPECT_TRUE(row->gestureRecognizers().empty());
    // Switching editing off puts the recognizers back. Doing it three times in a row must not
    // stack them, because each extra long press recognizer could report the same press again.
    for (int i = 0; i < 3; ++i) row->setIsTableViewEditingMode(false);
    long presses = 0;
    for (const auto& recognizer : row->gestureRecognizers())
        if (std::dynamic_pointer_cast<pf::LongPressGestureRecognizer>(recognizer)) ++presses;
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(row->isTableViewEditingMode());
}

TEST_F(ListStyleCellTest, DatesUseTheCalendarYearInFrenchAndGerman) {
    // Fixes the zone so the expected hours do not depend on the machine. Zone and language are
    // process-wide and are put back at the end of the test.
    pf::TimeZone::setDefaultTimeZone(pf::TimeZone::gmt());
    // 29 December 2025 falls in the first week of 2026: a week-based year shows 2026.
    const pf::Date lateDecember = pf::Date::dateWithTimeIntervalSince1970(1767003300);  // 2025-12-29 10:15 UTC
    // Exactly three days, or 259200 seconds, after the first date. Here the calendar year and the
    // week-based year agree, so this date guards against a correction that merely shifts the year.
    const pf::Date newYear = pf::Date::dateWithTimeIntervalSince1970(1767262500);       // 2026-01-01 10:15 UTC
    auto row = makeRow();
    for (const char* code : {"fr", "de"}) {
        setVLLanguage(languageForCode(code));
        for (auto [date, expected] :
             {std::pair{lateDecember, "2025-12-29 10:15"}, std::pair{newYear, "2026-01-01 10:15"}}) {
            auto item = VLDocumentItem::documentItem(main());
            item->setUrl("/d/report.pdf");
            item->setFileCreationDate(date);
            row->setRepresentedItem(item);
            // The first 16 characters hold the date, hour and minute. What may follow them depends
            // on the language and is not compared.
            EXPECT_EQ(row->listStyleCellView()->representedItemDetailsLabel1->text().substr(0, 16), expected) << code;
        }
    }
    setVLLanguage(defaultVLLanguage);
    pf::TimeZone::setDefaultTimeZone(std::nullopt);
}

// The AM/PM mark goes with the 12-hour clock: midnight reads 12, not 00.
TEST_F(ListStyleCellTest, DatesShowTheTwelveHourClockTheirMarkBelongsTo) {
    pf::TimeZone::setDefaultTimeZone(pf::TimeZone::gmt());
    // The language is set explicitly because the text of the mark depends on it.
    setVLLanguage(languageForCode("en"));
    auto row = makeRow();
    const struct {
        // All values fall on one day that starts at 1622505600. Adding 300 seconds gives 12:05 AM,
        // 43200 gives noon, 55800 gives 3:30 PM and 86340 gives the last minute, 11:59 PM. Noon
        // and midnight differ only in their mark.
        double since1970;
        const char* shown;
    } cases[] = {
        {1622505600, "2021-06-01 12:00 AM"},                                       // midnight
        {1622505900, "2021-06-01 12:05 AM"}, {1622548800, "2021-06-01 12:00 PM"},  // noon
        {1622561400, "2021-06-01 03:30 PM"}, {1622591940, "2021-06-01 11:59 PM"},
    };
    for (const auto& c : cases) {
        auto item = VLDocumentItem::documentItem(main());
        item->setUrl("/d/report.pdf");
        item->setFileCreationDate(pf::Date::dateWithTimeIntervalSince1970(c.since1970));
        row->setRepresentedItem(item);
        // Nineteen characters cover the date, the time and the two letters of the mark.
        EXPECT_EQ(row->listStyleCellView()->representedItemDetailsLabel1->text().substr(0, 19), c.shown);
    }
    setVLLanguage(defaultVLLanguage);
    pf::TimeZone::setDefaultTimeZone(std::nullopt);
}

/// A PNG of one colour.
std::string solidPNG(long w, long h, std::uint32_t argb) {
    auto bitmap = pf::Bitmap::create(w, h);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) bitmap->row(y)[x] = argb;
    // Holds only for colours with full alpha. The callers in these tests pass values that start
    // with ff, so no pixel is transparent.
    bitmap->setOpaque(true);
    auto png = *pf::ImagePNGRepresentation(*pf::Image::imageWithBitmap(bitmap));
    return std::string(png.begin(), png.end());
}

// Points thumbnail requests at the test's own web server. With just an address, the thumbnail path
// is loaded from that address; with an agent set, the request goes through the agent's base url.
class LoopbackConnection : public contenttest::FakeConnectionServices {
public:
    std::string address;
    std::optional<VLHostedAgent> agent;
    std::optional<std::string> pelloranIPAddress() const override { return address; }
    std::optional<VLHostedAgent> selectedAgent() const override { return agent; }
};

TEST_F(ListStyleCellTest, AStaleThumbnailIsNotAppliedToAReusedRow) {
    // The server sends files under the slow path at no more than 20 kB per second, while other
    // paths run at full speed.
    pftest::Nginx nginx("location /slow/ { limit_rate 20k; }");
    std::filesystem::create_directories(nginx.root() + "/slow");
    // The two pictures differ in both size and colour: 160 wide and red for the old item, 12 by 7
    // and blue for the new one. Width identifies the image object, and colour identifies what is
    // drawn.
    pftest::writeFile(nginx.root() + "/slow/old.png", solidPNG(160, 160, 0xffff0000u));
    pftest::writeFile(nginx.root() + "/new.png", solidPNG(12, 7, 0xff0000ffu));
    auto connection = std::make_shared<LoopbackConnection>();
    connection->address = "127.0.0.1:" + std::to_string(nginx.port());
    VLConnectionServicesProvider::setCurrent(connection);
    // A cache under its own name keeps these images apart from those of the other loader test.
    IMXWebImageManager::sharedManager()->setImageCache(IMXImageCache::createWithNamespace("rows"));

    auto old = VLPhotoItem::photoItem(main());
    old->setUrl("/p/old.jpg");
    old->setThumbUrl("/slow/old.png");
    auto fresh = VLPhotoItem::photoItem(main());
    fresh->setUrl("/p/new.jpg");
    fresh->setThumbUrl("/new.png");
    auto row = makeRow();
    row->setRepresentedItem(old);
    // The same steps a scrolling table takes: the row is cleared while its first load may still be
    // under way, and is then given the next item.
    row->prepareForReuse();
    row->setRepresentedItem(fresh);
    const auto& view = row->listStyleCellView()->thumbnailImageView;
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return view->image() && view->image()->size().width == 12; }, 20));
    // Waiting for the new image alone would prove little. The loader must also have finished, so
    // that a late answer for the old item has had its chance to arrive.
    ASSERT_TRUE(pf::test::runUntilWoken([] { return !IMXWebImageManager::sharedManager()->isRunning(); }, 20));
    EXPECT_EQ(view->image()->size().width, 12);
    // What a person sees: the row's thumbnail is the new item's blue.
    auto drawn = pf::snapshotView(*row, 1);
    ASSERT_TRUE(drawn);
    const pf::Rect thumb = view->frame();
    // The snapshot is taken at scale 1, so points in the row can be used directly as pixel
    // positions. The centre of the thumbnail is the sample.
    const std::uint32_t pixel = drawn->bitmap()->pixel(static_cast<long>(thumb.origin.x + thumb.size.width / 2),
                                                       static_cast<long>(thumb.origin.y + thumb.size.height / 2));
    // The limits leave room for small colour shifts in decoding and drawing, yet the old red
    // picture would fail both.
    EXPECT_GT(pf::blueOf(pixel), 200) << std::hex << pixel;
    EXPECT_LT(pf::redOf(pixel), 60) << std::hex << pixel;
}

TEST_F(ListStyleCellTest, AHostedThumbnailPathWithAmpersandAndHashReachesTheLoaderWhole) {
    pftest::TempDir logs;
    // The log format writes the request line's address exactly as it was sent, before the server
    // decodes it, so the escapes can be checked.
    pftest::Nginx nginx("access_log " + logs.file("access.log") + " args;", "  log_format args '$request_uri';\n");
    std::filesystem::create_directories(nginx.root() + "/agent1");
    // A plain file takes the place of the agent's download script; the server returns it whatever
    // the query says. Its width of 4 shows that this answer was the one displayed.
    pftest::writeFile(nginx.root() + "/agent1/download.psp", solidPNG(4, 4, 0xff00ff00u));
    auto connection = std::make_shared<LoopbackConnection>();
    connection->address = "127.0.0.1";
    connection->agent = VLHostedAgent{"agent1", "http://127.0.0.1:" + std::to_string(nginx.port()) + "/"};
    VLConnectionServicesProvider::setCurrent(connection);
    IMXWebImageManager::sharedManager()->setImageCache(IMXImageCache::createWithNamespace("rows-hosted"));

    auto item = VLPhotoItem::photoItem(main());
    item->setUrl("/p/a.jpg");
    // Sent unescaped, the ampersand would start a new query parameter and the hash would cut off
    // the rest, since a fragment is not sent to the server.
    item->setThumbUrl("/photos/a&b#c.jpg");
    auto row = makeRow();
    row->setRepresentedItem(item);
    const auto& view = row->listStyleCellView()->thumbnailImageView;
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return view->image() && view->image()->size().width == 4; }, 20));
    const std::string log = pftest::readFile(logs.file("access.log"));
    // The ampersand must arrive as %26 and the hash as %23, with the rest of the name behind them
    // intact.
    EXPECT_NE(log.find("a%26b%23c.jpg"), std::string::npos) << log;
}

}  // namespace

namespace {

/// The number of pixels inside `area` whose colour is near (r, g, b).
long pixelsNear(const pf::Bitmap& bitmap, const pf::Rect& area, int r, int g, int b) {
    long count = 0;
    // The far edges are excluded and fractions are cut off, so an area from 10 to 20 covers pixels
    // 10 to 19. The area must be given in the bitmap's own pixels.
    for (long y = static_cast<long>(area.origin.y); y < static_cast<long>(area.origin.y + area.size.height); ++y)
        for (long x = static_cast<long>(area.origin.x); x < static_cast<long>(area.origin.x + area.size.width); ++x) {
            const std::uint32_t p = bitmap.pixel(x, y);
            // Each channel must differ by less than 40. For a wanted red of 229 that accepts 190
            // to 255, and for a green of 62 it accepts 23 to 101, so softened letter edges close
            // to white are not counted.
            if (std::abs(pf::redOf(p) - r) < 40 && std::abs(pf::greenOf(p) - g) < 40 &&
                std::abs(pf::blueOf(p) - b) < 40)
                ++count;
        }
    return count;
}

TEST_F(ListStyleCellTest, AnUnsupportedItemsTitleIsDrawnRed) {
    auto row = makeRow();
    // A white background leaves the title's letters as the source of colour in the measured area.
    row->setBackgroundColor(pf::Color::whiteColor());
    auto fine = VLPhotoItem::photoItem(main());
    fine->setTitle("Harbour at dawn");
    fine->setUrl("/p/harbour.jpg");
    auto odd = VLPhotoItem::photoItem(main());
    odd->setTitle("Harbour at dusk");
    odd->setUrl("/p/harbour.xyz");
    // With a thumbnail url the item gets no unsupported mark, so the red title is the one sign of
    // its state.
    odd->setThumbUrl("/t/harbour.jpg");
    for (auto [item, name, red] :
         {std::tuple{fine, "row-compatible", false}, std::tuple{odd, "row-unsupported", true}}) {
        row->setRepresentedItem(item);
        // Lets pending changes and layout finish, so the snapshot and the title's frame belong to
        // the item just bound.
        pf::UITestDriver::runUntilIdle();
        auto drawn = pf::snapshotView(*row, 1);
        ASSERT_TRUE(drawn);
        toolkit_test::keepImage(*drawn, name);
        const pf::Rect title = row->listStyleCellView()->titleLabel->frame();
        const long reds = pixelsNear(*drawn->bitmap(), title, 229, 62, 47);
        // The comparison works both ways: the unsupported title needs more than 10 red pixels, and
        // the compatible one must stay at 10 or fewer, which tolerates a few stray pixels.
        EXPECT_EQ(reds > 10, red) << name << ": " << reds << " red pixels";
    }
}

}  // namespace
