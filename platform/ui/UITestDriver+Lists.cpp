/*
 * Lets a test scroll, select, delete and read rows and items. Selection checks the index path,
 * brings the cell into being by scrolling if needed, then sends a touch through the window, so a
 * covered cell is not selected. Reading walks the visible cells and joins the text of each into
 * one line.
 */
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

// The test driver's ways with scroll views, tables and collections.

namespace pf {

namespace {

// Depth first, parent before children: a cell showing "Inbox" and "3" gives "Inbox | 3". A hidden
// or nearly transparent view drops its whole subtree, and a view whose own text already covers its
// subviews ends the descent, so that nothing is read twice.
void collectText(const std::shared_ptr<View>& view, std::string& line) {
    if (view->isHidden() || view->alpha() < 0.01) return;
    if (auto t = view->screenText(); !t.empty()) line += (line.empty() ? "" : " | ") + t;
    if (!view->screenTextIncludesSubviews()) return;
    for (auto& s : std::vector<std::shared_ptr<View>>(view->subviews())) collectText(s, line);
}

// A real tap at a point of the view (its coordinates), when the view is what the point hits.
bool tapInside(const std::shared_ptr<View>& view, Point local) {
    if (!UITestDriver::isOnScreen(view)) return false;
    auto window = view->window();
    Point p = view->convertPointToView(local, nullptr);
    auto hit = window->hitTest(p, nullptr);
    // Stricter than UITestDriver::tap: a hit on an ancestor does not count here, since the touch
    // would then miss the cell.
    if (!hit || !(hit == view || hit->isDescendantOfView(view.get()))) return false;
    return UITestDriver::tapAt(p, window);
}

}  // namespace

bool UITestDriver::scrollTo(const std::shared_ptr<ScrollView>& scrollView, Point offset) {
    if (!scrollView) return false;
    bool ok = scrollView->dragToContentOffset(offset);
    // Runs even when the drag was refused, so the caller finds the loop idle either way.
    runUntilIdle();
    return ok;
}

bool UITestDriver::selectRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
    // The section is checked before the row count is asked for, so the table is never queried
    // about a section it lacks.
    if (!table || indexPath.section >= table->numberOfSections() || indexPath.section < 0 || indexPath.row < 0 ||
        indexPath.row >= table->numberOfRowsInSection(indexPath.section))
        return false;
    // A row without a cell is scrolled to without animation, so the second lookup can follow at
    // once; if there is still no cell, the selection fails.
    if (!table->cellForRowAtIndexPath(indexPath))
        table->scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
    auto cell = table->cellForRowAtIndexPath(indexPath);
    if (!cell) return false;
    Rect b = cell->bounds();
    return tapInside(cell, {b.minX() + 5, b.midY()});
}

bool UITestDriver::selectItem(const std::shared_ptr<CollectionView>& collection, const IndexPath& indexPath) {
    if (!collection || indexPath.section < 0 || indexPath.section >= collection->numberOfSections() ||
        indexPath.item() < 0 || indexPath.item() >= collection->numberOfItemsInSection(indexPath.section))
        return false;
    if (!collection->cellForItemAtIndexPath(indexPath))
        collection->scrollToItemAtIndexPath(indexPath, kCollectionViewScrollPositionNone, false);
    auto cell = collection->cellForItemAtIndexPath(indexPath);
    if (!cell) return false;
    Rect b = cell->bounds();
    // Near the left edge, but never past the middle of a narrow cell: a width of 40 gives 5, a
    // width of 6 gives 3.
    return tapInside(cell, {b.minX() + std::min(5.0, b.width() / 2), b.midY()});
}

bool UITestDriver::swipeToDelete(const std::shared_ptr<TableView>& table, const IndexPath& indexPath, bool confirm) {
    if (!table || !table->userBeginDeletingRowAtIndexPath(indexPath)) return false;
    // Lets the row finish opening before its delete button is looked up. Without confirm, the row
    // is left open and the call counts as done.
    runUntilIdle();
    if (!confirm) return true;
    auto cell = table->cellForRowAtIndexPath(indexPath);
    auto button = cell ? cell->deleteConfirmationButton() : nullptr;
    return button && tap(button);
}

std::vector<std::string> UITestDriver::visibleRowsText(const std::shared_ptr<TableView>& table) {
    std::vector<std::string> out;
    if (!table) return out;
    for (auto& cell : table->visibleCells()) {
        // A cell without text still adds an empty line, so positions match those in
        // visibleCells().
        std::string line;
        collectText(cell, line);
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> UITestDriver::visibleItemsText(const std::shared_ptr<CollectionView>& collection) {
    std::vector<std::string> out;
    if (!collection) return out;
    for (auto& cell : collection->visibleCells()) {
        std::string line;
        collectText(cell, line);
        out.push_back(line);
    }
    return out;
}

}  // namespace pf
