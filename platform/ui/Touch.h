#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

namespace pf {

class GestureRecognizer;
class View;
class Window;

/// One finger on the screen, from touch-down to lift.
class Touch : public Object {
public:
    enum class Phase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

    Touch(const std::shared_ptr<Window>& window, Point location, long tapCount, double timestamp);

    /// The location in a view's coordinates; in the window's for null.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    /// The view hit at touch-down.
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<Window> window() const { return window_.lock(); }
    long tapCount() const { return tapCount_; }
    Phase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    /// The recognizers that receive this touch.
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers() const;

private:
    friend class Window;
    std::weak_ptr<Window> window_;
    std::weak_ptr<View> view_;
    Point location_;
    Point previous_;
    long tapCount_;
    Phase phase_ = Phase::Began;
    double timestamp_;
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
    // The hit view stops getting this touch once a recognizer cancels it there.
    bool deliveredToView_ = true;
};

/// A touch event (the touches of the screen) or a remote-control event.
class Event : public Object {
public:
    enum class Type { Touches = 0, Motion = 1, RemoteControl = 2 };
    enum class Subtype {
        None = 0,
        MotionShake = 1,
        RemoteControlPlay = 100,
        RemoteControlPause = 101,
        RemoteControlStop = 102,
        RemoteControlTogglePlayPause = 103,
        RemoteControlNextTrack = 104,
        RemoteControlPreviousTrack = 105,
        RemoteControlBeginSeekingBackward = 106,
        RemoteControlEndSeekingBackward = 107,
        RemoteControlBeginSeekingForward = 108,
        RemoteControlEndSeekingForward = 109,
    };

    Event(Type type, Subtype subtype, double timestamp, TouchSet touches = {})
        : type_(type), subtype_(subtype), timestamp_(timestamp), touches_(std::move(touches)) {}

    Type type() const { return type_; }
    Subtype subtype() const { return subtype_; }
    double timestamp() const { return timestamp_; }
    const TouchSet& allTouches() const { return touches_; }
    TouchSet touchesForView(const View* view) const;

private:
    Type type_;
    Subtype subtype_;
    double timestamp_;
    TouchSet touches_;
};

}  // namespace pf
