#pragma once

#include <compare>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"

namespace pf {

/// A position in a sectioned list: a section and a row (tables) or an item
/// (collections), which are the same index. Ordered section first.
struct IndexPath {
    long section = 0;
    long row = 0;

    static constexpr IndexPath indexPathForRow(long row, long section) { return IndexPath{section, row}; }
    static constexpr IndexPath indexPathForItem(long item, long section) { return IndexPath{section, item}; }
    static constexpr IndexPath indexPathForRowInSection(long row, long section) { return IndexPath{section, row}; }
    static constexpr IndexPath indexPathForItemInSection(long item, long section) { return IndexPath{section, item}; }

    constexpr long item() const { return row; }
    constexpr auto operator<=>(const IndexPath&) const = default;

    /// "{section, row}".
    std::string description() const { return "{" + std::to_string(section) + ", " + std::to_string(row) + "}"; }
    /// "[section, row]".
    std::string toString() const;
};

/// An index path boxed as an object, so that dynamic values (change
/// dictionaries, user info) can carry it.
class IndexPathValue : public Object {
public:
    explicit IndexPathValue(IndexPath path) : path_(path) {}
    static std::shared_ptr<IndexPathValue> create(IndexPath path) { return std::make_shared<IndexPathValue>(path); }

    IndexPath indexPath() const { return path_; }

    std::string description() const override;
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;

private:
    IndexPath path_;
};

}  // namespace pf
