#pragma once

#include <memory>
#include <string>

#include "app/foundation/VLObserver.h"

/// Forwards each change to the real observer's own change callback, with
/// the private context.
class VLKVOObserver : public VLObserver {
public:
    /// `initWithObservedObject:observer:keyPath:options:`; none when the
    /// observed object, the observer or the key path is missing.
    static std::shared_ptr<VLKVOObserver> create(const std::shared_ptr<pf::Observable>& observed,
                                                 const std::shared_ptr<pf::KeyValueObserver>& observer,
                                                 const std::string& keyPath,
                                                 unsigned options = kVLDefaultObservingOptions);

    void notifyChange(const pf::Dictionary& change) override;
    /// The core's delivery, forwarded with one look at the state: the object
    /// the core passes is the observed one, alive while it notifies.
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

private:
    struct Made {
        explicit Made() = default;
    };

public:
    // Public for `create`'s one allocation with the count; `Made` keeps it to `create`.
    VLKVOObserver(Made, const std::shared_ptr<pf::Observable>& observed,
                  const std::shared_ptr<pf::KeyValueObserver>& observer, const std::string& keyPath, unsigned options);

private:
    std::weak_ptr<pf::KeyValueObserver> observer_;
};
