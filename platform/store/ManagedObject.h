#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Observable.h"
#include "platform/foundation/Value.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ManagedObjectID.h"

namespace pf {

class ManagedObjectContext;

namespace store_internal {
struct RelationSlot;
struct Snapshot;
class ContextAccess;
}  // namespace store_internal

/// An object of the store, living in one context. Its values are read and
/// written by key; entity classes derive from it and add typed accessors.
/// Every attribute and relationship is observable (key-value observing):
/// observers hear a change made through this object at once, and a change
/// that arrives otherwise (a child context's save, the other side of a
/// relationship) when the context next sends its change notice, on its
/// queue. Use it only on its context's queue.
class ManagedObject : public Observable, public std::enable_shared_from_this<ManagedObject> {
public:
    ManagedObject();
    ~ManagedObject() override;
    ManagedObject(const ManagedObject&) = delete;
    ManagedObject& operator=(const ManagedObject&) = delete;

    const ManagedObjectIDPtr& objectID() const { return id_; }
    const EntityDescription& entity() const { return *entity_; }
    /// Null once the object was deleted and saved, or its context is gone.
    std::shared_ptr<ManagedObjectContext> managedObjectContext() const;

    bool isInserted() const;
    bool isUpdated() const;
    bool isDeleted() const;
    /// Values not read yet (they are read on first use).
    bool isFault() const;
    bool hasChanges() const;

    /// An attribute's value; a to-one's object; a to-many's objects as an
    /// array. None for an unknown key. (`valueForKeyPath` follows to-one
    /// relationships: "dateParent.momentsRoot.uniqueID".)
    Value valueForKey(const std::string& key) const override;
    /// Sets an attribute, a to-one (an object of the same context, or none)
    /// or a whole to-many (an array of such objects). Inverse relationships
    /// follow. False, with nothing changed, for an unknown key or an object
    /// of another context.
    bool setValueForKey(Value value, std::string_view key);
    /// The same for several keys in order (values taken): one queue check
    /// and one lock for them all when nobody observes the object; observers
    /// hear each key's change around its own set, outside the lock. False
    /// when a key was unknown or a value refused (the others are set).
    using KeyedValue = std::pair<std::string_view, Value>;
    bool setValuesForKeys(std::span<KeyedValue> values);

    std::shared_ptr<ManagedObject> relatedObject(std::string_view key) const;
    std::vector<std::shared_ptr<ManagedObject>> relatedObjects(std::string_view key) const;
    bool setRelatedObject(const std::shared_ptr<ManagedObject>& object, std::string_view key);
    bool addRelatedObject(const std::shared_ptr<ManagedObject>& object, std::string_view key);
    bool removeRelatedObject(const std::shared_ptr<ManagedObject>& object, std::string_view key);

    /// Keys changed since the last save, with their new values.
    Dictionary changedValues() const;

    std::string description() const override;

    // Life-cycle hooks for entity classes. They run on the context's queue
    // with the context locked: they may use this object and its context, but
    // must not wait for another queue.
    /// After insertion into a context.
    virtual void awakeFromInsert() {}
    /// After the values were first read from the store or a parent.
    virtual void awakeFromFetch() {}
    /// Before deletion from a context.
    virtual void prepareForDeletion() {}
    virtual void willTurnIntoFault() {}
    /// After the values (transient ones too) were dropped; the next use
    /// reads them again.
    virtual void didTurnIntoFault() {}

private:
    /// The model's name of an attribute (its index in `attribute`, else -1) or relationship; null when neither.
    const std::string* propertyName(std::string_view key, int& attribute) const;
    friend class ManagedObjectContext;
    friend class store_internal::ContextAccess;

    std::weak_ptr<ManagedObjectContext> context_;
    ManagedObjectIDPtr id_;
    const EntityDescription* entity_ = nullptr;
    // Guarded by the context's lock.
    std::vector<Value> attributes_;
    std::vector<store_internal::RelationSlot> relations_;
    /// The persistent state before the first unsaved change (for conflicts).
    std::unique_ptr<store_internal::Snapshot> base_;
    /// Per property (attributes, then relationships): changed since saved.
    /// Empty until the first change.
    std::vector<std::uint8_t> changed_;
    bool changedAt(std::size_t property) const { return property < changed_.size() && changed_[property]; }
    long long version_ = 0;
    std::uint64_t changeOrder_ = 0;
    bool fault_ = true;
    bool inserted_ = false;
    bool updated_ = false;
    bool deleted_ = false;
    bool pendingUpdate_ = false;     // in the context's next change notice
    long changedSlot_ = -1;          // position in the context's changed list
    std::uint64_t noticeRound_ = 0;  // the change notice that last counted it
    std::uint8_t noticeKinds_ = 0;
};

using ManagedObjectPtr = std::shared_ptr<ManagedObject>;

}  // namespace pf
