/*
 * Keeps one process-wide list of clock listeners and answers questions over all of them. Listeners
 * are called with the list's mutex held, so remove() waits for a running round of calls to finish.
 * For the same reason a callback that calls add() or remove() would deadlock. The list holds plain
 * pointers, so a listener has to be removed before it is destroyed.
 */
#include "platform/foundation/ClockListener.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/foundation/Clock.h"

namespace pf {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<ClockListener*> listeners;
};

// Never destroyed: worker threads still use it while the process exits.
Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

}  // namespace

void ClockListener::add(ClockListener* listener) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.listeners.push_back(listener);
}

void ClockListener::remove(ClockListener* listener) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = std::find(r.listeners.begin(), r.listeners.end(), listener);
    // Order is not kept: the last entry fills the gap. An unknown listener is ignored.
    if (it != r.listeners.end()) {
        *it = r.listeners.back();
        r.listeners.pop_back();
    }
}

void ClockListener::notifyAll() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (ClockListener* l : r.listeners) l->clockChanged();
}

TimeInterval ClockListener::earliestDeadlineAfter(TimeInterval now) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    TimeInterval earliest = Clock::kForever;
    for (ClockListener* l : r.listeners) earliest = std::min(earliest, l->nextDeadlineAfter(now));
    return earliest;
}

bool ClockListener::anyPendingWake() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return std::any_of(r.listeners.begin(), r.listeners.end(), [](ClockListener* l) { return l->hasPendingWake(); });
}

}  // namespace pf
