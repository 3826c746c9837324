#include "relay/core/tqPlatformAbstractionLayer/Timer.h"

#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/support/KespTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using Kesp::Application;
using Kesp::ManualTimeSource;
using Kesp::Thread;
using Kesp::TimeSource;

namespace {

struct CountingTimer : Kesp::Timer {
    std::atomic<int> fired{0};
    std::function<void()> onTimeout;
    void timeout() override {
        ++fired;
        if (onTimeout) onTimeout();
    }
};

class TimerTest : public ::testing::Test {
protected:
    TimerTest() { TimeSource::install(&clock_); }
    ~TimerTest() override { TimeSource::install(nullptr); }
    void iterate(int n = 1) {
        for (int i = 0; i < n; ++i) Application::ProcessEvents(false);
    }
    ManualTimeSource clock_;
    Application app_{0, nullptr};
};

}  // namespace

TEST_F(TimerTest, ZeroPeriodFiresOnEveryIteration) {
    CountingTimer t;
    t.start(0);
    iterate(3);
    EXPECT_EQ(t.fired, 3);
}

TEST_F(TimerTest, PeriodIsMeasuredFromTheStartOfEachTimeout) {
    CountingTimer t;
    t.onTimeout = [&] { clock_.advanceMilliseconds(200); };  // a slow timeout()
    t.start(1500);
    iterate();
    EXPECT_EQ(t.fired, 0);
    clock_.advanceMilliseconds(1499);
    iterate();
    EXPECT_EQ(t.fired, 0);
    clock_.advanceMilliseconds(1);
    iterate();
    EXPECT_EQ(t.fired, 1);
    // 200 ms went by inside timeout(); the next expiry is 1500 ms after its start.
    clock_.advanceMilliseconds(1299);
    iterate();
    EXPECT_EQ(t.fired, 1);
    clock_.advanceMilliseconds(1);
    iterate();
    EXPECT_EQ(t.fired, 2);
}

TEST_F(TimerTest, ALateIterationFiresOnceNotTwice) {
    CountingTimer t;
    t.start(100);
    clock_.advanceMilliseconds(1000);
    iterate();
    EXPECT_EQ(t.fired, 1);
    iterate();
    EXPECT_EQ(t.fired, 1);
}

TEST_F(TimerTest, StopAndRestart) {
    CountingTimer t;
    t.start(10);
    clock_.advanceMilliseconds(10);
    iterate();
    EXPECT_EQ(t.fired, 1);
    t.stop();
    EXPECT_FALSE(t.isRunning());
    t.stop();  // stopping a stopped timer does nothing
    clock_.advanceMilliseconds(100);
    iterate();
    EXPECT_EQ(t.fired, 1);
    t.start(50);
    clock_.advanceMilliseconds(49);
    iterate();
    EXPECT_EQ(t.fired, 1);
    clock_.advanceMilliseconds(1);
    iterate();
    EXPECT_EQ(t.fired, 2);
}

TEST_F(TimerTest, TimerStoppedInsideItsTimeoutDoesNotFireAgain) {
    CountingTimer t;
    t.onTimeout = [&] { t.stop(); };
    t.start(0);
    iterate(3);
    EXPECT_EQ(t.fired, 1);
}

TEST_F(TimerTest, StartAndStopFromAnotherThread) {
    Thread* worker = new Thread();
    worker->setJoinable(true);
    ASSERT_TRUE(worker->start());
    CountingTimer t;
    t.start(1000, worker);  // started here, fires on the worker's loop
    clock_.advanceMilliseconds(1000);
    worker->wakeUp();
    ASSERT_TRUE(kesptest::eventually([&] { return t.fired.load() >= 1; }));
    t.stop();
    const int after = t.fired.load();
    clock_.advanceMilliseconds(5000);
    worker->wakeUp();
    // Restart with another period, still from this thread.
    t.start(20, worker);
    clock_.advanceMilliseconds(20);
    worker->wakeUp();
    ASSERT_TRUE(kesptest::eventually([&] { return t.fired.load() > after; }));
    t.stop();
    worker->stop();
    worker->join();
    delete worker;
}

TEST_F(TimerTest, DefaultTimeoutLogs) {
    kesptest::CapturingHandler log;
    Kesp::Timer t;
    t.start(0);
    iterate();
    t.stop();
    EXPECT_EQ(log.count("A timer fired in the wind @"), 1u);
}

TEST_F(TimerTest, ABlockingIterationLessThanAMillisecondBeforeTheTimerDoesNotWaitForGood) {
    CountingTimer t;
    t.start(2000);
    iterate();  // takes in the wake-up the start gave
    clock_.advanceMicroseconds(1999500);
    // Nothing else would ever wake this loop: its wait must be bounded by the timer.
    // The watchdog only turns a hang into a failure.
    kesptest::Latch returned;
    std::atomic<bool> rescued{false};
    std::thread watchdog([&] {
        if (!returned.wait(std::chrono::milliseconds(3000))) {
            rescued = true;
            Application::MainApplicationThread()->wakeUp();
        }
    });
    Application::ProcessEvents(true);
    returned.open();
    watchdog.join();
    EXPECT_FALSE(rescued.load());
    EXPECT_EQ(t.fired, 0);
}
