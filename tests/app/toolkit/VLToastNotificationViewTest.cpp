/*
 * Checks a toast loaded from its interface file: its outlets, its layout with and without an
 * image, its timed removal and its handling of touches. Adding the toast to a window starts the
 * dismiss timer, and from then on the simulated clock decides when it leaves its superview. The
 * timer belongs to the toast rather than to a particular superview, so moving the toast does not
 * restart it. Layout is forced before any frame is read, because the constraints take effect only
 * then.
 */
#include "app/toolkit/VLToastNotificationView.h"

#include <gtest/gtest.h>

#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

using pf::UITestDriver;

class VLToastNotificationViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        UITestDriver::reset();
        window = UITestDriver::showRoot(std::make_shared<pf::ViewController>());
    }
    void TearDown() override { UITestDriver::reset(); }

    // Returns a toast with its texts set and sized to the window, but not yet in it. Each test
    // adds it itself, and that moment starts the timer.
    std::shared_ptr<VLToastNotificationView> shownToast() {
        auto toast = VLToastNotificationView::loadFromNib();
        toast->setToastTitle("Chromecast");
        toast->setToastMessage("Item not supported.");
        toast->setFrame(window->bounds());
        return toast;
    }
    /// Space between the bottom of the message and the bottom of the card.
    static double spaceUnderMessage(const VLToastNotificationView& toast) {
        // Valid only after a layout pass, since both the card's height and the label's frame come
        // from the constraints.
        return toast.cardView()->bounds().height() - toast.toastMessageLabel()->frame().maxY();
    }

    std::shared_ptr<pf::Window> window;
};

TEST_F(VLToastNotificationViewTest, ItComesFromItsInterfaceFile) {
    auto toast = VLToastNotificationView::loadFromNib();
    ASSERT_TRUE(toast);
    EXPECT_DOUBLE_EQ(toast->dissmissInterval(), 3.5);
    EXPECT_FALSE(toast->dismissTimer()) << "no timer before it is shown";
    // The outlets are asserted, not merely expected, because the lines below dereference them.
    ASSERT_TRUE(toast->toastTitleLabel());
    ASSERT_TRUE(toast->toastMessageLabel());
    ASSERT_TRUE(toast->toastImageView());
    ASSERT_TRUE(toast->bottomOffsetConstraint());
    ASSERT_TRUE(toast->messageHeightConstraint());
    ASSERT_TRUE(toast->messageBottomConstraint());
    toast->setToastTitle("Cast");
    toast->setToastMessage("You have been disconnected.");
    EXPECT_EQ(toast->toastTitleLabel()->text(), "Cast");
    EXPECT_EQ(toast->toastMessageLabel()->text(), "You have been disconnected.");
    toast->setBottomOffset(44);
    // The offset is passed straight on to the constraint's constant, with no layout pass needed to
    // see it.
    EXPECT_DOUBLE_EQ(toast->bottomOffsetConstraint()->constant(), 44);
}

TEST_F(VLToastNotificationViewTest, TheMessageKeepsItsSpaceToTheBottomOfTheCard) {
    auto toast = shownToast();
    window->addSubview(toast);
    toast->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(spaceUnderMessage(*toast), 15);
    // The card floats above the toast's bottom edge by exactly the bottom offset.
    EXPECT_DOUBLE_EQ(toast->cardView()->frame().maxY(), toast->bounds().height() - toast->bottomOffset());

    // The image view is 40 points high even without a picture, so the growth below comes from the
    // message's constraint and not from the image view's size.
    ASSERT_DOUBLE_EQ(toast->toastImageView()->bounds().height(), 40);
    toast->setToastImage(pf::Image::create(pf::Size{40, 40}));
    toast->layoutIfNeeded();
    // The space grows from 15 to 69, that is by 54: the 40 of the image view and 14 more.
    EXPECT_DOUBLE_EQ(spaceUnderMessage(*toast), 69);
    EXPECT_FALSE(toast->toastImageView()->isHidden());

    toast->setToastImage(nullptr);
    toast->layoutIfNeeded();
    // Taking the image away must restore the first spacing, or a toast used again would keep an
    // empty gap.
    EXPECT_DOUBLE_EQ(spaceUnderMessage(*toast), 15);
}

TEST_F(VLToastNotificationViewTest, ItRemovesItselfOnceAfterItsInterval) {
    auto toast = shownToast();
    window->addSubview(toast);
    auto timer = toast->dismissTimer();
    ASSERT_TRUE(timer);
    toast->setDissmissInterval(10);  // too late: the timer runs already
    UITestDriver::advance(1);
    // Moved to another view: the same timer goes on.
    auto other = pf::View::create(window->bounds());
    window->addSubview(other);
    other->addSubview(toast);
    // The same timer object shows that a new superview neither replaces nor restarts it. A restart
    // would give the toast another full interval.
    EXPECT_EQ(toast->dismissTimer(), timer);
    UITestDriver::advance(2.4);
    // 1 + 2.4 = 3.4 s since it was first added, just short of 3.5. The next step makes 3.6.
    EXPECT_EQ(toast->superview(), other);
    UITestDriver::advance(0.2);
    EXPECT_EQ(toast->superview(), nullptr) << "gone 3.5 s after it was first shown";

    window->addSubview(toast);
    UITestDriver::advance(10);
    EXPECT_EQ(toast->superview(), window) << "the timer fires once for the life of the toast";
}

TEST_F(VLToastNotificationViewTest, AToastRemovedEarlyStaysRemoved) {
    auto toast = shownToast();
    window->addSubview(toast);
    UITestDriver::advance(1);
    toast->removeFromSuperview();
    EXPECT_EQ(toast->superview(), nullptr);
    UITestDriver::advance(5);
    EXPECT_EQ(toast->superview(), nullptr);
    // The timer object is still there after the early removal but is no longer valid. The clock
    // has moved 6 s by now, well past the interval.
    EXPECT_FALSE(toast->dismissTimer()->isValid());
}

TEST_F(VLToastNotificationViewTest, TouchesPassThroughToWhatLiesBeneath) {
    auto button = pf::Button::buttonWithType(pf::ButtonType::System);
    // Placed near the bottom of the window so that the toast's card comes to lie over it.
    button->setFrame(pf::Rect(20, window->bounds().height() - 60, 280, 40));
    int taps = 0;
    button->addTarget([&] { ++taps; }, pf::kControlEventTouchUpInside);
    window->addSubview(button);
    auto toast = shownToast();
    window->addSubview(toast);
    toast->layoutIfNeeded();
    // Makes sure the card really covers part of the button. Without an overlap the tap would
    // succeed whatever the toast did with touches.
    ASSERT_TRUE(toast->cardView()->frame().intersects(toast->convertRectFromView(button->frame(), window.get())));
    EXPECT_TRUE(UITestDriver::tap(button));
    EXPECT_EQ(taps, 1);
    // The toast denies containing even its own centre, so hit testing goes on to the views beneath
    // it.
    EXPECT_FALSE(toast->pointInside(toast->bounds().center(), nullptr));
}

}  // namespace
