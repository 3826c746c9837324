#include "relay/core/tqPlatformAbstractionLayer/Cond.h"

#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"

#include <cerrno>

namespace Kesp {

namespace {
// Under a non-system time source a timed wait re-reads that source this often.
constexpr long kManualSliceNanoseconds = 1000000;
}  // namespace

Cond::Cond() {
    pthread_mutexattr_t attr;
    KESP_CHECK_ZERO(pthread_mutexattr_init(&attr));
    KESP_CHECK_ZERO(pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE));
    KESP_CHECK_ZERO(pthread_mutex_init(&mutex_, &attr));
    pthread_mutexattr_destroy(&attr);
    pthread_condattr_t cattr;
    KESP_CHECK_ZERO(pthread_condattr_init(&cattr));
    KESP_CHECK_ZERO(pthread_condattr_setclock(&cattr, CLOCK_MONOTONIC));
    KESP_CHECK_ZERO(pthread_cond_init(&cond_, &cattr));
    pthread_condattr_destroy(&cattr);
}

Cond::~Cond() {
    pthread_cond_destroy(&cond_);
    pthread_mutex_destroy(&mutex_);
}

void Cond::lock() {
    const int nErr = pthread_mutex_lock(&mutex_);
    KESP_ASSERT(nErr == 0);
}

void Cond::unlock() {
    const int nErr = pthread_mutex_unlock(&mutex_);
    KESP_ASSERT(nErr == 0);
}

bool Cond::wait() {
    ++waiters_;
    pthread_cond_wait(&cond_, &mutex_);
    --waiters_;
    return true;
}

timespec Cond::deadlineAfter(const timespec& now, int32_t milliseconds) {
    timespec deadline;
    deadline.tv_sec = now.tv_sec + milliseconds / 1000;
    long nsec = now.tv_nsec + static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nsec >= 1000000000L) {
        nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    deadline.tv_nsec = nsec;
    return deadline;
}

bool Cond::timedWait(int32_t waitInMillisecond) {
    if (waitInMillisecond == 0) return wait();
    KESP_ASSERT(waitInMillisecond > 0);
    const TimeSource& source = TimeSource::current();
    bool woken = true;
    ++waiters_;
    if (source.isSystemClock()) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const timespec deadline = deadlineAfter(now, waitInMillisecond);
        int nRes;
        do {
            nRes = pthread_cond_timedwait(&cond_, &mutex_, &deadline);
        } while (nRes == EINTR);
        if (nRes == ETIMEDOUT) {
            woken = false;
        } else {
            KESP_ASSERT(nRes == 0);
        }
    } else {
        // A test clock: wait in short real slices until a wake-up arrives or
        // the test clock passes the deadline.
        const int64_t deadline = source.nowMicroseconds() + static_cast<int64_t>(waitInMillisecond) * 1000;
        const uint64_t seen = wakeups_.load();
        for (;;) {
            if (wakeups_.load() != seen) break;
            if (source.nowMicroseconds() >= deadline) {
                woken = false;
                break;
            }
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            timespec slice = now;
            slice.tv_nsec += kManualSliceNanoseconds;
            if (slice.tv_nsec >= 1000000000L) {
                slice.tv_nsec -= 1000000000L;
                ++slice.tv_sec;
            }
            const int nRes = pthread_cond_timedwait(&cond_, &mutex_, &slice);
            KESP_ASSERT(nRes == 0 || nRes == ETIMEDOUT || nRes == EINTR);
        }
    }
    --waiters_;
    return woken;
}

bool Cond::signal() {
    lock();
    if (waiters_ > 0) {
        wakeups_.fetch_add(1);
        pthread_cond_signal(&cond_);
    }
    unlock();
    return true;
}

bool Cond::broadcast() {
    lock();
    wakeups_.fetch_add(1);
    pthread_cond_broadcast(&cond_);
    unlock();
    return true;
}

}  // namespace Kesp
