/*
 * Rectangle arithmetic on an origin and a size, with text forms for the geometry types. Minimum
 * edges are read through standardized(), so a rectangle with a negative size can be used as it
 * stands. A null rectangle, marked by an infinite origin, means no rectangle at all: the
 * containment tests answer false for it, intersection() returns it and unionWith() passes over it.
 */
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pf {

namespace {

std::string number(double v) {
    char buffer[32];
    // Negative zero equals 0, so it is replaced here and prints as "0" rather than "-0".
    std::snprintf(buffer, sizeof buffer, "%g", v == 0 ? 0.0 : v);
    return buffer;
}

}  // namespace

Rect Rect::null() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return Rect(inf, inf, 0, 0);
}

bool Rect::isNull() const {
    // One infinite coordinate of either sign is enough.
    return std::isinf(origin.x) || std::isinf(origin.y);
}

bool Rect::isEmpty() const {
    return isNull() || size.width == 0 || size.height == 0;
}

// Moves the origin to the opposite corner where a size is negative: x 10 with width -4 becomes x 6
// with width 4.
Rect Rect::standardized() const {
    Rect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

double Rect::minX() const {
    return standardized().origin.x;
}
double Rect::midX() const {
    return minX() + width() / 2;
}
double Rect::maxX() const {
    return minX() + width();
}
double Rect::minY() const {
    return standardized().origin.y;
}
double Rect::midY() const {
    return minY() + height() / 2;
}
double Rect::maxY() const {
    return minY() + height();
}

bool Rect::containsPoint(const Point& p) const {
    if (isNull()) return false;
    // The maximum edges are left out, so of two rectangles side by side just one contains a point
    // on their shared edge.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::containsRect(const Rect& r) const {
    if (isNull() || r.isNull()) return false;
    // Here shared edges count as inside, so a rectangle contains itself.
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const {
    return !intersection(r).isNull();
}

Rect Rect::intersection(const Rect& r) const {
    if (isNull() || r.isNull()) return null();
    double x0 = std::max(minX(), r.minX());
    double y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX());
    double y1 = std::min(maxY(), r.maxY());
    if (x1 < x0 || y1 < y0) return null();
    // Rectangles that only touch do not intersect.
    if ((x1 == x0 && width() > 0 && r.width() > 0) || (y1 == y0 && height() > 0 && r.height() > 0)) return null();
    // The result can have zero width or height when an operand is itself flat. It is empty but not
    // null, so intersects() is true for a line inside a rectangle.
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Covers the gap as well: spans 0 to 2 and 5 to 7 give 0 to 7. An empty rectangle that is not null
// still counts.
Rect Rect::unionWith(const Rect& r) const {
    if (isNull()) return r.standardized();
    if (r.isNull()) return standardized();
    double x0 = std::min(minX(), r.minX());
    double y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX());
    double y1 = std::max(maxY(), r.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) return null();
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // A width of 10 inset by 5 leaves 0 and is kept; inset by 6 it would be -2, so the result is
    // null. Negative amounts enlarge the rectangle.
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
}

Rect Rect::insetBy(const EdgeInsets& e) const {
    // A null rectangle stays null without a check, as finite insets leave its origin infinite.
    return Rect(origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom);
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) return null();
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

Rect Rect::integral() const {
    if (isNull()) return null();
    // Edges are rounded outward, not the size: x 0.4 with width 1.2 ends at 1.6 and becomes 0 to
    // 2.
    double x0 = std::floor(minX());
    double y0 = std::floor(minY());
    double x1 = std::ceil(maxX());
    double y1 = std::ceil(maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::string toString(const Point& p) {
    return "{" + number(p.x) + ", " + number(p.y) + "}";
}
std::string toString(const Size& s) {
    return "{" + number(s.width) + ", " + number(s.height) + "}";
}
std::string toString(const Rect& r) {
    return "{" + toString(r.origin) + ", " + toString(r.size) + "}";
}
std::string toString(const EdgeInsets& e) {
    return "{" + number(e.top) + ", " + number(e.left) + ", " + number(e.bottom) + ", " + number(e.right) + "}";
}

}  // namespace pf
