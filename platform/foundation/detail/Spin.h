#pragma once

// A short wait on the CPU before a thread goes to sleep. Two threads that
// hand work to each other within microseconds then spare each other a
// wake-up and a sleep, which cost far more than the hand-over itself. A thread
// spins only while its work keeps coming back quickly, so an idle thread
// sleeps at once; and on a machine without idle cores nobody spins.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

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
    /// A gap this long between two looks at the clock means the spinner was
    /// taken off the CPU: the machine is busy, and spinning only delays work.
    static constexpr Clock::duration kPreempted = std::chrono::microseconds(500);

    /// Spins until `until()` holds, if work came back quickly lately and the
    /// machine has cores to spare; true when it held (no need to sleep).
    template <typename Predicate>
    bool spin(Predicate until) {
        if (!quick_ || !coresToSpare()) return false;
        auto last = Clock::now();
        const auto end = last + kSpin;
        for (;;) {
            if (until()) return true;
            cpuRelax();
            const auto now = Clock::now();
            if (now - last > kPreempted) {
                busyUntil() = now + kBusyBackOff;
                break;
            }
            if (now >= end) break;
            last = now;
        }
        return until();
    }

    /// Spins until `counter` moves on from `seen`.
    bool spinUntilChanged(const std::atomic<std::uint64_t>& counter, std::uint64_t seen) {
        return spin([&] { return counter.load(std::memory_order_acquire) != seen; });
    }

    /// Brackets a sleep, to learn whether work comes back quickly.
    void sleeping() { sleptAt_ = Clock::now(); }
    void woke() { quick_ = Clock::now() - sleptAt_ < kShortSleep; }

private:
    /// After a spinner was preempted, nobody spins for this long.
    static constexpr Clock::duration kBusyBackOff = std::chrono::milliseconds(100);
    /// The load average is looked at this often.
    static constexpr Clock::duration kLoadInterval = std::chrono::milliseconds(100);

    static std::atomic<Clock::time_point>& busyUntil() {
        static std::atomic<Clock::time_point> until{Clock::time_point{}};
        return until;
    }

    // The cores this process may run on: fewer than the machine has when an
    // affinity mask or a CPU set restricts it.
    static unsigned usableCores() {
#if defined(__linux__)
        cpu_set_t set;
        CPU_ZERO(&set);
        if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
        return std::thread::hardware_concurrency();
    }

    // Spinning pays only while some cores are idle: a spinner that the
    // scheduler takes off the CPU holds up the very work it waits for.
    static bool coresToSpare() {
        static const unsigned cores = usableCores();
        if (cores < 4) return false;
        const auto now = Clock::now();
        if (now < busyUntil().load(std::memory_order_relaxed)) return false;
        static std::atomic<Clock::time_point> nextLook{Clock::time_point{}};
        static std::atomic<bool> spare{true};
        if (now >= nextLook.load(std::memory_order_relaxed)) {
            nextLook.store(now + kLoadInterval, std::memory_order_relaxed);
            double load = 0;
            spare.store(::getloadavg(&load, 1) == 1 && load < cores / 2.0, std::memory_order_relaxed);
        }
        return spare.load(std::memory_order_relaxed);
    }

    bool quick_ = true;
    Clock::time_point sleptAt_{};
};

}  // namespace pf::detail
