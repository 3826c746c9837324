/*
 * Operations enter through addOperation, which registers an observer on them and files them by
 * pointer, by arrival and by priority. From there schedule reserves slots for ready ones, and run
 * passes them to a shared thread pool, the main executor or the calling thread. The end of an
 * operation comes back as an "isFinished" notification through OperationObserver to
 * operationFinished, which removes the operation, frees its slot and schedules again. The indexes
 * and counters change under mutex_, while observers and starts are called with it released,
 * because they may come back into the queue.
 */
#include "platform/foundation/OperationQueue.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <list>
#include <thread>

#include "platform/foundation/Activity.h"
#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/DispatchQueue.h"

namespace pf {

namespace {

/// The threads that run the operations of every queue but the main one.
/// A thread is made when no idle one is left and stays for later work. At
/// process exit the idle threads are joined (busy ones are left to end on
/// their own), so that no worker outlives the program's static objects
/// needlessly.
class OperationWorkerPool {
public:
    // The pool lives on the heap and is not destroyed, so a detached worker that returns from its
    // task during exit still finds a valid mutex.
    static OperationWorkerPool& shared() {
        static auto* pool = [] {
            auto* p = new OperationWorkerPool;
            std::atexit([] { shared().shutdown(); });
            return p;
        }();
        return *pool;
    }

    void submit(std::function<void()> task) {
        std::unique_lock lock(mutex_);
        if (stopping_) return;  // the process is exiting
        tasks_.push_back(std::move(task));
        Activity::addQueued();
        // idle_ still counts workers that were notified but have not woken yet, so it is compared
        // with the number of pending tasks rather than with zero. With one idle worker and two
        // quick submissions, the first sees 1 >= 1 and notifies; the second sees 1 < 2 and makes a
        // thread.
        if (idle_ >= tasks_.size()) {
            lock.unlock();
            ready_.notify_one();
            return;
        }
        workers_.emplace_back();
        auto worker = std::prev(workers_.end());
        // The lock is still held here, so the new thread blocks at the top of work until its
        // handle is stored, and shutdown cannot meet a half-made entry.
        worker->thread = std::thread([this, worker] { work(*worker); });
    }

private:
    struct Worker {
        std::thread thread;
        bool busy = false;
    };

    void work(Worker& self) {
        pthread_setname_np(pthread_self(), "pf.operation");
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            // The predicate is tested before sleeping, so a new worker picks up the task it was
            // made for without needing a notification.
            ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            --idle_;
            if (stopping_) return;
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            self.busy = true;
            lock.unlock();
            Activity::adoptQueued();
            task();
            // Releases the closure, and the operation it holds, while the lock is free and before
            // the activity ends.
            task = nullptr;
            Activity::end();
            lock.lock();
            self.busy = false;
        }
    }

    void shutdown() {
        std::vector<std::thread> idle;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (auto& worker : workers_) {
                // A busy worker may run for long, or may be the very thread that called exit, so
                // it is detached; a join could hang.
                if (worker.busy) {
                    worker.thread.detach();
                } else {
                    idle.push_back(std::move(worker.thread));
                }
            }
        }
        ready_.notify_all();
        // Joined without the lock, since a woken worker must retake the mutex to leave its wait.
        // Tasks still in the deque are not run.
        for (auto& thread : idle) thread.join();
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
    // A list, because a running thread keeps a reference to its own element, which must stay put
    // as workers are added.
    std::list<Worker> workers_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

/// Where the main queue's tasks go: the installed executor, or the main
/// dispatch queue.
struct MainExecutor {
    static MainExecutor& shared() {
        static auto* state = new MainExecutor;
        return *state;
    }

    void submit(std::function<void()> task) {
        OperationQueue::Executor executor;
        {
            std::lock_guard lock(mutex);
            // Copied so that the executor runs without the lock; one that runs the task inline may
            // then reach setMainExecutor without deadlock.
            executor = installed;
        }
        if (executor) {
            executor(std::move(task));
        } else {
            DispatchQueue::main().async(std::move(task));
        }
    }

    std::mutex mutex;
    OperationQueue::Executor installed;
};

thread_local std::weak_ptr<OperationQueue> currentQueueOfThread;

/// Marks the queue whose operation the thread runs, for `currentQueue`.
class CurrentQueueScope {
public:
    explicit CurrentQueueScope(std::weak_ptr<OperationQueue> queue)
        : previous_(std::exchange(currentQueueOfThread, std::move(queue))) {}
    // Scopes nest: when an operation of queue A causes queue B to start one on the same thread,
    // currentQueue gives B meanwhile and A again afterwards.
    ~CurrentQueueScope() { currentQueueOfThread = std::move(previous_); }
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;

private:
    std::weak_ptr<OperationQueue> previous_;
};

}  // namespace

/// The queue's registration on each of its operations.
class OperationQueue::OperationObserver final : public KeyValueObserver {
public:
    explicit OperationObserver(OperationQueue* raw) : raw_(raw) {}

    // The constructor cannot supply a weak pointer, since none exists until a shared_ptr owns the
    // queue, so addOperation binds it. The first successful bind stays.
    void bind(const std::weak_ptr<OperationQueue>& queue) {
        std::lock_guard lock(mutex_);
        if (!bound_ && !queue.expired()) {
            queue_ = queue;
            bound_ = true;
        }
    }

    void observeValueForKeyPath(const std::string& keyPath, Observable* object, const Dictionary&, void*) override {
        std::shared_ptr<OperationQueue> keep;
        OperationQueue* queue = raw_;
        {
            std::lock_guard lock(mutex_);
            if (bound_) {
                // The locked pointer keeps the queue alive for the whole callback. Once bound, a
                // queue that is gone yields null and the notification is dropped, instead of going
                // through the raw pointer.
                keep = queue_.lock();
                queue = keep.get();
            }
        }
        if (queue) queue->operationChanged(static_cast<Operation*>(object), keyPath);
    }

private:
    OperationQueue* raw_;
    std::mutex mutex_;
    std::weak_ptr<OperationQueue> queue_;
    bool bound_ = false;
};

namespace {
// Used both to add and to remove the observer, so the two stay in step; a key added here also
// needs handling in operationChanged.
constexpr const char* kObservedOperationKeys[] = {kOperationIsFinishedKey, kOperationIsReadyKey,
                                                  kOperationQueuePriorityKey};
}

OperationQueue::OperationQueue() : OperationQueue(false) {}

OperationQueue::OperationQueue(bool main) : main_(main), observer_(std::make_shared<OperationObserver>(this)) {
    if (main_) {
        width_ = 1;
        name_ = "main";
    }
}

OperationQueue::~OperationQueue() = default;

std::shared_ptr<OperationQueue> OperationQueue::create() {
    return std::make_shared<OperationQueue>();
}

std::shared_ptr<OperationQueue> OperationQueue::mainQueue() {
    // Built with new because make_shared cannot reach the private constructor.
    static auto* queue = new std::shared_ptr<OperationQueue>(new OperationQueue(true));
    return *queue;
}

std::shared_ptr<OperationQueue> OperationQueue::currentQueue() {
    return currentQueueOfThread.lock();
}

void OperationQueue::setMainExecutor(Executor executor) {
    auto& main = MainExecutor::shared();
    std::lock_guard lock(main.mutex);
    main.installed = std::move(executor);
}

std::string OperationQueue::name() const {
    std::lock_guard lock(mutex_);
    return name_;
}

void OperationQueue::setName(std::string name) {
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
}

long OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(mutex_);
    return width_;
}

void OperationQueue::setMaxConcurrentOperationCount(long count) {
    if (main_) return;
    {
        std::lock_guard lock(mutex_);
        width_ = count < 0 ? kOperationQueueDefaultMaxConcurrentOperationCount : count;
    }
    schedule();
}

// Reads width_, so the caller must hold mutex_. hardware_concurrency may return 0 when the count
// is unknown; the floor turns 0 or 1 into 2, while 8 stays 8.
long OperationQueue::effectiveWidth() const {
    if (width_ >= 0) return width_;
    return std::max(2L, static_cast<long>(std::thread::hardware_concurrency()));
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
    if (!operation || operation->isFinished() || operation->isExecuting()) return;
    // The exchange lets one caller win when several threads add the same operation, even to
    // different queues.
    if (operation->enqueued_.exchange(true)) return;
    observer_->bind(weak_from_this());
    // Observing starts before the entry exists, so no later change is missed. A finish announced
    // in between finds no entry and is ignored, which is why isFinished is asked again below.
    for (const char* key : kObservedOperationKeys) operation->addObserver(observer_, key);

    willChangeValueForKey(kOperationQueueOperationsKey);
    willChangeValueForKey(kOperationQueueOperationCountKey);
    {
        std::lock_guard lock(mutex_);
        Entry entry{operation, nextSequence_++, operation->queuePriority()};
        // The priority is negated because the map sorts upwards: priority 4 with sequence 7 gives
        // (-4, 7), ahead of (0, 2).
        waiting_.emplace(WaitingKey{-entry.priority, entry.sequence}, operation.get());
        order_.emplace(entry.sequence, operation);
        entries_.emplace(operation.get(), std::move(entry));
        // A deliberate reference to itself, dropped by operationFinished when the last entry goes.
        if (!keepAlive_) keepAlive_ = weak_from_this().lock();
    }
    didChangeValueForKey(kOperationQueueOperationCountKey);
    didChangeValueForKey(kOperationQueueOperationsKey);

    // Someone may have started and finished it by hand meanwhile.
    if (operation->isFinished()) operationFinished(operation.get());
    schedule();
}

void OperationQueue::addOperationWithBlock(std::function<void()> block) {
    addOperation(BlockOperation::blockOperationWithBlock(std::move(block)));
}

void OperationQueue::addOperations(const std::vector<std::shared_ptr<Operation>>& operations, bool waitUntilFinished) {
    for (const auto& operation : operations) addOperation(operation);
    if (!waitUntilFinished) return;
    for (const auto& operation : operations) {
        if (operation) operation->waitUntilFinished();
    }
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
    std::vector<std::shared_ptr<Operation>> list;
    std::lock_guard lock(mutex_);
    // Gives a snapshot, so callers such as cancelAllOperations can act on the operations without
    // holding the lock.
    list.reserve(order_.size());
    for (const auto& [sequence, operation] : order_) list.push_back(operation);
    return list;
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard lock(mutex_);
    return order_.size();
}

void OperationQueue::setSuspended(bool suspended) {
    {
        std::lock_guard lock(mutex_);
        suspended_ = suspended;
    }
    if (!suspended) schedule();
}

bool OperationQueue::isSuspended() const {
    std::lock_guard lock(mutex_);
    return suspended_;
}

void OperationQueue::cancelAllOperations() {
    for (const auto& operation : operations()) operation->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(mutex_);
    // Also waits for the announcements of the last departures.
    Activity::wait(lock, empty_, [this] { return entries_.empty() && departing_ == 0; });
}

Value OperationQueue::valueForKey(const std::string& key) const {
    if (key == kOperationQueueOperationCountKey) return static_cast<unsigned long>(operationCount());
    if (key == kOperationQueueOperationsKey) {
        Array list;
        for (auto& operation : operations()) list.emplace_back(operation);
        return list;
    }
    if (key == "name") return name();
    if (key == "maxConcurrentOperationCount") return maxConcurrentOperationCount();
    if (key == "suspended" || key == "isSuspended") return isSuspended();
    return Observable::valueForKey(key);
}

// Picks operations under the lock and starts them after it is released, because a start on this
// thread can finish at once and enter operationFinished, which takes the same mutex.
void OperationQueue::schedule() {
    std::vector<std::shared_ptr<Operation>> toRun;
    {
        std::lock_guard lock(mutex_);
        const long width = effectiveWidth();
        while (!suspended_ && static_cast<long>(running_) < width) {
            // Readiness is asked under the lock, so an `isReady` override must not call into the queue.
            auto next =
                std::find_if(waiting_.begin(), waiting_.end(), [](const auto& item) { return item.second->isReady(); });
            // The search passes over operations that are not ready: with (-8, 0) still blocked and
            // (0, 1) ready, the second one starts.
            if (next == waiting_.end()) break;
            auto& entry = entries_.at(next->second);
            waiting_.erase(next);
            entry.started = true;
            // The slot is counted before the operation really starts, so a concurrent schedule
            // cannot exceed the width.
            ++running_;
            toRun.push_back(entry.operation);
        }
    }
    for (auto& operation : toRun) run(operation);
}

void OperationQueue::run(const std::shared_ptr<Operation>& operation) {
    if (!main_ && operation->startsOnSchedulingThread()) {
        CurrentQueueScope scope(weak_from_this());
        operation->start();
        return;
    }
    // The task owns the operation but refers weakly to the queue, so pending work does not itself
    // extend the queue's life.
    auto task = [queue = weak_from_this(), operation] {
        CurrentQueueScope scope(queue);
        operation->start();
    };
    if (main_) {
        MainExecutor::shared().submit(std::move(task));
    } else {
        OperationWorkerPool::shared().submit(std::move(task));
    }
}

void OperationQueue::operationChanged(Operation* operation, const std::string& key) {
    if (key == kOperationIsFinishedKey) {
        // The key is announced for changes in either direction, so the value decides.
        if (operation->isFinished()) operationFinished(operation);
        return;
    }
    if (key == kOperationQueuePriorityKey) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(operation);
        if (it == entries_.end() || it->second.started || it->second.leaving) return;
        auto& entry = it->second;
        // The old key must be rebuilt from the priority cached in the entry, as the operation
        // already reports the new one. Going from 0 to 8 with sequence 5 replaces (0, 5) by (-8,
        // 5), keeping its place among equals.
        waiting_.erase(WaitingKey{-entry.priority, entry.sequence});
        entry.priority = operation->queuePriority();
        waiting_.emplace(WaitingKey{-entry.priority, entry.sequence}, operation);
    }
    schedule();
}

void OperationQueue::operationFinished(Operation* operation) {
    std::shared_ptr<Operation> finished;
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(operation);
        // The leaving flag makes removal happen once, though both a notification and the check in
        // addOperation may arrive here. It also freezes the entry's priority, so the waiting key
        // still matches below.
        if (it == entries_.end() || it->second.leaving) return;
        it->second.leaving = true;
        finished = it->second.operation;
        // Raised before the entry is erased, so waitUntilAllOperationsAreFinished cannot see an
        // empty queue while the removal is still being announced.
        ++departing_;
    }
    for (const char* key : kObservedOperationKeys) finished->removeObserver(observer_.get(), key);

    willChangeValueForKey(kOperationQueueOperationsKey);
    willChangeValueForKey(kOperationQueueOperationCountKey);
    std::shared_ptr<OperationQueue> release;
    {
        std::lock_guard lock(mutex_);
        // Looked up again because additions made while the lock was free may have rehashed the map
        // and invalidated the iterator.
        auto it = entries_.find(operation);
        auto& entry = it->second;
        if (entry.started) {
            --running_;
        } else {
            // An operation that finished without being started by this queue holds no slot, but is
            // still filed as waiting.
            waiting_.erase(WaitingKey{-entry.priority, entry.sequence});
        }
        order_.erase(entry.sequence);
        entries_.erase(it);
        if (entries_.empty()) release = std::move(keepAlive_);
    }
    didChangeValueForKey(kOperationQueueOperationCountKey);
    didChangeValueForKey(kOperationQueueOperationsKey);
    {
        std::lock_guard lock(mutex_);
        --departing_;
    }
    empty_.notify_all();
    schedule();
    // `release` may hold the last reference to the queue: nothing touches it after this.
}

}  // namespace pf
