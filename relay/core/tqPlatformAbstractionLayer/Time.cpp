#include "relay/core/tqPlatformAbstractionLayer/Time.h"

#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"

#include <sys/time.h>
#include <time.h>

#include <cerrno>

namespace Kesp {

int getSystemTimeOfDay(int64_t* seconds, int32_t* microseconds) {
    timeval tv;
    const int r = gettimeofday(&tv, nullptr);
    if (r != 0) return r;
    *seconds = tv.tv_sec;
    *microseconds = static_cast<int32_t>(tv.tv_usec);
    return 0;
}

int getSystemMonotonicTime(int64_t* seconds, int32_t* microseconds) {
    const int64_t now = monotonicMicroseconds();
    *seconds = now / 1000000;
    *microseconds = static_cast<int32_t>(now % 1000000);
    return 0;
}

int64_t monotonicMicroseconds() {
    return TimeSource::current().nowMicroseconds();
}

void TimerSleep(uint32_t milliseconds) {
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace Kesp
