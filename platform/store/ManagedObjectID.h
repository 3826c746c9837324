#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"

namespace pf {

class EntityDescription;

/// The identity of a stored object, the same in every context of one
/// coordinator. A new object has a temporary identifier until the store
/// first saves it; then this very identifier turns permanent, so whoever
/// holds it keeps a valid identity. Two identifiers are equal when they are
/// the same object.
class ManagedObjectID : public Object {
public:
    ManagedObjectID(const EntityDescription* entity, std::uint64_t temporaryNumber, const void* owner);
    ManagedObjectID(const EntityDescription* entity, long long primaryKey, std::string storeIdentifier,
                    const void* owner);

    const EntityDescription& entity() const { return *entity_; }
    bool isTemporaryID() const { return primaryKey() == 0; }
    /// The printable form: "pfstore://<store>/<Entity>/p<n>" or, while
    /// temporary, "pfstore:///<Entity>/t<n>". The coordinator turns it back
    /// into the identifier.
    std::string URIRepresentation() const;

    std::string description() const override;

    // Store internals.
    long long primaryKey() const { return pk_.load(std::memory_order_acquire); }
    std::uint64_t temporaryNumber() const { return temporary_; }
    const void* owner() const { return owner_; }
    /// Once, when the store has saved the object.
    void makePermanent(long long primaryKey, const std::string& storeIdentifier);

private:
    const EntityDescription* entity_;
    std::uint64_t temporary_ = 0;
    const void* owner_;
    std::string store_;  // written before pk_ is published
    std::atomic<long long> pk_{0};
};

using ManagedObjectIDPtr = std::shared_ptr<ManagedObjectID>;

}  // namespace pf
