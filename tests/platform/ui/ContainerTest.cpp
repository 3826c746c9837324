/*
 * Checks how containers pass appearance on to their controllers: a plain parent, a navigation
 * controller and a popover. Named controllers and the tests' delegates write to one log in the
 * fixture, so the order of appearance calls and delegate calls can be compared as a list. Tests
 * clear the log between steps, to look at one transition at a time.
 */
#include <gtest/gtest.h>

#include "UITestFixture.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace pf;

namespace {

using Lines = std::vector<std::string>;

class ContainerTest : public pftest::UITest {
protected:
    pftest::Log log;
};

// Logs its four appearance calls under its own name. It holds a reference to the log, so the log
// must outlive any callback.
class Named : public ViewController {
public:
    // The title is read from name_ because the parameter has already been moved from.
    Named(std::string name, pftest::Log& log) : name_(std::move(name)), log_(log) { setTitle(name_); }
    void viewWillAppear(bool) override { log_(name_ + ".viewWillAppear"); }
    void viewDidAppear(bool) override { log_(name_ + ".viewDidAppear"); }
    void viewWillDisappear(bool) override { log_(name_ + ".viewWillDisappear"); }
    void viewDidDisappear(bool) override { log_(name_ + ".viewDidDisappear"); }

private:
    std::string name_;
    pftest::Log& log_;
};

}  // namespace

TEST_F(ContainerTest, ChildrenInsideTheViewFollowTheParentsAppearance) {
    auto parent = std::make_shared<Named>("parent", log);
    auto child = std::make_shared<Named>("child", log);
    auto detached = std::make_shared<Named>("detached", log);  // a child whose view is elsewhere
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    // Completes the move once the child's view is in place; addChildViewController began it.
    child->didMoveToParentViewController(parent);
    parent->addChildViewController(detached);
    auto window = UITestDriver::showRoot(parent);
    // Within each phase the parent comes before its child, and both have heard the will call
    // before either hears the did call. The detached child hears nothing, because its view is not
    // inside the parent's.
    EXPECT_EQ(log.lines,
              (Lines{"parent.viewWillAppear", "child.viewWillAppear", "parent.viewDidAppear", "child.viewDidAppear"}));
    log.clear();
    // Hiding the window counts as disappearing, with no controller removed.
    window->setHidden(true);
    EXPECT_EQ(log.lines, (Lines{"parent.viewWillDisappear", "child.viewWillDisappear", "parent.viewDidDisappear",
                                "child.viewDidDisappear"}));
    child->removeFromParentViewController();
    EXPECT_TRUE(parent->childViewControllers() == std::vector<ViewControllerPtr>{detached});
}

TEST_F(ContainerTest, SettingTheStackTellsTheDelegateAndKeepsOnlyTheNewControllers) {
    // The log pointer has no initial value, so it must be set before the delegate is installed.
    struct Delegate : NavigationControllerDelegate {
        pftest::Log* log;
        void willShowViewController(const std::shared_ptr<NavigationController>&,
                                    const std::shared_ptr<ViewController>& vc, bool animated) override {
            (*log)("willShow " + vc->title() + (animated ? " animated" : ""));
        }
        void didShowViewController(const std::shared_ptr<NavigationController>&,
                                   const std::shared_ptr<ViewController>& vc, bool) override {
            (*log)("didShow " + vc->title());
        }
    };
    auto delegate = std::make_shared<Delegate>();
    delegate->log = &log;
    auto a = std::make_shared<Named>("A", log), b = std::make_shared<Named>("B", log),
         c = std::make_shared<Named>("C", log);
    auto nav = NavigationController::create(a);
    nav->setDelegate(delegate);
    UITestDriver::showRoot(nav);
    nav->pushViewController(b, false);
    log.clear();
    // The stack goes from A, B to A, C, so B leaves the top and C takes it. A is covered both
    // before and after and logs nothing.
    nav->setViewControllers({a, c}, true);
    // An animated change logs only the will calls at first; the rest wait until the transition
    // ends.
    EXPECT_EQ(log.lines, (Lines{"willShow C animated", "B.viewWillDisappear", "C.viewWillAppear"}));
    // Long enough for the transition to finish, after which didShow is the last line.
    UITestDriver::advance(0.35);
    EXPECT_EQ(log.lines.back(), "didShow C");
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(c->navigationController(), nav);
    // One bar item for each controller on the stack.
    EXPECT_EQ(nav->navigationBar()->items().size(), 2u);
    EXPECT_EQ(nav->visibleViewController(), c);
    auto modal = ViewController::create();
    c->presentViewController(modal, false);
    // A controller presented over the top one counts as the visible one, though it is not on the
    // stack.
    EXPECT_EQ(nav->visibleViewController(), modal);
    // The same controller twice is refused.
    nav->dismissViewControllerAnimated(false);
    // The push is ignored without an exception, and the stack keeps its two controllers.
    nav->pushViewController(c, false);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(ContainerTest, APopoverShowsItsContentAndTellsOnlyOfUserDismissals) {
    // Set before the window and the popover are made, so that the whole test runs under the pad
    // idiom.
    Device::currentDevice()->setUserInterfaceIdiom(UserInterfaceIdiom::Pad);
    struct Delegate : PopoverControllerDelegate {
        pftest::Log* log;
        // The answer to the question whether a tap outside may close the popover. Tests switch it
        // to try both.
        bool allow = true;
        bool popoverControllerShouldDismissPopover(const std::shared_ptr<PopoverController>&) override {
            (*log)("should dismiss");
            return allow;
        }
        void popoverControllerDidDismissPopover(const std::shared_ptr<PopoverController>&) override {
            (*log)("did dismiss");
        }
    };
    auto host = ViewController::create();
    auto window = UITestDriver::showRoot(host);
    auto content = std::make_shared<Named>("menu", log);
    content->setPreferredContentSize({200, 300});
    auto popover = std::make_shared<PopoverController>(content);
    auto delegate = std::make_shared<Delegate>();
    delegate->log = &log;
    popover->setDelegate(delegate);
    popover->presentPopoverFromRect(Rect(100, 100, 40, 40), host->view(), kPopoverArrowDirectionUp, false);
    EXPECT_TRUE(popover->isPopoverVisible());
    // The popover hangs below the rect, centered on it: the middle is 100 + 20 = 120, less half of
    // 200 gives x 20, and the rect's lower edge gives y 140. The size is the content's preferred
    // one.
    EXPECT_EQ(popover->popoverView()->frame(), Rect(20, 140, 200, 300));
    EXPECT_EQ(popover->popoverArrowDirection(), kPopoverArrowDirectionUp);
    EXPECT_NE(UITestDriver::screenText().find("  popover\n    Named \"menu\"\n"), std::string::npos)
        << UITestDriver::screenText();
    // The delegate refuses, so the tap reports false and the popover stays up for the second
    // attempt.
    delegate->allow = false;
    EXPECT_FALSE(UITestDriver::tapOutsidePopover());
    delegate->allow = true;
    EXPECT_TRUE(UITestDriver::tapOutsidePopover());
    EXPECT_FALSE(popover->isPopoverVisible());
    // One question for each of the two taps, but only the allowed one makes the content disappear.
    // The delegate hears of the dismissal after the content has gone.
    EXPECT_EQ(log.lines, (Lines{"menu.viewWillAppear", "menu.viewDidAppear", "should dismiss", "should dismiss",
                                "menu.viewWillDisappear", "menu.viewDidDisappear", "did dismiss"}));
    log.clear();
    popover->presentPopoverFromBarButtonItem(BarButtonItem::withTitle("Sort", BarButtonItemStyle::Plain, nullptr),
                                             kPopoverArrowDirectionAny, false);
    // Dismissed by code, not by the user: the delegate is neither asked nor told, so only the
    // content's own calls are logged.
    popover->dismissPopoverAnimated(false);
    EXPECT_EQ(log.lines,
              (Lines{"menu.viewWillAppear", "menu.viewDidAppear", "menu.viewWillDisappear", "menu.viewDidDisappear"}));
    // The content's view leaves the window with the popover, while the controller itself lives on.
    EXPECT_EQ(content->view()->window(), nullptr);
}
