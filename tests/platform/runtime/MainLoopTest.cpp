/*
 * Checks the helpers that drive the main loop in tests: work is queued on the main loop, the
 * dispatch queues or a worker's own loop, a helper is called, and the test reads which work ran
 * and how far time moved. The fixture tests share a manual clock scope, so seconds pass without
 * real waiting, and they file delayed blocks under one target for cancelling at teardown. The last
 * two tests stand outside the fixture, one waiting in real time and one expecting the process to
 * die.
 */
#include "platform/foundation/testing/MainLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/testing/ManualClockScope.h"

using pf::Clock;
using pf::DispatchQueue;
using pf::RunLoop;
using pf::Thread;
using pf::Timer;
using testing::ElementsAre;

namespace {

class MainLoopTest : public ::testing::Test {
protected:
    // Some tests end with a block still pending, such as the one due at 7 when time stopped at 3.
    // Those blocks hold references to the test's locals, so they must be cancelled before a later
    // test runs the main loop.
    void TearDown() override { RunLoop::main().cancelPreviousPerformRequests(&target_); }
    pf::TimeInterval elapsed() const { return Clock::current().now() - start_; }

    // Must stay above start_: members are initialised in declaration order, and start_ has to read
    // the manual clock.
    pf::test::ManualClockScope clock_;
    const pf::TimeInterval start_ = Clock::current().now();
    int target_ = 0;
};

TEST_F(MainLoopTest, RunUntilStopsAtTheMomentThePredicateHolds) {
    bool first = false, second = false;
    RunLoop::main().after(3, &target_, [&] { first = true; });
    RunLoop::main().after(7, &target_, [&] { second = true; });
    EXPECT_TRUE(pf::test::runUntil([&] { return first; }, 10));
    // Time stops at 3, the deadline that made the predicate true, not at the limit of 10 or the
    // next deadline at 7.
    EXPECT_DOUBLE_EQ(elapsed(), 3.0);
    EXPECT_FALSE(second);
}

TEST_F(MainLoopTest, RunUntilGivesUpAtItsTimeOut) {
    bool late = false;
    RunLoop::main().after(7, &target_, [&] { late = true; });
    EXPECT_FALSE(pf::test::runUntil([] { return false; }, 4));
    EXPECT_DOUBLE_EQ(elapsed(), 4.0);
    EXPECT_FALSE(late);
}

TEST_F(MainLoopTest, RunUntilWaitsForWorkOnOtherThreadsBeforeMovingTime) {
    bool delivered = false;
    bool timedOut = false;
    RunLoop::main().after(10, &target_, [&] { timedOut = true; });
    DispatchQueue::global().async([&] {
        long sum = 0;
        for (int i = 0; i < 200000; ++i) sum += i % 7;
        // sum is copied because it is a local of the outer block, which may have returned before
        // the main queue runs this one.
        DispatchQueue::main().async([&, sum] { delivered = sum > 0; });
    });
    EXPECT_TRUE(pf::test::runUntil([&] { return delivered; }, 20));
    // Had the clock moved while the global queue was still computing, the block due at 10 would
    // have run before the limit of 20.
    EXPECT_FALSE(timedOut);
    EXPECT_DOUBLE_EQ(elapsed(), 0.0);
}

TEST_F(MainLoopTest, RunUntilIdleRunsWorkThatWorkQueued) {
    std::vector<int> order;
    DispatchQueue::main().async([&] {
        order.push_back(1);
        DispatchQueue::main().async([&] {
            order.push_back(3);
            RunLoop::main().after(0, &target_, [&] { order.push_back(4); });
        });
        // Pushed before 3 because the nested async call queues its block instead of running it in
        // place.
        order.push_back(2);
    });
    pf::test::runUntilIdle();
    EXPECT_THAT(order, ElementsAre(1, 2, 3, 4));
}

TEST_F(MainLoopTest, AdvanceKeepsTimeOrderAcrossThreadLoops) {
    std::mutex mutex;
    std::vector<std::string> log;
    auto note = [&](std::string entry) {
        std::lock_guard lock(mutex);
        log.push_back(entry + (Thread::isMainThread() ? " on main" : " on worker"));
    };
    auto worker = Thread::detachNewThread([] {
        RunLoop::current().addSource(pf::RunLoopSource::port(), RunLoop::kDefaultMode);
        RunLoop::current().run();
    });
    // Deadlines 1, 3 and 5 belong to the worker and 2 and 4 to the main thread, so the expected
    // log needs time to alternate between the two loops.
    worker->runLoop().addTimer(Timer::create(1, false, [&](Timer&) { note("1"); }), RunLoop::kDefaultMode);
    worker->runLoop().addTimer(Timer::create(3, false, [&](Timer&) { note("3"); }), RunLoop::kDefaultMode);
    RunLoop::main().addTimer(Timer::create(2, false, [&](Timer&) { note("2"); }), RunLoop::kDefaultMode);
    DispatchQueue::main().after(4, [&] { note("4"); });
    worker->runLoop().after(5, &target_, [&] { note("5"); });

    pf::test::advance(6);
    {
        std::lock_guard lock(mutex);
        EXPECT_THAT(log, ElementsAre("1 on worker", "2 on main", "3 on worker", "4 on main", "5 on worker"));
    }
    // The stop block has to run on the worker, since current() names the calling thread's loop.
    // Waiting for the thread to finish keeps it from outliving the locals its timers refer to.
    worker->perform([] { RunLoop::current().stop(); }, false);
    EXPECT_TRUE(pf::test::runUntil([&] { return worker->isFinished(); }, 1));
}

TEST_F(MainLoopTest, AdvanceOnADeadlineLetsABlockedWorkerTimeOutBeforeLaterWork) {
    std::mutex mutex;
    std::vector<std::string> log;
    pf::DispatchSemaphore never(0);
    DispatchQueue::global().async([&] {
        // The deadline is absolute, now plus 2. Nothing signals the semaphore, so the wait ends by
        // time-out.
        const bool got = never.waitUntil(2.0 + Clock::current().now());
        std::lock_guard lock(mutex);
        log.push_back(got ? "signalled" : "timed out");
    });
    pf::test::runUntilIdle();  // the block is waiting now
    RunLoop::main().after(3, &target_, [&] {
        std::lock_guard lock(mutex);
        log.push_back("main at 3");
    });
    // One step of 5 passes both deadlines. The worker must wake at 2 and log before the main block
    // due at 3 runs.
    pf::test::advance(5);
    std::lock_guard lock(mutex);
    EXPECT_THAT(log, ElementsAre("timed out", "main at 3"));
}

TEST(MainLoopRealClock, RunUntilWaitsInRealTime) {
    std::atomic<bool> delivered{false};
    std::thread worker([&] { DispatchQueue::main().async([&] { delivered = true; }); });
    // The limit of 10 is real time here. Waiting for the flag also ensures that the queued block,
    // which refers to a local, has run before the test returns.
    EXPECT_TRUE(pf::test::runUntil([&] { return delivered.load(); }, 10));
    worker.join();
}

TEST(MainLoopDeathTest, AdvanceNeedsAManualClock) {
    // The threadsafe style re-executes the test binary for the child process instead of continuing
    // from a bare fork, which suits a process that may already have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(pf::test::advance(1), "needs a manual clock");
}

}  // namespace
