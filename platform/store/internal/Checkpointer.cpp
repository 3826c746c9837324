#include "platform/store/internal/Checkpointer.h"

#include <pthread.h>

#include <utility>

namespace pf::store_internal {

WALCheckpointer::WALCheckpointer(sqlite3* connection, std::string path, Limits limits)
    : connection_(connection), path_(std::move(path)), limits_(limits) {
    sqlite3_wal_hook(connection_, &WALCheckpointer::committed, this);
}

WALCheckpointer::~WALCheckpointer() {
    sqlite3_wal_hook(connection_, nullptr, nullptr);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

int WALCheckpointer::committed(void* self, sqlite3* connection, const char* database, int pages) {
    auto& checkpointer = *static_cast<WALCheckpointer*>(self);
    const bool due = pages >= checkpointer.limits_.handOver;
    if (pages >= checkpointer.limits_.copyInline || (due && checkpointer.unusable_.load())) {
        // What SQLite's own hook does; busy (the thread is copying) is no failure.
        (void)sqlite3_wal_checkpoint_v2(connection, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        ++checkpointer.inline_;
        return SQLITE_OK;
    }
    if (due) checkpointer.ask();
    return SQLITE_OK;
}

void WALCheckpointer::ask() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        asked_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

void WALCheckpointer::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return (!asked_ && !copying_) || stopping_; });
}

void WALCheckpointer::run() {
    pthread_setname_np(pthread_self(), "pf.checkpoint");
    sqlite3* own = nullptr;
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return asked_ || stopping_; });
        // A copy still asked for at close is left to the closing connection, which makes it.
        if (stopping_) break;
        asked_ = false;
        copying_ = true;
        lock.unlock();
        if (!own) {
            // Never creates the file: one that went away is not made again.
            if (sqlite3_open_v2(path_.c_str(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK) {
                sqlite3_close_v2(own);
                own = nullptr;
                unusable_ = true;
            } else {
                (void)sqlite3_exec(own, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
            }
        }
        // Busy or failed: the next hand-over tries again; the log keeps every page meanwhile.
        if (own && sqlite3_wal_checkpoint_v2(own, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK)
            ++onThread_;
        lock.lock();
        copying_ = false;
        changed_.notify_all();
    }
    lock.unlock();
    if (own) sqlite3_close_v2(own);
}

}  // namespace pf::store_internal
