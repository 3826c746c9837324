// Pinch to open: a copy of the thumbnail under two real fingers, the
// darkening overlay, and the release by the threshold rule, on the manual clock.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/viewer/VLPinchAndZoomImageController.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/Touch.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// Plays two-finger pinches over a thumbnail and checks the copy, the darkening overlay and what a
// release leads to. The recording host hands out the thumbnail when the start point lies on it and
// null otherwise, supplies the turn angle and counts finished openings. spread() puts the fingers
// down and moves them, the release starts an animation, and the tests advance the manual clock
// past its end and run pending work before they read the result. A release at scale 2.75 opens; a
// smaller one flies back and counts no finish.
class RecordingPinchHost : public VLPinchAndZoomImageControllerDelegate {
public:
    std::shared_ptr<pf::ImageView> pinchAndZoomControllerDidStart(VLPinchAndZoomImageController&,
                                                                  pf::Point location) override {
        // The point is recorded before the thumbnail is looked up, so a non-empty list proves that
        // the gesture was recognized and the host was asked, even when the answer was null.
        starts.push_back(location);
        // The thumbnail's frame is in the grid's coordinates. The grid is created with the parent
        // view's bounds, so both views share one coordinate system and the point can be compared
        // with the frame directly.
        return thumbnail && thumbnail->frame().containsPoint(location) ? thumbnail : nullptr;
    }
    double pinchAndZoomControllerTargetOrientationAngle(VLPinchAndZoomImageController&) override { return angle; }
    void pinchAndZoomControllerDidFinish(VLPinchAndZoomImageController&) override { ++finished; }
    std::shared_ptr<pf::ImageView> thumbnail;
    std::vector<pf::Point> starts;
    double angle = 0;
    int finished = 0;
};

class VLPinchAndZoomImageControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
        // The size is set before showRoot() so that the parent's view, the grid and the target
        // frame all come out 1024 by 768, which is the frame the opening test expects at the end.
        pf::Screen::mainScreen()->setPortraitSize(pf::Size{1024, 768});
        parent = std::make_shared<pf::ViewController>();
        window = pf::UITestDriver::showRoot(parent);
        grid = pf::View::create(parent->view()->bounds());
        parent->view()->addSubview(grid);
        host = std::make_shared<RecordingPinchHost>();
        host->thumbnail = std::make_shared<pf::ImageView>(pf::Image::create({200, 150}));
        host->thumbnail->setFrame({100, 100, 200, 150});
        grid->addSubview(host->thumbnail);
        controller = VLPinchAndZoomImageController::create(parent, grid);
        controller->setTargetFrame(parent->view()->bounds());
        // The fingers start 100 apart, so the scale is their distance divided by 100: a distance
        // of 275 reaches this threshold and 270 does not.
        controller->setScaleThreshold(2.75);
        controller->setDelegate(host);
        pf::UITestDriver::runUntilIdle();
    }
    void TearDown() override {
        controller.reset();
        window->setRootViewController(nullptr);
        window.reset();
        // The main screen is shared between tests, so the size set in SetUp has to be undone here
        // or it would carry over into the next one.
        pf::Screen::resetMainScreen();
    }

    /// Two fingers 100 pt apart about the thumbnail's centre, spread to each distance in turn
    /// (the first step past the recognizer's hysteresis begins the gesture).
    pf::TouchSet spread(const std::vector<double>& distances, pf::Point centre = {200, 175}) {
        // Both fingers stay level with the centre and move only along x, at equal distances from
        // it. The pinch therefore changes the scale alone, without a turn or a shift of its
        // midpoint.
        auto touches = window->beginTouches({{centre.x - 50, centre.y}, {centre.x + 50, centre.y}});
        for (double d : distances) {
            pf::UITestDriver::advance(0.02);
            window->moveTouches(touches, {{centre.x - d / 2, centre.y}, {centre.x + d / 2, centre.y}});
        }
        // The fingers are still down on return. The caller has to pass the touches to endTouches()
        // to release the pinch.
        return touches;
    }
    double darkness() const {
        // The helper view may have no background colour at all; that is read as an alpha of 0, no
        // darkening.
        const auto& c = controller->helperView()->backgroundColor();
        return c ? c->alpha() : 0;
    }

    std::shared_ptr<pf::ViewController> parent;
    std::shared_ptr<pf::Window> window;
    std::shared_ptr<pf::View> grid;
    std::shared_ptr<RecordingPinchHost> host;
    std::shared_ptr<VLPinchAndZoomImageController> controller;
};

TEST_F(VLPinchAndZoomImageControllerTest, TheOverlayDarkensWithTheScale) {
    struct Case {
        // The alpha is the distance divided by 512 and stops at 1. For 275 that is 275 / 512 =
        // 0.537109375; 600 would give about 1.17 and is held at 1.
        double distance, alpha;
    } cases[] = {{102.4, 0.2}, {275, 0.537109375}, {512, 1}, {600, 1}};
    for (const auto& c : cases) {
        // The first move begins the gesture; the second is the one step that scales.
        auto touches = spread({102, c.distance});
        EXPECT_TRUE(controller->isTransforming());
        EXPECT_TRUE(host->thumbnail->isHidden());
        EXPECT_EQ(controller->helperView()->superview(), parent->view());
        EXPECT_NEAR(controller->scale(), c.distance / 100, 1e-12);
        EXPECT_NEAR(darkness(), c.alpha, 1e-9) << c.distance;
        // The copy follows the fingers at the thumbnail's size times the scale.
        EXPECT_NEAR(controller->imageView()->frame().width(), 200 * c.distance / 100, 1e-6);
        window->endTouches(touches);
        // The same controller and thumbnail serve the next case, so the flight started by the
        // release must be over first. It lasts about 0.3 s, and half a second covers it.
        pf::UITestDriver::advance(0.5);
        pf::UITestDriver::runUntilIdle();
    }
}

TEST_F(VLPinchAndZoomImageControllerTest, ReleasedBelowTheThresholdFliesBackAtItOpens) {
    auto touches = spread({102, 270});
    window->endTouches(touches);
    EXPECT_TRUE(controller->isAnimating());
    // The two advances close in on the end of the flight: at 0.29 s the thumbnail is still hidden
    // behind the flying copy, at 0.31 s it is back. Showing it earlier would put two pictures on
    // the screen.
    pf::UITestDriver::advance(0.29);
    EXPECT_TRUE(host->thumbnail->isHidden());
    pf::UITestDriver::advance(0.02);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(host->thumbnail->isHidden());
    EXPECT_EQ(controller->helperView()->superview(), nullptr);
    EXPECT_FALSE(controller->isAnimating());
    EXPECT_EQ(host->finished, 0);
    // The copy ends exactly on the thumbnail's own frame, so the change from copy to thumbnail
    // does not make the picture jump.
    EXPECT_EQ(controller->imageView()->frame(), pf::Rect(100, 100, 200, 150));

    // Exactly on the threshold, 275 / 100 = 2.75, counts as opening, so the comparison includes
    // equality.
    touches = spread({102, 275});
    window->endTouches(touches);
    pf::UITestDriver::advance(0.31);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(host->finished, 1);
    EXPECT_FALSE(host->thumbnail->isHidden());
    EXPECT_EQ(controller->helperView()->superview(), nullptr);
}

TEST_F(VLPinchAndZoomImageControllerTest, OpeningEndsOnTheTargetFrameWithTheAngle) {
    host->angle = std::numbers::pi / 2;
    // A picture larger than the target is fitted into it.
    host->thumbnail->setImage(pf::Image::create({3000, 2000}));
    auto touches = spread({102, 300});
    window->endTouches(touches);
    pf::UITestDriver::advance(0.1);
    const auto t = controller->imageContainer()->transform();
    // In an affine transform that only turns and scales evenly, atan2(b, a) gives the angle
    // whatever the scale. It is read 0.1 s into the flight and is already the full quarter turn,
    // so the view's properties hold the end values while the animation still runs.
    EXPECT_NEAR(std::atan2(t.b, t.a), std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(controller->imageView()->contentMode(), pf::ContentMode::ScaleAspectFit);
    // Turned a quarter, the copy covers the target frame.
    const pf::Rect frame = controller->imageView()->frame();
    EXPECT_NEAR(frame.origin.x, 0, 1e-6);
    EXPECT_NEAR(frame.origin.y, 0, 1e-6);
    EXPECT_NEAR(frame.width(), 1024, 1e-6);
    EXPECT_NEAR(frame.height(), 768, 1e-6);
    pf::UITestDriver::advance(0.3);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(host->finished, 1);
}

TEST_F(VLPinchAndZoomImageControllerTest, LiftingOneFingerReleasesByTheThresholdRule) {
    struct Case {
        double distance;
        int opened;
    } cases[] = {{200, 0}, {290, 1}};
    for (const auto& c : cases) {
        auto touches = spread({102, c.distance});
        // Only the first touch of the set is lifted here; the second stays down until the
        // animation has been seen to start.
        pf::TouchSet one(touches.begin(), std::next(touches.begin()));
        window->endTouches(one);
        pf::UITestDriver::runUntilIdle();
        // One finger up already counts as the release. Lifting the other one during the flight
        // must neither stop it nor add a second finish.
        EXPECT_TRUE(controller->isAnimating()) << c.distance;
        pf::TouchSet rest(std::next(touches.begin()), touches.end());
        window->endTouches(rest);
        pf::UITestDriver::advance(0.4);
        pf::UITestDriver::runUntilIdle();
        // The finish count is not reset between the cases, so their order matters: it is still 0
        // after the release at scale 2 and becomes 1 after the one at 2.9.
        EXPECT_EQ(host->finished, c.opened) << c.distance;
        EXPECT_FALSE(host->thumbnail->isHidden());
        EXPECT_FALSE(controller->isAnimating());
    }
}

TEST_F(VLPinchAndZoomImageControllerTest, ATurnAfterALargePinchDoesNotOpen) {
    // This pinch ends at scale 4. If the controller carried that scale into the next gesture, a
    // mere turn would be above 2.75 on release and would open the picture again.
    auto touches = spread({102, 400});
    window->endTouches(touches);
    pf::UITestDriver::advance(0.4);
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(host->finished, 1);
    // Two fingers turning on the thumbnail without spreading.
    ASSERT_TRUE(pf::UITestDriver::rotate(host->thumbnail, 0.6, 6));
    // Two outcomes are accepted: the turn was taken up and its release is now flying back, or no
    // transform is active. What is ruled out is a transform left standing with no animation to end
    // it.
    EXPECT_TRUE(controller->isAnimating() || !controller->isTransforming());
    pf::UITestDriver::advance(0.4);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(host->finished, 1);
    EXPECT_FALSE(host->thumbnail->isHidden());
}

TEST_F(VLPinchAndZoomImageControllerTest, AnInterruptedOpeningLeavesTheGridUsable) {
    auto touches = spread({102, 300});
    window->endTouches(touches);
    pf::UITestDriver::advance(0.1);
    // The opening is cut off 0.1 s in. The cleanup has to happen all the same, with the overlay
    // removed, the thumbnail shown and the animating state cleared, but the host must not hear of
    // a finished opening.
    pf::UITestDriver::interruptAnimations(controller->helperView());
    pf::UITestDriver::advance(0.01);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(host->finished, 0);
    EXPECT_FALSE(controller->isAnimating());
    EXPECT_FALSE(host->thumbnail->isHidden());
    EXPECT_EQ(controller->helperView()->superview(), nullptr);
    // The next pinch works as the first did.
    touches = spread({102, 300});
    window->endTouches(touches);
    pf::UITestDriver::advance(0.4);
    pf::UITestDriver::runUntilIdle();
    // The count is 1 and not 2, because only the second opening reached its end.
    EXPECT_EQ(host->finished, 1);
}

TEST_F(VLPinchAndZoomImageControllerTest, FingersOffAnyThumbnailShowNothing) {
    // The thumbnail covers x from 100 to 300 and y from 100 to 250, so a pinch about (700, 500)
    // lies well outside it and the host answers null.
    auto touches = spread({102, 300}, {700, 500});
    EXPECT_FALSE(host->starts.empty());
    EXPECT_FALSE(controller->isTransforming());
    EXPECT_EQ(controller->helperView()->superview(), nullptr);
    window->endTouches(touches);
    pf::UITestDriver::advance(0.4);
    EXPECT_EQ(host->finished, 0);
    EXPECT_FALSE(host->thumbnail->isHidden());
}

TEST_F(VLPinchAndZoomImageControllerTest, APinchFromThePagesMouseOpensAndAShortOneFliesBack) {
    struct Case {
        const char* name;
        std::function<void(pf::ScreenInput&)> pinch;
        int finished;
    };
    const pf::Point centre{200, 175};
    const std::vector<Case> cases = {
        {"Ctrl+wheel away from the person: the fingers part past the threshold and lift when the wheel rests",
         [&](pf::ScreenInput& in) {
             for (int i = 0; i < 5; ++i) {
                 in.zoomWheel(centre, -50);
                 pf::UITestDriver::advance(0.05);
             }
             // No call ends this pinch. The fingers lift by themselves once the wheel has rested
             // for kWheelPinchRest, so the clock has to pass that time before the release is
             // judged.
             pf::UITestDriver::advance(pf::ScreenInput::kWheelPinchRest);
         },
         1},
        {"Ctrl+drag up to three times the distance",
         [&](pf::ScreenInput& in) {
             in.pinchBegin(centre);
             for (int i = 1; i <= 10; ++i) {
                 pf::UITestDriver::advance(1.0 / 60);
                 // The factor counts from the start of the pinch and not from the step before: the
                 // tenth step gives 1 + 0.2 * 10 = 3, above the threshold of 2.75.
                 in.pinchChange(1 + 0.2 * i, 0);
             }
             in.pinchEnd();
         },
         1},
        {"Ctrl+drag to twice the distance only: below the threshold",
         [&](pf::ScreenInput& in) {
             in.pinchBegin(centre);
             for (int i = 1; i <= 10; ++i) {
                 pf::UITestDriver::advance(1.0 / 60);
                 // The tenth step gives 1 + 0.1 * 10 = 2, so the release flies back.
                 in.pinchChange(1 + 0.1 * i, 0);
             }
             in.pinchEnd();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is shared by the cases, so the count starts again at 0 and each case can state
        // its own result.
        host->finished = 0;
        pf::ScreenInput input;
        c.pinch(input);
        EXPECT_FALSE(host->starts.empty());
        pf::UITestDriver::advance(0.31);
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(host->finished, c.finished);
        EXPECT_FALSE(controller->isTransforming());
    }
}

}  // namespace
