#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Observable.h"

namespace pf {

class ObservationRegistry;

/// The token of a block-based observation (`Observable::observe`). The
/// observation ends when the token is destroyed or invalidated, or when the
/// observed object goes away.
class KeyValueObservation final : public KeyValueObserver {
public:
    ~KeyValueObservation() override;
    KeyValueObservation(const KeyValueObservation&) = delete;
    KeyValueObservation& operator=(const KeyValueObservation&) = delete;

    /// Ends the observation; the handler is not called again from this thread.
    void invalidate();
    const std::string& keyPath() const { return keyPath_; }

    void observeValueForKeyPath(const std::string& keyPath, Observable* object, const Dictionary& change,
                                void* context) override;

private:
    friend class Observable;
    KeyValueObservation(std::weak_ptr<ObservationRegistry> registry, std::string keyPath,
                        Observable::ObservationHandler handler);

    const std::string keyPath_;
    std::mutex mutex_;
    std::weak_ptr<ObservationRegistry> registry_;
    Observable::ObservationHandler handler_;
};

}  // namespace pf
