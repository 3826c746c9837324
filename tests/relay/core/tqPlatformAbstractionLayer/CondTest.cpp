#include "relay/core/tqPlatformAbstractionLayer/Cond.h"

#include "relay/core/tqPlatformAbstractionLayer/AsyncPtrQueue.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"
#include "relay/core/tqPlatformAbstractionLayer/Time.h"
#include "relay/core/tqPlatformAbstractionLayer/tqClock.h"
#include "relay/support/KespTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

using Kesp::Cond;
using Kesp::ManualTimeSource;
using Kesp::TimeSource;

TEST(Cond, DeadlineCarriesNanosecondsIntoSeconds) {
    struct Case {
        timespec now;
        int32_t ms;
        timespec deadline;
    };
    const Case cases[] = {
        {{10, 0}, 1500, {11, 500000000}},   {{10, 600000000}, 1500, {12, 100000000}},
        {{10, 999999999}, 1, {11, 999999}}, {{10, 499999999}, 500, {10, 999999999}},
        {{10, 500000000}, 500, {11, 0}},    {{0, 0}, 2000, {2, 0}},
    };
    for (const Case& c : cases) {
        const timespec d = Cond::deadlineAfter(c.now, c.ms);
        EXPECT_EQ(d.tv_sec, c.deadline.tv_sec) << c.now.tv_sec << "." << c.now.tv_nsec << " + " << c.ms;
        EXPECT_EQ(d.tv_nsec, c.deadline.tv_nsec) << c.now.tv_sec << "." << c.now.tv_nsec << " + " << c.ms;
        EXPECT_LT(d.tv_nsec, 1000000000);
    }
}

TEST(Cond, TimedWaitRunsOnTheLibraryClockNotTheWallClock) {
    ManualTimeSource clock;
    TimeSource::install(&clock);
    Cond cond;
    std::atomic<bool> returned{false}, entered{false};
    bool result = true;
    std::thread waiter([&] {
        cond.lock();
        entered = true;
        result = cond.timedWait(1500);
        cond.unlock();
        returned = true;
    });
    ASSERT_TRUE(kesptest::eventually([&] { return entered.load(); }));
    cond.lock();  // only once the waiter is inside its wait, its deadline taken
    cond.unlock();
    clock.advanceMilliseconds(1499);
    // Real time passes, the library clock does not reach the deadline.
    Kesp::TimerSleep(20);
    EXPECT_FALSE(returned.load());
    clock.advanceMilliseconds(1);
    ASSERT_TRUE(kesptest::eventually([&] { return returned.load(); }));
    waiter.join();
    EXPECT_FALSE(result);
    TimeSource::install(nullptr);
}

TEST(Cond, SignalWakesAWaiterAndASignalWithoutWaiterIsLost) {
    ManualTimeSource clock;
    TimeSource::install(&clock);
    Cond cond;
    cond.signal();  // nobody waits: lost
    std::atomic<int> state{0};
    bool result = false;
    std::thread waiter([&] {
        cond.lock();
        state = 1;
        result = cond.timedWait(1000);
        cond.unlock();
        state = 2;
    });
    ASSERT_TRUE(kesptest::eventually([&] { return state.load() == 1; }));
    Kesp::TimerSleep(5);
    EXPECT_EQ(state.load(), 1);  // the earlier signal did not wake it
    // Signal until the waiter, once inside the wait, is woken.
    ASSERT_TRUE(kesptest::eventually([&] {
        cond.signal();
        return state.load() == 2;
    }));
    waiter.join();
    EXPECT_TRUE(result);
    TimeSource::install(nullptr);
}

TEST(Cond, ZeroTimeOutWaitsUntilSignalled) {
    Cond cond;
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        cond.lock();
        EXPECT_TRUE(cond.timedWait(0));
        cond.unlock();
        done = true;
    });
    ASSERT_TRUE(kesptest::eventually([&] {
        cond.broadcast();
        return done.load();
    }));
    waiter.join();
}

TEST(Cond, SystemClockTimedWaitTimesOut) {
    Cond cond;
    Kesp::tqClock watch;
    watch.start();
    cond.lock();
    EXPECT_FALSE(cond.timedWait(20));
    cond.unlock();
    EXPECT_GE(watch.elapsed(), 20000);
}

TEST(CondDeathTest, NegativeTimeOutIsAProgrammingError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Cond cond;
    auto fail = [&] {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        cond.lock();
        cond.timedWait(-1);
    };
    EXPECT_EXIT(fail(), kesptest::exitedWithFailure,
                "FATAL ERROR waitInMillisecond > 0 File: .*Cond\\.cpp line [0-9]+");
}

TEST(tqClock, ElapsedWhileRunningAndFrozenAfterStop) {
    ManualTimeSource clock;
    TimeSource::install(&clock);
    Kesp::tqClock watch;
    watch.start();
    clock.advanceMicroseconds(1234);
    EXPECT_EQ(watch.elapsed(), 1234);
    watch.stop();
    clock.advanceMilliseconds(50);
    EXPECT_EQ(watch.elapsed(), 1234);
    EXPECT_EQ(watch.elapsed(), 1234);
    EXPECT_FALSE(watch.isRunning());
    TimeSource::install(nullptr);
}

TEST(AsyncPtrQueue, FifoAndScansKeepOrder) {
    Kesp::AsyncPtrQueue q;
    int v[6];
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.tryTake(), nullptr);
    for (int& x : v) q.put(&x);
    auto even = [&](void* p) { return (static_cast<int*>(p) - v) % 2 == 0; };
    EXPECT_EQ(q.countMatching(even), 3u);
    const auto taken = q.takeMatching(even);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0], &v[0]);
    EXPECT_EQ(taken[2], &v[4]);
    q.put(&v[0]);
    EXPECT_EQ(q.tryTake(), &v[1]);
    EXPECT_EQ(q.tryTake(), &v[3]);
    EXPECT_EQ(q.tryTake(), &v[5]);
    EXPECT_EQ(q.tryTake(), &v[0]);
    EXPECT_TRUE(q.isEmpty());
}
