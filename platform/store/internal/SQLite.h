#pragma once

// A thin layer over the SQLite C interface: one connection, statements
// prepared once and reused, errors as values.

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace pf::store_internal {

class Connection;

/// A prepared statement checked out of the connection's cache; reset and
/// cleared when released.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3_stmt* stmt, Connection* owner) : stmt_(stmt), owner_(owner) {}
    Statement(Statement&& other) noexcept : stmt_(other.stmt_), owner_(other.owner_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    ~Statement();

    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    /// Binds a value at a 1-based position; objects bind as their primary key.
    void bind(int index, const Value& value);
    /// The same for a value that stays put until the statement is stepped and
    /// reset (or rebound): its text and bytes are not copied.
    void bindLasting(int index, const Value& value);
    void bindInt(int index, long long v) { sqlite3_bind_int64(stmt_, index, v); }
    void bindNull(int index) { sqlite3_bind_null(stmt_, index); }
    /// SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(stmt_); }
    /// Ready for the next use, parameters cleared.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    long long integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const { return sqlite3_column_double(stmt_, column); }
    std::string text(int column) const;
    Data blob(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    Connection* owner_ = nullptr;
};

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Opens (creating) the file; the error carries SQLite's code and message.
    bool open(const std::string& path, ErrorPtr* error);
    sqlite3* handle() const { return db_; }

    /// A cached statement for the text; an empty one (and the error) when it
    /// does not compile.
    Statement prepare(const std::string& sql, ErrorPtr* error);
    /// Runs statements that return no rows.
    bool exec(const std::string& sql, ErrorPtr* error);

    /// The last failure as an error of SQLite's domain.
    ErrorPtr lastError(int code, const std::string& context = {}) const;

private:
    friend class Statement;
    void release(sqlite3_stmt* stmt);

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    std::unordered_map<sqlite3_stmt*, bool> checkedOut_;
};

/// A transaction: BEGIN IMMEDIATE, committed explicitly, rolled back when
/// dropped uncommitted.
class Transaction {
public:
    explicit Transaction(Connection& c) : c_(c) {}
    ~Transaction();
    bool begin(ErrorPtr* error);
    bool commit(ErrorPtr* error);

private:
    Connection& c_;
    bool open_ = false;
};

/// SQLite's value at a column as a plain value (text, integer, real, data or none).
Value columnValue(sqlite3_stmt* stmt, int column);
/// The same for an argument of a function.
Value argumentValue(sqlite3_value* value);

/// See `PersistentStoreCoordinator::setSQLDebugObserver`.
void setSQLObserver(std::function<void(const std::string& sql)> observer);

}  // namespace pf::store_internal
