#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/UIRuntime.h"

// Selection, editing, and what the user does with rows: taps, swipes to
// delete, moves, the index strip.

namespace pf {

namespace {
constexpr const char* kDeleteTitle = "Delete";
}

void TableView::setRowSelected(const IndexPath& p, bool selected, bool animated) {
    if (selected)
        selected_.insert(p);
    else
        selected_.erase(p);
    auto it = shown_.find(Key{p.section, Part::Row, p.row});
    if (it != shown_.end() && it->second.cell) it->second.cell->setSelected(selected, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() {
    ensureLoaded();
    if (selected_.empty()) return std::nullopt;
    return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() {
    ensureLoaded();
    return {selected_.begin(), selected_.end()};
}

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& p, bool animated,
                                     TableViewScrollPosition scrollPosition) {
    ensureLoaded();
    bool multiple = editing_ ? allowsMultipleSelectionDuringEditing_ : allowsMultipleSelection_;
    if (!p || !multiple)
        for (auto& s : std::vector<IndexPath>(selected_.begin(), selected_.end()))
            if (!p || s != *p) setRowSelected(s, false, animated);
    if (!p) return;
    if (!validIndexPath(*p)) {
        UIRuntime::warn("selectRowAtIndexPath: no row at " + p->toString());
        return;
    }
    setRowSelected(*p, true, animated);
    if (scrollPosition != TableViewScrollPosition::None) scrollToRowAtIndexPath(*p, scrollPosition, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& p, bool animated) {
    if (selected_.count(p)) setRowSelected(p, false, animated);
}

bool TableView::userSelectRowAtIndexPath(const IndexPath& p) {
    ensureLoaded();
    auto tv = me();
    auto d = delegate();
    if (!tv || !validIndexPath(p)) return false;
    if (confirming_) {
        // A tap while a delete button is out only puts it away.
        userCancelDeletion();
        return false;
    }
    bool allowed = editing_ ? allowsSelectionDuringEditing_ : allowsSelection_;
    if (!allowed) return false;
    if (d && !d->shouldHighlightRowAtIndexPath(tv, p)) return false;
    if (auto cell = cellForRowAtIndexPath(p)) cell->setHighlighted(true, false);
    if (d) d->didHighlightRowAtIndexPath(tv, p);
    if (auto cell = cellForRowAtIndexPath(p)) cell->setHighlighted(false, false);
    if (d) d->didUnhighlightRowAtIndexPath(tv, p);
    bool multiple = editing_ ? allowsMultipleSelectionDuringEditing_ : allowsMultipleSelection_;
    if (multiple && selected_.count(p)) {
        auto target = d ? d->willDeselectRowAtIndexPath(tv, p) : std::optional<IndexPath>(p);
        if (!target || !validIndexPath(*target)) return false;
        setRowSelected(*target, false, false);
        if (d) d->didDeselectRowAtIndexPath(tv, *target);
        return true;
    }
    auto target = d ? d->willSelectRowAtIndexPath(tv, p) : std::optional<IndexPath>(p);
    if (!target || !validIndexPath(*target)) return false;
    if (!multiple) {
        for (auto& s : std::vector<IndexPath>(selected_.begin(), selected_.end())) {
            if (s == *target) continue;
            auto gone = d ? d->willDeselectRowAtIndexPath(tv, s) : std::optional<IndexPath>(s);
            if (!gone) continue;
            setRowSelected(*gone, false, false);
            if (d) d->didDeselectRowAtIndexPath(tv, *gone);
        }
    }
    setRowSelected(*target, true, false);
    if (d) d->didSelectRowAtIndexPath(tv, *target);
    return true;
}

bool TableView::userTapAccessoryButtonForRowAtIndexPath(const IndexPath& p) {
    ensureLoaded();
    auto cell = cellForRowAtIndexPath(p);
    if (!cell) return false;
    auto type = editing_ ? cell->editingAccessoryType() : cell->accessoryType();
    if (type != TableViewCellAccessoryType::DetailButton && type != TableViewCellAccessoryType::DetailDisclosureButton)
        return false;
    if (auto d = delegate()) d->accessoryButtonTappedForRowWithIndexPath(me(), p);
    return true;
}

// Editing.

TableViewCellEditingStyle TableView::editingStyleFor(const IndexPath& p) {
    auto tv = me();
    auto ds = dataSource();
    if (!ds || !tv || !ds->canEditRowAtIndexPath(tv, p)) return TableViewCellEditingStyle::None;
    if (auto d = delegate())
        if (auto style = d->editingStyleForRowAtIndexPath(tv, p)) return *style;
    return TableViewCellEditingStyle::Delete;
}

void TableView::configureEditing(const std::shared_ptr<TableViewCell>& cell, const IndexPath& p, bool animated) {
    if (!editing_) {
        cell->setTableEditingStyle(TableViewCellEditingStyle::None);
        if (cell->isEditing()) cell->setEditing(false, animated);
        return;
    }
    auto tv = me();
    auto d = delegate();
    cell->setTableEditingStyle(editingStyleFor(p));
    if (d) cell->setShouldIndentWhileEditing(d->shouldIndentWhileEditingRowAtIndexPath(tv, p));
    if (auto ds = dataSource()) {
        auto canMove = ds->canMoveRowAtIndexPath(tv, p);
        cell->setShowsReorderControl(canMove ? *canMove && ds->respondsToMoveRowAtIndexPath()
                                             : ds->respondsToMoveRowAtIndexPath());
    }
    cell->setEditing(true, animated);
}

void TableView::setEditing(bool editing, bool animated) {
    ensureLoaded();
    hideDeleteConfirmation(true);
    if (editing == editing_) return;
    editing_ = editing;
    for (auto& [key, shown] : shown_)
        if (shown.cell) configureEditing(shown.cell, IndexPath{key.section, key.row}, animated);
}

void TableView::hideDeleteConfirmation(bool tellDelegate) {
    if (!confirming_) return;
    IndexPath p = *confirming_;
    bool bySwipe = confirmingBySwipe_;
    confirming_.reset();
    confirmingBySwipe_ = false;
    auto it = shown_.find(Key{p.section, Part::Row, p.row});
    if (it != shown_.end() && it->second.cell) it->second.cell->showDeleteConfirmation(std::nullopt, {});
    if (tellDelegate && bySwipe)
        if (auto d = delegate()) d->didEndEditingRowAtIndexPath(me(), p);
}

bool TableView::userBeginDeletingRowAtIndexPath(const IndexPath& p) {
    ensureLoaded();
    auto tv = me();
    auto ds = dataSource();
    if (!tv || !ds || !validIndexPath(p) || !ds->respondsToCommitEditingStyle()) return false;
    if (editingStyleFor(p) != TableViewCellEditingStyle::Delete) return false;
    hideDeleteConfirmation(true);
    auto d = delegate();
    bool bySwipe = !editing_;
    if (bySwipe && d) d->willBeginEditingRowAtIndexPath(tv, p);
    if (!cellForRowAtIndexPath(p)) scrollToRowAtIndexPath(p, TableViewScrollPosition::None, false);
    auto cell = cellForRowAtIndexPath(p);
    if (!cell) return false;
    std::optional<std::string> title;
    if (d) title = d->titleForDeleteConfirmationButtonForRowAtIndexPath(tv, p);
    confirming_ = p;
    confirmingBySwipe_ = bySwipe;
    std::weak_ptr<TableView> weak = tv;
    cell->showDeleteConfirmation(title ? *title : std::string(kDeleteTitle), [weak] {
        if (auto t = weak.lock()) t->userConfirmDeletion();
    });
    return true;
}

bool TableView::userConfirmDeletion() {
    if (!confirming_) return false;
    IndexPath p = *confirming_;
    bool bySwipe = confirmingBySwipe_;
    auto tv = me();
    auto ds = dataSource();
    // The button goes first: the data source's update may take the row away.
    confirming_.reset();
    confirmingBySwipe_ = false;
    if (auto cell = cellForRowAtIndexPath(p)) cell->showDeleteConfirmation(std::nullopt, {});
    if (ds && tv) ds->commitEditingStyle(tv, TableViewCellEditingStyle::Delete, p);
    if (bySwipe)
        if (auto d = delegate()) d->didEndEditingRowAtIndexPath(tv, p);
    return true;
}

bool TableView::userCancelDeletion() {
    if (!confirming_) return false;
    hideDeleteConfirmation(true);
    return true;
}

bool TableView::userInsertAtRowAtIndexPath(const IndexPath& p) {
    ensureLoaded();
    auto tv = me();
    auto ds = dataSource();
    if (!editing_ || !tv || !ds || !validIndexPath(p) || !ds->respondsToCommitEditingStyle()) return false;
    if (editingStyleFor(p) != TableViewCellEditingStyle::Insert) return false;
    ds->commitEditingStyle(tv, TableViewCellEditingStyle::Insert, p);
    return true;
}

bool TableView::userMoveRowAtIndexPath(const IndexPath& from, const IndexPath& to) {
    ensureLoaded();
    auto tv = me();
    auto ds = dataSource();
    if (!editing_ || !tv || !ds || !validIndexPath(from) || !ds->respondsToMoveRowAtIndexPath()) return false;
    if (auto can = ds->canMoveRowAtIndexPath(tv, from); can && !*can) return false;
    IndexPath target = to;
    if (auto d = delegate()) target = d->targetIndexPathForMoveFromRowAtIndexPath(tv, from, to);
    // The row leaves its section first, so the target may be one past the end of another section.
    auto counts = currentCounts();
    if (target.section < 0 || static_cast<std::size_t>(target.section) >= counts.size()) return false;
    counts[static_cast<std::size_t>(from.section)] -= 1;
    counts[static_cast<std::size_t>(target.section)] += 1;
    if (target.row < 0 || target.row >= counts[static_cast<std::size_t>(target.section)]) return false;
    if (target == from) return true;
    hideDeleteConfirmation(true);
    // The table moves its own row; the data source follows.
    internal::UpdateBatch batch;
    batch.moved.emplace_back(from, target);
    auto plan = internal::planUpdate(batch, currentCounts(), counts, internal::kTableNouns);
    ds->moveRowAtIndexPath(tv, from, target);
    applyPlan(plan, counts);
    return true;
}

bool TableView::userTapSectionIndexTitleAtIndex(long index) {
    auto titles = sectionIndexTitles();
    auto tv = me();
    auto ds = dataSource();
    if (!tv || !ds || index < 0 || static_cast<std::size_t>(index) >= titles.size()) return false;
    long section = ds->sectionForSectionIndexTitle(tv, titles[static_cast<std::size_t>(index)], index);
    if (section < 0 || section >= numberOfSections()) return false;
    Rect r = rectForSection(section);
    double y = std::max(minimumContentOffset().y, std::min(r.minY() - contentInset().top, maximumContentOffset().y));
    setContentOffset({contentOffset().x, y});
    return true;
}

// Touches on rows (passed on by the cells) select them.

std::optional<IndexPath> TableView::rowAt(const TouchSet& touches) {
    if (touches.size() != 1) return std::nullopt;
    return indexPathForRowAtPoint(touches.front()->locationInView(this));
}

void TableView::touchesBegan(const TouchSet& touches, const Event* event) {
    touchRow_ = rowAt(touches);
    if (touchRow_ && !confirming_) {
        auto d = delegate();
        bool allowed = editing_ ? allowsSelectionDuringEditing_ : allowsSelection_;
        if (allowed && (!d || d->shouldHighlightRowAtIndexPath(me(), *touchRow_)))
            if (auto cell = cellForRowAtIndexPath(*touchRow_)) cell->setHighlighted(true, false);
    }
    (void)event;
}

void TableView::touchesMoved(const TouchSet& touches, const Event* event) {
    (void)touches;
    (void)event;
}

void TableView::touchesEnded(const TouchSet& touches, const Event* event) {
    (void)event;
    auto row = touchRow_;
    touchRow_.reset();
    if (!row) {
        userCancelDeletion();
        return;
    }
    if (auto cell = cellForRowAtIndexPath(*row)) cell->setHighlighted(false, false);
    if (rowAt(touches) == row) userSelectRowAtIndexPath(*row);
}

void TableView::touchesCancelled(const TouchSet& touches, const Event* event) {
    (void)touches;
    (void)event;
    if (touchRow_)
        if (auto cell = cellForRowAtIndexPath(*touchRow_)) cell->setHighlighted(false, false);
    touchRow_.reset();
}

}  // namespace pf
