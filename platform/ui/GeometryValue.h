/*
 * Boxes one of six geometry types in a variant so that it can travel as a shared Object. The
 * factories wrap a value, the typed getters read it back through one private template, and the
 * variant's index tells which kind is held. With no setter, a box keeps the value it was built
 * with.
 */
#pragma once

#include <string>
#include <variant>

#include "platform/foundation/Object.h"
#include "platform/ui/AffineTransform.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Transform3D.h"

namespace pf {

/// A geometry value boxed as an object, so that dynamic values (user info,
/// dictionaries) can carry it.
class GeometryValue : public Object {
public:
    using Storage = std::variant<Point, Size, Rect, EdgeInsets, AffineTransform, Transform3D>;

    explicit GeometryValue(Storage value) : value_(value) {}
    static std::shared_ptr<GeometryValue> withPoint(Point p) { return std::make_shared<GeometryValue>(p); }
    static std::shared_ptr<GeometryValue> withSize(Size s) { return std::make_shared<GeometryValue>(s); }
    static std::shared_ptr<GeometryValue> withRect(Rect r) { return std::make_shared<GeometryValue>(r); }
    static std::shared_ptr<GeometryValue> withEdgeInsets(EdgeInsets e) { return std::make_shared<GeometryValue>(e); }
    static std::shared_ptr<GeometryValue> withAffineTransform(AffineTransform t) {
        return std::make_shared<GeometryValue>(t);
    }
    static std::shared_ptr<GeometryValue> withTransform3D(Transform3D t) { return std::make_shared<GeometryValue>(t); }

    // Zero values when the box holds another kind.
    Point pointValue() const { return get<Point>(); }
    Size sizeValue() const { return get<Size>(); }
    Rect rectValue() const { return get<Rect>(); }
    EdgeInsets edgeInsetsValue() const { return get<EdgeInsets>(); }
    AffineTransform affineTransformValue() const { return get<AffineTransform>(); }
    Transform3D transform3DValue() const { return get<Transform3D>(); }
    const Storage& value() const { return value_; }

    std::string description() const override;
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;

private:
    // A mismatched getter doesn't throw: std::get_if gives null for another alternative and T{}
    // comes back. A box made by withSize({3, 4}) answers pointValue() with {0, 0}, so a caller
    // that must tell zero from a mismatch looks at value().index().
    template <class T>
    T get() const {
        auto* v = std::get_if<T>(&value_);
        return v ? *v : T{};
    }
    Storage value_;
};

}  // namespace pf
