/*
 * Sets out a scrolling view that shows sections of items with the help of three partners: a layout
 * that says where elements lie, a data source that counts them and supplies their views, and a
 * delegate that is asked about and told of events. The view owns its layout but refers to its data
 * source weakly. Factories must be registered under an identifier before the data source can
 * dequeue with it. Elements on screen are held in a map whose key order follows sections from
 * header to footer, while selection is kept by index path, apart from the cells.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/IndexPath.h"
#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/internal/UpdatePlan.h"

namespace pf {

class CollectionView;
class Nib;

// The values are single bits, so a vertical and a horizontal position can be joined in one
// argument: Top | Left is 1 | 8 = 9. The enum is unscoped and based on unsigned long, so the
// joined value passes to scrollToItemAtIndexPath without a cast.
enum CollectionViewScrollPosition : unsigned long {
    kCollectionViewScrollPositionNone = 0,
    kCollectionViewScrollPositionTop = 1 << 0,
    kCollectionViewScrollPositionCenteredVertically = 1 << 1,
    kCollectionViewScrollPositionBottom = 1 << 2,
    kCollectionViewScrollPositionLeft = 1 << 3,
    kCollectionViewScrollPositionCenteredHorizontally = 1 << 4,
    kCollectionViewScrollPositionRight = 1 << 5,
};

// An implementer must write the two pure methods, the item count and the cell. The other two have
// defaults that suit one section with no headers or footers.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual long numberOfItemsInSection(const std::shared_ptr<CollectionView>& collectionView, long section) = 0;
    /// Must give a dequeued cell.
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(
        const std::shared_ptr<CollectionView>& collectionView, const IndexPath& indexPath) = 0;
    // With the default, section 0 is the sole section, and a source with more must override this.
    virtual long numberOfSectionsInCollectionView(const std::shared_ptr<CollectionView>& collectionView) {
        (void)collectionView;
        return 1;
    }
    /// Must give a dequeued view for every supplementary element the layout places.
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(
        const std::shared_ptr<CollectionView>& collectionView, const std::string& kind, const IndexPath& indexPath) {
        (void)collectionView;
        (void)kind;
        (void)indexPath;
        // The null default fits only a layout that places no supplementary elements. A flow layout
        // places a header or footer as soon as its reference size has an extent along the
        // scrolling direction, and from then on this method has to be overridden.
        return nullptr;
    }
};

// One object serves both as scroll delegate and as collection delegate, which is why this derives
// from ScrollViewDelegate. The hooks added here have default bodies: the should-questions answer
// true and the notices do nothing. Mark an implementation with override, since a slightly
// different signature would compile as a new method and leave the default in force.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool shouldHighlightItemAtIndexPath(const std::shared_ptr<CollectionView>& collectionView,
                                                const IndexPath& indexPath) {
        (void)collectionView;
        (void)indexPath;
        return true;
    }
    virtual void didHighlightItemAtIndexPath(const std::shared_ptr<CollectionView>& collectionView,
                                             const IndexPath& indexPath) {
        (void)collectionView;
        (void)indexPath;
    }
    virtual void didUnhighlightItemAtIndexPath(const std::shared_ptr<CollectionView>& collectionView,
                                               const IndexPath& indexPath) {
        (void)collectionView;
        (void)indexPath;
    }
    virtual bool shouldSelectItemAtIndexPath(const std::shared_ptr<CollectionView>& collectionView,
                                             const IndexPath& indexPath) {
        (void)collectionView;
        (void)indexPath;
        return true;
    }
    // Asked when the user taps an item that is already selected while multiple selection is on.
    // Answering false keeps it selected.
    virtual bool shouldDeselectItemAtIndexPath(const std::shared_ptr<CollectionView>& collectionView,
                                               const IndexPath& indexPath) {
        (void)collectionView;
        (void)indexPath;
        return true;
    }
    virtual void didSelectItemAtIndexPath(const std::shared_ptr<CollectionView>& collectionView,
                                          const IndexPath& indexPath) {
        (void)collectionView;
        (void)indexPath;
    }
    virtual void didDeselectItemAtIndexPath(const std::shared_ptr<CollectionView>& collectionView,
                                            const IndexPath& indexPath) {
        (void)collectionView;
        (void)indexPath;
    }
    virtual void willDisplayCell(const std::shared_ptr<CollectionView>& collectionView,
                                 const std::shared_ptr<CollectionViewCell>& cell, const IndexPath& indexPath) {
        (void)collectionView;
        (void)cell;
        (void)indexPath;
    }
    virtual void didEndDisplayingCell(const std::shared_ptr<CollectionView>& collectionView,
                                      const std::shared_ptr<CollectionViewCell>& cell, const IndexPath& indexPath) {
        (void)collectionView;
        (void)cell;
        (void)indexPath;
    }
    virtual void willDisplaySupplementaryView(const std::shared_ptr<CollectionView>& collectionView,
                                              const std::shared_ptr<CollectionReusableView>& view,
                                              const std::string& kind, const IndexPath& indexPath) {
        (void)collectionView;
        (void)view;
        (void)kind;
        (void)indexPath;
    }
    virtual void didEndDisplayingSupplementaryView(const std::shared_ptr<CollectionView>& collectionView,
                                                   const std::shared_ptr<CollectionReusableView>& view,
                                                   const std::string& kind, const IndexPath& indexPath) {
        (void)collectionView;
        (void)view;
        (void)kind;
        (void)indexPath;
    }
};

/// A grid (or any arrangement its layout gives) of sections of items over a
/// scroll view. The layout's attributes for the visible rectangle decide
/// which items have cells; cells and supplementary views come from reuse
/// pools through the data source, which must dequeue them by a registered
/// identifier.
///
/// Batch updates are checked against the data source's counts as the
/// platform checks them: a mismatch raises InternalInconsistencyException
/// and changes nothing. Decoration views are not drawn.
class CollectionView : public ScrollView {
public:
    static constexpr double kUpdateAnimationDuration = 0.3;

    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>()>;

    // Views should be made through create(), because the data source and delegate calls take the
    // collection view as a shared pointer, which an object on the stack cannot give. The
    // constructor is public because make_shared has to reach it.
    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;
    static std::shared_ptr<CollectionView> create(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout) {
        return std::make_shared<CollectionView>(frame, std::move(layout));
    }

    // The reference is to the member itself, so it shows the new layout after a change and dies
    // with the view. Copy the pointer to keep a particular layout.
    const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool animated = false);
    // Null when no data source was set or when the last owner has let it go. Hold the returned
    // pointer for as long as the source is used, since it is what keeps the object alive
    // meanwhile.
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    // The caller must keep its own strong pointer: the field behind this is weak, so a source made
    // just for this call would be gone soon after it.
    void setDataSource(const std::shared_ptr<CollectionViewDataSource>& dataSource);
    /// The scroll view's delegate, when it is a collection delegate.
    std::shared_ptr<CollectionViewDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<CollectionViewDelegate>& delegate);
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // Reuse.
    template <class Cell>
    void registerClassForCellWithReuseIdentifier(const std::string& identifier) {
        // The factory uses Cell's default constructor, and its result must convert to a
        // CollectionViewCell pointer, so an unfit type fails to compile. A cell made this way gets
        // its real frame later, from the layout's attributes.
        registerCellFactory([] { return std::make_shared<Cell>(); }, identifier);
    }
    void registerCellFactory(CellFactory factory, const std::string& identifier);
    /// The first top-level object of the layout resource that is a cell.
    void registerNibForCellWithReuseIdentifier(const std::shared_ptr<Nib>& nib, const std::string& identifier);
    template <class Supplementary>
    void registerClassForSupplementaryViewOfKind(const std::string& kind, const std::string& identifier) {
        // The kind is part of the registration, so one identifier can stand for different classes
        // under two kinds, such as a header and a footer.
        registerSupplementaryFactory([] { return std::make_shared<Supplementary>(); }, kind, identifier);
    }
    void registerSupplementaryFactory(SupplementaryFactory factory, const std::string& kind,
                                      const std::string& identifier);
    void registerNibForSupplementaryViewOfKind(const std::shared_ptr<Nib>& nib, const std::string& kind,
                                               const std::string& identifier);
    /// A pooled cell (prepared for reuse) or a new one; raises for an identifier not registered.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                               const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                   const std::string& identifier,
                                                                                   const IndexPath& indexPath);

    // Data.
    void reloadData();
    // The flow layout sizes its section table from this answer and then asks
    // numberOfItemsInSection for each index below it, so the two must agree throughout one
    // prepareLayout.
    long numberOfSections();
    long numberOfItemsInSection(long section);

    // Updates.
    /// The updates the block asks are one batch; the completion follows on
    /// the run loop (false when the batch was refused).
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    void insertSections(const std::vector<long>& sections);
    void deleteSections(const std::vector<long>& sections);
    void reloadSections(const std::vector<long>& sections);
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    void moveItemAtIndexPath(const IndexPath& from, const IndexPath& to);

    // What is on screen.
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    /// In index-path order.
    std::vector<IndexPath> indexPathsForVisibleItems();
    /// Null off screen.
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
    // Empty when there is no path to give, so test the result before dereferencing it.
    std::optional<IndexPath> indexPathForCell(const std::shared_ptr<CollectionViewCell>& cell);
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    CollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const IndexPath& indexPath);
    CollectionViewLayoutAttributesPtr layoutAttributesForSupplementaryElementOfKind(const std::string& kind,
                                                                                    const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(const std::string& kind,
                                                                            const IndexPath& indexPath);
    std::vector<std::shared_ptr<CollectionReusableView>> visibleSupplementaryViewsOfKind(const std::string& kind);
    std::vector<IndexPath> indexPathsForVisibleSupplementaryElementsOfKind(const std::string& kind);
    /// Scrolls so that the item sits where the position says (within the content); raises for an item that does not
    /// exist.
    void scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned long scrollPosition, bool animated);

    // Selection.
    bool allowsSelection() const { return allowsSelection_; }
    // Only the flag changes. Items already in selected_ stay there, and the delegate hears
    // nothing.
    void setAllowsSelection(bool a) { allowsSelection_ = a; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool a);
    std::vector<IndexPath> indexPathsForSelectedItems();
    /// From code: tells the delegate nothing. Null deselects every item.
    void selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, unsigned long scrollPosition);
    void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);

    // The user's part, for the test driver.
    /// A tap on the item: highlight, should-select (or should-deselect for a
    /// selected item under multiple selection), the change, did-select.
    bool userSelectItemAtIndexPath(const IndexPath& indexPath);

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

    // For the layout (not part of the platform's interface).
    void layoutDidInvalidate();

protected:
    void visibleBoundsDidChange(const Rect& oldBounds) override;

private:
    // Names an element by value instead of by pointer, because a flow layout builds new attribute
    // objects on every prepareLayout and pointers would not match from one pass to the next. The
    // defaulted comparison goes through the members in the order they are declared, so moving a
    // member changes the order of shown_. For example, item 9 of section 0 (part 1) sorts before
    // that section's footer (part 2), which sorts before the header of section 1 (part 0).
    struct Key {
        long section;
        // The numbers are chosen for their order: a walk over the keys of a section meets the
        // header, then the items, then the footer, then the rest.
        int part;  // 0 header, 1 item, 2 footer, 3 other supplementary kinds
        // Tells apart the kinds that share part 3. Since it is compared before the item, elements
        // of one kind lie next to each other.
        std::string kind;
        long item;
        auto operator<=>(const Key&) const = default;
    };
    // The view pointer can hold either sort of element, as a cell is itself a reusable view. The
    // cell pointer gives an item's view with its own type, so cell methods can be called without a
    // cast.
    struct Shown {
        std::shared_ptr<CollectionReusableView> view;
        std::shared_ptr<CollectionViewCell> cell;  // items only
        CollectionViewLayoutAttributesPtr attributes;
    };
    // Static because the attributes carry all that the key needs. Equal keys from two layout
    // passes mean the same element, whose view can then be kept.
    static Key keyFor(const CollectionViewLayoutAttributes& a);

    // The owning pointer that data source and delegate calls take as their first argument.
    std::shared_ptr<CollectionView> me();
    void ensureLoaded();
    void ensureLayout();
    std::vector<long> askCounts();
    // Being const, this cannot call numberOfSections or numberOfItemsInSection, which are not.
    bool validIndexPath(const IndexPath& p) const;
    void layoutContent();
    void show(const Key& key, const CollectionViewLayoutAttributesPtr& attributes);
    // Both arguments are references. When they come from an entry of shown_, erase that entry only
    // after the call, because erasing it destroys the key and the pointers they refer to.
    void discard(const Key& key, const Shown& shown);
    // Takes the entry by a mutable reference, so the attributes recorded in it can be replaced
    // together with the view's placement.
    void apply(Shown& shown, const CollectionViewLayoutAttributesPtr& attributes);
    void placeInOrder(const Key& key, const std::shared_ptr<View>& view);
    // The supplementary pool is keyed by kind and identifier, but only the kind is passed, so the
    // identifier has to come from the view itself.
    void recycle(const std::shared_ptr<CollectionReusableView>& view, const std::string& kind);
    void addToBatch(const std::function<void(internal::UpdateBatch&)>& add);
    void commitBatch();
    void applyPlan(const internal::UpdatePlan& plan, const std::vector<long>& counts);
    void setItemSelected(const IndexPath& p, bool selected);
    std::optional<IndexPath> itemAt(const TouchSet& touches);

    // Owned here. The way back from the layout can be null, and the flow layout's prepareLayout
    // checks for that.
    std::shared_ptr<CollectionViewLayout> layout_;
    // Weak so that a data source which owns the view, as a screen's controller often does, forms
    // no ownership cycle with it.
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::shared_ptr<View> backgroundView_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;

    bool loaded_ = false;
    bool layingOut_ = false;
    std::vector<long> counts_;
    // Ordered by Key, so iteration gives sections in ascending order and items in ascending order
    // within each, with no sorting needed.
    std::map<Key, Shown> shown_;
    // Kept as paths because a selected item may be scrolled out of view and then has no cell to
    // remember its state. A reused cell must be given the state of its new item, not keep that of
    // its old one. Being a set, it holds no duplicates and stays in path order.
    std::set<IndexPath> selected_;
    // Keyed by reuse identifier. Cells under one identifier are interchangeable, so they must come
    // from the same factory.
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> cellPool_;
    // Keyed by kind and identifier.
    std::map<std::pair<std::string, std::string>, std::vector<std::shared_ptr<CollectionReusableView>>>
        supplementaryPool_;
    // Separate from the pool, since an identifier can be registered while no cell of it is waiting
    // for reuse.
    std::map<std::string, CellFactory> cellFactories_;
    std::map<std::pair<std::string, std::string>, SupplementaryFactory> supplementaryFactories_;

    // A count can tell a nested batch from the outermost one, which a plain flag could not.
    int updateDepth_ = 0;
    internal::UpdateBatch batch_;
    // The check of a batch needs the old counts as well as the new ones. If a section had 5 items
    // and the batch deletes 2 and inserts 1, the data source must now answer 4, and any other
    // number is a mismatch.
    std::vector<long> countsBeforeBatch_;
    // The start and the end of a touch arrive in separate calls, so the item has to be remembered
    // between them. Empty means no item.
    std::optional<IndexPath> touchItem_;
};

using CollectionViewPtr = std::shared_ptr<CollectionView>;

}  // namespace pf
