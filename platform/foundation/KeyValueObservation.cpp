/*
 * Runs one handler for one key path until the token is invalidated or destroyed, whichever comes
 * first. mutex_ guards the handler and the registry reference, and both are taken out under it and
 * used after it is released.
 */
#include "platform/foundation/KeyValueObservation.h"

#include <utility>

#include "platform/foundation/ObservationRegistry.h"

namespace pf {

KeyValueObservation::KeyValueObservation(std::weak_ptr<ObservationRegistry> registry, std::string keyPath,
                                         Observable::ObservationHandler handler)
    : keyPath_(std::move(keyPath)), registry_(std::move(registry)), handler_(std::move(handler)) {}

KeyValueObservation::~KeyValueObservation() {
    invalidate();
}

void KeyValueObservation::invalidate() {
    std::weak_ptr<ObservationRegistry> registry;
    {
        std::lock_guard lock(mutex_);
        // The swap leaves registry_ empty, so a second call, such as the destructor's after an
        // explicit invalidate, removes nothing.
        registry.swap(registry_);
        handler_ = nullptr;
    }
    if (auto r = registry.lock()) r->remove(ObservationRegistry::identity(this), keyPath_, false, nullptr);
}

void KeyValueObservation::observeValueForKeyPath(const std::string&, Observable* object, const Dictionary& change,
                                                 void*) {
    Observable::ObservationHandler handler;
    {
        std::lock_guard lock(mutex_);
        // The copy runs unlocked, so a handler may invalidate its own token without deadlock.
        handler = handler_;
    }
    if (handler) handler(object, change);
}

}  // namespace pf
