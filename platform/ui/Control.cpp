/*
 * Turns the touches a view receives into control events and runs the actions registered for them.
 * A touch that begins starts tracking; moves, end and cancel are then acted on only while
 * tracking_ holds. Each step updates the highlight, calls the subclass tracking hooks and sends
 * events to the matching targets. State setters report through stateDidChange, and only when the
 * value really changes.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace pf {

void Control::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Written directly rather than through setHighlighted, so disabling reports one state change
    // instead of two.
    if (!enabled) highlighted_ = false;
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    stateDidChange();
}

unsigned long Control::state() const {
    unsigned long s = kControlStateNormal;
    if (highlighted_) s |= kControlStateHighlighted;
    if (!enabled_) s |= kControlStateDisabled;
    if (selected_) s |= kControlStateSelected;
    return s;
}

long Control::addTarget(Action action, unsigned long events) {
    long id = nextTarget_++;
    // An empty action or a zero mask is not stored, yet the caller still gets a unique id, and
    // removing it does nothing.
    if (action && events) targets_.push_back({id, events, std::move(action)});
    return id;
}

long Control::addTarget(std::function<void()> action, unsigned long events) {
    // Wrapping an empty function would give a non-empty Action that throws when run, so emptiness
    // is passed on for the other overload to drop.
    if (!action) return addTarget(Action{}, events);
    return addTarget(Action([action = std::move(action)](Control&) { action(); }), events);
}

void Control::removeTarget(long id) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [id](auto& t) { return t.id == id; }),
                   targets_.end());
}

void Control::removeAllTargets(unsigned long events) {
    // Clears only the given bits: a target for touch down and touch up inside survives removal of
    // touch down and still runs for touch up inside. Targets left with no bits are erased below.
    for (auto& t : targets_) t.events &= ~events;
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](auto& t) { return t.events == 0; }),
                   targets_.end());
}

unsigned long Control::allControlEvents() const {
    unsigned long all = 0;
    for (auto& t : targets_) all |= t.events;
    return all;
}

void Control::sendActionsForControlEvents(unsigned long events) {
    // Holds the control alive in case an action releases the last other reference to it.
    auto keep = self<Control>();
    // Iterates over a copy, so actions may add or remove targets. Such changes take effect from
    // the next send; a target removed midway still runs in this one.
    auto targets = targets_;
    for (auto& t : targets)
        if (t.events & events) t.action(*this);
}

bool Control::isInsideForTracking(Point local) const {
    // Negative insets enlarge the bounds. For a 100 by 40 control with its origin at zero, x = -60
    // still counts as inside and x = -80 does not.
    return bounds().insetBy(-kTrackingSlop, -kTrackingSlop).containsPoint(local);
}

bool Control::beginTrackingWithTouch(const Touch&, const Event*) {
    return true;
}
bool Control::continueTrackingWithTouch(const Touch&, const Event*) {
    return true;
}
void Control::endTrackingWithTouch(const Touch&, const Event*) {}
void Control::cancelTrackingWithEvent(const Event*) {}

void Control::touchesBegan(const TouchSet& touches, const Event* event) {
    // While one touch is tracked, further touches that begin are ignored.
    if (!enabled_ || touches.empty() || tracking_) return;
    auto& touch = *touches.front();
    tracking_ = beginTrackingWithTouch(touch, event);
    touchInside_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(touch.tapCount() > 1 ? (kControlEventTouchDown | kControlEventTouchDownRepeat)
                                                     : kControlEventTouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event* event) {
    if (!enabled_ || touches.empty() || !tracking_) return;
    auto& touch = *touches.front();
    bool inside = isInsideForTracking(touch.locationInView(this));
    bool wasInside = touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    // Enter and exit are sent only when the edge is crossed, ahead of the inside or outside drag
    // event that follows every tracked move.
    if (inside != wasInside)
        sendActionsForControlEvents(inside ? kControlEventTouchDragEnter : kControlEventTouchDragExit);
    sendActionsForControlEvents(inside ? kControlEventTouchDragInside : kControlEventTouchDragOutside);
    tracking_ = continueTrackingWithTouch(touch, event);
}

void Control::touchesEnded(const TouchSet& touches, const Event* event) {
    // Does not test enabled_, so a control disabled during a touch still ends its tracking; the
    // check further down withholds the touch up event.
    if (touches.empty() || !tracking_) return;
    auto& touch = *touches.front();
    bool inside = isInsideForTracking(touch.locationInView(this));
    // Cleared before the hook and the actions, which therefore see a control that is no longer
    // tracking.
    tracking_ = false;
    touchInside_ = inside;
    setHighlighted(false);
    endTrackingWithTouch(touch, event);
    if (enabled_) sendActionsForControlEvents(inside ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet&, const Event* event) {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    cancelTrackingWithEvent(event);
    sendActionsForControlEvents(kControlEventTouchCancel);
}

bool Control::gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>& recognizer) {
    auto* tap = dynamic_cast<TapGestureRecognizer*>(recognizer.get());
    // Only a one-finger single tap belonging to another view is refused; the control's own
    // recognizers and double taps may begin.
    if (tap && tap->view().get() != this && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1)
        return false;
    return true;
}

}  // namespace pf
