/*
 * Keeps one shared identifier object per temporary number and per primary key while someone holds
 * it. The maps hold weak references, so they keep no identifier alive, and one mutex guards both.
 * Saving moves an entry from the temporary map to the permanent one without replacing the object.
 */
#include "platform/store/internal/IDRegistry.h"

#include <atomic>

namespace pf::store_internal {

namespace {
std::atomic<std::uint64_t> nextTemporary{1};
}

// Call with the mutex held. The next threshold is twice the survivors, at least 1024: 1500 left
// gives 3000, which keeps full scans rare.
template <class Map>
void IDRegistry::sweepLocked(Map& map, std::size_t& threshold) {
    if (map.size() < threshold) return;
    for (auto it = map.begin(); it != map.end();) {
        it = it->second.expired() ? map.erase(it) : std::next(it);
    }
    threshold = std::max<std::size_t>(1024, map.size() * 2);
}

ManagedObjectIDPtr IDRegistry::temporary(const EntityDescription* entity) {
    // The counter is shared by all registries; relaxed order is enough because only uniqueness
    // matters.
    std::uint64_t number = nextTemporary.fetch_add(1, std::memory_order_relaxed);
    auto id = std::make_shared<ManagedObjectID>(entity, number, owner_);
    std::lock_guard lock(mutex_);
    sweepLocked(temporary_, temporarySweepAt_);
    temporary_[number] = id;
    return id;
}

// The key alone decides: a live identifier is returned whatever `entity` says.
ManagedObjectIDPtr IDRegistry::permanentLocked(const EntityDescription* entity, long long pk) {
    auto& slot = permanent_[pk];
    if (auto existing = slot.lock()) return existing;
    auto id = std::make_shared<ManagedObjectID>(entity, pk, store_, owner_);
    slot = id;
    if (permanent_.size() >= permanentSweepAt_) sweepLocked(permanent_, permanentSweepAt_);
    return id;
}

ManagedObjectIDPtr IDRegistry::permanent(const EntityDescription* entity, long long pk) {
    std::lock_guard lock(mutex_);
    return permanentLocked(entity, pk);
}

void IDRegistry::makePermanent(const std::vector<std::pair<ManagedObjectIDPtr, long long>>& saved) {
    std::lock_guard lock(mutex_);
    for (auto& [id, pk] : saved) {
        // Erased first, while the identifier still has its temporary number.
        temporary_.erase(id->temporaryNumber());
        id->makePermanent(pk, store_);
        permanent_[pk] = id;
    }
    if (permanent_.size() >= permanentSweepAt_) sweepLocked(permanent_, permanentSweepAt_);
}

ManagedObjectIDPtr IDRegistry::findPermanent(long long pk) {
    std::lock_guard lock(mutex_);
    auto it = permanent_.find(pk);
    return it == permanent_.end() ? nullptr : it->second.lock();
}

ManagedObjectIDPtr IDRegistry::findTemporary(std::uint64_t number) {
    std::lock_guard lock(mutex_);
    auto it = temporary_.find(number);
    return it == temporary_.end() ? nullptr : it->second.lock();
}

}  // namespace pf::store_internal
