#pragma once

#include <optional>

#include "platform/ui/AffineTransform.h"
#include "platform/ui/Geometry.h"

namespace pf {

/// A 4×4 layer transform in the platform's row-vector form: a point is the row
/// (x, y, z, 1) times the matrix, so m41..m43 translate and m34 gives perspective.
struct Transform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    static Transform3D identity() { return {}; }
    static Transform3D makeTranslation(double tx, double ty, double tz);
    static Transform3D makeScale(double sx, double sy, double sz);
    /// Rotation by `radians` about the axis (x, y, z); a zero axis gives the identity.
    static Transform3D makeRotation(double radians, double x, double y, double z);
    static Transform3D makeAffineTransform(const AffineTransform& t);

    bool isIdentity() const { return *this == Transform3D{}; }
    /// Whether it maps the plane z = 0 like a 2-D affine transform.
    bool isAffine() const;
    AffineTransform affineTransform() const { return {m11, m12, m21, m22, m41, m42}; }

    /// This transform, then `then`.
    Transform3D concat(const Transform3D& then) const;
    Transform3D translate(double tx, double ty, double tz) const { return makeTranslation(tx, ty, tz).concat(*this); }
    Transform3D scale(double sx, double sy, double sz) const { return makeScale(sx, sy, sz).concat(*this); }
    Transform3D rotate(double radians, double x, double y, double z) const {
        return makeRotation(radians, x, y, z).concat(*this);
    }
    /// The inverse, or this transform unchanged when it cannot be inverted.
    Transform3D inverted() const;

    /// Maps a point of the plane z = 0, with the perspective divide.
    Point apply(const Point& p) const;
    /// The point of the plane z = 0 that maps to `p`; none when the plane is seen edge-on.
    std::optional<Point> unapply(const Point& p) const;

    bool operator==(const Transform3D&) const = default;
};

}  // namespace pf
