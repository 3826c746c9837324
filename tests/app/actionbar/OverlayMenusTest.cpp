// The menu panels: where a panel goes for its anchor and size (below or
// above, clamped to the window, the pointer's corners), the settings menu's
// width across shows, a placed panel keeping its x, what a panel draws, the
// grid layout of entry views, a tap on the dimming view closing the menu, a
// show overtaking a fade-out, and the pop-over look-alike forwarding the
// appearance calls to the controller it hosts. Under both animation timings.

#include "app/actionbar/VLMenuOverlay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/actionbar/VLOverlayHandler.h"
#include "app/actionbar/VLTableMenuOverlayHandler.h"
#include "app/actionbar/VLThumbnailMenuOverlayHandler.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/Window.h"
#include "tests/app/actionbar/ActionBarTestSupport.h"

namespace {

using actionbartest::ActionBarTest;
using actionbartest::MenuOwner;
using Timing = pf::UIRuntime::AnimationTiming;

// The expected numbers in the tests below are worked out from this size, for instance 0.7 × 568 =
// 397.6, so changing it means recomputing them.
constexpr double kScreenWidth = 320, kScreenHeight = 568;

// The `Timing` parameter runs each test once per animation timing, so the expectations have to
// hold whether fades finish at once or over time.
class OverlayMenusTest : public ActionBarTest, public ::testing::WithParamInterface<Timing> {
protected:
    // The base set-up runs first and the screen size and timing are laid over it. `reference` is a
    // plain view as large as the screen, which lets the geometry tests place panels without
    // opening a window.
    void SetUp() override {
        ActionBarTest::SetUp();
        pf::Screen::mainScreen()->setPortraitSize(pf::Size{kScreenWidth, kScreenHeight});
        pf::UIRuntime::setAnimationTiming(GetParam());
        reference = pf::View::create(pf::Rect(0, 0, kScreenWidth, kScreenHeight));
    }
    // The timing is set through a static call and would outlive the test, so it goes back to
    // `Clock` before the base class cleans up.
    void TearDown() override {
        pf::UIRuntime::setAnimationTiming(Timing::Clock);
        ActionBarTest::TearDown();
    }
    /// Lets the fades finish, whichever the timing.
    static void settle() { pf::UITestDriver::advance(0.5); }

    // The menu size is passed as the panel's frame, and the panel takes its `menuSize()` from
    // that. The panel is returned not yet shown, so a test can still set its layout or frame.
    std::shared_ptr<VLMenuOverlay> panelIn(const std::shared_ptr<pf::View>& view, pf::Size menu) {
        auto panel = VLMenuOverlay::initWithFrame(pf::Rect(0, 0, menu.width, menu.height));
        panel->setReferenceWindow(view);
        return panel;
    }

    std::shared_ptr<pf::View> reference;
};

// One row of the geometry table. `displayType` is 1 for a panel below its anchor and 2 for one
// above, and `frame` is the whole panel, including the pointer strip when it hangs below.
struct AnchorCase {
    pf::Point anchor;
    pf::Size menu;
    long displayType;
    pf::Rect frame;
};

TEST_P(OverlayMenusTest, AnchoredPanelsFollowTheGeometryTable) {
    // A panel is centred on its anchor and then clamped: 160 − 200/2 = 60, while 280 − 100 = 180
    // is cut to 320 − 200 = 120, and 20 − 100 = −80 becomes 0. Below the anchor the height gains
    // the 15-point strip (200 gives 215), up to 568 − 15 = 553. Above it, y is 500 − 300 − 15 =
    // 185 and the height stays 300. The anchor's 397.6 comes out as the whole number 397.
    const AnchorCase cases[] = {
        // 70 % down, but 480 does not fit above 397.6: below, with the 15-point pointer strip.
        {{160, 397.6}, {200, 480}, 1, {60, 397, 200, 495}},
        // Near the right edge: the right edge stays at the window's.
        {{280, 100}, {200, 200}, 1, {120, 100, 200, 215}},
        // Near the left edge: from 0.
        {{20, 100}, {200, 200}, 1, {0, 100, 200, 215}},
        // Lower half and room above: above the anchor.
        {{160, 500}, {200, 300}, 2, {60, 185, 200, 300}},
        // A menu as tall as the window below the top: the height leaves the strip.
        {{160, 10}, {200, 600}, 1, {60, 10, 200, 553}},
        // Wider than the window: the window's width.
        {{160, 100}, {400, 100}, 1, {0, 100, 320, 115}},
    };
    for (const auto& c : cases) {
        auto panel = panelIn(reference, c.menu);
        panel->showFromPoint(c.anchor);
        const pf::Rect f = panel->frame();
        // Adds the row's anchor to a failure message, since all rows share the same expectations.
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor.x << "," << c.anchor.y);
        EXPECT_EQ(panel->displayType(), c.displayType);
        EXPECT_DOUBLE_EQ(f.origin.x, c.frame.origin.x);
        EXPECT_DOUBLE_EQ(f.origin.y, c.frame.origin.y);
        EXPECT_DOUBLE_EQ(f.width(), c.frame.width());
        EXPECT_DOUBLE_EQ(f.height(), c.frame.height());
        EXPECT_EQ(panel->superview(), reference);
        // The rows share one reference view, so each panel is taken off before the next is shown.
        panel->removeFromScreen();
    }
}

TEST_P(OverlayMenusTest, ThePointerSitsInTheStripItPointsFrom) {
    auto below = panelIn(reference, {200, 100});
    below->showFromPoint({160, 200});
    EXPECT_EQ(below->displayType(), 1);
    // The pointer's corners are in the panel's own coordinates. The frame starts at x 60, so the
    // anchor at 160 becomes the tip at 100, and the base corners lie 15 points to either side, at
    // 85 and 115.
    EXPECT_DOUBLE_EQ(below->menuOrigin().x, 100);
    EXPECT_DOUBLE_EQ(below->menuOrigin().y, 0);
    EXPECT_DOUBLE_EQ(below->menuOrigin2().x, 85);
    EXPECT_DOUBLE_EQ(below->menuOrigin2().y, 15);
    EXPECT_DOUBLE_EQ(below->menuOrigin3().x, 115);
    EXPECT_DOUBLE_EQ(below->menuOrigin3().y, 15);
    EXPECT_DOUBLE_EQ(below->displayRect().origin.y, 15);
    // The menu's 100 points less the 15 of the strip. The panel above works out the same way, 300
    // − 15 = 285.
    EXPECT_DOUBLE_EQ(below->displayRect().height(), 85);

    // Above: the tip at the panel's bottom, the base 15 points up, inside the panel.
    auto above = panelIn(reference, {200, 300});
    above->showFromPoint({160, 500});
    // Fatal, because the corner positions that follow only make sense for a panel above its
    // anchor.
    ASSERT_EQ(above->displayType(), 2);
    const double h = above->frame().height();
    EXPECT_DOUBLE_EQ(above->menuOrigin().x, 100);
    EXPECT_DOUBLE_EQ(above->menuOrigin().y, h);
    EXPECT_DOUBLE_EQ(above->menuOrigin2().x, 85);
    EXPECT_DOUBLE_EQ(above->menuOrigin2().y, h - 15);
    EXPECT_DOUBLE_EQ(above->menuOrigin3().x, 115);
    EXPECT_DOUBLE_EQ(above->menuOrigin3().y, h - 15);
    EXPECT_DOUBLE_EQ(above->displayRect().height(), 285);
    EXPECT_LE(above->menuOrigin().y, h);
    // Above the anchor the room runs from the window's top down to the anchor, hence its y of 500.
    // Without an anchor, as in the last block, the whole window height counts.
    EXPECT_DOUBLE_EQ(above->maximumMenuHeightToFitDisplay(), 500);

    // Shown by its frame: no pointer.
    auto placed = panelIn(reference, {200, 100});
    placed->show();
    EXPECT_EQ(placed->displayType(), 0);
    EXPECT_DOUBLE_EQ(placed->menuOrigin().x, 0);
    EXPECT_DOUBLE_EQ(placed->menuOrigin3().y, 0);
    EXPECT_DOUBLE_EQ(placed->maximumMenuHeightToFitDisplay(), kScreenHeight);
}

TEST_P(OverlayMenusTest, APlacedPanelKeepsItsXInsideTheWindow) {
    auto panel = panelIn(reference, {200, 100});
    panel->setFrame(pf::Rect(60, 40, 200, 100));
    panel->show();
    // Each setter may place the panel again, so five rounds would reveal an x that shifts a little
    // each time. `i % 3` takes the layout type through 0, 1, 2, 0, 1.
    for (int i = 0; i < 5; ++i) {
        panel->setLayoutType(i % 3);
        panel->setMenuSize({200, 100});
        panel->setDisplayType(0);
    }
    EXPECT_DOUBLE_EQ(panel->frame().origin.x, 60);
    EXPECT_DOUBLE_EQ(panel->frame().origin.y, 40);

    // The panel is already up, so these frames are clamped as they are set, with no further
    // `show()`. The right limit is 320 − 200 = 120.
    panel->setFrame(pf::Rect(250, 40, 200, 100));
    EXPECT_DOUBLE_EQ(panel->frame().origin.x, 120) << "clamped to the window's width less its own";
    // Both axes are corrected at once: x −30 becomes 0, and since 520 + 100 would end at 620, y
    // moves up to 568 − 100 = 468.
    panel->setFrame(pf::Rect(-30, 520, 200, 100));
    EXPECT_DOUBLE_EQ(panel->frame().origin.x, 0);
    EXPECT_DOUBLE_EQ(panel->frame().origin.y, kScreenHeight - 100) << "moved up to end at the bottom";
}

TEST_P(OverlayMenusTest, ASizeThatIsNotPositiveIsIgnoredAndTheTitleTakesRoomOnlyWithText) {
    auto panel = panelIn(reference, {200, 300});
    // One bad dimension rejects the whole size. Both calls leave the 200 × 300 from the frame in
    // place.
    panel->setMenuSize({0, 100});
    panel->setMenuSize({200, -1});
    EXPECT_DOUBLE_EQ(panel->menuSize().width, 200);
    EXPECT_DOUBLE_EQ(panel->menuSize().height, 300);

    panel->setLayoutType(1);  // a 5-point margin
    panel->show();
    EXPECT_DOUBLE_EQ(panel->titleLabel()->frame().height(), 0);
    EXPECT_DOUBLE_EQ(panel->baseScrollView()->frame().origin.y, 5);
    panel->titleLabel()->setText("Sort by");
    // Requests and runs the layout now, so the frames read next already reflect the new text.
    panel->setNeedsLayout();
    panel->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(panel->titleLabel()->frame().height(), 50);
    EXPECT_DOUBLE_EQ(panel->baseScrollView()->frame().origin.y, 55);
    // The margin counts at the top and the bottom: 300 − 2 × 5 − 50 leaves 240, starting at 5 + 50
    // = 55.
    EXPECT_DOUBLE_EQ(panel->baseScrollView()->frame().height(), 300 - 10 - 50);
    EXPECT_DOUBLE_EQ(panel->cornerRadius(), 10);
    panel->setLayoutType(2);
    EXPECT_DOUBLE_EQ(panel->margin(), 0);
    EXPECT_DOUBLE_EQ(panel->cornerRadius(), 0.1);
}

// Runs the panel's drawing into an image context and returns the operations that context recorded,
// as text lines. `drawRect` draws into the current context, so the push must come before it, and
// the pop restores the previous context for whatever draws next.
std::vector<std::string> drawnBy(VLMenuOverlay& panel) {
    auto context = pf::GraphicsContext::createImageContext(panel.bounds().size, false, 1);
    pf::GraphicsPushContext(context);
    panel.drawRect(panel.bounds());
    pf::GraphicsPopContext();
    return context->operations();
}

// `rfind` with position 0 can match only at the start of a line, so "fill rect" doesn't also count
// the "fill rounded rect" lines.
long countStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    long n = 0;
    for (const auto& line : lines)
        if (line.rfind(prefix, 0) == 0) ++n;
    return n;
}

TEST_P(OverlayMenusTest, PanelsDrawTheirStyleAndThePointer) {
    auto square = panelIn(reference, {200, 100});
    square->setLayoutType(0);
    // Shown by its frame and not from a point, which is why no triangle is expected.
    square->show();
    auto drawn = drawnBy(*square);
    EXPECT_EQ(countStarting(drawn, "fill rect"), 1);
    EXPECT_EQ(countStarting(drawn, "stroke line"), 2);
    EXPECT_EQ(countStarting(drawn, "fill triangle"), 0);
    square->removeFromScreen();

    auto rounded = panelIn(reference, {200, 100});
    rounded->setLayoutType(1);
    rounded->showFromPoint({160, 100});
    drawn = drawnBy(*rounded);
    // Fatal, so that the loop below has a line whose radius it can check.
    ASSERT_EQ(countStarting(drawn, "fill rounded rect"), 1);
    EXPECT_EQ(countStarting(drawn, "stroke rounded rect"), 1);
    ASSERT_EQ(countStarting(drawn, "fill triangle"), 1);
    for (const auto& line : drawn)
        if (line.rfind("fill rounded rect", 0) == 0) {
            EXPECT_NE(line.find("radius 10"), std::string::npos) << line;
        }
}

TEST_P(OverlayMenusTest, TheSettingsMenuIsWidenedFromItsDefaultAtEveryShow) {
    useLanguageTable("ru", {});
    env->playback = true;
    auto owner = std::make_shared<MenuOwner>();
    owner->window = reference;
    owner->entries[8] = actionbartest::menuEntries({15, 16, 20, 23});
    auto menu = VLTableMenuOverlayHandler::tableMenu();
    menu->setOverlayDelegate(owner);
    menu->setOverlayType(8);
    // The default width, read before the first show can widen the menu. The later widths are all
    // measured against it.
    const double base = menu->overlayFrame().width();
    // Widening has to start from the default each time. If it added to the current width, the
    // second show would already give base + 100. Each round hides and settles so that the next is
    // a complete new show.
    for (int i = 0; i < 10; ++i) {
        menu->showFromPoint({160, 100});
        EXPECT_DOUBLE_EQ(menu->overlayFrame().width(), base + 50) << "show " << i;
        menu->hide();
        settle();
    }
    // The same menu was widened by the previous show, so this also checks that the extra 50 points
    // are taken back when the condition no longer holds.
    env->playback = false;
    menu->showFromPoint({160, 100});
    EXPECT_DOUBLE_EQ(menu->overlayFrame().width(), base) << "nothing loaded: the default";
    menu->removeFromScreen();

    // Another menu type is never widened.
    env->playback = true;
    auto other = VLTableMenuOverlayHandler::tableMenu();
    other->setOverlayDelegate(owner);
    // The owner and playback state are the ones that widened menu 8, leaving the menu type as the
    // only difference.
    other->setOverlayType(3);
    other->showFromPoint({160, 100});
    EXPECT_DOUBLE_EQ(other->overlayFrame().width(), base);
    other->removeFromScreen();
}

TEST_P(OverlayMenusTest, GridsLayTheirViewsOutInRows) {
    VLOverlayMenuItemsLayoutHandler grid;
    std::vector<std::shared_ptr<pf::View>> four;
    for (int i = 0; i < 4; ++i) four.push_back(pf::View::create(pf::Rect()));
    const pf::Size size = grid.layoutOverlayMenuItems(four, 3, 200);
    EXPECT_DOUBLE_EQ(size.width, 200);
    EXPECT_DOUBLE_EQ(size.height, 140);
    // Three 50-point columns with 15 between them and 10 at each side fill the 200: 3 × 50 + 2 ×
    // 15 + 2 × 10. The fourth view wraps to the first column, 60 points lower. It ends at 70 + 55
    // = 125, and 15 more give the height of 140.
    const double xs[] = {10, 75, 140, 10}, ys[] = {10, 10, 10, 70};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(four[i]->frame().origin.x, xs[i]) << i;
        EXPECT_DOUBLE_EQ(four[i]->frame().origin.y, ys[i]) << i;
        EXPECT_DOUBLE_EQ(four[i]->frame().width(), 50);
        EXPECT_DOUBLE_EQ(four[i]->frame().height(), 55);
    }

    std::vector<std::shared_ptr<pf::View>> one{pf::View::create(pf::Rect())};
    // A lone view isn't held to a third of the row: it becomes 170 wide instead of 50, and the
    // grid is as high as it is wide.
    const pf::Size single = grid.layoutOverlayMenuItems(one, 3, 200);
    EXPECT_DOUBLE_EQ(single.width, 200);
    EXPECT_DOUBLE_EQ(single.height, 200);
    EXPECT_DOUBLE_EQ(one[0]->frame().width(), 170);

    // A non-view entry takes no place.
    std::vector<std::shared_ptr<pf::View>> gap{pf::View::create(pf::Rect()), nullptr, pf::View::create(pf::Rect())};
    grid.layoutOverlayMenuItems(gap, 3, 200);
    // Columns are counted by views placed, not by index: the view at index 2 lands in the second
    // column, at 75 rather than 140.
    EXPECT_DOUBLE_EQ(gap[2]->frame().origin.x, 75);
    // With nothing to lay out the returned width is 0, not the 200 that was offered.
    EXPECT_DOUBLE_EQ(grid.layoutOverlayMenuItems({}, 3, 200).width, 0);

    auto handler = VLOverlayHandler::create();
    // Zero and negative counts are raised to 1, so a row has room for at least one item.
    handler->setItemsPerRow(0);
    EXPECT_EQ(handler->itemsPerRow(), 1);
    handler->setItemsPerRow(-4);
    EXPECT_EQ(handler->itemsPerRow(), 1);
    handler->setItemsPerRow(4);
    EXPECT_EQ(handler->itemsPerRow(), 4);
}

TEST_P(OverlayMenusTest, ATapOnTheDimmingViewClosesTheMenuAndReportsNothing) {
    // A tap has to be delivered through a real window, so this test opens one. The owner is given
    // no window, and the menu is expected to go up in this one.
    auto window = pf::UITestDriver::showRoot(pf::ViewController::create());
    auto owner = std::make_shared<MenuOwner>();
    owner->entries[3] = actionbartest::menuEntries({2, 3});
    auto menu = VLThumbnailMenuOverlayHandler::gridMenu();
    menu->setOverlayDelegate(owner);
    menu->setOverlayType(3);
    menu->showFromPoint({160, 100});
    settle();
    ASSERT_EQ(menu->overlay()->superview(), window);
    ASSERT_EQ(menu->overlay()->transparentView()->superview(), window);
    EXPECT_DOUBLE_EQ(menu->overlay()->alpha(), 1);

    // The point is near the bottom left corner, away from the panel hung from (160, 100), so the
    // dimming view receives the tap.
    EXPECT_TRUE(pf::UITestDriver::tapAt({10, 540}, window));
    settle();
    EXPECT_EQ(menu->overlay()->superview(), nullptr);
    EXPECT_EQ(menu->overlay()->transparentView()->superview(), nullptr);
    EXPECT_TRUE(menu->overlay()->isHidden());
    // `performed` stays empty because closing the menu this way chooses no entry.
    EXPECT_TRUE(owner->performed.empty());

    // Hiding a menu that is not up does nothing.
    menu->hide();
    settle();
    EXPECT_EQ(menu->overlay()->superview(), nullptr);
}

TEST_P(OverlayMenusTest, AShowDuringTheFadeOutKeepsThePanelUp) {
    auto panel = panelIn(reference, {200, 100});
    panel->showFromPoint({160, 100});
    settle();
    panel->hide();
    // Much shorter than the 0.5 seconds of `settle()`, so that under `Clock` the next show arrives
    // while the panel is still fading out.
    pf::UITestDriver::advance(0.1);
    // As its handler does at every show (a finished fade-out clears it).
    panel->setReferenceWindow(reference);
    panel->showFromPoint({160, 100});
    // Gives the overtaken fade-out time to reach its end. If its completion still acted, it would
    // remove the panel that the second show had just put up, and the checks below would fail.
    settle();
    EXPECT_EQ(panel->superview(), reference);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_DOUBLE_EQ(panel->alpha(), 1);
    EXPECT_EQ(panel->transparentView()->superview(), reference);
    // Only one dimming view and one panel.
    long panels = 0;
    // Counted from the parent's list, since `superview()` alone wouldn't reveal a panel that had
    // been added twice.
    for (const auto& view : reference->subviews())
        if (view == panel) ++panels;
    EXPECT_EQ(panels, 1);
}

TEST_P(OverlayMenusTest, AMenuShownTwiceIsOnScreenOnce) {
    auto owner = std::make_shared<MenuOwner>();
    owner->window = reference;
    auto menu = VLTableMenuOverlayHandler::tableMenu();
    menu->setOverlayDelegate(owner);
    menu->setOverlayType(99);  // no such menu: no entries
    menu->showFromPoint({160, 100});
    // There is no `hide()` in between: the second show has to move or reuse what is already up.
    menu->showFromPoint({160, 120});
    settle();
    long panels = 0, dimmers = 0;
    for (const auto& view : reference->subviews()) {
        if (view == menu->overlay()) ++panels;
        if (view == menu->overlay()->transparentView()) ++dimmers;
    }
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(dimmers, 1);
    EXPECT_EQ(menu->tableView()->numberOfRowsInSection(0), 0);
    // An empty entry list isn't remembered, so each of the two shows asks the owner for menu 99
    // again.
    EXPECT_EQ((std::vector<long>{99, 99}), owner->fetches) << "none kept: asked again";
}

/// Counts the appearance calls it hears.
class HostedScreen : public pf::ViewController {
public:
    // The overrides only log their names, in the order heard. The tests clear `calls` before a
    // step to see that step's calls alone.
    void viewWillAppear(bool) override { calls.push_back("willAppear"); }
    void viewDidAppear(bool) override { calls.push_back("didAppear"); }
    void viewWillDisappear(bool) override { calls.push_back("willDisappear"); }
    void viewDidDisappear(bool) override { calls.push_back("didDisappear"); }
    std::vector<std::string> calls;
};

TEST_P(OverlayMenusTest, ThePopOverLookAlikeHostsAControllerAndForwardsItsAppearance) {
    auto popover = VLMenuOverlay::initWithFrame<VLViewControllerMenuOverlay>(pf::Rect(0, 0, 300, 400));
    popover->setReferenceWindow(reference);
    auto first = std::make_shared<HostedScreen>();
    // A frame unlike the panel's, so the width check after the show proves that the hosted view
    // was resized to fit.
    first->view()->setFrame(pf::Rect(40, 30, 120, 90));
    popover->setDisplayViewController(first);
    // Assigning a controller makes both appearance calls at once, before the panel has been shown.
    // Showing it makes them again, which is why the record is cleared first.
    EXPECT_EQ((std::vector<std::string>{"willAppear", "didAppear"}), first->calls);
    EXPECT_EQ(first->view()->superview(), popover->baseScrollView());
    popover->setDisplayViewController(first);
    EXPECT_EQ(first->calls.size(), 2u) << "the same controller again does nothing";

    first->calls.clear();
    popover->showFromPoint({160, 100});
    // Under both timings only the "will" call comes during the show itself. The "did" call waits
    // for the fade to end, and hiding follows the same pattern.
    EXPECT_EQ((std::vector<std::string>{"willAppear"}), first->calls);
    settle();
    EXPECT_EQ((std::vector<std::string>{"willAppear", "didAppear"}), first->calls);
    EXPECT_DOUBLE_EQ(first->view()->frame().width(), popover->baseScrollView()->bounds().width());

    first->calls.clear();
    popover->hide();
    EXPECT_EQ((std::vector<std::string>{"willDisappear"}), first->calls);
    settle();
    EXPECT_EQ((std::vector<std::string>{"willDisappear", "didDisappear"}), first->calls);
    EXPECT_EQ(first->view()->superview(), nullptr);

    // Another controller: the old one hears the hide calls, the new one the show calls.
    auto second = std::make_shared<HostedScreen>();
    // Hosts the controller again after the hide. The record is then cleared so that only the calls
    // caused by the swap are compared.
    popover->setDisplayViewController(first);
    first->calls.clear();
    popover->setDisplayViewController(second);
    EXPECT_EQ((std::vector<std::string>{"willDisappear", "didDisappear"}), first->calls);
    EXPECT_EQ((std::vector<std::string>{"willAppear", "didAppear"}), second->calls);

    // A hosted navigation container goes back to its root as the panel hides.
    auto root = pf::ViewController::create();
    auto navigation = std::make_shared<pf::NavigationController>(root);
    navigation->pushViewController(pf::ViewController::create(), false);
    popover->setDisplayViewController(navigation);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    auto third = std::make_shared<HostedScreen>();
    // Replacing the container counts as hiding it, so the screen pushed above is popped and one
    // controller remains.
    popover->setDisplayViewController(third);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    // Releasing the panel puts its controller through the hide calls.
    third->calls.clear();
    // Drops the test's pointer to the panel. `third` is still held here, so the calls made during
    // the release can be read afterwards.
    popover.reset();
    EXPECT_EQ((std::vector<std::string>{"willDisappear", "didDisappear"}), third->calls);
}

// A navigation container in the pop-over look-alike (as the notifications
// panel is hosted) passes the calls the pop-over makes on to its top screen,
// so the screen inside fetches what it shows; back to its root as it hides.
TEST_P(OverlayMenusTest, ANavigationContainerInThePopOverPassesTheCallsToItsTopScreen) {
    auto popover = VLMenuOverlay::initWithFrame<VLViewControllerMenuOverlay>(pf::Rect(0, 0, 300, 400));
    popover->setReferenceWindow(reference);
    auto panel = std::make_shared<HostedScreen>();
    auto navigation = std::make_shared<pf::NavigationController>(panel);
    navigation->view()->setFrame(pf::Rect(0, 0, 300, 400));
    popover->setDisplayViewController(navigation);
    popover->showFromPoint({160, 100});
    settle();
    // The pop-over makes its appearance calls both on assignment and on show, and nothing is
    // cleared in between, yet the inner screen hears one pair. The container doesn't pass on a
    // repeated appearance.
    EXPECT_EQ((std::vector<std::string>{"willAppear", "didAppear"}), panel->calls);

    // A list pushed inside the shown panel is told, and the panel that it covers.
    auto list = std::make_shared<HostedScreen>();
    panel->calls.clear();
    // An unanimated push completes all four calls before it returns, so no `settle()` is needed.
    navigation->pushViewController(list, false);
    EXPECT_EQ((std::vector<std::string>{"willDisappear", "didDisappear"}), panel->calls);
    EXPECT_EQ((std::vector<std::string>{"willAppear", "didAppear"}), list->calls);

    // Hidden: the list on top hears it leave; shown again, the root panel is back and told.
    list->calls.clear();
    panel->calls.clear();
    popover->hide();
    settle();
    EXPECT_EQ((std::vector<std::string>{"willDisappear", "didDisappear"}), list->calls);
    EXPECT_EQ(navigation->topViewController(), panel);
    popover->setReferenceWindow(reference);  // a hidden panel forgets where it was shown
    popover->showFromPoint({160, 100});
    settle();
    // The record was cleared before the hide, so this single pair also shows that going back to
    // the root while hiding didn't tell the panel it had appeared. That news comes with the next
    // show.
    EXPECT_EQ((std::vector<std::string>{"willAppear", "didAppear"}), panel->calls);
}

INSTANTIATE_TEST_SUITE_P(Timings, OverlayMenusTest, ::testing::Values(Timing::Immediate, Timing::Clock),
                         [](const ::testing::TestParamInfo<Timing>& info) {
                             // The returned text becomes part of the test's name, which must be
                             // unique and free of spaces. Every value except `Immediate` is named
                             // "Clock" here, so a third timing would need a name of its own.
                             return info.param == Timing::Immediate ? std::string("Immediate") : std::string("Clock");
                         });

}  // namespace
