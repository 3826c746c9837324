// The transport toolbar's play and pause states and the player view's layer.

#include <gtest/gtest.h>

#include "app/viewer/VLPhotosToolBarView.h"
#include "platform/media/Player.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UITestDriver.h"

namespace {

// Taps the items of a transport toolbar and compares the calls collected by a recording delegate
// with the state the toolbar reports. The fixture resets the UI driver, builds a 768 by 44 bar and
// holds on to the delegate; a test then sets or taps a state and reads the middle item again,
// because that place is swapped between play and pause. The last test leaves the toolbar and
// checks a player view, whose layer holds the player and follows the view's size.
class RecordingToolbarDelegate : public VLPhotosToolBarViewDelegate {
public:
    void playButtonWasPressed() override { calls.push_back("play"); }
    void pauseButtonWasPressed() override { calls.push_back("pause"); }
    void nextButtonWasPressed() override { calls.push_back("next"); }
    void previousButtonWasPressed() override { calls.push_back("previous"); }
    std::vector<std::string> calls;
};

class VLPhotosToolBarViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        bar = VLPhotosToolBarView::create({0, 0, 768, 44});
        delegate = std::make_shared<RecordingToolbarDelegate>();
        bar->setDelegate(delegate);
    }
    /// The middle item after the layout pass.
    std::shared_ptr<pf::BarButtonItem> middle() {
        // Layout is forced before the items are read, so a state set or tapped just before already
        // shows in the item returned.
        bar->layoutIfNeeded();
        return bar->toolbar()->items().at(VLPhotosToolBarView::kPlayPauseIndex);
    }
    std::shared_ptr<VLPhotosToolBarView> bar;
    std::shared_ptr<RecordingToolbarDelegate> delegate;
};

TEST_F(VLPhotosToolBarViewTest, PauseAndPlayTakeTurnsInTheMiddle) {
    ASSERT_EQ(bar->toolbar()->items().size(), 11u);
    EXPECT_EQ(bar->toolbar()->frame(), bar->bounds());
    EXPECT_FLOAT_EQ(static_cast<float>(bar->toolbar()->alpha()), 0.8f);
    EXPECT_EQ(bar->playButtonState(), VLPhotosToolBarView::kPlaying);
    // The middle item shows what a tap will do, not what is going on: kPlaying goes with the pause
    // button, kPaused with the play button.
    EXPECT_EQ(middle(), bar->pauseButton());
    ASSERT_TRUE(middle()->tap());
    EXPECT_EQ(bar->playButtonState(), VLPhotosToolBarView::kPaused);
    EXPECT_EQ(middle(), bar->playButton());
    ASSERT_TRUE(middle()->tap());
    EXPECT_EQ(middle(), bar->pauseButton());
    // The rewind and fast-forward items at either side of it.
    ASSERT_TRUE(bar->toolbar()->items()[2]->tap());
    ASSERT_TRUE(bar->toolbar()->items()[8]->tap());
    // One call for each of the four taps, in order: the middle item pauses and then plays, item 2
    // goes back and item 8 goes on.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"pause", "play", "previous", "next"}));
    EXPECT_EQ(bar->toolbar()->items()[2]->systemItem(), pf::BarButtonSystemItem::Rewind);
    EXPECT_EQ(bar->toolbar()->items()[1]->width(), 47);
}

TEST_F(VLPhotosToolBarViewTest, StateZeroShowsPauseAndAPressDoesNothing) {
    bar->setPlayButtonState(0);
    EXPECT_EQ(middle(), bar->pauseButton());
    middle()->tap();
    EXPECT_EQ(bar->playButtonState(), 0);
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(VLPhotosToolBarViewTest, ADelegateOfNoMethodsOrNoneHearsNothing) {
    // The delegate base class can be created as it is, so its methods have default bodies and a
    // delegate may override just the calls it needs.
    auto silent = std::make_shared<VLPhotosToolBarViewDelegate>();
    bar->setDelegate(silent);
    middle()->tap();
    bar->setDelegate(nullptr);
    middle()->tap();
    bar->toolbar()->items()[8]->tap();
    EXPECT_EQ(bar->playButtonState(), VLPhotosToolBarView::kPlaying);
}

TEST_F(VLPhotosToolBarViewTest, ThePlayerViewsLayerHoldsThePlayerAndFillsIt) {
    auto view = VLPlayerView::create({0, 0, 320, 180});
    EXPECT_EQ(view->player(), nullptr);
    auto player = pf::Player::create();
    view->setPlayer(player);
    EXPECT_EQ(view->playerLayer()->player(), player);
    EXPECT_EQ(view->player(), player);
    // Setting the frame is followed by a layout pass, since the layer's frame is compared with the
    // view's new size right after it.
    view->setFrame({0, 0, 640, 360});
    view->layoutIfNeeded();
    EXPECT_EQ(view->playerLayer()->frame(), pf::Rect(0, 0, 640, 360));
}

}  // namespace
