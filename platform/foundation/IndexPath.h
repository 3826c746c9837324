#pragma once

#include <compare>
#include <string>

namespace pf {

/// A position in a sectioned list: section, then row (or item).
struct IndexPath {
    long section = 0;
    long row = 0;

    static IndexPath indexPathForRowInSection(long row, long section) { return IndexPath{section, row}; }
    static IndexPath indexPathForItemInSection(long item, long section) { return IndexPath{section, item}; }
    long item() const { return row; }

    auto operator<=>(const IndexPath&) const = default;

    /// "{section, row}".
    std::string description() const { return "{" + std::to_string(section) + ", " + std::to_string(row) + "}"; }
};

}  // namespace pf
