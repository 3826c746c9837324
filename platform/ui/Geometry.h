#pragma once

// Points, sizes, rectangles and edge insets of the UI kit, in points.

#include <limits>
#include <string>

namespace pf {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
};

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    bool operator==(const EdgeInsets&) const = default;
};

/// A rectangle; the accessors read its standardized form (non-negative size),
/// as the platform's geometry functions do.
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    /// What intersecting two disjoint rectangles gives.
    static Rect null();
    bool isNull() const;
    /// Zero width or height, or null.
    bool isEmpty() const;

    Rect standardized() const;
    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    double width() const { return size.width < 0 ? -size.width : size.width; }
    double height() const { return size.height < 0 ? -size.height : size.height; }
    Point center() const { return {midX(), midY()}; }

    /// Half-open on the far edges: a point on maxX is outside.
    bool containsPoint(const Point& p) const;
    bool containsRect(const Rect& r) const;
    bool intersects(const Rect& r) const;
    Rect intersection(const Rect& r) const;
    Rect unionWith(const Rect& r) const;
    /// Shrinks by dx on the left and right and dy on the top and bottom (grows when negative).
    Rect insetBy(double dx, double dy) const;
    Rect insetBy(const EdgeInsets& insets) const;
    Rect offsetBy(double dx, double dy) const;
    /// The smallest rectangle on whole points that holds this one.
    Rect integral() const;

    bool operator==(const Rect&) const = default;
};

inline constexpr Point kPointZero{};
inline constexpr Size kSizeZero{};
inline constexpr Rect kRectZero{};

/// The platform's text forms: "{10, 20}", "{320, 480}", "{{0, 0}, {320, 480}}", "{1, 2, 3, 4}".
std::string toString(const Point& p);
std::string toString(const Size& s);
std::string toString(const Rect& r);
std::string toString(const EdgeInsets& e);

}  // namespace pf
