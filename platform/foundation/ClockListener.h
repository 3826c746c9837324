#pragma once

#include "platform/foundation/Date.h"

namespace pf {

/// Something that waits on the clock: a run loop, the delayed-dispatch
/// scheduler, a thread blocked in a timed wait. The manual clock steps through
/// their deadlines, wakes them when time moves, and asks whether a blocked
/// thread still has to wake, so that advancing time is deterministic.
/// Runtime internals: application code does not use it.
class ClockListener {
public:
    virtual ~ClockListener() = default;

    /// Time moved or the clock was replaced: wake up and look at the time again.
    /// Called with the registry locked: take only the listener's own lock.
    virtual void clockChanged() = 0;
    /// The earliest deadline of this listener later than `now` (Clock::kForever: none).
    virtual TimeInterval nextDeadlineAfter(TimeInterval now) const = 0;
    /// Whether a thread blocked here has a reason to run (work ready, its time
    /// reached) but has not woken yet.
    virtual bool hasPendingWake() const = 0;

    static void add(ClockListener* listener);
    /// After this returns, the registry no longer calls the listener.
    static void remove(ClockListener* listener);

    static void notifyAll();
    static TimeInterval earliestDeadlineAfter(TimeInterval now);
    static bool anyPendingWake();
};

}  // namespace pf
