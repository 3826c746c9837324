/*
 * Lets a test drive the main run loop by hand. runUntilIdle settles the ready work, and both waits
 * test their predicate only after such work has run. Between tests runUntil moves a manual clock
 * or polls in real time, while runUntilWoken sleeps until a post or its watchdog thread wakes the
 * loop.
 */
#include "platform/foundation/testing/MainLoop.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/foundation/Activity.h"
#include "platform/foundation/ClockListener.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ProgrammingError.h"
#include "platform/foundation/RunLoop.h"

namespace pf::test {

namespace {

void requireMainThread(const char* what) {
    if (!RunLoop::isMainThread())
        programmingError(std::string(what) + " runs the main loop: call it on the main thread");
}

bool drainMain() {
    return RunLoop::main().runReadyWork(RunLoop::kDefaultMode);
}

ManualClock* manualClock() {
    return dynamic_cast<ManualClock*>(&Clock::current());
}

}  // namespace

void runUntilIdle() {
    requireMainThread("runUntilIdle");
    Activity::settle(&drainMain);
}

bool runUntil(const std::function<bool()>& predicate, TimeInterval timeout) {
    requireMainThread("runUntil");
    Clock& clock = Clock::current();
    // A negative timeout counts as 0, which still runs the ready work and tests the predicate
    // once.
    const TimeInterval limit = clock.now() + std::max(0.0, timeout);
    if (ManualClock* manual = manualClock()) {
        for (;;) {
            runUntilIdle();
            if (predicate()) return true;
            const TimeInterval now = manual->now();
            if (now >= limit) return false;
            // Going deadline by deadline lets each stage's work run at its own time. From 10 with
            // limit 13 and one deadline at 11, the clock moves to 11, then 13, where the predicate
            // gets its last test.
            const TimeInterval next = std::min(limit, ClockListener::earliestDeadlineAfter(now));
            manual->advanceTo(next);
        }
    }
    // Real time: poll often, as the predicate may watch another thread's work.
    constexpr TimeInterval kSlice = 0.002;
    for (;;) {
        while (drainMain()) {
        }
        if (predicate()) return true;
        const TimeInterval now = clock.now();
        if (now >= limit) return false;
        RunLoop::main().runMode(RunLoop::kDefaultMode, clock.dateOfTime(std::min(limit, now + kSlice)));
    }
}

void advance(TimeInterval seconds) {
    ManualClock* manual = manualClock();
    if (!manual) programmingError("pf::test::advance needs a manual clock (pf::test::ManualClockScope)");
    manual->advance(seconds);
}

bool runUntilWoken(const std::function<bool()>& predicate, double boundSeconds) {
    requireMainThread("runUntilWoken");
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    bool expired = false;
    // The watchdog wakes the loop once the bound has passed.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (finishedChanged.wait_for(lock, std::chrono::duration<double>(boundSeconds), [&] { return finished; }))
            return;
        // Set before the empty block is posted, so the turn that block ends finds expired true.
        expired = true;
        RunLoop::main().perform([] {});
    });
    for (;;) {
        runUntilIdle();
        if (predicate()) break;
        {
            std::lock_guard lock(mutex);
            if (expired) break;
        }
        RunLoop::main().runMode(RunLoop::kDefaultMode, Date::distantFuture());
    }
    {
        // Ends the watchdog's wait early. The thread must be joined before the locals it captured
        // by reference go away.
        std::lock_guard lock(mutex);
        finished = true;
    }
    finishedChanged.notify_all();
    watchdog.join();
    return predicate();
}

}  // namespace pf::test
