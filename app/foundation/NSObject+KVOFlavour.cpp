#include "app/foundation/NSObject+KVOFlavour.h"

#include <algorithm>
#include <functional>

void* const kVLPrivateObserversContext = const_cast<void**>(&kVLPrivateObserversContext);

// The list's own lock guards its entries; hidden observers are started and
// stopped outside it, since both call into the observation core, which may
// deliver (and so run observer code that registers again) before returning.
class VLObserverListAccess {
public:
    /// Removes the entries `drop` selects and returns them, to be stopped by the caller.
    static std::vector<std::shared_ptr<VLObserver>> take(VLObserverList& list,
                                                         const std::function<bool(const VLObserver&)>& drop) {
        std::vector<std::shared_ptr<VLObserver>> taken;
        std::lock_guard lock(list.mutex_);
        auto& entries = list.entries_;
        for (auto it = entries.begin(); it != entries.end();) {
            if (drop(**it)) {
                taken.push_back(std::move(*it));
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
        return taken;
    }
    /// Appends unless an equal entry is there.
    static bool appendUnlessPresent(VLObserverList& list, const std::shared_ptr<VLObserver>& observer) {
        std::lock_guard lock(list.mutex_);
        auto& entries = list.entries_;
        bool present = std::any_of(entries.begin(), entries.end(),
                                   [&](const std::shared_ptr<VLObserver>& e) { return e->isEqual(*observer); });
        if (present) return false;
        entries.push_back(observer);
        return true;
    }
};

namespace {

void stopAll(std::vector<std::shared_ptr<VLObserver>>& observers) {
    for (auto& observer : observers) observer->stopObserving();
    observers.clear();
}

}  // namespace

std::vector<std::shared_ptr<VLObserver>> VLObserverList::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::size_t VLObserverList::count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void* vl_defaultObservingContext() {
    return kVLPrivateObserversContext;
}

std::shared_ptr<VLObserverList> vl_getPrivateObserversArray(const std::shared_ptr<pf::Observable>& observed) {
    if (!observed) return nullptr;
    return std::dynamic_pointer_cast<VLObserverList>(observed->associatedObject(kVLPrivateObservesArrayKey));
}

void vl_setPrivateObserversArray(const std::shared_ptr<pf::Observable>& observed,
                                 std::shared_ptr<VLObserverList> list) {
    if (observed) observed->setAssociatedObject(kVLPrivateObservesArrayKey, std::move(list));
}

std::shared_ptr<VLObserverList> vl_getHiddenObserverAndCreateIfNeeded(const std::shared_ptr<pf::Observable>& observed,
                                                                      bool create) {
    if (!observed) return nullptr;
    auto list = vl_getPrivateObserversArray(observed);
    if (!list && create) {
        // Two threads creating at once must end with one list: attach only when still missing.
        static std::mutex creation;
        std::lock_guard lock(creation);
        list = vl_getPrivateObserversArray(observed);
        if (!list) {
            list = std::make_shared<VLObserverList>();
            vl_setPrivateObserversArray(observed, list);
        }
    }
    return list;
}

void removeInvalidObservers(const std::shared_ptr<pf::Observable>& observed) {
    auto list = vl_getHiddenObserverAndCreateIfNeeded(observed, false);
    if (!list) return;
    auto stale = VLObserverListAccess::take(*list, [](const VLObserver& o) { return !o.isValid(); });
    stopAll(stale);
}

void vl_addObserver(const std::shared_ptr<pf::Observable>& observed, std::shared_ptr<VLObserver> hiddenObserver) {
    if (!observed || !hiddenObserver) return;
    removeInvalidObservers(observed);
    auto list = vl_getHiddenObserverAndCreateIfNeeded(observed, true);
    if (VLObserverListAccess::appendUnlessPresent(*list, hiddenObserver)) hiddenObserver->startObserving();
}

void vl_addObserver(const std::shared_ptr<pf::Observable>& observed,
                    const std::shared_ptr<pf::KeyValueObserver>& observer, const std::string& keyPath,
                    unsigned options) {
    vl_addObserver(observed, std::shared_ptr<VLObserver>(VLKVOObserver::create(observed, observer, keyPath, options)));
}

void vl_removeObserverByIdentity(const std::shared_ptr<pf::Observable>& observed, const void* observer,
                                 const std::string& keyPath) {
    if (!observer || keyPath.empty()) return;
    auto list = vl_getHiddenObserverAndCreateIfNeeded(observed, false);
    if (!list) return;
    auto removed = VLObserverListAccess::take(*list, [&](const VLObserver& o) {
        return !o.isValid() || (o.targetIdentity() == observer && o.keyPath() == keyPath);
    });
    stopAll(removed);
}

void vl_removeObserverByIdentity(const std::shared_ptr<pf::Observable>& observed, const void* observer) {
    if (!observer) return;
    auto list = vl_getHiddenObserverAndCreateIfNeeded(observed, false);
    if (!list) return;
    auto removed = VLObserverListAccess::take(
        *list, [&](const VLObserver& o) { return !o.isValid() || o.targetIdentity() == observer; });
    stopAll(removed);
}

void vl_removeObservers(const std::shared_ptr<pf::Observable>& observed) {
    auto list = vl_getHiddenObserverAndCreateIfNeeded(observed, false);
    if (!list) return;
    auto all = VLObserverListAccess::take(*list, [](const VLObserver&) { return true; });
    stopAll(all);
    vl_setPrivateObserversArray(observed, nullptr);
}
