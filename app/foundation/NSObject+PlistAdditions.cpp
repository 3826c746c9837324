#include "app/foundation/NSObject+PlistAdditions.h"

#include "platform/foundation/Format.h"

bool isPlistStorable(const pf::Value& object) {
    if (object.isNumber() || object.isData() || object.isDate()) return true;
    if (const pf::Array* array = object.array()) {
        for (const pf::Value& member : *array) {
            if (!isPlistStorable(member)) return false;
        }
        return true;
    }
    if (const pf::Dictionary* dictionary = object.dictionary()) {
        for (const auto& [key, value] : *dictionary) {
            if (!isPlistStorable(value)) return false;
        }
        return true;
    }
    return false;
}

pf::Value plistStorableVersion(const pf::Value& object) {
    if (object.isNone()) return {};
    if (isPlistStorable(object)) return object;
    if (const pf::Array* array = object.array()) {
        pf::Array out;
        for (const pf::Value& member : *array) {
            pf::Value version = plistStorableVersion(member);
            if (!version.isNone()) out.push_back(std::move(version));
        }
        return out;
    }
    if (const pf::Dictionary* dictionary = object.dictionary()) {
        pf::Dictionary out;
        for (const auto& [key, value] : *dictionary) {
            pf::Value version = plistStorableVersion(value);
            if (!version.isNone()) out.set(key, std::move(version));
        }
        return out;
    }
    if (auto representable = std::dynamic_pointer_cast<VLDictionaryRepresentable>(object.object())) {
        if (auto dictionary = representable->toDictionary()) return plistStorableVersion(pf::Value(*dictionary));
    }
    return pf::format("%@", object);
}
