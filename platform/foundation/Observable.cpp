#include "platform/foundation/Observable.h"

#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/ObservationRegistry.h"

#include <map>
#include <mutex>

namespace pf {

struct Observable::Associations {
    mutable std::mutex mutex;
    std::map<std::string, ObjectPtr> values;
};

Observable::Observable()
    : registry_(std::make_shared<ObservationRegistry>(this)), associations_(std::make_unique<Associations>()) {}

Observable::~Observable() {
    registry_->detach();
    // Released outside the lock: an associated object may look at this one as it goes.
    std::map<std::string, ObjectPtr> values;
    {
        std::lock_guard lock(associations_->mutex);
        values.swap(associations_->values);
    }
}

ObjectPtr Observable::associatedObject(const std::string& key) const {
    std::lock_guard lock(associations_->mutex);
    auto found = associations_->values.find(key);
    return found == associations_->values.end() ? nullptr : found->second;
}

void Observable::setAssociatedObject(const std::string& key, ObjectPtr value) {
    ObjectPtr previous;
    std::lock_guard lock(associations_->mutex);
    auto found = associations_->values.find(key);
    if (found != associations_->values.end()) {
        previous = std::move(found->second);
        if (value) {
            found->second = std::move(value);
        } else {
            associations_->values.erase(found);
        }
    } else if (value) {
        associations_->values.emplace(key, std::move(value));
    }
    // `previous` is released after the lock (declared before the guard).
}

bool Observable::addObserver(const std::shared_ptr<KeyValueObserver>& observer, const std::string& keyPath,
                             unsigned options, void* context) {
    return registry_->add(observer, keyPath, options, context);
}

void Observable::removeObserver(const KeyValueObserver* observer, const std::string& keyPath) {
    if (observer) registry_->remove(ObservationRegistry::identity(observer), keyPath, false, nullptr);
}

void Observable::removeObserver(const KeyValueObserver* observer, const std::string& keyPath, void* context) {
    if (observer) registry_->remove(ObservationRegistry::identity(observer), keyPath, true, context);
}

std::shared_ptr<KeyValueObservation> Observable::observe(const std::string& keyPath, unsigned options,
                                                         ObservationHandler handler) {
    if (!handler) return nullptr;
    std::shared_ptr<KeyValueObservation> token(new KeyValueObservation(registry_, keyPath, std::move(handler)));
    if (!registry_->add(token, keyPath, options, nullptr)) return nullptr;
    return token;
}

Value Observable::valueForKey(const std::string&) const {
    return {};
}

Value Observable::valueForKeyPath(const std::string& keyPath) const {
    auto dot = keyPath.find('.');
    Value value = valueForKey(keyPath.substr(0, dot));
    while (dot != std::string::npos) {
        auto next = keyPath.find('.', dot + 1);
        std::string key = keyPath.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
        if (auto object = value.objectAs<Observable>()) {
            value = object->valueForKey(key);
        } else if (value.isDictionary()) {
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
    registry_->willChange(key, KeyValueChangeSetting, nullptr);
}

void Observable::didChangeValueForKey(const std::string& key) {
    registry_->didChange(key, KeyValueChangeSetting, nullptr);
}

void Observable::willChange(KeyValueChange kind, const std::vector<std::size_t>& indexes, const std::string& key) {
    registry_->willChange(key, kind, &indexes);
}

void Observable::didChange(KeyValueChange kind, const std::vector<std::size_t>& indexes, const std::string& key) {
    registry_->didChange(key, kind, &indexes);
}

std::size_t Observable::observationCount() const {
    return registry_->count();
}

}  // namespace pf
