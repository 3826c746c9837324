#pragma once

#include "platform/foundation/Value.h"
#include "platform/store/Predicate.h"

namespace pf::store_internal {

/// One comparison, `lhs <op> rhs`, as both in-memory evaluation and the SQL
/// functions decide it. Objects compare by identity (callers pass object
/// identifiers for managed objects). Never throws.
bool evaluateComparison(const Value& lhs, Predicate::Operator op, const Value& rhs, unsigned options);

}  // namespace pf::store_internal
