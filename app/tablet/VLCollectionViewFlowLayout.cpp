/*
 * Takes the flow layout's attributes for a rectangle, adds headers for sections whose cells are in
 * it but whose header is not, then moves the headers according to the content offset. The work is
 * done on copies, so the base layout's own attributes keep their natural positions for the next
 * call.
 */
#include "app/tablet/VLCollectionViewFlowLayout.h"

#include <algorithm>
#include <set>

#include "platform/ui/CollectionView.h"

std::vector<pf::CollectionViewLayoutAttributesPtr> VLCollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const pf::Rect& rect) const {
    std::vector<pf::CollectionViewLayoutAttributesPtr> answers;
    for (const auto& a : pf::CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect)) {
        answers.push_back(a->copy());
    }
    auto collectionView = this->collectionView();
    if (!collectionView) return answers;
    const double offsetY = collectionView->contentOffset().y;
    const std::string headerKind = pf::kCollectionElementKindSectionHeader;

    // A header that has scrolled out of the rectangle is not among the base answers, yet its
    // section's cells are. It has to be added here or there would be nothing to pin.
    std::set<long> missingHeaders;
    for (const auto& a : answers) {
        if (a->representedElementCategory() == pf::CollectionElementCategory::Cell)
            missingHeaders.insert(a->indexPath().section);
    }
    for (const auto& a : answers) {
        if (a->representedElementKind() == headerKind) missingHeaders.erase(a->indexPath().section);
    }
    for (long section : missingHeaders) {
        if (auto header = layoutAttributesForSupplementaryViewOfKind(headerKind, pf::IndexPath{section, 0}))
            answers.push_back(header->copy());
    }

    const long sections = collectionView->numberOfSections();
    for (auto& a : answers) {
        if (a->representedElementKind() != headerKind) continue;
        const long section = a->indexPath().section;
        const long n = section < sections ? collectionView->numberOfItemsInSection(section) : 0;
        auto first = layoutAttributesForItemAtIndexPath(pf::IndexPath{section, 0});
        // The lower bound of 0 keeps an empty section from asking for item -1. A header without
        // first or last item attributes stays where the flow layout put it.
        auto last = layoutAttributesForItemAtIndexPath(pf::IndexPath{section, std::max(n - 1, 0L)});
        if (!first || !last) continue;
        const double h = a->frame().size.height;
        // Example with h 30, first cell at 30 and last cell ending at 500: offset 100 gives y 100,
        // while offset 480 is capped at 470, so the section's end pushes the header up. The frame
        // is then set one point higher, at 99 or 469.
        double y = std::max(offsetY, first->frame().minY() - h);
        y = std::min(y, last->frame().maxY() - h);
        pf::Rect frame = a->frame();
        frame.origin.y = y - 1;
        a->setFrame(frame);
        a->setZIndex(kPinnedHeaderZIndex);
    }
    return answers;
}

bool VLCollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const pf::Rect&) const {
    return true;
}
