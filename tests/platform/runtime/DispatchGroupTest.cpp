/*
 * Checks that a group tracks its blocks: notify and the waits go ahead once each enter, explicit
 * or made by async, has been matched by a leave. Time-outs run against the manual clock that the
 * fixture installs, so the tests decide when a deadline passes. Leaving too often ends the
 * process, which a death test looks for.
 */
#include "platform/foundation/DispatchGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"

using pf::Clock;
using pf::DispatchGroup;
using pf::DispatchQueue;

namespace {

class DispatchGroupTest : public ::testing::Test {
protected:
    pf::test::ManualClockScope clock_;
};

TEST_F(DispatchGroupTest, NotifyRunsOnItsQueueAfterEveryBlockLeft) {
    auto group = DispatchGroup::create();
    std::atomic<int> done{0};
    for (int i = 0; i < 10; ++i) group->async(DispatchQueue::global(), [&] { done.fetch_add(1); });
    // Needs no atomic: the notify block runs on the main thread, which is also the one reading it.
    // -1 means not notified yet.
    int doneAtNotify = -1;
    bool onMain = false;
    group->notify(DispatchQueue::main(), [&] {
        doneAtNotify = done.load();
        onMain = pf::Thread::isMainThread();
    });
    // The main queue's blocks run while this thread runs the main loop, so the test has to keep it
    // going here.
    EXPECT_TRUE(pf::test::runUntil([&] { return doneAtNotify >= 0; }, 1));
    EXPECT_EQ(doneAtNotify, 10);
    EXPECT_TRUE(onMain);
}

TEST_F(DispatchGroupTest, AnEmptyGroupNotifiesAndReturnsAtOnce) {
    auto group = DispatchGroup::create();
    // With no time to wait, this can succeed only if the group is already empty.
    EXPECT_TRUE(group->waitFor(0));
    bool notified = false;
    group->notify(DispatchQueue::main(), [&] { notified = true; });
    pf::test::runUntilIdle();
    EXPECT_TRUE(notified);
}

TEST_F(DispatchGroupTest, WaitWithTimeOutFollowsTheManualClock) {
    struct Case {
        double advanceBy;
        bool leaveAfterwards;
        bool completed;
    };
    // The deadline is 5 seconds away. At 4.9 the leave still comes in time, while at exactly 5.0
    // the wait has already timed out.
    for (const Case c : {Case{4.9, true, true}, Case{5.0, false, false}, Case{7.0, false, false}}) {
        auto group = DispatchGroup::create();
        group->enter();
        // Fixed before the thread starts, so the result is the same whether the waiter begins
        // before or after the advance.
        const pf::TimeInterval deadline = Clock::current().now() + 5;
        std::atomic<int> result{-1};
        std::thread waiter([&] { result = group->waitUntil(deadline) ? 1 : 0; });
        clock_.advance(c.advanceBy);
        if (c.leaveAfterwards) group->leave();
        waiter.join();
        EXPECT_EQ(result.load(), c.completed ? 1 : 0) << "advanced " << c.advanceBy;
        // Balances the enter in the cases that timed out.
        if (!c.leaveAfterwards) group->leave();
    }
}

TEST(DispatchGroupDeathTest, LeavingMoreOftenThanEnteringIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto group = DispatchGroup::create();
    group->enter();
    group->leave();
    // The extra leave happens in the death test's child process, so the count here stays balanced.
    EXPECT_DEATH(group->leave(), "left more often than entered");
}

}  // namespace
