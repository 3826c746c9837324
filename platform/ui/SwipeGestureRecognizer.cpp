#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace pf {

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    if (numberOfTouches() > touchesRequired_) return fail();
    start_ = locationInView(nullptr);
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    evaluate(false);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    if (allTouchesEnded()) evaluate(true);
}

void SwipeGestureRecognizer::evaluate(bool ended) {
    if (state() != State::Possible || !start_) return;
    if (static_cast<long>(trackedTouches().size()) != touchesRequired_) {
        if (ended) fail();
        return;
    }
    Point p = locationInView(nullptr);
    double dx = p.x - start_->x;
    double dy = p.y - start_->y;
    if (std::max(std::fabs(dx), std::fabs(dy)) < kMinimumDistance) {
        if (ended) fail();
        return;
    }
    unsigned long way;
    if (std::fabs(dx) >= std::fabs(dy))
        way = dx > 0 ? kSwipeGestureRecognizerDirectionRight : kSwipeGestureRecognizerDirectionLeft;
    else
        way = dy > 0 ? kSwipeGestureRecognizerDirectionDown : kSwipeGestureRecognizerDirectionUp;
    if (direction_ & way)
        setState(State::Ended);
    else
        fail();
}

}  // namespace pf
