/*
 * Relays changes of one observed object to an observer it holds weakly. A change arrives through
 * `notifyChange`, which asks the base for the observed object, or through
 * `observeValueForKeyPath`, which uses the object passed in. Both lock the observer for the length
 * of the call and drop the change when it is gone.
 */
#include "app/foundation/VLKVOObserver.h"

#include "app/foundation/NSObject+KVOFlavour.h"

std::shared_ptr<VLKVOObserver> VLKVOObserver::create(const std::shared_ptr<pf::Observable>& observed,
                                                     const std::shared_ptr<pf::KeyValueObserver>& observer,
                                                     const std::string& keyPath, unsigned options) {
    if (!observed || !observer || keyPath.empty()) return nullptr;
    // With its count: every change locks it.
    return std::make_shared<VLKVOObserver>(Made{}, observed, observer, keyPath, options);
}

// The base gets the observer wrapped as a target; `observer_` keeps its own type, so the callbacks
// can call it directly without keeping it alive between changes.
VLKVOObserver::VLKVOObserver(Made, const std::shared_ptr<pf::Observable>& observed,
                             const std::shared_ptr<pf::KeyValueObserver>& observer, const std::string& keyPath,
                             unsigned options)
    : VLObserver(observed, VLObserverTarget::of(observer), keyPath, options), observer_(observer) {}

void VLKVOObserver::notifyChange(const pf::Dictionary& change) {
    auto observer = observer_.lock();
    auto observed = observedObject();
    if (!observer || !observed) return;
    observer->observeValueForKeyPath(keyPath(), observed.get(), change, kVLPrivateObserversContext);
}

void VLKVOObserver::observeValueForKeyPath(const std::string&, pf::Observable* object, const pf::Dictionary& change,
                                           void* context) {
    // Every change of an observed item passes here, from any thread: no lock.
    if (context != kVLPrivateObserversContext || !object || !deliverable()) return;
    if (auto observer = observer_.lock())
        observer->observeValueForKeyPath(keyPath(), object, change, kVLPrivateObserversContext);
}
