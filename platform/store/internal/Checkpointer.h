#pragma once

// Copies a store's write-ahead log back into its database file on a thread
// of its own. Left to SQLite, the commit that fills the log past its mark
// makes that copy and syncs the file before it returns, on the committing
// thread: for the main context, the main thread. Here such a commit only
// hands the copy over. When the thread falls behind (a writer that never
// pauses, so no copy ever reaches the log's end and the log cannot start
// again), a commit past a higher mark copies the log itself, as SQLite
// would, so the log stays bounded.

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace pf::store_internal {

class WALCheckpointer {
public:
    struct Limits {
        /// Log pages after a commit from which the thread is asked (SQLite's own mark).
        int handOver = 1000;
        /// Log pages from which the commit copies the log itself.
        int copyInline = 4000;
    };

    /// Takes over the checkpoints of `connection`, open on `path`; its own
    /// automatic ones stop. The connection must outlive this object.
    WALCheckpointer(sqlite3* connection, std::string path, Limits limits);
    explicit WALCheckpointer(sqlite3* connection, std::string path)
        : WALCheckpointer(connection, std::move(path), Limits{}) {}
    /// Gives the connection its hook back unset, waits out a copy under way
    /// and closes the thread's own connection.
    ~WALCheckpointer();
    WALCheckpointer(const WALCheckpointer&) = delete;
    WALCheckpointer& operator=(const WALCheckpointer&) = delete;

    /// Returns once no copy is asked for or under way.
    void waitUntilIdle();
    /// Copies the thread has made.
    int copiesOnThread() const { return onThread_.load(); }
    /// Copies commits have made themselves (or tried: one the thread's copy held off counts too).
    int copiesInline() const { return inline_.load(); }

private:
    static int committed(void* self, sqlite3* connection, const char* database, int pages);
    void ask();
    void run();

    sqlite3* connection_;
    const std::string path_;
    const Limits limits_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false, copying_ = false, stopping_ = false;
    /// Set when the thread cannot open the file: commits copy themselves.
    std::atomic<bool> unusable_{false};
    std::atomic<int> onThread_{0}, inline_{0};
    std::thread thread_;
};

}  // namespace pf::store_internal
