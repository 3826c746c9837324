#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"

#include <atomic>
#include <cstdint>

namespace Kesp {

class Thread;
class TimerImpl;

/// A periodic timer firing timeout() on the loop of a library thread. The
/// period runs from the start of each timeout() call, on the monotonic clock.
/// Destroy a timer only on the thread whose loop runs it, or while that loop
/// is not dispatching it.
class Timer {
public:
    Timer();
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    /// Restarts a running timer. Null thread: the calling thread's library thread.
    void start(uint32_t milliseconds, Thread* thread = nullptr);
    void stop();
    bool isRunning() const { return impl_.load() != nullptr; }

    virtual void timeout();

private:
    friend class TimerImpl;
    Mutex mutex_;
    std::atomic<TimerImpl*> impl_{nullptr};
};

}  // namespace Kesp
