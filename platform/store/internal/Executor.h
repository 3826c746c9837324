#pragma once

// Where a context runs its blocks: its own serial thread (private queue) or
// the main queue. Kept behind this seam so the contexts do not care which.

#include <functional>
#include <memory>
#include <string>

namespace pf::store_internal {

class Executor {
public:
    virtual ~Executor() = default;
    /// Runs the task later, in order with the executor's other tasks.
    virtual void async(std::function<void()> task) = 0;
    /// Runs the task and waits; inline when already running on this executor.
    virtual void sync(const std::function<void()>& task) = 0;
    /// The calling thread is running one of this executor's tasks (or, for
    /// the main queue, is the main thread).
    virtual bool isCurrent() const = 0;
};

/// A serial executor with a thread of its own, started on first use.
std::shared_ptr<Executor> makeSerialExecutor(std::string label);
/// The main queue.
std::shared_ptr<Executor> mainExecutor();

}  // namespace pf::store_internal
