#pragma once

#include <mutex>
#include <string>

namespace pf {

/// A plain mutual-exclusion lock. Also a standard Lockable (std::lock_guard works).
class Lock {
public:
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool tryLock() { return mutex_.try_lock(); }
    bool try_lock() { return tryLock(); }

    std::string name() const;
    void setName(const std::string& name);

private:
    std::mutex mutex_;
    mutable std::mutex nameMutex_;
    std::string name_;
};

}  // namespace pf
