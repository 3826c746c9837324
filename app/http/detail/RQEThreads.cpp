#include "app/http/detail/RQEThreads.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"

namespace rqe::detail {

namespace {

class TimerHandle final : public RepeatingTimer {
public:
    explicit TimerHandle(std::shared_ptr<pf::Timer> timer) : timer_(std::move(timer)) {}
    ~TimerHandle() override { timer_->invalidate(); }
    void invalidate() override { timer_->invalidate(); }

private:
    std::shared_ptr<pf::Timer> timer_;
};

// The status checks of one loop, called by one shared repeating timer.
class StatusChecks : public std::enable_shared_from_this<StatusChecks> {
public:
    struct Entry {
        std::function<void()> check;
        std::atomic<bool> live{true};
    };

    StatusChecks(pf::RunLoop& loop, std::string mode) : loop_(loop), mode_(std::move(mode)) {}
    ~StatusChecks() {
        if (timer_) timer_->invalidate();
    }

    std::shared_ptr<Entry> add(std::function<void()> check) {
        auto entry = std::make_shared<Entry>();
        entry->check = std::move(check);
        std::shared_ptr<pf::Timer> running;
        {
            std::lock_guard lock(mutex_);
            entries_.push_back(entry);
            if (!timer_) {
                std::weak_ptr<StatusChecks> weak = weak_from_this();
                timer_ = pf::Timer::create(kStatusInterval, true, [weak](pf::Timer& timer) {
                    if (auto me = weak.lock()) me->fire(timer);
                });
                loop_.addTimer(timer_, mode_);
                return entry;
            }
            running = timer_;
        }
        // An idle timer kept from before the clock was replaced (a test's
        // manual clock) may be due far off: a new check waits one interval at most.
        const pf::Date soonest = pf::Date::now().dateByAddingTimeInterval(kStatusInterval);
        if (running->fireDate() > soonest) running->setFireDate(soonest);
        return entry;
    }

    void remove(const std::shared_ptr<Entry>& entry) {
        entry->live = false;
        // The check itself is left alone: a round firing on the loop's thread
        // may be calling it right now. It goes with the entry's last holder.
        std::lock_guard lock(mutex_);
        auto it = std::find(entries_.begin(), entries_.end(), entry);
        if (it != entries_.end()) entries_.erase(it);
    }

private:
    static constexpr double kStatusInterval = 0.25;

    void fire(pf::Timer& timer) {
        std::vector<std::shared_ptr<Entry>> entries;
        {
            std::lock_guard lock(mutex_);
            if (entries_.empty()) {
                // Nothing to look at: the timer goes until a check comes again.
                if (timer_.get() == &timer) timer_.reset();
                timer.invalidate();
                return;
            }
            entries = entries_;
        }
        // A check removed by an earlier one of this round is not called.
        for (const auto& e : entries) {
            if (e->live) e->check();
        }
    }

    pf::RunLoop& loop_;
    const std::string mode_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    std::shared_ptr<pf::Timer> timer_;
};

class StatusCheckHandle final : public RepeatingTimer {
public:
    StatusCheckHandle(std::weak_ptr<StatusChecks> checks, std::shared_ptr<StatusChecks::Entry> entry)
        : checks_(std::move(checks)), entry_(std::move(entry)) {}
    ~StatusCheckHandle() override { invalidate(); }
    void invalidate() override {
        if (!entry_->live.exchange(false)) return;
        if (auto checks = checks_.lock()) checks->remove(entry_);
    }

private:
    std::weak_ptr<StatusChecks> checks_;
    std::shared_ptr<StatusChecks::Entry> entry_;
};

// Below, with the hand-overs to the main thread.
std::function<void()> requestLoopTask(std::function<void()> task);

class LoopView final : public RequestLoop {
public:
    LoopView(pf::RunLoop& loop, std::string mode, bool keepAlive)
        : loop_(loop), mode_(std::move(mode)), statusChecks_(std::make_shared<StatusChecks>(loop_, mode_)) {
        // A private mode with nothing scheduled would return at once; a port keeps it waiting.
        if (keepAlive) {
            port_ = pf::RunLoopSource::port();
            loop_.addSource(port_, mode_);
        }
    }
    ~LoopView() override {
        if (port_) port_->invalidate();
    }

    void perform(std::function<void()> task) override { loop_.perform(requestLoopTask(std::move(task)), {mode_}); }
    void performAfter(double delay, std::function<void()> task) override {
        loop_.after(delay, this, {}, pf::Value(), std::move(task), {mode_});
    }
    pf::HTTPReadStream::EventTarget eventTarget() override {
        return [loop = &loop_, mode = mode_](std::function<void()> task) {
            loop->perform(requestLoopTask(std::move(task)), {mode});
        };
    }
    std::shared_ptr<RepeatingTimer> addRepeatingTimer(double interval, std::function<void()> fire) override {
        auto timer = pf::Timer::create(interval, true, [fire = std::move(fire)](pf::Timer&) { fire(); });
        loop_.addTimer(timer, mode_);
        return std::make_shared<TimerHandle>(timer);
    }
    std::shared_ptr<RepeatingTimer> addStatusCheck(std::function<void()> check) override {
        return std::make_shared<StatusCheckHandle>(statusChecks_, statusChecks_->add(std::move(check)));
    }
    void runOnce() override { loop_.runMode(mode_, pf::Date::distantFuture()); }
    bool isCurrent() const override { return loop_.isCurrent(); }

private:
    pf::RunLoop& loop_;
    std::string mode_;
    std::shared_ptr<pf::RunLoopSource> port_;
    const std::shared_ptr<StatusChecks> statusChecks_;
};

// Tells the delayed performs of the indicator apart from others on the main loop.
const char kIndicatorTarget = 0;

}  // namespace

bool isMainThread() {
    return pf::RunLoop::isMainThread();
}

namespace {

// The request locks the calling thread holds, and its hand-overs to the main
// thread (each a call that queues one there) that wait for it to hold none,
// or, inside a request loop's task, for the task to end.
struct HeldRequestLocks {
    int count = 0;
    int tasks = 0;
    int queuedOnMain = 0;  // runs whose hand-overs queue also on the main thread
    std::vector<std::function<void()>> handOvers;
};

thread_local HeldRequestLocks held;

// Runs `handOver` now, or once the calling thread holds no request lock and
// is out of its request loop task.
void handOverToMain(std::function<void()> handOver) {
    if (held.count > 0 || held.tasks > 0) {
        held.handOvers.push_back(std::move(handOver));
    } else {
        handOver();
    }
}

void runHandOvers() {
    auto handOvers = std::move(held.handOvers);
    held.handOvers.clear();
    for (auto& handOver : handOvers) handOver();
}

struct RequestLoopTaskScope {
    RequestLoopTaskScope() { ++held.tasks; }
    ~RequestLoopTaskScope() {
        if (--held.tasks == 0 && held.count == 0 && !held.handOvers.empty()) runHandOvers();
    }
};

// A task of a request loop, whose hand-overs to the main thread go once it
// has ended and let go of what it held. A request's last report would
// otherwise reach the main thread while this thread still holds the
// request: the request would then die here, and hand its blocks to the main
// thread in a second wake-up.
std::function<void()> requestLoopTask(std::function<void()> task) {
    return [task = std::move(task)]() mutable {
        RequestLoopTaskScope scope;
        // Gone before the scope ends: what the task holds is let go first.
        auto run = std::move(task);
        run();
    };
}

}  // namespace

bool holdsRequestLock() {
    return held.count > 0;
}

void RequestLock::lock() {
    mutex_.lock();
    ++held.count;
}

bool RequestLock::try_lock() {
    if (!mutex_.try_lock()) return false;
    ++held.count;
    return true;
}

void RequestLock::unlock() {
    if (--held.count == 0 && held.tasks == 0 && !held.handOvers.empty()) {
        // Queued before the last lock goes: another thread that takes it next
        // queues its own after these.
        runHandOvers();
    }
    mutex_.unlock();
}

bool defersHandOvers() {
    return held.count > 0 || held.tasks > 0;
}

void runWithHandOversQueued(const std::function<void()>& task) {
    struct QueuedOnMainScope {
        QueuedOnMainScope() { ++held.queuedOnMain; }
        ~QueuedOnMainScope() { --held.queuedOnMain; }
    } queued;
    task();
}

void performOnMain(std::function<void()> task) {
    if (isMainThread() && held.queuedOnMain == 0) {
        task();
        return;
    }
    handOverToMain([task = std::move(task)]() mutable { pf::RunLoop::main().perform(std::move(task)); });
}

void performOnMainAfter(double delay, std::function<void()> task) {
    if (isMainThread() && held.queuedOnMain == 0) {
        pf::RunLoop::main().after(delay, &kIndicatorTarget, std::move(task));
        return;
    }
    handOverToMain([delay, task = std::move(task)]() mutable {
        pf::RunLoop::main().after(delay, &kIndicatorTarget, std::move(task));
    });
}

bool runMainLoopOnce(double limit) {
    auto& main = pf::RunLoop::main();
    if (pf::Clock::currentShared() == pf::Clock::real()) {
        return main.runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(limit)) ==
               pf::RunLoop::RunResult::HandledSource;
    }
    // A manual clock's limit date would never come: look, and give other threads a moment.
    if (main.runReadyWork()) return true;
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(limit, 0.001)));
    return main.runReadyWork();
}

namespace {

// The network thread runs until the process exits; it stops first, so that
// it never runs while static objects are being destroyed.
struct NetworkThread {
    std::shared_ptr<pf::Thread> thread;
    std::shared_ptr<RequestLoop> view;
    std::atomic<bool> stopping{false};
    std::atomic<bool> stopped{false};
};

NetworkThread* networkThread() {
    static NetworkThread* n = [] {
        auto* t = new NetworkThread;
        auto hosting = std::make_shared<std::promise<void>>();
        auto hosted = hosting->get_future();
        t->thread = pf::Thread::create([t, hosting] {
            const std::string mode = pf::RunLoop::kDefaultMode;
            auto& loop = pf::RunLoop::current();
            // The requests' sockets are served here: their replies need no
            // hand-over from another thread.
            pf::HTTPReadStream::runTransportOnCurrentRunLoop();
            hosting->set_value();
            // Never runs dry, so it never returns early.
            loop.addSource(pf::RunLoopSource::port(), mode);
            while (!t->stopping) loop.runMode(mode, pf::Date::distantFuture());
            // Parked, not ended, so that nothing of the thread runs while the
            // process tears down.
            t->stopped = true;
            for (;;) ::pause();
        });
        t->thread->setName("RQEHTTPRequest network thread");
        // Left at the default priority: pf maps the platform's 0.2 to nice 11,
        // and the one thread that carries every request then starves
        // whenever the machine is busy.
        t->view = std::make_shared<LoopView>(t->thread->runLoop(), pf::RunLoop::kDefaultMode, false);
        t->thread->start();
        // A request may open its stream on the thread that starts it: the
        // transport must be this thread's by then, or it makes one of its own.
        hosted.wait();
        std::atexit([] {
            auto* t = networkThread();
            t->stopping = true;
            t->thread->runLoop().perform([] {});
            for (int i = 0; i < 2000 && !t->stopped; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        return t;
    }();
    return n;
}

}  // namespace

std::shared_ptr<RequestLoop> RequestLoop::network() {
    return networkThread()->view;
}

std::shared_ptr<RequestLoop> RequestLoop::current(const std::string& mode) {
    return std::make_shared<LoopView>(pf::RunLoop::current(), mode, mode != pf::RunLoop::kDefaultMode);
}

}  // namespace rqe::detail
