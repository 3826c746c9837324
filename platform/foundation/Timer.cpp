/*
 * Creates timers, runs their work and retires them. scheduledTimer hands a new timer to the
 * current thread's run loop; fire runs the work on the calling thread, and invalidate ends the
 * timer and tells its loop. mutex_ guards the state these share, while callbacks and calls into
 * the loop run with it released, and firing_ keeps the work in place for as long as a call is
 * using it.
 */
#include "platform/foundation/Timer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/detail/BlockPool.h"

namespace pf {

namespace {
// A repeating timer never fires more often than this, as on the platform.
constexpr TimeInterval kShortestRepeat = 0.0001;
}  // namespace

// Lets allocate_shared build a timer in one pooled block.
struct Timer::Made final : Timer {
    Made(TimeInterval fireTime, TimeInterval interval, bool repeats, Callback&& callback)
        : Timer(fireTime, interval, repeats, std::move(callback)) {}
};

// For a repeating timer, an interval that is too short, negative or NaN becomes kShortestRepeat.
// isRequest_ must stay declared before work_, because it tests call before work_ moves it away.
Timer::Timer(TimeInterval fireTime, TimeInterval interval, bool repeats, Callback&& callback,
             std::function<void()>&& call)
    : interval_(repeats && !(interval > kShortestRepeat) ? kShortestRepeat : interval),
      repeats_(repeats),
      isRequest_(static_cast<bool>(call)),
      work_{std::move(callback), std::move(call)},
      fireTime_(fireTime) {}

void Timer::invoke() {
    if (work_.call) {
        work_.call();
    } else if (work_.callback) {
        work_.callback(*this);
    }
}

// Needs mutex_ held. While a fire is running it yields nothing, and the last fire to finish
// collects the work instead.
Timer::Work Timer::takeWorkLocked() {
    if (firing_ > 0) return {};
    return std::move(work_);
}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::create(TimeInterval interval, bool repeats, Callback callback) {
    // A negative interval counts as no delay, so a one-shot timer of -5 is due at once.
    TimeInterval delay = interval > 0 ? interval : 0;
    if (repeats && delay < kShortestRepeat) delay = kShortestRepeat;
    return std::allocate_shared<Made>(detail::PoolAllocator<Made>{}, Clock::current().now() + delay, interval, repeats,
                                      std::move(callback));
}

std::shared_ptr<Timer> Timer::create(Date fireDate, TimeInterval interval, bool repeats, Callback callback) {
    return std::allocate_shared<Made>(detail::PoolAllocator<Made>{}, Clock::current().timeOfDate(fireDate), interval,
                                      repeats, std::move(callback));
}

std::shared_ptr<Timer> Timer::scheduledTimer(TimeInterval interval, bool repeats, Callback callback) {
    auto timer = create(interval, repeats, std::move(callback));
    RunLoop::current().addTimer(timer, RunLoop::kDefaultMode);
    return timer;
}

void Timer::fire() {
    // Keeps the timer alive should the callback drop the last other reference.
    auto self = weak_from_this().lock();
    {
        std::lock_guard lock(mutex_);
        if (!valid_.load()) return;
        ++firing_;
    }
    invoke();
    // Declared outside the lock's scope so that captured objects are destroyed after the unlock; a
    // destructor that called back into this timer would otherwise spin forever on mutex_.
    Work dropped;
    {
        std::lock_guard lock(mutex_);
        --firing_;
        if (!valid_.load()) dropped = takeWorkLocked();
    }
    if (!repeats_) invalidate();
}

void Timer::invalidate() {
    auto self = weak_from_this().lock();
    Work dropped;
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(mutex_);
        // A second call ends here, so the loop is told once.
        if (!valid_.load()) return;
        valid_.store(false, std::memory_order_release);
        dropped = takeWorkLocked();
        loop = loop_.lock();
        loop_.reset();
    }
    if (loop) loop->timerInvalidated(this);
}

bool Timer::isValid() const {
    return valid_.load();
}

Date Timer::fireDate() const {
    std::lock_guard lock(mutex_);
    return Clock::current().dateOfTime(fireTime_);
}

void Timer::setFireDate(Date date) {
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(mutex_);
        if (!valid_.load()) return;
        fireTime_ = Clock::current().timeOfDate(date);
        loop = loop_.lock();
    }
    // The loop gives the timer a new entry at the new time; the old one goes stale.
    if (loop) loop->timerMoved(shared_from_this());
}

TimeInterval Timer::timeInterval() const {
    return repeats_ ? interval_ : 0;
}

TimeInterval Timer::tolerance() const {
    std::lock_guard lock(mutex_);
    return tolerance_;
}

void Timer::setTolerance(TimeInterval tolerance) {
    std::lock_guard lock(mutex_);
    tolerance_ = tolerance > 0 ? tolerance : 0;
}

}  // namespace pf
