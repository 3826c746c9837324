#pragma once

// The UI kit's link to the run loop and the clock: deferred work (animation
// ends, delayed completions, long-press timers) and the time it is measured
// on; and the notifications the kit posts (to the default centre).

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

class UIRuntime {
public:
    using Task = std::function<void()>;

    /// Runs `task` on the main loop after `delay` seconds; 0 means the next turn.
    /// `target` names the task for cancel().
    static void after(double delay, const void* target, Task task);
    /// Drops every pending task of `target`.
    static void cancel(const void* target);
    /// Monotonic seconds on the kit's clock.
    static double now();

    /// How animations and animated transitions take their time: on the clock
    /// for their whole duration, or ending on the next turn of the run loop.
    enum class AnimationTiming { Clock, Immediate };
    static void setAnimationTiming(AnimationTiming timing);
    static AnimationTiming animationTiming();
    /// An animation's duration (or delay) as the current timing takes it: itself, or 0.
    static double animationTime(double seconds);

    /// Posts to the default notification centre (synchronously, on the calling thread).
    static void post(const std::string& name, ObjectPtr object = nullptr, Dictionary userInfo = {});

    /// What the platform only logs (a refused presentation, an unknown
    /// storyboard identifier); tests read it.
    static void warn(std::string message);
    static const std::vector<std::string>& warnings();

    /// The scheduling backend. The built-in one keeps its own manual time;
    /// the application wires the run loop here.
    struct Backend {
        std::function<void(double, const void*, Task)> after;
        std::function<void(const void*)> cancel;
        std::function<double()> now;
    };
    /// Replaces the backend; empty members keep the built-in behaviour.
    static void setBackend(Backend backend);

    // The built-in backend, for tests.
    /// Moves the built-in clock on, running due tasks in time order.
    static void advance(double seconds);
    /// Runs every task due now, including those they queue for the next turn.
    static void runUntilIdle();
    /// Drops pending tasks, the warnings and any installed backend; the built-in clock starts again at 0.
    static void reset();
};

}  // namespace pf
