/*
 * Ties an object to two side structures made on demand: the registry that does the actual
 * observing work, and a map of associated objects. Each hangs on an atomic pointer that its first
 * user installs by compare-exchange; a thread that loses the race drops its own copy and adopts
 * the winner's. Removals and change announcements load the registry pointer without creating one,
 * so on an object nobody observed they do nothing. The destructor shuts the registry off before it
 * releases the associated objects.
 */
#include "platform/foundation/Observable.h"

#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/ObservationRegistry.h"

#include <map>
#include <mutex>

namespace pf {

// Once installed, it stays until the destructor deletes it, so the pointer can be loaded without a
// lock; the mutex guards the map alone.
struct Observable::Associations {
    mutable std::mutex mutex;
    std::map<std::string, ObjectPtr> values;
};

Observable::Observable() = default;

Observable::~Observable() {
    // From here on, what the releases below do with this object finds it
    // gone: nothing registers, nothing is told.
    ObservationRegistry* registry = registry_.exchange(ObservationRegistry::gone(), std::memory_order_acq_rel);
    if (registry) registry->detach();
    // Released outside the lock: an associated object may look at this one as it goes.
    while (Associations* associations = associations_.exchange(nullptr, std::memory_order_acq_rel)) {
        std::map<std::string, ObjectPtr> values;
        {
            std::lock_guard lock(associations->mutex);
            values.swap(associations->values);
        }
        values.clear();
        delete associations;
    }
    if (registry) registry->release();
}

ObservationRegistry& Observable::registry() {
    if (ObservationRegistry* existing = registry_.load(std::memory_order_acquire)) return *existing;
    ObservationRegistry* made = ObservationRegistry::create(this);
    ObservationRegistry* expected = nullptr;
    if (registry_.compare_exchange_strong(expected, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return *made;
    ObservationRegistry::discardUnused(made);
    // The failed exchange stored the other thread's registry in `expected`, so all callers end up
    // with the same one.
    return *expected;
}

ObjectPtr Observable::associatedObject(const std::string& key) const {
    Associations* associations = associations_.load(std::memory_order_acquire);
    if (!associations) return nullptr;
    std::lock_guard lock(associations->mutex);
    auto found = associations->values.find(key);
    // The shared pointer is copied under the lock, so the caller's object survives a replacement
    // right after.
    return found == associations->values.end() ? nullptr : found->second;
}

void Observable::setAssociatedObject(const std::string& key, ObjectPtr value) {
    Associations* associations = associations_.load(std::memory_order_acquire);
    if (!associations) {
        // Detaching from an object that has no map has nothing to undo, so none is allocated.
        if (!value) return;
        auto made = std::make_unique<Associations>();
        Associations* expected = nullptr;
        if (associations_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel,
                                                  std::memory_order_acquire)) {
            // From here the atomic pointer owns the map. In the losing branch `made` still does,
            // and frees it on leaving the block.
            associations = made.release();
        } else {
            associations = expected;
        }
    }
    ObjectPtr previous;
    std::lock_guard lock(associations->mutex);
    auto found = associations->values.find(key);
    if (found != associations->values.end()) {
        previous = std::move(found->second);
        if (value) {
            found->second = std::move(value);
        } else {
            associations->values.erase(found);
        }
    } else if (value) {
        associations->values.emplace(key, std::move(value));
    }
    // `previous` is released after the lock (declared before the guard).
}

bool Observable::addObserver(const std::shared_ptr<KeyValueObserver>& observer, const std::string& keyPath,
                             unsigned options, void* context) {
    return registry().add(observer, keyPath, options, context);
}

void Observable::removeObserver(const KeyValueObserver* observer, const std::string& keyPath) {
    if (!observer) return;
    if (ObservationRegistry* registry = registry_.load(std::memory_order_acquire))
        registry->remove(ObservationRegistry::identity(observer), keyPath, false, nullptr);
}

void Observable::removeObserver(const KeyValueObserver* observer, const std::string& keyPath, void* context) {
    if (!observer) return;
    // The flag tells "this context, even a null one" from the other overload's "whatever context".
    if (ObservationRegistry* registry = registry_.load(std::memory_order_acquire))
        registry->remove(ObservationRegistry::identity(observer), keyPath, true, context);
}

std::shared_ptr<KeyValueObservation> Observable::observe(const std::string& keyPath, unsigned options,
                                                         ObservationHandler handler) {
    if (!handler) return nullptr;
    ObservationRegistry& registry = this->registry();
    // The token is itself the observer, and it refers to the registry weakly, so it does not keep
    // the registry alive. If add() refuses the key path, the token is dropped and the caller gets
    // null.
    std::shared_ptr<KeyValueObservation> token(
        new KeyValueObservation(registry.weak_from_this(), keyPath, std::move(handler)));
    if (!registry.add(token, keyPath, options, nullptr)) return nullptr;
    return token;
}

Value Observable::valueForKey(const std::string&) const {
    return {};
}

// For "a.b.c" the first lookup takes "a" with the dot at 1; the loop then cuts "b" between dots 1
// and 3, and "c" from 4 to the end. A path without a dot is a single lookup. A step that is
// neither an observable object nor a dictionary ends the walk with the absent value.
Value Observable::valueForKeyPath(const std::string& keyPath) const {
    auto dot = keyPath.find('.');
    Value value = valueForKey(keyPath.substr(0, dot));
    while (dot != std::string::npos) {
        auto next = keyPath.find('.', dot + 1);
        std::string key = keyPath.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
        if (auto object = value.objectAs<Observable>()) {
            value = object->valueForKey(key);
        } else if (value.isDictionary()) {
            // The element is copied into a new Value before the assignment replaces the dictionary
            // it was looked up in.
            value = Value(value[key]);
        } else {
            return {};
        }
        dot = next;
    }
    return value;
}

std::vector<std::string> Observable::keyPathsForValuesAffectingValueForKey(const std::string&) const {
    return {};
}

void Observable::willChangeValueForKey(const std::string& key) {
    if (ObservationRegistry* registry = registry_.load(std::memory_order_acquire))
        registry->willChange(key, KeyValueChangeSetting, nullptr);
}

void Observable::didChangeValueForKey(const std::string& key) {
    if (ObservationRegistry* registry = registry_.load(std::memory_order_acquire))
        registry->didChange(key, KeyValueChangeSetting, nullptr);
}

void Observable::willChange(KeyValueChange kind, const std::vector<std::size_t>& indexes, const std::string& key) {
    // The registry gets a pointer to the caller's index list; plain setting changes pass null
    // there, as they have no positions.
    if (ObservationRegistry* registry = registry_.load(std::memory_order_acquire))
        registry->willChange(key, kind, &indexes);
}

void Observable::didChange(KeyValueChange kind, const std::vector<std::size_t>& indexes, const std::string& key) {
    if (ObservationRegistry* registry = registry_.load(std::memory_order_acquire))
        registry->didChange(key, kind, &indexes);
}

std::size_t Observable::observationCount() const {
    ObservationRegistry* registry = registry_.load(std::memory_order_acquire);
    return registry ? registry->count() : 0;
}

}  // namespace pf
