// The table and grid menus: entries fetched once and kept until the menu
// returns to its defaults, the settings menu's three sections, a drill-down
// into an entry's sub-items, the actions menu's sections while casting (its
// rows read across the sections), section footers and the fitted height,
// and the grid's tiles (types above 80 left out, the dimmed disabled tile).

#include "app/actionbar/VLTableMenuOverlayHandler.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLMenuOverlayItemConstants.h"
#include "app/actionbar/VLThumbnailMenuOverlayHandler.h"
#include "app/toolkit/VLGenericHeader.h"
#include "app/toolkit/VLMenuOverlayTableCell.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/app/actionbar/ActionBarTestSupport.h"

namespace {

using actionbartest::ActionBarTest;
using actionbartest::menuEntries;
using actionbartest::MenuOwner;

// Shared ground for the table and grid tests. The owner answers the menu's questions from fields a
// test sets (entries by menu type, disabled and selected entry types) and logs what the menu does
// to it in fetches and performed, so a test arranges the owner, drives the menu and reads the
// logs.
class TableMenusTest : public ActionBarTest {
protected:
    void SetUp() override {
        ActionBarTest::SetUp();
        // The size is fixed before the window is made. The height test further down relies on 568
        // as the bottom edge.
        pf::Screen::mainScreen()->setPortraitSize(pf::Size{320, 568});
        window = pf::UITestDriver::showRoot(pf::ViewController::create());
        owner = std::make_shared<MenuOwner>();
    }
    // The menu comes back configured but not shown. The test then calls showFromPoint, which
    // fetches the entries, and takes the menu down with removeFromScreen.
    std::shared_ptr<VLTableMenuOverlayHandler> tableMenuOf(long menuType) {
        auto menu = VLTableMenuOverlayHandler::tableMenu();
        menu->setOverlayDelegate(owner);
        menu->setOverlayType(menuType);
        return menu;
    }
    // Lets half a second of the driver's time pass, so that showing is over before a row is chosen
    // through the window. Tests that call the handler's methods directly don't need it.
    static void settleMenu() { pf::UITestDriver::advance(0.5); }
    // Asks the handler for the cell as the table would, so the row needn't be on screen. The cast
    // gives null for another cell class, and callers use the result unchecked, so call it only for
    // rows that yield this cell.
    static std::shared_ptr<VLMenuOverlayTableCell> cellAt(VLTableMenuOverlayHandler& menu, long section, long row) {
        return std::dynamic_pointer_cast<VLMenuOverlayTableCell>(
            menu.cellForRowAtIndexPath(menu.tableView(), pf::IndexPath{section, row}));
    }

    std::shared_ptr<pf::Window> window;
    std::shared_ptr<MenuOwner> owner;
};

// Two stores are told apart here: dataSource, which survives a hide, and currentlyDisplayedItems,
// which a hide empties and the next show fills again from dataSource.
TEST_F(TableMenusTest, EntriesAreKeptAfterAHideAndFetchedAgainAfterReturningToDefault) {
    owner->entries[3] = menuEntries({33, 34, 35});
    auto menu = tableMenuOf(3);
    menu->showFromPoint({160, 100});
    EXPECT_EQ((std::vector<long>{3}), owner->fetches);
    ASSERT_TRUE(menu->currentlyDisplayedItems());
    EXPECT_EQ(menu->currentlyDisplayedItems()->size(), 3u);
    menu->hide();
    EXPECT_FALSE(menu->currentlyDisplayedItems());
    ASSERT_TRUE(menu->dataSource());

    // The owner's answer changes from three entries to one between the shows. A count of 3
    // afterwards therefore proves the kept entries were used, and a fresh fetch would have given
    // 1.
    owner->entries[3] = menuEntries({33});
    menu->showFromPoint({160, 100});
    EXPECT_EQ(owner->fetches.size(), 1u);
    EXPECT_EQ(menu->currentlyDisplayedItems()->size(), 3u) << "the entries of the first show";

    // Returning to default drops the entries but keeps the menu type, so the next show can ask the
    // owner for type 3 again and gets the single new entry.
    menu->returnToDefault();
    EXPECT_EQ(menu->overlayType(), 3);
    EXPECT_FALSE(menu->dataSource());
    menu->showFromPoint({160, 100});
    EXPECT_EQ(owner->fetches.size(), 2u);
    EXPECT_EQ(menu->currentlyDisplayedItems()->size(), 1u);
    menu->removeFromScreen();

    // No owner: no entries, nothing shown twice.
    auto orphan = VLTableMenuOverlayHandler::tableMenu();
    // With no delegate there is nobody to fetch from. Showing must still get through, and the row
    // count is 0 although dataSource is unset.
    orphan->showFromPoint({160, 100});
    EXPECT_FALSE(orphan->dataSource());
    EXPECT_EQ(orphan->numberOfRowsInSection(orphan->tableView(), 0), 0);
    orphan->removeFromScreen();
}

// Ten entries of types 15 to 24 split 5, 3 and 2, so the sections start at entries 0, 5 and 8. Row
// 2 of section 1 is entry 5 + 2 = 7, type 22, and row 1 of section 2 is entry 9, type 24.
TEST_F(TableMenusTest, TheSettingsMenuSplitsIntoThreeSections) {
    owner->entries[8] = menuEntries({15, 16, 17, 18, 19, 20, 21, 22, 23, 24});
    auto menu = tableMenuOf(8);
    menu->showFromPoint({160, 60});
    auto table = menu->tableView();
    ASSERT_EQ(menu->numberOfSectionsInTableView(table), 3);
    EXPECT_EQ(menu->numberOfRowsInSection(table, 0), 5);
    EXPECT_EQ(menu->numberOfRowsInSection(table, 1), 3);
    EXPECT_EQ(menu->numberOfRowsInSection(table, 2), 2);
    // A section number out of range still gets a row count, that of the whole list, while asking
    // for an item there gives nothing, as checked below.
    EXPECT_EQ(menu->numberOfRowsInSection(table, 3), 10) << "past the third: all entries";
    const struct {
        long section, row;
        unsigned long type;
    } rows[] = {{0, 0, 15}, {0, 4, 19}, {1, 0, 20}, {1, 2, 22}, {2, 0, 23}, {2, 1, 24}};
    for (const auto& r : rows) {
        auto entry = menu->itemForTableView(table, pf::IndexPath{r.section, r.row});
        ASSERT_TRUE(entry);
        EXPECT_EQ(VLOverlayHandler::entryType(*entry), r.type);
        EXPECT_EQ(cellAt(*menu, r.section, r.row)->referenceType(), static_cast<long>(r.type));
    }
    // Counted through the whole list this would be entry 5 + 3 = 8, type 23, which belongs to
    // section 2. The row is held to its own section's length, so nothing comes back.
    EXPECT_FALSE(menu->itemForTableView(table, pf::IndexPath{1, 3}));
    EXPECT_FALSE(menu->itemForTableView(table, pf::IndexPath{3, 0}));
    // An unanswered height would read as -1 here, so the expected 0 shows that the handler itself
    // answers 0 for the first section.
    EXPECT_DOUBLE_EQ(menu->heightForHeaderInSection(table, 0).value_or(-1), 0);
    EXPECT_DOUBLE_EQ(menu->heightForHeaderInSection(table, 1).value_or(-1), 2);
    EXPECT_DOUBLE_EQ(menu->heightForRowAtIndexPath(table, pf::IndexPath{0, 0}).value_or(-1), 50);
    EXPECT_TRUE(cellAt(*menu, 0, 0)->displayActionButton()) << "every settings row";

    // The first row of the second section, chosen on screen.
    settleMenu();
    // This goes through the table on the window rather than the handler's method, which is why the
    // menu is settled first.
    ASSERT_TRUE(pf::UITestDriver::selectRow(table, pf::IndexPath{1, 0}));
    ASSERT_EQ(owner->performed.size(), 1u);
    // The pair is the entry's type followed by the type of the menu it was chosen in.
    EXPECT_EQ(owner->performed[0], (std::pair<unsigned long, long>{20, 8}));
    menu->removeFromScreen();

    // Without the settings and battery entries: one section of all of them.
    owner->entries[8] = menuEntries({15, 16, 20, 21});
    // A new menu is needed: the first one would go on using the ten entries it has already
    // fetched.
    auto plain = tableMenuOf(8);
    plain->showFromPoint({160, 60});
    EXPECT_EQ(plain->numberOfSectionsInTableView(plain->tableView()), 1);
    EXPECT_EQ(plain->numberOfRowsInSection(plain->tableView(), 0), 4);
    // Type 20 opened the second section above. In the undivided list it is simply the third row.
    EXPECT_EQ(cellAt(*plain, 0, 2)->referenceType(), 20);
    plain->removeFromScreen();
}

// The first row carries a sub-item array and the second doesn't. That array alone decides whether
// a row gets the disclosure mark, and whether choosing it swaps the displayed entries or reports
// to the owner.
TEST_F(TableMenusTest, ADrillDownShowsTheSubItemsAndReportsNothing) {
    pf::Array sub = menuEntries({20, 21});
    pf::Dictionary parent;
    parent.set(kVLActionBarMenuItemTypeKey, pf::Value(9L));
    parent.set(kVLActionBarMenuItemSubitemsKey, pf::Value(sub));
    pf::Array entries{pf::Value(parent)};
    for (const auto& e : menuEntries({15})) entries.push_back(e);
    owner->entries[2] = entries;
    auto menu = tableMenuOf(2);
    menu->showFromPoint({160, 60});
    auto table = menu->tableView();
    EXPECT_EQ(cellAt(*menu, 0, 0)->accessoryType(), pf::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(cellAt(*menu, 0, 1)->accessoryType(), pf::TableViewCellAccessoryType::None);

    // The two sub-items replace the two top entries in the same table, so the row count alone
    // proves little. The check that row 1 is now type 21, where it was 15, shows the swap.
    menu->didSelectRowAtIndexPath(table, pf::IndexPath{0, 0});
    EXPECT_TRUE(owner->performed.empty());
    ASSERT_TRUE(menu->currentlyDisplayedItems());
    EXPECT_EQ(menu->currentlyDisplayedItems()->size(), 2u);
    EXPECT_EQ(menu->numberOfRowsInSection(table, 0), 2);
    EXPECT_EQ(cellAt(*menu, 0, 1)->referenceType(), 21);

    // A sub-item is reported with the menu's own type, 2, and not with the parent entry's type, 9.
    menu->didSelectRowAtIndexPath(table, pf::IndexPath{0, 1});
    ASSERT_EQ(owner->performed.size(), 1u);
    EXPECT_EQ(owner->performed[0], (std::pair<unsigned long, long>{21, 2}));
    // Row 7 lies beyond the two sub-items. The count stays at the one report made before.
    menu->didSelectRowAtIndexPath(table, pf::IndexPath{0, 7});
    EXPECT_EQ(owner->performed.size(), 1u) << "past the end: nothing";
    menu->removeFromScreen();
}

// Type 81 is the first one above the limit of 80, so the row can be shown and chosen but the owner
// isn't told. The string entry checks that a value that isn't a dictionary still yields a cell.
TEST_F(TableMenusTest, TypesAboveTheCatalogueAreNeverReported) {
    pf::Array entries = menuEntries({81});
    entries.push_back(pf::Value(std::string("not an entry")));
    owner->entries[2] = entries;
    auto menu = tableMenuOf(2);
    menu->showFromPoint({160, 60});
    menu->didSelectRowAtIndexPath(menu->tableView(), pf::IndexPath{0, 0});
    EXPECT_TRUE(owner->performed.empty());
    EXPECT_EQ(cellAt(*menu, 0, 1)->referenceType(), 0) << "another kind of entry counts as 0";
    menu->removeFromScreen();
}

TEST_F(TableMenusTest, RowsTakeTheirStateFromTheOwner) {
    // The owner's disabled and selected lists hold entry types, not row numbers: 33 is row 1 and
    // 41 is row 2.
    owner->entries[11] = menuEntries({1, 33, 41});
    owner->disabled = {41};
    owner->selected = {33};
    auto menu = tableMenuOf(11);
    menu->showFromPoint({160, 60});
    auto play = cellAt(*menu, 0, 0), all = cellAt(*menu, 0, 1), remove = cellAt(*menu, 0, 2);
    EXPECT_TRUE(play->displayActionButton());
    EXPECT_FALSE(all->displayActionButton());
    EXPECT_TRUE(all->selectedState());
    EXPECT_FALSE(remove->enabled());
    // A disabled row must also refuse touches, not just report itself as disabled.
    EXPECT_FALSE(remove->isUserInteractionEnabled());
    EXPECT_TRUE(play->enabled());
    EXPECT_TRUE(play->clipsToBounds());
    menu->removeFromScreen();
}

// The real controller is the delegate here, because it decides how many sections there are and how
// many rows each gets from the cast connection.
TEST_F(TableMenusTest, TheActionsMenuPutsTheCastEntriesInTheirOwnSectionWhileCasting) {
    auto controller = VLActionBarController::create();
    auto menu = VLChromecastStreamingMenuOverlayHandler::castMenu();
    menu->setOverlayDelegate(controller);
    menu->setOverlayType(11);
    const pf::Array entries = menuEntries({1, 2, 33, 34, 35, 36, 37, 38, 39, 40, 41});
    // The entries are handed over directly, so neither a fetch nor a show is involved.
    menu->handleOverlayPopulationWithItems(entries);
    auto table = menu->tableView();

    EXPECT_EQ(menu->numberOfSectionsInTableView(table), 1);
    EXPECT_EQ(menu->numberOfRowsInSection(table, 0), 11);
    EXPECT_EQ(cellAt(*menu, 0, 5)->referenceType(), 36);

    // The flag is flipped without filling the menu again. The section counts that follow must
    // therefore be worked out when the table asks, not stored when the entries arrive.
    env->cast->connected = true;
    ASSERT_EQ(menu->numberOfSectionsInTableView(table), 2);
    EXPECT_EQ(menu->numberOfRowsInSection(table, 0), 2);
    EXPECT_EQ(menu->numberOfRowsInSection(table, 1), 9);
    // The two rows of section 0 come first, so row 3 of section 1 is entry 2 + 3 = 5 counting from
    // zero, which is type 36 in the list above.
    EXPECT_EQ(menu->flatIndexForIndexPath(table, pf::IndexPath{1, 3}), 5);
    EXPECT_EQ(cellAt(*menu, 1, 3)->referenceType(), 36) << "the sixth displayed entry";
    EXPECT_EQ(cellAt(*menu, 0, 1)->referenceType(), 2);
    EXPECT_DOUBLE_EQ(menu->heightForHeaderInSection(table, 0).value_or(-1), kVLDefaultTopSectionSeparatorHeight);
    EXPECT_DOUBLE_EQ(menu->heightForHeaderInSection(table, 1).value_or(-1), kVLDefaultSectionSeparatorHeight);

    // Choosing a row reads across the sections too.
    auto recorder = std::make_shared<MenuOwner>();
    // The recorder replaces the controller so that the choice is logged. It has to describe the
    // same layout, 2 and 9 rows, or the row would map to another entry.
    recorder->sections = 2;
    recorder->sectionRows = {2, 9};
    menu->setOverlayDelegate(recorder);
    menu->didSelectRowAtIndexPath(table, pf::IndexPath{1, 3});
    ASSERT_EQ(recorder->performed.size(), 1u);
    EXPECT_EQ(recorder->performed[0].first, 36u);

    // Casting without cast entries: the first section is empty.
    menu->setOverlayDelegate(controller);
    menu->handleOverlayPopulationWithItems(menuEntries({33, 34}));
    // The first section stays in place with no rows, so the remaining entries keep section number
    // 1 and the mapping from rows to entries still holds.
    EXPECT_EQ(menu->numberOfRowsInSection(table, 0), 0);
    EXPECT_EQ(menu->numberOfRowsInSection(table, 1), 2);
}

// The footer's height and its view have to agree: without a heading the height is 0 and there is
// no view. The heading is asked for at each call, so the changes to the owner below take effect
// without showing the menu again.
TEST_F(TableMenusTest, FootersShowTheHeadingAtLeastFortyPointsHigh) {
    owner->entries[4] = menuEntries({59, 60});
    auto menu = tableMenuOf(4);
    menu->showFromPoint({160, 60});
    auto table = menu->tableView();
    EXPECT_DOUBLE_EQ(menu->heightForFooterInSection(table, 0).value_or(-1), 0);
    EXPECT_FALSE(menu->viewForFooterInSection(table, 0));

    owner->showHeading = true;
    owner->heading = "Order";
    EXPECT_DOUBLE_EQ(menu->heightForFooterInSection(table, 0).value_or(-1), 40);
    auto footer = std::dynamic_pointer_cast<VLGenericHeader>(menu->viewForFooterInSection(table, 0));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->textLabel()->text(), "Order");

    std::string longHeading;
    // Forty copies of 25 characters make 1000, far more than one line of the table holds, so the
    // measured text height passes the minimum of 40.
    for (int i = 0; i < 40; ++i) longHeading += "Ascending order of names ";
    owner->heading = longHeading;
    EXPECT_GT(menu->heightForFooterInSection(table, 0).value_or(-1), 40);

    // A section whose first entry names its own menu type asks with that type.
    pf::Dictionary withType;
    // The menu itself is of type 4 while this entry names 6. Getting 6 back shows that the entry's
    // own menu type wins over the menu's.
    withType.set(kVLActionBarMenuItemTypeKey, pf::Value(59L));
    withType.set(kVLActionBarMenuTypeKey, pf::Value(6L));
    menu->handleOverlayPopulationWithItems(pf::Array{pf::Value(withType)});
    EXPECT_EQ(menu->currentMenuOrSubmenuTypeForSection(0), 6);
    menu->removeFromScreen();
}

TEST_F(TableMenusTest, ATableMenuFitsItsHeightToItsRows) {
    owner->entries[3] = menuEntries({33, 34, 35});
    auto menu = tableMenuOf(3);
    menu->showFromPoint({160, 60});
    auto table = menu->tableView();
    // Three rows of 50 points make 150, and the table's frame is one point shorter.
    EXPECT_DOUBLE_EQ(table->contentSize().height, 150);
    EXPECT_DOUBLE_EQ(table->frame().height(), 149) << "the rows fill the table less a point";
    EXPECT_DOUBLE_EQ(menu->overlayFrame().height(), menu->overlay()->menuSize().height);
    menu->removeFromScreen();

    // More rows than fit under the anchor: the room left.
    std::vector<long> many;
    // Types 33 to 52 make twenty rows. At 50 points each they would want 1000, but below an anchor
    // at y 300 only 568 - 300 = 268 are left.
    for (long type = 33; type < 53; ++type) many.push_back(type);
    pf::Array tall;
    for (long type : many)
        for (const auto& e : menuEntries({type})) tall.push_back(e);
    owner->entries[5] = tall;
    auto big = tableMenuOf(5);
    big->showFromPoint({160, 300});
    EXPECT_DOUBLE_EQ(big->overlayFrame().height(), 568 - 300);
    big->removeFromScreen();
}

TEST_F(TableMenusTest, GridTilesSkipUnknownTypesAndDimWhenTheyHaveADisabledImage) {
    // Only type 2 gets an image registered for its disabled state. Types 2 and 3 are both disabled
    // below, yet only the first tile fades to 0.7, so the fading depends on the image and not on
    // the disabled state alone.
    const std::string dimmed = imageNameForMenuOverlayButtonType(2, pf::kControlStateDisabled);
    ASSERT_FALSE(dimmed.empty());
    pf::Image::registerNamed(dimmed, pf::Size{30, 30});
    // Of these four entries, 81 is above the limit and the string is no entry at all, which leaves
    // two tiles. Type 3 moves up to tile index 1, so a tile's position isn't its entry's position.
    pf::Array entries = menuEntries({2, 81, 3});
    entries.push_back(pf::Value(std::string("not an entry")));
    owner->entries[3] = entries;
    owner->disabled = {2, 3};
    owner->selected = {3};
    auto grid = VLThumbnailMenuOverlayHandler::gridMenu();
    grid->setOverlayDelegate(owner);
    grid->setOverlayType(3);
    EXPECT_EQ(grid->overlay()->titleLabel()->text(), titleForMenuType(3));
    const double before = grid->overlayFrame().height();
    grid->showFromPoint({160, 60});
    ASSERT_EQ(grid->menuItemViews().size(), 2u);
    const auto& first = grid->menuItemViews()[0];
    const auto& second = grid->menuItemViews()[1];
    EXPECT_EQ(first->tag(), 2);
    EXPECT_EQ(first->itemButton()->tag(), 2);
    EXPECT_EQ(second->tag(), 3);
    EXPECT_DOUBLE_EQ(first->itemButton()->alpha(), 0.7);
    EXPECT_DOUBLE_EQ(second->itemButton()->alpha(), 1.0);
    EXPECT_FALSE(first->enabled());
    EXPECT_TRUE(second->selected());
    EXPECT_EQ(first->superview(), grid->overlay()->baseScrollView());
    EXPECT_NE(grid->overlayFrame().height(), before);

    // Tapping an enabled tile reports its type and closes the menu.
    owner->disabled.clear();
    // Clearing the owner's list doesn't reach tiles that are already built. This call makes them
    // ask again, and without it the tile of type 3 would still be disabled when tapped.
    grid->handleOverlayItemsEnabling();
    pf::UITestDriver::advance(0.5);
    ASSERT_TRUE(pf::UITestDriver::tap(second->itemButton()));
    ASSERT_EQ(owner->performed.size(), 1u);
    EXPECT_EQ(owner->performed[0], (std::pair<unsigned long, long>{3, 3}));
    pf::UITestDriver::advance(0.5);
    EXPECT_EQ(grid->overlay()->superview(), nullptr);

    // Releasing the menu takes its tiles away.
    auto tile = grid->menuItemViews()[0];
    grid.reset();
    EXPECT_EQ(tile->superview(), nullptr);
}

TEST_F(TableMenusTest, AGridGrowsByExactlyItsContentOverflow) {
    owner->entries[3] = menuEntries({2, 3, 4, 5});
    auto grid = VLThumbnailMenuOverlayHandler::gridMenu();
    grid->setOverlayDelegate(owner);
    grid->setOverlayType(3);
    // The grid isn't shown here. Its stored frame, menu size and view frame are set to the same
    // 200 by 300, so the growth starts from known and matching values.
    grid->setOverlayFrame(pf::Rect(60, 40, 200, 300));
    grid->overlay()->setMenuSize({200, 300});
    grid->overlay()->setFrame(pf::Rect(60, 40, 200, 300));
    const auto& scroll = grid->overlay()->baseScrollView();
    grid->handleOverlayPopulationWithItems(*owner->retrieveMenuItemsForMenuType(3));
    ASSERT_EQ(grid->menuItemViews().size(), 4u);
    // Four tiles in rows of 3 in the scroll view's width: two rows.
    const double cell = (scroll->frame().width() - 20) / 3;
    EXPECT_DOUBLE_EQ(scroll->contentSize().height, cell * 2 + 20);
    EXPECT_DOUBLE_EQ(grid->menuItemViews()[3]->frame().origin.x, 10);
    EXPECT_DOUBLE_EQ(grid->overlay()->menuSize().height, grid->overlayFrame().height());

    // Both values are read before the resize, because the resize changes the frame they come from.
    // The new height is the old one plus the overflow, rounded up to a whole point.
    const double stored = grid->overlayFrame().height();
    const double grow = scroll->contentSize().height - scroll->frame().height();
    grid->handleDisplayResize();
    EXPECT_DOUBLE_EQ(grid->overlayFrame().height(), std::ceil(stored + grow));

    grid->setItemsPerRow(2);
    // With two tiles a row the third one starts the second row at the left margin. With three a
    // row it would have ended the first.
    EXPECT_DOUBLE_EQ(grid->menuItemViews()[2]->frame().origin.x, 10) << "laid out again, two a row";
}

}  // namespace
