#pragma once

// Percent-escape helpers the item model uses for folder paths, kept here
// until the foundation's URL-encoding additions are available to it.

#include <string>
#include <string_view>

namespace vlitem {

/// Every percent escape replaced by its byte; the text unchanged when an
/// escape is malformed or the bytes are not UTF-8.
std::string decodedURLString(std::string_view text);
/// Only ASCII letters, digits, "-", "_" and "~" kept; every other byte escaped.
std::string encodedURLParameterString(std::string_view text);

}  // namespace vlitem
