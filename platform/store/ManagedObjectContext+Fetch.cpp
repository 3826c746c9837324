// Fetching: SQL for the stored rows, in-memory evaluation for the unsaved
// objects of this context and its parents.
#include <algorithm>
#include <climits>

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/StoreErrors.h"
#include "platform/store/internal/FetchPlan.h"
#include "platform/store/internal/IDRegistry.h"
#include "platform/store/internal/ObjectState.h"
#include "platform/store/internal/SQLiteStore.h"

namespace pf {

namespace store_internal {

/// Lets in-memory evaluation read an object through its context.
class ContextAccess : public Subject {
public:
    ContextAccess(ManagedObjectContext& context, ManagedObject& object) : context_(context), object_(&object) {}
    void reset(ManagedObject& object) { object_ = &object; }
    Value valueAt(const BoundKeyPath& path) override { return context_.valueAtL(*object_, path); }
    const EntityDescription& subjectEntity() override { return *object_->entity_; }

private:
    ManagedObjectContext& context_;
    ManagedObject* object_;
};

}  // namespace store_internal

namespace {

ErrorPtr noStoreError() {
    return Error::withDescription(kCocoaErrorDomain, kCoreDataError,
                                  "The context's coordinator has no persistent store.");
}

long long fetchOrderKey(const ManagedObject& o) {
    long long pk = o.objectID()->primaryKey();
    if (pk) return pk;
    // New objects after stored ones, in creation order.
    return LLONG_MAX / 2 + static_cast<long long>(o.objectID()->temporaryNumber());
}

}  // namespace

void ManagedObjectContext::collectPendingL(
    const std::vector<const EntityDescription*>& entities,
    std::unordered_map<const ManagedObjectID*, std::pair<ManagedObjectIDPtr, bool>>& out) {
    for (ManagedObjectContext* c = this; c; c = c->parent_.get()) {
        std::lock_guard lock(c->mutex_);
        for (auto& o : c->changed_) {
            if (std::find(entities.begin(), entities.end(), o->entity_) == entities.end()) continue;
            out.emplace(o->id_.get(), std::make_pair(o->id_, o->deleted_));
        }
    }
}

bool ManagedObjectContext::fetchObjectsL(const store_internal::FetchPlan& plan, std::vector<ManagedObjectPtr>& out,
                                         ErrorPtr* error) {
    std::unordered_map<const ManagedObjectID*, std::pair<ManagedObjectIDPtr, bool>> pending;
    collectPendingL(plan.entities(), pending);
    auto coordinator = persistentStoreCoordinator();
    if (!coordinator) {
        if (error) *error = noStoreError();
        return false;
    }
    std::vector<store_internal::FetchedRow> rows;
    bool direct = pending.empty();
    bool ok = coordinator->withStore([&](store_internal::SQLiteStore* store) {
        if (!store) {
            if (error) *error = noStoreError();
            return false;
        }
        return store->fetch(plan, direct, rows, error);
    });
    if (!ok) return false;
    out.reserve(rows.size() + pending.size());
    for (auto& row : rows) {
        if (!direct && pending.count(row.id.get())) continue;
        auto o = registerL(row.id, !row.snapshot);
        if (o->fault_ && row.snapshot) {
            fillL(*o, std::move(*row.snapshot));
            o->awakeFromFetch();
        }
        out.push_back(std::move(o));
    }
    if (direct) return true;

    // Unsaved objects: evaluated here, with this context's view of them.
    for (auto& [raw, entry] : pending) {
        if (entry.second) continue;
        auto o = registerL(entry.first);
        if (!fireFaultL(*o) || o->deleted_) continue;
        store_internal::ContextAccess subject(*this, *o);
        if (plan.predicate && !store_internal::evaluate(*plan.predicate, subject)) continue;
        out.push_back(std::move(o));
    }
    // Sort keys once per object, then order as the SQL does.
    std::vector<std::pair<std::vector<Value>, ManagedObjectPtr>> keyed;
    keyed.reserve(out.size());
    for (auto& o : out) {
        std::vector<Value> keys;
        for (auto& s : plan.sorts) keys.push_back(valueAtL(*o, s.path));
        keyed.emplace_back(std::move(keys), std::move(o));
    }
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        for (std::size_t i = 0; i < plan.sorts.size(); ++i) {
            int c = plan.sorts[i].descriptor.compareValues(a.first[i], b.first[i]);
            if (c) return c < 0;
        }
        return fetchOrderKey(*a.second) < fetchOrderKey(*b.second);
    });
    out.clear();
    std::size_t begin = std::min(plan.offset, keyed.size());
    std::size_t end = plan.limit ? std::min(keyed.size(), begin + plan.limit) : keyed.size();
    for (std::size_t i = begin; i < end; ++i) out.push_back(std::move(keyed[i].second));
    return true;
}

std::optional<std::vector<ManagedObjectPtr>> ManagedObjectContext::executeFetchRequest(const FetchRequest& request,
                                                                                       ErrorPtr* error) {
    checkQueue("executeFetchRequest");
    const ManagedObjectModel* m = model();
    if (!m) {
        if (error) *error = noStoreError();
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    auto plan = store_internal::planFetch(request, *m, ids()->owner(), false, error);
    if (!plan) return std::nullopt;
    std::vector<ManagedObjectPtr> out;
    if (!fetchObjectsL(*plan, out, error)) return std::nullopt;
    return out;
}

std::optional<std::vector<ManagedObjectIDPtr>> ManagedObjectContext::executeFetchRequestForObjectIDs(
    const FetchRequest& request, ErrorPtr* error) {
    checkQueue("executeFetchRequest");
    const ManagedObjectModel* m = model();
    if (!m) {
        if (error) *error = noStoreError();
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    auto plan = store_internal::planFetch(request, *m, ids()->owner(), false, error);
    if (!plan) return std::nullopt;
    std::unordered_map<const ManagedObjectID*, std::pair<ManagedObjectIDPtr, bool>> pending;
    collectPendingL(plan->entities(), pending);
    std::vector<ManagedObjectIDPtr> out;
    if (pending.empty()) {
        plan->includesPropertyValues = false;
        std::vector<store_internal::FetchedRow> rows;
        bool ok = persistentStoreCoordinator()->withStore([&](store_internal::SQLiteStore* store) {
            if (!store) {
                if (error) *error = noStoreError();
                return false;
            }
            return store->fetch(*plan, true, rows, error);
        });
        if (!ok) return std::nullopt;
        for (auto& row : rows) out.push_back(std::move(row.id));
        return out;
    }
    std::vector<ManagedObjectPtr> objects;
    if (!fetchObjectsL(*plan, objects, error)) return std::nullopt;
    for (auto& o : objects) out.push_back(o->id_);
    return out;
}

std::optional<std::vector<Dictionary>> ManagedObjectContext::executeFetchRequestForDictionaries(
    const FetchRequest& request, ErrorPtr* error) {
    checkQueue("executeFetchRequest");
    const ManagedObjectModel* m = model();
    if (!m) {
        if (error) *error = noStoreError();
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    auto plan = store_internal::planFetch(request, *m, ids()->owner(), true, error);
    if (!plan) return std::nullopt;
    std::vector<Dictionary> out;
    bool ok = persistentStoreCoordinator()->withStore([&](store_internal::SQLiteStore* store) {
        if (!store) {
            if (error) *error = noStoreError();
            return false;
        }
        return store->fetchDictionaries(*plan, out, error);
    });
    if (!ok) return std::nullopt;
    return out;
}

std::optional<std::size_t> ManagedObjectContext::countForFetchRequest(const FetchRequest& request, ErrorPtr* error) {
    checkQueue("countForFetchRequest");
    const ManagedObjectModel* m = model();
    if (!m) {
        if (error) *error = noStoreError();
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    auto plan = store_internal::planFetch(request, *m, ids()->owner(), false, error);
    if (!plan) return std::nullopt;
    std::unordered_map<const ManagedObjectID*, std::pair<ManagedObjectIDPtr, bool>> pending;
    collectPendingL(plan->entities(), pending);
    if (pending.empty()) {
        std::size_t count = 0;
        bool ok = persistentStoreCoordinator()->withStore([&](store_internal::SQLiteStore* store) {
            if (!store) {
                if (error) *error = noStoreError();
                return false;
            }
            return store->count(*plan, count, error);
        });
        if (!ok) return std::nullopt;
        return count;
    }
    std::vector<ManagedObjectPtr> objects;
    if (!fetchObjectsL(*plan, objects, error)) return std::nullopt;
    return objects.size();
}

}  // namespace pf
