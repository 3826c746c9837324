/*
 * Feeds pointer, wheel and key events to windows, scroll views and text inputs. A press goes to
 * the topmost alert if one is up, and otherwise to the window under it; that window is kept with
 * the finger, so later moves and the release reach it even when the pointer has left its frame. A
 * pinch made from the mouse or wheel holds its own pair of touches apart from those fingers, and
 * the two exclude each other: a press cancels the pinch, and a new pinch cancels the fingers.
 * Handlers can run inside the calls to a window, so the code takes its own state out of the
 * members before it ends or cancels touches. Keys and text skip all this and go to the first
 * responder.
 */
#include "platform/ui/ScreenInput.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/foundation/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/Window.h"
#include "platform/ui/internal/AlertBase.h"

namespace pf {

namespace {

/// The topmost drawn window whose frame holds the screen point.
std::shared_ptr<Window> windowAt(Point p) {
    auto app = Application::sharedApplication();
    auto windows = app->windows();
    const auto key = app->keyWindow();
    // Windows below the key window are not on the screen's frame.
    auto from = std::find(windows.begin(), windows.end(), key);
    // With no key window in the list, every window is a candidate.
    if (from == windows.end()) from = windows.begin();
    // The list runs from back to front, so it is walked from its end. With [A, key, B], B is tried
    // first, then the key window, and A is never reached.
    for (auto it = windows.rbegin(); it != std::make_reverse_iterator(from); ++it)
        if (!(*it)->isHidden() && (*it)->frame().containsPoint(p)) return *it;
    return nullptr;
}

// Adds the bounds origin as well as removing the frame's, so the result is in the window's own
// coordinates even when its bounds do not start at zero. With a frame at (0, 100) and bounds at
// (0, 0), the screen point (30, 150) becomes (30, 50).
Point toWindow(const Window& w, Point p) {
    const Rect f = w.frame(), b = w.bounds();
    return {p.x - f.minX() + b.minX(), p.y - f.minY() + b.minY()};
}

bool isFinitePoint(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool isPointerId(long pointer) {
    return pointer >= 0 && pointer < ScreenInput::kMaxPointers;
}

/// UTF-16 offsets of the code point boundaries of `s`, 0 and its length included.
std::vector<std::size_t> codePointMarks(const std::string& s) {
    // Starts with 0, so `front()` and `back()` are valid for an empty text too. "a", "é" and an
    // emoji outside the basic plane give {0, 1, 2, 4}.
    std::vector<std::size_t> out{0};
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The length comes from the lead byte alone, so `s` has to be well-formed UTF-8. A
        // four-byte sequence is a surrogate pair in UTF-16, hence two units.
        const std::size_t bytes = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        units += bytes == 4 ? 2 : 1;
        i += bytes;
        out.push_back(units);
    }
    return out;
}

/// The boundary before (step < 0) or after `at`; `at` itself at either end.
std::size_t markFrom(const std::vector<std::size_t>& marks, std::size_t at, int step) {
    if (step < 0) {
        for (auto it = marks.rbegin(); it != marks.rend(); ++it)
            if (*it < at) return *it;
        return marks.front();
    }
    for (std::size_t m : marks)
        if (m > at) return m;
    return marks.back();
}

/// Line breaks and tabs in text for a one-line field are spaces, as a paste into one gives.
std::string asOneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The carriage return of a CR LF pair is dropped and the line feed becomes the space, so
        // "a\r\nb" gives "a b" with one space.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
    }
    return out;
}

/// The text fields a Tab moves through: those under `root` that can take the keyboard, top to bottom, left to right.
void collectTabFields(const std::shared_ptr<View>& root, std::vector<std::shared_ptr<TextField>>& out) {
    // A hidden view takes its whole subtree out of the Tab order.
    if (!root || root->isHidden()) return;
    if (auto field = std::dynamic_pointer_cast<TextField>(root)) {
        if (field->canBecomeFirstResponder() && field->isUserInteractionEnabled()) out.push_back(field);
        return;
    }
    for (const auto& sub : std::vector<std::shared_ptr<View>>(root->subviews())) collectTabFields(sub, out);
}

// Climbs to the top of the view tree, so Tab reaches fields in other containers too. After the
// last field it wraps to the first.
void tabToNextField(const std::shared_ptr<TextField>& field) {
    std::shared_ptr<View> root = field;
    while (root->superview()) root = root->superview();
    std::vector<std::shared_ptr<TextField>> fields;
    collectTabFields(root, fields);
    if (fields.size() < 2) return;
    // Fields can have different superviews, so their origins are compared in the one coordinate
    // space that a null view stands for.
    auto at = [](const std::shared_ptr<TextField>& f) { return f->convertPointToView({0, 0}, nullptr); };
    // Rows are told apart by exact y: fields at 100 and 100.5 are two rows, whatever their x. The
    // stable sort leaves fields at the same origin in subview order.
    std::stable_sort(fields.begin(), fields.end(), [&](const auto& a, const auto& b) {
        const Point pa = at(a), pb = at(b);
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    });
    auto it = std::find(fields.begin(), fields.end(), field);
    if (it == fields.end()) return;
    ++it;
    if (it == fields.end()) it = fields.begin();
    (*it)->becomeFirstResponder();
}

void pressFieldKey(const std::shared_ptr<TextField>& field, ScreenInput::Key key) {
    using Key = ScreenInput::Key;
    // The selection and the marks both count UTF-16 units, which is what lets them be compared
    // below.
    const Range sel = field->selectedRange();
    const auto marks = codePointMarks(field->text());
    const std::size_t end = marks.back();
    switch (key) {
        case Key::Backspace:
            field->deleteBackward();
            return;
        case Key::Delete:
            // Forward delete selects the next code point and then deletes the selection, so a
            // surrogate pair goes as a whole: with marks {0, 1, 3} and the caret at 1, the range
            // is (1, 2). At the end it returns first, since deleting backward there would take the
            // character before the caret.
            if (sel.length == 0) {
                if (sel.location >= end) return;
                field->setSelectedRange(Range(sel.location, markFrom(marks, sel.location, 1) - sel.location));
            }
            field->deleteBackward();
            return;
        case Key::Left:
            // With a selection, an arrow only collapses it: for units 2 to 5, Left puts the caret
            // at 2 and Right at 5.
            field->setSelectedRange(Range(sel.length ? sel.location : markFrom(marks, sel.location, -1), 0));
            return;
        case Key::Right:
            field->setSelectedRange(
                Range(sel.length ? sel.location + sel.length : markFrom(marks, sel.location, 1), 0));
            return;
        // One line: up and down go to its ends, as a hardware keyboard's arrows do.
        case Key::Up:
        case Key::Home:
            field->setSelectedRange(Range(0, 0));
            return;
        case Key::Down:
        case Key::End:
            field->setSelectedRange(Range(end, 0));
            return;
        case Key::Enter:
            field->pressReturn();
            return;
        case Key::Tab:
            tabToNextField(field);
            return;
    }
}

}  // namespace

ScreenInput::ScreenInput() = default;

// The rest timer of a wheel pinch captures `this`, so it must be cancelled. Touches still down are
// cancelled too, so that no window is left waiting for their release.
ScreenInput::~ScreenInput() {
    UIRuntime::cancel(this);
    pointerCancel();
}

void ScreenInput::pointerDown(Point p, long pointer) {
    if (!isFinitePoint(p) || !isPointerId(pointer)) return;
    // A press of a finger already down (a lost release) ends it first; the mouse's fingers end a made pinch.
    if (fingers_.count(pointer) || alertPointer_ == pointer) pointerCancel(pointer);
    if (!pinch_.empty()) endPinch(true);
    const auto alerts = internal::AlertBase::visibleAlerts();
    if (!alerts.empty()) {
        // The alert on top takes the first finger; the others do nothing while it is up.
        if (alertPointer_ >= 0) return;
        const auto& top = alerts.back();
        // Placed first, because the local point is worked out from the alert's frame.
        top->placeOverScreen();
        const Point local{p.x - top->frame().minX(), p.y - top->frame().minY()};
        alert_ = top;
        alertPointer_ = pointer;
        // The row is remembered for `pointerUp`, which taps only if the release is on the same
        // one. A negative row presses no button.
        alertRow_ = top->buttonIndexAtPoint(local);
        if (auto field = std::dynamic_pointer_cast<TextField>(top->hitTest(local, nullptr)))
            field->becomeFirstResponder();
        return;
    }
    auto window = windowAt(p);
    if (!window) return;
    const double now = UIRuntime::now();
    long tapCount = 1;
    // Only the first finger down carries on a tap series; a further finger counts as a single tap.
    if (fingers_.empty()) {
        // After a release at 2.0 s, a press at 2.3 s and 10 points away is the second tap; at 2.4
        // s it would start again at 1. `lastRelease_` is negative until a finger has been
        // released.
        const bool again = lastRelease_ >= 0 && now - lastRelease_ <= kMultipleTapInterval &&
                           std::hypot(p.x - lastReleasePoint_.x, p.y - lastReleasePoint_.y) <= kMultipleTapDistance;
        tapCount_ = again ? tapCount_ + 1 : 1;
        tapCount = tapCount_;
    }
    auto touch = window->beginTouches({toWindow(*window, p)}, tapCount);
    // No finger is recorded if the window took no touch, so the moves and release of this pointer
    // do nothing.
    if (touch.empty()) return;
    fingers_[pointer] = Finger{std::move(window), std::move(touch)};
}

void ScreenInput::pointerMove(Point p, long pointer) {
    if (!isFinitePoint(p)) return;
    const auto it = fingers_.find(pointer);
    if (it == fingers_.end()) return;
    // A copy, so the window and the touch outlive the call even if a handler removes this finger
    // from the map. A finger held by an alert is not in the map, and its moves are ignored.
    const Finger finger = it->second;
    finger.window->moveTouches(finger.touch, {toWindow(*finger.window, p)});
}

void ScreenInput::pointerUp(Point p, long pointer) {
    if (!isFinitePoint(p)) return pointerCancel(pointer);
    if (pointer == alertPointer_) {
        auto alert = alert_.lock();
        const long row = alertRow_;
        // Cleared before the button is tapped, since the tap may run code that shows another alert
        // or sends new input.
        alertRow_ = -1;
        alertPointer_ = -1;
        alert_.reset();
        if (!alert || row < 0) return;
        const Point local{p.x - alert->frame().minX(), p.y - alert->frame().minY()};
        // Sliding off the pressed row before the release taps nothing.
        if (alert->buttonIndexAtPoint(local) == row) alert->tapButtonAtIndex(row);
        return;
    }
    releaseFinger(pointer, &p);
}

// Ends the touch at `at`, a screen point, or cancels it when `at` is null. The entry leaves the
// map before the window is called, so a handler that comes back here does not find the finger
// again.
void ScreenInput::releaseFinger(long pointer, const Point* at) {
    const auto it = fingers_.find(pointer);
    if (it == fingers_.end()) return;
    const Finger finger = std::move(it->second);
    fingers_.erase(it);
    if (!at) return finger.window->cancelTouches(finger.touch);
    const Point p = toWindow(*finger.window, *at);
    // A release away from the last known place is first sent as a move, so the touch ends where
    // the pointer did.
    if (finger.touch.front()->locationInView(nullptr) != p) finger.window->moveTouches(finger.touch, {p});
    finger.window->endTouches(finger.touch);
    // A series is timed from the moment the last finger lifts. Cancelled fingers returned above
    // and leave that record as it was.
    if (fingers_.empty()) {
        lastRelease_ = UIRuntime::now();
        lastReleasePoint_ = *at;
    }
}

void ScreenInput::pointerCancel(long pointer) {
    if (pointer == alertPointer_) {
        alert_.reset();
        alertRow_ = -1;
        alertPointer_ = -1;
    }
    releaseFinger(pointer, nullptr);
}

void ScreenInput::pointerCancel() {
    alert_.reset();
    alertRow_ = -1;
    alertPointer_ = -1;
    while (!fingers_.empty()) releaseFinger(fingers_.begin()->first, nullptr);
    if (!pinch_.empty()) endPinch(true);
}

void ScreenInput::wheel(Point p, double dx, double dy) {
    if (!isFinitePoint(p) || !std::isfinite(dx) || !std::isfinite(dy)) return;
    if (!internal::AlertBase::visibleAlerts().empty()) return;
    auto window = windowAt(p);
    if (!window) return;
    // The innermost scroll view under the point that can move that way.
    for (auto v = window->hitTest(toWindow(*window, p), nullptr); v; v = v->superview()) {
        auto scroll = std::dynamic_pointer_cast<ScrollView>(v);
        if (!scroll || !scroll->isScrollEnabled()) continue;
        const Point now = scroll->contentOffset();
        const Point lo = scroll->minimumContentOffset(), hi = scroll->maximumContentOffset();
        // Clamped to the content's ends: at y 90 with a maximum of 100, a turn of 30 stops at 100.
        // The next such turn leaves the target equal to the offset, and the loop passes it to an
        // enclosing scroll view.
        const Point target{std::clamp(now.x + dx, lo.x, hi.x), std::clamp(now.y + dy, lo.y, hi.y)};
        if (target == now) continue;
        scroll->dragToContentOffset(target);
        return;
    }
}

// Pinches made from the mouse: two fingers about a centre.

void ScreenInput::pinchBegin(Point centre) {
    if (!isFinitePoint(centre)) return;
    pointerCancel();
    UIRuntime::cancel(this);
    wheelPinch_ = false;
    if (!internal::AlertBase::visibleAlerts().empty()) return;
    auto window = windowAt(centre);
    if (!window) return;
    const Point c = toWindow(*window, centre);
    const Rect b = window->bounds();
    // Both fingers on the window, however near its edge the pointer is.
    const double room = std::min(c.x - b.minX(), b.maxX() - c.x) - kPinchEdgeMargin;
    // A centre 30 points from the nearer side leaves a half span of 28. Right at the edge the room
    // is negative, and the lower bound of 1 keeps the fingers apart.
    pinchHalfSpan_ = std::clamp(room, 1.0, kPinchHalfSpan);
    pinchCentre_ = c;
    pinchScale_ = 1;
    pinchRotation_ = 0;
    pinch_ = window->beginTouches({{c.x - pinchHalfSpan_, c.y}, {c.x + pinchHalfSpan_, c.y}}, 1);
    if (pinch_.size() == 2)
        pinchWindow_ = std::move(window);
    else
        pinch_.clear();
}

// Places both fingers afresh from the centre, so errors do not build up over many changes. With a
// half span of 60, scale 2 puts each 120 points out; as y grows downward, a quarter turn brings
// the right-hand finger below the centre.
void ScreenInput::placePinch() {
    const double d = pinchHalfSpan_ * pinchScale_;
    const double dx = d * std::cos(pinchRotation_), dy = d * std::sin(pinchRotation_);
    const Point c = pinchCentre_;
    pinchWindow_->moveTouches(pinch_, {{c.x - dx, c.y - dy}, {c.x + dx, c.y + dy}});
}

void ScreenInput::pinchChange(double scale, double rotation) {
    if (pinch_.empty() || !std::isfinite(scale) || !std::isfinite(rotation) || scale <= 0) return;
    // The scale is relative to the pinch's start, not to the last change.
    pinchScale_ = std::clamp(scale, kMinPinchScale, kMaxPinchScale);
    pinchRotation_ = rotation;
    placePinch();
}

void ScreenInput::pinchEnd() {
    if (!pinch_.empty()) endPinch(false);
}

void ScreenInput::endPinch(bool cancelled) {
    UIRuntime::cancel(this);
    // The pinch is moved into locals before the window hears of it, so a handler that begins a new
    // pinch does not have it wiped out here.
    const TouchSet touches = std::move(pinch_);
    pinch_.clear();
    auto window = std::move(pinchWindow_);
    pinchWindow_.reset();
    wheelPinch_ = false;
    if (touches.empty() || !window) return;
    if (cancelled)
        window->cancelTouches(touches);
    else
        window->endTouches(touches);
}

void ScreenInput::zoomWheel(Point p, double dy) {
    if (!isFinitePoint(p) || !std::isfinite(dy)) return;
    // A pinch already begun by the wheel goes on about its first centre, wherever `p` is now. One
    // begun through `pinchBegin` is replaced.
    if (!wheelPinch_ || pinch_.empty()) {
        pinchBegin(p);
        if (pinch_.empty()) return;
        wheelPinch_ = true;
    }
    // Steps multiply, so within the bounds 20 points one way and 20 back return to the same scale:
    // about 0.905 times, then 1.105 times.
    pinchChange(pinchScale_ * std::exp(-dy / kWheelZoomPoints), pinchRotation_);
    // Each turn restarts the wait, so the fingers lift only after the last one.
    UIRuntime::cancel(this);
    UIRuntime::after(kWheelPinchRest, this, [this] {
        if (wheelPinch_) endPinch(false);
    });
}

// Keys.

void ScreenInput::typeText(const std::string& text) {
    if (text.empty()) return;
    auto responder = Responder::firstResponder();
    if (auto field = std::dynamic_pointer_cast<TextField>(responder)) {
        field->insertText(asOneLine(text));
    } else if (auto view = std::dynamic_pointer_cast<TextView>(responder)) {
        view->insertText(text);
    }
}

void ScreenInput::pressKey(Key key) {
    auto responder = Responder::firstResponder();
    if (auto field = std::dynamic_pointer_cast<TextField>(responder)) return pressFieldKey(field, key);
    auto view = std::dynamic_pointer_cast<TextView>(responder);
    if (!view) return;
    // A text view keeps its insertion point at the end: only keys that type at it reach it.
    if (key == Key::Backspace)
        view->deleteBackward();
    else if (key == Key::Enter)
        view->insertText("\n");
    else if (key == Key::Tab)
        view->insertText("\t");
}

void ScreenInput::turnDevice(DeviceOrientation orientation) {
    // The range test relies on the order of the enum's values. An orientation outside it is
    // ignored before any finger is cancelled.
    const auto o = static_cast<long>(orientation);
    if (o < static_cast<long>(DeviceOrientation::Portrait) || o > static_cast<long>(DeviceOrientation::LandscapeRight))
        return;
    // Fingers on the screen as it turns are lifted away, as the page's pointer leaves the old layout.
    pointerCancel();
    Device::currentDevice()->setOrientation(orientation);
}

}  // namespace pf
