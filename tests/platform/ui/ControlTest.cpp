/*
 * Drives buttons, a switch, a slider, a text field and image, spinner and progress views, then
 * compares what they report with exact expected values. GoogleTest builds a new fixture for each
 * test, so a test starts with its own window and log. A control that is to be touched or typed
 * into is first added to that window. Actions and delegate callbacks append lines to a log, so one
 * comparison covers the order and number of calls as well as their content. Tests clear the log
 * between phases, and timed behaviour is moved on with UITestDriver::advance.
 */
#include <gtest/gtest.h>

#include "UITestFixture.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UIConstants.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

using namespace pf;

namespace {

using Lines = std::vector<std::string>;

class ControlTest : public pftest::UITest {
protected:
    void SetUp() override {
        // An override replaces the base method, so the base fixture has to be set up by this
        // explicit call. It comes first, before the window is made.
        UITest::SetUp();
        window = Window::create(Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
    }
    std::shared_ptr<Window> window;
    pftest::Log log;
};

}  // namespace

// A title or image is looked up by the exact combination of state bits, and a missing entry falls
// back to the normal state's value. Bits are not matched one by one: Selected has "Playing", yet
// Selected with Highlighted shows "Play".
TEST_F(ControlTest, ButtonsShowTheNormalValueForAStateWithoutOne) {
    auto disabledImage = Image::registerNamed("play-disabled", {20, 20});
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setTitle("Play");
    button->setTitle("Playing", kControlStateSelected);
    button->setImage(disabledImage, kControlStateDisabled);
    EXPECT_EQ(button->titleForState(kControlStateHighlighted), "Play");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Playing");
    EXPECT_EQ(button->titleLabel()->text(), "Playing");
    // Highlighted and selected together has no value of its own: the normal one shows.
    EXPECT_EQ(button->titleForState(kControlStateSelected | kControlStateHighlighted), "Play");
    // The button is selected here and has an image for Disabled only. With no normal image to fall
    // back on, the result is null.
    EXPECT_EQ(button->currentImage(), nullptr);
    button->setEnabled(false);
    // Disabling adds a bit and leaves the selected bit set, so the state is a combination and not
    // a single value.
    EXPECT_EQ(button->state(), kControlStateDisabled | kControlStateSelected);
    EXPECT_EQ(button->imageForState(kControlStateDisabled), disabledImage);
    EXPECT_EQ(button->currentTitleColor()->description(), Color::whiteColor()->description());
    EXPECT_EQ(Button::buttonWithType(ButtonType::System)->currentTitleColor()->description(),
              Color::systemBlueColor()->description());
}

TEST_F(ControlTest, ButtonActionsFollowTheFinger) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame(Rect(20, 20, 100, 44));
    window->addSubview(button);
    button->addTarget([&] { log("down"); }, kControlEventTouchDown);
    button->addTarget([&] { log("up inside"); }, kControlEventTouchUpInside);
    // The returned number identifies this one registration, which lets removeTarget drop it later
    // while the other two actions stay in place.
    long outside = button->addTarget([&] { log("up outside"); }, kControlEventTouchUpOutside);
    EXPECT_TRUE(UITestDriver::tap(button));
    EXPECT_EQ(log.lines, (Lines{"down", "up inside"}));
    log.clear();
    // The button covers x 20 to 120 and y 20 to 64, so (50, 40) starts inside it. The same touches
    // are passed on to moveTouches and endTouches so that they continue one sequence.
    auto touches = window->beginTouches({{50, 40}});
    EXPECT_TRUE(button->isHighlighted());
    window->moveTouches(touches, {{300, 500}});  // far beyond the tracking slop
    EXPECT_FALSE(button->isHighlighted());
    window->endTouches(touches);
    EXPECT_EQ(log.lines, (Lines{"down", "up outside"}));
    button->removeTarget(outside);
    log.clear();
    button->setEnabled(false);
    EXPECT_FALSE(UITestDriver::tapButton(""));
    UITestDriver::tap(button);  // a disabled button keeps the touch and does nothing
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ControlTest, ButtonsLayOutImageThenTitle) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setImage(Image::create({20, 20}));
    button->setTitle("Go");  // 2 × 0.55 × 18 = 19.8 wide, 21.6 high: 20 × 22 in whole points
    button->setContentEdgeInsets({5, 5, 5, 5});
    button->sizeToFit();
    // The width is image 20 plus title 20 plus insets 5 + 5, giving 50. The height takes the
    // taller of image (20) and title (22), plus 10, giving 32.
    EXPECT_EQ(button->bounds().size, (Size{20 + 20 + 10, 22 + 10}));
    button->setFrame(Rect(0, 0, 200, 44));
    button->setContentHorizontalAlignment(ControlContentHorizontalAlignment::Left);
    button->layoutIfNeeded();
    // With left alignment the spare width stays on the right: the image starts at the left inset,
    // 5, and the title directly after it at 5 + 20 = 25.
    EXPECT_EQ(button->imageView()->frame().minX(), 5);
    EXPECT_EQ(button->titleLabel()->frame().minX(), 25);
}

TEST_F(ControlTest, SwitchesAndSlidersSendValueChanged) {
    auto toggle = Switch::create();
    toggle->setFrame(Rect(10, 10, 51, 31));
    window->addSubview(toggle);
    // This form of addTarget passes the sender as a Control&, so the action can read the new
    // value. The static_cast holds because the action is registered on a Switch alone.
    toggle->addTarget([&](Control& c) { log(static_cast<Switch&>(c).isOn() ? "on" : "off"); },
                      kControlEventValueChanged);
    UITestDriver::tap(toggle);
    UITestDriver::tap(toggle);
    toggle->setOn(true);  // in code: no event
    EXPECT_EQ(log.lines, (Lines{"on", "off"}));

    auto slider = Slider::create(Rect(0, 100, 200, 31));
    window->addSubview(slider);
    slider->setMaximumValue(10);
    // When not continuous, the slider reports once as the finger lifts. The pan below has three
    // steps, so a continuous slider could log intermediate values too.
    slider->setContinuous(false);
    slider->addTarget([&](Control& c) { log("slider " + std::to_string(static_cast<Slider&>(c).value())); },
                      kControlEventValueChanged);
    log.clear();
    // The finger ends at x = 150 on a slider 200 wide with a maximum of 10: 150 / 200 × 10 = 7.5,
    // which std::to_string prints with six decimals.
    UITestDriver::pan(slider, {0, 15}, {150, 15}, 3, 0.1);
    EXPECT_EQ(log.lines, (Lines{"slider 7.500000"}));  // once, at the end
    // Values set in code are held to the range, so 42 becomes the maximum, 10.
    slider->setValue(42);
    EXPECT_EQ(slider->value(), 10);
}

TEST_F(ControlTest, TextFieldsAskTheirDelegateAsTheKeyboardTypes) {
    struct Delegate : TextFieldDelegate {
        pftest::Log log;
        bool allowDigits = true;
        void textFieldDidBeginEditing(const std::shared_ptr<TextField>&) override { log("didBegin"); }
        bool shouldChangeCharactersInRange(const std::shared_ptr<TextField>& f, Range r,
                                           const std::string& s) override {
            // The question comes before the edit, so f->text() is still the old text. The range
            // gives the part to be replaced, and length 0 means a plain insertion.
            log("change " + std::to_string(r.location) + "," + std::to_string(r.length) + " \"" + s + "\" of \"" +
                f->text() + "\"");
            return allowDigits || s.find_first_of("0123456789") == std::string::npos;
        }
        bool textFieldShouldReturn(const std::shared_ptr<TextField>&) override {
            log("return");
            return true;
        }
        void textFieldDidEndEditing(const std::shared_ptr<TextField>&) override { log("didEnd"); }
    };
    // The delegate has its own log, separate from the fixture's. The editing-changed action below
    // writes to it as well, so one list shows each edit approved first and announced second.
    auto delegate = std::make_shared<Delegate>();
    auto field = TextField::create(Rect(10, 10, 200, 30));
    field->setDelegate(delegate);
    field->setPlaceholder("Name");
    window->addSubview(field);
    std::vector<std::string> keyboard;
    auto center = NotificationCenter::defaultCenter();
    auto show = center->addObserverForName(kKeyboardWillShowNotification, nullptr, [&](const Notification& n) {
        auto end = n.userInfo()[kKeyboardFrameEndUserInfoKey].objectAs<GeometryValue>();
        // The keyboard's final frame arrives boxed in a GeometryValue under the user info key, and
        // is unpacked to a rectangle before it is turned into text.
        keyboard.push_back("show " + toString(end->rectValue()));
    });
    auto hide = center->addObserverForName(kKeyboardWillHideNotification, nullptr,
                                           [&](const Notification&) { keyboard.push_back("hide"); });
    field->addTarget([&] { delegate->log("editing changed"); }, kControlEventEditingChanged);
    EXPECT_EQ(field->screenText(), "field placeholder \"Name\"");
    // Nothing is being edited yet, so no responder accepts the resign request and sendAction
    // reports false.
    EXPECT_FALSE(Application::sharedApplication()->sendAction([](Responder& r) { return r.resignFirstResponder(); }));
    delegate->allowDigits = false;
    // An emoji is two UTF-16 units: the range after it counts both.
    EXPECT_FALSE(UITestDriver::typeText(field, "\U0001F600a1"));
    EXPECT_EQ(field->text(), "\U0001F600a");
    EXPECT_EQ(delegate->log.lines,
              (Lines{"didBegin", "change 0,0 \"\U0001F600\" of \"\"", "editing changed",
                     "change 2,0 \"a\" of \"\U0001F600\"", "editing changed", "change 3,0 \"1\" of \"\U0001F600a\""}));
    delegate->log.clear();
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "");
    // Each deletion logs a question and then an "editing changed" line, so index 2 is the second
    // question. It covers both UTF-16 units of the emoji: one press never leaves half a character.
    EXPECT_EQ(delegate->log.lines.at(2), "change 0,2 \"\" of \"\U0001F600\"");
    delegate->log.clear();
    // An action to no one reaches the field through the first responder; the window's view takes the next one.
    std::vector<std::string> reached;
    Application::sharedApplication()->sendAction([&](Responder& r) {
        reached.push_back(r.className());
        // Returning false passes the action along the responder chain, and returning true stops
        // it. The field declines, the window accepts, and the chain ends there.
        return dynamic_cast<Window*>(&r) != nullptr;
    });
    EXPECT_EQ(reached, (std::vector<std::string>{"TextField", "Window"}));
    // The action's body is empty because only its registration matters here. The return press that
    // follows ends editing, which gives up first responder status and hides the keyboard.
    field->addTarget([] {}, kControlEventEditingDidEndOnExit);
    EXPECT_TRUE(field->pressReturn());
    EXPECT_EQ(delegate->log.lines, (Lines{"return", "didEnd"}));
    EXPECT_FALSE(field->isFirstResponder());
    // The keyboard is 216 high and sits at the bottom of the 568-high window, so it starts at 568
    // - 216 = 352. Typing several characters still shows it once.
    EXPECT_EQ(keyboard, (std::vector<std::string>{"show {{0, 352}, {320, 216}}", "hide"}));
    field->setSecureTextEntry(true);
    field->setText("pw");
    EXPECT_EQ(field->screenText(), "field \"\u2022\u2022\"");
    EXPECT_FALSE(field->insertText("x"));  // not editing
}

TEST_F(ControlTest, ImagesIndicatorsAndProgress) {
    EXPECT_EQ(Image::imageNamed("test-only-thumbnail"), nullptr);
    auto thumb = Image::registerNamed("test-only-thumbnail", {60, 40}, 2);
    EXPECT_EQ(Image::imageNamed("test-only-thumbnail.png"), thumb);
    auto stretchy = thumb->stretchableImageWithLeftCapWidth(10, 5);
    // The insets are top, left, bottom, right. One point is left to stretch in each direction: 40
    // - 5 - 1 = 34 at the bottom and 60 - 10 - 1 = 49 at the right.
    EXPECT_EQ(stretchy->capInsets(), (EdgeInsets{5, 10, 34, 49}));
    auto imageView = ImageView::create(thumb);
    EXPECT_EQ(imageView->frame().size, (Size{60, 40}));
    std::vector<std::string> changes;
    auto observation = imageView->observe("image", KeyValueObservingOptionNew | KeyValueObservingOptionOld,
                                          [&](Observable*, const Dictionary& change) {
                                              // The old value is null when the view had no image,
                                              // so it is checked before its name is read. The last
                                              // change therefore logs "none".
                                              auto old = change[kKeyValueChangeOldKey].objectAs<Image>();
                                              changes.push_back(old ? old->name() : "none");
                                          });
    imageView->setImage(nullptr);
    imageView->setImage(nullptr);  // unchanged: not announced
    imageView->setImage(thumb);
    EXPECT_EQ(changes, (std::vector<std::string>{"test-only-thumbnail", "none"}));
    EXPECT_EQ(imageView->screenText(), "image \"test-only-thumbnail\"");
    imageView->setAnimationImages({thumb, thumb});
    imageView->setAnimationDuration(0.5);
    imageView->setAnimationRepeatCount(2);
    imageView->startAnimating();
    // Two repeats of 0.5 s last 1.0 s. The view is still animating at 0.9 s and has stopped by
    // itself at 0.9 + 0.2 = 1.1 s.
    UITestDriver::advance(0.9);
    EXPECT_TRUE(imageView->isAnimating());
    UITestDriver::advance(0.2);
    EXPECT_FALSE(imageView->isAnimating());

    auto spinner = ActivityIndicatorView::create(ActivityIndicatorViewStyle::Gray);
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());

    auto progress = ProgressView::create();
    // Progress is held to at most 1, and the screen text shows whole percent, so 0.254 reads as
    // 25%.
    progress->setProgress(1.7, true);
    EXPECT_EQ(progress->progress(), 1);
    progress->setProgress(0.254);
    EXPECT_EQ(progress->screenText(), "progress 25%");
}
