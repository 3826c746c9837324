#include "app/toolkit/VLActivityView.h"

#include <gtest/gtest.h>

#include "platform/ui/Color.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

namespace {

using pf::Rect;
using pf::UITestDriver;

class Owner : public VLActivityViewDelegate {
public:
    void hideActivityOverlay() override { ++hides; }
    int hides = 0;
};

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

TEST_F(VLActivityViewTest, TheCloseButtonShowsTwentySecondsAfterTheCountdownStarts) {
    auto view = VLActivityView::activityView();
    auto owner = std::make_shared<Owner>();
    view->setDelegate(owner);
    window->addSubview(view);
    view->startCountdownTimer();
    UITestDriver::advance(19.9);
    EXPECT_TRUE(view->closeSpinnerViewButton()->isHidden());
    UITestDriver::advance(0.2);
    EXPECT_FALSE(view->closeSpinnerViewButton()->isHidden());
    view->layoutIfNeeded();
    EXPECT_EQ(view->closeSpinnerViewButton()->frame(), Rect(0, 20, 40, 40));

    EXPECT_TRUE(UITestDriver::tap(view->closeSpinnerViewButton()));
    EXPECT_EQ(view->superview(), nullptr) << "removed first";
    EXPECT_EQ(owner->hides, 1);
}

TEST_F(VLActivityViewTest, HidingOrRemovingStopsTheCountdown) {
    auto view = VLActivityView::activityView();
    window->addSubview(view);
    view->setHidden(false);
    UITestDriver::advance(10);
    view->setHidden(true);
    view->setHidden(false);  // restarts the full 20 s
    UITestDriver::advance(15);
    EXPECT_TRUE(view->closeSpinnerViewButton()->isHidden());
    view->removeFromSuperview();
    UITestDriver::advance(30);
    EXPECT_TRUE(view->closeSpinnerViewButton()->isHidden());
}

TEST_F(VLActivityViewTest, AColouredSpinnerHasNoCloseButton) {
    auto view =
        VLActivityView::create(Rect(0, 0, 100, 100), pf::Color::whiteColor(), pf::ActivityIndicatorViewStyle::Gray);
    window->addSubview(view);
    view->startCountdownTimer();
    UITestDriver::advance(25);
    EXPECT_EQ(view->closeSpinnerViewButton(), nullptr);
    EXPECT_TRUE(view->activityIndicatorView()->isAnimating());
    EXPECT_DOUBLE_EQ(view->alpha(), 0.6);
}

}  // namespace
