#pragma once

// Operations for the operation and queue tests.

#include <atomic>
#include <thread>

#include "platform/foundation/Operation.h"
#include "platform/runtime/RuntimeTestSupport.h"

namespace pftest {

/// A concurrent operation written the way subclasses in the app write them:
/// its own state flags, announced by hand. `start` returns at once; the
/// operation ends when the test calls `finish`.
class FlagOperation : public pf::Operation {
public:
    bool isAsynchronous() const override { return true; }
    bool isExecuting() const override { return executing_.load(); }
    bool isFinished() const override { return finished_.load(); }

    void start() override {
        startThread_ = std::this_thread::get_id();
        if (isCancelled()) {
            end();
            return;
        }
        willChangeValueForKey(pf::kOperationIsExecutingKey);
        executing_.store(true);
        didChangeValueForKey(pf::kOperationIsExecutingKey);
        started.open();
    }
    void finish() { end(); }

    std::thread::id startThread() const { return startThread_.load(); }
    Gate started;

private:
    void end() {
        willChangeValueForKey(pf::kOperationIsExecutingKey);
        willChangeValueForKey(pf::kOperationIsFinishedKey);
        executing_.store(false);
        finished_.store(true);
        didChangeValueForKey(pf::kOperationIsExecutingKey);
        didChangeValueForKey(pf::kOperationIsFinishedKey);
    }

    std::atomic<bool> executing_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::thread::id> startThread_{};
};

/// A plain operation that counts its `main` runs and its thread.
class CountingOperation : public pf::Operation {
public:
    void main() override {
        thread.store(std::this_thread::get_id());
        runs.fetch_add(1);
    }
    std::atomic<int> runs{0};
    std::atomic<std::thread::id> thread{};
};

}  // namespace pftest
