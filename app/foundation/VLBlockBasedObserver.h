#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/foundation/VLObserver.h"

/// What a handler registration calls: the observed object, the key path and the change.
using VLObserverChangeBlock =
    std::function<void(pf::Observable* object, const std::string& keyPath, const pf::Dictionary& change)>;
/// A handler is an object: two registrations are the same only with the same handler object.
using VLObserverHandler = std::shared_ptr<const VLObserverChangeBlock>;

/// Makes a handler object of a callable (none for an empty one).
VLObserverHandler VLMakeObserverHandler(VLObserverChangeBlock block);

/// Forwards each change to a completion handler.
class VLBlockBasedObserver : public VLObserver {
public:
    /// `initWithObservedObject:observer:keyPath:options:handler:`; none when
    /// the observed object, the observer, the key path or the handler is missing.
    template <class T>
    static std::shared_ptr<VLBlockBasedObserver> create(const std::shared_ptr<pf::Observable>& observed,
                                                        const std::shared_ptr<T>& observer, const std::string& keyPath,
                                                        unsigned options, VLObserverHandler handler) {
        if (!observed || !observer || keyPath.empty() || !handler || !*handler) return nullptr;
        return std::shared_ptr<VLBlockBasedObserver>(
            new VLBlockBasedObserver(observed, VLObserverTarget::of(observer), keyPath, options, std::move(handler)));
    }
    template <class T>
    static std::shared_ptr<VLBlockBasedObserver> create(const std::shared_ptr<pf::Observable>& observed,
                                                        const std::shared_ptr<T>& observer, const std::string& keyPath,
                                                        VLObserverHandler handler) {
        return create(observed, observer, keyPath, kVLDefaultObservingOptions, std::move(handler));
    }

    bool isValid() const override;
    void notifyChange(const pf::Dictionary& change) override;
    void stopObserving() override;

    VLObserverHandler changeUpdateBlock() const;

protected:
    VLBlockBasedObserver(const std::shared_ptr<pf::Observable>& observed, VLObserverTarget target,
                         const std::string& keyPath, unsigned options, VLObserverHandler handler);
    bool isEqualInClass(const VLObserver& other) const override;

private:
    VLObserverHandler changeUpdateBlock_;
};
