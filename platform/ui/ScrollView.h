#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Observable.h"
#include "platform/ui/View.h"

namespace pf {

class KeyValueObservation;
class KeyValueObserver;
class PanGestureRecognizer;
class PinchGestureRecognizer;
class RefreshControl;
class ScrollView;

namespace internal {
class ScrollViewGestures;
class ScrollViewObservable;
}  // namespace internal

enum class ScrollViewIndicatorStyle : long { Default = 0, Black = 1, White = 2 };
enum class ScrollViewKeyboardDismissMode : long { None = 0, OnDrag = 1, Interactive = 2 };

inline constexpr double kScrollViewDecelerationRateNormal = 0.998;
inline constexpr double kScrollViewDecelerationRateFast = 0.99;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    /// After every change of the content offset, by the user or by code.
    virtual void scrollViewDidScroll(const std::shared_ptr<ScrollView>& scrollView) { (void)scrollView; }
    virtual void scrollViewWillBeginDragging(const std::shared_ptr<ScrollView>& scrollView) { (void)scrollView; }
    /// `velocity` in points per millisecond; the delegate may move the target.
    virtual void scrollViewWillEndDragging(const std::shared_ptr<ScrollView>& scrollView, Point velocity,
                                           Point& targetContentOffset) {
        (void)scrollView;
        (void)velocity;
        (void)targetContentOffset;
    }
    virtual void scrollViewDidEndDragging(const std::shared_ptr<ScrollView>& scrollView, bool willDecelerate) {
        (void)scrollView;
        (void)willDecelerate;
    }
    virtual void scrollViewWillBeginDecelerating(const std::shared_ptr<ScrollView>& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndDecelerating(const std::shared_ptr<ScrollView>& scrollView) { (void)scrollView; }
    /// After an animated scroll (or zoom) started by code has run its course.
    virtual void scrollViewDidEndScrollingAnimation(const std::shared_ptr<ScrollView>& scrollView) { (void)scrollView; }
    virtual std::shared_ptr<View> viewForZoomingInScrollView(const std::shared_ptr<ScrollView>& scrollView) {
        (void)scrollView;
        return nullptr;
    }
    virtual void scrollViewWillBeginZooming(const std::shared_ptr<ScrollView>& scrollView,
                                            const std::shared_ptr<View>& view) {
        (void)scrollView;
        (void)view;
    }
    virtual void scrollViewDidZoom(const std::shared_ptr<ScrollView>& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndZooming(const std::shared_ptr<ScrollView>& scrollView,
                                         const std::shared_ptr<View>& view, double scale) {
        (void)scrollView;
        (void)view;
        (void)scale;
    }
    virtual bool scrollViewShouldScrollToTop(const std::shared_ptr<ScrollView>& scrollView) {
        (void)scrollView;
        return true;
    }
    virtual void scrollViewDidScrollToTop(const std::shared_ptr<ScrollView>& scrollView) { (void)scrollView; }
};

/// A view whose bounds origin (the content offset) moves over a larger
/// content. Code moves it at once or animated on the kit's clock; the user
/// drags it with the scroll view's pan recognizer, which may end in a
/// deceleration (or a snap to a page); a pinch zooms the delegate's zooming
/// view between the scale limits. Every change of the offset tells the
/// delegate's scrollViewDidScroll, as the platform does.
///
/// The content size is observable ("contentSize") through the scroll view's
/// own key-value observable (see keyValueObservable()).
class ScrollView : public View {
public:
    /// How long an animated scroll or zoom started by code takes.
    static constexpr double kScrollAnimationDuration = 0.3;
    /// How long a deceleration (or a bounce back) takes after the fingers lift.
    static constexpr double kDecelerationDuration = 0.5;
    /// The step of scrolling animations and decelerations on the kit's clock.
    static constexpr double kFrameInterval = 1.0 / 60;
    /// Below this speed (points per second) a lifted drag stops where it is.
    static constexpr double kMinimumFlingVelocity = 50;
    /// How far past the top a drag pulls before the refresh control fires.
    static constexpr double kRefreshTriggerDistance = 60;

    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;
    static std::shared_ptr<ScrollView> create(const Rect& frame = {});

    // Content.
    Point contentOffset() const { return bounds().origin; }
    /// Moves at once (ending any scrolling animation); not limited to the content.
    void setContentOffset(Point offset);
    void setContentOffset(Point offset, bool animated);
    Size contentSize() const { return contentSize_; }
    /// Observers of "contentSize" hear of each change.
    void setContentSize(Size size);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets inset) { contentInset_ = inset; }
    EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(EdgeInsets inset) { indicatorInsets_ = inset; }
    /// The offsets a drag comes to rest between: the content less the bounds, widened by the insets.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    /// Scrolls as little as needed (within the content) to show `rect` (content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);

    // Behaviour.
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool p) { pagingEnabled_ = p; }
    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool d) { directionalLock_ = d; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool s) { showsHorizontal_ = s; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool s) { showsVertical_ = s; }
    ScrollViewIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(ScrollViewIndicatorStyle s) { indicatorStyle_ = s; }
    void flashScrollIndicators() {}
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double r) { decelerationRate_ = r; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool s) { scrollsToTop_ = s; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool d) { delaysContentTouches_ = d; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool c) { canCancelContentTouches_ = c; }
    ScrollViewKeyboardDismissMode keyboardDismissMode() const { return keyboardDismissMode_; }
    void setKeyboardDismissMode(ScrollViewKeyboardDismissMode m) { keyboardDismissMode_ = m; }

    // State.
    bool isTracking() const { return dragging_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isZooming() const { return zooming_; }
    bool isZoomBouncing() const { return false; }
    /// Whether a scrolling animation or deceleration is running.
    bool isScrollingAnimationRunning() const { return motion_.has_value(); }

    // Zoom.
    double zoomScale() const { return zoomScale_; }
    void setZoomScale(double scale) { setZoomScale(scale, false); }
    /// Within the limits, about the centre of the visible region; needs a zooming view.
    void setZoomScale(double scale, bool animated);
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double s);
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double s);
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool b) { bouncesZoom_ = b; }
    /// Zooms so that `rect` (in the zooming view's coordinates) fills the bounds, within the limits.
    void zoomToRect(const Rect& rect, bool animated);

    // Delegate and input.
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ScrollViewDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
    /// Only while there is something to zoom (a zooming view and different limits).
    std::shared_ptr<PinchGestureRecognizer> pinchGestureRecognizer() const;
    std::shared_ptr<RefreshControl> refreshControl() const { return refreshControl_.lock(); }
    /// Puts the control above the content (a refresh control added as a subview is adopted too).
    void setRefreshControl(const std::shared_ptr<RefreshControl>& control);

    // Observation of "contentSize".
    bool addObserver(const std::shared_ptr<KeyValueObserver>& observer, const std::string& keyPath,
                     unsigned options = 0, void* context = nullptr);
    void removeObserver(const KeyValueObserver* observer, const std::string& keyPath);
    void removeObserver(const KeyValueObserver* observer, const std::string& keyPath, void* context);
    [[nodiscard]] std::shared_ptr<KeyValueObservation> observe(const std::string& keyPath, unsigned options,
                                                               Observable::ObservationHandler handler);
    /// What observers are told about: the `object` of their callbacks.
    Observable& keyValueObservable();

    // The user's scrolling, for the test driver.
    /// A drag that ends at `offset` with the fingers still: will-begin, did-scroll, will-end and
    /// did-end dragging. Outside the content it bounces back (decelerating) when the view
    /// bounces, and stops at the edge when it does not. False when scrolling is off.
    bool dragToContentOffset(Point offset);
    /// The status-bar tap: scrolls to the top when scrollsToTop and the delegate agree.
    bool tapStatusBar();

    void setFrame(const Rect& frame) override;
    void setBounds(const Rect& bounds) override;
    void didMoveToWindow() override;
    void didAddSubview(const std::shared_ptr<View>& subview) override;
    void willRemoveSubview(const std::shared_ptr<View>& subview) override;

protected:
    /// The visible region moved or changed size: subclasses place their
    /// content here. Called before the delegate hears of the scroll.
    virtual void visibleBoundsDidChange(const Rect& oldBounds) { (void)oldBounds; }
    /// Sets the offset and tells the delegate when it changed.
    void moveContentOffset(Point offset);

private:
    friend class internal::ScrollViewGestures;
    enum class MotionKind { Animation, Deceleration, Zoom };
    struct Motion {
        MotionKind kind;
        Point fromOffset;
        Point toOffset;
        double fromScale;
        double toScale;
        double start;
        double duration;
    };

    void attachGestures();
    void startMotion(MotionKind kind, Point toOffset, double toScale, double duration);
    void scheduleMotionStep();
    void motionStep();
    void stopMotion();
    std::shared_ptr<View> zoomingView();
    /// Scales the zooming view and sets the content size to its frame.
    void applyZoom(const std::shared_ptr<View>& view, double scale);
    Point clampOffset(Point p) const;
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;
    /// Whether a drag of this translation (in its own coordinates) moves the content: its main axis is one the content
    /// scrolls on.
    bool scrollsAlong(Point translation) const;
    void handlePan();
    void handlePinch();
    /// Where a lifted drag comes to rest.
    Point restingOffset(Point offset, Point velocityPerSecond) const;
    void endDrag(Point velocityPerSecond);
    void checkRefreshPull();

    std::weak_ptr<ScrollViewDelegate> delegate_;
    Size contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets indicatorInsets_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool directionalLock_ = false;
    bool showsHorizontal_ = true;
    bool showsVertical_ = true;
    ScrollViewIndicatorStyle indicatorStyle_ = ScrollViewIndicatorStyle::Default;
    double decelerationRate_ = kScrollViewDecelerationRateNormal;
    bool scrollsToTop_ = true;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;
    ScrollViewKeyboardDismissMode keyboardDismissMode_ = ScrollViewKeyboardDismissMode::None;

    bool dragging_ = false;
    enum class Axis { None, Horizontal, Vertical };
    Axis lockedAxis_ = Axis::None;
    bool decelerating_ = false;
    bool zooming_ = false;
    Point dragStart_;
    double zoomScale_ = 1;
    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    bool bouncesZoom_ = true;
    double pinchStartScale_ = 1;
    Point pinchAnchor_;  // in the zooming view's coordinates
    Point pinchAnchorInBounds_;
    std::optional<Motion> motion_;

    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    std::shared_ptr<internal::ScrollViewGestures> gestures_;
    bool gesturesAttached_ = false;
    std::weak_ptr<RefreshControl> refreshControl_;
    std::shared_ptr<internal::ScrollViewObservable> observable_;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace pf
