#pragma once

// How attribute values are checked, normalised and ordered: shared by the
// model, the objects, the SQL side and in-memory evaluation so they agree.

#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/store/AttributeDescription.h"

namespace pf::store_internal {

/// [A-Za-z_][A-Za-z0-9_]*: the only names that reach SQL text.
bool isValidIdentifier(std::string_view name);

/// The value is already in the type's own form (a string for a string, an
/// integer for a 64-bit integer, a real for a double, a bool for a boolean,
/// a date for a date), so it fits and needs no normalising. False says
/// nothing either way: the functions below tell.
inline bool isInTypesForm(const Value& value, AttributeType type) noexcept {
    switch (type) {
        case AttributeType::String:
            return value.isString();
        case AttributeType::Date:
            return value.isDate();
        case AttributeType::Integer64:
            return value.type() == Value::Type::Integer;
        case AttributeType::Double:
            return value.type() == Value::Type::Real;
        case AttributeType::Boolean:
            return value.isBool();
        default:
            return false;
    }
}

/// The value may be stored under the type (none and null always may; the
/// optional flag is checked apart).
bool valueFitsType(const Value& value, AttributeType type);

/// The value in the type's canonical form (integers as 64-bit integers,
/// booleans as bools, floats rounded to float precision); none when it does
/// not fit. None and null give none.
Value normalizedForType(const Value& value, AttributeType type);

/// Puts the value in the type's canonical form where it fits; false (and
/// the value unchanged) where it does not. None and null fit.
bool normalizeForType(Value& value, AttributeType type);

/// A total order: absent first, then numbers (booleans as 0/1, compared by
/// value), strings (by UTF-8 bytes), dates, data, everything else.
int compareValues(const Value& a, const Value& b);

/// Equality as the store compares: numbers by value, objects by identity,
/// none equals null.
bool valuesEqual(const Value& a, const Value& b);

}  // namespace pf::store_internal
