/*
 * Runs blocks on the main run loop, on the worker pool or on the calling thread, depending on the
 * queue's type and the call. async ends in submit: global queues go straight to the pool, a serial
 * queue has one pool task at a time working through its items in drain, and a concurrent queue
 * starts in pump what its barriers allow. sync runs the block on the caller's thread, or on the
 * main thread for the main queue; if it had to wait for its turn, a grant flag tells it to go.
 * Delayed blocks sit in a heap and then go through async.
 */
#include "platform/foundation/DispatchQueue.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

#include "platform/foundation/Activity.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ClockListener.h"
#include "platform/foundation/ProgrammingError.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"

namespace pf {

struct DispatchQueue::Private {};

namespace {

// A serial queue gives its pool thread back after this many blocks, so that
// one busy queue does not hold a thread for ever.
constexpr int kDrainBatch = 64;

WorkerPool::Priority poolPriority(DispatchQueue::Priority p) {
    switch (p) {
        case DispatchQueue::Priority::High:
            return WorkerPool::kHigh;
        case DispatchQueue::Priority::Default:
            return WorkerPool::kDefault;
        case DispatchQueue::Priority::Low:
            return WorkerPool::kLow;
        case DispatchQueue::Priority::Background:
            return WorkerPool::kBackground;
    }
    return WorkerPool::kDefault;
}

// Delayed blocks: queued on their queue when their time comes on the current
// clock. A thread waits for the real clock; a manual clock's advance queues
// them itself, in time order, as it passes them.
class AfterScheduler final : public ClockListener {
public:
    // Created on first use and never deleted, since the detached timer thread and the clock's
    // listeners go on using it.
    static AfterScheduler& shared() {
        static auto* scheduler = [] {
            auto* s = new AfterScheduler;
            ClockListener::add(s);
            return s;
        }();
        return *scheduler;
    }

    void schedule(TimeInterval when, std::shared_ptr<DispatchQueue> queue, std::function<void()> block) {
        std::lock_guard lock(mutex_);
        // Numbers the blocks in the order they were scheduled, which decides between equal times
        // and shows below whether this one came to the front.
        const std::uint64_t seq = seq_++;
        heap_.push_back(Entry{when, seq, std::move(queue), std::move(block)});
        std::push_heap(heap_.begin(), heap_.end(), Later{});
        if (!started_) {
            started_ = true;
            std::thread([this] { run(); }).detach();
        }
        // The timer thread sleeps until the earliest block: only a new
        // earliest one moves its deadline.
        if (heap_.front().seq == seq) cv_.notify_all();
    }

    void clockChanged() override {
        std::lock_guard lock(mutex_);
        // Queues what is due at the new time on the calling thread, then wakes the timer thread so
        // that it works out its deadline again with the current clock.
        fireDueLocked();
        cv_.notify_all();
    }

    TimeInterval nextDeadlineAfter(TimeInterval now) const override {
        std::lock_guard lock(mutex_);
        TimeInterval best = Clock::kForever;
        // The front of the heap may already be due, so it is not enough to look there: with now at
        // 5 and blocks at 4, 7 and 9 the answer is 7.
        for (const auto& e : heap_) {
            if (e.when > now && e.when < best) best = e.when;
        }
        return best;
    }

    bool hasPendingWake() const override { return false; }

private:
    struct Entry {
        TimeInterval when;
        std::uint64_t seq;
        std::shared_ptr<DispatchQueue> queue;
        std::function<void()> block;
    };
    // The standard heap keeps its greatest element in front, so ordering by "later" puts the
    // earliest there. At equal times the lower number wins, which keeps blocks in the order they
    // were scheduled.
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.when != b.when ? a.when > b.when : a.seq > b.seq;
        }
    };

    // Queues every due block while holding the lock, so that the advancing
    // thread and the timer thread never queue two blocks out of order.
    void fireDueLocked() {
        const TimeInterval now = Clock::current().now();
        while (!heap_.empty() && heap_.front().when <= now) {
            // pop_heap moves the earliest entry to the back, where it can be moved out and
            // removed.
            std::pop_heap(heap_.begin(), heap_.end(), Later{});
            Entry e = std::move(heap_.back());
            heap_.pop_back();
            e.queue->async(std::move(e.block));
        }
    }

    void run() {
        pthread_setname_np(pthread_self(), "pf.after");
        std::unique_lock lock(mutex_);
        for (;;) {
            // Whatever the reason for a wake, the loop queues what is due and reads the deadline
            // afresh, so an early wake does no harm.
            fireDueLocked();
            const TimeInterval deadline = heap_.empty() ? Clock::kForever : heap_.front().when;
            Clock::current().wait(cv_, lock, deadline);
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Entry> heap_;
    std::uint64_t seq_ = 0;
    bool started_ = false;
};

}  // namespace

// The blocks a thread is running, innermost first: what isCurrent() and the
// deadlock check read.
struct DispatchQueue::Running {
    // Links itself on top of the thread's list; the destructor restores the one below. Objects
    // must therefore end in the reverse order of their creation, as nested scopes do.
    explicit Running(const DispatchQueue* queue) : queue(queue), outer(top()) { top() = this; }
    ~Running() { top() = outer; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    static Running*& top() {
        thread_local Running* innermost = nullptr;
        return innermost;
    }
    // Outer blocks count as well: inside a block of one queue that called sync on another, both
    // queues are found.
    static bool contains(const DispatchQueue* queue) {
        for (Running* r = top(); r; r = r->outer) {
            if (r->queue == queue) return true;
        }
        return false;
    }

    const DispatchQueue* const queue;
    Running* const outer;
};

// The queue's state, guarded by its mutex. Serial queues go by the state field, concurrent ones by
// the running count and the barrier flag.
struct DispatchQueue::Impl {
    struct Item {
        std::function<void()> block;
        bool barrier = false;
        // Points to a local variable of the waiting caller. It stays valid because the caller
        // cannot go on before the flag is set and the mutex released.
        bool* grant = nullptr;  // a sync caller waiting for its turn
    };
    // Idle means nobody owns the queue, Draining that a pool task is running its blocks or is on
    // its way, Held that a sync caller has its turn. Only the step out of Idle or the end of a
    // turn submits a new drain, which keeps the blocks from overlapping.
    enum class State { Idle, Draining, Held };

    std::mutex mutex;
    std::condition_variable granted;
    std::deque<Item> items;
    State state = State::Idle;  // serial queues
    int running = 0;            // concurrent queues: blocks running
    bool barrierActive = false;
};

DispatchQueue::DispatchQueue(const Private&, Type type, std::string label, int priority)
    : type_(type), label_(std::move(label)), priority_(priority), impl_(std::make_unique<Impl>()) {}

DispatchQueue::~DispatchQueue() = default;

namespace {

// The main and global queues are never destroyed: other threads may use them
// while the process exits.
std::shared_ptr<DispatchQueue>* leak(std::shared_ptr<DispatchQueue> queue) {
    return new std::shared_ptr<DispatchQueue>(std::move(queue));
}

}  // namespace

DispatchQueue& DispatchQueue::main() {
    static auto* const queue = leak(std::make_shared<DispatchQueue>(Private{}, Type::Main, "main", 0));
    return **queue;
}

DispatchQueue& DispatchQueue::global(Priority priority) {
    // Indexed by the pool priority, so the entries must stand in the order of WorkerPool's values.
    static std::shared_ptr<DispatchQueue>* const queues[4] = {
        leak(std::make_shared<DispatchQueue>(Private{}, Type::Global, "global.high", WorkerPool::kHigh)),
        leak(std::make_shared<DispatchQueue>(Private{}, Type::Global, "global.default", WorkerPool::kDefault)),
        leak(std::make_shared<DispatchQueue>(Private{}, Type::Global, "global.low", WorkerPool::kLow)),
        leak(std::make_shared<DispatchQueue>(Private{}, Type::Global, "global.background", WorkerPool::kBackground)),
    };
    return **queues[poolPriority(priority)];
}

std::shared_ptr<DispatchQueue> DispatchQueue::create(std::string label, Kind kind) {
    return std::make_shared<DispatchQueue>(Private{}, kind == Kind::Serial ? Type::Serial : Type::Concurrent,
                                           std::move(label), WorkerPool::kDefault);
}

const std::string& DispatchQueue::label() const {
    return label_;
}

bool DispatchQueue::isMain() const {
    return type_ == Type::Main;
}

bool DispatchQueue::isCurrent() const {
    // Blocks sent to the main run loop create no Running entry, so the thread itself is asked.
    if (type_ == Type::Main) return RunLoop::isMainThread();
    return Running::contains(this);
}

void DispatchQueue::async(std::function<void()> block) {
    submit(std::move(block), false);
}

void DispatchQueue::barrierAsync(std::function<void()> block) {
    submit(std::move(block), true);
}

void DispatchQueue::sync(const std::function<void()>& block) {
    syncRun(block, false);
}

void DispatchQueue::barrierSync(const std::function<void()>& block) {
    syncRun(block, true);
}

void DispatchQueue::after(TimeInterval delay, std::function<void()> block) {
    if (!block) return;
    // Written this way round so that NaN also becomes zero, not just negative delays.
    if (!(delay > 0)) delay = 0;
    AfterScheduler::shared().schedule(Clock::current().now() + delay, shared_from_this(), std::move(block));
}

void DispatchQueue::submit(std::function<void()> block, bool barrier) {
    if (!block) return;
    auto& pool = WorkerPool::shared();
    const auto priority = static_cast<WorkerPool::Priority>(priority_);
    switch (type_) {
        case Type::Main:
            RunLoop::main().perform(std::move(block));
            return;
        case Type::Global:
            // The bare pointer is enough here because the global queues are never destroyed; the
            // other queue types capture a shared pointer to stay alive until their task ends.
            pool.submit(priority, [this, block = std::move(block)] {
                Running running(this);
                block();
            });
            return;
        case Type::Serial: {
            Impl& d = *impl_;
            std::unique_lock lock(d.mutex);
            d.items.push_back({std::move(block)});
            // Whoever owns the queue now will find the new item when its block ends, so no second
            // task may be started.
            if (d.state != Impl::State::Idle) return;
            d.state = Impl::State::Draining;
            lock.unlock();
            pool.submit(priority, [self = shared_from_this()] { self->drain(); });
            return;
        }
        case Type::Concurrent: {
            Impl& d = *impl_;
            {
                std::lock_guard lock(d.mutex);
                d.items.push_back({std::move(block), barrier});
            }
            pump();
            return;
        }
    }
}

// Serial queues: runs blocks in order until the queue is empty, a sync caller
// takes its turn, or the batch is used up.
void DispatchQueue::drain() {
    Impl& d = *impl_;
    Running running(this);
    for (int n = 0;; ++n) {
        std::unique_lock lock(d.mutex);
        if (d.items.empty()) {
            d.state = Impl::State::Idle;
            return;
        }
        // The state stays Draining while the next task is on its way, so submit does not add
        // another. With 100 blocks waiting, the first task runs 64 and the next one the other 36.
        if (n == kDrainBatch) {
            lock.unlock();
            WorkerPool::shared().submit(static_cast<WorkerPool::Priority>(priority_),
                                        [self = shared_from_this()] { self->drain(); });
            return;
        }
        Impl::Item item = std::move(d.items.front());
        d.items.pop_front();
        if (item.grant) {
            // The turn passes to the sync caller and this task ends. The caller's finished submits
            // a new drain if more items are waiting.
            d.state = Impl::State::Held;
            *item.grant = true;
            d.granted.notify_all();
            return;
        }
        // The block runs without the lock, so it may add blocks to its own queue.
        lock.unlock();
        item.block();
    }
}

void DispatchQueue::syncRun(const std::function<void()>& block, bool barrier) {
    if (!block) return;
    switch (type_) {
        case Type::Main:
            if (RunLoop::isMainThread()) {
                block();
            } else {
                RunLoop::main().performAndWait(block);
            }
            return;
        case Type::Global: {
            // A global queue keeps no order, so there is no turn to wait for; the entry only makes
            // isCurrent true inside the block.
            Running running(this);
            block();
            return;
        }
        case Type::Serial: {
            // The caller would wait for a turn that comes only after the block it is in has ended.
            if (Running::contains(this)) {
                programmingError("sync onto serial queue \"" + label_ + "\" from a block running on it would deadlock");
            }
            Impl& d = *impl_;
            std::unique_lock lock(d.mutex);
            if (d.state == Impl::State::Idle) {
                // An idle queue is taken at once and no pool thread is involved; blocks submitted
                // meanwhile just collect in the items.
                d.state = Impl::State::Held;
            } else {
                bool granted = false;
                d.items.push_back({nullptr, false, &granted});
                Activity::wait(lock, d.granted, [&] { return granted; });
            }
            lock.unlock();
            {
                Running running(this);
                block();
            }
            finished(false);
            return;
        }
        case Type::Concurrent: {
            const bool inside = Running::contains(this);
            if (inside && barrier) {
                programmingError("barrier sync onto concurrent queue \"" + label_ +
                                 "\" from a block running on it would deadlock");
            }
            // Waiting in line could deadlock: a barrier ahead waits for the running blocks to end,
            // and the caller is one of them.
            if (inside) {
                // Already one of the queue's running blocks: a nested plain sync runs at once.
                block();
                return;
            }
            Impl& d = *impl_;
            std::unique_lock lock(d.mutex);
            // Even a plain sync waits behind queued items, so that it does not overtake a barrier
            // among them.
            const bool free = d.items.empty() && !d.barrierActive && (!barrier || d.running == 0);
            if (free) {
                if (barrier) {
                    d.barrierActive = true;
                } else {
                    ++d.running;
                }
            } else {
                bool granted = false;
                d.items.push_back({nullptr, barrier, &granted});
                // pump has already counted this caller as running or as the active barrier when it
                // sets the flag, so nothing is counted here.
                Activity::wait(lock, d.granted, [&] { return granted; });
            }
            lock.unlock();
            {
                Running running(this);
                block();
            }
            finished(barrier);
            return;
        }
    }
}

// A block of this queue ended: a serial queue hands on to the next block; a
// concurrent queue starts every block that may run now.
void DispatchQueue::finished(bool barrier) {
    Impl& d = *impl_;
    if (type_ == Type::Serial) {
        std::unique_lock lock(d.mutex);
        if (d.items.empty()) {
            d.state = Impl::State::Idle;
            return;
        }
        // Set before the lock is released, so that a submit in between does not find the queue
        // idle and start a second drain.
        d.state = Impl::State::Draining;
        lock.unlock();
        WorkerPool::shared().submit(static_cast<WorkerPool::Priority>(priority_),
                                    [self = shared_from_this()] { self->drain(); });
        return;
    }
    {
        std::lock_guard lock(d.mutex);
        if (barrier) {
            d.barrierActive = false;
        } else {
            --d.running;
        }
    }
    // The lock is released first, because pump takes the same mutex.
    pump();
}

// Concurrent queues: starts the blocks at the front that may run now.
void DispatchQueue::pump() {
    Impl& d = *impl_;
    auto& pool = WorkerPool::shared();
    const auto priority = static_cast<WorkerPool::Priority>(priority_);
    std::vector<Impl::Item> start;
    {
        std::lock_guard lock(d.mutex);
        // Items start strictly from the front. With two plain blocks, a barrier and another plain
        // block queued on an idle queue, the first two start together, the barrier once both have
        // ended, and the last after the barrier.
        while (!d.items.empty() && !d.barrierActive) {
            Impl::Item& front = d.items.front();
            if (front.barrier) {
                if (d.running > 0) break;
                d.barrierActive = true;
            } else {
                ++d.running;
            }
            if (front.grant) {
                *front.grant = true;
                // All waiting callers share one condition variable, so all are woken and each
                // checks its own flag.
                d.granted.notify_all();
            } else {
                start.push_back(std::move(front));
            }
            d.items.pop_front();
        }
    }
    // Submitted after the lock is released; the blocks are already counted, so another thread's
    // pump cannot let a barrier in before them.
    for (auto& item : start) {
        pool.submit(priority, [self = shared_from_this(), block = std::move(item.block), isBarrier = item.barrier] {
            {
                Running running(self.get());
                block();
            }
            // Called after the Running entry is gone, and the captured pointer keeps the queue
            // alive until it returns.
            self->finished(isBarrier);
        });
    }
}

void dispatchOnce(DispatchOnceToken& token, const std::function<void()>& block) {
    // Threads that arrive while the block runs wait for it to end. If it throws, the token stays
    // unused and a later call runs its block.
    std::call_once(token, block);
}

}  // namespace pf
