/*
 * Moves content by changing the origin of the view's bounds: drags, animation steps and zooms end
 * in moveContentOffset, which goes through setBounds, where the delegate hears of the scroll.
 * Timed movement is one Motion record stepped on UIRuntime's clock; a new drag, pinch or
 * programmatic offset cancels it first. Zooming scales the delegate's view and sets the content
 * size to match, so the offset limits depend on the scale and the size must change before the
 * offset. The recognizers' delegate and the observable point back to the view without owning it,
 * and its destructor detaches them.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/KeyValueObservation.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/UIRuntime.h"

namespace pf {

namespace internal {

/// The scroll view's own key-value observable: it reads the scroll view it belongs to.
class ScrollViewObservable final : public Observable {
public:
    explicit ScrollViewObservable(const ScrollView* owner) : owner_(owner) {}
    Value valueForKey(const std::string& key) const override {
        // Read from the view at the moment of the query; once detached, this key goes to the base
        // lookup like the others.
        if (owner_ && key == "contentSize") return Value(GeometryValue::withSize(owner_->contentSize()));
        return Observable::valueForKey(key);
    }
    // This object is shared and can outlive the view, so the view's destructor clears the pointer
    // before it dangles.
    void detach() { owner_ = nullptr; }

private:
    const ScrollView* owner_;
};

/// Lets the pan and the pinch recognize together, and keeps each from
/// beginning when there is nothing for it to do.
class ScrollViewGestures final : public GestureRecognizerDelegate {
public:
    explicit ScrollViewGestures(ScrollView* owner) : owner_(owner) {}
    bool gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>& recognizer) override {
        if (!owner_) return false;
        // Only the main direction of the drag counts: a sideways drag over content that scrolls
        // only vertically is refused here.
        if (recognizer == owner_->pan_)
            return owner_->scrollEnabled_ && owner_->scrollsAlong(owner_->pan_->translationInView(owner_));
        // Null when the zoom limits are equal or the delegate names no view to zoom, so the pinch
        // then never begins although it stays attached.
        if (recognizer == owner_->pinch_) return owner_->pinchGestureRecognizer() != nullptr;
        return true;
    }
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer,
                                                            const std::shared_ptr<GestureRecognizer>& other) override {
        if (!owner_) return false;
        // Both recognizers must be this view's own pair. For a recognizer from another view, such
        // as an enclosing scroll view's pan, the answer is no.
        bool mine = recognizer == owner_->pan_ || recognizer == owner_->pinch_;
        bool theirs = other == owner_->pan_ || other == owner_->pinch_;
        return mine && theirs;
    }
    void detach() { owner_ = nullptr; }

private:
    // A raw pointer, because the view builds this object in its own constructor, when no shared
    // pointer to the view can be had yet.
    ScrollView* owner_;
};

}  // namespace internal

namespace {

// The lower limit wins when the limits cross: clampTo(5, 10, 3) gives 10.
double clampTo(double v, double lo, double hi) {
    return std::max(lo, std::min(v, hi));
}

// A drag past the edge moves the content half as far as the fingers.
double rubberBand(double v, double lo, double hi) {
    // With limits 0 and 100, -40 becomes -20 and 130 becomes 115. The pull has no upper bound.
    if (v < lo) return lo - (lo - v) / 2;
    if (v > hi) return hi + (v - hi) / 2;
    return v;
}

// A cubic curve from 0 to 1, fast first and slow at the end: half of the time covers 0.875 of the
// way.
double easeOut(double t) {
    double u = 1 - t;
    return 1 - u * u * u;
}

}  // namespace

ScrollView::ScrollView() : ScrollView(Rect()) {}

ScrollView::ScrollView(const Rect& frame)
    : View(frame),
      pan_(std::make_shared<PanGestureRecognizer>()),
      pinch_(std::make_shared<PinchGestureRecognizer>()),
      gestures_(std::make_shared<internal::ScrollViewGestures>(this)),
      observable_(std::make_shared<internal::ScrollViewObservable>(this)) {
    setClipsToBounds(true);
    pan_->setDelegate(gestures_);
    pinch_->setDelegate(gestures_);
}

ScrollView::~ScrollView() {
    // The address of motion_ is the key under which steps are queued, here and in
    // scheduleMotionStep and stopMotion.
    UIRuntime::cancel(&motion_);
    gestures_->detach();
    observable_->detach();
}

std::shared_ptr<ScrollView> ScrollView::create(const Rect& frame) {
    return std::make_shared<ScrollView>(frame);
}

// The recognizers need the view as a shared object, which it only is once built.
void ScrollView::attachGestures() {
    // The view may enter windows many times; without this flag the targets would be added on every
    // entry.
    if (gesturesAttached_) return;
    auto me = self<ScrollView>();
    // The flag is still unset here, so a later move to a window tries again.
    if (!me) return;
    gesturesAttached_ = true;
    // The view owns the recognizers and they keep these closures; a strong pointer in them would
    // be a cycle that keeps the view alive for good.
    std::weak_ptr<ScrollView> weak = me;
    pan_->addTarget([weak] {
        if (auto s = weak.lock()) s->handlePan();
    });
    pinch_->addTarget([weak] {
        if (auto s = weak.lock()) s->handlePinch();
    });
    addGestureRecognizer(pan_);
    addGestureRecognizer(pinch_);
}

void ScrollView::didMoveToWindow() {
    View::didMoveToWindow();
    // Also called on leaving a window, when there is nothing to attach.
    if (window()) attachGestures();
}

std::shared_ptr<PinchGestureRecognizer> ScrollView::pinchGestureRecognizer() const {
    // Equal limits mean there is no zooming, whatever the delegate would answer.
    if (minimumZoomScale_ == maximumZoomScale_) return nullptr;
    auto d = delegate();
    auto me = self<ScrollView>();
    if (!d || !me || !d->viewForZoomingInScrollView(me)) return nullptr;
    return pinch_;
}

void ScrollView::setScrollEnabled(bool enabled) {
    // The flag also gates dragToContentOffset and the start of a pan. Offsets set by code do not
    // consult it.
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

// Geometry.

void ScrollView::setFrame(const Rect& frame) {
    Rect old = bounds();
    View::setFrame(frame);
    // Reports the change of visible bounds only; the scroll callback is sent from setBounds.
    if (bounds() != old) visibleBoundsDidChange(old);
}

void ScrollView::setBounds(const Rect& b) {
    Rect old = bounds();
    View::setBounds(b);
    Rect now = bounds();
    if (now == old) return;
    visibleBoundsDidChange(old);
    // A change of size alone is not a scroll, so the delegate hears only of a moved origin.
    if (now.origin != old.origin) {
        if (auto d = delegate())
            if (auto me = self<ScrollView>()) d->scrollViewDidScroll(me);
    }
}

// Neither stops a running motion nor clamps. Motion steps rely on the first, since they move the
// content through here; rubber-banded drags rely on the second.
void ScrollView::moveContentOffset(Point offset) {
    Rect b = bounds();
    if (b.origin == offset) return;
    b.origin = offset;
    setBounds(b);
}

void ScrollView::setContentOffset(Point offset) {
    stopMotion();
    moveContentOffset(offset);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (!animated) return setContentOffset(offset);
    // Already there and at rest: no motion starts, so no end of animation is reported either. With
    // a motion under way the request still replaces it.
    if (offset == contentOffset() && !motion_) return;
    // Passing the current scale as the goal makes the motion a pure scroll, as motionStep zooms
    // only when the two scales differ.
    startMotion(MotionKind::Animation, offset, zoomScale_, kScrollAnimationDuration);
}

void ScrollView::setContentSize(Size size) {
    if (size == contentSize_) return;
    // The announcement must come before the assignment, while valueForKey still reads the old
    // size, and its counterpart after it.
    observable_->willChangeValueForKey("contentSize");
    contentSize_ = size;
    observable_->didChangeValueForKey("contentSize");
}

Point ScrollView::minimumContentOffset() const {
    // An inset lets the content rest away from the edge: a top inset of 20 gives a minimum y of
    // -20.
    return {-contentInset_.left, -contentInset_.top};
}

Point ScrollView::maximumContentOffset() const {
    Size b = bounds().size;
    Point lo = minimumContentOffset();
    // Content smaller than the view would give a maximum below the minimum, so the minimum is used
    // for both. Without insets, a height of 300 in a view of 500 gives 0 and not -200; a height of
    // 1200 gives 700.
    return {std::max(lo.x, contentSize_.width + contentInset_.right - b.width),
            std::max(lo.y, contentSize_.height + contentInset_.bottom - b.height)};
}

Point ScrollView::clampOffset(Point p) const {
    Point lo = minimumContentOffset();
    Point hi = maximumContentOffset();
    return {clampTo(p.x, lo.x, hi.x), clampTo(p.y, lo.y, hi.y)};
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Rect b = bounds();
    Point target = b.origin;
    auto axis = [](double lo, double len, double view, double viewLen) {
        // Moves as little as needed. With 100 to 300 visible, a rectangle from 250 to 350 gives
        // 150, one starting at 50 gives 50, and one already inside gives 100. A rectangle at least
        // as long as the view is aligned at its start.
        if (len >= viewLen || lo < view) return lo;
        if (lo + len > view + viewLen) return lo + len - viewLen;
        return view;
    };
    target.x = axis(rect.minX(), rect.width(), b.minX(), b.width());
    target.y = axis(rect.minY(), rect.height(), b.minY(), b.height());
    setContentOffset(clampOffset(target), animated);
}

bool ScrollView::scrollsHorizontally() const {
    // Content that exactly fits does not scroll unless bouncing is forced.
    return alwaysBounceHorizontal_ || contentSize_.width + contentInset_.left + contentInset_.right > bounds().width();
}

bool ScrollView::scrollsAlong(Point translation) const {
    // A drag along an axis the content cannot move on is left to the views around.
    if (std::abs(translation.x) > std::abs(translation.y)) return scrollsHorizontally();
    if (std::abs(translation.y) > std::abs(translation.x)) return scrollsVertically();
    // An exact diagonal, or no movement at all, favours neither axis, so either one will do.
    return scrollsHorizontally() || scrollsVertically();
}

bool ScrollView::scrollsVertically() const {
    return alwaysBounceVertical_ || contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height();
}

// Animations and decelerations: steps on the kit's clock, each one a scroll.

void ScrollView::startMotion(MotionKind kind, Point toOffset, double toScale, double duration) {
    // Comes first because it clears decelerating_, which is set again below, and removes the
    // queued step of the motion being replaced.
    stopMotion();
    motion_ = Motion{
        kind, contentOffset(), toOffset, zoomScale_, toScale, UIRuntime::now(), UIRuntime::animationTime(duration)};
    if (kind == MotionKind::Deceleration) decelerating_ = true;
    scheduleMotionStep();
}

void ScrollView::scheduleMotionStep() {
    // The delegate may have stopped the motion during the scroll that motionStep has just made;
    // then no further step is queued.
    if (!motion_) return;
    double remaining = motion_->start + motion_->duration - UIRuntime::now();
    // The last wait is cut to what remains, so the motion ends on time and not up to a frame late.
    double delay = motion_->duration <= 0 ? 0 : clampTo(remaining, 0, kFrameInterval);
    std::weak_ptr<ScrollView> weak = self<ScrollView>();
    UIRuntime::after(delay, &motion_, [weak] {
        if (auto s = weak.lock()) s->motionStep();
    });
}

void ScrollView::motionStep() {
    if (!motion_) return;
    // A copy, because motion_ is reset below and delegate calls may replace it while this step
    // still needs the values.
    Motion m = *motion_;
    double t = m.duration <= 0 ? 1 : clampTo((UIRuntime::now() - m.start) / m.duration, 0, 1);
    // A rest too small to move the clock (its end rounds to now) ends the motion: a step
    // scheduled for it would fall due at once, again and again.
    const double now = UIRuntime::now();
    bool last = t >= 1 || now + (m.start + m.duration - now) <= now;
    double e = easeOut(t);
    // The last step takes the goal itself, so that rounding in the interpolation cannot leave the
    // content slightly off.
    Point offset = last ? m.toOffset
                        : Point{m.fromOffset.x + (m.toOffset.x - m.fromOffset.x) * e,
                                m.fromOffset.y + (m.toOffset.y - m.fromOffset.y) * e};
    if (m.fromScale != m.toScale) {
        double scale = last ? m.toScale : m.fromScale + (m.toScale - m.fromScale) * e;
        // The delegate is asked again at each step; if it no longer names a view, the scale stays
        // and only the offset moves on.
        if (auto v = zoomingView()) {
            applyZoom(v, scale);
            if (auto d = delegate())
                if (auto me = self<ScrollView>()) d->scrollViewDidZoom(me);
        }
    }
    if (!last) {
        moveContentOffset(offset);
        scheduleMotionStep();
        return;
    }
    // Cleared before the final move and the closing delegate calls, so that a motion started from
    // one of them is not wiped out.
    motion_.reset();
    moveContentOffset(offset);
    auto d = delegate();
    auto me = self<ScrollView>();
    switch (m.kind) {
        case MotionKind::Animation:
            if (d && me) d->scrollViewDidEndScrollingAnimation(me);
            break;
        case MotionKind::Deceleration:
            // Cleared before the call, so that the delegate already finds the view at rest.
            decelerating_ = false;
            if (d && me) d->scrollViewDidEndDecelerating(me);
            break;
        case MotionKind::Zoom:
            if (d && me) {
                d->scrollViewDidEndZooming(me, zoomingView(), zoomScale_);
                // An animated zoom moves the offset too, so the delegate gets both endings, the
                // zoom first.
                d->scrollViewDidEndScrollingAnimation(me);
            }
            break;
    }
}

// An interrupted animation or deceleration ends where it is, untold.
void ScrollView::stopMotion() {
    if (!motion_) return;
    // A step left in the queue would act on whatever motion_ holds when it fires, and so drive the
    // next motion as well.
    UIRuntime::cancel(&motion_);
    motion_.reset();
    decelerating_ = false;
}

// Zoom.

std::shared_ptr<View> ScrollView::zoomingView() {
    auto d = delegate();
    auto me = self<ScrollView>();
    return d && me ? d->viewForZoomingInScrollView(me) : nullptr;
}

void ScrollView::setMinimumZoomScale(double s) {
    minimumZoomScale_ = s;
    // The limit set last wins and pushes the other: a minimum of 3 over a maximum of 1 makes both
    // 3. The current scale is not touched.
    if (maximumZoomScale_ < s) maximumZoomScale_ = s;
}

void ScrollView::setMaximumZoomScale(double s) {
    maximumZoomScale_ = s;
    if (minimumZoomScale_ > s) minimumZoomScale_ = s;
}

// Leaves the offset alone; callers move it afterwards. The centre is placed so that the scaled
// view starts at the content's origin: bounds of 100 by 50 at scale 2 give a content size of 200
// by 100 and a centre of (100, 50).
void ScrollView::applyZoom(const std::shared_ptr<View>& view, double scale) {
    zoomScale_ = scale;
    view->setTransform(AffineTransform::makeScale(scale, scale));
    Size s = view->bounds().size;
    Size scaled{s.width * scale, s.height * scale};
    view->setCenter({scaled.width / 2, scaled.height / 2});
    setContentSize(scaled);
}

void ScrollView::setZoomScale(double scale, bool animated) {
    auto view = zoomingView();
    if (!view) return;
    scale = clampTo(scale, minimumZoomScale_, maximumZoomScale_);
    // The centre of the visible region stays where it is on the content.
    Rect b = bounds();
    // Dividing by the current scale gives a point on the unscaled content. In a view 200 wide at
    // offset 100 and scale 1 the centre is 200; at scale 2 it lies at 400, so the offset becomes
    // 300.
    Point centre{(b.midX()) / zoomScale_, (b.midY()) / zoomScale_};
    Size s = view->bounds().size;
    Size scaled{s.width * scale, s.height * scale};
    Point target{centre.x * scale - b.width() / 2, centre.y * scale - b.height() / 2};
    // The limits are worked out here for the new scale, because contentSize_ still holds the size
    // for the old one.
    Point lo = minimumContentOffset();
    Point hi{std::max(lo.x, scaled.width + contentInset_.right - b.width()),
             std::max(lo.y, scaled.height + contentInset_.bottom - b.height())};
    target = {clampTo(target.x, lo.x, hi.x), clampTo(target.y, lo.y, hi.y)};
    if (animated) {
        if (scale == zoomScale_ && target == contentOffset()) return;
        startMotion(MotionKind::Zoom, target, scale, kScrollAnimationDuration);
        return;
    }
    stopMotion();
    // An unchanged scale still needs applying when the content size does not match the view yet.
    if (scale != zoomScale_ || contentSize_ != scaled) {
        applyZoom(view, scale);
        if (auto d = delegate())
            if (auto me = self<ScrollView>()) d->scrollViewDidZoom(me);
    }
    moveContentOffset(target);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
    auto view = zoomingView();
    // An empty rectangle would make the division below meaningless.
    if (!view || rect.width() <= 0 || rect.height() <= 0) return;
    Rect b = bounds();
    // The smaller ratio lets the whole rectangle fit: 50 by 50 in a view of 200 by 100 gives
    // min(4, 2) = 2.
    double scale = std::min(b.width() / rect.width(), b.height() / rect.height());
    scale = clampTo(scale, minimumZoomScale_, maximumZoomScale_);
    Size s = view->bounds().size;
    Size scaled{s.width * scale, s.height * scale};
    // The rectangle is in the zoomed view's own unscaled coordinates, hence the multiplication.
    Point target{rect.midX() * scale - b.width() / 2, rect.midY() * scale - b.height() / 2};
    Point lo = minimumContentOffset();
    Point hi{std::max(lo.x, scaled.width + contentInset_.right - b.width()),
             std::max(lo.y, scaled.height + contentInset_.bottom - b.height())};
    target = {clampTo(target.x, lo.x, hi.x), clampTo(target.y, lo.y, hi.y)};
    if (animated) {
        // Unlike setZoomScale, this starts a motion even when nothing would change, so the
        // delegate still gets the end callbacks.
        startMotion(MotionKind::Zoom, target, scale, kScrollAnimationDuration);
        return;
    }
    stopMotion();
    applyZoom(view, scale);
    if (auto d = delegate())
        if (auto me = self<ScrollView>()) d->scrollViewDidZoom(me);
    moveContentOffset(target);
}

// The user's gestures.

void ScrollView::handlePan() {
    auto me = self<ScrollView>();
    if (!me) return;
    auto d = delegate();
    switch (pan_->state()) {
        case GestureRecognizer::State::Began:
            stopMotion();
            dragging_ = true;
            // Taken after the motion has stopped. Later events subtract the whole translation from
            // this point and do not add up small steps.
            dragStart_ = contentOffset();
            if (d) d->scrollViewWillBeginDragging(me);
            // The movement made before the pan was recognized is applied at once.
            [[fallthrough]];
        case GestureRecognizer::State::Changed: {
            Point t = pan_->translationInView(this);
            if (pan_->state() == GestureRecognizer::State::Began) {
                // With the lock, a drag mostly along one axis moves the content along that one only.
                lockedAxis_ = Axis::None;
                // Chosen once, at the start, and kept for the whole drag. An exact diagonal, or
                // content that scrolls along one axis only, leaves it unlocked.
                if (directionalLock_ && scrollsHorizontally() && scrollsVertically() && std::abs(t.x) != std::abs(t.y))
                    lockedAxis_ = std::abs(t.x) > std::abs(t.y) ? Axis::Horizontal : Axis::Vertical;
            }
            Point p = dragStart_;
            // The content follows the finger, so a finger moving right lowers the offset.
            if (scrollsHorizontally() && lockedAxis_ != Axis::Vertical) p.x -= t.x;
            if (scrollsVertically() && lockedAxis_ != Axis::Horizontal) p.y -= t.y;
            Point lo = minimumContentOffset();
            Point hi = maximumContentOffset();
            if (bounces_) {
                // Dragging down by 80 from the top of content without insets asks for -80 and
                // shows -40.
                p = {rubberBand(p.x, lo.x, hi.x), rubberBand(p.y, lo.y, hi.y)};
            } else {
                p = clampOffset(p);
            }
            moveContentOffset(p);
            checkRefreshPull();
            break;
        }
        case GestureRecognizer::State::Ended:
        case GestureRecognizer::State::Cancelled: {
            // An end without a beginning, or a second end, is ignored.
            if (!dragging_) return;
            Point v = pan_->velocityInView(this);
            // Turned from finger speed into offset speed. An axis that does not scroll gets 0 so
            // that it cannot fling.
            endDrag({scrollsHorizontally() ? -v.x : 0, scrollsVertically() ? -v.y : 0});
            break;
        }
        default:
            break;
    }
}

Point ScrollView::restingOffset(Point offset, Point velocity) const {
    Point target = offset;
    if (pagingEnabled_) {
        Size page = bounds().size;
        // The nearest page, or the next one in the direction of a fling, at most one page from the start.
        auto snap = [](double at, double start, double v, double len) {
            // A view without extent has no pages, and dividing by its length would fail.
            if (len <= 0) return at;
            double index = std::round(at / len);
            // Counted from the start of the drag, so a fling goes one page on even from an exact
            // page boundary. With pages of 320 and a start at 320, a slow release at 500 rounds to
            // page 2, at 640; a fling backwards gives page 0.
            if (v > kMinimumFlingVelocity) index = std::floor(start / len) + 1;
            if (v < -kMinimumFlingVelocity) index = std::ceil(start / len) - 1;
            return clampTo(index * len, start - len, start + len);
        };
        if (scrollsHorizontally()) target.x = snap(offset.x, dragStart_.x, velocity.x, page.width);
        if (scrollsVertically()) target.y = snap(offset.y, dragStart_.y, velocity.y, page.height);
    } else {
        // The distance the platform's deceleration covers: v * r / (1 - r) per millisecond.
        double k = decelerationRate_ / (1 - decelerationRate_) / 1000;
        if (std::abs(velocity.x) > kMinimumFlingVelocity) target.x += velocity.x * k;
        if (std::abs(velocity.y) > kMinimumFlingVelocity) target.y += velocity.y * k;
    }
    // This also brings back content pulled past an edge: released at -40 with a minimum of 0 and
    // no speed, it rests at 0.
    return clampOffset(target);
}

void ScrollView::endDrag(Point velocity) {
    auto me = self<ScrollView>();
    auto d = delegate();
    Point offset = contentOffset();
    Point target = restingOffset(offset, velocity);
    // The delegate gets the velocity in points per millisecond, while the code here works per
    // second.
    if (d) d->scrollViewWillEndDragging(me, {velocity.x / 1000, velocity.y / 1000}, target);
    // The delegate may have changed the insets or the content size during its call, so the target
    // is held to the limits as they are now.
    target = clampOffset(target);
    dragging_ = false;
    // True also for a return from beyond an edge or a snap to a page, not just for a fling.
    bool decelerate = target != offset;
    if (d) d->scrollViewDidEndDragging(me, decelerate);
    if (!decelerate) return;
    if (d) d->scrollViewWillBeginDecelerating(me);
    startMotion(MotionKind::Deceleration, target, zoomScale_, kDecelerationDuration);
}

void ScrollView::checkRefreshPull() {
    auto control = refreshControl();
    // Runs on each movement of a drag; without the refreshing check, one long pull would trigger
    // again and again.
    if (!control || control->isRefreshing() || !control->isEnabled()) return;
    // In a bouncing drag from the top the finger travels twice this distance, because the content
    // follows at half its pace.
    if (contentOffset().y <= minimumContentOffset().y - kRefreshTriggerDistance) control->userDidPull();
}

void ScrollView::handlePinch() {
    auto me = self<ScrollView>();
    auto view = zoomingView();
    if (!me || !view) return;
    auto d = delegate();
    // A location in this view includes the offset; taking it off leaves the distance from the
    // visible corner, which does not shift as the content scrolls.
    Point inBounds = pinch_->locationInView(this) - contentOffset();
    switch (pinch_->state()) {
        case GestureRecognizer::State::Began:
            stopMotion();
            zooming_ = true;
            // The recognizer's scale is applied to the scale at the start, not to the current one,
            // which would compound it at every event.
            pinchStartScale_ = zoomScale_;
            pinchAnchorInBounds_ = inBounds;
            // The unscaled content point under the fingers. At offset 100 and scale 1, fingers 50
            // from the edge give 150; at scale 2 the offset becomes 150 * 2 - 50 = 250.
            pinchAnchor_ = {(inBounds.x + contentOffset().x) / zoomScale_,
                            (inBounds.y + contentOffset().y) / zoomScale_};
            if (d) d->scrollViewWillBeginZooming(me, view);
            [[fallthrough]];
        case GestureRecognizer::State::Changed: {
            double scale = clampTo(pinchStartScale_ * pinch_->scale(), minimumZoomScale_, maximumZoomScale_);
            if (scale != zoomScale_) {
                applyZoom(view, scale);
                if (d) d->scrollViewDidZoom(me);
            }
            // The point under the fingers stays under them.
            Point p{pinchAnchor_.x * scale - pinchAnchorInBounds_.x, pinchAnchor_.y * scale - pinchAnchorInBounds_.y};
            // Must follow applyZoom, since the clamping uses the new content size. At the edges
            // the limits win over keeping the point under the fingers.
            moveContentOffset(clampOffset(p));
            break;
        }
        case GestureRecognizer::State::Ended:
        case GestureRecognizer::State::Cancelled:
            if (!zooming_) return;
            zooming_ = false;
            if (d) d->scrollViewDidEndZooming(me, view, zoomScale_);
            break;
        default:
            break;
    }
}

// A whole drag in one call, with the same delegate sequence as a finger's. Having no speed, it
// moves on afterwards only to snap to a page or to return from beyond an edge.
bool ScrollView::dragToContentOffset(Point offset) {
    auto me = self<ScrollView>();
    if (!me || !scrollEnabled_) return false;
    auto d = delegate();
    stopMotion();
    dragging_ = true;
    dragStart_ = contentOffset();
    if (d) d->scrollViewWillBeginDragging(me);
    // With bouncing the offset is taken as given, without the halving that handlePan applies.
    moveContentOffset(bounces_ ? offset : clampOffset(offset));
    checkRefreshPull();
    endDrag({0, 0});
    return true;
}

bool ScrollView::tapStatusBar() {
    auto me = self<ScrollView>();
    if (!me || !scrollsToTop_) return false;
    auto d = delegate();
    // Without a delegate the scroll is allowed.
    if (d && !d->scrollViewShouldScrollToTop(me)) return false;
    // Aims at the minimum and not at 0, so that a top inset is shown too; the horizontal position
    // is kept.
    setContentOffset({contentOffset().x, minimumContentOffset().y}, true);
    if (d) d->scrollViewDidScrollToTop(me);
    return true;
}

// Refresh control.

void ScrollView::setRefreshControl(const std::shared_ptr<RefreshControl>& control) {
    // Removed before the new control is stored, because willRemoveSubview clears refreshControl_
    // for the old one. Setting the same control again leaves it in place.
    if (auto old = refreshControl(); old && old != control) old->removeFromSuperview();
    refreshControl_ = control;
    // Index 0 puts the control behind the other subviews. Null only takes the old one away.
    if (control && control->superview().get() != this) insertSubviewAtIndex(control, 0);
}

void ScrollView::didAddSubview(const std::shared_ptr<View>& subview) {
    View::didAddSubview(subview);
    // A refresh control added as an ordinary subview is adopted as well, without
    // setRefreshControl.
    if (auto control = std::dynamic_pointer_cast<RefreshControl>(subview)) {
        refreshControl_ = control;
        control->placeInScrollView();
    }
}

void ScrollView::willRemoveSubview(const std::shared_ptr<View>& subview) {
    View::willRemoveSubview(subview);
    // Only the current control is forgotten; removing other subviews changes nothing here.
    if (subview && subview == refreshControl()) refreshControl_.reset();
}

// Observation.

bool ScrollView::addObserver(const std::shared_ptr<KeyValueObserver>& observer, const std::string& keyPath,
                             unsigned options, void* context) {
    // Observers register with the inner observable, which is the object that setContentSize
    // notifies through.
    return observable_->addObserver(observer, keyPath, options, context);
}

void ScrollView::removeObserver(const KeyValueObserver* observer, const std::string& keyPath) {
    observable_->removeObserver(observer, keyPath);
}

void ScrollView::removeObserver(const KeyValueObserver* observer, const std::string& keyPath, void* context) {
    observable_->removeObserver(observer, keyPath, context);
}

std::shared_ptr<KeyValueObservation> ScrollView::observe(const std::string& keyPath, unsigned options,
                                                         Observable::ObservationHandler handler) {
    return observable_->observe(keyPath, options, std::move(handler));
}

Observable& ScrollView::keyValueObservable() {
    return *observable_;
}

}  // namespace pf
