#pragma once

#include <functional>

namespace pf {

/// The small pool of threads that runs every non-main dispatch queue.
/// It keeps about one thread per core busy; when a task blocks in one of the
/// runtime's waits, another thread may start so that queued work still runs.
/// Runtime internals: use DispatchQueue.
class WorkerPool {
public:
    /// Queue priorities, highest first.
    enum Priority { kHigh = 0, kDefault = 1, kLow = 2, kBackground = 3 };

    static WorkerPool& shared();

    void submit(Priority priority, std::function<void()> task);

    /// Whether the calling thread is one of the pool's.
    static bool isWorkerThread();

    /// Creates the shared pool; only shared() calls it.
    WorkerPool();

private:
    struct State;
    State* state_;
};

}  // namespace pf
