#pragma once

#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"

#include <atomic>

namespace Kesp {

/// A time source that moves only when told to (tests).
class ManualTimeSource : public TimeSource {
public:
    explicit ManualTimeSource(int64_t startMicroseconds = 1000000000) : now_(startMicroseconds) {}

    int64_t nowMicroseconds() const override { return now_.load(std::memory_order_acquire); }
    void advanceMilliseconds(int64_t ms) { now_.fetch_add(ms * 1000, std::memory_order_acq_rel); }
    void advanceMicroseconds(int64_t us) { now_.fetch_add(us, std::memory_order_acq_rel); }

private:
    std::atomic<int64_t> now_;
};

}  // namespace Kesp
