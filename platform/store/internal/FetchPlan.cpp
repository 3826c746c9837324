/*
 * Binds a fetch request to the model's descriptions and evaluates bound predicates in memory.
 * planFetch resolves the entity first, then the predicate, the sorts and, for dictionary fetches,
 * the properties and grouping; key paths all go through bindKeyPath, and the first fault ends
 * planning with its text in the error. A comparison whose outcome follows from its constant alone
 * is settled while binding, through `decided`, so evaluate never reads the object for it. A
 * constant of the wrong type is therefore an answer, not a fault.
 */
#include "platform/store/internal/FetchPlan.h"

#include <algorithm>

#include "platform/store/ManagedObject.h"
#include "platform/store/StoreErrors.h"
#include "platform/store/internal/PredicateEvaluation.h"
#include "platform/store/internal/ValueCoding.h"

namespace pf::store_internal {

namespace {

ErrorPtr fetchError(const std::string& what) {
    return Error::withDescription(kCocoaErrorDomain, kCoreDataError, what);
}

// Walks the path one component at a time, moving out.entity along to-one relationships. From an
// employee entity, "department.name" puts department in hops, makes its destination the entity and
// ends with the attribute index of name. On success exactly one of self, attribute and
// relationship is set. On failure `out` may be half filled, so callers must drop it.
bool bindKeyPath(const EntityDescription& start, const std::string& text, BoundKeyPath& out, std::string& why) {
    out = BoundKeyPath{};
    out.entity = &start;
    std::size_t begin = 0;
    for (;;) {
        std::size_t dot = text.find('.', begin);
        std::string part = text.substr(begin, dot == std::string::npos ? std::string::npos : dot - begin);
        bool last = dot == std::string::npos;
        if (part == "self" || part == "SELF") {
            // Accepted only as the whole path: both "self.name" and "department.self" fail here.
            if (!last || begin != 0) {
                why = "\"self\" must stand alone in key path \"" + text + "\"";
                return false;
            }
            out.self = true;
            return true;
        }
        if (int a = out.entity->attributeIndex(part); a >= 0) {
            if (!last) {
                why = "key path \"" + text + "\" continues after the attribute \"" + part + "\"";
                return false;
            }
            // Transient values have no stored column, so a plan that SQL must also be able to run
            // cannot refer to them.
            if (out.entity->attributes()[static_cast<std::size_t>(a)]->isTransient()) {
                why = "transient attribute \"" + part + "\" is not stored";
                return false;
            }
            out.attribute = a;
            return true;
        }
        int r = out.entity->relationshipIndex(part);
        if (r < 0) {
            why = "keypath " + text + " not found in entity " + start.name();
            return false;
        }
        auto* rel = out.entity->relationships()[static_cast<std::size_t>(r)];
        if (rel->isToMany()) {
            why = "key path \"" + text + "\" crosses the to-many relationship \"" + part + "\"";
            return false;
        }
        // A path ending in a relationship leaves out.entity at the entity that declares it, since
        // the index counts in that entity's relationships; only a relationship that is crossed
        // goes into hops.
        if (last) {
            out.relationship = r;
            return true;
        }
        out.hops.push_back(rel);
        out.entity = rel->destinationEntity();
        begin = dot + 1;
    }
}

// An object constant as the identifier that rows can hold; none for nil;
// null when it cannot match anything of this coordinator.
bool objectConstant(const Value& v, const void* owner, Value& out) {
    // Nil is a valid constant and comes back as an empty value with true; false is kept for
    // constants that can match no object here.
    if (!v.hasValue()) {
        out = Value();
        return true;
    }
    ManagedObjectIDPtr id = v.objectAs<ManagedObjectID>();
    if (!id) {
        if (auto object = v.objectAs<ManagedObject>()) id = object->objectID();
    }
    // Identifiers of another coordinator are refused, so comparing with a foreign object is
    // decided as unequal instead of being looked up.
    if (!id || id->owner() != owner) return false;
    out = Value(ObjectPtr(id));
    return true;
}

using Op = Predicate::Operator;

bool isStringOperator(Op op) {
    return op == Op::BeginsWith || op == Op::EndsWith || op == Op::Contains || op == Op::Like || op == Op::Matches;
}

// What a comparison answers when its constant can never equal a value of
// the key's type (mirrors evaluateComparison).
int undecidable(Op op) {
    return op == Op::NotEqual ? 1 : 0;
}

// Returns false only when the request itself is at fault. Otherwise it leaves either a constant
// ready to compare or `decided` set to 0 or 1. The checks run in a fixed order: object keys are
// limited to equality and IN before the string branch, which relies on attributeDescription() not
// being null.
bool bindComparison(const Predicate::Node& n, const EntityDescription& entity, const void* owner, BoundPredicate& out,
                    std::string& why) {
    out.kind = Predicate::Kind::Comparison;
    out.op = n.op;
    out.options = n.options;
    if (!bindKeyPath(entity, n.keyPath, out.path, why)) return false;

    bool objectKey = out.path.self || out.path.relationship >= 0;
    // Two results in one: false means the constant cannot be of the key's type, while true with an
    // empty `converted` means the constant was nil. The callers below treat these differently.
    auto convert = [&](const Value& v, Value& converted) -> bool {
        if (objectKey) return objectConstant(v, owner, converted);
        auto* attribute = out.path.attributeDescription();
        if (!v.hasValue()) {
            converted = Value();
            return true;
        }
        switch (attribute->attributeType()) {
            case AttributeType::String:
                converted = v.isString() ? v : Value();
                break;
            case AttributeType::Date:
                converted = v.isDate() ? v : Value();
                break;
            case AttributeType::Binary:
                converted = v.isData() ? v : Value();
                break;
            case AttributeType::Transformable:
                converted = Value();
                break;
            default:
                // Numbers compare by value whatever their kind, so 4.5 is not
                // taken for 4.
                converted = v.isNumber() ? v : Value();
                break;
        }
        return converted.hasValue();
    };

    // Checked before the constant is looked at, so even a test against nil is refused for archived
    // attributes.
    if (!objectKey && out.path.attributeDescription()->attributeType() == AttributeType::Transformable) {
        why = "archived attribute \"" + n.keyPath + "\" cannot be compared";
        return false;
    }
    if (objectKey && n.op != Op::Equal && n.op != Op::NotEqual && n.op != Op::In) {
        why = "objects at \"" + n.keyPath + "\" can only be tested for equality";
        return false;
    }
    if (isStringOperator(n.op)) {
        auto* attribute = out.path.attributeDescription();
        // A string operator on a non-string attribute, or with a constant that is no string,
        // matches nothing; `age BEGINSWITH "4"` binds to decided 0.
        if (attribute->attributeType() != AttributeType::String || !n.constant.isString()) {
            out.decided = 0;
            return true;
        }
        out.constant = n.constant;
        return true;
    }
    if (n.op == Op::In) {
        const Array* list = n.constant.array();
        Array converted;
        if (list) {
            // Nil elements and those of the wrong type drop out, as they can match nothing. For a
            // number attribute, IN {3, "x", nil} keeps just 3, while IN {"x"} keeps nothing and is
            // decided as 0.
            for (auto& element : *list) {
                Value c;
                if (element.hasValue() && convert(element, c) && c.hasValue()) converted.push_back(std::move(c));
            }
        }
        if (converted.empty()) {
            out.decided = 0;
            return true;
        }
        out.constant = Value(std::move(converted));
        return true;
    }
    Value converted;
    // With a number attribute, `age == "x"` becomes 0 and `age != "x"` becomes 1, whatever the
    // object holds.
    if (!convert(n.constant, converted)) {
        out.decided = undecidable(n.op);
        return true;
    }
    // Only equality and inequality have a meaning for nil; they keep the empty constant and are
    // compared per object.
    if (!converted.hasValue() && n.op != Op::Equal && n.op != Op::NotEqual) {
        out.decided = 0;  // ordering against nil
        return true;
    }
    out.constant = std::move(converted);
    return true;
}

// Binds the tree recursively, each node keeping its children in the order of the source.
// KindOfEntity is expanded to the full list of matching entities here, so evaluation needs no
// model.
bool bindPredicate(const Predicate& p, const EntityDescription& entity, const ManagedObjectModel& model,
                   const void* owner, BoundPredicate& out, std::string& why) {
    const auto& n = p.node();
    out = BoundPredicate{};
    out.kind = n.kind;
    switch (n.kind) {
        case Predicate::Kind::True:
        case Predicate::Kind::False:
            return true;
        case Predicate::Kind::And:
        case Predicate::Kind::Or:
        case Predicate::Kind::Not:
            // evaluate reads the first child of a NOT without checking that there is one; this
            // test makes that valid.
            if (n.kind == Predicate::Kind::Not && n.children.size() != 1) {
                why = "NOT takes one predicate";
                return false;
            }
            for (auto& c : n.children) {
                out.children.emplace_back();
                if (!bindPredicate(c, entity, model, owner, out.children.back(), why)) return false;
            }
            return true;
        case Predicate::Kind::KindOfEntity: {
            auto* kind = model.entityNamed(n.entityName);
            if (!kind) {
                why = "no entity named " + n.entityName;
                return false;
            }
            out.kinds = kind->selfAndDescendants();
            return true;
        }
        case Predicate::Kind::Comparison:
            return bindComparison(n, entity, owner, out, why);
    }
    return false;
}

}  // namespace

std::vector<const EntityDescription*> FetchPlan::entities() const {
    if (!includesSubentities) return {entity};
    return entity->selfAndDescendants();
}

// `error` may be null, and is written only on failure. A request without a predicate leaves
// plan.predicate unset.
std::optional<FetchPlan> planFetch(const FetchRequest& request, const ManagedObjectModel& model, const void* owner,
                                   bool forDictionaries, ErrorPtr* error) {
    auto fail = [&](const std::string& why) -> std::optional<FetchPlan> {
        if (error) *error = fetchError(why);
        return std::nullopt;
    };
    FetchPlan plan;
    plan.entity = model.entityNamed(request.entityName());
    if (!plan.entity) return fail("no entity named \"" + request.entityName() + "\"");
    plan.includesSubentities = request.includesSubentities();
    plan.includesPropertyValues = request.includesPropertyValues();
    plan.limit = request.fetchLimit();
    plan.offset = request.fetchOffset();
    std::string why;
    if (auto& p = request.predicate()) {
        BoundPredicate bound;
        if (!bindPredicate(*p, *plan.entity, model, owner, bound, why)) return fail(why);
        plan.predicate = std::move(bound);
    }
    for (auto& s : request.sortDescriptors()) {
        BoundSort bound{{}, s};
        if (!bindKeyPath(*plan.entity, s.key(), bound.path, why)) return fail(why);
        // Only attributes give an order, so "department" and "self" are refused here while
        // "department.name" passes.
        if (bound.path.attribute < 0) return fail("cannot sort by \"" + s.key() + "\"");
        plan.sorts.push_back(std::move(bound));
    }
    // Object fetches stop here, so faults in the properties to fetch or to group by are not
    // reported for them.
    if (!forDictionaries) return plan;

    auto bindProperty = [&](const std::string& name, Expression::Function function, const std::string& path,
                            AttributeType type, BoundProperty& out) -> bool {
        out.name = name;
        out.function = function;
        out.resultType = type;
        if (!bindKeyPath(*plan.entity, path, out.path, why)) return false;
        if (out.path.self) {
            why = "\"self\" is no property";
            return false;
        }
        out.isRelationship = out.path.relationship >= 0;
        // A plain key path takes the attribute's own type, replacing the String that callers pass
        // as a filler. Aggregates keep the result type their description gives.
        if (function == Expression::Function::KeyPath && !out.isRelationship)
            out.resultType = out.path.attributeDescription()->attributeType();
        // A relationship can be counted or fetched as it is, but has no value to sum or compare.
        if (function != Expression::Function::KeyPath && function != Expression::Function::Count &&
            out.isRelationship) {
            why = "cannot aggregate the relationship \"" + path + "\"";
            return false;
        }
        return true;
    };
    // With no properties named, the entity's stored attributes are taken in model order;
    // relationships must be asked for by name.
    if (request.propertiesToFetch().empty()) {
        for (auto* a : plan.entity->attributes()) {
            if (a->isTransient()) continue;
            BoundProperty p;
            if (!bindProperty(a->name(), Expression::Function::KeyPath, a->name(), a->attributeType(), p))
                return fail(why);
            plan.properties.push_back(std::move(p));
        }
    }
    for (auto& property : request.propertiesToFetch()) {
        BoundProperty p;
        bool ok = false;
        if (auto name = std::get_if<std::string>(&property)) {
            ok = bindProperty(*name, Expression::Function::KeyPath, *name, AttributeType::String, p);
        } else {
            auto& d = std::get<ExpressionDescription>(property);
            ok = bindProperty(d.name(), d.expression().function(), d.expression().keyPathString(),
                              d.expressionResultType(), p);
        }
        if (!ok) return fail(why);
        plan.properties.push_back(std::move(p));
    }
    for (auto& name : request.propertiesToGroupBy()) {
        BoundProperty p;
        if (!bindProperty(name, Expression::Function::KeyPath, name, AttributeType::String, p)) return fail(why);
        plan.groupBy.push_back(std::move(p));
    }
    return plan;
}

// Expects a predicate that bindPredicate accepted. AND and OR stop at the first child that settles
// them; with no children, AND is true and OR is false.
bool evaluate(const BoundPredicate& p, Subject& subject) {
    switch (p.kind) {
        case Predicate::Kind::True:
            return true;
        case Predicate::Kind::False:
            return false;
        case Predicate::Kind::And:
            for (auto& c : p.children) {
                if (!evaluate(c, subject)) return false;
            }
            return true;
        case Predicate::Kind::Or:
            for (auto& c : p.children) {
                if (evaluate(c, subject)) return true;
            }
            return false;
        case Predicate::Kind::Not:
            return !evaluate(p.children.front(), subject);
        case Predicate::Kind::KindOfEntity: {
            auto& e = subject.subjectEntity();
            // Entities are compared by address, so the subject must come from the same model the
            // predicate was bound to.
            return std::find(p.kinds.begin(), p.kinds.end(), &e) != p.kinds.end();
        }
        case Predicate::Kind::Comparison:
            // A NOT above still inverts this answer: NOT (age == "x") is true for every object.
            if (p.decided >= 0) return p.decided == 1;
            return evaluateComparison(subject.valueAt(p.path), p.op, p.constant, p.options);
    }
    return false;
}

}  // namespace pf::store_internal
