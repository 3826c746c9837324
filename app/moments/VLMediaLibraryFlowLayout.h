#pragma once

// The photo-library screens' flow layout: section headers stay pinned at the
// top while their section scrolls under them, and the layout is made anew on
// every bounds change so they follow the scrolling.

#include <memory>
#include <vector>

#include "platform/ui/CollectionViewFlowLayout.h"

/// The z-index that keeps a pinned header above the cells.
inline constexpr long kVLMediaLibraryPinnedHeaderZIndex = 1024;

class VLMediaLibraryFlowLayout : public pf::CollectionViewFlowLayout {
public:
    static std::shared_ptr<VLMediaLibraryFlowLayout> create() { return std::make_shared<VLMediaLibraryFlowLayout>(); }

    std::vector<pf::CollectionViewLayoutAttributesPtr> layoutAttributesForElementsInRect(
        const pf::Rect& rect) const override;
    bool shouldInvalidateLayoutForBoundsChange(const pf::Rect& newBounds) const override;
    std::string className() const override { return "VLMediaLibraryFlowLayout"; }
};
