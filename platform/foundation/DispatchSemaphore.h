#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/foundation/Date.h"

namespace pf {

/// A counting semaphore. Waits with a time-out read the current Clock.
class DispatchSemaphore {
public:
    /// A negative start value is a programming error.
    explicit DispatchSemaphore(long value = 0);
    static std::shared_ptr<DispatchSemaphore> create(long value = 0);

    DispatchSemaphore(const DispatchSemaphore&) = delete;
    DispatchSemaphore& operator=(const DispatchSemaphore&) = delete;

    /// Adds one; returns whether a waiting thread was woken.
    bool signal();
    void wait();
    /// Takes one if it comes within `timeout` seconds; returns whether it did.
    bool waitFor(TimeInterval timeout);
    /// Takes one if it comes before the clock reaches `deadline` (Clock::now() time).
    bool waitUntil(TimeInterval deadline);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    long value_;
    long waiters_ = 0;
};

}  // namespace pf
