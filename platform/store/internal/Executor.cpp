#include "platform/store/internal/Executor.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace pf::store_internal {

namespace {

// The executors whose tasks the calling thread is running, innermost last.
thread_local std::vector<const Executor*> tlsRunning;

struct RunningScope {
    explicit RunningScope(const Executor* e) { tlsRunning.push_back(e); }
    ~RunningScope() { tlsRunning.pop_back(); }
};

bool runningOn(const Executor* e) {
    for (auto* x : tlsRunning) {
        if (x == e) return true;
    }
    return false;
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
            RunningScope scope(this);
            task();
            return;
        }
        // Carry the caller's running executors over, so a nested sync back
        // onto one of them runs inline instead of waiting for itself.
        auto outer = tlsRunning;
        std::mutex doneMutex;
        std::condition_variable doneWake;
        bool done = false;
        async([&] {
            auto saved = tlsRunning;
            tlsRunning.insert(tlsRunning.begin(), outer.begin(), outer.end());
            task();
            tlsRunning = std::move(saved);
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
                RunningScope scope(self);
                task();
            }
        });
    }

    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace

std::shared_ptr<Executor> makeSerialExecutor(std::string label) {
    return std::make_shared<SerialExecutor>(std::move(label));
}

}  // namespace pf::store_internal
