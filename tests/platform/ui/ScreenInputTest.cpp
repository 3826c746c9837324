// What the screen's pointer, wheel and keys do to the kit, on the manual
// clock: each case is a sequence of events and what the kit received.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UITestFixture.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/internal/AlertBase.h"

namespace {

using pf::Point;
using pf::Rect;

/// A screen of a table of 100 rows (44 points each, from the top), a text
/// field and a view that takes long presses; all it receives goes to `log`.
struct InputScene : pf::TableViewDataSource, pf::TableViewDelegate, pf::TextFieldDelegate, pf::AlertViewDelegate {
    std::vector<std::string> log;
    // Weak, so that the scene does not keep itself alive. The old-style alert's case locks it to
    // get a shared pointer to pass as the delegate.
    std::weak_ptr<InputScene> self;
    std::shared_ptr<pf::ViewController> root = pf::ViewController::create();
    // 440 points show ten rows of 44. The whole content is 4400 points high, so the offset can run
    // from 0 to 3960.
    std::shared_ptr<pf::TableView> table = pf::TableView::create(Rect(0, 0, 375, 440));
    std::shared_ptr<pf::TextField> field = pf::TextField::create(Rect(10, 460, 200, 30));
    // Stands right below `field`, which makes it the next one for Tab. It gets no delegate in
    // show(), so an Enter in it would not be logged.
    std::shared_ptr<pf::TextField> second = pf::TextField::create(Rect(10, 500, 200, 30));
    // Covers x 250 to 350 and y 460 to 560, clear of the table and both text fields, so a press at
    // (300, 500) lands here and nowhere else.
    std::shared_ptr<pf::View> pressable = pf::View::create(Rect(250, 460, 100, 100));

    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) override { return 100; }
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& t,
                                                             const pf::IndexPath& p) override {
        auto cell = t->dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, "row");
        // Rows are named by their index from 0, and the text is set on each call because a reused
        // cell still has its old one.
        cell->textLabel()->setText("Row " + std::to_string(p.row));
        return cell;
    }
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>&, const pf::IndexPath& p) override {
        log.push_back("selected row " + std::to_string(p.row));
    }
    bool textFieldShouldReturn(const std::shared_ptr<pf::TextField>&) override {
        log.push_back("return");
        return true;
    }
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>&, long index) override {
        log.push_back("old alert button " + std::to_string(index));
    }

    // `me` has to own this object, since the setters take shared pointers. The long press handler
    // holds a plain `this`, so the scene has to live as long as events are sent.
    void show(const std::shared_ptr<InputScene>& me) {
        self = me;
        table->setDataSource(me);
        table->setDelegate(me);
        field->setDelegate(me);
        root->view()->addSubview(table);
        root->view()->addSubview(field);
        root->view()->addSubview(second);
        root->view()->addSubview(pressable);
        pressable->addGestureRecognizer(pf::LongPressGestureRecognizer::create([this](pf::GestureRecognizer& r) {
            // Logged at Began alone, so one hold gives one entry, whatever later states the
            // handler is called for.
            if (r.state() == pf::GestureRecognizer::State::Began) log.push_back("long press began");
        }));
        pf::UITestDriver::showRoot(root);
    }
};

/// One step of a case: an event, or the clock moving on.
using Step = std::function<void(pf::ScreenInput&, InputScene&)>;

Step down(double x, double y) {
    // The coordinates are captured by value: the whole table of cases is built first, and the
    // steps run long after down() has returned. The other makers of steps do the same.
    return [=](pf::ScreenInput& in, InputScene&) { in.pointerDown({x, y}); };
}
Step move(double x, double y) {
    return [=](pf::ScreenInput& in, InputScene&) { in.pointerMove({x, y}); };
}
Step up(double x, double y) {
    return [=](pf::ScreenInput& in, InputScene&) { in.pointerUp({x, y}); };
}
Step wait(double seconds) {
    // Moves the manual clock, so a hold of half a second takes no real time and comes out the same
    // on each run.
    return [=](pf::ScreenInput&, InputScene&) { pf::UITestDriver::advance(seconds); };
}
Step wheel(double x, double y, double dx, double dy) {
    return [=](pf::ScreenInput& in, InputScene&) { in.wheel({x, y}, dx, dy); };
}
Step typed(std::string text) {
    return [=](pf::ScreenInput& in, InputScene&) { in.typeText(text); };
}
Step backspace() {
    return [](pf::ScreenInput& in, InputScene&) { in.pressBackspace(); };
}
Step enter() {
    return [](pf::ScreenInput& in, InputScene&) { in.pressEnter(); };
}
Step key(pf::ScreenInput::Key k) {
    return [=](pf::ScreenInput& in, InputScene&) { in.pressKey(k); };
}
Step scene(std::function<void(InputScene&)> f) {
    // Used for what no input event can set up, such as a field's starting text, the focus or an
    // alert.
    return [f = std::move(f)](pf::ScreenInput&, InputScene& s) { f(s); };
}
/// A press and release at the centre of a rectangle found when the step runs.
Step clickAt(std::function<Rect(InputScene&)> where) {
    return [where = std::move(where)](pf::ScreenInput& in, InputScene& s) {
        // The rectangle is asked for only now, because an alert's rows do not exist when the cases
        // are built.
        const Point p = where(s).center();
        in.pointerDown(p);
        // Long enough to be a press of its own, and a tenth of the 0.5 s after which the long
        // press case expects its recognizer to begin.
        pf::UITestDriver::advance(0.05);
        in.pointerUp(p);
        pf::UITestDriver::runUntilIdle();
    };
}

/// The pointer dragging from one point to another in `n` moves a frame apart, then held still before the release.
std::vector<Step> drag(Point from, Point to, int n) {
    // For a drag from y 400 to y 200 in 10 moves, the pointer goes 20 points a frame: 380, 360 and
    // so on down to 200. The last move, i = n, lands on `to`.
    std::vector<Step> steps{down(from.x, from.y)};
    for (int i = 1; i <= n; ++i) {
        steps.push_back(wait(1.0 / 60));
        steps.push_back(move(from.x + (to.x - from.x) * i / n, from.y + (to.y - from.y) * i / n));
    }
    // The pause and the repeated move at the same point bring the speed to nothing. A release in
    // full motion could let the table coast on, and the offset would no longer equal the length of
    // the drag.
    steps.push_back(wait(0.1));
    steps.push_back(move(to.x, to.y));
    steps.push_back(up(to.x, to.y));
    return steps;
}

struct Case {
    const char* name;
    std::vector<Step> steps;
    /// What the kit received, as the scene logged it and as the case reads it off the scene.
    std::function<std::vector<std::string>(InputScene&)> received;
    // Compared as a whole, so an extra entry, a missing one or another order fails the case.
    std::vector<std::string> expected;
};

std::vector<std::string> logOf(InputScene& s) {
    return s.log;
}

std::vector<std::string> offsetOf(InputScene& s) {
    // Works on a copy, so reading the result leaves the scene's log as it was. The offset is
    // rounded to a whole point, so a tiny error from adding up fractions does not fail the text
    // comparison.
    auto log = s.log;
    log.push_back("offset " + std::to_string(static_cast<long>(std::lround(s.table->contentOffset().y))));
    return log;
}

class ScreenInputTest : public pftest::UITest {};

TEST_F(ScreenInputTest, EventSequencesReachTheKit) {
    // Declared before the cases because their steps hold references to both; they have to outlive
    // the table. `yesRow` carries the place of the first click over to the second.
    int handled = 0;
    Rect yesRow;
    // The numbers come from the scene's geometry: y = 3 * 44 + 20 = 152 lies in row 3, which
    // covers 132 to 176, and the furthest offset is 100 * 44 - 440 = 3960.
    const std::vector<Case> cases = {
        {"down then up: a tap on the row under the point",
         {down(100, 3 * 44 + 20), wait(0.05), up(100, 3 * 44 + 20)},
         logOf,
         {"selected row 3"}},
        {"down, a move of 200 points, up: the table scrolled by 200 points",
         drag({100, 400}, {100, 200}, 10),
         offsetOf,
         {"offset 200"}},
        {"held 0.5 s: the long press began", {down(300, 500), wait(0.5), up(300, 500)}, logOf, {"long press began"}},
        {"the wheel: a scroll of the view under the pointer", {wheel(100, 200, 0, 120)}, offsetOf, {"offset 120"}},
        {"the wheel past the end: the scroll stops there",
         {wheel(100, 200, 0, 1e6)},
         offsetOf,
         {"offset " + std::to_string(100 * 44 - 440)}},
        {"keys into a focused text field: Backspace removes one character, Enter returns",
         {scene([](InputScene& s) {
              // Focus leaves the insertion point at the end: "abc" loses its c, gains an accented
              // e, and Enter then calls the delegate, which logs "return". The text is read
              // afterwards, so it comes last.
              s.field->setText("abc");
              s.field->becomeFirstResponder();
          }),
          backspace(), typed("\u00e9"), enter()},
         [](InputScene& s) {
             auto log = s.log;
             log.push_back("text " + s.field->text());
             return log;
         },
         {"return", "text ab\u00e9"}},
        {"arrows, Home and End move the insertion point by whole characters; Delete removes the one after it",
         {scene([](InputScene& s) {
              // From the end, two steps left pass b and the emoji. "1" goes in there, and Delete
              // takes the emoji. After Home comes "2"; one step right passes a, and Delete takes
              // the accented e. At the end Delete finds nothing, and "3" makes "2a1b3". The
              // accented letter and the emoji take several bytes each in UTF-8, so moving or
              // deleting by bytes would break the text.
              s.field->setText("a\u00e9\U0001F600b");
              s.field->becomeFirstResponder();
          }),
          key(pf::ScreenInput::Key::Left), key(pf::ScreenInput::Key::Left), typed("1"),
          key(pf::ScreenInput::Key::Delete), key(pf::ScreenInput::Key::Home), typed("2"),
          key(pf::ScreenInput::Key::Right), key(pf::ScreenInput::Key::Delete), key(pf::ScreenInput::Key::End),
          key(pf::ScreenInput::Key::Delete), typed("3")},
         [](InputScene& s) { return std::vector<std::string>{"text " + s.field->text()}; },
         {"text 2a1b3"}},
        {"a paste of several lines into a one-line field: one line; a composed character as committed",
         {scene([](InputScene& s) { s.field->becomeFirstResponder(); }), typed("one\ntwo\tthree"), typed("e\u0301"),
          typed("\u65e5\u672c")},
         [](InputScene& s) { return std::vector<std::string>{"text " + s.field->text()}; },
         {"text one two threee\u0301\u65e5\u672c"}},
        {"Tab moves to the next field below, and from the last back to the first",
         {scene([](InputScene& s) { s.field->becomeFirstResponder(); }), key(pf::ScreenInput::Key::Tab), typed("x"),
          key(pf::ScreenInput::Key::Tab), typed("y")},
         [](InputScene& s) {
             // The first Tab goes from `field` to `second`, which gets x; the next wraps round to
             // `field`, which gets y. The fields are listed from the top, hence y before x.
             return std::vector<std::string>{s.field->text(), s.second->text()};
         },
         {"y", "x"}},
        {"keys with no first responder: nothing",
         {typed("x"), backspace(), enter()},
         [](InputScene& s) {
             // The log is included, so the case fails if Enter reached the delegate as well as if
             // a character got into the field.
             auto log = s.log;
             log.push_back("text " + s.field->text());
             return log;
         },
         {"text "}},
        {"a click on an alert's action: its handler runs once, and a second click does nothing",
         {scene([&handled](InputScene& s) {
              auto alert = pf::AlertController::alertControllerWithTitle("Sure?", "", pf::AlertControllerStyle::Alert);
              alert->addAction(pf::AlertAction::actionWithTitle("No", pf::AlertActionStyle::Cancel));
              alert->addAction(pf::AlertAction::actionWithTitle("Yes", pf::AlertActionStyle::Default,
                                                                [&handled](const pf::AlertActionPtr&) { ++handled; }));
              // Presented without animation and then run until idle, so that the rows have their
              // frames before the next step clicks on one.
              s.root->presentViewController(alert, false);
              pf::UITestDriver::runUntilIdle();
              s.log.push_back("rows " + std::to_string(alert->actionRowFrames().size()));
          }),
          clickAt([&yesRow](InputScene& s) {
              // Looked up when the click happens. If no alert is up, an empty rectangle stands in,
              // and the expected counts then fail instead of a null pointer being used.
              auto alert = std::dynamic_pointer_cast<pf::AlertController>(s.root->presentedViewController());
              // The rows follow the order in which the actions were added, so "Yes" is row 1. The
              // frame is kept because the second click aims at the same place while the alert is
              // leaving.
              yesRow = alert ? alert->actionRowFrames().at(1) : Rect(0, 0, 0, 0);
              return yesRow;
          }),
          // Again at once, as a double click would, while the alert goes away.
          clickAt([&yesRow](InputScene&) { return yesRow; }), wait(1),
          scene([&handled](InputScene& s) { s.log.push_back("handled " + std::to_string(handled)); })},
         logOf,
         {"rows 2", "handled 1"}},
        {"a click on an old-style alert's button row taps that button; elsewhere nothing",
         {scene([](InputScene& s) {
              auto alert = pf::AlertView::create("Sure?", "", nullptr, "No", {"Yes"});
              // The scene becomes the delegate here, which is how the button's index gets into the
              // log: "No" is 0 and "Yes" is 1. The click on the backdrop must leave the alert up,
              // as the step after it looks for a visible one. The last click selects row 3, which
              // shows that the table gets touches again.
              alert->setDelegate(s.self.lock());
              alert->show();
              pf::UITestDriver::runUntilIdle();
          }),
          clickAt([](InputScene&) { return Rect(5, 5, 0, 0); }),  // the backdrop, not a row
          clickAt([](InputScene&) { return pf::internal::AlertBase::visibleAlerts().back()->buttonRowFrames().at(1); }),
          wait(1), clickAt([](InputScene&) { return Rect(100, 3 * 44 + 20, 0, 0); })},
         logOf,
         {"old alert button 1", "selected row 3"}},
        {"a click outside the window: nothing",
         {down(500, 100), up(500, 100), down(-3, 50), up(-3, 50), wheel(400, 100, 0, 50)},
         offsetOf,
         {"offset 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh kit, a fresh scene and a fresh ScreenInput, so that no
        // finger, focus or count carries over from the one before.
        pf::UITestDriver::reset();
        handled = 0;
        auto s = std::make_shared<InputScene>();
        s->show(s);
        pf::ScreenInput input;
        for (const Step& step : c.steps) {
            step(input, *s);
            // Lets the kit deal with each event before the next one is sent; otherwise a step
            // could look for something that is not there yet.
            pf::UITestDriver::runUntilIdle();
        }
        // Taps that come late, scrolls still moving and alerts still closing get two seconds to
        // finish, so that the comparison also catches what should not have happened.
        pf::UITestDriver::advance(2);
        EXPECT_EQ(c.received(*s), c.expected);
        // The list of visible alerts is static and not part of the scene, so an alert left up by
        // one case would still be there for the next.
        pf::internal::AlertBase::removeAllVisible();
    }
}

TEST_F(ScreenInputTest, QuickPressesInOnePlaceCountAsOneSeriesOfTaps) {
    auto s = std::make_shared<InputScene>();
    s->show(s);
    int doubleTaps = 0;
    auto twice = pf::TapGestureRecognizer::create([&](pf::GestureRecognizer& r) {
        // The handler counts completed double taps, so two separate single taps would leave the
        // count at 0.
        if (r.state() == pf::GestureRecognizer::State::Ended) ++doubleTaps;
    });
    twice->setNumberOfTapsRequired(2);
    s->pressable->addGestureRecognizer(twice);
    pf::ScreenInput input;
    // The second press starts 0.15 s after the first, at the same point. Each lasts 0.05 s, too
    // short for the long press recognizer that sits on the same view.
    for (int i = 0; i < 2; ++i) {
        input.pointerDown({300, 500});
        pf::UITestDriver::advance(0.05);
        input.pointerUp({300, 500});
        pf::UITestDriver::advance(0.1);
    }
    pf::UITestDriver::advance(1);
    EXPECT_EQ(doubleTaps, 1) << "the second press is the second tap of one series";
}

/// What the kit's two-finger recognizers on one view make of the fingers.
struct TwoFingerScene {
    std::shared_ptr<pf::ViewController> root = pf::ViewController::create();
    std::shared_ptr<pf::View> target = pf::View::create(Rect(0, 0, 375, 667));
    // These keep the values of the last change. A recognizer that reports no change leaves its
    // zeros, which is why the cases expect a scale of 0, and not 1, where no pinch takes place.
    double scale = 0, scaleVelocity = 0, rotation = 0;
    // Set at Ended alone, so a gesture that began but has not finished still reads as false.
    bool pinched = false, rotated = false;

    TwoFingerScene() {
        root->view()->addSubview(target);
        // The handlers write through `this`, so the scene has to stay where it was made; the test
        // keeps it as a local for the whole gesture.
        auto pinch = pf::PinchGestureRecognizer::create([this](pf::GestureRecognizer& r) {
            // The cast holds because this handler is given to a pinch recognizer and to no other;
            // the one for the rotation below rests on the same ground.
            auto& p = static_cast<pf::PinchGestureRecognizer&>(r);
            if (r.state() == pf::GestureRecognizer::State::Changed) {
                scale = p.scale();
                scaleVelocity = p.velocity();
            }
            if (r.state() == pf::GestureRecognizer::State::Ended) pinched = true;
        });
        auto rotate = pf::RotationGestureRecognizer::create([this](pf::GestureRecognizer& r) {
            if (r.state() == pf::GestureRecognizer::State::Changed)
                rotation = static_cast<pf::RotationGestureRecognizer&>(r).rotation();
            if (r.state() == pf::GestureRecognizer::State::Ended) rotated = true;
        });
        target->addGestureRecognizer(pinch);
        target->addGestureRecognizer(rotate);
        pf::UITestDriver::showRoot(root);
    }
};

class AllTogether : public pf::GestureRecognizerDelegate {
public:
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(const std::shared_ptr<pf::GestureRecognizer>&,
                                                            const std::shared_ptr<pf::GestureRecognizer>&) override {
        // True for any pair, so neither recognizer keeps the other from the fingers. A `rotated`
        // that stays false then says that the fingers did not turn, not that the pinch won.
        return true;
    }
};

TEST_F(ScreenInputTest, MadeAndRealTwoFingerGesturesReachThePinchAndRotationRecognizers) {
    struct Case {
        const char* name;
        std::function<void(pf::ScreenInput&)> gesture;
        double scale, rotation;
        bool pinched, rotated;
    };
    // A quarter turn in radians, pi / 2 or about 1.571, since the cosine is 0 there.
    const double quarter = std::acos(0.0);
    const std::vector<Case> cases = {
        {"Ctrl+drag: a pinch about the point to twice the distance",
         [](pf::ScreenInput& in) {
             in.pinchBegin({180, 300});
             for (int i = 1; i <= 8; ++i) {
                 pf::UITestDriver::advance(1.0 / 60);
                 // The scale is counted from the beginning of the pinch, not from the last change:
                 // 1.125, 1.25 and so on up to 2 at i = 8.
                 in.pinchChange(1 + i / 8.0, 0);
             }
             in.pinchEnd();
         },
         2, 0, true, false},
        {"Shift+Ctrl+drag: the fingers turned a quarter about the point",
         [quarter](pf::ScreenInput& in) {
             in.pinchBegin({180, 300});
             for (int i = 1; i <= 8; ++i) {
                 pf::UITestDriver::advance(1.0 / 60);
                 // The angle too is the whole turn so far, and reaches the quarter at i = 8. The
                 // scale stays 1, so the pinch recognizer has nothing to report.
                 in.pinchChange(1, quarter * i / 8);
             }
             in.pinchEnd();
         },
         0, quarter, false, true},
        {"Ctrl+wheel: each turn brings the fingers closer, and they lift once the wheel rests",
         [](pf::ScreenInput& in) {
             for (int i = 0; i < 4; ++i) {
                 // Four turns of 50 make 200 points. The turns multiply, so the expected scale is
                 // one exponential of their sum; it is below 1 because a positive turn brings the
                 // fingers together.
                 in.zoomWheel({180, 300}, 50);
                 pf::UITestDriver::advance(0.05);
             }
             // A wheel sends no event for its end, so the rest stands for it: the fingers lift
             // when this time has passed without a turn, and the pinch cannot end before that.
             pf::UITestDriver::advance(pf::ScreenInput::kWheelPinchRest);
         },
         std::exp(-200 / pf::ScreenInput::kWheelZoomPoints), 0, true, false},
        {"two pointers of a touch screen moving apart",
         [](pf::ScreenInput& in) {
             // The second argument tells the fingers apart. The two ids, 3 and 7, are neither 0
             // nor next to each other, so they cannot be taken for positions in a list.
             in.pointerDown({130, 300}, 3);
             in.pointerDown({230, 300}, 7);
             for (int i = 1; i <= 5; ++i) {
                 pf::UITestDriver::advance(1.0 / 60);
                 // Each finger moves 10 points a frame away from the other. Their distance grows
                 // from 100 to 200 points in five frames, which is the scale of 2 the case
                 // expects.
                 in.pointerMove({130 - 10.0 * i, 300}, 3);
                 in.pointerMove({230 + 10.0 * i, 300}, 7);
             }
             in.pointerUp({80, 300}, 3);
             in.pointerUp({280, 300}, 7);
         },
         2, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::UITestDriver::reset();
        TwoFingerScene s;
        auto together = std::make_shared<AllTogether>();
        // Set after the scene is built and before the first touch. `together` is a local of the
        // loop, so it lives through the gesture.
        for (const auto& r : s.target->gestureRecognizers()) r->setDelegate(together);
        pf::ScreenInput input;
        c.gesture(input);
        pf::UITestDriver::runUntilIdle();
        EXPECT_NEAR(s.scale, c.scale, 0.02);
        EXPECT_NEAR(s.rotation, c.rotation, 0.02);
        EXPECT_EQ(s.pinched, c.pinched);
        EXPECT_EQ(s.rotated, c.rotated);
        // Scale per second, growing or shrinking as the fingers moved.
        if (c.pinched) {
            // The sign follows the direction: above 0 while the fingers part, below 0 while they
            // close, so it is turned round for a shrinking pinch. Growing by 1 in 8 frames is 7.5
            // a second, far above the limit of 0.5, which checks the direction more than the
            // amount.
            EXPECT_GT(c.scale > 1 ? s.scaleVelocity : -s.scaleVelocity, 0.5) << s.scaleVelocity;
        }
    }
}

TEST_F(ScreenInputTest, ASidewaysDragIsASwipeAndAPanWithItsVelocity) {
    auto root = pf::ViewController::create();
    auto target = pf::View::create(Rect(0, 0, 375, 667));
    root->view()->addSubview(target);
    // Both handlers write here, so the comparison also fixes their order: the swipe is reported
    // before the pan ends.
    std::vector<std::string> seen;
    double velocity = 0;
    auto swipe = pf::SwipeGestureRecognizer::create([&](pf::GestureRecognizer&) { seen.push_back("swipe left"); });
    swipe->setDirection(pf::kSwipeGestureRecognizerDirectionLeft);
    auto pan = pf::PanGestureRecognizer::create([&](pf::GestureRecognizer& r) {
        // The velocity is kept from the last change, while the finger still moves, and not from
        // the release.
        if (r.state() == pf::GestureRecognizer::State::Changed)
            velocity = static_cast<pf::PanGestureRecognizer&>(r).velocityInView(nullptr).x;
        if (r.state() == pf::GestureRecognizer::State::Ended) seen.push_back("pan ended");
    });
    auto together = std::make_shared<AllTogether>();
    swipe->setDelegate(together);
    // Both recognizers share the delegate that lets them work together; the test needs one drag to
    // be a swipe and a pan at once.
    pan->setDelegate(together);
    target->addGestureRecognizer(swipe);
    target->addGestureRecognizer(pan);
    pf::UITestDriver::showRoot(root);
    pf::ScreenInput input;
    input.pointerDown({300, 300});
    for (int i = 1; i <= 6; ++i) {
        pf::UITestDriver::advance(1.0 / 60);
        // Six moves of 40 points take x from 300 to 60 in a tenth of a second, which is 2400
        // points a second to the left.
        input.pointerMove({300 - 40.0 * i, 300});
    }
    // Released at the place of the last move, so the release adds no distance of its own.
    input.pointerUp({60, 300});
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"swipe left", "pan ended"}));
    EXPECT_NEAR(velocity, -40 * 60, 1) << "points per second, as the fingers moved";
}

TEST_F(ScreenInputTest, TurningTheDeviceTurnsTheInterfaceAndTheWindowWhereTheScreenAllowsIt) {
    struct Case {
        pf::DeviceOrientation turn;
        pf::InterfaceOrientation interface;
        pf::Size window;
    };
    auto root = pf::ViewController::create();
    auto window = pf::UITestDriver::showRoot(root);
    // The upright size is read before any turn; the landscape size is the same with its sides
    // swapped, so the test depends on no particular screen.
    const pf::Size portrait = window->bounds().size;
    const pf::Size landscape{portrait.height, portrait.width};
    // A phone turns to both landscapes and back, never upside down.
    const std::vector<Case> cases = {
        // The device's left is the interface's right: the home button is then on the right.
        {pf::DeviceOrientation::LandscapeLeft, pf::InterfaceOrientation::LandscapeRight, landscape},
        {pf::DeviceOrientation::PortraitUpsideDown, pf::InterfaceOrientation::LandscapeRight, landscape},
        {pf::DeviceOrientation::LandscapeRight, pf::InterfaceOrientation::LandscapeLeft, landscape},
        {pf::DeviceOrientation::Portrait, pf::InterfaceOrientation::Portrait, portrait},
    };
    pf::ScreenInput input;
    // The cases run on one window, and each starts from the orientation the last one left. That is
    // how the upside down case can expect the landscape of the case before it: the device turns,
    // and the interface stays.
    for (const Case& c : cases) {
        input.turnDevice(c.turn);
        pf::UITestDriver::advance(1);
        // The device reports each turn, even the one that the interface does not follow.
        EXPECT_EQ(pf::Device::currentDevice()->orientation(), c.turn);
        EXPECT_EQ(pf::Application::sharedApplication()->statusBarOrientation(), c.interface)
            << static_cast<long>(c.turn);
        EXPECT_EQ(window->bounds().size, c.window) << static_cast<long>(c.turn);
    }
}

/// A screen that takes only the orientations of its mask.
class TurningScreen : public pf::ViewController {
public:
    // The mask is fixed for the life of the screen, so a change in what is allowed can come only
    // from another screen being on top.
    explicit TurningScreen(unsigned long mask) : mask_(mask) {}
    unsigned long supportedInterfaceOrientations() const override { return mask_; }

private:
    unsigned long mask_;
};

// A turn the screen on top refused is taken once a screen that allows it comes
// on top, and a screen that does not take the interface's orientation turns it
// back, as the phone does after a presentation and a dismissal.
TEST_F(ScreenInputTest, ARefusedTurnIsTakenOnceALaterScreenAllowsIt) {
    auto root = std::make_shared<TurningScreen>(pf::kInterfaceOrientationMaskPortrait);
    auto window = pf::UITestDriver::showRoot(root);
    const pf::Size portrait = window->bounds().size;
    // The sides swapped, as the window should be while a landscape screen is showing.
    const pf::Size landscape{portrait.height, portrait.width};
    auto app = pf::Application::sharedApplication();
    pf::ScreenInput input;
    input.turnDevice(pf::DeviceOrientation::LandscapeLeft);
    pf::UITestDriver::advance(1);
    // Stops the test if the turn was taken, because the cases below rest on a device lying on its
    // side under an upright interface.
    ASSERT_EQ(app->statusBarOrientation(), pf::InterfaceOrientation::Portrait) << "the portrait screen refuses";

    struct Case {
        const char* what;
        unsigned long mask;
        pf::InterfaceOrientation interface;
    };
    const std::vector<Case> cases = {
        {"a screen that turns", pf::kInterfaceOrientationMaskAllButUpsideDown,
         pf::InterfaceOrientation::LandscapeRight},
        {"a portrait screen", pf::kInterfaceOrientationMaskPortrait, pf::InterfaceOrientation::Portrait},
    };
    // The device is not turned again in this loop; what changes the interface is the screen that
    // comes on top. The first takes up the refused turn as LandscapeRight, the second allows
    // portrait alone and stays upright.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto shown = std::make_shared<TurningScreen>(c.mask);
        root->presentViewController(shown, true);
        pf::UITestDriver::advance(1);
        EXPECT_EQ(app->statusBarOrientation(), c.interface);
        // The window has to follow the interface, so its size is checked along with the
        // orientation.
        EXPECT_EQ(window->bounds().size, c.interface == pf::InterfaceOrientation::Portrait ? portrait : landscape);
        // Back on the portrait root: it does not take landscape, so the interface turns back.
        root->dismissViewControllerAnimated(true);
        pf::UITestDriver::advance(1);
        EXPECT_EQ(app->statusBarOrientation(), pf::InterfaceOrientation::Portrait);
        EXPECT_EQ(window->bounds().size, portrait);
    }
    // The device is shared, as currentDevice() gives it to all, and still lies on its side here;
    // this puts it upright again.
    input.turnDevice(pf::DeviceOrientation::Portrait);
    pf::UITestDriver::advance(1);
}

class RecordingSearch : public pf::SearchBarDelegate {
public:
    void searchBarSearchButtonClicked(const std::shared_ptr<pf::SearchBar>& bar) override {
        // One entry for each submitted search, so the test can tell a second submission from a
        // single one.
        searches.push_back(bar->text());
    }
    std::vector<std::string> searches;
};

TEST_F(ScreenInputTest, TextReachesAnAlertsFieldAndEnterSubmitsASearch) {
    auto s = std::make_shared<InputScene>();
    s->show(s);
    // It covers y 396 to 440, the place of row 9 while the table is at its top. Added after the
    // table, it lies over it and gets the touches there.
    auto bar = pf::SearchBar::create(Rect(0, 396, 320, 44));  // over the table's last rows
    auto search = std::make_shared<RecordingSearch>();
    bar->setDelegate(search);
    s->root->view()->addSubview(bar);
    pf::UITestDriver::runUntilIdle();
    pf::ScreenInput input;
    auto click = [&](Point p) {
        input.pointerDown(p);
        pf::UITestDriver::advance(0.05);
        input.pointerUp(p);
        pf::UITestDriver::runUntilIdle();
    };

    // An alert with a field: the field takes the keyboard as it comes up.
    auto alert = pf::AlertController::alertControllerWithTitle("Name", "", pf::AlertControllerStyle::Alert);
    // A null handler adds a field with nothing set up on it.
    alert->addTextFieldWithConfigurationHandler(nullptr);
    alert->addAction(pf::AlertAction::actionWithTitle("OK", pf::AlertActionStyle::Default));
    s->root->presentViewController(alert, true);
    // The presentation is animated, so the field's focus and the keyboard are checked after it has
    // had time to finish.
    pf::UITestDriver::advance(1);
    auto field = alert->textFields().front();
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(pf::Application::sharedApplication()->isKeyboardVisible());
    // "Trip" loses its p to Backspace, "ps 2024" makes it "Trips 2024", and the accented letter
    // then arrives by itself. Backspace goes through pressKey() here, where the table of cases
    // above uses pressBackspace().
    input.typeText("Trip");
    input.pressKey(pf::ScreenInput::Key::Backspace);
    input.typeText("ps 2024");
    input.typeText("\u00e9");
    EXPECT_EQ(field->text(), "Trips 2024\u00e9");
    // A click on the field keeps it; the text stays.
    click(field->convertPointToView(field->bounds().center(), nullptr));
    input.typeText("!");
    // The new character stands at the end, so the click in the middle of the field neither took
    // the focus away nor put the insertion point inside the text.
    EXPECT_EQ(field->text(), "Trips 2024\u00e9!");
    // The row frames are relative to the alert's own view and have to be converted. Row 0 is "OK",
    // the one action added.
    click(alert->view()->convertPointToView(alert->actionRowFrames().at(0).center(), nullptr));
    pf::UITestDriver::advance(1);
    EXPECT_EQ(s->root->presentedViewController(), nullptr);
    // The keyboard goes with the alert whose field had it, so the search bar below has to bring up
    // its own focus by the click.
    EXPECT_FALSE(pf::Application::sharedApplication()->isKeyboardVisible());

    // The search bar: a click on it, the query, Enter.
    click(bar->convertPointToView(bar->bounds().center(), nullptr));
    EXPECT_TRUE(bar->searchTextField()->isFirstResponder()) << pf::UITestDriver::screenText();
    input.typeText("canal boats");
    input.pressKey(pf::ScreenInput::Key::Enter);
    // One entry means that Enter submitted the query once, with all of its text.
    EXPECT_EQ(search->searches, std::vector<std::string>{"canal boats"});
}

}  // namespace
