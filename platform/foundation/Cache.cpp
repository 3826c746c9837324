/*
 * Keeps objects in a list ordered by use, least recently used first, with an index from key to
 * list position. Look-ups and stores move an entry to the back, and eviction starts at the front.
 * order_, index_ and totalCost_ must change together under mutex_. Objects that leave are moved
 * into locals first, so that the eviction handler and their destructors run after the unlock and
 * may call the cache again.
 */
#include "platform/foundation/Cache.h"

#include <utility>

namespace pf {

std::string Cache::name() const {
    std::lock_guard lock(mutex_);
    return name_;
}

void Cache::setName(std::string name) {
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
}

std::size_t Cache::totalCostLimit() const {
    std::lock_guard lock(mutex_);
    return totalCostLimit_;
}

void Cache::setTotalCostLimit(std::size_t limit) {
    Order evicted;
    {
        std::lock_guard lock(mutex_);
        totalCostLimit_ = limit;
        evicted = evictLocked();
    }
    reportEvicted(std::move(evicted));
}

std::size_t Cache::countLimit() const {
    std::lock_guard lock(mutex_);
    return countLimit_;
}

void Cache::setCountLimit(std::size_t limit) {
    Order evicted;
    {
        std::lock_guard lock(mutex_);
        countLimit_ = limit;
        evicted = evictLocked();
    }
    reportEvicted(std::move(evicted));
}

void Cache::setEvictionHandler(EvictionHandler handler) {
    std::lock_guard lock(mutex_);
    evictionHandler_ = std::move(handler);
}

ObjectPtr Cache::objectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // Splicing relinks the node in place, so the iterator held in index_ stays valid.
    order_.splice(order_.end(), order_, it->second);
    return it->second->object;
}

void Cache::setObject(const std::string& key, ObjectPtr object, std::size_t cost) {
    if (!object) {
        removeObjectForKey(key);
        return;
    }
    Order evicted;
    ObjectPtr replaced;  // released outside the lock
    {
        std::lock_guard lock(mutex_);
        if (auto it = index_.find(key); it != index_.end()) {
            // The old cost goes before the new one is added below: replacing a cost of 5 by 8 in a
            // total of 20 gives 23.
            totalCost_ -= it->second->cost;
            replaced = std::move(it->second->object);
            it->second->object = std::move(object);
            it->second->cost = cost;
            order_.splice(order_.end(), order_, it->second);
        } else {
            order_.push_back(Entry{key, std::move(object), cost});
            index_.emplace(key, std::prev(order_.end()));
        }
        totalCost_ += cost;
        // The entry just stored can be evicted itself: alone in the cache with cost 12 and a cost
        // limit of 10, it goes at once and is reported.
        evicted = evictLocked();
    }
    reportEvicted(std::move(evicted));
}

void Cache::removeObjectForKey(const std::string& key) {
    // Outlives the locked scope, so the object is released after the unlock. Removal by the caller
    // is not reported to the handler.
    Order removed;
    {
        std::lock_guard lock(mutex_);
        auto it = index_.find(key);
        if (it == index_.end()) return;
        totalCost_ -= it->second->cost;
        removed.splice(removed.end(), order_, it->second);
        index_.erase(it);
    }
}

void Cache::removeAllObjects() {
    Order removed;
    {
        std::lock_guard lock(mutex_);
        removed.swap(order_);
        index_.clear();
        totalCost_ = 0;
    }
}

// The caller must hold mutex_. A limit of 0 means no limit.
Cache::Order Cache::evictLocked() {
    Order evicted;
    while (countLimit_ > 0 && order_.size() > countLimit_) {
        totalCost_ -= order_.front().cost;
        // Has to come before the splice, after which front() is a different entry.
        index_.erase(order_.front().key);
        evicted.splice(evicted.end(), order_, order_.begin());
    }
    // Over the cost limit only entries that cost something are worth dropping.
    auto it = order_.begin();
    // With a limit of 10 and costs 0, 6 and 7 from the oldest on, the first is skipped, the second
    // is dropped and the total of 7 ends the loop.
    while (totalCostLimit_ > 0 && totalCost_ > totalCostLimit_ && it != order_.end()) {
        // Steps on before the splice, since the moved node then belongs to the other list.
        auto entry = it++;
        if (entry->cost == 0) continue;
        totalCost_ -= entry->cost;
        index_.erase(entry->key);
        evicted.splice(evicted.end(), order_, entry);
    }
    return evicted;
}

void Cache::reportEvicted(Order evicted) {
    if (evicted.empty()) return;
    EvictionHandler handler;
    {
        std::lock_guard lock(mutex_);
        // Copied so that it can be called without the lock, even if another thread replaces it
        // meanwhile.
        handler = evictionHandler_;
    }
    if (!handler) return;
    for (const auto& entry : evicted) handler(entry.key, entry.object);
}

}  // namespace pf
