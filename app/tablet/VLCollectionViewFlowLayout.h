#pragma once

// The collection screen's flow layout: a section's header stays pinned at
// the top of the visible area while its section scrolls under it, above the
// cells, until the section's end pushes it up. Lays out again on every
// bounds change, since the pinned headers follow the content offset.

#include <memory>
#include <vector>

#include "platform/ui/CollectionViewFlowLayout.h"

class VLCollectionViewFlowLayout : public pf::CollectionViewFlowLayout {
public:
    static constexpr long kPinnedHeaderZIndex = 1024;

    static std::shared_ptr<VLCollectionViewFlowLayout> create() {
        return std::make_shared<VLCollectionViewFlowLayout>();
    }

    std::vector<pf::CollectionViewLayoutAttributesPtr> layoutAttributesForElementsInRect(
        const pf::Rect& rect) const override;
    bool shouldInvalidateLayoutForBoundsChange(const pf::Rect& newBounds) const override;
};
