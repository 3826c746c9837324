/*
 * Keeps a mutex-guarded list of registrations and delivers each post to those that match it. A
 * post copies the matching entries under the lock and calls them after letting it go, so the lock
 * is not held while a handler runs. The active flag joins the two phases: a removal clears it,
 * which also stops posts that copied the entry earlier. The registry sits behind a shared pointer
 * because block tokens refer to it weakly and can outlive the centre.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace pf {

// Shared by the list and the copies that running posts hold, so an entry erased from the list
// stays valid until the last such post is done. Apart from `active`, the fields are filled in
// before the entry is added and not changed afterwards.
struct NotificationCenter::Entry {
    const void* targetId = nullptr;
    std::weak_ptr<void> target;
    Invoke invoke;
    std::string name;  // empty: every name
    bool filtersSender = false;
    const void* senderId = nullptr;
    std::weak_ptr<Object> sender;
    std::atomic<bool> active{true};

    bool matches(const Notification& notification, const void* postedSender) const {
        if (!name.empty() && name != notification.name()) return false;
        // A sender that has gone away matches nothing, not an object that reuses its address.
        return !filtersSender || (postedSender == senderId && !sender.expired());
    }
};

/// The registrations, shared with the tokens of block observers.
class NotificationCenter::Registry {
public:
    void add(std::shared_ptr<Entry> entry) {
        std::lock_guard lock(mutex_);
        // Swept once the list doubled, not on every add: with one registration
        // per stored item, a sweep each time made adding them quadratic.
        if (entries_.size() >= pruneAt_) {
            prune();
            // With 1500 survivors the next sweep waits for 3000 entries; with 200 it waits for the
            // floor of 1024.
            pruneAt_ = std::max<std::size_t>(1024, entries_.size() * 2);
        }
        entries_.push_back(std::move(entry));
    }

    // The criteria must all hold, and a null one (or an empty name) accepts everything. A given
    // name leaves the target's every-name registrations in place, since their empty name differs
    // from it; a given sender likewise spares registrations that filter on none.
    void remove(const void* targetId, const std::string* name, const void* senderId) {
        std::lock_guard lock(mutex_);
        for (auto& entry : entries_) {
            if (entry->targetId != targetId) continue;
            if (name && !name->empty() && entry->name != *name) continue;
            if (senderId && (!entry->filtersSender || entry->senderId != senderId)) continue;
            entry->active.store(false);
        }
        prune();
    }

    std::vector<std::shared_ptr<Entry>> matching(const Notification& notification, const void* sender) {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<Entry>> found;
        for (auto& entry : entries_) {
            if (entry->active.load() && entry->matches(notification, sender)) found.push_back(entry);
        }
        return found;
    }

    void pruneNow() {
        std::lock_guard lock(mutex_);
        prune();
    }

private:
    void prune() {
        entries_.erase(
            std::remove_if(entries_.begin(), entries_.end(),
                           [](const std::shared_ptr<Entry>& e) { return !e->active.load() || e->target.expired(); }),
            entries_.end());
    }

    std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    std::size_t pruneAt_ = 1024;
};

NotificationCenter::NotificationCenter() : registry_(std::make_shared<Registry>()) {}

NotificationCenter::~NotificationCenter() = default;

std::shared_ptr<NotificationCenter> NotificationCenter::defaultCenter() {
    // Never destroyed: observers may leave it from static destructors.
    static auto* center = new std::shared_ptr<NotificationCenter>(std::make_shared<NotificationCenter>());
    return *center;
}

void NotificationCenter::add(const void* targetId, std::weak_ptr<void> target, Invoke invoke, std::string name,
                             const ObjectPtr& sender) {
    auto entry = std::make_shared<Entry>();
    entry->targetId = targetId;
    entry->target = std::move(target);
    entry->invoke = std::move(invoke);
    entry->name = std::move(name);
    if (sender) {
        entry->filtersSender = true;
        // Posting compares addresses from the same identity(), so sender pointers of different
        // base types still compare equal.
        entry->senderId = identity(sender.get());
        entry->sender = sender;
    }
    registry_->add(std::move(entry));
}

std::shared_ptr<NotificationToken> NotificationCenter::addObserverForName(std::string name, const ObjectPtr& sender,
                                                                          Handler block) {
    if (!block) return nullptr;
    std::shared_ptr<NotificationToken> token(new NotificationToken);
    const void* id = identity(token.get());
    add(
        id, weakTarget(token), [block = std::move(block)](void*, const Notification& n) { block(n); }, std::move(name),
        sender);
    // Captures the bare address, since a shared pointer to the token would keep it alive for good,
    // and a weak registry, so a token that outlives the centre does nothing.
    token->remover_ = [registry = std::weak_ptr<Registry>(registry_), id] {
        if (auto r = registry.lock()) r->remove(id, nullptr, nullptr);
    };
    return token;
}

void NotificationCenter::remove(const void* targetId, const std::string* name, const void* senderId) {
    if (targetId) registry_->remove(targetId, name, senderId);
}

void NotificationCenter::postNotification(const Notification& notification) {
    const void* sender = notification.object() ? identity(notification.object().get()) : nullptr;
    bool sawGone = false;
    for (auto& entry : registry_->matching(notification, sender)) {
        if (!entry->active.load()) continue;  // removed by an earlier observer of this post
        // The strong pointer keeps the target alive for the whole call, even if its last other
        // owner lets go meanwhile.
        auto target = entry->target.lock();
        if (!target) {
            sawGone = true;
            continue;
        }
        entry->invoke(target.get(), notification);
    }
    // Waits until the loop is over, so several dead targets cost one sweep.
    if (sawGone) registry_->pruneNow();
}

void NotificationCenter::postNotificationName(const std::string& name, const ObjectPtr& object,
                                              const Dictionary& userInfo) {
    postNotification(Notification(name, object, userInfo));
}

}  // namespace pf
