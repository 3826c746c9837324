#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/store/ManagedObjectID.h"

namespace pf::store_internal {

/// Hands out object identifiers so that one stored row has one identifier
/// object at a time, which lets identifiers compare by identity.
class IDRegistry {
public:
    explicit IDRegistry(const void* owner) : owner_(owner) {}

    ManagedObjectIDPtr temporary(const EntityDescription* entity);
    /// The identifier of a stored row; `entity` is used when none is alive.
    ManagedObjectIDPtr permanent(const EntityDescription* entity, long long pk);
    /// The same, for many rows under one lock.
    class Batch {
    public:
        explicit Batch(IDRegistry& r) : registry_(r), lock_(r.mutex_) {}
        ManagedObjectIDPtr permanent(const EntityDescription* entity, long long pk) {
            return registry_.permanentLocked(entity, pk);
        }

    private:
        IDRegistry& registry_;
        std::lock_guard<std::mutex> lock_;
    };
    /// After the store saved new objects.
    void makePermanent(const std::vector<std::pair<ManagedObjectIDPtr, long long>>& saved);
    /// Live identifiers by their parts (for URIs); null when none is alive.
    ManagedObjectIDPtr findPermanent(long long pk);
    ManagedObjectIDPtr findTemporary(std::uint64_t number);

    void setStoreIdentifier(std::string identifier) {
        std::lock_guard lock(mutex_);
        store_ = std::move(identifier);
    }
    std::string storeIdentifier() const {
        std::lock_guard lock(mutex_);
        return store_;
    }
    const void* owner() const { return owner_; }

private:
    ManagedObjectIDPtr permanentLocked(const EntityDescription* entity, long long pk);
    template <class Map>
    void sweepLocked(Map& map, std::size_t& threshold);

    const void* owner_;
    mutable std::mutex mutex_;
    std::string store_;
    std::unordered_map<long long, std::weak_ptr<ManagedObjectID>> permanent_;
    std::unordered_map<std::uint64_t, std::weak_ptr<ManagedObjectID>> temporary_;
    std::size_t permanentSweepAt_ = 1024;
    std::size_t temporarySweepAt_ = 1024;
};

}  // namespace pf::store_internal
