#include "platform/ui/UIRuntime.h"

#include <cstdint>
#include <map>
#include <utility>

#include "platform/foundation/NotificationCenter.h"

namespace pf {

namespace {

struct Pending {
    const void* target;
    UIRuntime::Task task;
};

struct State {
    UIRuntime::Backend backend;
    double now = 0;
    std::uint64_t sequence = 0;
    // Ordered by due time, then by order of scheduling.
    std::map<std::pair<double, std::uint64_t>, Pending> queue;
    std::vector<std::string> warnings;
    UIRuntime::AnimationTiming timing = UIRuntime::AnimationTiming::Clock;
};

State& state() {
    static State s;
    return s;
}

// Runs the earliest task due no later than `limit`; false when none is.
bool runOne(double limit) {
    State& s = state();
    if (s.queue.empty() || s.queue.begin()->first.first > limit) return false;
    auto node = s.queue.extract(s.queue.begin());
    if (node.key().first > s.now) s.now = node.key().first;
    node.mapped().task();
    return true;
}

}  // namespace

void UIRuntime::after(double delay, const void* target, Task task) {
    State& s = state();
    if (s.backend.after) return s.backend.after(delay, target, std::move(task));
    if (delay < 0) delay = 0;
    s.queue.emplace(std::make_pair(s.now + delay, s.sequence++), Pending{target, std::move(task)});
}

void UIRuntime::cancel(const void* target) {
    State& s = state();
    if (s.backend.cancel) return s.backend.cancel(target);
    std::erase_if(s.queue, [target](const auto& entry) { return entry.second.target == target; });
}

double UIRuntime::now() {
    State& s = state();
    return s.backend.now ? s.backend.now() : s.now;
}

void UIRuntime::post(const std::string& name, ObjectPtr object, Dictionary userInfo) {
    NotificationCenter::defaultCenter()->postNotificationName(name, object, userInfo);
}

void UIRuntime::setAnimationTiming(AnimationTiming timing) {
    state().timing = timing;
}

UIRuntime::AnimationTiming UIRuntime::animationTiming() {
    return state().timing;
}

double UIRuntime::animationTime(double seconds) {
    return state().timing == AnimationTiming::Immediate || seconds < 0 ? 0 : seconds;
}

void UIRuntime::warn(std::string message) {
    state().warnings.push_back(std::move(message));
}

const std::vector<std::string>& UIRuntime::warnings() {
    return state().warnings;
}

void UIRuntime::setBackend(Backend backend) {
    state().backend = std::move(backend);
}

void UIRuntime::advance(double seconds) {
    State& s = state();
    double limit = s.now + (seconds > 0 ? seconds : 0);
    while (runOne(limit)) {
    }
    s.now = limit;
}

void UIRuntime::runUntilIdle() {
    while (runOne(state().now)) {
    }
}

void UIRuntime::reset() {
    State& s = state();
    s.backend = {};
    s.queue.clear();
    s.now = 0;
    s.warnings.clear();
    s.timing = AnimationTiming::Clock;
}

}  // namespace pf
