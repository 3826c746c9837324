#include "platform/ui/internal/CompletionGroup.h"

#include "platform/ui/UIRuntime.h"

namespace pf::internal {

void CompletionGroup::finish(bool finished) {
    if (pending_ > 0) --pending_;
    if (!finished) allFinished_ = false;
    if (sealed_ && pending_ == 0) report();
}

void CompletionGroup::seal() {
    if (sealed_) return;
    sealed_ = true;
    if (pending_ == 0) {
        // Nothing animates: the completion still comes on the run loop, not inside the call.
        UIRuntime::after(0, this, [self = shared_from_this()] { self->report(); });
    }
}

void CompletionGroup::report() {
    if (reported_) return;
    reported_ = true;
    if (auto done = std::move(done_)) done(allFinished_);
}

}  // namespace pf::internal
