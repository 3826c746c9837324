/*
 * Implements the node of the view tree: geometry and appearance live in the view's layer, while
 * the view keeps its subviews, the link to its superview and the flags for pending work. Setters
 * such as setCenter read the old value, write the layer, note a screen change and pass both values
 * to animateChange, which adds an animation if a block is open. Tree edits keep the subview list
 * and the layer order in step and wrap the move in will and did callbacks. setNeedsLayout and
 * setNeedsDisplay mark the view and request a display pass; layoutIfNeeded and displayIfNeeded
 * then work from a view down through its subviews.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/internal/BackingStore.h"
#include "platform/ui/internal/DisplayPass.h"

namespace pf {

namespace {

// Splits `delta` over the flexible parts in proportion to their sizes
// (equally when they are all zero).
void distribute(double delta, const bool flexible[3], const double sizes[3], double out[3]) {
    int count = 0;
    double total = 0;
    for (int i = 0; i < 3; ++i)
        if (flexible[i]) {
            ++count;
            total += sizes[i];
        }
    for (int i = 0; i < 3; ++i) {
        out[i] = 0;
        if (!flexible[i] || count == 0) continue;
        // With delta 100 and all three parts flexible, sizes 10, 80 and 10 receive 10, 80 and 10.
        // A total below zero, possible when a subview sticks out of its parent, also falls back to
        // equal shares.
        out[i] = total > 0 ? delta * sizes[i] / total : delta / count;
    }
}

// Tells a view before its subviews. The list is copied because a callback may add or remove
// subviews during the loop.
void willMoveToWindowTree(View& view, const std::shared_ptr<Window>& newWindow) {
    view.willMoveToWindow(newWindow);
    for (auto& s : std::vector<std::shared_ptr<View>>(view.subviews())) willMoveToWindowTree(*s, newWindow);
}

void didMoveToWindowTree(View& view) {
    view.didMoveToWindow();
    for (auto& s : std::vector<std::shared_ptr<View>>(view.subviews())) didMoveToWindowTree(*s);
}

}  // namespace

View::View() : View(Rect{}) {}

View::View(const Rect& frame) : layer_(Layer::layer()) {
    // Goes straight to the layer, so construction adds no animation and requests no layout.
    layer_->setFrame(frame);
}

View::~View() {
    // A recognizer held elsewhere can outlive the view, so its link back is cleared.
    for (auto& r : recognizers_) r->view_.reset();
}

std::shared_ptr<View> View::create(const Rect& frame) {
    return std::make_shared<View>(frame);
}

// The old values are read first because writing the frame changes both centre and bounds. They are
// animated as two properties; one that did not change is dropped by animateChange, so a pure move
// animates only "position".
void View::setFrame(const Rect& frame) {
    Size oldSize = bounds().size;
    Point oldCenter = center();
    Rect oldBounds = bounds();
    layer_->setFrame(frame);
    internal::noteScreenChange();
    animateChange("position", oldCenter, center());
    animateChange("bounds", oldBounds, bounds());
    // Subviews depend on the size alone, so a move triggers neither autoresizing nor layout.
    if (bounds().size != oldSize) {
        resizeSubviews(oldSize);
        setNeedsLayout();
    }
}

void View::setBounds(const Rect& b) {
    Rect old = bounds();
    layer_->setBounds(b);
    if (b != old) internal::noteScreenChange();
    animateChange("bounds", old, b);
    // A change of origin only shifts the content, so subviews keep their frames and no layout is
    // requested.
    if (b.size != old.size) {
        resizeSubviews(old.size);
        setNeedsLayout();
    }
}

void View::setCenter(Point c) {
    Point old = center();
    layer_->setPosition(c);
    if (c != old) internal::noteScreenChange();
    animateChange("position", old, c);
}

void View::setTransform(const AffineTransform& t) {
    Transform3D old = layer_->transform();
    layer_->setAffineTransform(t);
    internal::noteScreenChange();
    animateChange("transform", old, layer_->transform());
}

void View::setHidden(bool hidden) {
    if (hidden != layer_->isHidden()) internal::noteScreenChange();
    layer_->setHidden(hidden);
}

void View::setAlpha(double alpha) {
    double old = layer_->opacity();
    layer_->setOpacity(std::clamp(alpha, 0.0, 1.0));
    // Compared after clamping: going from 1.0 to 1.5 stores 1.0 and notes no change.
    if (old != layer_->opacity()) internal::noteScreenChange();
    animateChange("opacity", old, layer_->opacity());
}

void View::setBackgroundColor(ColorPtr color) {
    ColorPtr old = layer_->backgroundColor();
    layer_->setBackgroundColor(color);
    internal::noteScreenChange();
    animateChange("backgroundColor", old, color);
}

// The nearest colour set on the way up wins, and system blue is the default at the top. The result
// is looked up on each call, so moving a view can change it.
ColorPtr View::tintColor() const {
    if (tintColor_) return tintColor_;
    if (auto s = superview()) return s->tintColor();
    return Color::systemBlueColor();
}

void View::setTintColor(ColorPtr color) {
    tintColor_ = std::move(color);
    setNeedsDisplay();
}

Size View::sizeThatFits(Size) const {
    return bounds().size;
}

void View::sizeToFit() {
    Size size = sizeThatFits(bounds().size);
    if (transform().isIdentity()) {
        // Keeps the origin, as the platform's.
        setFrame(Rect(frame().origin, size));
    } else {
        // Under a transform the frame is the box around the transformed view, not its own size, so
        // the size is set through the bounds.
        Rect b = bounds();
        setBounds(Rect(b.origin, size));
    }
}

// Called after the bounds have changed. For each axis it shares the size difference among leading
// margin, size and trailing margin, as far as the subview's mask makes them flexible.
void View::resizeSubviews(Size oldSize) {
    if (!autoresizesSubviews_) return;
    Size newSize = bounds().size;
    double dw = newSize.width - oldSize.width;
    double dh = newSize.height - oldSize.height;
    // Iterates over a copy, since setFrame on a subview can run code that changes the list.
    for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) {
        unsigned long m = sub->autoresizingMask_;
        if (m == kAutoresizingNone) continue;
        Rect f = sub->frame();
        bool hFlex[3] = {(m & kAutoresizingFlexibleLeftMargin) != 0, (m & kAutoresizingFlexibleWidth) != 0,
                         (m & kAutoresizingFlexibleRightMargin) != 0};
        // The trailing margin is measured against the old size, because the subview's frame still
        // belongs to it. In a parent growing from 100 to 200 wide, a subview at x 10 and 80 wide
        // has margins of 10 and 10; if only the margins are flexible, each gains 50 and x becomes
        // 60.
        double hSizes[3] = {f.minX(), f.width(), oldSize.width - f.maxX()};
        bool vFlex[3] = {(m & kAutoresizingFlexibleTopMargin) != 0, (m & kAutoresizingFlexibleHeight) != 0,
                         (m & kAutoresizingFlexibleBottomMargin) != 0};
        double vSizes[3] = {f.minY(), f.height(), oldSize.height - f.maxY()};
        double h[3], v[3];
        distribute(dw, hFlex, hSizes, h);
        distribute(dh, vFlex, vSizes, v);
        // A share that falls only to the trailing margins moves nothing, so the frame is left
        // alone.
        if (h[0] == 0 && h[1] == 0 && v[0] == 0 && v[1] == 0) continue;
        // A shrinking parent can take away more than the subview has, so the size stops at zero.
        sub->setFrame(Rect(f.origin.x + h[0], f.origin.y + v[0], std::max(0.0, f.size.width + h[1]),
                           std::max(0.0, f.size.height + v[1])));
    }
}

// Starts at the view itself, so a Window returns itself. Null means the view is in no window.
std::shared_ptr<Window> View::window() const {
    for (const View* v = this; v;) {
        if (auto* w = dynamic_cast<const Window*>(v)) return w->self<Window>();
        auto parent = v->superview_.lock();
        v = parent.get();
    }
    return nullptr;
}

void View::addSubview(const std::shared_ptr<View>& view) {
    insertSubviewAtIndex(view, subviews_.size());
}

// Adds, moves or reorders a view. An index past the end puts it in front. A null view, the view
// itself and its own ancestors are refused, as the last two would make a cycle.
void View::insertSubviewAtIndex(const std::shared_ptr<View>& view, std::size_t index) {
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    // An owning copy, which keeps the view alive while it is in neither list.
    auto keep = view;
    auto me = self<View>();
    auto oldSuper = view->superview();
    // Reordering within the same parent changes the list and the layers but sends no callbacks, as
    // neither superview nor window changes.
    if (oldSuper.get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        auto old = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        // Erasing shifts later entries down by one. In A B C, moving A to index 2 erases it first,
        // so the target becomes 1 and the result is B A C.
        if (old < index) --index;
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
        placeLayer(keep);
        return;
    }
    // Both windows are read before any link changes; afterwards the view's old window could not be
    // found through its superview.
    auto oldWindow = view->window();
    auto newWindow = window();
    view->willMoveToSuperview(me);
    if (oldWindow != newWindow) willMoveToWindowTree(*view, newWindow);
    if (oldSuper) {
        oldSuper->willRemoveSubview(view);
        auto& list = oldSuper->subviews_;
        list.erase(std::remove(list.begin(), list.end(), view), list.end());
        view->layer_->removeFromSuperlayer();
    }
    // Clamped only now, because the callbacks above may have changed this view's list since the
    // caller chose the index.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->superview_ = me;
    placeLayer(keep);
    if (oldWindow != newWindow) {
        // A view that leaves its window for a tree without one must not keep the focus, nor may
        // its subviews. A move between two windows leaves it alone.
        if (!newWindow) {
            if (auto fr = std::dynamic_pointer_cast<View>(Responder::firstResponder());
                fr && (fr == keep || fr->isDescendantOfView(keep.get())))
                fr->resignFirstResponder();
        }
        didMoveToWindowTree(*keep);
    }
    keep->didMoveToSuperview();
    didAddSubview(keep);
    setNeedsLayout();
}

// Brings the layer order in line with the list: the layer goes just below that of the next
// sibling, or on top for the last one. The list must be updated first.
void View::placeLayer(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    if (it + 1 != subviews_.end())
        layer_->insertSublayerBelow(view->layer_, (*(it + 1))->layer_.get());
    else
        layer_->addSublayer(view->layer_);
}

// Falls back to adding in front when the sibling is not a subview of this view.
void View::insertSubviewAboveSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) return addSubview(view);
    insertSubviewAtIndex(view, static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelowSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) return addSubview(view);
    insertSubviewAtIndex(view, static_cast<std::size_t>(it - subviews_.begin()));
}

void View::removeFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    auto me = self<View>();
    // Read while still attached, since the walk to the window needs the superview link.
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
    if (oldWindow) willMoveToWindowTree(*this, nullptr);
    parent->willRemoveSubview(me);
    auto& list = parent->subviews_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](auto& v) { return v.get() == this; }), list.end());
    layer_->removeFromSuperlayer();
    superview_.reset();
    if (oldWindow) {
        // The focus check works after the unlinking because it climbs from the responder to this
        // view, and the links inside the removed subtree are intact.
        if (auto fr = std::dynamic_pointer_cast<View>(Responder::firstResponder());
            fr && (fr.get() == this || fr->isDescendantOfView(this)))
            fr->resignFirstResponder();
        didMoveToWindowTree(*this);
    }
    didMoveToSuperview();
    parent->setNeedsLayout();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.push_back(view);
    layer_->addSublayer(view->layer_);
    internal::noteScreenChange();
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
    placeLayer(view);
    internal::noteScreenChange();
}

void View::exchangeSubviewAtIndex(std::size_t i, std::size_t j) {
    if (i >= subviews_.size() || j >= subviews_.size() || i == j) return;
    std::swap(subviews_[i], subviews_[j]);
    // The lower position goes first. When the two are neighbours, its layer is placed relative to
    // the other exchanged view, whose own layer is then put in its place.
    placeLayer(subviews_[std::min(i, j)]);
    placeLayer(subviews_[std::max(i, j)]);
    internal::noteScreenChange();
}

// A view counts as its own descendant, which insertSubviewAtIndex relies on to refuse cycles.
bool View::isDescendantOfView(const View* view) const {
    if (!view) return false;
    for (const View* v = this; v;) {
        if (v == view) return true;
        auto parent = v->superview_.lock();
        v = parent.get();
    }
    return false;
}

// Searches depth first, itself included, so the first match in list order wins when tags repeat.
std::shared_ptr<View> View::viewWithTag(long tag) {
    if (tag_ == tag) return self<View>();
    for (auto& s : subviews_)
        if (auto found = s->viewWithTag(tag)) return found;
    return nullptr;
}

void View::setNeedsLayout() {
    needsLayout_ = true;
    internal::requestDisplayPass();
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before the callbacks run, so that a setNeedsLayout made during layout is kept
        // for another pass.
        needsLayout_ = false;
        auto controller = owner_.lock();
        if (controller) controller->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller) controller->viewDidLayoutSubviews();
    }
    // Done after the view's own layout, so subviews resized by it are laid out in the same pass.
    // It runs even when this view was not marked, as a subview may be.
    for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->layoutIfNeeded();
}

void View::layoutSubviews() {}

void View::setNeedsDisplay() {
    needsDisplay_ = true;
    // What the backing store holds no longer matches the view.
    if (backingStore_) backingStore_->valid = false;
    internal::requestDisplayPass();
}

void View::setKeepsBackingStore(bool keep) {
    // Asking for the current state again keeps the existing store instead of replacing it with an
    // empty one.
    if (keep == keepsBackingStore()) return;
    if (keep) {
        backingStore_ = std::make_unique<internal::BackingStore>();
    } else {
        backingStore_.reset();
    }
}

// The rectangle is ignored and the whole view is marked, as drawRect is given the full bounds
// anyway.
void View::setNeedsDisplayInRect(const Rect&) {
    setNeedsDisplay();
}

void View::displayIfNeeded() {
    // A hidden view skips its whole subtree but keeps its mark, so it is drawn by a pass that
    // finds it visible.
    if (isHidden()) return;
    if (needsDisplay_) {
        needsDisplay_ = false;
        drawRect(bounds());
    }
    for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->displayIfNeeded();
}

bool View::acceptsTouches() const {
    return !isHidden() && userInteractionEnabled_ && alpha() >= 0.01;
}

// Returns the deepest view that accepts the point. A view that is hidden, disabled, nearly
// transparent or not under the point rules out its subviews too, so by default parts sticking out
// of their parent get no touches.
std::shared_ptr<View> View::hitTest(Point point, const Event* event) {
    if (!acceptsTouches() || !pointInside(point, event)) return nullptr;
    // Goes backwards because the last subview is the front-most one.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto sub = *it;
        Point local = sub->convertPointFromView(point, this);
        if (auto hit = sub->hitTest(local, event)) return hit;
    }
    return self<View>();
}

bool View::pointInside(Point point, const Event*) const {
    return bounds().containsPoint(point);
}

// A view that belongs to a controller passes events to it before its superview.
std::shared_ptr<Responder> View::nextResponder() const {
    if (auto c = owner_.lock()) return c;
    return superview();
}

// Returns true only if the focus was in this view or below it and has been given up.
bool View::endEditing(bool force) {
    auto fr = std::dynamic_pointer_cast<View>(Responder::firstResponder());
    if (!fr || !(fr.get() == this || fr->isDescendantOfView(this))) return false;
    // The qualified call bypasses an override that refused, going straight to the base class
    // behaviour.
    if (!fr->resignFirstResponder() && force) fr->Responder::resignFirstResponder();
    return !fr->isFirstResponder();
}

// Conversions are left to the layers, as they hold the geometry. A null view is passed on as a
// null layer.
Point View::convertPointToView(Point point, const View* view) const {
    return layer_->convertPointToLayer(point, view ? view->layer_.get() : nullptr);
}

Point View::convertPointFromView(Point point, const View* view) const {
    return layer_->convertPointFromLayer(point, view ? view->layer_.get() : nullptr);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
    return layer_->convertRectToLayer(rect, view ? view->layer_.get() : nullptr);
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
    return layer_->convertRectFromLayer(rect, view ? view->layer_.get() : nullptr);
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recognizer belongs to one view at a time, so it is taken off its previous view first.
    // Adding it again to the same view has no effect.
    if (auto old = recognizer->view(); old && old.get() != this) old->removeGestureRecognizer(recognizer);
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
    recognizers_.push_back(recognizer);
    recognizer->view_ = self<View>();
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it == recognizers_.end()) return;
    recognizers_.erase(it);
    recognizer->view_.reset();
}

bool View::gestureRecognizerShouldBegin(const std::shared_ptr<GestureRecognizer>&) {
    return true;
}

}  // namespace pf
