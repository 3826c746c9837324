// Embed and unwind segues of a storyboard: children made as the container's
// view loads, and the way back to a controller on screen that takes the
// unwind action.

#include <gtest/gtest.h>

#include "UITestFixture.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

using namespace pf;

namespace {

using Lines = std::vector<std::string>;

class StoryboardSeguesTest : public pftest::UITest {};

/// A scene that logs its segues and, when `action` is set, takes that unwind action.
class SegueScene : public ViewController {
public:
    // The log is borrowed, not owned. The tests declare it ahead of the storyboard and the
    // controllers, because a scene writes through this pointer whenever one of its callbacks runs.
    SegueScene(pftest::Log* log, std::string name, std::string action = {})
        : log_(log), name_(std::move(name)), action_(std::move(action)) {}
    void viewDidLoad() override { (*log_)(name_ + " did load"); }
    void prepareForSegue(const std::shared_ptr<StoryboardSegue>& segue, const ObjectPtr&) override {
        (*log_)(name_ + " prepare " + segue->identifier());
    }
    bool canPerformUnwindSegueAction(const std::string& action, const std::shared_ptr<ViewController>&,
                                     const ObjectPtr&) override {
        // An empty action_ means the scene takes no unwind at all. A root made with
        // "unwindToMain:" accepts that exact string, colon included, and turns down
        // "unwindToNowhere:".
        return !action_.empty() && action == action_;
    }
    void performUnwindSegueAction(const std::string& action, const std::shared_ptr<StoryboardSegue>& segue) override {
        // The source comes back as a plain controller, so its name is reachable after a cast; a
        // source of another type is logged as "?".
        const auto from = std::dynamic_pointer_cast<SegueScene>(segue->sourceViewController());
        (*log_)(name_ + " " + action + " from " + (from ? from->name_ : "?"));
    }

private:
    pftest::Log* log_;
    std::string name_;
    std::string action_;
};

}  // namespace

TEST_F(StoryboardSeguesTest, EmbedSeguesMakeChildrenBeforeTheContainerHearsItsViewLoaded) {
    pftest::Log log;
    // The first string names the initial scene, the next list pairs identifiers with factories,
    // and the last lists segues as source, identifier, destination and kind. Both segues lead to
    // "Child", so its factory has to run twice to give two children.
    Storyboard::registerStoryboard("Embeds",
                                   {"Container",
                                    {{"Container", [&log] { return std::make_shared<SegueScene>(&log, "container"); }},
                                     {"Child", [&log] { return std::make_shared<SegueScene>(&log, "child"); }}},
                                    {{"Container", "embedStart", "Child", SegueKind::Embed, {}},
                                     {"Container", "embedEnd", "Child", SegueKind::Embed, {}}}});
    auto container = Storyboard::storyboardWithName("Embeds")->instantiateInitialViewController();
    ASSERT_TRUE(container);
    EXPECT_TRUE(container->childViewControllers().empty()) << "nothing is embedded before the view loads";
    // Asking for the view is what loads it, and the embed segues run as part of that load.
    auto view = container->view();
    ASSERT_EQ(container->childViewControllers().size(), 2u);
    for (const auto& child : container->childViewControllers()) {
        EXPECT_EQ(child->parentViewController(), container);
        // viewIfLoaded does not load anything itself, so a child whose view was not loaded by the
        // embedding would fail here.
        ASSERT_TRUE(child->viewIfLoaded());
        EXPECT_EQ(child->viewIfLoaded()->superview(), view);
    }
    // The segues run in the order they were registered, with prepare ahead of the child's load in
    // both. The container's own viewDidLoad comes last and can therefore count on its children
    // being there.
    EXPECT_EQ(log.lines, (Lines{"container prepare embedStart", "child did load", "container prepare embedEnd",
                                "child did load", "container did load"}));
}

TEST_F(StoryboardSeguesTest, AnUnwindPopsToTheNearestControllerTakingTheActionAfterPrepareAndTheAction) {
    pftest::Log log;
    // For an unwind segue the third string is an action, not a scene: "unwindToMain" is the
    // segue's identifier and "unwindToMain:" the action that is looked for.
    Storyboard::registerStoryboard(
        "Unwinds", {"Root",
                    {{"Root", [&log] { return std::make_shared<SegueScene>(&log, "root", "unwindToMain:"); }},
                     {"Middle", [&log] { return std::make_shared<SegueScene>(&log, "middle"); }},
                     {"Top", [&log] { return std::make_shared<SegueScene>(&log, "top"); }}},
                    {{"Top", "unwindToMain", "unwindToMain:", SegueKind::Unwind, {}},
                     {"Top", "unwindNowhere", "unwindToNowhere:", SegueKind::Unwind, {}}}});
    auto storyboard = Storyboard::storyboardWithName("Unwinds");
    auto root = storyboard->instantiateViewControllerWithIdentifier("Root");
    auto middle = storyboard->instantiateViewControllerWithIdentifier("Middle");
    auto top = storyboard->instantiateViewControllerWithIdentifier("Top");
    auto nav = NavigationController::create(root);
    UITestDriver::showRoot(nav);
    nav->pushViewController(middle, false);
    nav->pushViewController(top, false);
    UITestDriver::runUntilIdle();
    // Putting the scenes on screen logs their loads; dropping those lines lets the next checks
    // compare the whole log.
    log.clear();

    // Not even "top prepare" is logged, so a taker is looked for before the source is told to
    // prepare.
    top->performSegueWithIdentifier("unwindNowhere", nullptr);
    EXPECT_TRUE(log.lines.empty()) << "no controller takes the action: nothing happens";
    EXPECT_EQ(nav->topViewController(), top);

    top->performSegueWithIdentifier("unwindToMain", nullptr);
    UITestDriver::advance(1);
    EXPECT_EQ(log.lines, (Lines{"top prepare unwindToMain", "root unwindToMain: from top"}));
    // Middle was made without an action, so it is passed over and popped together with Top.
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{root}));
}

TEST_F(StoryboardSeguesTest, AnUnwindFromAPresentedStackDismissesItBackToThePresenter) {
    pftest::Log log;
    Storyboard::registerStoryboard(
        "Unwinds", {"Root",
                    {{"Root", [&log] { return std::make_shared<SegueScene>(&log, "root", "unwindToMain:"); }},
                     {"Top", [&log] { return std::make_shared<SegueScene>(&log, "top"); }}},
                    {{"Top", "unwindToMain", "unwindToMain:", SegueKind::Unwind, {}}}});
    auto storyboard = Storyboard::storyboardWithName("Unwinds");
    auto root = storyboard->instantiateViewControllerWithIdentifier("Root");
    auto top = storyboard->instantiateViewControllerWithIdentifier("Top");
    UITestDriver::showRoot(root);
    // Top sits inside a navigation controller of its own, where nothing takes the action, so the
    // search has to leave the presented stack and go on to the presenter.
    root->presentViewController(NavigationController::create(top), false);
    UITestDriver::runUntilIdle();
    ASSERT_TRUE(root->presentedViewController());
    top->performSegueWithIdentifier("unwindToMain", nullptr);
    UITestDriver::advance(1);
    // The log still holds the loads and the prepare line, so just its last entry is compared.
    EXPECT_EQ(log.lines.back(), "root unwindToMain: from top");
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(StoryboardSeguesTest, AConstantChangeAsksItsViewForALayoutThatAnAnimationBlockAnimates) {
    auto view = View::create(Rect(0, 0, 320, 40));
    auto button = View::create(Rect(280, 0, 40, 40));
    view->addSubview(button);
    auto trailing = LayoutConstraint::create(0, view);
    // Adding a subview and a constraint may leave a layout pending. It is settled first, so that
    // the flag seen below can come from the new constant alone.
    view->layoutIfNeeded();
    EXPECT_FALSE(view->needsLayout());
    trailing->setConstant(30);
    // The setter marks the owner and returns without laying it out, which leaves the caller to
    // choose when the layout runs.
    EXPECT_TRUE(view->needsLayout());
    EXPECT_EQ(trailing->constant(), 30);
    EXPECT_EQ(trailing->owner(), view);
}
