/*
 * Measures the distance between the first two tracked touches and reports it relative to a
 * reference distance. The second finger sets the reference, moves update scale and velocity, and
 * setScale shifts the reference so that later moves continue from the given scale.
 */
#include "platform/ui/PinchGestureRecognizer.h"

#include <cmath>

#include "platform/ui/Touch.h"
#include "platform/ui/UIRuntime.h"

namespace pf {

double PinchGestureRecognizer::distance() const {
    const auto& t = trackedTouches();
    if (t.size() < 2) return 0;
    Point a = t[0]->locationInView(nullptr);
    Point b = t[1]->locationInView(nullptr);
    return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::setScale(double scale) {
    double d = distance();
    // With the fingers 150 apart, setScale(1) makes 150 the reference, so 300 apart then reads as
    // 2.
    if (scale > 0 && d > 0) reference_ = d / scale;
    scale_ = scale;
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    // A non-zero initial_ keeps a third finger from restarting the measurement.
    if (trackedTouches().size() >= 2 && initial_ == 0) {
        initial_ = reference_ = distance();
        lastTime_ = sinceTime_ = UIRuntime::now();
        sinceValue_ = scale_;
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    if (initial_ <= 0) return;
    double d = distance();
    double now = UIRuntime::now();
    double newScale = reference_ > 0 ? d / reference_ : 1;
    // Fingers of one instant may be reported one by one: the velocity runs from the instant before.
    if (now > lastTime_) {
        sinceValue_ = scale_;
        sinceTime_ = lastTime_;
        lastTime_ = now;
    }
    velocity_ = now > sinceTime_ ? (newScale - sinceValue_) / (now - sinceTime_) : 0;
    if (state() == State::Possible) {
        // Compared with the initial distance, not the reference, so setScale does not alter the
        // threshold.
        if (std::fabs(d - initial_) < kHysteresis) return;
        scale_ = newScale;
        setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        scale_ = newScale;
        setState(State::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    // A pinch under way ends with the first finger lifted; one not yet begun fails only when all
    // are up.
    if (state() == State::Began || state() == State::Changed) return setState(State::Ended);
    if (allTouchesEnded()) fail();
}

void PinchGestureRecognizer::reset() {
    initial_ = reference_ = 0;
    scale_ = 1;
    velocity_ = 0;
}

}  // namespace pf
