#pragma once

#include "platform/ui/Geometry.h"

namespace pf {

/// A 2-D affine transform in the platform's row-vector form:
/// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform makeTranslation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    /// Counter-clockwise in a y-up space, clockwise on screen, as the platform's.
    static AffineTransform makeRotation(double radians);

    bool isIdentity() const { return *this == AffineTransform{}; }
    /// This transform, then `then`.
    AffineTransform concat(const AffineTransform& then) const;
    /// Scaling applied before this transform.
    AffineTransform scale(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }
    AffineTransform translate(double dx, double dy) const { return makeTranslation(dx, dy).concat(*this); }
    AffineTransform rotate(double radians) const { return makeRotation(radians).concat(*this); }
    /// The inverse, or this transform unchanged when it cannot be inverted.
    AffineTransform inverted() const;

    Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size apply(const Size& s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    /// The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;

    bool operator==(const AffineTransform&) const = default;
};

}  // namespace pf
