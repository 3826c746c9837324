#pragma once

// The registrations of one observable object. Internal to Observable and
// KeyValueObservation; other code uses Observable's interface.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/Value.h"

namespace pf {

class Observable;

class ObservationRegistry : public std::enable_shared_from_this<ObservationRegistry> {
public:
    /// A registry for `owner`'s first registration. It keeps itself alive until
    /// `release`; the owner holds it by its plain address.
    static ObservationRegistry* create(Observable* owner);
    /// Drops a registry that was never handed out.
    static void discardUnused(ObservationRegistry* registry);
    /// The registry of an object being destroyed: refuses registrations, holds none.
    static ObservationRegistry* gone();
    explicit ObservationRegistry(Observable* owner) : owner_(owner) {}
    ~ObservationRegistry();
    ObservationRegistry(const ObservationRegistry&) = delete;
    ObservationRegistry& operator=(const ObservationRegistry&) = delete;

    /// The owner is being destroyed: drops every registration.
    void detach();
    /// The owner is gone: the registry goes once no change that reads it is under way.
    void release();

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
    class Reading;
    struct Registration;
    struct Garbage;
    using RegistrationPtr = std::shared_ptr<Registration>;
    using List = std::vector<RegistrationPtr>;
    // A key's registrations and the table of all keys are never changed once
    // published: a change replaces them, so a notification reads them without
    // the lock. A replaced table is freed once no notification is reading.
    struct KeyList {
        std::string key;
        List regs;
    };
    // Looked up by length first: an object's keys mostly differ in length, so
    // a look-up reads the one list it wants.
    struct Slot {
        std::size_t size = 0;
        std::shared_ptr<const KeyList> list;
    };
    // A table is an array of slots (one allocation) ending with an empty
    // slot: no key is empty.
    using Table = Slot;

    void notifyWill(const RegistrationPtr& reg, KeyValueChange kind, const std::vector<std::size_t>* indexes);
    void notifyDid(const RegistrationPtr& reg, KeyValueChange kind, const std::vector<std::size_t>* indexes);
    void deliver(const RegistrationPtr& reg, const Dictionary& change);
    /// The value a change dictionary reports for the registration's path.
    Value reportedValue(const Registration& reg, KeyValueChange kind, const std::vector<std::size_t>* indexes) const;
    /// Moves a key path's tail observation to the current intermediate object.
    void retarget(const RegistrationPtr& reg);
    void discard(const RegistrationPtr& reg);
    void teardown(const RegistrationPtr& reg);
    static const KeyList* find(const Table* table, const std::string& key);
    /// Publishes `regs` as the list of `key` (none: the key goes), mutex_ held.
    void replaceList(const std::string& key, List regs, Garbage& garbage);
    /// Publishes `table` (null: empty) and retires the one it replaces, mutex_ held.
    void publish(const Table* table, Garbage& garbage);
    /// Hands out what no reader can reach any more, mutex_ held.
    void collect(Garbage& garbage);
    /// The last reader's way out when there is something to free.
    void reclaim();
    /// Drops the registrations of destroyed observers from `regs` into `dropped`.
    static void dropExpired(List& regs, std::vector<RegistrationPtr>& dropped);
    /// Bookkeeping for registrations taken out of the lists (mutex_ held).
    void forget(const std::vector<RegistrationPtr>& dropped);

    // What every change reads, together.
    std::atomic<const Table*> table_{nullptr};
    std::atomic<std::size_t> count_{0};
    // Registrations with work before a change (old values or prior calls):
    // while there are none, will-change looks at nothing.
    std::atomic<std::size_t> willing_{0};
    // Notifications under way (nested ones counted too).
    std::atomic<std::size_t> readers_{0};
    // Set while there are retired tables or a release waits for the readers.
    std::atomic<bool> attention_{false};
    std::atomic<Observable*> owner_;

    mutable std::mutex mutex_;  // serializes changes of the table; guards what follows
    std::vector<const Table*> retired_;
    bool released_ = false;
    std::shared_ptr<ObservationRegistry> self_;
};

}  // namespace pf
