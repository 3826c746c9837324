/*
 * Keeps a source's state in two atomic flags and weak references to its loops, so that any thread
 * can signal or invalidate it and wake them.
 */
#include "platform/foundation/RunLoopSource.h"

#include "platform/foundation/RunLoop.h"

namespace pf {

// Complete only in this file, so the public constructor, which make_shared needs, can be called
// from here alone.
struct RunLoopSource::Private {};

RunLoopSource::RunLoopSource(const Private&, std::function<void()> handler, bool isPort)
    : handler_(std::move(handler)), isPort_(isPort) {}

std::shared_ptr<RunLoopSource> RunLoopSource::create(std::function<void()> handler) {
    return std::make_shared<RunLoopSource>(Private{}, std::move(handler), false);
}

std::shared_ptr<RunLoopSource> RunLoopSource::port() {
    return std::make_shared<RunLoopSource>(Private{}, nullptr, true);
}

void RunLoopSource::addLoop(const std::shared_ptr<RunLoop>& loop) {
    std::lock_guard lock(mutex_);
    std::erase_if(loops_, [](const std::weak_ptr<RunLoop>& w) { return w.expired(); });
    for (const auto& w : loops_) {
        // A loop that has the source in several modes is listed once.
        if (w.lock() == loop) return;
    }
    loops_.push_back(loop);
}

void RunLoopSource::signal() {
    if (isPort_ || !valid_.load()) return;
    // Set before the loops are woken, so that a woken loop finds it.
    signalled_.store(true);
    std::vector<std::weak_ptr<RunLoop>> loops;
    {
        std::lock_guard lock(mutex_);
        // Copied so that notifyWaiting() runs without mutex_ held.
        loops = loops_;
    }
    for (const auto& w : loops) {
        if (auto loop = w.lock()) loop->notifyWaiting();
    }
}

bool RunLoopSource::isSignalled() const {
    return signalled_.load();
}

void RunLoopSource::invalidate() {
    // The exchange lets just the first caller go on.
    if (!valid_.exchange(false)) return;
    std::vector<std::weak_ptr<RunLoop>> loops;
    {
        std::lock_guard lock(mutex_);
        loops.swap(loops_);
    }
    // Loops drop invalid sources on their next pass; waiting ones look now.
    for (const auto& w : loops) {
        if (auto loop = w.lock()) loop->notifyWaiting();
    }
}

bool RunLoopSource::isValid() const {
    return valid_.load();
}

}  // namespace pf
