#pragma once

// The physical layout of a model in SQLite: one table per root entity
// (sub-entities share it, told apart by the "ent" column), one column per
// stored attribute and per to-one relationship (with the destination's
// entity number beside it), and a join table per to-many relationship that
// has no to-one inverse. Primary keys are unique across the whole store, so
// rows can move between tables in a migration without renumbering.
//
// The layout is written into the store, so a later model version can be
// compared with it and the rows carried over.

#include <optional>
#include <string>
#include <vector>

#include "platform/store/AttributeDescription.h"

namespace pf {
class ManagedObjectModel;
}

namespace pf::store_internal {

struct ColumnLayout {
    std::string name;
    std::string declType;  // INTEGER, REAL, TEXT or BLOB
    bool indexed = false;
};

struct TableLayout {
    std::string name;
    std::vector<ColumnLayout> columns;
    /// Column names of each compound index. Indexes hold no data, so they
    /// are left out of the stored layout and made again at every open.
    std::vector<std::vector<std::string>> compoundIndexes;
};

struct JoinLayout {
    std::string table;
    std::string ownerEntity;
    std::string relationship;
};

struct AttributeLayout {
    std::string name;
    AttributeType type = AttributeType::String;
    int column = -1;  // -1: transient
};

struct RelationshipLayout {
    std::string name;
    std::string destination;
    bool toMany = false;
    int column = -1;        // to-one: the destination's primary key
    int entityColumn = -1;  // to-one: the destination's entity number
    int join = -1;          // to-many without a to-one inverse
    bool joinReversed = false;
    std::string inverse;
};

struct EntityLayout {
    std::string name;
    int number = 0;
    std::string parent;
    int table = -1;
    // Parallel to the entity's attributes() and relationships().
    std::vector<AttributeLayout> attributes;
    std::vector<RelationshipLayout> relationships;
};

struct Schema {
    std::vector<TableLayout> tables;
    std::vector<JoinLayout> joins;
    std::vector<EntityLayout> entities;

    const EntityLayout* entityNamed(const std::string& name) const;
    const EntityLayout* entityNumbered(int number) const;

    std::string toJSON() const;
    static std::optional<Schema> fromJSON(const std::string& text);
};

/// The layout of a finished model.
Schema buildSchema(const ManagedObjectModel& model);

/// SQL column type of an attribute type.
const char* declaredType(AttributeType type);

}  // namespace pf::store_internal
