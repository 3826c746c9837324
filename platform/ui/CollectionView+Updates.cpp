/*
 * Collects inserts, deletes, reloads and moves into one batch and applies it to the views on
 * screen. The change methods go through addToBatch, which records into the open batch or opens one
 * for a single change. When the outermost performBatchUpdates ends, commitBatch asks the data
 * source for its new counts, has the batch checked against the old ones, and hands the plan to
 * applyPlan. The data source must therefore already hold the new content when the outermost block
 * returns.
 */
#include <algorithm>

#include "platform/ui/CollectionView.h"
#include "platform/ui/UIRuntime.h"

// Batch updates of sections and items, checked against the data source's
// counts as the platform checks them.

namespace pf {

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    // A collection that never loaded takes the data source's counts now, as
    // they are before the batch's changes are counted against them.
    ensureLoaded();
    // Only the outermost call starts a batch; nested calls add to it. The old counts are copied
    // because they are what the recorded changes are measured against.
    if (updateDepth_++ == 0) {
        batch_.clear();
        countsBeforeBatch_ = counts_;
    }
    try {
        if (updates) updates();
        if (--updateDepth_ == 0) commitBatch();
    } catch (...) {
        // Back to zero whatever the nesting, so the next batch starts afresh with its own counts.
        // The completion still hears of the failure, later and with false, while the exception
        // goes on to the caller.
        updateDepth_ = 0;
        batch_.clear();
        if (completion) UIRuntime::after(0, this, [completion] { completion(false); });
        throw;
    }
    if (completion)
        UIRuntime::after(UIRuntime::animationTime(kUpdateAnimationDuration), this, [completion] { completion(true); });
}

void CollectionView::addToBatch(const std::function<void(internal::UpdateBatch&)>& add) {
    if (updateDepth_ > 0) return add(batch_);
    // A lone change is a batch of one, so it gets the same count check: inserting one item needs a
    // data source that already reports one more.
    performBatchUpdates([&] { add(batch_); });
}

void CollectionView::commitBatch() {
    internal::UpdateBatch batch = std::move(batch_);
    // A moved-from batch has no guaranteed content, so it is cleared before the data source is
    // called.
    batch_.clear();
    auto after = askCounts();
    // Raises (changing nothing) when the counts disagree.
    auto plan = internal::planUpdate(batch, countsBeforeBatch_, after, internal::kCollectionNouns);
    applyPlan(plan, after);
}

void CollectionView::insertSections(const std::vector<long>& sections) {
    // Section numbers go into a set, so duplicates collapse; item paths below are appended to a
    // list and keep theirs.
    addToBatch([&](internal::UpdateBatch& b) { b.insertedSections.insert(sections.begin(), sections.end()); });
}

void CollectionView::deleteSections(const std::vector<long>& sections) {
    addToBatch([&](internal::UpdateBatch& b) { b.deletedSections.insert(sections.begin(), sections.end()); });
}

void CollectionView::reloadSections(const std::vector<long>& sections) {
    addToBatch([&](internal::UpdateBatch& b) { b.reloadedSections.insert(sections.begin(), sections.end()); });
}

void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    addToBatch([&](internal::UpdateBatch& b) { b.inserted.insert(b.inserted.end(), paths.begin(), paths.end()); });
}

void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    addToBatch([&](internal::UpdateBatch& b) { b.deleted.insert(b.deleted.end(), paths.begin(), paths.end()); });
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    addToBatch([&](internal::UpdateBatch& b) { b.reloaded.insert(b.reloaded.end(), paths.begin(), paths.end()); });
}

void CollectionView::moveItemAtIndexPath(const IndexPath& from, const IndexPath& to) {
    addToBatch([&](internal::UpdateBatch& b) { b.moved.emplace_back(from, to); });
}

void CollectionView::applyPlan(const internal::UpdatePlan& plan, const std::vector<long>& counts) {
    std::map<Key, Shown> kept;
    std::vector<std::pair<Key, Shown>> dropped;
    for (auto& [key, shown] : shown_) {
        if (shown.cell) {
            // A kept cell moves to the key of its new place. If item 0 of its section is deleted,
            // the cell shown for item 3 is filed under item 2 and is not asked for again.
            IndexPath old{key.section, key.item};
            if (plan.isDiscarded(old)) {
                dropped.emplace_back(key, shown);
                continue;
            }
            IndexPath now = *plan.map(old);
            kept.emplace(Key{now.section, 1, "", now.item()}, shown);
            continue;
        }
        // A supplementary view follows its section only and keeps its item number: with a section
        // inserted at 0, the header of section 1 becomes that of section 2.
        auto section = plan.mapSection(key.section);
        if (!section || plan.isSectionReloaded(key.section)) {
            dropped.emplace_back(key, shown);
            continue;
        }
        kept.emplace(Key{*section, key.part, key.kind, key.item}, shown);
    }
    shown_ = std::move(kept);
    // These copies still hold their old attributes, so the delegate is told the index path from
    // before the update.
    for (auto& [key, shown] : dropped) discard(key, shown);
    std::set<IndexPath> selected;
    // Selection follows the items to their new paths, and discarded items drop out of it. The map
    // result is dereferenced unchecked, which relies on each path that is not discarded having a
    // new one.
    for (auto& p : selected_)
        if (!plan.isDiscarded(p)) selected.insert(*plan.map(p));
    selected_ = std::move(selected);
    counts_ = counts;
    // The kept views show again under their new attributes.
    for (auto& [key, shown] : shown_) shown.attributes.reset();
    // New keys can change the order of shown_, so each view is put just above the one before it to
    // make the sibling order match again.
    std::shared_ptr<View> previous;
    for (auto& [key, shown] : shown_) {
        if (shown.view->superview().get() != this) continue;
        if (previous) insertSubviewAboveSubview(shown.view, previous);
        previous = shown.view;
    }
    if (layout_) layout_->invalidateLayout();
    layoutContent();
}

}  // namespace pf
