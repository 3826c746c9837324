#pragma once

// Side-by-side runs for the benchmark programs: the project's side (A) and
// its anchor (B) run alternately, A B A B, so that a loaded machine weighs on
// both alike; what is printed is the median of the pair-by-pair ratios with
// their min and max. PELLORAN_BENCH_PAIRS sets the number of pairs (at least
// 5, the default).
//
// A benchmark that meets an error fails: every line logged at the error level
// while it runs is counted, and at its exit the first is named and the exit
// status is 1, whatever its figures.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/SystemLog.h"

namespace bench {

inline int pairs() {
    const char* v = std::getenv("PELLORAN_BENCH_PAIRS");
    const int n = v ? std::atoi(v) : 5;
    return n < 5 ? 5 : n;
}

/// Seconds of CPU the whole process used so far, user and system.
inline double processCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

inline double wallSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

/// The CPU seconds `work` takes.
template <typename F>
double cpuOf(F&& work) {
    const double start = processCpuSeconds();
    work();
    return processCpuSeconds() - start;
}

/// Seconds of CPU the calling thread used so far, to the nanosecond (the
/// process's figure counts in scheduler ticks, too coarse for a few ms).
inline double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

/// The CPU seconds `work` takes on the calling thread alone.
template <typename F>
double threadCpuOf(F&& work) {
    const double start = threadCpuSeconds();
    work();
    return threadCpuSeconds() - start;
}

/// The wall-clock seconds `work` takes.
template <typename F>
double wallOf(F&& work) {
    const double start = wallSeconds();
    work();
    return wallSeconds() - start;
}

struct Ratios {
    std::vector<double> ratios;
    double a = 0;  // sums of the measures of each side
    double b = 0;

    double median() const {
        std::vector<double> r = ratios;
        std::sort(r.begin(), r.end());
        const std::size_t n = r.size();
        return n % 2 ? r[n / 2] : (r[n / 2 - 1] + r[n / 2]) / 2;
    }
    double min() const { return *std::min_element(ratios.begin(), ratios.end()); }
    double max() const { return *std::max_element(ratios.begin(), ratios.end()); }
};

/// Runs `a` then `b`, `n` times; each returns its measure (a cost: seconds,
/// or a rate when `rate` is set). The ratio of a pair is A's cost over B's
/// (or A's rate over B's), so "1.3x" means A costs 1.3 times as much.
template <typename A, typename B>
Ratios alternate(int n, A&& a, B&& b) {
    Ratios out;
    a();  // a first run of each warms caches and pools
    b();
    for (int i = 0; i < n; ++i) {
        const double x = a();
        const double y = b();
        out.a += x;
        out.b += y;
        out.ratios.push_back(y > 0 ? x / y : 0);
    }
    return out;
}

/// Whether any figure missed its target so far: a benchmark exits non-zero then.
inline bool& anyMissed() {
    static bool missed = false;
    return missed;
}

/// The errors logged while the benchmark runs. Never destroyed: it is read
/// at exit, after the statics.
struct LoggedErrors {
    std::mutex mutex;
    long count = 0;
    std::string first;
};

inline LoggedErrors& loggedErrors() {
    static LoggedErrors* errors = new LoggedErrors;
    return *errors;
}

/// At exit: a benchmark that logged an error fails, the error named.
inline void failOnLoggedErrors() {
    LoggedErrors& errors = loggedErrors();
    std::lock_guard lock(errors.mutex);
    if (errors.count == 0) return;
    std::fflush(stdout);
    std::fprintf(stderr, "FAIL: %ld error%s logged while the benchmark ran; the first: %s\n", errors.count,
                 errors.count == 1 ? "" : "s", errors.first.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

/// Installed before main: every error-level line is counted, and the exit checks.
inline const bool errorsFailTheBenchmark = [] {
    pf::SystemLog::setErrorObserver([](std::string_view message) {
        LoggedErrors& errors = loggedErrors();
        std::lock_guard lock(errors.mutex);
        if (errors.count++ == 0) errors.first.assign(message);
    });
    std::atexit(failOnLoggedErrors);
    return true;
}();

/// Ends a benchmark that composed the application as main ends it: the
/// services' background threads are not joined, so no static is torn down
/// under a block they still run; the errors logged are checked first.
[[noreturn]] inline void endLikeTheApplication(int status) {
    std::fflush(stdout);
    failOnLoggedErrors();
    std::_Exit(status);
}

/// "PASS" or "FAIL" for a figure, noting a miss for the exit status.
inline const char* verdict(bool met) {
    if (!met) anyMissed() = true;
    return met ? "PASS" : "FAIL";
}

/// Prints one line: the name, the median with min and max, and whether the
/// target holds (`atMost`: the median must not exceed it; else reach it).
inline bool report(const std::string& name, const Ratios& r, double target, bool atMost) {
    const double m = r.median();
    const bool met = atMost ? m <= target : m >= target;
    std::printf("%-56s median %.2fx (min %.2f, max %.2f) over %zu pairs; target %s%.2fx: %s\n", name.c_str(), m,
                r.min(), r.max(), r.ratios.size(), atMost ? "<=" : ">=", target, verdict(met));
    std::fflush(stdout);
    return met;
}

}  // namespace bench

/// BENCHMARK_MAIN(), exiting non-zero when a figure missed its target.
#define PELLORAN_BENCHMARK_MAIN()              \
    int main(int argc, char** argv) {          \
        ::benchmark::Initialize(&argc, argv);  \
        ::benchmark::RunSpecifiedBenchmarks(); \
        ::benchmark::Shutdown();               \
        return ::bench::anyMissed() ? 1 : 0;   \
    }
