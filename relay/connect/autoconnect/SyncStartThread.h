#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Cond.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"

#include <cstdint>

namespace Kesp {

/// A library thread whose starter waits, with a time-out, until the new
/// thread has signalled that it runs.
class SyncStartThread : public Thread {
public:
    /// True when the thread signalled its start within the time-out; false
    /// also when the thread could not be started at all. The thread object
    /// is never stopped here: its owner decides.
    bool syncStart(int32_t timeoutMs);
    /// Signals the start, then runs the event loop until stop().
    void run() override;

protected:
    /// What a replaced run() calls first.
    void signalStarted();

private:
    Cond startCond_;
    bool started_ = false;  // guarded by startCond_
};

}  // namespace Kesp
