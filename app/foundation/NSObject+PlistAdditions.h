#pragma once

#include <optional>

#include "platform/foundation/Value.h"

/// Objects that describe themselves as a dictionary (`toDictionary`): the
/// notification and operation records.
class VLDictionaryRepresentable {
public:
    virtual ~VLDictionaryRepresentable() = default;
    virtual std::optional<pf::Dictionary> toDictionary() const = 0;
};

/// A number, data or a date; or an array or dictionary whose members (values)
/// all are. Strings are not.
bool isPlistStorable(const pf::Value& object);

/// What a property list can hold of any object graph: storable values as
/// they are; arrays and dictionaries member by member (members that give
/// none are left out); an object that describes itself as a dictionary
/// through that dictionary; anything else as its description text. Never
/// none for a value that is not none.
pf::Value plistStorableVersion(const pf::Value& object);
