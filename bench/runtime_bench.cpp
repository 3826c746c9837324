// The runtime's main-queue posting, timers and delayed performs, side by side
// with a plain asio io_context doing the same work on one thread: A B pairs
// of the CPU time (user and system) of 500,000 items in rounds of N, N at
// 1,000 and 100,000. Targets: timers and delayed performs at most 1.5x asio.
//
//   build/plain/bench/bench_runtime_bench   (build it first; PELLORAN_BENCH_PAIRS=5)

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Pairs.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

namespace {

constexpr long kItems = 500000;

// Runs the main loop's ready work; all that was posted is due and must have run.
void drainMainLoop(const long& counter, long expected) {
    while (pf::RunLoop::main().runReadyWork()) {
    }
    if (counter != expected) {
        std::fprintf(stderr, "the main loop left work behind\n");
        std::exit(1);
    }
}

double mainQueuePosts(long n) {
    auto& queue = pf::DispatchQueue::main();
    long counter = 0;
    return bench::cpuOf([&] {
        for (long round = 0, expected = 0; round < kItems / n; ++round) {
            for (long i = 0; i < n; ++i) queue.async([&counter] { ++counter; });
            drainMainLoop(counter, expected += n);
        }
    });
}

double asioPosts(long n) {
    boost::asio::io_context io;
    long counter = 0;
    return bench::cpuOf([&] {
        for (long round = 0; round < kItems / n; ++round) {
            for (long i = 0; i < n; ++i) boost::asio::post(io, [&counter] { ++counter; });
            io.run();
            io.restart();
        }
    });
}

// N timers with distinct fire dates, all due when the loop runs, so that the
// benchmark measures scheduling and firing rather than waiting.
double runLoopTimers(long n) {
    auto& loop = pf::RunLoop::main();
    long counter = 0;
    return bench::cpuOf([&] {
        for (long round = 0, expected = 0; round < kItems / n; ++round) {
            const pf::Date now = pf::Date::now();
            for (long i = 0; i < n; ++i) {
                auto timer = pf::Timer::create(now.dateByAddingTimeInterval(-1e-6 * static_cast<double>(n - i)), 0,
                                               false, [&counter](pf::Timer&) { ++counter; });
                loop.addTimer(timer, pf::RunLoop::kDefaultMode);
            }
            drainMainLoop(counter, expected += n);
        }
    });
}

double runLoopDelayedPerforms(long n) {
    auto& loop = pf::RunLoop::main();
    long counter = 0;
    int target = 0;
    return bench::cpuOf([&] {
        for (long round = 0, expected = 0; round < kItems / n; ++round) {
            for (long i = 0; i < n; ++i) loop.after(0, &target, [&counter] { ++counter; });
            drainMainLoop(counter, expected += n);
        }
    });
}

// What a timer costs asio: one steady_timer each, due at once.
double asioSteadyTimers(long n) {
    boost::asio::io_context io;
    long counter = 0;
    std::vector<boost::asio::steady_timer> timers;
    timers.reserve(static_cast<std::size_t>(n));
    return bench::cpuOf([&] {
        for (long round = 0; round < kItems / n; ++round) {
            const auto now = std::chrono::steady_clock::now();
            for (long i = 0; i < n; ++i) {
                timers.emplace_back(io, now - std::chrono::microseconds(n - i));
                timers.back().async_wait([&counter](const boost::system::error_code&) { ++counter; });
            }
            io.run();
            io.restart();
            timers.clear();
        }
    });
}

}  // namespace

int main() {
    const int pairs = bench::pairs();
    bool met = true;
    for (long n : {1000L, 100000L}) {
        const std::string at = " at " + std::to_string(n);
        auto timers = bench::alternate(
            pairs, [n] { return runLoopTimers(n); }, [n] { return asioSteadyTimers(n); });
        met &= bench::report("timers vs asio steady_timer" + at, timers, 1.5, true);
        auto performs = bench::alternate(
            pairs, [n] { return runLoopDelayedPerforms(n); }, [n] { return asioSteadyTimers(n); });
        met &= bench::report("delayed performs vs asio steady_timer" + at, performs, 1.5, true);
        auto posts = bench::alternate(
            pairs, [n] { return mainQueuePosts(n); }, [n] { return asioPosts(n); });
        bench::report("main-queue blocks vs asio post" + at, posts, 1.5, true);
        std::printf("  ns per item: timers %.0f, asio timers %.0f, performs %.0f, blocks %.0f, asio posts %.0f\n",
                    1e9 * timers.a / (pairs * kItems), 1e9 * timers.b / (pairs * kItems),
                    1e9 * performs.a / (pairs * kItems), 1e9 * posts.a / (pairs * kItems),
                    1e9 * posts.b / (pairs * kItems));
    }
    return met ? 0 : 1;
}
