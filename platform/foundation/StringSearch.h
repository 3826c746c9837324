#pragma once

// Searching and comparing text with the platform's options. Without
// LiteralSearch, canonically equivalent texts are equal ("é" and "e" + U+0301)
// and a match never splits a base character from its combining marks.
// Case-insensitive means Unicode full case folding ("ß" matches "SS");
// diacritic-insensitive drops combining marks after canonical decomposition.
// Ranges are in UTF-16 code units of the searched text.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Range.h"

namespace pf {

class Locale;

/// Search and comparison options, with the platform's values; combine with |.
enum StringCompareOptions : unsigned {
    CaseInsensitiveSearch = 1,
    LiteralSearch = 2,
    BackwardsSearch = 4,
    AnchoredSearch = 8,
    NumericSearch = 64,
    DiacriticInsensitiveSearch = 128,
};

enum class ComparisonResult { OrderedAscending = -1, OrderedSame = 0, OrderedDescending = 1 };

/// The first (or, with BackwardsSearch, the last) occurrence of a needle,
/// within the search range when one is given (UTF-16 units, clamped).
/// AnchoredSearch: only at the start (with BackwardsSearch, only at the end).
/// An empty needle is never found.
Range rangeOfString(std::string_view s, std::string_view needle, unsigned options = 0,
                    std::optional<Range> searchRange = std::nullopt);
bool containsString(std::string_view s, std::string_view needle, unsigned options = 0);
/// Case-insensitive containment (the locale does not change case folding).
bool localizedCaseInsensitiveContainsString(std::string_view s, std::string_view needle);

/// Every occurrence replaced, searched with the options (BackwardsSearch and
/// AnchoredSearch are honoured as in rangeOfString for the first match).
std::string stringByReplacingOccurrencesOfString(std::string_view s, std::string_view target,
                                                 std::string_view replacement, unsigned options,
                                                 std::optional<Range> searchRange = std::nullopt);

/// Ordering by UTF-16 code units of the (folded) texts; NumericSearch compares
/// runs of decimal digits by their value ("file2" before "file10").
ComparisonResult compare(std::string_view a, std::string_view b, unsigned options = 0);
ComparisonResult caseInsensitiveCompare(std::string_view a, std::string_view b);
/// True when the texts are equal ignoring case.
bool isEqualIgnoringCase(std::string_view a, std::string_view b);

// Collation with the rules of a locale (the current locale when none is given).
ComparisonResult localizedCompare(std::string_view a, std::string_view b);
ComparisonResult localizedCompare(std::string_view a, std::string_view b, const Locale& locale);
ComparisonResult localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);
ComparisonResult localizedCaseInsensitiveCompare(std::string_view a, std::string_view b, const Locale& locale);
/// The file-browser order: case-insensitive, numbers by value, locale rules.
ComparisonResult localizedStandardCompare(std::string_view a, std::string_view b);
ComparisonResult localizedStandardCompare(std::string_view a, std::string_view b, const Locale& locale);

}  // namespace pf
