#pragma once

#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>

#include "platform/foundation/Date.h"

namespace pf {

/// Where every timer, delay and time-out of the project reads the time.
/// The process has one current clock: the real one, or a manual clock that a
/// test installs and advances, so that no test sleeps to wait for a timer.
class Clock {
public:
    /// A deadline that never comes.
    static constexpr TimeInterval kForever = std::numeric_limits<TimeInterval>::infinity();

    virtual ~Clock() = default;

    /// Monotonic seconds (from an arbitrary origin), the time base of timers,
    /// delays and time-outs.
    virtual TimeInterval now() const = 0;
    /// The wall date.
    virtual Date date() const = 0;

    /// Blocks on `cv` (whose mutex `lock` holds) until it is notified, or until
    /// this clock may have reached `deadline`. It may return early; callers
    /// check their condition and the time again. A waiter that needs to wake
    /// when a manual clock moves registers a ClockListener.
    virtual void wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, TimeInterval deadline) const = 0;

    /// The monotonic time of a wall date, on this clock.
    virtual TimeInterval timeOfDate(Date d) const { return now() + d.timeIntervalSinceDate(date()); }
    /// The wall date of a monotonic time, on this clock.
    virtual Date dateOfTime(TimeInterval t) const { return date().dateByAddingTimeInterval(t - now()); }

    /// The process's current clock (the real clock until another is installed).
    static Clock& current();
    /// Installs a clock (null restores the real one). Date::now() follows it,
    /// and every waiting run loop and timed wait looks at the new time.
    static void setCurrent(std::shared_ptr<Clock> clock);
    /// The current clock as installed.
    static std::shared_ptr<Clock> currentShared();
    static std::shared_ptr<Clock> real();
};

}  // namespace pf
