#pragma once

// The UI kit's link to the main run loop and the clock: deferred work
// (animation ends, delayed completions, long-press timers) runs on the main
// loop at times on pf::Clock; notifications go to the default centre. Like the
// platform's, the whole kit is used from the main thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

class UIRuntime {
public:
    using Task = std::function<void()>;

    /// Runs `task` on the main run loop after `delay` seconds; 0 means the
    /// next turn. `target` names the task for cancel(). The kit keeps its own
    /// queue, so an application cancelling its delayed performs never drops
    /// the kit's work.
    static void after(double delay, const void* target, Task task);
    /// Drops every pending task of `target`.
    static void cancel(const void* target);
    /// Monotonic seconds on the current clock.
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
    static std::vector<std::string> warnings();

    // For tests, on the main thread under a manual clock.
    /// Moves the clock on, running the main loop's work (the kit's included) in time order.
    static void advance(double seconds);
    /// Runs the main loop's work that is due, turn after turn, until none is left.
    static void runUntilIdle();
    /// Drops the kit's pending work and warnings; animations back on the clock.
    static void reset();
};

}  // namespace pf
