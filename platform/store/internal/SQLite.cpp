/*
 * Wraps SQLite's C interface so that compiled statements are reused and failures come back as
 * error objects. A connection compiles each text into its cache and lends the statement out; the
 * Statement hands it back on destruction, which resets it for the next borrower or finalizes it if
 * it was never cached. Because that hand-back calls the connection, statements must be gone before
 * their connection is. Values cross the border through bind on the way in and through columnValue
 * or argumentValue on the way out. The SQL observer is shared by all connections in the process.
 */
#include "platform/store/internal/SQLite.h"

#include <atomic>
#include <mutex>

#include "platform/store/ManagedObjectID.h"
#include "platform/store/StoreErrors.h"

namespace pf::store_internal {

namespace {

std::mutex sqlObserverMutex;
std::function<void(const std::string&)> sqlObserver;
// Lets noteSQL return without touching the mutex when nobody observes, which keeps prepare cheap.
std::atomic<bool> sqlObserved{false};

void noteSQL(const std::string& sql) {
    if (!sqlObserved.load(std::memory_order_relaxed)) return;
    std::function<void(const std::string&)> observer;
    {
        std::lock_guard lock(sqlObserverMutex);
        // Copied under the lock and called outside it, so an observer may itself call
        // setSQLObserver without deadlock. A thread that has already copied the old observer can
        // still call it once after a replacement.
        observer = sqlObserver;
    }
    if (observer) observer(sql);
}

}  // namespace

void setSQLObserver(std::function<void(const std::string& sql)> observer) {
    std::lock_guard lock(sqlObserverMutex);
    sqlObserved.store(static_cast<bool>(observer), std::memory_order_relaxed);
    sqlObserver = std::move(observer);
}

Statement::~Statement() {
    if (stmt_ && owner_) owner_->release(stmt_);
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far goes back first, or it would stay marked as checked out for
        // good.
        if (stmt_ && owner_) owner_->release(stmt_);
        stmt_ = other.stmt_;
        owner_ = other.owner_;
        other.stmt_ = nullptr;
    }
    return *this;
}

void Statement::bind(int index, const Value& value) {
    switch (value.type()) {
        case Value::Type::None:
        case Value::Type::Null:
            sqlite3_bind_null(stmt_, index);
            break;
        case Value::Type::Bool:
            sqlite3_bind_int64(stmt_, index, value.boolValue() ? 1 : 0);
            break;
        case Value::Type::Integer:
        case Value::Type::Unsigned:
            sqlite3_bind_int64(stmt_, index, value.integerValue());
            break;
        case Value::Type::Real:
            sqlite3_bind_double(stmt_, index, value.doubleValue());
            break;
        case Value::Type::String: {
            const std::string& s = *value.string();
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the value may die right after
            // the call. The explicit length keeps embedded zero bytes.
            sqlite3_bind_text64(stmt_, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case Value::Type::Data: {
            const Data& d = *value.data();
            // A zero-length blob, not NULL, for empty data.
            if (d.empty()) {
                sqlite3_bind_zeroblob(stmt_, index, 0);
            } else {
                sqlite3_bind_blob64(stmt_, index, d.data(), d.size(), SQLITE_TRANSIENT);
            }
            break;
        }
        case Value::Type::Date:
            sqlite3_bind_double(stmt_, index, value.date()->timeIntervalSinceReferenceDate());
            break;
        case Value::Type::Object:
            // A temporary identifier has no row yet, so it binds as NULL, like an object that is
            // no identifier at all.
            if (auto id = value.objectAs<ManagedObjectID>(); id && !id->isTemporaryID()) {
                sqlite3_bind_int64(stmt_, index, id->primaryKey());
            } else {
                sqlite3_bind_null(stmt_, index);
            }
            break;
        default:
            sqlite3_bind_null(stmt_, index);
            break;
    }
}

// SQLITE_STATIC makes SQLite keep the caller's pointer. Empty data and the other types go through
// bind, where they cost no large copy.
void Statement::bindLasting(int index, const Value& value) {
    if (value.isString()) {
        const std::string& s = *value.string();
        sqlite3_bind_text64(stmt_, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
    } else if (value.isData() && !value.data()->empty()) {
        const Data& d = *value.data();
        sqlite3_bind_blob64(stmt_, index, d.data(), d.size(), SQLITE_STATIC);
    } else {
        bind(index, value);
    }
}

std::string Statement::text(int column) const {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!p) return {};
    // The length is asked for after the text, since sqlite3_column_text may convert the value and
    // so change its byte count.
    return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

Data Statement::blob(int column) const {
    auto p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
    return p ? Data(p, p + n) : Data();
}

Connection::~Connection() {
    // Cached statements are finalized first, because sqlite3_close_v2 keeps a connection alive
    // while any of its statements remain.
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    if (db_) sqlite3_close_v2(db_);
}

bool Connection::open(const std::string& path, ErrorPtr* error) {
    // NOMUTEX drops SQLite's own lock on the connection, so callers must keep two threads from
    // using it at the same time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The message lives in the handle, so it is read before the close. Clearing db_ afterwards
        // keeps the destructor from closing it twice.
        if (error) *error = lastError(rc, "open");
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    return true;
}

// Takes the cached statement when it is free. If the same text is already in use, as in a nested
// query, a second one is compiled that lives only for this use.
Statement Connection::prepare(const std::string& sql, ErrorPtr* error) {
    noteSQL(sql);
    auto it = cache_.find(sql);
    if (it != cache_.end() && !checkedOut_[it->second]) {
        checkedOut_[it->second] = true;
        return Statement(it->second, this);
    }
    sqlite3_stmt* stmt = nullptr;
    int rc =
        sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = lastError(rc, sql);
        sqlite3_finalize(stmt);
        return Statement();
    }
    // Only statements entered in checkedOut_ are kept; release finalizes all others. The cap of
    // 512 bounds the memory that many different texts can hold.
    if (it == cache_.end() && cache_.size() < 512) {
        cache_[sql] = stmt;
        checkedOut_[stmt] = true;
        return Statement(stmt, this);
    }
    // Already checked out (a nested use) or the cache is full: a one-off.
    return Statement(stmt, this);
}

void Connection::release(sqlite3_stmt* stmt) {
    auto it = checkedOut_.find(stmt);
    if (it == checkedOut_.end()) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    // Clearing the bindings also drops pointers left by bindLasting, whose values may not outlive
    // this use.
    sqlite3_clear_bindings(stmt);
    it->second = false;
}

bool Connection::exec(const std::string& sql, ErrorPtr* error) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    // The text from sqlite3_exec must be freed by the caller; lastError reads the same failure
    // from the connection.
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        if (error) *error = lastError(rc, sql);
        return false;
    }
    return true;
}

ErrorPtr Connection::lastError(int code, const std::string& context) const {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    Dictionary info{{kLocalizedDescriptionKey, message}};
    if (!context.empty()) info.set("NSSQLiteContext", context);
    return Error::create(kSQLiteErrorDomain, code, std::move(info));
}

Transaction::~Transaction() {
    // Reached when begin succeeded but commit was not called or failed. The result is ignored, as
    // a destructor has nobody to report to.
    if (open_) sqlite3_exec(c_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Transaction::begin(ErrorPtr* error) {
    // IMMEDIATE takes the write lock at once, so a competing writer shows up here and not halfway
    // through the changes.
    if (!c_.exec("BEGIN IMMEDIATE", error)) return false;
    open_ = true;
    return true;
}

bool Transaction::commit(ErrorPtr* error) {
    if (!c_.exec("COMMIT", error)) return false;
    open_ = false;
    return true;
}

namespace {
// Shared by columns and function arguments. Text, blob and length come as callables so that only
// the accessor fitting the type runs, with the pointer fetched before its length.
template <class Text, class Blob, class Bytes>
Value convert(int type, long long i, double d, Text text, Blob blob, Bytes bytes) {
    switch (type) {
        case SQLITE_INTEGER:
            return Value(i);
        case SQLITE_FLOAT:
            return Value(d);
        case SQLITE_TEXT: {
            auto p = reinterpret_cast<const char*>(text());
            return p ? Value(std::string(p, static_cast<std::size_t>(bytes()))) : Value(std::string());
        }
        case SQLITE_BLOB: {
            auto p = static_cast<const std::uint8_t*>(blob());
            auto n = static_cast<std::size_t>(bytes());
            return Value(p ? Data(p, p + n) : Data());
        }
        default:
            return Value();
    }
}
}  // namespace

Value columnValue(sqlite3_stmt* stmt, int column) {
    // The type is read before any accessor, since a converting accessor leaves its later answer
    // undefined.
    int type = sqlite3_column_type(stmt, column);
    return convert(
        type, type == SQLITE_INTEGER ? sqlite3_column_int64(stmt, column) : 0,
        type == SQLITE_FLOAT ? sqlite3_column_double(stmt, column) : 0.0,
        [&] { return sqlite3_column_text(stmt, column); }, [&] { return sqlite3_column_blob(stmt, column); },
        [&] { return sqlite3_column_bytes(stmt, column); });
}

Value argumentValue(sqlite3_value* value) {
    int type = sqlite3_value_type(value);
    return convert(
        type, type == SQLITE_INTEGER ? sqlite3_value_int64(value) : 0,
        type == SQLITE_FLOAT ? sqlite3_value_double(value) : 0.0, [&] { return sqlite3_value_text(value); },
        [&] { return sqlite3_value_blob(value); }, [&] { return sqlite3_value_bytes(value); });
}

}  // namespace pf::store_internal
