/*
 * Maps an object model onto SQLite tables and turns that layout into JSON text and back.
 * buildSchema gives each root entity one table that its whole tree shares, then settles which
 * to-many relationships need a join table and which side owns it. Entities, tables, columns and
 * joins refer to each other by position in their vectors, so the order in which they are added is
 * part of the result. toJSON writes those positions out, and fromJSON accepts a text only if the
 * fields it reads have the right types and its checks on names and positions pass.
 */
#include "platform/store/internal/Schema.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/foundation/JSON.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/internal/ValueCoding.h"

namespace pf::store_internal {

// The returned text is stored with each column and written by toJSON, so changing a word here
// makes the layouts of existing stores compare as different.
const char* declaredType(AttributeType type) {
    switch (type) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64:
        case AttributeType::Boolean:
            return "INTEGER";
        case AttributeType::Double:
        case AttributeType::Float:
        case AttributeType::Date:
            return "REAL";
        case AttributeType::String:
            return "TEXT";
        case AttributeType::Binary:
        case AttributeType::Transformable:
            return "BLOB";
    }
    // Reached only by a value that matches no case. Leaving out a default label lets compilers
    // warn when a new enumerator is not handled above.
    return "BLOB";
}

// Returns null for an unknown name. The pointer refers into the entities vector and lasts only as
// long as that vector is left alone.
const EntityLayout* Schema::entityNamed(const std::string& name) const {
    for (auto& e : entities) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

// buildSchema puts entity number n in slot n - 1, so number 3 is found at once in slot 2. A layout
// read from JSON may list its entities in another order or with gaps, which is why the slot's own
// number is checked and a linear search follows.
const EntityLayout* Schema::entityNumbered(int number) const {
    if (number >= 1 && static_cast<std::size_t>(number) <= entities.size() &&
        entities[static_cast<std::size_t>(number - 1)].number == number)
        return &entities[static_cast<std::size_t>(number - 1)];
    for (auto& e : entities) {
        if (e.number == number) return &e;
    }
    return nullptr;
}

namespace {

// Columns of one table, named after the properties; a name taken by
// another property of the tree gets the entity's name added.
class ColumnNamer {
public:
    explicit ColumnNamer(TableLayout& table) : table_(table) {
        // These columns are in every entity table, so a property with one of these names has to be
        // renamed like any other clash.
        for (const char* reserved : {"pk", "ent", "opt"}) taken_.insert(reserved);
    }

    // Returns the column's position in the table, not counting pk, ent and opt. An attribute "opt"
    // of entity Item becomes "opt_Item", and if that is taken too, "opt_Item2", then "opt_Item3".
    // The outcome depends on the order of calls, so visiting properties in a different order can
    // change the names.
    int add(const std::string& base, const std::string& entity, const char* declType, bool indexed) {
        std::string name = base;
        if (taken_.count(name)) name = base + "_" + entity;
        for (int n = 2; taken_.count(name); ++n) name = base + "_" + entity + std::to_string(n);
        taken_.insert(name);
        table_.columns.push_back({name, declType, indexed});
        return static_cast<int>(table_.columns.size()) - 1;
    }

private:
    TableLayout& table_;
    std::set<std::string> taken_;
};

}  // namespace

// Needs a finished model whose entity numbers run from 1 to the number of entities without
// repeats, since they index the entities vector directly. The work goes in three passes: tables
// and columns, then joins for the owning sides, then joins for everything that shares them.
Schema buildSchema(const ManagedObjectModel& model) {
    Schema schema;
    std::map<const EntityDescription*, int> tableOf;
    for (auto* root : model.rootEntities()) {
        tableOf[root] = static_cast<int>(schema.tables.size());
        schema.tables.push_back({root->name(), {}, {}});
    }
    // Sized in full before any slot is filled, so the layout references and parent pointers taken
    // below are never invalidated by growth.
    schema.entities.resize(model.entities().size());
    // Depth first per root, so inherited properties keep their parent's columns.
    for (auto* root : model.rootEntities()) {
        // All tables were added above, so this reference, which the namer also keeps, stays valid.
        // One namer serves the whole tree: if two sibling entities both declare "title", the first
        // visited gets "title" and the second, say Book, gets "title_Book".
        TableLayout& table = schema.tables[static_cast<std::size_t>(tableOf[root])];
        ColumnNamer namer(table);
        for (auto* e : root->selfAndDescendants()) {
            EntityLayout& layout = schema.entities[static_cast<std::size_t>(e->entityNumber() - 1)];
            layout.name = e->name();
            layout.number = e->entityNumber();
            layout.parent = e->superentity() ? e->superentity()->name() : "";
            layout.table = tableOf[root];
            const EntityLayout* parent =
                e->superentity() ? &schema.entities[static_cast<std::size_t>(e->superentity()->entityNumber() - 1)]
                                 : nullptr;
            // The model lists inherited properties first, so these counts mark where an entity's
            // own begin. With two attributes in the parent and three in the child, two are copied
            // with their columns and only index 2 gets a new column.
            std::size_t inheritedAttributes = parent ? parent->attributes.size() : 0;
            std::size_t inheritedRelationships = parent ? parent->relationships.size() : 0;
            if (parent) {
                layout.attributes = parent->attributes;
                layout.relationships = parent->relationships;
            }
            for (std::size_t i = inheritedAttributes; i < e->attributes().size(); ++i) {
                auto* a = e->attributes()[i];
                // A transient attribute keeps column -1 but still takes its place in the list, so
                // that positions here match those in the model.
                AttributeLayout al{a->name(), a->attributeType(), -1};
                if (!a->isTransient())
                    al.column = namer.add(a->name(), e->name(), declaredType(a->attributeType()), a->isIndexed());
                layout.attributes.push_back(al);
            }
            for (std::size_t i = inheritedRelationships; i < e->relationships().size(); ++i) {
                auto* r = e->relationships()[i];
                RelationshipLayout rl;
                rl.name = r->name();
                rl.destination = r->destinationEntityName();
                rl.toMany = r->isToMany();
                rl.inverse = r->inverseName();
                if (!r->isToMany()) {
                    // A to-one takes two columns, and each goes through the namer separately.
                    // Always use the returned positions instead of deriving one name or position
                    // from the other.
                    rl.column = namer.add(r->name(), e->name(), "INTEGER", true);
                    rl.entityColumn = namer.add(r->name() + "_ent", e->name(), "INTEGER", false);
                }
                layout.relationships.push_back(rl);
            }
            for (auto& index : e->compoundIndexes()) {
                std::vector<std::string> columns;
                for (auto& name : index) {
                    // Indexes name properties, but SQL needs the column, which may have been
                    // renamed after a clash.
                    int column = layout.attributes[static_cast<std::size_t>(e->attributeIndex(name))].column;
                    columns.push_back(table.columns[static_cast<std::size_t>(column)].name);
                }
                // Entities of one tree can yield the same column list, which is kept once. Order
                // counts: (a, b) and (b, a) are two different indexes.
                if (std::find(table.compoundIndexes.begin(), table.compoundIndexes.end(), columns) ==
                    table.compoundIndexes.end())
                    table.compoundIndexes.push_back(std::move(columns));
            }
        }
    }
    // Join tables: to-many relationships whose inverse is not a to-one. A
    // many-to-many pair shares one table, owned by the side named first.
    for (auto* e : model.entities()) {
        EntityLayout& layout = schema.entities[static_cast<std::size_t>(e->entityNumber() - 1)];
        for (std::size_t i = 0; i < e->relationships().size(); ++i) {
            auto* r = e->relationships()[i];
            // A to-many with a to-one inverse needs no table, because the to-one's column on the
            // other side already records the link. A to-many without an inverse does get one.
            if (!r->isToMany() || (r->inverseRelationship() && !r->inverseRelationship()->isToMany())) continue;
            // Inherited relationships take the join of the declaring entity.
            const EntityDescription* declaring = e;
            // Climbs to the topmost ancestor that has the relationship, so that one declaration
            // yields one table however many entities inherit it.
            while (declaring->superentity() && declaring->superentity()->relationshipNamed(r->name()))
                declaring = declaring->superentity();
            if (declaring != e) continue;
            auto* inverse = r->inverseRelationship();
            if (inverse) {
                const EntityDescription* other = r->destinationEntity();
                while (other->superentity() && other->superentity()->relationshipNamed(inverse->name()))
                    other = other->superentity();
                // Comparing names makes the choice independent of the order of entities. For
                // Post.tags and Tag.posts, (Post, tags) sorts first, so Post makes the table and
                // Tag skips here. A relationship that is its own inverse compares equal, is not
                // skipped, and so still gets its table.
                if (std::make_pair(other->name(), inverse->name()) < std::make_pair(e->name(), r->name()))
                    continue;  // the other side owns the table
            }
            int join = static_cast<int>(schema.joins.size());
            schema.joins.push_back({"pf_join_" + e->name() + "_" + r->name(), e->name(), r->name()});
            layout.relationships[i].join = join;
        }
    }
    // Fill in joins for the reversed sides and for inheriting entities.
    for (auto* e : model.entities()) {
        // This has to be a separate pass, because an owner may come later in the model than an
        // entity that shares its table.
        EntityLayout& layout = schema.entities[static_cast<std::size_t>(e->entityNumber() - 1)];
        for (std::size_t i = 0; i < e->relationships().size(); ++i) {
            auto* r = e->relationships()[i];
            auto& rl = layout.relationships[i];
            if (!r->isToMany() || rl.join >= 0) continue;
            if (r->inverseRelationship() && !r->inverseRelationship()->isToMany()) continue;
            for (std::size_t j = 0; j < schema.joins.size(); ++j) {
                auto& jl = schema.joins[j];
                const EntityDescription* owner = model.entityNamed(jl.ownerEntity);
                // The same relationship seen from the owner or a descendant reads the table
                // forwards. Otherwise the inverse is tried: Tag.posts finds the join of Post.tags,
                // since its inverse is "tags" and its destination is a Post, and is marked
                // reversed.
                if (jl.relationship == r->name() && e->isKindOfEntity(*owner)) {
                    rl.join = static_cast<int>(j);
                    rl.joinReversed = false;
                } else if (r->inverseRelationship() && jl.relationship == r->inverseName() &&
                           r->destinationEntity()->isKindOfEntity(*owner)) {
                    rl.join = static_cast<int>(j);
                    rl.joinReversed = true;
                }
                if (rl.join >= 0) break;
            }
        }
    }
    return schema;
}

// The layout is written compactly with sorted keys, byte for byte as stores
// already hold it: the text is compared to tell whether the model changed.
std::string Schema::toJSON() const {
    // Keys are sorted on output, so their order in the code is free, but array order is
    // significant because positions are stored. Compound indexes are not written, so a layout read
    // back has none.
    Array tablesJSON;
    for (auto& t : tables) {
        Array columns;
        for (auto& c : t.columns)
            columns.push_back(Dictionary{{"indexed", c.indexed}, {"name", c.name}, {"type", c.declType}});
        tablesJSON.push_back(Dictionary{{"columns", std::move(columns)}, {"name", t.name}});
    }
    Array joinsJSON;
    for (auto& jl : joins)
        joinsJSON.push_back(
            Dictionary{{"owner", jl.ownerEntity}, {"relationship", jl.relationship}, {"table", jl.table}});
    Array entitiesJSON;
    for (auto& e : entities) {
        Array attributes;
        // Types are stored as the enumerators' integer values, so renumbering AttributeType would
        // change the meaning of layouts already on disk.
        for (auto& a : e.attributes)
            attributes.push_back(
                Dictionary{{"column", a.column}, {"name", a.name}, {"type", static_cast<int>(a.type)}});
        Array relationships;
        for (auto& r : e.relationships)
            relationships.push_back(Dictionary{{"column", r.column},
                                               {"destination", r.destination},
                                               {"entityColumn", r.entityColumn},
                                               {"inverse", r.inverse},
                                               {"join", r.join},
                                               {"joinReversed", r.joinReversed},
                                               {"name", r.name},
                                               {"toMany", r.toMany}});
        entitiesJSON.push_back(Dictionary{{"attributes", std::move(attributes)},
                                          {"name", e.name},
                                          {"number", e.number},
                                          {"parent", e.parent},
                                          {"relationships", std::move(relationships)},
                                          {"table", e.table}});
    }
    Dictionary j{{"entities", std::move(entitiesJSON)},
                 {"format", 1},
                 {"joins", std::move(joinsJSON)},
                 {"tables", std::move(tablesJSON)}};
    return JSON::stringWithJSONObject(j, kJSONWritingSortedKeys | kJSONWritingWithoutEscapingSlashes).value_or("");
}

namespace {

// Reads the fields of a stored layout; a missing field or one of the wrong
// type makes the whole layout unreadable.
struct LayoutReader {
    // Once false it stays false. The readers return a harmless placeholder on failure, so a caller
    // can read many fields and test this once, before relying on any of them.
    bool ok = true;

    const Array& list(const Value& v, const char* key) {
        // Static because the function returns a reference, which must outlive the call.
        static const Array empty;
        if (const Array* a = v[key].array()) return *a;
        ok = false;
        return empty;
    }
    std::string text(const Value& v, const char* key) {
        if (const std::string* s = v[key].string()) return *s;
        ok = false;
        return {};
    }
    int integer(const Value& v, const char* key) {
        const Value& n = v[key];
        // Booleans are turned away explicitly, so true is not taken as the number 1.
        if (n.isNumber() && !n.isBool()) return n.intValue();
        ok = false;
        return 0;
    }
    bool flag(const Value& v, const char* key) {
        const Value& b = v[key];
        if (b.isBool()) return b.boolValue();
        ok = false;
        return false;
    }
};

}  // namespace

std::optional<Schema> Schema::fromJSON(const std::string& text) {
    Value j = JSON::JSONObjectWithString(text);
    if (!j.isDictionary()) return std::nullopt;
    if (const Value& format = j["format"]; !format.isNumber() || format.isBool() || format.intValue() != 1)
        return std::nullopt;
    LayoutReader read;
    Schema s;
    // Tables are read before entities because each entity's table position is checked against them
    // as it is read.
    for (auto& t : read.list(j, "tables")) {
        TableLayout table{read.text(t, "name"), {}, {}};
        for (auto& c : read.list(t, "columns"))
            table.columns.push_back({read.text(c, "name"), read.text(c, "type"), read.flag(c, "indexed")});
        s.tables.push_back(std::move(table));
    }
    for (auto& jl : read.list(j, "joins"))
        s.joins.push_back({read.text(jl, "table"), read.text(jl, "owner"), read.text(jl, "relationship")});
    for (auto& e : read.list(j, "entities")) {
        EntityLayout layout;
        layout.name = read.text(e, "name");
        layout.number = read.integer(e, "number");
        layout.parent = read.text(e, "parent");
        layout.table = read.integer(e, "table");
        for (auto& a : read.list(e, "attributes"))
            layout.attributes.push_back(
                {read.text(a, "name"), static_cast<AttributeType>(read.integer(a, "type")), read.integer(a, "column")});
        for (auto& r : read.list(e, "relationships")) {
            RelationshipLayout rl;
            rl.name = read.text(r, "name");
            rl.destination = read.text(r, "destination");
            rl.toMany = read.flag(r, "toMany");
            rl.column = read.integer(r, "column");
            rl.entityColumn = read.integer(r, "entityColumn");
            rl.join = read.integer(r, "join");
            rl.joinReversed = read.flag(r, "joinReversed");
            rl.inverse = read.text(r, "inverse");
            layout.relationships.push_back(std::move(rl));
        }
        // Tested before the range check, since a failed integer read yields 0, which could pass as
        // a real table position.
        if (!read.ok) return std::nullopt;
        if (layout.table < 0 || static_cast<std::size_t>(layout.table) >= s.tables.size()) return std::nullopt;
        s.entities.push_back(std::move(layout));
    }
    // Catches failures the loop above cannot see, such as a bad table or join when the entity list
    // is empty or missing.
    if (!read.ok) return std::nullopt;
    // The names reach SQL text during a migration: a file that was
    // tampered with must not smuggle any in.
    for (auto& t : s.tables) {
        // quotedIdentifier in SQLiteStore.h puts quotes around a name without escaping any inside
        // it, so names have to pass this check before they are used in SQL.
        if (!isValidIdentifier(t.name)) return std::nullopt;
        for (auto& c : t.columns) {
            if (!isValidIdentifier(c.name)) return std::nullopt;
        }
    }
    for (auto& jl : s.joins) {
        if (!isValidIdentifier(jl.table)) return std::nullopt;
    }
    for (auto& e : s.entities) {
        // The table position was checked while reading, so it can be used as an index here.
        auto columns = static_cast<int>(s.tables[static_cast<std::size_t>(e.table)].columns.size());
        for (auto& a : e.attributes) {
            // With four columns, 0 to 3 are accepted, and also -1, which marks a transient
            // attribute.
            if (a.column >= columns || a.column < -1) return std::nullopt;
        }
        for (auto& r : e.relationships) {
            if (r.column >= columns || r.entityColumn >= columns || r.join >= static_cast<int>(s.joins.size()))
                return std::nullopt;
        }
    }
    return s;
}

}  // namespace pf::store_internal
