/*
 * Builds up an entity's own attributes and relationships, and answers lookups and hierarchy
 * questions about it. The add methods fill owning lists, while lookups by name go through a hash
 * table to an index into separate lists of plain pointers. A property just added is therefore not
 * found by name until those lists and tables are filled.
 */
#include "platform/store/EntityDescription.h"

#include "platform/store/ManagedObject.h"

namespace pf {

const char* attributeTypeName(AttributeType type) {
    switch (type) {
        case AttributeType::Integer16:
            return "integer16";
        case AttributeType::Integer32:
            return "integer32";
        case AttributeType::Integer64:
            return "integer64";
        case AttributeType::Double:
            return "double";
        case AttributeType::Float:
            return "float";
        case AttributeType::String:
            return "string";
        case AttributeType::Boolean:
            return "boolean";
        case AttributeType::Date:
            return "date";
        case AttributeType::Binary:
            return "binary";
        case AttributeType::Transformable:
            return "transformable";
    }
    return "unknown";
}

EntityDescription::EntityDescription(std::string name) : name_(std::move(name)) {}

AttributeDescription& EntityDescription::addAttribute(std::string name, AttributeType type) {
    // Each description sits behind its own unique_ptr, so the returned reference stays valid when
    // later additions make the vector grow.
    ownAttributes_.push_back(std::make_unique<AttributeDescription>(std::move(name), type));
    return *ownAttributes_.back();
}

RelationshipDescription& EntityDescription::addToOneRelationship(std::string name, std::string destinationEntityName) {
    ownRelationships_.push_back(
        std::make_unique<RelationshipDescription>(std::move(name), std::move(destinationEntityName), false));
    return *ownRelationships_.back();
}

RelationshipDescription& EntityDescription::addToManyRelationship(std::string name, std::string destinationEntityName) {
    ownRelationships_.push_back(
        std::make_unique<RelationshipDescription>(std::move(name), std::move(destinationEntityName), true));
    return *ownRelationships_.back();
}

namespace store_internal {

void NameTable::assign(const std::vector<const std::string*>& names) {
    // The table size is the smallest power of two that is at least twice the name count: 3 names
    // give 8 slots and mask 7. Being at most half full, the table has an empty slot to end each
    // probe in find.
    std::size_t size = 1;
    while (size < names.size() * 2) size *= 2;
    slots_.assign(names.empty() ? 0 : size, Slot{});
    mask_ = size - 1;
    for (std::size_t n = 0; n < names.size(); ++n) {
        Key k = keyOf(*names[n]);
        std::size_t i = hash(k) & mask_;
        while (slots_[i].index >= 0) i = (i + 1) & mask_;
        slots_[i] = Slot{k, names[n]->data(), static_cast<int>(n)};
    }
}

}  // namespace store_internal

const AttributeDescription* EntityDescription::attributeNamed(std::string_view name) const {
    int i = attributeIndex(name);
    return i < 0 ? nullptr : attributes_[static_cast<std::size_t>(i)];
}

const RelationshipDescription* EntityDescription::relationshipNamed(std::string_view name) const {
    int i = relationshipIndex(name);
    return i < 0 ? nullptr : relationships_[static_cast<std::size_t>(i)];
}

bool EntityDescription::isKindOfEntity(const EntityDescription& other) const {
    // Entities are compared by address, so a namesake from another model does not match.
    for (const EntityDescription* e = this; e; e = e->superentity_) {
        if (e == &other) return true;
    }
    return false;
}

std::vector<const EntityDescription*> EntityDescription::selfAndDescendants() const {
    std::vector<const EntityDescription*> out{this};
    // The list doubles as a work queue: children are appended while it is scanned, so parents come
    // before their children, level by level. The loop uses an index because push_back may
    // invalidate iterators.
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (auto* sub : out[i]->subentities_) out.push_back(sub);
    }
    return out;
}

std::shared_ptr<ManagedObject> EntityDescription::makeObject() const {
    if (factory_) return factory_();
    return std::make_shared<ManagedObject>();
}

}  // namespace pf
