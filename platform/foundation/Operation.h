#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Observable.h"

namespace pf {

/// Where an operation stands among the ready operations of its queue.
/// Any other value is allowed too; higher runs first.
enum OperationQueuePriority : long {
    OperationQueuePriorityVeryLow = -8,
    OperationQueuePriorityLow = -4,
    OperationQueuePriorityNormal = 0,
    OperationQueuePriorityHigh = 4,
    OperationQueuePriorityVeryHigh = 8,
};

// Observable keys of an operation.
inline constexpr const char* kOperationIsExecutingKey = "isExecuting";
inline constexpr const char* kOperationIsFinishedKey = "isFinished";
inline constexpr const char* kOperationIsCancelledKey = "isCancelled";
inline constexpr const char* kOperationIsReadyKey = "isReady";
inline constexpr const char* kOperationQueuePriorityKey = "queuePriority";

/// A unit of work for an operation queue, or to `start` on the calling thread.
///
/// Plain operations override `main`. Concurrent (asynchronous) operations
/// override `start`, return from it while their work goes on, and announce
/// the end by changing "isFinished" (with `setFinished`, or by overriding
/// `isFinished` and calling `willChangeValueForKey`/`didChangeValueForKey`):
/// their queue slot stays taken until that announcement.
///
/// Operations must be owned by a `std::shared_ptr`; subclasses that need a
/// shared pointer to themselves cast `shared_from_this()`.
class Operation : public Observable, public std::enable_shared_from_this<Operation> {
public:
    Operation();
    ~Operation() override;

    /// Runs the operation on the calling thread: `main` unless it was cancelled
    /// first, then finishes. Does nothing for an operation that is not ready or
    /// was started before.
    virtual void start();
    /// The work; does nothing in the base.
    virtual void main();
    /// Marks the operation cancelled. Work that has begun is not interrupted
    /// (it may poll `isCancelled`); one that has not will not run `main`. A
    /// cancelled operation counts as ready, whatever its dependencies.
    virtual void cancel();

    virtual bool isCancelled() const;
    virtual bool isExecuting() const;
    virtual bool isFinished() const;
    /// Whether the operation finishes on its own after `start` returns.
    virtual bool isAsynchronous() const;
    virtual bool isConcurrent() const;
    /// Whether `start` only hands the work to another thread and returns at
    /// once, so that a queue may call it on the thread that schedules it
    /// rather than wake a worker only for that hand-over. Asked each time the
    /// operation is scheduled; false in the base.
    virtual bool startsOnSchedulingThread() const;
    /// True when every dependency has finished (cancelled ones finish too), or when cancelled.
    virtual bool isReady() const;

    /// The operation becomes ready only once `operation` has finished. The
    /// dependency may be on another queue. Adding itself or twice does nothing.
    void addDependency(const std::shared_ptr<Operation>& operation);
    void removeDependency(const std::shared_ptr<Operation>& operation);
    std::vector<std::shared_ptr<Operation>> dependencies() const;

    long queuePriority() const;
    void setQueuePriority(long priority);

    /// Runs once, on the thread that finishes the operation, also after a
    /// cancel; it is cleared after running. Observers of "isFinished" (the
    /// queue among them) are told only after it has returned.
    std::function<void()> completionBlock() const;
    void setCompletionBlock(std::function<void()> block);

    /// Blocks until the operation has finished, its completion block has run
    /// and its observers (its queue among them) have been told.
    void waitUntilFinished();

    Value valueForKey(const std::string& key) const override;
    void didChangeValueForKey(const std::string& key) override;

protected:
    /// State helpers for subclasses that override `start`: each announces its
    /// key ("isExecuting", "isFinished") around the change.
    void setExecuting(bool executing);
    void setFinished(bool finished);

private:
    friend class OperationQueue;
    class DependencyObserver;
    /// Runs the completion block the first time the end is announced; false afterwards.
    bool runCompletion();

    std::atomic<bool> executing_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> enqueued_{false};
    std::atomic<long> priority_{OperationQueuePriorityNormal};

    mutable std::mutex mutex_;  // guards what follows
    std::vector<std::shared_ptr<Operation>> dependencies_;
    std::shared_ptr<DependencyObserver> dependencyObserver_;
    std::function<void()> completionBlock_;
    enum class Completion { pending, running, done } completion_ = Completion::pending;
    std::thread::id completionThread_;
    std::condition_variable completed_;
};

}  // namespace pf
