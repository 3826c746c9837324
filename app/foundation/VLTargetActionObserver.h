#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "app/foundation/VLObserver.h"

/// Forwards each change to a method of the real observer, which gets the
/// change dictionary as its one argument.
class VLTargetActionObserver : public VLObserver {
public:
    /// `initWithObservedObject:observer:keyPath:options:action:`; none when
    /// the observed object, the observer, the key path or the method is missing.
    template <class T, class M>
    static std::shared_ptr<VLTargetActionObserver> create(const std::shared_ptr<pf::Observable>& observed,
                                                          const std::shared_ptr<T>& observer,
                                                          const std::string& keyPath, unsigned options,
                                                          void (M::*action)(const pf::Dictionary&)) {
        static_assert(std::is_base_of_v<M, T>, "the action must be a method of the observer");
        if (!observed || !observer || keyPath.empty() || !action) return nullptr;
        std::weak_ptr<T> typed = observer;
        Invoker invoke = [typed, action](const pf::Dictionary& change) {
            if (auto target = typed.lock()) (target.get()->*action)(change);
        };
        return std::shared_ptr<VLTargetActionObserver>(new VLTargetActionObserver(
            observed, VLObserverTarget::of(observer), keyPath, options, actionName(action), std::move(invoke)));
    }
    template <class T, class M>
    static std::shared_ptr<VLTargetActionObserver> create(const std::shared_ptr<pf::Observable>& observed,
                                                          const std::shared_ptr<T>& observer,
                                                          const std::string& keyPath,
                                                          void (M::*action)(const pf::Dictionary&)) {
        return create(observed, observer, keyPath, kVLDefaultObservingOptions, action);
    }

    void notifyChange(const pf::Dictionary& change) override;
    void stopObserving() override;

    /// The method's identity: equal for the same method of the same class; empty once stopped.
    std::string action() const;

    /// The identity text of a method.
    template <class M>
    static std::string actionName(void (M::*action)(const pf::Dictionary&)) {
        std::string name = typeid(M).name();
        name.push_back(':');
        char bytes[sizeof action];
        std::memcpy(bytes, &action, sizeof action);
        name.append(bytes, sizeof action);
        return name;
    }

protected:
    using Invoker = std::function<void(const pf::Dictionary& change)>;
    VLTargetActionObserver(const std::shared_ptr<pf::Observable>& observed, VLObserverTarget target,
                           const std::string& keyPath, unsigned options, std::string action, Invoker invoke);
    bool isEqualInClass(const VLObserver& other) const override;

private:
    std::string action_;
    Invoker invoke_;
};
