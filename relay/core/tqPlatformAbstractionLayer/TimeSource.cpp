#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"

#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"

#include <time.h>

#include <atomic>

namespace Kesp {

namespace {

class SystemMonotonicSource : public TimeSource {
public:
    int64_t nowMicroseconds() const override {
        timespec ts;
        KESP_CHECK_ZERO(clock_gettime(CLOCK_MONOTONIC, &ts));
        return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
    }
    bool isSystemClock() const override { return true; }
};

const SystemMonotonicSource systemSource;
std::atomic<const TimeSource*> installed{nullptr};

}  // namespace

const TimeSource& TimeSource::current() {
    const TimeSource* s = installed.load(std::memory_order_acquire);
    return s != nullptr ? *s : systemSource;
}

void TimeSource::install(const TimeSource* source) {
    installed.store(source, std::memory_order_release);
}

}  // namespace Kesp
