#pragma once

// String folding, collation and pattern matching, used alike by in-memory
// evaluation and by the functions the SQL side registers, so both agree.

#include <string>
#include <string_view>

#include "platform/store/SortDescriptor.h"

namespace pf::store_internal {

/// Case folding and/or diacritic removal (Predicate::Options bits).
std::string foldString(std::string_view s, unsigned options);

/// Three-way comparison under a sort comparison.
int compareStrings(std::string_view a, std::string_view b, SortDescriptor::Comparison comparison);

/// Whole-string glob: * any run, ? one character, \ escapes. Inputs already folded.
bool likeMatches(std::string_view value, std::string_view pattern);

/// Whole-string ICU regular expression; false for an invalid pattern.
bool regexMatches(std::string_view value, std::string_view pattern, unsigned options);

}  // namespace pf::store_internal
