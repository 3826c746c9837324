/*
 * Checks that a semaphore counts signals made ahead of a wait, wakes a waiter on another thread
 * and times out by the installed clock. The fixture's manual clock lets the tests place a signal
 * just before or after a deadline. Results pass between threads in atomics, where -1 stands for a
 * wait that has not returned.
 */
#include "platform/foundation/DispatchSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/testing/ManualClockScope.h"

using pf::Clock;
using pf::DispatchSemaphore;

namespace {

class DispatchSemaphoreTest : public ::testing::Test {
protected:
    pf::test::ManualClockScope clock_;
};

TEST_F(DispatchSemaphoreTest, CountsSignals) {
    // The starting 2 lets two waits through and the third fails. The signal then raises the count
    // from 0 to 1 for the last wait.
    DispatchSemaphore semaphore(2);
    EXPECT_TRUE(semaphore.waitFor(0));
    EXPECT_TRUE(semaphore.waitFor(0));
    EXPECT_FALSE(semaphore.waitFor(0));
    // The result tells whether a waiter was woken. Even when it is false, the signal is kept for a
    // later wait.
    EXPECT_FALSE(semaphore.signal());  // nobody waits
    EXPECT_TRUE(semaphore.waitFor(0));
}

TEST_F(DispatchSemaphoreTest, WaitWithTimeOutFollowsTheManualClock) {
    struct Case {
        double advanceBy;
        bool signalAfterwards;
        bool taken;
    };
    // Against a deadline 5 seconds away, a signal after 4.9 is in time, while reaching 5.0 exactly
    // already counts as timed out.
    for (const Case c : {Case{4.9, true, true}, Case{5.0, false, false}, Case{60.0, false, false}}) {
        DispatchSemaphore semaphore(0);
        // An absolute time taken before the thread starts, so a waiter that starts late still has
        // the same deadline.
        const pf::TimeInterval deadline = Clock::current().now() + 5;
        std::atomic<int> result{-1};
        std::thread waiter([&] { result = semaphore.waitUntil(deadline) ? 1 : 0; });
        clock_.advance(c.advanceBy);
        if (c.signalAfterwards) semaphore.signal();
        waiter.join();
        EXPECT_EQ(result.load(), c.taken ? 1 : 0) << "advanced " << c.advanceBy;
    }
}

TEST_F(DispatchSemaphoreTest, APoolBlockTimesOutWhenTheClockPassesItsDeadline) {
    // A block on a worker waits with a time-out; advancing lets it time out
    // before the advance returns.
    DispatchSemaphore semaphore(0);
    std::atomic<int> result{-1};
    pf::DispatchQueue::global().async([&] { result = semaphore.waitFor(3) ? 1 : 0; });
    // The block may not have started waiting yet: its deadline is from when it starts.
    while (result.load() == -1) clock_.advance(1);
    // Nobody signals, so a time-out is the only way for the wait to end.
    EXPECT_EQ(result.load(), 0);
}

TEST_F(DispatchSemaphoreTest, SignalWakesAWaiterOnAnotherThread) {
    DispatchSemaphore semaphore(0);
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        semaphore.wait();
        taken = true;
    });
    // May come before the waiter has started waiting. The count is then 1 and wait() takes it
    // without blocking.
    semaphore.signal();
    waiter.join();
    EXPECT_TRUE(taken.load());
}

TEST(DispatchSemaphoreDeathTest, ANegativeStartIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(DispatchSemaphore(-1), "cannot start below zero");
}

}  // namespace
