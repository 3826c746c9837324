/*
 * Drives an index strip of letters with simulated touches and a simulated clock, and compares what
 * its delegate was told with an expected log. A drag presses, waits until the press counts, moves
 * point by point while noting the flag's text, and lifts. Showing and hiding are animated and
 * timed, so the checks step the clock to just before and just after each deadline. The strip keeps
 * a shown and a hidden position apart from its current frame, and the last test checks that its
 * own slide does not alter them.
 */
#include "app/toolkit/VLTableIndexView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

namespace {

using pf::Point;
using pf::Rect;
using pf::UITestDriver;

// Builds 27 titles with "#" at index 0, so a letter's index is its place in the alphabet: A is 1,
// M is 13 and Z is 26.
std::vector<std::string> letters() {
    std::vector<std::string> t{"#"};
    for (char c = 'A'; c <= 'Z'; ++c) t.emplace_back(1, c);
    return t;
}

// Writes each delegate call to one log, so that order and number are checked together. The
// filtered flag is the answer the strip gets when it asks whether a metadata filter is on.
class IndexListener : public VLTableIndexViewDelegate {
public:
    void indexViewDidSelectIndex(VLTableIndexView&, unsigned long index) override {
        log.push_back("select " + std::to_string(index));
    }
    void indexViewWillShow() override { log.push_back("will show"); }
    void indexViewWillHide() override { log.push_back("will hide"); }
    bool isMetadataFilterApplied() override { return filtered; }
    std::vector<std::string> log;
    bool filtered = false;
};

class VLTableIndexViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        UITestDriver::reset();
        // The strip set up below ends at 290 + 30 = 320, the window's right edge, so sliding right
        // by its own width takes it fully out of view.
        window = pf::Window::create(Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
        strip = VLTableIndexView::create(letters(), 12);
        strip->setFlagViewSize({30, 30});
        // 27 rows of 18 points from y 15.
        strip->setFrame(Rect(290, 0, 30, 30 + 27 * 18));
        strip->setDelegate(listener);
        window->addSubview(strip);
        strip->layoutIfNeeded();
    }
    void TearDown() override { UITestDriver::reset(); }

    /// A finger pressed at `from` (in the strip) long enough to begin, then moved through `path`, then lifted.
    void drag(Point from, const std::vector<Point>& path) {
        // Touches are given in window coordinates, which is what converting to a null view yields.
        auto touches = window->beginTouches({strip->convertPointToView(from, nullptr)});
        // Without this wait the press would not have lasted long enough to begin, and the moves
        // would not be tracked.
        pf::UIRuntime::advance(0.2);
        for (Point p : path) {
            window->moveTouches(touches, {strip->convertPointToView(p, nullptr)});
            pf::UIRuntime::advance(0.05);
            // Records one entry per move: the flag's letter, or "-" when the flag is hidden. The
            // entries line up with the points of the path.
            flags.push_back(strip->flagView()->isHidden() ? "-" : strip->flagLabel()->text());
        }
        window->endTouches(touches);
        UITestDriver::runUntilIdle();
    }
    // The middle of row i in the strip, past the 15-point margin: row 1 is at 15 + 18 + 9 = 42 and
    // row 13 at 258.
    double rowCentre(int i) const { return 15 + 18 * i + 9; }

    std::shared_ptr<pf::Window> window;
    std::shared_ptr<VLTableIndexView> strip;
    std::shared_ptr<IndexListener> listener = std::make_shared<IndexListener>();
    std::vector<std::string> flags;
};

TEST_F(VLTableIndexViewTest, LaysOutRowsAtItsOwnFontSize) {
    ASSERT_EQ(strip->indexViews().size(), 27u);
    EXPECT_EQ(strip->innerView()->frame(), Rect(0, 0, 30, 30 + 27 * 18));
    EXPECT_EQ(strip->indexViews()[0]->frame(), Rect(0, 15, 30, 18));
    EXPECT_EQ(strip->indexViews()[26]->frame(), Rect(0, 15 + 26 * 18, 30, 18));
    strip->setupTitles(letters(), 20);
    strip->layoutIfNeeded();
    // The size 20 passed with the new titles is ignored in favour of the 12 given at creation.
    EXPECT_EQ(strip->indexViews()[3]->font()->pointSize(), 12) << "the strip's own size wins";
}

TEST_F(VLTableIndexViewTest, AFingerFromAToMSelectsMOnce) {
    std::vector<Point> path;
    for (int i = 1; i <= 13; ++i) path.push_back({15, rowCentre(i)});
    // The path starts on the row that was pressed, so the first flag entry is A. The finger
    // crosses A to L on its way, yet the log holds a single entry, for the row it ended on.
    drag({15, rowCentre(1)}, path);
    EXPECT_EQ(listener->log, std::vector<std::string>{"select 13"});
    EXPECT_EQ(flags.front(), "A");
    EXPECT_EQ(flags.back(), "M");
    EXPECT_TRUE(strip->flagView()->isHidden()) << "the flag goes when the finger lifts";
}

TEST_F(VLTableIndexViewTest, PointingAboveAndBelowTheLabels) {
    // The first label starts at y 15, so y 2 lies above every label and is answered with the first
    // index instead of none.
    EXPECT_EQ(strip->indexOfPoint({15, 2}), 0u);
    EXPECT_EQ(strip->indexOfPoint({15, 10000}), 26u);
    // A strip with fewer titles answers its own last index below its last label, not 26.
    auto small = VLTableIndexView::create({"A", "B", "C"}, 12);
    small->setFrame(Rect(0, 0, 30, 30 + 3 * 18));
    small->layoutIfNeeded();
    // One point into the third label, which starts at 15 + 36 = 51.
    EXPECT_EQ(small->indexOfPoint({15, 15 + 2 * 18 + 1}), 2u);
    EXPECT_EQ(small->indexOfPoint({15, 500}), 2u);
}

TEST_F(VLTableIndexViewTest, SlidingOffCancelsAndTheStripHidesThreeSecondsLater) {
    // The first move reaches row 4, the letter D. The second goes far to the left of the strip,
    // which cancels, and the third shows that moving on outside does not start the tracking again.
    drag({15, rowCentre(3)}, {{15, rowCentre(4)}, {-200, rowCentre(4)}, {-200, rowCentre(5)}});
    EXPECT_EQ(listener->log, std::vector<std::string>{}) << "no index";
    EXPECT_EQ(flags[0], "D");
    EXPECT_EQ(flags[1], "-");
    EXPECT_TRUE(strip->isVisible());
    // Cancelled on the second move, 0.1 s before the finger lifted.
    UITestDriver::advance(2.8);
    EXPECT_TRUE(strip->isVisible());
    // At the check above 0.1 + 2.8 = 2.9 s had passed since the cancel. This step makes it 3.1,
    // past the three seconds.
    UITestDriver::advance(0.2);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(listener->log, std::vector<std::string>{"will hide"});
    UITestDriver::advance(1.1);
    // The strip already counts as not visible when the slide begins, so its frame is read only
    // after the animation has had time to end.
    EXPECT_EQ(strip->frame(), Rect(320, 0, 30, 30 + 27 * 18)) << "slid right by its width";
}

TEST_F(VLTableIndexViewTest, ShowUnderAFilterHidesAndFramesFromOutsideMove) {
    listener->filtered = true;
    // With a filter on, a request to show turns into a hide, and the delegate hears only of the
    // hide.
    strip->show(false);
    EXPECT_EQ(listener->log, std::vector<std::string>{"will hide"});
    UITestDriver::advance(1.1);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(strip->displayRect(), Rect(290, 0, 30, 30 + 27 * 18)) << "its own slide is no new position";

    strip->setFrame(Rect(280, 0, 30, 200));
    EXPECT_EQ(strip->displayRect(), Rect(280, 0, 30, 200));
    // The hidden position follows from the new frame: x 280 plus the width 30. This holds even
    // though the strip is hidden when the frame is set.
    EXPECT_EQ(strip->hideRect(), Rect(310, 0, 30, 200));
    listener->filtered = false;
    listener->log.clear();
    strip->show(true);
    EXPECT_TRUE(strip->isVisible());
    UITestDriver::advance(1.1);
    // The strip slides to the frame set while it was hidden, not to the one it had before.
    EXPECT_EQ(strip->frame(), Rect(280, 0, 30, 200));
    EXPECT_EQ(listener->log, std::vector<std::string>{"will show"});
    UITestDriver::advance(3.1);
    EXPECT_FALSE(strip->isVisible()) << "auto-hide after the slide in";
}

}  // namespace
