#pragma once

// Types of a path by its extension, from the platform type database.

#include <optional>
#include <string>
#include <string_view>

/// The uniform type identifier of the path's extension (a dynamic one for
/// an extension no type claims); none for a path without an extension.
std::optional<std::string> vl_UTIFromFilePathExtension(std::string_view path);
/// The MIME type of that identifier; none when the database knows none.
std::optional<std::string> vl_MIMETypeFromFilePathExtension(std::string_view path);
