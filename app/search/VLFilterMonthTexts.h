#pragma once

// Month texts of the date filters, in the in-app language: a value's short
// "MMM yyyy" and the pickers' month names. Parsing and writing use one fixed
// zone, so a month never slips into its neighbour.

#include <optional>
#include <string>
#include <string_view>

/// `text` read with `fromPattern` and written with `toPattern`; none when it does not read.
std::optional<std::string> VLFilterReformattedDate(std::string_view text, const char* fromPattern,
                                                   const char* toPattern);
