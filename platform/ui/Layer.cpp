/*
 * Keeps a tree of layers with their geometry, hit testing and animations. A layer owns its
 * sublayers and refers weakly to its superlayer; points pass between layers by climbing with
 * toSuperlayer and descending with fromSuperlayer. An animation is copied when added, then started
 * and ended by callbacks scheduled on UIRuntime, and each way of ending it goes through
 * stopAnimation, which tells the delegate and the completion groups once. Layers have to be held
 * by shared_ptr, since superlayer links and callbacks come from weak_from_this.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/UIRuntime.h"
#include "platform/ui/internal/CompletionGroup.h"

namespace pf {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The anchor is a fraction of the bounds: (0.5, 0.5) in bounds at (10, 0) sized 100 by 50 is the
// point (60, 25).
Point anchorIn(const Rect& bounds, Point anchor) {
    return {bounds.origin.x + anchor.x * bounds.size.width, bounds.origin.y + anchor.y * bounds.size.height};
}

// Lists the layer first and its root last. The pointers are raw and superlayer links are weak, so
// the result is good only while something else holds those layers.
std::vector<const Layer*> pathToRoot(const Layer* layer) {
    std::vector<const Layer*> path;
    std::shared_ptr<Layer> keep;
    for (const Layer* l = layer; l;) {
        path.push_back(l);
        keep = l->superlayer();
        l = keep.get();
    }
    return path;
}

}  // namespace

// The delayed report captures the animation and not this layer, so it can still run after the
// layer is gone.
Layer::~Layer() {
    // Animations of a layer that goes away stop unfinished, so nothing waits on them for ever.
    for (auto& [key, animation] : animations_) stopAnimation(animation, false, true);
}

Rect Layer::frame() const {
    Rect b = bounds_;
    Point a = anchorIn(b, anchorPoint_);
    if (transform_.isIdentity())
        return Rect(position_.x - (a.x - b.origin.x), position_.y - (a.y - b.origin.y), b.size.width, b.size.height);
    // Under a transform the frame is the upright box around the four moved corners: 100 by 50
    // turned a quarter about its centre at (0, 0) gives (-25, -50, 50, 100).
    Point corners[4] = {{b.minX(), b.minY()}, {b.maxX(), b.minY()}, {b.minX(), b.maxY()}, {b.maxX(), b.maxY()}};
    Rect out = Rect::null();
    for (Point c : corners) {
        Point q = transform_.apply(c - a) + position_;
        out = out.unionWith(Rect(q.x, q.y, 0, 0));
    }
    return out;
}

// The bounds' origin is left alone. With a centred anchor, the frame (10, 0, 100, 50) puts the
// position at (60, 25), and frame() reads the same rectangle back under an identity transform.
void Layer::setFrame(const Rect& frame) {
    Rect f = frame.standardized();
    bounds_.size = f.size;
    position_ = {f.origin.x + anchorPoint_.x * f.size.width, f.origin.y + anchorPoint_.y * f.size.height};
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    insertSublayer(layer, sublayers_.size());
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
    // Refusing the layer itself and its ancestors keeps the tree free of cycles, on which the
    // walks up to the root would never end.
    if (!layer || layer.get() == this || isDescendantOf(layer.get())) return;
    // The argument may refer to an element of a sublayer list, and that list may hold the only
    // reference, so a copy is taken before anything is erased.
    auto keep = layer;
    if (layer->superlayer().get() == this) {
        auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
        auto old = static_cast<std::size_t>(it - sublayers_.begin());
        sublayers_.erase(it);
        // The index counts positions before the move: in A, B, C, moving A to 2 erases it, lowers
        // the index to 1 and gives B, A, C.
        if (old < index) --index;
    } else {
        layer->removeFromSuperlayer();
    }
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->superlayer_ = weak_from_this();
}

void Layer::insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling) {
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](auto& l) { return l.get() == sibling; });
    // When the sibling is not a sublayer here, below means behind all the others, and
    // insertSublayerAbove likewise puts the layer in front of them all.
    if (it == sublayers_.end()) return insertSublayer(layer, 0);
    auto index = static_cast<std::size_t>(it - sublayers_.begin());
    if (layer->superlayer().get() == this) {
        auto mine = std::find(sublayers_.begin(), sublayers_.end(), layer);
        // Taking out a layer that stands before the sibling shifts the sibling down by one. In A,
        // B, C, putting A below C turns index 2 into 1 and gives B, A, C.
        if (mine - sublayers_.begin() < it - sublayers_.begin()) --index;
        auto keep = layer;
        sublayers_.erase(mine);
        sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
        return;
    }
    insertSublayer(layer, index);
}

void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling) {
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](auto& l) { return l.get() == sibling; });
    if (it == sublayers_.end()) return addSublayer(layer);
    auto index = static_cast<std::size_t>(it - sublayers_.begin()) + 1;
    if (layer->superlayer().get() == this) {
        auto mine = std::find(sublayers_.begin(), sublayers_.end(), layer);
        if (mine - sublayers_.begin() < it - sublayers_.begin()) --index;
        auto keep = layer;
        sublayers_.erase(mine);
        sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
        return;
    }
    insertSublayer(layer, index);
}

void Layer::removeFromSuperlayer() {
    auto parent = superlayer_.lock();
    superlayer_.reset();
    if (!parent) return;
    auto& list = parent->sublayers_;
    // This may drop the last reference to the layer, so nothing may touch its members afterwards,
    // and a caller that still needs the layer must hold its own.
    list.erase(std::remove_if(list.begin(), list.end(), [this](auto& l) { return l.get() == this; }), list.end());
}

// A layer is not its own descendant, which is why insertSublayer tests for itself separately.
bool Layer::isDescendantOf(const Layer* ancestor) const {
    for (auto l = superlayer(); l; l = l->superlayer())
        if (l.get() == ancestor) return true;
    return false;
}

// Applies the layer's transform about its anchor, then the parent's sublayer transform about the
// parent's anchor. Without transforms, (0, 0) in a 100 by 50 layer with a centred anchor at
// position (60, 25) becomes (10, 0).
Point Layer::toSuperlayer(Point p) const {
    Point q = transform_.apply(p - anchorIn(bounds_, anchorPoint_)) + position_;
    if (auto parent = superlayer(); parent && !parent->sublayerTransform_.isIdentity()) {
        Point a = anchorIn(parent->bounds_, parent->anchorPoint_);
        q = parent->sublayerTransform_.apply(q - a) + a;
    }
    return q;
}

// Undoes the steps of toSuperlayer in reverse order. A transform without an inverse, such as a
// scale of 0, gives NaN coordinates, which arithmetic carries through further conversions.
Point Layer::fromSuperlayer(Point q) const {
    if (auto parent = superlayer(); parent && !parent->sublayerTransform_.isIdentity()) {
        Point a = anchorIn(parent->bounds_, parent->anchorPoint_);
        auto r = parent->sublayerTransform_.unapply(q - a);
        if (!r) return {kNaN, kNaN};
        q = *r + a;
    }
    auto p = transform_.unapply(q - position_);
    if (!p) return {kNaN, kNaN};
    return *p + anchorIn(bounds_, anchorPoint_);
}

Point Layer::convertPointToLayer(Point p, const Layer* target) const {
    auto up = pathToRoot(this);
    // A null target stands for the root of this layer's tree, and the result is then in the root's
    // own coordinates.
    std::vector<const Layer*> down = target ? pathToRoot(target) : std::vector<const Layer*>{up.back()};
    // The nearest common ancestor; none means the two meet in screen space.
    const Layer* common = nullptr;
    for (const Layer* l : up)
        if (std::find(down.begin(), down.end(), l) != down.end()) {
            common = l;
            break;
        }
    for (const Layer* l : up) {
        if (l == common) break;
        p = l->toSuperlayer(p);
    }
    auto stop = common ? std::find(down.begin(), down.end(), common) : down.end();
    // The reversed iterator starts just below the common ancestor and ends at the target. From A
    // to B under a shared P, A converts up once and B down once; P itself converts nothing.
    for (auto it = std::make_reverse_iterator(stop); it != down.rend(); ++it) p = (*it)->fromSuperlayer(p);
    return p;
}

Point Layer::convertPointFromLayer(Point p, const Layer* source) const {
    if (!source) {
        auto root = pathToRoot(this).back();
        return root->convertPointToLayer(p, this);
    }
    return source->convertPointToLayer(p, this);
}

// The result is the upright box around the converted corners, so under rotation a rectangle sent
// there and back can come out larger.
Rect Layer::convertRectToLayer(const Rect& r, const Layer* target) const {
    if (r.isNull()) return r;
    Rect s = r.standardized();
    Point corners[4] = {{s.minX(), s.minY()}, {s.maxX(), s.minY()}, {s.minX(), s.maxY()}, {s.maxX(), s.maxY()}};
    Rect out = Rect::null();
    for (Point c : corners) {
        Point q = convertPointToLayer(c, target);
        out = out.unionWith(Rect(q.x, q.y, 0, 0));
    }
    return out;
}

Rect Layer::convertRectFromLayer(const Rect& r, const Layer* source) const {
    if (!source) return pathToRoot(this).back()->convertRectToLayer(r, this);
    return source->convertRectToLayer(r, this);
}

// The point is in the superlayer's coordinates. The last sublayer is in front and asked first, and
// one that reaches outside these bounds can still be hit unless masksToBounds_ is set.
std::shared_ptr<Layer> Layer::hitTest(Point p) {
    if (hidden_ || opacity_ <= 0) return nullptr;
    Point local = fromSuperlayer(p);
    bool inside = containsPoint(local);
    if (masksToBounds_ && !inside) return nullptr;
    for (auto it = sublayers_.rbegin(); it != sublayers_.rend(); ++it) {
        Point inSub = local;
        if (auto hit = (*it)->hitTest(inSub)) return hit;
    }
    return inside ? shared_from_this() : nullptr;
}

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key) {
    addAnimationInGroup(animation, key, nullptr);
}

void Layer::addAnimationInGroup(const std::shared_ptr<Animation>& animation, const std::string& key,
                                const std::shared_ptr<internal::CompletionGroup>& extra) {
    if (!animation) return;
    // The layer works on its own copy, so the caller can change or reuse the original without
    // affecting the running one.
    auto added = animation->copy();
    // A named animation replaces the one under its key, which stops unfinished; any number may be
    // added with an empty key.
    if (!key.empty()) removeAnimationForKey(key);
    animations_.emplace_back(key, added);
    for (const auto& group : {internal::currentTransactionGroup(), extra}) {
        if (!group) continue;
        // Each add is matched by one finish in stopAnimation; without it a group would keep
        // waiting.
        group->add();
        added->groups_.push_back(group);
    }
    double now = UIRuntime::now();
    double begin = added->beginTime() > 0 ? added->beginTime() : now;
    added->startTime_ = begin;
    double startDelay = UIRuntime::animationTime(begin - now);
    std::weak_ptr<Layer> weakSelf = weak_from_this();
    std::weak_ptr<Animation> weakAnimation = added;
    // The animation's address is the token by which stopAnimation cancels pending callbacks. The
    // weak captures keep a waiting callback from holding the layer or the animation alive.
    UIRuntime::after(startDelay, added.get(), [weakSelf, weakAnimation] {
        auto self = weakSelf.lock();
        auto a = weakAnimation.lock();
        if (self && a) self->animationStarted(a);
    });
}

void Layer::animationStarted(const std::shared_ptr<Animation>& animation) {
    if (animation->stopped_) return;
    animation->started_ = true;
    if (auto d = animation->delegate()) d->animationDidStart(animation);
    double active = animation->activeDuration();
    // An endless animation gets no end callback, so it stops only when it is removed or its layer
    // goes away.
    if (std::isinf(active)) return;
    std::weak_ptr<Layer> weakSelf = weak_from_this();
    std::weak_ptr<Animation> weakAnimation = animation;
    UIRuntime::after(UIRuntime::animationTime(active), animation.get(), [weakSelf, weakAnimation] {
        auto self = weakSelf.lock();
        auto a = weakAnimation.lock();
        if (self && a) self->animationEnded(a);
    });
}

void Layer::animationEnded(const std::shared_ptr<Animation>& animation) {
    if (animation->removedOnCompletion_) {
        // Looked up by identity, since keys may be empty and shared. An animation that is not
        // removed on completion stays in the list, already stopped.
        auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& e) { return e.second == animation; });
        if (it != animations_.end()) animations_.erase(it);
    }
    stopAnimation(animation, true, false);
}

void Layer::stopAnimation(const std::shared_ptr<Animation>& animation, bool finished, bool later) {
    // Ensures a single report. It also returns before the cancel below, which would otherwise drop
    // a report still waiting under the same token.
    if (animation->stopped_) return;
    animation->stopped_ = true;
    // Has to come before the report is scheduled, because both use the animation as their token.
    UIRuntime::cancel(animation.get());
    auto report = [animation, finished] {
        if (auto d = animation->delegate()) d->animationDidStop(animation, finished);
        // The groups are moved out first, so the animation no longer refers to them when finish
        // runs.
        auto groups = std::move(animation->groups_);
        for (auto& g : groups) g->finish(finished);
    };
    // Removal reports on the run loop, as the platform does, never inside the caller.
    if (later)
        UIRuntime::after(0, animation.get(), report);
    else
        report();
}

std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const {
    // An empty key names no particular animation, as several may have been added without one.
    if (key.empty()) return nullptr;
    for (auto& [k, a] : animations_)
        if (k == key) return a;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (auto& [k, a] : animations_)
        if (!k.empty()) keys.push_back(k);
    return keys;
}

void Layer::removeAnimationForKey(const std::string& key) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& e) { return e.first == key; });
    if (it == animations_.end()) return;
    auto animation = it->second;
    animations_.erase(it);
    stopAnimation(animation, false, true);
}

void Layer::removeAllAnimations() {
    // The list is taken out first, so the layer already has no animations while they are being
    // stopped.
    auto all = std::move(animations_);
    animations_.clear();
    for (auto& [k, a] : all) stopAnimation(a, false, true);
}

void Layer::displayIfNeeded() {
    if (!needsDisplay_) return;
    // Cleared before display(), so that a request made while displaying is kept for the next pass.
    // layoutIfNeeded treats its own flag the same way.
    needsDisplay_ = false;
    display();
}

void Layer::layoutIfNeeded() {
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSublayers();
    }
    // Walks a copy, because a sublayer's layout may add or remove layers here. It is taken after
    // layoutSublayers, so sublayers added there are laid out in the same pass.
    for (auto& s : std::vector<std::shared_ptr<Layer>>(sublayers_)) s->layoutIfNeeded();
}

}  // namespace pf
