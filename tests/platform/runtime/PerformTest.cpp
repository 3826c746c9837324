/*
 * Checks how blocks handed to a thread reach its run loop: run inline when the caller waits on its
 * own thread, queued when it doesn't wait, and dropped with their waiters released when the target
 * thread ends. Worker threads run loops that a port source keeps alive, while the main thread
 * pumps its own loop with runUntil or runUntilIdle so that blocks queued for it get a turn.
 * Semaphores, atomics and waiting performs fix the order between threads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"

using pf::Date;
using pf::DispatchQueue;
using pf::RunLoop;
using pf::RunLoopSource;
using pf::Thread;
using testing::ElementsAre;

namespace {

class PerformTest : public ::testing::Test {
protected:
    // A runtime thread that serves its loop until told to stop.
    std::shared_ptr<Thread> startLoopThread() {
        // Without the port the default mode could be empty, and run() would then return at once
        // and end the thread before a block reached it.
        auto thread = Thread::create([] {
            RunLoop& loop = RunLoop::current();
            loop.addSource(RunLoopSource::port(), RunLoop::kDefaultMode);
            loop.run();
        });
        thread->setName("perform test");
        thread->start();
        return thread;
    }
    void stop(const std::shared_ptr<Thread>& thread) {
        // The stop has to execute on the thread itself, because RunLoop::current() picks the loop
        // of whichever thread runs the block.
        thread->perform([] { RunLoop::current().stop(); }, false);
        EXPECT_TRUE(pf::test::runUntil([&] { return thread->isFinished(); }, 1));
    }

    pf::test::ManualClockScope clock_;
};

TEST_F(PerformTest, WaitingOnTheMainThreadFromItRunsInlineInAnyMode) {
    bool ran = false;
    Thread::performOnMainThread([&] { ran = true; }, true);
    EXPECT_TRUE(ran);

    // Inside a private-mode run, as a synchronous request's callbacks are.
    std::vector<std::string> log;
    // Both waiting calls come from the main thread and run before they return, so their entries
    // precede "source done". The non-waiting one is queued for the common modes, which a
    // PrivateMode run doesn't serve, so it appears only after runUntilIdle.
    auto source = RunLoopSource::create([&] {
        Thread::performOnMainThread([&] { log.push_back("perform and wait"); }, true);
        DispatchQueue::main().sync([&] { log.push_back("main queue sync"); });
        Thread::performOnMainThread([&] { log.push_back("perform later"); }, false);
        log.push_back("source done");
    });
    RunLoop::main().addSource(source, "PrivateMode");
    source->signal();
    EXPECT_EQ(RunLoop::main().runMode("PrivateMode", Date::distantFuture()), RunLoop::RunResult::HandledSource);
    EXPECT_THAT(log, ElementsAre("perform and wait", "main queue sync", "source done"));
    pf::test::runUntilIdle();
    EXPECT_THAT(log, ElementsAre("perform and wait", "main queue sync", "source done", "perform later"));
}

TEST_F(PerformTest, NotWaitingQueuesTheBlockForTheLoop) {
    bool ran = false;
    Thread::performOnMainThread([&] { ran = true; }, false);
    EXPECT_FALSE(ran);
    pf::test::runUntilIdle();
    EXPECT_TRUE(ran);
}

TEST_F(PerformTest, AWorkerWaitsUntilTheMainLoopRanTheBlock) {
    std::atomic<bool> onMain{false};
    std::atomic<bool> returned{false};
    int value = 0;  // written on main, read by the worker after its wait
    int seenByWorker = 0;
    auto worker = Thread::detachNewThread([&] {
        Thread::performOnMainThread(
            [&] {
                onMain = Thread::isMainThread();
                value = 42;
            },
            true);
        seenByWorker = value;
        returned = true;
    });
    // The main thread has to pump its loop here: the worker is blocked until that loop runs its
    // block, so a plain join would deadlock.
    EXPECT_TRUE(pf::test::runUntil([&] { return worker->isFinished(); }, 1));
    EXPECT_TRUE(returned.load());
    EXPECT_TRUE(onMain.load());
    EXPECT_EQ(seenByWorker, 42);
}

TEST_F(PerformTest, PerformOnAThreadRunsThereInOrder) {
    auto thread = startLoopThread();
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::shared_ptr<Thread>> ranOn;
    for (int i = 0; i < 5; ++i) {
        // Only the last of the five calls waits (i == 4). Blocks run in the order queued, so its
        // return means that 0 to 3 have run too and both vectors are complete.
        thread->perform(
            [&, i] {
                std::lock_guard lock(mutex);
                order.push_back(i);
                ranOn.push_back(Thread::current());
            },
            i == 4);
    }
    {
        std::lock_guard lock(mutex);
        EXPECT_THAT(order, ElementsAre(0, 1, 2, 3, 4));
        for (const auto& t : ranOn) EXPECT_EQ(t, thread);
    }
    stop(thread);
}

TEST_F(PerformTest, AThreadRunsModeLimitedWorkOnlyInThatMode) {
    std::atomic<int> step{0};
    pf::DispatchSemaphore privateRunDone(0), checked(0);
    auto thread = Thread::create([&] {
        RunLoop& loop = RunLoop::current();
        loop.addSource(RunLoopSource::port(), "WorkerMode");
        while (step.load() < 1) loop.runMode("WorkerMode", Date::distantFuture());
        privateRunDone.signal();
        // Holds the thread between its two runs, so the check for step == 1 can't race with the
        // default-mode run.
        checked.wait();
        loop.addSource(RunLoopSource::port(), RunLoop::kDefaultMode);
        loop.run();
    });
    // Both blocks are queued before the thread starts. The loop serves WorkerMode first, so the
    // second block sets step to 1 while this one stays queued until loop.run() serves the default
    // mode.
    thread->perform([&] { step = 2; }, false);  // common modes: waits for the default mode
    thread->perform([&] { step = 1; }, false, {"WorkerMode"});
    thread->start();
    privateRunDone.wait();
    EXPECT_EQ(step.load(), 1);
    checked.signal();
    EXPECT_TRUE(pf::test::runUntil([&] { return step.load() == 2; }, 1));
    stop(thread);
}

TEST_F(PerformTest, WaitingForAThreadThatEndedDoesNotHang) {
    auto thread = Thread::detachNewThread([] {});
    EXPECT_TRUE(pf::test::runUntil([&] { return thread->isFinished(); }, 1));
    bool ran = false;
    // The thread is over and can't run the block, so the waiting call returns with the block
    // dropped.
    thread->perform([&] { ran = true; }, true);
    EXPECT_FALSE(ran);
}

TEST_F(PerformTest, BlocksForAThreadThatEndsUnrunReleaseTheirWaiters) {
    // The thread never runs its loop: a waiting perform is released when it ends.
    pf::DispatchSemaphore finish(0);
    auto thread = Thread::detachNewThread([&] { finish.wait(); });
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        thread->perform([] {}, true);
        returned = true;
    });
    // The waiter may queue its block before or after the thread ends. In the first case the
    // thread's end releases it, in the second the perform meets a finished thread; join() returns
    // either way.
    finish.signal();
    waiter.join();
    EXPECT_TRUE(returned.load());
}

}  // namespace
