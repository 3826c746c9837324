#pragma once

#include <string>

#include "platform/foundation/Value.h"

namespace pf {

/// Orders objects by one key path.
class SortDescriptor {
public:
    /// The comparison selector, for string values.
    enum class Comparison {
        /// Unicode code point order (compare:).
        Compare,
        CaseInsensitiveCompare,
        /// The current locale's collation.
        LocalizedCompare,
        LocalizedCaseInsensitiveCompare,
        /// As file browsers sort: case-insensitive, numbers by value.
        LocalizedStandardCompare,
    };

    SortDescriptor(std::string keyPath, bool ascending, Comparison comparison = Comparison::Compare)
        : key_(std::move(keyPath)), ascending_(ascending), comparison_(comparison) {}

    const std::string& key() const { return key_; }
    bool ascending() const { return ascending_; }
    Comparison comparison() const { return comparison_; }
    SortDescriptor reversedSortDescriptor() const { return SortDescriptor(key_, !ascending_, comparison_); }

    /// -1, 0 or 1 for two values of the key, honouring the direction; absent
    /// values come first in ascending order.
    int compareValues(const Value& a, const Value& b) const;

private:
    std::string key_;
    bool ascending_;
    Comparison comparison_;
};

}  // namespace pf
