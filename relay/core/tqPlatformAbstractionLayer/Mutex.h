#pragma once

#include <pthread.h>

namespace Kesp {

/// A recursive mutex: the holder may lock it again. Platform errors are fatal.
class Mutex {
public:
    Mutex();
    /// Waits for a holder on another thread to release it first.
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    void unlock();

private:
    pthread_mutex_t mutex_;
};

}  // namespace Kesp
