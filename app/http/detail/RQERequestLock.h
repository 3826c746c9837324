#pragma once

#include <mutex>

namespace rqe::detail {

/// A request's lock, recursive. A thread other than the main one that holds
/// any request's lock keeps its hand-overs to the main thread until it holds
/// none: the callbacks there take the lock, and would otherwise sleep until
/// this thread lets go of it. The hand-overs keep their order.
class RequestLock {
public:
    void lock();
    bool try_lock();
    void unlock();

private:
    std::recursive_mutex mutex_;
};

}  // namespace rqe::detail
