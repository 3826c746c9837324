/*
 * Creates layout attributes and edits their geometry. The frame is the single record of position
 * and size, so a new centre or size is worked back into it.
 */
#include "platform/ui/CollectionViewLayoutAttributes.h"

namespace pf {

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(
    IndexPath indexPath) {
    return std::make_shared<CollectionViewLayoutAttributes>(CollectionElementCategory::Cell, "", indexPath);
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                           IndexPath indexPath) {
    return std::make_shared<CollectionViewLayoutAttributes>(CollectionElementCategory::SupplementaryView, kind,
                                                            indexPath);
}

// Keeps the size and moves the origin: a 20 by 10 frame centred on (50, 50) starts at (40, 45).
void CollectionViewLayoutAttributes::setCenter(Point c) {
    frame_.origin = {c.x - frame_.width() / 2, c.y - frame_.height() / 2};
}

void CollectionViewLayoutAttributes::setSize(Size s) {
    // Taken before the size changes, because the centre is derived from the frame. Widening that
    // 20 by 10 frame to 40 keeps (50, 50) and moves the origin to (30, 45).
    Point c = center();
    frame_.size = s;
    setCenter(c);
}

std::string CollectionViewLayoutAttributes::description() const {
    std::string what = category_ == CollectionElementCategory::Cell ? "cell" : kind_;
    return "<LayoutAttributes " + what + " " + indexPath_.toString() + " frame " + toString(frame_) + ">";
}

bool CollectionViewLayoutAttributes::isEqual(const Object& other) const {
    // Null when the other object is of another type, which then compares unequal.
    auto* o = dynamic_cast<const CollectionViewLayoutAttributes*>(&other);
    return o && o->category_ == category_ && o->kind_ == kind_ && o->indexPath_ == indexPath_ && o->frame_ == frame_ &&
           o->transform_ == transform_ && o->alpha_ == alpha_ && o->zIndex_ == zIndex_ && o->hidden_ == hidden_;
}

}  // namespace pf
