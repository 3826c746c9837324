/*
 * Holds a fetch's results in sections and keeps them in step with a context. A successful
 * performFetch hands the objects to arrange, which rebuilds the sections, positions, sort keys and
 * flat list together. After that, each change notice from the context goes to contextChanged,
 * which works out what left, joined or changed, sorts again, calls arrange and then reports the
 * differences to the delegate. Positions and keys are looked up by raw object pointer, which stays
 * valid because the flat list and the sections own the objects.
 */
#include "platform/store/FetchedResultsController.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "platform/store/internal/ValueCoding.h"

namespace pf {

namespace {

// Breaks ties between objects with equal sort keys. A primary key of 0 counts as not assigned yet,
// and such objects sort by temporary number after primary keys up to LLONG_MAX / 2.
long long orderKey(const ManagedObject& o) {
    long long pk = o.objectID()->primaryKey();
    if (pk) return pk;
    return LLONG_MAX / 2 + static_cast<long long>(o.objectID()->temporaryNumber());
}

bool sameKeys(const std::vector<Value>& a, const std::vector<Value>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!store_internal::valuesEqual(a[i], b[i])) return false;
    }
    return true;
}

}  // namespace

std::string FetchedResultsSectionInfo::indexTitle() const {
    if (name_.empty()) return {};
    auto c = static_cast<unsigned char>(name_[0]);
    // The UTF-8 lead byte tells how many bytes the first character takes, so it is not cut in
    // half: "é" starts with 0xC3 and yields two bytes. Only ASCII letters are upper-cased below.
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::string first = name_.substr(0, length);
    if (length == 1 && first[0] >= 'a' && first[0] <= 'z') first[0] = static_cast<char>(first[0] - 'a' + 'A');
    return first;
}

std::shared_ptr<FetchedResultsController> FetchedResultsController::create(
    std::shared_ptr<FetchRequest> request, std::shared_ptr<ManagedObjectContext> context,
    std::string sectionNameKeyPath, std::string cacheName) {
    if (!request || !context) return nullptr;
    auto controller = std::make_shared<FetchedResultsController>(std::move(request), std::move(context),
                                                                 std::move(sectionNameKeyPath), std::move(cacheName));
    // The observer can only be set up once a shared_ptr owns the controller, hence here and not in
    // the constructor. It captures a weak pointer so that the callback does not keep the
    // controller alive, which would also stop the destructor from unregistering it.
    std::weak_ptr<FetchedResultsController> weak = controller;
    controller->observer_ =
        controller->context_->addObjectsDidChangeObserver([weak](const ManagedObjectContext::Changes& changes) {
            if (auto self = weak.lock()) self->contextChanged(changes);
        });
    return controller;
}

FetchedResultsController::FetchedResultsController(std::shared_ptr<FetchRequest> request,
                                                   std::shared_ptr<ManagedObjectContext> context,
                                                   std::string sectionNameKeyPath, std::string cacheName)
    : request_(std::move(request)),
      context_(std::move(context)),
      sectionKey_(std::move(sectionNameKeyPath)),
      cacheName_(std::move(cacheName)) {}

FetchedResultsController::~FetchedResultsController() {
    // Zero means that no observer was registered, as when the constructor is used without create.
    if (observer_) context_->removeObjectsDidChangeObserver(observer_);
}

bool FetchedResultsController::performFetch(ErrorPtr* error) {
    auto found = context_->executeFetchRequest(*request_, error);
    // A failed fetch leaves the earlier results and sections untouched.
    if (!found) return false;
    arrange(std::move(*found));
    return true;
}

// Returns one value per sort descriptor, in descriptor order; the comparison in contextChanged
// relies on the matching indexes.
std::vector<Value> FetchedResultsController::sortKeys(const ManagedObject& object) const {
    std::vector<Value> keys;
    for (auto& s : request_->sortDescriptors()) keys.push_back(object.valueForKeyPath(s.key()));
    return keys;
}

std::string FetchedResultsController::sectionName(const ManagedObject& object) const {
    if (sectionKey_.empty()) return {};
    Value v = object.valueForKeyPath(sectionKey_);
    // A missing value gives "", so objects without one share a section with an empty name.
    return v.hasValue() ? (v.isString() ? *v.string() : v.description()) : std::string();
}

// Groups objects by section name, with sections in order of first appearance. Objects of one name
// are gathered even when they are not adjacent: names A, B, A give section A with two rows and B
// with one, and the flat list follows that grouping. Section names are therefore unique.
void FetchedResultsController::arrange(std::vector<ManagedObjectPtr> objects) {
    sections_.clear();
    positions_.clear();
    keys_.clear();
    std::vector<std::string> names;
    std::vector<std::vector<ManagedObjectPtr>> grouped;
    for (auto& o : objects) {
        std::string name = sectionName(*o);
        auto it = std::find(names.begin(), names.end(), name);
        if (it == names.end()) {
            names.push_back(name);
            grouped.emplace_back();
            // Adding a name may have invalidated the iterator, so it is pointed at the new last
            // entry.
            it = names.end() - 1;
        }
        grouped[static_cast<std::size_t>(it - names.begin())].push_back(o);
        keys_[o.get()] = sortKeys(*o);
    }
    std::vector<ManagedObjectPtr> flat;
    for (std::size_t s = 0; s < names.size(); ++s) {
        for (std::size_t r = 0; r < grouped[s].size(); ++r) {
            positions_[grouped[s][r].get()] = IndexPath{static_cast<long>(s), static_cast<long>(r)};
            flat.push_back(grouped[s][r]);
        }
        // New section objects are made each time, so sections saved by contextChanged keep their
        // old contents.
        sections_.push_back(std::make_shared<FetchedResultsSectionInfo>(names[s], std::move(grouped[s])));
    }
    fetched_ = std::move(flat);
}

ManagedObjectPtr FetchedResultsController::objectAtIndexPath(const IndexPath& indexPath) const {
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= sections_.size()) return nullptr;
    auto& objects = sections_[static_cast<std::size_t>(indexPath.section)]->objects();
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= objects.size()) return nullptr;
    return objects[static_cast<std::size_t>(indexPath.row)];
}

std::optional<IndexPath> FetchedResultsController::indexPathForObject(const ManagedObjectPtr& object) const {
    auto it = positions_.find(object.get());
    if (it == positions_.end()) return std::nullopt;
    return it->second;
}

void FetchedResultsController::contextChanged(const ManagedObjectContext::Changes& changes) {
    // Before the first successful fetch there are no results to update.
    if (!fetched_) return;
    const EntityDescription* requested = nullptr;
    if (auto coordinator = context_->persistentStoreCoordinator())
        requested = coordinator->managedObjectModel()->entityNamed(request_->entityName());
    if (!requested) return;
    auto kind = [&](const ManagedObject& o) {
        // Compared by address with this controller's context, so objects belonging to another
        // context never join.
        if (o.managedObjectContext() != context_) return false;
        return request_->includesSubentities() ? o.entity().isKindOfEntity(*requested) : &o.entity() == requested;
    };
    auto matches = [&](const ManagedObjectPtr& o) {
        if (o->isDeleted()) return false;
        auto& p = request_->predicate();
        return !p || p->evaluateWithObject(Value(ObjectPtr(o)));
    };

    std::unordered_set<const ManagedObject*> current;
    for (auto& o : *fetched_) current.insert(o.get());
    std::unordered_set<const ManagedObject*> removed;
    std::vector<ManagedObjectPtr> inserted, updated;
    for (auto& o : changes.deleted) {
        if (current.count(o.get())) removed.insert(o.get());
    }
    // Sorts one changed object into removed, updated or inserted. A current object that no longer
    // matches counts as removed, and an outside object that now matches counts as inserted,
    // whichever change list it came from. The searches keep an object found in several lists from
    // being reported twice.
    auto consider = [&](const ManagedObjectPtr& o) {
        if (current.count(o.get())) {
            if (removed.count(o.get())) return;
            if (!matches(o)) {
                removed.insert(o.get());
            } else if (std::find(updated.begin(), updated.end(), o) == updated.end()) {
                updated.push_back(o);
            }
        } else if (kind(*o) && matches(o) && std::find(inserted.begin(), inserted.end(), o) == inserted.end()) {
            inserted.push_back(o);
        }
    };
    for (auto& o : changes.inserted) consider(o);
    for (auto& o : changes.updated) consider(o);
    for (auto& o : changes.refreshed) consider(o);
    if (removed.empty() && inserted.empty() && updated.empty()) return;

    std::vector<ManagedObjectPtr> next;
    for (auto& o : *fetched_) {
        if (!removed.count(o.get())) next.push_back(o);
    }
    next.insert(next.end(), inserted.begin(), inserted.end());
    // Keys are read once per object before sorting, so the comparison does not follow key paths
    // again.
    std::vector<std::pair<std::vector<Value>, ManagedObjectPtr>> keyed;
    for (auto& o : next) keyed.emplace_back(sortKeys(*o), o);
    auto& sorts = request_->sortDescriptors();
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        for (std::size_t i = 0; i < sorts.size(); ++i) {
            int c = sorts[i].compareValues(a.first[i], b.first[i]);
            if (c) return c < 0;
        }
        return orderKey(*a.second) < orderKey(*b.second);
    });
    next.clear();
    for (auto& [k, o] : keyed) next.push_back(o);

    // The old state is copied before arrange overwrites it. The old keys matter because the
    // objects already carry their new values, so only the copy can show that a sort key changed.
    auto oldSections = sections_;
    auto oldPositions = positions_;
    auto oldKeys = keys_;
    std::vector<std::string> oldNames;
    for (auto& s : oldSections) oldNames.push_back(s->name());
    // Owning pointers keep the removed objects alive until the delegate has been told about them.
    std::vector<ManagedObjectPtr> removedObjects;
    for (auto& o : *fetched_) {
        if (removed.count(o.get())) removedObjects.push_back(o);
    }
    arrange(std::move(next));
    // Reported in the order of their positions.
    std::sort(removedObjects.begin(), removedObjects.end(),
              [&](auto& a, auto& b) { return oldPositions[a.get()] < oldPositions[b.get()]; });
    std::sort(inserted.begin(), inserted.end(),
              [&](auto& a, auto& b) { return positions_[a.get()] < positions_[b.get()]; });
    std::vector<std::string> newNames;
    for (auto& s : sections_) newNames.push_back(s->name());

    // Taken after arranging, so results stay current without a delegate. During all the calls
    // below, including the will-change one, the controller already shows the new results.
    auto delegate = delegate_.lock();
    if (!delegate) return;
    delegate->controllerWillChangeContent(*this);
    // Sections are matched by name, with old indexes for deletions and new ones for insertions:
    // going from A, B, C to A, C, D reports a deletion at 1 and an insertion at 2.
    for (std::size_t i = 0; i < oldNames.size(); ++i) {
        if (std::find(newNames.begin(), newNames.end(), oldNames[i]) == newNames.end())
            delegate->didChangeSection(*this, oldSections[i], i, FetchedResultsChangeType::Delete);
    }
    for (std::size_t i = 0; i < newNames.size(); ++i) {
        if (std::find(oldNames.begin(), oldNames.end(), newNames[i]) == oldNames.end())
            delegate->didChangeSection(*this, sections_[i], i, FetchedResultsChangeType::Insert);
    }
    for (auto& o : removedObjects)
        delegate->didChangeObject(*this, o, oldPositions[o.get()], FetchedResultsChangeType::Delete, std::nullopt);
    for (auto& o : inserted)
        delegate->didChangeObject(*this, o, std::nullopt, FetchedResultsChangeType::Insert, positions_[o.get()]);
    for (auto& o : updated) {
        IndexPath before = oldPositions[o.get()], after = positions_[o.get()];
        // Only a changed sort key or section name can make a move. An object pushed from row 2 to
        // row 3 by an insertion above it is reported as an update at row 2. Sections are compared
        // by name because an index can shift when another section comes or goes.
        bool moved =
            !sameKeys(oldKeys[o.get()], keys_[o.get()]) ||
            oldNames[static_cast<std::size_t>(before.section)] != newNames[static_cast<std::size_t>(after.section)];
        if (moved && before != after) {
            delegate->didChangeObject(*this, o, before, FetchedResultsChangeType::Move, after);
        } else {
            delegate->didChangeObject(*this, o, before, FetchedResultsChangeType::Update, std::nullopt);
        }
    }
    delegate->controllerDidChangeContent(*this);
}

}  // namespace pf
