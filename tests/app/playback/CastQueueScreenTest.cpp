// The cast queue screen over the streaming manager and a receiver of the
// in-memory Cast model: rows, jump, move and remove with the table locked
// until the receiver answers, delete mode, the menu, and closing when the
// queue is gone.

#include <gtest/gtest.h>

#include "app/actionbar/VLTableMenuOverlayHandler.h"
#include "app/playback/VLChromecastPlayingTableViewCell.h"
#include "app/playback/VLChromecastPlayingViewController.h"
#include "app/playback/VLChromecastPlaylistViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UITestDriver.h"
#include "tests/app/playback/PlaybackScreensTestSupport.h"

namespace {

using namespace playscreenstest;

// Holds the queue screen as a user reaches it: openQueue connects a receiver, loads its queue and
// goes through the remote, and tests then touch the table or call the screen's actions. Changes go
// to the receiver first, and rows and marks follow its answer. Timing is explicit: holdAnswers
// leaves a request pending, releaseAnswers delivers the answer, and animations lets pushes and
// dismissals finish.
class CastQueueScreenTest : public PlaybackScreensTest {
protected:
    void TearDown() override {
        // The fixture gives up its own references to the screens before the base class tears down
        // the rest.
        queue.reset();
        nav.reset();
        PlaybackScreensTest::TearDown();
    }
    /// The remote presented and the queue pushed on it by its segue.
    void openQueue(int items, long start = 0) {
        // A fatal assertion leaves only the function it stands in, so nested helpers are wrapped
        // here, and tests must wrap openQueue too. Otherwise a test would run on with a null
        // queue.
        ASSERT_NO_FATAL_FAILURE(connectReceiver());
        ASSERT_NO_FATAL_FAILURE(playQueue(items, start));
        receiverState(2);
        auto board = pf::Storyboard::storyboardWithName(kVLChromecastStreamingStoryboard);
        nav = std::dynamic_pointer_cast<pf::NavigationController>(board->instantiateInitialViewController());
        ASSERT_TRUE(nav);
        window->rootViewController()->presentViewController(nav, false);
        settle();
        auto remote = std::dynamic_pointer_cast<VLChromecastPlayingViewController>(nav->topViewController());
        ASSERT_TRUE(remote);
        // The segue runs only when the queue has items, so openQueue needs at least one. With none
        // the remote stays on top and the cast below gives null.
        remote->didTapPlaylistButton();
        animations();
        queue = std::dynamic_pointer_cast<VLChromecastPlaylistViewController>(nav->topViewController());
        ASSERT_TRUE(queue);
        // Cells are read after a layout pass. A test that changes rows has to lay out again before
        // it calls cell().
        table()->layoutIfNeeded();
    }
    std::shared_ptr<pf::TableView> table() const { return queue->tableView; }
    // Null when the table has no cell for the row or the cell has another class. Only section 0 is
    // looked at.
    std::shared_ptr<VLChromecastPlayingTableViewCell> cell(long row) const {
        return std::dynamic_pointer_cast<VLChromecastPlayingTableViewCell>(
            table()->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(row, 0)));
    }
    // Remote and queue share one presented navigation controller, so nothing presented on the root
    // means that both are gone. After a dismissal, run animations() before asking.
    bool castScreensOpen() const { return window->rootViewController()->presentedViewController() != nullptr; }
    /// Lets the receiver's answers wait: the callbacks are released by the test.
    static void holdAnswers() { settle(); }
    static void releaseAnswers() { settleCast(); }
    /// Lets pushes, pops and dismissals run their animations to the end.
    static void animations() { pf::UITestDriver::advance(1.0); }

    std::shared_ptr<pf::NavigationController> nav;
    std::shared_ptr<VLChromecastPlaylistViewController> queue;
};

TEST_F(CastQueueScreenTest, RowsShowTheQueueWithTheCurrentItemMarkedAndReorderControls) {
    ASSERT_NO_FATAL_FAILURE(openQueue(3, 1));
    ASSERT_EQ(table()->numberOfRowsInSection(0), 3);
    // The table is in editing mode from the start, for the reorder controls. Delete mode is the
    // screen's own isEditing(), which didTapEditAction switches.
    EXPECT_TRUE(table()->isEditing());
    for (long row = 0; row < 3; ++row) {
        auto c = cell(row);
        ASSERT_TRUE(c) << row;
        EXPECT_EQ(c->reuseIdentifier(), "VLChromecastPlayingTableViewCell");
        EXPECT_EQ(c->labelTitle->text(), "Song " + std::to_string(row));
        EXPECT_EQ(c->labelSubtitle->text(), manager->queueItemInfoForIndex(row)->operator[]("subtitle").stringValue());
        EXPECT_TRUE(c->showsReorderControl());
        // Playback started at index 1, so row 1 alone carries the mark. In the other rows the
        // icon's width constraint is 0, which leaves no gap before the title.
        EXPECT_EQ(c->isPlaying(), row == 1);
        EXPECT_EQ(c->constraintNowPlayingIconWidth->constant(), row == 1 ? c->nowPlayingIconWidth : 0);
        // The queue was loaded without a cover path, so each row shows the placeholder. A missing
        // image compares as an empty name and fails the check instead of crashing.
        auto thumb = c->imageViewThumbnail->image();
        EXPECT_EQ(thumb ? thumb->name() : "", "default-music-sq");
    }
    // Outside delete mode no delete controls, but rows still move and select.
    EXPECT_EQ(*queue->editingStyleForRowAtIndexPath(table(), pf::IndexPath::indexPathForRow(0, 0)),
              pf::TableViewCellEditingStyle::None);
    // With style None there is no control at the left edge, and an indent would only leave a blank
    // gap there.
    EXPECT_FALSE(queue->shouldIndentWhileEditingRowAtIndexPath(table(), pf::IndexPath::indexPathForRow(0, 0)));
    // A table in editing mode ignores row taps by default. As this one is always editing, jumping
    // by tap depends on this flag.
    EXPECT_TRUE(table()->allowsSelectionDuringEditing());
}

TEST_F(CastQueueScreenTest, AJumpLocksTheTableUntilTheReceiverAnswersAndTheMarkFollows) {
    ASSERT_NO_FATAL_FAILURE(openQueue(4));
    ASSERT_TRUE(table()->userSelectRowAtIndexPath(pf::IndexPath::indexPathForRow(2, 0)));
    holdAnswers();
    EXPECT_FALSE(table()->isUserInteractionEnabled()) << "locked while the jump is asked";
    releaseAnswers();
    EXPECT_TRUE(table()->isUserInteractionEnabled());
    EXPECT_EQ(manager->currentItemIdx(), 2);
    // The reload discards the old cells, so the marks can be read only after a new layout.
    table()->layoutIfNeeded();
    EXPECT_TRUE(cell(2)->isPlaying()) << "the list reloads on the index change";
    EXPECT_FALSE(cell(0)->isPlaying());
}

TEST_F(CastQueueScreenTest, AMoveIsAskedOfTheReceiverAndTheTableIsLockedMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(openQueue(3));
    // Copied before the move, as the expected order is built from the receiver's old IDs.
    const auto ids = receiver->queueItemIDs();
    // The target row is the item's final position: IDs a, b, c with row 0 moved to row 2 become b,
    // c, a.
    ASSERT_TRUE(
        table()->userMoveRowAtIndexPath(pf::IndexPath::indexPathForRow(0, 0), pf::IndexPath::indexPathForRow(2, 0)));
    holdAnswers();
    EXPECT_FALSE(table()->isUserInteractionEnabled());
    releaseAnswers();
    EXPECT_TRUE(table()->isUserInteractionEnabled());
    EXPECT_EQ(receiver->queueItemIDs(), (std::vector<long>{ids[1], ids[2], ids[0]}));
    EXPECT_EQ(table()->numberOfRowsInSection(0), 3);
}

TEST_F(CastQueueScreenTest, RemovingInDeleteModeDeletesTheRowOnceTheCountDropped) {
    ASSERT_NO_FATAL_FAILURE(openQueue(3));
    queue->didTapEditAction();
    ASSERT_TRUE(queue->isEditing());
    EXPECT_EQ(*queue->editingStyleForRowAtIndexPath(table(), pf::IndexPath::indexPathForRow(1, 0)),
              pf::TableViewCellEditingStyle::Delete);
    // Deleting takes two touches, one to reveal the confirmation and one to confirm. The request
    // to the receiver follows the second.
    ASSERT_TRUE(table()->userBeginDeletingRowAtIndexPath(pf::IndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(table()->userConfirmDeletion());
    holdAnswers();
    EXPECT_FALSE(table()->isUserInteractionEnabled());
    EXPECT_EQ(table()->numberOfRowsInSection(0), 3) << "no row goes before the receiver answers";
    releaseAnswers();
    EXPECT_TRUE(table()->isUserInteractionEnabled());
    // The manager's count drops from 3 to 2 and the table has to end on the same number, since its
    // rows stand for the manager's items.
    EXPECT_EQ(manager->queueItemsCount(), 2u);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 2);
    table()->layoutIfNeeded();
    // With row 1 gone, "Song 2" moves up from row 2 to row 1.
    EXPECT_EQ(cell(1)->labelTitle->text(), "Song 2");
    EXPECT_TRUE(castScreensOpen());
}

TEST_F(CastQueueScreenTest, ARefusedRemovalKeepsTheRowAndUnlocksTheTable) {
    ASSERT_NO_FATAL_FAILURE(openQueue(3));
    queue->didTapEditAction();
    // Set after openQueue, so that loading the queue still succeeds and the removal is the request
    // that gets refused.
    receiver->answerNextRequests(pf::CastSimulatedReceiver::Outcome::Fail);
    ASSERT_TRUE(table()->userBeginDeletingRowAtIndexPath(pf::IndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(table()->userConfirmDeletion());
    releaseAnswers();
    EXPECT_TRUE(table()->isUserInteractionEnabled());
    EXPECT_EQ(manager->queueItemsCount(), 3u);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 3) << "the rows stay as the manager counts them";
    table()->layoutIfNeeded();
    EXPECT_EQ(cell(0)->labelTitle->text(), "Song 0");
}

TEST_F(CastQueueScreenTest, RemovingTheLastItemClosesBothCastScreens) {
    // A single item, so that one removal brings the count to 0, the case in which the screens
    // close.
    ASSERT_NO_FATAL_FAILURE(openQueue(1));
    queue->didTapEditAction();
    ASSERT_TRUE(table()->userBeginDeletingRowAtIndexPath(pf::IndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(table()->userConfirmDeletion());
    releaseAnswers();
    animations();
    EXPECT_EQ(manager->queueItemsCount(), 0u);
    EXPECT_FALSE(castScreensOpen());
}

TEST_F(CastQueueScreenTest, TheMenuOffersClearWithEditOrDoneAndItsEntriesAct) {
    ASSERT_NO_FATAL_FAILURE(openQueue(3));
    // Asks the screen anew on each call, because the entries depend on delete mode: 3 and 4
    // outside it, 3 and 5 inside. No menu at all gives an empty list.
    auto types = [&] {
        std::vector<unsigned long> out;
        const pf::Array entries = queue->retrieveMenuItemsForMenuType(0).value_or(pf::Array());
        for (const auto& entry : entries) out.push_back(static_cast<unsigned long>(entry.integerValue()));
        return out;
    };
    EXPECT_EQ(types(), (std::vector<unsigned long>{3, 4}));
    queue->didTapMoreButton();
    ASSERT_TRUE(queue->overlayHandler());
    // Entry 4 turns delete mode on, and entry 5 below turns it off again.
    queue->didPerformActionForMenuType(4, 13);
    EXPECT_FALSE(queue->overlayHandler()) << "hidden and dropped";
    EXPECT_TRUE(queue->isEditing());
    EXPECT_EQ(types(), (std::vector<unsigned long>{3, 5}));
    queue->didPerformActionForMenuType(5, 12);
    EXPECT_FALSE(queue->isEditing());

    // A refused clear changes nothing; an accepted one closes the cast screens.
    receiver->answerNextRequests(pf::CastSimulatedReceiver::Outcome::Fail);
    queue->didPerformActionForMenuType(3, 13);
    releaseAnswers();
    EXPECT_TRUE(castScreensOpen());
    EXPECT_EQ(manager->queueItemsCount(), 3u);
    // The same entry once more, now accepted: the refusal covered one request only, so the count
    // goes from 3 to 0.
    queue->didPerformActionForMenuType(3, 13);
    releaseAnswers();
    animations();
    EXPECT_EQ(manager->queueItemsCount(), 0u);
    EXPECT_FALSE(castScreensOpen());
}

TEST_F(CastQueueScreenTest, ADisconnectedReceiverClosesTheScreens) {
    ASSERT_NO_FATAL_FAILURE(openQueue(2));
    manager->disconnectFromDevice();
    settleCast();
    animations();
    EXPECT_FALSE(castScreensOpen());
}

TEST_F(CastQueueScreenTest, ADeviceWithoutAQueueClosesTheScreens) {
    ASSERT_NO_FATAL_FAILURE(openQueue(2));
    // The second device takes over from the receiver while the queue screen is open. It has no
    // queue, which is checked first as the cause of the closing.
    auto tv = addTV("Den");
    discover();
    connectTV(tv);
    settleCast();
    animations();
    EXPECT_FALSE(manager->hasQueueCapabilities());
    EXPECT_FALSE(castScreensOpen());
}

TEST_F(CastQueueScreenTest, QueueEntriesWithoutTitleOrThumbnailShowEmptyLabelsAndThePlaceholder) {
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    auto bare = VLMusicSongItem::musicSongItem(main());
    bare->setUrl("/m/bare.mp3");
    auto video = VLVideoItem::videoItem(main());
    video->setUrl("/v/clip.mp4");
    manager->playItems({bare, video}, 0, nullptr, nullptr);
    settleCast();
    ASSERT_EQ(manager->queueItemsCount(), 2u);
    // A cell on its own, without a table, so that setPlayingMediaItem alone decides what it shows.
    auto c = std::make_shared<VLChromecastPlayingTableViewCell>();
    c->setPlayingMediaItem(*manager->queueItemInfoForIndex(0));
    EXPECT_EQ(c->labelTitle->text(), "");
    EXPECT_EQ(c->imageViewThumbnail->image()->name(), "default-music-sq");
    // The same cell is filled again, as in reuse, so the music placeholder of the previous item
    // has to give way to the video one.
    c->setPlayingMediaItem(*manager->queueItemInfoForIndex(1));
    EXPECT_EQ(c->imageViewThumbnail->image()->name(), "default-video-sq");
    // No entry at all, and values of the wrong kind.
    c->setPlayingMediaItem(pf::Dictionary{{"title", 5L}, {"type", 7L}, {"thumbnail", "::not a url"}});
    // Title 5 is a number, not a string, and gives an empty label instead of "5". The unknown type
    // 7 falls back to the music placeholder.
    EXPECT_EQ(c->labelTitle->text(), "");
    EXPECT_EQ(c->imageViewThumbnail->image()->name(), "default-music-sq");
}

}  // namespace
