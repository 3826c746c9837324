#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/store/AttributeDescription.h"
#include "platform/store/RelationshipDescription.h"

namespace pf {

namespace store_internal {
/// Lets name lookups take a string_view without making a string.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

/// Property name -> index, for the lookup behind every value read or set
/// by key: open addressing over a power-of-two table. Names are short
/// identifiers, so a name is summed up by its length and its first and last
/// eight bytes: they make the hash and settle the compare, bytes between
/// them (names longer than 16) are compared apart.
class NameTable {
public:
    /// The names must outlive the table.
    void assign(const std::vector<const std::string*>& names);
    int find(std::string_view name) const noexcept {
        if (slots_.empty()) return -1;
        const Key k = keyOf(name);
        for (std::size_t i = hash(k) & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.index < 0) return -1;
            if (s.key.head == k.head && s.key.tail == k.tail && s.key.size == k.size &&
                (k.size <= 16 || std::memcmp(s.data + 8, name.data() + 8, k.size - 16) == 0))
                return s.index;
        }
    }

private:
    struct Key {
        std::uint64_t head = 0, tail = 0;
        std::size_t size = 0;
    };
    struct Slot {
        Key key;
        const char* data = nullptr;
        int index = -1;
    };
    static Key keyOf(std::string_view s) noexcept {
        Key k;
        k.size = s.size();
        if (s.size() >= 8) {
            std::memcpy(&k.head, s.data(), 8);
            std::memcpy(&k.tail, s.data() + s.size() - 8, 8);
        } else {
            for (char c : s) k.head = (k.head << 8) | static_cast<unsigned char>(c);
        }
        return k;
    }
    static std::size_t hash(const Key& k) noexcept {
        std::uint64_t h = (k.head ^ (k.tail * 0x9E3779B97F4A7C15ull) ^ k.size) * 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};
}  // namespace store_internal

class ManagedObject;
class ManagedObjectContext;

/// An entity of the model: its class, parent entity, attributes and
/// relationships. Declared in code through `ManagedObjectModel::addEntity`;
/// read-only once the model is finished.
class EntityDescription {
public:
    using Factory = std::function<std::shared_ptr<ManagedObject>()>;

    explicit EntityDescription(std::string name);
    EntityDescription(const EntityDescription&) = delete;
    EntityDescription& operator=(const EntityDescription&) = delete;

    const std::string& name() const { return name_; }

    /// The class of the entity's objects (the plain managed object by default).
    template <class T>
    EntityDescription& setManagedObjectClass(std::string className) {
        className_ = std::move(className);
        factory_ = [] { return std::shared_ptr<ManagedObject>(std::make_shared<T>()); };
        return *this;
    }
    const std::string& managedObjectClassName() const { return className_; }

    /// The parent entity, by name: this entity inherits its properties, and
    /// a fetch of the parent finds objects of this one.
    EntityDescription& setParentEntity(std::string parentName) {
        parentName_ = std::move(parentName);
        return *this;
    }
    const std::string& parentEntityName() const { return parentName_; }
    /// Abstract entities have no objects of their own.
    EntityDescription& setAbstract(bool abstract) {
        abstract_ = abstract;
        return *this;
    }
    bool isAbstract() const { return abstract_; }
    /// The name this entity had in an older model version.
    EntityDescription& setRenamingIdentifier(std::string oldName) {
        renamingIdentifier_ = std::move(oldName);
        return *this;
    }
    const std::string& renamingIdentifier() const { return renamingIdentifier_; }

    AttributeDescription& addAttribute(std::string name, AttributeType type);
    RelationshipDescription& addToOneRelationship(std::string name, std::string destinationEntityName);
    RelationshipDescription& addToManyRelationship(std::string name, std::string destinationEntityName);
    /// An index over several stored attributes of this entity (inherited
    /// ones too), in the order given, for queries that test the first ones
    /// for equality and range over or sort by the next one.
    EntityDescription& addCompoundIndex(std::vector<std::string> attributeNames) {
        compoundIndexes_.push_back(std::move(attributeNames));
        return *this;
    }
    const std::vector<std::vector<std::string>>& compoundIndexes() const { return compoundIndexes_; }

    // Available once the model is finished.
    const EntityDescription* superentity() const { return superentity_; }
    const std::vector<const EntityDescription*>& subentities() const { return subentities_; }
    /// The topmost ancestor (this entity when it has no parent).
    const EntityDescription* rootEntity() const { return root_; }
    /// Attributes and relationships, inherited ones first.
    const std::vector<const AttributeDescription*>& attributes() const { return attributes_; }
    const std::vector<const RelationshipDescription*>& relationships() const { return relationships_; }
    /// Index into `attributes()`, or -1.
    int attributeIndex(std::string_view name) const { return attributeTable_.find(name); }
    /// Index into `relationships()`, or -1.
    int relationshipIndex(std::string_view name) const { return relationshipTable_.find(name); }
    const AttributeDescription* attributeNamed(std::string_view name) const;
    const RelationshipDescription* relationshipNamed(std::string_view name) const;
    /// True when this entity is `other` or descends from it.
    bool isKindOfEntity(const EntityDescription& other) const;
    /// This entity and every descendant, depth first.
    std::vector<const EntityDescription*> selfAndDescendants() const;
    /// Number of the entity within its model (1 and up).
    int entityNumber() const { return number_; }

    /// Makes a new, unattached object of the entity's class.
    std::shared_ptr<ManagedObject> makeObject() const;

private:
    friend class ManagedObjectModel;
    friend class ManagedObjectContext;

    std::string name_;
    std::string className_;
    Factory factory_;
    std::string parentName_;
    bool abstract_ = false;
    std::string renamingIdentifier_;
    std::vector<std::unique_ptr<AttributeDescription>> ownAttributes_;
    std::vector<std::unique_ptr<RelationshipDescription>> ownRelationships_;
    std::vector<std::vector<std::string>> compoundIndexes_;

    const EntityDescription* superentity_ = nullptr;
    const EntityDescription* root_ = nullptr;
    std::vector<const EntityDescription*> subentities_;
    std::vector<const AttributeDescription*> attributes_;
    std::vector<const RelationshipDescription*> relationships_;
    /// What a new object holds: each attribute's default in its type's form.
    std::vector<Value> initialValues_;
    /// Indexes of the transient attributes.
    std::vector<std::size_t> transientAttributes_;
    std::unordered_map<std::string, int, store_internal::NameHash, std::equal_to<>> attributeIndex_;
    std::unordered_map<std::string, int, store_internal::NameHash, std::equal_to<>> relationshipIndex_;
    // The same, for lookups once the model is finished.
    store_internal::NameTable attributeTable_;
    store_internal::NameTable relationshipTable_;
    int number_ = 0;
    int depth_ = 0;
};

}  // namespace pf
