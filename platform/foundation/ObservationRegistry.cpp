#include "platform/foundation/ObservationRegistry.h"

#include <algorithm>

#include "platform/foundation/Observable.h"

namespace pf {

namespace {

// Dependent keys that depend on each other would otherwise recurse forever.
constexpr int kMaxDependencyDepth = 16;
thread_local int dependencyDepth = 0;

bool validKeyPath(const std::string& path) {
    if (path.empty() || path.front() == '.' || path.back() == '.') return false;
    return path.find("..") == std::string::npos;
}

std::string firstKeyOf(const std::string& path) {
    return path.substr(0, path.find('.'));
}

Value orNull(Value v) {
    return v.isNone() ? Value::null() : std::move(v);
}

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
    std::weak_ptr<KeyValueObserver> observer;
    const void* observerId = nullptr;
    std::string keyPath;
    std::string firstKey;
    std::string rest;  // the path after the first key; empty for a plain key
    unsigned options = 0;
    void* context = nullptr;
    std::atomic<bool> active{true};
    std::shared_ptr<Forwarder> tail;  // observes `rest` on the intermediate object

    std::mutex mutex;  // guards what follows
    std::weak_ptr<Observable> tailTarget;
    const Observable* tailTargetId = nullptr;
    std::vector<std::pair<std::shared_ptr<Forwarder>, std::string>> dependencies;
    // Old values captured by will-change, per thread, innermost last.
    std::vector<std::pair<std::thread::id, Value>> pending;
};

/// Internal observer that a registration places on an intermediate object of
/// its key path (tail) or on the keys its first key depends on (dependency).
class ObservationRegistry::Forwarder final : public KeyValueObserver {
public:
    enum class Role { tail, dependency };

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

void ObservationRegistry::detach() {
    std::vector<RegistrationPtr> all;
    {
        std::lock_guard lock(mutex_);
        owner_.store(nullptr);
        for (auto& [key, regs] : byKey_) all.insert(all.end(), regs->begin(), regs->end());
        byKey_.clear();
        count_.store(0);
        willing_.store(0);
    }
    for (auto& reg : all) {
        reg->active.store(false);
        teardown(reg);
    }
}

bool ObservationRegistry::add(const std::shared_ptr<KeyValueObserver>& observer, const std::string& keyPath,
                              unsigned options, void* context) {
    Observable* owner = owner_.load();
    if (!observer || !owner || !validKeyPath(keyPath)) return false;

    auto reg = std::make_shared<Registration>();
    reg->observer = observer;
    reg->observerId = identity(observer.get());
    reg->keyPath = keyPath;
    reg->firstKey = firstKeyOf(keyPath);
    if (reg->firstKey.size() < keyPath.size()) reg->rest = keyPath.substr(reg->firstKey.size() + 1);
    reg->options = options;
    reg->context = context;
    if (!reg->rest.empty()) reg->tail = std::make_shared<Forwarder>(Forwarder::Role::tail, weak_from_this(), reg);

    std::vector<RegistrationPtr> expired;
    {
        std::lock_guard lock(mutex_);
        auto& slot = byKey_[reg->firstKey];
        auto regs = std::make_shared<List>();
        if (slot) {
            regs->reserve(slot->size() + 1);
            *regs = *slot;
        }
        dropExpired(*regs, expired);
        regs->push_back(reg);
        slot = std::move(regs);
        count_.fetch_add(1);
        if (wantsWill(options)) willing_.fetch_add(1);
        forget(expired);
    }
    for (auto& r : expired) {
        r->active.store(false);
        teardown(r);
    }

    if (dependencyDepth < kMaxDependencyDepth) {
        ++dependencyDepth;
        for (const auto& path : owner->keyPathsForValuesAffectingValueForKey(reg->firstKey)) {
            if (!validKeyPath(path) || path == reg->firstKey) continue;
            auto forwarder = std::make_shared<Forwarder>(Forwarder::Role::dependency, weak_from_this(), reg);
            {
                std::lock_guard lock(reg->mutex);
                reg->dependencies.emplace_back(forwarder, path);
            }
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
    std::vector<RegistrationPtr> dropped;
    {
        std::lock_guard lock(mutex_);
        auto it = byKey_.find(firstKeyOf(keyPath));
        if (it == byKey_.end()) return;
        const List& current = *it->second;
        std::ptrdiff_t match = -1;
        for (auto i = current.size(); i-- > 0;) {
            const auto& r = current[i];
            if (r->observerId == observerId && r->keyPath == keyPath && (!matchContext || r->context == context)) {
                match = static_cast<std::ptrdiff_t>(i);
                break;
            }
        }
        const bool anyExpired = std::any_of(current.begin(), current.end(),
                                            [](const RegistrationPtr& r) { return r->observer.expired(); });
        if (match < 0 && !anyExpired) return;
        auto regs = std::make_shared<List>(current);
        if (match >= 0) {
            dropped.push_back((*regs)[static_cast<std::size_t>(match)]);
            regs->erase(regs->begin() + match);
        }
        dropExpired(*regs, dropped);
        if (regs->empty()) {
            byKey_.erase(it);
        } else {
            it->second = std::move(regs);
        }
        forget(dropped);
    }
    for (auto& r : dropped) {
        r->active.store(false);
        teardown(r);
    }
}

ObservationRegistry::ListPtr ObservationRegistry::snapshot(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return nullptr;
    return it->second;
}

void ObservationRegistry::dropExpired(List& regs, std::vector<RegistrationPtr>& dropped) {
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
    const auto regs = snapshot(key);
    if (!regs) return;
    for (const auto& reg : *regs) {
        if (reg->active.load()) notifyWill(reg, kind, indexes);
    }
}

void ObservationRegistry::didChange(const std::string& key, KeyValueChange kind,
                                    const std::vector<std::size_t>* indexes) {
    if (count_.load() == 0) return;
    const auto regs = snapshot(key);
    if (!regs) return;
    for (const auto& reg : *regs) {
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
    if (!indexes && reg->rest.empty() &&
        !(reg->options & (KeyValueObservingOptionOld | KeyValueObservingOptionNew))) {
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
        for (auto i = reg->pending.size(); i-- > 0;) {
            if (reg->pending[i].first == self) {
                old = std::move(reg->pending[i].second);
                reg->pending.erase(reg->pending.begin() + static_cast<std::ptrdiff_t>(i));
                haveOld = kind != KeyValueChangeInsertion;
                break;
            }
        }
    }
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
        if (previous.get() == next.get() && (next || reg->tailTargetId == nullptr)) return;
        reg->tailTarget = next;
        reg->tailTargetId = next.get();
    }
    if (previous) previous->removeObserver(reg->tail.get(), reg->rest);
    if (next) {
        next->addObserver(
            reg->tail, reg->rest,
            reg->options & (KeyValueObservingOptionNew | KeyValueObservingOptionOld | KeyValueObservingOptionPrior));
    }
}

void ObservationRegistry::discard(const RegistrationPtr& reg) {
    bool removed = false;
    {
        std::lock_guard lock(mutex_);
        auto it = byKey_.find(reg->firstKey);
        if (it != byKey_.end()) {
            const List& current = *it->second;
            if (auto pos = std::find(current.begin(), current.end(), reg); pos != current.end()) {
                auto regs = std::make_shared<List>(current);
                regs->erase(regs->begin() + (pos - current.begin()));
                if (regs->empty()) {
                    byKey_.erase(it);
                } else {
                    it->second = std::move(regs);
                }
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
        dependencies.swap(reg->dependencies);
    }
    if (target) target->removeObserver(reg->tail.get(), reg->rest);
    for (auto& [forwarder, path] : dependencies) remove(identity(forwarder.get()), path, false, nullptr);
}

}  // namespace pf
