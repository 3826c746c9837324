#pragma once

// The layout-and-display pass over the application's windows, run on the
// next turn of the run loop after a view asks for it. Not part of the
// platform's interface.

namespace pf::internal {

void requestDisplayPass();
/// Lays out and draws every window now.
void runDisplayPass();

}  // namespace pf::internal
