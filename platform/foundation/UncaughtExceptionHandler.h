#pragma once

// The process's handler for an exception nobody caught (the terminate
// handler of the C++ runtime), read and replaced as one value.

#include <exception>

namespace pf {

using UncaughtExceptionHandler = std::terminate_handler;

/// The handler installed now, or null.
UncaughtExceptionHandler getUncaughtExceptionHandler();
/// Installs `handler` (null: the runtime's default).
void setUncaughtExceptionHandler(UncaughtExceptionHandler handler);

}  // namespace pf
