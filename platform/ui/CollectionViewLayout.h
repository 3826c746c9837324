#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/IndexPath.h"
#include "platform/foundation/Object.h"
#include "platform/ui/CollectionViewLayoutAttributes.h"
#include "platform/ui/Geometry.h"

namespace pf {

class CollectionView;

/// Where a collection view's elements go. A subclass computes its
/// attributes in prepareLayout (called before the first query after an
/// invalidation) and answers the queries from them.
class CollectionViewLayout : public Object, public std::enable_shared_from_this<CollectionViewLayout> {
public:
    CollectionViewLayout();
    ~CollectionViewLayout() override;

    std::shared_ptr<CollectionView> collectionView() const { return collectionView_.lock(); }

    virtual void prepareLayout() {}
    virtual Size collectionViewContentSize() const { return {}; }
    /// The elements (cells and supplementary views) whose frames meet the rectangle.
    virtual std::vector<CollectionViewLayoutAttributesPtr> layoutAttributesForElementsInRect(const Rect& rect) const {
        (void)rect;
        return {};
    }
    virtual CollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) const {
        (void)indexPath;
        return nullptr;
    }
    virtual CollectionViewLayoutAttributesPtr layoutAttributesForSupplementaryViewOfKind(
        const std::string& kind, const IndexPath& indexPath) const {
        (void)kind;
        (void)indexPath;
        return nullptr;
    }
    /// Whether moving to these bounds makes the layout compute again.
    virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const {
        (void)newBounds;
        return false;
    }
    virtual Point targetContentOffsetForProposedContentOffset(Point proposed) const { return proposed; }
    /// The attributes are stale: prepareLayout runs again before the next query.
    virtual void invalidateLayout();

    // For the collection view (not part of the platform's interface).
    void attachToCollectionView(const std::shared_ptr<CollectionView>& collectionView);
    bool needsPrepare() const { return needsPrepare_; }
    void prepareIfNeeded();

private:
    std::weak_ptr<CollectionView> collectionView_;
    bool needsPrepare_ = true;
};

using CollectionViewLayoutPtr = std::shared_ptr<CollectionViewLayout>;

}  // namespace pf
