/*
 * Builds a condition on a mutex, a condition variable and two counters that the mutex guards.
 * signal() and broadcast() wake every waiter, but only as many return as there are wakeups owed,
 * each taking one.
 */
#include "platform/foundation/Condition.h"

#include "platform/foundation/Activity.h"
#include "platform/foundation/Clock.h"

namespace pf {

void Condition::lock() {
    mutex_.lock();
    owner_.store(std::this_thread::get_id());
}

void Condition::unlock() {
    owner_.store(std::thread::id());
    mutex_.unlock();
}

bool Condition::try_lock() {
    if (!mutex_.try_lock()) return false;
    owner_.store(std::this_thread::get_id());
    return true;
}

bool Condition::heldByCaller() const {
    return owner_.load() == std::this_thread::get_id();
}

bool Condition::waitUntil(TimeInterval deadline) {
    // The caller already holds the mutex, so it is adopted here and handed back still locked by
    // release() below.
    std::unique_lock lock(mutex_, std::adopt_lock);
    owner_.store(std::thread::id());
    ++waiters_;
    const bool woken = Activity::wait(
        lock, cv_, [this] { return wakeups_ > 0; }, deadline);
    --waiters_;
    if (woken) --wakeups_;
    owner_.store(std::this_thread::get_id());
    lock.release();
    return woken;
}

void Condition::wait() {
    waitUntil(Clock::kForever);
}

bool Condition::waitUntilDate(Date limit) {
    return waitUntil(Clock::current().timeOfDate(limit));
}

// Callers usually hold the lock; the counters need it either way.
void Condition::signal() {
    std::unique_lock<std::mutex> lock;
    // The mutex is not recursive, so a caller that holds it must not lock it again.
    if (!heldByCaller()) lock = std::unique_lock(mutex_);
    // Capped at the waiters: with two waiting, a third signal adds nothing.
    if (wakeups_ < waiters_) ++wakeups_;
    cv_.notify_all();
}

void Condition::broadcast() {
    std::unique_lock<std::mutex> lock;
    if (!heldByCaller()) lock = std::unique_lock(mutex_);
    wakeups_ = waiters_;
    cv_.notify_all();
}

}  // namespace pf
