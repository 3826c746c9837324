#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace pf {
class FileManager;
}

/// `pathExistsAndCreateIfNeeded:error:` (always on the default file manager):
/// true when a folder stands at the path, or once one was made there. A
/// plain file at the path is removed first. Missing parent folders are not
/// made. `error` (optional) is set to none on success, else to the removal's
/// or creation's error.
bool pathExistsAndCreateIfNeeded(const pf::FileManager& manager, const std::string& path,
                                 pf::ErrorPtr* error = nullptr);
