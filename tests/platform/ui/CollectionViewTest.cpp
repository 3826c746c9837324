/*
 * Checks CollectionView with a flow layout: where items go, which cells exist at an offset, how
 * cells are reused, and how batches, taps and scrolling behave. showGrid puts up a grid whose
 * GridItems object supplies the data and, as delegate, logs the selections. In the usual 320-point
 * grid, three items of 100 fill a line and lines start every 110 points; the offsets and frames in
 * the tests follow from that. For a batch update, a test changes the data first and then describes
 * the same change to the grid, which compares the two.
 */
#include <gtest/gtest.h>

#include "ListFixtures.h"
#include "UITestFixture.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/InternalInconsistencyException.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"

using namespace pf;
using pftest::GridItems;
using pftest::Titles;
using Lines = std::vector<std::string>;

namespace {

// Its class name and title appear in the screen text as GridScreen "Photos".
class GridScreen : public ViewController {
public:
    GridScreen() { setTitle("Photos"); }
};

class CollectionViewTest : public pftest::UITest {
protected:
    // Builds the grid, shows it inside a screen and returns once it has settled, so callers can
    // ask for cells at once. Registration comes before the grid is shown, because dequeuing an
    // unregistered identifier throws.
    std::shared_ptr<CollectionView> showGrid(const std::shared_ptr<GridItems>& items,
                                             Rect frame = Rect(0, 0, 320, 200)) {
        layout = CollectionViewFlowLayout::create();
        layout->setItemSize({100, 100});
        layout->setMinimumInteritemSpacing(5);
        layout->setMinimumLineSpacing(10);
        layout->setSectionInset({0, 5, 0, 5});
        auto grid = CollectionView::create(frame, layout);
        grid->registerClassForCellWithReuseIdentifier<pftest::TitleItemCell>("Item");
        grid->registerClassForSupplementaryViewOfKind<CollectionReusableView>(kCollectionElementKindSectionHeader,
                                                                              "Header");
        grid->setDataSource(items);
        // One object plays both parts, so a test can change the data and read the selection log
        // through the same pointer.
        grid->setDelegate(items);
        screen = std::make_shared<GridScreen>();
        UITestDriver::showRoot(screen);
        screen->view()->addSubview(grid);
        // Lets the first layout finish; the tests look up visible cells straight after this.
        UITestDriver::runUntilIdle();
        return grid;
    }
    // Kept so that a test can change the sizes and insets of a grid already on screen.
    std::shared_ptr<CollectionViewFlowLayout> layout;
    std::shared_ptr<GridScreen> screen;
};

// Drops the section and keeps the item numbers, which is enough for grids with one section.
std::vector<long> itemsOf(const std::vector<IndexPath>& paths) {
    std::vector<long> out;
    for (auto& p : paths) out.push_back(p.item());
    return out;
}

}  // namespace

TEST_F(CollectionViewTest, TheFlowLayoutPutsItemsInLinesBetweenTheInsets) {
    auto items = std::make_shared<GridItems>(pftest::titles({7}));
    auto grid = showGrid(items);
    // 310 points between the insets: 3 items of 100 and two gaps of 5 fill a line exactly.
    auto frameOf = [&](long i) { return grid->layoutAttributesForItemAtIndexPath(IndexPath{0, i})->frame(); };
    EXPECT_EQ(frameOf(0), Rect(5, 0, 100, 100));
    // Two steps of item and gap from the inset: 5 + 2 * (100 + 5) = 215.
    EXPECT_EQ(frameOf(2), Rect(215, 0, 100, 100));
    EXPECT_EQ(frameOf(3), Rect(5, 110, 100, 100));
    EXPECT_EQ(frameOf(6), Rect(5, 220, 100, 100));
    // Three lines of 100 and two gaps of 10 make 320; the last line counts in full although it
    // holds one item.
    EXPECT_EQ(grid->contentSize(), (Size{320, 320}));
    // Wider gaps on full lines, the minimum on the last.
    layout->setSectionInset({0, 0, 0, 0});
    layout->setItemSize({90, 50});
    // The frames are read right after this, so the changed insets and item size must be laid out
    // first.
    grid->layoutIfNeeded();
    EXPECT_EQ(frameOf(1), Rect(115, 0, 90, 50));  // (320 - 270) / 2 = 25 apart
    EXPECT_EQ(frameOf(4), Rect(115, 60, 90, 50));
    // Alone on the last line, the item starts at the left edge. The lines are 50 tall and 10
    // apart, so the third begins at 120.
    EXPECT_EQ(frameOf(6), Rect(0, 120, 90, 50));
}

TEST_F(CollectionViewTest, VisibleItemsFollowTheOffset) {
    auto items = std::make_shared<GridItems>(pftest::titles({30}));
    auto grid = showGrid(items);
    // Lines of 3 every 110 points; the bounds are 200 tall.
    struct Case {
        double offset;
        long first;
        long last;
    };
    // A line counts while any part of it is inside the bounds. At 99.5 the last half point of the
    // first line still shows; at 100 it only touches the edge and is gone. At 319.5 the bounds end
    // at 519.5, so they take in the line at 440, items 12 to 14.
    for (auto c : std::vector<Case>{{0, 0, 5}, {99.5, 0, 8}, {100, 3, 8}, {210, 6, 11}, {220, 6, 11}, {319.5, 6, 14}}) {
        SCOPED_TRACE("offset " + std::to_string(c.offset));
        grid->setContentOffset({0, c.offset});
        auto visible = itemsOf(grid->indexPathsForVisibleItems());
        ASSERT_FALSE(visible.empty());
        EXPECT_EQ(visible.front(), c.first);
        EXPECT_EQ(visible.back(), c.last);
        EXPECT_EQ(grid->visibleCells().size(), visible.size());
        // Cells exist for visible items only; the item just past the last one has none.
        EXPECT_EQ(grid->cellForItemAtIndexPath(IndexPath{0, c.last + 1}), nullptr);
    }
    // The left and top edges belong to an item: item 10 starts exactly at (110, 330), while item 9
    // ends at x 105.
    EXPECT_EQ(grid->indexPathForItemAtPoint({110, 330}), (IndexPath{0, 10}));
    EXPECT_EQ(grid->indexPathForItemAtPoint({107, 330}), std::nullopt);  // between items
}

TEST_F(CollectionViewTest, ReuseHandsBackAPreparedCellAndRefusesUnregisteredIdentifiers) {
    auto items = std::make_shared<GridItems>(pftest::titles({60}));
    auto grid = showGrid(items);
    // Holding the pointer lets the test follow this very cell when it goes on to show another
    // item.
    auto first = std::dynamic_pointer_cast<pftest::TitleItemCell>(grid->cellForItemAtIndexPath(IndexPath{0, 0}));
    ASSERT_NE(first, nullptr);
    grid->selectItemAtIndexPath(IndexPath{0, 0}, false, kCollectionViewScrollPositionNone);
    // The first two lines leave and the cells of items 9 to 17 come from the pool.
    grid->setContentOffset({0, 400});
    // Which item takes over the cell is not fixed, so the test asks the grid and checks only that
    // it is one of the new lines.
    auto p = grid->indexPathForCell(first);
    ASSERT_TRUE(p.has_value());
    EXPECT_GE(p->item(), 9);
    // One reuse, one preparation: the cell was not prepared when it was first made.
    EXPECT_EQ(first->prepared, 1);
    // Selection belongs to the index path, not the cell, so a reused cell must not carry it along.
    EXPECT_FALSE(first->isSelected());
    EXPECT_EQ(first->label->text(), "A" + std::to_string(p->item()));
    // Back at the top, item 0's cell (whichever it is) shows the selection.
    grid->setContentOffset({0, 0});
    EXPECT_TRUE(grid->cellForItemAtIndexPath(IndexPath{0, 0})->isSelected());
    EXPECT_THROW(grid->dequeueReusableCellWithReuseIdentifier("Other", IndexPath{0, 0}),
                 InternalInconsistencyException);
}

TEST_F(CollectionViewTest, ABatchWhoseCountsDisagreeIsRefusedAndChangesNothing) {
    auto items = std::make_shared<GridItems>(pftest::titles({4}));
    auto grid = showGrid(items);
    auto before = UITestDriver::visibleItemsText(grid);
    // The data now has five items, but the grid has not been told and still counts four.
    items->items[0].push_back("New");
    try {
        // An empty batch claims that nothing changed. The grid then expects 4 + 0 - 0 items, finds
        // 5 and throws.
        grid->performBatchUpdates([&] {});
        FAIL() << "the update was accepted";
    } catch (const InternalInconsistencyException& e) {
        EXPECT_EQ(e.reason(),
                  "Invalid update: invalid number of items in section 0. The number of items contained in an existing "
                  "section after the update (5) must be equal to the number of items contained in that section "
                  "before the update (4), plus or minus the number of items inserted or deleted from that section (0 "
                  "inserted, 0 deleted) and plus or minus the number of items moved into or out of that section (0 "
                  "moved in, 0 moved out).");
    }
    // The grid answers from its own count, not from the data source, so a refused batch leaves it
    // at 4.
    EXPECT_EQ(grid->numberOfItemsInSection(0), 4);
    EXPECT_EQ(UITestDriver::visibleItemsText(grid), before);
    // The completion of a refused batch still runs, with false.
    std::vector<bool> finished;
    EXPECT_THROW(grid->performBatchUpdates([] {}, [&](bool f) { finished.push_back(f); }),
                 InternalInconsistencyException);
    // Told, the same change goes through; the completion follows on the run loop.
    grid->performBatchUpdates(
        [&] {
            // The new title was appended to the data, so its index is 4, the old count. Now 4 + 1
            // matches the 5 items found.
            grid->insertItemsAtIndexPaths({IndexPath{0, 4}});
        },
        [&](bool f) { finished.push_back(f); });
    // Neither completion has run yet; the refused one waits for the run loop too, and comes first.
    EXPECT_TRUE(finished.empty());
    UITestDriver::advance(1);
    EXPECT_EQ(finished, (std::vector<bool>{false, true}));
    EXPECT_EQ(grid->numberOfItemsInSection(0), 5);
    EXPECT_EQ(UITestDriver::visibleItemsText(grid).back(), "item 0.4 | label \"New\"");
}

TEST_F(CollectionViewTest, InsertsDeletesAndMovesKeepTheirCells) {
    auto items = std::make_shared<GridItems>(Titles{{"a", "b", "c", "d"}});
    auto grid = showGrid(items);
    auto c = grid->cellForItemAtIndexPath(IndexPath{0, 2});
    grid->selectItemAtIndexPath(IndexPath{0, 3}, false, kCollectionViewScrollPositionNone);
    // The data takes its final form before the batch describes how it got there.
    items->items[0] = {"b", "d", "c", "x"};
    grid->performBatchUpdates([&] {
        // Deletions and the start of a move use the old positions; insertions and the end of a
        // move use the new ones. So a leaves old 0, d goes from old 3 to new 1, x arrives at new
        // 3, and b and c fill the free places 0 and 2.
        grid->deleteItemsAtIndexPaths({IndexPath{0, 0}});
        grid->moveItemAtIndexPath(IndexPath{0, 3}, IndexPath{0, 1});
        grid->insertItemsAtIndexPaths({IndexPath{0, 3}});
    });
    // The same cell object, not a fresh one: c was neither deleted nor moved.
    EXPECT_EQ(grid->cellForItemAtIndexPath(IndexPath{0, 2}), c);
    // The selection travels with d from 3 to 1.
    EXPECT_EQ(grid->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 1}}));
    EXPECT_EQ(UITestDriver::visibleItemsText(grid),
              (Lines{"item 0.0 | label \"b\"", "item 0.1 (selected) | label \"d\"", "item 0.2 | label \"c\"",
                     "item 0.3 | label \"x\""}));
}

TEST_F(CollectionViewTest, TheScreenTextOfASampleGrid) {
    auto items = std::make_shared<GridItems>(Titles{{"Beach", "Dunes", "Pier", "Surf"}, {"Snow"}});
    // Set before the grid is shown, so that the first layout already makes room for the headers.
    items->headers = true;
    auto grid = showGrid(items, Rect(0, 0, 320, 300));
    grid->selectItemAtIndexPath(IndexPath{0, 1}, false, kCollectionViewScrollPositionNone);
    // Header 30, two lines of 100 with 10 between, header 30 at 240, then Snow at 270.
    EXPECT_EQ(UITestDriver::screenText(),
              "window (key)\n"
              "  GridScreen \"Photos\"\n"
              "    header 0\n"
              "    item 0.0\n"
              "      label \"Beach\"\n"
              "    item 0.1 (selected)\n"
              "      label \"Dunes\"\n"
              "    item 0.2\n"
              "      label \"Pier\"\n"
              "    item 0.3\n"
              "      label \"Surf\"\n"
              "    header 1\n"
              "    item 1.0\n"
              "      label \"Snow\"\n");
    // The first line ends at 130 and is gone. The content is 370 tall, which would put the last
    // full page at 70, but an offset set directly is not held back to that. The header at 240 is
    // in view too, yet this text lists only items.
    grid->setContentOffset({0, 140});
    EXPECT_EQ(UITestDriver::visibleItemsText(grid), (Lines{"item 0.3 | label \"Surf\"", "item 1.0 | label \"Snow\""}));
}

TEST_F(CollectionViewTest, TapsSelectThroughTheDelegate) {
    auto items = std::make_shared<GridItems>(pftest::titles({30}));
    auto grid = showGrid(items);
    EXPECT_TRUE(UITestDriver::selectItem(grid, IndexPath{0, 1}));
    EXPECT_TRUE(UITestDriver::selectItem(grid, IndexPath{0, 20}));  // scrolled on first
    // With single selection, the old item is deselected before the new one is selected.
    EXPECT_EQ(items->log.lines, (Lines{"select [0, 1]", "deselect [0, 1]", "select [0, 20]"}));
    grid->setAllowsMultipleSelection(true);
    EXPECT_TRUE(UITestDriver::selectItem(grid, IndexPath{0, 21}));
    // Item 20 stayed selected when multiple selection was turned on, so this tap takes it out
    // again and leaves 21.
    EXPECT_TRUE(UITestDriver::selectItem(grid, IndexPath{0, 20}));
    EXPECT_EQ(grid->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 21}}));
    EXPECT_EQ(items->log.lines.back(), "deselect [0, 20]");
}

TEST_F(CollectionViewTest, ScrollToItemPlacesItWithinTheContent) {
    auto items = std::make_shared<GridItems>(pftest::titles({30}));
    auto grid = showGrid(items);
    // Item 12 is on the line at 440.
    grid->scrollToItemAtIndexPath(IndexPath{0, 12}, kCollectionViewScrollPositionTop, false);
    EXPECT_EQ(grid->contentOffset().y, 440);
    grid->scrollToItemAtIndexPath(IndexPath{0, 12}, kCollectionViewScrollPositionCenteredVertically, false);
    // The middle of the item is 440 + 50 = 490, and half the height of the bounds is 100.
    EXPECT_EQ(grid->contentOffset().y, 490 - 100);
    grid->scrollToItemAtIndexPath(IndexPath{0, 29}, kCollectionViewScrollPositionTop, false);
    // Item 29 is on the line at 990, but ten lines end at 1090, so the offset stops where the last
    // 200 points are showing.
    EXPECT_EQ(grid->contentOffset().y, 1090 - 200);
    // One past the last item: the grid throws here and does not pick the nearest one.
    EXPECT_THROW(grid->scrollToItemAtIndexPath(IndexPath{0, 30}, kCollectionViewScrollPositionTop, false),
                 InternalInconsistencyException);
}
