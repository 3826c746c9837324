#pragma once

#include <string>

namespace pf {

class EntityDescription;

/// What deleting the source object does to the destination, with the
/// platform's numbers.
enum class DeleteRule {
    NoAction = 0,
    Nullify = 1,
    Cascade = 2,
    /// The save fails while the relationship still holds objects.
    Deny = 3,
};

/// A to-one or to-many relationship of an entity, declared in code.
class RelationshipDescription {
public:
    RelationshipDescription(std::string name, std::string destinationEntityName, bool toMany)
        : name_(std::move(name)), destinationName_(std::move(destinationEntityName)), toMany_(toMany) {}

    const std::string& name() const { return name_; }
    const std::string& destinationEntityName() const { return destinationName_; }
    bool isToMany() const { return toMany_; }

    const std::string& inverseName() const { return inverseName_; }
    RelationshipDescription& setInverse(std::string inverseName) {
        inverseName_ = std::move(inverseName);
        return *this;
    }
    DeleteRule deleteRule() const { return deleteRule_; }
    RelationshipDescription& setDeleteRule(DeleteRule rule) {
        deleteRule_ = rule;
        return *this;
    }
    /// A to-one that is not optional must be set when saved.
    bool isOptional() const { return optional_; }
    RelationshipDescription& setOptional(bool optional) {
        optional_ = optional;
        return *this;
    }
    const std::string& renamingIdentifier() const { return renamingIdentifier_; }
    RelationshipDescription& setRenamingIdentifier(std::string oldName) {
        renamingIdentifier_ = std::move(oldName);
        return *this;
    }

    // Resolved when the model is finished.
    const EntityDescription* destinationEntity() const { return destination_; }
    const RelationshipDescription* inverseRelationship() const { return inverse_; }

private:
    friend class ManagedObjectModel;

    std::string name_;
    std::string destinationName_;
    bool toMany_;
    std::string inverseName_;
    DeleteRule deleteRule_ = DeleteRule::Nullify;
    bool optional_ = true;
    std::string renamingIdentifier_;
    const EntityDescription* destination_ = nullptr;
    const RelationshipDescription* inverse_ = nullptr;
};

}  // namespace pf
