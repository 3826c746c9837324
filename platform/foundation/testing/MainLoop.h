#pragma once

#include <functional>

#include "platform/foundation/Date.h"

// Driving the main run loop from a test (which runs on the main thread).
namespace pf::test {

/// Runs the main loop's ready default-mode work (main-queue blocks,
/// perform-on-main calls, due timers and delayed performs) until none is
/// left, waiting for the runtime's other threads to finish what they are
/// doing, so that what they post to the main thread runs too. Main thread only.
void runUntilIdle();

/// Runs the main loop until `predicate` holds or `timeout` seconds pass,
/// and returns the predicate. Under a manual clock the time is manual: when
/// nothing is ready the clock advances to the next deadline (no further than
/// the time-out), so a test waits for "3 s later" without sleeping. Under the
/// real clock it waits in real time. Main thread only.
bool runUntil(const std::function<bool()>& predicate, TimeInterval timeout);

/// Runs the main loop until `predicate` holds, sleeping in it between turns
/// (what another thread posts to the main thread wakes it), and returns the
/// predicate. It leaves a manual clock alone: it waits for a real peer, and
/// `boundSeconds` of real time only guard against a hang. Main thread only.
bool runUntilWoken(const std::function<bool()>& predicate, double boundSeconds);

/// Advances the current manual clock (a programming error under the real clock).
void advance(TimeInterval seconds);

}  // namespace pf::test
