/*
 * Turns tracked finger positions into a drag. Touch events update the start, previous and last
 * points in window coordinates; translation is last minus start and velocity is last minus
 * previous over their times, both converted to a view's coordinates only when asked.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

#include "platform/ui/UIRuntime.h"
#include "platform/ui/View.h"

namespace pf {

Point PanGestureRecognizer::vectorInView(Point v, const View* view) const {
    if (!view) return v;
    // Converting both ends and subtracting drops the view's offset, so only its scale or rotation
    // affects the vector.
    Point a = view->convertPointFromView({0, 0}, nullptr);
    Point b = view->convertPointFromView(v, nullptr);
    return b - a;
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    return vectorInView(last_ - start_, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    // The start moves so that the current location shows the given translation.
    Point inWindow = translation;
    if (view) inWindow = view->convertPointToView(translation, nullptr) - view->convertPointToView({0, 0}, nullptr);
    // With the last point at x 130, a translation of 0 puts the start at 130 and one of 20 puts it
    // at 110.
    start_ = last_ - inWindow;
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
    double dt = lastTime_ - previousTime_;
    // Two samples with the same time give zero velocity rather than a division by zero.
    if (dt <= 0) return {};
    Point d = vectorInView(last_ - previous_, view);
    return {d.x / dt, d.y / dt};
}

void PanGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    if (numberOfTouches() > maximumTouches_) {
        if (state() == State::Possible) return fail();
        return setState(State::Ended);
    }
    start_ = last_ = previous_ = locationInView(nullptr);
    lastTime_ = previousTime_ = UIRuntime::now();
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    previous_ = last_;
    previousTime_ = lastTime_;
    last_ = locationInView(nullptr);
    lastTime_ = UIRuntime::now();
    if (state() == State::Possible) {
        if (numberOfTouches() < minimumTouches_) return;
        // The start stays where it was, so the first reported translation already includes the
        // distance moved before beginning.
        if (std::hypot(last_.x - start_.x, last_.y - start_.y) >= kHysteresis) setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    if (!allTouchesEnded()) return;
    if (state() == State::Possible) return fail();
    if (state() == State::Began || state() == State::Changed) setState(State::Ended);
}

void PanGestureRecognizer::reset() {
    start_ = last_ = previous_ = {};
    lastTime_ = previousTime_ = 0;
}

}  // namespace pf
