/*
 * Compares two values for one sort key: string pairs follow the descriptor's own comparison,
 * unless it is `Compare`, and everything else follows the general value order.
 */
#include "platform/store/SortDescriptor.h"

#include "platform/store/internal/Text.h"
#include "platform/store/internal/ValueCoding.h"

namespace pf {

int SortDescriptor::compareValues(const Value& a, const Value& b) const {
    int c = 0;
    if (comparison_ != Comparison::Compare && a.isString() && b.isString()) {
        c = store_internal::compareStrings(*a.string(), *b.string(), comparison_);
    } else {
        c = store_internal::compareValues(a, b);
    }
    // Negating leaves ties at 0.
    return ascending_ ? c : -c;
}

}  // namespace pf
