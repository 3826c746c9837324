/*
 * Draws a layer tree as it looks at one media time by walking from the root down, building a 3D
 * matrix to root space per layer and reducing it to affine maps the context can draw with.
 * Geometry, opacity and transforms are read through the presentation functions, which prefer a
 * running or held animation to the layer's stored value and change nothing in the layer. The walk
 * hands down three things: the matrix to the root, the product of opacities, and the affine map
 * already in the context. That last one must match the context's real state, since each new map is
 * applied relative to it. projectedFaceTransform builds the same matrix product from the bottom up
 * for a single layer.
 */
#include "platform/ui/LayerRendering.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/TransformLayer.h"

namespace pf {

namespace {

/// The animated number for `keyPath` held by one animation (or a member of a group).
std::optional<double> layerRenderAnimatedNumber(const Animation& animation, const std::string& keyPath,
                                                double elapsed) {
    // Groups recurse, so nested groups work, with each level cutting the time to its own duration.
    if (const auto* group = dynamic_cast<const AnimationGroup*>(&animation)) {
        // Members run on the group's time, cut to its duration.
        const double inGroup = std::min(elapsed, group->effectiveDuration());
        std::optional<double> found;
        // There is no early exit: when two members animate the same path, the later one wins.
        for (const auto& member : group->animations())
            if (member)
                if (auto v = layerRenderAnimatedNumber(*member, keyPath, inGroup)) found = v;
        return found;
    }
    const auto* basic = dynamic_cast<const BasicAnimation*>(&animation);
    if (!basic || basic->keyPath() != keyPath) return std::nullopt;
    const AnimatedValue value = basic->valueAt(elapsed);
    // A value that is not a plain number counts as not animated here.
    if (const double* d = std::get_if<double>(&value)) return *d;
    return std::nullopt;
}

// Goes through the animations in the order of animationKeys(), and the last one with a number for
// the path wins. Empty means the caller must fall back on the layer's stored value.
std::optional<double> layerRenderAnimated(const Layer& layer, const std::string& keyPath, double mediaTime) {
    std::optional<double> found;
    for (const auto& key : layer.animationKeys()) {
        auto animation = layer.animationForKey(key);
        if (!animation || !animation->hasStarted()) continue;
        const double elapsed = mediaTime - animation->startTime();
        // Before its start time an animation has no effect, whatever its fill mode.
        if (elapsed < 0) continue;
        // Over and not held: the layer's own value shows again.
        if (elapsed >= animation->activeDuration() && animation->fillMode() != kFillModeForwards &&
            animation->fillMode() != kFillModeBoth)
            continue;
        if (auto v = layerRenderAnimatedNumber(*animation, keyPath, elapsed)) found = v;
    }
    return found;
}

// A projected point before the division by w. Callers check that w is positive first, since zero
// or negative w has no place on screen.
struct LayerRenderPoint {
    double x, y, z, w;
};

// Multiplies the row vector (x, y, 0, 1) by the matrix, so in a.concat(b) the map a acts first.
// All the products below rely on that order.
LayerRenderPoint layerRenderMap(const Transform3D& m, double x, double y) {
    return {x * m.m11 + y * m.m21 + m.m41, x * m.m12 + y * m.m22 + m.m42, x * m.m13 + y * m.m23 + m.m43,
            x * m.m14 + y * m.m24 + m.m44};
}

// The cap on strips in one direction; a face that changes depth both ways can take up to 24 by 24
// tiles.
constexpr int kLayerRenderTiles = 24;
/// Strips of a face whose depth doubles across it.
constexpr double kLayerRenderStripsPerDepth = 48;
/// Points by which the fourth corner may miss before a face goes in tiles.
constexpr double kLayerRenderFlatTolerance = 0.25;

/// A map within rounding of a whole-pixel move is that move, so that it draws as a plain copy.
AffineTransform layerRenderSnapped(AffineTransform t) {
    // Snaps only within the tolerance: a tx of 12.0000004 becomes 12, while 12.4 stays as it is.
    auto near = [](double& v, double to, double within) {
        if (std::fabs(v - to) < within) v = to;
    };
    near(t.a, 1, 1e-9);
    near(t.d, 1, 1e-9);
    near(t.b, 0, 1e-9);
    near(t.c, 0, 1e-9);
    near(t.tx, std::round(t.tx), 1e-6);
    near(t.ty, std::round(t.ty), 1e-6);
    return t;
}

/// The affine map of a rectangle of a layer's face (in the face's own space)
/// through three of its projected corners; none when it is seen edge-on.
std::optional<AffineTransform> layerRenderAffine(const Transform3D& local, double x, double y, double w, double h) {
    // Three corners fix an affine map completely; the fourth is left for the caller to check.
    // Divides by w and h, so layerRenderTree calls it only for faces of positive size.
    const LayerRenderPoint p0 = layerRenderMap(local, x, y), p1 = layerRenderMap(local, x + w, y),
                           p2 = layerRenderMap(local, x, y + h);
    // Written as a negated test so that a NaN is turned away too.
    if (!(p0.w > 1e-9 && p1.w > 1e-9 && p2.w > 1e-9)) return std::nullopt;
    const Point a{p0.x / p0.w, p0.y / p0.w}, b{p1.x / p1.w, p1.y / p1.w}, c{p2.x / p2.w, p2.y / p2.w};
    // Face space to screen: (x, y) maps to a + (u - x) * ab / w + (v - y) * ac / h.
    const AffineTransform unit{(b.x - a.x) / w, (b.y - a.y) / w, (c.x - a.x) / h, (c.y - a.y) / h, a.x, a.y};
    // The determinant is the area scale. Near zero the face has collapsed to a line, and the map
    // could not be inverted when the next one is applied relative to it.
    if (std::fabs(unit.a * unit.d - unit.b * unit.c) < 1e-6) return std::nullopt;
    return layerRenderSnapped(AffineTransform::makeTranslation(-x, -y).concat(unit));
}

// toRoot takes this layer's bounds space to the root's, opacity is the product of those above, and
// current is the map the context holds on entry. The context is handed back in the state it came
// in.
void layerRenderTree(const Layer& layer, const Transform3D& toRoot, double opacity, GraphicsContext& context,
                     const AffineTransform& current, double mediaTime) {
    if (layer.isHidden()) return;
    const double alpha = opacity * presentationNumber(layer, "opacity", mediaTime);
    // Ends the whole branch, since sublayers can only multiply this alpha further. The negated
    // test also stops on NaN.
    if (!(alpha > 0.001)) return;
    const Rect bounds = layer.bounds();
    const double width = presentationNumber(layer, "bounds.size.width", mediaTime);
    const double height = presentationNumber(layer, "bounds.size.height", mediaTime);
    // Bounds space with its origin moved to (0, 0): what the corners are taken in.
    const Transform3D local = Transform3D::makeTranslation(bounds.origin.x, bounds.origin.y, 0).concat(toRoot);
    const LayerRenderPoint p0 = layerRenderMap(local, 0, 0), p1 = layerRenderMap(local, width, 0),
                           p2 = layerRenderMap(local, 0, height), p3 = layerRenderMap(local, width, height);
    // All four corners must lie in front of the eye; one behind it is enough to leave out the
    // layer's own face.
    const bool visible = p0.w > 1e-9 && p1.w > 1e-9 && p2.w > 1e-9 && p3.w > 1e-9 && width > 0 && height > 0;
    std::optional<AffineTransform> placedFace;
    if (visible) placedFace = layerRenderAffine(local, 0, 0, width, height);
    // One draw when the affine map of three corners puts the fourth where it projects.
    bool flat = false;
    if (placedFace) {
        // An affine map turns a rectangle into a parallelogram, so under perspective the fourth
        // corner misses its true place. The size of the miss tells whether one draw will do.
        const Point predicted = placedFace->apply(Point{width, height});
        flat = std::hypot(predicted.x - p3.x / p3.w, predicted.y - p3.y / p3.w) < kLayerRenderFlatTolerance;
    }
    // A TransformLayer draws no face and never clips; it only passes its space on to its
    // sublayers.
    const bool hinge = dynamic_cast<const TransformLayer*>(&layer) != nullptr;
    context.saveGState();
    const std::optional<AffineTransform> placed = placedFace;
    if (placed && !hinge) {
        const Rect face{0, 0, width, height};
        // Under perspective the face goes in strips across the way its depth changes, each through
        // the affine map of its own corners; more of them the more the depth changes.
        auto strips = [&](double wStart, double wEnd) {
            // The depth change relative to the nearer edge. With w going from 1 to 1.25 the range
            // is 0.25 and 0.25 * 48 gives 12 strips; from 1 to 2 it would be 48, cut to 24.
            const double range = std::fabs(wEnd - wStart) / std::min(wStart, wEnd);
            if (flat || range < 1e-9) return 1;
            return std::clamp(static_cast<int>(std::ceil(range * kLayerRenderStripsPerDepth)), 1, kLayerRenderTiles);
        };
        // Columns follow the depth change along the top edge, rows the one along the left edge.
        const int columns = strips(p0.w, p1.w), rows = strips(p0.w, p2.w);
        for (int ty = 0; ty < rows; ++ty)
            for (int tx = 0; tx < columns; ++tx) {
                const Rect tile{width * tx / columns, height * ty / rows, width / columns, height / rows};
                auto map = layerRenderAffine(local, tile.origin.x, tile.origin.y, tile.size.width, tile.size.height);
                if (!map) continue;
                context.saveGState();
                // The inverse cancels the map already in the context, so that map alone remains
                // instead of piling up on the superlayer's.
                context.concatCTM(map->concat(current.inverted()));
                context.setAlpha(alpha);
                // A hair over the tile, so that no seam shows between neighbours.
                context.clipToRect(
                    {tile.origin.x - 0.5, tile.origin.y - 0.5, tile.size.width + 1, tile.size.height + 1});
                if (const auto& background = layer.backgroundColor()) {
                    context.setFillColor(*background);
                    // Fills the whole face and lets the clip cut it to the tile, so the half-point
                    // margin never spills past the face's outer edge.
                    context.fillRect(face);
                }
                if (const auto& contents = layer.contents()) {
                    if (columns * rows == 1) {
                        context.drawImage(*contents, face);
                    } else {
                        // Only the strip's own pixels (with a pixel to spare), not the whole picture each time.
                        const double sx = contents->size().width * contents->scale() / width;
                        // Pixels of the image per point of the face, which turns tile coordinates
                        // into crop coordinates.
                        const double sy = contents->size().height * contents->scale() / height;
                        const Rect wanted{(tile.origin.x - 1) * sx, (tile.origin.y - 1) * sy,
                                          (tile.size.width + 2) * sx, (tile.size.height + 2) * sy};
                        if (auto part = contents->imageByCroppingToRect(wanted)) {
                            // The crop begins at a whole pixel inside the image, and the piece
                            // must be drawn from that same pixel. For the first strip the wanted
                            // origin is negative, so it starts at 0.
                            const double px = std::max(0.0, std::floor(wanted.origin.x));
                            const double py = std::max(0.0, std::floor(wanted.origin.y));
                            const Size got = part->size();
                            context.drawImage(*part, {px / sx, py / sy, got.width / sx, got.height / sy});
                        }
                    }
                }
                context.restoreGState();
            }
    }
    // Sublayers must be told the map the context really holds: the superlayer's if this face could
    // not be placed, otherwise this layer's own.
    AffineTransform here = current;
    if (placed) {
        context.concatCTM(placed->concat(current.inverted()));
        here = *placed;
        // Has to come after the concat, because the rectangle is in face coordinates.
        if (layer.masksToBounds() && !hinge) context.clipToRect({0, 0, width, height});
    }
    // A face that could not be placed does not hide its sublayers, which may be turned towards the
    // eye themselves. If it masks, there is no area to clip them to, so they are left out.
    if (placed || hinge || !layer.masksToBounds()) {
        const Transform3D sub = presentationTransform(layer, true, mediaTime);
        const Point anchor{bounds.origin.x + layer.anchorPoint().x * width,
                           bounds.origin.y + layer.anchorPoint().y * height};
        const Transform3D about = Transform3D::makeTranslation(-anchor.x, -anchor.y, 0)
                                      .concat(sub)
                                      .concat(Transform3D::makeTranslation(anchor.x, anchor.y, 0));
        // Takes a point in this layer's bounds space through the sublayer transform about the
        // anchor, then on to the root.
        const Transform3D childBase = about.concat(toRoot);
        // Farther faces first, as the depth buffer would have it.
        struct Placed {
            const Layer* layer;
            Transform3D toRoot;
            double depth;
        };
        std::vector<Placed> children;
        for (const auto& child : layer.sublayers()) {
            if (!child) continue;
            const Transform3D m = presentationPlacement(*child, mediaTime).concat(childBase);
            const Rect b = child->bounds();
            // The centre of the child's face stands for its depth. Only siblings are compared, so
            // a child's whole branch is drawn before the next sibling starts.
            const LayerRenderPoint centre =
                layerRenderMap(Transform3D::makeTranslation(b.origin.x, b.origin.y, 0).concat(m),
                               presentationNumber(*child, "bounds.size.width", mediaTime) / 2,
                               presentationNumber(*child, "bounds.size.height", mediaTime) / 2);
            children.push_back({child.get(), m, centre.z});
        }
        // Smaller z is farther and goes first. The sort is stable, so equal depths keep tree
        // order: depths 5, 0, 0 draw the two zeros as listed, then the 5.
        std::stable_sort(children.begin(), children.end(),
                         [](const Placed& a, const Placed& b) { return a.depth < b.depth - 1e-9; });
        // alpha is already the full product, so each layer fades on its own and not as part of a
        // flattened group.
        for (const auto& child : children) layerRenderTree(*child.layer, child.toRoot, alpha, context, here, mediaTime);
    }
    context.restoreGState();
}

}  // namespace

double presentationNumber(const Layer& layer, const std::string& keyPath, double mediaTime) {
    if (auto v = layerRenderAnimated(layer, keyPath, mediaTime)) return *v;
    if (keyPath == "opacity") return layer.opacity();
    if (keyPath == "position.x") return layer.position().x;
    if (keyPath == "position.y") return layer.position().y;
    if (keyPath == "bounds.size.width") return layer.bounds().size.width;
    if (keyPath == "bounds.size.height") return layer.bounds().size.height;
    // Transform parts end here when not animated, so 0 means no animated offset, not that the
    // layer's own matrix has none.
    return 0;
}

Transform3D presentationTransform(const Layer& layer, bool sublayer, double mediaTime) {
    const std::string prefix = sublayer ? "sublayerTransform." : "transform.";
    const Transform3D& own = sublayer ? layer.sublayerTransform() : layer.transform();
    auto part = [&](const char* name) { return layerRenderAnimated(layer, prefix + name, mediaTime); };
    const auto rx = part("rotation.x"), ry = part("rotation.y"), rz = part("rotation.z");
    const auto tx = part("translation.x"), ty = part("translation.y"), tz = part("translation.z");
    // With nothing animated the stored matrix is returned untouched, free of rounding from extra
    // products.
    if (!rx && !ry && !rz && !tx && !ty && !tz) return own;
    // Animated parts are added in front of the stored matrix and do not replace it: translation.x
    // at 10 over a stored move of 5 shows 15. Parts without an animation count as 0.
    return Transform3D::makeRotation(rx.value_or(0), 1, 0, 0)
        .concat(Transform3D::makeRotation(ry.value_or(0), 0, 1, 0))
        .concat(Transform3D::makeRotation(rz.value_or(0), 0, 0, 1))
        .concat(Transform3D::makeTranslation(tx.value_or(0), ty.value_or(0), tz.value_or(0)))
        .concat(own);
}

Transform3D presentationPlacement(const Layer& layer, double mediaTime) {
    const Rect bounds = layer.bounds();
    const double width = presentationNumber(layer, "bounds.size.width", mediaTime);
    const double height = presentationNumber(layer, "bounds.size.height", mediaTime);
    const Point anchor{bounds.origin.x + layer.anchorPoint().x * width,
                       bounds.origin.y + layer.anchorPoint().y * height};
    // Moves the anchor to the origin, transforms, then moves it to the position. A 100 by 50 layer
    // with a centred anchor at position (200, 100) and no transform has its top left corner at
    // (150, 75). The anchor uses the animated size, so a growing layer grows about it.
    return Transform3D::makeTranslation(-anchor.x, -anchor.y, 0)
        .concat(presentationTransform(layer, false, mediaTime))
        .concat(Transform3D::makeTranslation(presentationNumber(layer, "position.x", mediaTime),
                                             presentationNumber(layer, "position.y", mediaTime), layer.zPosition()));
}

std::optional<AffineTransform> projectedFaceTransform(const Layer& layer, const Layer& root, double mediaTime) {
    // Up the tree to the root: each step the layer's placement, then its parent's sublayer transform.
    Transform3D toRoot = Transform3D::identity();
    const Layer* at = &layer;
    while (at != &root) {
        auto parent = at->superlayer();
        // The top of the tree came before root was met, so the layer is not under it.
        if (!parent) return std::nullopt;
        const Rect pb = parent->bounds();
        const Point anchor{
            pb.origin.x + parent->anchorPoint().x * presentationNumber(*parent, "bounds.size.width", mediaTime),
            pb.origin.y + parent->anchorPoint().y * presentationNumber(*parent, "bounds.size.height", mediaTime)};
        const Transform3D about = Transform3D::makeTranslation(-anchor.x, -anchor.y, 0)
                                      .concat(presentationTransform(*parent, true, mediaTime))
                                      .concat(Transform3D::makeTranslation(anchor.x, anchor.y, 0));
        // Steps nearer the layer act first, so each further superlayer is appended at the end.
        // This must keep the same order as layerRenderTree, or the two would disagree on where a
        // face lies.
        toRoot = toRoot.concat(presentationPlacement(*at, mediaTime)).concat(about);
        at = parent.get();
    }
    const Rect rb = root.bounds();
    toRoot = toRoot.concat(Transform3D::makeTranslation(-rb.origin.x, -rb.origin.y, 0));
    const Rect b = layer.bounds();
    const Transform3D local = Transform3D::makeTranslation(b.origin.x, b.origin.y, 0).concat(toRoot);
    return layerRenderAffine(local, 0, 0, presentationNumber(layer, "bounds.size.width", mediaTime),
                             presentationNumber(layer, "bounds.size.height", mediaTime));
}

void renderLayerInContext(const Layer& root, GraphicsContext& context, double mediaTime) {
    // The root stands at the context's origin in its own bounds space.
    const Rect bounds = root.bounds();
    const Transform3D toRoot = Transform3D::makeTranslation(-bounds.origin.x, -bounds.origin.y, 0);
    // Starting from the identity makes every map relative to whatever transform the caller has set
    // on the context.
    layerRenderTree(root, toRoot, 1, context, AffineTransform::identity(), mediaTime);
}

void renderLayerInContext(const Layer& root, GraphicsContext& context) {
    // The clock is read once, so the whole tree is drawn at the same moment.
    renderLayerInContext(root, context, currentMediaTime());
}

}  // namespace pf
