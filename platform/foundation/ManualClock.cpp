/*
 * Keeps a time that changes only through advance and advanceTo. On the current clock, advanceTo
 * moves from deadline to deadline, and at each stop sets the time, wakes the listeners and lets
 * the work settle before going on.
 */
#include "platform/foundation/ManualClock.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Activity.h"
#include "platform/foundation/ClockListener.h"
#include "platform/foundation/ProgrammingError.h"
#include "platform/foundation/RunLoop.h"

namespace pf {

ManualClock::ManualClock(Date start) : start_(start) {}

TimeInterval ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

Date ManualClock::date() const {
    return start_.dateByAddingTimeInterval(now());
}

void ManualClock::wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, TimeInterval) const {
    // Only an advance (which notifies every listener) can bring a deadline nearer.
    cv.wait(lock);
}

void ManualClock::setNow(TimeInterval now) {
    std::lock_guard lock(mutex_);
    now_ = now;
}

void ManualClock::advance(TimeInterval seconds) {
    if (!(seconds >= 0) || !std::isfinite(seconds)) programmingError("a manual clock only moves forward");
    advanceTo(now() + seconds);
}

void ManualClock::advanceTo(TimeInterval target) {
    if (!std::isfinite(target)) programmingError("a manual clock cannot move to an infinite time");
    // An earlier target becomes the present time, so the loop still makes one pass that notifies
    // and settles.
    target = std::max(target, now());
    // A clock that is not the current one jumps straight to the target without notifying
    // listeners.
    if (&Clock::current() != this) {
        setNow(target);
        return;
    }
    const auto drainOwn = [] { return RunLoop::runReadyWorkOnCurrentIfIdle(); };
    for (;;) {
        // From 0 to 10 with deadlines at 3 and 7, the stops are 3, 7 and 10. The deadline is
        // looked up afresh on each pass, so one added by work at an earlier stop counts too.
        const TimeInterval step = std::min(target, ClockListener::earliestDeadlineAfter(now()));
        // Set before notifying, so woken listeners read the new time.
        setNow(step);
        ClockListener::notifyAll();
        Activity::settle(drainOwn);
        if (step >= target) break;
    }
}

}  // namespace pf
