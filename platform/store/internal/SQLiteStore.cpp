/*
 * Keeps a model's objects in a SQLite file: it opens or creates the file, loads rows as ids and
 * snapshots, and writes batches of changes. Opening comes first, since it builds the layout that
 * reads and writes index into, creates or migrates the tables, and finds the next free key. Rows
 * are read in a fixed order, pk, ent, opt and then the table's columns, which the select lists and
 * the row decoder must share. Keys come from one counter for all tables, and several statements
 * rely on a key being unique across the whole store. A save runs in one transaction and commits
 * only when it found no conflict.
 */
#include "platform/store/internal/SQLiteStore.h"

#include <random>
#include <unordered_map>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/store/StoreErrors.h"
#include "platform/store/internal/PredicateEvaluation.h"
#include "platform/store/internal/Text.h"
#include "platform/store/internal/ValueCoding.h"

namespace pf::store_internal {

namespace {

// How long a write waits for another connection (another process) to
// finish before giving up with a busy error.
constexpr int kBusyTimeoutMilliseconds = 5000;

// Draws 16 random bytes and writes them as 32 hex digits, with dashes after bytes 4, 6, 8 and 10,
// which gives the usual 8-4-4-4-12 grouping of 36 characters.
std::string newUUID() {
    std::random_device random;
    std::uniform_int_distribution<unsigned> byte(0, 255);
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        unsigned b = byte(random);
        // The high four bits give the first digit and the low four the second: 0xA7 becomes 'A'
        // then '7'.
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// Lets a WHERE clause call evaluateComparison, so such a test in SQL follows the same rules as one
// made in memory. The arguments are left side, right side, operator and options, in that order.
// Their number needs no check, because the function is registered for exactly four.
void testFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    Value lhs = argumentValue(argv[0]);
    Value rhs = argumentValue(argv[1]);
    auto op = static_cast<Predicate::Operator>(sqlite3_value_int(argv[2]));
    auto options = static_cast<unsigned>(sqlite3_value_int(argv[3]));
    sqlite3_result_int(context, evaluateComparison(lhs, op, rhs, options) ? 1 : 0);
}

// SQLite passes lengths in bytes and does not promise a terminating zero, so the strings are taken
// as views of the given length.
int sqlCollate(void* arg, int n1, const void* a, int n2, const void* b) {
    // The pointer is not an address: registerFunctions stored the comparison's number in it.
    auto comparison = static_cast<SortDescriptor::Comparison>(reinterpret_cast<std::intptr_t>(arg));
    return compareStrings(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(n1)),
                          std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(n2)), comparison);
}

// Functions and collations belong to one connection, so this has to run on a newly opened one
// before any statement names them.
void registerFunctions(sqlite3* db) {
    // The deterministic flag promises SQLite the same result for the same arguments, which lets it
    // reuse a result within a statement. evaluateComparison must therefore not depend on anything
    // that changes during a query.
    sqlite3_create_function_v2(db, "pf_test", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, testFunction, nullptr,
                               nullptr, nullptr);
    struct {
        const char* name;
        SortDescriptor::Comparison comparison;
    } collations[] = {
        {"PF_NOCASE", SortDescriptor::Comparison::CaseInsensitiveCompare},
        {"PF_LOCALIZED", SortDescriptor::Comparison::LocalizedCompare},
        {"PF_LOCALIZED_NOCASE", SortDescriptor::Comparison::LocalizedCaseInsensitiveCompare},
        {"PF_STANDARD", SortDescriptor::Comparison::LocalizedStandardCompare},
    };
    for (auto& c : collations) {
        sqlite3_create_collation_v2(db, c.name, SQLITE_UTF8,
                                    reinterpret_cast<void*>(static_cast<std::intptr_t>(c.comparison)), sqlCollate,
                                    nullptr);
    }
}

// `underlying` is null when the refusal did not come from SQLite, as for a file holding other
// tables; the two SQLite entries are then left out.
ErrorPtr openError(long code, const std::string& description, const std::string& path, ErrorPtr underlying) {
    Dictionary info{{kLocalizedDescriptionKey, description}, {kStoreFilePathErrorKey, path}};
    if (underlying) {
        info.set(kSQLiteErrorDomain, Value(underlying->code()));
        info.set(kUnderlyingErrorKey, Value(ObjectPtr(underlying)));
    }
    return Error::create(kCocoaErrorDomain, code, std::move(info));
}

}  // namespace

// Hands out a store only after it has opened completely. On failure the half-opened object is
// destroyed here, and the caller gets null with the reason in `error`.
std::unique_ptr<SQLiteStore> SQLiteStore::open(const ManagedObjectModel& model, const std::string& path,
                                               const Dictionary& options, IDRegistry& ids, ErrorPtr* error) {
    std::unique_ptr<SQLiteStore> store(new SQLiteStore(model, ids));
    if (!store->openFile(path, options, error)) return nullptr;
    return store;
}

SQLiteStore::~SQLiteStore() = default;

// Entity numbers count from 1, so number 3 is list[2]. Zero, negative and too large numbers give
// null, and callers must expect that, since the numbers are read from the file.
const EntityDescription* SQLiteStore::entityNumbered(long long number) const {
    auto& list = model_.entities();
    if (number < 1 || static_cast<std::size_t>(number) > list.size()) return nullptr;
    return list[static_cast<std::size_t>(number - 1)];
}

// Goes through connection, journal mode, a look at the existing tables, creation or comparison of
// the layout, and the next key. The order matters: the layout must exist before anything is
// created or compared, and the key is read when the tables have their final form.
bool SQLiteStore::openFile(const std::string& path, const Dictionary& options, ErrorPtr* error) {
    path_ = path;
    schema_ = buildSchema(model_);
    selectLists_.clear();
    // Adds two lists per table, so table n has its keys-only list at 2n and the full one at 2n +
    // 1. decodeRow counts on this column order and reads table column c at 3 + c.
    for (auto& table : schema_.tables) {
        std::string keys = "t0.pk, t0.ent, t0.opt";
        std::string all = keys;
        for (auto& c : table.columns) all += ", t0." + quotedIdentifier(c.name);
        selectLists_.push_back(std::move(keys));
        selectLists_.push_back(std::move(all));
    }
    ErrorPtr sqliteError;
    // Reads sqliteError when called; it is still null if no SQLite call has failed.
    auto fail = [&](long code, const std::string& what) {
        if (error) *error = openError(code, what, path_, sqliteError);
        return false;
    };
    if (!db_.open(path, &sqliteError)) return fail(kPersistentStoreOpenError, "The store file could not be opened.");
    // Set before the first statement, since even changing the journal mode may have to wait for
    // another connection.
    sqlite3_busy_timeout(db_.handle(), kBusyTimeoutMilliseconds);
    registerFunctions(db_.handle());

    {
        // SQLite does not read the file's header when opening it, so a file of some other format
        // is first noticed here. That is why a failure is reported as not being a database.
        Statement wal = db_.prepare("PRAGMA journal_mode=WAL", &sqliteError);
        if (!wal) return fail(kPersistentStoreOpenError, "The store file is not a database.");
        int rc = wal.step();
        if (rc != SQLITE_ROW) {
            sqliteError = db_.lastError(rc, "journal_mode");
            return fail(kPersistentStoreOpenError, "The store file is not a database.");
        }
        // Commits, on the main thread too, leave copying the log back to a thread of its own.
        if (wal.text(0) == "wal") checkpointer_ = std::make_unique<WALCheckpointer>(db_.handle(), path_);
    }
    // In WAL mode this level does not sync the log at each commit. A power cut can lose the latest
    // commits but does not damage the file.
    if (!db_.exec("PRAGMA synchronous=NORMAL", &sqliteError))
        return fail(kPersistentStoreOpenError, "The store file could not be set up.");

    std::string storedSchema;
    bool hasMetadata = false;
    long long otherTables = 0;
    {
        // Looks at which tables exist before writing any, to tell a new file from an existing
        // store and from a database of some other program.
        Statement st = db_.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                                   &sqliteError);
        if (!st) return fail(kPersistentStoreOpenError, "The store file is not a database.");
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            if (st.text(0) == "pf_metadata") {
                hasMetadata = true;
            } else {
                ++otherTables;
            }
        }
        if (rc != SQLITE_DONE) {
            sqliteError = db_.lastError(rc, "sqlite_master");
            return fail(kPersistentStoreOpenError, "The store file is not a database.");
        }
    }
    if (!hasMetadata) {
        // Tables without pf_metadata belong to something else, so the file is refused before any
        // table is added to it.
        if (otherTables > 0)
            return fail(kPersistentStoreIncompatibleSchemaError, "The file holds a database of another kind.");
        // The identifier must be set before createSchema, which writes it into the metadata.
        uuid_ = newUUID();
        ids_.setStoreIdentifier(uuid_);
        if (!createSchema(&sqliteError)) return fail(kPersistentStoreOpenError, "The store could not be created.");
        return readNextKey(error);
    }
    {
        Statement st = db_.prepare("SELECT key, value FROM pf_metadata", &sqliteError);
        if (!st) return fail(kPersistentStoreOpenError, "The store's metadata could not be read.");
        while (st.step() == SQLITE_ROW) {
            std::string k = st.text(0);
            if (k == "schema") storedSchema = st.text(1);
            if (k == "uuid") uuid_ = st.text(1);
        }
    }
    if (uuid_.empty()) uuid_ = newUUID();
    ids_.setStoreIdentifier(uuid_);
    // The layouts are compared as JSON text. Any change to what toJSON writes, even in formatting,
    // would make existing stores look different and send them down the migration path.
    if (storedSchema != schema_.toJSON()) {
        auto old = Schema::fromJSON(storedSchema);
        if (!old) return fail(kPersistentStoreIncompatibleSchemaError, "The store's layout could not be read.");
        bool migrateAutomatically = options[kMigratePersistentStoresAutomaticallyOption].boolValue();
        bool infer = options[kInferMappingModelAutomaticallyOption].boolValue();
        // Both options have to be on; with just one of them a changed model is refused and the
        // file keeps its layout.
        if (!migrateAutomatically || !infer)
            return fail(kPersistentStoreIncompatibleVersionHashError,
                        "The model used to open the store is incompatible with the one used to create the store.");
        // migrate builds a complete error of its own, so it is passed on as it is rather than
        // wrapped by fail.
        ErrorPtr migrationError;
        if (!migrate(*old, &migrationError)) {
            if (error) *error = migrationError;
            return false;
        }
    } else if (!createIndexes(&sqliteError)) {
        // A store made before an index was declared gets it now.
        return fail(kPersistentStoreOpenError, "The store's indexes could not be made.");
    }
    return readNextKey(error);
}

// `withIndexes` goes with an empty prefix, as createIndexes uses the unprefixed names; migration
// passes its prefix with false. A table that already exists is an error, because there is no IF
// NOT EXISTS.
bool SQLiteStore::createTables(const std::string& prefix, bool withIndexes, ErrorPtr* error) {
    for (auto& t : schema_.tables) {
        // In SQLite an INTEGER PRIMARY KEY is the rowid itself, so finding a row by pk needs no
        // further index. `ent` says which entity the row is, and `opt` is its version count.
        std::string sql = "CREATE TABLE " + quotedIdentifier(prefix + t.name) +
                          " (pk INTEGER PRIMARY KEY, ent INTEGER NOT NULL, opt INTEGER NOT NULL";
        for (auto& c : t.columns) sql += ", " + quotedIdentifier(c.name) + " " + c.declType;
        sql += ")";
        if (!db_.exec(sql, error)) return false;
    }
    // One row is one link, with the entity number stored beside the key at both ends, so the id of
    // the other end can be built without reading its table. The hidden rowid records insertion
    // order, which loadToMany sorts by.
    for (auto& j : schema_.joins) {
        std::string sql = "CREATE TABLE " + quotedIdentifier(prefix + j.table) +
                          " (src INTEGER NOT NULL, src_ent INTEGER NOT NULL, dst INTEGER NOT NULL, "
                          "dst_ent INTEGER NOT NULL)";
        if (!db_.exec(sql, error)) return false;
    }
    return !withIndexes || createIndexes(error);
}

// Can be run again on an existing store, where it adds what is not there yet. SQLite goes by the
// index name alone, so a changed definition under an old name would not be rebuilt.
bool SQLiteStore::createIndexes(ErrorPtr* error) {
    // Counts how many entities share each table; an entity without a table has a negative index
    // and is passed over.
    std::vector<int> entitiesPerTable(schema_.tables.size(), 0);
    for (auto& e : schema_.entities) {
        if (e.table >= 0) ++entitiesPerTable[static_cast<std::size_t>(e.table)];
    }
    for (std::size_t n = 0; n < schema_.tables.size(); ++n) {
        auto& t = schema_.tables[n];
        // Every row of a table with one entity has the same "ent": an index
        // on it would only cost each insert a second tree to write.
        if (entitiesPerTable[n] > 1 &&
            !db_.exec("CREATE INDEX IF NOT EXISTS " + quotedIdentifier("pf_idx_" + t.name + "_ent") + " ON " +
                          quotedIdentifier(t.name) + " (ent)",
                      error))
            return false;
        for (auto& c : t.columns) {
            if (!c.indexed) continue;
            if (!db_.exec("CREATE INDEX IF NOT EXISTS " + quotedIdentifier("pf_idx_" + t.name + "_" + c.name) + " ON " +
                              quotedIdentifier(t.name) + " (" + quotedIdentifier(c.name) + ")",
                          error))
                return false;
        }
        // The name joins the table and its columns: columns a and b of table T give pf_idx_T_a_b
        // over (a, b). Column order matters, since SQLite uses such an index from its leftmost
        // column on.
        for (auto& columns : t.compoundIndexes) {
            std::string name = "pf_idx_" + t.name;
            std::string list;
            for (auto& c : columns) {
                name += "_" + c;
                list += (list.empty() ? "" : ", ") + quotedIdentifier(c);
            }
            if (!db_.exec("CREATE INDEX IF NOT EXISTS " + quotedIdentifier(name) + " ON " + quotedIdentifier(t.name) +
                              " (" + list + ")",
                          error))
                return false;
        }
    }
    for (auto& j : schema_.joins) {
        // Links are looked up from either end when loading and removed by either end when
        // deleting, so both columns get an index.
        for (const char* side : {"src", "dst"}) {
            if (!db_.exec("CREATE INDEX IF NOT EXISTS " + quotedIdentifier("pf_idx_" + j.table + "_" + side) + " ON " +
                              quotedIdentifier(j.table) + " (" + side + ")",
                          error))
                return false;
        }
    }
    return true;
}

// Replaces existing rows, so it serves a new store as well as a migrated one. It opens no
// transaction itself; both callers hold one, which keeps the stored schema in step with the
// tables.
bool SQLiteStore::writeMetadata(ErrorPtr* error) {
    if (!db_.exec("CREATE TABLE IF NOT EXISTS pf_metadata (key TEXT PRIMARY KEY, value TEXT)", error)) return false;
    std::pair<const char*, std::string> entries[] = {
        {"schema", schema_.toJSON()}, {"uuid", uuid_}, {"modelVersion", model_.versionIdentifier()}};
    for (auto& [k, v] : entries) {
        Statement st = db_.prepare("INSERT OR REPLACE INTO pf_metadata (key, value) VALUES (?, ?)", error);
        if (!st) return false;
        st.bind(1, Value(k));
        st.bind(2, Value(v));
        int rc = st.step();
        if (rc != SQLITE_DONE) {
            if (error) *error = db_.lastError(rc, "metadata");
            return false;
        }
    }
    return true;
}

// Tables, indexes and metadata appear together or not at all. After a failure the file still has
// no pf_metadata and no other tables, so the next open starts the creation afresh.
bool SQLiteStore::createSchema(ErrorPtr* error) {
    Transaction tx(db_);
    if (!tx.begin(error)) return false;
    if (!createTables("", true, error)) return false;
    if (!writeMetadata(error)) return false;
    return tx.commit(error);
}

// Raises nextKey_ above the largest key of all tables: with maxima of 7 and 12 it becomes at least
// 13. It never lowers the counter, so keys handed out earlier in this session are not given again.
bool SQLiteStore::readNextKey(ErrorPtr* error) {
    for (auto& t : schema_.tables) {
        Statement st = db_.prepare("SELECT MAX(pk) FROM " + quotedIdentifier(t.name), error);
        if (!st) return false;
        // MAX over an empty table still returns a row, holding NULL, which must not count as a
        // key.
        if (st.step() == SQLITE_ROW && !st.isNull(0)) nextKey_ = std::max(nextKey_, st.integer(0) + 1);
    }
    return true;
}

namespace {

// Hands the column's value to `emit` as the argument(s) of a Value
// constructor, so a caller building a vector constructs each value in place.
// A NULL reads as 0, 0.0, a null text pointer or no bytes, so the column's
// type is asked only when the value read is one of those.
template <class Emit>
decltype(auto) decodeColumn(Statement& st, int column, const AttributeDescription& attribute, Emit&& emit) {
    // The branches share one deduced return type, so `emit` has to return the same type for no
    // argument, a number, a string, a date and so on. The two callers here return Value and void.
    switch (attribute.attributeType()) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64: {
            long long v = st.integer(column);
            if (v == 0 && st.isNull(column)) return emit();
            return emit(v);
        }
        case AttributeType::Boolean: {
            long long v = st.integer(column);
            if (v == 0 && st.isNull(column)) return emit();
            return emit(v != 0);
        }
        case AttributeType::Double:
        case AttributeType::Float: {
            double v = st.real(column);
            if (v == 0.0 && st.isNull(column)) return emit();
            return emit(v);
        }
        case AttributeType::Date: {
            double v = st.real(column);
            if (v == 0.0 && st.isNull(column)) return emit();
            return emit(Date(v));
        }
        case AttributeType::String: {
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), column));
            // A null pointer counts as no value only if the column itself is NULL; otherwise the
            // result is an empty string.
            if (!p) return st.isNull(column) ? emit() : emit(std::string());
            // The text is fetched before its length, because that call may convert the column to
            // UTF-8 and so change the byte count. The view points into SQLite's memory, which
            // lasts until the next step at most, so `emit` must copy what it keeps.
            return emit(std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st.get(), column))));
        }
        case AttributeType::Binary:
        case AttributeType::Transformable: {
            auto p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st.get(), column));
            auto n = static_cast<std::size_t>(sqlite3_column_bytes(st.get(), column));
            // SQLite returns a null pointer for a blob of length zero too. Asking for the column's
            // type keeps an empty blob apart from NULL.
            if (n == 0 && st.isNull(column)) return emit();
            Data bytes = p ? Data(p, p + n) : Data();
            if (attribute.attributeType() == AttributeType::Binary) return emit(std::move(bytes));
            if (attribute.allowedClasses().empty()) return emit(KeyedUnarchiver::unarchivedValue(bytes));
            return emit(KeyedUnarchiver::unarchivedObjectOfClasses(attribute.allowedClasses(), bytes));
        }
    }
    return emit();
}

}  // namespace

Value SQLiteStore::decodeAttribute(Statement& st, int column, const AttributeDescription& attribute) {
    return decodeColumn(st, column, attribute, [](auto&&... v) { return Value(std::forward<decltype(v)>(v)...); });
}

// The counterpart of decodeColumn for writing. A Transformable value is archived to bytes, others
// pass through unchanged, and an empty value stays empty so that it is stored as NULL. On failure
// `out` keeps its old content and the error names the attribute.
bool SQLiteStore::encodeAttribute(const Value& value, const AttributeDescription& attribute, Value& out,
                                  ErrorPtr* error) {
    if (!value.hasValue()) {
        out = Value();
        return true;
    }
    if (attribute.attributeType() != AttributeType::Transformable) {
        out = value;
        return true;
    }
    ErrorPtr archiveError;
    auto data = KeyedArchiver::archivedDataWithRootObject(value, &archiveError);
    if (!data) {
        if (error)
            *error = Error::create(
                kCocoaErrorDomain, kManagedObjectValidationError,
                Dictionary{{kLocalizedDescriptionKey, "The value of \"" + attribute.name() + "\" cannot be archived."},
                           {kValidationKeyErrorKey, attribute.name()}});
        return false;
    }
    out = Value(std::move(*data));
    return true;
}

// Needs the row in the order of a select list; with `values` false the columns after opt are not
// touched, so the keys-only list is enough. Returns false when the model has no entity of the
// stored number, and then `out` is unchanged.
bool SQLiteStore::decodeRow(Statement& st, bool values, FetchedRow& out, IDRegistry::Batch* batch) {
    const EntityDescription* entity = entityNumbered(st.integer(1));
    if (!entity) return false;
    // Ids are made through the batch when the caller gives one, and directly by the registry
    // otherwise.
    auto idFor = [&](const EntityDescription* e, long long pk) {
        return batch ? batch->permanent(e, pk) : ids_.permanent(e, pk);
    };
    out.id = idFor(entity, st.integer(0));
    if (!values) return true;
    const EntityDescription& e = out.id->entity();
    const EntityLayout& el = layout(e);
    Snapshot& s = out.snapshot.emplace();
    s.version = st.integer(2);
    const auto& attributes = e.attributes();
    s.attributes.reserve(attributes.size());
    // Declared void because decodeColumn returns whatever this returns, and emplace_back would
    // hand back a reference into the vector.
    auto append = [&](auto&&... v) -> void { s.attributes.emplace_back(std::forward<decltype(v)>(v)...); };
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        int c = el.attributes[i].column;
        if (c >= 0) {
            decodeColumn(st, 3 + c, *attributes[i], append);
        } else {
            // An attribute that is not stored still takes a place, so s.attributes[i] keeps
            // matching attributes[i].
            s.attributes.emplace_back();
        }
    }
    // Has an entry for every relationship, also those without a column of their own; these stay
    // null.
    s.toOnes.resize(e.relationships().size());
    for (std::size_t i = 0; i < s.toOnes.size(); ++i) {
        const RelationshipLayout& rl = el.relationships[i];
        if (rl.column < 0 || st.isNull(3 + rl.column)) continue;
        const EntityDescription* destination = entityNumbered(st.integer(3 + rl.entityColumn));
        // If the stored number is unknown to the model, the relationship's declared destination is
        // used, so the reference is kept.
        if (!destination) destination = e.relationships()[i]->destinationEntity();
        s.toOnes[i] = idFor(destination, st.integer(3 + rl.column));
    }
    return true;
}

// A row that does not exist is no error: the result is true with `out` empty. False means SQLite
// failed. Temporary ids and ids of another owner cannot have a row here and are answered without a
// query.
bool SQLiteStore::loadRow(const ManagedObjectID& id, std::optional<Snapshot>& out, ErrorPtr* error) {
    out.reset();
    if (id.isTemporaryID() || id.owner() != ids_.owner()) return true;
    const TableLayout& table = tableOf(id.entity());
    Statement st = db_.prepare(
        "SELECT " + selectList(table, true) + " FROM " + quotedIdentifier(table.name) + " AS t0 WHERE t0.pk = ?",
        error);
    if (!st) return false;
    st.bindInt(1, id.primaryKey());
    int rc = st.step();
    if (rc == SQLITE_DONE) return true;
    if (rc != SQLITE_ROW) {
        if (error) *error = db_.lastError(rc, "load");
        return false;
    }
    FetchedRow row;
    if (decodeRow(st, true, row)) out = std::move(row.snapshot);
    return true;
}

// A to-many is stored in one of two ways: as rows of a join table, or as the inverse to-one column
// in the destination's rows. On a read error `out` may already hold some members, so callers must
// check the result before using it.
bool SQLiteStore::loadToMany(const ManagedObjectID& id, int relationship, std::vector<ManagedObjectIDPtr>& out,
                             ErrorPtr* error) {
    out.clear();
    if (id.isTemporaryID() || id.owner() != ids_.owner()) return true;
    const EntityDescription& e = id.entity();
    const RelationshipDescription* rel = e.relationships()[static_cast<std::size_t>(relationship)];
    const RelationshipLayout& rl = layout(e).relationships[static_cast<std::size_t>(relationship)];
    std::string sql;
    // One join table serves both directions. When joinReversed is set this object's key is in dst
    // and the members are in src. Sorting by rowid returns the members in the order in which save
    // inserted them.
    if (rl.join >= 0) {
        const JoinLayout& j = schema_.joins[static_cast<std::size_t>(rl.join)];
        sql = rl.joinReversed
                  ? "SELECT src, src_ent FROM " + quotedIdentifier(j.table) + " WHERE dst = ? ORDER BY rowid"
                  : "SELECT dst, dst_ent FROM " + quotedIdentifier(j.table) + " WHERE src = ? ORDER BY rowid";
    } else {
        const RelationshipDescription* inverse = rel->inverseRelationship();
        if (!inverse) return true;
        const EntityDescription* destination = rel->destinationEntity();
        const EntityLayout& dl = layout(*destination);
        int index = destination->relationshipIndex(inverse->name());
        const RelationshipLayout& il = dl.relationships[static_cast<std::size_t>(index)];
        const TableLayout& table = tableOf(*destination);
        // The destination rows that point back at this object are its members, so the search goes
        // by the inverse's key column.
        sql = "SELECT pk, ent FROM " + quotedIdentifier(table.name) + " WHERE " +
              quotedIdentifier(table.columns[static_cast<std::size_t>(il.column)].name) + " = ?";
        // A sub-entity can share its table with relatives that are not valid members, so the
        // entity numbers are listed: for numbers 4 and 6 the test is ent IN (4,6).
        if (destination->superentity()) {
            // Weighted, so the planner reads the relationship column's index
            // rather than every row of the kind (see the fetches' compile).
            sql += " AND likelihood(ent IN (";
            bool first = true;
            for (auto* d : destination->selfAndDescendants()) {
                sql += (first ? "" : ",") + std::to_string(d->entityNumber());
                first = false;
            }
            sql += "), 0.5)";
        }
        sql += " ORDER BY pk";
    }
    Statement st = db_.prepare(sql, error);
    if (!st) return false;
    st.bindInt(1, id.primaryKey());
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        const EntityDescription* member = entityNumbered(st.integer(1));
        if (member) out.push_back(ids_.permanent(member, st.integer(0)));
    }
    if (rc != SQLITE_DONE) {
        if (error) *error = db_.lastError(rc, "to-many");
        return false;
    }
    return true;
}

namespace {

// The stored columns of an entity, in the order its values are bound.
std::vector<std::string> columnsOf(const EntityLayout& el, const TableLayout& table) {
    std::vector<std::string> names;
    // Attributes come first, then two columns for each stored to-one, key before entity number.
    // bindValues in save walks the layout in the same order, so a change here has to be made there
    // too.
    for (auto& a : el.attributes) {
        if (a.column >= 0) names.push_back(table.columns[static_cast<std::size_t>(a.column)].name);
    }
    for (auto& r : el.relationships) {
        if (r.column < 0) continue;
        names.push_back(table.columns[static_cast<std::size_t>(r.column)].name);
        names.push_back(table.columns[static_cast<std::size_t>(r.entityColumn)].name);
    }
    return names;
}

}  // namespace

// Built at first use and kept under the entity's number minus one. Parameters are pk, ent and then
// the columns, while opt is written as a literal 1: with two columns the text ends in VALUES (?,
// ?, 1, ?, ?).
const std::string& SQLiteStore::insertSQL(const EntityDescription& e) {
    insertSQL_.resize(model_.entities().size());
    std::string& sql = insertSQL_[static_cast<std::size_t>(e.entityNumber() - 1)];
    if (!sql.empty()) return sql;
    auto names = columnsOf(layout(e), tableOf(e));
    sql = "INSERT INTO " + quotedIdentifier(tableOf(e).name) + " (pk, ent, opt";
    for (auto& n : names) sql += ", " + quotedIdentifier(n);
    sql += ") VALUES (?, ?, 1";
    for (std::size_t n = 0; n < names.size(); ++n) sql += ", ?";
    sql += ")";
    return sql;
}

// The versions with and without the opt test are cached apart, since their text differs. Column
// values are bound first, then pk, then the expected version if it is checked.
const std::string& SQLiteStore::updateSQL(const EntityDescription& e, bool checkVersions) {
    auto& cache = checkVersions ? checkedUpdateSQL_ : updateSQL_;
    cache.resize(model_.entities().size());
    std::string& sql = cache[static_cast<std::size_t>(e.entityNumber() - 1)];
    if (!sql.empty()) return sql;
    sql = "UPDATE " + quotedIdentifier(tableOf(e).name) + " SET ";
    for (auto& n : columnsOf(layout(e), tableOf(e))) sql += quotedIdentifier(n) + " = ?, ";
    // Each column leaves a trailing comma, and this assignment always follows, so the statement is
    // valid even for an entity without stored columns.
    sql += "opt = opt + 1 WHERE pk = ?";
    if (checkVersions) sql += " AND opt = ?";
    // Returns the new version in the same step. No row back means that nothing matched the WHERE
    // clause.
    sql += " RETURNING opt";
    return sql;
}

// True does not by itself mean that the changes were stored. If outcome.conflicts is not empty the
// transaction was given up, so callers have to look there before using the new keys and versions.
bool SQLiteStore::save(const std::vector<StoreChange>& changes, bool checkVersions, SaveOutcome& outcome,
                       ErrorPtr* error) {
    outcome = SaveOutcome{};
    // Keys and versions line up with `changes` by index; 0 stays where a change gets none.
    outcome.keys.assign(changes.size(), 0);
    outcome.versions.assign(changes.size(), 0);
    auto sqlFailure = [&](ErrorPtr underlying) {
        if (error)
            *error = Error::create(
                kCocoaErrorDomain, kPersistentStoreSaveError,
                Dictionary{{kLocalizedDescriptionKey, underlying ? underlying->localizedDescription()
                                                                 : std::string("The store could not be saved.")},
                           {kStoreFilePathErrorKey, path_},
                           {kSQLiteErrorDomain, Value(underlying ? underlying->code() : 0L)},
                           {kUnderlyingErrorKey, Value(ObjectPtr(underlying))}});
        return false;
    };
    ErrorPtr sqliteError;
    Transaction tx(db_);
    if (!tx.begin(&sqliteError)) return sqlFailure(sqliteError);
    // Another process may have added rows since we last looked.
    if (!readNextKey(&sqliteError)) return sqlFailure(sqliteError);

    std::unordered_map<const ManagedObjectID*, long long> newKeys;
    // Keys are given to all inserts before any row is written, so a new object can refer to one
    // that comes later in the list, and two new objects can refer to each other. If the save fails
    // the keys are simply skipped.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].kind != StoreChange::Kind::Insert) continue;
        outcome.keys[i] = nextKey_++;
        newKeys[changes[i].id.get()] = outcome.keys[i];
    }
    bool dangling = false;
    auto keyOf = [&](const ManagedObjectIDPtr& id) -> long long {
        if (!id->isTemporaryID()) return id->primaryKey();
        // The lookup goes by the id object's address, so a reference has to use the same id object
        // as the insert it points to. A temporary id that is not being inserted gets 0 for the
        // moment, and the flag stops the save after the current change.
        auto it = newKeys.find(id.get());
        if (it == newKeys.end()) {
            dangling = true;
            return 0;
        }
        return it->second;
    };
    // Binds in the order of columnsOf, starting at `first`: 3 for an insert, after pk and ent, and
    // 1 for an update. False means a value could not be archived, and `error` is then already set.
    auto bindValues = [&](Statement& st, const StoreChange& c, int first) -> bool {
        const EntityLayout& el = layout(*c.entity);
        // Parameters follow the entity's persistent properties in order.
        int index = first;
        for (std::size_t a = 0; a < el.attributes.size(); ++a) {
            if (el.attributes[a].column < 0) continue;
            const Value& v = (*c.attributes)[a];
            const AttributeDescription& attribute = *c.entity->attributes()[a];
            if (attribute.attributeType() == AttributeType::Transformable) {
                Value encoded;
                if (!encodeAttribute(v, attribute, encoded, error)) return false;
                // The encoded value is local and gone before the statement runs, so it goes
                // through bind, not bindLasting.
                st.bind(index++, encoded);
            } else {
                // The value stays in its object until the row is written.
                st.bindLasting(index++, v);
            }
        }
        for (std::size_t r = 0; r < el.relationships.size(); ++r) {
            if (el.relationships[r].column < 0) continue;
            const ManagedObjectIDPtr& destination = c.toOnes[r];
            if (destination) {
                st.bindInt(index++, keyOf(destination));
                st.bindInt(index++, destination->entity().entityNumber());
            } else {
                // NULL is bound explicitly, because an insert statement is reused and would
                // otherwise keep the previous row's reference.
                st.bindNull(index++);
                st.bindNull(index++);
            }
        }
        return true;
    };

    std::vector<Statement> inserts(model_.entities().size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const StoreChange& c = changes[i];
        const TableLayout& table = tableOf(*c.entity);
        if (c.kind == StoreChange::Kind::Insert) {
            // One statement per entity for the whole save.
            Statement& st = inserts[static_cast<std::size_t>(c.entity->entityNumber() - 1)];
            if (!st) st = db_.prepare(insertSQL(*c.entity), &sqliteError);
            if (!st) return sqlFailure(sqliteError);
            st.bindInt(1, outcome.keys[i]);
            st.bindInt(2, c.entity->entityNumber());
            if (!bindValues(st, c, 3)) return false;
            int rc = st.step();
            // Every parameter is bound again for the next row, so none need clearing.
            sqlite3_reset(st.get());
            if (rc != SQLITE_DONE) return sqlFailure(db_.lastError(rc, "insert"));
            // Matches the literal 1 in insertSQL.
            outcome.versions[i] = 1;
        } else if (c.kind == StoreChange::Kind::Update) {
            Statement st = db_.prepare(updateSQL(*c.entity, checkVersions), &sqliteError);
            if (!st) return sqlFailure(sqliteError);
            if (!bindValues(st, c, 1)) return false;
            // The key follows the column values. With 5 columns and a version check there are 7
            // parameters, so pk is 6 and opt is 7; without the check there are 6 and pk is again
            // 6.
            int next = sqlite3_bind_parameter_count(st.get()) - (checkVersions ? 1 : 0);
            st.bindInt(next, c.id->primaryKey());
            if (checkVersions) st.bindInt(next + 1, c.expectedVersion);
            int rc = st.step();
            // SQLite makes the change during the first step of a RETURNING statement, so a single
            // step is enough. Ending without a row means the object is gone or has another
            // version. The loop goes on after such a conflict, so that the caller learns of all of
            // them.
            if (rc == SQLITE_ROW) {
                outcome.versions[i] = st.integer(0);
            } else if (rc == SQLITE_DONE) {
                outcome.conflicts.push_back(i);
            } else {
                return sqlFailure(db_.lastError(rc, "update"));
            }
        } else {
            std::string sql = "DELETE FROM " + quotedIdentifier(table.name) + " WHERE pk = ?";
            if (checkVersions) sql += " AND opt = ?";
            Statement st = db_.prepare(sql, &sqliteError);
            if (!st) return sqlFailure(sqliteError);
            st.bindInt(1, c.id->primaryKey());
            if (checkVersions) st.bindInt(2, c.expectedVersion);
            int rc = st.step();
            if (rc != SQLITE_DONE) return sqlFailure(db_.lastError(rc, "delete"));
            // Has to be read before the join deletes below, which would replace the count. Without
            // version checks, deleting a row that is already gone is not a conflict.
            if (checkVersions && sqlite3_changes(db_.handle()) == 0) outcome.conflicts.push_back(i);
            // Removes links from both ends in every join table by key alone. This is right because
            // no two objects share a key, whatever their entities.
            for (auto& j : schema_.joins) {
                Statement jst = db_.prepare("DELETE FROM " + quotedIdentifier(j.table) + " WHERE src = ?1 OR dst = ?1",
                                            &sqliteError);
                if (!jst) return sqlFailure(sqliteError);
                jst.bindInt(1, c.id->primaryKey());
                rc = jst.step();
                if (rc != SQLITE_DONE) return sqlFailure(db_.lastError(rc, "delete"));
            }
        }
        // A given member set replaces the stored one: the object's links are cleared and then
        // inserted anew. If both ends of a link are in the batch, the second end first clears the
        // row the first one added, so the link is not doubled.
        for (auto& [relationship, members] : c.joinSets) {
            if (c.kind == StoreChange::Kind::Delete) break;
            const RelationshipLayout& rl = layout(*c.entity).relationships[static_cast<std::size_t>(relationship)];
            if (rl.join < 0) continue;
            const JoinLayout& j = schema_.joins[static_cast<std::size_t>(rl.join)];
            long long self = c.kind == StoreChange::Kind::Insert ? outcome.keys[i] : c.id->primaryKey();
            Statement clear = db_.prepare(
                "DELETE FROM " + quotedIdentifier(j.table) + (rl.joinReversed ? " WHERE dst = ?" : " WHERE src = ?"),
                &sqliteError);
            if (!clear) return sqlFailure(sqliteError);
            clear.bindInt(1, self);
            int rc = clear.step();
            if (rc != SQLITE_DONE) return sqlFailure(db_.lastError(rc, "join"));
            for (auto& member : *members) {
                Statement add = db_.prepare(
                    "INSERT INTO " + quotedIdentifier(j.table) + " (src, src_ent, dst, dst_ent) VALUES (?, ?, ?, ?)",
                    &sqliteError);
                if (!add) return sqlFailure(sqliteError);
                long long other = keyOf(member);
                int selfEntity = c.entity->entityNumber(), otherEntity = member->entity().entityNumber();
                // With own key 5 and member 9 the row is src 5, dst 9; when reversed it is src 9,
                // dst 5. The entity numbers swap along with the keys.
                add.bindInt(1, rl.joinReversed ? other : self);
                add.bindInt(2, rl.joinReversed ? otherEntity : selfEntity);
                add.bindInt(3, rl.joinReversed ? self : other);
                add.bindInt(4, rl.joinReversed ? selfEntity : otherEntity);
                rc = add.step();
                if (rc != SQLITE_DONE) return sqlFailure(db_.lastError(rc, "join"));
            }
        }
        // Tested when the change's own rows and links are written, so the error can name the
        // object holding the reference. The rows written with key 0 vanish with the transaction.
        if (dangling) {
            if (error)
                *error = Error::create(
                    kCocoaErrorDomain, kManagedObjectValidationError,
                    Dictionary{{kLocalizedDescriptionKey, std::string("Dangling reference to an invalid object.")},
                               {kValidationObjectErrorKey, Value(ObjectPtr(c.id))}});
            return false;
        }
    }
    if (!outcome.conflicts.empty()) return true;  // rolled back
    if (!tx.commit(&sqliteError)) return sqlFailure(sqliteError);
    return true;
}

}  // namespace pf::store_internal
