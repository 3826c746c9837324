/*
 * Keeps a graph of managed objects in memory above either a parent context or a coordinator's
 * SQLite store. Objects start as faults, and their values are read on first use from the parent's
 * current view or from the store. Edits go through small slot setters that save the prior state,
 * flag the property, and queue notices in pending_, which processPendingChanges later drains and
 * hands to observers. Methods ending in L work on state guarded by mutex_ and leave the locking to
 * their caller, except viewL and toManyViewL, which a child calls on its parent and which lock for
 * themselves.
 */
#include "platform/store/ManagedObjectContext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <unordered_set>
#include <utility>

#include "platform/store/StoreErrors.h"
#include "platform/store/internal/Executor.h"
#include "platform/store/internal/FetchPlan.h"
#include "platform/store/internal/IDRegistry.h"
#include "platform/store/internal/ObjectState.h"
#include "platform/store/internal/SQLiteStore.h"
#include "platform/store/internal/ValueCoding.h"

namespace pf {

using store_internal::Snapshot;

namespace {

// Atomic because checkQueue reads it from whatever thread makes the call, without taking a
// context's mutex.
std::atomic<bool> concurrencyDebug{false};

// While a context's block runs on this thread: the other contexts (its
// parent) whose change notice the block caused, sent when the block returns.
// A child saving into its parent item by item then wakes the parent's queue
// once, not once a save.
thread_local std::vector<std::weak_ptr<ManagedObjectContext>>* tlsNoticesAfterBlock = nullptr;

// The task holds the context weakly, so a queued pass does not keep it alive; if the context is
// gone by then, the task does nothing.
void postProcessing(store_internal::Executor& executor, std::weak_ptr<ManagedObjectContext> weak) {
    executor.async([weak = std::move(weak)] {
        if (auto self = weak.lock()) self->processPendingChanges();
    });
}

// Properties share one numbering: attributes first, then relationships. With 3 attributes,
// relationship 1 is property 4, which is why callers pass attributeCount(o) + relationship.
int attributeCount(const ManagedObject& o) {
    return static_cast<int>(o.entity().attributes().size());
}

// An index at or past the attribute count is a relationship; the range test comes first so that it
// is not used to index the attributes.
bool isTransient(const EntityDescription& e, int property) {
    auto n = static_cast<int>(e.attributes().size());
    return property < n && e.attributes()[static_cast<std::size_t>(property)]->isTransient();
}

}  // namespace

std::shared_ptr<ManagedObjectContext> ManagedObjectContext::create(ConcurrencyType type) {
    return std::make_shared<ManagedObjectContext>(type);
}

ManagedObjectContext::ManagedObjectContext(ConcurrencyType type)
    : type_(type),
      executor_(type == ConcurrencyType::MainQueue ? store_internal::mainExecutor()
                                                   : store_internal::makeSerialExecutor("pf.store.context")) {}

ManagedObjectContext::~ManagedObjectContext() = default;

void ManagedObjectContext::setConcurrencyDebugEnabled(bool enabled) {
    concurrencyDebug = enabled;
}

// Outside the queue the debug setting aborts the process. Otherwise the call goes on after one
// message per context; the atomic exchange lets a single thread win when several misuse it at
// once.
void ManagedObjectContext::checkQueue(const char* what) const {
    if (executor_->isCurrent()) return;
    if (concurrencyDebug) {
        std::fprintf(stderr, "pf::ManagedObjectContext: %s called outside the context's queue\n", what);
        std::abort();
    }
    if (!misuseReported_.exchange(true))
        std::fprintf(stderr, "pf::ManagedObjectContext: %s called outside the context's queue\n", what);
}

void ManagedObjectContext::setPersistentStoreCoordinator(std::shared_ptr<PersistentStoreCoordinator> coordinator) {
    std::lock_guard lock(mutex_);
    coordinator_ = std::move(coordinator);
}

// A context's own coordinator wins, otherwise the search climbs the parents. A grandchild thus
// resolves to the coordinator of its nearest ancestor that has one, and gets null when none has.
std::shared_ptr<PersistentStoreCoordinator> ManagedObjectContext::persistentStoreCoordinator() const {
    if (coordinator_) return coordinator_;
    return parent_ ? parent_->persistentStoreCoordinator() : nullptr;
}

void ManagedObjectContext::setParentContext(std::shared_ptr<ManagedObjectContext> parent) {
    std::lock_guard lock(mutex_);
    parent_ = std::move(parent);
}

MergePolicy ManagedObjectContext::mergePolicy() const {
    std::lock_guard lock(mutex_);
    return mergePolicy_;
}

void ManagedObjectContext::setMergePolicy(MergePolicy policy) {
    std::lock_guard lock(mutex_);
    mergePolicy_ = policy;
}

// Null when there is no coordinator, no model, or finish() fails, so
// insertNewObjectForEntityForName works with a finished model or gives up.
const ManagedObjectModel* ManagedObjectContext::model() const {
    auto coordinator = persistentStoreCoordinator();
    if (!coordinator || !coordinator->managedObjectModel()) return nullptr;
    if (!coordinator->managedObjectModel()->finish()) return nullptr;
    return coordinator->managedObjectModel().get();
}

// The result is borrowed from the coordinator, not owned; it is good for as long as the
// coordinator lives.
store_internal::IDRegistry* ManagedObjectContext::ids() const {
    auto coordinator = persistentStoreCoordinator();
    return coordinator ? &coordinator->objectIDs() : nullptr;
}

// The queued task holds a strong reference to the context, so the context outlives a block the
// caller has already forgotten about.
void ManagedObjectContext::performBlock(std::function<void()> block) {
    executor_->async([self = shared_from_this(), block = std::move(block)] {
        std::vector<std::weak_ptr<ManagedObjectContext>> notices;
        {
            // Puts the previous list back when the scope ends, also when the block throws.
            // Otherwise the thread-local would point at a vector that no longer exists, and an
            // enclosing block would lose its own list.
            struct Collecting {
                decltype(tlsNoticesAfterBlock) outer;
                ~Collecting() { tlsNoticesAfterBlock = outer; }
            } collecting{std::exchange(tlsNoticesAfterBlock, &notices)};
            block();
        }
        // Runs in the same task as the block, so its changes are reported before a later task on
        // this queue starts. The pass that scheduleProcessingL may have queued meanwhile then
        // finds pending_ empty, unless new edits came in. The parents are woken afterwards, each
        // on its own executor.
        self->processPendingChanges();
        for (auto& weak : notices)
            if (auto other = weak.lock()) postProcessing(*other->executor_, weak);
    });
}

// Unlike performBlock, this neither drains the changes itself nor collects notices for other
// contexts; edits made in the block are reported by the pass that scheduleProcessingL arranges.
void ManagedObjectContext::performBlockAndWait(const std::function<void()>& block) {
    executor_->sync(block);
}

// ---------------------------------------------------------------------------
// Registry and faults

ManagedObjectPtr ManagedObjectContext::lookupL(const ManagedObjectID* id) const {
    // The registry holds objects weakly and is keyed by the identifier's address. An entry whose
    // object has died gives null, just like a missing entry.
    auto it = registry_.find(id);
    return it == registry_.end() ? nullptr : it->second.object.lock();
}

// Callers that pass false for withValues must set attributes_ themselves, as the insert does with
// the entity's initial values. The relationship slots start empty and not loaded in both cases.
void ManagedObjectContext::attachL(ManagedObject& o, const ManagedObjectIDPtr& id, bool withValues) {
    o.context_ = weak_from_this();
    o.id_ = id;
    o.entity_ = &id->entity();
    if (withValues) o.attributes_.assign(o.entity_->attributes().size(), Value());
    o.relations_.assign(o.entity_->relationships().size(), store_internal::RelationSlot{});
}

// Hands out one live object per identifier, creating a fault when there is none. Nothing is read
// from the store here, so a fault may stand for a row that does not exist.
ManagedObjectPtr ManagedObjectContext::registerL(const ManagedObjectIDPtr& id, bool withValues) {
    auto it = registry_.find(id.get());
    if (it != registry_.end()) {
        if (auto o = it->second.object.lock()) return o;
    }
    auto o = id->entity().makeObject();
    attachL(*o, id, withValues);
    o->fault_ = true;
    // The entry holds its identifier, so a key found is this very identifier.
    if (it != registry_.end()) {
        it->second.object = o;
    } else {
        addEntryL(id, o);
    }
    return o;
}

// Objects die without telling the registry, so expired entries pile up until the size reaches
// sweepAt_. The next limit is twice the survivors but at least 1024: 1500 survivors give 3000, 200
// give 1024. Doubling keeps the cost of sweeping small per added entry.
void ManagedObjectContext::addEntryL(const ManagedObjectIDPtr& id, const ManagedObjectPtr& object) {
    registry_[id.get()] = Entry{id, object};
    if (registry_.size() < sweepAt_) return;
    for (auto e = registry_.begin(); e != registry_.end();) {
        e = e->second.object.expired() ? registry_.erase(e) : std::next(e);
    }
    sweepAt_ = std::max<std::size_t>(1024, registry_.size() * 2);
}

// Overwrites everything the object holds with the snapshot, unsaved edits included, so a caller
// that must keep edits has to merge instead, as refreshObject does.
void ManagedObjectContext::fillL(ManagedObject& o, Snapshot&& snapshot) {
    // A fault's values were never read here: filling it changes nothing seen.
    if (!o.fault_) countValueChangeL();
    const EntityDescription& e = *o.entity_;
    o.attributes_ = std::move(snapshot.attributes);
    // A snapshot with fewer attributes than the entity is padded with empty values, so that an
    // attribute index of the entity stays in range.
    o.attributes_.resize(e.attributes().size());
    // Transient attributes are not taken from the snapshot; they start again from their defaults.
    for (std::size_t i : e.transientAttributes_) o.attributes_[i] = e.attributes()[i]->defaultValue();
    for (std::size_t r = 0; r < o.relations_.size(); ++r) {
        // Snapshots carry to-one targets but no to-many lists. The lists are marked not loaded,
        // and loadToManyL reads them on first use.
        o.relations_[r].one = r < snapshot.toOnes.size() ? std::move(snapshot.toOnes[r]) : nullptr;
        o.relations_[r].many.clear();
        o.relations_[r].manyLoaded = false;
    }
    o.version_ = snapshot.version;
    o.fault_ = false;
}

// One level down from this context: the parent's view with its unsaved edits, or else the stored
// row. Nothing comes back when there is no coordinator or store, when the row is missing, or when
// the read fails; the last can be told apart through error.
std::optional<Snapshot> ManagedObjectContext::sourceViewL(const ManagedObjectID& id, ErrorPtr* error) {
    if (parent_) return parent_->viewL(id, error);
    auto coordinator = coordinator_;
    if (!coordinator) return std::nullopt;
    std::optional<Snapshot> out;
    coordinator->withStore([&](store_internal::SQLiteStore* store) {
        if (store) store->loadRow(id, out, error);
        return true;
    });
    return out;
}

// What a child context sees. An object deleted here is hidden although its row may still be
// stored, and a filled object shows its unsaved values. A fault or an unregistered identifier is
// passed further down. The child holds its own mutex during this call, so locks are taken from
// child to parent; taking them the other way round could deadlock.
std::optional<Snapshot> ManagedObjectContext::viewL(const ManagedObjectID& id, ErrorPtr* error) {
    std::lock_guard lock(mutex_);
    if (auto o = lookupL(&id)) {
        if (o->deleted_) return std::nullopt;
        if (!o->fault_) return persistentSnapshotL(*o);
    }
    return sourceViewL(id, error);
}

// Returns false when no values could be read. The object then stays a fault, so the next access
// tries again. awakeFromFetch runs once the values are in place and fault_ is cleared.
bool ManagedObjectContext::fireFaultL(ManagedObject& o) {
    if (!o.fault_) return true;
    auto snapshot = sourceViewL(*o.id_, nullptr);
    if (!snapshot) return false;
    fillL(o, std::move(*snapshot));
    o.awakeFromFetch();
    return true;
}

// Transient values are blanked so that they reach neither a child context nor the base snapshot.
// To-many lists are left out as well; a child asks for those through toManyViewL.
Snapshot ManagedObjectContext::persistentSnapshotL(const ManagedObject& o) const {
    Snapshot s;
    const EntityDescription& e = *o.entity_;
    s.attributes = o.attributes_;
    for (std::size_t i = 0; i < s.attributes.size(); ++i) {
        if (e.attributes()[i]->isTransient()) s.attributes[i] = Value();
    }
    s.toOnes.reserve(o.relations_.size());
    for (auto& slot : o.relations_) s.toOnes.push_back(slot.one);
    s.version = o.version_;
    return s;
}

bool ManagedObjectContext::toManyViewL(const ManagedObjectID& id, int relationship,
                                       std::vector<ManagedObjectIDPtr>& out, ErrorPtr* error) {
    std::lock_guard lock(mutex_);
    if (auto o = lookupL(&id)) {
        // A deleted object has no members as far as a child is concerned, and that is a successful
        // answer, not a failed read.
        if (o->deleted_) {
            out.clear();
            return true;
        }
        auto& slot = o->relations_[static_cast<std::size_t>(relationship)];
        // A loaded list may hold unsaved edits, so it goes before anything below. A list that was
        // not loaded has no edits here, since addSlotManyL and removeSlotManyL load it first.
        if (!o->fault_ && slot.manyLoaded) {
            out = slot.many;
            return true;
        }
    }
    if (parent_) return parent_->toManyViewL(id, relationship, out, error);
    auto coordinator = coordinator_;
    if (!coordinator) return false;
    return coordinator->withStore(
        [&](store_internal::SQLiteStore* store) { return store && store->loadToMany(id, relationship, out, error); });
}

// The returned reference points into the object's slot, so edits through it change the object
// directly. It becomes invalid when relations_ is assigned anew.
std::vector<ManagedObjectIDPtr>& ManagedObjectContext::loadToManyL(ManagedObject& o, int relationship) {
    auto& slot = o.relations_[static_cast<std::size_t>(relationship)];
    if (slot.manyLoaded) return slot.many;
    slot.many.clear();
    // A new object has nothing stored below this context, so its list starts empty without a read.
    if (!o.inserted_) {
        if (parent_) {
            parent_->toManyViewL(*o.id_, relationship, slot.many, nullptr);
        } else if (coordinator_) {
            coordinator_->withStore([&](store_internal::SQLiteStore* store) {
                return store && store->loadToMany(*o.id_, relationship, slot.many, nullptr);
            });
        }
    }
    slot.manyLoaded = true;
    return slot.many;
}

// ---------------------------------------------------------------------------
// Changes

void ManagedObjectContext::addChangedL(ManagedObject& o) {
    // changedSlot_ is the object's index in changed_, or -1 when it is not listed. That makes the
    // membership test and the removal independent of the list's length.
    if (o.changedSlot_ >= 0) return;
    o.changedSlot_ = static_cast<long>(changed_.size());
    changed_.push_back(o.shared_from_this());
}

// The last element fills the gap: removing slot 1 from A, B, C, D moves D to slot 1 and sets its
// changedSlot_ to 1. The list therefore does not keep the order of edits; changeOrder_ records
// that. changed_ holds strong references, so a caller that goes on using the object must hold one
// of its own.
void ManagedObjectContext::removeChangedL(ManagedObject& o) {
    if (o.changedSlot_ < 0) return;
    auto slot = static_cast<std::size_t>(o.changedSlot_);
    o.changedSlot_ = -1;
    if (slot + 1 != changed_.size()) {
        changed_[slot] = std::move(changed_.back());
        changed_[slot]->changedSlot_ = static_cast<long>(slot);
    }
    changed_.pop_back();
}

void ManagedObjectContext::clearChangedL() {
    // The indexes go back to -1 before the list is emptied; with a stale index, addChangedL would
    // take the object for listed and skip it.
    for (auto& o : changed_) o->changedSlot_ = -1;
    changed_.clear();
}

// Must run before a slot is written. The first edit saves the state the object had, and later
// edits leave that base alone. An inserted object has no earlier state and gets none.
void ManagedObjectContext::prepareChangeL(ManagedObject& o) {
    if (!o.inserted_ && !o.base_) o.base_ = std::make_unique<Snapshot>(persistentSnapshotL(o));
}

void ManagedObjectContext::announceLaterL(ManagedObject& o, int property) {
    const EntityDescription& e = *o.entity_;
    auto attributes = static_cast<int>(e.attributes().size());
    const std::string& key = property < attributes
                                 ? e.attributes()[static_cast<std::size_t>(property)]->name()
                                 : e.relationships()[static_cast<std::size_t>(property - attributes)]->name();
    // Keys are kept as pointers to the name strings in the entity description, so this test and
    // the later removal of repeats compare addresses, not text. The object and key held in direct_
    // are left out of the queue.
    if (direct_.first == &o && direct_.second == &key) return;
    pending_.announce.emplace_back(o.weak_from_this(), &key);
}

// Call this after the slot is written and after prepareChangeL. A negative property marks the
// object as changed without naming a property.
void ManagedObjectContext::markChangedL(ManagedObject& o, int property) {
    if (property >= 0) {
        announceLaterL(o, property);
        // A transient property is announced but leaves the object unmodified, so it does not turn
        // up in changed_ or set a flag.
        if (isTransient(*o.entity_, property)) return;
        // The flags are allocated at the first change, one per attribute followed by one per
        // relationship. An empty vector means that no property is flagged yet.
        if (o.changed_.empty()) o.changed_.assign(o.attributes_.size() + o.relations_.size(), 0);
        o.changed_[static_cast<std::size_t>(property)] = 1;
    }
    if (!o.inserted_ && !o.deleted_ && !o.updated_) o.updated_ = true;
    // Zero means no order given yet. The number of the first change is kept, so later edits do not
    // move the object back.
    if (!o.changeOrder_) o.changeOrder_ = nextChangeOrder_++;
    addChangedL(o);
    // pendingUpdate_ keeps an object edited many times in one round from being queued more than
    // once; processPendingChanges clears it.
    if ((o.updated_ || o.inserted_) && !o.pendingUpdate_) {
        o.pendingUpdate_ = true;
        pending_.updated.push_back(o.shared_from_this());
    }
    scheduleProcessingL();
}

void ManagedObjectContext::setAttributeL(ManagedObject& o, int index, Value&& value) {
    fireFaultL(o);
    const AttributeDescription* a = o.entity_->attributes()[static_cast<std::size_t>(index)];
    // A value that does not fit is kept as given; the save refuses it.
    if (!store_internal::isInTypesForm(value, a->attributeType()))
        store_internal::normalizeForType(value, a->attributeType());
    Value& slot = o.attributes_[static_cast<std::size_t>(index)];
    // Setting an equal value returns before any bookkeeping, so it does not make the object dirty.
    // The types are compared too, so a change of type alone still counts as an edit.
    if (slot.type() == value.type() && store_internal::valuesEqual(slot, value)) return;
    countValueChangeL();
    // No base snapshot and no change flag for a transient value: it is announced, but hasChanges
    // does not become true because of it.
    if (a->isTransient()) {
        slot = std::move(value);
        announceLaterL(o, index);
        scheduleProcessingL();
        return;
    }
    prepareChangeL(o);
    slot = std::move(value);
    markChangedL(o, index);
}

// Changes one side of a relationship. The inverse is the caller's business, as in setToOneL and
// removeToManyL; calling this alone would leave the two sides in disagreement.
void ManagedObjectContext::setSlotOneL(ManagedObject& o, int relationship, const ManagedObjectIDPtr& target) {
    auto& slot = o.relations_[static_cast<std::size_t>(relationship)];
    if (slot.one.get() == target.get()) return;
    prepareChangeL(o);
    slot.one = target;
    markChangedL(o, attributeCount(o) + relationship);
}

// Adding a target that is already a member is ignored and does not mark the object changed, so
// this path creates no duplicates. The whole list is loaded first, because the check needs all its
// members.
void ManagedObjectContext::addSlotManyL(ManagedObject& o, int relationship, const ManagedObjectIDPtr& target) {
    auto& many = loadToManyL(o, relationship);
    for (auto& m : many) {
        if (m.get() == target.get()) return;
    }
    prepareChangeL(o);
    many.push_back(target);
    markChangedL(o, attributeCount(o) + relationship);
}

void ManagedObjectContext::removeSlotManyL(ManagedObject& o, int relationship, const ManagedObjectID* target) {
    auto& many = loadToManyL(o, relationship);
    auto it = std::find_if(many.begin(), many.end(), [&](const ManagedObjectIDPtr& m) { return m.get() == target; });
    if (it == many.end()) return;
    prepareChangeL(o);
    many.erase(it);
    markChangedL(o, attributeCount(o) + relationship);
}

// Keeps both ends in step. Moving an employee from department A to B removes it from A's list,
// adds it to B's list, and last sets its own slot. Without an inverse, just the object's own slot
// changes.
void ManagedObjectContext::setToOneL(ManagedObject& o, int relationship, const ManagedObjectIDPtr& target) {
    fireFaultL(o);
    const RelationshipDescription* rel = o.entity_->relationships()[static_cast<std::size_t>(relationship)];
    // A copy, not a reference, because the old identifier is still needed while the slots around
    // it are rewritten.
    ManagedObjectIDPtr old = o.relations_[static_cast<std::size_t>(relationship)].one;
    if (old.get() == target.get()) return;
    if (const RelationshipDescription* inverse = rel->inverseRelationship()) {
        if (old) {
            auto previous = registerL(old);
            fireFaultL(*previous);
            // The inverse is looked up by name in the other object's own entity, as its index may
            // differ there. When that entity lacks it, the index is negative and that side is left
            // alone.
            int ir = previous->entity_->relationshipIndex(inverse->name());
            if (ir >= 0) {
                if (inverse->isToMany()) {
                    removeSlotManyL(*previous, ir, o.id_.get());
                } else if (previous->relations_[static_cast<std::size_t>(ir)].one.get() == o.id_.get()) {
                    setSlotOneL(*previous, ir, nullptr);
                }
            }
        }
        if (target) {
            auto next = registerL(target);
            fireFaultL(*next);
            int ir = next->entity_->relationshipIndex(inverse->name());
            if (ir >= 0) {
                if (inverse->isToMany()) {
                    addSlotManyL(*next, ir, o.id_);
                } else {
                    // A one-to-one: the target's former partner lets go.
                    ManagedObjectIDPtr partner = next->relations_[static_cast<std::size_t>(ir)].one;
                    // Take the pairs A-X and B-Y and set A to Y. X's slot has been cleared above;
                    // here B is found in Y's slot and B's own slot is cleared. Then Y gets A and
                    // finally A gets Y, leaving X and B without a partner.
                    if (partner && partner.get() != o.id_.get()) {
                        auto p = registerL(partner);
                        fireFaultL(*p);
                        int pr = p->entity_->relationshipIndex(rel->name());
                        if (pr >= 0) setSlotOneL(*p, pr, nullptr);
                    }
                    setSlotOneL(*next, ir, o.id_);
                }
            }
        }
    }
    setSlotOneL(o, relationship, target);
}

void ManagedObjectContext::addToManyL(ManagedObject& o, int relationship, const ManagedObjectIDPtr& target) {
    fireFaultL(o);
    const RelationshipDescription* rel = o.entity_->relationships()[static_cast<std::size_t>(relationship)];
    const RelationshipDescription* inverse = rel->inverseRelationship();
    // With a to-one inverse the work is handed to the target's side. setToOneL then takes the
    // target out of its former owner's list and adds it to this one, so a target does not end up
    // with two owners.
    if (inverse && !inverse->isToMany()) {
        auto t = registerL(target);
        fireFaultL(*t);
        int ir = t->entity_->relationshipIndex(inverse->name());
        if (ir >= 0) {
            setToOneL(*t, ir, o.id_);
            return;
        }
    }
    addSlotManyL(o, relationship, target);
    if (inverse) {
        auto t = registerL(target);
        fireFaultL(*t);
        int ir = t->entity_->relationshipIndex(inverse->name());
        if (ir >= 0) addSlotManyL(*t, ir, o.id_);
    }
}

// Removing a target that is not a member changes nothing on this side. The other side drops its
// link just where it points back to this object.
void ManagedObjectContext::removeToManyL(ManagedObject& o, int relationship, const ManagedObjectIDPtr& target) {
    fireFaultL(o);
    const RelationshipDescription* rel = o.entity_->relationships()[static_cast<std::size_t>(relationship)];
    const RelationshipDescription* inverse = rel->inverseRelationship();
    removeSlotManyL(o, relationship, target.get());
    if (!inverse) return;
    auto t = registerL(target);
    fireFaultL(*t);
    int ir = t->entity_->relationshipIndex(inverse->name());
    if (ir < 0) return;
    if (inverse->isToMany()) {
        removeSlotManyL(*t, ir, o.id_.get());
    } else if (t->relations_[static_cast<std::size_t>(ir)].one.get() == o.id_.get()) {
        setSlotOneL(*t, ir, nullptr);
    }
}

// Cuts the link on the target's side and leaves this object's own slot as it is. Targets that are
// already deleted or cannot be read are skipped.
void ManagedObjectContext::unlinkInverseL(ManagedObject& o, int relationship, const ManagedObjectIDPtr& target) {
    const RelationshipDescription* rel = o.entity_->relationships()[static_cast<std::size_t>(relationship)];
    const RelationshipDescription* inverse = rel->inverseRelationship();
    if (!inverse) return;
    auto t = registerL(target);
    if (!fireFaultL(*t) || t->deleted_) return;
    int ir = t->entity_->relationshipIndex(inverse->name());
    if (ir < 0) return;
    if (inverse->isToMany()) {
        removeSlotManyL(*t, ir, o.id_.get());
    } else if (t->relations_[static_cast<std::size_t>(ir)].one.get() == o.id_.get()) {
        setSlotOneL(*t, ir, nullptr);
    }
}

void ManagedObjectContext::deleteL(ManagedObject& o) {
    if (o.deleted_) return;
    fireFaultL(o);
    o.prepareForDeletion();
    // changed_ may hold the last strong reference, and removeChangedL gives it up, so this one
    // keeps the object alive to the end of the method.
    auto self = o.shared_from_this();
    const EntityDescription& e = *o.entity_;
    for (std::size_t r = 0; r < e.relationships().size(); ++r) {
        const RelationshipDescription* rel = e.relationships()[r];
        // A copy, since a cascaded delete can unlink the inverse and so edit this object's own
        // list while the loop runs.
        std::vector<ManagedObjectIDPtr> members;
        if (rel->isToMany()) {
            members = loadToManyL(o, static_cast<int>(r));
        } else if (auto& one = o.relations_[r].one) {
            members.push_back(one);
        }
        switch (rel->deleteRule()) {
            case DeleteRule::Cascade:
                for (auto& m : members) {
                    auto target = registerL(m);
                    if (fireFaultL(*target)) deleteL(*target);
                }
                break;
            case DeleteRule::Nullify:
                for (auto& m : members) unlinkInverseL(o, static_cast<int>(r), m);
                break;
            case DeleteRule::Deny:
            case DeleteRule::NoAction:
                break;
        }
    }
    if (o.inserted_) {
        // Never saved anywhere: it simply goes.
        removeChangedL(o);
        registry_.erase(o.id_.get());
        o.inserted_ = false;
        // If the insertion is still waiting in the same round, the two cancel out in
        // processPendingChanges. If it was reported earlier, observers now hear of a deletion.
        pending_.deleted.push_back(self);
        detachL(o);
        scheduleProcessingL();
        return;
    }
    // A saved object stays registered and listed in changed_, which lets viewL hide it from child
    // contexts. Clearing updated_ makes it show up in deletedObjects and not in updatedObjects as
    // well.
    prepareChangeL(o);
    o.deleted_ = true;
    o.updated_ = false;
    if (!o.changeOrder_) o.changeOrder_ = nextChangeOrder_++;
    addChangedL(o);
    pending_.deleted.push_back(self);
    scheduleProcessingL();
}

// With the context gone, calls such as deleteObject and refreshObject on the object are ignored,
// because they compare its context with their own.
void ManagedObjectContext::detachL(ManagedObject& o) {
    o.context_.reset();
}

// Drops values, edits and the base snapshot but keeps the object registered, so the next access
// reads it again. willTurnIntoFault runs while the values are still there, didTurnIntoFault after
// they are gone.
void ManagedObjectContext::turnIntoFaultL(ManagedObject& o) {
    o.willTurnIntoFault();
    countValueChangeL();
    removeChangedL(o);
    for (auto& v : o.attributes_) v = Value();
    for (auto& slot : o.relations_) slot = store_internal::RelationSlot{};
    o.changed_.clear();
    o.base_.reset();
    o.fault_ = true;
    o.updated_ = o.deleted_ = false;
    o.changeOrder_ = 0;
    o.didTurnIntoFault();
}

void ManagedObjectContext::scheduleProcessingL() {
    // One pass serves all changes made until it runs; the flag is cleared when
    // processPendingChanges takes the queue.
    if (processingScheduled_) return;
    processingScheduled_ = true;
    // Another context's block is running on this thread and has caused the change. Waking this
    // queue is put off until that block returns, when performBlock posts a single pass.
    // processingScheduled_ stays set meanwhile, so further changes add no second entry.
    if (tlsNoticesAfterBlock && !executor_->isCurrent()) {
        tlsNoticesAfterBlock->push_back(weak_from_this());
        return;
    }
    postProcessing(*executor_, weak_from_this());
}

// Works in two halves: the queue is taken and sorted out under the lock, then hooks and observers
// are called after this lock is released, so a slow observer does not hold up other users of the
// context.
void ManagedObjectContext::processPendingChanges() {
    Changes changes;
    std::vector<ChangeObserver> observers;
    std::vector<std::pair<ManagedObjectPtr, const std::string*>> announce;
    {
        std::lock_guard lock(mutex_);
        // Cleared under the same lock that empties pending_. A change made after this point
        // therefore schedules a new pass and is not lost.
        processingScheduled_ = false;
        Pending p = std::move(pending_);
        pending_ = Pending{};
        // Each object is reported once: inserted and deleted in one round
        // is nothing, updated counts only for objects neither new nor gone.
        std::uint64_t round = ++noticeRound_;
        enum : std::uint8_t { kInserted = 1, kDeleted = 2, kReported = 4 };
        // The kinds stored in an object count just for the round stamped beside them. An older
        // stamp means they are stale and start at zero, which saves a pass to clear them
        // afterwards.
        auto kinds = [&](ManagedObject& o) -> std::uint8_t& {
            if (o.noticeRound_ != round) {
                o.noticeRound_ = round;
                o.noticeKinds_ = 0;
            }
            return o.noticeKinds_;
        };
        for (auto& o : p.updated) o->pendingUpdate_ = false;
        for (auto& o : p.inserted) kinds(*o) |= kInserted;
        for (auto& o : p.deleted) kinds(*o) |= kDeleted;
        auto report = [&](const ManagedObjectPtr& o, std::vector<ManagedObjectPtr>& into, bool when) {
            // An object both inserted and deleted has kinds 1 | 2 = 3 and fails both tests below.
            // One that was updated and refreshed is listed under updated, as refreshed is reported
            // last and kReported is set by then.
            auto& k = kinds(*o);
            if (!when || (k & kReported)) return;
            k |= kReported;
            into.push_back(o);
        };
        for (auto& o : p.inserted) report(o, changes.inserted, !(kinds(*o) & kDeleted));
        for (auto& o : p.deleted) report(o, changes.deleted, !(kinds(*o) & kInserted));
        for (auto& o : p.updated) report(o, changes.updated, !(kinds(*o) & (kInserted | kDeleted)));
        for (auto& o : p.refreshed) report(o, changes.refreshed, true);
        // Each object's key once, in the order first changed.
        announce.reserve(p.announce.size());
        for (auto& [weak, key] : p.announce) {
            auto o = weak.lock();
            // Leaves out objects that have died or been detached since the change, such as new
            // objects deleted again or objects released by a reset.
            if (!o || o->context_.lock().get() != this) continue;
            announce.emplace_back(std::move(o), key);
        }
        auto same = [&](std::size_t a, std::size_t b) {
            return announce[a].first == announce[b].first && announce[a].second == announce[b].second;
        };
        std::size_t kept = announce.size();
        // At most 16 entries need no more than 120 comparisons and no extra memory; longer lists
        // are sorted instead.
        if (announce.size() <= 16) {
            // A save's few keys: compared with those kept before them.
            kept = 0;
            for (std::size_t i = 0; i < announce.size(); ++i) {
                bool repeated = false;
                for (std::size_t j = 0; j < kept && !repeated; ++j) repeated = same(j, i);
                if (!repeated) {
                    if (kept != i) announce[kept] = std::move(announce[i]);
                    ++kept;
                }
            }
        } else {
            std::vector<std::size_t> order(announce.size());
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
            // Sorting indexes brings equal entries together, and stability keeps the earliest
            // first. For a, b, a the order may be 0, 2, 1: index 2 equals its neighbour and is
            // marked, which leaves a, b in their original order.
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return std::pair(announce[a].first.get(), announce[a].second) <
                       std::pair(announce[b].first.get(), announce[b].second);
            });
            std::vector<bool> repeated(announce.size(), false);
            for (std::size_t i = 1; i < order.size(); ++i)
                if (same(order[i - 1], order[i])) repeated[order[i]] = true;
            kept = 0;
            for (std::size_t i = 0; i < announce.size(); ++i)
                if (!repeated[i]) {
                    if (kept != i) announce[kept] = std::move(announce[i]);
                    ++kept;
                }
        }
        announce.resize(kept);
        // The observers are copied because they are called without the lock, when another thread
        // may change the map. One removed in the meantime can therefore still be called once.
        if (!changes.empty())
            for (auto& [token, observer] : observers_) observers.push_back(observer);
    }
    // Comes before the test for empty changes, because a transient edit adds a key here but
    // nothing to changes. Both hooks run after the value was written, so a read in the first one
    // does not give the old value.
    for (auto& [o, key] : announce) {
        o->willChangeValueForKey(*key);
        o->didChangeValueForKey(*key);
    }
    if (changes.empty()) return;
    for (auto& observer : observers) observer(changes);
}

// Tokens come from a counter that goes up with each registration, so removing one observer does
// not affect another registered later.
std::uint64_t ManagedObjectContext::addObjectsDidChangeObserver(ChangeObserver observer) {
    std::lock_guard lock(mutex_);
    std::uint64_t token = nextObserver_++;
    observers_[token] = std::move(observer);
    return token;
}

void ManagedObjectContext::removeObjectsDidChangeObserver(std::uint64_t token) {
    std::lock_guard lock(mutex_);
    observers_.erase(token);
}

// ---------------------------------------------------------------------------
// Public operations

std::shared_ptr<ManagedObject> ManagedObjectContext::insertNewObjectForEntityForName(const std::string& entityName) {
    checkQueue("insertNewObjectForEntityForName");
    const ManagedObjectModel* m = model();
    store_internal::IDRegistry* registry = ids();
    // Null also for an unknown or abstract entity; nothing has been registered by then.
    if (!m || !registry) return nullptr;
    const EntityDescription* e = m->entityNamed(entityName);
    if (!e || e->isAbstract()) return nullptr;
    std::lock_guard lock(mutex_);
    auto id = registry->temporary(e);
    auto o = e->makeObject();
    attachL(*o, id, false);
    // The initial values are copied in directly, not set one by one, so they are neither flagged
    // as changed nor announced.
    o->attributes_ = e->initialValues_;
    // Marks the empty to-many lists as complete, since there is no stored row to read them from.
    for (auto& slot : o->relations_) slot.manyLoaded = true;
    o->fault_ = false;
    o->inserted_ = true;
    o->changeOrder_ = nextChangeOrder_++;
    addEntryL(id, o);
    addChangedL(*o);
    pending_.inserted.push_back(o);
    scheduleProcessingL();
    // Called last, when the object is registered and listed as inserted, so that edits made in the
    // hook are tracked like others.
    o->awakeFromInsert();
    return o;
}

void ManagedObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& object) {
    checkQueue("deleteObject");
    if (!object) return;
    std::lock_guard lock(mutex_);
    if (object->context_.lock().get() != this) return;
    deleteL(*object);
}

// changed_ holds inserted, updated and deleted objects alike. An object with nothing but transient
// edits is not among them.
bool ManagedObjectContext::hasChanges() const {
    checkQueue("hasChanges");
    std::lock_guard lock(mutex_);
    return !changed_.empty();
}

ManagedObjectPtr ManagedObjectContext::objectWithID(const ManagedObjectIDPtr& objectID) {
    checkQueue("objectWithID");
    auto registry = ids();
    // Identifiers handed out by a different registry are refused, because they mean nothing to
    // this context's store.
    if (!objectID || !registry || objectID->owner() != registry->owner()) return nullptr;
    std::lock_guard lock(mutex_);
    // May return a fault without checking that the row exists; existingObjectWithID is the call
    // that reads.
    return registerL(objectID);
}

ManagedObjectPtr ManagedObjectContext::objectRegisteredForID(const ManagedObjectIDPtr& objectID) const {
    checkQueue("objectRegisteredForID");
    if (!objectID) return nullptr;
    std::lock_guard lock(mutex_);
    return lookupL(objectID.get());
}

// Unlike objectWithID, this returns an object just when its values are at hand or can be read. An
// inserted object that is not saved yet counts as existing, since it is not a fault.
ManagedObjectPtr ManagedObjectContext::existingObjectWithID(const ManagedObjectIDPtr& objectID, ErrorPtr* error) {
    checkQueue("existingObjectWithID");
    auto notFound = [&]() -> ManagedObjectPtr {
        if (error)
            *error =
                Error::create(kCocoaErrorDomain, kManagedObjectReferentialIntegrityError,
                              Dictionary{{kLocalizedDescriptionKey, std::string("The object does not exist.")},
                                         {kAffectedObjectsErrorKey, objectID ? Value(ObjectPtr(objectID)) : Value()}});
        return nullptr;
    };
    auto registry = ids();
    if (!objectID || !registry || objectID->owner() != registry->owner()) return notFound();
    std::lock_guard lock(mutex_);
    if (auto o = lookupL(objectID.get())) {
        if (o->deleted_) return notFound();
        if (!fireFaultL(*o)) return notFound();
        return o;
    }
    // Collected apart from the caller's error so that a failed read can be told from a missing
    // row: the first passes on the store's error, the second reports that the object does not
    // exist.
    ErrorPtr readError;
    auto snapshot = sourceViewL(*objectID, &readError);
    if (!snapshot) {
        if (readError && error) {
            *error = readError;
            return nullptr;
        }
        return notFound();
    }
    // Registered after the read has succeeded, so an identifier without a row leaves no entry
    // behind.
    auto o = registerL(objectID);
    fillL(*o, std::move(*snapshot));
    o->awakeFromFetch();
    return o;
}

void ManagedObjectContext::refreshObject(const ManagedObjectPtr& object, bool mergeChanges) {
    checkQueue("refreshObject");
    if (!object) return;
    std::lock_guard lock(mutex_);
    // An inserted object is left alone: there is no stored state to go back to, and turning it
    // into a fault would lose its values.
    if (object->context_.lock().get() != this || object->inserted_) return;
    pending_.refreshed.push_back(object);
    scheduleProcessingL();
    // Without merging, unsaved edits are thrown away and the values are read again on the next
    // access.
    if (!mergeChanges) {
        turnIntoFaultL(*object);
        return;
    }
    // Read the values again, keep this context's changes and the transient
    // values on top.
    auto snapshot = sourceViewL(*object->id_, nullptr);
    // With nothing left to merge with, the object becomes a fault even though merging was asked
    // for, and its edits go too.
    if (!snapshot) {
        turnIntoFaultL(*object);
        return;
    }
    ManagedObject& o = *object;
    if (o.fault_) {
        fillL(o, std::move(*snapshot));
        return;
    }
    bool changed = o.changedSlot_ >= 0;
    countValueChangeL();
    int attributes = attributeCount(o);
    // If name was edited here and age was not, name keeps the local value and age takes the one
    // just read. The change flags decide this for each property.
    for (int i = 0; i < attributes; ++i) {
        if (!o.changedAt(static_cast<std::size_t>(i)) && !isTransient(*o.entity_, i))
            o.attributes_[static_cast<std::size_t>(i)] = snapshot->attributes[static_cast<std::size_t>(i)];
    }
    for (std::size_t r = 0; r < o.relations_.size(); ++r) {
        // An edited relationship keeps its slot. The others take the new to-one target and forget
        // their to-many list, which is loaded again when needed.
        if (o.changedAt(static_cast<std::size_t>(attributes) + r)) continue;
        o.relations_[r].one = snapshot->toOnes[r];
        o.relations_[r].many.clear();
        o.relations_[r].manyLoaded = false;
    }
    o.version_ = snapshot->version;
    // The state it now builds on, for the next conflict check.
    if (changed) o.base_ = std::make_unique<Snapshot>(std::move(*snapshot));
}

// Objects held elsewhere survive as detached faults that no longer belong to the context. Clearing
// pending_ keeps earlier edits from being reported afterwards, while the observers stay
// registered.
void ManagedObjectContext::reset() {
    checkQueue("reset");
    std::lock_guard lock(mutex_);
    for (auto& [id, entry] : registry_) {
        if (auto o = entry.object.lock()) {
            turnIntoFaultL(*o);
            detachL(*o);
        }
    }
    registry_.clear();
    clearChangedL();
    pending_ = Pending{};
}

namespace {
// Results follow the order of changed_, which is not the order of edits once something has been
// removed from it.
template <class Pred>
std::vector<ManagedObjectPtr> select(const std::vector<ManagedObjectPtr>& changed, Pred pred) {
    std::vector<ManagedObjectPtr> out;
    for (auto& o : changed) {
        if (pred(*o)) out.push_back(o);
    }
    return out;
}
}  // namespace

std::vector<ManagedObjectPtr> ManagedObjectContext::insertedObjects() const {
    std::lock_guard lock(mutex_);
    return select(changed_, [](const ManagedObject& o) { return o.inserted_; });
}

std::vector<ManagedObjectPtr> ManagedObjectContext::updatedObjects() const {
    std::lock_guard lock(mutex_);
    return select(changed_, [](const ManagedObject& o) { return o.updated_; });
}

std::vector<ManagedObjectPtr> ManagedObjectContext::deletedObjects() const {
    std::lock_guard lock(mutex_);
    return select(changed_, [](const ManagedObject& o) { return o.deleted_; });
}

// Includes faults and skips entries whose object has died but has not been swept yet.
std::vector<ManagedObjectPtr> ManagedObjectContext::registeredObjects() const {
    std::lock_guard lock(mutex_);
    std::vector<ManagedObjectPtr> out;
    for (auto& [id, entry] : registry_) {
        if (auto o = entry.object.lock()) out.push_back(o);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Key-value access for the objects

Value ManagedObjectContext::valueForKeyL(ManagedObject& o, std::string_view key) {
    fireFaultL(o);
    const EntityDescription& e = *o.entity_;
    if (int a = e.attributeIndex(key); a >= 0) return o.attributes_[static_cast<std::size_t>(a)];
    int r = e.relationshipIndex(key);
    // An unknown key gives an empty value, the same as an attribute or to-one relationship that is
    // not set.
    if (r < 0) return {};
    if (!e.relationships()[static_cast<std::size_t>(r)]->isToMany()) {
        auto& one = o.relations_[static_cast<std::size_t>(r)].one;
        return one ? Value(ObjectPtr(registerL(one))) : Value();
    }
    Array members;
    // The members are returned as registered objects without reading their rows, so a long list
    // costs one read for the list; each fault fills when it is used.
    for (auto& m : loadToManyL(o, r)) members.push_back(Value(ObjectPtr(registerL(m))));
    return Value(std::move(members));
}

// Returns false for an unknown key or an unfitting relationship value. Relationship values are
// checked in full before the first edit, so a refused one leaves the links as they were.
bool ManagedObjectContext::setValueForKeyL(ManagedObject& o, Value value, std::string_view key) {
    const EntityDescription& e = *o.entity_;
    if (int a = e.attributeIndex(key); a >= 0) {
        setAttributeL(o, a, std::move(value));
        return true;
    }
    int r = e.relationshipIndex(key);
    if (r < 0) return false;
    // An empty value is accepted as no target, which clears a to-one. Otherwise the object must
    // belong to this context and be of the destination entity or one derived from it.
    auto ownObject = [&](const Value& v, ManagedObjectIDPtr& out) {
        if (!v.hasValue()) {
            out = nullptr;
            return true;
        }
        auto target = v.objectAs<ManagedObject>();
        if (!target || target->context_.lock().get() != this) return false;
        if (!target->entity_->isKindOfEntity(*e.relationships()[static_cast<std::size_t>(r)]->destinationEntity()))
            return false;
        out = target->id_;
        return true;
    };
    if (!e.relationships()[static_cast<std::size_t>(r)]->isToMany()) {
        ManagedObjectIDPtr target;
        if (!ownObject(value, target)) return false;
        setToOneL(o, r, target);
        return true;
    }
    std::vector<ManagedObjectIDPtr> desired;
    if (value.hasValue()) {
        const Array* list = value.array();
        if (!list) return false;
        for (auto& v : *list) {
            ManagedObjectIDPtr target;
            // The helper accepts an empty value, so a list needs the second test: an empty element
            // refuses the whole list.
            if (!ownObject(v, target) || !target) return false;
            desired.push_back(target);
        }
    }
    fireFaultL(o);
    // A copy, because removeToManyL erases from the live list during the loop.
    std::vector<ManagedObjectIDPtr> current = loadToManyL(o, r);
    for (auto& m : current) {
        if (std::none_of(desired.begin(), desired.end(), [&](auto& d) { return d.get() == m.get(); }))
            removeToManyL(o, r, m);
    }
    // Going from A, B to B, C removes A, leaves B untouched and adds C. Members that stay keep
    // their place, so the result need not follow the order of the given list.
    for (auto& d : desired) addToManyL(o, r, d);
    return true;
}

Value ManagedObjectContext::valueAtL(ManagedObject& o, const store_internal::BoundKeyPath& path) {
    ManagedObject* current = &o;
    // The registry holds objects weakly, so this reference keeps the object of the current hop
    // alive while the path goes on.
    ManagedObjectPtr hold;
    for (auto* hop : path.hops) {
        fireFaultL(*current);
        int r = current->entity_->relationshipIndex(hop->name());
        if (r < 0) return {};
        auto& next = current->relations_[static_cast<std::size_t>(r)].one;
        // A missing link along the way makes the whole path empty; it is not an error.
        if (!next) return {};
        hold = registerL(next);
        current = hold.get();
    }
    // The identifier is known without reading the last object, so this comes before its fault is
    // fired.
    if (path.self) return Value(ObjectPtr(current->id_));
    if (!fireFaultL(*current)) return {};
    if (path.attribute >= 0) {
        // Guards against an object with fewer attributes than the index bound in the path; the
        // answer is then empty.
        if (static_cast<std::size_t>(path.attribute) >= current->attributes_.size()) return {};
        return current->attributes_[static_cast<std::size_t>(path.attribute)];
    }
    // A relationship at the end gives the target's identifier, not a registered object as
    // valueForKeyL does, so no object is created for it.
    auto& one = current->relations_[static_cast<std::size_t>(path.relationship)].one;
    return one ? Value(ObjectPtr(one)) : Value();
}

}  // namespace pf
