#include "platform/ui/Switch.h"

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

}  // namespace pf
