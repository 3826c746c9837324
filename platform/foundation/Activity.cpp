/*
 * Counts busy units across threads in one atomic word, so that settle can wait until the other
 * threads have nothing left to do. Work may be counted while still queued and adopted later by the
 * thread that runs it, which leaves no gap in between. A thread blocked in wait gives its units
 * back for that time; its registration with the clock lets a settling thread see a wake that is
 * already due.
 */
#include "platform/foundation/Activity.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/foundation/ClockListener.h"

namespace pf {

namespace {

// Low 32 bits: busy units; high 32 bits: a change counter, so that a settling
// thread can tell whether anything moved while it looked around.
constexpr std::uint64_t kChange = std::uint64_t{1} << 32;
std::atomic<std::uint64_t> gState{0};
std::atomic<int> gSettlers{0};

struct SettleSignal {
    std::mutex mutex;
    std::condition_variable cv;
};
// Never freed, so threads still running during static destruction can use it.
SettleSignal& settleSignal() {
    static auto* s = new SettleSignal;
    return *s;
}

thread_local long tlsBusy = 0;
thread_local Activity::BlockHook tlsBlockHook = nullptr;

long busyOf(std::uint64_t state) {
    return static_cast<long>(state & 0xffffffffu);
}

// One atomic add moves both halves. Taking 1 from 3 units adds 2^32 - 1: the low half becomes 2
// and the carry raises the change counter by one.
void changeBusy(long delta) {
    if (delta == 0) return;
    std::uint64_t before;
    if (delta > 0) {
        before = gState.fetch_add(kChange + static_cast<std::uint64_t>(delta));
    } else {
        before = gState.fetch_add(kChange - static_cast<std::uint64_t>(-delta));
    }
    // Notifies at one unit too, since the settling thread may itself hold it. A missed
    // notification only costs settle one poll interval.
    if (gSettlers.load(std::memory_order_relaxed) > 0 && busyOf(before) + delta <= 1) {
        auto& s = settleSignal();
        std::lock_guard lock(s.mutex);
        s.cv.notify_all();
    }
}

}  // namespace

void Activity::begin() {
    ++tlsBusy;
    changeBusy(1);
}

void Activity::end() {
    --tlsBusy;
    changeBusy(-1);
}

void Activity::addQueued() {
    changeBusy(1);
}

// Raises the thread's own count only, as addQueued has already raised the shared one; a later end
// lowers both.
void Activity::adoptQueued() {
    ++tlsBusy;
}

// A nested Idle saves 0 and so leaves the shared count alone.
Activity::Idle::Idle() : saved_(tlsBusy) {
    if (tlsBlockHook) tlsBlockHook(true);
    tlsBusy = 0;
    changeBusy(-saved_);
}

Activity::Idle::~Idle() {
    changeBusy(saved_);
    tlsBusy = saved_;
    if (tlsBlockHook) tlsBlockHook(false);
}

void Activity::setThreadBlockHook(BlockHook hook) {
    tlsBlockHook = hook;
}

namespace {

class TimedWaiter final : public ClockListener {
public:
    TimedWaiter(std::mutex& mutex, std::condition_variable& cv, const std::function<bool()>& ready,
                TimeInterval deadline)
        : mutex_(mutex), cv_(cv), ready_(ready), deadline_(deadline) {}

    void clockChanged() override {
        std::lock_guard lock(mutex_);
        cv_.notify_all();
    }
    TimeInterval nextDeadlineAfter(TimeInterval now) const override {
        return deadline_ > now ? deadline_ : Clock::kForever;
    }
    // True for a waiter that has given up its units but is about to run again.
    bool hasPendingWake() const override {
        std::lock_guard lock(mutex_);
        return waiting_ && (ready_() || Clock::current().now() >= deadline_);
    }

    bool waiting_ = false;  // guarded by mutex_

private:
    std::mutex& mutex_;
    std::condition_variable& cv_;
    const std::function<bool()>& ready_;
    TimeInterval deadline_;
};

}  // namespace

bool Activity::wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, const std::function<bool()>& ready,
                    TimeInterval deadline) {
    if (ready()) return true;
    const bool timed = std::isfinite(deadline);
    if (timed && Clock::current().now() >= deadline) return false;

    // A timed wait must hear a manual clock move; a counted thread must be
    // seen by a settling thread. Others need no registration.
    TimedWaiter waiter(*lock.mutex(), cv, ready, deadline);
    const bool registered = timed || tlsBusy > 0;
    // The listener's methods lock this same mutex, so registration happens without it. Whatever
    // changes meanwhile is caught by the loop's ready check.
    if (registered) {
        lock.unlock();
        ClockListener::add(&waiter);
        lock.lock();
    }
    {
        Idle idle;
        waiter.waiting_ = true;
        while (!ready()) {
            const Clock& clock = Clock::current();
            if (timed && clock.now() >= deadline) break;
            clock.wait(cv, lock, deadline);
        }
        // The mutex stays held until Idle has restored the units, so hasPendingWake cannot observe
        // the moment between.
        waiter.waiting_ = false;
    }
    const bool result = ready();
    if (registered) {
        lock.unlock();
        ClockListener::remove(&waiter);
        lock.lock();
    }
    return result;
}

void Activity::settle(const std::function<bool()>& drainOwn) {
    using namespace std::chrono;
    constexpr auto kPoll = microseconds(200);
    constexpr auto kGiveUp = seconds(10);
    const auto start = steady_clock::now();
    gSettlers.fetch_add(1);
    for (;;) {
        if (drainOwn && drainOwn()) continue;
        const std::uint64_t before = gState.load();
        const bool pending = ClockListener::anyPendingWake();
        const std::uint64_t after = gState.load();
        const long others = busyOf(after) - tlsBusy;
        // Equal units are not enough: a begin and end between the two loads leave the units as
        // they were but raise the change counter by 2.
        if (!pending && others == 0 && before == after) {
            // Work may have reached the caller's loop just before the last thread went idle.
            if (drainOwn && drainOwn()) continue;
            break;
        }
        if (steady_clock::now() - start > kGiveUp) {
            std::fprintf(stderr, "pf: settling gave up with %ld busy thread(s)%s\n", others,
                         pending ? " and a pending wake" : "");
            break;
        }
        auto& s = settleSignal();
        std::unique_lock lock(s.mutex);
        s.cv.wait_for(lock, kPoll);
    }
    gSettlers.fetch_sub(1);
}

}  // namespace pf
