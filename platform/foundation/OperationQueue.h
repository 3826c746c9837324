#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/foundation/Observable.h"
#include "platform/foundation/Operation.h"

namespace pf {

/// `maxConcurrentOperationCount` of a queue left to choose its own width.
inline constexpr long kOperationQueueDefaultMaxConcurrentOperationCount = -1;

// Observable keys of a queue.
inline constexpr const char* kOperationQueueOperationCountKey = "operationCount";
inline constexpr const char* kOperationQueueOperationsKey = "operations";

/// Runs operations on worker threads of its own, at most
/// `maxConcurrentOperationCount` at a time, the ready ones by priority and then
/// in the order they were added. A slot is taken when an operation starts and
/// freed when it announces "isFinished" (for a concurrent operation, after its
/// `start` has returned).
///
/// A queue must be owned by a `std::shared_ptr` (use `create`); it keeps
/// itself alive while it holds operations, as the platform's does, so
/// dropping the last reference does not lose queued work.
class OperationQueue : public Observable, public std::enable_shared_from_this<OperationQueue> {
public:
    /// Hands a task to the main thread; by default the main dispatch queue.
    using Executor = std::function<void(std::function<void()>)>;

    OperationQueue();
    ~OperationQueue() override;
    static std::shared_ptr<OperationQueue> create();

    /// The queue of the main thread: one operation at a time, run through the
    /// main executor.
    static std::shared_ptr<OperationQueue> mainQueue();
    /// The queue running the calling code, or null outside any queue's operation.
    static std::shared_ptr<OperationQueue> currentQueue();

    /// Replaces the main thread's executor (tests record tasks with it); an
    /// empty one restores the main dispatch queue.
    static void setMainExecutor(Executor executor);

    std::string name() const;
    void setName(std::string name);

    /// `kOperationQueueDefaultMaxConcurrentOperationCount` (the default) lets
    /// the queue choose; 0 starts nothing. A change applies at once to waiting
    /// operations (running ones go on). Fixed at 1 for the main queue.
    long maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(long count);
    /// The platform's quality-of-service class (25 user-initiated, 9
    /// background, -1 default); kept for callers, it does not reorder work.
    long qualityOfService() const { return qualityOfService_.load(); }
    void setQualityOfService(long qos) { qualityOfService_.store(qos); }

    /// Adds an operation. One that is already in a queue, executing or
    /// finished is not added.
    virtual void addOperation(std::shared_ptr<Operation> operation);
    void addOperationWithBlock(std::function<void()> block);
    void addOperations(const std::vector<std::shared_ptr<Operation>>& operations, bool waitUntilFinished);

    /// The operations not yet finished, in the order they were added.
    std::vector<std::shared_ptr<Operation>> operations() const;
    std::size_t operationCount() const;

    /// A suspended queue starts nothing; running operations go on.
    virtual void setSuspended(bool suspended);
    bool isSuspended() const;

    /// Cancels every operation of the queue. Those not started never run
    /// `main`; they still finish (once a slot is free) and run their completion blocks.
    virtual void cancelAllOperations();
    /// Blocks until the queue holds no operation and the observers of
    /// "operationCount" have been told of the last removal.
    void waitUntilAllOperationsAreFinished();

    Value valueForKey(const std::string& key) const override;

private:
    std::atomic<long> qualityOfService_{-1};
    class OperationObserver;
    struct Entry {
        std::shared_ptr<Operation> operation;
        std::uint64_t sequence = 0;
        long priority = 0;
        bool started = false;
        bool leaving = false;
    };
    // Waiting operations sorted by priority (highest first), then by sequence.
    using WaitingKey = std::pair<long, std::uint64_t>;

    explicit OperationQueue(bool main);
    long effectiveWidth() const;
    void schedule();
    void run(const std::shared_ptr<Operation>& operation);
    void operationChanged(Operation* operation, const std::string& key);
    void operationFinished(Operation* operation);

    const bool main_;
    std::shared_ptr<OperationObserver> observer_;

    mutable std::mutex mutex_;  // guards what follows
    std::string name_;
    long width_ = kOperationQueueDefaultMaxConcurrentOperationCount;
    bool suspended_ = false;
    std::uint64_t nextSequence_ = 0;
    std::size_t running_ = 0;
    std::size_t departing_ = 0;  // finished operations whose removal is being announced
    // The operations in the order they came, by sequence: one leaves in log time, not by a search and a shift.
    std::map<std::uint64_t, std::shared_ptr<Operation>> order_;
    std::unordered_map<const Operation*, Entry> entries_;
    std::map<WaitingKey, const Operation*> waiting_;
    std::shared_ptr<OperationQueue> keepAlive_;
    std::condition_variable empty_;
};

}  // namespace pf
