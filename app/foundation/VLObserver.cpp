/*
 * Links an observed object to a real observer without keeping either alive. startObserving
 * registers this object under the private context, observeValueForKeyPath filters what comes back
 * and hands it to notifyChange, and stopObserving ends the link for good, since it drops the
 * references a new start would need. mutex_ guards those references and the observing flag; calls
 * to the observed object are made with it released, because a delivery can take the same lock in
 * isValid.
 */
#include "app/foundation/VLObserver.h"

#include <typeinfo>

#include "app/foundation/NSObject+KVOFlavour.h"
#include "platform/foundation/Format.h"

namespace {

// Compares ownership rather than pointers, so it still works once the objects have expired; two
// empty references count as the same owner.
bool sameOwner(const std::weak_ptr<void>& a, const std::weak_ptr<void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

VLObserver::VLObserver(const std::shared_ptr<pf::Observable>& observed, VLObserverTarget target, std::string keyPath,
                       unsigned options)
    : observed_(observed),
      observedAtStart_(observed),
      observedIdentity_(observed.get()),
      target_(std::move(target)),
      targetIdentity_(target_.identity),
      keyPath_(std::move(keyPath)),
      options_(options) {}

VLObserver::~VLObserver() {
    VLObserver::stopObserving();
}

void VLObserver::notifyChange(const pf::Dictionary&) {}

bool VLObserver::isValid() const {
    std::lock_guard lock(mutex_);
    return !target_.object.expired() && !observed_.expired();
}

// The two locks are taken one after the other, never together, so comparing a with b while another
// thread compares b with a cannot deadlock. A stopped observer has given up its target and no
// longer equals a running one.
bool VLObserver::isEqual(const pf::Object& other) const {
    if (this == &other) return true;
    if (typeid(*this) != typeid(other)) return false;
    const auto& that = static_cast<const VLObserver&>(other);
    std::weak_ptr<void> mine;
    std::weak_ptr<void> theirs;
    {
        std::lock_guard lock(mutex_);
        mine = target_.object;
    }
    {
        std::lock_guard lock(that.mutex_);
        theirs = that.target_.object;
    }
    return sameOwner(mine, theirs) && targetIdentity_ == that.targetIdentity_ &&
           observedIdentity_ == that.observedIdentity_ && keyPath_ == that.keyPath_ && isEqualInClass(that);
}

bool VLObserver::isEqualInClass(const VLObserver&) const {
    return true;
}

void VLObserver::startObserving() {
    std::shared_ptr<pf::Observable> observed;
    {
        std::lock_guard lock(mutex_);
        if (observing_ || target_.object.expired()) return;
        observed = observed_.lock();
        if (!observed) return;
        // Set before registering, so a second call meanwhile returns early; taken back below when
        // the registration is refused.
        observing_ = true;
    }
    // Outside the lock: an initial notification is delivered before this returns.
    if (!observed->addObserver(shared_from_this(), keyPath_, options_, kVLPrivateObserversContext)) {
        std::lock_guard lock(mutex_);
        observing_ = false;
    }
}

void VLObserver::stopObserving() {
    std::shared_ptr<pf::Observable> observed;
    {
        std::lock_guard lock(mutex_);
        observed = observed_.lock();
        if (!observed || !observing_) return;
        stopped_.store(true, std::memory_order_release);
        // The local strong reference outlives this reset and keeps the observed object alive for
        // the removal below.
        observed_.reset();
        target_ = VLObserverTarget{};
        observing_ = false;
    }
    observed->removeObserver(this, keyPath_, kVLPrivateObserversContext);
}

std::string VLObserver::description() const {
    std::shared_ptr<const pf::Object> target;
    std::shared_ptr<pf::Observable> observed;
    {
        std::lock_guard lock(mutex_);
        target = target_.describable.lock();
        observed = observed_.lock();
    }
    return pf::format("observer: %@, observed: %@, keypath: %@", target, observed, keyPath_);
}

void VLObserver::observeValueForKeyPath(const std::string&, pf::Observable*, const pf::Dictionary& change,
                                        void* context) {
    // Changes registered under any other context are not this class's to forward.
    if (context != kVLPrivateObserversContext) return;
    if (isValid()) notifyChange(change);
}

std::shared_ptr<pf::Observable> VLObserver::observedObject() const {
    std::lock_guard lock(mutex_);
    return observed_.lock();
}

// The caller's strong reference keeps the target alive while it is used; null once the target is
// gone or after stopObserving.
std::shared_ptr<void> VLObserver::target() const {
    std::lock_guard lock(mutex_);
    return target_.object.lock();
}

const void* VLObserver::targetIdentity() const {
    return targetIdentity_;
}

bool VLObserver::isObserving() const {
    std::lock_guard lock(mutex_);
    return observing_;
}
