#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/AffineTransform.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

namespace pf {

class GestureRecognizer;
class ViewController;
class Window;
namespace internal {
struct BackingStore;
}

enum AutoresizingMask : unsigned long {
    kAutoresizingNone = 0,
    kAutoresizingFlexibleLeftMargin = 1 << 0,
    kAutoresizingFlexibleWidth = 1 << 1,
    kAutoresizingFlexibleRightMargin = 1 << 2,
    kAutoresizingFlexibleTopMargin = 1 << 3,
    kAutoresizingFlexibleHeight = 1 << 4,
    kAutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class ContentMode : long {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

enum ViewAnimationOptions : unsigned long {
    kViewAnimationOptionLayoutSubviews = 1 << 0,
    kViewAnimationOptionAllowUserInteraction = 1 << 1,
    kViewAnimationOptionBeginFromCurrentState = 1 << 2,
    kViewAnimationOptionRepeat = 1 << 3,
    kViewAnimationOptionAutoreverse = 1 << 4,
    kViewAnimationOptionOverrideInheritedDuration = 1 << 5,
    kViewAnimationOptionOverrideInheritedCurve = 1 << 6,
    kViewAnimationOptionAllowAnimatedContent = 1 << 7,
    kViewAnimationOptionShowHideTransitionViews = 1 << 8,
    kViewAnimationOptionOverrideInheritedOptions = 1 << 9,
    kViewAnimationOptionCurveEaseInOut = 0 << 16,
    kViewAnimationOptionCurveEaseIn = 1 << 16,
    kViewAnimationOptionCurveEaseOut = 2 << 16,
    kViewAnimationOptionCurveLinear = 3 << 16,
    kViewAnimationOptionTransitionNone = 0 << 20,
    kViewAnimationOptionTransitionFlipFromLeft = 1 << 20,
    kViewAnimationOptionTransitionFlipFromRight = 2 << 20,
    kViewAnimationOptionTransitionCurlUp = 3 << 20,
    kViewAnimationOptionTransitionCurlDown = 4 << 20,
    kViewAnimationOptionTransitionCrossDissolve = 5 << 20,
    kViewAnimationOptionTransitionFlipFromTop = 6 << 20,
    kViewAnimationOptionTransitionFlipFromBottom = 7 << 20,
};

enum class ViewAnimationCurve : long { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };
enum class ViewAnimationTransition : long { None = 0, FlipFromLeft = 1, FlipFromRight = 2, CurlUp = 3, CurlDown = 4 };

/// A rectangle of the screen and the root of a subtree of them. Its geometry
/// lives in its layer; frame, bounds, centre and transform are views of it.
class View : public Responder {
public:
    using Completion = std::function<void(bool finished)>;

    View();
    explicit View(const Rect& frame);
    ~View() override;
    static std::shared_ptr<View> create(const Rect& frame = {});

    const std::shared_ptr<Layer>& layer() const { return layer_; }

    // Geometry.
    Rect frame() const { return layer_->frame(); }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return layer_->bounds(); }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return layer_->position(); }
    void setCenter(Point center);
    AffineTransform transform() const { return layer_->affineTransform(); }
    void setTransform(const AffineTransform& transform);
    unsigned long autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned long mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
    /// The size the view would like within `size`; a plain view keeps its own.
    virtual Size sizeThatFits(Size size) const;
    /// Resizes the bounds to sizeThatFits(current size).
    void sizeToFit();

    // Hierarchy.
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<Window> window() const;
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubviewAtIndex(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewAboveSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewBelowSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void exchangeSubviewAtIndex(std::size_t index1, std::size_t index2);
    bool isDescendantOfView(const View* view) const;
    /// This view or the first of its descendants (depth first) with the tag.
    std::shared_ptr<View> viewWithTag(long tag);

    virtual void willMoveToSuperview(const std::shared_ptr<View>& newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(const std::shared_ptr<Window>& newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(const std::shared_ptr<View>& subview) { (void)subview; }
    virtual void willRemoveSubview(const std::shared_ptr<View>& subview) { (void)subview; }

    // Look and behaviour.
    bool isHidden() const { return layer_->isHidden(); }
    virtual void setHidden(bool hidden);
    double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha);
    const ColorPtr& backgroundColor() const { return layer_->backgroundColor(); }
    virtual void setBackgroundColor(ColorPtr color);
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool e) { multipleTouchEnabled_ = e; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool c) { layer_->setMasksToBounds(c); }
    /// Stored only: drawing here does not read it.
    bool clearsContextBeforeDrawing() const { return clearsContextBeforeDrawing_; }
    void setClearsContextBeforeDrawing(bool c) { clearsContextBeforeDrawing_ = c; }
    bool isOpaque() const { return layer_->isOpaque(); }
    void setOpaque(bool o) { layer_->setOpaque(o); }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m) { contentMode_ = m; }
    /// Its own tint, else the nearest superview's, else the system's.
    virtual ColorPtr tintColor() const;
    virtual void setTintColor(ColorPtr color);
    double contentScaleFactor() const { return layer_->contentsScale(); }
    void setContentScaleFactor(double s) { layer_->setContentsScale(s); }

    // Layout and display. Marked views are laid out and drawn by the pass on
    // the next turn of the run loop, or at once by layoutIfNeeded().
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    /// Lays out this view (when marked) and then its marked descendants.
    void layoutIfNeeded();
    virtual void layoutSubviews();
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const Rect& rect);
    bool needsDisplay() const { return needsDisplay_; }
    /// Draws this view and its visible descendants that are marked.
    void displayIfNeeded();
    virtual void drawRect(const Rect& rect) { (void)rect; }
    /// Whether what `drawRect` paints is kept as the layer's pixels, which
    /// renders composite again until setNeedsDisplay (or other bounds or
    /// another scale) asks for a new draw. Off by default; a view turning it
    /// on marks every change of its look with setNeedsDisplay.
    bool keepsBackingStore() const { return backingStore_ != nullptr; }
    void setKeepsBackingStore(bool keep);
    /// The kept pixels, null unless keepsBackingStore (for the renderer).
    internal::BackingStore* backingStore() const { return backingStore_.get(); }

    // Events.
    /// The deepest visible, interactive descendant (or this view) under `point`, in this view's coordinates.
    virtual std::shared_ptr<View> hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;
    /// A view that does not take touches (hidden, faded out, interaction off) is passed over by hit testing.
    virtual bool acceptsTouches() const;
    std::shared_ptr<Responder> nextResponder() const override;
    /// Resigns the first responder when it is this view or inside it.
    bool endEditing(bool force);

    // Coordinates; a null view stands for the window.
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;

    // Gesture recognizers.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    /// Asked before a recognizer tracking a touch on this view begins.
    virtual bool gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>& recognizer);

    /// Called on the objects a layout resource builds, once they are wired.
    virtual void awakeFromNib() {}
    /// Asked by Nib::decoded as the view is read from a layout resource: a
    /// view may answer another that takes its place there; null keeps it.
    virtual std::shared_ptr<View> awakeAfterUsingCoder() { return nullptr; }

    /// What the view shows as text, for the test driver's screen text ("" for
    /// views that show nothing of their own).
    virtual std::string screenText() const { return {}; }
    /// Whether the screen text goes on into the subviews (a button's parts are the button's own).
    virtual bool screenTextIncludesSubviews() const { return true; }
    /// The controller whose root view this is.
    std::shared_ptr<ViewController> owningViewController() const { return owner_.lock(); }

    // Animations. Values set in the animations block take effect at once; the
    // animation then runs on the kit's clock and the completion follows on the
    // run loop (see UIRuntime::AnimationTiming).
    static void animateWithDuration(double duration, std::function<void()> animations, Completion completion = {});
    static void animateWithDuration(double duration, double delay, unsigned long options,
                                    std::function<void()> animations, Completion completion = {});
    static void animateWithDuration(double duration, double delay, double springDamping, double springVelocity,
                                    unsigned long options, std::function<void()> animations,
                                    Completion completion = {});
    static void transitionWithView(const std::shared_ptr<View>& view, double duration, unsigned long options,
                                   std::function<void()> animations, Completion completion = {});
    /// Puts `to` in the place of `from` (or swaps their hidden flags with ShowHideTransitionViews).
    static void transitionFromView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to, double duration,
                                   unsigned long options, Completion completion = {});
    static void performWithoutAnimation(const std::function<void()>& actions);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    // The old begin/commit form.
    static void beginAnimations(const std::string& animationID, Value context = {});
    static void commitAnimations();
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(ViewAnimationCurve curve);
    static void setAnimationRepeatCount(double count);
    static void setAnimationRepeatAutoreverses(bool autoreverses);
    static void setAnimationBeginsFromCurrentState(bool fromCurrent);
    static void setAnimationTransition(ViewAnimationTransition transition, const std::shared_ptr<View>& view,
                                       bool cache);
    /// The delegate's will-start and did-stop selectors.
    static void setAnimationWillStartHandler(std::function<void(const std::string&, const Value&)> handler);
    static void setAnimationDidStopHandler(std::function<void(const std::string&, bool, const Value&)> handler);

protected:
    /// Records an animated change of one of this view's layer properties.
    void animateChange(const char* key, AnimatedValue from, AnimatedValue to);

private:
    friend class ViewController;
    void resizeSubviews(Size oldSize);
    void moveToWindow(const std::shared_ptr<Window>& oldWindow, const std::shared_ptr<Window>& newWindow);
    void placeLayer(const std::shared_ptr<View>& view);

    std::shared_ptr<Layer> layer_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::weak_ptr<ViewController> owner_;
    ColorPtr tintColor_;
    unsigned long autoresizingMask_ = kAutoresizingNone;
    bool autoresizesSubviews_ = true;
    long tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    bool clearsContextBeforeDrawing_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
    std::unique_ptr<internal::BackingStore> backingStore_;
};

using ViewPtr = std::shared_ptr<View>;

}  // namespace pf
