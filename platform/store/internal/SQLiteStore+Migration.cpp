// Lightweight migration: the stored layout is compared with the model's
// and every row is carried over in one transaction. Entities and
// properties are matched by name or renaming identifier; added attributes
// take their default; a changed type goes through the attribute's
// migration transform (or a lossless widening); rows keep their keys, so
// relationships stay intact.
#include <map>

#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/store/StoreErrors.h"
#include "platform/store/internal/SQLiteStore.h"
#include "platform/store/internal/ValueCoding.h"

namespace pf::store_internal {

namespace {

// Old and new tables can share a name, so the new ones are filled under this prefix and take their
// final names once the old ones are dropped.
constexpr const char* kNewTablePrefix = "pf_new_";

bool isInteger(AttributeType t) {
    return t == AttributeType::Integer16 || t == AttributeType::Integer32 || t == AttributeType::Integer64;
}

// Conversions that lose nothing and need no transform.
bool widens(AttributeType from, AttributeType to) {
    // Ranks the integer types 1, 2 and 3. Anything else would also rank 3, so both types must be
    // known to be integers before this is called.
    auto width = [](AttributeType t) {
        return t == AttributeType::Integer16 ? 1 : t == AttributeType::Integer32 ? 2 : 3;
    };
    // Integer16 to Integer64 compares 1 <= 3 and passes; Integer64 to Integer32 compares 3 <= 2
    // and needs a transform.
    if (isInteger(from) && isInteger(to)) return width(from) <= width(to);
    if (from == AttributeType::Float && to == AttributeType::Double) return true;
    // Integer64 is left out because a double holds whole numbers exactly only up to 2^53; 2^53 + 1
    // would be rounded.
    if ((from == AttributeType::Integer16 || from == AttributeType::Integer32) && to == AttributeType::Double)
        return true;
    // A boolean becomes 0 or 1. The way back is not a widening, since 2 and 7 would both turn into
    // true.
    if (from == AttributeType::Boolean && isInteger(to)) return true;
    return false;
}

// Decodes by the type the old layout recorded, so that a transform receives a properly typed
// value. `column` is the zero-based position in the result row, not the column index of the
// layout. NULL gives an empty Value whatever the type.
Value readStored(Statement& st, int column, AttributeType type) {
    if (st.isNull(column)) return {};
    switch (type) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64:
            return Value(st.integer(column));
        case AttributeType::Boolean:
            return Value(st.integer(column) != 0);
        case AttributeType::Double:
        case AttributeType::Float:
            return Value(st.real(column));
        case AttributeType::Date:
            return Value(Date(st.real(column)));
        case AttributeType::String:
            return columnValue(st.get(), column);
        case AttributeType::Binary:
            return Value(st.blob(column));
        case AttributeType::Transformable:
            return KeyedUnarchiver::unarchivedValue(st.blob(column));
    }
    return {};
}

ErrorPtr migrationError(long code, const std::string& what, ErrorPtr underlying = nullptr) {
    Dictionary info{{kLocalizedDescriptionKey, what}};
    if (underlying) info.set(kUnderlyingErrorKey, Value(ObjectPtr(underlying)));
    return Error::create(kCocoaErrorDomain, code, std::move(info));
}

}  // namespace

// Works on an open database with schema_ already built from the current model and uuid_ set,
// because the metadata written at the end holds both. Any return before the commit drops the
// transaction, which leaves the old tables and metadata as they were.
bool SQLiteStore::migrate(const Schema& old, ErrorPtr* error) {
    ErrorPtr sqliteError;
    // Captures sqliteError by reference, so it reports whatever the most recent failing call
    // stored there.
    auto sqlFailed = [&] {
        if (error) *error = migrationError(kMigrationError, "The store could not be migrated.", sqliteError);
        return false;
    };

    // Old entity name -> new entity.
    std::map<std::string, const EntityDescription*> mapped;
    // Renaming identifiers are matched first, so they win over equal names. If the new "Person"
    // was renamed from "User" and the model also has a new "User", the old "User" rows go to
    // "Person" and the new "User" starts empty.
    for (auto* e : model_.entities()) {
        if (!e->renamingIdentifier().empty() && old.entityNamed(e->renamingIdentifier()))
            mapped[e->renamingIdentifier()] = e;
    }
    for (auto* e : model_.entities()) {
        if (old.entityNamed(e->name()) && !mapped.count(e->name())) {
            // An entity that already takes its rows from another old entity must not also claim
            // the old one that bears its present name. With old A and B, and a new B renamed from
            // A, B receives A's rows. Old entities left out of the map are not copied, and their
            // rows go when the old tables are dropped.
            bool renamedAway = !e->renamingIdentifier().empty() && e->renamingIdentifier() != e->name() &&
                               old.entityNamed(e->renamingIdentifier());
            if (!renamedAway) mapped[e->name()] = e;
        }
    }
    // Entity numbers belong to one model, so a number read from the old file has to be translated
    // through the entity's name. Real numbers start at 1, which leaves 0 free to mean that no new
    // entity matches.
    auto newNumber = [&](long long oldNumber) -> int {
        const EntityLayout* oe = old.entityNumbered(static_cast<int>(oldNumber));
        if (!oe) return 0;
        auto it = mapped.find(oe->name);
        return it == mapped.end() ? 0 : it->second->entityNumber();
    };

    Transaction tx(db_);
    if (!tx.begin(&sqliteError)) return sqlFailed();
    // Indexes are left out here because createIndexes addresses tables by their final names, and
    // those may still belong to the old tables at this point.
    if (!createTables(kNewTablePrefix, false, &sqliteError)) return sqlFailed();

    for (auto& [oldName, entity] : mapped) {
        const EntityLayout& oe = *old.entityNamed(oldName);
        const TableLayout& oldTable = old.tables[static_cast<std::size_t>(oe.table)];
        const EntityLayout& ne = layout(*entity);
        const TableLayout& newTable = tableOf(*entity);

        // Per new attribute: the old attribute it comes from, or none.
        std::vector<const AttributeLayout*> sources(ne.attributes.size(), nullptr);
        for (std::size_t a = 0; a < ne.attributes.size(); ++a) {
            if (ne.attributes[a].column < 0) continue;
            const AttributeDescription* attribute = entity->attributes()[a];
            // The renaming identifier is tried before the attribute's own name; once a source is
            // found the second name is skipped.
            for (const std::string* name : {&attribute->renamingIdentifier(), &attribute->name()}) {
                if (name->empty() || sources[a]) continue;
                for (auto& oa : oe.attributes) {
                    if (oa.name == *name && oa.column >= 0) sources[a] = &oa;
                }
            }
            const AttributeLayout* source = sources[a];
            // Checked before this entity's rows are read, so an unsupported change fails even when
            // the table is empty. A transform lets any pair of types through.
            if (source && source->type != attribute->attributeType() && !attribute->migrationTransform() &&
                !widens(source->type, attribute->attributeType())) {
                if (error)
                    *error = migrationError(kMigrationMissingMappingModelError,
                                            "No mapping for " + entity->name() + "." + attribute->name() + " from " +
                                                attributeTypeName(source->type) + " to " +
                                                attributeTypeName(attribute->attributeType()) + ".");
                return false;
            }
        }
        std::vector<const RelationshipLayout*> relationSources(ne.relationships.size(), nullptr);
        for (std::size_t r = 0; r < ne.relationships.size(); ++r) {
            if (ne.relationships[r].column < 0) continue;
            const RelationshipDescription* relationship = entity->relationships()[r];
            for (const std::string* name : {&relationship->renamingIdentifier(), &relationship->name()}) {
                if (name->empty() || relationSources[r]) continue;
                for (auto& orl : oe.relationships) {
                    if (orl.name == *name && orl.column >= 0) relationSources[r] = &orl;
                }
            }
        }

        // Fixes the result positions used below: pk is 0, opt is 1 and old table column c is 2 +
        // c. All columns of the table are selected, also those of other entities sharing it, so
        // that layout indexes apply without translation.
        std::string select = "SELECT pk, opt";
        for (auto& c : oldTable.columns) select += ", " + quotedIdentifier(c.name);
        select += " FROM " + quotedIdentifier(oldTable.name) + " WHERE ent = ?";
        std::string insert = "INSERT INTO " + quotedIdentifier(kNewTablePrefix + newTable.name) + " (pk, ent, opt";
        std::string values = ") VALUES (?, ?, ?";
        // Parameters 1 to 3 are pk, ent and opt, and new table column c is parameter 4 + c, so
        // column 0 binds at 4. Columns belonging to other entities in the same table get no
        // binding, which SQLite stores as NULL.
        for (auto& c : newTable.columns) {
            insert += ", " + quotedIdentifier(c.name);
            values += ", ?";
        }
        insert += values + ")";

        Statement rows = db_.prepare(select, &sqliteError);
        if (!rows) return sqlFailed();
        rows.bindInt(1, oe.number);
        int rc;
        while ((rc = rows.step()) == SQLITE_ROW) {
            Statement st = db_.prepare(insert, &sqliteError);
            if (!st) return sqlFailed();
            // The key can be copied even when two old tables merge into one, because keys are
            // drawn from one counter for the whole store (see save).
            st.bindInt(1, rows.integer(0));
            st.bindInt(2, entity->entityNumber());
            // The version count continues from its old value instead of starting again at 1.
            st.bindInt(3, rows.integer(1));
            for (std::size_t a = 0; a < ne.attributes.size(); ++a) {
                int column = ne.attributes[a].column;
                if (column < 0) continue;
                const AttributeDescription* attribute = entity->attributes()[a];
                const AttributeLayout* source = sources[a];
                int param = 4 + column;
                if (!source) {
                    Value encoded;
                    // encodeAttribute fills in `error` itself, so this path returns directly
                    // rather than through sqlFailed, which would overwrite it.
                    if (!encodeAttribute(attribute->defaultValue(), *attribute, encoded, error)) return false;
                    st.bind(param, encoded);
                    continue;
                }
                int oldColumn = 2 + source->column;
                // With equal types the stored value is copied as it stands; an archived object is
                // not unpacked and archived again.
                if (source->type == attribute->attributeType()) {
                    st.bind(param, columnValue(rows.get(), oldColumn));
                    continue;
                }
                // A transform is also called for NULL, with an empty Value, so it has to cope with
                // that. Its result is brought to the new type before being encoded.
                Value old = readStored(rows, oldColumn, source->type);
                Value converted =
                    attribute->migrationTransform()
                        ? normalizedForType(attribute->migrationTransform()(old), attribute->attributeType())
                        : normalizedForType(old, attribute->attributeType());
                Value encoded;
                if (!encodeAttribute(converted, *attribute, encoded, error)) return false;
                st.bind(param, encoded);
            }
            for (std::size_t r = 0; r < ne.relationships.size(); ++r) {
                const RelationshipLayout& rl = ne.relationships[r];
                const RelationshipLayout* source = relationSources[r];
                if (rl.column < 0 || !source) continue;
                int pkColumn = 2 + source->column, entColumn = 2 + source->entityColumn;
                // Key and entity number are left unbound together, so a null reference is NULL in
                // both columns.
                if (rows.isNull(pkColumn)) continue;
                int destination = newNumber(rows.integer(entColumn));
                if (!destination) continue;  // its entity is gone
                st.bindInt(4 + rl.column, rows.integer(pkColumn));
                st.bindInt(4 + rl.entityColumn, destination);
            }
            int step = st.step();
            if (step != SQLITE_DONE) {
                sqliteError = db_.lastError(step, "migrate");
                return sqlFailed();
            }
        }
        // A read that stops early must fail here: the old table is dropped later, and the rows not
        // yet read would be lost with it.
        if (rc != SQLITE_DONE) {
            sqliteError = db_.lastError(rc, "migrate");
            return sqlFailed();
        }
    }

    // Join tables, matched by their owning entity and relationship.
    for (auto& nj : schema_.joins) {
        const EntityDescription* owner = model_.entityNamed(nj.ownerEntity);
        const RelationshipDescription* relationship = owner->relationshipNamed(nj.relationship);
        const JoinLayout* source = nullptr;
        for (auto& oj : old.joins) {
            auto it = mapped.find(oj.ownerEntity);
            // The old owner has to map to this very entity. A relationship of the same name on
            // some other entity is no match.
            if (it == mapped.end() || it->second != owner) continue;
            if (oj.relationship == relationship->name() || oj.relationship == relationship->renamingIdentifier())
                source = &oj;
        }
        // A relationship without a counterpart in the old file begins with an empty join table.
        if (!source) continue;
        Statement rows =
            db_.prepare("SELECT src, src_ent, dst, dst_ent FROM " + quotedIdentifier(source->table), &sqliteError);
        if (!rows) return sqlFailed();
        int rc;
        while ((rc = rows.step()) == SQLITE_ROW) {
            int srcEntity = newNumber(rows.integer(1)), dstEntity = newNumber(rows.integer(3));
            // A link needs both ends, so it is dropped when the entity at either end has no
            // successor.
            if (!srcEntity || !dstEntity) continue;
            Statement st = db_.prepare("INSERT INTO " + quotedIdentifier(kNewTablePrefix + nj.table) +
                                           " (src, src_ent, dst, dst_ent) VALUES (?, ?, ?, ?)",
                                       &sqliteError);
            if (!st) return sqlFailed();
            st.bindInt(1, rows.integer(0));
            st.bindInt(2, srcEntity);
            st.bindInt(3, rows.integer(2));
            st.bindInt(4, dstEntity);
            if (st.step() != SQLITE_DONE) {
                sqliteError = db_.lastError(SQLITE_ERROR, "migrate");
                return sqlFailed();
            }
        }
        if (rc != SQLITE_DONE) {
            sqliteError = db_.lastError(rc, "migrate");
            return sqlFailed();
        }
    }

    // Old tables go first to free their names for the renames below. SQLite drops a table's
    // indexes with it, which also frees the index names; otherwise CREATE INDEX IF NOT EXISTS
    // would find the old ones and skip.
    for (auto& t : old.tables) {
        if (!db_.exec("DROP TABLE IF EXISTS " + quotedIdentifier(t.name), &sqliteError)) return sqlFailed();
    }
    for (auto& j : old.joins) {
        if (!db_.exec("DROP TABLE IF EXISTS " + quotedIdentifier(j.table), &sqliteError)) return sqlFailed();
    }
    for (auto& t : schema_.tables) {
        if (!db_.exec(
                "ALTER TABLE " + quotedIdentifier(kNewTablePrefix + t.name) + " RENAME TO " + quotedIdentifier(t.name),
                &sqliteError))
            return sqlFailed();
    }
    for (auto& j : schema_.joins) {
        if (!db_.exec("ALTER TABLE " + quotedIdentifier(kNewTablePrefix + j.table) + " RENAME TO " +
                          quotedIdentifier(j.table),
                      &sqliteError))
            return sqlFailed();
    }
    // Both steps belong after the renames and before the commit. The indexes refer to the final
    // table names, and the stored schema must change together with the tables, so that the next
    // open finds the two equal and does not migrate again.
    if (!createIndexes(&sqliteError) || !writeMetadata(&sqliteError)) return sqlFailed();
    if (!tx.commit(&sqliteError)) return sqlFailed();
    return true;
}

}  // namespace pf::store_internal
