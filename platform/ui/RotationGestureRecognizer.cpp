/*
 * Turns the angle of the line between the first two tracked touches into a rotation, a velocity
 * and gesture states. The second touch sets the reference, and moves are measured against it.
 */
#include "platform/ui/RotationGestureRecognizer.h"

#include <cmath>

#include "platform/ui/Touch.h"
#include "platform/ui/UIRuntime.h"

namespace pf {

namespace {

// Keeps fingers that cross the seam of atan2 from leaping a full turn: from 3.1 to -3.1 is -6.2,
// which becomes about 0.08.
double normalized(double a) {
    while (a > M_PI) a -= 2 * M_PI;
    while (a < -M_PI) a += 2 * M_PI;
    return a;
}

}  // namespace

double RotationGestureRecognizer::angle() const {
    const auto& t = trackedTouches();
    if (t.size() < 2) return 0;
    Point a = t[0]->locationInView(nullptr);
    Point b = t[1]->locationInView(nullptr);
    return std::atan2(b.y - a.y, b.x - a.x);
}

void RotationGestureRecognizer::setRotation(double rotation) {
    // At angle 1.0, setRotation(0.25) makes the reference 0.75, so the next move continues from
    // 0.25.
    reference_ = angle() - rotation;
    rotation_ = rotation;
}

void RotationGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    if (trackedTouches().size() >= 2 && !tracking_) {
        tracking_ = true;
        initial_ = reference_ = angle();
        lastTime_ = sinceTime_ = UIRuntime::now();
        sinceValue_ = rotation_;
    }
}

void RotationGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    if (!tracking_) return;
    double a = angle();
    double now = UIRuntime::now();
    double newRotation = normalized(a - reference_);
    // Fingers of one instant may be reported one by one: the velocity runs from the instant before.
    if (now > lastTime_) {
        sinceValue_ = rotation_;
        sinceTime_ = lastTime_;
        lastTime_ = now;
    }
    // From 0.1 to 0.3 in 0.05 seconds is 4; with no time passed it is 0, not a division by zero.
    velocity_ = now > sinceTime_ ? (newRotation - sinceValue_) / (now - sinceTime_) : 0;
    if (state() == State::Possible) {
        // Compared with initial_, since setRotation may have moved reference_.
        if (std::fabs(normalized(a - initial_)) < kHysteresis) return;
        rotation_ = newRotation;
        setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        rotation_ = newRotation;
        setState(State::Changed);
    }
}

void RotationGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    if (state() == State::Began || state() == State::Changed) return setState(State::Ended);
    if (allTouchesEnded()) fail();
}

void RotationGestureRecognizer::reset() {
    tracking_ = false;
    initial_ = reference_ = rotation_ = velocity_ = 0;
}

}  // namespace pf
