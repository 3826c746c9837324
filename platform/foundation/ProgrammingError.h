#pragma once

#include <string>

namespace pf {

/// Reports a misuse of the runtime that would otherwise hang or corrupt state
/// (a sync onto the queue the caller runs on, an unbalanced group leave, a
/// thread started twice) and aborts, as the platform does for the same faults.
[[noreturn]] void programmingError(const std::string& message);

}  // namespace pf
