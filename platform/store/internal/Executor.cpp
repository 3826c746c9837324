#include "platform/store/internal/Executor.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

namespace pf::store_internal {

namespace {

// The executors whose tasks the calling thread runs, directly or for a
// thread that waits on it (a sync from inside another executor's task).
thread_local std::vector<const Executor*> tlsRunning;

struct RunningScope {
    explicit RunningScope(std::vector<const Executor*> chain) : saved(std::move(tlsRunning)) {
        tlsRunning = std::move(chain);
    }
    ~RunningScope() { tlsRunning = std::move(saved); }
    std::vector<const Executor*> saved;
};

bool runningOn(const Executor* e) {
    for (auto* x : tlsRunning) {
        if (x == e) return true;
    }
    return false;
}

/// What the calling thread runs on behalf of, the main queue included when
/// it is the main thread.
std::vector<const Executor*> currentChain() {
    std::vector<const Executor*> chain = tlsRunning;
    if (RunLoop::isMainThread()) chain.push_back(mainExecutor().get());
    return chain;
}

// Runs `task` for a caller that waits: the caller's chain comes along, so a
// nested sync back onto one of its executors runs inline instead of waiting
// for itself.
std::function<void()> carried(const Executor* self, const std::function<void()>& task,
                              std::vector<const Executor*> chain) {
    return [self, &task, chain = std::move(chain)]() mutable {
        chain.push_back(self);
        RunningScope scope(std::move(chain));
        task();
    };
}

class SerialExecutor final : public Executor {
public:
    explicit SerialExecutor(std::string label) : state_(std::make_shared<State>()) { state_->label = std::move(label); }

    ~SerialExecutor() override {
        {
            std::lock_guard lock(state_->mutex);
            state_->stopping = true;
        }
        state_->wake.notify_all();
        if (!thread_.joinable()) return;
        // The last reference may go away inside one of our own tasks.
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }

    void async(std::function<void()> task) override {
        std::lock_guard lock(state_->mutex);
        startLocked();
        state_->tasks.push_back(std::move(task));
        state_->wake.notify_one();
    }

    void sync(const std::function<void()>& task) override {
        if (isCurrent()) {
            task();
            return;
        }
        std::mutex doneMutex;
        std::condition_variable doneWake;
        bool done = false;
        auto run = carried(this, task, currentChain());
        async([&] {
            run();
            std::lock_guard lock(doneMutex);
            done = true;
            doneWake.notify_one();
        });
        std::unique_lock lock(doneMutex);
        doneWake.wait(lock, [&] { return done; });
    }

    bool isCurrent() const override { return runningOn(this); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> tasks;
        bool stopping = false;
        std::string label;
    };

    void startLocked() {
        if (thread_.joinable()) return;
        thread_ = std::thread([state = state_, self = static_cast<const Executor*>(this)] {
            for (;;) {
                std::function<void()> task;
                {
                    std::unique_lock lock(state->mutex);
                    state->wake.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
                    if (state->tasks.empty()) return;
                    task = std::move(state->tasks.front());
                    state->tasks.pop_front();
                }
                RunningScope scope({self});
                task();
            }
        });
    }

    std::shared_ptr<State> state_;
    std::thread thread_;
};

class MainExecutor final : public Executor {
public:
    void async(std::function<void()> task) override { DispatchQueue::main().async(std::move(task)); }

    void sync(const std::function<void()>& task) override {
        if (isCurrent()) {
            task();
            return;
        }
        DispatchQueue::main().sync(carried(this, task, currentChain()));
    }

    bool isCurrent() const override { return RunLoop::isMainThread() || runningOn(this); }
};

}  // namespace

std::shared_ptr<Executor> makeSerialExecutor(std::string label) {
    return std::make_shared<SerialExecutor>(std::move(label));
}

std::shared_ptr<Executor> mainExecutor() {
    static const std::shared_ptr<Executor> executor = std::make_shared<MainExecutor>();
    return executor;
}

}  // namespace pf::store_internal
