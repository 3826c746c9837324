#pragma once

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdint>

namespace Kesp {

/// A condition variable with its own recursive mutex. Time-outs are measured
/// on the library's time source (monotonic), never on the wall clock.
class Cond {
public:
    Cond();
    ~Cond();
    Cond(const Cond&) = delete;
    Cond& operator=(const Cond&) = delete;

    void lock();
    void unlock();
    /// The caller holds the lock. Returns true.
    bool wait();
    /// The caller holds the lock. 0 waits without limit; a negative value is a
    /// programming error. True when woken, false on time-out.
    bool timedWait(int32_t milliseconds);
    /// Wakes one waiter when there is one; a signal with no waiter is lost.
    bool signal();
    bool broadcast();

    /// The absolute deadline ms milliseconds after now, nanoseconds normalised.
    static timespec deadlineAfter(const timespec& now, int32_t milliseconds);

private:
    pthread_mutex_t mutex_;
    pthread_cond_t cond_;
    int32_t waiters_ = 0;               // guarded by mutex_
    std::atomic<uint64_t> wakeups_{0};  // bumped by each signal that reaches a waiter, and broadcast
};

}  // namespace Kesp
