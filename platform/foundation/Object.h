#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace pf {

/// Base of every reference-counted object of the platform and the app.
class Object {
public:
    virtual ~Object() = default;

    /// What "%@" prints for this object.
    virtual std::string description() const;
    /// Identity by default; value classes compare their contents.
    virtual bool isEqual(const Object& other) const { return this == &other; }
    virtual std::size_t hash() const { return reinterpret_cast<std::size_t>(this); }
    /// The class name as the platform would print it.
    virtual std::string className() const;
};

using ObjectPtr = std::shared_ptr<Object>;

}  // namespace pf
