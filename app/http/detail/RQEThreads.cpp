// A small stand-in for the platform's run loops, used until pf's run loop is
// there: per-thread loops whose tasks and timers carry a mode.

#include "app/http/detail/RQEThreads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/Date.h"

namespace rqe::detail {

namespace {

const std::string kDefaultMode = "kCFRunLoopDefaultMode";
const std::string kCommonModes = "kCFRunLoopCommonModes";

class Loop;

struct TimerEntry : RepeatingTimer {
    std::weak_ptr<Loop> loop;
    std::string mode;
    double interval = 0;
    pf::Date next;
    std::function<void()> fire;
    bool valid = true;
    void invalidate() override;
    ~TimerEntry() override { invalidate(); }
};

class Loop : public std::enable_shared_from_this<Loop> {
public:
    void post(std::string mode, std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back({std::move(mode), std::move(task)});
        }
        cv_.notify_all();
    }

    void addTimer(const std::shared_ptr<TimerEntry>& timer) {
        {
            std::lock_guard lock(mutex_);
            timers_.push_back(timer);
        }
        cv_.notify_all();
    }

    void removeTimer(const TimerEntry* timer) {
        std::lock_guard lock(mutex_);
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                     [&](const std::weak_ptr<TimerEntry>& t) {
                                         auto s = t.lock();
                                         return !s || s.get() == timer;
                                     }),
                      timers_.end());
    }

    static bool accepts(const std::string& taskMode, const std::string& runMode) {
        return taskMode == runMode || (taskMode == kCommonModes && runMode == kDefaultMode);
    }

    // Runs one task or due timer of the mode, waiting for one (up to `limit` seconds of real time).
    bool runOnce(const std::string& mode, double limit) {
        std::unique_lock lock(mutex_);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        for (;;) {
            for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
                if (!accepts(it->mode, mode)) continue;
                auto task = std::move(it->task);
                tasks_.erase(it);
                lock.unlock();
                task();
                return true;
            }
            auto now = pf::Date::now();
            std::shared_ptr<TimerEntry> due;
            double wait = 0.05;
            for (auto& weak : timers_) {
                auto t = weak.lock();
                if (!t || !t->valid || !accepts(t->mode, mode)) continue;
                if (t->next <= now) {
                    due = t;
                    break;
                }
                wait = std::min(wait, t->next.timeIntervalSinceDate(now));
            }
            if (due) {
                due->next = now.dateByAddingTimeInterval(due->interval);
                auto fire = due->fire;
                lock.unlock();
                if (fire) fire();
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) return false;
            cv_.wait_for(lock, std::chrono::duration<double>(std::max(wait, 0.001)));
        }
    }

private:
    struct Task {
        std::string mode;
        std::function<void()> task;
    };
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Task> tasks_;
    std::vector<std::weak_ptr<TimerEntry>> timers_;
};

void TimerEntry::invalidate() {
    if (!valid) return;
    valid = false;
    fire = nullptr;
    if (auto l = loop.lock()) l->removeTimer(this);
}

// The main thread is the one that runs static initialisation.
const std::thread::id kMainThread = std::this_thread::get_id();

std::shared_ptr<Loop>& threadLoop() {
    thread_local std::shared_ptr<Loop> loop = std::make_shared<Loop>();
    return loop;
}

std::shared_ptr<Loop> mainLoop() {
    static std::shared_ptr<Loop> loop = [] {
        if (std::this_thread::get_id() == kMainThread) return threadLoop();
        return std::make_shared<Loop>();
    }();
    return loop;
}

class LoopView : public RequestLoop {
public:
    LoopView(std::shared_ptr<Loop> loop, std::string mode, std::thread::id thread)
        : loop_(std::move(loop)), mode_(std::move(mode)), thread_(thread) {}

    void perform(std::function<void()> task) override { loop_->post(mode_, std::move(task)); }
    pf::HTTPReadStream::EventTarget eventTarget() override {
        return [loop = loop_, mode = mode_](std::function<void()> task) { loop->post(mode, std::move(task)); };
    }
    std::shared_ptr<RepeatingTimer> addRepeatingTimer(double interval, std::function<void()> fire) override {
        auto t = std::make_shared<TimerEntry>();
        t->loop = loop_;
        t->mode = mode_;
        t->interval = interval;
        t->next = pf::Date::now().dateByAddingTimeInterval(interval);
        t->fire = std::move(fire);
        loop_->addTimer(t);
        return t;
    }
    void runOnce() override {
        while (!loop_->runOnce(mode_, 3600)) {
        }
    }
    bool isCurrent() const override { return std::this_thread::get_id() == thread_; }

private:
    std::shared_ptr<Loop> loop_;
    std::string mode_;
    std::thread::id thread_;
};

}  // namespace

bool isMainThread() {
    return std::this_thread::get_id() == kMainThread;
}

void performOnMain(std::function<void()> task) {
    if (isMainThread()) {
        task();
        return;
    }
    mainLoop()->post(kCommonModes, std::move(task));
}

void performOnMainAfter(double delay, std::function<void()> task) {
    // One-shot: the timer invalidates itself after firing.
    auto holder = std::make_shared<std::shared_ptr<RepeatingTimer>>();
    LoopView main(mainLoop(), kDefaultMode, kMainThread);
    *holder = main.addRepeatingTimer(delay, [holder, task] {
        if (*holder) (*holder)->invalidate();
        holder->reset();
        task();
    });
}

std::shared_ptr<RequestLoop> RequestLoop::network() {
    static std::shared_ptr<RequestLoop> network = [] {
        auto loop = std::make_shared<Loop>();
        std::thread thread([loop] {
            for (;;) loop->runOnce(kDefaultMode, 3600);
        });
        auto id = thread.get_id();
        thread.detach();
        return std::make_shared<LoopView>(loop, kDefaultMode, id);
    }();
    return network;
}

std::shared_ptr<RequestLoop> RequestLoop::current(const std::string& mode) {
    auto loop = isMainThread() ? mainLoop() : threadLoop();
    return std::make_shared<LoopView>(loop, mode, std::this_thread::get_id());
}

bool runMainLoopOnce(double limit) {
    return mainLoop()->runOnce(kDefaultMode, limit);
}

}  // namespace rqe::detail
