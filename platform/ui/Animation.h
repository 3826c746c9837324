#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Transform3D.h"

namespace pf {

namespace internal {
class CompletionGroup;
}

class Animation;
class Layer;

/// The values a property animation runs between.
using AnimatedValue = std::variant<std::monostate, double, Point, Size, Rect, Transform3D, ColorPtr>;

inline constexpr const char* kFillModeRemoved = "removed";
inline constexpr const char* kFillModeForwards = "forwards";
inline constexpr const char* kFillModeBackwards = "backwards";
inline constexpr const char* kFillModeBoth = "both";

inline constexpr const char* kMediaTimingFunctionLinear = "linear";
inline constexpr const char* kMediaTimingFunctionEaseIn = "easeIn";
inline constexpr const char* kMediaTimingFunctionEaseOut = "easeOut";
inline constexpr const char* kMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline constexpr const char* kMediaTimingFunctionDefault = "default";

/// Repeats without end.
inline constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

/// The seconds of the layer clock: what beginTime is measured on.
double currentMediaTime();

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(const std::shared_ptr<Animation>& animation) { (void)animation; }
    virtual void animationDidStop(const std::shared_ptr<Animation>& animation, bool finished) {
        (void)animation;
        (void)finished;
    }
};

/// A layer animation and its timing: it starts at beginTime (0: when added),
/// runs duration × repeatCount (twice that when it autoreverses, divided by
/// speed), then stops with finished = true; removed early it stops with
/// finished = false. Adding one to a layer adds a copy.
class Animation : public Object, public std::enable_shared_from_this<Animation> {
public:
    /// The duration used when none is set.
    static constexpr double kDefaultDuration = 0.25;

    virtual std::shared_ptr<Animation> copy() const = 0;

    double duration() const { return duration_; }
    void setDuration(double d) { duration_ = d; }
    /// An absolute time on currentMediaTime(); 0 starts it when added.
    double beginTime() const { return beginTime_; }
    void setBeginTime(double t) { beginTime_ = t; }
    double speed() const { return speed_; }
    void setSpeed(double s) { speed_ = s; }
    double timeOffset() const { return timeOffset_; }
    void setTimeOffset(double t) { timeOffset_ = t; }
    double repeatCount() const { return repeatCount_; }
    void setRepeatCount(double c) { repeatCount_ = c; }
    double repeatDuration() const { return repeatDuration_; }
    void setRepeatDuration(double d) { repeatDuration_ = d; }
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool a) { autoreverses_ = a; }
    const std::string& fillMode() const { return fillMode_; }
    void setFillMode(std::string m) { fillMode_ = std::move(m); }
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool r) { removedOnCompletion_ = r; }
    const std::string& timingFunction() const { return timingFunction_; }
    void setTimingFunction(std::string name) { timingFunction_ = std::move(name); }
    std::shared_ptr<AnimationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<AnimationDelegate>& d) { delegate_ = d; }

    /// One pass, defaulted.
    double effectiveDuration() const { return duration_ > 0 ? duration_ : kDefaultDuration; }
    /// From start to stop in seconds of the clock; infinite when it repeats forever.
    double activeDuration() const;
    /// How far through its pass the animation is, `elapsed` seconds after it
    /// started: 0..1 mapped through the timing function, running back down
    /// while it autoreverses, held at the end once it is over.
    double progressAt(double elapsed) const;

    /// When it started on currentMediaTime() (once added to a layer).
    double startTime() const { return startTime_; }
    bool hasStarted() const { return started_; }
    bool hasStopped() const { return stopped_; }

protected:
    Animation() = default;
    Animation(const Animation& other);

private:
    friend class Layer;
    double duration_ = 0;
    double beginTime_ = 0;
    double speed_ = 1;
    double timeOffset_ = 0;
    double repeatCount_ = 0;
    double repeatDuration_ = 0;
    bool autoreverses_ = false;
    std::string fillMode_ = kFillModeRemoved;
    bool removedOnCompletion_ = true;
    std::string timingFunction_ = kMediaTimingFunctionDefault;
    std::weak_ptr<AnimationDelegate> delegate_;

    // State of an added copy.
    double startTime_ = 0;
    bool started_ = false;
    bool stopped_ = false;
    std::vector<std::shared_ptr<internal::CompletionGroup>> groups_;
};

/// An animation of one property, named by key path ("opacity", "position.y",
/// "transform.rotation.z"); the layer's own value does not change.
class PropertyAnimation : public Animation {
public:
    const std::string& keyPath() const { return keyPath_; }
    void setKeyPath(std::string k) { keyPath_ = std::move(k); }
    bool isAdditive() const { return additive_; }
    void setAdditive(bool a) { additive_ = a; }
    bool isCumulative() const { return cumulative_; }
    void setCumulative(bool c) { cumulative_ = c; }

protected:
    explicit PropertyAnimation(std::string keyPath) : keyPath_(std::move(keyPath)) {}

private:
    std::string keyPath_;
    bool additive_ = false;
    bool cumulative_ = false;
};

/// From one value to another.
class BasicAnimation : public PropertyAnimation {
public:
    explicit BasicAnimation(std::string keyPath = {}) : PropertyAnimation(std::move(keyPath)) {}
    static std::shared_ptr<BasicAnimation> animationWithKeyPath(std::string keyPath);

    const AnimatedValue& fromValue() const { return from_; }
    void setFromValue(AnimatedValue v) { from_ = std::move(v); }
    const AnimatedValue& toValue() const { return to_; }
    void setToValue(AnimatedValue v) { to_ = std::move(v); }
    const AnimatedValue& byValue() const { return by_; }
    void setByValue(AnimatedValue v) { by_ = std::move(v); }

    /// The value shown `elapsed` seconds after it started (numbers, points,
    /// sizes, rectangles, matrices and colours interpolate; others step).
    AnimatedValue valueAt(double elapsed) const;

    std::shared_ptr<Animation> copy() const override { return std::make_shared<BasicAnimation>(*this); }

private:
    AnimatedValue from_;
    AnimatedValue to_;
    AnimatedValue by_;
};

/// Several animations run together for the group's duration.
class AnimationGroup : public Animation {
public:
    AnimationGroup() = default;
    static std::shared_ptr<AnimationGroup> animation() { return std::make_shared<AnimationGroup>(); }

    const std::vector<std::shared_ptr<Animation>>& animations() const { return animations_; }
    void setAnimations(std::vector<std::shared_ptr<Animation>> a) { animations_ = std::move(a); }

    std::shared_ptr<Animation> copy() const override { return std::make_shared<AnimationGroup>(*this); }

private:
    std::vector<std::shared_ptr<Animation>> animations_;
};

/// Linear interpolation between two animated values of the same kind.
AnimatedValue interpolate(const AnimatedValue& from, const AnimatedValue& to, double t);

}  // namespace pf
