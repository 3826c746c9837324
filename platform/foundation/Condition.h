#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/foundation/Date.h"

namespace pf {

/// A lock with a condition: lock, test the predicate, wait, unlock. A signal
/// wakes one waiter, a broadcast all that wait now; a signal with nobody
/// waiting is lost, as on the platform. Waits with a limit read the current Clock.
class Condition {
public:
    Condition() = default;
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    void lock();
    void unlock();
    bool try_lock();

    /// Called with the lock held; releases it while waiting and holds it again on return.
    void wait();
    /// The same, giving up at `limit`; returns whether it was signalled.
    bool waitUntilDate(Date limit);
    void signal();
    void broadcast();

private:
    bool heldByCaller() const;
    bool waitUntil(TimeInterval deadline);

    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    std::condition_variable cv_;
    long waiters_ = 0;
    long wakeups_ = 0;  // signals owed to current waiters
};

}  // namespace pf
