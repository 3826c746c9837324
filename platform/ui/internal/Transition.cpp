#include "platform/ui/internal/Transition.h"

#include "platform/ui/UIRuntime.h"
#include "platform/ui/ViewController.h"

namespace pf::internal {

std::shared_ptr<Transition> Transition::run(Steps steps) {
    std::shared_ptr<Transition> t(new Transition(std::move(steps)));
    auto& s = t->steps_;
    // The incoming view loads before anyone is told, as on the platform.
    if (s.to) s.to->loadViewIfNeeded();
    if (s.from) s.from->beginAppearanceTransition(false, s.animated);
    if (s.to) s.to->beginAppearanceTransition(true, s.animated);
    if (s.setUp) s.setUp();
    if (!s.animated) {
        t->finishNow();
    } else {
        // The queued step keeps the transition alive, so its completion is never lost.
        UIRuntime::after(UIRuntime::animationTime(s.duration), t.get(), [t] { t->finishNow(); });
    }
    return t;
}

void Transition::finishNow() {
    if (done_) return;
    done_ = true;
    UIRuntime::cancel(this);
    auto keep = shared_from_this();
    auto s = std::move(steps_);
    if (s.finish) s.finish();
    if (s.from) s.from->endAppearanceTransition();
    if (s.to) s.to->endAppearanceTransition();
    if (s.completion) s.completion();
}

}  // namespace pf::internal
