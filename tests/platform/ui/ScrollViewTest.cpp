/*
 * Drives a 320 by 400 scroll view on the test clock and checks both where its content comes to
 * rest and which delegate callbacks arrive, in order. ScrollLog writes each callback as a line;
 * tests compare either the raw lines or events(), which drops the single steps. Offsets change
 * from code, by drags and pans, or by zooming, and anything animated moves only when the clock is
 * advanced. The log builds up over a test, so it is cleared before each part that is compared
 * afresh.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "UITestFixture.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"

using namespace pf;
using Lines = std::vector<std::string>;

namespace {

// With %g whole numbers print without decimals, so an offset of 100 gives "100". Six significant
// digits also hide tiny rounding errors, as when a pinch ends very near 2.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Records the callbacks as text, and answers the two questions a scroll view puts to its delegate:
// which view zooms, and where a drag should end.
class ScrollLog : public ScrollViewDelegate {
public:
    pftest::Log log;
    std::shared_ptr<View> zoomView;
    // When set, replaces the resting place proposed at the end of a drag. When empty, the proposed
    // target stands.
    std::optional<Point> redirect;

    void scrollViewDidScroll(const std::shared_ptr<ScrollView>& s) override {
        log("scroll " + num(s->contentOffset().x) + "," + num(s->contentOffset().y));
    }
    void scrollViewWillBeginDragging(const std::shared_ptr<ScrollView>&) override { log("willBeginDragging"); }
    void scrollViewWillEndDragging(const std::shared_ptr<ScrollView>&, Point, Point& target) override {
        log("willEndDragging");
        // The target is passed by reference, so writing to it is how the delegate gives its
        // answer.
        if (redirect) target = *redirect;
    }
    void scrollViewDidEndDragging(const std::shared_ptr<ScrollView>&, bool decelerate) override {
        log(decelerate ? "didEndDragging (decelerating)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(const std::shared_ptr<ScrollView>&) override { log("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(const std::shared_ptr<ScrollView>&) override { log("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(const std::shared_ptr<ScrollView>&) override {
        log("didEndScrollingAnimation");
    }
    std::shared_ptr<View> viewForZoomingInScrollView(const std::shared_ptr<ScrollView>&) override { return zoomView; }
    void scrollViewWillBeginZooming(const std::shared_ptr<ScrollView>&, const std::shared_ptr<View>&) override {
        log("willBeginZooming");
    }
    void scrollViewDidZoom(const std::shared_ptr<ScrollView>& s) override { log("zoom " + num(s->zoomScale())); }
    void scrollViewDidEndZooming(const std::shared_ptr<ScrollView>&, const std::shared_ptr<View>&,
                                 double scale) override {
        log("didEndZooming " + num(scale));
    }

    /// The log without the individual scroll steps.
    Lines events() const {
        Lines out;
        // Finding the prefix at position 0 matches only lines that begin with it. The trailing
        // space keeps the pattern to the step lines, such as "scroll 0,100".
        for (auto& l : log.lines)
            if (l.rfind("scroll ", 0) != 0 && l.rfind("zoom ", 0) != 0) out.push_back(l);
        return out;
    }
};

class ScrollViewTest : public pftest::UITest {
protected:
    // Content 2000 high in a view 400 high lets the vertical offset run from 0 to 1600, the limits
    // that later tests rely on. Nothing here may reach the delegate's log, because the first test
    // compares the whole log without clearing it.
    void SetUp() override {
        pftest::UITest::SetUp();
        screen = ViewController::create();
        UITestDriver::showRoot(screen);
        scroll = ScrollView::create(Rect(0, 0, 320, 400));
        scroll->setContentSize({320, 2000});
        scroll->setDelegate(delegate);
        screen->view()->addSubview(scroll);
        UITestDriver::runUntilIdle();
    }
    /// A point of the visible region, in the scroll view's coordinates.
    Point at(double x, double y) const { return {scroll->contentOffset().x + x, scroll->contentOffset().y + y}; }
    std::shared_ptr<ViewController> screen;
    std::shared_ptr<ScrollView> scroll;
    // Created with the fixture object, before SetUp runs, so it is ready when SetUp hands it to
    // the scroll view. Each test gets a new fixture and so an empty log.
    std::shared_ptr<ScrollLog> delegate = std::make_shared<ScrollLog>();
};

}  // namespace

TEST_F(ScrollViewTest, ProgrammaticScrollsTellTheDelegateAsThePlatformDoes) {
    scroll->setContentOffset({0, 100});
    scroll->setContentOffset({0, 100});  // no change, nothing to tell
    EXPECT_EQ(delegate->log.lines, (Lines{"scroll 0,100"}));
    delegate->log.clear();
    // Animated: steps on the clock, exactly at the target at the end, then the end of the animation.
    scroll->setContentOffset({0, 400}, true);
    // The animated call has moved nothing yet; the first step waits for the clock.
    EXPECT_EQ(scroll->contentOffset().y, 100);
    UITestDriver::advance(0.1);
    double midway = scroll->contentOffset().y;
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 400);
    EXPECT_TRUE(delegate->events().empty());
    // With the 0.1 above, 0.4 seconds have now passed, enough for the whole animation.
    UITestDriver::advance(0.3);
    EXPECT_EQ(scroll->contentOffset().y, 400);
    EXPECT_EQ(delegate->log.lines.back(), "didEndScrollingAnimation");
    EXPECT_GT(delegate->log.lines.size(), 3u);
    // The line before the last must be the step to exactly 400, so the end is told only after the
    // content has arrived.
    EXPECT_EQ(delegate->log.lines[delegate->log.lines.size() - 2], "scroll 0,400");
    // An animation overtaken by a plain scroll ends there, untold.
    delegate->log.clear();
    scroll->setContentOffset({0, 800}, true);
    UITestDriver::advance(0.05);
    scroll->setContentOffset({0, 50});
    // A full second gives the overtaken animation every chance to move the content again or report
    // its end, and it must do neither.
    UITestDriver::advance(1);
    EXPECT_EQ(scroll->contentOffset().y, 50);
    EXPECT_TRUE(delegate->events().empty());
    // With animations ending on the next turn, one step gets there.
    UIRuntime::setAnimationTiming(UIRuntime::AnimationTiming::Immediate);
    delegate->log.clear();
    scroll->setContentOffset({0, 300}, true);
    UITestDriver::runUntilIdle();
    EXPECT_EQ(delegate->log.lines, (Lines{"scroll 0,300", "didEndScrollingAnimation"}));
}

TEST_F(ScrollViewTest, AFlungDragDeceleratesToRest) {
    // 200 points up in 5 steps of 50 ms: the fingers leave at 800 points per second.
    ASSERT_TRUE(UITestDriver::pan(scroll, {160, 300}, {160, 100}, 5, 0.25));
    EXPECT_EQ(delegate->events(), (Lines{"willBeginDragging", "willEndDragging", "didEndDragging (decelerating)",
                                         "willBeginDecelerating"}));
    // The content has followed the finger's 200 points and no further: deceleration has begun, but
    // the clock has not moved since.
    EXPECT_EQ(scroll->contentOffset().y, 200);
    EXPECT_TRUE(scroll->isDecelerating());
    UITestDriver::advance(ScrollView::kDecelerationDuration);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(delegate->events().back(), "didEndDecelerating");
    // 800 points per second is 0.8 per millisecond. Slowing by a factor of 0.998 each millisecond,
    // it adds 0.8 * 0.998 / 0.002 = 399.2 points, so the content rests at 599.2, well short of the
    // edge at 1600.
    EXPECT_NEAR(scroll->contentOffset().y, 200 + 800 * 0.998 / 0.002 / 1000, 1e-6);
    // The delegate may choose where it comes to rest.
    delegate->log.clear();
    // Differs from the natural resting place and lies within the limits, so only the delegate's
    // answer can bring the content to exactly 1000.
    delegate->redirect = Point{0, 1000};
    // Gestures are in the view's own coordinates, which move with the content.
    UITestDriver::pan(scroll, at(160, 300), at(160, 100), 5, 0.25);
    UITestDriver::advance(1);
    EXPECT_EQ(scroll->contentOffset().y, 1000);
}

TEST_F(ScrollViewTest, DraggingPastTheEdgeBouncesBackOrStops) {
    // Here during is the offset as the drag ends, before the clock moves, and rest is the offset a
    // second later. A bouncing drag to 2000 stays at 2000 and then returns to 1600, while without
    // bouncing a drag to -100 stops at 0 at once. A drag that ends inside the limits does not
    // decelerate.
    struct Case {
        bool bounces;
        double target;
        double during;
        double rest;
        Lines events;
    };
    for (auto c : std::vector<Case>{
             {true,
              -100,
              -100,
              0,
              {"willBeginDragging", "willEndDragging", "didEndDragging (decelerating)", "willBeginDecelerating",
               "didEndDecelerating"}},
             {false, -100, 0, 0, {"willBeginDragging", "willEndDragging", "didEndDragging"}},
             {true,
              2000,
              2000,
              1600,
              {"willBeginDragging", "willEndDragging", "didEndDragging (decelerating)", "willBeginDecelerating",
               "didEndDecelerating"}},
             {true, 700, 700, 700, {"willBeginDragging", "willEndDragging", "didEndDragging"}},
         }) {
        SCOPED_TRACE(num(c.target) + (c.bounces ? " bouncing" : " not bouncing"));
        // Each case starts from the same offset, wherever the one before came to rest. The log is
        // cleared afterwards so that this move is not counted.
        scroll->setContentOffset({0, 100});
        delegate->log.clear();
        scroll->setBounces(c.bounces);
        ASSERT_TRUE(scroll->dragToContentOffset({0, c.target}));
        EXPECT_EQ(scroll->contentOffset().y, c.during);
        UITestDriver::advance(1);
        EXPECT_EQ(scroll->contentOffset().y, c.rest);
        EXPECT_EQ(delegate->events(), c.events);
    }
    // A drag with scrolling off does nothing.
    scroll->setScrollEnabled(false);
    EXPECT_FALSE(UITestDriver::scrollTo(scroll, {0, 500}));
    // Still 700, where the last case in the table left it.
    EXPECT_EQ(scroll->contentOffset().y, 700);
}

TEST_F(ScrollViewTest, PagingSnapsToTheNearestPageOrTheNextOneAfterAFling) {
    // Three pages of 320, so the resting offsets are 0, 320 and 640. A drag to 200 is nearer to
    // 320 than to 0, and one to 440 is nearer to 320 than to 640.
    scroll->setContentSize({960, 400});
    scroll->setPagingEnabled(true);
    UITestDriver::scrollTo(scroll, {200, 0});
    UITestDriver::advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{320, 0}));
    UITestDriver::scrollTo(scroll, {440, 0});
    UITestDriver::advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{320, 0}));
    // A quick flick of 60 points moves one page on.
    UITestDriver::pan(scroll, at(300, 200), at(240, 200), 3, 0.06);
    UITestDriver::advance(1);
    // The finger alone brings the content to 380, where the nearest page would still be 320. The
    // speed of 60 points in 0.06 seconds is what carries it on to 640.
    EXPECT_EQ(scroll->contentOffset(), (Point{640, 0}));
}

TEST_F(ScrollViewTest, ZoomStaysWithinItsLimitsAndFollowsAPinch) {
    // The delegate names this view as the one to zoom. Zooming scales its frame and the content
    // size together, so 200 by 100 at scale 2 becomes 400 by 200.
    delegate->zoomView = View::create(Rect(0, 0, 200, 100));
    scroll->addSubview(delegate->zoomView);
    scroll->setContentSize({200, 100});
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(4);
    scroll->setZoomScale(2);
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(scroll->contentSize(), (Size{400, 200}));
    EXPECT_EQ(delegate->zoomView->frame(), Rect(0, 0, 400, 200));
    scroll->setZoomScale(10);
    EXPECT_EQ(scroll->zoomScale(), 4);
    scroll->setZoomScale(1);
    // A 2 by 2 rectangle would need 160 times: it stops at the maximum.
    scroll->zoomToRect(Rect(150, 40, 2, 2), false);
    EXPECT_EQ(scroll->zoomScale(), 4);
    // The rectangle's centre, x = 151, lies at 604 when scaled by 4, and taking off half the width
    // of 320 gives 444. Vertically the content is now 400 high, exactly the height of the view, so
    // the offset can only be 0.
    EXPECT_EQ(scroll->contentOffset(), (Point{151 * 4 - 160, 0}));
    scroll->setZoomScale(1);
    delegate->log.clear();
    ASSERT_TRUE(UITestDriver::pinch(scroll, 2));
    EXPECT_NEAR(scroll->zoomScale(), 2, 1e-9);
    auto events = delegate->events();
    // Has to stop the test on a wrong count, since the next lines index both entries.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "willBeginZooming");
    EXPECT_EQ(events[1], "didEndZooming 2");
    // Animated, the zoom ends with both callbacks.
    delegate->log.clear();
    scroll->setZoomScale(3, true);
    UITestDriver::advance(1);
    EXPECT_EQ(scroll->zoomScale(), 3);
    // A zoom set from code reports no willBeginZooming, unlike the pinch above.
    EXPECT_EQ(delegate->events(), (Lines{"didEndZooming 3", "didEndScrollingAnimation"}));
}

TEST_F(ScrollViewTest, PullingPastTheTopRefreshesOncePerPull) {
    auto control = RefreshControl::create();
    int pulls = 0;
    control->addTarget([&] { ++pulls; }, kControlEventValueChanged);
    scroll->addSubview(control);
    EXPECT_EQ(scroll->refreshControl(), control);
    // The control sits just above the content, its lower edge at 0, so it comes into view only
    // when the content is pulled past the top.
    EXPECT_EQ(control->frame(), Rect(0, -RefreshControl::kHeight, 320, RefreshControl::kHeight));
    // Pulling 30 points is too little to refresh, and 70 is enough. The pull to 80 comes while the
    // control is still refreshing and must not run the action again.
    UITestDriver::scrollTo(scroll, {0, -30});
    EXPECT_EQ(pulls, 0);
    UITestDriver::scrollTo(scroll, {0, -70});
    UITestDriver::scrollTo(scroll, {0, -80});
    EXPECT_EQ(pulls, 1);
    EXPECT_TRUE(control->isRefreshing());
    control->endRefreshing();
    // A real drag of 200 points moves the content 100 past the top.
    UITestDriver::advance(1);
    // The starting points are computed from the offset at this moment, so the content must have
    // settled first, hence the second on the clock.
    UITestDriver::pan(scroll, at(160, 50), at(160, 250), 5, 1);
    EXPECT_EQ(pulls, 2);
    // From code: refreshing, but no action.
    control->endRefreshing();
    control->beginRefreshing();
    EXPECT_EQ(pulls, 2);
}

TEST_F(ScrollViewTest, ContentSizeChangesAreObservableAndScrollRectToVisibleMovesLittle) {
    // Holds an old and a new size for each change seen. The second call sets the same size and
    // must add no pair.
    std::vector<std::pair<Size, Size>> seen;
    auto token =
        scroll->observe("contentSize", KeyValueObservingOptionNew | KeyValueObservingOptionOld,
                        [&](Observable* object, const Dictionary& change) {
                            EXPECT_EQ(object, &scroll->keyValueObservable());
                            seen.emplace_back(change[kKeyValueChangeOldKey].objectAs<GeometryValue>()->sizeValue(),
                                              change[kKeyValueChangeNewKey].objectAs<GeometryValue>()->sizeValue());
                        });
    scroll->setContentSize({320, 3000});
    scroll->setContentSize({320, 3000});
    EXPECT_EQ(seen, (std::vector<std::pair<Size, Size>>{{{320, 2000}, {320, 3000}}}));
    scroll->scrollRectToVisible(Rect(0, 500, 10, 50), false);
    // The rectangle ends at 550 and the view is 400 high, so 550 - 400 = 150 is the smallest move
    // that shows all of it.
    EXPECT_EQ(scroll->contentOffset().y, 150);
    scroll->scrollRectToVisible(Rect(0, 300, 10, 50), false);  // already in view
    EXPECT_EQ(scroll->contentOffset().y, 150);
    scroll->scrollRectToVisible(Rect(0, 20, 10, 50), false);
    // This rectangle begins above the visible part, so its top edge is brought to the top of the
    // view.
    EXPECT_EQ(scroll->contentOffset().y, 20);
}

TEST_F(ScrollViewTest, AnAnimatedScrollEndsWhateverTheClockReads) {
    // Started at these times, the last frame's rest is smaller than the clock can add to its reading.
    for (double start : {5.0, 12.0, 1000.0, 86400.5}) {
        // Moves the clock to the chosen reading. The times must rise by more than a second,
        // because each round leaves the clock one second past its start.
        UITestDriver::advance(start - UIRuntime::now());
        delegate->log.clear();
        // Alternates between 900 and 100, so each round has a real distance to cover.
        scroll->setContentOffset({0, scroll->contentOffset().y > 500 ? 100.0 : 900.0}, true);
        UITestDriver::advance(1);
        // Near 86400.5, neighbouring doubles lie about 1.5e-11 apart, and adding a much smaller
        // rest gives the same reading again. The animation must still report its end, and only
        // once.
        EXPECT_EQ(delegate->events(), (Lines{"didEndScrollingAnimation"})) << start;
    }
}
