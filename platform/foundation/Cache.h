#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/foundation/Object.h"

namespace pf {

/// A thread-safe memory cache of objects by string key. When a total cost or
/// count limit is set (0: none) and exceeded, the least recently used
/// entries are evicted first (for the cost limit, those that cost something);
/// an object that alone costs more than the limit is not kept. Any member may
/// be called from any thread.
class Cache : public Object {
public:
    /// Told of each object evicted to honour a limit, after it has left the
    /// cache, on the thread that caused the eviction.
    using EvictionHandler = std::function<void(const std::string& key, const ObjectPtr& object)>;

    Cache() = default;

    std::string name() const;
    void setName(std::string name);

    std::size_t totalCostLimit() const;
    void setTotalCostLimit(std::size_t limit);
    std::size_t countLimit() const;
    void setCountLimit(std::size_t limit);

    void setEvictionHandler(EvictionHandler handler);

    /// The object, or null; a hit makes the entry the most recently used.
    ObjectPtr objectForKey(const std::string& key);
    /// Adds or replaces an entry; a null object removes the key.
    void setObject(const std::string& key, ObjectPtr object, std::size_t cost = 0);
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();

private:
    struct Entry {
        std::string key;
        ObjectPtr object;
        std::size_t cost = 0;
    };
    using Order = std::list<Entry>;  // least recently used first

    /// Drops entries until the limits hold; returns what it dropped.
    Order evictLocked();
    void reportEvicted(Order evicted);

    mutable std::mutex mutex_;
    std::string name_;
    std::size_t totalCostLimit_ = 0;
    std::size_t countLimit_ = 0;
    std::size_t totalCost_ = 0;
    EvictionHandler evictionHandler_;
    Order order_;
    std::unordered_map<std::string, Order::iterator> index_;
};

}  // namespace pf
