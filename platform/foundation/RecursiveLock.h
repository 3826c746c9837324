#pragma once

#include <mutex>
#include <string>

namespace pf {

/// A lock the thread holding it may take again; it is free once unlocked as
/// often as it was locked. Also a standard Lockable.
class RecursiveLock {
public:
    RecursiveLock() = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool tryLock() { return mutex_.try_lock(); }
    bool try_lock() { return tryLock(); }

    std::string name() const;
    void setName(const std::string& name);

private:
    std::recursive_mutex mutex_;
    mutable std::mutex nameMutex_;
    std::string name_;
};

}  // namespace pf
