#pragma once

// Percent-escaping of URL text. Escapes are "%" and two upper-case
// hexadecimal digits, one per UTF-8 byte.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/URLCharacterSet.h"

namespace pf {

/// Escapes every byte that is not in `allowed`.
std::string stringByAddingPercentEncoding(std::string_view text, const URLCharacterSet& allowed);

/// Replaces every escape by its byte. None when an escape is malformed
/// ("%" not followed by two hexadecimal digits) or the bytes are not UTF-8.
std::optional<std::string> stringByRemovingPercentEncoding(std::string_view text);

/// The older escaping by the rules of RFC 2396: escapes every byte outside
/// printable ASCII, space, and `"#%<>[\]^`{|}`, leaves letters, digits and
/// `-_.!~*'();/?:@&=+$,` alone unless they are listed in `alsoEscape`.
std::string stringByAddingLegacyPercentEscapes(std::string_view text, std::string_view alsoEscape = {});

/// Whether every "%" in the text starts a well-formed escape.
bool hasValidPercentEscapes(std::string_view text);

}  // namespace pf
