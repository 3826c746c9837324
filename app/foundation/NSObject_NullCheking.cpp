#include "app/foundation/NSObject_NullCheking.h"

namespace {

const pf::Value& replacement(const pf::Value& member, const pf::Value& defaultValue) {
    return member.isNull() && !defaultValue.isNone() ? defaultValue : member;
}

}  // namespace

pf::Value nullProofObject(const pf::Value& object, const pf::Value& defaultValue) {
    if (object.isNull()) return defaultValue;
    if (const pf::Array* array = object.array()) {
        pf::Array out;
        out.reserve(array->size());
        for (const pf::Value& member : *array) out.push_back(replacement(member, defaultValue));
        return out;
    }
    if (const pf::Dictionary* dictionary = object.dictionary()) {
        // Keys are texts, never the null marker: only values are replaced.
        pf::Dictionary out;
        for (const auto& [key, value] : *dictionary) out.set(key, replacement(value, defaultValue));
        return out;
    }
    return object;
}
