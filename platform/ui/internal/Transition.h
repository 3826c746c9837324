#pragma once

// One change of which controller is on screen (push, pop, present, dismiss,
// tab switch), run in the order the kit promises: from.willDisappear,
// to.willAppear, set-up, (the animation), finish, from.didDisappear,
// to.didAppear, completion. Not part of the platform's interface.

#include <functional>
#include <memory>

namespace pf {
class ViewController;
}

namespace pf::internal {

class Transition : public std::enable_shared_from_this<Transition> {
public:
    /// How long the platform's animated transitions take.
    static constexpr double kDuration = 0.35;

    struct Steps {
        std::shared_ptr<ViewController> from;
        std::shared_ptr<ViewController> to;
        bool animated = false;
        double duration = kDuration;
        std::function<void()> setUp;
        std::function<void()> finish;
        std::function<void()> completion;
    };

    /// Starts it; without animation it ends before returning.
    static std::shared_ptr<Transition> run(Steps steps);
    /// Ends it now when it has not ended.
    void finishNow();
    bool isDone() const { return done_; }

private:
    explicit Transition(Steps steps) : steps_(std::move(steps)) {}
    Steps steps_;
    bool done_ = false;
};

}  // namespace pf::internal
