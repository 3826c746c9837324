/*
 * Implements a slider that turns touch positions into a value between two limits, then draws the
 * track and thumb for it. The three tracking callbacks share one helper, which maps the touch,
 * stores the value and notes whether anything changed. That note decides whether a non-continuous
 * slider sends its single event when the touch ends.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Touch.h"

namespace pf {

Slider::Slider() : Slider(Rect(0, 0, 200, 31)) {}

Slider::Slider(const Rect& frame) : Control(frame) {}

// Sends no event, so code can set the value from within a value-changed handler without triggering
// it again.
void Slider::setValue(double value, bool) {
    value_ = std::clamp(value, minimum_, maximum_);
    setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
    minimum_ = v;
    // The limits must stay ordered because std::clamp requires it. The other limit is dragged
    // along: with a range of 0 to 1, a new minimum of 5 gives 5 to 5, and setValue then moves the
    // value to 5.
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
    // Clamping the fraction lets a drag run past either end. For a slider 200 wide with range 0 to
    // 10, x = 50 gives 0.25 and so 2.5, while x = 260 gives 10.
    double fraction = std::clamp((touch.locationInView(this).x - bounds().minX()) / w, 0.0, 1.0);
    double v = minimum_ + fraction * (maximum_ - minimum_);
    // A move that yields the same value is dropped, so holding still or dragging beyond an end
    // does not repeat the event.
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
    // The flag records any change during the touch, so one event is sent even if the value finally
    // returned to where it started.
    if (!continuous_ && changed_) sendActionsForControlEvents(kControlEventValueChanged);
}

std::string Slider::screenText() const {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "slider %g", value_);
    return buffer;
}

namespace {
constexpr double kSliderThumb = 28;
}  // namespace

void Slider::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    if (!context) return;
    const Rect b = bounds();
    const double d = std::min(kSliderThumb, b.height());
    // An empty range would divide by zero, so the thumb is placed at the left end instead.
    const double span = maximum_ > minimum_ ? (value_ - minimum_) / (maximum_ - minimum_) : 0;
    // The thumb travels the width minus its own diameter so that it stays inside the bounds: at
    // half value in a 200 by 31 slider, x = 0.5 * 172 = 86 and the thumb's centre is at 100.
    const double x = b.minX() + std::clamp(span, 0.0, 1.0) * std::max(0.0, b.width() - d);
    context->saveGState();
    context->setFillColor(*(minTint_ ? minTint_ : tintColor()));
    context->fillRoundedRect(Rect(b.minX(), b.midY() - 1, x + d / 2 - b.minX(), 2), 1);
    if (maxTint_) {
        context->setFillColor(*maxTint_);
    } else {
        context->setFillColor(0.72, 0.72, 0.72, 1);
    }
    context->fillRoundedRect(Rect(x + d / 2, b.midY() - 1, b.maxX() - x - d / 2, 2), 1);
    const Rect thumb(x, b.midY() - d / 2, d, d);
    context->setFillColor(1, 1, 1, 1);
    context->fillEllipseInRect(thumb);
    context->setStrokeColor(0.75, 0.75, 0.75, 1);
    context->setLineWidth(0.5);
    context->strokeEllipseInRect(thumb);
    context->restoreGState();
}

}  // namespace pf
