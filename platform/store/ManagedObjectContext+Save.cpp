// Saving: validation, conflict checks, and the push into the parent or the
// store.
#include <algorithm>

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/StoreErrors.h"
#include "platform/store/internal/IDRegistry.h"
#include "platform/store/internal/ObjectState.h"
#include "platform/store/internal/SQLiteStore.h"
#include "platform/store/internal/ValueCoding.h"

namespace pf {

using store_internal::Snapshot;

namespace {

ErrorPtr validationError(long code, const ManagedObjectPtr& object, const std::string& key, const std::string& what) {
    return Error::create(kCocoaErrorDomain, code,
                         Dictionary{{kLocalizedDescriptionKey, what},
                                    {kValidationObjectErrorKey, Value(ObjectPtr(object))},
                                    {kValidationKeyErrorKey, key}});
}

bool sameSnapshot(const EntityDescription& e, const Snapshot& a, const Snapshot& b) {
    for (std::size_t i = 0; i < e.attributes().size(); ++i) {
        if (e.attributes()[i]->isTransient()) continue;
        const Value& x = i < a.attributes.size() ? a.attributes[i] : Value::none();
        const Value& y = i < b.attributes.size() ? b.attributes[i] : Value::none();
        if (!store_internal::valuesEqual(x, y)) return false;
    }
    for (std::size_t r = 0; r < e.relationships().size(); ++r) {
        auto x = r < a.toOnes.size() ? a.toOnes[r].get() : nullptr;
        auto y = r < b.toOnes.size() ? b.toOnes[r].get() : nullptr;
        if (x != y) return false;
    }
    return true;
}

}  // namespace

/// The same as comparing with the object's persistent snapshot, without making one.
bool ManagedObjectContext::sameState(const EntityDescription& e, const Snapshot& a, const ManagedObject& b) {
    for (std::size_t i = 0; i < e.attributes().size(); ++i) {
        if (e.attributes()[i]->isTransient()) continue;
        const Value& x = i < a.attributes.size() ? a.attributes[i] : Value::none();
        const Value& y = i < b.attributes_.size() ? b.attributes_[i] : Value::none();
        if (!store_internal::valuesEqual(x, y)) return false;
    }
    for (std::size_t r = 0; r < e.relationships().size(); ++r) {
        auto x = r < a.toOnes.size() ? a.toOnes[r].get() : nullptr;
        auto y = r < b.relations_.size() ? b.relations_[r].one.get() : nullptr;
        if (x != y) return false;
    }
    return true;
}

namespace {

Value snapshotDictionary(const EntityDescription& e, const Snapshot* s) {
    if (!s) return Value::null();
    Dictionary d;
    for (std::size_t i = 0; i < e.attributes().size() && i < s->attributes.size(); ++i) {
        if (!e.attributes()[i]->isTransient() && s->attributes[i].hasValue())
            d.set(e.attributes()[i]->name(), s->attributes[i]);
    }
    for (std::size_t r = 0; r < e.relationships().size() && r < s->toOnes.size(); ++r) {
        if (s->toOnes[r]) d.set(e.relationships()[r]->name(), Value(ObjectPtr(s->toOnes[r])));
    }
    return Value(std::move(d));
}

ErrorPtr conflictError(Array conflicts) {
    return Error::create(kCocoaErrorDomain, kManagedObjectMergeError,
                         Dictionary{{kLocalizedDescriptionKey, std::string("Could not merge changes.")},
                                    {kPersistentStoreSaveConflictsErrorKey, Value(std::move(conflicts))}});
}

// To-many relationships kept apart from the other side's to-one.
bool ownsMembers(const RelationshipDescription& r) {
    return r.isToMany() && !(r.inverseRelationship() && !r.inverseRelationship()->isToMany());
}

}  // namespace

std::vector<ManagedObjectPtr> ManagedObjectContext::changedInOrderL() const {
    std::vector<ManagedObjectPtr> out;
    out.reserve(changed_.size());
    for (auto& o : changed_) out.push_back(o);
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->changeOrder_ < b->changeOrder_; });
    return out;
}

bool ManagedObjectContext::validateL(const std::vector<ManagedObjectPtr>& objects, ErrorPtr* error) {
    std::vector<ErrorPtr> errors;
    for (auto& o : objects) {
        const EntityDescription& e = *o->entity_;
        if (o->deleted_) {
            for (std::size_t r = 0; r < e.relationships().size(); ++r) {
                const RelationshipDescription* rel = e.relationships()[r];
                if (rel->deleteRule() != DeleteRule::Deny) continue;
                std::vector<ManagedObjectIDPtr> members;
                if (rel->isToMany()) {
                    members = loadToManyL(*o, static_cast<int>(r));
                } else if (o->relations_[r].one) {
                    members.push_back(o->relations_[r].one);
                }
                bool remaining = std::any_of(members.begin(), members.end(), [&](const ManagedObjectIDPtr& m) {
                    auto target = lookupL(m.get());
                    return !(target && target->deleted_);
                });
                if (remaining)
                    errors.push_back(
                        validationError(kValidationRelationshipDeniedDeleteError, o, rel->name(),
                                        rel->name() + " still holds objects; " + e.name() + " cannot be deleted."));
            }
            continue;
        }
        for (std::size_t i = 0; i < e.attributes().size(); ++i) {
            const AttributeDescription* a = e.attributes()[i];
            if (a->isTransient()) continue;
            const Value& v = o->attributes_[i];
            if (!v.hasValue()) {
                if (!a->isOptional())
                    errors.push_back(validationError(kValidationMissingMandatoryPropertyError, o, a->name(),
                                                     a->name() + " is a required value."));
            } else if (!store_internal::isInTypesForm(v, a->attributeType()) &&
                       !store_internal::valueFitsType(v, a->attributeType())) {
                errors.push_back(validationError(kManagedObjectValidationError, o, a->name(),
                                                 a->name() + " holds a value that does not fit its type."));
            }
        }
        for (std::size_t r = 0; r < e.relationships().size(); ++r) {
            const RelationshipDescription* rel = e.relationships()[r];
            if (!rel->isToMany() && !rel->isOptional() && !o->relations_[r].one)
                errors.push_back(validationError(kValidationMissingMandatoryPropertyError, o, rel->name(),
                                                 rel->name() + " is a required value."));
        }
    }
    if (errors.empty()) return true;
    if (error) {
        if (errors.size() == 1) {
            *error = errors.front();
        } else {
            Array detailed;
            for (auto& e : errors) detailed.push_back(Value(ObjectPtr(e)));
            *error = Error::create(
                kCocoaErrorDomain, kValidationMultipleErrorsError,
                Dictionary{{kLocalizedDescriptionKey, std::string("Multiple validation errors occurred.")},
                           {kDetailedErrorsKey, Value(std::move(detailed))}});
        }
    }
    return false;
}

bool ManagedObjectContext::save(ErrorPtr* error) {
    checkQueue("save");
    processPendingChanges();
    std::lock_guard lock(mutex_);
    if (changed_.empty()) return true;
    auto objects = changedInOrderL();
    if (!validateL(objects, error)) return false;
    if (!parent_ && !coordinator_) {
        if (error)
            *error = Error::withDescription(kCocoaErrorDomain, kPersistentStoreSaveError,
                                            "The context has neither a parent nor a store coordinator.");
        return false;
    }
    bool ok = parent_ ? saveToParentL(objects, error) : saveToStoreL(objects, error);
    if (!ok) return false;
    finishSaveL(objects);
    return true;
}

bool ManagedObjectContext::saveToParentL(const std::vector<ManagedObjectPtr>& objects, ErrorPtr* error) {
    ManagedObjectContext& parent = *parent_;
    std::lock_guard parentLock(parent.mutex_);

    if (mergePolicy_ == MergePolicy::Error) {
        Array conflicts;
        for (auto& o : objects) {
            if (o->inserted_) continue;
            // Compared with the parent's object in place when it holds its values.
            if (auto held = parent.lookupL(o->id_.get()); held && !held->deleted_ && !held->fault_) {
                if (!o->base_ || sameState(*o->entity_, *o->base_, *held)) continue;
            }
            auto current = parent.viewL(*o->id_, nullptr);
            bool conflict = !current || (o->base_ && !sameSnapshot(*o->entity_, *o->base_, *current));
            if (!conflict) continue;
            conflicts.push_back(Value(Dictionary{
                {kConflictSourceObjectKey, Value(ObjectPtr(o))},
                {kConflictObjectSnapshotKey, snapshotDictionary(*o->entity_, o->base_.get())},
                {kConflictCurrentSnapshotKey, snapshotDictionary(*o->entity_, current ? &*current : nullptr)}}));
        }
        if (!conflicts.empty()) {
            if (error) *error = conflictError(std::move(conflicts));
            return false;
        }
    }

    // New objects first, so relationships between them find each other.
    std::vector<std::pair<ManagedObject*, ManagedObjectPtr>> inserted;
    for (auto& o : objects) {
        if (!o->inserted_) continue;
        auto p = o->entity_->makeObject();
        parent.attachL(*p, o->id_, false);
        const EntityDescription& e = *o->entity_;
        p->attributes_ = o->attributes_;
        for (std::size_t i = 0; i < p->attributes_.size(); ++i) {
            if (e.attributes()[i]->isTransient()) p->attributes_[i] = e.attributes()[i]->defaultValue();
        }
        for (auto& slot : p->relations_) slot.manyLoaded = true;
        p->fault_ = false;
        p->inserted_ = true;
        p->changeOrder_ = parent.nextChangeOrder_++;
        parent.addEntryL(o->id_, p);
        parent.addChangedL(*p);
        parent.pending_.inserted.push_back(p);
        inserted.emplace_back(o.get(), p);
    }
    parent.scheduleProcessingL();
    for (auto& [o, p] : inserted) {
        const EntityDescription& e = *o->entity_;
        for (std::size_t r = 0; r < e.relationships().size(); ++r) {
            const RelationshipDescription* rel = e.relationships()[r];
            if (!rel->isToMany()) {
                if (o->relations_[r].one) parent.setToOneL(*p, static_cast<int>(r), o->relations_[r].one);
            } else if (ownsMembers(*rel)) {
                for (auto& m : o->relations_[r].many) parent.addToManyL(*p, static_cast<int>(r), m);
            }
        }
    }
    for (auto& o : objects) {
        if (o->inserted_ || o->deleted_) continue;
        auto p = parent.registerL(o->id_);
        if (p->deleted_ || !parent.fireFaultL(*p)) continue;  // gone there (the overwrite policy)
        const EntityDescription& e = *o->entity_;
        auto attributes = e.attributes().size();
        for (std::size_t i = 0; i < attributes; ++i) {
            if (o->changedAt(i)) parent.setAttributeL(*p, static_cast<int>(i), Value(o->attributes_[i]));
        }
        for (std::size_t r = 0; r < e.relationships().size(); ++r) {
            if (!o->changedAt(attributes + r)) continue;
            const RelationshipDescription* rel = e.relationships()[r];
            if (!rel->isToMany()) {
                parent.setToOneL(*p, static_cast<int>(r), o->relations_[r].one);
            } else if (ownsMembers(*rel)) {
                const auto& desired = o->relations_[r].many;
                std::vector<ManagedObjectIDPtr> current = parent.loadToManyL(*p, static_cast<int>(r));
                for (auto& m : current) {
                    if (std::none_of(desired.begin(), desired.end(), [&](auto& d) { return d.get() == m.get(); }))
                        parent.removeToManyL(*p, static_cast<int>(r), m);
                }
                for (auto& d : desired) parent.addToManyL(*p, static_cast<int>(r), d);
            }
        }
    }
    for (auto& o : objects) {
        if (!o->deleted_) continue;
        auto p = parent.registerL(o->id_);
        if (parent.fireFaultL(*p)) parent.deleteL(*p);
    }
    return true;
}

bool ManagedObjectContext::saveToStoreL(const std::vector<ManagedObjectPtr>& objects, ErrorPtr* error) {
    std::vector<store_internal::StoreChange> changes;
    changes.reserve(objects.size());
    for (auto& o : objects) {
        store_internal::StoreChange c;
        c.id = o->id_;
        c.entity = o->entity_;
        c.expectedVersion = o->version_;
        if (o->deleted_) {
            c.kind = store_internal::StoreChange::Kind::Delete;
        } else {
            c.kind =
                o->inserted_ ? store_internal::StoreChange::Kind::Insert : store_internal::StoreChange::Kind::Update;
            c.attributes = &o->attributes_;
            c.toOnes.reserve(o->relations_.size());
            for (auto& slot : o->relations_) c.toOnes.push_back(slot.one);
            const EntityDescription& e = *o->entity_;
            auto attributes = e.attributes().size();
            for (std::size_t r = 0; r < e.relationships().size(); ++r) {
                if (!ownsMembers(*e.relationships()[r])) continue;
                auto& slot = o->relations_[r];
                if (o->inserted_ ? !slot.many.empty() : o->changedAt(attributes + r))
                    c.joinSets.emplace_back(static_cast<int>(r), &slot.many);
            }
        }
        changes.push_back(std::move(c));
    }
    store_internal::SaveOutcome outcome;
    bool checkVersions = mergePolicy_ == MergePolicy::Error;
    bool ok = coordinator_->withStore([&](store_internal::SQLiteStore* store) {
        if (!store) {
            if (error)
                *error = Error::withDescription(kCocoaErrorDomain, kPersistentStoreSaveError,
                                                "The coordinator has no persistent store; nothing can be saved.");
            return false;
        }
        if (!store->save(changes, checkVersions, outcome, error)) return false;
        if (outcome.conflicts.empty()) return true;
        Array conflicts;
        for (std::size_t index : outcome.conflicts) {
            auto& o = objects[index];
            std::optional<Snapshot> current;
            store->loadRow(*o->id_, current, nullptr);
            conflicts.push_back(Value(Dictionary{
                {kConflictSourceObjectKey, Value(ObjectPtr(o))},
                {kConflictObjectSnapshotKey, snapshotDictionary(*o->entity_, o->base_.get())},
                {kConflictCurrentSnapshotKey, snapshotDictionary(*o->entity_, current ? &*current : nullptr)}}));
        }
        if (error) *error = conflictError(std::move(conflicts));
        return false;
    });
    if (!ok) return false;
    std::vector<std::pair<ManagedObjectIDPtr, long long>> permanent;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto& o = objects[i];
        if (changes[i].kind == store_internal::StoreChange::Kind::Insert)
            permanent.emplace_back(o->id_, outcome.keys[i]);
        if (changes[i].kind != store_internal::StoreChange::Kind::Delete) o->version_ = outcome.versions[i];
    }
    coordinator_->objectIDs().makePermanent(permanent);
    return true;
}

void ManagedObjectContext::finishSaveL(const std::vector<ManagedObjectPtr>& objects) {
    for (auto& o : objects) {
        if (o->deleted_) {
            registry_.erase(o->id_.get());
            o->deleted_ = false;
            detachL(*o);
        }
        o->inserted_ = false;
        o->updated_ = false;
        o->base_.reset();
        o->changed_.clear();
        o->changeOrder_ = 0;
    }
    clearChangedL();
}

}  // namespace pf
