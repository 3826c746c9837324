/*
 * Runs the state machine that concrete gestures share: it collects the touches of a sequence,
 * moves between states and calls the targets. Touches come in through trackTouches(), a subclass
 * reacts with setState() or fail(), and sequenceEnded() later readies the recognizer for the next
 * sequence. perform() calls shared_from_this(), so a recognizer must be owned by a shared_ptr
 * before its targets run.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace pf {

GestureRecognizer::GestureRecognizer(Action action) {
    addTarget(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

long GestureRecognizer::addTarget(Action action) {
    // An empty action uses up an id without being stored, so removing that id later does nothing.
    long id = nextTarget_++;
    if (action) targets_.emplace_back(id, std::move(action));
    return id;
}

long GestureRecognizer::addTarget(std::function<void()> action) {
    if (!action) return addTarget(Action{});
    return addTarget(Action([action = std::move(action)](GestureRecognizer&) { action(); }));
}

void GestureRecognizer::removeTarget(long id) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [id](auto& t) { return t.first == id; }),
                   targets_.end());
}

void GestureRecognizer::removeAllTargets() {
    targets_.clear();
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled) return;
    // Targets run while the state is still Cancelled and the touches are still tracked;
    // backToPossible() wipes both, so it has to come after.
    if (state_ == State::Began || state_ == State::Changed) {
        state_ = State::Cancelled;
        perform();
    }
    backToPossible();
}

Point GestureRecognizer::locationInView(const View* view) const {
    if (touches_.empty()) return {};
    Point sum;
    for (auto& t : touches_) {
        Point p = t->locationInView(view);
        sum.x += p.x;
        sum.y += p.y;
    }
    auto n = static_cast<double>(touches_.size());
    return {sum.x / n, sum.y / n};
}

long GestureRecognizer::numberOfTouches() const {
    return static_cast<long>(std::count_if(touches_.begin(), touches_.end(), [](auto& t) {
        return t->phase() != Touch::Phase::Ended && t->phase() != Touch::Phase::Cancelled;
    }));
}

Point GestureRecognizer::locationOfTouch(long index, const View* view) const {
    if (index < 0 || static_cast<std::size_t>(index) >= touches_.size()) return {};
    return touches_[static_cast<std::size_t>(index)]->locationInView(view);
}

void GestureRecognizer::touchesBegan(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
    // A gesture under way tells its targets; one that never began fails silently.
    if (state_ == State::Began || state_ == State::Changed)
        setState(State::Cancelled);
    else if (state_ == State::Possible)
        fail();
}

void GestureRecognizer::setState(State state) {
    bool recognizing =
        (state == State::Began && state_ == State::Possible) || (state == State::Ended && state_ == State::Possible);
    // Only a step out of Possible asks the window; Began to Changed doesn't. The window comes from
    // the first tracked touch that has one, else from the view, and with neither the recognition
    // goes ahead unasked.
    if (recognizing) {
        std::shared_ptr<Window> window;
        for (auto& t : touches_)
            if ((window = t->window())) break;
        if (!window)
            if (auto v = view()) window = v->window();
        if (window && !window->recognizerWillRecognize(shared_from_this())) {
            fail();
            return;
        }
    }
    state_ = state;
    if (state == State::Began || state == State::Changed || state == State::Ended || state == State::Cancelled)
        perform();
}

void GestureRecognizer::fail() {
    if (state_ == State::Possible) state_ = State::Failed;
}

bool GestureRecognizer::allTouchesEnded() const {
    return std::all_of(touches_.begin(), touches_.end(), [](auto& t) {
        return t->phase() == Touch::Phase::Ended || t->phase() == Touch::Phase::Cancelled;
    });
}

void GestureRecognizer::perform() {
    // An action may drop the last owner or change the targets, so the recognizer holds itself and
    // loops over a copy. A target removed during the loop still runs this once.
    auto keep = shared_from_this();
    auto targets = targets_;
    for (auto& [id, action] : targets) action(*this);
}

void GestureRecognizer::trackTouches(const TouchSet& touches) {
    for (auto& t : touches)
        if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) touches_.push_back(t);
}

void GestureRecognizer::sequenceEnded() {
    // Between the taps of a double tap, say, the touches go but reset() isn't called, so a
    // subclass keeps what it has counted.
    if (state_ == State::Possible && isWaitingForMoreTouches()) {
        touches_.clear();
        return;
    }
    if (state_ == State::Began || state_ == State::Changed) return;
    backToPossible();
}

void GestureRecognizer::backToPossible() {
    state_ = State::Possible;
    touches_.clear();
    reset();
}

}  // namespace pf
