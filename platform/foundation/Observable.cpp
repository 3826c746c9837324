#include "platform/foundation/Observable.h"

#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/ObservationRegistry.h"

namespace pf {

Observable::Observable() : registry_(std::make_shared<ObservationRegistry>(this)) {}

Observable::~Observable() {
    registry_->detach();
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
