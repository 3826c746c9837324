/*
 * Drives timers and delayed calls with a manual clock and checks what fires, when and in which
 * order. The fixture's loggers record each firing with its offset from the start time, and cases
 * compare that log after advancing the clock. Cancellation, repetition, moved fire dates and modes
 * are covered one by one, and a table of bulk orderings is checked against a stable sort. Cases
 * outside the fixture cover the per-thread block pool and timers released on threads that didn't
 * make them. The main loop is shared, so a case must not leave live timers behind.
 */
#include "platform/foundation/Timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/detail/BlockPool.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"

using pf::Clock;
using pf::Date;
using pf::RunLoop;
using pf::Timer;
using pf::Value;
using testing::ElementsAre;
using testing::Pair;

namespace {

// Timers and delayed calls on the main loop under a manual clock; each firing
// is logged with the time it happened at.
class TimerTest : public ::testing::Test {
protected:
    // Drops calls still queued for the two targets; their callbacks hold this, and the main loop
    // outlives the fixture.
    void TearDown() override {
        loop_.cancelPreviousPerformRequests(&a_);
        loop_.cancelPreviousPerformRequests(&b_);
    }
    // The block holds this as a raw pointer, so it may run only while the fixture is alive. Times
    // are logged relative to start_, which lets expectations repeat the plain delay, such as 0.5.
    std::function<void()> logger(std::string name) {
        return [this, name] { log_.emplace_back(name, Clock::current().now() - start_); };
    }
    Timer::Callback timerLogger(std::string name) {
        return [this, name](Timer&) { log_.emplace_back(name, Clock::current().now() - start_); };
    }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& [name, at] : log_) n.push_back(name);
        return n;
    }

    pf::test::ManualClockScope clock_;
    // Has to stay below clock_: members are initialised in order of declaration, and the start
    // time must come from the manual clock.
    const pf::TimeInterval start_ = Clock::current().now();
    RunLoop& loop_ = RunLoop::main();
    std::vector<std::pair<std::string, double>> log_;
    // Only their addresses count, as keys for queueing and cancelling delayed calls.
    int a_ = 0, b_ = 0;  // targets
};

TEST_F(TimerTest, TimersAndDelayedCallsFireInTimeOrderAtTheirTimes) {
    // Queued out of order through timers, delayed performs and the main queue, to show that the
    // three share one time order. The two calls at 1.5 have different targets and fire in the
    // order queued.
    loop_.after(3.0, &a_, logger("perform 3"));
    loop_.addTimer(Timer::create(1.0, false, timerLogger("timer 1")), RunLoop::kDefaultMode);
    pf::DispatchQueue::main().after(2.5, logger("main queue 2.5"));
    loop_.after(0.5, &b_, logger("perform 0.5"));
    loop_.addTimer(Timer::create(2.0, false, timerLogger("timer 2")), RunLoop::kCommonModes);
    loop_.after(1.5, &a_, logger("first at 1.5"));
    loop_.after(1.5, &b_, logger("second at 1.5"));

    pf::test::advance(0.4);
    EXPECT_TRUE(log_.empty());
    // One step from 0.4 to 10.4 passes every due time, yet each entry must carry its own, so the
    // clock has to read each due time as that entry fires.
    pf::test::advance(10);
    EXPECT_THAT(log_, ElementsAre(Pair("perform 0.5", 0.5), Pair("timer 1", 1.0), Pair("first at 1.5", 1.5),
                                  Pair("second at 1.5", 1.5), Pair("timer 2", 2.0), Pair("main queue 2.5", 2.5),
                                  Pair("perform 3", 3.0)));
}

TEST_F(TimerTest, AZeroDelayRunsOnTheNextPassNotInline) {
    loop_.after(0, &a_, logger("now"));
    EXPECT_TRUE(log_.empty());
    pf::test::runUntilIdle();
    EXPECT_THAT(names(), ElementsAre("now"));
}

TEST_F(TimerTest, CancellationMatchesTargetOrTargetSelectorAndObject) {
    struct Case {
        const char* what;
        std::function<void(RunLoop&, const void* a)> cancel;
        // Names that still fire after the cancel, in the order queued, since all the calls are due
        // at the same time.
        std::vector<std::string> fired;
    };
    // A default Value() is no wildcard: the third row drops just "a reload none" and keeps "x" and
    // "y". The target is part of the match too, so "b" survives although it has the same selector
    // and object as "a reload x".
    const std::vector<Case> cases = {
        {"by target", [](RunLoop& l, const void* a) { l.cancelPreviousPerformRequests(a); }, {"b"}},
        {"by selector and object",
         [](RunLoop& l, const void* a) { l.cancelPreviousPerformRequests(a, "reload", Value("x")); },
         {"a plain", "a reload y", "a other x", "a reload none", "b"}},
        {"by selector without object",
         [](RunLoop& l, const void* a) { l.cancelPreviousPerformRequests(a, "reload", Value()); },
         {"a plain", "a reload x", "a reload y", "a other x", "b"}},
        {"equal objects match",
         [](RunLoop& l, const void* a) { l.cancelPreviousPerformRequests(a, "reload", Value(std::string("y"))); },
         {"a plain", "a reload x", "a other x", "a reload none", "b"}},
    };
    for (const auto& c : cases) {
        log_.clear();
        loop_.after(1, &a_, logger("a plain"));
        loop_.after(1, &a_, "reload", Value("x"), logger("a reload x"));
        loop_.after(1, &a_, "reload", Value("y"), logger("a reload y"));
        loop_.after(1, &a_, "other", Value("x"), logger("a other x"));
        loop_.after(1, &a_, "reload", Value(), logger("a reload none"));
        loop_.after(1, &b_, "reload", Value("x"), logger("b"));
        c.cancel(loop_, &a_);
        // The calls are due after 1 s, so 2 s fires whatever the cancel left and empties the loop
        // for the next row.
        pf::test::advance(2);
        EXPECT_EQ(names(), c.fired) << c.what;
    }
}

TEST_F(TimerTest, NothingFiresAfterInvalidateOrCancelEvenInTheSamePass) {
    auto late = Timer::create(1.0, false, timerLogger("invalidated timer"));
    auto sibling = Timer::create(1.0, false, timerLogger("sibling timer"));
    // Due at the same moment as sibling but queued before it, so it fires first, and sibling has
    // to be skipped although it is already due in that pass.
    loop_.addTimer(Timer::create(1.0, false, [&](Timer&) { sibling->invalidate(); }), RunLoop::kDefaultMode);
    loop_.addTimer(sibling, RunLoop::kDefaultMode);
    loop_.addTimer(late, RunLoop::kDefaultMode);
    loop_.after(0.5, &a_, [&] { late->invalidate(); });
    // The same check for delayed calls: this one and the call for &b_ are both due at 1.0, and the
    // one queued first cancels the other.
    loop_.after(1.0, &a_, [&] { loop_.cancelPreviousPerformRequests(&b_); });
    loop_.after(1.0, &b_, logger("cancelled perform"));

    pf::test::advance(5);
    EXPECT_THAT(names(), testing::IsEmpty());
    EXPECT_FALSE(late->isValid());
    EXPECT_FALSE(sibling->isValid());
}

TEST_F(TimerTest, RepeatingTimerFiresEveryIntervalUntilInvalidated) {
    // The callback receives its timer as an argument, so it needn't capture the shared pointer,
    // which would make the timer keep itself alive.
    auto timer = Timer::create(0.25, true, [&](Timer& t) {
        log_.emplace_back("tick", Clock::current().now() - start_);
        if (log_.size() == 5) t.invalidate();
    });
    loop_.addTimer(timer, RunLoop::kDefaultMode);
    pf::test::advance(1.0);
    EXPECT_THAT(log_, ElementsAre(Pair("tick", 0.25), Pair("tick", 0.5), Pair("tick", 0.75), Pair("tick", 1.0)));
    EXPECT_TRUE(timer->isValid());
    // After the tick at 1.0 the next is already set, for 1.25.
    EXPECT_EQ(timer->fireDate(), Date::now().dateByAddingTimeInterval(0.25));
    // The fifth tick, at 1.25, invalidates the timer from within its own callback, so the
    // remaining 9.75 s add nothing.
    pf::test::advance(10);
    EXPECT_EQ(log_.size(), 5u);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, OneShotTimerIsInvalidAfterFiring) {
    // Puts the timer on a loop by itself, so no addTimer call follows.
    auto timer = Timer::scheduledTimer(2.0, false, timerLogger("once"));
    EXPECT_TRUE(timer->isValid());
    EXPECT_EQ(timer->fireDate(), Date::now().dateByAddingTimeInterval(2.0));
    pf::test::advance(2.0);
    EXPECT_THAT(log_, ElementsAre(Pair("once", 2.0)));
    EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, SetFireDateMovesTheNextFire) {
    auto timer = Timer::create(10.0, true, timerLogger("tick"));
    loop_.addTimer(timer, RunLoop::kDefaultMode);
    // Called after addTimer, so the loop has to move an entry already queued for 10 s.
    timer->setFireDate(Date::now().dateByAddingTimeInterval(1.0));
    pf::test::advance(12);
    // From 1 s on, every 10 s: 1, 11.
    EXPECT_THAT(log_, ElementsAre(Pair("tick", 1.0), Pair("tick", 11.0)));
    // The suite's cases share the main loop: a repeating timer left there
    // would tick into the next case's fixture.
    timer->invalidate();
}

TEST_F(TimerTest, FireCallsAtOnceAndEndsAOneShotTimer) {
    auto timer = Timer::create(5.0, false, timerLogger("fired"));
    loop_.addTimer(timer, RunLoop::kDefaultMode);
    // Runs the callback inline, without the clock moving. This counts as the single firing, so the
    // entry queued for 5 s must come to nothing in the advance below.
    timer->fire();
    EXPECT_THAT(names(), ElementsAre("fired"));
    EXPECT_FALSE(timer->isValid());
    pf::test::advance(10);
    EXPECT_EQ(log_.size(), 1u);
}

TEST_F(TimerTest, InvalidatingDropsTheCallbackAndWhatItHolds) {
    auto held = std::make_shared<int>(1);
    // The callback holds a copy of the pointer: one reference here and one there make 2. The drop
    // to 1 shows that invalidate() destroys the callback even though the timer object is still
    // referenced.
    auto timer = Timer::create(1.0, true, [held](Timer&) {});
    loop_.addTimer(timer, RunLoop::kDefaultMode);
    EXPECT_EQ(held.use_count(), 2);
    timer->invalidate();
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(TimerTest, ATimerFiresOnlyInItsModes) {
    const std::string kCustom = "TimerTestMode";
    loop_.addTimer(Timer::create(1.0, false, timerLogger("custom")), kCustom);
    // Passes the due time while serving only the usual modes, so the timer becomes overdue but
    // stays pending.
    pf::test::advance(2);
    EXPECT_TRUE(log_.empty());
    // A limit in the past means that the run doesn't sleep. The overdue timer is ready, so the
    // result is HandledSource and not TimedOut.
    EXPECT_EQ(loop_.runMode(kCustom, Date::distantPast()), RunLoop::RunResult::HandledSource);
    EXPECT_THAT(names(), ElementsAre("custom"));
}

// Timers queued in fire order leave from a run, the others from the heap;
// whatever the order of queueing, moves and invalidations (past the count
// that sweeps stale entries out at once), firing follows the times.
TEST_F(TimerTest, ManyTimersFireInTimeOrderHoweverTheyAreQueued) {
    constexpr int kCount = 300;
    struct Case {
        const char* what;
        std::function<double(int)> delay;  // of the i-th timer queued
        bool performs;                     // delayed performs rather than timers
        int moveEvery;                     // every n-th is moved 1000 s later (0: none)
        int dropEvery;                     // every n-th is invalidated or cancelled (0: none)
    };
    // In the zigzag row i = 0, 1, 2, 3 gives 301, 2, 303, 4: odd timers are due from 2 to 300 s
    // and even ones from 301 to 599, so neighbours in the queue lie far apart in time.
    const std::vector<Case> cases = {
        {"ascending", [](int i) { return 1 + i; }, false, 0, 0},
        {"descending", [](int i) { return 1 + kCount - i; }, false, 0, 0},
        {"zigzag", [](int i) { return i % 2 ? 1 + i : 1 + kCount + i; }, false, 0, 0},
        {"ascending, some moved", [](int i) { return 1 + i; }, false, 3, 0},
        {"descending, many invalidated", [](int i) { return 1 + kCount - i; }, false, 0, 2},
        {"ascending performs, many cancelled", [](int i) { return 1 + i; }, true, 0, 2},
        {"equal times", [](int) { return 5.0; }, false, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<double, int>> expected;  // (time, order queued)
        std::vector<int> fired;
        std::vector<std::shared_ptr<Timer>> timers;
        // Gives each perform an address of its own, so it can be cancelled singly. The vector is
        // sized up front because growing it would change the addresses.
        std::vector<int> targets(kCount);
        // Read anew for each row, since earlier rows have moved the clock on.
        const double start = Clock::current().now();
        for (int i = 0; i < kCount; ++i) {
            double at = c.delay(i);
            if (c.performs) {
                loop_.after(at, &targets[static_cast<std::size_t>(i)], [&fired, i] { fired.push_back(i); });
            } else {
                auto t = Timer::create(at, false, [&fired, i](Timer&) { fired.push_back(i); });
                loop_.addTimer(t, RunLoop::kDefaultMode);
                // With moveEvery at 3, timers 0, 3 and 6 go from 1, 4 and 7 s to 1001, 1004 and
                // 1007. They keep their order among themselves but fire behind the unmoved ones,
                // the last of which is due at 300.
                if (c.moveEvery && i % c.moveEvery == 0) {
                    at += 1000;
                    t->setFireDate(Clock::current().dateOfTime(start + at));
                }
                timers.push_back(std::move(t));
            }
            // Only leaves the timer out of the expectation. The drop itself comes after the whole
            // row is queued, so it hits entries that are already in the loop.
            if (c.dropEvery && i % c.dropEvery == 0) continue;
            expected.emplace_back(at, i);
        }
        // The condition tests dropEvery first, because a step of 0 would never move i forward.
        for (int i = 0; c.dropEvery && i < kCount; i += c.dropEvery) {
            if (c.performs) {
                loop_.cancelPreviousPerformRequests(&targets[static_cast<std::size_t>(i)]);
            } else {
                timers[static_cast<std::size_t>(i)]->invalidate();
            }
        }
        // Must be stable: timers with equal times fire in the order queued, so the "equal times"
        // row expects simply 0 to 299.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<int> order;
        for (const auto& e : expected) order.push_back(e.second);
        // Goes past the latest due time in the table, 1298 s for the moved timer 297 (1 + 297 +
        // 1000), so nothing is carried into the next row.
        pf::test::advance(3000);
        EXPECT_EQ(fired, order) << c.what;
    }
}

// A freed block is the next one made on the thread; lists are per thread.
TEST(BlockPool, AFreedBlockIsReusedOnItsThread) {
    using Pool = pf::detail::BlockPool<200>;
    void* first = Pool::allocate();
    Pool::deallocate(first);
    // Nothing else is taken from this pool in between, so the block just freed comes back. Only
    // addresses are compared; the memory is never read.
    void* again = Pool::allocate();
    EXPECT_EQ(again, first);
    void* other = nullptr;
    std::thread([&] {
        // This thread's list is empty: it gets a block of its own.
        other = Pool::allocate();
        Pool::deallocate(other);
        EXPECT_EQ(Pool::allocate(), other);
        Pool::deallocate(other);
    }).join();
    // The first block was still allocated, as again, while the other thread ran, so the two had to
    // be distinct.
    EXPECT_NE(other, first);
    Pool::deallocate(again);
}

// Timers and delayed performs made on one thread are dropped on others,
// some after their thread's pool has gone; the address sanitizer sees every
// block freed once and none leaked.
TEST(TimerPool, TimersOutliveOrCrossTheThreadsThatMadeThem) {
    std::vector<std::shared_ptr<Timer>> made;
    std::atomic<int> fired{0};
    // The timers are kept in made past the end of this thread, so they outlive the list their
    // blocks were taken from.
    std::thread maker([&] {
        for (int i = 0; i < 500; ++i) made.push_back(Timer::create(1000.0, false, [](Timer&) {}));
        auto& loop = RunLoop::current();
        int target = 0;
        for (int i = 0; i < 500; ++i) loop.after(0, &target, [&fired] { ++fired; });
        // The calls have zero delay, so this goes on until nothing is ready, with target still in
        // scope for all of them.
        while (loop.runReadyWork()) {
        }
    });
    maker.join();
    EXPECT_EQ(fired.load(), 500);
    std::vector<std::thread> droppers;
    for (int t = 0; t < 4; ++t) {
        // Each thread resets every fourth slot from its own t, so thread 1 takes 1, 5, 9 and so
        // on. The slots never overlap, which is why made needs no lock.
        droppers.emplace_back([&made, t] {
            for (std::size_t i = static_cast<std::size_t>(t); i < made.size(); i += 4) made[i].reset();
            // Blocks freed here go to this thread's list, then back to the heap as it ends.
            for (int i = 0; i < 100; ++i) Timer::create(1.0, false, [](Timer&) {})->invalidate();
        });
    }
    for (auto& d : droppers) d.join();
    for (const auto& t : made) EXPECT_EQ(t, nullptr);
}

}  // namespace
