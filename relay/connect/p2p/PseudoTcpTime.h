#pragma once

#include <cstdint>

namespace Kesp {
namespace talk_base {

/// The pseudo-TCP's clock: the library's monotonic time (so wall-clock steps
/// do not stall or fire its timers) in milliseconds, cut to 32 bits.
uint32_t Time();
/// a - b as a signed number, so comparisons survive the 32-bit wrap.
inline int32_t TimeDiff(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b);
}

}  // namespace talk_base
}  // namespace Kesp
