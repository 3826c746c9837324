/*
 * Checks the order, exclusion, threads and timing that dispatch queues promise. Blocks record what
 * they see, and the test then waits through a sync, a group, a semaphore or the main loop before
 * it reads the results. Main-queue blocks need this thread to run the main loop, so the tests
 * drive it themselves. Delays follow the fixture's manual clock, whereas waits that guard against
 * a hang use real time. The death tests cover syncs that would wait for themselves.
 */
#include "platform/foundation/DispatchQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"

using pf::DispatchGroup;
using pf::DispatchQueue;
using pf::DispatchSemaphore;
using pf::Thread;
using testing::ElementsAre;

namespace {

// How long something due at once may take on a loaded machine before a test
// calls it stuck. Real time: these waits must end even under the manual clock.
constexpr std::chrono::seconds kLivenessLimit{30};

// A log several threads append to.
class DispatchLog {
public:
    void add(std::string entry) {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    // Returns a copy made under the lock, so the caller can compare it while other threads go on
    // adding.
    std::vector<std::string> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

class DispatchQueueTest : public ::testing::Test {
protected:
    pf::test::ManualClockScope clock_;
};

TEST_F(DispatchQueueTest, MainQueueBlocksRunOnTheMainThreadInOrder) {
    std::vector<int> order;  // main thread only
    std::atomic<bool> allOnMain{true};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            DispatchQueue::main().async([&, i] {
                if (!Thread::isMainThread()) allOnMain = false;
                order.push_back(i);
            });
        }
    });
    // All three blocks are queued by now, so one run of the main loop until idle covers them.
    worker.join();
    pf::test::runUntilIdle();
    EXPECT_THAT(order, ElementsAre(0, 1, 2));
    EXPECT_TRUE(allOnMain.load());
}

TEST_F(DispatchQueueTest, SyncToMainFromAWorkerBlocksUntilTheMainLoopRanIt) {
    int value = 0;
    int seen = -1;
    std::atomic<bool> returned{false};
    auto queue = DispatchQueue::create("worker");
    queue->async([&] {
        // Gives 42 on the main thread and 1 on any other, so the final check proves both that the
        // block ran and where.
        DispatchQueue::main().sync([&] { value = Thread::isMainThread() ? 42 : 1; });
        seen = value;
        returned = true;
    });
    // The worker is stuck in sync until the main loop runs its block. Waiting on the worker queue
    // here instead would leave both threads waiting for each other.
    EXPECT_TRUE(pf::test::runUntil([&] { return returned.load(); }, 1));
    // The queue is serial, so this returns after the block above has ended and no longer touches
    // the locals.
    queue->sync([] {});
    EXPECT_EQ(seen, 42);
}

TEST_F(DispatchQueueTest, SyncToMainFromMainRunsInline) {
    bool ran = false;
    // Nothing runs the main loop in this test, so ran can become true only if sync calls the block
    // directly.
    DispatchQueue::main().sync([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(DispatchQueueTest, SerialQueueRunsOneBlockAtATimeInOrder) {
    auto queue = DispatchQueue::create("serial");
    std::vector<int> order;  // guarded by the queue itself
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    constexpr int kBlocks = 500;
    for (int i = 0; i < kBlocks; ++i) {
        queue->async([&, i] {
            // fetch_add returns the count before the addition, so anything but 0 means another
            // block was inside at that moment.
            if (inside.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            inside.fetch_sub(1);
        });
    }
    std::vector<int> seen;
    // Takes its turn behind the 500 async blocks, so the copy is complete and needs no lock.
    queue->sync([&] { seen = order; });
    // Must stop the test on failure, as the loop below indexes seen up to kBlocks.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kBlocks));
    for (int i = 0; i < kBlocks; ++i) ASSERT_EQ(seen[i], i);
    EXPECT_FALSE(overlapped.load());
}

TEST_F(DispatchQueueTest, SerialQueueKeepsOrderAcrossAsyncAndSyncFromManyThreads) {
    auto queue = DispatchQueue::create("mixed");
    std::vector<std::pair<int, int>> order;  // (producer, n), guarded by the queue
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        producers.emplace_back([&, p] {
            for (int n = 0; n < 100; ++n) {
                // p and n are captured by value because an async block may run after the loop has
                // moved on.
                auto block = [&, p, n] { order.emplace_back(p, n); };
                if (n % 10 == 0) {
                    queue->sync(block);
                } else {
                    queue->async(block);
                }
            }
        });
    }
    for (auto& t : producers) t.join();
    std::vector<std::pair<int, int>> seen;
    // Queued after the producers were joined, so it follows all 400 of their blocks.
    queue->sync([&] { seen = order; });
    ASSERT_EQ(seen.size(), 400u);
    std::vector<int> next(4, 0);
    // Producers may interleave freely, but each one's own numbers must rise by one. next[p] is the
    // number due from p: (0,0), (1,0), (0,1) passes and leaves next at 2, 1, 0, 0.
    for (auto [p, n] : seen) EXPECT_EQ(n, next[p]++) << "producer " << p;
}

TEST_F(DispatchQueueTest, BarrierRunsAloneBetweenTheBlocksAroundIt) {
    auto queue = DispatchQueue::create("concurrent", DispatchQueue::Kind::Concurrent);
    auto group = DispatchGroup::create();
    std::atomic<int> running{0};
    std::atomic<int> before{0};
    std::atomic<bool> barrierDone{false};
    std::atomic<bool> barrierAlone{false};
    std::atomic<int> beforeAtBarrier{-1};
    std::atomic<int> afterSawBarrier{0};
    constexpr int kReads = 8;
    for (int i = 0; i < kReads; ++i) {
        group->async(*queue, [&] {
            running.fetch_add(1);
            before.fetch_add(1);
            running.fetch_sub(1);
        });
    }
    // The barrier is not submitted through the group, so it is entered by hand and left at the end
    // of its block. That makes wait() cover it too.
    group->enter();
    queue->barrierAsync([&] {
        // Alone means that no other counted block was inside, so the count before the addition is
        // 0.
        barrierAlone = running.fetch_add(1) == 0;
        // Must already be 8, because the barrier waits for all the reads queued before it.
        beforeAtBarrier = before.load();
        running.fetch_sub(1);
        barrierDone = true;
        group->leave();
    });
    for (int i = 0; i < kReads; ++i) {
        group->async(*queue, [&] {
            // Counts a block only if the barrier had finished when it ran, so a total of 8 shows
            // that none of them overtook it.
            if (barrierDone.load()) afterSawBarrier.fetch_add(1);
        });
    }
    int readInSync = -1;
    // This barrier in turn waits for the eight blocks above, so it reads the full count without
    // waiting on the group.
    queue->barrierSync([&] { readInSync = afterSawBarrier.load(); });
    group->wait();
    EXPECT_TRUE(barrierAlone.load());
    EXPECT_EQ(beforeAtBarrier.load(), kReads);
    EXPECT_EQ(afterSawBarrier.load(), kReads);
    EXPECT_EQ(readInSync, kReads);
}

TEST_F(DispatchQueueTest, ConcurrentQueueRunsBlocksSideBySide) {
    // Two blocks that each wait for the other finish only if they overlap.
    auto queue = DispatchQueue::create("side by side", DispatchQueue::Kind::Concurrent);
    // Each block releases its own semaphore before it waits for the other's. If they ran one after
    // the other, the first would time out and the count would end at 1.
    std::binary_semaphore first(0), second(0);
    std::atomic<int> metTheOther{0};
    auto group = DispatchGroup::create();
    group->async(*queue, [&] {
        first.release();
        if (second.try_acquire_for(kLivenessLimit)) metTheOther.fetch_add(1);
    });
    group->async(*queue, [&] {
        second.release();
        if (first.try_acquire_for(kLivenessLimit)) metTheOther.fetch_add(1);
    });
    group->wait();
    EXPECT_EQ(metTheOther.load(), 2);
}

TEST_F(DispatchQueueTest, GlobalQueuesRunOffTheMainThreadAndSyncRunsOnTheCaller) {
    using P = DispatchQueue::Priority;
    for (P priority : {P::High, P::Default, P::Low, P::Background}) {
        std::atomic<bool> onMain{true};
        DispatchSemaphore done(0);
        DispatchQueue::global(priority).async([&] {
            onMain = Thread::isMainThread();
            done.signal();
        });
        // Also keeps the locals alive until the block has written onMain.
        done.wait();
        EXPECT_FALSE(onMain.load());
        std::thread::id ranOn;
        // Unlike async, sync on a global queue runs the block on the calling thread, which saves a
        // switch to a pool thread.
        DispatchQueue::global(priority).sync([&] { ranOn = std::this_thread::get_id(); });
        EXPECT_EQ(ranOn, std::this_thread::get_id());
    }
}

TEST_F(DispatchQueueTest, BlockedBlocksDoNotStarveTheOthers) {
    // More blocked blocks than the pool has threads: the pool grows for them.
    // They block on the platform's semaphore, which tells the pool they wait.
    constexpr int kBlocked = 24;
    DispatchSemaphore release(0);
    // A standard semaphore, because its time-out counts real time and nothing advances the manual
    // clock here.
    std::counting_semaphore<kBlocked> finished(0);
    auto group = DispatchGroup::create();
    for (int i = 0; i < kBlocked; ++i) {
        group->async(DispatchQueue::global(), [&] {
            release.wait();
            finished.release();
        });
    }
    // Queued last, behind 24 blocks that cannot end without it. If the pool gave it no thread, the
    // loop below would time out with seen under 24.
    group->async(DispatchQueue::global(), [&] {
        for (int i = 0; i < kBlocked; ++i) release.signal();
    });
    int seen = 0;
    while (seen < kBlocked && finished.try_acquire_for(kLivenessLimit)) ++seen;
    EXPECT_EQ(seen, kBlocked);
    // On failure, let every block end before the locals they use go away.
    for (int i = seen; i < kBlocked; ++i) release.signal();
    group->wait();
}

TEST_F(DispatchQueueTest, AfterQueuesBlocksWhenTheClockReachesThem) {
    DispatchLog log;
    auto queue = DispatchQueue::create("later");
    // Queued before the 1.5 second block on the same queue, to show that blocks run by due time
    // and not by the order of the calls.
    queue->after(2, [&] { log.add("serial 2"); });
    DispatchQueue::main().after(1, [&] { log.add("main 1"); });
    queue->after(1.5, [&] { log.add("serial 1.5"); });
    DispatchQueue::main().after(3, [&] { log.add("main 3"); });

    pf::test::advance(0.9);
    // The log is read straight after each advance, so the test also relies on due blocks, even
    // those on worker threads, having run before advance returns.
    EXPECT_TRUE(log.entries().empty());
    // Makes 1 second in all, exactly when "main 1" is due.
    pf::test::advance(0.1);
    EXPECT_THAT(log.entries(), ElementsAre("main 1"));
    // Makes 2 seconds in all. Both serial blocks fall due within this one step and still run in
    // order of time.
    pf::test::advance(1.0);
    EXPECT_THAT(log.entries(), ElementsAre("main 1", "serial 1.5", "serial 2"));
    pf::test::advance(1.0);
    EXPECT_THAT(log.entries(), ElementsAre("main 1", "serial 1.5", "serial 2", "main 3"));
}

TEST_F(DispatchQueueTest, IsCurrentInsideItsOwnBlocksOnly) {
    auto queue = DispatchQueue::create("current");
    auto other = DispatchQueue::create("other");
    // Each flag starts at the opposite of what is expected, so a block that never ran would fail
    // the test.
    bool inside = false, otherInside = true, nested = false;
    queue->sync([&] {
        inside = queue->isCurrent();
        otherInside = other->isCurrent();
        // The outer block is still running while the inner one does, so both queues count as
        // current.
        other->sync([&] { nested = queue->isCurrent() && other->isCurrent(); });
    });
    EXPECT_TRUE(inside);
    EXPECT_FALSE(otherInside);
    EXPECT_TRUE(nested);
    EXPECT_FALSE(queue->isCurrent());
    // The test body runs on the main thread, where the main queue is current even outside any
    // block.
    EXPECT_TRUE(DispatchQueue::main().isCurrent());
    EXPECT_EQ(queue->label(), "current");
}

TEST_F(DispatchQueueTest, DispatchOnceRunsOnceForAllThreads) {
    // The token carries the done state, so all callers must share this one.
    pf::DispatchOnceToken token;
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] { pf::dispatchOnce(token, [&] { runs.fetch_add(1); }); });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(runs.load(), 1);
}

TEST(DispatchQueueDeathTest, SyncOntoTheCurrentSerialQueueIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto queue = DispatchQueue::create("Image delivery");
    // The report has to name the queue by its label.
    EXPECT_DEATH(queue->sync([&] { queue->sync([] {}); }), "serial queue \"Image delivery\".*would deadlock");
    // Also through another queue.
    auto other = DispatchQueue::create("other");
    // The innermost queue is now other, so the check must look through the whole chain of syncs to
    // find that queue is still busy further out.
    EXPECT_DEATH(queue->sync([&] { other->sync([&] { queue->sync([] {}); }); }), "would deadlock");
    // And from an async block on a pool thread.
    EXPECT_DEATH(
        {
            DispatchSemaphore never(0);
            queue->async([&] { queue->sync([] {}); });
            never.wait();
        },
        "would deadlock");
}

TEST(DispatchQueueDeathTest, BarrierSyncFromInsideTheConcurrentQueueIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto queue = DispatchQueue::create("ImageLoaderDownloadBarrier", DispatchQueue::Kind::Concurrent);
    // A barrier waits for the blocks already running on its queue, and here one of those is the
    // block that calls it.
    EXPECT_DEATH(queue->sync([&] { queue->barrierSync([] {}); }), "would deadlock");
}

TEST_F(DispatchQueueTest, PlainSyncFromInsideAConcurrentQueueRuns) {
    auto queue = DispatchQueue::create("reads", DispatchQueue::Kind::Concurrent);
    bool ran = false;
    // Without a barrier the inner block may run beside the outer one, so nothing waits for itself.
    queue->sync([&] { queue->sync([&] { ran = true; }); });
    EXPECT_TRUE(ran);
}

}  // namespace
