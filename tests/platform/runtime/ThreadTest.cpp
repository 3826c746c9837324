/*
 * Checks what a thread object reports about itself, from inside its block and from outside: name,
 * priority, lifecycle, cancellation, main-thread identity and run loop. Blocks mostly store what
 * they see in locals, and the main thread reads them after a semaphore or join, which is why plain
 * variables are enough there. A death test covers starting one thread twice.
 */
#include "platform/foundation/Thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"

using pf::DispatchSemaphore;
using pf::RunLoop;
using pf::Thread;

namespace {

class ThreadTest : public ::testing::Test {
protected:
    pf::test::ManualClockScope clock_;
};

TEST_F(ThreadTest, NameAndPriorityAreRecordedAndApplied) {
    std::shared_ptr<Thread> seenCurrent;
    std::string seenName;
    double seenPriority = -1;
    // Lies outside the range of nice values, so a result that was never stored fails the check for
    // a value above 0.
    int nice = -100;
    DispatchSemaphore done(0);
    auto thread = Thread::create([&] {
        seenCurrent = Thread::current();
        seenName = Thread::current()->name();
        seenPriority = Thread::current()->threadPriority();
        errno = 0;
        // On Linux nice values belong to single threads, so passing the thread's own id reads the
        // value of this thread and not that of the main one.
        nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        done.signal();
    });
    // Name and priority are set before start(), so the block already finds them in place.
    thread->setName("RQEHTTPRequest network thread");
    thread->setThreadPriority(0.2);
    thread->start();
    done.wait();
    EXPECT_EQ(seenCurrent, thread);
    EXPECT_EQ(seenName, "RQEHTTPRequest network thread");
    EXPECT_DOUBLE_EQ(seenPriority, 0.2);
    // 0.2 on the 0..1 scale is below normal: the thread runs nicer than the process.
    EXPECT_GT(nice, 0);

    // Values outside 0..1 are clamped to the nearer end: 1.7 is kept as 1.0 and -3 as 0.0.
    thread->setThreadPriority(1.7);
    EXPECT_DOUBLE_EQ(thread->threadPriority(), 1.0);
    thread->setThreadPriority(-3);
    EXPECT_DOUBLE_EQ(thread->threadPriority(), 0.0);
}

TEST_F(ThreadTest, ReportsItsLifecycleAndCancellation) {
    DispatchSemaphore started(0);
    std::atomic<bool> sawCancel{false};
    DispatchSemaphore cancelled(0);
    auto thread = Thread::create([&] {
        started.signal();
        // Keeps the block open until the main thread has called cancel(), so isExecuting() is
        // checked while the block surely runs.
        cancelled.wait();
        sawCancel = Thread::current()->isCancelled();
    });
    EXPECT_FALSE(thread->isExecuting());
    EXPECT_FALSE(thread->isFinished());
    thread->start();
    started.wait();
    EXPECT_TRUE(thread->isExecuting());
    EXPECT_FALSE(thread->isCancelled());
    // Cancelling doesn't interrupt the block: it merely becomes visible through isCancelled(), and
    // the thread goes on until the block returns.
    thread->cancel();
    EXPECT_TRUE(thread->isCancelled());
    cancelled.signal();
    EXPECT_TRUE(pf::test::runUntil([&] { return thread->isFinished(); }, 1));
    EXPECT_FALSE(thread->isExecuting());
    EXPECT_TRUE(sawCancel.load());
}

TEST_F(ThreadTest, CurrentAndMainThreads) {
    EXPECT_TRUE(Thread::isMainThread());
    EXPECT_EQ(Thread::current(), Thread::mainThread());
    EXPECT_TRUE(Thread::mainThread()->isMain());
    EXPECT_EQ(&Thread::mainThread()->runLoop(), &RunLoop::main());

    std::shared_ptr<Thread> first, second;
    bool onMain = true;
    RunLoop* loop = nullptr;
    // This thread isn't made by Thread::create, yet Thread::current() gives it an object, the same
    // one on both calls, with a loop of its own.
    std::thread other([&] {
        first = Thread::current();
        second = Thread::current();
        onMain = Thread::isMainThread();
        loop = &RunLoop::current();
    });
    other.join();
    EXPECT_EQ(first, second);
    EXPECT_NE(first, Thread::mainThread());
    EXPECT_FALSE(first->isMain());
    EXPECT_FALSE(onMain);
    EXPECT_EQ(loop, &first->runLoop());
    EXPECT_NE(loop, &RunLoop::main());
}

TEST_F(ThreadTest, EachThreadHasItsOwnRunLoop) {
    RunLoop* inside = nullptr;
    bool current = false;
    DispatchSemaphore done(0);
    auto thread = Thread::detachNewThread([&] {
        inside = &RunLoop::current();
        current = RunLoop::current().isCurrent();
        done.signal();
    });
    done.wait();
    EXPECT_EQ(inside, &thread->runLoop());
    EXPECT_TRUE(current);
    // The answer depends on the calling thread: the same loop said true inside the block and says
    // false here.
    EXPECT_FALSE(thread->runLoop().isCurrent());
    EXPECT_FALSE(thread->runLoop().isMain());
}

TEST(ThreadDeathTest, StartingTwiceIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto thread = Thread::create([] {});
    // The name appears in the expected message, so it has to be set before the second start.
    thread->setName("worker");
    thread->start();
    EXPECT_DEATH(thread->start(), "thread \"worker\" started twice");
}

}  // namespace
