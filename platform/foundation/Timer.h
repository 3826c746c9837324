#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"

namespace pf {

class RunLoop;

/// A one-shot or repeating timer on a run loop, timed by the current Clock.
/// A repeating timer that falls behind skips the fire dates it missed. The
/// loop keeps the timer until it is invalidated (a one-shot timer is
/// invalidated after it fired); invalidating drops the callback.
class Timer : public Object, public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    /// A timer first due `interval` seconds from now, not yet scheduled.
    static std::shared_ptr<Timer> create(TimeInterval interval, bool repeats, Callback callback);
    /// A timer first due at `fireDate`, not yet scheduled.
    static std::shared_ptr<Timer> create(Date fireDate, TimeInterval interval, bool repeats, Callback callback);
    /// A timer scheduled on the current thread's loop in the default mode.
    static std::shared_ptr<Timer> scheduledTimer(TimeInterval interval, bool repeats, Callback callback);

    ~Timer() override;

    /// Calls the callback now on the calling thread; a one-shot timer is then invalidated.
    void fire();
    /// Stops the timer for good; it never fires after this returns on its loop's thread.
    void invalidate();
    bool isValid() const;

    Date fireDate() const;
    /// Moves the next fire to `date` (a repeating timer continues from there).
    void setFireDate(Date date);
    TimeInterval timeInterval() const;
    /// Recorded only: this runtime fires timers on time.
    TimeInterval tolerance() const;
    void setTolerance(TimeInterval tolerance);

protected:
    // The work is taken by reference so that it is moved once, into the timer.
    Timer(TimeInterval fireTime, TimeInterval interval, bool repeats, Callback&& callback,
          std::function<void()>&& call = {});

private:
    friend class RunLoop;
    struct Made;

    // What the timer runs: a callback, or a plain call for a delayed perform.
    struct Work {
        Callback callback;
        std::function<void()> call;
    };
    void invoke();
    /// The work, to be destroyed by the caller outside any lock; empty while a call runs.
    Work takeWorkLocked();

    // Held for a few instructions at a time, never while calling out; a lock
    // this small keeps timers cheap to make and fire.
    class SpinLock {
    public:
        void lock() noexcept {
            while (held_.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
        }
        void unlock() noexcept { held_.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> held_{false};
    };

    // Guarded by mutex_; valid_ is also readable without it. The work is read
    // unlocked while firing_ > 0: nothing takes it then.
    mutable SpinLock mutex_;
    const TimeInterval interval_;
    const bool repeats_;
    const bool isRequest_;  // a delayed perform
    Work work_;
    int firing_ = 0;
    bool armed_ = false;  // a fire is pending on its loop
    TimeInterval fireTime_;
    TimeInterval tolerance_ = 0;
    std::weak_ptr<RunLoop> loop_;
    std::atomic<std::uint64_t> modes_{0};
    std::atomic<bool> valid_{true};

    // The loop's timer queue; guarded by the loop's lock. Of the queue's
    // entries for this timer only the one carrying seq_ is live.
    static constexpr std::uint64_t kNotQueued = ~std::uint64_t{0};
    std::uint64_t seq_ = kNotQueued;
    std::uint32_t entries_ = 0;        // queue entries, live or stale
    std::shared_ptr<Timer> retained_;  // the loop's reference while it has entries
};

}  // namespace pf
