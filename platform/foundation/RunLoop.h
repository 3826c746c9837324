#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"

namespace pf {

class RunLoopSource;
class Value;
class Thread;
class Timer;

/// Events a run loop waits for besides its own work, such as a socket
/// reactor's: the loop's thread runs their handlers while it waits.
class RunLoopWaiter {
public:
    virtual ~RunLoopWaiter() = default;
    /// Runs the handlers that are ready, without waiting; true when any ran.
    virtual bool poll() = 0;
    /// Waits until a handler ran, wake() was called, or `seconds` passed
    /// (infinite: no limit). It may return early.
    virtual void wait(double seconds) = 0;
    /// Makes a wait under way, or the next one, return. Any thread.
    virtual void wake() = 0;
};

/// An event loop bound to one thread. The main loop is the UI thread's: the
/// main dispatch queue and perform-on-main calls run there.
///
/// Everything scheduled on a loop (sources, timers, delayed performs, blocks)
/// carries the modes it was scheduled in and runs only while the loop runs in
/// one of them. kCommonModes stands for the common modes, which are the
/// default mode; so while a thread runs its loop in a private mode, work for
/// the default and common modes waits until the loop runs in those again.
class RunLoop : public std::enable_shared_from_this<RunLoop> {
public:
    static const std::string kDefaultMode;  ///< "kCFRunLoopDefaultMode"
    static const std::string kCommonModes;  ///< "kCFRunLoopCommonModes"
    using Modes = std::vector<std::string>;

    enum class RunResult {
        Finished = 1,       ///< the mode had nothing that could ever run
        Stopped = 2,        ///< stop() was called
        TimedOut = 3,       ///< the limit date came
        HandledSource = 4,  ///< a pass handled work (source, timer, perform or block)
    };

    /// The UI thread's loop. The main thread is the process's initial thread
    /// (the first to touch the runtime) unless another designates itself.
    static RunLoop& main();
    /// The calling thread's loop, created on first use.
    static RunLoop& current();
    /// Makes the calling thread the main thread; call it before anything uses the main loop.
    static void designateMainThread();
    static bool isMainThread();

    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    bool isMain() const;
    /// Whether the calling thread is this loop's thread.
    bool isCurrent() const;
    /// The mode of the innermost run in progress; empty when the loop is not running.
    std::string currentMode() const;

    /// Runs in the default mode until stopped (or until nothing could ever run in it).
    void run();
    /// Runs in `mode` until a pass has handled work, stop() is called, or
    /// `limitDate` comes; returns Finished at once when the mode is empty.
    /// A pass handles every due timer, queued block and signalled source, so
    /// a caller looping "until done" sees each event. On the loop's own
    /// thread only (a programming error elsewhere).
    RunResult runMode(const std::string& mode, Date limitDate);
    /// Ends the innermost run in progress; does nothing when the loop is not running.
    void stop();
    /// Makes a waiting loop look at its work and the time again.
    void wakeUp();

    void addSource(const std::shared_ptr<RunLoopSource>& source, const std::string& mode);
    void removeSource(const std::shared_ptr<RunLoopSource>& source, const std::string& mode);
    bool containsSource(const std::shared_ptr<RunLoopSource>& source, const std::string& mode) const;

    /// Schedules a timer on this loop in `mode` (a timer belongs to one loop; it
    /// may be added in several modes).
    void addTimer(const std::shared_ptr<Timer>& timer, const std::string& mode);

    /// Queues a block, run in the common modes (or the given ones), in order.
    void perform(std::function<void()> block);
    void perform(std::function<void()> block, const Modes& modes);
    /// Queues a block and waits until it ran. On the loop's own thread the
    /// block runs at once, whatever mode the loop is in, so this never deadlocks.
    void performAndWait(std::function<void()> block);
    void performAndWait(std::function<void()> block, const Modes& modes);

    /// Calls `call` on this loop after `delay` seconds, in the default mode (a
    /// delayed perform). `target` identifies the receiver for cancellation.
    void after(TimeInterval delay, const void* target, std::function<void()> call);
    /// The same, naming the selector and its argument, for cancellation by
    /// target, selector and object.
    void after(TimeInterval delay, const void* target, std::string selector, Value object, std::function<void()> call,
               const Modes& modes = {kDefaultMode});
    /// Drops every delayed perform of `target` that has not started.
    void cancelPreviousPerformRequests(const void* target);
    /// Drops those of `target` with this selector and an equal object.
    void cancelPreviousPerformRequests(const void* target, std::string_view selector, const Value& object);

    /// Has the loop wait in `waiter` instead of sleeping, and look at it on
    /// every pass. Once, on the loop's own thread, before the loop runs.
    void setWaiter(std::shared_ptr<RunLoopWaiter> waiter);

    /// One pass in `mode` without waiting: fires due timers, queued blocks and
    /// signalled sources. Returns whether it handled anything. For tests and
    /// drivers; a loop's own run methods are the usual way.
    bool runReadyWork(const std::string& mode = kDefaultMode);

    /// Runs ready default-mode work of the calling thread's loop when the loop
    /// exists and is not running. Returns whether it handled anything.
    static bool runReadyWorkOnCurrentIfIdle();

    struct Private;
    RunLoop(const Private&, bool isMain);

private:
    friend class RunLoopSource;
    friend class Thread;
    friend class Timer;
    struct Impl;
    struct ThreadSlot;
    static ThreadSlot& threadSlot();

    static std::shared_ptr<RunLoop> create(bool isMain);
    void performInModes(std::function<void()> block, std::uint64_t mask);
    void performAndWaitInModes(std::function<void()> block, std::uint64_t mask);
    void afterInModes(TimeInterval delay, const void* target, std::string&& selector, Value&& object,
                      std::function<void()>&& call, std::uint64_t mask);
    /// Binds this (a new thread's) loop to the calling thread.
    void adoptCurrentThread();
    /// The thread ended: drop everything scheduled, now and later.
    void threadExited();
    // For sources and timers.
    void notifyWaiting();
    void timerInvalidated(Timer* timer);
    void timerMoved(const std::shared_ptr<Timer>& timer);

    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
