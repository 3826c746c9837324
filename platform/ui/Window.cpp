/*
 * Shows and hides a window and carries touches from the screen into the view tree. beginTouches
 * hit tests each point and collects the live recognizers from the hit view upwards; it,
 * moveTouches, endTouches and cancelTouches all pass their touches to dispatch, which feeds
 * recognizers first and views second. active_ holds the touches still down, and a touch not in it
 * is ignored by the later calls. sequence_ remembers the recognizers involved since the first
 * finger went down, so that recognizerWillRecognize can settle conflicts between them and
 * finishSequenceIfDone can tell them when the last finger is gone.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/UIConstants.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/ViewController.h"

namespace pf {

namespace {

// The states in which a recognizer still takes touches. In the other states it is passed over,
// both when touches begin and when they are dispatched.
bool isLive(GestureRecognizer::State s) {
    return s == GestureRecognizer::State::Possible || s == GestureRecognizer::State::Began ||
           s == GestureRecognizer::State::Changed;
}

bool touchesShare(const std::shared_ptr<GestureRecognizer>& a, const std::shared_ptr<GestureRecognizer>& b) {
    for (auto& t : a->trackedTouches())
        for (auto& u : b->trackedTouches())
            if (t == u) return true;
    return false;
}

}  // namespace

Window::Window() : Window(Screen::mainScreen()->bounds()) {}

Window::Window(const Rect& frame) : View(frame) {
    // The qualified call only sets the flag. The override below needs a shared pointer to this
    // window, which cannot exist during construction, and would notify the application.
    View::setHidden(true);
}

Window::~Window() = default;

std::shared_ptr<Window> Window::create() {
    return std::make_shared<Window>();
}
std::shared_ptr<Window> Window::create(const Rect& frame) {
    return std::make_shared<Window>(frame);
}

// Swaps the root in a fixed order: the old view leaves completely before the new controller is
// stored and its view added. A null controller just clears the root, and setting the same one
// again does nothing. Appearance calls are made only for a visible window; for a hidden one,
// setHidden makes them when it is shown.
void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    if (controller == rootViewController_) return;
    auto old = rootViewController_;
    bool visible = !isHidden();
    if (old) {
        if (visible) old->beginAppearanceTransition(false, false);
        // The loaded check comes first so that a view is not asked for just to be removed. A view
        // that has since moved to another parent is left there.
        if (old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
        if (visible) old->endAppearanceTransition();
    }
    rootViewController_ = controller;
    if (!controller) return;
    controller->noteAttached();
    auto view = controller->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    if (visible) controller->beginAppearanceTransition(true, false);
    addSubview(view);
    if (visible) controller->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow() {
    Application::sharedApplication()->setKeyWindow(self<Window>());
}

bool Window::isKeyWindow() const {
    return Application::sharedApplication()->keyWindow().get() == this;
}

// Keeps the root's appearance calls in step with the flag. Showing clears the flag before the root
// appears, while hiding starts the disappearance first and ends it once the flag is set. Setting
// the current value returns early, so no callback or notification is repeated.
void Window::setHidden(bool hidden) {
    if (hidden == isHidden()) return;
    auto app = Application::sharedApplication();
    auto me = self<Window>();
    if (!hidden) {
        View::setHidden(false);
        if (me) app->windowVisibilityChanged(me, true);
        if (rootViewController_) {
            rootViewController_->beginAppearanceTransition(true, false);
            rootViewController_->endAppearanceTransition();
        }
        UIRuntime::post(kWindowDidBecomeVisibleNotification, me);
    } else {
        if (rootViewController_) rootViewController_->beginAppearanceTransition(false, false);
        View::setHidden(true);
        if (rootViewController_) rootViewController_->endAppearanceTransition();
        if (me) app->windowVisibilityChanged(me, false);
        UIRuntime::post(kWindowDidBecomeHiddenNotification, me);
    }
}

std::shared_ptr<Responder> Window::nextResponder() const {
    // A window ends the chain of views, so what it doesn't handle goes to the application and not
    // to a superview.
    return Application::sharedApplication();
}

// Returns the new touches, which the caller passes back to move, end or cancel them. The result is
// empty when the application ignores interaction or the window is hidden.
TouchSet Window::beginTouches(const std::vector<Point>& points, long tapCount) {
    auto app = Application::sharedApplication();
    if (app->isIgnoringInteractionEvents() || isHidden()) return {};
    auto me = self<Window>();
    TouchSet began;
    for (Point p : points) {
        auto touch = std::make_shared<Touch>(me, p, tapCount, UIRuntime::now());
        auto hit = hitTest(p, nullptr);
        touch->view_ = hit;
        // Goes from the deepest view outwards, so a touch lists inner recognizers before outer
        // ones. When nothing was hit the loop doesn't run, yet the touch still becomes active,
        // with no view and no recognizers.
        for (auto v = hit; v; v = v->superview()) {
            for (auto& gr : v->gestureRecognizers()) {
                if (!gr->isEnabled() || !isLive(gr->state())) continue;
                if (auto d = gr->delegate(); d && !d->shouldReceiveTouch(gr, touch)) continue;
                touch->recognizers_.push_back(gr);
                // A recognizer may be listed already, through another finger or because it was
                // carried over from the previous sequence. It must be listed once, or it would be
                // told twice that the sequence ended.
                bool known = std::any_of(sequence_.begin(), sequence_.end(), [&](auto& w) { return w.lock() == gr; });
                if (!known) sequence_.push_back(gr);
            }
        }
        began.push_back(touch);
    }
    // Must come before dispatch: the event is built from active_, and a recognizer that wins at
    // once looks there to see which touches are still down.
    active_.insert(active_.end(), began.begin(), began.end());
    dispatch(began, Phase::Began);
    return began;
}

void Window::moveTouches(const TouchSet& touches, const std::vector<Point>& points) {
    TouchSet moved;
    // Touches and points pair up by index, and the longer list's surplus is ignored: with three
    // touches and two points the third touch stays where it was.
    for (std::size_t i = 0; i < touches.size() && i < points.size(); ++i) {
        auto& t = touches[i];
        if (std::find(active_.begin(), active_.end(), t) == active_.end()) continue;
        t->previous_ = t->location_;
        t->location_ = points[i];
        t->phase_ = Touch::Phase::Moved;
        t->timestamp_ = UIRuntime::now();
        moved.push_back(t);
    }
    if (!moved.empty()) dispatch(moved, Phase::Moved);
}

void Window::endTouches(const TouchSet& touches) {
    TouchSet ended;
    for (auto& t : touches) {
        if (std::find(active_.begin(), active_.end(), t) == active_.end()) continue;
        t->phase_ = Touch::Phase::Ended;
        t->timestamp_ = UIRuntime::now();
        ended.push_back(t);
    }
    if (!ended.empty()) dispatch(ended, Phase::Ended);
}

void Window::cancelTouches(const TouchSet& touches) {
    TouchSet cancelled;
    for (auto& t : touches) {
        if (std::find(active_.begin(), active_.end(), t) == active_.end()) continue;
        t->phase_ = Touch::Phase::Cancelled;
        cancelled.push_back(t);
    }
    if (!cancelled.empty()) dispatch(cancelled, Phase::Cancelled);
}

// Delivers one phase of the given touches. The event is built from active_, so it also covers
// fingers that did not change.
void Window::dispatch(const TouchSet& touches, Phase phase) {
    auto me = self<Window>();
    Event event(Event::Type::Touches, Event::Subtype::None, UIRuntime::now(), active_);
    // Recognizers see the touches first.
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    // Gathers each recognizer once, so two fingers on one view reach its recognizer as a single
    // call with both touches.
    for (auto& t : touches)
        for (auto& gr : t->gestureRecognizers())
            if (std::find(recognizers.begin(), recognizers.end(), gr) == recognizers.end()) recognizers.push_back(gr);
    for (auto& gr : recognizers) {
        TouchSet mine;
        for (auto& t : touches) {
            auto list = t->gestureRecognizers();
            if (std::find(list.begin(), list.end(), gr) != list.end()) mine.push_back(t);
        }
        // Checked at the recognizer's own turn, because one earlier in this loop may have won and
        // failed it. New touches are still given to it for tracking, but it gets no touch
        // callbacks.
        if (!isLive(gr->state()) || !gr->isEnabled()) {
            if (phase == Phase::Began) gr->trackTouches(mine);
            continue;
        }
        switch (phase) {
            case Phase::Began:
                gr->trackTouches(mine);
                gr->touchesBegan(mine, event);
                break;
            case Phase::Moved:
                gr->touchesMoved(mine, event);
                break;
            case Phase::Ended:
                gr->touchesEnded(mine, event);
                break;
            case Phase::Cancelled:
                gr->touchesCancelled(mine, event);
                break;
        }
    }
    // Then the touched views, unless a recognizer took the touches away.
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> byView;
    for (auto& t : touches) {
        auto v = t->view();
        // Read after the recognizers have run, so one that wins in this very phase already keeps
        // the touch from the view.
        if (!v || !t->deliveredToView_) continue;
        auto it = std::find_if(byView.begin(), byView.end(), [&](auto& e) { return e.first == v; });
        if (it == byView.end())
            byView.push_back({v, {t}});
        else
            it->second.push_back(t);
    }
    for (auto& [view, set] : byView) {
        switch (phase) {
            case Phase::Began:
                view->touchesBegan(set, &event);
                break;
            case Phase::Moved:
                view->touchesMoved(set, &event);
                break;
            case Phase::Ended:
                view->touchesEnded(set, &event);
                break;
            case Phase::Cancelled:
                view->touchesCancelled(set, &event);
                break;
        }
    }
    if (phase == Phase::Ended || phase == Phase::Cancelled) {
        // Ended touches leave only after delivery. A tap recognized in touchesEnded thus still
        // finds its touch down, and the view gets touchesCancelled in place of touchesEnded.
        for (auto& t : touches) active_.erase(std::remove(active_.begin(), active_.end(), t), active_.end());
        finishSequenceIfDone();
    }
}

void Window::finishSequenceIfDone() {
    if (!active_.empty()) return;
    // Moved out first, so that the loop can put waiting recognizers into sequence_ while walking
    // the old list.
    auto sequence = std::move(sequence_);
    sequence_.clear();
    for (auto& w : sequence) {
        auto gr = w.lock();
        if (!gr) continue;
        gr->sequenceEnded();
        // A recognizer still waiting (the first tap of a double tap) carries on into the next sequence.
        if (gr->state() == GestureRecognizer::State::Possible && gr->isWaitingForMoreTouches()) sequence_.push_back(gr);
    }
}

// Decides whether gr may go ahead. Every check that can refuse it comes before the loop that fails
// its rivals, so a refused recognizer knocks nobody out.
bool Window::recognizerWillRecognize(const std::shared_ptr<GestureRecognizer>& gr) {
    std::vector<std::shared_ptr<GestureRecognizer>> others;
    for (auto& w : sequence_)
        if (auto o = w.lock(); o && o != gr && touchesShare(gr, o)) others.push_back(o);
    // One delegate's yes is enough, whichever of the two it belongs to.
    auto simultaneous = [&](const std::shared_ptr<GestureRecognizer>& a, const std::shared_ptr<GestureRecognizer>& b) {
        auto da = a->delegate();
        auto db = b->delegate();
        return (da && da->shouldRecognizeSimultaneouslyWithGestureRecognizer(a, b)) ||
               (db && db->shouldRecognizeSimultaneouslyWithGestureRecognizer(b, a));
    };
    // Exclusion needs both sides to agree: the winner can prevent and the loser can be prevented.
    auto excludes = [&](const std::shared_ptr<GestureRecognizer>& winner,
                        const std::shared_ptr<GestureRecognizer>& loser) {
        return !simultaneous(winner, loser) && winner->canPreventGestureRecognizer(*loser) &&
               loser->canBePreventedByGestureRecognizer(*winner);
    };
    // One that has already begun keeps the touches.
    for (auto& o : others) {
        bool begun = o->state() == GestureRecognizer::State::Began || o->state() == GestureRecognizer::State::Changed;
        if (begun && excludes(o, gr)) return false;
    }
    if (auto d = gr->delegate(); d && !d->gestureRecognizerShouldBegin(gr)) return false;
    std::vector<std::shared_ptr<View>> touched;
    for (auto& t : gr->trackedTouches())
        if (auto v = t->view(); v && std::find(touched.begin(), touched.end(), v) == touched.end())
            touched.push_back(v);
    for (auto& v : touched)
        if (!v->gestureRecognizerShouldBegin(gr)) return false;
    // Only rivals still in Possible are failed. A begun one that got past the check above does not
    // exclude gr, and both carry on.
    for (auto& o : others)
        if (o->state() == GestureRecognizer::State::Possible && excludes(gr, o)) o->fail();
    if (gr->cancelsTouchesInView()) {
        Event event(Event::Type::Touches, Event::Subtype::None, UIRuntime::now(), active_);
        for (auto& t : gr->trackedTouches()) {
            // The flag makes sure a view is sent at most one cancel for each touch, even if a
            // second recognizer wins later.
            if (!t->deliveredToView_) continue;
            t->deliveredToView_ = false;
            // A tracked touch may have been lifted already, as with the first tap of a double tap;
            // its view has had its end and gets no cancel.
            bool stillDown = std::find(active_.begin(), active_.end(), t) != active_.end();
            if (auto v = t->view(); v && stillDown) v->touchesCancelled({t}, &event);
        }
    }
    return true;
}

}  // namespace pf
