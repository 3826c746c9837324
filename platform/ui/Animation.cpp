/*
 * Works out what an animation shows at a given moment. A basic animation settles its two end
 * values, turns the elapsed seconds into progress through the current pass, bends that through the
 * timing curve and blends the ends by the result. None of these steps changes the animation.
 */
#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UIRuntime.h"

namespace pf {

namespace {

struct Bezier {
    double x1, y1, x2, y2;
};

Bezier curveOf(const std::string& name) {
    if (name == kMediaTimingFunctionLinear) return {0, 0, 1, 1};
    if (name == kMediaTimingFunctionEaseIn) return {0.42, 0, 1, 1};
    if (name == kMediaTimingFunctionEaseOut) return {0, 0, 0.58, 1};
    if (name == kMediaTimingFunctionEaseInEaseOut) return {0.42, 0, 0.58, 1};
    // Any unknown name gets the default curve too.
    return {0.25, 0.1, 0.25, 1};
}

double cubic(double p1, double p2, double s) {
    double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

// The curve's y where its x is t, by bisection on the (monotonic) x.
double ease(const std::string& name, double t) {
    Bezier b = curveOf(name);
    if (b.x1 == b.y1 && b.x2 == b.y2) return t;
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        double mid = (lo + hi) / 2;
        (cubic(b.x1, b.x2, mid) < t ? lo : hi) = mid;
    }
    return cubic(b.y1, b.y2, (lo + hi) / 2);
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

Transform3D lerp(const Transform3D& a, const Transform3D& b, double t) {
    Transform3D r;
    // Walks the matrix as an array, so Transform3D must keep its sixteen doubles together,
    // starting at m11. Entries blend one by one: halfway between 1 and -1 is 0.
    const double* pa = &a.m11;
    const double* pb = &b.m11;
    double* pr = &r.m11;
    for (int i = 0; i < 16; ++i) pr[i] = lerp(pa[i], pb[i], t);
    return r;
}

AnimatedValue add(const AnimatedValue& a, const AnimatedValue& b, double sign) {
    if (auto* x = std::get_if<double>(&a))
        if (auto* y = std::get_if<double>(&b)) return *x + sign * *y;
    if (auto* x = std::get_if<Point>(&a))
        if (auto* y = std::get_if<Point>(&b)) return Point{x->x + sign * y->x, x->y + sign * y->y};
    if (auto* x = std::get_if<Size>(&a))
        if (auto* y = std::get_if<Size>(&b)) return Size{x->width + sign * y->width, x->height + sign * y->height};
    // Other kinds, or two that differ, give back a unchanged.
    return a;
}

}  // namespace

double currentMediaTime() {
    return UIRuntime::now();
}

// Start time, started and stopped flags and groups keep their defaults, so a copy begins
// unstarted. A new setting must be added to this list or copies lose it.
Animation::Animation(const Animation& o)
    : Object(o),
      std::enable_shared_from_this<Animation>(o),
      duration_(o.duration_),
      beginTime_(o.beginTime_),
      speed_(o.speed_),
      timeOffset_(o.timeOffset_),
      repeatCount_(o.repeatCount_),
      repeatDuration_(o.repeatDuration_),
      autoreverses_(o.autoreverses_),
      fillMode_(o.fillMode_),
      removedOnCompletion_(o.removedOnCompletion_),
      timingFunction_(o.timingFunction_),
      delegate_(o.delegate_) {}

// repeatDuration wins over repeatCount, and neither means one pass. Duration 2, autoreversing,
// repeatCount 3, speed 2: pass 4, total 12, result 6.
double Animation::activeDuration() const {
    double pass = effectiveDuration() * (autoreverses_ ? 2 : 1);
    double total = pass;
    if (repeatDuration_ > 0)
        total = repeatDuration_;
    else if (repeatCount_ > 0)
        total = std::isinf(repeatCount_) ? repeatCount_ : pass * repeatCount_;
    double s = speed_ > 0 ? speed_ : 1;
    return total / s;
}

double Animation::progressAt(double elapsed) const {
    if (elapsed < 0) return 0;
    double s = speed_ > 0 ? speed_ : 1;
    double active = activeDuration() * s;
    double t = elapsed * s + timeOffset_;
    double d = effectiveDuration();
    double cycle = autoreverses_ ? 2 * d : d;
    double position;
    if (!std::isinf(active) && t >= active) {
        // Over: the end of the last pass (the start again when it ran back).
        double rest = std::fmod(active, cycle);
        // A whole number of cycles leaves rest 0, which would read as the start; cycle gives p = 1
        // instead, or 2 folded to 0 when autoreversing. Duration 2 run 1.5 times one way leaves
        // rest 1 and holds at p = 0.5.
        position = rest == 0 ? cycle : rest;
    } else {
        position = std::fmod(t, cycle);
    }
    double p = position / d;
    // The way back of an autoreversing cycle: duration 2 at t = 3 gives 1.5, folded to 0.5.
    if (p > 1) p = 2 - p;
    return ease(timingFunction_, std::clamp(p, 0.0, 1.0));
}

std::shared_ptr<BasicAnimation> BasicAnimation::animationWithKeyPath(std::string keyPath) {
    return std::make_shared<BasicAnimation>(std::move(keyPath));
}

AnimatedValue BasicAnimation::valueAt(double elapsed) const {
    AnimatedValue from = from_;
    AnimatedValue to = to_;
    bool hasFrom = !std::holds_alternative<std::monostate>(from);
    bool hasTo = !std::holds_alternative<std::monostate>(to);
    bool hasBy = !std::holds_alternative<std::monostate>(by_);
    // From 10 by 5 ends at 15; to 10 by 5 starts at 5. With both ends set, by is ignored; one end
    // alone is shown throughout.
    if (!hasTo && hasFrom && hasBy) to = add(from, by_, 1);
    if (!hasFrom && hasTo && hasBy) from = add(to, by_, -1);
    if (std::holds_alternative<std::monostate>(from)) return to;
    if (std::holds_alternative<std::monostate>(to)) return from;
    return interpolate(from, to, progressAt(elapsed));
}

AnimatedValue interpolate(const AnimatedValue& from, const AnimatedValue& to, double t) {
    // The std::get calls below throw on a different kind, so a mismatch steps to the end value at
    // t = 1 instead.
    if (from.index() != to.index()) return t < 1 ? from : to;
    struct Visitor {
        const AnimatedValue& to;
        double t;
        AnimatedValue operator()(std::monostate) const { return {}; }
        AnimatedValue operator()(double a) const { return lerp(a, std::get<double>(to), t); }
        AnimatedValue operator()(const Point& a) const {
            auto& b = std::get<Point>(to);
            return Point{lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
        }
        AnimatedValue operator()(const Size& a) const {
            auto& b = std::get<Size>(to);
            return Size{lerp(a.width, b.width, t), lerp(a.height, b.height, t)};
        }
        AnimatedValue operator()(const Rect& a) const {
            auto& b = std::get<Rect>(to);
            return Rect(lerp(a.origin.x, b.origin.x, t), lerp(a.origin.y, b.origin.y, t),
                        lerp(a.size.width, b.size.width, t), lerp(a.size.height, b.size.height, t));
        }
        AnimatedValue operator()(const Transform3D& a) const { return lerp(a, std::get<Transform3D>(to), t); }
        AnimatedValue operator()(const ColorPtr& a) const {
            auto& b = std::get<ColorPtr>(to);
            // Null colours and patterns are not blended by component; they step as well.
            if (!a || !b || a->patternImage() || b->patternImage()) return t < 1 ? a : b;
            return Color::colorWithRed(lerp(a->red(), b->red(), t), lerp(a->green(), b->green(), t),
                                       lerp(a->blue(), b->blue(), t), lerp(a->alpha(), b->alpha(), t));
        }
    };
    return std::visit(Visitor{to, t}, from);
}

}  // namespace pf
