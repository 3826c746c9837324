// View animations: the block form, transitions and the old begin/commit form.

#include <vector>

#include "platform/ui/UIRuntime.h"
#include "platform/ui/View.h"
#include "platform/ui/internal/CompletionGroup.h"

namespace pf {

namespace {

// Shared between the open context and the completion closure, so a handler set after
// beginAnimations is still found when the animations end.
struct OldStyle {
    std::string animationID;
    Value context;
    std::function<void(const std::string&, const Value&)> willStart;
    std::function<void(const std::string&, bool, const Value&)> didStop;
};

// Settings of one open animation block. oldStyle stays null for the block form, which is how
// commitAnimations tells the two forms apart.
struct Context {
    double duration = 0.2;
    double delay = 0;
    double repeatCount = 0;
    bool autoreverses = false;
    std::string timing = kMediaTimingFunctionEaseInEaseOut;
    internal::CompletionGroupPtr group;
    std::shared_ptr<OldStyle> oldStyle;
};

// Blocks can nest, so this is a stack: the last entry is the innermost block, and its settings
// apply to a change.
std::vector<Context>& contexts() {
    static std::vector<Context> stack;
    return stack;
}

bool& animationsEnabled() {
    static bool enabled = true;
    return enabled;
}

// A depth rather than a flag, so nested performWithoutAnimation calls work, and
// areAnimationsEnabled() still reports what the caller set.
int& suppressed() {
    static int depth = 0;
    return depth;
}

// Reads the curve from bits 16 to 19 of the options. For example 2 << 16 gives ease-out, while 0
// or an unlisted value gives ease-in-ease-out.
std::string timingOf(unsigned long options) {
    switch ((options >> 16) & 0xF) {
        case 1:
            return kMediaTimingFunctionEaseIn;
        case 2:
            return kMediaTimingFunctionEaseOut;
        case 3:
            return kMediaTimingFunctionLinear;
        default:
            return kMediaTimingFunctionEaseInEaseOut;
    }
}

// Colours are compared by value, since two distinct objects may hold the same colour. A null
// colour equals only another null.
bool same(const AnimatedValue& a, const AnimatedValue& b) {
    if (a.index() != b.index()) return false;
    if (auto* ca = std::get_if<ColorPtr>(&a)) {
        auto& cb = std::get<ColorPtr>(b);
        if (!*ca || !cb) return *ca == cb;
        return (*ca)->isEqual(*cb);
    }
    return a == b;
}

// Turns the option bits into settings and wraps the completion, which may be empty, in a new group
// that the block's animations will join.
Context contextFor(double duration, double delay, unsigned long options, View::Completion completion) {
    Context c;
    c.duration = duration;
    c.delay = delay;
    c.timing = timingOf(options);
    if (options & kViewAnimationOptionRepeat) c.repeatCount = kRepeatForever;
    c.autoreverses = (options & kViewAnimationOptionAutoreverse) != 0;
    c.group = std::make_shared<internal::CompletionGroup>([completion = std::move(completion)](bool finished) {
        if (completion) completion(finished);
    });
    return c;
}

void runAnimation(Context context, const std::function<void()>& animations) {
    // Taken before the context is moved away, as the group is needed again after the block has
    // run.
    auto group = context.group;
    contexts().push_back(std::move(context));
    if (animations) animations();
    contexts().pop_back();
    // Sealed last: the changes made in the block have added their animations to the group by now,
    // and the popped context can pass it to no more.
    group->seal();
}

}  // namespace

// Called by the property setters after they have stored the new value, so returning early here
// means the change simply takes effect at once.
void View::animateChange(const char* key, AnimatedValue from, AnimatedValue to) {
    if (contexts().empty() || !animationsEnabled() || suppressed() > 0) return;
    if (UIRuntime::animationTiming() == UIRuntime::AnimationTiming::Immediate) return;
    // Settings are read at the moment of the change. In the begin/commit form, a duration set
    // later affects only the changes that follow it.
    const Context& c = contexts().back();
    if (c.duration <= 0 || same(from, to)) return;
    auto animation = BasicAnimation::animationWithKeyPath(key);
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    animation->setDuration(c.duration);
    animation->setTimingFunction(c.timing);
    animation->setRepeatCount(c.repeatCount);
    animation->setAutoreverses(c.autoreverses);
    // The begin time is absolute on the media clock: a delay of 0.5 at time 10 starts the
    // animation at 10.5.
    if (c.delay > 0) animation->setBeginTime(currentMediaTime() + c.delay);
    // Animations of one property add up rather than replace each other, as the platform's do.
    std::string name = key;
    // Finds the first free name: "position", then "position-2", "position-3" and so on. The key
    // path stays "position" for all of them.
    for (int n = 2; layer_->animationForKey(name); ++n) name = std::string(key) + "-" + std::to_string(n);
    layer_->addAnimationInGroup(animation, name, c.group);
}

void View::animateWithDuration(double duration, std::function<void()> animations, Completion completion) {
    animateWithDuration(duration, 0, 0, std::move(animations), std::move(completion));
}

void View::animateWithDuration(double duration, double delay, unsigned long options, std::function<void()> animations,
                               Completion completion) {
    runAnimation(contextFor(duration, delay, options, std::move(completion)), animations);
}

void View::animateWithDuration(double duration, double delay, double, double, unsigned long options,
                               std::function<void()> animations, Completion completion) {
    // A spring ends where its curve ends; only the end values and timing matter here.
    runAnimation(contextFor(duration, delay, options, std::move(completion)), animations);
}

// Runs the changes, then adds a 0 to 1 "transition" animation on the view. As 0 and 1 differ, it
// passes the equality check even when the block changed no animated property, so the group still
// has an animation that lasts the given duration.
void View::transitionWithView(const std::shared_ptr<View>& view, double duration, unsigned long options,
                              std::function<void()> animations, Completion completion) {
    runAnimation(contextFor(duration, 0, options, std::move(completion)), [&] {
        if (animations) animations();
        if (view) view->animateChange("transition", 0.0, 1.0);
    });
}

// With the show/hide option both views keep their places and only their hidden flags change.
// Otherwise `to` is inserted just above `from`, which is then removed. Without a parent, that
// second form does nothing.
void View::transitionFromView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to, double duration,
                              unsigned long options, Completion completion) {
    runAnimation(contextFor(duration, 0, options, std::move(completion)), [&] {
        if (!from || !to) return;
        // Read before the swap, because `from` has no superview once it is removed, and the
        // transition runs on the parent.
        auto parent = from->superview();
        if (options & kViewAnimationOptionShowHideTransitionViews) {
            from->setHidden(true);
            to->setHidden(false);
        } else if (parent) {
            parent->insertSubviewAboveSubview(to, from);
            from->removeFromSuperview();
        }
        if (parent) parent->animateChange("transition", 0.0, 1.0);
    });
}

void View::performWithoutAnimation(const std::function<void()>& actions) {
    // Block settings stay on the stack; animateChange just returns while the depth is above 0.
    ++suppressed();
    if (actions) actions();
    --suppressed();
}

void View::setAnimationsEnabled(bool enabled) {
    animationsEnabled() = enabled;
}
bool View::areAnimationsEnabled() {
    return animationsEnabled();
}

// Opens a context that stays on the stack until commitAnimations, so the setters called in between
// can adjust it. It starts with 0.2 seconds, no delay and ease-in-ease-out.
void View::beginAnimations(const std::string& animationID, Value context) {
    auto old = std::make_shared<OldStyle>();
    old->animationID = animationID;
    old->context = std::move(context);
    // didStop is looked up when the group completes, not now, since it is normally set after this
    // call.
    Context c = contextFor(0.2, 0, 0, [old](bool finished) {
        if (old->didStop) old->didStop(old->animationID, finished, old->context);
    });
    c.oldStyle = old;
    contexts().push_back(std::move(c));
}

void View::commitAnimations() {
    // A commit with no matching begin is ignored, also inside animateWithDuration, whose own
    // context must be left for runAnimation to pop.
    if (contexts().empty() || !contexts().back().oldStyle) return;
    Context c = std::move(contexts().back());
    contexts().pop_back();
    // The start handler is scheduled for when the delay has passed. The closure holds `old`,
    // because the context that also held it is gone by then.
    if (auto old = c.oldStyle; old->willStart)
        UIRuntime::after(UIRuntime::animationTime(c.delay), old.get(),
                         [old] { old->willStart(old->animationID, old->context); });
    c.group->seal();
}

void View::setAnimationDuration(double duration) {
    // Like the delay, curve and repeat setters below, this changes the innermost block of either
    // form and is ignored when none is open.
    if (!contexts().empty()) contexts().back().duration = duration;
}
void View::setAnimationDelay(double delay) {
    if (!contexts().empty()) contexts().back().delay = delay;
}
void View::setAnimationCurve(ViewAnimationCurve curve) {
    // Shifted to where timingOf expects the curve, so both forms share one mapping.
    if (!contexts().empty()) contexts().back().timing = timingOf(static_cast<unsigned long>(curve) << 16);
}
void View::setAnimationRepeatCount(double count) {
    if (!contexts().empty()) contexts().back().repeatCount = count;
}
void View::setAnimationRepeatAutoreverses(bool autoreverses) {
    if (!contexts().empty()) contexts().back().autoreverses = autoreverses;
}
void View::setAnimationBeginsFromCurrentState(bool) {}

void View::setAnimationTransition(ViewAnimationTransition transition, const std::shared_ptr<View>& view, bool) {
    // Needs an open block, as animateChange does nothing without one.
    if (view && transition != ViewAnimationTransition::None) view->animateChange("transition", 0.0, 1.0);
}

void View::setAnimationWillStartHandler(std::function<void(const std::string&, const Value&)> handler) {
    // Only begin/commit blocks have a place for handlers; within an animateWithDuration block the
    // handler is dropped.
    if (!contexts().empty() && contexts().back().oldStyle) contexts().back().oldStyle->willStart = std::move(handler);
}

void View::setAnimationDidStopHandler(std::function<void(const std::string&, bool, const Value&)> handler) {
    if (!contexts().empty() && contexts().back().oldStyle) contexts().back().oldStyle->didStop = std::move(handler);
}

}  // namespace pf
