#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "RuntimeTestSupport.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

namespace {

double processCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Measures idleness, not speed: a process that only waits uses next to no CPU
// however loaded the machine is, so this holds on any machine; a waiting
// thread that spins or polls fails it.
TEST(IdleProcess, AnIdleMainLoopAndWorkerPoolUseNoCPU) {
    pf::RunLoop::designateMainThread();
    // Start the worker pool at every priority and let its threads go idle.
    pftest::Counter ran;
    for (auto priority : {pf::DispatchQueue::Priority::High, pf::DispatchQueue::Priority::Default,
                          pf::DispatchQueue::Priority::Low, pf::DispatchQueue::Priority::Background}) {
        pf::DispatchQueue::global(priority).async([&] { ran.add(); });
    }
    ASSERT_TRUE(ran.waitFor(4));
    // Something far off keeps the main loop's default mode from being empty.
    auto distant = pf::Timer::scheduledTimer(3600, false, [](pf::Timer&) {});

    constexpr double kWall = 2.0;
    const double cpuBefore = processCPUSeconds();
    const auto start = std::chrono::steady_clock::now();
    const pf::Date until = pf::Date::now().dateByAddingTimeInterval(kWall);
    while (pf::Date::now() < until) pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, until);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = processCPUSeconds() - cpuBefore;
    distant->invalidate();

    EXPECT_GE(wall, kWall - 0.05);
    EXPECT_LT(cpu, 0.02 * wall) << "CPU seconds used while idle over " << wall << " s of wall time";
}

}  // namespace
