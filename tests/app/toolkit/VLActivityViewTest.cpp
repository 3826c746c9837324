/*
 * Exercises a spinner view with a delayed close button and a window that covers the screen and
 * takes its touches. Showing the view or starting its countdown directly leads to the button after
 * 20 seconds of test time; hiding or removing the view stops the count. A tap on the button
 * removes the view and tells its delegate. The spinner's look depends on the system version, so
 * that test changes the current device and puts it back at the end.
 */
#include "app/toolkit/VLActivityView.h"
#include "app/toolkit/VLActivityWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

namespace {

using pf::Rect;
using pf::UITestDriver;

// Counts the requests to hide, so a test can tell one call from none or several.
class Owner : public VLActivityViewDelegate {
public:
    void hideActivityOverlay() override { ++hides; }
    int hides = 0;
};

// Gives each test a fresh key window, with the driver reset on both sides so that running
// countdowns don't pass from one test to the next.
class VLActivityViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        UITestDriver::reset();
        window = pf::Window::create(Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
    }
    void TearDown() override { UITestDriver::reset(); }
    std::shared_ptr<pf::Window> window;
};

// Black over a list, white over thumbnails: by colour, or by style on a system before 5.
TEST_F(VLActivityViewTest, SpinnerLooksForListsAndThumbnails) {
    // A null colour means the spinner's colour must stay as it was. From 5.0 on, the colour
    // changes and the style stays as created; at 4.3 it is the other way round. The 10.3 rows also
    // catch versions compared as text, where "10.3" would sort before "5.0" and be taken for an
    // old system.
    const struct {
        const char* system;
        bool list;
        pf::ColorPtr colour;
        pf::ActivityIndicatorViewStyle style;
    } cases[] = {
        {"10.3", true, pf::Color::blackColor(), pf::ActivityIndicatorViewStyle::White},
        {"10.3", false, pf::Color::whiteColor(), pf::ActivityIndicatorViewStyle::White},
        {"5.0", true, pf::Color::blackColor(), pf::ActivityIndicatorViewStyle::White},
        {"4.3", true, nullptr, pf::ActivityIndicatorViewStyle::Gray},
        {"4.3", false, nullptr, pf::ActivityIndicatorViewStyle::WhiteLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + (c.list ? " list" : " thumbnails"));
        // Set before the view is made, so that both its creation and the later change see this
        // version.
        pf::Device::currentDevice()->setSystemVersion(c.system);
        auto view = VLActivityView::create(Rect(0, 0, 100, 100), pf::Color::clearColor(),
                                           pf::ActivityIndicatorViewStyle::White);
        // The reference for the rows without a colour, so it has to be read before the spinner is
        // changed.
        const pf::ColorPtr before = view->activityIndicatorView()->color();
        if (c.list) {
            view->changeSpinnerForListView();
        } else {
            view->changeSpinnerForThumbnailView();
        }
        const auto& spinner = view->activityIndicatorView();
        EXPECT_EQ(spinner->activityIndicatorViewStyle(), c.style);
        if (c.colour) {
            ASSERT_TRUE(spinner->color());
            EXPECT_TRUE(spinner->color()->isEqual(*c.colour));
        } else {
            EXPECT_EQ(spinner->color(), before) << "the colour is left alone";
        }
    }
    pf::Device::resetCurrentDevice();
}

TEST_F(VLActivityViewTest, TheCloseButtonShowsTwentySecondsAfterTheCountdownStarts) {
    auto view = VLActivityView::activityView();
    auto owner = std::make_shared<Owner>();
    view->setDelegate(owner);
    window->addSubview(view);
    view->startCountdownTimer();
    // Stops 0.1 short of the 20 seconds; the next step goes 0.1 past them, so the moment is pinned
    // from both sides.
    UITestDriver::advance(19.9);
    EXPECT_TRUE(view->closeSpinnerViewButton()->isHidden());
    UITestDriver::advance(0.2);
    EXPECT_FALSE(view->closeSpinnerViewButton()->isHidden());
    view->layoutIfNeeded();
    EXPECT_EQ(view->closeSpinnerViewButton()->frame(), Rect(0, 20, 40, 40));

    EXPECT_TRUE(UITestDriver::tap(view->closeSpinnerViewButton()));
    // The view takes itself out of the window, without relying on the delegate to do it.
    EXPECT_EQ(view->superview(), nullptr) << "removed first";
    EXPECT_EQ(owner->hides, 1);
}

TEST_F(VLActivityViewTest, HidingOrRemovingStopsTheCountdown) {
    auto view = VLActivityView::activityView();
    window->addSubview(view);
    // Showing the view starts the countdown without a direct call to start it.
    view->setHidden(false);
    UITestDriver::advance(10);
    view->setHidden(true);
    view->setHidden(false);  // restarts the full 20 s
    // 25 seconds after the first showing but only 15 after the second, so the button may appear
    // only if the first count was wrongly kept.
    UITestDriver::advance(15);
    EXPECT_TRUE(view->closeSpinnerViewButton()->isHidden());
    view->removeFromSuperview();
    // Together with the 15 seconds before removal this makes 45, well past the interval, so the
    // button stays hidden only because removal stopped the count.
    UITestDriver::advance(30);
    EXPECT_TRUE(view->closeSpinnerViewButton()->isHidden());
}

TEST_F(VLActivityViewTest, AColouredSpinnerHasNoCloseButton) {
    auto view =
        VLActivityView::create(Rect(0, 0, 100, 100), pf::Color::whiteColor(), pf::ActivityIndicatorViewStyle::Gray);
    window->addSubview(view);
    // A view made this way has no button to reveal, so the countdown must pass its 20 seconds
    // without needing one, and the spinner keeps turning.
    view->startCountdownTimer();
    UITestDriver::advance(25);
    EXPECT_EQ(view->closeSpinnerViewButton(), nullptr);
    EXPECT_TRUE(view->activityIndicatorView()->isAnimating());
    EXPECT_DOUBLE_EQ(view->alpha(), 0.6);
}

// Places a working button under the blocking window and taps the same spot with the window up and
// then with it hidden.
TEST_F(VLActivityViewTest, TheActivityWindowCoversTheScreenAndBlocksTouches) {
    int taps = 0;
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    button->setTitle("Edit");
    button->setFrame(Rect(20, 100, 100, 44));
    button->addTarget([&taps] { ++taps; }, pf::kControlEventTouchUpInside);
    window->addSubview(button);

    auto blocker = VLActivityWindow::activityWindow();
    EXPECT_EQ(blocker->frame(), pf::Screen::mainScreen()->bounds());
    EXPECT_DOUBLE_EQ(blocker->alpha(), 0.6);
    EXPECT_TRUE(blocker->activityIndicatorView()->isAnimating());
    EXPECT_EQ(blocker->activityIndicatorView()->center(), blocker->bounds().center());
    blocker->makeKeyAndVisible();
    // A finger on the button lands in the topmost window, which takes it.
    const pf::Point onButton = button->convertPointToView(button->bounds().center(), nullptr);
    // The last window in the list is the topmost one. The test stops here if that isn't the
    // blocker, since the touch checks below depend on it.
    ASSERT_EQ(pf::Application::sharedApplication()->windows().back(), blocker);
    EXPECT_EQ(blocker->hitTest(onButton, nullptr), blocker);
    EXPECT_TRUE(UITestDriver::tapAt(onButton, blocker));
    // The tap was delivered, yet the button heard nothing, because the blocker took it.
    EXPECT_EQ(taps, 0);

    // With the blocker hidden, the same button counts one tap, which shows that the zero above
    // came from the blocker and not from a button that was never connected.
    blocker->setHidden(true);
    window->makeKeyAndVisible();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_TRUE(UITestDriver::tap(button));
    EXPECT_EQ(taps, 1);
}

TEST_F(VLActivityViewTest, InALandscapeInterfaceTheActivityWindowRunsWide) {
    auto app = pf::Application::sharedApplication();
    // The orientation is set before the window is created, because the window's frame is expected
    // to reflect it.
    app->setStatusBarOrientation(pf::InterfaceOrientation::LandscapeLeft);
    auto blocker = VLActivityWindow::activityWindow();
    EXPECT_GT(blocker->frame().width(), blocker->frame().height());
    const Rect screen = pf::Screen::mainScreen()->bounds();
    // Compares with the longer side of the screen, so the check holds whether the screen reports
    // its bounds upright or turned.
    EXPECT_EQ(blocker->frame().width(), std::max(screen.width(), screen.height()));
}

}  // namespace
