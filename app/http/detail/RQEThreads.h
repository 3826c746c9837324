#pragma once

// Where the engine's work runs: the main thread, the one network thread, and
// the thread of a synchronous request, each through its run loop in a mode.

#include <functional>
#include <memory>
#include <string>

#include "app/http/detail/RQERequestLock.h"
#include "platform/net/HTTPReadStream.h"

namespace rqe::detail {

bool isMainThread();
/// Whether the calling thread holds a request's lock.
bool holdsRequestLock();
/// Runs `task` on the main thread: at once when already there, else queued
/// (in the common modes, so it waits while the main thread runs a private
/// mode), once the calling thread holds no request's lock.
void performOnMain(std::function<void()> task);
/// Whether the calling thread keeps its hand-overs to the main thread back
/// for now: it holds a request's lock or runs a task of a request loop.
bool defersHandOvers();
/// Runs `task` on the calling thread with its hand-overs to the main thread
/// queued there, also when the calling thread is the main one. They go as
/// the last request lock is let go, before another thread can take it, so
/// they stay in order with that thread's.
void runWithHandOversQueued(const std::function<void()>& task);
/// Runs `task` on the main thread after `delay` seconds of the current clock
/// (counted from when it is handed over, as for performOnMain).
void performOnMainAfter(double delay, std::function<void()> task);

/// Runs one task of the main loop in the default mode, waiting up to `limit`
/// seconds for one; false when none came. For drivers and tests on the main thread.
bool runMainLoopOnce(double limit);

/// A repeating timer on a run loop; it stops when invalidated or dropped.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    virtual void invalidate() = 0;
};

/// A thread's run loop, seen in one mode.
class RequestLoop {
public:
    /// The network thread's loop (made and started on first use), default mode.
    static std::shared_ptr<RequestLoop> network();
    /// The calling thread's loop in `mode`.
    static std::shared_ptr<RequestLoop> current(const std::string& mode);

    virtual ~RequestLoop() = default;
    /// Queues `task` on the loop, to run while the loop runs in the mode.
    virtual void perform(std::function<void()> task) = 0;
    /// Queues `task` to run after `delay` seconds of the current clock.
    virtual void performAfter(double delay, std::function<void()> task) = 0;
    /// Where a stream scheduled on this loop in this mode delivers its events.
    virtual pf::HTTPReadStream::EventTarget eventTarget() = 0;
    virtual std::shared_ptr<RepeatingTimer> addRepeatingTimer(double interval, std::function<void()> fire) = 0;
    /// Calls `check` on the loop every status interval (0.25 s) until the
    /// handle is invalidated or dropped. The checks of a loop share one
    /// repeating timer, which lets go only when it fires with none left, so
    /// requests one after another do not each make and destroy a timer.
    virtual std::shared_ptr<RepeatingTimer> addStatusCheck(std::function<void()> check) = 0;
    /// Runs the loop in the mode until it has handled something (the calling
    /// thread must be the loop's).
    virtual void runOnce() = 0;
    virtual bool isCurrent() const = 0;
};

}  // namespace rqe::detail
