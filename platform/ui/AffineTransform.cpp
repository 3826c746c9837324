/*
 * Does the matrix arithmetic for rotating, combining and inverting transforms, and for mapping
 * rectangles.
 */
#include "platform/ui/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace pf {

AffineTransform AffineTransform::makeRotation(double radians) {
    double s = std::sin(radians);
    double co = std::cos(radians);
    // A quarter turn gives (0, 1, -1, 0), taking (1, 0) to (0, 1).
    return {co, s, -s, co, 0, 0};
}

// Order matters: scaling by 2 then moving by 10 takes x = 3 to 16; the reverse gives 26.
AffineTransform AffineTransform::concat(const AffineTransform& m) const {
    return {a * m.a + b * m.c, a * m.b + b * m.d,          c * m.a + d * m.c,
            c * m.b + d * m.d, tx * m.a + ty * m.c + m.tx, tx * m.b + ty * m.d + m.ty};
}

AffineTransform AffineTransform::inverted() const {
    double det = a * d - b * c;
    if (det == 0) return *this;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect AffineTransform::apply(const Rect& r) const {
    if (r.isNull()) return r;
    Rect s = r.standardized();
    // All four corners are needed, since rotation can make any of them an extreme.
    Point corners[4] = {apply(Point{s.minX(), s.minY()}), apply(Point{s.maxX(), s.minY()}),
                        apply(Point{s.minX(), s.maxY()}), apply(Point{s.maxX(), s.maxY()})};
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace pf
