#pragma once

// A fetch request resolved against the model: key paths become chains of
// relationships ending in an attribute, constants take the attribute's
// type. The SQL compiler and in-memory evaluation both work from this form,
// so they decide every case alike.

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObjectModel.h"

namespace pf::store_internal {

struct BoundKeyPath {
    /// To-one relationships crossed, in order.
    std::vector<const RelationshipDescription*> hops;
    /// The entity the last component belongs to.
    const EntityDescription* entity = nullptr;
    int attribute = -1;     // index in entity->attributes()
    int relationship = -1;  // a to-one, index in entity->relationships()
    bool self = false;      // the object itself

    const AttributeDescription* attributeDescription() const {
        return attribute >= 0 ? entity->attributes()[static_cast<std::size_t>(attribute)] : nullptr;
    }
};

struct BoundPredicate {
    Predicate::Kind kind = Predicate::Kind::True;
    Predicate::Operator op = Predicate::Operator::Equal;
    unsigned options = 0;
    BoundKeyPath path;
    /// In the attribute's type; identifiers for objects; an array for IN.
    Value constant;
    /// 0 or 1 when the comparison is decided whatever the object holds
    /// (a constant that cannot be of the attribute's type).
    int decided = -1;
    std::vector<BoundPredicate> children;
    /// KindOfEntity: the entities that match.
    std::vector<const EntityDescription*> kinds;
};

struct BoundSort {
    BoundKeyPath path;
    SortDescriptor descriptor;
};

struct BoundProperty {
    std::string name;
    Expression::Function function = Expression::Function::KeyPath;
    BoundKeyPath path;
    AttributeType resultType = AttributeType::String;
    bool isRelationship = false;
};

struct FetchPlan {
    const EntityDescription* entity = nullptr;
    bool includesSubentities = true;
    bool includesPropertyValues = true;
    std::optional<BoundPredicate> predicate;
    std::vector<BoundSort> sorts;
    std::size_t limit = 0;
    std::size_t offset = 0;
    // Dictionary fetches.
    std::vector<BoundProperty> properties;
    std::vector<BoundProperty> groupBy;

    /// The entities whose objects the fetch may return.
    std::vector<const EntityDescription*> entities() const;
};

/// Resolves a request; none, with an error naming the fault, when an entity
/// or key does not exist or a key path crosses a to-many relationship.
/// `owner` identifies the coordinator, whose identifiers alone can match.
std::optional<FetchPlan> planFetch(const FetchRequest& request, const ManagedObjectModel& model, const void* owner,
                                   bool forDictionaries, ErrorPtr* error);

/// What in-memory evaluation reads from an object.
class Subject {
public:
    virtual ~Subject() = default;
    /// The value at the key path: attribute values in their canonical form,
    /// to-one relationships and "self" as object identifiers.
    virtual Value valueAt(const BoundKeyPath& path) = 0;
    virtual const EntityDescription& subjectEntity() = 0;
};

bool evaluate(const BoundPredicate& predicate, Subject& subject);

}  // namespace pf::store_internal
