/*
 * Collects entity descriptions and turns them into a linked, checked object model. Entities are
 * first added by name; finish() then resolves parents, gives entities their inherited and own
 * properties, and connects relationships to destinations and inverses. Each stage relies on the
 * ones before it, and the first problem found ends the work with a stored error. Lookups by name
 * and the list of roots read entityList_, which finish() fills just before it publishes success,
 * so they find nothing earlier.
 */
#include "platform/store/ManagedObjectModel.h"

#include <algorithm>
#include <unordered_set>

#include "platform/store/StoreErrors.h"
#include "platform/store/internal/ValueCoding.h"

namespace pf {

namespace {

// Names the store's own columns and key paths use.
bool isReservedName(const std::string& name) {
    return name == "pk" || name == "ent" || name == "opt" || name == "self" || name == "SELF" ||
           name.rfind("pf_", 0) == 0;
}

}  // namespace

std::shared_ptr<ManagedObjectModel> ManagedObjectModel::create(std::string versionIdentifier) {
    return std::make_shared<ManagedObjectModel>(std::move(versionIdentifier));
}

EntityDescription& ManagedObjectModel::addEntity(std::string name) {
    // Each entity has its own heap allocation, so the returned reference stays valid when the
    // vector grows.
    entities_.push_back(std::make_unique<EntityDescription>(std::move(name)));
    return *entities_.back();
}

const EntityDescription* ManagedObjectModel::entityNamed(std::string_view name) const {
    for (auto* e : entityList_) {
        if (e->name() == name) return e;
    }
    return nullptr;
}

std::vector<const EntityDescription*> ManagedObjectModel::rootEntities() const {
    std::vector<const EntityDescription*> out;
    for (auto* e : entityList_) {
        if (!e->superentity()) out.push_back(e);
    }
    return out;
}

bool ManagedObjectModel::finish(ErrorPtr* error) {
    // The acquire load pairs with the release store at the end: a caller that sees true also sees
    // the finished lists and needs no lock.
    if (finished_.load(std::memory_order_acquire)) return true;
    std::lock_guard lock(finishMutex_);
    // Checked again under the lock, since another thread may have finished while this one waited.
    // A failure is final: later calls hand back the same error, as a second run would append to
    // half-filled lists.
    if (finished_ || finishError_) {
        if (error && finishError_) *error = finishError_;
        return finished_;
    }
    auto fail = [&](const std::string& what) {
        finishError_ = Error::withDescription(kCocoaErrorDomain, kCoreDataError, "Invalid object model: " + what);
        if (error) *error = finishError_;
        return false;
    };

    std::unordered_map<std::string, EntityDescription*> byName;
    for (auto& e : entities_) {
        if (!store_internal::isValidIdentifier(e->name_) || isReservedName(e->name_))
            return fail("bad entity name \"" + e->name_ + "\"");
        if (!byName.emplace(e->name_, e.get()).second) return fail("entity \"" + e->name_ + "\" declared twice");
    }
    for (auto& e : entities_) {
        if (e->parentName_.empty()) continue;
        auto it = byName.find(e->parentName_);
        if (it == byName.end())
            return fail("entity \"" + e->name_ + "\" has unknown parent \"" + e->parentName_ + "\"");
        e->superentity_ = it->second;
    }
    // Depth and root, refusing cycles.
    for (auto& e : entities_) {
        int depth = 0;
        const EntityDescription* top = e.get();
        while (top->superentity_) {
            top = top->superentity_;
            // A chain without a cycle has fewer steps than there are entities. With two entities
            // naming each other as parent, the walk reaches depth 3, above 2, and stops.
            if (++depth > static_cast<int>(entities_.size()))
                return fail("entity \"" + e->name_ + "\" inherits from itself");
        }
        e->depth_ = depth;
        e->root_ = top;
    }
    int number = 0;
    for (auto& e : entities_) {
        // Numbers start at 1 and follow declaration order, so adding an entity before others
        // shifts theirs.
        e->number_ = ++number;
        if (e->superentity_) byName[e->parentName_]->subentities_.push_back(e.get());
    }
    // Properties, parents before children.
    std::vector<EntityDescription*> ordered;
    for (auto& e : entities_) ordered.push_back(e.get());
    // Parents must be complete before children copy from them; the stable sort keeps declaration
    // order among entities of equal depth.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const EntityDescription* a, const EntityDescription* b) { return a->depth_ < b->depth_; });
    for (auto* e : ordered) {
        if (auto* parent = e->superentity_) {
            // Inherited properties come first and keep their positions, so an index found on a
            // parent fits its children too. If the parent has attributes 0 and 1, the child's
            // first own attribute gets 2.
            e->attributes_ = parent->attributes_;
            e->relationships_ = parent->relationships_;
            e->attributeIndex_ = parent->attributeIndex_;
            e->relationshipIndex_ = parent->relationshipIndex_;
            // The factory is copied only together with the class name, so an entity that names its
            // own class keeps its own factory.
            if (e->className_.empty()) {
                e->className_ = parent->className_;
                e->factory_ = parent->factory_;
            }
        }
        // The indexes already hold the inherited names, so a child cannot redeclare a parent's
        // property, nor can a relationship share a name with an attribute.
        auto nameTaken = [&](const std::string& n) {
            return e->attributeIndex_.count(n) != 0 || e->relationshipIndex_.count(n) != 0;
        };
        for (auto& a : e->ownAttributes_) {
            if (!store_internal::isValidIdentifier(a->name()) || isReservedName(a->name()))
                return fail("bad attribute name \"" + e->name_ + "." + a->name() + "\"");
            if (nameTaken(a->name())) return fail("property \"" + e->name_ + "." + a->name() + "\" declared twice");
            if (a->defaultValue().hasValue() && !store_internal::valueFitsType(a->defaultValue(), a->attributeType()))
                return fail("default of \"" + e->name_ + "." + a->name() + "\" does not fit its type");
            e->attributeIndex_[a->name()] = static_cast<int>(e->attributes_.size());
            e->attributes_.push_back(a.get());
        }
        e->initialValues_.clear();
        e->transientAttributes_.clear();
        for (auto* a : e->attributes_) {
            // The size before the push is this attribute's own index, so the list holds positions
            // valid in both initialValues_ and attributes_.
            if (a->isTransient()) e->transientAttributes_.push_back(e->initialValues_.size());
            Value d = store_internal::normalizedForType(a->defaultValue(), a->attributeType());
            e->initialValues_.push_back(d.hasValue() ? std::move(d) : a->defaultValue());
        }
        for (auto& r : e->ownRelationships_) {
            if (!store_internal::isValidIdentifier(r->name()) || isReservedName(r->name()))
                return fail("bad relationship name \"" + e->name_ + "." + r->name() + "\"");
            if (nameTaken(r->name())) return fail("property \"" + e->name_ + "." + r->name() + "\" declared twice");
            e->relationshipIndex_[r->name()] = static_cast<int>(e->relationships_.size());
            e->relationships_.push_back(r.get());
        }
        std::vector<const std::string*> names;
        for (auto* a : e->attributes_) names.push_back(&a->name());
        e->attributeTable_.assign(names);
        names.clear();
        for (auto* r : e->relationships_) names.push_back(&r->name());
        e->relationshipTable_.assign(names);
        // Only a root can still be empty here, since a child has taken its parent's already
        // settled name.
        if (e->className_.empty()) e->className_ = "ManagedObject";
        for (auto& index : e->compoundIndexes_) {
            if (index.empty()) return fail("empty compound index on \"" + e->name_ + "\"");
            for (auto& name : index) {
                auto it = e->attributeIndex_.find(name);
                if (it == e->attributeIndex_.end() ||
                    e->attributes_[static_cast<std::size_t>(it->second)]->isTransient())
                    return fail("compound index of \"" + e->name_ + "\" names \"" + name +
                                "\", which is no stored attribute");
            }
        }
    }
    // Destinations and inverses.
    for (auto& e : entities_) {
        // All destinations are set before any inverse is looked at, because the inverse check
        // reads the destination of the other side, which may belong to a later entity.
        for (auto& r : e->ownRelationships_) {
            auto it = byName.find(r->destinationName_);
            if (it == byName.end())
                return fail("relationship \"" + e->name_ + "." + r->name() + "\" has unknown destination \"" +
                            r->destinationName_ + "\"");
            r->destination_ = it->second;
        }
    }
    for (auto& e : entities_) {
        for (auto& r : e->ownRelationships_) {
            if (r->inverseName_.empty()) continue;
            auto* dest = byName[r->destinationName_];
            int index = dest->relationshipIndex(r->inverseName_);
            if (index < 0)
                return fail("relationship \"" + e->name_ + "." + r->name() + "\" has unknown inverse \"" +
                            r->inverseName_ + "\"");
            auto* inverse = const_cast<RelationshipDescription*>(dest->relationships_[static_cast<std::size_t>(index)]);
            if (!e->isKindOfEntity(*inverse->destination_))
                return fail("inverse of \"" + e->name_ + "." + r->name() + "\" points elsewhere");
            if (!inverse->inverseName_.empty() && inverse->inverseName_ != r->name())
                return fail("relationships \"" + e->name_ + "." + r->name() + "\" and \"" + dest->name_ + "." +
                            inverse->name() + "\" disagree about their inverse");
            r->inverse_ = inverse;
            // One side may name the inverse alone: if only Book.author names "books", Author.books
            // gets "author" filled in here. A later relationship of another name claiming the same
            // inverse then fails the check above.
            if (inverse->inverseName_.empty()) {
                inverse->inverseName_ = r->name();
                inverse->inverse_ = r.get();
            }
        }
    }
    for (auto& e : entities_) entityList_.push_back(e.get());
    finished_.store(true, std::memory_order_release);
    return true;
}

std::string ManagedObjectModel::description() const {
    std::string out = "<ManagedObjectModel version \"" + version_ + "\": ";
    bool first = true;
    // Reads entities_ rather than entityList_, so the names also appear before finish() has
    // succeeded.
    for (auto& e : entities_) {
        out += (first ? "" : ", ") + e->name();
        first = false;
    }
    return out + ">";
}

}  // namespace pf
