/*
 * Gives each object address a recursive mutex that exists only while guards use it, found through
 * one process-wide table. A guard for null locks nothing.
 */
#include "platform/foundation/Monitor.h"

#include <mutex>
#include <unordered_map>

namespace pf {

namespace {

struct Entry {
    std::recursive_mutex mutex;
    long users = 0;
};

struct Table {
    std::mutex mutex;
    std::unordered_map<const void*, Entry*> entries;
};

Table& table() {
    // Never deleted, so guards still work during static destruction.
    static auto* t = new Table;
    return *t;
}

}  // namespace

Monitor::Guard::Guard(const void* object) : object_(object), entry_(nullptr) {
    if (!object) return;
    Entry* entry;
    {
        auto& t = table();
        std::lock_guard lock(t.mutex);
        Entry*& slot = t.entries[object];
        if (!slot) slot = new Entry;
        entry = slot;
        // Counted before waiting for the entry's mutex, so the current holder cannot delete an
        // entry that others wait for.
        ++entry->users;
    }
    // Taken outside the table lock, so waiting for one object does not block guards of others.
    entry->mutex.lock();
    entry_ = entry;
}

Monitor::Guard::~Guard() {
    if (!entry_) return;
    auto* entry = static_cast<Entry*>(entry_);
    // Must precede the count's decrease, since the last guard deletes the mutex.
    entry->mutex.unlock();
    auto& t = table();
    std::lock_guard lock(t.mutex);
    if (--entry->users == 0) {
        t.entries.erase(object_);
        delete entry;
    }
}

}  // namespace pf
