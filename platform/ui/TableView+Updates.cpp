/*
 * Turns row and section changes into one checked update of the geometry, the selection and the
 * views on screen. Changes gather in batch_ while updateDepth_ counts the open begin and end
 * pairs, and the outermost end hands them to commitBatch. That asks the data source for its new
 * counts, has planUpdate test them against countsBeforeBatch_, and applies the plan. The data
 * source must therefore already hold the changed data when the outermost batch ends.
 */
#include <algorithm>

#include "platform/ui/TableView.h"
#include "platform/ui/UIRuntime.h"

// Batch updates: insertions, deletions, reloads and moves of sections and
// rows, checked against the data source's counts as the platform checks them.

namespace pf {

// Only the outermost call clears the batch and records the counts; a nested one just deepens
// updateDepth_.
void TableView::beginUpdates() {
    if (updateDepth_++ > 0) return;
    batch_.clear();
    // A table that never loaded takes the data source's counts now, as they
    // are before the batch's changes are counted against them.
    if (!loaded_) reloadData();
    countsBeforeBatch_ = currentCounts();
}

void TableView::endUpdates() {
    if (updateDepth_ == 0) {
        UIRuntime::warn("endUpdates without a matching beginUpdates");
        return;
    }
    // The depth is back at 0 before the commit, so a commit that raises leaves no batch open.
    if (--updateDepth_ > 0) return;
    commitBatch();
}

void TableView::commitBatch() {
    // The changes are taken out first, so batch_ is already empty if planUpdate raises.
    internal::UpdateBatch batch = std::move(batch_);
    batch_.clear();
    auto after = askCounts();
    // Raises (changing nothing) when the counts disagree.
    auto plan = internal::planUpdate(batch, countsBeforeBatch_, after, internal::kTableNouns);
    applyPlan(plan, after);
}

void TableView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    beginUpdates();
    bool ok = false;
    try {
        if (updates) updates();
        // Only the outermost batch commits; an inner one is part of it.
        endUpdates();
        ok = true;
    } catch (...) {
        // Dropping the depth to 0 abandons the outer batches too. After a failed commit it is 0
        // already and nothing is left to clear.
        if (updateDepth_ > 0) {
            updateDepth_ = 0;
            batch_.clear();
        }
        // The completion is posted, not called here, so the exception reaches the caller before it
        // runs.
        if (completion) UIRuntime::after(0, this, [completion] { completion(false); });
        throw;
    }
    if (completion)
        UIRuntime::after(UIRuntime::animationTime(kRowAnimationDuration), this, [completion, ok] { completion(ok); });
}

// Outside a batch the begin and end pair here commits the one change at once; inside one it only
// adds to the changes gathered so far.
void TableView::addToBatch(const std::function<void(internal::UpdateBatch&)>& add) {
    beginUpdates();
    add(batch_);
    try {
        endUpdates();
    } catch (...) {
        updateDepth_ = 0;
        batch_.clear();
        throw;
    }
}

void TableView::insertSections(const std::vector<long>& sections, TableViewRowAnimation) {
    addToBatch([&](internal::UpdateBatch& b) { b.insertedSections.insert(sections.begin(), sections.end()); });
}

void TableView::deleteSections(const std::vector<long>& sections, TableViewRowAnimation) {
    addToBatch([&](internal::UpdateBatch& b) { b.deletedSections.insert(sections.begin(), sections.end()); });
}

void TableView::reloadSections(const std::vector<long>& sections, TableViewRowAnimation) {
    addToBatch([&](internal::UpdateBatch& b) { b.reloadedSections.insert(sections.begin(), sections.end()); });
}

// Paths are appended in call order, and a path given twice stays in the list twice.
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    addToBatch([&](internal::UpdateBatch& b) { b.inserted.insert(b.inserted.end(), paths.begin(), paths.end()); });
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    addToBatch([&](internal::UpdateBatch& b) { b.deleted.insert(b.deleted.end(), paths.begin(), paths.end()); });
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    addToBatch([&](internal::UpdateBatch& b) { b.reloaded.insert(b.reloaded.end(), paths.begin(), paths.end()); });
}

void TableView::moveRowAtIndexPath(const IndexPath& from, const IndexPath& to) {
    addToBatch([&](internal::UpdateBatch& b) { b.moved.emplace_back(from, to); });
}

void TableView::applyPlan(const internal::UpdatePlan& plan, const std::vector<long>& counts) {
    auto tv = me();
    auto d = delegate();
    // The row with the open delete confirmation is followed to its new place, or the confirmation
    // is closed while shown_ still has the old keys.
    if (confirming_) {
        auto moved = plan.isDiscarded(*confirming_) ? std::nullopt : plan.map(*confirming_);
        if (!moved) hideDeleteConfirmation(true);
        confirming_ = moved;
    }
    // What stays on screen takes its new place; the rest goes back to the pools.
    std::map<Key, Shown> kept;
    std::vector<std::pair<Key, Shown>> dropped;
    // A new map is filled because old and new keys overlap: when row 3 becomes row 2, the old row
    // 2 may still be in shown_.
    for (auto& [key, shown] : shown_) {
        switch (key.part) {
            case Part::TableHeader:
            case Part::TableFooter:
                kept.emplace(key, shown);
                break;
            case Part::Row: {
                IndexPath old{key.section, key.row};
                if (plan.isDiscarded(old)) {
                    dropped.emplace_back(key, shown);
                    break;
                }
                // Dereferenced unchecked: the plan must give a place to every row that isDiscarded
                // turns down.
                IndexPath now = *plan.map(old);
                shown.cell->setTableIndexPath(now);
                kept.emplace(Key{now.section, Part::Row, now.row}, shown);
                break;
            }
            case Part::Header:
            case Part::Footer: {
                auto now = plan.mapSection(key.section);
                if (!now || plan.isSectionReloaded(key.section)) {
                    dropped.emplace_back(key, shown);
                    break;
                }
                if (auto h = std::dynamic_pointer_cast<TableViewHeaderFooterView>(shown.view))
                    h->setTablePlace(key.part == Part::Header ? TableViewHeaderFooterView::Role::Header
                                                              : TableViewHeaderFooterView::Role::Footer,
                                     *now);
                kept.emplace(Key{*now, key.part, 0}, shown);
                break;
            }
        }
    }
    shown_ = std::move(kept);
    for (auto& [key, shown] : dropped) {
        if (shown.cell) {
            // The delegate gets the path the row had before the update.
            if (d && tv) d->didEndDisplayingCell(tv, shown.cell, IndexPath{key.section, key.row});
            recycleCell(shown.cell);
        } else {
            recycleHeaderFooter(shown.view);
        }
    }
    std::set<IndexPath> selected;
    for (auto& p : selected_)
        if (!plan.isDiscarded(p)) selected.insert(*plan.map(p));
    selected_ = std::move(selected);

    rebuildGeometry(counts);
    // Subviews follow the content order again.
    std::shared_ptr<View> previous;
    // shown_ runs in content order, so putting each view above the one before it restores the
    // stacking. Views that are no longer children of the table are passed over.
    for (auto& [key, shown] : shown_) {
        if (shown.view->superview().get() != this) continue;
        if (previous) insertSubviewAboveSubview(shown.view, previous);
        previous = shown.view;
    }
    // Moves the kept views to their new frames and fetches cells for rows that came into view.
    layoutContent();
}

}  // namespace pf
