#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/View.h"

namespace pf {

enum ControlState : unsigned long {
    kControlStateNormal = 0,
    kControlStateHighlighted = 1 << 0,
    kControlStateDisabled = 1 << 1,
    kControlStateSelected = 1 << 2,
};

enum ControlEvents : unsigned long {
    kControlEventTouchDown = 1 << 0,
    kControlEventTouchDownRepeat = 1 << 1,
    kControlEventTouchDragInside = 1 << 2,
    kControlEventTouchDragOutside = 1 << 3,
    kControlEventTouchDragEnter = 1 << 4,
    kControlEventTouchDragExit = 1 << 5,
    kControlEventTouchUpInside = 1 << 6,
    kControlEventTouchUpOutside = 1 << 7,
    kControlEventTouchCancel = 1 << 8,
    kControlEventValueChanged = 1 << 12,
    kControlEventEditingDidBegin = 1 << 16,
    kControlEventEditingChanged = 1 << 17,
    kControlEventEditingDidEnd = 1 << 18,
    kControlEventEditingDidEndOnExit = 1 << 19,
    kControlEventAllTouchEvents = 0x00000FFF,
    kControlEventAllEditingEvents = 0x000F0000,
    kControlEventAllEvents = 0xFFFFFFFF,
};

enum class ControlContentHorizontalAlignment : long { Center = 0, Left = 1, Right = 2, Fill = 3 };
enum class ControlContentVerticalAlignment : long { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

/// A view that turns touches into actions for control events (touch up
/// inside, value changed...). A disabled control keeps its touches and does nothing with them.
class Control : public View {
public:
    /// How far outside its bounds a tracked touch still counts as inside.
    static constexpr double kTrackingSlop = 70;
    using Action = std::function<void(Control&)>;

    using View::View;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    /// Highlighted, disabled and selected, as bits.
    unsigned long state() const;
    ControlContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ControlContentHorizontalAlignment a) {
        hAlign_ = a;
        setNeedsLayout();
    }
    ControlContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ControlContentVerticalAlignment a) {
        vAlign_ = a;
        setNeedsLayout();
    }

    /// Runs the action for any of `events`; the id removes it.
    long addTarget(Action action, unsigned long events);
    long addTarget(std::function<void()> action, unsigned long events);
    void removeTarget(long id);
    /// Removes every action for any of `events`.
    void removeAllTargets(unsigned long events = kControlEventAllEvents);
    unsigned long allControlEvents() const;
    void sendActionsForControlEvents(unsigned long events);

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // Tracking, for subclasses: a touch inside the control from down to up.
    virtual bool beginTrackingWithTouch(const Touch& touch, const Event* event);
    virtual bool continueTrackingWithTouch(const Touch& touch, const Event* event);
    virtual void endTrackingWithTouch(const Touch& touch, const Event* event);
    virtual void cancelTrackingWithEvent(const Event* event);

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    /// A single tap on a control is the control's: a superview's tap recognizer does not begin.
    bool gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>& recognizer) override;

protected:
    /// The state changed; subclasses refresh their look.
    virtual void stateDidChange() { setNeedsLayout(); }
    bool isInsideForTracking(Point local) const;

private:
    struct Target {
        long id;
        unsigned long events;
        Action action;
    };
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ControlContentHorizontalAlignment hAlign_ = ControlContentHorizontalAlignment::Center;
    ControlContentVerticalAlignment vAlign_ = ControlContentVerticalAlignment::Center;
    std::vector<Target> targets_;
    long nextTarget_ = 1;
};

using ControlPtr = std::shared_ptr<Control>;

}  // namespace pf
