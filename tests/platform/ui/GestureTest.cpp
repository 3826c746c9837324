/*
 * Sends touches through a window and checks which gesture recognizers fire, in what order and with
 * what measures. A touch lands on a view and is offered to recognizers on that view and its
 * superviews; when one recognizes, the view's own touches are cancelled unless the recognizer is
 * set not to do so. TouchView and record() write into the same log, so expected lists show how
 * view callbacks and recognizer states interleave. Recognizers carry state from one touch to the
 * next, so a touch sequence is finished before the next begins, and the log is cleared between
 * phases.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UITestFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace pf;

namespace {

using Lines = std::vector<std::string>;

const char* nameOf(GestureRecognizer::State s) {
    // The enum value is used directly as the index with no range check, so the names must follow
    // the order of State, with one entry for each value.
    static const char* names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
    return names[static_cast<int>(s)];
}

// A view that reports the touches that reach it.
class TouchView : public View {
public:
    TouchView(const Rect& frame, std::string name, pftest::Log& log) : View(frame), name_(std::move(name)), log_(log) {}
    void touchesBegan(const TouchSet&, const Event*) override { log_(name_ + " touchesBegan"); }
    void touchesEnded(const TouchSet&, const Event*) override { log_(name_ + " touchesEnded"); }
    void touchesCancelled(const TouchSet&, const Event*) override { log_(name_ + " touchesCancelled"); }

private:
    std::string name_;
    // A reference, so that several views and the recognizers add to one list in the order of
    // delivery. The log has to exist whenever a touch is delivered to the view.
    pftest::Log& log_;
};

class GestureTest : public pftest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window = Window::create(Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
    }
    std::shared_ptr<Window> window;
    pftest::Log log;
    // Builds an action that logs the name with the recognizer's state at the moment of the call,
    // so a continuous gesture adds a line for each reported step. The name is copied into the
    // closure, while the log is reached through the fixture.
    GestureRecognizer::Action record(const std::string& name) {
        return [this, name](GestureRecognizer& g) { log(name + " " + nameOf(g.state())); };
    }
};

}  // namespace

TEST_F(GestureTest, ATapGoesToTheRecognizerOfTheViewUnderTheFinger) {
    auto outer = std::make_shared<TouchView>(Rect(0, 0, 320, 480), "outer", log);
    auto left = std::make_shared<TouchView>(Rect(0, 0, 100, 100), "left", log);
    auto right = std::make_shared<TouchView>(Rect(200, 0, 100, 100), "right", log);
    window->addSubview(outer);
    outer->addSubview(left);
    outer->addSubview(right);
    // Turned upside down: its right half is on the screen's left.
    right->setTransform(AffineTransform::makeRotation(M_PI));
    right->addGestureRecognizer(TapGestureRecognizer::create(record("right tap")));
    outer->addGestureRecognizer(TapGestureRecognizer::create(record("outer tap")));
    // The rotation turns the view about its centre, so the centre stays at (250, 50) while the
    // corners swap places. The touch must still be found to lie in "right" for its recognizer to
    // fire.
    EXPECT_TRUE(UITestDriver::tap(right));
    // The nearest recognizer wins; the touched view's touches are cancelled as it recognizes.
    EXPECT_EQ(log.lines, (Lines{"right touchesBegan", "right touchesCancelled", "right tap ended"}));
    log.clear();
    // The view "left" has no recognizer of its own, so the one on its superview takes the tap. The
    // cancelled touches are still those of "left", the view that was hit.
    UITestDriver::tapAt({50, 50});
    EXPECT_EQ(log.lines, (Lines{"left touchesBegan", "left touchesCancelled", "outer tap ended"}));
    // Where the location is, in the recognizer's view.
    Point where;
    auto locating =
        TapGestureRecognizer::create([&](GestureRecognizer& g) { where = g.locationInView(g.view().get()); });
    // With cancelling off, the view gets a normal touchesEnded although the tap is recognized. The
    // outer recognizer stays silent, since the nearer one on "left" has won.
    locating->setCancelsTouchesInView(false);
    left->addGestureRecognizer(locating);
    log.clear();
    UITestDriver::tapAt({30, 40});
    // The view "left" sits at the window's origin, so its own coordinates equal the window's here.
    EXPECT_EQ(where, (Point{30, 40}));
    EXPECT_EQ(log.lines, (Lines{"left touchesBegan", "left touchesEnded"}));  // not cancelled
}

TEST_F(GestureTest, AButtonKeepsItsTapFromASuperviewRecognizer) {
    auto container = View::create(Rect(0, 0, 320, 480));
    window->addSubview(container);
    container->addGestureRecognizer(TapGestureRecognizer::create(record("container tap")));
    auto button = Button::buttonWithType(ButtonType::System);
    button->setTitle("Play");
    button->setFrame(Rect(10, 10, 100, 44));
    container->addSubview(button);
    button->addTarget([&] { log("play"); }, kControlEventTouchUpInside);
    // The touch lies within both the button and the container that has a recognizer. The button's
    // action runs and the container's recognizer logs nothing, so a press has one effect and not
    // two.
    EXPECT_TRUE(UITestDriver::tapButton("Play"));
    EXPECT_EQ(log.lines, (Lines{"play"}));
}

TEST_F(GestureTest, ADoubleTapFirstDeliversTheSingleTap) {
    auto view = View::create(Rect(0, 0, 320, 480));
    window->addSubview(view);
    auto single = TapGestureRecognizer::create(record("single"));
    auto twice = TapGestureRecognizer::create(record("double"));
    twice->setNumberOfTapsRequired(2);
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(twice);
    EXPECT_TRUE(UITestDriver::doubleTap(view));
    // The single tap does not wait to see whether a second one follows: it fires on the first tap.
    // The second tap completes the double and does not log another single.
    EXPECT_EQ(log.lines, (Lines{"single ended", "double ended"}));
    // A lone tap: the double-tap recognizer gives up after a while, ready for the next.
    log.clear();
    EXPECT_TRUE(UITestDriver::tap(view));
    // The wait lets the double-tap recognizer drop its count of one. If it kept that count, the
    // first tap of the next pair would already complete a double.
    UITestDriver::advance(1);
    EXPECT_EQ(log.lines, (Lines{"single ended"}));
    log.clear();
    EXPECT_TRUE(UITestDriver::doubleTap(view));
    EXPECT_EQ(log.lines, (Lines{"single ended", "double ended"}));
}

TEST_F(GestureTest, ALongPressBeginsOnTheClock) {
    auto view = View::create(Rect(0, 0, 320, 480));
    window->addSubview(view);
    auto press = LongPressGestureRecognizer::create(record("press"));
    press->setMinimumPressDuration(0.35);
    view->addGestureRecognizer(press);
    auto touches = window->beginTouches({{100, 100}});
    // The duration is 0.35 s: nothing has fired at 0.3 s, and by 0.3 + 0.1 = 0.4 s the press has
    // begun with no further touch event.
    UITestDriver::advance(0.3);
    EXPECT_TRUE(log.lines.empty());
    UITestDriver::advance(0.1);
    EXPECT_EQ(log.lines, (Lines{"press began"}));
    // Once the press has begun, movement is reported as a change and does not fail it. The 20
    // points here give "changed".
    window->moveTouches(touches, {{120, 100}});
    window->endTouches(touches);
    EXPECT_EQ(log.lines, (Lines{"press began", "press changed", "press ended"}));
    // Moving too far first fails it.
    log.clear();
    touches = window->beginTouches({{100, 100}});
    // Moving 50 points before the 0.35 s are over fails the press, so holding on for another
    // second logs nothing. After the touch ends, the recognizer is back in Possible and can be
    // used again.
    window->moveTouches(touches, {{150, 100}});
    UITestDriver::advance(1);
    window->endTouches(touches);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(press->state(), GestureRecognizer::State::Possible);
}

TEST_F(GestureTest, SwipesRecognizeOnlyTheirDirections) {
    auto view = View::create(Rect(0, 0, 320, 480));
    window->addSubview(view);
    auto swipe = SwipeGestureRecognizer::create(record("swipe"));
    // Directions are bits that can be combined, so one recognizer accepts up and down. The down
    // case drifts 10 points sideways over 200 and still counts.
    swipe->setDirection(kSwipeGestureRecognizerDirectionUp | kSwipeGestureRecognizerDirectionDown);
    view->addGestureRecognizer(swipe);
    struct Case {
        Point from, to;
        bool recognized;
    } cases[] = {
        {{160, 300}, {160, 100}, true},   // up
        {{160, 100}, {170, 300}, true},   // down
        {{50, 200}, {250, 210}, false},   // right
        {{160, 200}, {160, 180}, false},  // too short
    };
    for (auto& c : cases) {
        log.clear();
        UITestDriver::swipe(view, c.from, c.to);
        // The whole log is compared, so a recognized swipe must give exactly one "ended" line; a
        // second line or another state would fail the case.
        EXPECT_EQ(log.lines == Lines{"swipe ended"}, c.recognized) << toString(c.from) << " -> " << toString(c.to);
    }
}

TEST_F(GestureTest, PanPinchAndRotationReportTheirMeasures) {
    auto view = View::create(Rect(0, 0, 320, 480));
    window->addSubview(view);
    Point translation, velocity;
    auto pan = PanGestureRecognizer::create([&](GestureRecognizer& g) {
        auto& p = static_cast<PanGestureRecognizer&>(g);
        log(std::string("pan ") + nameOf(g.state()));
        translation = p.translationInView(view.get());
        velocity = p.velocityInView(view.get());
    });
    view->addGestureRecognizer(pan);
    // Four steps in 0.2 s move the finger by (15, 20) every 0.05 s. The first step begins the pan,
    // the other three change it, and lifting the finger ends it.
    UITestDriver::pan(view, {100, 100}, {160, 180}, 4, 0.2);
    EXPECT_EQ(log.lines, (Lines{"pan began", "pan changed", "pan changed", "pan changed", "pan ended"}));
    // Translation is measured from where the finger went down, not from where the pan was
    // recognized: 160 - 100 = 60 and 180 - 100 = 80.
    EXPECT_EQ(translation, (Point{60, 80}));
    EXPECT_NEAR(velocity.x, 15 / 0.05, 1e-6);  // the last step: 15 points in 0.05 s
    // Taken off so that the two-finger gestures below do not also run the pan action.
    view->removeGestureRecognizer(pan);

    double scale = 0;
    view->addGestureRecognizer(PinchGestureRecognizer::create(
        [&](GestureRecognizer& g) { scale = static_cast<PinchGestureRecognizer&>(g).scale(); }));
    UITestDriver::pinch(view, 0.5);
    EXPECT_NEAR(scale, 0.5, 1e-9);

    double rotation = 0;
    view->addGestureRecognizer(RotationGestureRecognizer::create(
        [&](GestureRecognizer& g) { rotation = static_cast<RotationGestureRecognizer&>(g).rotation(); }));
    UITestDriver::rotate(view, 0.8);
    EXPECT_NEAR(rotation, 0.8, 1e-9);
}

TEST_F(GestureTest, DelegatesDecideWhoGetsTheTouches) {
    // Answers both questions from plain flags, so the test can change the policy between taps
    // without building new recognizers.
    struct Delegate : GestureRecognizerDelegate {
        bool receive = true;
        bool together = false;
        bool shouldReceiveTouch(const std::shared_ptr<GestureRecognizer>&, const std::shared_ptr<Touch>&) override {
            return receive;
        }
        bool shouldRecognizeSimultaneouslyWithGestureRecognizer(const std::shared_ptr<GestureRecognizer>&,
                                                                const std::shared_ptr<GestureRecognizer>&) override {
            return together;
        }
    };
    auto delegate = std::make_shared<Delegate>();
    auto parent = View::create(Rect(0, 0, 320, 480));
    auto child = View::create(Rect(0, 0, 100, 100));
    window->addSubview(parent);
    parent->addSubview(child);
    auto inner = TapGestureRecognizer::create(record("inner"));
    inner->setDelegate(delegate);
    child->addGestureRecognizer(inner);
    parent->addGestureRecognizer(TapGestureRecognizer::create(record("outer")));
    UITestDriver::tapAt({50, 50});
    EXPECT_EQ(log.lines, (Lines{"inner ended"}));
    log.clear();
    delegate->together = true;
    UITestDriver::tapAt({50, 50});
    // Only the inner recognizer has a delegate, and its consent alone is enough for both to fire.
    // The inner one still comes first.
    EXPECT_EQ(log.lines, (Lines{"inner ended", "outer ended"}));
    log.clear();
    delegate->receive = false;
    UITestDriver::tapAt({50, 50});
    // Refused the touch, the inner recognizer takes no part, so nothing stands in the way of the
    // outer one.
    EXPECT_EQ(log.lines, (Lines{"outer ended"}));
}

TEST_F(GestureTest, TurningARecognizerOffMidGestureCancelsIt) {
    auto view = View::create(Rect(0, 0, 320, 480));
    window->addSubview(view);
    auto pan = PanGestureRecognizer::create(record("pan"));
    view->addGestureRecognizer(pan);
    auto touches = window->beginTouches({{10, 10}});
    window->moveTouches(touches, {{60, 10}});
    // Switching off a pan that has begun reports "cancelled" at once. Switching it on again does
    // not pick up the finger already down, so the later move and lift log nothing.
    pan->setEnabled(false);
    pan->setEnabled(true);
    window->moveTouches(touches, {{90, 10}});
    window->endTouches(touches);
    EXPECT_EQ(log.lines, (Lines{"pan began", "pan cancelled"}));
    // An application ignoring events gets no touches at all.
    log.clear();
    Application::sharedApplication()->beginIgnoringInteractionEvents();
    EXPECT_TRUE(window->beginTouches({{10, 10}}).empty());
    // The shared application outlives this test, so the ignoring is ended here to match the begin
    // call; otherwise it could block touches later on.
    Application::sharedApplication()->endIgnoringInteractionEvents();
    EXPECT_TRUE(log.lines.empty());
}
