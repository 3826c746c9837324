/*
 * Checks which lifecycle calls view controllers receive, and in what order, when they are pushed,
 * popped, presented, dismissed, switched by tab or rotated. Recording controllers write each call
 * into one shared log; a test clears the log, performs a single action and compares the lines that
 * came. Transitions run on the test driver's clock, so animated ones are caught half-way by
 * advancing it in steps. Clearing the log just before the action matters, since setting up a
 * screen writes lines of its own.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UITestFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace pf;

namespace {

class LifecycleTest : public pftest::UITest {
protected:
    // One log for all the controllers of a test, so lines from different controllers stand in the
    // order in which the calls came.
    pftest::Log log;
};

// Writes its name and the call into the log for each lifecycle method it overrides. The overrides
// do not call the base class.
class Screen_ : public ViewController {
public:
    // The title is set from the member, because the parameter has been moved from by then. The tab
    // test finds its tab by this title.
    Screen_(std::string name, pftest::Log& log) : name_(std::move(name)), log_(log) { setTitle(name_); }
    void viewDidLoad() override { log_(name_ + ".viewDidLoad"); }
    // Only this method notes the animation flag; the other lines read the same with or without it.
    void viewWillAppear(bool animated) override { log_(name_ + ".viewWillAppear" + (animated ? "(animated)" : "")); }
    void viewDidAppear(bool) override { log_(name_ + ".viewDidAppear"); }
    void viewWillDisappear(bool) override { log_(name_ + ".viewWillDisappear"); }
    void viewDidDisappear(bool) override { log_(name_ + ".viewDidDisappear"); }
    void didReceiveMemoryWarning() override { log_(name_ + ".didReceiveMemoryWarning"); }
    void willMoveToParentViewController(const std::shared_ptr<ViewController>& p) override {
        // A null parent means that the controller is leaving its container, and the line says so.
        log_(name_ + (p ? ".willMoveToParent" : ".willMoveToParent(nil)"));
    }
    void didMoveToParentViewController(const std::shared_ptr<ViewController>& p) override {
        log_(name_ + (p ? ".didMoveToParent" : ".didMoveToParent(nil)"));
    }
    void willRotateToInterfaceOrientation(InterfaceOrientation o, double) override {
        // Orientations are logged as numbers; in the rotation test 1 is portrait and 3 landscape
        // right.
        log_(name_ + ".willRotate " + std::to_string(static_cast<long>(o)));
    }
    void didRotateFromInterfaceOrientation(InterfaceOrientation o) override {
        log_(name_ + ".didRotate from " + std::to_string(static_cast<long>(o)));
    }

private:
    std::string name_;
    // A reference, so the log has to outlive the controller that writes into it.
    pftest::Log& log_;
};

std::shared_ptr<Screen_> make(const std::string& name, pftest::Log& log) {
    return std::make_shared<Screen_>(name, log);
}

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(LifecycleTest, PushAndPopTellTheLeavingControllerFirst) {
    auto a = make("A", log);
    auto nav = NavigationController::create(a);
    UITestDriver::showRoot(nav);
    // The root is told of both moves to its parent before its view loads. A pushed controller
    // hears of the second only after it has appeared, as the push below shows.
    EXPECT_EQ(log.lines, (Lines{"A.willMoveToParent", "A.didMoveToParent", "A.viewDidLoad", "A.viewWillAppear",
                                "A.viewDidAppear"}));
    log.clear();
    auto b = make("B", log);
    nav->pushViewController(b, false);
    EXPECT_EQ(log.lines, (Lines{"B.willMoveToParent", "B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear",
                                "A.viewDidDisappear", "B.viewDidAppear", "B.didMoveToParent"}));
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(b->navigationController(), nav);
    // The covered controller keeps its loaded view, but the view is no longer in the window.
    EXPECT_EQ(a->viewIfLoaded()->window(), nullptr);
    log.clear();
    // The pop gives back the controller it removed. With only the root left, the same call a few
    // lines down returns null and removes nothing.
    EXPECT_EQ(nav->popViewControllerAnimated(false), b);
    EXPECT_EQ(log.lines, (Lines{"B.willMoveToParent(nil)", "B.viewWillDisappear", "A.viewWillAppear",
                                "B.viewDidDisappear", "A.viewDidAppear", "B.didMoveToParent(nil)"}));
    EXPECT_EQ(b->navigationController(), nullptr);
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // the root stays
}

TEST_F(LifecycleTest, AnimatedPushRunsOnTheClock) {
    auto a = make("A", log);
    auto nav = NavigationController::create(a);
    UITestDriver::showRoot(nav);
    log.clear();
    auto b = make("B", log);
    nav->pushViewController(b, true);
    // Only the first half of the calls has come when an animated push returns; the "did" calls
    // wait for the transition to end.
    EXPECT_EQ(log.lines,
              (Lines{"B.willMoveToParent", "B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear(animated)"}));
    EXPECT_TRUE(b->isMovingToParentViewController());
    log.clear();
    // The transition is still running after 0.3 seconds and over after 0.4, so it ends somewhere
    // between the two steps.
    UITestDriver::advance(0.3);
    EXPECT_TRUE(log.lines.empty());
    UITestDriver::advance(0.1);
    EXPECT_EQ(log.lines, (Lines{"A.viewDidDisappear", "B.viewDidAppear", "B.didMoveToParent"}));
    EXPECT_FALSE(b->isMovingToParentViewController());
    // A push during a transition first ends the one under way.
    log.clear();
    auto c = make("C", log);
    auto d = make("D", log);
    nav->pushViewController(c, true);
    // The second push comes with no clock time in between, so C's transition has to be finished on
    // the spot. All of C's calls, up to didMoveToParent, therefore stand in the log before D's
    // first.
    nav->pushViewController(d, true);
    UITestDriver::advance(1);
    EXPECT_EQ(log.lines,
              (Lines{"C.willMoveToParent", "C.viewDidLoad", "B.viewWillDisappear", "C.viewWillAppear(animated)",
                     "B.viewDidDisappear", "C.viewDidAppear", "C.didMoveToParent", "D.willMoveToParent",
                     "D.viewDidLoad", "C.viewWillDisappear", "D.viewWillAppear(animated)", "C.viewDidDisappear",
                     "D.viewDidAppear", "D.didMoveToParent"}));
    EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{a, b, c, d}));
}

TEST_F(LifecycleTest, PopToRootTellsOnlyTheTopAndTheRoot) {
    auto a = make("A", log), b = make("B", log), c = make("C", log);
    auto nav = NavigationController::create(a);
    UITestDriver::showRoot(nav);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    log.clear();
    auto popped = nav->popToRootViewControllerAnimated(false);
    // The removed controllers are returned from the bottom of the stack up, without the root. B
    // was covered by C, so it hears only of losing its parent and nothing about appearing.
    EXPECT_EQ(popped, (std::vector<ViewControllerPtr>{b, c}));
    EXPECT_EQ(log.lines,
              (Lines{"B.willMoveToParent(nil)", "C.willMoveToParent(nil)", "C.viewWillDisappear", "A.viewWillAppear",
                     "C.viewDidDisappear", "A.viewDidAppear", "B.didMoveToParent(nil)", "C.didMoveToParent(nil)"}));
}

TEST_F(LifecycleTest, FullScreenPresentationCoversThePresenter) {
    auto a = make("A", log);
    auto nav = NavigationController::create(a);
    auto window = UITestDriver::showRoot(nav);
    log.clear();
    auto m = make("M", log);
    bool presented = false;
    // The request is made on the controller inside the stack, though the stack is what gets
    // covered. The completion writes to the same log, which places it after the last "did" call.
    a->presentViewController(m, false, [&] {
        log("presented");
        presented = true;
    });
    EXPECT_TRUE(presented);
    EXPECT_EQ(log.lines, (Lines{"M.viewDidLoad", "A.viewWillDisappear", "M.viewWillAppear", "A.viewDidDisappear",
                                "M.viewDidAppear", "presented"}));
    // The outermost container presents; its view leaves the window.
    EXPECT_EQ(nav->presentedViewController(), m);
    // Both the inner controller and its container report the presented one, while the presented
    // one names only the container as its presenter.
    EXPECT_EQ(a->presentedViewController(), m);
    EXPECT_EQ(m->presentingViewController(), nav);
    EXPECT_EQ(nav->view()->window(), nullptr);
    EXPECT_EQ(m->view()->superview(), window);
    log.clear();
    // Called on the presented controller itself, and the presenter still takes it down.
    m->dismissViewControllerAnimated(true, [&] { log("dismissed"); });
    EXPECT_EQ(log.lines, (Lines{"M.viewWillDisappear", "A.viewWillAppear(animated)"}));
    EXPECT_TRUE(m->isBeingDismissed());
    // Long enough for the transition to end. The "did" calls come only then, and the completion
    // after them.
    UITestDriver::advance(0.35);
    EXPECT_EQ(log.lines, (Lines{"M.viewWillDisappear", "A.viewWillAppear(animated)", "M.viewDidDisappear",
                                "A.viewDidAppear", "dismissed"}));
    EXPECT_EQ(nav->view()->window(), window);
    EXPECT_EQ(m->view()->superview(), nullptr);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

TEST_F(LifecycleTest, SheetsOnAPadLeaveThePresenterOnScreen) {
    struct Case {
        UserInterfaceIdiom idiom;
        Lines expected;
    } cases[] = {
        {UserInterfaceIdiom::Pad, {"M.viewDidLoad", "M.viewWillAppear", "M.viewDidAppear"}},
        {UserInterfaceIdiom::Phone,
         {"M.viewDidLoad", "A.viewWillDisappear", "M.viewWillAppear", "A.viewDidDisappear", "M.viewDidAppear"}},
    };
    for (auto& c : cases) {
        // The second case starts afresh; otherwise the window and the presented sheet of the first
        // would still be there.
        UITestDriver::reset();
        // Set before the root is shown, so that the screen comes up as the right kind of device.
        Device::currentDevice()->setUserInterfaceIdiom(c.idiom);
        auto a = make("A", log);
        UITestDriver::showRoot(a);
        log.clear();
        auto m = make("M", log);
        // The same style is asked for in both cases. On the pad A hears nothing, as it stays
        // visible around the sheet; on the phone the sheet covers it like a full screen.
        m->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
        a->presentViewController(m, false);
        EXPECT_EQ(log.lines, c.expected);
        if (c.idiom == UserInterfaceIdiom::Pad) {
            // The sheet is 540 by 620 and centred: 114 × 2 + 540 = 768 and 202 × 2 + 620 = 1024,
            // the pad's size in points.
            EXPECT_EQ(m->view()->frame(), Rect(114, 202, 540, 620));
        }
    }
}

TEST_F(LifecycleTest, APresenterThatAlreadyPresentsRefuses) {
    auto a = make("A", log);
    UITestDriver::showRoot(a);
    a->presentViewController(make("M", log), false);
    log.clear();
    bool ran = false;
    a->presentViewController(make("N", log), false, [&] { ran = true; });
    // A refused presentation does not run its completion, so a caller cannot count on being called
    // back.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.lines.empty());
    ASSERT_FALSE(UIRuntime::warnings().empty());
    EXPECT_NE(UIRuntime::warnings().back().find("already presenting"), std::string::npos);
    // Nor may a controller whose view is not on screen present.
    auto offscreen = make("O", log);
    // This controller was never put in a window, and it is refused with a warning of its own.
    offscreen->presentViewController(make("P", log), false);
    EXPECT_NE(UIRuntime::warnings().back().find("not in the window hierarchy"), std::string::npos);
}

TEST_F(LifecycleTest, DismissingAChainTakesEverythingAbove) {
    auto a = make("A", log), b = make("B", log), c = make("C", log);
    UITestDriver::showRoot(a);
    a->presentViewController(b, false);
    b->presentViewController(c, false);
    log.clear();
    // Called on the bottom of the chain, it removes both B and C in one go.
    a->dismissViewControllerAnimated(false, [&] { log("done"); });
    // B, under C, is no longer on screen: only the top one and the presenter hear of it.
    EXPECT_EQ(log.lines,
              (Lines{"C.viewWillDisappear", "A.viewWillAppear", "C.viewDidDisappear", "A.viewDidAppear", "done"}));
    // The links are cleared all along the chain, for the middle controller as well as for both
    // ends.
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(c->presentingViewController(), nullptr);
    EXPECT_EQ(a->view()->window(), UITestDriver::keyWindow());
    // With nothing to dismiss the completion still comes, on the next turn.
    log.clear();
    a->dismissViewControllerAnimated(false, [&] { log("nothing to dismiss"); });
    // Nothing has run yet when the call returns. The completion was queued, and the driver's next
    // turn runs it.
    EXPECT_TRUE(log.lines.empty());
    UITestDriver::runUntilIdle();
    EXPECT_EQ(log.lines, (Lines{"nothing to dismiss"}));
}

// A screen dismissed with a transition whose completion presents the next,
// and a second dismissal while that first transition still runs (a sign-in
// screen leaving, the device list coming, a connection closing every modal):
// whatever happens, the presenter ends up on screen.
TEST_F(LifecycleTest, ADismissalDuringAnotherLeavesThePresenterOnScreen) {
    auto a = make("A", log);
    auto nav = NavigationController::create(a);
    auto window = UITestDriver::showRoot(nav);
    auto m = make("M", log);
    auto n = make("N", log);
    a->presentViewController(m, false);
    // The dismissal is still animating when the next line runs, and its completion wants to
    // present another screen.
    nav->dismissViewControllerAnimated(true, [&] { nav->presentViewController(n, true); });
    nav->dismissViewControllerAnimated(false, [&] { log("second dismissal done"); });
    // Enough time for the transitions under way, and for any that a completion started, to end
    // before the state is checked.
    UITestDriver::advance(1);
    UITestDriver::runUntilIdle();
    EXPECT_EQ(nav->view()->window(), window);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(m->view()->superview(), nullptr);
    EXPECT_EQ(n->view()->superview(), nullptr);
    // Only the last line and the final state are fixed; the order of the calls in between is left
    // open.
    EXPECT_EQ(log.lines.back(), "second dismissal done");
    // A presentation whose dismissal came first no longer covers the presenter when it would have ended.
    nav->presentViewController(m, true);
    // The animated presentation has not ended yet. Had its ending still run afterwards, it would
    // have taken the presenter's view out of the window with nothing left to cover it.
    m->dismissViewControllerAnimated(false);
    UITestDriver::advance(1);
    EXPECT_EQ(nav->view()->window(), window);
}

TEST_F(LifecycleTest, TabSwitchAndMemoryWarnings) {
    auto a = make("A", log), b = make("B", log);
    auto tabs = TabBarController::create();
    tabs->setViewControllers({a, b});
    UITestDriver::showRoot(tabs);
    EXPECT_EQ(tabs->selectedViewController(), a);
    log.clear();
    // B's view is loaded on this first visit and not when the tabs were set.
    EXPECT_TRUE(UITestDriver::tapTab("B"));
    EXPECT_EQ(log.lines, (Lines{"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear",
                                "B.viewDidAppear"}));
    EXPECT_EQ(b->tabBarController(), tabs);
    log.clear();
    auto never = make("never shown", log);  // no view, never on screen: not told
    Application::sharedApplication()->receiveMemoryWarning();
    // Sorted, because the test does not care which controller is warned first.
    std::sort(log.lines.begin(), log.lines.end());
    EXPECT_EQ(log.lines, (Lines{"A.didReceiveMemoryWarning", "B.didReceiveMemoryWarning"}));
}

TEST_F(LifecycleTest, RotationAsksTheTopControllerAndTellsTheVisibleOnes) {
    // A controller that accepts portrait only; it shows whose wishes count when it is on top.
    struct PortraitOnly : Screen_ {
        using Screen_::Screen_;
        unsigned long supportedInterfaceOrientations() const override { return kInterfaceOrientationMaskPortrait; }
    };
    auto a = make("A", log);
    auto nav = NavigationController::create(a);
    auto window = UITestDriver::showRoot(nav);
    log.clear();
    // Device and interface turn opposite ways: a device in landscape left shows its interface in
    // landscape right.
    Device::currentDevice()->setOrientation(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(Application::sharedApplication()->statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(log.lines, (Lines{"A.willRotate 3", "A.didRotate from 1"}));
    // The portrait window of 320 by 568 with its sides exchanged.
    EXPECT_EQ(window->bounds().size, (Size{568, 320}));
    EXPECT_EQ(a->view()->bounds().size.width, 568);
    log.clear();
    auto locked = std::make_shared<PortraitOnly>("P", log);
    nav->presentViewController(locked, false);
    log.clear();
    Device::currentDevice()->setOrientation(DeviceOrientation::FaceUp);  // no interface change
    // This would turn the interface to landscape left, but the controller on top accepts portrait
    // only. Nothing is told, and the status bar stays at its last orientation.
    Device::currentDevice()->setOrientation(DeviceOrientation::LandscapeRight);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(Application::sharedApplication()->statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    Device::currentDevice()->setOrientation(DeviceOrientation::Portrait);
    // Portrait is accepted, and the change is from 3, the landscape kept until now. Only the
    // presented controller hears of it, as A is covered.
    EXPECT_EQ(log.lines, (Lines{"P.willRotate 1", "P.didRotate from 3"}));
}

// However a container is hosted, its appearance reaches the controller it
// shows: a host that adds the container's view itself and calls its methods,
// a pop-over, a presentation. What the container pushes while shown is told
// too, and hiding it tells the one then on top.
TEST_F(LifecycleTest, AContainersAppearanceReachesWhatItShowsHoweverItIsHosted) {
    // One way of hosting a container: a name for failure messages, and a pair of functions that
    // put the container on screen over another controller and take it off.
    struct Host {
        const char* name;
        std::function<void(const std::shared_ptr<ViewController>& below, const std::shared_ptr<ViewController>& shown)>
            show;
        std::function<void(const std::shared_ptr<ViewController>& below, const std::shared_ptr<ViewController>& shown)>
            hide;
    };
    // Declared outside the functions, since the one that shows the pop-over and the one that hides
    // it need the same object. Each showing replaces it with a new one.
    std::shared_ptr<PopoverController> popover;
    const Host hosts[] = {
        {"its own methods called",
         [](const auto& below, const auto& shown) {
             // The view joins the window before the calls are made, and is taken out after them
             // when hiding. The container hears only what this host tells it and has to pass it
             // on.
             below->view()->addSubview(shown->view());
             shown->viewWillAppear(false);
             shown->viewDidAppear(false);
         },
         [](const auto&, const auto& shown) {
             shown->viewWillDisappear(false);
             shown->viewDidDisappear(false);
             shown->view()->removeFromSuperview();
         }},
        {"a pop-over",
         [&](const auto& below, const auto& shown) {
             popover = std::make_shared<PopoverController>(shown);
             popover->presentPopoverFromRect(Rect(100, 100, 40, 40), below->view(), kPopoverArrowDirectionUp, false);
         },
         [&](const auto&, const auto&) { popover->dismissPopoverAnimated(false); }},
        {"a presentation", [](const auto& below, const auto& shown) { below->presentViewController(shown, false); },
         [](const auto& below, const auto&) { below->dismissViewControllerAnimated(false, nullptr); }},
    };
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.name);
        UITestDriver::reset();
        // All three hosts run as a pad, so that the pop-over is tried on the device it is meant
        // for.
        Device::currentDevice()->setUserInterfaceIdiom(UserInterfaceIdiom::Pad);
        auto below = ViewController::create();
        UITestDriver::showRoot(below);
        auto panel = make("Panel", log);
        auto nav = NavigationController::create(panel);
        // Putting the panel into the stack has already logged its move to a parent, which is not
        // part of what the host causes.
        log.clear();
        host.show(below, nav);
        // The same three lines are expected from each host. The controller below is a plain one
        // and writes nothing, even when it is covered.
        EXPECT_EQ(log.lines, (Lines{"Panel.viewDidLoad", "Panel.viewWillAppear", "Panel.viewDidAppear"}));
        log.clear();
        // Pushed while the container is on screen, so both the panel and the new controller get
        // their appearance calls.
        nav->pushViewController(make("List", log), false);
        EXPECT_EQ(log.lines,
                  (Lines{"List.willMoveToParent", "List.viewDidLoad", "Panel.viewWillDisappear", "List.viewWillAppear",
                         "Panel.viewDidDisappear", "List.viewDidAppear", "List.didMoveToParent"}));
        log.clear();
        host.hide(below, nav);
        // Only the controller on top is told; the panel under it had already disappeared when it
        // was covered.
        EXPECT_EQ(log.lines, (Lines{"List.viewWillDisappear", "List.viewDidDisappear"}));
        log.clear();
        host.show(below, nav);
        // Shown a second time, the container still has the list on top. Its view is already
        // loaded, so no viewDidLoad comes again.
        EXPECT_EQ(log.lines, (Lines{"List.viewWillAppear", "List.viewDidAppear"})) << "shown again";
    }
}
