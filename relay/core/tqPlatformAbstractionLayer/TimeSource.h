#pragma once

#include <cstdint>

namespace Kesp {

/// Where the library's timers, timed waits and stopwatches read the time.
/// The default is the system's monotonic clock, which wall-clock steps do not
/// move; tests install a ManualTimeSource.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    /// Microseconds since an arbitrary fixed origin; never decreases.
    virtual int64_t nowMicroseconds() const = 0;
    /// True for the system monotonic clock (timed waits can then block in the kernel).
    virtual bool isSystemClock() const { return false; }

    /// The source in force.
    static const TimeSource& current();
    /// Installs a source (not owned; null restores the system clock). Install
    /// before the library's threads start.
    static void install(const TimeSource* source);
};

}  // namespace Kesp
