#pragma once

// The layout-and-display pass over the application's windows, run on the
// next turn of the run loop after a view asks for it. Not part of the
// platform's interface.

#include <cstdint>
#include <functional>

namespace pf::internal {

/// `counted`: the request is also a change of what the screen shows (see
/// screenChangeCount); a new picture that a renderer hears of by itself is not.
void requestDisplayPass(bool counted = true);
/// Lays out and draws every window now.
void runDisplayPass();

/// Something the screen shows may have changed (geometry, look, hierarchy,
/// an alert shown or gone): counted, and with a pass observer installed a
/// pass is asked for, so the observer sees it.
void noteScreenChange();
/// How many changes were noted so far (every pass request counts as one).
std::uint64_t screenChangeCount();
/// Runs `observer` after every pass (the screen's renderer, the screen text's watch) until it is removed.
std::uint64_t addDisplayPassObserver(std::function<void()> observer);
void removeDisplayPassObserver(std::uint64_t handle);

}  // namespace pf::internal
