#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/PersistentStoreCoordinator.h"

namespace pf {

namespace store_internal {
class Executor;
struct Snapshot;
struct FetchPlan;
struct BoundKeyPath;
class ContextAccess;
}  // namespace store_internal

/// Where a context runs, with the platform's numbers.
enum class ConcurrencyType {
    /// Its own serial queue.
    PrivateQueue = 1,
    /// The main queue (the main thread).
    MainQueue = 2,
};

/// How a save meets changes made meanwhile by someone else.
enum class MergePolicy {
    /// The save fails (the platform's default).
    Error,
    /// The save's values win.
    Overwrite,
};

/// A scratch pad of objects over a coordinator or a parent context.
/// Objects are used only on the context's queue: inside `performBlock` /
/// `performBlockAndWait`, or on the main thread for a main-queue context.
/// A child's save reaches its parent only; the root's save writes the
/// store, in one transaction.
class ManagedObjectContext : public Object, public std::enable_shared_from_this<ManagedObjectContext> {
public:
    static std::shared_ptr<ManagedObjectContext> create(ConcurrencyType type);
    explicit ManagedObjectContext(ConcurrencyType type);
    ~ManagedObjectContext() override;

    ConcurrencyType concurrencyType() const { return type_; }

    /// A root context reads and writes through the coordinator.
    void setPersistentStoreCoordinator(std::shared_ptr<PersistentStoreCoordinator> coordinator);
    /// The coordinator at the end of the parent chain.
    std::shared_ptr<PersistentStoreCoordinator> persistentStoreCoordinator() const;
    /// A child context reads through and saves into its parent.
    void setParentContext(std::shared_ptr<ManagedObjectContext> parent);
    std::shared_ptr<ManagedObjectContext> parentContext() const { return parent_; }

    MergePolicy mergePolicy() const;
    void setMergePolicy(MergePolicy policy);

    /// Runs the block on the context's queue later.
    void performBlock(std::function<void()> block);
    /// Runs the block on the context's queue and waits (inline when already
    /// there).
    void performBlockAndWait(const std::function<void()>& block);

    /// A new object of the entity with its default values; null for an
    /// unknown or abstract entity.
    std::shared_ptr<ManagedObject> insertNewObjectForEntityForName(const std::string& entityName);
    template <class T>
    std::shared_ptr<T> insertNewObject(const std::string& entityName) {
        return std::dynamic_pointer_cast<T>(insertNewObjectForEntityForName(entityName));
    }
    /// Marks the object deleted (applying the delete rules); an object
    /// inserted here and never saved just goes away.
    void deleteObject(const std::shared_ptr<ManagedObject>& object);

    /// There are inserted, updated or deleted objects not yet saved.
    bool hasChanges() const;
    /// Validates and saves the changes into the parent, or the store. On
    /// failure nothing is saved and the changes stay; the error carries the
    /// validation failures (several under kDetailedErrorsKey) or conflicts.
    bool save(ErrorPtr* error = nullptr);
    /// Sends the pending objects-did-change notice now.
    void processPendingChanges();

    /// The objects matching the request; none, with an error, when the
    /// request cannot be run. Unsaved changes of this context and its
    /// parents count.
    std::optional<std::vector<ManagedObjectPtr>> executeFetchRequest(const FetchRequest& request,
                                                                     ErrorPtr* error = nullptr);
    std::optional<std::vector<ManagedObjectIDPtr>> executeFetchRequestForObjectIDs(const FetchRequest& request,
                                                                                   ErrorPtr* error = nullptr);
    /// Dictionary results: the request's properties (and expressions),
    /// grouped when it says so. Like the platform, these read saved data only.
    std::optional<std::vector<Dictionary>> executeFetchRequestForDictionaries(const FetchRequest& request,
                                                                              ErrorPtr* error = nullptr);
    std::optional<std::size_t> countForFetchRequest(const FetchRequest& request, ErrorPtr* error = nullptr);

    /// The object for the identifier, as a fault when not yet here (its
    /// existence is not checked).
    ManagedObjectPtr objectWithID(const ManagedObjectIDPtr& objectID);
    /// The object for the identifier when it exists (here, in a parent or
    /// in the store); null and an error otherwise.
    ManagedObjectPtr existingObjectWithID(const ManagedObjectIDPtr& objectID, ErrorPtr* error = nullptr);
    ManagedObjectPtr objectRegisteredForID(const ManagedObjectIDPtr& objectID) const;

    /// Turns the object into a fault (dropping unsaved changes and transient
    /// values), or with `mergeChanges` reads the values again keeping its
    /// unsaved changes.
    void refreshObject(const ManagedObjectPtr& object, bool mergeChanges);
    /// Forgets every object; they turn into faults without a context.
    void reset();

    /// Grows whenever an attribute value of an object already read here may
    /// have changed (set, read again, dropped): values checked at one count
    /// are unchanged while it stays. Read on the context's queue.
    std::uint64_t valueChangeCount() const { return valueChanges_.load(std::memory_order_relaxed); }

    std::vector<ManagedObjectPtr> insertedObjects() const;
    std::vector<ManagedObjectPtr> updatedObjects() const;
    std::vector<ManagedObjectPtr> deletedObjects() const;
    std::vector<ManagedObjectPtr> registeredObjects() const;

    /// What changed since the last notice; delivered on the context's queue.
    struct Changes {
        std::vector<ManagedObjectPtr> inserted, updated, deleted, refreshed;
        bool empty() const { return inserted.empty() && updated.empty() && deleted.empty() && refreshed.empty(); }
    };
    using ChangeObserver = std::function<void(const Changes&)>;
    std::uint64_t addObjectsDidChangeObserver(ChangeObserver observer);
    void removeObjectsDidChangeObserver(std::uint64_t token);

    /// When on, using a context or its objects off the context's queue
    /// aborts the process (tests turn it on); when off it is reported once.
    static void setConcurrencyDebugEnabled(bool enabled);

private:
    friend class ManagedObject;
    friend class store_internal::ContextAccess;

    struct Entry {
        ManagedObjectIDPtr id;
        std::weak_ptr<ManagedObject> object;
    };
    struct Pending {
        std::vector<ManagedObjectPtr> inserted, updated, deleted, refreshed;
        /// Keys whose observers hear of the change with the next notice (the
        /// model's own name strings, which outlive the objects).
        std::vector<std::pair<std::weak_ptr<ManagedObject>, const std::string*>> announce;
    };
    /// While set, a change of this object's key is announced by the caller.
    struct DirectChange {
        ManagedObjectContext* context;
        ~DirectChange() { context->direct_ = {}; }
    };
    /// `key` is the model's own name string (compared by address).
    [[nodiscard]] DirectChange announceDirectly(const ManagedObject* o, const std::string& key) {
        direct_ = {o, &key};
        return DirectChange{this};
    }
    void announceLaterL(ManagedObject& o, int property);

    void checkQueue(const char* what) const;
    const ManagedObjectModel* model() const;
    store_internal::IDRegistry* ids() const;

    // Everything below runs with mutex_ held.
    /// The registered object, or a new fault (without value slots when
    /// `withValues` is false: the caller fills them at once).
    ManagedObjectPtr registerL(const ManagedObjectIDPtr& id, bool withValues = true);
    /// Enters an object in the registry, dropping entries of objects gone.
    void addEntryL(const ManagedObjectIDPtr& id, const ManagedObjectPtr& object);
    ManagedObjectPtr lookupL(const ManagedObjectID* id) const;
    void attachL(ManagedObject& o, const ManagedObjectIDPtr& id, bool withValues = true);
    bool fireFaultL(ManagedObject& o);
    void fillL(ManagedObject& o, store_internal::Snapshot&& snapshot);
    /// This context's view of an object's stored state; none when it does
    /// not exist (or is deleted here).
    std::optional<store_internal::Snapshot> viewL(const ManagedObjectID& id, ErrorPtr* error);
    /// The same from the parent or the store, ignoring this context.
    std::optional<store_internal::Snapshot> sourceViewL(const ManagedObjectID& id, ErrorPtr* error);
    bool toManyViewL(const ManagedObjectID& id, int relationship, std::vector<ManagedObjectIDPtr>& out,
                     ErrorPtr* error);
    std::vector<ManagedObjectIDPtr>& loadToManyL(ManagedObject& o, int relationship);
    store_internal::Snapshot persistentSnapshotL(const ManagedObject& o) const;
    void prepareChangeL(ManagedObject& o);
    void addChangedL(ManagedObject& o);
    void removeChangedL(ManagedObject& o);
    void clearChangedL();
    void markChangedL(ManagedObject& o, int property);
    /// Takes the value (normalised in place) into the object.
    void setAttributeL(ManagedObject& o, int index, Value&& value);
    // Relationship primitives: one side only, then with the inverse.
    void setSlotOneL(ManagedObject& o, int relationship, const ManagedObjectIDPtr& target);
    void addSlotManyL(ManagedObject& o, int relationship, const ManagedObjectIDPtr& target);
    void removeSlotManyL(ManagedObject& o, int relationship, const ManagedObjectID* target);
    void setToOneL(ManagedObject& o, int relationship, const ManagedObjectIDPtr& target);
    void addToManyL(ManagedObject& o, int relationship, const ManagedObjectIDPtr& target);
    void removeToManyL(ManagedObject& o, int relationship, const ManagedObjectIDPtr& target);
    void unlinkInverseL(ManagedObject& o, int relationship, const ManagedObjectIDPtr& target);
    void deleteL(ManagedObject& o);
    void detachL(ManagedObject& o);
    void turnIntoFaultL(ManagedObject& o);
    void scheduleProcessingL();
    Value valueAtL(ManagedObject& o, const store_internal::BoundKeyPath& path);
    Value valueForKeyL(ManagedObject& o, std::string_view key);
    bool setValueForKeyL(ManagedObject& o, Value value, std::string_view key);

    std::vector<ManagedObjectPtr> changedInOrderL() const;
    static bool sameState(const EntityDescription& e, const store_internal::Snapshot& a, const ManagedObject& b);
    bool validateL(const std::vector<ManagedObjectPtr>& objects, ErrorPtr* error);
    bool saveToParentL(const std::vector<ManagedObjectPtr>& objects, ErrorPtr* error);
    bool saveToStoreL(const std::vector<ManagedObjectPtr>& objects, ErrorPtr* error);
    void finishSaveL(const std::vector<ManagedObjectPtr>& objects);
    /// Unsaved objects of the given entities here and in the parents:
    /// identifier -> deleted.
    void collectPendingL(const std::vector<const EntityDescription*>& entities,
                         std::unordered_map<const ManagedObjectID*, std::pair<ManagedObjectIDPtr, bool>>& out);
    bool fetchObjectsL(const store_internal::FetchPlan& plan, std::vector<ManagedObjectPtr>& out, ErrorPtr* error);

    ConcurrencyType type_;
    std::shared_ptr<store_internal::Executor> executor_;
    std::shared_ptr<PersistentStoreCoordinator> coordinator_;
    std::shared_ptr<ManagedObjectContext> parent_;

    mutable std::recursive_mutex mutex_;
    MergePolicy mergePolicy_ = MergePolicy::Error;
    std::unordered_map<const ManagedObjectID*, Entry> registry_;
    std::size_t sweepAt_ = 1024;
    /// Inserted, updated and deleted objects, held strongly.
    std::vector<ManagedObjectPtr> changed_;
    std::uint64_t nextChangeOrder_ = 1;
    Pending pending_;
    bool processingScheduled_ = false;
    std::uint64_t noticeRound_ = 0;
    std::map<std::uint64_t, ChangeObserver> observers_;
    std::uint64_t nextObserver_ = 1;
    mutable std::atomic<bool> misuseReported_{false};
    std::atomic<std::uint64_t> valueChanges_{0};
    // Written under the lock only: a plain store, no locked add on every write.
    void countValueChangeL() {
        valueChanges_.store(valueChanges_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    std::pair<const ManagedObject*, const std::string*> direct_{nullptr, nullptr};
};

using ManagedObjectContextPtr = std::shared_ptr<ManagedObjectContext>;

}  // namespace pf
