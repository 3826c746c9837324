#include "platform/store/internal/Schema.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>

#include "platform/store/ManagedObjectModel.h"
#include "platform/store/internal/ValueCoding.h"

namespace pf::store_internal {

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
    return "BLOB";
}

const EntityLayout* Schema::entityNamed(const std::string& name) const {
    for (auto& e : entities) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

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
        for (const char* reserved : {"pk", "ent", "opt"}) taken_.insert(reserved);
    }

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

Schema buildSchema(const ManagedObjectModel& model) {
    Schema schema;
    std::map<const EntityDescription*, int> tableOf;
    for (auto* root : model.rootEntities()) {
        tableOf[root] = static_cast<int>(schema.tables.size());
        schema.tables.push_back({root->name(), {}, {}});
    }
    schema.entities.resize(model.entities().size());
    // Depth first per root, so inherited properties keep their parent's columns.
    for (auto* root : model.rootEntities()) {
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
            std::size_t inheritedAttributes = parent ? parent->attributes.size() : 0;
            std::size_t inheritedRelationships = parent ? parent->relationships.size() : 0;
            if (parent) {
                layout.attributes = parent->attributes;
                layout.relationships = parent->relationships;
            }
            for (std::size_t i = inheritedAttributes; i < e->attributes().size(); ++i) {
                auto* a = e->attributes()[i];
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
                    rl.column = namer.add(r->name(), e->name(), "INTEGER", true);
                    rl.entityColumn = namer.add(r->name() + "_ent", e->name(), "INTEGER", false);
                }
                layout.relationships.push_back(rl);
            }
            for (auto& index : e->compoundIndexes()) {
                std::vector<std::string> columns;
                for (auto& name : index) {
                    int column = layout.attributes[static_cast<std::size_t>(e->attributeIndex(name))].column;
                    columns.push_back(table.columns[static_cast<std::size_t>(column)].name);
                }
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
            if (!r->isToMany() || (r->inverseRelationship() && !r->inverseRelationship()->isToMany())) continue;
            // Inherited relationships take the join of the declaring entity.
            const EntityDescription* declaring = e;
            while (declaring->superentity() && declaring->superentity()->relationshipNamed(r->name()))
                declaring = declaring->superentity();
            if (declaring != e) continue;
            auto* inverse = r->inverseRelationship();
            if (inverse) {
                const EntityDescription* other = r->destinationEntity();
                while (other->superentity() && other->superentity()->relationshipNamed(inverse->name()))
                    other = other->superentity();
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
        EntityLayout& layout = schema.entities[static_cast<std::size_t>(e->entityNumber() - 1)];
        for (std::size_t i = 0; i < e->relationships().size(); ++i) {
            auto* r = e->relationships()[i];
            auto& rl = layout.relationships[i];
            if (!r->isToMany() || rl.join >= 0) continue;
            if (r->inverseRelationship() && !r->inverseRelationship()->isToMany()) continue;
            for (std::size_t j = 0; j < schema.joins.size(); ++j) {
                auto& jl = schema.joins[j];
                const EntityDescription* owner = model.entityNamed(jl.ownerEntity);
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

std::string Schema::toJSON() const {
    using nlohmann::json;
    json j;
    j["format"] = 1;
    json tablesJSON = json::array();
    for (auto& t : tables) {
        json columns = json::array();
        for (auto& c : t.columns) columns.push_back({{"name", c.name}, {"type", c.declType}, {"indexed", c.indexed}});
        tablesJSON.push_back({{"name", t.name}, {"columns", columns}});
    }
    j["tables"] = tablesJSON;
    json joinsJSON = json::array();
    for (auto& jl : joins)
        joinsJSON.push_back({{"table", jl.table}, {"owner", jl.ownerEntity}, {"relationship", jl.relationship}});
    j["joins"] = joinsJSON;
    json entitiesJSON = json::array();
    for (auto& e : entities) {
        json attributes = json::array();
        for (auto& a : e.attributes)
            attributes.push_back({{"name", a.name}, {"type", static_cast<int>(a.type)}, {"column", a.column}});
        json relationships = json::array();
        for (auto& r : e.relationships)
            relationships.push_back({{"name", r.name},
                                     {"destination", r.destination},
                                     {"toMany", r.toMany},
                                     {"column", r.column},
                                     {"entityColumn", r.entityColumn},
                                     {"join", r.join},
                                     {"joinReversed", r.joinReversed},
                                     {"inverse", r.inverse}});
        entitiesJSON.push_back({{"name", e.name},
                                {"number", e.number},
                                {"parent", e.parent},
                                {"table", e.table},
                                {"attributes", attributes},
                                {"relationships", relationships}});
    }
    j["entities"] = entitiesJSON;
    return j.dump();
}

std::optional<Schema> Schema::fromJSON(const std::string& text) {
    using nlohmann::json;
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || j.value("format", 0) != 1) return std::nullopt;
    try {
        Schema s;
        for (auto& t : j.at("tables")) {
            TableLayout table{t.at("name").get<std::string>(), {}, {}};
            for (auto& c : t.at("columns"))
                table.columns.push_back(
                    {c.at("name").get<std::string>(), c.at("type").get<std::string>(), c.at("indexed").get<bool>()});
            s.tables.push_back(std::move(table));
        }
        for (auto& jl : j.at("joins"))
            s.joins.push_back({jl.at("table").get<std::string>(), jl.at("owner").get<std::string>(),
                               jl.at("relationship").get<std::string>()});
        for (auto& e : j.at("entities")) {
            EntityLayout layout;
            layout.name = e.at("name").get<std::string>();
            layout.number = e.at("number").get<int>();
            layout.parent = e.at("parent").get<std::string>();
            layout.table = e.at("table").get<int>();
            for (auto& a : e.at("attributes"))
                layout.attributes.push_back({a.at("name").get<std::string>(),
                                             static_cast<AttributeType>(a.at("type").get<int>()),
                                             a.at("column").get<int>()});
            for (auto& r : e.at("relationships")) {
                RelationshipLayout rl;
                rl.name = r.at("name").get<std::string>();
                rl.destination = r.at("destination").get<std::string>();
                rl.toMany = r.at("toMany").get<bool>();
                rl.column = r.at("column").get<int>();
                rl.entityColumn = r.at("entityColumn").get<int>();
                rl.join = r.at("join").get<int>();
                rl.joinReversed = r.at("joinReversed").get<bool>();
                rl.inverse = r.at("inverse").get<std::string>();
                layout.relationships.push_back(std::move(rl));
            }
            if (layout.table < 0 || static_cast<std::size_t>(layout.table) >= s.tables.size()) return std::nullopt;
            s.entities.push_back(std::move(layout));
        }
        // The names reach SQL text during a migration: a file that was
        // tampered with must not smuggle any in.
        for (auto& t : s.tables) {
            if (!isValidIdentifier(t.name)) return std::nullopt;
            for (auto& c : t.columns) {
                if (!isValidIdentifier(c.name)) return std::nullopt;
            }
        }
        for (auto& jl : s.joins) {
            if (!isValidIdentifier(jl.table)) return std::nullopt;
        }
        for (auto& e : s.entities) {
            auto columns = static_cast<int>(s.tables[static_cast<std::size_t>(e.table)].columns.size());
            for (auto& a : e.attributes) {
                if (a.column >= columns || a.column < -1) return std::nullopt;
            }
            for (auto& r : e.relationships) {
                if (r.column >= columns || r.entityColumn >= columns || r.join >= static_cast<int>(s.joins.size()))
                    return std::nullopt;
            }
        }
        return s;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

}  // namespace pf::store_internal
