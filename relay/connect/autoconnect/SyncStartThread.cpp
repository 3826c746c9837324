#include "relay/connect/autoconnect/SyncStartThread.h"

#include "relay/core/tqPlatformAbstractionLayer/Time.h"

namespace Kesp {

bool SyncStartThread::syncStart(int32_t timeoutMs) {
    // Locked before the thread starts, so its signal cannot come before we wait.
    // The time-out runs from the call, thread creation included.
    const int64_t deadline = monotonicMicroseconds() + int64_t(timeoutMs) * 1000;
    startCond_.lock();
    if (!start()) {
        startCond_.unlock();
        return false;
    }
    while (!started_) {
        const int64_t left = (deadline - monotonicMicroseconds() + 999) / 1000;
        if (left <= 0) break;
        startCond_.timedWait(static_cast<int32_t>(left));
    }
    const bool started = started_;
    startCond_.unlock();
    return started;
}

void SyncStartThread::signalStarted() {
    startCond_.lock();
    started_ = true;
    startCond_.signal();
    startCond_.unlock();
}

void SyncStartThread::run() {
    signalStarted();
    exec();
}

}  // namespace Kesp
