#pragma once

// The project's one keyed-archive format: a binary property list of the
// dictionary form
//   { "$archiver": "PFKeyedArchive", "$version": 1, "$root": <value> }
// where value trees are stored as they are and an archived object is a
// dictionary { "$class": <name>, <its fields> }. The null value is
// { "$null": true }. Dictionary keys that begin with "$" are stored with one
// more "$", so no stored dictionary is mistaken for an object.

#include <optional>

#include "platform/foundation/Coding.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace pf {

class KeyedArchiver {
public:
    /// Archives a value tree whose objects implement `Coding`. None, with a
    /// 4866 error, for an absent value or an object that cannot be archived.
    static std::optional<Data> archivedDataWithRootObject(const Value& root, ErrorPtr* error = nullptr);
};

}  // namespace pf
