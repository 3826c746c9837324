#pragma once

// The screen's touch input: what a pointer and a keyboard do to the kit.

#include <map>
#include <memory>
#include <string>

#include "platform/ui/Device.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

namespace pf {

class Window;
namespace internal {
class AlertBase;
}

/// Turns pointer, wheel and key events (in screen points) into the
/// stand-in's touches and typing, on the main thread. Touches go through
/// the window's touch input, so taps, pans and scrolls, swipes, long
/// presses, pinches and rotations come from the kit's own recognizers. Each
/// pointer id is one finger. While an old-style alert is up it takes the
/// first pointer: a press and release on one of its rows taps that button.
/// A pointer outside every window, or a key with no text input to take it,
/// does nothing.
class ScreenInput {
public:
    /// A press this soon after the last release, this near it, counts as the next tap of a series.
    static constexpr double kMultipleTapInterval = 0.35;
    static constexpr double kMultipleTapDistance = 20;
    /// Fingers on the screen at once; a pointer id is below this.
    static constexpr long kMaxPointers = 10;
    /// Half the distance between the two fingers of a pinch made from the mouse, when it begins.
    static constexpr double kPinchHalfSpan = 60;
    /// A pinch's fingers stay this far inside the window's edges.
    static constexpr double kPinchEdgeMargin = 2;
    /// Bounds of the scale a made pinch takes (its fingers never meet).
    static constexpr double kMinPinchScale = 0.05;
    static constexpr double kMaxPinchScale = 20;
    /// The Ctrl+wheel pinch: the distance scales by e for this many points of wheel...
    static constexpr double kWheelZoomPoints = 200;
    /// ...and its fingers lift once the wheel has rested this long.
    static constexpr double kWheelPinchRest = 0.25;

    enum class Key { Backspace, Delete, Left, Right, Up, Down, Home, End, Enter, Tab };

    ScreenInput();
    ~ScreenInput();
    ScreenInput(const ScreenInput&) = delete;
    ScreenInput& operator=(const ScreenInput&) = delete;

    void pointerDown(Point point, long pointer = 0);
    void pointerMove(Point point, long pointer = 0);
    void pointerUp(Point point, long pointer = 0);
    /// The finger is taken away without a release (the page lost the pointer).
    void pointerCancel(long pointer);
    /// Every finger taken away, a made pinch too.
    void pointerCancel();
    /// The wheel turned over `point` by (dx, dy) points: a short drag of the
    /// scroll view under it that moves its content that much.
    void wheel(Point point, double dx, double dy);

    /// Two fingers put down across `centre`, level, kPinchHalfSpan either side.
    void pinchBegin(Point centre);
    /// They move to `scale` times their first distance, turned by `rotation` radians (clockwise on the screen).
    void pinchChange(double scale, double rotation);
    void pinchEnd();
    /// Ctrl+wheel (and a trackpad's pinch) over `point`: the fingers of a
    /// pinch about it come closer (dy > 0) or part, and lift when the wheel rests.
    void zoomWheel(Point point, double dy);

    /// Text typed, pasted or composed, into the first responder; line breaks
    /// become spaces in a one-line field.
    void typeText(const std::string& text);
    void pressKey(Key key);
    void pressBackspace() { pressKey(Key::Backspace); }
    /// Return in a text field, a line break in a text view.
    void pressEnter() { pressKey(Key::Enter); }

    /// The device turned to `orientation`: the application turns its
    /// interface where the screen on top allows it.
    void turnDevice(DeviceOrientation orientation);

private:
    struct Finger {
        std::shared_ptr<Window> window;
        TouchSet touch;
    };
    void releaseFinger(long pointer, const Point* at);
    void endPinch(bool cancelled);
    void placePinch();

    std::map<long, Finger> fingers_;
    std::weak_ptr<internal::AlertBase> alert_;
    long alertPointer_ = -1;
    long alertRow_ = -1;
    double lastRelease_ = -1;
    Point lastReleasePoint_;
    long tapCount_ = 0;

    // A pinch made from the mouse or the wheel.
    std::shared_ptr<Window> pinchWindow_;
    TouchSet pinch_;
    Point pinchCentre_;
    double pinchHalfSpan_ = kPinchHalfSpan;
    double pinchScale_ = 1;
    double pinchRotation_ = 0;
    bool wheelPinch_ = false;
};

}  // namespace pf
