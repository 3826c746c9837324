#include "platform/store/ManagedObject.h"

#include <cstdio>
#include <mutex>

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/internal/ObjectState.h"

namespace pf {

ManagedObject::ManagedObject() = default;
ManagedObject::~ManagedObject() = default;

std::shared_ptr<ManagedObjectContext> ManagedObject::managedObjectContext() const {
    return context_.lock();
}

bool ManagedObject::isInserted() const {
    auto c = context_.lock();
    if (!c) return false;
    std::lock_guard lock(c->mutex_);
    return inserted_;
}

bool ManagedObject::isUpdated() const {
    auto c = context_.lock();
    if (!c) return false;
    std::lock_guard lock(c->mutex_);
    return updated_;
}

bool ManagedObject::isDeleted() const {
    auto c = context_.lock();
    if (!c) return false;
    std::lock_guard lock(c->mutex_);
    return deleted_;
}

bool ManagedObject::isFault() const {
    auto c = context_.lock();
    if (!c) return fault_;
    std::lock_guard lock(c->mutex_);
    return fault_;
}

bool ManagedObject::hasChanges() const {
    auto c = context_.lock();
    if (!c) return false;
    std::lock_guard lock(c->mutex_);
    return inserted_ || updated_ || deleted_;
}

Value ManagedObject::valueForKey(const std::string& key) const {
    auto c = context_.lock();
    if (!c) {
        // Without a context only what is in hand can be read.
        if (!entity_) return {};
        if (int a = entity_->attributeIndex(key); a >= 0) return attributes_[static_cast<std::size_t>(a)];
        return {};
    }
    c->checkQueue("valueForKey");
    std::lock_guard lock(c->mutex_);
    return c->valueForKeyL(const_cast<ManagedObject&>(*this), key);
}

const std::string* ManagedObject::propertyName(std::string_view key, int& attribute) const {
    // The model's own name: announced by address, no copy.
    attribute = entity_->attributeIndex(key);
    if (attribute >= 0) return &entity_->attributes()[static_cast<std::size_t>(attribute)]->name();
    if (auto* r = entity_->relationshipNamed(key)) return &r->name();
    return nullptr;
}

bool ManagedObject::setValueForKey(Value value, std::string_view key) {
    auto c = context_.lock();
    if (!c || !entity_) return false;
    c->checkQueue("setValueForKey");
    int attribute = -1;
    const std::string* found = propertyName(key, attribute);
    if (!found) return false;
    const std::string& name = *found;
    willChangeValueForKey(name);
    bool ok = true;
    {
        std::lock_guard lock(c->mutex_);
        auto direct = c->announceDirectly(this, name);
        if (attribute >= 0) {
            c->setAttributeL(*this, attribute, std::move(value));
        } else {
            ok = c->setValueForKeyL(*this, std::move(value), key);
        }
    }
    didChangeValueForKey(name);
    return ok;
}

bool ManagedObject::setValuesForKeys(std::span<KeyedValue> values) {
    auto c = context_.lock();
    if (!c || !entity_) return false;
    c->checkQueue("setValuesForKeys");
    bool ok = true;
    std::unique_lock lock(c->mutex_);
    for (auto& [key, value] : values) {
        int attribute = -1;
        const std::string* name = propertyName(key, attribute);
        if (!name) {
            ok = false;
            continue;
        }
        // Announced as setValueForKey does, outside the lock; to no one, not at all.
        const bool observed = mayBeObserved();
        if (observed) {
            lock.unlock();
            willChangeValueForKey(*name);
            lock.lock();
        }
        {
            auto direct = c->announceDirectly(this, *name);
            if (attribute >= 0) {
                c->setAttributeL(*this, attribute, std::move(value));
            } else if (!c->setValueForKeyL(*this, std::move(value), key)) {
                ok = false;
            }
        }
        if (observed) {
            lock.unlock();
            didChangeValueForKey(*name);
            lock.lock();
        }
    }
    return ok;
}

std::shared_ptr<ManagedObject> ManagedObject::relatedObject(std::string_view key) const {
    if (!entity_) return nullptr;
    auto* r = entity_->relationshipNamed(key);
    if (!r || r->isToMany()) return nullptr;
    return valueForKey(std::string(key)).objectAs<ManagedObject>();
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObject::relatedObjects(std::string_view key) const {
    std::vector<std::shared_ptr<ManagedObject>> out;
    if (!entity_) return out;
    auto* r = entity_->relationshipNamed(key);
    if (!r || !r->isToMany()) return out;
    Value members = valueForKey(std::string(key));
    if (auto list = members.array()) {
        for (auto& v : *list) {
            if (auto o = v.objectAs<ManagedObject>()) out.push_back(std::move(o));
        }
    }
    return out;
}

bool ManagedObject::setRelatedObject(const std::shared_ptr<ManagedObject>& object, std::string_view key) {
    if (!entity_) return false;
    auto* r = entity_->relationshipNamed(key);
    if (!r || r->isToMany()) return false;
    return setValueForKey(object ? Value(ObjectPtr(object)) : Value(), key);
}

bool ManagedObject::addRelatedObject(const std::shared_ptr<ManagedObject>& object, std::string_view key) {
    auto c = context_.lock();
    if (!c || !entity_ || !object) return false;
    c->checkQueue("addRelatedObject");
    int r = entity_->relationshipIndex(key);
    if (r < 0 || !entity_->relationships()[static_cast<std::size_t>(r)]->isToMany()) return false;
    if (object->context_.lock() != c) return false;
    if (!object->entity_->isKindOfEntity(*entity_->relationships()[static_cast<std::size_t>(r)]->destinationEntity()))
        return false;
    const std::string& name = entity_->relationships()[static_cast<std::size_t>(r)]->name();
    willChangeValueForKey(name);
    {
        std::lock_guard lock(c->mutex_);
        auto direct = c->announceDirectly(this, name);
        c->addToManyL(*this, r, object->id_);
    }
    didChangeValueForKey(name);
    return true;
}

bool ManagedObject::removeRelatedObject(const std::shared_ptr<ManagedObject>& object, std::string_view key) {
    auto c = context_.lock();
    if (!c || !entity_ || !object) return false;
    c->checkQueue("removeRelatedObject");
    int r = entity_->relationshipIndex(key);
    if (r < 0 || !entity_->relationships()[static_cast<std::size_t>(r)]->isToMany()) return false;
    const std::string& name = entity_->relationships()[static_cast<std::size_t>(r)]->name();
    willChangeValueForKey(name);
    {
        std::lock_guard lock(c->mutex_);
        auto direct = c->announceDirectly(this, name);
        c->removeToManyL(*this, r, object->id_);
    }
    didChangeValueForKey(name);
    return true;
}

Dictionary ManagedObject::changedValues() const {
    Dictionary out;
    auto c = context_.lock();
    if (!c || !entity_) return out;
    std::lock_guard lock(c->mutex_);
    auto attributes = entity_->attributes().size();
    for (std::size_t i = 0; i < changed_.size(); ++i) {
        if (!changedAt(i)) continue;
        if (i < attributes) {
            out.set(entity_->attributes()[i]->name(), attributes_[i].hasValue() ? attributes_[i] : Value::null());
        } else {
            auto& slot = relations_[i - attributes];
            const RelationshipDescription* r = entity_->relationships()[i - attributes];
            if (r->isToMany()) {
                Array ids;
                for (auto& m : slot.many) ids.push_back(Value(ObjectPtr(m)));
                out.set(r->name(), Value(std::move(ids)));
            } else {
                out.set(r->name(), slot.one ? Value(ObjectPtr(slot.one)) : Value::null());
            }
        }
    }
    return out;
}

std::string ManagedObject::description() const {
    std::string out = Object::description();
    if (!entity_) return out;
    out += " (entity: " + entity_->name() + "; id: " + id_->URIRepresentation() + "; data: ";
    auto c = context_.lock();
    std::unique_lock<std::recursive_mutex> lock;
    if (c) lock = std::unique_lock(c->mutex_);
    if (fault_) return out + "<fault>)";
    out += "{";
    bool first = true;
    for (std::size_t i = 0; i < attributes_.size(); ++i) {
        out += (first ? "" : "; ") + entity_->attributes()[i]->name() + " = " +
               (attributes_[i].hasValue() ? attributes_[i].description() : std::string("nil"));
        first = false;
    }
    for (std::size_t r = 0; r < relations_.size(); ++r) {
        const RelationshipDescription* rel = entity_->relationships()[r];
        std::string v;
        if (rel->isToMany()) {
            v = relations_[r].manyLoaded ? "<" + std::to_string(relations_[r].many.size()) + " objects>" : "<fault>";
        } else {
            v = relations_[r].one ? relations_[r].one->description() : "nil";
        }
        out += (first ? "" : "; ") + rel->name() + " = " + v;
        first = false;
    }
    return out + "})";
}

}  // namespace pf
