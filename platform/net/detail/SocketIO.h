#pragma once

// Shared by the listening socket and the socket streams.

#include <functional>

namespace pf::detail {

/// Runs `task` on the transport's I/O thread and returns once it ran (at
/// once when the caller is that thread). The I/O thread never waits for
/// another, so this cannot deadlock.
void runOnIOAndWait(std::function<void()> task);

}  // namespace pf::detail
