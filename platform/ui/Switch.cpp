#include "platform/ui/Switch.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Touch.h"

namespace pf {

Switch::Switch() : Switch(Rect(0, 0, 51, 31)) {}

Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, Size{51, 31})) {}

void Switch::setOn(bool on, bool) {
    if (on == on_) return;
    on_ = on;
    setNeedsDisplay();
}

void Switch::endTrackingWithTouch(const Touch& touch, const Event*) {
    if (!isEnabled() || !isInsideForTracking(touch.locationInView(this))) return;
    setOn(!on_, true);
    sendActionsForControlEvents(kControlEventValueChanged);
}

std::string Switch::screenText() const {
    std::string s = on_ ? "switch on" : "switch off";
    if (!isEnabled()) s += " (disabled)";
    return s;
}

void Switch::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    if (!context) return;
    const Rect b = bounds();
    const double radius = b.height() / 2;
    context->saveGState();
    if (on_) {
        if (onTint_) {
            context->setFillColor(*onTint_);
        } else {
            context->setFillColor(0.3, 0.85, 0.39, 1);
        }
        context->fillRoundedRect(b, radius);
    } else {
        context->setFillColor(1, 1, 1, 1);
        context->fillRoundedRect(b, radius);
        context->setStrokeColor(0.9, 0.9, 0.9, 1);
        context->setLineWidth(1.5);
        context->strokeRoundedRect(b.insetBy(0.75, 0.75), radius - 0.75);
    }
    const double d = std::max(0.0, b.height() - 4);
    const Rect thumb(on_ ? b.maxX() - 2 - d : b.minX() + 2, b.minY() + 2, d, d);
    if (thumbTint_) {
        context->setFillColor(*thumbTint_);
    } else {
        context->setFillColor(1, 1, 1, 1);
    }
    context->fillEllipseInRect(thumb);
    context->setStrokeColor(0.8, 0.8, 0.8, 1);
    context->setLineWidth(0.5);
    context->strokeEllipseInRect(thumb);
    context->restoreGState();
}

}  // namespace pf
