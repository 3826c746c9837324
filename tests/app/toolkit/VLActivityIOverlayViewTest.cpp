/*
 * Exercises a busy overlay, its variant with a countdown and a progress bar inside a test window
 * whose time moves only when a test advances it. An overlay needs a superview before it can show;
 * showing starts the spinner and, where enabled, the countdown, and once the interval has passed a
 * close button appears. Hiding or removing the overlay ends that countdown, and showing it again
 * starts a full new one. A tap on the close button takes the overlay out of its superview before
 * the delegate hears of it. Some tests also keep a PNG of what was drawn.
 */
#include "app/toolkit/VLActivityIOverlayView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/toolkit/VLCountdownActivityOverlayView.h"
#include "app/toolkit/VLProgressBar.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "tests/app/toolkit/ToolkitSnapshots.h"

namespace {

using pf::Rect;
using pf::UITestDriver;

using toolkit_test::keepSnapshot;

// The window measures 320 by 568, and several expected frames follow from that, such as a caption
// 300 wide with a margin of 10 on either side.
class VLActivityIOverlayViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver is reset before the window is made, so the window belongs to the fresh state,
        // and again afterwards so that nothing pending reaches the next test.
        UITestDriver::reset();
        window = pf::Window::create(Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
    }
    void TearDown() override { UITestDriver::reset(); }
    std::shared_ptr<pf::Window> window;
};

TEST_F(VLActivityIOverlayViewTest, ShowsInAViewAndHides) {
    auto overlay = VLActivityIOverlayView::create();
    EXPECT_TRUE(overlay->isHidden());
    // Both calls are made while the overlay has no superview. They must leave it hidden and
    // unattached.
    overlay->showActivityOverlayInView(nullptr, "Loading");
    EXPECT_EQ(overlay->superview(), nullptr) << "no view: nothing";
    overlay->showActivityOverlayWithTitle("Loading");
    EXPECT_TRUE(overlay->isHidden()) << "no superview: nothing";

    auto screen = pf::View::create(Rect(0, 0, 320, 400));
    window->addSubview(screen);
    // An earlier subview gives the check for being in front some meaning: the overlay has to come
    // last of two.
    screen->addSubview(pf::View::create(Rect(0, 0, 10, 10)));
    overlay->showActivityOverlayInView(screen, "Loading");
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_EQ(screen->subviews().back(), overlay) << "in front";
    // The overlay was created without a frame and takes the full size of the view it is shown in.
    EXPECT_EQ(overlay->frame(), Rect(0, 0, 320, 400));
    EXPECT_TRUE(overlay->activityIndicatorView()->isAnimating());
    EXPECT_EQ(overlay->activityLabel()->text(), "Loading");
    overlay->layoutIfNeeded();
    keepSnapshot(*overlay, "overlay-style-1");

    // Hiding also stops the spinner and clears the caption, so an old text isn't left behind for
    // the next showing.
    overlay->hideActivityOverlay();
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_FALSE(overlay->activityIndicatorView()->isAnimating());
    EXPECT_EQ(overlay->activityLabel()->text(), "");
}

TEST_F(VLActivityIOverlayViewTest, StylesAndTheSmallCaption) {
    struct Case {
        long style;
        double white;
        double alpha;
    };
    // Each row gives a style, the expected red value, which stands for the shade of grey, and the
    // alpha. Style 0 is fully transparent, 1 and 2 are white and black at 0.8, and 3 and 4 are
    // black and white, both opaque.
    const Case cases[] = {{0, 0, 0}, {1, 1, 0.8}, {2, 0, 0.8}, {3, 0, 1}, {4, 1, 1}};
    for (const Case& c : cases) {
        auto overlay = VLActivityIOverlayView::create(Rect(0, 0, 200, 100));
        overlay->setStyle(c.style);
        double r, g, b, a;
        ASSERT_TRUE(overlay->backgroundColor()->getRed(&r, &g, &b, &a));
        EXPECT_DOUBLE_EQ(r, c.white) << c.style;
        EXPECT_DOUBLE_EQ(a, c.alpha) << c.style;
    }
    auto small = VLActivityIOverlayView::create(Rect(0, 0, 200, 40));
    // Layout runs before the font is read. A height of 40 gives the small 13 point caption and a
    // height of 100 doesn't; where between them the change happens isn't fixed here.
    small->layoutIfNeeded();
    EXPECT_EQ(small->activityLabel()->font()->pointSize(), 13);
    auto tall = VLActivityIOverlayView::create(Rect(0, 0, 200, 100));
    tall->layoutIfNeeded();
    EXPECT_NE(tall->activityLabel()->font()->pointSize(), 13);
    EXPECT_EQ(tall->activityLabel()->frame().minX(), 20);
}

// The bounds start at (30, 40) and measure 200 by 100, so the middle is 30 + 100 = 130 across and
// 40 + 50 = 90 down. Code that ignored the origin would give (100, 50).
TEST_F(VLActivityIOverlayViewTest, TheSpinnerSitsInTheMiddleOfBoundsThatDoNotStartAtZero) {
    auto overlay = VLActivityIOverlayView::create(Rect(0, 0, 200, 100));
    overlay->setBounds(Rect(30, 40, 200, 100));
    overlay->layoutIfNeeded();
    const pf::Point centre = overlay->activityIndicatorView()->center();
    EXPECT_DOUBLE_EQ(centre.x, 130);
    EXPECT_DOUBLE_EQ(centre.y, 90);
    // Half the spinner's height, rounded down, is where the caption begins below the middle. With
    // a spinner 20 high, s is 10 and the caption is (50, 100, 160, 40): inset by 20 on each side
    // and ending at 140, the bottom of the bounds.
    const double s = std::floor(overlay->activityIndicatorView()->frame().height() / 2);
    EXPECT_EQ(overlay->activityLabel()->frame(), Rect(50, std::floor(90 + s), 160, std::floor(50 - s)));
}

TEST_F(VLActivityIOverlayViewTest, ProgressBarSnapshot) {
    auto bar = VLProgressBar::create(Rect(0, 0, 300, 40));
    bar->setBackgroundColor(pf::Color::whiteColor());
    bar->setProgress(0.4);
    bar->layoutIfNeeded();
    keepSnapshot(*bar, "progress-bar");
    auto image = pf::snapshotView(*bar, 1);
    // The cancel button's disc sits at the right end.
    EXPECT_EQ(image->bitmap()->pixel(280, 13) >> 24, 0xffu);
}

// Records the overlay's state at the moment of the call, since checking afterwards couldn't show
// the order. Both flags start at the opposite of what the test expects, so a call that never comes
// fails too.
class Closer : public VLCountdownActivityOverlayViewDelegate {
public:
    void countdownActivityOverlayWillClose(VLCountdownActivityOverlayView& overlay) override {
        ++closes;
        hadSuperviewWhenTold = overlay.superview() != nullptr;
        hiddenWhenTold = overlay.isHidden();
    }
    int closes = 0;
    bool hadSuperviewWhenTold = true;
    bool hiddenWhenTold = false;
};

// Removal alone, without a call to hide, must leave the overlay hidden.
TEST_F(VLActivityIOverlayViewTest, RemovingTheOverlayHidesItFirst) {
    auto overlay = VLActivityIOverlayView::create();
    overlay->showActivityOverlayInView(window, "Loading");
    ASSERT_FALSE(overlay->isHidden());
    overlay->removeFromSuperview();
    EXPECT_TRUE(overlay->isHidden());
}

TEST_F(VLActivityIOverlayViewTest, TheCountdownOffersTheCloseButtonAfterItsInterval) {
    auto overlay = VLCountdownActivityOverlayView::create();
    EXPECT_DOUBLE_EQ(overlay->countdownInterval(), 20);
    EXPECT_EQ(overlay->style(), 1);
    overlay->setUseCountDown(true);
    overlay->activityOverlayLabel()->setText("Still working");
    overlay->showActivityOverlayInView(window, "Loading");
    // Just short of the default 20 seconds, so the button must still be hidden.
    UITestDriver::advance(19.9);
    EXPECT_TRUE(overlay->closeButton()->isHidden());
    // Hiding and showing again restarts the full interval.
    overlay->setHidden(true);
    overlay->setHidden(false);
    // By now 39.8 seconds have passed in all but only 19.9 since the overlay was shown again, so a
    // countdown that had kept running would already have revealed the button. The next 0.2 takes
    // it to 20.1.
    UITestDriver::advance(19.9);
    EXPECT_TRUE(overlay->closeButton()->isHidden());
    EXPECT_TRUE(overlay->activityOverlayLabel()->isHidden());
    UITestDriver::advance(0.2);
    EXPECT_FALSE(overlay->closeButton()->isHidden());
    EXPECT_FALSE(overlay->activityOverlayLabel()->isHidden());
    EXPECT_EQ(overlay->activityOverlayLabel()->text(), "Still working") << "the owner's text stays";

    overlay->layoutIfNeeded();
    EXPECT_EQ(overlay->closeButton()->frame(), Rect(10, 10, 40, 40));
    const Rect spinner = overlay->activityIndicatorView()->frame();
    // The caption starts two spinner heights below the top of the spinner, which is one full
    // height below its bottom edge.
    EXPECT_EQ(overlay->activityOverlayLabel()->frame(), Rect(10, spinner.minY() + 2 * spinner.height(), 300, 40));
    overlay->setStyle(2);
    keepSnapshot(*overlay, "countdown-overlay-closable");

    auto closer = std::make_shared<Closer>();
    overlay->setActivityDelegate(closer);
    // The tap ends everything at once: the overlay leaves its superview, hides, drops its timer
    // and hides the button again, and the delegate is told exactly once.
    ASSERT_TRUE(UITestDriver::tap(overlay->closeButton()));
    EXPECT_EQ(closer->closes, 1);
    EXPECT_FALSE(closer->hadSuperviewWhenTold) << "told only after leaving its superview";
    EXPECT_TRUE(closer->hiddenWhenTold);
    EXPECT_EQ(overlay->countdownTimer(), nullptr);
    EXPECT_TRUE(overlay->closeButton()->isHidden());
}

TEST_F(VLActivityIOverlayViewTest, WithoutTheCountdownTheCloseButtonNeverShows) {
    auto overlay = VLCountdownActivityOverlayView::create();
    overlay->showActivityOverlayInView(window, "Loading");
    // Six times the default interval, so a countdown that had started by mistake would have shown
    // the button.
    UITestDriver::advance(120);
    EXPECT_TRUE(overlay->closeButton()->isHidden());
    EXPECT_EQ(overlay->countdownTimer(), nullptr);
}

TEST_F(VLActivityIOverlayViewTest, OverTheMoviePlayerTheCaptionExplainsAndLeavingStopsTheCountdown) {
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    auto overlay = VLCountdownActivityOverlayView::create(Rect(0, 0, 768, 1024));
    overlay->setUseCountDown(true);
    overlay->setIsDisplayedForMoviePlayer(true);
    // Replaces the default of 20 before the overlay is shown, so the 60.1 seconds below just pass
    // the new interval.
    overlay->setCountdownInterval(60);
    // Showing by title alone does nothing without a superview, so the overlay is attached first.
    window->addSubview(overlay);
    overlay->showActivityOverlayWithTitle("Buffering");
    UITestDriver::advance(60.1);
    EXPECT_EQ(overlay->activityOverlayLabel()->text(),
              "The app cannot stream the file. Download the file to your mobile device and try another media "
              "player.");
    overlay->layoutIfNeeded();
    EXPECT_EQ(overlay->activityOverlayLabel()->frame().minX(), 100) << "the tablet's margin";
    // The width of 768 less a margin of 100 on either side.
    EXPECT_EQ(overlay->activityOverlayLabel()->frame().width(), 568);

    overlay->setHidden(false);  // restarts: button and caption go until the interval passes again
    EXPECT_TRUE(overlay->closeButton()->isHidden());
    // Removed while the restarted countdown is still running. The 120 seconds that follow are
    // twice its interval, so a timer that survived would have brought the button back.
    overlay->removeFromSuperview();
    UITestDriver::advance(120);
    EXPECT_TRUE(overlay->closeButton()->isHidden());
    EXPECT_EQ(overlay->countdownTimer(), nullptr);
}

}  // namespace
