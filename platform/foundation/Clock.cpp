#include "platform/foundation/Clock.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/foundation/ClockListener.h"

namespace pf {

namespace {

class RealClock final : public Clock {
public:
    // Seconds since the process first read the clock: small numbers, like a
    // manual clock's, which also keep full sub-microsecond precision.
    TimeInterval now() const override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now() - epoch_).count();
    }

    Date date() const override {
        using namespace std::chrono;
        return Date::dateWithTimeIntervalSince1970(duration<double>(system_clock::now().time_since_epoch()).count());
    }

    // Converting needs the distance between the wall and the monotonic clock;
    // it is read again every few milliseconds, which a conversion learns from
    // the coarse clock (a few nanoseconds, no counter read), so a conversion
    // mostly costs no precise clock read (a wall-clock step shows after that long).
    TimeInterval timeOfDate(Date d) const override { return d.timeIntervalSinceReferenceDate() - wallMinusMonotonic(); }

    Date dateOfTime(TimeInterval t) const override { return Date(t + wallMinusMonotonic()); }

    void wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, TimeInterval deadline) const override {
        // Beyond a year the wait is as good as forever, and chrono conversions stay in range.
        constexpr TimeInterval kLongest = 365.0 * 86400.0;
        TimeInterval remaining = deadline - now();
        if (!std::isfinite(remaining) || remaining > kLongest) {
            cv.wait(lock);
            return;
        }
        if (remaining <= 0) return;
        cv.wait_for(lock, std::chrono::duration<double>(remaining));
    }

private:
    static constexpr TimeInterval kOffsetRefresh = 0.005;

    TimeInterval wallMinusMonotonic() const {
        timespec coarse{};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &coarse);
        const TimeInterval at = static_cast<double>(coarse.tv_sec) + 1e-9 * static_cast<double>(coarse.tv_nsec);
        if (at - offsetReadAt_.load(std::memory_order_relaxed) > kOffsetRefresh) {
            const TimeInterval monotonic = now();
            offset_.store(date().timeIntervalSinceReferenceDate() - monotonic, std::memory_order_relaxed);
            offsetReadAt_.store(at, std::memory_order_relaxed);
        }
        return offset_.load(std::memory_order_relaxed);
    }

    const std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
    mutable std::atomic<TimeInterval> offset_{0};
    mutable std::atomic<TimeInterval> offsetReadAt_{-1.0};
};

// Installed clocks are kept for the life of the process: threads may still
// hold a reference to one they read just before a test replaced it.
struct Installed {
    std::mutex mutex;
    std::vector<std::shared_ptr<Clock>> clocks;
    std::shared_ptr<Clock> current;
};

Installed& installed() {
    static auto* all = new Installed;
    return *all;
}

std::atomic<Clock*> gCurrent{nullptr};

Date clockDate() {
    return Clock::current().date();
}

// Date::now() reads the runtime's clock from the start.
const bool gNowSourceInstalled = (Date::setNowSource(&clockDate), true);

}  // namespace

std::shared_ptr<Clock> Clock::real() {
    static auto* clock = new std::shared_ptr<Clock>(std::make_shared<RealClock>());
    return *clock;
}

Clock& Clock::current() {
    if (Clock* clock = gCurrent.load(std::memory_order_acquire)) return *clock;
    static Clock* const realClock = real().get();
    return *realClock;
}

std::shared_ptr<Clock> Clock::currentShared() {
    auto& all = installed();
    std::lock_guard lock(all.mutex);
    return all.current ? all.current : real();
}

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
    if (!clock) clock = real();
    {
        auto& all = installed();
        std::lock_guard lock(all.mutex);
        if (std::find(all.clocks.begin(), all.clocks.end(), clock) == all.clocks.end()) all.clocks.push_back(clock);
        all.current = clock;
        gCurrent.store(clock.get(), std::memory_order_release);
    }
    (void)gNowSourceInstalled;
    Date::setNowSource(&clockDate);
    ClockListener::notifyAll();
}

}  // namespace pf
