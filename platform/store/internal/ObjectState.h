#pragma once

#include <vector>

#include "platform/foundation/Value.h"
#include "platform/store/ManagedObjectID.h"

namespace pf::store_internal {

/// The persistent state of one object: attribute values (transient slots
/// empty) and to-one destinations, parallel to the entity's properties.
struct Snapshot {
    std::vector<Value> attributes;
    std::vector<ManagedObjectIDPtr> toOnes;
    /// The row version it was read at (0 when not read from the store).
    long long version = 0;
};

/// One relationship of an object in a context.
struct RelationSlot {
    ManagedObjectIDPtr one;
    std::vector<ManagedObjectIDPtr> many;
    /// The to-many members were read (or the object is new).
    bool manyLoaded = false;
};

}  // namespace pf::store_internal
