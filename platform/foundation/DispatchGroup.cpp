/*
 * Counts outstanding work under a mutex. When the count falls to zero, leave wakes the waiting
 * threads and hands the stored notifications to their queues; async wraps a block in a matching
 * enter and leave.
 */
#include "platform/foundation/DispatchGroup.h"

#include "platform/foundation/Activity.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ProgrammingError.h"

namespace pf {

// Defined only here, so that make_shared can use the public constructor while other code has to go
// through create.
struct DispatchGroup::Private {};

DispatchGroup::DispatchGroup(const Private&) {}

std::shared_ptr<DispatchGroup> DispatchGroup::create() {
    return std::make_shared<DispatchGroup>(Private{});
}

void DispatchGroup::enter() {
    std::lock_guard lock(mutex_);
    ++count_;
}

void DispatchGroup::leave() {
    std::vector<Notification> due;
    {
        std::lock_guard lock(mutex_);
        if (count_ == 0) programmingError("dispatch group left more often than entered");
        if (--count_ > 0) return;
        // Taken out under the lock but queued after it is released, so the queues are not called
        // with the mutex held.
        due.swap(notifications_);
        cv_.notify_all();
    }
    for (auto& n : due) n.queue->async(std::move(n.block));
}

void DispatchGroup::async(DispatchQueue& queue, std::function<void()> block) {
    if (!block) return;
    // Entered before the block is queued; otherwise a wait right after this call could find the
    // count at zero and return early.
    enter();
    queue.async([self = shared_from_this(), block = std::move(block)] {
        block();
        self->leave();
    });
}

void DispatchGroup::notify(DispatchQueue& queue, std::function<void()> block) {
    if (!block) return;
    {
        std::lock_guard lock(mutex_);
        if (count_ > 0) {
            notifications_.push_back({queue.shared_from_this(), std::move(block)});
            return;
        }
    }
    queue.async(std::move(block));
}

void DispatchGroup::wait() {
    waitUntil(Clock::kForever);
}

bool DispatchGroup::waitFor(TimeInterval timeout) {
    return waitUntil(Clock::current().now() + timeout);
}

bool DispatchGroup::waitUntil(TimeInterval deadline) {
    std::unique_lock lock(mutex_);
    return Activity::wait(
        lock, cv_, [this] { return count_ == 0; }, deadline);
}

}  // namespace pf
