#pragma once

#include <mutex>

#include "platform/foundation/Clock.h"

namespace pf {

/// A clock that moves only when told to. Tests install one (see
/// pf::test::ManualClockScope) and advance it instead of sleeping.
class ManualClock final : public Clock {
public:
    /// The date a manual clock shows unless told otherwise: 2024-01-01 00:00:00 UTC.
    static constexpr Date kDefaultStart = Date(725760000.0);

    /// Its monotonic time starts at 0, as the real clock's does at process
    /// start, so that work left scheduled under one clock is still pending
    /// under the other rather than long overdue.
    explicit ManualClock(Date start = kDefaultStart);

    TimeInterval now() const override;
    Date date() const override;
    void wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, TimeInterval deadline) const override;

    /// Moves time on by `seconds` (not negative). While this is the current
    /// clock, time stops at every deadline on the way (timers, delayed calls
    /// and blocks, timed waits), so that each fires in time order on the loop
    /// or queue it belongs to; at each stop the calling thread's idle loop runs
    /// its due default-mode work, and the call waits until the runtime's other
    /// threads have handled what became ready.
    void advance(TimeInterval seconds);
    /// The same, to a time on this clock's now() scale (not earlier than now()).
    void advanceTo(TimeInterval time);

private:
    void setNow(TimeInterval now);

    mutable std::mutex mutex_;
    const Date start_;
    TimeInterval now_ = 0;
};

}  // namespace pf
