#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/foundation/Activity.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ClockListener.h"
#include "platform/foundation/ProgrammingError.h"
#include "platform/foundation/RunLoopModes.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/detail/BlockPool.h"

namespace pf {

const std::string RunLoop::kDefaultMode = "kCFRunLoopDefaultMode";
const std::string RunLoop::kCommonModes = "kCFRunLoopCommonModes";

struct RunLoop::Private {};

namespace {

using Mask = RunLoopModes::Mask;
constexpr Mask kDefaultOrCommon = RunLoopModes::kDefault | RunLoopModes::kCommon;

// A delayed perform: a one-shot timer that knows its receiver, selector and argument.
class PerformRequest final : public Timer {
public:
    PerformRequest(TimeInterval fireTime, const void* target, std::string&& selector, Value&& object,
                   std::function<void()>&& call)
        : Timer(fireTime, 0, false, {}, std::move(call)),
          target(target),
          selector(std::move(selector)),
          object(std::move(object)) {}

    const void* const target;
    const std::string selector;
    static constexpr std::size_t kNotListed = ~std::size_t{0};
    Value object;                    // taken when the request fires or is cancelled (guarded by the loop)
    std::size_t index = kNotListed;  // in the loop's list of pending requests (guarded by the loop)
};

// The next fire of a repeating timer after `now`, skipping missed ones.
TimeInterval nextFire(TimeInterval fire, TimeInterval interval, TimeInterval now) {
    TimeInterval next = fire + interval;
    if (next <= now) {
        next = fire + (std::floor((now - fire) / interval) + 1) * interval;
        if (next <= now) next += interval;
    }
    return next;
}

std::atomic<std::thread::id> gMainThread{};

}  // namespace

struct RunLoop::Impl final : ClockListener {
    struct Work {
        Mask mask;
        std::function<void()> block;
    };
    // The timer queue is a 4-ary heap by (fire time, seq) of small entries
    // (shallower than a binary heap, so popping touches fewer cache lines),
    // beside a run: entries queued in fire order (delayed performs with one
    // delay, timers made in sequence) are appended to the run and leave from
    // its front, with no heap work; the earlier of the two fronts goes first.
    // Moving or invalidating a timer leaves its old entry stale (its seq no
    // longer matches); stale entries are dropped when they come to the top,
    // or all at once when they are many.
    // The fire time is kept as an integer that orders as the time does, so
    // that (time, seq) compares as one 128-bit integer, without branches.
    struct Entry {
        std::uint64_t key;
        std::uint64_t seq;
        Timer* timer;

        Entry(TimeInterval when, std::uint64_t s, Timer* t) : key(keyOf(when)), seq(s), timer(t) {}
        TimeInterval when() const {
            const std::uint64_t bits = key & kSign ? key ^ kSign : ~key;
            return std::bit_cast<TimeInterval>(bits);
        }
        __extension__ using Order = unsigned __int128;
        Order order() const { return (Order{key} << 64) | seq; }

        static constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
        // Non-negative times get the sign bit set; negative ones are flipped whole.
        static std::uint64_t keyOf(TimeInterval when) {
            const auto bits = std::bit_cast<std::uint64_t>(when);
            return bits & kSign ? ~bits : bits | kSign;
        }
    };
    static bool earlier(const Entry& a, const Entry& b) { return a.order() < b.order(); }
    static constexpr std::size_t kArity = 4;
    struct SourceEntry {
        std::shared_ptr<RunLoopSource> source;
        Mask mask;
    };
    struct Frame {
        Mask accept;
        const std::string* mode;
        TimeInterval limit;
        Frame* outer;
        bool stopped = false;
    };

    explicit Impl(bool main) : isMain(main) {}

    const bool isMain;
    std::atomic<std::thread::id> thread{};

    mutable std::mutex m;
    std::condition_variable cv;
    bool dead = false;
    bool waiting = false;
    bool wakeRequested = false;
    Frame* frame = nullptr;
    std::deque<Work> work;
    std::shared_ptr<RunLoopWaiter> waiter;  // set once, before the loop runs
    bool waiterDue = true;                  // loop work ran since the waiter last did (loop's thread only)
    std::size_t restricted = 0;             // queued blocks the default mode does not accept
    std::vector<Entry> heap;
    std::vector<Entry> run;   // in fire order from runHead on
    std::size_t runHead = 0;  // entries before it have left the run
    std::size_t stale = 0;    // stale entries in the heap and the run
    std::uint64_t seq = 0;
    std::vector<SourceEntry> sources;
    std::vector<PerformRequest*> requests;  // delayed performs still queued

    // ---- timer queue. A timer the queue lets go of has had its work taken
    // (it was invalidated or has fired), so releasing it under the lock runs
    // no outside code.

    static bool live(const Entry& e) {
        return e.timer->seq_ == e.seq && e.timer->valid_.load(std::memory_order_acquire);
    }

    bool runEmpty() const { return runHead == run.size(); }
    bool timersEmpty() const { return heap.empty() && runEmpty(); }
    std::size_t timerEntries() const { return heap.size() + run.size() - runHead; }

    // The earliest entry; the queue must not be empty.
    const Entry& frontLocked() const {
        if (runEmpty()) return heap.front();
        if (heap.empty() || earlier(run[runHead], heap.front())) return run[runHead];
        return heap.front();
    }

    // Takes the earliest entry; the queue must not be empty.
    Entry popFrontLocked() {
        if (runEmpty() || (!heap.empty() && earlier(heap.front(), run[runHead]))) return popLocked();
        const Entry e = run[runHead++];
        if (runEmpty()) {
            run.clear();
            runHead = 0;
        } else if (runHead >= 64 && 2 * runHead >= run.size()) {
            run.erase(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(runHead));
            runHead = 0;
        }
        return e;
    }

    // Gives the timer a live entry at `when`; its older entry goes stale.
    void pushLocked(Entry e) {
        if (runEmpty() || !earlier(e, run.back())) {
            run.push_back(e);
            return;
        }
        pushHeapLocked(e);
    }

    void pushHeapLocked(Entry e) {
        std::size_t i = heap.size();
        heap.push_back(e);
        while (i > 0) {
            const std::size_t parent = (i - 1) / kArity;
            if (!earlier(e, heap[parent])) break;
            heap[i] = heap[parent];
            i = parent;
        }
        heap[i] = e;
    }

    Entry popLocked() {
        const Entry top = heap.front();
        const Entry last = heap.back();
        heap.pop_back();
        const std::size_t n = heap.size();
        if (n == 0) return top;
        std::size_t i = 0;
        for (;;) {
            const std::size_t first = kArity * i + 1;
            if (first >= n) break;
            std::size_t best = first;
            const std::size_t end = std::min(first + kArity, n);
            for (std::size_t c = first + 1; c < end; ++c) {
                if (earlier(heap[c], heap[best])) best = c;
            }
            if (!earlier(heap[best], last)) break;
            heap[i] = heap[best];
            i = best;
        }
        heap[i] = last;
        return top;
    }

    void rebuildLocked() {
        std::vector<Entry> entries;
        entries.swap(heap);
        heap.reserve(entries.size());
        for (const Entry& e : entries) pushHeapLocked(e);
    }

    void scheduleLocked(Timer* t, TimeInterval when, std::shared_ptr<Timer> retain = nullptr) {
        if (t->entries_++ == 0) t->retained_ = retain ? std::move(retain) : t->shared_from_this();
        if (t->seq_ != Timer::kNotQueued) ++stale;
        t->seq_ = seq++;
        pushLocked(Entry{when, t->seq_, t});
    }

    // Makes the timer's live entry stale.
    void unscheduleLocked(Timer* t) {
        if (t->seq_ == Timer::kNotQueued) return;
        t->seq_ = Timer::kNotQueued;
        ++stale;
    }

    void releaseEntryLocked(Timer* t) {
        if (--t->entries_ == 0) t->retained_.reset();
    }

    void pruneLocked() {
        while (!timersEmpty() && !live(frontLocked())) {
            Entry e = popFrontLocked();
            --stale;
            releaseEntryLocked(e.timer);
        }
        if (stale > 64 && 2 * stale > timerEntries()) {
            auto end = std::partition(heap.begin(), heap.end(), [](const Entry& e) { return live(e); });
            for (auto it = end; it != heap.end(); ++it) releaseEntryLocked(it->timer);
            heap.erase(end, heap.end());
            rebuildLocked();
            // The run keeps its order.
            std::size_t kept = 0;
            for (std::size_t i = runHead; i < run.size(); ++i) {
                if (live(run[i])) {
                    run[kept++] = run[i];
                } else {
                    releaseEntryLocked(run[i].timer);
                }
            }
            run.erase(run.begin() + static_cast<std::ptrdiff_t>(kept), run.end());
            runHead = 0;
            stale = 0;
        }
    }

    // The earliest fire time of a timer the mode accepts (kForever: none).
    TimeInterval nextTimerLocked(Mask accept) const {
        if (timersEmpty()) return Clock::kForever;
        const Entry& top = frontLocked();
        if (live(top) && (top.timer->modes_.load() & accept)) return top.when();
        TimeInterval best = Clock::kForever;
        auto look = [&](const Entry& e) {
            if (e.when() < best && (e.timer->modes_.load() & accept) && live(e)) best = e.when();
        };
        for (const Entry& e : heap) look(e);
        for (std::size_t i = runHead; i < run.size(); ++i) look(run[i]);
        return best;
    }

    // ---- delayed performs

    void addRequestLocked(PerformRequest* request) {
        request->index = requests.size();
        requests.push_back(request);
    }

    void removeRequestLocked(PerformRequest* request) {
        const std::size_t i = request->index;
        request->index = PerformRequest::kNotListed;
        if (i + 1 != requests.size()) {
            requests[i] = requests.back();
            requests[i]->index = i;
        }
        requests.pop_back();
    }

    // Drops matching delayed performs; none of them runs after this returns,
    // not even one already due in a pass that is running.
    template <class Match>
    void cancelRequests(Match match) {
        std::vector<Timer::Work> dropped;
        std::vector<Value> objects;
        std::lock_guard lock(m);
        for (std::size_t i = 0; i < requests.size();) {
            PerformRequest* r = requests[i];
            if (!match(*r)) {
                ++i;
                continue;
            }
            {
                std::lock_guard timerLock(r->mutex_);
                r->valid_.store(false, std::memory_order_release);
                r->armed_ = false;
                dropped.push_back(r->takeWorkLocked());
                r->loop_.reset();
            }
            objects.push_back(std::move(r->object));
            removeRequestLocked(r);
            unscheduleLocked(r);
        }
        pruneLocked();
        wakeLocked();
        // What the calls hold (declared first) is released after the lock.
    }

    // ---- work and readiness

    bool workReadyLocked(Mask accept) const {
        if (work.empty()) return false;
        if ((accept & RunLoopModes::kDefault) && work.size() > restricted) return true;
        return std::any_of(work.begin(), work.end(), [accept](const Work& w) { return w.mask & accept; });
    }

    bool sourceReadyLocked(Mask accept) const {
        return std::any_of(sources.begin(), sources.end(), [accept](const SourceEntry& s) {
            return (s.mask & accept) && s.source->valid_.load() && s.source->signalled_.load();
        });
    }

    bool readyLocked(Mask accept, TimeInterval now) const {
        if (wakeRequested || (frame && frame->stopped)) return true;
        return workReadyLocked(accept) || sourceReadyLocked(accept) || nextTimerLocked(accept) <= now;
    }

    bool emptyLocked(Mask accept) const {
        // The main queue keeps the main loop alive in the common modes.
        if (isMain && (accept & kDefaultOrCommon)) return false;
        if (workReadyLocked(accept)) return false;
        for (const auto& s : sources) {
            if ((s.mask & accept) && s.source->valid_.load()) return false;
        }
        return nextTimerLocked(accept) == Clock::kForever;
    }

    // ---- one pass

    // Fires the due timers the mode accepts, in time order. Timers queued or
    // moved during the pass wait for the next one; one cancelled or
    // invalidated by an earlier callback of the pass does not fire.
    bool fireTimersLocked(Mask accept, TimeInterval now, std::unique_lock<std::mutex>& lock) {
        pruneLocked();
        const std::uint64_t due = Entry::keyOf(now);
        if (timersEmpty() || frontLocked().key > due) return false;
        bool handled = false;
        const std::uint64_t seqLimit = seq;
        std::vector<Entry> skipped;
        while (!timersEmpty() && frontLocked().key <= due) {
            const Entry e = popFrontLocked();
            Timer* t = e.timer;
            if (!live(e)) {
                --stale;
                releaseEntryLocked(t);
                continue;
            }
            if (!(t->modes_.load(std::memory_order_relaxed) & accept) || e.seq >= seqLimit) {
                skipped.push_back(e);
                continue;
            }
            std::shared_ptr<Timer> hold;
            {
                std::lock_guard timerLock(t->mutex_);
                if (!t->valid_.load(std::memory_order_relaxed)) {
                    // Invalidated by another thread a moment ago.
                    t->seq_ = Timer::kNotQueued;
                    releaseEntryLocked(t);
                    continue;
                }
                if (t->repeats_) {
                    t->fireTime_ = nextFire(t->fireTime_, t->interval_, now);
                    hold = t->retained_;
                    t->seq_ = seq++;  // this entry comes back at the next fire time
                    pushLocked(Entry{t->fireTime_, t->seq_, t});
                } else {
                    t->seq_ = Timer::kNotQueued;
                    t->armed_ = false;
                    if (--t->entries_ == 0) {
                        hold = std::move(t->retained_);
                    } else {
                        hold = t->retained_;
                    }
                }
                ++t->firing_;
            }
            Value object;
            if (t->isRequest_) {
                auto* request = static_cast<PerformRequest*>(t);
                removeRequestLocked(request);
                if (!request->object.isNone()) object = std::move(request->object);
            }
            lock.unlock();
            t->invoke();
            {
                Timer::Work dropped;
                std::lock_guard timerLock(t->mutex_);
                --t->firing_;
                // A one-shot timer ends unless its callback set a new fire date.
                if (!t->repeats_ && t->valid_.load(std::memory_order_relaxed) && !t->armed_) {
                    t->valid_.store(false, std::memory_order_release);
                }
                // An ended timer someone still holds lets go of what its work captured.
                if (!t->valid_.load(std::memory_order_relaxed) && hold.use_count() > 1) dropped = t->takeWorkLocked();
            }
            if (!object.isNone()) object = Value();
            hold.reset();  // may be the last reference: outside the loop's lock
            lock.lock();
            handled = true;
        }
        for (const Entry& e : skipped) {
            if (live(e)) {
                pushLocked(e);
            } else {
                // Cancelled or moved during the pass.
                --stale;
                releaseEntryLocked(e.timer);
            }
        }
        return handled;
    }

    // One pass: due timers in time order, then queued blocks, then signalled
    // sources. Called and returns with `lock` held; runs callbacks unlocked.
    bool passLocked(Mask accept, std::unique_lock<std::mutex>& lock) {
        bool handled = fireTimersLocked(accept, Clock::current().now(), lock);

        if (workReadyLocked(accept)) {
            std::deque<Work> batch;
            if ((accept & RunLoopModes::kDefault) && restricted == 0) {
                batch.swap(work);
            } else {
                std::deque<Work> kept;
                for (auto& w : work) {
                    if (w.mask & accept) {
                        batch.push_back(std::move(w));
                    } else {
                        kept.push_back(std::move(w));
                    }
                }
                work.swap(kept);
                restricted = static_cast<std::size_t>(std::count_if(
                    work.begin(), work.end(), [](const Work& w) { return !(w.mask & kDefaultOrCommon); }));
            }
            lock.unlock();
            for (auto& w : batch) {
                w.block();
                w.block = nullptr;
            }
            batch.clear();
            lock.lock();
            handled = true;
        }

        if (!sources.empty()) {
            std::vector<std::shared_ptr<RunLoopSource>> fired;
            std::vector<SourceEntry> invalid;
            auto live = std::partition(sources.begin(), sources.end(),
                                       [](const SourceEntry& s) { return s.source->valid_.load(); });
            std::move(live, sources.end(), std::back_inserter(invalid));
            sources.erase(live, sources.end());
            for (auto& s : sources) {
                if ((s.mask & accept) && s.source->signalled_.exchange(false)) fired.push_back(s.source);
            }
            if (!fired.empty() || !invalid.empty()) {
                lock.unlock();
                for (auto& s : fired) {
                    if (s->valid_.load() && s->handler_) s->handler_();
                }
                handled = handled || !fired.empty();
                fired.clear();
                invalid.clear();
                lock.lock();
            }
        }
        return handled;
    }

    void notify() {
        std::lock_guard lock(m);
        wakeLocked();
    }

    // Wakes the loop's thread from its wait, in the condition variable or in the waiter.
    void wakeLocked() {
        cv.notify_all();
        if (waiter && waiting) waiter->wake();
    }

    void timerInvalidated(Timer* timer) {
        std::lock_guard lock(m);
        unscheduleLocked(timer);
        pruneLocked();
        wakeLocked();
    }

    void timerMoved(const std::shared_ptr<Timer>& timer) {
        std::lock_guard lock(m);
        if (dead) return;
        std::lock_guard timerLock(timer->mutex_);
        if (!timer->valid_.load()) return;
        scheduleLocked(timer.get(), timer->fireTime_);
        timer->armed_ = true;
        wakeLocked();
    }

    // ---- ClockListener

    void clockChanged() override { notify(); }

    TimeInterval nextDeadlineAfter(TimeInterval now) const override {
        std::lock_guard lock(m);
        // The limit of a run in progress is a deadline too.
        TimeInterval best = frame && frame->limit > now ? frame->limit : Clock::kForever;
        if (!timersEmpty() && frontLocked().when() > now && live(frontLocked()))
            return std::min(best, frontLocked().when());
        auto look = [&](const Entry& e) {
            if (e.when() > now && e.when() < best && live(e)) best = e.when();
        };
        for (const Entry& e : heap) look(e);
        for (std::size_t i = runHead; i < run.size(); ++i) look(run[i]);
        return best;
    }

    bool hasPendingWake() const override {
        std::lock_guard lock(m);
        // Only a loop blocked in its wait can have a wake pending; a running
        // one counts as busy.
        if (dead || !waiting || !frame) return false;
        const TimeInterval now = Clock::current().now();
        return now >= frame->limit || readyLocked(frame->accept, now);
    }
};

RunLoop::RunLoop(const Private&, bool isMain) : impl_(std::make_unique<Impl>(isMain)) {}

RunLoop::~RunLoop() {
    ClockListener::remove(impl_.get());
}

std::shared_ptr<RunLoop> RunLoop::create(bool isMain) {
    auto loop = std::make_shared<RunLoop>(Private{}, isMain);
    ClockListener::add(loop->impl_.get());
    return loop;
}

struct RunLoop::ThreadSlot {
    std::shared_ptr<RunLoop> loop;
    ~ThreadSlot() {
        if (loop) loop->threadExited();
    }
};

RunLoop::ThreadSlot& RunLoop::threadSlot() {
    thread_local ThreadSlot slot;
    return slot;
}

RunLoop& RunLoop::main() {
    // Never destroyed: other threads may post to it while the process exits.
    static std::shared_ptr<RunLoop>* const holder = [] {
        auto* loop = new std::shared_ptr<RunLoop>(create(true));
        gMainThread.store(std::this_thread::get_id());
        (*loop)->impl_->thread.store(std::this_thread::get_id());
        return loop;
    }();
    return **holder;
}

// The process's initial thread is the main thread unless another designates itself.
namespace {
const bool gMainTouched = (RunLoop::main(), true);
}

void RunLoop::designateMainThread() {
    (void)gMainTouched;
    RunLoop& loop = main();
    gMainThread.store(std::this_thread::get_id());
    loop.impl_->thread.store(std::this_thread::get_id());
}

bool RunLoop::isMainThread() {
    main();
    return gMainThread.load() == std::this_thread::get_id();
}

RunLoop& RunLoop::current() {
    if (isMainThread()) return main();
    auto& slot = threadSlot();
    if (!slot.loop) {
        slot.loop = create(false);
        slot.loop->impl_->thread.store(std::this_thread::get_id());
    }
    return *slot.loop;
}

void RunLoop::adoptCurrentThread() {
    impl_->thread.store(std::this_thread::get_id());
    threadSlot().loop = shared_from_this();
}

void RunLoop::threadExited() {
    std::deque<Impl::Work> work;
    std::vector<std::shared_ptr<Timer>> timers;
    std::vector<Impl::SourceEntry> sources;
    {
        std::lock_guard lock(impl_->m);
        impl_->dead = true;
        work.swap(impl_->work);
        impl_->restricted = 0;
        auto drop = [&](const Impl::Entry& e) {
            e.timer->seq_ = Timer::kNotQueued;
            e.timer->entries_ = 0;
            if (e.timer->retained_) timers.push_back(std::move(e.timer->retained_));
        };
        for (const auto& e : impl_->heap) drop(e);
        for (std::size_t i = impl_->runHead; i < impl_->run.size(); ++i) drop(impl_->run[i]);
        impl_->heap.clear();
        impl_->run.clear();
        impl_->runHead = 0;
        impl_->stale = 0;
        for (PerformRequest* r : impl_->requests) r->index = PerformRequest::kNotListed;
        impl_->requests.clear();
        sources.swap(impl_->sources);
    }
    // Dropping the blocks here releases anyone waiting for them.
}

void RunLoop::notifyWaiting() {
    impl_->notify();
}

void RunLoop::timerInvalidated(Timer* timer) {
    impl_->timerInvalidated(timer);
}

void RunLoop::timerMoved(const std::shared_ptr<Timer>& timer) {
    impl_->timerMoved(timer);
}

bool RunLoop::isMain() const {
    return impl_->isMain;
}

bool RunLoop::isCurrent() const {
    return impl_->thread.load() == std::this_thread::get_id();
}

std::string RunLoop::currentMode() const {
    std::lock_guard lock(impl_->m);
    return impl_->frame ? *impl_->frame->mode : std::string();
}

void RunLoop::run() {
    for (;;) {
        RunResult r = runMode(kDefaultMode, Date::distantFuture());
        if (r == RunResult::Stopped || r == RunResult::Finished) return;
    }
}

RunLoop::RunResult RunLoop::runMode(const std::string& mode, Date limitDate) {
    if (!isCurrent()) programmingError("a run loop runs only on its own thread");
    Impl& d = *impl_;
    const Mask accept = RunLoopModes::accepted(mode);
    const TimeInterval limit = Clock::current().timeOfDate(limitDate);
    std::unique_lock lock(d.m);
    if (d.dead || d.emptyLocked(accept)) return RunResult::Finished;

    Impl::Frame frame{accept, &mode, limit, d.frame};
    d.frame = &frame;
    const bool outermost = frame.outer == nullptr;
    if (outermost) Activity::begin();

    RunResult result;
    const Clock* realClock = Clock::real().get();
    RunLoopWaiter* const waiter = d.waiter.get();
    for (;;) {
        if (waiter && d.waiterDue) {
            // The waiter's events run however busy the loop is. Right after
            // the waiter ran there is nothing to look at: no poll, which
            // would cost a system call.
            d.waiterDue = false;
            lock.unlock();
            waiter->poll();
            lock.lock();
        }
        const bool handled = d.passLocked(accept, lock);
        if (handled) d.waiterDue = true;
        if (frame.stopped) {
            result = RunResult::Stopped;
            break;
        }
        if (handled) {
            result = RunResult::HandledSource;
            break;
        }
        const Clock& clock = Clock::current();
        const TimeInterval now = clock.now();
        if (now >= limit) {
            result = RunResult::TimedOut;
            break;
        }
        if (d.dead || d.emptyLocked(accept)) {
            result = RunResult::Finished;
            break;
        }
        if (d.readyLocked(accept, now)) {
            d.wakeRequested = false;
            continue;
        }
        const TimeInterval deadline = std::min(limit, d.nextTimerLocked(accept));
        d.waiting = true;
        {
            Activity::Idle idle;
            if (waiter) {
                // A manual clock's deadlines come only with an advance, which wakes the waiter.
                const double seconds = &clock == realClock ? deadline - now : Clock::kForever;
                lock.unlock();
                waiter->wait(seconds);
                lock.lock();
                d.waiterDue = false;
            } else {
                clock.wait(d.cv, lock, deadline);
            }
        }
        d.waiting = false;
        d.wakeRequested = false;
    }
    d.frame = frame.outer;
    lock.unlock();
    if (outermost) Activity::end();
    return result;
}

void RunLoop::setWaiter(std::shared_ptr<RunLoopWaiter> waiter) {
    if (!isCurrent()) programmingError("a run loop's waiter is set on its own thread");
    std::lock_guard lock(impl_->m);
    if (impl_->waiter || impl_->frame) programmingError("a run loop's waiter is set once, before the loop runs");
    impl_->waiter = std::move(waiter);
}

bool RunLoop::runReadyWork(const std::string& mode) {
    if (!isCurrent()) programmingError("a run loop runs only on its own thread");
    const Mask accept = RunLoopModes::accepted(mode);
    std::unique_lock lock(impl_->m);
    if (impl_->dead) return false;
    return impl_->passLocked(accept, lock);
}

bool RunLoop::runReadyWorkOnCurrentIfIdle() {
    RunLoop* loop = isMainThread() ? &main() : threadSlot().loop.get();
    if (!loop) return false;
    {
        std::lock_guard lock(loop->impl_->m);
        if (loop->impl_->frame) return false;
    }
    return loop->runReadyWork(kDefaultMode);
}

void RunLoop::stop() {
    std::lock_guard lock(impl_->m);
    if (impl_->frame) impl_->frame->stopped = true;
    impl_->wakeLocked();
}

void RunLoop::wakeUp() {
    std::lock_guard lock(impl_->m);
    impl_->wakeRequested = true;
    impl_->wakeLocked();
}

void RunLoop::addSource(const std::shared_ptr<RunLoopSource>& source, const std::string& mode) {
    if (!source || !source->isValid()) return;
    const Mask bit = RunLoopModes::bit(mode);
    {
        std::lock_guard lock(impl_->m);
        if (impl_->dead) return;
        auto it = std::find_if(impl_->sources.begin(), impl_->sources.end(),
                               [&](const Impl::SourceEntry& s) { return s.source == source; });
        if (it != impl_->sources.end()) {
            it->mask |= bit;
        } else {
            impl_->sources.push_back({source, bit});
        }
        impl_->wakeLocked();
    }
    source->addLoop(shared_from_this());
}

void RunLoop::removeSource(const std::shared_ptr<RunLoopSource>& source, const std::string& mode) {
    const Mask bit = RunLoopModes::bit(mode);
    std::shared_ptr<RunLoopSource> removed;
    std::lock_guard lock(impl_->m);
    auto it = std::find_if(impl_->sources.begin(), impl_->sources.end(),
                           [&](const Impl::SourceEntry& s) { return s.source == source; });
    if (it == impl_->sources.end()) return;
    // Removing from the common modes removes what adding to them added.
    it->mask &= ~bit;
    if (it->mask == 0) {
        removed = std::move(it->source);
        impl_->sources.erase(it);
    }
    impl_->wakeLocked();
}

bool RunLoop::containsSource(const std::shared_ptr<RunLoopSource>& source, const std::string& mode) const {
    const Mask bit = RunLoopModes::bit(mode);
    std::lock_guard lock(impl_->m);
    return std::any_of(impl_->sources.begin(), impl_->sources.end(), [&](const Impl::SourceEntry& s) {
        return s.source == source && (s.mask & bit) && s.source->isValid();
    });
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, const std::string& mode) {
    if (!timer) return;
    const Mask bit = RunLoopModes::bit(mode);
    std::lock_guard lock(impl_->m);
    if (impl_->dead) return;
    std::lock_guard timerLock(timer->mutex_);
    if (!timer->valid_.load()) return;
    auto owner = timer->loop_.lock();
    if (owner && owner.get() != this) programmingError("a timer can be scheduled on one run loop only");
    timer->modes_.fetch_or(bit);
    if (!owner) {
        timer->loop_ = weak_from_this();
        impl_->scheduleLocked(timer.get(), timer->fireTime_, timer);
        timer->armed_ = true;
    }
    impl_->wakeLocked();
}

void RunLoop::perform(std::function<void()> block) {
    performInModes(std::move(block), RunLoopModes::kCommon);
}

void RunLoop::perform(std::function<void()> block, const Modes& modes) {
    performInModes(std::move(block), RunLoopModes::mask(modes));
}

void RunLoop::performInModes(std::function<void()> block, std::uint64_t mask) {
    if (!block || mask == 0) return;
    Impl& d = *impl_;
    std::unique_lock lock(d.m);
    if (d.dead) return;
    d.work.push_back({mask, std::move(block)});
    if (!(mask & kDefaultOrCommon)) ++d.restricted;
    // The loop's own thread looks at its work again before it waits.
    const bool wake = d.waiting && !(d.waiter && d.thread.load() == std::this_thread::get_id());
    auto waiter = wake ? d.waiter : nullptr;
    lock.unlock();
    if (wake) {
        d.cv.notify_one();
        if (waiter) waiter->wake();
    }
}

void RunLoop::performAndWait(std::function<void()> block) {
    performAndWaitInModes(std::move(block), RunLoopModes::kCommon);
}

void RunLoop::performAndWait(std::function<void()> block, const Modes& modes) {
    performAndWaitInModes(std::move(block), RunLoopModes::mask(modes));
}

namespace {

struct Completion {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
};

// Marks the completion when the block ran, or when it was dropped unrun (its
// loop's thread ended), so a waiter is never left hanging.
struct CompletionSignal {
    std::shared_ptr<Completion> completion;
    ~CompletionSignal() {
        std::lock_guard lock(completion->mutex);
        completion->done = true;
        completion->cv.notify_all();
    }
};

}  // namespace

void RunLoop::performAndWaitInModes(std::function<void()> block, std::uint64_t mask) {
    if (!block) return;
    if (isCurrent()) {
        block();
        return;
    }
    auto completion = std::make_shared<Completion>();
    auto signal = std::make_shared<CompletionSignal>();
    signal->completion = completion;
    performInModes(
        [block = std::move(block), signal = std::move(signal)]() mutable {
            block();
            signal.reset();
        },
        mask);
    std::unique_lock lock(completion->mutex);
    Activity::wait(lock, completion->cv, [&] { return completion->done; });
}

void RunLoop::after(TimeInterval delay, const void* target, std::function<void()> call) {
    afterInModes(delay, target, std::string(), Value(), std::move(call), RunLoopModes::kDefault);
}

void RunLoop::after(TimeInterval delay, const void* target, std::string selector, Value object,
                    std::function<void()> call, const Modes& modes) {
    afterInModes(delay, target, std::move(selector), std::move(object), std::move(call), RunLoopModes::mask(modes));
}

void RunLoop::afterInModes(TimeInterval delay, const void* target, std::string&& selector, Value&& object,
                           std::function<void()>&& call, std::uint64_t mask) {
    if (!call || mask == 0) return;
    if (!(delay > 0)) delay = 0;  // NaN and negative delays mean "next pass"
    const TimeInterval fire = Clock::current().now() + delay;
    // Requests come and go by the thousand: their blocks are pooled.
    auto request = std::allocate_shared<PerformRequest>(detail::PoolAllocator<PerformRequest>{}, fire, target,
                                                        std::move(selector), std::move(object), std::move(call));
    request->modes_.store(mask, std::memory_order_relaxed);
    request->loop_ = weak_from_this();
    request->armed_ = true;
    PerformRequest* r = request.get();
    std::lock_guard lock(impl_->m);
    if (impl_->dead) return;
    impl_->addRequestLocked(r);
    impl_->scheduleLocked(r, fire, std::move(request));
    if (impl_->waiting) impl_->wakeLocked();
}

void RunLoop::cancelPreviousPerformRequests(const void* target) {
    impl_->cancelRequests([target](const PerformRequest& r) { return r.target == target; });
}

void RunLoop::cancelPreviousPerformRequests(const void* target, std::string_view selector, const Value& object) {
    impl_->cancelRequests(
        [&](const PerformRequest& r) { return r.target == target && r.selector == selector && r.object == object; });
}

}  // namespace pf
