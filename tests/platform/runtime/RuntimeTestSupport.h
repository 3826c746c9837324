#pragma once

// Synchronisation and recording helpers for the runtime tests. Waits end as
// soon as their condition holds; the limit only turns a hang into a failure.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/Value.h"

namespace pftest {

inline constexpr auto kHangLimit = std::chrono::seconds(20);

/// A gate that threads wait at until a test opens it.
class Gate {
public:
    // Notified under the lock: a waiter may destroy the gate as soon as it is through.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    bool wait() {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, kHangLimit, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

/// A count that threads raise and tests wait for.
class Counter {
public:
    int add(int n = 1) {
        // Notified under the lock, as for Gate.
        std::lock_guard lock(mutex_);
        const int now = value_ += n;
        cv_.notify_all();
        return now;
    }
    int value() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    bool waitFor(int atLeast) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, kHangLimit, [&] { return value_ >= atLeast; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    int value_ = 0;
};

/// A list that several threads append to.
template <class T>
class Log {
public:
    // Notified under the lock, as for Gate.
    void push(T item) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
        cv_.notify_all();
    }
    std::vector<T> items() const {
        std::lock_guard lock(mutex_);
        return items_;
    }
    bool waitForSize(std::size_t size) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, kHangLimit, [&] { return items_.size() >= size; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<T> items_;
};

struct ObservedChange {
    std::string keyPath;
    pf::Observable* object = nullptr;
    pf::Dictionary change;
    void* context = nullptr;
    std::thread::id thread;
};

/// Records every change it is told of; `onChange` runs inside the callback.
class RecordingObserver : public pf::KeyValueObserver {
public:
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override {
        ObservedChange record{keyPath, object, change, context, std::this_thread::get_id()};
        std::function<void(const ObservedChange&)> hook;
        {
            std::lock_guard lock(mutex_);
            changes_.push_back(record);
            hook = onChange;
        }
        if (hook) hook(record);
    }
    std::vector<ObservedChange> changes() const {
        std::lock_guard lock(mutex_);
        return changes_;
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return changes_.size();
    }

    std::function<void(const ObservedChange&)> onChange;  // set before registering

private:
    mutable std::mutex mutex_;
    std::vector<ObservedChange> changes_;
};

}  // namespace pftest
