#pragma once

// The screen's touch input: what a pointer and a keyboard do to the kit.

#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

namespace pf {

class Window;
namespace internal {
class AlertBase;
}

/// Turns pointer, wheel and key events (in screen points) into the
/// stand-in's touches and typing, on the main thread. Touches go through
/// the window's touch input, so taps, pans and scrolls, swipes and long
/// presses come from the kit's own recognizers. While an old-style alert is
/// up it takes the pointer: a press and release on one of its rows taps
/// that button. A pointer outside every window, or a key with no first
/// responder, does nothing.
class ScreenInput {
public:
    /// A press this soon after the last release, this near it, counts as the next tap of a series.
    static constexpr double kMultipleTapInterval = 0.35;
    static constexpr double kMultipleTapDistance = 20;

    ScreenInput();
    ~ScreenInput();
    ScreenInput(const ScreenInput&) = delete;
    ScreenInput& operator=(const ScreenInput&) = delete;

    void pointerDown(Point point);
    void pointerMove(Point point);
    void pointerUp(Point point);
    /// The finger is taken away without a release (the page lost the pointer).
    void pointerCancel();
    /// The wheel turned over `point` by (dx, dy) points: a short drag of the
    /// scroll view under it that moves its content that much.
    void wheel(Point point, double dx, double dy);
    /// Printable text typed, into the first responder.
    void typeText(const std::string& text);
    void pressBackspace();
    /// Return in a text field, a line break in a text view.
    void pressEnter();

private:
    Point inWindow(Point point) const;

    std::shared_ptr<Window> window_;
    TouchSet touches_;
    std::weak_ptr<internal::AlertBase> alert_;
    long alertRow_ = -1;
    double lastRelease_ = -1;
    Point lastReleasePoint_;
    long tapCount_ = 0;
};

}  // namespace pf
