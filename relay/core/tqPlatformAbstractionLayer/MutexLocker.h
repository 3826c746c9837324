#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"

namespace Kesp {

/// Locks a Kesp::Mutex for its own lifetime.
class MutexLocker {
public:
    explicit MutexLocker(Mutex* mutex) : mutex_(mutex) { mutex_->lock(); }
    explicit MutexLocker(Mutex& mutex) : MutexLocker(&mutex) {}
    ~MutexLocker() { mutex_->unlock(); }
    MutexLocker(const MutexLocker&) = delete;
    MutexLocker& operator=(const MutexLocker&) = delete;

private:
    Mutex* mutex_;
};

}  // namespace Kesp
