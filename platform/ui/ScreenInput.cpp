#include "platform/ui/ScreenInput.h"

#include <algorithm>
#include <cmath>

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
    if (from == windows.end()) from = windows.begin();
    for (auto it = windows.rbegin(); it != std::make_reverse_iterator(from); ++it)
        if (!(*it)->isHidden() && (*it)->frame().containsPoint(p)) return *it;
    return nullptr;
}

Point toWindow(const Window& w, Point p) {
    const Rect f = w.frame(), b = w.bounds();
    return {p.x - f.minX() + b.minX(), p.y - f.minY() + b.minY()};
}

}  // namespace

ScreenInput::ScreenInput() = default;

ScreenInput::~ScreenInput() {
    pointerCancel();
}

Point ScreenInput::inWindow(Point p) const {
    return window_ ? toWindow(*window_, p) : p;
}

void ScreenInput::pointerDown(Point p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // A press while one is down (a lost release) ends the first.
    if (!touches_.empty() || alertRow_ >= 0) pointerCancel();
    const auto alerts = internal::AlertBase::visibleAlerts();
    if (!alerts.empty()) {
        // The alert on top takes every press.
        const auto& top = alerts.back();
        top->placeOverScreen();
        const Point local{p.x - top->frame().minX(), p.y - top->frame().minY()};
        alert_ = top;
        alertRow_ = top->buttonIndexAtPoint(local);
        if (auto field = std::dynamic_pointer_cast<TextField>(top->hitTest(local, nullptr))) field->becomeFirstResponder();
        return;
    }
    window_ = windowAt(p);
    if (!window_) return;
    const double now = UIRuntime::now();
    const bool again = lastRelease_ >= 0 && now - lastRelease_ <= kMultipleTapInterval &&
                       std::hypot(p.x - lastReleasePoint_.x, p.y - lastReleasePoint_.y) <= kMultipleTapDistance;
    tapCount_ = again ? tapCount_ + 1 : 1;
    touches_ = window_->beginTouches({inWindow(p)}, tapCount_);
    if (touches_.empty()) window_.reset();
}

void ScreenInput::pointerMove(Point p) {
    if (touches_.empty() || !window_ || !std::isfinite(p.x) || !std::isfinite(p.y)) return;
    window_->moveTouches(touches_, {inWindow(p)});
}

void ScreenInput::pointerUp(Point p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return pointerCancel();
    if (auto alert = alert_.lock(); alert && alertRow_ >= 0) {
        const long row = alertRow_;
        alertRow_ = -1;
        alert_.reset();
        const Point local{p.x - alert->frame().minX(), p.y - alert->frame().minY()};
        if (alert->buttonIndexAtPoint(local) == row) alert->tapButtonAtIndex(row);
        return;
    }
    alert_.reset();
    alertRow_ = -1;
    if (touches_.empty() || !window_) return;
    const TouchSet touches = std::move(touches_);
    touches_.clear();
    auto window = std::move(window_);
    window_.reset();
    if (touches.front()->locationInView(nullptr) != toWindow(*window, p)) window->moveTouches(touches, {toWindow(*window, p)});
    window->endTouches(touches);
    lastRelease_ = UIRuntime::now();
    lastReleasePoint_ = p;
}

void ScreenInput::pointerCancel() {
    alert_.reset();
    alertRow_ = -1;
    if (!touches_.empty() && window_) window_->cancelTouches(touches_);
    touches_.clear();
    window_.reset();
}

void ScreenInput::wheel(Point p, double dx, double dy) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(dx) || !std::isfinite(dy)) return;
    if (!internal::AlertBase::visibleAlerts().empty()) return;
    auto window = windowAt(p);
    if (!window) return;
    // The innermost scroll view under the point that can move that way.
    for (auto v = window->hitTest(toWindow(*window, p), nullptr); v; v = v->superview()) {
        auto scroll = std::dynamic_pointer_cast<ScrollView>(v);
        if (!scroll || !scroll->isScrollEnabled()) continue;
        const Point now = scroll->contentOffset();
        const Point lo = scroll->minimumContentOffset(), hi = scroll->maximumContentOffset();
        const Point target{std::clamp(now.x + dx, lo.x, hi.x), std::clamp(now.y + dy, lo.y, hi.y)};
        if (target == now) continue;
        scroll->dragToContentOffset(target);
        return;
    }
}

void ScreenInput::typeText(const std::string& text) {
    if (text.empty()) return;
    auto responder = Responder::firstResponder();
    if (auto field = std::dynamic_pointer_cast<TextField>(responder)) {
        field->insertText(text);
    } else if (auto view = std::dynamic_pointer_cast<TextView>(responder)) {
        view->insertText(text);
    }
}

void ScreenInput::pressBackspace() {
    auto responder = Responder::firstResponder();
    if (auto field = std::dynamic_pointer_cast<TextField>(responder)) {
        field->deleteBackward();
    } else if (auto view = std::dynamic_pointer_cast<TextView>(responder)) {
        view->deleteBackward();
    }
}

void ScreenInput::pressEnter() {
    auto responder = Responder::firstResponder();
    if (auto field = std::dynamic_pointer_cast<TextField>(responder)) {
        field->pressReturn();
    } else if (auto view = std::dynamic_pointer_cast<TextView>(responder)) {
        view->insertText("\n");
    }
}

}  // namespace pf
