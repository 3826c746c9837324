/*
 * Checks mutual exclusion, recursion and waking for the platform's locks, its condition and its
 * per-object monitors. Exclusion is shown in two ways: plain counters that would lose increments
 * without it, and tryLock from a second thread. The condition tests change shared state under the
 * lock, and waiters check that state again after waking. Waits that could hang on a failure have a
 * limit in real time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Condition.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/Lock.h"
#include "platform/foundation/Monitor.h"
#include "platform/foundation/RecursiveLock.h"
#include "platform/foundation/testing/ManualClockScope.h"

using pf::Condition;
using pf::Date;
using pf::DispatchSemaphore;

namespace {

// How long something due at once may take on a loaded machine before a test
// calls it stuck. Real time, whatever clock the test installed.
constexpr std::chrono::seconds kLockLivenessLimit{30};

// Works with any type that has lock() and unlock(). Four threads add 5000 each, so the result is
// 20000 if no increment is lost.
template <class L>
long countUnder(L& lock) {
    // Not atomic, so the lock alone keeps the increments from overlapping.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                std::lock_guard guard(lock);
                ++counter;
            }
        });
    }
    for (auto& t : threads) t.join();
    return counter;
}

TEST(Lock, ExcludesOtherThreads) {
    pf::Lock lock;
    EXPECT_EQ(countUnder(lock), 20000);
    lock.lock();
    bool taken = true;
    // Tried from another thread because this one is the holder. Joining at once makes taken ready
    // to read.
    std::thread([&] { taken = lock.tryLock(); }).join();
    EXPECT_FALSE(taken);
    lock.unlock();
    std::thread([&] {
        taken = lock.tryLock();
        // Unlocks on the thread that took the lock, before that thread ends.
        if (taken) lock.unlock();
    }).join();
    EXPECT_TRUE(taken);
}

TEST(RecursiveLock, TheHolderMayLockAgain) {
    pf::RecursiveLock lock;
    EXPECT_EQ(countUnder(lock), 20000);
    lock.lock();
    lock.lock();
    lock.unlock();
    // After two locks and one unlock the lock is still held once, so another thread must be
    // refused.
    bool taken = true;
    std::thread([&] { taken = lock.tryLock(); }).join();
    EXPECT_FALSE(taken);
    // Matches the first lock(). Only now can another thread take it.
    lock.unlock();
    std::thread([&] {
        taken = lock.tryLock();
        if (taken) lock.unlock();
    }).join();
    EXPECT_TRUE(taken);
}

TEST(Condition, SignalWakesAWaiterThatChecksItsPredicate) {
    Condition condition;
    std::vector<int> queue;
    std::vector<int> consumed;
    std::thread consumer([&] {
        condition.lock();
        // The lock is held from one item to the next and let go inside wait(). If several items
        // were pushed before the consumer woke, it takes them all without waiting again.
        while (consumed.size() < 3) {
            while (queue.empty()) condition.wait();
            consumed.push_back(queue.front());
            queue.erase(queue.begin());
        }
        condition.unlock();
    });
    for (int i = 1; i <= 3; ++i) {
        condition.lock();
        // Pushed under the lock, so the item cannot slip in between the consumer's check for an
        // empty queue and its wait.
        queue.push_back(i);
        condition.signal();
        condition.unlock();
    }
    consumer.join();
    EXPECT_EQ(consumed, (std::vector<int>{1, 2, 3}));
}

TEST(Condition, BroadcastWakesEveryWaiter) {
    Condition condition;
    bool go = false;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            condition.lock();
            while (!go) condition.wait();
            condition.unlock();
            woken.fetch_add(1);
        });
    }
    condition.lock();
    // Set under the lock, so a waiter that gets the lock later sees it and does not wait at all.
    go = true;
    condition.broadcast();
    condition.unlock();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken.load(), 3);
}

TEST(Condition, WaitUntilDateGivesUpWhenTheManualClockGetsThere) {
    pf::test::ManualClockScope clock;
    Condition condition;
    // A fixed date, so a waiter that starts after the advance finds it already reached and gives
    // up as well.
    const Date limit = Date::now().dateByAddingTimeInterval(5);
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        condition.lock();
        result = condition.waitUntilDate(limit) ? 1 : 0;
        condition.unlock();
    });
    clock.advance(5);
    waiter.join();
    EXPECT_EQ(result.load(), 0);
}

TEST(Condition, SignalWithoutTheLockIsSafe) {
    Condition condition;
    std::binary_semaphore aboutToWait(0), woken(0);
    std::thread waiter([&] {
        condition.lock();
        // Released while the lock is still held, which is what lets the test use the lock to learn
        // that the wait has begun.
        aboutToWait.release();
        condition.wait();
        condition.unlock();
        woken.release();
    });
    aboutToWait.acquire();
    // The waiter holds the lock until wait() lets it go, so once we get it
    // the waiter is waiting and the signal below cannot be lost.
    condition.lock();
    condition.unlock();
    condition.signal();
    const bool wasWoken = woken.try_acquire_for(kLockLivenessLimit);
    EXPECT_TRUE(wasWoken);
    if (!wasWoken) condition.broadcast();  // so the thread ends and the test reports
    waiter.join();
}

TEST(Synchronized, IsRecursiveExcludesAndReturnsTheResult) {
    int object = 0;
    // The inner call enters the monitor its own thread already holds, and the 7 is handed back
    // through both calls.
    const int inner = pf::synchronized(&object, [&] { return pf::synchronized(&object, [] { return 7; }); });
    EXPECT_EQ(inner, 7);

    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // All threads use the address of the same object, so they share one monitor and 4 *
            // 2000 increments give 8000.
            for (int i = 0; i < 2000; ++i) pf::synchronized(&object, [&] { ++counter; });
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 8000);
}

TEST(Synchronized, DifferentObjectsDoNotBlockEachOther) {
    int a = 0, b = 0;
    std::binary_semaphore otherEntered(0);
    pf::synchronized(&a, [&] {
        // Enters the monitor of b while this thread holds that of a. If the two shared a lock,
        // otherEntered would not be released in time.
        std::thread other([&] { pf::synchronized(&b, [&] { otherEntered.release(); }); });
        EXPECT_TRUE(otherEntered.try_acquire_for(kLockLivenessLimit));
        other.join();
    });
}

}  // namespace
