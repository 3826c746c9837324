// The action bar controller: the row and cluster layout of a state's
// buttons, the state each tap leads to, the state-change announcement, the
// menus it opens and keeps, the hint bar's frame, re-titling on a language
// change, a tap while the state animation runs, and what it does with no
// owner, unknown types, disabled buttons and a second menu.

#include "app/actionbar/VLActionBarController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "app/actionbar/VLActionBarButton.h"
#include "app/actionbar/VLActionBarUtilities.h"
#include "app/actionbar/VLTableMenuOverlayHandler.h"
#include "app/actionbar/VLThumbnailMenuOverlayHandler.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/Window.h"
#include "tests/app/actionbar/ActionBarTestSupport.h"

namespace {

using actionbartest::ActionBarTest;
using actionbartest::menuEntries;
using Timing = pf::UIRuntime::AnimationTiming;

/// The bar's owner: button types per state, and what it was told.
class BarOwner : public VLActionBarViewDelegate {
public:
    // Keyed by state. The lookup below uses operator[], so a state without an entry gets an empty
    // list and answers with no buttons; state 5 is tested that way.
    std::map<long, std::vector<long>> buttons;
    // A type counts as enabled unless it is in disabled, while the perform screen and the
    // selection mark are refused unless the type is listed.
    std::set<unsigned long> disabled, performScreen, selectedEntries;
    // The stored value is a lookup key translated at the moment of asking, so one entry gives a
    // new title after a language change: "Cancel" later comes back as "Annuler".
    std::map<unsigned long, std::string> titles;  // through the language table
    std::map<long, pf::Array> menus;
    std::vector<long> stateChanges;
    std::vector<std::tuple<unsigned long, long, pf::ObjectPtr>> taps;
    std::vector<std::pair<unsigned long, long>> menuChoices;
    // Types in the order asked, repeats included, so a test can show that some type was never
    // asked about.
    std::vector<unsigned long> enablingAsked;
    long listStyle = 1;
    unsigned long contentType = 1;

    pf::Array retrieveActionButtonsForState(long state) override {
        pf::Array types;
        for (long type : buttons[state]) types.push_back(pf::Value(type));
        return types;
    }
    bool enabledButtonType(unsigned long type, long) override {
        enablingAsked.push_back(type);
        return disabled.count(type) == 0;
    }
    std::optional<std::string> titleForButtonType(unsigned long type, long) override {
        auto found = titles.find(type);
        // A type without an entry gets a title that is present but empty, unlike the menu lookup
        // below, which answers nullopt for a menu type it does not hold.
        if (found == titles.end()) return std::string();
        return VLLocalizedString(found->second);
    }
    bool showDisplayPerformActionScreenForType(unsigned long type) override { return performScreen.count(type) != 0; }
    void willChangeState(long state) override { stateChanges.push_back(state); }
    void didPerformActionType(unsigned long type, long state, const pf::ObjectPtr& sender) override {
        taps.emplace_back(type, state, sender);
    }
    long currentListStyle() override { return listStyle; }
    unsigned long currentContentType() override { return contentType; }

    std::optional<pf::Array> retrieveMenuItemsForMenuType(long menuType) override {
        auto found = menus.find(menuType);
        if (found == menus.end()) return std::nullopt;
        return found->second;
    }
    bool enableMenuItemForType(unsigned long, long) override { return true; }
    bool selectMenuItemForType(unsigned long itemType, long) override { return selectedEntries.count(itemType) != 0; }
    void didPerformActionForMenuType(unsigned long itemType, long menuType) override {
        menuChoices.emplace_back(itemType, menuType);
    }
    // With null from the owner the controller falls back to the key window, which
    // TheMenusHearTheBarsAnswers checks.
    std::shared_ptr<pf::View> displayWindow() override { return nullptr; }
};

class TabletMainScreen : public VLTabletMainScreenServices {
public:
    // One entry per call, whatever the flag, so the length of the list is the number of calls.
    void enableInteractivePopGesture(bool enabled) override { calls.push_back(enabled); }
    std::vector<bool> calls;
};

class ActionBarControllerTest : public ActionBarTest {
protected:
    void SetUp() override {
        ActionBarTest::SetUp();
        pf::Screen::mainScreen()->setPortraitSize(pf::Size{320, 568});
        // The window has to exist before makeBar, which adds the bar to the view of this root
        // controller.
        window = pf::UITestDriver::showRoot(pf::ViewController::create());
        owner = std::make_shared<BarOwner>();
        // The starting lists for states 0, 1 and 2. A test that needs other buttons replaces them
        // before makeBar, so that the first layout already works from them.
        owner->buttons[0] = {8, 13, 11};
        owner->buttons[1] = {10, 12, 52};
        owner->buttons[2] = {53};
    }
    void TearDown() override {
        // The main-screen provider and the animation timing are shared by the whole process, so
        // what one test sets would otherwise carry over into the next.
        VLTabletMainScreenProvider::setCurrent(nullptr);
        pf::UIRuntime::setAnimationTiming(Timing::Clock);
        controller.reset();
        ActionBarTest::TearDown();
    }
    /// A bar with the owner, in the window.
    void makeBar() {
        // The owner is set before the frame is given, so the buttons and titles of the first
        // layout come from it. The half second at the end lets animations finish before a test
        // reads frames or superviews.
        controller = VLActionBarController::create();
        controller->setDelegate(owner);
        auto bar = controller->actionBarWithFrame(pf::Rect(0, 100, 320, 50));
        window->rootViewController()->view()->addSubview(bar);
        pf::UITestDriver::advance(0.5);
    }
    // Looks among the current state's buttons, so a type that belongs to another state gives null,
    // and a button has to be fetched again after the buttons are remade.
    std::shared_ptr<VLActionBarButton> button(long type) const { return controller->actionBarButtonForType(type); }
    /// A tap on the current state's button of the type, straight to the controller.
    void press(long type) {
        // A failed ASSERT leaves this helper only, not the test that called it. The call also goes
        // past hit testing and the enabled flag; tests that care about those use UITestDriver::tap
        // instead.
        auto b = button(type);
        ASSERT_TRUE(b) << "no button " << type << " in state " << controller->actionBarViewState();
        controller->didPerformAction(b);
    }
    // Plain views that carry the button type as their tag, which is enough for the layout handler.
    // They start with an empty frame, so whatever size they end up with came from the layout.
    static std::vector<std::shared_ptr<pf::View>> tagged(std::initializer_list<long> tags) {
        std::vector<std::shared_ptr<pf::View>> views;
        for (long tag : tags) {
            auto view = pf::View::create(pf::Rect());
            view->setTag(tag);
            views.push_back(view);
        }
        return views;
    }

    std::shared_ptr<pf::Window> window;
    std::shared_ptr<BarOwner> owner;
    std::shared_ptr<VLActionBarController> controller;
    VLActionBarLayoutHandler layout;
    // A strip 50 high gives square buttons 46 on a side, 2 from the top and 2 from the bottom; the
    // frames expected below follow from that.
    const pf::Rect strip{0, 0, 320, 50};
};

// Type 30 belongs on the left and type 13 on the right. A right button keeps 5 clear of the edge,
// so its x is 320 - 5 - 46 = 269.
TEST_F(ActionBarControllerTest, OneButtonSitsAtTheLeftOrTheRightEdge) {
    auto left = tagged({30});
    layout.layoutActionBarItems(left, 0, strip);
    EXPECT_EQ(left[0]->frame(), pf::Rect(0, 2, 46, 46));
    layout.layoutActionBarItems(left, 1, strip);
    EXPECT_EQ(left[0]->frame(), pf::Rect(5, 2, 46, 46)) << "other states start 5 in";
    auto right = tagged({13});
    layout.layoutActionBarItems(right, 0, strip);
    EXPECT_EQ(right[0]->frame(), pf::Rect(269, 2, 46, 46));
    layout.layoutActionBarItems({}, 0, strip);  // nothing to do
}

// The step is the side plus a gap, 46 + 5 = 51, and the first icon in the list is the rightmost.
// The sixth lands at 269 - 5 * 51 = 14, still inside the strip.
TEST_F(ActionBarControllerTest, SixIconsGatherFromTheRightEveryFiftyOnePoints) {
    auto icons = tagged({13, 14, 15, 16, 17, 18});
    layout.layoutActionBarItems(icons, 0, strip);
    for (std::size_t i = 0; i < icons.size(); ++i) {
        EXPECT_EQ(icons[i]->frame(), pf::Rect(269 - 51.0 * static_cast<double>(i), 2, 46, 46)) << "icon " << i;
    }
    // Lefts and rights mixed: the lefts fill from 0 in order.
    auto mixed = tagged({19, 20, 33});
    // Types 19 and 33 go left and 20 goes right, so the second left button starts at 46 + 5 = 51
    // although a right button stands between the two in the list.
    layout.layoutActionBarItems(mixed, 0, strip);
    EXPECT_DOUBLE_EQ(mixed[0]->frame().origin.x, 0);
    EXPECT_DOUBLE_EQ(mixed[1]->frame().origin.x, 269);
    EXPECT_DOUBLE_EQ(mixed[2]->frame().origin.x, 51);
}

TEST_F(ActionBarControllerTest, TextButtonsAreAtLeastASquareAndAtMostTheirShare) {
    auto title = VLActionBarButton::actionBarButtonWithType(8);
    // Two hundred letters without a space cannot fit, so the width comes from the limit and not
    // from the text.
    title->setTitle(std::string(200, 'W'), pf::kControlStateNormal);
    auto icon = pf::View::create(pf::Rect());
    icon->setTag(13);
    std::vector<std::shared_ptr<pf::View>> row{title, icon};
    layout.layoutActionBarItems(row, 0, strip);
    // The title's share: (right + left) / remaining = 315 / 2; the text
    // measured in a box that wide takes its widest wrapped line.
    EXPECT_LE(title->frame().width(), 315.0 / 2);
    // The share is 157.5, and a wrapped line stops at the last letter that fits. The 10 points of
    // slack allow for the part of a letter left over, so the width has to fall between 147.5 and
    // 157.5.
    EXPECT_GT(title->frame().width(), 315.0 / 2 - 10);
    EXPECT_DOUBLE_EQ(title->frame().origin.x, 0);
    EXPECT_DOUBLE_EQ(icon->frame().origin.x, 269);

    title->setTitle("A", pf::kControlStateNormal);
    layout.layoutActionBarItems(row, 0, strip);
    EXPECT_DOUBLE_EQ(title->frame().width(), 46) << "never narrower than a square";

    // A cancel button's text (widened, on the right) keeps to its share too.
    auto cancel = VLActionBarButton::actionBarButtonWithType(11);
    cancel->setTitle(std::string(200, 'W'), pf::kControlStateNormal);
    std::vector<std::shared_ptr<pf::View>> alone{cancel};
    layout.layoutActionBarItems(alone, 1, strip);
    // Alone in state 1 the button may take the whole strip apart from 5 at each end: 320 - 5 - 5 =
    // 310, starting at 5.
    EXPECT_DOUBLE_EQ(cancel->frame().width(), 310);
    EXPECT_DOUBLE_EQ(cancel->frame().origin.x, 5);
}

// In state 0 the view waits past the right edge by its own width, 320 + 40 = 360, and in state 1
// past the left edge at -40. A view that already has a size keeps its size and its y; an empty one
// first gets the 46 square, hence 320 + 46 = 366.
TEST_F(ActionBarControllerTest, ClustersWaitBeyondTheEdges) {
    auto waiting = tagged({13});
    waiting[0]->setFrame(pf::Rect(0, 5, 40, 40));
    layout.layoutClusterForActionBarItems(waiting, 0, strip);
    EXPECT_EQ(waiting[0]->frame(), pf::Rect(360, 5, 40, 40));
    layout.layoutClusterForActionBarItems(waiting, 1, strip);
    EXPECT_EQ(waiting[0]->frame(), pf::Rect(-40, 5, 40, 40));
    auto fresh = tagged({13});
    layout.layoutClusterForActionBarItems(fresh, 0, strip);
    EXPECT_EQ(fresh[0]->frame(), pf::Rect(366, 2, 46, 46)) << "a zero-sized view takes the side";
}

TEST_F(ActionBarControllerTest, TapsMoveTheBarThroughItsStates) {
    // Type 11 stands in the lists of both states, because a tap on it leads from 0 to 1 and from 1
    // back to 0.
    owner->buttons[0] = {8, 15, 27, 33, 41, 11, 6, 19, 20, 30, 31};
    owner->buttons[1] = {10, 52, 11, 53};
    owner->performScreen = {41};
    makeBar();
    // Installed after makeBar and not cleared between steps, so the count checked after the loop
    // covers the whole table.
    auto tablet = std::make_shared<TabletMainScreen>();
    VLTabletMainScreenProvider::setCurrent(tablet);

    struct Step {
        long type;
        long before, after;
        // The state passed along with the report, which need not be the one the bar ends in. Type
        // 53 is reported with 1 and ends in 0, and type 41 is reported with 0 and ends in 2, while
        // 11, 52, 15 and 27 are reported with the new state.
        long reportedState;  // -1: not reported
    };
    const Step steps[] = {
        {11, 0, 1, 1},                                // select
        {52, 1, 0, 0},                                // cancel
        {15, 0, 1, 1},                                // edit
        {11, 1, 0, 0}, {27, 0, 1, 1}, {53, 1, 0, 1},  // confirm: reported in its state, then back
        {33, 0, 0, 0},                                // an action without the perform screen
        {41, 0, 2, 0},                                // one with it
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "type " << step.type);
        // Each row sets its own starting state, so the rows do not depend on where the one before
        // ended.
        controller->layoutSubviewsForState(step.before);
        owner->taps.clear();
        press(step.type);
        EXPECT_EQ(controller->actionBarViewState(), step.after);
        ASSERT_EQ(owner->taps.size(), 1u);
        EXPECT_EQ(std::get<0>(owner->taps[0]), static_cast<unsigned long>(step.type));
        EXPECT_EQ(std::get<1>(owner->taps[0]), step.reportedState);
        EXPECT_TRUE(std::get<2>(owner->taps[0]));
    }
    // Seven of the eight rows change the state but five calls arrive, so a change of state does
    // not by itself reach the tablet's main screen.
    EXPECT_EQ(tablet->calls.size(), 5u) << "each select, cancel and edit tap";

    // These types are reported like the others but leave the bar in state 0.
    for (long type : {6, 19, 20, 30, 31}) {
        controller->layoutSubviewsForState(0);
        owner->taps.clear();
        press(type);
        EXPECT_EQ(controller->actionBarViewState(), 0) << type;
        EXPECT_EQ(owner->taps.size(), 1u) << type;
    }

    controller->layoutSubviewsForState(2);
    controller->returnToDefault();
    EXPECT_EQ(controller->actionBarViewState(), 0);
    // A state the owner has no buttons for is still entered. Lookups there answer with null and an
    // empty rectangle, so callers have to allow for both.
    controller->layoutSubviewsForState(5);
    EXPECT_EQ(controller->actionBarViewState(), 5);
    EXPECT_TRUE(controller->buttonsForState(5).empty()) << "a state without buttons";
    EXPECT_FALSE(controller->actionBarButtonForType(8));
    EXPECT_EQ(controller->frameForActionBarButtonType(8), pf::Rect());
}

TEST_F(ActionBarControllerTest, WillChangeStateIsToldOnlyOfAChange) {
    makeBar();
    // Building the bar may already have announced something; clearing here makes the list hold
    // just what the calls below cause.
    owner->stateChanges.clear();
    controller->updateActionBarState();
    controller->layoutSubviewsForState(0);
    EXPECT_TRUE(owner->stateChanges.empty());
    controller->layoutSubviewsForState(1);
    controller->layoutSubviewsForState(1);
    controller->setActionBarViewState(2);
    // Three calls but two entries: the second layout for state 1 is no change. Setting the state
    // directly announces it just as a layout does.
    EXPECT_EQ((std::vector<long>{1, 2}), owner->stateChanges);
    // The old state's buttons leave the bar; the new state's are in it.
    EXPECT_EQ(controller->buttonsForState(1)[0]->superview(), nullptr);
    EXPECT_EQ(controller->buttonsForState(2)[0]->superview(), controller->buttonBar());
}

TEST_F(ActionBarControllerTest, EnablingAndTitlesAreAskedAtEveryLayout) {
    owner->titles[8] = "Music";
    owner->disabled = {13};
    makeBar();
    EXPECT_FALSE(button(13)->isEnabled());
    EXPECT_TRUE(button(8)->isEnabled());
    EXPECT_EQ(button(8)->currentTitle(), "Music");
    // Changing the owner's answers does nothing to the buttons by itself; the update two lines
    // down asks again and carries both answers over.
    owner->disabled.clear();
    owner->titles[8] = std::string(40, 'x') + "\nsecond line";
    controller->updateActionBarState();
    EXPECT_TRUE(button(13)->isEnabled());
    // The position of the line break is also the length of the first line. It starts as 40 letters
    // and may be 30 at most, while the text from the break onward has to survive untouched.
    const std::string shown = button(8)->currentTitle();
    EXPECT_EQ(shown.substr(shown.find('\n')), "\nsecond line");
    EXPECT_LE(shown.find('\n'), 30u) << "the first line is shortened";
}

TEST_F(ActionBarControllerTest, TheConfirmTitleWrapsAtItsSpacesOnlyWhenItDoesNotFit) {
    owner->titles[53] = "Move here";
    owner->buttons[2] = {53};
    makeBar();
    controller->layoutSubviewsForState(2);
    // The state animation has to end first, so that the title is measured against the button's
    // final size.
    pf::UITestDriver::advance(0.5);
    controller->updateActionBarState();
    EXPECT_EQ(button(53)->currentTitle(), "Move here") << "fits";
    const std::string longer = "Move all of the selected items and all of the selected folders to this folder";
    owner->titles[53] = longer;
    controller->updateActionBarState();
    // One pass is not enough to wrap. This pass measures the text shown until now, "Move here",
    // which fits, and so puts the longer title up with its spaces; the next pass measures that
    // longer text and breaks it.
    EXPECT_EQ(button(53)->currentTitle(), longer) << "measured by the text it showed";
    controller->updateActionBarState();
    std::string wrapped = longer;
    std::replace(wrapped.begin(), wrapped.end(), ' ', '\n');
    EXPECT_EQ(button(53)->currentTitle(), wrapped);

    // A tablet keeps the spaces.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    controller->updateActionBarState();
    // Two passes again, since a pass judges by the text already showing. After both, the title has
    // its spaces, so the tablet rule holds for the long text too.
    controller->updateActionBarState();
    EXPECT_EQ(button(53)->currentTitle(), longer);
}

TEST_F(ActionBarControllerTest, MenusAreKeptPerButtonButTheActionsMenuIsNewEachTime) {
    owner->buttons[0] = {12, 28, 29, 9, 13, 32};
    // These keys are menu types, not button types. Button 12, for example, goes with menu type 11,
    // and button 29 with type 4.
    owner->menus[11] = menuEntries({33, 34});
    owner->menus[6] = menuEntries({66, 67});
    makeBar();
    press(12);
    // Keeping the first handler alive also keeps its address in use, so the inequality below
    // cannot fail because a new handler was given the same memory.
    auto firstActions = controller->menuOverlay();
    ASSERT_TRUE(std::dynamic_pointer_cast<VLChromecastStreamingMenuOverlayHandler>(firstActions));
    EXPECT_EQ(env->internetAsks, 1);
    controller->hideDisplayedMenu(false);
    press(12);
    EXPECT_NE(controller->menuOverlay(), firstActions);
    // The map holds one handler per button type, so the new actions menu takes the place of the
    // old one under 12.
    EXPECT_EQ(controller->menuOverlayHandlers().at(12), controller->menuOverlay());

    press(28);
    auto show = controller->menuOverlay();
    ASSERT_TRUE(std::dynamic_pointer_cast<VLThumbnailMenuOverlayHandler>(show));
    EXPECT_EQ(show->itemsPerRow(), 3);
    controller->hideDisplayedMenu(true);
    pf::UITestDriver::advance(0.5);
    press(28);
    // The very same handler returns for 28, unlike the actions menu above, so anything set on it
    // lasts from one opening to the next.
    EXPECT_EQ(controller->menuOverlay(), show);
    EXPECT_EQ(show->overlayType(), menuTypeLinkedToActionBarButtonType(28));
    EXPECT_EQ(show->layoutType(), controller->layoutType());

    press(9);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLTableMenuOverlayHandler>(controller->menuOverlay()));
    press(32);
    EXPECT_EQ(controller->menuOverlay()->overlay()->titleLabel()->text(), VLLocalizedString(kVLActionBarDefaultTitle));
    // Six button presses so far, 12 and 28 twice and then 9 and 32, each asking once about the
    // connection. Reusing a kept menu does not skip the question.
    EXPECT_EQ(env->internetAsks, 6);

    // The settings menu from any view: a new one each call, kept under 13.
    auto anchor = pf::View::create(pf::Rect(10, 10, 40, 40));
    window->addSubview(anchor);
    controller->displayMoreMenu(anchor);
    auto more = controller->menuOverlay();
    EXPECT_EQ(more->overlayType(), 8);
    controller->displayMoreMenu(anchor);
    EXPECT_NE(controller->menuOverlay(), more);
    EXPECT_EQ(controller->menuOverlayHandlers().at(13), controller->menuOverlay());

    // Returning the menus to their defaults keeps them but forgets their owner.
    controller->returnMenuItemsToDefault();
    // The controller lets go of the current menu and clears the delegate of the kept ones, but the
    // map still holds the same handler for 28.
    EXPECT_FALSE(controller->menuOverlay());
    EXPECT_FALSE(show->overlayDelegate());
    EXPECT_EQ(controller->menuOverlayHandlers().at(28), show);
}

TEST_F(ActionBarControllerTest, OnlyOneMenuIsUpAtATime) {
    owner->buttons[0] = {28, 29};
    makeBar();
    press(28);
    auto first = controller->menuOverlay();
    // Long enough for the first menu to have begun appearing, not to have finished, so the next
    // press has to replace a menu in mid-animation.
    pf::UITestDriver::advance(0.1);
    press(29);
    auto second = controller->menuOverlay();
    ASSERT_NE(first, second);
    // Checked before time moves on: the first menu leaves at once and does not fade out beside the
    // second.
    EXPECT_EQ(first->overlay()->superview(), nullptr);
    EXPECT_FALSE(first->overlayDelegate());
    pf::UITestDriver::advance(0.5);
    EXPECT_EQ(second->overlay()->superview(), window);

    // A menu opened while another fades out.
    controller->hideDisplayedMenu(true);
    // Pressed with no time passed since the animated hide began. When the second menu's fade ends
    // it must take away its own overlay and leave the new one standing.
    press(28);
    pf::UITestDriver::advance(0.5);
    EXPECT_EQ(first->overlay()->superview(), window);
    EXPECT_EQ(second->overlay()->superview(), nullptr);
    // Counting the overlays in the window would also catch a leftover that neither of the two
    // handlers points to.
    long panels = 0;
    for (const auto& view : window->subviews())
        if (std::dynamic_pointer_cast<VLMenuOverlay>(view)) ++panels;
    EXPECT_EQ(panels, 1);
}

TEST_F(ActionBarControllerTest, MenuChoicesUpdateTheButtonAndMayLeadToTheConfirmation) {
    owner->buttons[0] = {29, 12};
    owner->menus[4] = menuEntries({59, 60});
    owner->menus[11] = menuEntries({41, 33});
    owner->performScreen = {41};
    makeBar();
    press(29);
    // The choice is handed to the controller directly, as a menu would do it. Entry 60 is not in
    // performScreen, so the bar stays in state 0, while entry 41 below takes it to the
    // confirmation, state 2.
    controller->didPerformActionForMenuType(60, 4);
    EXPECT_EQ(controller->actionBarViewState(), 0);
    EXPECT_EQ((std::vector<std::pair<unsigned long, long>>{{60, 4}}), owner->menuChoices);
    press(12);
    controller->didPerformActionForMenuType(41, 11);
    EXPECT_EQ(controller->actionBarViewState(), 2);
    EXPECT_EQ(owner->menuChoices.back(), (std::pair<unsigned long, long>{41, 11}));

    owner->selectedEntries = {59};
    EXPECT_TRUE(controller->selectMenuItemForType(59, 4));
    EXPECT_FALSE(controller->selectMenuItemForType(60, 4));
}

TEST_F(ActionBarControllerTest, TheMenusHearTheBarsAnswers) {
    makeBar();
    owner->listStyle = 2;
    // The toggle's answer depends on the owner's current list style: style 2 gives 58 and style 1
    // gives 57.
    EXPECT_EQ(controller->updateTypeForActionBarButtonType(22), 58u);
    owner->listStyle = 1;
    EXPECT_EQ(controller->updateTypeForActionBarButtonType(22), 57u);
    owner->contentType = 3;
    EXPECT_EQ(controller->updateTypeForActionBarButtonType(28), actionBarButtonTypeLinkedToContentType(3));
    // Zero stands for no linked entry; button 9 has none.
    EXPECT_EQ(controller->updateTypeForActionBarButtonType(9), 0u);
    EXPECT_EQ(controller->shouldShowMenuHeadingForType(4), false);
    EXPECT_FALSE(controller->menuHeadingForType(4));
    EXPECT_EQ(controller->displayWindow(), window) << "the key window when the owner has none";

    auto handler = VLChromecastStreamingMenuOverlayHandler::castMenu();
    EXPECT_EQ(controller->numberOfSectionsInOverlayHandler(*handler), 1);
    // A connected cast device adds a second section, and the handler is asked again without being
    // rebuilt.
    env->cast->connected = true;
    EXPECT_EQ(controller->numberOfSectionsInOverlayHandler(*handler), 2);

    // Menu 8 is the settings menu that displayMoreMenu opens. None of the default state's buttons
    // is of type 15, so the answer turns on whether this menu lists 15.
    owner->menus[8] = menuEntries({16, 23});
    EXPECT_FALSE(controller->editButtonIsDisplayedInActionBar());
    owner->menus[8] = menuEntries({15, 23});
    EXPECT_TRUE(controller->editButtonIsDisplayedInActionBar());
}

TEST_F(ActionBarControllerTest, TheHintBarSitsUnderTheButtonsOnlyWhileShown) {
    makeBar();
    // Hidden, the hint bar lies behind the buttons with its lower edge on theirs, 50 - 30 = 20.
    // Shown, it starts at the bar's height, 50. The bar itself sits at y 100 here, and that does
    // not enter the result.
    EXPECT_EQ(controller->hintBarFrame(), pf::Rect(0, 20, 320, 30));
    controller->hintBarView()->showHintBarWithPlainText("Tap items to select them", false);
    EXPECT_EQ(controller->hintBarFrame(), pf::Rect(0, 50, 320, 30));
    // Giving a new frame while the hint is shown moves it along: x and width are taken over from
    // the bar.
    controller->actionBarWithFrame(pf::Rect(10, 0, 300, 50));
    EXPECT_EQ(controller->hintBarFrame(), pf::Rect(10, 50, 300, 30));
    controller->hintBarView()->hideHintBarWithAnimation(false);
    EXPECT_DOUBLE_EQ(controller->hintBarFrame().origin.y, 20);
}

TEST_F(ActionBarControllerTest, ALanguageChangeMakesTheButtonsAgainWithNewTitles) {
    owner->titles[11] = "Cancel";
    owner->buttons[0] = {8, 11};
    makeBar();
    auto before = button(11);
    EXPECT_EQ(before->currentTitle(), "Cancel");
    // Leaves the default state first, so the check below proves that the language change itself
    // brings the bar back to state 0.
    controller->layoutSubviewsForState(1);
    useLanguageTable("fr", {{"Cancel", "Annuler"}});
    EXPECT_EQ(controller->actionBarViewState(), 0);
    ASSERT_TRUE(button(11));
    // The old button is still held here, so a different pointer means a new button and not the
    // same one with another title.
    EXPECT_NE(button(11), before);
    EXPECT_EQ(button(11)->currentTitle(), "Annuler");
}

TEST_F(ActionBarControllerTest, WithoutAnOwnerThereAreNoButtonsAndTapsGoNowhere) {
    controller = VLActionBarController::create();
    EXPECT_TRUE(controller->buttonsForState(0).empty());
    // The state moves even with no owner to ask; there are just no buttons in it.
    controller->layoutSubviewsForState(1);
    EXPECT_TRUE(controller->buttonsForState(1).empty());
    auto stray = VLActionBarButton::actionBarButtonWithType(33);
    // A button that is not in the bar, a null sender and a view that is no button all have to pass
    // without a crash and without moving the state.
    controller->didPerformAction(stray);
    controller->didPerformAction(nullptr);
    controller->didPerformAction(pf::View::create(pf::Rect()));
    EXPECT_EQ(controller->actionBarViewState(), 1);
    EXPECT_FALSE(controller->editButtonIsDisplayedInActionBar());
    EXPECT_FALSE(controller->retrieveMenuItemsForMenuType(8));
}

TEST_F(ActionBarControllerTest, UnknownTypesMakeNoButtonsAndDisabledButtonsIgnoreTaps) {
    owner->buttons[0] = {81, 200, 33};
    owner->disabled = {33};
    makeBar();
    ASSERT_EQ(controller->buttonsForState(0).size(), 1u);
    // Types 81 and 200 are dropped before the owner is asked whether they are enabled, so the
    // owner sees nothing above 80.
    for (unsigned long asked : owner->enablingAsked) EXPECT_LE(asked, 80u);
    auto action = button(33);
    ASSERT_TRUE(action);
    // Goes through the real touch path, where a disabled button takes no tap; press would reach
    // the controller regardless.
    pf::UITestDriver::tap(action);
    EXPECT_TRUE(owner->taps.empty());
    owner->disabled.clear();
    controller->updateActionBarState();
    // The button fetched before the update is still the one in the bar, since an update changes
    // the buttons in place.
    ASSERT_TRUE(pf::UITestDriver::tap(action));
    EXPECT_EQ(owner->taps.size(), 1u) << "one tap, one report";
}

// Runs the same steps with animations that end at once and with ones that take clock time, because
// completion handlers fall at different points in the two.
class ActionBarAnimationTest : public ActionBarControllerTest, public ::testing::WithParamInterface<Timing> {};

TEST_P(ActionBarAnimationTest, ATapDuringTheStateAnimationIsHandledAtOnce) {
    pf::UIRuntime::setAnimationTiming(GetParam());
    owner->buttons[0] = {8, 11};
    owner->buttons[1] = {10, 52};
    makeBar();
    ASSERT_TRUE(pf::UITestDriver::tap(button(11)));
    EXPECT_EQ(controller->actionBarViewState(), 1);
    // With clock timing this is partway into the change to state 1, so the next tap starts a
    // second change before the first has ended.
    pf::UITestDriver::advance(0.05);
    press(52);
    EXPECT_EQ(controller->actionBarViewState(), 0);
    ASSERT_EQ(owner->taps.size(), 2u);
    EXPECT_EQ(std::get<1>(owner->taps[1]), 0);
    pf::UITestDriver::advance(0.5);
    // Laid out for the default state in the end.
    EXPECT_DOUBLE_EQ(button(8)->frame().origin.x, 0);
    EXPECT_EQ(button(8)->superview(), controller->buttonBar());
    EXPECT_EQ(controller->buttonsForState(1)[0]->superview(), nullptr);
    EXPECT_TRUE(controller->buttonBar()->backgroundColor()->isEqual(*flatStyleNavigationColor()));
}

INSTANTIATE_TEST_SUITE_P(Timings, ActionBarAnimationTest, ::testing::Values(Timing::Immediate, Timing::Clock),
                         [](const ::testing::TestParamInfo<Timing>& info) {
                             // Gives each run a readable suffix in place of a bare index.
                             return info.param == Timing::Immediate ? std::string("Immediate") : std::string("Clock");
                         });

}  // namespace
