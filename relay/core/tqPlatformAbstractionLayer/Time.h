#pragma once

#include <cstdint>

namespace Kesp {

/// The wall clock (time of day). 0 on success, the platform result otherwise.
int getSystemTimeOfDay(int64_t* seconds, int32_t* microseconds);
/// The library's monotonic time (the installed TimeSource). 0 on success.
int getSystemMonotonicTime(int64_t* seconds, int32_t* microseconds);
/// The library's monotonic time in microseconds.
int64_t monotonicMicroseconds();
/// Sleeps the calling thread (real time).
void TimerSleep(uint32_t milliseconds);

}  // namespace Kesp
