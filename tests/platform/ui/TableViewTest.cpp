/*
 * Checks a table view's geometry, cell reuse, batch updates, selection, editing and scrolling
 * against positions and texts worked out by hand. A TableRows object is both data source and
 * delegate: a test changes its rows, heights or titles, tells the table through an update or a
 * reload, and compares the visible rows with the new listing. That order matters, because the
 * table checks an announced update against the counts the data source gives at that moment. The
 * last tests reload one table through very different shapes and ask or reload it while it is still
 * measuring.
 */
#include <gtest/gtest.h>

#include "ListFixtures.h"
#include "UITestFixture.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/ui/Button.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/InternalInconsistencyException.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace pf;
using pftest::TableRows;
using Lines = std::vector<std::string>;
using pftest::Titles;

namespace {

class ListScreen : public ViewController {
public:
    ListScreen() { setTitle("Fruit"); }
};

class TableViewTest : public pftest::UITest {
protected:
    /// A table of `height` points on screen, over the rows.
    std::shared_ptr<TableView> showTable(const std::shared_ptr<TableRows>& rows, double height = 440,
                                         TableViewStyle style = TableViewStyle::Plain) {
        screen = std::make_shared<ListScreen>();
        UITestDriver::showRoot(screen);
        auto table = TableView::create(Rect(0, 0, 320, height), style);
        table->setDataSource(rows);
        // The same object answers for rows and for heights and selection, so its log holds both
        // kinds of call in order.
        table->setDelegate(rows);
        screen->view()->addSubview(table);
        // Lets the table lay itself out, so that it has cells before a test asks for them.
        UITestDriver::runUntilIdle();
        return table;
    }
    std::shared_ptr<ListScreen> screen;
};

// Drops the section, so it suits tables whose visible rows lie in one section.
std::vector<long> rowsOf(const std::vector<IndexPath>& paths) {
    std::vector<long> out;
    for (auto& p : paths) out.push_back(p.row);
    return out;
}

// Both ends count: range(0, 8) gives nine rows. A last below first gives an empty list.
std::vector<long> range(long first, long last) {
    std::vector<long> out;
    for (long r = first; r <= last; ++r) out.push_back(r);
    return out;
}

}  // namespace

TEST_F(TableViewTest, VisibleRowsFollowTheOffsetExactly) {
    // Rows of 44 points but row 2, which is 100: row r >= 3 starts at 188 + (r - 3) * 44.
    auto rows = std::make_shared<TableRows>(pftest::titles({100}));
    rows->heights[IndexPath{0, 2}] = 100;
    auto table = showTable(rows);
    // Two rows of 44 and one of 100 reach 188, and the 97 rows after them bring the height to
    // 4456.
    EXPECT_EQ(table->contentSize(), (Size{320, 188 + 97 * 44}));
    struct Case {
        double offset;
        long first;
        long last;
    };
    // The table shows 440 points from the offset, and a row that merely touches an edge does not
    // count. At 188 the view ends at 628, just where row 13 starts, so row 12 is the last. At 187
    // one point of row 2 still shows. At -50 the view ends at 390, inside row 7. The last offset,
    // 4016, is where row 90 starts and the content's end meets the table's.
    for (auto c : std::vector<Case>{{0, 0, 8},
                                    {43.5, 0, 9},
                                    {44, 1, 9},
                                    {187, 2, 12},
                                    {188, 3, 12},
                                    {-50, 0, 7},
                                    {188 + 97 * 44 - 440, 90, 99}}) {
        table->setContentOffset({0, c.offset});
        SCOPED_TRACE("offset " + std::to_string(c.offset));
        EXPECT_EQ(rowsOf(table->indexPathsForVisibleRows()), range(c.first, c.last));
        // Only the rows on screen have cells, each where its row is.
        auto cells = table->visibleCells();
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(c.last - c.first + 1));
        EXPECT_EQ(cells.front()->frame(), table->rectForRowAtIndexPath(IndexPath{0, c.first}));
        EXPECT_EQ(table->indexPathForCell(cells.front()), (IndexPath{0, c.first}));
        // Null covers two cases here: a row that exists but is off screen, and, for the last
        // offset, row 100, which does not exist.
        EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, c.last + 1}), nullptr);
        EXPECT_EQ(UITestDriver::visibleRowsText(table).front(),
                  "row 0." + std::to_string(c.first) + " \"A" + std::to_string(c.first) + "\"");
    }
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath{0, 3}), Rect(0, 188, 320, 44));
    // A row owns its top edge and not its bottom one: 188 already belongs to row 3, and the end of
    // the content at 4456 belongs to no row.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 187.9}), (IndexPath{0, 2}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 188}), (IndexPath{0, 3}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 188 + 97 * 44}), std::nullopt);
}

TEST_F(TableViewTest, SectionsHeadersAndTheTableHeaderShiftTheRows) {
    auto rows = std::make_shared<TableRows>(pftest::titles({2, 3}));
    rows->headerTitles = {{0, "Fruit"}, {1, "Nuts"}};
    auto header = View::create(Rect(0, 0, 10, 50));
    auto table = showTable(rows, 200);
    // The header is 10 points wide and gets stretched to the table's 320, while its own height of
    // 50 is kept and pushes down everything below.
    table->setTableHeaderView(header);
    // 50 of table header, 22 of section header, 2 rows, 22 of header, 3 rows.
    EXPECT_EQ(header->frame(), Rect(0, 0, 320, 50));
    EXPECT_EQ(table->rectForHeaderInSection(1), Rect(0, 50 + 22 + 88, 320, 22));
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath{1, 0}), Rect(0, 182, 320, 44));
    EXPECT_EQ(table->contentSize().height, 50 + 22 + 88 + 22 + 132);
    // The table shows 200 points. Row 0 of section 1 starts at 182 and is partly visible; the next
    // starts at 226 and is not.
    EXPECT_EQ(table->indexPathsForVisibleRows(), (std::vector<IndexPath>{{0, 0}, {0, 1}, {1, 0}}));
    // Section 0 ends at 160, so its header has left the screen, while the header of section 1 runs
    // from 160 to 182 and still shows.
    table->setContentOffset({0, 170});
    EXPECT_EQ(table->headerViewForSection(0), nullptr);
    ASSERT_NE(table->headerViewForSection(1), nullptr);
    EXPECT_EQ(table->headerViewForSection(1)->screenText(), "header 1 \"Nuts\"");
}

TEST_F(TableViewTest, ReuseHandsBackAPreparedCell) {
    auto rows = std::make_shared<TableRows>(pftest::titles({200}));
    auto table = showTable(rows);
    auto first = std::dynamic_pointer_cast<pftest::CountingCell>(table->cellForRowAtIndexPath(IndexPath{0, 0}));
    ASSERT_NE(first, nullptr);
    // Selecting the row first gives the cell a state that must not travel with it to another row.
    table->selectRowAtIndexPath(IndexPath{0, 0}, false, TableViewScrollPosition::None);
    EXPECT_TRUE(first->isSelected());
    // Row 0 leaves the screen as row 10 comes on, which gets that very cell:
    // reset, prepared, and showing its own title.
    table->setContentOffset({0, 44});
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 10}), first);
    EXPECT_EQ(first->prepared, 1);
    EXPECT_EQ(first->textLabel()->text(), "A10");
    EXPECT_FALSE(first->isSelected());
    EXPECT_EQ(first->tableIndexPath(), (IndexPath{0, 10}));
    // With 11 rows on screen one more cell is made; when one leaves it waits in the pool.
    table->setContentOffset({0, 22});
    // Ten rows fill 440 points exactly. At offset 22 rows 0 and 10 both show in part, so eleven
    // cells are needed and the ten in use do not suffice.
    EXPECT_EQ(rows->made.size(), 11u);
    auto zero = table->cellForRowAtIndexPath(IndexPath{0, 0});
    table->setContentOffset({0, 44});
    // Going from 22 to 44 removes row 0 without bringing a new row on, so the freed cell stays in
    // the pool, off the table and without an index path.
    EXPECT_EQ(table->reusableCellCount("Cell"), 1u);
    EXPECT_EQ(zero->superview(), nullptr);
    EXPECT_EQ(zero->tableIndexPath(), std::nullopt);
    // Scrolling the whole table makes no more cells than fit on the screen.
    for (double y = 0; y <= 200 * 44 - 440; y += 30) table->setContentOffset({0, y});
    EXPECT_EQ(rows->made.size(), 11u);
    // Scrolling back selects row 0's cell again, as the selection says.
    table->setContentOffset({0, 0});
    // The selection is kept by row and not in the cell, which is how it outlasted the cell's use
    // for other rows.
    EXPECT_TRUE(table->cellForRowAtIndexPath(IndexPath{0, 0})->isSelected());
}

TEST_F(TableViewTest, DequeuingAnUnregisteredIdentifierForAnIndexPathIsRefused) {
    auto table = TableView::create(Rect(0, 0, 320, 100));
    // The two forms differ for an unknown identifier. Without an index path the caller gets null
    // and may build a cell itself; with one the table promises a cell and throws when it has
    // nothing to make it from.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Nope"), nullptr);
    EXPECT_THROW(table->dequeueReusableCellWithIdentifier("Nope", IndexPath{0, 0}), InternalInconsistencyException);
    table->registerClassForCellReuseIdentifier<pftest::CountingCell>("Counted");
    auto cell = table->dequeueReusableCellWithIdentifier("Counted", IndexPath{0, 0});
    ASSERT_NE(std::dynamic_pointer_cast<pftest::CountingCell>(cell), nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "Counted");
}

TEST_F(TableViewTest, ABatchWhoseCountsDisagreeIsRefusedAndChangesNothing) {
    auto rows = std::make_shared<TableRows>(pftest::titles({3}));
    auto table = showTable(rows);
    auto before = UITestDriver::visibleRowsText(table);
    // The data source still has 3 rows: deleting one does not add up.
    try {
        // Three rows less one deleted should leave two, but the data source still answers three.
        table->deleteRowsAtIndexPaths({IndexPath{0, 1}}, TableViewRowAnimation::Automatic);
        FAIL() << "the update was accepted";
    } catch (const InternalInconsistencyException& e) {
        EXPECT_EQ(e.reason(),
                  "Invalid update: invalid number of rows in section 0. The number of rows contained in an existing "
                  "section after the update (3) must be equal to the number of rows contained in that section before "
                  "the update (3), plus or minus the number of rows inserted or deleted from that section (0 "
                  "inserted, 1 deleted) and plus or minus the number of rows moved into or out of that section (0 "
                  "moved in, 0 moved out).");
    }
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(UITestDriver::visibleRowsText(table), before);
    // Done right, the same update goes through and the rows below keep their cells.
    auto third = table->cellForRowAtIndexPath(IndexPath{0, 2});
    // The row is taken from the data source first, so the table finds two rows when it checks the
    // same deletion again.
    rows->rows[0].erase(rows->rows[0].begin() + 1);
    table->deleteRowsAtIndexPaths({IndexPath{0, 1}}, TableViewRowAnimation::Automatic);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    // The cell of row 2 now serves row 1. It is the same object, so the row below was moved and
    // not loaded afresh.
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 1}), third);
    EXPECT_EQ(UITestDriver::visibleRowsText(table), (Lines{"row 0.0 \"A0\"", "row 0.1 \"A2\""}));
}

TEST_F(TableViewTest, BatchesAreCheckedAsThePlatformChecksThem) {
    // One batch: the row count of each section before and after, the calls made between
    // beginUpdates and endUpdates, and the reason expected if it is refused.
    struct Case {
        const char* name;
        std::vector<long> before;
        std::vector<long> after;
        std::function<void(TableView&)> updates;
        std::string refusal;  // empty: accepted
    };
    std::vector<Case> cases = {
        {"insert at the end",
         {3},
         {4},
         [](TableView& t) {
             // Inserted rows are numbered as they stand after the update: with four rows then,
             // index 3 is the last valid one.
             t.insertRowsAtIndexPaths({{0, 3}}, {});
         },
         ""},
        {"insert past the end",
         {3},
         {4},
         [](TableView& t) {
             // The counts add up, 3 + 1 = 4, so it is the index that fails: row 5 is not among
             // rows 0 to 3.
             t.insertRowsAtIndexPaths({{0, 5}}, {});
         },
         "attempt to insert row 5 into section 0, but there are only 4 rows in section 0 after the update"},
        {"delete past the end",
         {3},
         {2},
         [](TableView& t) {
             // Deleted rows are numbered as they stood before the update, when 0 to 2 were valid.
             t.deleteRowsAtIndexPaths({{0, 3}}, {});
         },
         "attempt to delete row 3 from section 0 which only contains 3 rows before the update"},
        {"a section appears unannounced",
         {3},
         {3, 2},
         [](TableView&) {},
         "Invalid update: invalid number of sections. The number of sections contained in the table view after the "
         "update (2) must be equal to the number of sections contained in the table view before the update (1), plus "
         "or minus the number of sections inserted or deleted (0 inserted, 0 deleted)."},
        {"a section inserted", {3}, {3, 2}, [](TableView& t) { t.insertSections({1}, {}); }, ""},
        {"a section deleted with its rows", {3, 2}, {2}, [](TableView& t) { t.deleteSections({0}, {}); }, ""},
        {"rows inserted uncounted",
         {3},
         {5},
         [](TableView& t) {
             // One insertion explains four rows, but the data source has five.
             t.insertRowsAtIndexPaths({{0, 3}}, {});
         },
         "Invalid update: invalid number of rows in section 0. The number of rows contained in an existing section "
         "after the update (5) must be equal to the number of rows contained in that section before the update (3), "
         "plus or minus the number of rows inserted or deleted from that section (1 inserted, 0 deleted) and plus or "
         "minus the number of rows moved into or out of that section (0 moved in, 0 moved out)."},
        {"a move within a section",
         {3},
         {3},
         [](TableView& t) {
             t.moveRowAtIndexPath({0, 0}, {0, 2});
         },
         ""},
        {"a move across sections",
         {2, 2},
         {1, 3},
         [](TableView& t) {
             // The move takes one row out of section 0 and puts one into section 1, which turns 2
             // and 2 into 1 and 3 without any insert or delete.
             t.moveRowAtIndexPath({0, 0}, {1, 0});
         },
         ""},
        {"a delete and a move of one row",
         {3},
         {2},
         [](TableView& t) {
             // Both calls name row 0 as it was before the batch. A row cannot go away and also
             // turn up elsewhere, so the pair is refused even though the final count could fit the
             // deletion alone.
             t.deleteRowsAtIndexPaths({{0, 0}}, {});
             t.moveRowAtIndexPath({0, 0}, {0, 1});
         },
         "attempt to perform a delete and a move from the same index path ({length = 2, path = 0 - 0})"},
        {"a reload",
         {3},
         {3},
         [](TableView& t) {
             t.reloadRowsAtIndexPaths({{0, 1}}, {});
         },
         ""},
        {"a delete and a reload of one row",
         {3},
         {2},
         [](TableView& t) {
             t.deleteRowsAtIndexPaths({{0, 1}}, {});
             t.reloadRowsAtIndexPaths({{0, 1}}, {});
         },
         "attempt to delete and reload the same index path ({length = 2, path = 0 - 1})"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the case a fresh start, since showTable puts up a new root screen each time round
        // the loop.
        UITestDriver::reset();
        auto rows = std::make_shared<TableRows>(pftest::titles(c.before));
        auto table = showTable(rows);
        auto before = UITestDriver::visibleRowsText(table);
        // The listing changes before the batch opens, so the row counts the table took earlier
        // serve as "before" and the new answers as "after".
        rows->rows = pftest::titles(c.after);
        std::string refusal;
        try {
            table->beginUpdates();
            c.updates(*table);
            // Calls inside the batch may throw as well as its end, so all three stand in the try
            // block. An accepted batch leaves the reason empty and matches the empty expectation.
            table->endUpdates();
        } catch (const InternalInconsistencyException& e) {
            refusal = e.reason();
        }
        EXPECT_EQ(refusal, c.refusal);
        long total = 0;
        for (long s = 0; s < table->numberOfSections(); ++s) total += table->numberOfRowsInSection(s);
        long expected = 0;
        // A refused batch must leave the table with its old counts, although the data source has
        // already moved on to the new ones.
        for (long n : (c.refusal.empty() ? c.after : c.before)) expected += n;
        EXPECT_EQ(total, expected);
        if (!c.refusal.empty()) {
            EXPECT_EQ(UITestDriver::visibleRowsText(table), before);
        }
    }
}

TEST_F(TableViewTest, UpdatesCarryCellsAndSelectionToTheirNewRows) {
    auto rows = std::make_shared<TableRows>(pftest::titles({4}));
    auto table = showTable(rows);
    auto a0 = table->cellForRowAtIndexPath(IndexPath{0, 0});
    table->selectRowAtIndexPath(IndexPath{0, 2}, false, TableViewScrollPosition::None);
    rows->rows[0].insert(rows->rows[0].begin(), "New");
    table->insertRowsAtIndexPaths({IndexPath{0, 0}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 1}), a0);
    // The selection follows the content: A2 was row 2 and becomes row 3 once a row is put in
    // front.
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 3}}));
    EXPECT_EQ(UITestDriver::visibleRowsText(table), (Lines{"row 0.0 \"New\"", "row 0.1 \"A0\"", "row 0.2 \"A1\"",
                                                           "row 0.3 \"A2\" (selected)", "row 0.4 \"A3\""}));
    // A reloaded row gets a fresh cell from the data source and loses its selection.
    rows->rows[0][3] = "Changed";
    table->reloadRowsAtIndexPaths({IndexPath{0, 3}}, TableViewRowAnimation::None);
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{0, 3})->textLabel()->text(), "Changed");
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
}

TEST_F(TableViewTest, TheScreenTextOfASampleTable) {
    auto rows = std::make_shared<TableRows>(Titles{{"Apple", "Pear"}, {"Walnut"}});
    rows->headerTitles = {{0, "Fruit"}, {1, "Nuts"}};
    auto table = showTable(rows, 130);
    table->selectRowAtIndexPath(IndexPath{0, 1}, false, TableViewScrollPosition::None);
    // Set on the cell itself and not through the data source, so it lasts as long as this cell
    // stays on row 0; the scroll below keeps that row on screen.
    table->cellForRowAtIndexPath(IndexPath{0, 0})->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    // Header 22 + 2 rows + header 22 reach 132: the last row is off the 130-point table.
    EXPECT_EQ(UITestDriver::screenText(),
              "window (key)\n"
              "  ListScreen \"Fruit\"\n"
              "    header 0 \"Fruit\"\n"
              "    row 0.0 \"Apple\" (disclosure)\n"
              "    row 0.1 \"Pear\" (selected)\n"
              "    header 1 \"Nuts\"\n");
    // The view now covers 30 to 160. Row 0 of section 0 runs from 22 to 66 and still shows, and
    // Walnut, starting at 132, comes on.
    table->setContentOffset({0, 30});
    EXPECT_EQ(UITestDriver::visibleRowsText(table),
              (Lines{"row 0.0 \"Apple\" (disclosure)", "row 0.1 \"Pear\" (selected)", "row 1.0 \"Walnut\""}));
}

TEST_F(TableViewTest, TappingRowsSelectsThemThroughTheDelegate) {
    auto rows = std::make_shared<TableRows>(pftest::titles({20}));
    auto table = showTable(rows, 132);
    // Row 5 is off the screen: the driver scrolls it on first.
    EXPECT_TRUE(UITestDriver::selectRow(table, IndexPath{0, 5}));
    EXPECT_NE(table->cellForRowAtIndexPath(IndexPath{0, 5}), nullptr);
    EXPECT_TRUE(UITestDriver::selectRow(table, IndexPath{0, 4}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 4}}));
    std::vector<std::string> selections;
    // Scrolling a row into view logs lines too. They are skipped by their prefix so that the order
    // of selections can be compared on its own.
    for (auto& l : rows->log.lines)
        if (l.rfind("scroll", 0) != 0) selections.push_back(l);
    // With single selection the old row is deselected before the new one is selected, so the
    // delegate does not see two selected rows at once.
    EXPECT_EQ(selections, (Lines{"select [0, 5]", "deselect [0, 5]", "select [0, 4]"}));
    // Code selects quietly; with multiple selection a tap on a selected row deselects it.
    rows->log.clear();
    table->setAllowsMultipleSelection(true);
    table->selectRowAtIndexPath(IndexPath{0, 6}, false, TableViewScrollPosition::None);
    EXPECT_TRUE(UITestDriver::selectRow(table, IndexPath{0, 4}));
    // Row 6 was selected by code and stays, while the tap turned row 4 off; the log ends with that
    // deselection.
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 6}}));
    EXPECT_EQ(rows->log.lines.back(), "deselect [0, 4]");
    // A table that does not allow selection ignores taps.
    table->setAllowsSelection(false);
    rows->log.clear();
    UITestDriver::selectRow(table, IndexPath{0, 5});
    EXPECT_TRUE(rows->log.lines.empty());
}

TEST_F(TableViewTest, SwipeToDeleteCommitsThroughTheDataSource) {
    auto rows = std::make_shared<TableRows>(pftest::titles({3}));
    auto table = showTable(rows);
    // A data source that cannot commit deletions offers no swipe.
    EXPECT_FALSE(UITestDriver::swipeToDelete(table, IndexPath{0, 1}));
    rows->deletable = true;
    // The final false stops the gesture with the button showing, so that the state between the
    // swipe and the confirmation can be read.
    EXPECT_TRUE(UITestDriver::swipeToDelete(table, IndexPath{0, 1}, false));
    EXPECT_EQ(UITestDriver::visibleRowsText(table)[1], "row 0.1 \"A1\" | button \"Delete\"");
    EXPECT_TRUE(UITestDriver::tapButton("Delete"));
    EXPECT_EQ(rows->log.lines.back(), "commit delete [0, 1]");
    // The data source removed the row while committing, so its listing and the table agree again
    // and A2 moves up to row 1.
    EXPECT_EQ(UITestDriver::visibleRowsText(table), (Lines{"row 0.0 \"A0\"", "row 0.1 \"A2\""}));
    // A tap elsewhere puts the button away without deleting.
    EXPECT_TRUE(UITestDriver::swipeToDelete(table, IndexPath{0, 0}, false));
    UITestDriver::selectRow(table, IndexPath{0, 1});
    // The tap on another row closes the confirmation, and the count below shows that row 0 was not
    // deleted.
    EXPECT_EQ(table->rowShowingDeleteConfirmation(), std::nullopt);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
}

TEST_F(TableViewTest, EditingMovesRowsAndTheDataSourceFollows) {
    auto rows = std::make_shared<TableRows>(pftest::titles({2, 2}));
    rows->movable = true;
    auto table = showTable(rows);
    EXPECT_FALSE(table->userMoveRowAtIndexPath(IndexPath{0, 0}, IndexPath{1, 2}));  // not editing
    table->setEditing(true, false);
    EXPECT_EQ(UITestDriver::visibleRowsText(table)[0], "row 0.0 (-) \"A0\" (reorder)");
    // Into the other section, after its last row.
    EXPECT_TRUE(table->userMoveRowAtIndexPath(IndexPath{0, 0}, IndexPath{1, 2}));
    EXPECT_EQ(rows->log.lines.back(), "move [0, 0] to [1, 2]");
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath{1, 2})->textLabel()->text(), "A0");
    table->setEditing(false, false);
    EXPECT_EQ(UITestDriver::visibleRowsText(table)[0], "row 0.0 \"A1\"");
}

TEST_F(TableViewTest, ScrollToRowPlacesItAndRefusesRowsThatDoNotExist) {
    auto rows = std::make_shared<TableRows>(pftest::titles({50}));
    auto table = showTable(rows, 220);
    table->setContentInset({64, 0, 0, 0});
    table->scrollToRowAtIndexPath(IndexPath{0, 10}, TableViewScrollPosition::Top, false);
    // Row 10 runs from 440 to 484. At the top it sits below the inset, so the offset is 64 less
    // than the row's start.
    EXPECT_EQ(table->contentOffset().y, 440 - 64);
    table->scrollToRowAtIndexPath(IndexPath{0, 10}, TableViewScrollPosition::Bottom, false);
    EXPECT_EQ(table->contentOffset().y, 484 - 220);
    table->scrollToRowAtIndexPath(IndexPath{0, 10}, TableViewScrollPosition::Middle, false);
    // The inset leaves 156 of the 220 points. The row's middle, 462, goes to the middle of that
    // part, 78 points below the inset, which gives 320.
    EXPECT_EQ(table->contentOffset().y, 462 - 64 - 78);
    // Already in view: no move.
    table->scrollToRowAtIndexPath(IndexPath{0, 10}, TableViewScrollPosition::None, false);
    EXPECT_EQ(table->contentOffset().y, 462 - 64 - 78);
    // Near the end it stops at the end of the content.
    table->scrollToRowAtIndexPath(IndexPath{0, 49}, TableViewScrollPosition::Top, false);
    // Placing row 49 at the top would need 2156 - 64 = 2092, but the 2200 points of content let
    // the table scroll no further than 1980.
    EXPECT_EQ(table->contentOffset().y, 50 * 44 - 220);
    EXPECT_THROW(table->scrollToRowAtIndexPath(IndexPath{0, 50}, TableViewScrollPosition::Top, false),
                 InternalInconsistencyException);
    EXPECT_THROW(table->scrollToRowAtIndexPath(IndexPath{1, 0}, TableViewScrollPosition::Top, false),
                 InternalInconsistencyException);
}

TEST_F(TableViewTest, ContentSizeIsObservable) {
    auto rows = std::make_shared<TableRows>(pftest::titles({2}));
    auto table = showTable(rows);
    std::vector<Size> seen;
    // The observer is added after the first layout and asks for new values, so the starting height
    // of 88 is not among those seen.
    auto token = table->observe("contentSize", KeyValueObservingOptionNew, [&](Observable*, const Dictionary& change) {
        seen.push_back(change[kKeyValueChangeNewKey].objectAs<GeometryValue>()->sizeValue());
    });
    rows->rows[0].push_back("A2");
    table->insertRowsAtIndexPaths({IndexPath{0, 2}}, TableViewRowAnimation::None);
    table->reloadData();  // the same size: nothing to tell
    // The insertion makes it three rows of 44, 132 points. The reload measures the same size and
    // adds no second entry.
    EXPECT_EQ(seen, (std::vector<Size>{{320, 132}}));
}

namespace {

/// A shape of the table: its rows, their heights and the titled headers.
struct TableShape {
    // One entry per section, so an empty list is a table without sections and a 0 is a section
    // without rows.
    std::vector<long> counts;
    // Holds the exceptions; a row that is not listed has the default height.
    std::map<IndexPath, double> heights;
    std::map<long, std::string> headers;
};

/// Every row's and header's rectangle and the content height, worked out from the shape alone.
void expectTableGeometry(const std::shared_ptr<TableView>& table, const TableShape& shape) {
    ASSERT_EQ(table->numberOfSections(), static_cast<long>(shape.counts.size()));
    // The running bottom edge of what has been laid out so far. A header or row must start exactly
    // here, so one wrong height shows in everything after it.
    double y = 0;
    for (long s = 0; s < static_cast<long>(shape.counts.size()); ++s) {
        SCOPED_TRACE("section " + std::to_string(s));
        const double header = shape.headers.count(s) ? TableView::kPlainHeaderHeight : 0;
        // A section without a title still has a header rectangle: zero high, at the place where
        // its rows begin.
        EXPECT_EQ(table->rectForHeaderInSection(s), Rect(0, y, 320, header));
        y += header;
        ASSERT_EQ(table->numberOfRowsInSection(s), shape.counts[static_cast<std::size_t>(s)]);
        for (long r = 0; r < shape.counts[static_cast<std::size_t>(s)]; ++r) {
            auto it = shape.heights.find(IndexPath{s, r});
            const double h = it == shape.heights.end() ? TableView::kDefaultRowHeight : it->second;
            EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath{s, r}), Rect(0, y, 320, h)) << "row " << r;
            y += h;
        }
    }
    EXPECT_EQ(table->contentSize().height, y);
}

}  // namespace

TEST_F(TableViewTest, EachReloadTakesEveryAnswerAnewWhateverTheTableWasBefore) {
    // Longer, shorter, emptier and re-measured in turn: nothing of a shape
    // before may stay in the geometry of the next.
    const std::vector<TableShape> shapes = {
        {{5, 2, 7}, {{{0, 1}, 80}, {{2, 6}, 10}}, {{0, "Fruit"}, {2, "Nuts"}}},
        {{3}, {{{0, 1}, 60}}, {}},
        {{0, 4}, {}, {{1, "Roots"}}},
        {{0, 4}, {{{1, 0}, 5}, {{1, 3}, 90}}, {{0, "Empty"}}},  // the same counts, other answers
        {{}, {}, {}},
        {{1, 1, 1}, {{{1, 0}, 0}}, {{0, "A"}, {1, "B"}, {2, "C"}}},
        {{40, 3}, {{{0, 39}, 100}}, {}},
    };
    auto rows = std::make_shared<TableRows>(pftest::titles({1}));
    auto table = showTable(rows);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE("shape " + std::to_string(i));
        // Counts, heights and titles are all swapped before the reload, so the table gets one
        // consistent set of answers. In shape 0 the first section is a header of 22, four rows of
        // 44 and one of 80, which puts section 1 at 278.
        rows->rows = pftest::titles(shapes[i].counts);
        rows->heights = shapes[i].heights;
        rows->headerTitles = shapes[i].headers;
        table->reloadData();
        expectTableGeometry(table, shapes[i]);
        // The rows on screen are those of this shape, each where its row is.
        for (auto& cell : table->visibleCells()) {
            auto path = table->indexPathForCell(cell);
            // A cell left over from an earlier shape would have no index path here, or a frame or
            // text that does not belong to its row.
            ASSERT_TRUE(path);
            EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(*path));
            EXPECT_EQ(cell->textLabel()->text(),
                      rows->rows[static_cast<std::size_t>(path->section)][static_cast<std::size_t>(path->row)]);
        }
    }
}

namespace {

/// Rows whose height answer looks at the table, and may reload it once, as it answers.
class AskingRows : public TableRows {
public:
    using TableRows::TableRows;
    std::weak_ptr<TableView> table;
    std::vector<double> seenHeights;  // the table's content height, as seen while answering
    // Arms one nested reload, started when the height of a row 1 is asked for.
    bool reloadOnce = false;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<TableView>& tv, const IndexPath& p) override {
        // Taken before answering, so it shows what geometry the table offers while it is still
        // collecting new heights.
        seenHeights.push_back(tv->contentSize().height);
        (void)tv->rectForRowAtIndexPath(IndexPath{0, tv->numberOfRowsInSection(0) - 1});
        if (reloadOnce && p.row == 1) {
            // Lowered before the call: the nested reload asks for row 1 again and would otherwise
            // start another one without end.
            reloadOnce = false;
            tv->reloadData();
        }
        return TableRows::heightForRowAtIndexPath(tv, p);
    }
};

}  // namespace

TEST_F(TableViewTest, AnAnswerThatAsksOrReloadsTheTableMeetsAWholeGeometry) {
    auto rows = std::make_shared<AskingRows>(pftest::titles({3}));
    auto table = showTable(rows);
    ASSERT_EQ(table->contentSize().height, 3 * 44);
    // Answering for a longer listing, it still sees the table as it was.
    rows->rows = pftest::titles({6});
    rows->heights = {{{0, 2}, 70}};
    // Showing the table has already asked for heights; those entries would spoil the exact
    // comparison below.
    rows->seenHeights.clear();
    table->reloadData();
    // Six rows are asked about once each, and all six answers see 132, the height of the old three
    // rows. The new geometry therefore takes over as a whole and not row by row.
    EXPECT_EQ(rows->seenHeights, std::vector<double>(6, 3 * 44));
    expectTableGeometry(table, {{6}, {{{0, 2}, 70}}, {}});
    // A reload from inside an answer, over a listing twice as long again.
    rows->rows = pftest::titles({12});
    rows->heights = {{{0, 11}, 30}};
    rows->reloadOnce = true;
    // The outer reload reaches row 1 and is interrupted there by a complete inner one over the
    // same twelve rows.
    table->reloadData();
    EXPECT_FALSE(rows->reloadOnce);
    // Eleven rows of 44 and one of 30 make 514. A row measured by both reloads and added twice
    // would show as a larger height or a shifted rectangle.
    expectTableGeometry(table, {{12}, {{{0, 11}, 30}}, {}});
}
