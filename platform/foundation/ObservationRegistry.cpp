/*
 * Keeps the observers of one object's keys and tells them before and after a change. A change
 * reads an immutable table of keys without a lock; additions and removals build a new table under
 * mutex_ and leave the old one until no reader is left. An observer of "item.title" is listed
 * under "item", with an internal observer on the current item for the rest of the path and others
 * on the keys that "item" depends on. Will-change stores the old value that did-change picks up on
 * the same thread, so the two calls belong in pairs. Observers are called with no lock held,
 * because they may call straight back in.
 */
#include "platform/foundation/ObservationRegistry.h"

#include <algorithm>

#include "platform/foundation/Observable.h"

namespace pf {

namespace {

// Dependent keys that depend on each other would otherwise recurse forever.
constexpr int kMaxDependencyDepth = 16;
// Counts this thread's nested add calls for dependencies, across all registries, so two keys that
// name each other stop after 16 levels.
thread_local int dependencyDepth = 0;

// Refuses paths with an empty component: "", ".a", "a." or "a..b". The table relies on this: a
// slot of size 0 marks its end, so an empty first key would hide the slots after it.
bool validKeyPath(const std::string& path) {
    if (path.empty() || path.front() == '.' || path.back() == '.') return false;
    return path.find("..") == std::string::npos;
}

// Gives "item" for "item.title"; without a dot, find returns npos and substr gives the whole path.
std::string firstKeyOf(const std::string& path) {
    return path.substr(0, path.find('.'));
}

Value orNull(Value v) {
    return v.isNone() ? Value::null() : std::move(v);
}

// Old has to read the value while it is still there, and Prior has to call the observer before the
// change. add and forget must use this same test, or willing_ drifts.
bool wantsWill(unsigned options) {
    return options & (KeyValueObservingOptionOld | KeyValueObservingOptionPrior);
}

// What a plain setting tells an observer that asked for no values; shared, so
// such a change builds nothing.
const Dictionary& settingOnlyChange() {
    static const Dictionary change{{kKeyValueChangeKindKey, Value(static_cast<long>(KeyValueChangeSetting))}};
    return change;
}

Value indexArray(const std::vector<std::size_t>& indexes) {
    Array out;
    out.reserve(indexes.size());
    for (auto i : indexes) out.emplace_back(static_cast<unsigned long>(i));
    return out;
}

}  // namespace

/// One registration of an observer for a key path. Lives in the list of the
/// path's first key.
struct ObservationRegistry::Registration {
    // What a change reads first, together.
    std::weak_ptr<KeyValueObserver> observer;
    void* context = nullptr;
    unsigned options = 0;
    // Cleared once the registration has left the table; a notification still walking an older
    // table checks it and skips the registration.
    std::atomic<bool> active{true};
    std::string rest;  // the path after the first key; empty for a plain key
    std::string keyPath;
    std::string firstKey;
    // An address stays comparable after the weak pointer has expired, so an observer can still be
    // removed while it is being destroyed.
    const void* observerId = nullptr;
    std::shared_ptr<Forwarder> tail;  // observes `rest` on the intermediate object

    std::mutex mutex;  // guards what follows
    std::weak_ptr<Observable> tailTarget;
    // Tells "had a target that has died" from "never had one" when tailTarget no longer locks. It
    // is compared, never dereferenced.
    const Observable* tailTargetId = nullptr;
    // Owns the dependency forwarders, since registrations hold observers weakly, and keeps the
    // path teardown needs to remove each one.
    std::vector<std::pair<std::shared_ptr<Forwarder>, std::string>> dependencies;
    // Old values captured by will-change, per thread, innermost last.
    std::vector<std::pair<std::thread::id, Value>> pending;
};

/// Internal observer that a registration places on an intermediate object of
/// its key path (tail) or on the keys its first key depends on (dependency).
class ObservationRegistry::Forwarder final : public KeyValueObserver {
public:
    enum class Role { tail, dependency };

    // Both links are weak: the registration owns its forwarders, so a strong link back would be a
    // cycle that keeps them all alive.
    Forwarder(Role role, std::weak_ptr<ObservationRegistry> root, std::weak_ptr<Registration> reg)
        : role_(role), root_(std::move(root)), reg_(std::move(reg)) {}

    void observeValueForKeyPath(const std::string&, Observable*, const Dictionary& change, void*) override {
        auto root = root_.lock();
        auto reg = reg_.lock();
        if (!root || !reg || !reg->active.load()) return;
        if (role_ == Role::tail) {
            // The tail's values are those of the whole path: pass the change on as it is.
            root->deliver(reg, change);
        } else if (change[kKeyValueChangeNotificationIsPriorKey].boolValue()) {
            // A dependency's prior call becomes the dependent key's will-change, so the old value
            // is captured before the dependency changes. Even an insertion into the dependency
            // reaches the observer as a plain setting.
            root->notifyWill(reg, KeyValueChangeSetting, nullptr);
        } else {
            root->notifyDid(reg, KeyValueChangeSetting, nullptr);
        }
    }

private:
    Role role_;
    std::weak_ptr<ObservationRegistry> root_;
    std::weak_ptr<Registration> reg_;
};

/// What a change of the table leaves to free once the lock is let go:
/// freeing a registration may release objects that call back in.
struct ObservationRegistry::Garbage {
    std::shared_ptr<ObservationRegistry> self;  // last: the registry itself
    std::vector<const Table*> tables;
    std::vector<RegistrationPtr> regs;
    ~Garbage() {
        for (auto* t : tables) delete[] t;
    }
};

/// A notification's hold on the table it reads: a table it may hold is not
/// freed before it ends. Costs two atomic counts, no lock.
class ObservationRegistry::Reading {
public:
    // The count goes up before the table is read. publish works the other way round, swapping the
    // table first and looking at the count second, so either it sees this reader or this reader
    // sees the new table.
    explicit Reading(ObservationRegistry& r) : r_(r) { r_.readers_.fetch_add(1); }
    ~Reading() {
        if (r_.readers_.fetch_sub(1) == 1 && r_.attention_.load()) r_.reclaim();
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    const Table* table() const { return r_.table_.load(); }

private:
    ObservationRegistry& r_;
};

ObservationRegistry* ObservationRegistry::create(Observable* owner) {
    auto registry = std::make_shared<ObservationRegistry>(owner);
    // The registry owns itself through this cycle until reclaim or discardUnused moves self_ out.
    registry->self_ = registry;
    return registry.get();
}

void ObservationRegistry::discardUnused(ObservationRegistry* registry) {
    // Moved to a local first, so the registry is destroyed when the local goes and not while its
    // own member is being changed.
    auto self = std::move(registry->self_);
}

// With a null owner add returns false at its first check, and with both counters at zero
// willChange and didChange return at once.
ObservationRegistry* ObservationRegistry::gone() {
    static auto* const registry = new ObservationRegistry(nullptr);  // never freed: objects go until the end
    return registry;
}

ObservationRegistry::~ObservationRegistry() {
    delete[] table_.load();
    for (auto* t : retired_) delete[] t;
}

const ObservationRegistry::KeyList* ObservationRegistry::find(const Table* table, const std::string& key) {
    if (!table) return nullptr;
    for (const Slot* slot = table; slot->size; ++slot)
        if (slot->size == key.size() && slot->list->key == key) return slot->list.get();
    return nullptr;
}

void ObservationRegistry::publish(const Table* table, Garbage& garbage) {
    // A first slot of size 0 is the end marker, so the table holds no key; it is published as
    // null, which find accepts.
    if (table && table->size == 0) {
        delete[] table;
        table = nullptr;
    }
    const Table* old = table_.exchange(table);
    if (old) {
        retired_.push_back(old);
        // Set before collect looks at the readers: one that leaves after that look finds the flag
        // and frees the table through reclaim.
        attention_.store(true);
    }
    collect(garbage);
}

void ObservationRegistry::collect(Garbage& garbage) {
    // A reader that comes after this look finds the new table: the retired
    // ones are out of its reach.
    if (readers_.load() != 0) return;
    garbage.tables.insert(garbage.tables.end(), retired_.begin(), retired_.end());
    retired_.clear();
    // With the tables handed out, the flag stays up only for a release that still waits for the
    // last reader.
    attention_.store(released_);
}

void ObservationRegistry::reclaim() {
    // Declared before the lock and so destroyed after it: the mutex must be unlocked before the
    // garbage frees the registry it is part of.
    Garbage garbage;
    std::lock_guard lock(mutex_);
    collect(garbage);
    // Only the owner's end or a notification running when it ended lets the
    // registry go; either way nothing here is touched after.
    if (released_ && readers_.load() == 0) {
        garbage.self = std::move(self_);
        attention_.store(false);
    }
}

void ObservationRegistry::replaceList(const std::string& key, List regs, Garbage& garbage) {
    const Table* current = table_.load(std::memory_order_relaxed);
    std::size_t slots = 1;  // the end
    if (current)
        for (const Slot* slot = current; slot->size; ++slot) ++slots;
    // One slot more than the old table, for a key that may be new. Keys "a" and "item" make 3
    // slots with the end, so 4 are allocated; adding "b" fills three, and the fourth, zeroed by
    // make_unique, ends the table.
    auto next = std::make_unique<Slot[]>(slots + 1);
    std::size_t at = 0;
    bool placed = false;
    // With no registrations left there is no list, and the loop below then leaves the key's slot
    // out.
    auto list = regs.empty() ? nullptr : std::make_shared<const KeyList>(KeyList{key, std::move(regs)});
    if (current) {
        for (const Slot* slot = current; slot->size; ++slot) {
            if (slot->list->key != key) {
                // Other keys share their list with the old table; only the slot is copied.
                next[at++] = *slot;
            } else if (list) {
                next[at++] = {key.size(), list};
                placed = true;
            }
        }
    }
    if (list && !placed) next[at++] = {key.size(), std::move(list)};
    publish(next.release(), garbage);
}

void ObservationRegistry::release() {
    {
        // This lock has to end before reclaim, which takes the same mutex.
        std::lock_guard lock(mutex_);
        released_ = true;
        attention_.store(true);
    }
    reclaim();
}

void ObservationRegistry::detach() {
    Garbage garbage;
    {
        std::lock_guard lock(mutex_);
        // Without an owner, add refuses, deliver and retarget give up, and reportedValue returns
        // an empty value.
        owner_.store(nullptr);
        if (const Table* table = table_.load(std::memory_order_relaxed))
            for (const Slot* slot = table; slot->size; ++slot)
                garbage.regs.insert(garbage.regs.end(), slot->list->regs.begin(), slot->list->regs.end());
        publish(nullptr, garbage);
        count_.store(0);
        willing_.store(0);
    }
    // The table is already null, so the remove calls teardown makes for dependencies find nothing;
    // the work left is taking tails off other objects.
    for (auto& reg : garbage.regs) {
        reg->active.store(false);
        teardown(reg);
    }
}

// Puts the registration in the table first, then adds its dependencies and its tail, and sends the
// initial change last. The same observer and path may be added more than once; each registration
// is then notified and removed on its own.
bool ObservationRegistry::add(const std::shared_ptr<KeyValueObserver>& observer, const std::string& keyPath,
                              unsigned options, void* context) {
    Observable* owner = owner_.load();
    if (!observer || !owner || !validKeyPath(keyPath)) return false;

    auto reg = std::make_shared<Registration>();
    reg->observer = observer;
    reg->observerId = identity(observer.get());
    reg->keyPath = keyPath;
    reg->firstKey = firstKeyOf(keyPath);
    // In "item.title" the first key has 4 characters, so the rest starts at position 5 and is
    // "title".
    if (reg->firstKey.size() < keyPath.size()) reg->rest = keyPath.substr(reg->firstKey.size() + 1);
    reg->options = options;
    reg->context = context;
    if (!reg->rest.empty()) reg->tail = std::make_shared<Forwarder>(Forwarder::Role::tail, weak_from_this(), reg);

    {
        Garbage garbage;
        {
            std::lock_guard lock(mutex_);
            List regs;
            if (const KeyList* current = find(table_.load(std::memory_order_relaxed), reg->firstKey)) {
                regs.reserve(current->regs.size() + 1);
                regs = current->regs;
            }
            // The list is being rebuilt anyway, so registrations of dead observers leave with it;
            // their teardown waits until the lock is gone.
            dropExpired(regs, garbage.regs);
            regs.push_back(reg);
            replaceList(reg->firstKey, std::move(regs), garbage);
            count_.fetch_add(1);
            if (wantsWill(options)) willing_.fetch_add(1);
            forget(garbage.regs);
        }
        for (auto& r : garbage.regs) {
            r->active.store(false);
            teardown(r);
        }
    }

    if (dependencyDepth < kMaxDependencyDepth) {
        ++dependencyDepth;
        for (const auto& path : owner->keyPathsForValuesAffectingValueForKey(reg->firstKey)) {
            // A key listed as its own dependency adds nothing, as its changes already reach this
            // registration.
            if (!validKeyPath(path) || path == reg->firstKey) continue;
            auto forwarder = std::make_shared<Forwarder>(Forwarder::Role::dependency, weak_from_this(), reg);
            {
                std::lock_guard lock(reg->mutex);
                reg->dependencies.emplace_back(forwarder, path);
            }
            // Prior makes the forwarder run on both sides of a change, once for the dependent
            // key's will-change and once for its did-change.
            add(forwarder, path, KeyValueObservingOptionPrior, nullptr);
        }
        --dependencyDepth;
    }
    if (!reg->rest.empty()) retarget(reg);

    if (options & KeyValueObservingOptionInitial) {
        Dictionary change;
        change.set(kKeyValueChangeKindKey, static_cast<long>(KeyValueChangeSetting));
        if (options & KeyValueObservingOptionNew)
            change.set(kKeyValueChangeNewKey, orNull(owner->valueForKeyPath(keyPath)));
        deliver(reg, change);
    }
    return true;
}

void ObservationRegistry::remove(const void* observerId, const std::string& keyPath, bool matchContext, void* context) {
    Garbage garbage;
    {
        std::lock_guard lock(mutex_);
        const KeyList* current = find(table_.load(std::memory_order_relaxed), firstKeyOf(keyPath));
        if (!current) return;
        std::ptrdiff_t match = -1;
        // Searched from the back, so of several equal registrations the newest goes first, and one
        // call removes one of them.
        for (auto i = current->regs.size(); i-- > 0;) {
            const auto& r = current->regs[i];
            if (r->observerId == observerId && r->keyPath == keyPath && (!matchContext || r->context == context)) {
                match = static_cast<std::ptrdiff_t>(i);
                break;
            }
        }
        const bool anyExpired = std::any_of(current->regs.begin(), current->regs.end(),
                                            [](const RegistrationPtr& r) { return r->observer.expired(); });
        if (match < 0 && !anyExpired) return;
        List regs = current->regs;
        if (match >= 0) {
            garbage.regs.push_back(regs[static_cast<std::size_t>(match)]);
            // Erased before dropExpired runs: a match whose observer has expired would otherwise
            // be collected twice, and forget would subtract it twice.
            regs.erase(regs.begin() + match);
        }
        dropExpired(regs, garbage.regs);
        forget(garbage.regs);
        replaceList(current->key, std::move(regs), garbage);
    }
    for (auto& r : garbage.regs) {
        r->active.store(false);
        teardown(r);
    }
}

void ObservationRegistry::dropExpired(List& regs, std::vector<RegistrationPtr>& dropped) {
    // The stable partition keeps survivors in the order they were added, which is the order of
    // notification and what remove's backward search relies on.
    auto dead = std::stable_partition(regs.begin(), regs.end(),
                                      [](const RegistrationPtr& r) { return !r->observer.expired(); });
    dropped.insert(dropped.end(), dead, regs.end());
    regs.erase(dead, regs.end());
}

void ObservationRegistry::forget(const std::vector<RegistrationPtr>& dropped) {
    count_.fetch_sub(dropped.size());
    for (const auto& r : dropped)
        if (wantsWill(r->options)) willing_.fetch_sub(1);
}

void ObservationRegistry::willChange(const std::string& key, KeyValueChange kind,
                                     const std::vector<std::size_t>* indexes) {
    if (willing_.load() == 0) return;
    Reading reading(*this);
    const KeyList* list = find(reading.table(), key);
    if (!list) return;
    for (const auto& reg : list->regs) {
        // An observer called earlier in this loop may have removed a later one, which is still in
        // the table being read.
        if (reg->active.load()) notifyWill(reg, kind, indexes);
    }
}

void ObservationRegistry::didChange(const std::string& key, KeyValueChange kind,
                                    const std::vector<std::size_t>* indexes) {
    if (count_.load() == 0) return;
    Reading reading(*this);
    const KeyList* list = find(reading.table(), key);
    if (!list) return;
    for (const auto& reg : list->regs) {
        if (reg->active.load()) notifyDid(reg, kind, indexes);
    }
}

std::size_t ObservationRegistry::count() const {
    return count_.load();
}

Value ObservationRegistry::reportedValue(const Registration& reg, KeyValueChange kind,
                                         const std::vector<std::size_t>* indexes) const {
    Observable* owner = owner_.load();
    if (!owner) return {};
    if (kind == KeyValueChangeSetting || !indexes) return owner->valueForKeyPath(reg.keyPath);
    // To-many: the elements at the changed positions.
    Value all = owner->valueForKey(reg.firstKey);
    const Array* elements = all.array();
    Array picked;
    // From [a, b, c] the indexes {0, 2} pick [a, c]. A position past the end, or a value that is
    // no array, gives null, so the result always has one entry per index.
    for (auto i : *indexes) picked.push_back(elements && i < elements->size() ? (*elements)[i] : Value::null());
    return picked;
}

void ObservationRegistry::notifyWill(const RegistrationPtr& reg, KeyValueChange kind,
                                     const std::vector<std::size_t>* indexes) {
    if (!wantsWill(reg->options)) return;
    // Index changes only make sense for the key itself, not for a path through it.
    if (!reg->rest.empty() || !indexes) kind = KeyValueChangeSetting;
    const bool toMany = kind != KeyValueChangeSetting;
    const bool wantOld = reg->options & KeyValueObservingOptionOld;
    const bool hasOld = wantOld && kind != KeyValueChangeInsertion;

    Value old;
    if (hasOld) old = reportedValue(*reg, kind, indexes);
    if (wantOld) {
        std::lock_guard lock(reg->mutex);
        // An insertion has no old value but still stores an empty entry; otherwise its did-change
        // would take the entry of an outer change.
        reg->pending.emplace_back(std::this_thread::get_id(), old);
    }
    if (reg->options & KeyValueObservingOptionPrior) {
        Dictionary change;
        change.set(kKeyValueChangeKindKey, static_cast<long>(kind));
        if (hasOld) change.set(kKeyValueChangeOldKey, orNull(std::move(old)));
        if (toMany) change.set(kKeyValueChangeIndexesKey, indexArray(*indexes));
        change.set(kKeyValueChangeNotificationIsPriorKey, true);
        deliver(reg, change);
    }
}

void ObservationRegistry::notifyDid(const RegistrationPtr& reg, KeyValueChange kind,
                                    const std::vector<std::size_t>* indexes) {
    // A plain setting for an observer that asked for no values: the most
    // frequent change of all (every visible row watches its item so), told
    // with nothing built.
    if (!indexes && reg->rest.empty() && !(reg->options & (KeyValueObservingOptionOld | KeyValueObservingOptionNew))) {
        deliver(reg, settingOnlyChange());
        return;
    }
    if (!reg->rest.empty() || !indexes) kind = KeyValueChangeSetting;
    const bool toMany = kind != KeyValueChangeSetting;

    Value old;
    bool haveOld = false;
    if (reg->options & KeyValueObservingOptionOld) {
        std::lock_guard lock(reg->mutex);
        const auto self = std::this_thread::get_id();
        // Nested changes on one thread close from the inside out. With 1 and then 2 stored, the
        // first did-change takes 2 and the next takes 1; entries of other threads are passed over.
        // If none is found, the change carries no old value.
        for (auto i = reg->pending.size(); i-- > 0;) {
            if (reg->pending[i].first == self) {
                old = std::move(reg->pending[i].second);
                reg->pending.erase(reg->pending.begin() + static_cast<std::ptrdiff_t>(i));
                haveOld = kind != KeyValueChangeInsertion;
                break;
            }
        }
    }
    // Done before delivery, so the tail already watches the new intermediate object when the
    // observer runs.
    if (!reg->rest.empty()) retarget(reg);

    const bool wantNew = (reg->options & KeyValueObservingOptionNew) && kind != KeyValueChangeRemoval;
    if (!toMany && !wantNew && !haveOld) {
        deliver(reg, settingOnlyChange());
        return;
    }
    Dictionary change;
    change.set(kKeyValueChangeKindKey, static_cast<long>(kind));
    if (wantNew) {
        change.set(kKeyValueChangeNewKey, orNull(reportedValue(*reg, kind, indexes)));
    }
    if (haveOld) change.set(kKeyValueChangeOldKey, orNull(std::move(old)));
    if (toMany) change.set(kKeyValueChangeIndexesKey, indexArray(*indexes));
    deliver(reg, change);
}

void ObservationRegistry::deliver(const RegistrationPtr& reg, const Dictionary& change) {
    if (!reg->active.load()) return;
    auto observer = reg->observer.lock();
    if (!observer) {
        discard(reg);
        return;
    }
    Observable* owner = owner_.load();
    if (!owner) return;
    // The observer gets the whole path and this registry's owner, even if the change came from a
    // tail on another object. The strong pointer above keeps it alive during the call.
    observer->observeValueForKeyPath(reg->keyPath, owner, change, reg->context);
}

void ObservationRegistry::retarget(const RegistrationPtr& reg) {
    Observable* owner = owner_.load();
    if (!owner || !reg->active.load()) return;
    auto next = owner->valueForKey(reg->firstKey).objectAs<Observable>();
    std::shared_ptr<Observable> previous;
    {
        std::lock_guard lock(reg->mutex);
        previous = reg->tailTarget.lock();
        // Nothing to do if the target is the same. If both are null but an id is remembered, the
        // old target has died, and the fields still need to be reset.
        if (previous.get() == next.get() && (next || reg->tailTargetId == nullptr)) return;
        reg->tailTarget = next;
        reg->tailTargetId = next.get();
    }
    if (previous) previous->removeObserver(reg->tail.get(), reg->rest);
    if (next) {
        // Initial is left out, so moving the tail does not itself send the observer a change.
        next->addObserver(
            reg->tail, reg->rest,
            reg->options & (KeyValueObservingOptionNew | KeyValueObservingOptionOld | KeyValueObservingOptionPrior));
    }
}

void ObservationRegistry::discard(const RegistrationPtr& reg) {
    bool removed = false;
    {
        Garbage garbage;
        std::lock_guard lock(mutex_);
        if (const KeyList* current = find(table_.load(std::memory_order_relaxed), reg->firstKey)) {
            // Two threads may both find the observer dead; only the one that still finds the
            // registration in the list counts it out and tears it down.
            if (auto pos = std::find(current->regs.begin(), current->regs.end(), reg); pos != current->regs.end()) {
                List regs = current->regs;
                regs.erase(regs.begin() + (pos - current->regs.begin()));
                replaceList(reg->firstKey, std::move(regs), garbage);
                removed = true;
                forget({reg});
            }
        }
    }
    if (removed) {
        reg->active.store(false);
        teardown(reg);
    }
}

void ObservationRegistry::teardown(const RegistrationPtr& reg) {
    std::shared_ptr<Observable> target;
    std::vector<std::pair<std::shared_ptr<Forwarder>, std::string>> dependencies;
    {
        std::lock_guard lock(reg->mutex);
        target = reg->tailTarget.lock();
        reg->tailTarget.reset();
        reg->tailTargetId = nullptr;
        // Swapped out under the lock, so a second teardown finds nothing to undo, and the removals
        // below run unlocked.
        dependencies.swap(reg->dependencies);
    }
    if (target) target->removeObserver(reg->tail.get(), reg->rest);
    // remove takes mutex_, so teardown must not be called with it held. It also tears down the
    // dependency's own registration, and so works down the chain.
    for (auto& [forwarder, path] : dependencies) remove(identity(forwarder.get()), path, false, nullptr);
}

}  // namespace pf
