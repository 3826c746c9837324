/*
 * Counts taps by finger count, movement and tap count, and ends, fails or waits when the last
 * finger lifts. With two taps required, the first lift starts a 0.35 second wait and the second
 * ends the gesture; a timeout resets it.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

#include "platform/ui/Touch.h"
#include "platform/ui/UIRuntime.h"

namespace pf {

TapGestureRecognizer::~TapGestureRecognizer() {
    // Drops the pending timeout, which is registered under this pointer.
    UIRuntime::cancel(this);
}

bool TapGestureRecognizer::canPreventGestureRecognizer(const GestureRecognizer& other) const {
    auto* tap = dynamic_cast<const TapGestureRecognizer*>(&other);
    // A single tap does not block a double tap, but a double tap can block a single one.
    return !(tap && tap->tapsRequired_ > tapsRequired_);
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
    UIRuntime::cancel(this);
    waiting_ = false;
    // touchesMoved pairs these with trackedTouches by index, so both must keep the same order.
    for (auto& t : touches) starts_.push_back(t->locationInView(nullptr));
    if (numberOfTouches() > touchesRequired_) fail();
}

void TapGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    const auto& all = trackedTouches();
    for (std::size_t i = 0; i < all.size() && i < starts_.size(); ++i) {
        Point p = all[i]->locationInView(nullptr);
        if (std::hypot(p.x - starts_[i].x, p.y - starts_[i].y) > kAllowableMovement) return fail();
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
    if (!allTouchesEnded()) return;
    if (static_cast<long>(trackedTouches().size()) != touchesRequired_) return fail();
    long taps = touches.empty() ? 1 : touches.front()->tapCount();
    if (taps == tapsRequired_) {
        starts_.clear();
        return setState(State::Ended);
    }
    if (taps > tapsRequired_) return fail();
    // Waits for the next tap; gives up when it does not come in time.
    waiting_ = true;
    starts_.clear();
    // A weak pointer, so the pending timer does not keep the recognizer alive.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    UIRuntime::after(kMultiTapInterval, this, [weak] {
        auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
        if (!self || !self->waiting_) return;
        self->waiting_ = false;
        self->reset();
    });
}

void TapGestureRecognizer::reset() {
    UIRuntime::cancel(this);
    waiting_ = false;
    starts_.clear();
}

}  // namespace pf
