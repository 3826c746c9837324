#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

class KeyValueObservation;
class ObservationRegistry;

/// Base of objects with observable properties (key-value observing).
///
/// A subclass exposes its properties through `valueForKey` and announces each
/// change with `willChangeValueForKey`/`didChangeValueForKey`, or with the
/// `setValue` helper that does both around the assignment. Observers are told
/// synchronously on the changing thread; registration and removal may happen
/// on any thread, also from inside a notification.
///
/// Key paths ("a.b.c") follow observable intermediate objects: when `a`
/// changes, the observation moves to the new object. Dependent keys
/// (`keyPathsForValuesAffectingValueForKey`) notify observers of a key when
/// one of the keys it is computed from changes.
///
/// An observed object must outlive changes that other threads make to the
/// objects its observed key paths pass through.
class Observable : public Object {
public:
    Observable();
    ~Observable() override;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    /// Registers `observer` (held weakly) for `keyPath` with options from
    /// `KeyValueObservingOptions`. Registering twice makes two registrations.
    /// Returns false, registering nothing, for a null observer or a key path
    /// that is empty or has an empty component.
    bool addObserver(const std::shared_ptr<KeyValueObserver>& observer, const std::string& keyPath,
                     unsigned options = 0, void* context = nullptr);
    /// Removes the most recent registration of `observer` for `keyPath`
    /// (with that context, in the second form). Removing a registration that
    /// does not exist does nothing. Once this returns on a thread, that thread
    /// delivers nothing more to the registration.
    void removeObserver(const KeyValueObserver* observer, const std::string& keyPath);
    void removeObserver(const KeyValueObserver* observer, const std::string& keyPath, void* context);

    using ObservationHandler = std::function<void(Observable* object, const Dictionary& change)>;
    /// Block form: the observation lasts as long as the returned token.
    [[nodiscard]] std::shared_ptr<KeyValueObservation> observe(const std::string& keyPath, unsigned options,
                                                               ObservationHandler handler);

    /// The value of a property; the absent value for an unknown key.
    virtual Value valueForKey(const std::string& key) const;
    /// Follows a dotted path through observable objects and dictionaries.
    Value valueForKeyPath(const std::string& keyPath) const;
    /// Key paths (relative to this object) whose changes change `key`.
    virtual std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const;

    // Manual change announcements; every will must be followed by its did on the same thread.
    virtual void willChangeValueForKey(const std::string& key);
    virtual void didChangeValueForKey(const std::string& key);
    /// To-many announcements: `indexes` are the positions in the array that `valueForKey(key)`
    /// gives, before the change for removals and replacements, after it for insertions.
    void willChange(KeyValueChange kind, const std::vector<std::size_t>& indexes, const std::string& key);
    void didChange(KeyValueChange kind, const std::vector<std::size_t>& indexes, const std::string& key);

    /// The registrations on this object, counting the internal ones that key
    /// paths and dependent keys place. Those of destroyed observers are dropped
    /// at their next notification, the next registration or removal for the key.
    std::size_t observationCount() const;
    /// Whether anyone ever registered here (internal registrations count):
    /// when not, a change announced now reaches no one.
    bool mayBeObserved() const noexcept { return registry_.load(std::memory_order_acquire) != nullptr; }

    /// When a setter announces: on every assignment, or only when the value differs.
    enum class Notify { always, whenChanged };

    /// An object attached to this one under a key (the platform's associated
    /// objects): held strongly and released with this object. Setting null
    /// detaches it. Reads and writes are atomic with respect to each other.
    ObjectPtr associatedObject(const std::string& key) const;
    void setAssociatedObject(const std::string& key, ObjectPtr value);

protected:
    /// A setter's body: announces the change of `key` around `member = newValue`.
    /// With `Notify::whenChanged`, an equal value changes and announces nothing.
    /// Returns whether the member was assigned.
    template <class T, class V>
    bool setValue(const std::string& key, T& member, V&& newValue, Notify notify = Notify::always) {
        if (notify == Notify::whenChanged && member == newValue) return false;
        willChangeValueForKey(key);
        member = std::forward<V>(newValue);
        didChangeValueForKey(key);
        return true;
    }

private:
    friend class KeyValueObservation;
    struct Associations;

    /// The registry, made on the first registration; none before.
    ObservationRegistry& registry();

    // Both made on first use, so an object nobody observes or attaches to
    // costs neither (a fetched row, most values).
    std::atomic<ObservationRegistry*> registry_{nullptr};
    std::atomic<Associations*> associations_{nullptr};
};

}  // namespace pf
