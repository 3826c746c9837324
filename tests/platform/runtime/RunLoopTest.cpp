/*
 * Exercises the run loop from three sides: which work a run in a given mode serves, what a run
 * reports when it returns, and how a loop on another thread is woken, stopped or given its own
 * waiter. Most cases queue work, run a mode and compare a log or a result with what that mode
 * should have let through. QueueWaiter takes the place of the loop's blocking wait, and
 * WaiterThread owns a thread whose loop sleeps in one. The main loop outlives each fixture, so
 * work left in it can reach a later case.
 */
#include "platform/foundation/RunLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/runtime/RuntimeTestSupport.h"

using pf::Date;
using pf::DispatchQueue;
using pf::RunLoop;
using pf::RunLoopSource;
using pf::Thread;
using pf::Timer;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

const std::string kPrivateMode = "RQEHTTPRequestRunLoopMode";

class RunLoopTest : public ::testing::Test {
protected:
    // Delayed calls sit in the main loop, which outlasts the fixture; one still queued under
    // target_ would later run with a dangling this.
    void TearDown() override { RunLoop::main().cancelPreviousPerformRequests(&target_); }
    pf::test::ManualClockScope clock_;
    RunLoop& main_ = RunLoop::main();
    std::vector<std::string> log_;  // written on the main thread only
    // Only its address matters: it is the key under which this fixture's delayed calls are queued
    // and cancelled.
    int target_ = 0;
};

TEST_F(RunLoopTest, APrivateModeRunHoldsDefaultAndCommonWorkBackUntilItEnds) {
    bool done = false;
    auto source = RunLoopSource::create([&] {
        log_.push_back("private source");
        done = true;
    });
    // Each way of queueing work is used once. Only the source and the first perform name
    // kPrivateMode, so only they may run during the private run; the delayed call, the timer and
    // the worker's three items wait for the default or common modes.
    main_.addSource(source, kPrivateMode);
    main_.perform([&] { log_.push_back("private perform"); }, {kPrivateMode});
    main_.after(0, &target_, [&] { log_.push_back("delayed call"); });
    main_.addTimer(Timer::create(0, false, [&](Timer&) { log_.push_back("timer"); }), RunLoop::kCommonModes);
    std::thread worker([&] {
        DispatchQueue::main().async([&] { log_.push_back("main queue"); });
        Thread::performOnMainThread([&] { log_.push_back("perform on main"); }, false);
        main_.perform([&] { log_.push_back("default perform"); }, {RunLoop::kDefaultMode});
        // Signalled last, so the worker's other items are already pending when the private run
        // handles the source.
        source->signal();
    });

    while (!done) {
        // A call may return after the private perform alone, so the loop goes on until the
        // source's block has set done. Either kind of work is reported as HandledSource.
        EXPECT_EQ(main_.runMode(kPrivateMode, Date::distantFuture()), RunLoop::RunResult::HandledSource);
    }
    worker.join();
    EXPECT_THAT(log_, ElementsAre("private perform", "private source"));

    pf::test::runUntilIdle();
    // The order among the released items isn't fixed, so only their presence is checked.
    EXPECT_THAT(log_, UnorderedElementsAre("private perform", "private source", "delayed call", "timer", "main queue",
                                           "perform on main", "default perform"));
}

TEST_F(RunLoopTest, AWaitingPerformFromAWorkerIsHeldByAPrivateModeRun) {
    std::atomic<bool> ran{false};
    // The port keeps the private run from finishing for lack of work, so it lasts until the limit.
    main_.addSource(RunLoopSource::port(), kPrivateMode);
    // Taken before the advancer starts: the limit is now + 5, and advance(5) reaches it exactly.
    // Computed after the advance, it would lie 5 s past the clock's last move and the run would
    // not time out.
    const Date limit = Date::now().dateByAddingTimeInterval(5);
    auto worker = Thread::detachNewThread([&] { Thread::performOnMainThread([&] { ran = true; }, true); });
    std::thread advancer([&] { clock_.advance(5); });

    EXPECT_EQ(main_.runMode(kPrivateMode, limit), RunLoop::RunResult::TimedOut);
    EXPECT_FALSE(ran.load());
    advancer.join();
    // The worker is still blocked in its waiting perform. Pumping the main loop in its usual modes
    // runs the block and lets the worker finish.
    EXPECT_TRUE(pf::test::runUntil([&] { return worker->isFinished(); }, 1));
    EXPECT_TRUE(ran.load());
}

TEST_F(RunLoopTest, RunModeReportsWhyItReturned) {
    // Nothing in the mode: returns at once.
    EXPECT_EQ(main_.runMode("EmptyMode", Date::distantFuture()), RunLoop::RunResult::Finished);
    // A port keeps the mode alive until the limit.
    main_.addSource(RunLoopSource::port(), "PortMode");
    // A limit of now is already reached, so the run can report TimedOut without the clock moving.
    EXPECT_EQ(main_.runMode("PortMode", Date::now()), RunLoop::RunResult::TimedOut);
    // A signalled source is handled.
    int fired = 0;
    auto source = RunLoopSource::create([&] { ++fired; });
    main_.addSource(source, "SourceMode");
    source->signal();
    EXPECT_EQ(main_.runMode("SourceMode", Date::distantFuture()), RunLoop::RunResult::HandledSource);
    EXPECT_EQ(fired, 1);
    // Stopped from a callback.
    main_.perform([&] { main_.stop(); }, {"PortMode"});
    // The port is still in PortMode, so the run doesn't finish for lack of work; the queued stop
    // is what ends it.
    EXPECT_EQ(main_.runMode("PortMode", Date::distantFuture()), RunLoop::RunResult::Stopped);
    // Stop outside a run does nothing to the next run.
    main_.stop();
    // Had the stop above been remembered, this run would report Stopped.
    EXPECT_EQ(main_.runMode("PortMode", Date::now()), RunLoop::RunResult::TimedOut);
}

TEST_F(RunLoopTest, CurrentModeIsTheInnermostRun) {
    std::string seen;
    // currentMode() names a mode only while a run is in progress, so the block reads it from
    // inside and the check compares it afterwards.
    main_.perform([&] { seen = main_.currentMode(); }, {kPrivateMode});
    EXPECT_EQ(main_.currentMode(), "");
    main_.runMode(kPrivateMode, Date::distantFuture());
    EXPECT_EQ(seen, kPrivateMode);
}

TEST_F(RunLoopTest, RemovedAndInvalidatedSourcesNoLongerFire) {
    int removedFired = 0;
    int invalidFired = 0;
    auto removed = RunLoopSource::create([&] { ++removedFired; });
    auto invalid = RunLoopSource::create([&] { ++invalidFired; });
    main_.addSource(removed, RunLoop::kDefaultMode);
    main_.addSource(invalid, RunLoop::kDefaultMode);
    EXPECT_TRUE(main_.containsSource(removed, RunLoop::kDefaultMode));
    // Both sources are signalled while still attached, so a firing is pending when one is removed
    // and the other invalidated. The zero counts below show that neither pending firing survives.
    removed->signal();
    invalid->signal();
    main_.removeSource(removed, RunLoop::kDefaultMode);
    invalid->invalidate();
    EXPECT_FALSE(main_.containsSource(removed, RunLoop::kDefaultMode));
    // Invalidating also takes the source out of the loop, with no removeSource call.
    EXPECT_FALSE(main_.containsSource(invalid, RunLoop::kDefaultMode));
    pf::test::runUntilIdle();
    EXPECT_EQ(removedFired, 0);
    EXPECT_EQ(invalidFired, 0);
}

TEST_F(RunLoopTest, AThreadLoopWithAPortServesPerformsUntilStopped) {
    std::atomic<bool> finished{false};
    auto thread = Thread::create([&] {
        RunLoop& loop = RunLoop::current();
        loop.addSource(RunLoopSource::port(), RunLoop::kDefaultMode);
        loop.run();
        finished = true;
    });
    thread->start();
    std::vector<std::thread::id> ranOn;
    std::mutex mutex;
    for (int i = 0; i < 3; ++i) {
        // Waiting makes each block finish before the next is queued. The vector is read without
        // the lock further down, which is sound only because the thread has finished by then.
        thread->perform(
            [&] {
                std::lock_guard lock(mutex);
                ranOn.push_back(std::this_thread::get_id());
            },
            true);
    }
    // Serving performs must not end run(): the port is still attached, and only the stop queued
    // next lets it return.
    EXPECT_FALSE(finished.load());
    thread->perform([] { RunLoop::current().stop(); }, false);
    EXPECT_TRUE(pf::test::runUntil([&] { return thread->isFinished(); }, 1));
    EXPECT_TRUE(finished.load());
    ASSERT_EQ(ranOn.size(), 3u);
    EXPECT_NE(ranOn[0], std::this_thread::get_id());
    EXPECT_EQ(ranOn[0], ranOn[1]);
    EXPECT_EQ(ranOn[1], ranOn[2]);
}

TEST_F(RunLoopTest, RunWithNothingScheduledReturnsAtOnce) {
    std::atomic<bool> returned{false};
    // Nothing is added to this thread's loop, so run() has nothing to wait for. If it blocked,
    // isFinished() would stay false and the bounded runUntil below would fail.
    auto thread = Thread::detachNewThread([&] {
        RunLoop::current().run();
        returned = true;
    });
    EXPECT_TRUE(pf::test::runUntil([&] { return thread->isFinished(); }, 1));
    EXPECT_TRUE(returned.load());
}

TEST_F(RunLoopTest, AThreadLoopRunningSlicesWakesForSignalledSources) {
    // A worker that runs its loop in slices, as a proxy helper thread does.
    std::atomic<int> fired{0};
    std::atomic<bool> keepGoing{true};
    std::shared_ptr<RunLoopSource> source = RunLoopSource::create([&] { ++fired; });
    pf::DispatchSemaphore ready(0);
    auto thread = Thread::detachNewThread([&] {
        RunLoop& loop = RunLoop::current();
        loop.addSource(source, RunLoop::kDefaultMode);
        // Signalled only once the source is attached, so the main thread's signal() reaches a
        // source that the loop already holds.
        ready.signal();
        while (keepGoing) loop.runMode(RunLoop::kDefaultMode, Date::now().dateByAddingTimeInterval(2.0));
    });
    ready.wait();
    source->signal();
    EXPECT_TRUE(pf::test::runUntil([&] { return fired.load() == 1; }, 1));
    // A sleeping slice doesn't notice this flag; it is tested when the slice returns. A slice
    // lasts 2 s, so the 3 s allowed below cover the one in progress.
    keepGoing = false;
    // The slice ends at its limit on the manual clock.
    EXPECT_TRUE(pf::test::runUntil([&] { return thread->isFinished(); }, 3));
}

}  // namespace

namespace {

TEST(RunLoopDeathTest, RunningAnotherThreadsLoopIsReported) {
    // This style re-executes the test binary for the child instead of carrying on from a bare
    // fork, which matters once a process has several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The limit handed to runMode is already past, so a run that wasn't rejected would not sleep,
    // and the assertion would fail because the child survived.
    EXPECT_DEATH(
        {
            std::thread other([] { RunLoop::main().runMode(RunLoop::kDefaultMode, Date::distantPast()); });
            other.join();
        },
        "runs only on its own thread");
}

// Handlers queued from any thread, run by the loop's thread in poll and wait.
class QueueWaiter final : public pf::RunLoopWaiter {
public:
    // Drains the queue, including handlers posted while it is running, and reports whether any
    // ran. Each handler is called without the lock held, so it may itself call post() or wake()
    // without deadlocking.
    bool poll() override {
        bool ran = false;
        while (auto handler = take()) {
            handler();
            ran = true;
        }
        return ran;
    }
    // Sleeps until a wake or a handler arrives, then runs at most one handler, outside the lock;
    // others stay queued for a later poll or wait. The argument is ignored, so only wake() or
    // post() ends the sleep.
    void wait(double) override {
        std::function<void()> handler;
        {
            std::unique_lock lock(mutex_);
            ++waits_;
            // True only when the wait below is really going to sleep. The notification is for
            // waitUntilBlocked(), which shares cv_ with this wait.
            blocked_ = !woken_ && handlers_.empty();
            cv_.notify_all();
            cv_.wait(lock, [&] { return woken_ || !handlers_.empty(); });
            blocked_ = false;
            // Consumed here, so several wakes that came before or during the sleep end just one
            // wait.
            woken_ = false;
            if (!handlers_.empty()) {
                handler = std::move(handlers_.front());
                handlers_.pop_front();
            }
        }
        if (handler) handler();
    }
    // The flag sticks: a wake that arrives while the loop isn't waiting still ends its next wait,
    // so none is lost. wakes_ counts each call, even those that end the same wait.
    void wake() override {
        std::lock_guard lock(mutex_);
        woken_ = true;
        ++wakes_;
        cv_.notify_all();
    }
    // Ends a wait through the queue and not through woken_, so wakes() counts calls of wake()
    // alone.
    void post(std::function<void()> handler) {
        std::lock_guard lock(mutex_);
        handlers_.push_back(std::move(handler));
        cv_.notify_all();
    }
    int wakes() const {
        std::lock_guard lock(mutex_);
        return wakes_;
    }
    // Until the loop's thread sleeps in wait() with nothing to run.
    bool waitUntilBlocked() {
        std::unique_lock lock(mutex_);
        // Gives false if the limit passes first, so a loop that never sleeps fails the test
        // instead of hanging it.
        return cv_.wait_for(lock, pftest::kHangLimit, [&] { return blocked_; });
    }

private:
    // Unlinks one handler under the lock and leaves running it to the caller; an empty result ends
    // the loop in poll().
    std::function<void()> take() {
        std::lock_guard lock(mutex_);
        if (handlers_.empty()) return nullptr;
        auto h = std::move(handlers_.front());
        handlers_.pop_front();
        return h;
    }
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> handlers_;
    bool woken_ = false;
    bool blocked_ = false;
    int waits_ = 0;
    int wakes_ = 0;
};

// A thread whose loop waits in a QueueWaiter until told to stop.
struct WaiterThread {
    std::shared_ptr<QueueWaiter> waiter = std::make_shared<QueueWaiter>();
    std::atomic<bool> stop{false};
    // Fulfilled as the last step of the thread's block, so the destructor knows when this object
    // is no longer used there.
    std::promise<void> ended;
    std::shared_ptr<Thread> thread;
    WaiterThread() {
        thread = Thread::create([this] {
            RunLoop& loop = RunLoop::current();
            loop.setWaiter(waiter);
            // Keeps the default mode from being empty. Without it runMode could return at once and
            // the loop below would spin instead of sleeping in the waiter.
            loop.addSource(RunLoopSource::port(), RunLoop::kDefaultMode);
            while (!stop) loop.runMode(RunLoop::kDefaultMode, Date::distantFuture());
            ended.set_value();
        });
        thread->start();
    }
    // The order matters. With stop set first, the empty perform ends the current runMode and the
    // loop condition then sees the flag; the other way round, the loop could go back to sleep with
    // a limit that never comes. The final wait keeps the members alive while the thread still uses
    // them.
    ~WaiterThread() {
        stop = true;
        auto done = ended.get_future();
        thread->runLoop().perform([] {});
        done.wait();
    }
};

TEST(RunLoopWaiter, ALoopWithAWaiterRunsItsHandlersOnTheLoopsThreadAndWakesItForWork) {
    WaiterThread t;
    std::mutex mutex;
    std::vector<std::string> log;
    std::vector<std::thread::id> threads;
    // Stores the entry and its thread under one lock, so the two vectors stay in step.
    auto record = [&](std::string what) {
        std::lock_guard lock(mutex);
        log.push_back(std::move(what));
        threads.push_back(std::this_thread::get_id());
    };
    t.waiter->post([&] { record("handler"); });
    // Once the loop sleeps in its waiter, a perform from another thread wakes it.
    ASSERT_TRUE(t.waiter->waitUntilBlocked());
    t.thread->perform([&] { record("perform"); }, true);
    // The first handler arrived through post(), which adds nothing to the count; the one wake
    // belongs to the perform.
    EXPECT_EQ(t.waiter->wakes(), 1);
    // A handler's perform on its own loop runs next, without a wake.
    const int wakesBefore = t.waiter->wakes();
    std::promise<void> done;
    // The outer handler runs on the loop's thread, so the inner perform comes from that same
    // thread and the loop needs no wake. The promise is fulfilled by the inner block, after its
    // entry is logged.
    t.waiter->post([&] {
        t.thread->runLoop().perform([&] {
            record("perform from a handler");
            done.set_value();
        });
    });
    done.get_future().wait();
    EXPECT_EQ(t.waiter->wakes(), wakesBefore);
    std::lock_guard lock(mutex);
    EXPECT_THAT(log, ElementsAre("handler", "perform", "perform from a handler"));
    for (auto id : threads) EXPECT_EQ(id, threads.front());
    EXPECT_NE(threads.front(), std::this_thread::get_id());
}

TEST_F(RunLoopTest, ABusyLoopStillRunsItsWaitersHandlersAndAManualClockAdvanceWakesIt) {
    WaiterThread t;
    // Work that keeps the loop busy: every block queues the next.
    std::atomic<int> blocks{0};
    std::atomic<bool> handlerRan{false};
    // Queues itself again from each run, so the loop has ready work on every pass. It stops by not
    // queueing itself once handlerRan is set.
    std::function<void()> busy = [&] {
        if (handlerRan) return;
        ++blocks;
        t.thread->runLoop().perform(busy);
    };
    t.thread->runLoop().perform(busy);
    std::promise<void> ran;
    // This runs only if the loop polls its waiter between blocks. A loop that turned to the waiter
    // only when out of work would never reach it, and the wait below would time out.
    t.waiter->post([&] {
        handlerRan = true;
        ran.set_value();
    });
    EXPECT_EQ(ran.get_future().wait_for(pftest::kHangLimit), std::future_status::ready);
    // A timer on the manual clock fires when the clock reaches it.
    std::atomic<bool> fired{false};
    std::promise<void> firedPromise;
    auto firedFuture = firedPromise.get_future();
    // Waiting makes sure the timer is registered before the clock moves. Created at time t it is
    // due at t + 5, so advancing by 4 leaves it pending and 1 more reaches it.
    t.thread->perform(
        [&] {
            auto timer = Timer::create(5, false, [&](Timer&) {
                fired = true;
                firedPromise.set_value();
            });
            RunLoop::current().addTimer(timer, RunLoop::kDefaultMode);
        },
        true);
    clock_.advance(4);
    EXPECT_FALSE(fired.load());
    clock_.advance(1);
    // The timer fires on the loop's thread, so the main thread waits for the promise and doesn't
    // read the flag straight after the advance.
    EXPECT_EQ(firedFuture.wait_for(pftest::kHangLimit), std::future_status::ready);
}

}  // namespace
