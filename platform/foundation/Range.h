#pragma once

#include <cstddef>
#include <limits>

namespace pf {

/// The platform's not-found marker for locations and indexes.
inline constexpr std::size_t kNotFound = static_cast<std::size_t>(std::numeric_limits<long>::max());

/// A span of a string (in UTF-16 code units) or of a list.
struct Range {
    std::size_t location = kNotFound;
    std::size_t length = 0;

    constexpr Range() = default;
    constexpr Range(std::size_t loc, std::size_t len) : location(loc), length(len) {}

    static constexpr Range notFound() { return Range(); }
    constexpr bool found() const { return location != kNotFound; }
    constexpr std::size_t end() const { return location + length; }
    constexpr bool contains(std::size_t index) const { return index >= location && index < end(); }
    constexpr bool operator==(const Range&) const = default;
};

}  // namespace pf
