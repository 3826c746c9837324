#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>

#include "EngineTestSupport.h"

namespace {

double processCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Measures idleness, not speed: once its request has ended the engine only
// waits, which costs next to no CPU on any machine; a network thread, queue
// or main-thread hand-over that spins or polls fails it.
TEST(RQEIdleEngine, AfterItsRequestEndedTheEngineUsesNoCPU) {
    // Nothing listens on the discard port: the request fails at once, after
    // the queue, the network thread and the main thread have all taken part.
    auto request = RQEHTTPRequest::requestWithURL(enginetest::url("http://127.0.0.1:9/"));
    auto delegate = enginetest::runToEnd(request);
    ASSERT_TRUE(delegate->ended());

    constexpr double kWall = 2.0;
    const double cpuBefore = processCPUSeconds();
    const auto start = std::chrono::steady_clock::now();
    double wall = 0;
    while ((wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()) < kWall) {
        rqe::detail::runMainLoopOnce(kWall - wall);
    }
    const double cpu = processCPUSeconds() - cpuBefore;

    EXPECT_LT(cpu, 0.02 * wall) << "CPU seconds used while idle over " << wall << " s of wall time";
}

}  // namespace
