// The runtime's main-queue posting and timer firing, side by side with a
// plain asio io_context doing the same work on one thread.

#include <benchmark/benchmark.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

namespace {

// Runs the main loop's ready work; all that was posted is due and must have run.
void drainMainLoop(benchmark::State& state, const long& counter, long expected) {
    while (pf::RunLoop::main().runReadyWork()) {
    }
    if (counter != expected) state.SkipWithError("the main loop left work behind");
}

void BM_MainQueuePostAndDrain(benchmark::State& state) {
    const auto n = state.range(0);
    auto& queue = pf::DispatchQueue::main();
    long counter = 0;
    long expected = 0;
    for (auto _ : state) {
        for (long i = 0; i < n; ++i) queue.async([&counter] { ++counter; });
        drainMainLoop(state, counter, expected += n);
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_AsioPostAndRun(benchmark::State& state) {
    const auto n = state.range(0);
    boost::asio::io_context io;
    long counter = 0;
    for (auto _ : state) {
        for (long i = 0; i < n; ++i) boost::asio::post(io, [&counter] { ++counter; });
        io.run();
        io.restart();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * n);
}

// N timers with distinct fire dates, all due when the loop runs, so that the
// benchmark measures scheduling and firing rather than waiting.
void BM_RunLoopTimers(benchmark::State& state) {
    const auto n = state.range(0);
    auto& loop = pf::RunLoop::main();
    long counter = 0;
    long expected = 0;
    for (auto _ : state) {
        const pf::Date now = pf::Date::now();
        for (long i = 0; i < n; ++i) {
            auto timer = pf::Timer::create(now.dateByAddingTimeInterval(-1e-6 * static_cast<double>(n - i)), 0, false,
                                           [&counter](pf::Timer&) { ++counter; });
            loop.addTimer(timer, pf::RunLoop::kDefaultMode);
        }
        drainMainLoop(state, counter, expected += n);
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_RunLoopDelayedPerforms(benchmark::State& state) {
    const auto n = state.range(0);
    auto& loop = pf::RunLoop::main();
    long counter = 0;
    long expected = 0;
    int target = 0;
    for (auto _ : state) {
        for (long i = 0; i < n; ++i) loop.after(0, &target, [&counter] { ++counter; });
        drainMainLoop(state, counter, expected += n);
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_AsioSteadyTimers(benchmark::State& state) {
    const auto n = state.range(0);
    boost::asio::io_context io;
    long counter = 0;
    std::vector<boost::asio::steady_timer> timers;
    timers.reserve(static_cast<std::size_t>(n));
    for (auto _ : state) {
        const auto now = std::chrono::steady_clock::now();
        for (long i = 0; i < n; ++i) {
            timers.emplace_back(io, now - std::chrono::microseconds(n - i));
            timers.back().async_wait([&counter](const boost::system::error_code&) { ++counter; });
        }
        io.run();
        io.restart();
        timers.clear();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_MainQueuePostAndDrain)->Arg(1000)->Arg(100000);
BENCHMARK(BM_AsioPostAndRun)->Arg(1000)->Arg(100000);
BENCHMARK(BM_RunLoopTimers)->Arg(1000)->Arg(100000);
BENCHMARK(BM_RunLoopDelayedPerforms)->Arg(1000)->Arg(100000);
BENCHMARK(BM_AsioSteadyTimers)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
