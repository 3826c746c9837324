#pragma once

// Reading and writing a whole file as bytes.

#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace pf {

class URL;

/// Options of writeToFile, as the platform numbers them.
enum DataWritingOptions : unsigned {
    kDataWritingAtomic = 1,
    /// Fails (code 516) when the file exists.
    kDataWritingWithoutOverwriting = 2,
};

/// The bytes of a file; none (with the error) when it cannot be read.
std::optional<Data> dataWithContentsOfFile(const std::string& path, ErrorPtr* error = nullptr);
/// The bytes of a file URL's file.
std::optional<Data> dataWithContentsOfURL(const URL& url, ErrorPtr* error = nullptr);

/// Writes the bytes. Atomically: into a temporary file in the same folder,
/// flushed to disk and renamed over the path, so readers see the old or the
/// new content, never a part (an existing file's permissions are kept).
/// Otherwise the file is truncated and written in place.
bool writeToFile(const Data& data, const std::string& path, bool atomically);
bool writeToFile(const Data& data, const std::string& path, unsigned options, ErrorPtr* error);
bool writeToURL(const Data& data, const URL& url, unsigned options, ErrorPtr* error);
/// Writes atomically, as above, a file that has exactly `permissions` (0600
/// for a private file) whatever mode an existing one had; its temporary file
/// has no wider mode at any time.
bool writeToFileWithPermissions(const Data& data, const std::string& path, unsigned permissions, ErrorPtr* error);

}  // namespace pf
