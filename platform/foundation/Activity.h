#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/foundation/Clock.h"

namespace pf {

/// Tracks which of the runtime's threads are doing work, so that a test can
/// wait until everything that is ready has run before it moves a manual clock
/// on ("settling"). Worker-pool tasks, pf::Thread bodies and running run
/// loops count as busy; a thread blocked in one of the runtime's waits (run
/// loop, semaphore, group, condition, sync) counts as idle. Threads outside
/// the runtime (plain std::threads) are not seen.
///
/// A runtime thread that blocks outside the runtime for an unknown time
/// (socket I/O, another library's event loop) holds an Activity::Idle while it
/// does, so that settling does not wait for it. Otherwise these are runtime
/// internals.
class Activity {
public:
    /// The calling thread starts (or ends) one unit of counted work.
    static void begin();
    static void end();
    /// Counts work queued on behalf of a thread that will adopt it.
    static void addQueued();
    /// The calling thread takes over one queued unit (a worker starting a task).
    static void adoptQueued();

    /// While it lives, the calling thread counts as idle (it is blocked).
    class Idle {
    public:
        Idle();
        ~Idle();
        Idle(const Idle&) = delete;
        Idle& operator=(const Idle&) = delete;

    private:
        long saved_;
    };

    /// Blocks, with `lock` held on entry and exit, until `ready()` holds or the
    /// current clock reaches `deadline`; returns `ready()`. `ready` reads only
    /// state guarded by the lock's mutex. The waiting thread counts as idle,
    /// wakes when a manual clock passes the deadline, and is reported as a
    /// pending wake once `ready()` holds.
    static bool wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                     const std::function<bool()>& ready, TimeInterval deadline = Clock::kForever);

    /// Returns once no counted thread other than the caller is busy and no
    /// blocked thread has a pending wake. `drainOwn` (may be empty) runs the
    /// caller's own ready work and says whether it did any. Gives up, with a
    /// message on stderr, when other threads stay busy for seconds.
    static void settle(const std::function<bool()>& drainOwn);

    /// Hook for the worker pool: told when one of its threads blocks and resumes.
    using BlockHook = void (*)(bool blocked);
    static void setThreadBlockHook(BlockHook hook);
};

}  // namespace pf
