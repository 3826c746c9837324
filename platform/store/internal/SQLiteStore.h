#pragma once

// The SQLite store under a coordinator. Not thread-safe: the coordinator
// serialises every call.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/internal/Checkpointer.h"
#include "platform/store/internal/FetchPlan.h"
#include "platform/store/internal/IDRegistry.h"
#include "platform/store/internal/ObjectState.h"
#include "platform/store/internal/SQLite.h"
#include "platform/store/internal/Schema.h"

namespace pf::store_internal {

/// A table or column name as SQL text.
inline std::string quotedIdentifier(const std::string& identifier) {
    return "\"" + identifier + "\"";
}

struct FetchedRow {
    ManagedObjectIDPtr id;
    /// Present when the fetch read property values.
    std::optional<Snapshot> snapshot;
};

struct StoreChange {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Insert;
    ManagedObjectIDPtr id;
    const EntityDescription* entity = nullptr;
    /// Insert and update: the values to write (transient slots are skipped).
    const std::vector<Value>* attributes = nullptr;
    std::vector<ManagedObjectIDPtr> toOnes;
    /// Update and delete: the row version the change is based on.
    long long expectedVersion = 0;
    /// Changed to-many relationships kept in join tables: index and members.
    std::vector<std::pair<int, const std::vector<ManagedObjectIDPtr>*>> joinSets;
};

struct SaveOutcome {
    /// Per change: the primary key (inserts) and the new row version.
    std::vector<long long> keys;
    std::vector<long long> versions;
    /// Indexes of the changes whose row had changed or gone meanwhile.
    std::vector<std::size_t> conflicts;
};

class SQLiteStore {
public:
    /// Opens or creates the store file, migrating an older layout when the
    /// options allow it. The model must be finished.
    static std::unique_ptr<SQLiteStore> open(const ManagedObjectModel& model, const std::string& path,
                                             const Dictionary& options, IDRegistry& ids, ErrorPtr* error);
    ~SQLiteStore();

    const std::string& identifier() const { return uuid_; }
    const std::string& path() const { return path_; }

    /// The stored state of one object; `out` stays empty when it has no row.
    bool loadRow(const ManagedObjectID& id, std::optional<Snapshot>& out, ErrorPtr* error);
    /// The members of a to-many relationship of a stored object.
    bool loadToMany(const ManagedObjectID& id, int relationship, std::vector<ManagedObjectIDPtr>& out, ErrorPtr* error);
    /// Rows matching the plan, in its order; with `applyWindow` false the
    /// limit and offset are left to the caller.
    bool fetch(const FetchPlan& plan, bool applyWindow, std::vector<FetchedRow>& out, ErrorPtr* error);
    bool count(const FetchPlan& plan, std::size_t& out, ErrorPtr* error);
    bool fetchDictionaries(const FetchPlan& plan, std::vector<Dictionary>& out, ErrorPtr* error);
    /// Writes the changes in one transaction. With `checkVersions`, a change
    /// whose row moved on is a conflict: nothing is written and the
    /// conflicts are listed (the call still returns true).
    bool save(const std::vector<StoreChange>& changes, bool checkVersions, SaveOutcome& outcome, ErrorPtr* error);

private:
    SQLiteStore(const ManagedObjectModel& model, IDRegistry& ids) : model_(model), ids_(ids) {}

    bool openFile(const std::string& path, const Dictionary& options, ErrorPtr* error);
    bool createSchema(ErrorPtr* error);
    bool createTables(const std::string& prefix, bool withIndexes, ErrorPtr* error);
    bool createIndexes(ErrorPtr* error);
    bool writeMetadata(ErrorPtr* error);
    bool migrate(const Schema& old, ErrorPtr* error);
    bool readNextKey(ErrorPtr* error);

    const EntityLayout& layout(const EntityDescription& e) const {
        return schema_.entities[static_cast<std::size_t>(e.entityNumber() - 1)];
    }
    const TableLayout& tableOf(const EntityDescription& e) const {
        return schema_.tables[static_cast<std::size_t>(layout(e).table)];
    }
    const EntityDescription* entityNumbered(long long number) const;
    /// "t0.pk, t0.ent, t0.opt, t0.<every column>" for a table (without the
    /// columns when `values` is false), made once when the store opens.
    const std::string& selectList(const TableLayout& table, bool values) const {
        return selectLists_[2 * static_cast<std::size_t>(&table - schema_.tables.data()) + (values ? 1 : 0)];
    }
    /// Decodes a row selected with selectList, starting at column 0.
    bool decodeRow(Statement& st, bool values, FetchedRow& out, IDRegistry::Batch* batch = nullptr);
    Value decodeAttribute(Statement& st, int column, const AttributeDescription& attribute);
    bool encodeAttribute(const Value& value, const AttributeDescription& attribute, Value& out, ErrorPtr* error);

    /// The insert and update statements of an entity, made once.
    const std::string& insertSQL(const EntityDescription& e);
    const std::string& updateSQL(const EntityDescription& e, bool checkVersions);

    struct Compiled;
    bool compile(const FetchPlan& plan, Compiled& out, ErrorPtr* error) const;

    const ManagedObjectModel& model_;
    IDRegistry& ids_;
    Connection db_;
    /// After the connection, so it goes first.
    std::unique_ptr<WALCheckpointer> checkpointer_;
    Schema schema_;
    std::string path_;
    std::string uuid_;
    long long nextKey_ = 1;
    std::vector<std::string> insertSQL_, updateSQL_, checkedUpdateSQL_;
    std::vector<std::string> selectLists_;
};

}  // namespace pf::store_internal
