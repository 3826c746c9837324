/*
 * Calls the observer's method through a stored closure on each change, until stopObserving drops
 * it. mutex_ guards the closure and the action identity that equality compares.
 */
#include "app/foundation/VLTargetActionObserver.h"

VLTargetActionObserver::VLTargetActionObserver(const std::shared_ptr<pf::Observable>& observed, VLObserverTarget target,
                                               const std::string& keyPath, unsigned options, std::string action,
                                               Invoker invoke)
    : VLObserver(observed, std::move(target), keyPath, options),
      action_(std::move(action)),
      invoke_(std::move(invoke)) {}

void VLTargetActionObserver::notifyChange(const pf::Dictionary& change) {
    // Copied under the lock and called outside it, so the method may itself call stopObserving,
    // which takes the same mutex and clears invoke_.
    Invoker invoke;
    {
        std::lock_guard lock(mutex_);
        invoke = invoke_;
    }
    if (invoke) invoke(change);
}

void VLTargetActionObserver::stopObserving() {
    VLObserver::stopObserving();
    std::lock_guard lock(mutex_);
    action_.clear();
    invoke_ = nullptr;
}

std::string VLTargetActionObserver::action() const {
    std::lock_guard lock(mutex_);
    return action_;
}

bool VLTargetActionObserver::isEqualInClass(const VLObserver& other) const {
    // The cast needs other to be of this class.
    return action() == static_cast<const VLTargetActionObserver&>(other).action();
}
