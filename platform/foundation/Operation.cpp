/*
 * Runs a piece of work once and announces each step of its state as a key-value change. An
 * operation is ready when its dependencies have finished or it is cancelled; start then takes it
 * through executing to finished. Each dependency's isFinished is observed, and its change is
 * passed on as a change of this operation's readiness. The finished announcement goes through
 * didChangeValueForKey, which runs the completion block, tells the observers and then wakes the
 * waiters, in that order. mutex_ guards the dependencies and the completion state and is released
 * before observers or the block are called.
 */
#include "platform/foundation/Operation.h"

#include "platform/foundation/Activity.h"

#include <algorithm>
#include <utility>

namespace pf {

/// Tells the owning operation's observers that its readiness changes when a
/// dependency finishes.
class Operation::DependencyObserver final : public KeyValueObserver {
public:
    // shared_ is worked out from the member owner_, since the parameter has been moved from by
    // then; owner_ must stay declared before it. The raw pointer serves only an operation that no
    // shared_ptr owned when this was created.
    DependencyObserver(std::weak_ptr<Operation> owner, Operation* raw)
        : owner_(std::move(owner)), raw_(raw), shared_(!owner_.expired()) {}

    void observeValueForKeyPath(const std::string&, Observable*, const Dictionary& change, void*) override {
        std::shared_ptr<Operation> keep = owner_.lock();
        Operation* owner = shared_ ? keep.get() : raw_;
        if (!owner) return;
        if (change[kKeyValueChangeNotificationIsPriorKey].boolValue()) {
            owner->willChangeValueForKey(kOperationIsReadyKey);
        } else {
            owner->didChangeValueForKey(kOperationIsReadyKey);
        }
    }

private:
    std::weak_ptr<Operation> owner_;
    Operation* raw_;
    bool shared_;
};

Operation::Operation() = default;

Operation::~Operation() {
    // No observer means no dependency was ever added. Otherwise it is taken off the dependencies
    // that remain, which may outlive this operation.
    if (!dependencyObserver_) return;
    for (auto& dependency : dependencies_)
        dependency->removeObserver(dependencyObserver_.get(), kOperationIsFinishedKey);
}

void Operation::start() {
    // Readiness is tested first, so a call that comes too early does not use up the one start. The
    // exchange lets a single caller through.
    if (!isReady() || started_.exchange(true)) return;
    // Cancelled before it started: it goes straight to finished without running main, so
    // dependents and waiters are still released.
    if (isCancelled()) {
        setFinished(true);
        return;
    }
    setExecuting(true);
    main();
    // Both keys are announced before either flag changes, and both flags change before either
    // did-change, so an observer of one key never sees the operation neither executing nor
    // finished.
    willChangeValueForKey(kOperationIsExecutingKey);
    willChangeValueForKey(kOperationIsFinishedKey);
    executing_.store(false);
    finished_.store(true);
    didChangeValueForKey(kOperationIsExecutingKey);
    didChangeValueForKey(kOperationIsFinishedKey);
}

void Operation::main() {}

void Operation::cancel() {
    if (cancelled_.load()) return;
    // A cancelled operation is ready whatever its dependencies.
    willChangeValueForKey(kOperationIsReadyKey);
    willChangeValueForKey(kOperationIsCancelledKey);
    cancelled_.store(true);
    didChangeValueForKey(kOperationIsCancelledKey);
    didChangeValueForKey(kOperationIsReadyKey);
}

bool Operation::isCancelled() const {
    return cancelled_.load();
}
bool Operation::isExecuting() const {
    return executing_.load();
}
bool Operation::isFinished() const {
    return finished_.load();
}
bool Operation::isAsynchronous() const {
    return false;
}
bool Operation::isConcurrent() const {
    return isAsynchronous();
}

bool Operation::startsOnSchedulingThread() const {
    return false;
}

bool Operation::isReady() const {
    if (isCancelled()) return true;
    std::lock_guard lock(mutex_);
    // With no dependencies all_of gives true, so the operation is ready at once.
    return std::all_of(dependencies_.begin(), dependencies_.end(),
                       [](const std::shared_ptr<Operation>& d) { return d->isFinished(); });
}

// Null, the operation itself and a dependency already in the list are ignored. The lock is dropped
// around each announcement, because an observer that asks isReady takes the same mutex.
void Operation::addDependency(const std::shared_ptr<Operation>& operation) {
    if (!operation || operation.get() == this) return;
    std::shared_ptr<DependencyObserver> observer;
    {
        std::lock_guard lock(mutex_);
        if (std::find(dependencies_.begin(), dependencies_.end(), operation) != dependencies_.end()) return;
        // Made on first use, as weak_from_this is still empty in a constructor. One observer
        // serves all dependencies.
        if (!dependencyObserver_) dependencyObserver_ = std::make_shared<DependencyObserver>(weak_from_this(), this);
        observer = dependencyObserver_;
    }
    // Observe first: a dependency that finishes meanwhile is seen by the announcement below.
    operation->addObserver(observer, kOperationIsFinishedKey, KeyValueObservingOptionPrior);
    willChangeValueForKey(kOperationIsReadyKey);
    {
        std::lock_guard lock(mutex_);
        dependencies_.push_back(operation);
    }
    didChangeValueForKey(kOperationIsReadyKey);
}

void Operation::removeDependency(const std::shared_ptr<Operation>& operation) {
    if (!operation) return;
    std::shared_ptr<DependencyObserver> observer;
    {
        std::lock_guard lock(mutex_);
        if (std::find(dependencies_.begin(), dependencies_.end(), operation) == dependencies_.end()) return;
        observer = dependencyObserver_;
    }
    willChangeValueForKey(kOperationIsReadyKey);
    {
        std::lock_guard lock(mutex_);
        dependencies_.erase(std::remove(dependencies_.begin(), dependencies_.end(), operation), dependencies_.end());
    }
    didChangeValueForKey(kOperationIsReadyKey);
    // Observed until the removal has been announced; the local copy keeps the observer alive
    // without the lock.
    if (observer) operation->removeObserver(observer.get(), kOperationIsFinishedKey);
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const {
    std::lock_guard lock(mutex_);
    return dependencies_;
}

long Operation::queuePriority() const {
    return priority_.load();
}

void Operation::setQueuePriority(long priority) {
    if (priority_.load() == priority) return;
    willChangeValueForKey(kOperationQueuePriorityKey);
    priority_.store(priority);
    didChangeValueForKey(kOperationQueuePriorityKey);
}

std::function<void()> Operation::completionBlock() const {
    std::lock_guard lock(mutex_);
    return completionBlock_;
}

void Operation::setCompletionBlock(std::function<void()> block) {
    // A block set after runCompletion has begun is stored but not run, as the completion leaves
    // its pending state only once.
    std::lock_guard lock(mutex_);
    completionBlock_ = std::move(block);
}

void Operation::waitUntilFinished() {
    std::unique_lock lock(mutex_);
    // The completion block itself waiting for its operation would never return.
    if (completion_ == Completion::running && completionThread_ == std::this_thread::get_id()) return;
    // Waits for the completion to be done, not for isFinished, which turns true before the block
    // and the observers have run.
    Activity::wait(lock, completed_, [this] { return completion_ == Completion::done; });
}

Value Operation::valueForKey(const std::string& key) const {
    if (key == kOperationIsExecutingKey) return isExecuting();
    if (key == kOperationIsFinishedKey) return isFinished();
    if (key == kOperationIsCancelledKey) return isCancelled();
    if (key == kOperationIsReadyKey) return isReady();
    if (key == kOperationQueuePriorityKey) return queuePriority();
    if (key == "isAsynchronous") return isAsynchronous();
    if (key == "isConcurrent") return isConcurrent();
    return Observable::valueForKey(key);
}

void Operation::didChangeValueForKey(const std::string& key) {
    // The completion block runs before observers are told of the end, and
    // waiters wake after them: whoever sees the operation finished (its
    // queue, a dependent, a waiter) sees its completion done too.
    const bool completing = key == kOperationIsFinishedKey && isFinished() && runCompletion();
    Observable::didChangeValueForKey(key);
    if (completing) {
        {
            // Changed under the mutex, so a waiter cannot miss it between testing the state and
            // going to sleep.
            std::lock_guard lock(mutex_);
            completion_ = Completion::done;
        }
        completed_.notify_all();
    }
}

void Operation::setExecuting(bool executing) {
    willChangeValueForKey(kOperationIsExecutingKey);
    executing_.store(executing);
    didChangeValueForKey(kOperationIsExecutingKey);
}

void Operation::setFinished(bool finished) {
    willChangeValueForKey(kOperationIsFinishedKey);
    finished_.store(finished);
    didChangeValueForKey(kOperationIsFinishedKey);
}

bool Operation::runCompletion() {
    std::function<void()> block;
    {
        std::lock_guard lock(mutex_);
        if (completion_ != Completion::pending) return false;
        completion_ = Completion::running;
        completionThread_ = std::this_thread::get_id();
        // Moved out and called without the lock, so the block may use this operation freely.
        // Clearing the member is needed because a moved-from function is left in an unspecified
        // state.
        block = std::move(completionBlock_);
        completionBlock_ = nullptr;
    }
    if (block) block();
    // True even when there was no block, so that the caller still marks the completion done and
    // wakes the waiters.
    return true;
}

}  // namespace pf
