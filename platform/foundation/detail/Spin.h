#pragma once

// A short wait on the CPU before a thread goes to sleep. Two threads that
// hand work to each other within microseconds then spare each other a
// wake-up and a sleep, which cost far more than the hand-over itself. A thread
// spins only while its work keeps coming back quickly, so an idle thread
// sleeps at once, and with few cores nobody spins: the spinner would keep
// the very thread it waits for off the CPU.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace pf::detail {

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

class AdaptiveSpin {
public:
    using Clock = std::chrono::steady_clock;
    /// How long one spin lasts at most.
    static constexpr Clock::duration kSpin = std::chrono::microseconds(200);
    /// A sleep shorter than this means work is coming back quickly.
    static constexpr Clock::duration kShortSleep = std::chrono::milliseconds(1);

    /// Spins until `until()` holds, if work came back quickly lately; true
    /// when it held (no need to sleep).
    template <typename Predicate>
    bool spin(Predicate until) {
        if (!quick_ || !enoughCores()) return false;
        const auto end = Clock::now() + kSpin;
        for (int i = 0;; ++i) {
            if (until()) return true;
            cpuRelax();
            // The clock costs more than a pause: look at it now and then.
            if ((i & 63) == 63 && Clock::now() >= end) break;
        }
        if (until()) return true;
        return false;
    }

    /// Spins until `counter` moves on from `seen`.
    bool spinUntilChanged(const std::atomic<std::uint64_t>& counter, std::uint64_t seen) {
        return spin([&] { return counter.load(std::memory_order_acquire) != seen; });
    }

    /// Brackets a sleep, to learn whether work comes back quickly.
    void sleeping() { sleptAt_ = Clock::now(); }
    void woke() { quick_ = Clock::now() - sleptAt_ < kShortSleep; }

private:
    static bool enoughCores() {
        static const bool enough = std::thread::hardware_concurrency() >= 4;
        return enough;
    }

    bool quick_ = true;
    Clock::time_point sleptAt_{};
};

}  // namespace pf::detail
