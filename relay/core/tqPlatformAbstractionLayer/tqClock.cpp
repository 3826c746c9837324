#include "relay/core/tqPlatformAbstractionLayer/tqClock.h"

#include "relay/core/tqPlatformAbstractionLayer/Time.h"

namespace Kesp {

namespace {
// Times are kept relative to the first use of any stopwatch.
int64_t sinceEpoch() {
    static const int64_t epoch = monotonicMicroseconds();
    return monotonicMicroseconds() - epoch;
}
}  // namespace

void tqClock::start() {
    start_ = sinceEpoch();
    running_ = true;
}

void tqClock::stop() {
    stop_ = sinceEpoch();
    running_ = false;
}

int64_t tqClock::elapsed() const {
    return running_ ? sinceEpoch() - start_ : stop_ - start_;
}

}  // namespace Kesp
