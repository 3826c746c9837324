#include "platform/ui/Slider.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/Touch.h"

namespace pf {

Slider::Slider() : Slider(Rect(0, 0, 200, 31)) {}

Slider::Slider(const Rect& frame) : Control(frame) {}

void Slider::setValue(double value, bool) {
    value_ = std::clamp(value, minimum_, maximum_);
    setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
    minimum_ = v;
    if (maximum_ < minimum_) maximum_ = minimum_;
    setValue(value_);
}

void Slider::setMaximumValue(double v) {
    maximum_ = v;
    if (minimum_ > maximum_) minimum_ = maximum_;
    setValue(value_);
}

void Slider::track(const Touch& touch) {
    double w = bounds().width();
    if (w <= 0) return;
    double fraction = std::clamp((touch.locationInView(this).x - bounds().minX()) / w, 0.0, 1.0);
    double v = minimum_ + fraction * (maximum_ - minimum_);
    if (v == value_) return;
    value_ = v;
    changed_ = true;
    if (continuous_) sendActionsForControlEvents(kControlEventValueChanged);
}

bool Slider::beginTrackingWithTouch(const Touch& touch, const Event*) {
    changed_ = false;
    track(touch);
    return true;
}

bool Slider::continueTrackingWithTouch(const Touch& touch, const Event*) {
    track(touch);
    return true;
}

void Slider::endTrackingWithTouch(const Touch& touch, const Event*) {
    track(touch);
    if (!continuous_ && changed_) sendActionsForControlEvents(kControlEventValueChanged);
}

std::string Slider::screenText() const {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "slider %g", value_);
    return buffer;
}

}  // namespace pf
