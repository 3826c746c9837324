/*
 * Describes one element of a collection view as a plain value: what it is (category, kind, index
 * path) and how it is shown (frame, transform, alpha, z-index, hidden). Layouts create instances
 * through the static factories or the constructor and then fill in the look with setters.
 * Instances are shared by pointer, so a change is seen by every holder unless copy is used first.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/IndexPath.h"
#include "platform/foundation/Object.h"
#include "platform/ui/AffineTransform.h"
#include "platform/ui/Geometry.h"

namespace pf {

// The class has factories for the first two categories; a decoration view's attributes need the
// constructor.
enum class CollectionElementCategory : unsigned long { Cell = 0, SupplementaryView = 1, DecorationView = 2 };

inline constexpr const char* kCollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline constexpr const char* kCollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

/// Where a layout puts one element (a cell or a supplementary view) and how it looks there.
class CollectionViewLayoutAttributes : public Object {
public:
    // The look starts from the field defaults: untransformed, opaque, at z-index 0 and visible.
    CollectionViewLayoutAttributes(CollectionElementCategory category, std::string kind, IndexPath indexPath)
        : category_(category), kind_(std::move(kind)), indexPath_(indexPath) {}
    static std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForCellWithIndexPath(IndexPath indexPath);
    static std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
        const std::string& kind, IndexPath indexPath);

    Rect frame() const { return frame_; }
    void setFrame(const Rect& frame) { frame_ = frame; }
    // Derived from the frame on each call, so it follows setFrame and setSize.
    Point center() const { return frame_.center(); }
    void setCenter(Point c);
    Size size() const { return frame_.size; }
    void setSize(Size s);
    const AffineTransform& transform() const { return transform_; }
    // Stored beside the frame and not applied to it: frame, centre and size stay as they were.
    void setTransform(const AffineTransform& t) { transform_ = t; }
    double alpha() const { return alpha_; }
    void setAlpha(double a) { alpha_ = a; }
    long zIndex() const { return zIndex_; }
    void setZIndex(long z) { zIndex_ = z; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool h) { hidden_ = h; }
    IndexPath indexPath() const { return indexPath_; }
    // The index path can be replaced afterwards, while category and kind have no setter.
    void setIndexPath(IndexPath p) { indexPath_ = p; }
    CollectionElementCategory representedElementCategory() const { return category_; }
    /// Empty for cells.
    const std::string& representedElementKind() const { return kind_; }

    /// A copy a layout may change without touching its own.
    virtual std::shared_ptr<CollectionViewLayoutAttributes> copy() const {
        // Builds this exact class, so a subclass with fields of its own must override copy or they
        // are lost.
        return std::make_shared<CollectionViewLayoutAttributes>(*this);
    }

    std::string description() const override;
    bool isEqual(const Object& other) const override;

private:
    CollectionElementCategory category_;
    std::string kind_;
    IndexPath indexPath_;
    Rect frame_;
    AffineTransform transform_ = AffineTransform::identity();
    double alpha_ = 1;
    long zIndex_ = 0;
    bool hidden_ = false;
};

using CollectionViewLayoutAttributesPtr = std::shared_ptr<CollectionViewLayoutAttributes>;

}  // namespace pf
