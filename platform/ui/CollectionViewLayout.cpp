/*
 * Tracks whether a layout's attributes are stale: invalidating or attaching raises a flag, and
 * prepareIfNeeded lowers it and runs prepareLayout.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/CollectionView.h"

namespace pf {

CollectionViewLayout::CollectionViewLayout() = default;
CollectionViewLayout::~CollectionViewLayout() = default;

void CollectionViewLayout::invalidateLayout() {
    needsPrepare_ = true;
    if (auto cv = collectionView()) cv->layoutDidInvalidate();
}

void CollectionViewLayout::attachToCollectionView(const std::shared_ptr<CollectionView>& collectionView) {
    collectionView_ = collectionView;
    needsPrepare_ = true;
}

void CollectionViewLayout::prepareIfNeeded() {
    if (!needsPrepare_) return;
    // Lowered before the call, so an invalidation made inside prepareLayout stays recorded for the
    // next query.
    needsPrepare_ = false;
    prepareLayout();
}

}  // namespace pf
