/*
 * Drives custom alerts through a simulated screen: they are shown in an overlay window, time is
 * advanced by hand, buttons and the check box are tapped, and the frames, key window and delegate
 * calls are checked. A listener writes its callbacks into one log, so their order across methods
 * is tested along with their arguments. Animated steps finish when the driver's clock advances,
 * while a dismissal without animation completes within the call. Alerts, windows, the alert queue,
 * the device and the application are shared or hold each other, so the fixture clears them up
 * around each test.
 */
#include "app/toolkit/VLCustomViewAlertView.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/foundation/VLAlertManager.h"
#include "app/toolkit/VLCheckBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/UITestDriver.h"
#include "tests/app/toolkit/ToolkitSnapshots.h"

namespace {

using pf::Rect;
using pf::UITestDriver;

// Delegate that turns callbacks into strings in a single list. An unexpected, repeated or
// misplaced callback therefore makes the comparison with the expected list fail.
class Listener : public VLAlertViewDelegate {
public:
    void clickedButtonAtIndex(VLCustomViewAlertView&, long i) override {
        log.push_back("clicked " + std::to_string(i));
    }
    void alertViewCancel(VLCustomViewAlertView&) override { log.push_back("cancel"); }
    void willDismissWithButtonIndex(VLCustomViewAlertView&, long i) override {
        log.push_back("will dismiss " + std::to_string(i));
    }
    void didDismissWithButtonIndex(VLCustomViewAlertView&, long i) override {
        log.push_back("did dismiss " + std::to_string(i));
    }
    std::vector<std::string> log;
};

class VLCustomViewAlertViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        UITestDriver::reset();
        main = pf::Window::create(Rect(0, 0, 320, 568));
        main->makeKeyAndVisible();
    }
    // The queue is emptied first, then alerts still on screen are dismissed, and the driver is
    // reset last. The listener is a fixture member, so it is still alive for callbacks made here.
    void TearDown() override {
        VLAlertManager::sharedManager()->discardAllAlerts();
        // An alert still up and its window hold each other: dismissing it lets both go.
        for (const auto& window : pf::Application::sharedApplication()->windows()) {
            auto overlay = std::dynamic_pointer_cast<VLAlertOverlayWindow>(window);
            if (!overlay || !overlay->rootViewController()) continue;
            // Loops over a copy of the subviews, because a dismissal may change the view's own
            // list during the loop.
            for (const auto& view : std::vector(overlay->rootViewController()->view()->subviews())) {
                // Dismissed without animation, since no time is advanced here to let one finish.
                if (auto alert = std::dynamic_pointer_cast<VLCustomViewAlertView>(view))
                    alert->dismissWithClickedButtonIndex(0, false);
            }
        }
        UITestDriver::reset();
    }
    /// Shown, its pulse over and laid out.
    void showSettled(const std::shared_ptr<VLCustomViewAlertView>& alert) {
        alert->show();
        UITestDriver::advance(1);
        alert->layoutIfNeeded();
    }
    std::vector<std::string> titles(const VLCustomViewAlertView& alert) {
        std::vector<std::string> out;
        for (long i = 0; i < alert.numberOfButtons(); ++i) out.push_back(alert.buttonTitleAtIndex(i));
        return out;
    }
    std::shared_ptr<pf::Window> main;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

// Ten thousand characters without a space: far taller than an alert may be, and with no word
// breaks to wrap at.
const std::string kLongMessage(10000, 'w');

TEST_F(VLCustomViewAlertViewTest, ButtonsAndTheirTitles) {
    auto alert =
        VLCustomViewAlertView::create("Unsupported media", "Pick a player", listener, "Cancel", {"Download", "VLC"});
    EXPECT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "VLC");
    EXPECT_EQ(alert->buttonTitleAtIndex(-1), "");
    EXPECT_EQ(alert->buttonTitleAtIndex(3), "");
    // Three buttons make 0 to 2 the valid range, so 9 and -1 fall outside it on either side and
    // leave the index at 0.
    alert->setCancelButtonIndex(9);
    alert->setCancelButtonIndex(-1);
    EXPECT_EQ(alert->cancelButtonIndex(), 0) << "out of range: ignored";
    EXPECT_TRUE(alert->isUsedForUnsupportedFiles()) << "built with titles: the check-box row";
    // The return value is the new button's index, 3 after the existing 0 to 2. The tag is separate
    // and stays 4.
    EXPECT_EQ(alert->addButtonWithTitle("Infuse 3", 4), 3);
    EXPECT_EQ(alert->buttons()[3]->tag(), 4);

    auto plain = VLCustomViewAlertView::create();
    // Without buttons there is no index to give, so both answers are -1.
    EXPECT_EQ(plain->cancelButtonIndex(), -1);
    EXPECT_EQ(plain->firstOtherButtonIndex(), -1);
    EXPECT_FALSE(plain->isUsedForUnsupportedFiles());
}

TEST_F(VLCustomViewAlertViewTest, ATitleThatIsNotTextGivesNoAlert) {
    // The number stands between two valid titles, which shows that one bad value fails the whole
    // creation and is not just skipped.
    EXPECT_EQ(VLCustomViewAlertView::createWithTitleValues("T", "M", listener, "Cancel",
                                                           {pf::Value("A"), pf::Value(42L), pf::Value("B")}),
              nullptr);
    // An empty cancel title adds no cancel button, so "A" becomes button 0.
    auto fine = VLCustomViewAlertView::createWithTitleValues("T", "M", listener, "", {pf::Value("A")});
    ASSERT_NE(fine, nullptr);
    EXPECT_EQ(fine->cancelButtonIndex(), -1);
    EXPECT_EQ(fine->firstOtherButtonIndex(), 0);
}

// Side by side needs exactly two buttons and layout 0. Two buttons with layout 1, three buttons,
// or a lone Cancel use the stacked layout.
TEST_F(VLCustomViewAlertViewTest, TwoButtonsSitSideBySideOtherwiseTheyStack) {
    struct Case {
        std::vector<std::string> others;
        long layout;
        bool sideBySide;
    };
    const Case cases[] = {{{"OK"}, 0, true}, {{"OK"}, 1, false}, {{"OK", "More"}, 0, false}, {{}, 0, false}};
    for (const Case& c : cases) {
        auto alert = VLCustomViewAlertView::create("Title", "Message", listener, "Cancel", c.others);
        // Turns off the check-box row that creation with titles switches on, leaving the plain
        // alert layout to measure.
        alert->setIsUsedForUnsupportedFiles(false);
        alert->setButtonLayout(c.layout);
        showSettled(alert);
        const auto& buttons = alert->buttons();
        const double b = buttons[0]->frame().height();
        ASSERT_GT(b, 0);
        const double top = buttons[0]->frame().minY();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const Rect f = buttons[i]->frame();
            EXPECT_EQ(f.height(), b) << "every button the first one's height";
            if (c.sideBySide) {
                // The 284 wide alert less 10 on each side leaves 264. Two buttons with a gap of 10
                // get (264 - 10) / 2 = 127 each, so the second starts 137 further on, at 147, and
                // ends at 274.
                EXPECT_EQ(f, Rect(10 + static_cast<double>(i) * 137, top, 127, b)) << i;
            } else {
                EXPECT_EQ(f, Rect(10, top + static_cast<double>(i) * (b + 5), 264, b)) << i;
            }
        }
        // Stacked buttons have a gap of 5 between them but none after the last: three take 3 * (b
        // + 5) - 5 = 3b + 10.
        const double area = c.sideBySide ? b : static_cast<double>(buttons.size()) * (b + 5) - 5;
        EXPECT_DOUBLE_EQ(alert->sizeThatFits({}).height, top + area + 15) << "the alert ends 15 below its buttons";
        // A frame equal to its own integral rectangle lies on whole points, so edges and text are
        // not blurred.
        EXPECT_EQ(alert->frame(), alert->frame().integral());
        EXPECT_EQ(alert->backgroundImageView()->frame().width(), 284);
        EXPECT_EQ(alert->subviews().front(), alert->backgroundImageView()) << "the background at the back";
        if (c.sideBySide) toolkit_test::keepSnapshot(*alert->overlayWindow(), "custom-alert-side-by-side");
        // Takes this alert down before the next case, so every case is shown over the main window
        // alone.
        alert->dismissWithClickedButtonIndex(0, false);
    }
}

TEST_F(VLCustomViewAlertViewTest, ALongMessageScrollsAndTheAlertIsExactlyMaxHeight) {
    // The short message is the contrast case: it stays in the label, and the alert is as tall as
    // its content needs, below the limit of 358.
    auto brief = VLCustomViewAlertView::create("Title", "Short", listener, "Cancel");
    brief->setIsUsedForUnsupportedFiles(false);
    showSettled(brief);
    EXPECT_FALSE(brief->usesMessageTextView());
    EXPECT_EQ(brief->messageLabel()->superview().get(), brief.get());
    EXPECT_LT(brief->frame().height(), 358);
    brief->dismissWithClickedButtonIndex(0, false);

    auto alert = VLCustomViewAlertView::create("Title", kLongMessage, listener, "Cancel", {"OK"});
    showSettled(alert);
    EXPECT_TRUE(alert->usesMessageTextView());
    EXPECT_EQ(alert->frame().height(), 358);
    EXPECT_EQ(alert->frame().width(), 284);
    // The label and the scrolling view swap places: the one not in use has no superview, so the
    // message is not shown twice.
    EXPECT_EQ(alert->messageLabel()->superview(), nullptr);
    ASSERT_EQ(alert->messageTextView()->superview().get(), alert.get());
    EXPECT_EQ(alert->messageTextView()->text(), kLongMessage);
    EXPECT_EQ(alert->messageTextViewMaskView()->frame(), alert->messageTextView()->frame());
    EXPECT_GT(alert->messageTextView()->contentSize().height, alert->messageTextView()->frame().height())
        << "the rest of the message scrolls";
    const Rect lastButton = alert->buttons().back()->frame();
    EXPECT_LE(lastButton.maxY(), 358) << "the buttons stay inside";
    EXPECT_EQ(alert->frame(), alert->frame().integral()) << "on whole points";
    // The middle of the 320 wide screen. With a width of 284 the alert starts at x 18.
    EXPECT_EQ(alert->center().x, 160);
    toolkit_test::keepSnapshot(*alert->overlayWindow(), "custom-alert-long-message");
}

TEST_F(VLCustomViewAlertViewTest, WidthAndMaxHeightDefaultsAndFloors) {
    auto alert = VLCustomViewAlertView::create();
    EXPECT_EQ(alert->width(), 284);
    EXPECT_EQ(alert->maxHeight(), 358);
    alert->setWidth(200);
    alert->setMaxHeight(-5);
    EXPECT_EQ(alert->width(), 200);
    EXPECT_EQ(alert->maxHeight(), 358);
    // Zero brings the default back, here replacing the 200 set above.
    alert->setWidth(0);
    EXPECT_EQ(alert->width(), 284);
    // These need different tests to catch them: comparisons with NaN are false, and infinity is
    // greater than zero, so a check for positive values would let infinity through.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0}) {
        alert->setWidth(bad);
        alert->setMaxHeight(bad);
        EXPECT_EQ(alert->width(), 284) << bad;
        EXPECT_EQ(alert->maxHeight(), 358) << bad;
    }

    // The background's size is a floor for both limits: asking for 100 gives 250 across and 300
    // down.
    alert->backgroundImageView()->setFrame(Rect(0, 0, 250, 300));
    alert->setWidth(100);
    alert->setMaxHeight(100);
    EXPECT_EQ(alert->width(), 250) << "never below the background";
    EXPECT_EQ(alert->maxHeight(), 300);

    auto framed = VLCustomViewAlertView::create(Rect(0, 0, 400, 500));
    EXPECT_EQ(framed->width(), 400);
    EXPECT_EQ(framed->maxHeight(), 500);
    auto holder = pf::View::create(Rect(0, 0, 300, 200));
    // Inside a superview, the superview sets the limits in place of the alert's own 400 by 500:
    // 300 - 20 = 280 and 200 - 20 = 180.
    holder->addSubview(framed);
    EXPECT_EQ(framed->width(), 280) << "the superview less 20";
    EXPECT_EQ(framed->maxHeight(), 180);
}

TEST_F(VLCustomViewAlertViewTest, TheCheckBoxRebuildsThePlayerList) {
    auto app = pf::Application::sharedApplication();
    // Two of the four supported players count as installed through their URL schemes, so the
    // filtered list can be told from the full one.
    app->registerURLScheme("vlc");
    app->registerURLScheme("infuse");
    auto alert = VLCustomViewAlertView::create("Unsupported media", "Pick", listener, "Cancel", {"Download"});
    showSettled(alert);
    EXPECT_EQ(alert->checkBox()->frame(), Rect(10, alert->checkBox()->frame().minY(), 18, 18));
    EXPECT_EQ(alert->checkBoxLabel()->text(), "Only display installed players");
    toolkit_test::keepSnapshot(*alert->overlayWindow(), "custom-alert-player-choice");
    // Both values are read before the tap, which replaces the list of buttons they are measured
    // from.
    const double uncheckedHeight = alert->sizeThatFits({}).height;
    const double b = alert->buttons()[0]->frame().height();

    ASSERT_TRUE(UITestDriver::tap(alert->checkBox()));
    EXPECT_TRUE(alert->checkBox()->checked());
    EXPECT_EQ(alert->checkBoxLabel()->text(), "Display all supported players");
    // The first two buttons are kept and the installed players follow in their fixed order.
    EXPECT_EQ(titles(*alert), (std::vector<std::string>{"Cancel", "Download", "VLC", "Infuse 3"}));
    EXPECT_EQ(alert->buttons()[2]->tag(), 3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    // The button area grows from b to 4b + 15 and the row's 23 are taken off, a net change of 3b -
    // 8.
    EXPECT_EQ(alert->sizeThatFits({}).height, uncheckedHeight - b + (4 * b + 3 * 5) - 23)
        << "two buttons side by side became four stacked, and no row allowance while checked";
    alert->layoutIfNeeded();
    EXPECT_EQ(alert->buttons().back()->superview().get(), alert.get()) << "only a layout pass, laid out again";

    ASSERT_TRUE(UITestDriver::tap(alert->checkBox()));
    EXPECT_FALSE(alert->checkBox()->checked());
    // Unchecking does not bring back the two buttons the alert was created with. It lists all four
    // players, installed or not.
    EXPECT_EQ(titles(*alert),
              (std::vector<std::string>{"Cancel", "Download", "AcePlayer", "GoodPlayer", "VLC", "Infuse 3"}));
    EXPECT_TRUE(listener->log.empty()) << "the box is not a button of the alert";
}

TEST_F(VLCustomViewAlertViewTest, NoInstalledPlayerLeavesCancelAndDownload) {
    auto alert = VLCustomViewAlertView::create("Unsupported media", "Pick", listener, "Cancel", {"Download"});
    showSettled(alert);
    // A touch dragged off the box changes nothing.
    auto window = alert->overlayWindow();
    // The box's centre is converted to window coordinates, since the touches are sent to the
    // window.
    const pf::Point inside = alert->checkBox()->convertPointToView(alert->checkBox()->bounds().center(), nullptr);
    auto touches = window->beginTouches({inside});
    window->moveTouches(touches, {{inside.x + 200, inside.y + 200}});
    window->endTouches(touches);
    EXPECT_FALSE(alert->checkBox()->checked());
    EXPECT_EQ(titles(*alert), (std::vector<std::string>{"Cancel", "Download"}));

    // This tap does check the box, but no player scheme is registered in this test, so the
    // filtered list adds nothing.
    ASSERT_TRUE(UITestDriver::tap(alert->checkBox()));
    EXPECT_EQ(titles(*alert), (std::vector<std::string>{"Cancel", "Download"}));
}

TEST_F(VLCustomViewAlertViewTest, CancelTapReportsCancelThenDismissesAndGivesTheKeyBack) {
    auto alert = VLCustomViewAlertView::create("Title", "Message", listener, "Cancel", {"OK"});
    showSettled(alert);
    auto window = alert->overlayWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isKeyWindow());
    // The overlay remembers which window was key before it, and that is the one made key again on
    // dismissal.
    EXPECT_EQ(window->oldKeyWindow, main);
    EXPECT_EQ(window->windowLevel(), pf::kWindowLevelAlert);
    EXPECT_DOUBLE_EQ(window->alpha(), 1);
    EXPECT_TRUE(alert->transform().isIdentity()) << "the pulse ends at the identity";

    ASSERT_TRUE(UITestDriver::tapButton("Cancel"));
    // The click is reported first, then the cancel, then the coming dismissal. The final callback
    // is still missing because the animation has not run.
    EXPECT_EQ(listener->log, (std::vector<std::string>{"clicked 0", "cancel", "will dismiss 0"}));
    UITestDriver::advance(0.3);
    EXPECT_EQ(listener->log, (std::vector<std::string>{"clicked 0", "cancel", "will dismiss 0", "did dismiss 0"}));
    EXPECT_TRUE(main->isKeyWindow()) << "key window restored";
    // The overlay is faded out but not released, since the alert still holds it.
    EXPECT_EQ(alert->overlayWindow(), window) << "kept until the alert goes";
    EXPECT_DOUBLE_EQ(window->alpha(), 0);
    EXPECT_FALSE(UITestDriver::isOnScreen(alert));
    EXPECT_FALSE(alert->isVisible());
}

TEST_F(VLCustomViewAlertViewTest, ADismissedAlertLeavesTheQueue) {
    auto manager = VLAlertManager::sharedManager();
    auto alert = VLCustomViewAlertView::create("Title", "Message", listener, "Cancel", {"OK"});
    alert->setTag(1020);
    ASSERT_TRUE(manager->addAlertToQueue(alert, true));
    EXPECT_TRUE(manager->isDisplayingAlertWithTag(1020));
    UITestDriver::advance(1);

    EXPECT_TRUE(UITestDriver::tapButton("OK"));
    // The queue lets go of the alert as soon as the dismissal starts, before the clock is advanced
    // to finish it.
    EXPECT_FALSE(manager->isQueuingAlertWithTag(1020)) << "gone from the queue as it goes";
    UITestDriver::advance(0.3);
    // Button 1 is not the cancel button, so no cancel entry appears between the click and the
    // dismissal.
    EXPECT_EQ(listener->log, (std::vector<std::string>{"clicked 1", "will dismiss 1", "did dismiss 1"}));
    EXPECT_FALSE(manager->discardAlertWithTag(1020)) << "nothing left to take away";

    // One queued without showing stays until it is discarded.
    auto waiting = VLCustomViewAlertView::create("Title", "Message", listener, "Cancel");
    // The same tag can be used again because the first alert has left the queue.
    waiting->setTag(1020);
    ASSERT_TRUE(manager->addAlertToQueue(waiting, false));
    // Gives the waiting alert time to appear by itself, so the checks below show that it does not.
    UITestDriver::advance(1);
    EXPECT_TRUE(manager->isQueuingAlertWithTag(1020));
    EXPECT_FALSE(manager->isDisplayingAlertWithTag(1020));
    EXPECT_TRUE(manager->discardAlertWithTag(1020));
    EXPECT_FALSE(manager->isQueuingAlertWithTag(1020));
}

TEST_F(VLCustomViewAlertViewTest, CancelAndTheCustomDismissReportTheirIndices) {
    auto alert = VLCustomViewAlertView::create("Title", "", listener, "Cancel", {"OK"});
    alert->show();
    // All four callbacks are in the log without any time passing, so this dismissal is not
    // animated.
    alert->cancelBySystem();
    EXPECT_EQ(listener->log, (std::vector<std::string>{"clicked 0", "cancel", "will dismiss 0", "did dismiss 0"}));
    listener->log.clear();
    auto other = VLCustomViewAlertView::create("Title", "", listener, "", {"A", "B"});
    // With no cancel title "A" is 0 and "B" is 1. Making "B" the cancel button shows that the
    // custom dismissal reports 0, not the cancel index, and so logs no cancel.
    other->setCancelButtonIndex(1);
    other->show();
    other->dismissCustomAlertWithAnimation(false);
    EXPECT_EQ(listener->log, (std::vector<std::string>{"clicked 0", "will dismiss 0", "did dismiss 0"}));
    EXPECT_TRUE(main->isKeyWindow());
}

// The overlays form a chain: the second remembers the first, and the first remembers the main
// window. Dismissing them in reverse order walks back along it.
TEST_F(VLCustomViewAlertViewTest, TwoAlertsEachGiveTheKeyBackToTheWindowBeforeThem) {
    auto first = VLCustomViewAlertView::create("One", "", listener, "Cancel");
    auto second = VLCustomViewAlertView::create("Two", "", listener, "Cancel");
    first->show();
    second->show();
    EXPECT_EQ(second->overlayWindow()->oldKeyWindow, first->overlayWindow());
    second->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(first->overlayWindow()->isKeyWindow());
    first->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(main->isKeyWindow());
}

TEST_F(VLCustomViewAlertViewTest, TheTextFieldTakesTheKeyboardAndTheAlertMovesAboveIt) {
    // Tall enough to reach down into the keyboard when centred on the screen.
    auto alert = VLCustomViewAlertView::create(
        "Name",
        "Give the new folder a name. It may not hold a slash, a colon or a question mark, nor start with a dot.",
        listener, "Cancel", {"OK"});
    alert->setIsUsedForUnsupportedFiles(false);
    // Style 1 is the plain text input. It is set before the alert is queued, so the field is part
    // of the first layout and can take the keyboard.
    alert->setStyle(1);
    EXPECT_EQ(alert->alertTextInputStyle(), pf::AlertViewStyle::PlainTextInput);
    EXPECT_EQ(alert->inputTextField()->borderStyle(), pf::TextBorderStyle::RoundedRect);
    ASSERT_TRUE(VLAlertManager::sharedManager()->addAlertToQueue(alert, true));
    UITestDriver::advance(1);
    alert->layoutIfNeeded();
    EXPECT_TRUE(alert->inputTextField()->isFirstResponder());
    ASSERT_TRUE(pf::Application::sharedApplication()->isKeyboardVisible());
    const double keyboardTop = pf::Application::sharedApplication()->keyboardFrame().minY();  // 352
    EXPECT_EQ(alert->inputTextField()->frame().width(), 264);
    EXPECT_EQ(alert->inputTextField()->superview().get(), alert.get());
    // With the keyboard's top at 352 the centre belongs at 176. The tolerance of half a point is
    // needed because the frame is kept on whole points, so an odd height puts the centre on a
    // half.
    EXPECT_NEAR(alert->center().y, keyboardTop / 2, 0.5) << "centred above the keyboard";
    EXPECT_EQ(alert->frame(), alert->frame().integral());
    EXPECT_TRUE(UITestDriver::typeText(alert->inputTextField(), "Films"));

    alert->inputTextField()->resignFirstResponder();
    // Lets the alert finish sliding back once the keyboard is gone. The middle of the 568 high
    // screen is 284.
    UITestDriver::advance(0.3);
    EXPECT_EQ(alert->frame(), alert->frame().integral());
    EXPECT_NEAR(alert->center().y, 284, 0.5) << "back in the middle";
    ASSERT_TRUE(UITestDriver::tapButton("OK"));
    // The typed text can still be read after the button is tapped, when a caller would want it.
    EXPECT_EQ(alert->inputTextField()->text(), "Films");
}

TEST_F(VLCustomViewAlertViewTest, ATallAlertShrinksToFitAboveTheKeyboard) {
    auto alert = VLCustomViewAlertView::create("Name", kLongMessage, listener, "Cancel", {"OK"});
    alert->setStyle(1);
    showSettled(alert);
    ASSERT_TRUE(pf::Application::sharedApplication()->isKeyboardVisible());
    UITestDriver::advance(0.3);
    const double keyboardTop = pf::Application::sharedApplication()->keyboardFrame().minY();
    // The space above the keyboard replaces the default limit: 352 - 20 = 332, less than 358. The
    // long message fills it completely, so the frame has that same height.
    EXPECT_EQ(alert->maxHeight(), keyboardTop - 20);
    EXPECT_EQ(alert->frame().height(), keyboardTop - 20);
    EXPECT_LE(alert->frame().maxY(), keyboardTop);
    EXPECT_GE(alert->frame().minY(), 0);
    alert->dismissWithClickedButtonIndex(0, false);
    // Dismissing the alert must also end editing, or the keyboard would stay up with no field on
    // screen.
    EXPECT_FALSE(alert->inputTextField()->isFirstResponder());
    EXPECT_FALSE(pf::Application::sharedApplication()->isKeyboardVisible());
}

TEST_F(VLCustomViewAlertViewTest, ASecondDismissalWhileGoingIsIgnored) {
    auto alert = VLCustomViewAlertView::create("Title", "Message", listener, "Cancel", {"OK"});
    showSettled(alert);
    ASSERT_TRUE(UITestDriver::tapButton("OK"));
    // Comes while the animated dismissal is under way, with another index and no animation. The
    // log shows neither a second set of callbacks nor a change of index.
    alert->dismissWithClickedButtonIndex(0, false);
    UITestDriver::advance(0.3);
    EXPECT_EQ(listener->log, (std::vector<std::string>{"clicked 1", "will dismiss 1", "did dismiss 1"}));
    // Shown again, it can go again.
    listener->log.clear();
    // The same alert is used again, so whatever blocks a second dismissal has to be lifted once
    // the first is complete.
    showSettled(alert);
    EXPECT_TRUE(alert->overlayWindow()->isKeyWindow());
    alert->dismissWithClickedButtonIndex(0, false);
    // No click is logged, because dismissing from code reports the dismissal alone.
    EXPECT_EQ(listener->log, (std::vector<std::string>{"will dismiss 0", "did dismiss 0"}));
    EXPECT_TRUE(main->isKeyWindow());
}

TEST_F(VLCustomViewAlertViewTest, TheOverlayTurnsOnlyOnATablet) {
    auto controller = std::make_shared<VLAlertViewController>();
    EXPECT_EQ(controller->supportedInterfaceOrientations(), pf::kInterfaceOrientationMaskPortrait);
    EXPECT_FALSE(controller->shouldAutorotate());
    // The controller already exists when the device changes, so it has to read the idiom on each
    // call and not keep the answer from its creation.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    EXPECT_EQ(controller->supportedInterfaceOrientations(), pf::kInterfaceOrientationMaskLandscape);
    EXPECT_TRUE(controller->shouldAutorotate());

    auto alert = VLCustomViewAlertView::create("Title", "Message", listener, "Cancel", {"OK"});
    showSettled(alert);
    auto root = alert->overlayWindow()->rootViewController();
    // The bounds are set by hand because the rotation callback is called directly here, without a
    // real rotation to resize the view. The expected centre is half of 1024 by 768.
    root->view()->setBounds(Rect(0, 0, 1024, 768));
    root->willAnimateRotationToInterfaceOrientation(pf::InterfaceOrientation::LandscapeLeft, 0.3);
    UITestDriver::advance(0.5);
    EXPECT_NEAR(alert->center().x, 512, 0.5) << "re-centred";
    EXPECT_NEAR(alert->center().y, 384, 0.5);
    EXPECT_EQ(alert->frame(), alert->frame().integral());
}

}  // namespace
