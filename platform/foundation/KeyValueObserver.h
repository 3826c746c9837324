#pragma once

#include <string>

#include "platform/foundation/Value.h"

namespace pf {

class Observable;

/// Receives the changes of the observables it is registered with.
/// Observables hold their observers weakly: an observer must be owned by a
/// `std::shared_ptr`, and one that is destroyed is never called again.
class KeyValueObserver {
public:
    virtual ~KeyValueObserver() = default;

    /// Called synchronously on the thread that made the change. `keyPath` is the
    /// path as registered; `context` is the registration's own.
    virtual void observeValueForKeyPath(const std::string& keyPath, Observable* object, const Dictionary& change,
                                        void* context) = 0;
};

}  // namespace pf
