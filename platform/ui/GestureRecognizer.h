#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

namespace pf {

class Event;
class GestureRecognizer;
class Touch;
class View;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>& recognizer) {
        (void)recognizer;
        return true;
    }
    virtual bool shouldReceiveTouch(const std::shared_ptr<GestureRecognizer>& recognizer,
                                    const std::shared_ptr<Touch>& touch) {
        (void)recognizer;
        (void)touch;
        return true;
    }
    virtual bool shouldRecognizeSimultaneouslyWithGestureRecognizer(
        const std::shared_ptr<GestureRecognizer>& recognizer, const std::shared_ptr<GestureRecognizer>& other) {
        (void)recognizer;
        (void)other;
        return false;
    }
};

/// Turns the touches of a view (and its subviews) into a gesture. Discrete
/// gestures (tap, swipe) go from Possible straight to Ended; continuous ones
/// (long press, pan, pinch, rotation) go Began, Changed..., Ended. Actions run
/// on each of those steps and on Cancelled. When one recognizer recognizes,
/// those sharing its touches fail unless a delegate lets them recognize
/// simultaneously; with cancelsTouchesInView the touched view gets
/// touchesCancelled.
class GestureRecognizer : public Object, public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4, Failed = 5 };
    static constexpr State Recognized = State::Ended;
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action);
    ~GestureRecognizer() override;

    /// Adds an action; the id removes it again.
    long addTarget(Action action);
    long addTarget(std::function<void()> action);
    void removeTarget(long id);
    void removeAllTargets();

    State state() const { return state_; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    /// Turning a recognizer off in the middle of its gesture cancels it.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool c) { cancelsTouchesInView_ = c; }
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool d) { delaysTouchesBegan_ = d; }
    bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
    void setDelaysTouchesEnded(bool d) { delaysTouchesEnded_ = d; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GestureRecognizerDelegate>& d) { delegate_ = d; }

    /// The centroid of its touches in a view's coordinates (the window's for null).
    virtual Point locationInView(const View* view) const;
    long numberOfTouches() const;
    Point locationOfTouch(long index, const View* view) const;

    virtual bool canPreventGestureRecognizer(const GestureRecognizer& other) const {
        (void)other;
        return true;
    }
    virtual bool canBePreventedByGestureRecognizer(const GestureRecognizer& other) const {
        (void)other;
        return true;
    }

    /// The touches of the current sequence.
    const TouchSet& trackedTouches() const { return touches_; }

    // What the window calls; subclasses implement their gesture here.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    /// Back to Possible, forgetting the gesture.
    virtual void reset() {}
    /// Still Possible after the sequence ended, waiting for the next one (more taps).
    virtual bool isWaitingForMoreTouches() const { return false; }

protected:
    /// Moves to a state. Beginning (or ending straight from Possible) first
    /// asks the window whether it may win; if not, the recognizer fails.
    void setState(State state);
    /// Fails it without running actions.
    void fail();
    /// Whether every touch of the sequence has lifted.
    bool allTouchesEnded() const;

private:
    friend class View;
    friend class Window;
    void trackTouches(const TouchSet& touches);
    void sequenceEnded();
    void backToPossible();
    void perform();

    State state_ = State::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    bool delaysTouchesEnded_ = true;
    std::weak_ptr<View> view_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::vector<std::pair<long, Action>> targets_;
    long nextTarget_ = 1;
    TouchSet touches_;
};

using GestureRecognizerPtr = std::shared_ptr<GestureRecognizer>;

}  // namespace pf
