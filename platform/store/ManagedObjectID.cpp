/*
 * Builds store identities in temporary or permanent form, turns a temporary one permanent in
 * place, and prints either form as a URI.
 */
#include "platform/store/ManagedObjectID.h"

#include "platform/store/EntityDescription.h"

namespace pf {

ManagedObjectID::ManagedObjectID(const EntityDescription* entity, std::uint64_t temporaryNumber, const void* owner)
    : entity_(entity), temporary_(temporaryNumber), owner_(owner) {}

ManagedObjectID::ManagedObjectID(const EntityDescription* entity, long long primaryKey, std::string storeIdentifier,
                                 const void* owner)
    : entity_(entity), owner_(owner), store_(std::move(storeIdentifier)), pk_(primaryKey) {}

void ManagedObjectID::makePermanent(long long primaryKey, const std::string& storeIdentifier) {
    store_ = storeIdentifier;
    // Stored last with release order, so a reader that loads a non-zero key also sees store_
    // filled in.
    pk_.store(primaryKey, std::memory_order_release);
}

std::string ManagedObjectID::URIRepresentation() const {
    // Read once, so the test and the printed number agree even if makePermanent() runs meanwhile.
    long long pk = primaryKey();
    if (pk == 0) return "pfstore:///" + entity_->name() + "/t" + std::to_string(temporary_);
    return "pfstore://" + store_ + "/" + entity_->name() + "/p" + std::to_string(pk);
}

std::string ManagedObjectID::description() const {
    return "<" + URIRepresentation() + ">";
}

}  // namespace pf
