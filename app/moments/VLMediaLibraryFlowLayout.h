#pragma once

// The photo-library screens' flow layout: section headers stay pinned at the
// top while their section scrolls under them. The layout is invalidated on
// every bounds change so they follow the scrolling; a scroll (the size kept)
// keeps the cells' geometry, since the headers are placed when asked for.

#include <memory>
#include <optional>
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
    void invalidateLayout() override;
    void prepareLayout() override;
    std::string className() const override { return "VLMediaLibraryFlowLayout"; }

private:
    /// The size the geometry was made for; none before the first preparation.
    std::optional<pf::Size> preparedSize_;
    /// The next invalidation is a bounds change's, of this size.
    mutable std::optional<pf::Size> boundsChangeSize_;
    /// Every invalidation since the last preparation was a scroll.
    bool onlyScrolled_ = false;
};
