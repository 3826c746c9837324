#pragma once

// Key-value observation through hidden observers. The application never
// registers with the observation core directly: each add call makes a
// hidden observer (VLObserver) that holds the observed object and the real
// observer weakly and forwards changes in one of three forms: to the
// observer's own change callback, to a method of it, or to a handler. The
// hidden observers live in a list attached to the observed object, so they
// go with it and can be found again for removal. Registering an equal
// observer twice changes nothing; entries whose real observer is gone are
// dropped at the next registration or removal on the same object.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/foundation/VLBlockBasedObserver.h"
#include "app/foundation/VLKVOObserver.h"
#include "app/foundation/VLObserver.h"
#include "app/foundation/VLTargetActionObserver.h"
#include "platform/foundation/Observable.h"

/// The context every hidden observer registers with; it points to itself.
extern void* const kVLPrivateObserversContext;
/// The key the list is attached to the observed object under.
inline constexpr char kVLPrivateObservesArrayKey[] = "kVLPrivateObservesArrayKey";

/// The hidden observers of one observed object, in the order they were added.
class VLObserverList : public pf::Object {
public:
    std::vector<std::shared_ptr<VLObserver>> entries() const;
    std::size_t count() const;

private:
    friend class VLObserverListAccess;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<VLObserver>> entries_;
};

/// `vl_defaultObservingContext`.
void* vl_defaultObservingContext();

/// Registers a ready-made hidden observer of `observed` (none: nothing
/// happens): drops the invalid entries, then adds it and starts it unless an
/// equal one is in the list.
void vl_addObserver(const std::shared_ptr<pf::Observable>& observed, std::shared_ptr<VLObserver> hiddenObserver);

/// Forwards to the observer's change callback (`VLKVOObserver`).
void vl_addObserver(const std::shared_ptr<pf::Observable>& observed,
                    const std::shared_ptr<pf::KeyValueObserver>& observer, const std::string& keyPath,
                    unsigned options = kVLDefaultObservingOptions);

/// Forwards to a method of the observer (`VLTargetActionObserver`).
template <class T, class M>
void vl_addObserver(const std::shared_ptr<pf::Observable>& observed, const std::shared_ptr<T>& observer,
                    const std::string& keyPath, unsigned options, void (M::*action)(const pf::Dictionary&)) {
    vl_addObserver(observed, std::shared_ptr<VLObserver>(
                                 VLTargetActionObserver::create(observed, observer, keyPath, options, action)));
}
template <class T, class M>
void vl_addObserver(const std::shared_ptr<pf::Observable>& observed, const std::shared_ptr<T>& observer,
                    const std::string& keyPath, void (M::*action)(const pf::Dictionary&)) {
    vl_addObserver(observed, observer, keyPath, kVLDefaultObservingOptions, action);
}

/// Forwards to a handler (`VLBlockBasedObserver`); without a handler nothing is registered.
template <class T>
void vl_addObserver(const std::shared_ptr<pf::Observable>& observed, const std::shared_ptr<T>& observer,
                    const std::string& keyPath, unsigned options, VLObserverHandler handler) {
    vl_addObserver(observed, std::shared_ptr<VLObserver>(VLBlockBasedObserver::create(observed, observer, keyPath,
                                                                                      options, std::move(handler))));
}
template <class T>
void vl_addObserver(const std::shared_ptr<pf::Observable>& observed, const std::shared_ptr<T>& observer,
                    const std::string& keyPath, VLObserverHandler handler) {
    vl_addObserver(observed, observer, keyPath, kVLDefaultObservingOptions, std::move(handler));
}

/// Removes the observer's registrations for the key path (both required).
void vl_removeObserverByIdentity(const std::shared_ptr<pf::Observable>& observed, const void* observer,
                                 const std::string& keyPath);
/// Removes every registration of the observer.
void vl_removeObserverByIdentity(const std::shared_ptr<pf::Observable>& observed, const void* observer);

template <class T>
void vl_removeObserver(const std::shared_ptr<pf::Observable>& observed, const T* observer, const std::string& keyPath) {
    vl_removeObserverByIdentity(observed, VLObserverTarget::identityOf(observer), keyPath);
}
template <class T>
void vl_removeObserver(const std::shared_ptr<pf::Observable>& observed, const T* observer) {
    vl_removeObserverByIdentity(observed, VLObserverTarget::identityOf(observer));
}
template <class T>
void vl_removeObserver(const std::shared_ptr<pf::Observable>& observed, const std::shared_ptr<T>& observer,
                       const std::string& keyPath) {
    vl_removeObserver(observed, observer.get(), keyPath);
}
template <class T>
void vl_removeObserver(const std::shared_ptr<pf::Observable>& observed, const std::shared_ptr<T>& observer) {
    vl_removeObserver(observed, observer.get());
}

/// Stops and removes every hidden observer, then detaches the list.
void vl_removeObservers(const std::shared_ptr<pf::Observable>& observed);

/// The list, created when asked and missing; else the list or none.
std::shared_ptr<VLObserverList> vl_getHiddenObserverAndCreateIfNeeded(const std::shared_ptr<pf::Observable>& observed,
                                                                      bool create);
std::shared_ptr<VLObserverList> vl_getPrivateObserversArray(const std::shared_ptr<pf::Observable>& observed);
void vl_setPrivateObserversArray(const std::shared_ptr<pf::Observable>& observed, std::shared_ptr<VLObserverList> list);
/// Stops and removes the entries whose real observer no longer exists.
void removeInvalidObservers(const std::shared_ptr<pf::Observable>& observed);
