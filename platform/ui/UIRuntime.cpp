#include "platform/ui/UIRuntime.h"

#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"

namespace pf {

namespace {

struct Pending {
    const void* target;
    UIRuntime::Task task;
};

struct RuntimeState {
    std::uint64_t sequence = 0;
    // Ordered by due time, then by order of scheduling.
    std::map<std::pair<double, std::uint64_t>, Pending> queue;
    // When the main loop is due to run the queue next; infinity when it is not.
    double pumpAt = std::numeric_limits<double>::infinity();
    // Warned from any thread (a background task ended late on its queue).
    std::mutex warningsMutex;
    std::vector<std::string> warnings;
    UIRuntime::AnimationTiming timing = UIRuntime::AnimationTiming::Clock;
};

// Never destroyed: objects torn down at exit still cancel their tasks here.
RuntimeState& runtimeState() {
    static RuntimeState* s = new RuntimeState;
    return *s;
}

void schedulePump();

// One turn: the tasks due now that were queued before the turn began; what
// they queue runs on a later turn.
void pump() {
    RuntimeState& s = runtimeState();
    s.pumpAt = std::numeric_limits<double>::infinity();
    double now = UIRuntime::now();
    std::uint64_t limit = s.sequence;
    while (!s.queue.empty()) {
        auto it = s.queue.begin();
        while (it != s.queue.end() && it->first.first <= now && it->first.second >= limit) ++it;
        if (it == s.queue.end() || it->first.first > now) break;
        auto node = s.queue.extract(it);
        node.mapped().task();
    }
    schedulePump();
}

void schedulePump() {
    RuntimeState& s = runtimeState();
    if (s.queue.empty()) return;
    double due = s.queue.begin()->first.first;
    if (due >= s.pumpAt) return;
    auto& loop = RunLoop::main();
    loop.cancelPreviousPerformRequests(&s);
    s.pumpAt = due;
    loop.after(std::max(0.0, due - UIRuntime::now()), &s, [] { pump(); });
}

}  // namespace

void UIRuntime::after(double delay, const void* target, Task task) {
    RuntimeState& s = runtimeState();
    double due = now() + (delay > 0 ? delay : 0);
    s.queue.emplace(std::make_pair(due, s.sequence++), Pending{target, std::move(task)});
    schedulePump();
}

void UIRuntime::cancel(const void* target) {
    // Dropped tasks are destroyed once out of the queue: what they hold may cancel more as it goes.
    std::vector<Task> dropped;
    auto& queue = runtimeState().queue;
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->second.target == target) {
            dropped.push_back(std::move(it->second.task));
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
}

double UIRuntime::now() {
    return Clock::current().now();
}

void UIRuntime::setAnimationTiming(AnimationTiming timing) {
    runtimeState().timing = timing;
}

UIRuntime::AnimationTiming UIRuntime::animationTiming() {
    return runtimeState().timing;
}

double UIRuntime::animationTime(double seconds) {
    return runtimeState().timing == AnimationTiming::Immediate || seconds < 0 ? 0 : seconds;
}

void UIRuntime::post(const std::string& name, ObjectPtr object, Dictionary userInfo) {
    NotificationCenter::defaultCenter()->postNotificationName(name, object, userInfo);
}

void UIRuntime::warn(std::string message) {
    RuntimeState& s = runtimeState();
    std::lock_guard lock(s.warningsMutex);
    s.warnings.push_back(std::move(message));
}

std::vector<std::string> UIRuntime::warnings() {
    RuntimeState& s = runtimeState();
    std::lock_guard lock(s.warningsMutex);
    return s.warnings;
}

void UIRuntime::advance(double seconds) {
    // What is due now runs before the clock moves, so that it schedules from now.
    test::runUntilIdle();
    test::advance(seconds);
    test::runUntilIdle();
}

void UIRuntime::runUntilIdle() {
    test::runUntilIdle();
}

void UIRuntime::reset() {
    RuntimeState& s = runtimeState();
    RunLoop::main().cancelPreviousPerformRequests(&s);
    auto dropped = std::move(s.queue);
    s.queue.clear();
    s.pumpAt = std::numeric_limits<double>::infinity();
    {
        std::lock_guard lock(s.warningsMutex);
        s.warnings.clear();
    }
    s.timing = AnimationTiming::Clock;
}

}  // namespace pf
