#pragma once

#include <boost/asio/basic_waitable_timer.hpp>

#include <algorithm>
#include <chrono>

#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"

namespace Kesp {

/// The library's time source as a clock for I/O-service timers.
struct LibraryClock {
    using rep = int64_t;
    using period = std::micro;
    using duration = std::chrono::microseconds;
    using time_point = std::chrono::time_point<LibraryClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept { return time_point(duration(TimeSource::current().nowMicroseconds())); }
};

/// How long the I/O service sleeps for a timer: the whole wait on the system
/// clock; on a test clock, which moves without waking anybody, short slices.
struct LibraryWaitTraits {
    static constexpr std::chrono::milliseconds kTestClockSlice{1};
    static LibraryClock::duration to_wait_duration(const LibraryClock::duration& d) {
        if (TimeSource::current().isSystemClock()) return d;
        return std::min<LibraryClock::duration>(d, kTestClockSlice);
    }
    static LibraryClock::duration to_wait_duration(const LibraryClock::time_point& t) {
        return to_wait_duration(t - LibraryClock::now());
    }
};

using LibraryTimer = boost::asio::basic_waitable_timer<LibraryClock, LibraryWaitTraits>;

}  // namespace Kesp
