#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/AffineTransform.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Transform3D.h"

namespace pf {

// Contents are held, never drawn here: the image type stays out of every view.
class Image;
using ImagePtr = std::shared_ptr<Image>;

inline constexpr const char* kGravityCenter = "center";
inline constexpr const char* kGravityResize = "resize";
inline constexpr const char* kGravityResizeAspect = "resizeAspect";
inline constexpr const char* kGravityResizeAspectFill = "resizeAspectFill";

/// A layer: geometry (bounds, position, anchor point, transforms), look and
/// sublayers. Every view is backed by one, which holds the view's geometry.
/// Animations added by key run on the kit's clock (see UIRuntime) and never
/// change the layer's own values.
class Layer : public Object, public std::enable_shared_from_this<Layer> {
public:
    Layer() = default;
    ~Layer() override;
    static std::shared_ptr<Layer> layer() { return std::make_shared<Layer>(); }

    // Geometry.
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& b) { bounds_ = b; }
    Point position() const { return position_; }
    void setPosition(Point p) { position_ = p; }
    /// In unit coordinates of the bounds; (0.5, 0.5) is the centre.
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point a) { anchorPoint_ = a; }
    double zPosition() const { return zPosition_; }
    void setZPosition(double z) { zPosition_ = z; }
    const Transform3D& transform() const { return transform_; }
    void setTransform(const Transform3D& t) { transform_ = t; }
    AffineTransform affineTransform() const { return transform_.affineTransform(); }
    void setAffineTransform(const AffineTransform& t) { transform_ = Transform3D::makeAffineTransform(t); }
    /// Applied to the sublayers, about this layer's anchor point.
    const Transform3D& sublayerTransform() const { return sublayerTransform_; }
    void setSublayerTransform(const Transform3D& t) { sublayerTransform_ = t; }
    /// The bounding box of the transformed bounds in the superlayer's coordinates.
    Rect frame() const;
    /// Sets the bounds size and the position as if the transform were the identity.
    void setFrame(const Rect& frame);

    // Look.
    double opacity() const { return opacity_; }
    void setOpacity(double o) { opacity_ = o; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool h) { hidden_ = h; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m) { masksToBounds_ = m; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool o) { opaque_ = o; }
    const ColorPtr& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(ColorPtr c) { backgroundColor_ = std::move(c); }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; }
    const ColorPtr& borderColor() const { return borderColor_; }
    void setBorderColor(ColorPtr c) { borderColor_ = std::move(c); }
    const ColorPtr& shadowColor() const { return shadowColor_; }
    void setShadowColor(ColorPtr c) { shadowColor_ = std::move(c); }
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o) { shadowOpacity_ = o; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { shadowOffset_ = s; }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r) { shadowRadius_ = r; }
    /// The shape the shadow follows in place of the layer's contents: a rounded rectangle.
    struct ShadowPath {
        Rect rect;
        double cornerRadius = 0;
    };
    const std::optional<ShadowPath>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<ShadowPath> path) { shadowPath_ = std::move(path); }
    /// Drawn once into a bitmap of `rasterizationScale` pixels per point and reused.
    bool shouldRasterize() const { return shouldRasterize_; }
    void setShouldRasterize(bool r) { shouldRasterize_ = r; }
    double rasterizationScale() const { return rasterizationScale_; }
    void setRasterizationScale(double s) { rasterizationScale_ = s; }
    const ImagePtr& contents() const { return contents_; }
    void setContents(ImagePtr image) { contents_ = std::move(image); }
    const std::string& contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(std::string g) { contentsGravity_ = std::move(g); }
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double s) { contentsScale_ = s; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    bool isDoubleSided() const { return doubleSided_; }
    void setDoubleSided(bool d) { doubleSided_ = d; }

    // Tree.
    std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    void addSublayer(const std::shared_ptr<Layer>& layer);
    /// At `index` (clamped to the end).
    void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
    void insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void removeFromSuperlayer();
    bool isDescendantOf(const Layer* ancestor) const;

    // Coordinates. A null layer stands for the root of this layer's tree;
    // layers of different trees meet in screen space.
    Point convertPointToLayer(Point p, const Layer* layer) const;
    Point convertPointFromLayer(Point p, const Layer* layer) const;
    Rect convertRectToLayer(const Rect& r, const Layer* layer) const;
    Rect convertRectFromLayer(const Rect& r, const Layer* layer) const;
    /// `p` in this layer's own coordinates.
    bool containsPoint(Point p) const { return bounds_.containsPoint(p); }
    /// The deepest visible layer under `p` (in the superlayer's coordinates).
    std::shared_ptr<Layer> hitTest(Point p);

    // Animations.
    /// Adds a copy under `key`, replacing (and stopping) the one there.
    void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key);
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    /// Stops it with finished = false.
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();

    // Display and layout of standalone layers.
    void setNeedsDisplay() { needsDisplay_ = true; }
    bool needsDisplay() const { return needsDisplay_; }
    void displayIfNeeded();
    virtual void display() {}
    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSublayers() {}

    // Mapping one step up and down the tree (into the superlayer's space, or screen space for a root).
    Point toSuperlayer(Point p) const;
    Point fromSuperlayer(Point p) const;

private:
    friend class View;
    void addAnimationInGroup(const std::shared_ptr<Animation>& animation, const std::string& key,
                             const std::shared_ptr<internal::CompletionGroup>& group);
    void stopAnimation(const std::shared_ptr<Animation>& animation, bool finished, bool later);
    void animationStarted(const std::shared_ptr<Animation>& animation);
    void animationEnded(const std::shared_ptr<Animation>& animation);

    Rect bounds_;
    Point position_;
    Point anchorPoint_{0.5, 0.5};
    double zPosition_ = 0;
    Transform3D transform_;
    Transform3D sublayerTransform_;
    double opacity_ = 1;
    bool hidden_ = false;
    bool masksToBounds_ = false;
    bool opaque_ = false;
    ColorPtr backgroundColor_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    ColorPtr borderColor_;
    ColorPtr shadowColor_;
    double shadowOpacity_ = 0;
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    std::optional<ShadowPath> shadowPath_;
    bool shouldRasterize_ = false;
    double rasterizationScale_ = 1;
    ImagePtr contents_;
    std::string contentsGravity_ = kGravityResize;
    double contentsScale_ = 1;
    std::string name_;
    bool doubleSided_ = true;
    bool needsDisplay_ = false;
    bool needsLayout_ = false;

    std::weak_ptr<Layer> superlayer_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::vector<std::pair<std::string, std::shared_ptr<Animation>>> animations_;
};

using LayerPtr = std::shared_ptr<Layer>;

}  // namespace pf
