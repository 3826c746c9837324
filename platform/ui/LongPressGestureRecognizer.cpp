/*
 * Races a timer against movement and lifting to recognise a press. The timer starts once the
 * required number of fingers is down, and the gesture begins if the state is still Possible when
 * it fires. Moving too far or lifting before that cancels the timer and fails the gesture.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <cmath>

#include "platform/ui/Touch.h"
#include "platform/ui/UIRuntime.h"

namespace pf {

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    UIRuntime::cancel(this);
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
    for (auto& t : touches) starts_.push_back(t->locationInView(nullptr));
    if (numberOfTouches() > touchesRequired_) return fail();
    if (numberOfTouches() < touchesRequired_) return;
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    UIRuntime::cancel(this);
    // The timer is keyed by this object, so cancel(this) can drop it; the weak pointer keeps the
    // closure from extending its life.
    UIRuntime::after(minimumPressDuration_, this, [weak] {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        if (self && self->state() == State::Possible && self->isEnabled()) self->setState(State::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    if (state() == State::Possible) {
        const auto& all = trackedTouches();
        // Start points pair with tracked touches by index. A move of (6, 8) is a distance of 10,
        // which the default limit still allows.
        for (std::size_t i = 0; i < all.size() && i < starts_.size(); ++i) {
            Point p = all[i]->locationInView(nullptr);
            if (std::hypot(p.x - starts_[i].x, p.y - starts_[i].y) > allowableMovement_) {
                UIRuntime::cancel(this);
                return fail();
            }
        }
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    UIRuntime::cancel(this);
    if (state() == State::Possible) return fail();
    if (state() == State::Began || state() == State::Changed) setState(State::Ended);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet& touches, const Event& event) {
    UIRuntime::cancel(this);
    GestureRecognizer::touchesCancelled(touches, event);
}

void LongPressGestureRecognizer::reset() {
    UIRuntime::cancel(this);
    starts_.clear();
}

}  // namespace pf
