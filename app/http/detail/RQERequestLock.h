#pragma once

#include <mutex>

namespace rqe::detail {

/// A request's lock, recursive. A thread other than the main one that holds
/// any request's lock keeps its hand-overs to the main thread (performOnMain,
/// performOnMainAfter) until it is about to hold none: the callbacks there
/// take the lock, and would otherwise sleep until this thread lets go of it.
/// The hand-overs keep their order, also after those of the thread that held
/// the lock before.
class RequestLock {
public:
    void lock();
    bool try_lock();
    void unlock();

private:
    std::recursive_mutex mutex_;
};

}  // namespace rqe::detail
