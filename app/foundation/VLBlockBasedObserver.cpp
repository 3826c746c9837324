/*
 * Passes changes of an observed object to a shared handler, which is copied out under the mutex
 * and then called without holding it. Stopping drops the handler, after which the observer is no
 * longer valid and forwards nothing.
 */
#include "app/foundation/VLBlockBasedObserver.h"

VLObserverHandler VLMakeObserverHandler(VLObserverChangeBlock block) {
    if (!block) return nullptr;
    return std::make_shared<const VLObserverChangeBlock>(std::move(block));
}

VLBlockBasedObserver::VLBlockBasedObserver(const std::shared_ptr<pf::Observable>& observed, VLObserverTarget target,
                                           const std::string& keyPath, unsigned options, VLObserverHandler handler)
    : VLObserver(observed, std::move(target), keyPath, options), changeUpdateBlock_(std::move(handler)) {}

bool VLBlockBasedObserver::isValid() const {
    return changeUpdateBlock() && VLObserver::isValid();
}

void VLBlockBasedObserver::notifyChange(const pf::Dictionary& change) {
    auto handler = changeUpdateBlock();
    auto observed = observedObject();
    if (handler && observed) (*handler)(observed.get(), keyPath(), change);
}

void VLBlockBasedObserver::stopObserving() {
    VLObserver::stopObserving();
    // Declared before the lock, so it is destroyed after the unlock: whatever the handler captured
    // is never torn down while mutex_ is held.
    VLObserverHandler released;
    std::lock_guard lock(mutex_);
    released = std::move(changeUpdateBlock_);
}

VLObserverHandler VLBlockBasedObserver::changeUpdateBlock() const {
    std::lock_guard lock(mutex_);
    return changeUpdateBlock_;
}

bool VLBlockBasedObserver::isEqualInClass(const VLObserver& other) const {
    return changeUpdateBlock() == static_cast<const VLBlockBasedObserver&>(other).changeUpdateBlock();
}
