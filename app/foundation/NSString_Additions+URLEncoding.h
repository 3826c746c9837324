#pragma once

// The percent-encoding rules every device request uses. Escapes are "%" and
// two upper-case hexadecimal digits per UTF-8 byte; characters outside
// printable ASCII, space and `"#%<>[\]^`{|}` are always escaped.

#include <string>
#include <string_view>

/// For query values and the hosted agent's identifier: only ASCII letters,
/// digits, "-", "_" and "~" stay as they are.
std::string encodedURLParameterString(std::string_view text);
/// For paths and folder URLs: "/" and ":" stay readable; "?", "=", "&" and
/// "+" are escaped.
std::string encodedURLString(std::string_view text);
/// Every escape replaced by its byte ("+" stays "+"); the text unchanged
/// when an escape is malformed or the bytes are not UTF-8.
std::string decodedURLString(std::string_view text);
