/*
 * Shows the part of a layout's content that falls within the bounds, using pooled cells and
 * supplementary views. Counts come from the data source on first load or reload; layoutContent
 * then asks the layout for attributes, discards views no longer wanted, and shows or updates the
 * rest. shown_ records what is on screen and serves the queries, selection and touches, while
 * counts_ decides which index paths are valid. Discarded views pass through recycle into the pools
 * that the dequeue methods draw on. The layout is queried only after loading, attaching and
 * preparing, in that order.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

#include "platform/foundation/Format.h"
#include "platform/ui/InternalInconsistencyException.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Touch.h"
#include "platform/ui/UIRuntime.h"

namespace pf {

namespace {

// Half-open on the far edges; an element of no size counts when its origin is inside.
bool meets(const Rect& a, const Rect& area) {
    // Tests one axis. For an area from 0 to 100, an element from 100 to 150 fails the first test
    // and one from -50 to 0 fails the second. An empty element at 0 gets in through the hi == lo
    // case, and one at 100 stays out.
    auto axis = [](double lo, double hi, double alo, double ahi) {
        return lo < ahi && (hi > alo || (hi == lo && lo >= alo));
    };
    return axis(a.minX(), a.maxX(), area.minX(), area.maxX()) && axis(a.minY(), a.maxY(), area.minY(), area.maxY());
}

}  // namespace

// The layout is only stored here; ensureLayout attaches it to this view when it is first needed.
CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), layout_(std::move(layout)) {}

CollectionView::~CollectionView() = default;

std::shared_ptr<CollectionView> CollectionView::me() {
    return self<CollectionView>();
}

std::shared_ptr<CollectionViewDelegate> CollectionView::delegate() const {
    // Gives null when the scroll view's delegate is of another type, so callers test the result
    // before using it.
    return std::dynamic_pointer_cast<CollectionViewDelegate>(ScrollView::delegate());
}

void CollectionView::setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate) {
    ScrollView::setDelegate(delegate);
    // Anything the layout worked out with the former delegate is dropped, so the next prepare runs
    // against the new one.
    if (layout_) layout_->invalidateLayout();
}

void CollectionView::setDataSource(const std::shared_ptr<CollectionViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    // Before the first load the source is only stored, and ensureLoaded asks it for counts later.
    // After that, a change of source reloads at once.
    if (loaded_) reloadData();
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool) {
    layout_ = std::move(layout);
    if (auto cv = me(); cv && layout_) layout_->attachToCollectionView(cv);
    // Views on screen are not discarded first. layoutContent compares them with the new layout's
    // attributes and moves those that differ.
    if (loaded_) layoutContent();
}

void CollectionView::setBackgroundView(std::shared_ptr<View> view) {
    // The old view is removed only if it is still a subview here, so one that has since been moved
    // to another parent stays there.
    if (backgroundView_ && backgroundView_->superview().get() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // Index 0 puts it behind the cells; placeInOrder counts on this when it inserts at index
        // 1.
        insertSubviewAtIndex(backgroundView_, 0);
        backgroundView_->setFrame(bounds());
    }
}

void CollectionView::setAllowsMultipleSelection(bool a) {
    allowsMultipleSelection_ = a;
}

void CollectionView::ensureLayout() {
    if (!layout_) return;
    auto cv = me();
    // Attaches only when the layout does not already point to this view, so calling this before
    // each layout query costs little.
    if (cv && layout_->collectionView() != cv) layout_->attachToCollectionView(cv);
}

std::vector<long> CollectionView::askCounts() {
    std::vector<long> counts;
    auto ds = dataSource();
    auto cv = me();
    if (!ds || !cv) return counts;
    // Negative answers become 0, so counts_ holds no negative entry. Without a data source the
    // result is empty, which means no sections.
    long sections = std::max(0L, ds->numberOfSectionsInCollectionView(cv));
    for (long s = 0; s < sections; ++s) counts.push_back(std::max(0L, ds->numberOfItemsInSection(cv, s)));
    return counts;
}

void CollectionView::ensureLoaded() {
    if (loaded_) return;
    // Set before the data source is asked, so a source that calls numberOfSections from its own
    // count method does not start a second load.
    loaded_ = true;
    counts_ = askCounts();
    ensureLayout();
    if (layout_) layout_->invalidateLayout();
}

// Starts over: views on screen go back to the pools, the selection is emptied without telling the
// delegate of deselections, and the counts are asked for again before the layout runs.
void CollectionView::reloadData() {
    loaded_ = true;
    batch_.clear();
    // Walks a copy, because discard calls the delegate, and a callback that changes shown_ would
    // otherwise upset the loop.
    for (auto& [key, shown] : std::map<Key, Shown>(shown_)) discard(key, shown);
    shown_.clear();
    selected_.clear();
    counts_ = askCounts();
    // Inside a batch the reload has already taken in the changes so far. Those were cleared above,
    // and the fresh counts become the base for changes recorded after it.
    if (updateDepth_ > 0) countsBeforeBatch_ = counts_;
    ensureLayout();
    if (layout_) layout_->invalidateLayout();
    layoutContent();
}

void CollectionView::layoutDidInvalidate() {
    // Only marks the view, so several invalidations in a row lead to one pass in layoutSubviews.
    setNeedsLayout();
}

long CollectionView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(counts_.size());
}

long CollectionView::numberOfItemsInSection(long section) {
    ensureLoaded();
    // An unknown section has 0 items rather than raising. The sign is tested first, since a
    // negative number cast to size_t would become huge.
    if (section < 0 || static_cast<std::size_t>(section) >= counts_.size()) return 0;
    return counts_[static_cast<std::size_t>(section)];
}

// Checks against the counts already held and does not load them, so callers run ensureLoaded
// first. With counts {3, 0}, item 2 of section 0 is valid, but item 3 of it and item 0 of section
// 1 are not.
bool CollectionView::validIndexPath(const IndexPath& p) const {
    return p.section >= 0 && static_cast<std::size_t>(p.section) < counts_.size() && p.item() >= 0 &&
           p.item() < counts_[static_cast<std::size_t>(p.section)];
}

// Reuse.

void CollectionView::registerCellFactory(CellFactory factory, const std::string& identifier) {
    // A null factory unregisters the identifier. Cells already pooled under it are still handed
    // out, because dequeuing looks in the pool before the factories.
    if (factory)
        cellFactories_[identifier] = std::move(factory);
    else
        cellFactories_.erase(identifier);
}

void CollectionView::registerNibForCellWithReuseIdentifier(const std::shared_ptr<Nib>& nib,
                                                           const std::string& identifier) {
    if (!nib) return registerCellFactory(nullptr, identifier);
    registerCellFactory(
        [nib]() -> std::shared_ptr<CollectionViewCell> {
            // The first object of the right type in the nib is used. If there is none, the null
            // result makes the dequeue raise. The lambda holds the nib, so it lives as long as its
            // registration.
            for (auto& o : nib->instantiateWithOwner(nullptr))
                if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(o)) return cell;
            return nullptr;
        },
        identifier);
}

void CollectionView::registerSupplementaryFactory(SupplementaryFactory factory, const std::string& kind,
                                                  const std::string& identifier) {
    if (factory)
        supplementaryFactories_[{kind, identifier}] = std::move(factory);
    else
        supplementaryFactories_.erase({kind, identifier});
}

void CollectionView::registerNibForSupplementaryViewOfKind(const std::shared_ptr<Nib>& nib, const std::string& kind,
                                                           const std::string& identifier) {
    if (!nib) return registerSupplementaryFactory(nullptr, kind, identifier);
    registerSupplementaryFactory(
        [nib]() -> std::shared_ptr<CollectionReusableView> {
            for (auto& o : nib->instantiateWithOwner(nullptr))
                if (auto v = std::dynamic_pointer_cast<CollectionReusableView>(o)) return v;
            return nullptr;
        },
        kind, identifier);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, const IndexPath&) {
    // Takes the cell pooled last. prepareForReuse runs only on this path; a cell fresh from its
    // factory has nothing to clear.
    auto pool = cellPool_.find(identifier);
    if (pool != cellPool_.end() && !pool->second.empty()) {
        auto cell = pool->second.back();
        pool->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = cellFactories_.find(identifier);
    std::shared_ptr<CollectionViewCell> cell = factory == cellFactories_.end() ? nullptr : factory->second();
    if (!cell)
        throw InternalInconsistencyException(format(
            "could not dequeue a view of kind: UICollectionElementKindCell with identifier %@ - must register a nib "
            "or a class for the identifier",
            identifier));
    // The identifier names the pool that recycle returns the cell to, and show rejects a cell
    // without one.
    cell->setReuseIdentifier(identifier);
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(
    const std::string& kind, const std::string& identifier, const IndexPath&) {
    // Supplementary pools are keyed by kind as well as identifier, so a header and a footer can
    // share an identifier without being mixed up.
    auto pool = supplementaryPool_.find({kind, identifier});
    if (pool != supplementaryPool_.end() && !pool->second.empty()) {
        auto view = pool->second.back();
        pool->second.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto factory = supplementaryFactories_.find({kind, identifier});
    std::shared_ptr<CollectionReusableView> view =
        factory == supplementaryFactories_.end() ? nullptr : factory->second();
    if (!view)
        throw InternalInconsistencyException(
            format("could not dequeue a view of kind: %@ with identifier %@ - must register a nib or a class for the "
                   "identifier",
                   kind, identifier));
    view->setReuseIdentifier(identifier);
    return view;
}

void CollectionView::recycle(const std::shared_ptr<CollectionReusableView>& view, const std::string& kind) {
    if (view->superview().get() == this) view->removeFromSuperview();
    if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(view)) {
        // Cleared before pooling, so the next item to get this cell does not inherit the look of
        // the last one.
        cell->setSelected(false);
        cell->setHighlighted(false);
        if (!cell->reuseIdentifier().empty()) cellPool_[cell->reuseIdentifier()].push_back(cell);
        return;
    }
    // The kind comes from the caller's key. It has to be the one used for dequeuing, or the view
    // would land in a pool nobody asks.
    if (!view->reuseIdentifier().empty()) supplementaryPool_[{kind, view->reuseIdentifier()}].push_back(view);
}

// What is on screen.

CollectionView::Key CollectionView::keyFor(const CollectionViewLayoutAttributes& a) {
    IndexPath p = a.indexPath();
    if (a.representedElementCategory() == CollectionElementCategory::Cell) return Key{p.section, 1, "", p.item()};
    const std::string& kind = a.representedElementKind();
    // The part number tells headers (0), cells (1), footers (2) and other kinds (3) apart within a
    // section. Cells carry an empty kind, which is why lookups elsewhere build their key with 1
    // and an empty string.
    int part = kind == kCollectionElementKindSectionHeader ? 0 : kind == kCollectionElementKindSectionFooter ? 2 : 3;
    return Key{p.section, part, kind, p.item()};
}

void CollectionView::visibleBoundsDidChange(const Rect& oldBounds) {
    if (backgroundView_) backgroundView_->setFrame(bounds());
    if (!loaded_ || !layout_) return;
    (void)oldBounds;
    // Scrolling alone leaves the layout's results in place unless the layout asks to be
    // invalidated, but the wanted views are worked out again either way.
    if (layout_->shouldInvalidateLayoutForBoundsChange(bounds())) layout_->invalidateLayout();
    layoutContent();
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // layoutContent returns early when there is no layout, so loading here makes sure the counts
    // are taken even then.
    ensureLoaded();
    layoutContent();
}

void CollectionView::layoutContent() {
    // Setting the content size, or a delegate callback, can lead back here. The flag turns such
    // nested calls into no-ops, so shown_ is not changed by two passes at once.
    if (layingOut_ || !layout_) return;
    ensureLoaded();
    ensureLayout();
    layingOut_ = true;
    // Clears the flag on each way out, including the exceptions show raises; otherwise no later
    // pass would run.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{layingOut_};
    layout_->prepareIfNeeded();
    setContentSize(layout_->collectionViewContentSize());
    Rect area = bounds();
    std::map<Key, CollectionViewLayoutAttributesPtr> wanted;
    // With empty bounds nothing is wanted, so the loop below discards whatever was shown.
    if (area.width() > 0 && area.height() > 0) {
        for (auto& a : layout_->layoutAttributesForElementsInRect(area)) {
            if (!a || a->representedElementCategory() == CollectionElementCategory::DecorationView) continue;
            // A layout may return more than was asked for, so elements outside the bounds are
            // filtered here, as are paths the counts do not cover.
            if (!meets(a->frame(), area)) continue;
            IndexPath p = a->indexPath();
            if (a->representedElementCategory() == CollectionElementCategory::Cell && !validIndexPath(p)) continue;
            if (p.section < 0 || static_cast<std::size_t>(p.section) >= counts_.size()) continue;
            wanted[keyFor(*a)] = a;
        }
    }
    // Discarding comes before showing, so cells that have just scrolled off are in the pool when
    // new ones are dequeued. The next iterator is taken first, since erasing makes the current one
    // invalid, and key and view are copied because discard needs them afterwards.
    for (auto it = shown_.begin(); it != shown_.end();) {
        auto next = std::next(it);
        if (!wanted.count(it->first)) {
            Key key = it->first;
            Shown shown = it->second;
            shown_.erase(it);
            discard(key, shown);
        }
        it = next;
    }
    for (auto& [key, attributes] : wanted) {
        auto it = shown_.find(key);
        if (it == shown_.end())
            show(key, attributes);
        else if (!it->second.attributes || !it->second.attributes->isEqual(*attributes))
            apply(it->second, attributes);
    }
}

void CollectionView::apply(Shown& shown, const CollectionViewLayoutAttributesPtr& a) {
    // The view's own hook runs before the frame, transform, alpha and hidden flag are set, so
    // values it gives those properties are overwritten here.
    shown.attributes = a;
    auto& v = shown.view;
    v->setCollectionAttributes(a);
    v->applyLayoutAttributes(a);
    // Back to identity before the frame is set, so a transform left from an earlier place does not
    // affect how the frame is taken. The new transform goes on last.
    v->setTransform(AffineTransform::identity());
    v->setFrame(a->frame());
    if (a->transform() != AffineTransform::identity()) v->setTransform(a->transform());
    v->setAlpha(a->alpha());
    v->setHidden(a->isHidden());
}

void CollectionView::placeInOrder(const Key& key, const std::shared_ptr<View>& view) {
    // The key is not in shown_ yet, so lower_bound gives the neighbour that follows and the entry
    // before it is the one that precedes. Either can fix the place, provided it is still a subview
    // here.
    auto it = shown_.lower_bound(key);
    if (it != shown_.begin()) {
        auto prev = std::prev(it);
        if (prev->second.view->superview().get() == this) return insertSubviewAboveSubview(view, prev->second.view);
    }
    if (it != shown_.end() && it->second.view->superview().get() == this)
        return insertSubviewBelowSubview(view, it->second.view);
    // With no neighbour to go by, the view goes to the back, but in front of the background view.
    std::size_t index = 0;
    if (backgroundView_ && backgroundView_->superview().get() == this) index = 1;
    insertSubviewAtIndex(view, index);
}

void CollectionView::show(const Key& key, const CollectionViewLayoutAttributesPtr& a) {
    auto cv = me();
    auto ds = dataSource();
    auto d = delegate();
    IndexPath p = a->indexPath();
    Shown shown;
    if (key.part == 1) {
        auto cell = ds && cv ? ds->cellForItemAtIndexPath(cv, p) : nullptr;
        // An empty identifier means the cell did not come from a dequeue, and recycle could not
        // pool it later, so it is refused like a null one.
        if (!cell || cell->reuseIdentifier().empty())
            throw InternalInconsistencyException(
                format("the cell returned from cellForItemAtIndexPath for %@ was not retrieved by calling "
                       "dequeueReusableCellWithReuseIdentifier or is nil",
                       p.toString()));
        shown.view = cell;
        shown.cell = cell;
    } else {
        auto view = ds && cv ? ds->viewForSupplementaryElementOfKind(cv, key.kind, p) : nullptr;
        if (!view || view->reuseIdentifier().empty())
            throw InternalInconsistencyException(
                format("the view returned from viewForSupplementaryElementOfKind (%@, %@) was not retrieved by calling "
                       "dequeueReusableSupplementaryViewOfKind or is nil",
                       key.kind, p.toString()));
        shown.view = view;
    }
    apply(shown, a);
    if (shown.cell) {
        // selected_ is the record of selection and the cell only mirrors it, so an item selected
        // while off screen looks selected when it scrolls in.
        shown.cell->setSelected(selected_.count(p) > 0);
        shown.cell->setHighlighted(false);
        if (d) d->willDisplayCell(cv, shown.cell, p);
    } else if (d) {
        d->willDisplaySupplementaryView(cv, shown.view, key.kind, p);
    }
    // The delegate has been told by now, so it could still change the view before it joins the
    // hierarchy. The view is entered in shown_ only after placing, as placeInOrder expects.
    if (shown.view->superview().get() != this) placeInOrder(key, shown.view);
    shown_[key] = shown;
    shown.view->layoutIfNeeded();
}

void CollectionView::discard(const Key& key, const Shown& shown) {
    auto cv = me();
    if (auto d = delegate(); d && cv) {
        // After a batch update the attributes may be reset, and the key then supplies the path.
        IndexPath p = shown.attributes ? shown.attributes->indexPath() : IndexPath{key.section, key.item};
        if (shown.cell)
            d->didEndDisplayingCell(cv, shown.cell, p);
        else
            d->didEndDisplayingSupplementaryView(cv, shown.view, key.kind, p);
    }
    recycle(shown.view, key.kind);
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    // Lays out first so the answer fits the current bounds. During a running layout pass that call
    // does nothing, and the list holds what is shown so far.
    layoutContent();
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (auto& [key, shown] : shown_)
        if (shown.cell) out.push_back(shown.cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    layoutContent();
    std::vector<IndexPath> out;
    for (auto& [key, shown] : shown_)
        if (shown.cell) out.push_back(IndexPath{key.section, key.item});
    return out;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& p) {
    // Gives null for a valid item that is off screen; no cell is made just to answer.
    layoutContent();
    auto it = shown_.find(Key{p.section, 1, "", p.item()});
    return it == shown_.end() ? nullptr : it->second.cell;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const std::shared_ptr<CollectionViewCell>& cell) {
    // Searches what is shown without laying out first, so a cell that has been recycled has no
    // path.
    for (auto& [key, shown] : shown_)
        if (shown.cell && shown.cell == cell) return IndexPath{key.section, key.item};
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
    ensureLoaded();
    ensureLayout();
    if (!layout_) return std::nullopt;
    layout_->prepareIfNeeded();
    // Asks the layout rather than shown_, so points outside the bounds work too. The 1 by 1
    // rectangle only narrows the candidates; containsPoint decides.
    for (auto& a : layout_->layoutAttributesForElementsInRect(Rect(point.x, point.y, 1, 1)))
        if (a && a->representedElementCategory() == CollectionElementCategory::Cell &&
            a->frame().containsPoint(point) && validIndexPath(a->indexPath()))
            return a->indexPath();
    return std::nullopt;
}

CollectionViewLayoutAttributesPtr CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath& p) {
    ensureLoaded();
    ensureLayout();
    if (!layout_ || !validIndexPath(p)) return nullptr;
    layout_->prepareIfNeeded();
    return layout_->layoutAttributesForItemAtIndexPath(p);
}

CollectionViewLayoutAttributesPtr CollectionView::layoutAttributesForSupplementaryElementOfKind(const std::string& kind,
                                                                                                const IndexPath& p) {
    ensureLoaded();
    ensureLayout();
    if (!layout_) return nullptr;
    layout_->prepareIfNeeded();
    return layout_->layoutAttributesForSupplementaryViewOfKind(kind, p);
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKind(const std::string& kind,
                                                                                        const IndexPath& p) {
    layoutContent();
    for (auto& [key, shown] : shown_)
        if (!shown.cell && key.kind == kind && key.section == p.section && key.item == p.item()) return shown.view;
    return nullptr;
}

std::vector<std::shared_ptr<CollectionReusableView>> CollectionView::visibleSupplementaryViewsOfKind(
    const std::string& kind) {
    layoutContent();
    std::vector<std::shared_ptr<CollectionReusableView>> out;
    for (auto& [key, shown] : shown_)
        if (!shown.cell && key.kind == kind) out.push_back(shown.view);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleSupplementaryElementsOfKind(const std::string& kind) {
    layoutContent();
    std::vector<IndexPath> out;
    for (auto& [key, shown] : shown_)
        if (!shown.cell && key.kind == kind) out.push_back(IndexPath{key.section, key.item});
    return out;
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& p, unsigned long position, bool animated) {
    // The attributes come from the layout, so an item that has no cell yet can be scrolled to. An
    // invalid path, or a view without a layout, raises.
    auto a = layoutAttributesForItemAtIndexPath(p);
    if (!a) throw InternalInconsistencyException("attempt to scroll to invalid index path: " + p.toString());
    Rect f = a->frame();
    Rect b = bounds();
    EdgeInsets in = contentInset();
    double visibleW = b.width() - in.left - in.right;
    double visibleH = b.height() - in.top - in.bottom;
    Point target = b.origin;
    unsigned long vertical = position & (kCollectionViewScrollPositionTop | kCollectionViewScrollPositionBottom |
                                         kCollectionViewScrollPositionCenteredVertically);
    unsigned long horizontal = position & (kCollectionViewScrollPositionLeft | kCollectionViewScrollPositionRight |
                                           kCollectionViewScrollPositionCenteredHorizontally);
    // If several vertical flags are set, top wins over centred and centred over bottom. Centred
    // example: midY 1000, height 400 and insets 20 and 0 leave 380 visible, so y is 1000 - 20 -
    // 190 = 790, and the visible part from 810 to 1190 has its middle at 1000.
    if (vertical & kCollectionViewScrollPositionTop)
        target.y = f.minY() - in.top;
    else if (vertical & kCollectionViewScrollPositionCenteredVertically)
        target.y = f.midY() - in.top - visibleH / 2;
    else if (vertical & kCollectionViewScrollPositionBottom)
        target.y = f.maxY() - b.height() + in.bottom;
    // Works like the vertical choice. An axis with no flag keeps its present offset as long as the
    // other one has a flag.
    if (horizontal & kCollectionViewScrollPositionLeft)
        target.x = f.minX() - in.left;
    else if (horizontal & kCollectionViewScrollPositionCenteredHorizontally)
        target.x = f.midX() - in.left - visibleW / 2;
    else if (horizontal & kCollectionViewScrollPositionRight)
        target.x = f.maxX() - b.width() + in.right;
    if (!vertical && !horizontal) {
        // As little as needed to show it.
        if (f.minY() < b.minY() + in.top)
            target.y = f.minY() - in.top;
        else if (f.maxY() > b.maxY() - in.bottom)
            target.y = f.maxY() - b.height() + in.bottom;
        if (f.minX() < b.minX() + in.left)
            target.x = f.minX() - in.left;
        else if (f.maxX() > b.maxX() - in.right)
            target.x = f.maxX() - b.width() + in.right;
    }
    Point lo = minimumContentOffset();
    Point hi = maximumContentOffset();
    // Keeps the target within the scrollable range. If the maximum is below the minimum, the outer
    // max lets the minimum win.
    target = {std::max(lo.x, std::min(target.x, hi.x)), std::max(lo.y, std::min(target.y, hi.y))};
    setContentOffset(target, animated);
}

// Selection.

void CollectionView::setItemSelected(const IndexPath& p, bool selected) {
    if (selected)
        selected_.insert(p);
    else
        selected_.erase(p);
    // Only a cell on screen needs telling; others pick the state up in show.
    auto it = shown_.find(Key{p.section, 1, "", p.item()});
    if (it != shown_.end() && it->second.cell) it->second.cell->setSelected(selected);
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() {
    return {selected_.begin(), selected_.end()};
}

void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& p, bool animated,
                                           unsigned long scrollPosition) {
    ensureLoaded();
    // A null path clears the selection, and single selection drops all but the given item. The
    // loop walks a copy because setItemSelected erases from selected_. The delegate's selection
    // methods are not called on this route.
    if (!p || !allowsMultipleSelection_)
        for (auto& s : std::vector<IndexPath>(selected_.begin(), selected_.end()))
            if (!p || s != *p) setItemSelected(s, false);
    if (!p) return;
    if (!validIndexPath(*p)) {
        UIRuntime::warn("selectItemAtIndexPath: no item at " + p->toString());
        return;
    }
    setItemSelected(*p, true);
    if (scrollPosition != kCollectionViewScrollPositionNone) scrollToItemAtIndexPath(*p, scrollPosition, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& p, bool) {
    if (selected_.count(p)) setItemSelected(p, false);
}

// Runs a whole tap: highlight, unhighlight, then select or deselect, asking the delegate before
// and telling it after. Returns true only if the selection step went through, so a refusal leaves
// selected_ as it was.
bool CollectionView::userSelectItemAtIndexPath(const IndexPath& p) {
    ensureLoaded();
    auto cv = me();
    auto d = delegate();
    if (!cv || !validIndexPath(p) || !allowsSelection_) return false;
    if (d && !d->shouldHighlightItemAtIndexPath(cv, p)) return false;
    if (auto cell = cellForItemAtIndexPath(p)) cell->setHighlighted(true);
    if (d) d->didHighlightItemAtIndexPath(cv, p);
    // Looked up again, because the delegate call in between may have reloaded the view and given
    // the item another cell.
    if (auto cell = cellForItemAtIndexPath(p)) cell->setHighlighted(false);
    if (d) d->didUnhighlightItemAtIndexPath(cv, p);
    // Only multiple selection toggles. In single selection a tap on the selected item goes on
    // below and reports didSelect again.
    if (allowsMultipleSelection_ && selected_.count(p)) {
        if (d && !d->shouldDeselectItemAtIndexPath(cv, p)) return false;
        setItemSelected(p, false);
        if (d) d->didDeselectItemAtIndexPath(cv, p);
        return true;
    }
    if (d && !d->shouldSelectItemAtIndexPath(cv, p)) return false;
    if (!allowsMultipleSelection_) {
        // The tapped item is skipped, so it gets no deselection when it was already selected.
        for (auto& s : std::vector<IndexPath>(selected_.begin(), selected_.end())) {
            if (s == p) continue;
            setItemSelected(s, false);
            if (d) d->didDeselectItemAtIndexPath(cv, s);
        }
    }
    setItemSelected(p, true);
    if (d) d->didSelectItemAtIndexPath(cv, p);
    return true;
}

std::optional<IndexPath> CollectionView::itemAt(const TouchSet& touches) {
    // Several fingers at once count as no item, so they start no tap and cannot complete one.
    if (touches.size() != 1) return std::nullopt;
    return indexPathForItemAtPoint(touches.front()->locationInView(this));
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event*) {
    // The item is remembered even when the delegate refuses the highlight;
    // userSelectItemAtIndexPath asks again when the touch ends.
    touchItem_ = itemAt(touches);
    if (!touchItem_ || !allowsSelection_) return;
    auto d = delegate();
    if (!d || d->shouldHighlightItemAtIndexPath(me(), *touchItem_))
        if (auto cell = cellForItemAtIndexPath(*touchItem_)) cell->setHighlighted(true);
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event*) {
    // Copied and cleared first, so callbacks during the selection find no touch in progress.
    auto item = touchItem_;
    touchItem_.reset();
    if (!item) return;
    if (auto cell = cellForItemAtIndexPath(*item)) cell->setHighlighted(false);
    // Counts as a tap only if the finger lifts over the item it went down on. The highlight was
    // already removed above, so sliding away just ends it.
    if (itemAt(touches) == item) userSelectItemAtIndexPath(*item);
}

void CollectionView::touchesCancelled(const TouchSet&, const Event*) {
    // Takes the highlight off and forgets the item without selecting it.
    if (touchItem_)
        if (auto cell = cellForItemAtIndexPath(*touchItem_)) cell->setHighlighted(false);
    touchItem_.reset();
}

}  // namespace pf
