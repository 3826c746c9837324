// The category screen's table: rows and heights per list style and
// orientation, the empty row, the count text, the index strip's threshold,
// letter jumps and the nearest-title rule, the small-flip filter and editing.

#include <gtest/gtest.h>

#include "app/content/VLDisplayProxy.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

using tablettest::TabletTest;

// Drives the category screen through showCategory and deliver, then reads the result from its
// table, its display proxy and its data helper. Delivery hands the screen a list of items and a
// separate total, so a test can hold few rows of a large listing. Row layout, count text, index
// strip and letter jumps are checked after delivery, while scrolling and editing act on the table
// that delivery filled. The screen is shown before anything is delivered.
class VLCategoryTableTest : public TabletTest {};

/// Counts the calls of the editing hook.
class EditingScreen : public VLCategoryViewController {
public:
    // Replaces the screen's own handling instead of extending it, so an edit in the test is only
    // counted.
    void handleDataEditingWithChanges() override { ++editingChanges; }
    int editingChanges = 0;
};

TEST_F(VLCategoryTableTest, RowsAndHeightsFollowTheListStyleAndOrientation) {
    struct Case {
        long style;
        long items;
        pf::InterfaceOrientation orientation;
        long rows;
        double height;
    };
    // Thumbnail rows round up at seven items: 14 fill two rows exactly, and the fifteenth opens a
    // third. Turning the device changes the thumbnail height from 153 to 204 but not the row
    // count. In list style each item has its own 50-point row either way.
    const Case cases[] = {
        {VLListStyleThumbnails, 15, pf::InterfaceOrientation::Portrait, 3, 153},
        {VLListStyleThumbnails, 15, pf::InterfaceOrientation::LandscapeLeft, 3, 204},
        {VLListStyleThumbnails, 15, pf::InterfaceOrientation::LandscapeRight, 3, 204},
        {VLListStyleThumbnails, 14, pf::InterfaceOrientation::Portrait, 2, 153},
        {VLListStyleList, 15, pf::InterfaceOrientation::Portrait, 15, 50},
        {VLListStyleList, 15, pf::InterfaceOrientation::LandscapeLeft, 15, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " / " + std::to_string(c.items));
        // The orientation belongs to the shared application, not to the screen, so it is set
        // before the screen is built and filled.
        pf::Application::sharedApplication()->setStatusBarOrientation(c.orientation);
        auto screen = showCategory(3, c.style);
        deliver(*screen, tablettest::tabletNumberedItems(c.items, "Photo"), c.items);
        auto table = screen->tableView();
        EXPECT_EQ(table->numberOfSections(), 1);
        EXPECT_EQ(table->numberOfRowsInSection(0), c.rows);
        for (long row = 0; row < c.rows; ++row) {
            EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(pf::IndexPath::indexPathForRow(row, 0)).size.height,
                             c.height);
        }
    }
}

TEST_F(VLCategoryTableTest, AnEmptyListingShowsOneFiftyPointRowInEitherStyle) {
    for (long style : {VLListStyleThumbnails, VLListStyleList}) {
        auto screen = showCategory(3, style);
        deliver(*screen, {}, 0);
        auto table = screen->tableView();
        ASSERT_EQ(table->numberOfRowsInSection(0), 1);
        // The thumbnail style gives up its 153 or 204 points here: the message row is 50 high in
        // both styles.
        EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 0}).size.height, 50);
        auto cell = table->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), "No contents available");
        // With nothing to show the range starts at 0, not at the 1 used for a filled list.
        EXPECT_EQ(screen->displayProxy()->displayCount(), "0 - 0 of 0");
    }
}

TEST_F(VLCategoryTableTest, TheCountShowsTheVisibleItemsOfTheWholeListing) {
    auto screen = showCategory(1, VLListStyleList);
    deliver(*screen, tablettest::tabletNumberedItems(210, "Video"), 1200);
    const auto visible = screen->tableView()->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    // Rows count from zero and the text from one. In list style a row is one item, so a last
    // visible row of 13 would read "1 - 14 of 1200".
    const long last = visible.back().row + 1;
    EXPECT_EQ(screen->displayProxy()->displayCount(), "1 - " + std::to_string(last) + " of 1200");
    EXPECT_EQ(screen->firstRowIndex(), 1);
    // The loaded count stands in for a smaller total.
    deliver(*screen, tablettest::tabletNumberedItems(35, "Video"), 20);
    // Only the end of the text is compared, because the range before it depends on how many rows
    // fit the table. Here 35 loaded items outweigh a reported total of 20.
    EXPECT_NE(screen->displayProxy()->displayCount().find(" of 35"), std::string::npos)
        << screen->displayProxy()->displayCount();
}

TEST_F(VLCategoryTableTest, ThirtyFiveVisibleRowsOfTwelveHundredCountOneToThirtyFive) {
    auto screen = showCategory(1, VLListStyleList);
    // A table tall enough for 35 rows of 50 points.
    screen->tableView()->setFrame({0, 0, 1024, 35 * 50});
    deliver(*screen, tablettest::tabletNumberedItems(210, "Video"), 1200);
    // Works the text out again from the rows now visible: 1750 points hold rows 0 to 34, hence 1
    // to 35, though 210 items are loaded.
    screen->setStatusCount();
    EXPECT_EQ(screen->displayProxy()->displayCount(), "1 - 35 of 1200");
}

TEST_F(VLCategoryTableTest, TheIndexStripNeedsMoreThanSixtyItems) {
    struct Case {
        unsigned long type;
        long total;
        bool shown;
    };
    // The threshold is strict, 60 being too few and 61 enough. Type 3 gets no strip even at 500,
    // so the content type counts as well as the size.
    const Case cases[] = {{4, 60, false}, {4, 61, true}, {3, 500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " / " + std::to_string(c.total));
        auto screen = showCategory(c.type, VLListStyleList);
        // Loads at most 61 items, so a large total needs no equally large list.
        deliver(*screen, tablettest::tabletNumberedItems(c.total > 60 ? 61 : c.total, "Doc"), c.total);
        EXPECT_EQ(screen->isTableIndexEnabled(), c.shown);
        EXPECT_EQ(!screen->indexView()->isHidden(), c.shown);
    }
    // A previous-page prefetch needs more than a page of items.
    for (long total : {210L, 211L}) {
        auto paged = showCategory(4, VLListStyleList);
        paged->prefetchHandler().setIsPrefetchEnabled(true);
        // The same 61 items are loaded both times and only the total differs. At 210 everything
        // fits one prefetch page and the answer is no; at 211 it is yes.
        deliver(*paged, tablettest::tabletNumberedItems(61, "Doc"), total);
        EXPECT_EQ(paged->isTableIndexEnabledTakingPageSizeIntoAccount(true), total > 210) << total;
    }
}

TEST_F(VLCategoryTableTest, ALetterJumpScrollsToTheNearestTitleAndALaterOneWinsATie) {
    struct Case {
        std::vector<std::string> titles;
        std::string letter;
        long section;  // -1: no scroll
    };
    // Distance is counted in letters of the alphabet. From K, M is 2 away and N is 3, so the
    // second case lands on M at index 1. In the last case J and L are both 1 away and the later,
    // at index 10, is taken.
    const Case cases[] = {
        {{"A", "I", "M", "N", "Z"}, "K", 2},  // "I" and "M" are both 2 away: the later wins
        {{"A", "M", "N", "Z"}, "K", 1},
        {{"A", "B", "C", "D", "E", "F", "G", "H", "I", "K", "M"}, "K", -1},  // loaded: nothing to do
        {{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "L"}, "K", 10},  // "J" and "L": "L"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        auto screen = showCategory(4, VLListStyleList);
        std::vector<std::pair<std::string, pf::Array>> sections;
        for (const auto& t : c.titles) sections.emplace_back(t, tablettest::tabletNumberedItems(20, t));
        const pf::Value dict = tablettest::tabletSections(sections);
        // The total of 2000 exceeds what is loaded, 220 items at most, so the listing still has
        // unloaded items when the jump is made.
        deliver(*screen, tablettest::tabletNumberedItems(20 * static_cast<long>(c.titles.size())), 2000, dict);
        // The sections must be in the data helper and switched on before the reload; otherwise the
        // table would not have one section per title for the jump to aim at.
        screen->dataHelper().setSections(dict);
        screen->dataHelper().setIsSectionEnabled(true);
        screen->tableView()->reloadData();
        // Starts from the top, so that a jump that does not scroll can be told by section 0 still
        // being first.
        screen->tableView()->setContentOffset({0, 0});
        // The jump takes only the sections as its argument, so the wanted letter has to be stored
        // in the content handler beforehand.
        screen->fetchContentHandler()->setFetchLetter(c.letter);
        screen->jumpToLetterForData(dict);
        const auto top = screen->tableView()->indexPathsForVisibleRows();
        ASSERT_FALSE(top.empty());
        EXPECT_EQ(top.front().section, c.section < 0 ? 0 : c.section);
        // The pending jump is cleared in every case, including the one where the letter is already
        // loaded and nothing scrolls.
        EXPECT_FALSE(screen->shouldLetterJump());
    }
}

TEST_F(VLCategoryTableTest, ASmallFlipOfDirectionIsIgnoredAndALargerOneTaken) {
    auto screen = showCategory(1, VLListStyleList);
    deliver(*screen, tablettest::tabletNumberedItems(210, "Video"), 210);
    auto table = screen->tableView();
    table->setContentOffset({0, 1000});
    ASSERT_EQ(screen->scrollDirection(), VLCategoryViewController::kScrollDown);
    table->setContentOffset({0, 990});
    EXPECT_EQ(screen->scrollDirection(), VLCategoryViewController::kScrollDown) << "10 points back is ignored";
    // An ignored flip leaves the reference point at 1000 too. The next offset, 989, is therefore
    // measured as 11 points back; measured from 990 it would be 1, and a slow reversal made of
    // small steps would never be noticed.
    EXPECT_DOUBLE_EQ(screen->lastScrollOffset().y, 1000);
    table->setContentOffset({0, 989});
    EXPECT_EQ(screen->scrollDirection(), VLCategoryViewController::kScrollUp) << "11 points back is taken";
    EXPECT_DOUBLE_EQ(screen->lastScrollOffset().y, 989);
}

TEST_F(VLCategoryTableTest, EditingKeepsItsOwnListAndReportsChangesOnce) {
    auto screen = showCategory<EditingScreen>(14, VLListStyleList);
    deliver(*screen, tablettest::tabletItems({"One", "Two", "Three"}), 3);
    auto table = screen->tableView();
    screen->setEditing(true, false);
    EXPECT_EQ(screen->editingStyleForRowAtIndexPath(table, {0, 0}), pf::TableViewCellEditingStyle::Delete);
    EXPECT_EQ(screen->canMoveRowAtIndexPath(table, {0, 0}), true);
    // The move turns One, Two, Three into Two, Three, One. The deletion then removes row 0 of that
    // new order, which is Two, leaving Three, One.
    screen->moveRowAtIndexPath(table, {0, 0}, {0, 2});
    screen->commitEditingStyle(table, pf::TableViewCellEditingStyle::Delete, {0, 0});
    const pf::Array* editable = screen->dataHelper().editableDataSource().array();
    ASSERT_TRUE(editable);
    ASSERT_EQ(editable->size(), 2u);
    EXPECT_EQ((*editable)[0].objectAs<VLBaseItem>()->title(), "Three");
    EXPECT_EQ((*editable)[1].objectAs<VLBaseItem>()->title(), "One");
    EXPECT_EQ(screen->dataHelper().dataSource().count(), 3u) << "the shown list is untouched";
    screen->setEditing(false, false);
    // A second editing session without a move or deletion must add no report, so the counter stays
    // at the 1 from the first session.
    screen->setEditing(true, false);
    screen->setEditing(false, false);
    EXPECT_EQ(screen->editingChanges, 1);
}

}  // namespace
