/*
 * Checks a progress view and its song-row variant by driving setters and state calls, then reading
 * back frames and hidden flags. Frames are computed in the layout pass, so most geometry checks
 * first force one with layoutIfNeeded. The state calls act on an overlay that depends on the cell
 * type given at creation: type 2 has the full tile overlay, while type 4 ignores the downloading
 * state. Button taps travel from the test driver through the view to its delegate, which counts
 * them. State calls made on another thread take effect only once the main loop has run.
 */
#include "app/toolkit/VLProgressView.h"

#include "app/toolkit/VLMusicProgressView.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "tests/app/toolkit/ToolkitSnapshots.h"

namespace {

using pf::Rect;
using pf::UITestDriver;

// Stands in for the screen that owns the progress view. It counts play presses, so a test can tell
// one delivery from none or two.
class ProgressOwner : public VLProgressViewDelegate {
public:
    void talmetPlayButtonPressed(VLProgressView&) override { ++plays; }
    int plays = 0;
};

class VLProgressViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver is reset here and again in TearDown, so no test starts from the windows or
        // pending work of the one before.
        UITestDriver::reset();
        window = pf::Window::create(Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
    }
    void TearDown() override { UITestDriver::reset(); }
    std::shared_ptr<pf::Window> window;
};

TEST_F(VLProgressViewTest, ProgressIsClampedAndTheBarFollows) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        double stored;
        double filled;
    };
    // Each row is input, stored progress and filled width on a 100-point view. NaN and both
    // infinities have rows of their own because they must end as a finite width. The last row
    // shows the cut to whole points: 0.333 of 100 is 33.3, drawn as 33, while the stored value
    // keeps its fraction.
    const Case cases[] = {{nan, 0, 0}, {-1, 0, 0}, {inf, 1, 100}, {-inf, 0, 0}, {1.5, 1, 100}, {0.333, 0.333, 33}};
    auto view = VLProgressView::create(Rect(0, 0, 100, 6), 1);
    view->changeDownloadProgressWithStyle(0);
    view->layoutIfNeeded();
    for (const Case& c : cases) {
        view->setProgress(c.in);
        EXPECT_DOUBLE_EQ(view->progress(), c.stored) << c.in;
        EXPECT_EQ(view->progressBar()->frame().width(), c.filled) << c.in;
        // The indicator starts where the fill ends, so at full progress it sits at x 100, just
        // past the view's right edge.
        EXPECT_EQ(view->progressBarIndicator()->frame(), Rect(c.filled, 0, 3, 6)) << c.in;
    }
}

TEST_F(VLProgressViewTest, TheCancelButtonHidesAfterLayoutAndStylesOutsideTheTableChangeNothing) {
    auto view = VLProgressView::create(Rect(0, 0, 100, 6), 1);
    // A new view still shows the button. It is the layout pass that hides it, so the check has to
    // come before any layout.
    EXPECT_FALSE(view->cancelButton()->isHidden());
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_TRUE(view->cancelButton()->isHidden());
    view->changeDownloadProgressWithStyle(3);
    view->changeDownloadProgressWithStyle(7);
    // Style 3 was accepted and 7 was not, so the stored style is still 3 rather than the last
    // number passed in.
    EXPECT_EQ(view->downloadProgressStyle(), 3);
    view->setDownloadProgressStyle(2);
    EXPECT_EQ(view->downloadProgressStyle(), 2);
}

TEST_F(VLProgressViewTest, StatesActOnlyForTheOverlayTypeTwo) {
    auto bar = VLProgressView::create(Rect(0, 0, 100, 6), 4);
    bar->setDownloadingState();
    EXPECT_TRUE(bar->talmetDownloadButton()->isHidden()) << "type 4 ignores the states";
    // Unlike the downloading state, clearing is not limited to type 2: it hides the whole view for
    // type 4 as well.
    bar->setClearState();
    EXPECT_TRUE(bar->isHidden());

    auto tile = VLProgressView::create(Rect(0, 0, 80, 80), 2);
    window->addSubview(tile);
    EXPECT_FALSE(tile->talmetWatingDownloadButton()->isHidden()) << "waiting until a state is set";
    tile->setProgress(0.25);
    // The veil covers what is still to be downloaded: at 0.25 of an 80-point tile, 0.75 * 80 = 60
    // points remain, held at the top edge.
    EXPECT_EQ(tile->talmetDownloadProgressView()->frame(), Rect(0, 0, 80, 60)) << "the veil shrinks from below";
    tile->setDownloadFinishedState();
    EXPECT_TRUE(tile->talmetDownloadProgressView()->isHidden());
    EXPECT_FALSE(tile->talmetPlayButton()->isHidden());
    auto owner = std::make_shared<ProgressOwner>();
    tile->setDelegate(owner);
    // The tap needs the tile in the key window and the play button shown, which the finished state
    // has just done.
    EXPECT_TRUE(UITestDriver::tap(tile->talmetPlayButton()));
    EXPECT_EQ(owner->plays, 1);
    tile->setTableViewCellType(2);  // unchanged: nothing happens
    // Running the type setup again would bring back the waiting look and hide the play button, so
    // its staying visible shows that the repeated call returned early.
    EXPECT_FALSE(tile->talmetPlayButton()->isHidden());
}

TEST_F(VLProgressViewTest, TheSongRowBarLeavesRoomForTheCancelButton) {
    auto view = VLMusicProgressView::create(Rect(0, 0, 100, 20));
    EXPECT_EQ(view->tableViewCellType(), 4);
    EXPECT_EQ(view->downloadProgressStyle(), 0);
    EXPECT_EQ(view->delegate(), nullptr);
    EXPECT_TRUE(view->clipsToBounds());
    EXPECT_EQ(view->layer()->borderWidth(), 1);
    EXPECT_EQ(view->layer()->cornerRadius(), 2);
    window->addSubview(view);
    view->setProgress(0.5);
    view->layoutIfNeeded();
    // The track takes four fifths of the 100-point width, 80, and starts at x 1, inside the
    // one-point border. Its height is 20 less the border above and below, 18.
    EXPECT_EQ(view->emptyBar()->frame(), Rect(1, 0, 80, 18));
    // The button begins one point after the track, 1 + 80 + 1 = 82, and ends one point before the
    // right edge, 100 - 82 - 1 = 17 wide.
    EXPECT_EQ(view->cancelButton()->frame(), Rect(82, 0, 17, 18));
    EXPECT_EQ(view->progressBar()->frame(), Rect(1, 0, 40, 18));
    // Half of the 80-point track is 40, so the indicator starts at 1 + 40. It keeps the full
    // 20-point height, unlike the bars.
    EXPECT_EQ(view->progressBarIndicator()->frame(), Rect(41, 0, 3, 20));
    EXPECT_TRUE(view->cancelButton()->isHidden()) << "hidden by every layout pass";

    // Whatever the style, the same geometry.
    view->changeDownloadProgressWithStyle(1);
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(view->emptyBar()->frame(), Rect(1, 0, 80, 18));
    EXPECT_EQ(view->progressBar()->frame(), Rect(1, 0, 40, 18));
    // A width whose four fifths are not whole: the track is cut down to whole points.
    view->setFrame(Rect(0, 0, 133, 20));
    view->layoutIfNeeded();
    // 0.8 * 133 is 106.4, cut to 106. The button takes up the remainder: x is 1 + 106 + 1 = 108
    // and the width 133 - 108 - 1 = 24.
    EXPECT_EQ(view->emptyBar()->frame(), Rect(1, 0, 106, 18));
    EXPECT_EQ(view->cancelButton()->frame(), Rect(108, 0, 24, 18));
    view->changeDownloadProgressWithStyle(0);
    view->setFrame(Rect(0, 0, 200, 12));
    view->setProgress(0.3);
    view->layoutIfNeeded();
    toolkit_test::keepSnapshot(*view, "music-progress-view");
}

TEST_F(VLProgressViewTest, StateCallsFromOtherThreadsRunOnTheMainThread) {
    auto tile = VLProgressView::create(Rect(0, 0, 80, 80), 2);
    window->addSubview(tile);
    // The lambda holds its own reference to the tile. Joining before the first check means the
    // calls have returned by then, so the unchanged controls show queued work and not a thread
    // that has yet to run.
    std::thread([tile] {
        tile->setDownloadFinishedState();
        tile->returnControlsToDefault();
        tile->setPausedState();
    }).join();
    EXPECT_TRUE(tile->talmetPlayButton()->isHidden()) << "not done on the caller's thread";
    EXPECT_FALSE(tile->talmetWatingDownloadButton()->isHidden());
    UITestDriver::runUntilIdle();
    // The final look is that of the paused state. Had the finished state run last, the play button
    // would be visible and the veil hidden.
    EXPECT_FALSE(tile->talmetDownloadButton()->isHidden()) << "all three ran, in order";
    EXPECT_TRUE(tile->talmetPlayButton()->isHidden());
    EXPECT_TRUE(tile->talmetWatingDownloadButton()->isHidden());
    EXPECT_FALSE(tile->talmetDownloadProgressView()->isHidden());
}

TEST_F(VLProgressViewTest, FileOperationStatesShowTheOverlayForAnyType) {
    using Method = void (VLProgressView::*)();
    // The four file operation calls share one signature, so a member pointer runs the same checks
    // on each of them.
    for (Method m : {&VLProgressView::setMovingItemsState, &VLProgressView::setDeletingItemsState,
                     &VLProgressView::setCopyingItemsState, &VLProgressView::setWaitingForFileOperationItemsState}) {
        // Every call gets a fresh view that is cleared first. It therefore starts hidden, and only
        // the call under test can bring it back.
        auto bar = VLProgressView::create(Rect(0, 0, 100, 6), 4);
        bar->setClearState();
        ASSERT_TRUE(bar->isHidden());
        ((*bar).*m)();
        EXPECT_FALSE(bar->isHidden());
        EXPECT_FALSE(bar->talmetDownloadProgressView()->isHidden());
    }
}

}  // namespace
