#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/Date.h"

namespace pf {

class DispatchQueue;

/// Counts outstanding work; tells when all of it has left. Waits with a
/// time-out read the current Clock.
class DispatchGroup : public std::enable_shared_from_this<DispatchGroup> {
public:
    static std::shared_ptr<DispatchGroup> create();

    void enter();
    /// A leave without a matching enter is a programming error.
    void leave();
    /// Runs the block on the queue as part of the group.
    void async(DispatchQueue& queue, std::function<void()> block);
    /// Queues the block on the queue once the group is empty (at once when it is now).
    void notify(DispatchQueue& queue, std::function<void()> block);

    void wait();
    /// Returns true when the group emptied within `timeout` seconds.
    bool waitFor(TimeInterval timeout);
    /// Returns true when the group emptied before the clock reached `deadline` (Clock::now() time).
    bool waitUntil(TimeInterval deadline);

    struct Private;
    explicit DispatchGroup(const Private&);

private:
    struct Notification {
        std::shared_ptr<DispatchQueue> queue;
        std::function<void()> block;
    };

    std::mutex mutex_;
    std::condition_variable cv_;
    long count_ = 0;
    std::vector<Notification> notifications_;
};

}  // namespace pf
