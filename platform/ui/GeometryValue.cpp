/*
 * Gives a boxed geometry value its text, equality and hash, each worked out from the alternative
 * the variant holds.
 */
#include "platform/ui/GeometryValue.h"

#include <functional>

namespace pf {

std::string GeometryValue::description() const {
    struct Visitor {
        std::string operator()(const Point& p) const { return "NSPoint: " + toString(p); }
        std::string operator()(const Size& s) const { return "NSSize: " + toString(s); }
        std::string operator()(const Rect& r) const { return "NSRect: " + toString(r); }
        std::string operator()(const EdgeInsets& e) const { return "UIEdgeInsets: " + toString(e); }
        std::string operator()(const AffineTransform&) const { return "CGAffineTransform"; }
        std::string operator()(const Transform3D&) const { return "CATransform3D"; }
    };
    return std::visit(Visitor{}, value_);
}

bool GeometryValue::isEqual(const Object& other) const {
    auto* o = dynamic_cast<const GeometryValue*>(&other);
    return o && o->value_ == value_;
}

// Only a rect puts numbers into the hash, since rectValue() is zero for the other kinds. Those
// hash by their index alone, so two different points collide and isEqual() has to tell them apart.
std::size_t GeometryValue::hash() const {
    Rect r = rectValue();
    return value_.index() ^ std::hash<double>()(r.origin.x + r.origin.y * 31 + r.size.width * 961);
}

}  // namespace pf
