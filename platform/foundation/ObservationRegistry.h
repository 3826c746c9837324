#pragma once

// The registrations of one observable object. Internal to Observable and
// KeyValueObservation; other code uses Observable's interface.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/Value.h"

namespace pf {

class Observable;

class ObservationRegistry : public std::enable_shared_from_this<ObservationRegistry> {
public:
    explicit ObservationRegistry(Observable* owner) : owner_(owner) {}

    /// The owner is being destroyed: drops every registration.
    void detach();

    bool add(const std::shared_ptr<KeyValueObserver>& observer, const std::string& keyPath, unsigned options,
             void* context);
    void remove(const void* observerId, const std::string& keyPath, bool matchContext, void* context);

    /// `indexes` is null for a plain setting.
    void willChange(const std::string& key, KeyValueChange kind, const std::vector<std::size_t>* indexes);
    void didChange(const std::string& key, KeyValueChange kind, const std::vector<std::size_t>* indexes);

    std::size_t count() const;

    /// The identity an observer is registered and removed under (its complete object).
    static const void* identity(const KeyValueObserver* observer) { return dynamic_cast<const void*>(observer); }

private:
    class Forwarder;
    struct Registration;
    using RegistrationPtr = std::shared_ptr<Registration>;
    // A key's registrations, replaced as a whole on every change of the list,
    // so a notification takes it by one reference instead of copying it.
    using List = std::vector<RegistrationPtr>;
    using ListPtr = std::shared_ptr<const List>;

    void notifyWill(const RegistrationPtr& reg, KeyValueChange kind, const std::vector<std::size_t>* indexes);
    void notifyDid(const RegistrationPtr& reg, KeyValueChange kind, const std::vector<std::size_t>* indexes);
    void deliver(const RegistrationPtr& reg, const Dictionary& change);
    /// The value a change dictionary reports for the registration's path.
    Value reportedValue(const Registration& reg, KeyValueChange kind, const std::vector<std::size_t>* indexes) const;
    /// Moves a key path's tail observation to the current intermediate object.
    void retarget(const RegistrationPtr& reg);
    void discard(const RegistrationPtr& reg);
    void teardown(const RegistrationPtr& reg);
    ListPtr snapshot(const std::string& key) const;
    /// Drops the registrations of destroyed observers from `regs` into `dropped`.
    static void dropExpired(List& regs, std::vector<RegistrationPtr>& dropped);
    /// Bookkeeping for registrations taken out of the lists (mutex_ held).
    void forget(const std::vector<RegistrationPtr>& dropped);

    std::atomic<Observable*> owner_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, ListPtr> byKey_;
    std::atomic<std::size_t> count_{0};
    // Registrations with work before a change (old values or prior calls):
    // while there are none, will-change looks at nothing.
    std::atomic<std::size_t> willing_{0};
};

}  // namespace pf
