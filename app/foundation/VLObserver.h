#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Observable.h"

/// Options of the add calls that take none: the new value in the change.
inline constexpr unsigned kVLDefaultObservingOptions = pf::KeyValueObservingOptionNew;

/// The real observer of a registration, held weakly, with the identity it is
/// compared and removed by (its complete object).
struct VLObserverTarget {
    std::weak_ptr<void> object;
    const void* identity = nullptr;
    /// What its description prints, when it is a platform object.
    std::weak_ptr<const pf::Object> describable;

    template <class T>
    static VLObserverTarget of(const std::shared_ptr<T>& target) {
        VLObserverTarget t;
        if (!target) return t;
        t.identity = identityOf(target.get());
        t.object = std::shared_ptr<void>(target, const_cast<void*>(t.identity));
        if constexpr (std::is_base_of_v<pf::Object, T>) t.describable = std::shared_ptr<const pf::Object>(target);
        return t;
    }
    template <class T>
    static const void* identityOf(const T* p) {
        if constexpr (std::is_polymorphic_v<T>) {
            return p ? dynamic_cast<const void*>(p) : nullptr;
        } else {
            return p;
        }
    }
};

/// A hidden observer: one registration with the observation core on behalf
/// of a real observer. It holds the observed object and the real observer
/// weakly, registers itself with the private context and forwards each
/// change through `notifyChange` (the subclasses' forms). Created by the add
/// calls of NSObject+KVOFlavour.h and kept in the observed object's list.
class VLObserver : public pf::Object, public pf::KeyValueObserver, public std::enable_shared_from_this<VLObserver> {
public:
    ~VLObserver() override;
    VLObserver(const VLObserver&) = delete;
    VLObserver& operator=(const VLObserver&) = delete;

    /// Forwards one change; does nothing in the base.
    virtual void notifyChange(const pf::Dictionary& change);
    /// The real observer and the observed object still exist.
    virtual bool isValid() const;
    /// The same object, or the same class, target, observed object and key
    /// path (and what `isEqualInClass` adds). Options are not compared.
    bool isEqual(const pf::Object& other) const override;
    /// Registers with the observed object, once, while valid.
    virtual void startObserving();
    /// Unregisters and forgets the observed object and the target.
    virtual void stopObserving();

    /// "observer: %@, observed: %@, keypath: %@".
    std::string description() const override;

    /// Delivery from the observation core: changes of the private context reach `notifyChange`.
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

    std::shared_ptr<pf::Observable> observedObject() const;
    std::shared_ptr<void> target() const;
    /// The identity of the real observer as it was registered.
    const void* targetIdentity() const;
    const std::string& keyPath() const { return keyPath_; }
    unsigned options() const { return options_; }
    bool isObserving() const;

protected:
    VLObserver(const std::shared_ptr<pf::Observable>& observed, VLObserverTarget target, std::string keyPath,
               unsigned options);
    /// What a subclass compares besides the base's fields; `other` has the same class.
    virtual bool isEqualInClass(const VLObserver& other) const;
    /// What `isValid` asks, without the lock, for a delivery from the core:
    /// not stopped and the observed object not gone. The real observer's
    /// life is the subclass's to check, by locking it for the call.
    bool deliverable() const { return !stopped_.load(std::memory_order_acquire) && !observedAtStart_.expired(); }

    mutable std::mutex mutex_;

private:
    std::weak_ptr<pf::Observable> observed_;
    // Never reset, so deliveries on any thread read it unlocked.
    const std::weak_ptr<pf::Observable> observedAtStart_;
    std::atomic<bool> stopped_{false};
    const void* observedIdentity_ = nullptr;
    VLObserverTarget target_;
    const void* targetIdentity_ = nullptr;
    const std::string keyPath_;
    const unsigned options_;
    bool observing_ = false;
};
