/*
 * Places pinned section headers at query time, so a scroll needs no new cell geometry. On a bounds
 * change, shouldInvalidateLayoutForBoundsChange notes the new size, invalidateLayout compares it
 * with the prepared size, and prepareLayout skips the base's work when only scrolling happened.
 * The three share the size and flag fields, so they depend on being called in that order.
 */
#include "app/moments/VLMediaLibraryFlowLayout.h"

#include <algorithm>
#include <set>

#include "platform/ui/CollectionView.h"

std::vector<pf::CollectionViewLayoutAttributesPtr> VLMediaLibraryFlowLayout::layoutAttributesForElementsInRect(
    const pf::Rect& rect) const {
    auto answer = pf::CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    auto collectionView = this->collectionView();
    if (!collectionView) return answer;

    // Every section with a cell in the rect gets its header, also when the header itself is off it.
    std::set<long> missing;
    for (const auto& a : answer)
        if (a->representedElementCategory() == pf::CollectionElementCategory::Cell)
            missing.insert(a->indexPath().section);
    // Sections whose header the base already returned are struck out, so none gets a second one.
    for (const auto& a : answer)
        if (a->representedElementKind() == pf::kCollectionElementKindSectionHeader)
            missing.erase(a->indexPath().section);
    for (long section : missing) {
        if (auto header = layoutAttributesForSupplementaryViewOfKind(pf::kCollectionElementKindSectionHeader,
                                                                     pf::IndexPath::indexPathForItem(0, section)))
            answer.push_back(header);
    }

    const double offsetY = collectionView->contentOffset().y;
    const long sections = collectionView->numberOfSections();
    for (auto& a : answer) {
        if (a->representedElementKind() != pf::kCollectionElementKindSectionHeader) continue;
        const long section = a->indexPath().section;
        const long count = section < sections ? collectionView->numberOfItemsInSection(section) : 0;
        // An empty section gives 0 here, not -1, so both lookups ask for item 0; if either finds
        // nothing, the header stays unpinned.
        const long last = std::max(0L, count - 1);
        auto firstItem = layoutAttributesForItemAtIndexPath(pf::IndexPath::indexPathForItem(0, section));
        auto lastItem = layoutAttributesForItemAtIndexPath(pf::IndexPath::indexPathForItem(last, section));
        if (!firstItem || !lastItem) continue;
        // Copies: the flow layout's own attributes stay where it put them.
        auto pinned = a->copy();
        pf::Rect frame = pinned->frame();
        const double h = frame.height();
        const double top = std::max(offsetY, firstItem->frame().minY() - h);
        // With h 30, first cell top 130 and last cell bottom 500: offset 0 gives 99, offset 200
        // gives 199, and offset 490 gives 469, as the section's end pushes the header up.
        frame.origin.y = std::min(top, lastItem->frame().maxY() - h) - 1;
        pinned->setFrame(frame);
        pinned->setZIndex(kVLMediaLibraryPinnedHeaderZIndex);
        a = pinned;
    }
    return answer;
}

bool VLMediaLibraryFlowLayout::shouldInvalidateLayoutForBoundsChange(const pf::Rect& newBounds) const {
    boundsChangeSize_ = newBounds.size;
    return true;
}

void VLMediaLibraryFlowLayout::invalidateLayout() {
    const bool scroll = boundsChangeSize_ && preparedSize_ && *boundsChangeSize_ == *preparedSize_;
    // Read before the base call below, so it tells whether an earlier invalidation is still
    // waiting. A reload followed by a scroll therefore still gets a full preparation.
    const bool firstSincePrepared = !onlyScrolled_ && !needsPrepare();
    // A scroll alone keeps the geometry; anything else (or a scroll after it) makes it anew.
    onlyScrolled_ = scroll && (firstSincePrepared || onlyScrolled_);
    boundsChangeSize_.reset();
    pf::CollectionViewFlowLayout::invalidateLayout();
}

void VLMediaLibraryFlowLayout::prepareLayout() {
    // The flag is used up here, so the next invalidation is judged afresh.
    if (onlyScrolled_) {
        onlyScrolled_ = false;
        return;
    }
    pf::CollectionViewFlowLayout::prepareLayout();
    if (auto cv = collectionView()) preparedSize_ = cv->bounds().size;
}
