/*
 * Plays a page change on layers holding still pictures of two views. addSubview records the
 * outgoing view, animateToView records the incoming one, and the requested kind decides whether a
 * cube or a folding sheet is built under transformedLayer_. The view is its own animation
 * delegate: the start callback takes the outgoing page out of the hierarchy and blocks touches,
 * and the stop callback undoes both, drops the layers and only then tells the delegate whether the
 * change finished or was cancelled. prevSubview_ must be set before a tree is built, which
 * animateToView ensures.
 */
#include "app/viewer/VLAnimationUtilityView.h"

#include <cmath>
#include <numbers>

#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/TransformLayer.h"

namespace {

std::shared_ptr<pf::BasicAnimation> utilityHeldAnimation(const char* keyPath, pf::AnimatedValue from,
                                                         pf::AnimatedValue to, double duration) {
    auto animation = pf::BasicAnimation::animationWithKeyPath(keyPath);
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    animation->setDuration(duration);
    // The tree holds its end until it is dropped at the stop.
    animation->setFillMode(pf::kFillModeForwards);
    // Needed together with the fill mode: an animation that is removed at its end stops affecting
    // the layer, which would jump back to its starting value before the stop callback drops the
    // tree.
    animation->setRemovedOnCompletion(false);
    return animation;
}

}  // namespace

VLAnimationUtilityView::VLAnimationUtilityView(const pf::Rect& frame) : pf::View(frame) {
    setBackgroundColor(pf::Color::clearColor());
}

VLAnimationUtilityView::~VLAnimationUtilityView() {
    delegate_.reset();
}

std::shared_ptr<VLAnimationUtilityView> VLAnimationUtilityView::create(const pf::Rect& frame) {
    return std::make_shared<VLAnimationUtilityView>(frame);
}

// shared_from_this needs a shared_ptr that already owns the view, so instances come from create
// and this is not called in the constructor.
std::shared_ptr<VLAnimationUtilityView> VLAnimationUtilityView::me() {
    return std::dynamic_pointer_cast<VLAnimationUtilityView>(shared_from_this());
}

// animationDidStop also comes through here with prevSubview_ itself, which puts the outgoing page
// back without changing the record.
void VLAnimationUtilityView::addSubview(const std::shared_ptr<pf::View>& view) {
    if (!view) return;
    prevSubview_ = view;
    pf::View::addSubview(view);
}

void VLAnimationUtilityView::animateToView(const std::shared_ptr<pf::View>& view, long animation, double duration) {
    animateToView(view, animation, duration, true);
}

// Without an outgoing view the given one is simply added, with no animation and no delegate call,
// and becomes the outgoing view of the next change. Calls made while transitioning_ is set are
// dropped.
void VLAnimationUtilityView::animateToView(const std::shared_ptr<pf::View>& view, long animation, double duration,
                                           bool isMasked) {
    if (!view || transitioning_) return;
    if (!prevSubview_) {
        addSubview(view);
        return;
    }
    if (view->superview()) view->removeFromSuperview();
    nextSubview_ = view;
    if (animation == kCubeLeft) {
        constuctRotateLayer(view, 0, isMasked);
        animate(kCubeLeft, duration);
    } else if (animation == kCubeRight) {
        constuctRotateLayer(view, 1, isMasked);
        animate(kCubeRight, duration);
    } else if (animation == kOrigami) {
        animate(kOrigami, duration);
    }
}

void VLAnimationUtilityView::cancelTransition() {
    layer()->removeAllAnimations();
}

pf::ImagePtr VLAnimationUtilityView::captureView(pf::View& view, bool isMasked) {
    const pf::Size size = view.frame().size;
    auto context = pf::GraphicsContext::createImageContext(size, false, 1);
    if (!context) return nullptr;
    // Settles pending layout first, so the picture shows subviews at their current places.
    view.layoutIfNeeded();
    // The view draws in its bounds space, whose origin is a scroll view's offset.
    const pf::Rect shown = view.bounds();
    // A scroll view moved to x = 640 has bounds starting at 640; shifting by -640 brings the part
    // on show to the image's left edge.
    context->translateCTM(-shown.origin.x, -shown.origin.y);
    pf::renderView(view, *context);
    // The mask flag paints fully transparent black over the normal blend: no pixel changes.
    if (isMasked) {
        context->setFillColor(0, 0, 0, 0);
        context->fillRect(shown);
    }
    return context->makeImage();
}

std::shared_ptr<pf::Layer> VLAnimationUtilityView::makeSurface(const pf::Transform3D& transform, pf::View& view,
                                                               bool isMasked) {
    auto surface = pf::Layer::layer();
    // The order counts: the frame places the layer by its anchor, here the bottom right corner,
    // and the transform comes last because a frame set on a transformed layer is taken as the
    // transformed box. The face then turns about its right edge.
    surface->setAnchorPoint({1, 1});
    surface->setFrame(bounds());
    surface->setTransform(transform);
    surface->setContents(captureView(view, isMasked));
    return surface;
}

void VLAnimationUtilityView::constuctRotateLayer(const std::shared_ptr<pf::View>& view, long direction, bool isMasked) {
    destroyTransformLayer();
    const double width = bounds().width();
    transformedLayer_ = pf::Layer::layer();
    transformedLayer_->setFrame(bounds());
    transformedLayer_->setAnchorPoint({0.5, 0.5});
    pf::Transform3D perspective;
    // Puts the eye 1000 points away. A point 320 behind the front plane is divided by 1 + 320 *
    // 0.001 = 1.32 and so drawn at about 0.76 of its size.
    perspective.m34 = kCubePerspective;
    transformedLayer_->setSublayerTransform(perspective);
    layer()->addSublayer(transformedLayer_);

    transformedLayer_->addSublayer(makeSurface(pf::Transform3D::identity(), *prevSubview_, isMasked));
    // Hidden once its picture is in the tree, so the live page does not show behind the turning
    // faces. animationDidStart clears the flag again.
    prevSubview_->setHidden(true);

    pf::Transform3D incoming;
    const int turns = direction == 1 ? 1 : 3;
    // Each turn steps to the cube's next side, hinged on the front face's right edge. One turn
    // gives the right side; three go round the back and give the left side.
    for (int i = 0; i < turns; ++i) incoming = incoming.rotate(std::numbers::pi / 2, 0, 1, 0).translate(width, 0, 0);
    transformedLayer_->addSublayer(makeSurface(incoming, *view, isMasked));
}

void VLAnimationUtilityView::animate(long kind, double duration) {
    transitionAnimation_ = kind;
    if (kind == kOrigami) {
        buildOrigami(duration);
        return;
    }
    // Commits the freshly built layers before an animation is attached to them.
    pf::Transaction::flush();
    if (!transformedLayer_) return;
    const double width = bounds().width();
    const double sign = kind == kCubeLeft ? 1 : -1;
    auto group = pf::AnimationGroup::animation();
    group->setDelegate(me());
    group->setDuration(duration);
    // The tree turns about the front face's centre, not the cube's, so the shifts make up the
    // difference. For width 320 and kCubeLeft, the left side lies at x = -160, z = -320 to 0; the
    // quarter turn takes it to x = -320 to 0, z = 160, and the shift of (160, -160) lands it on x
    // = -160 to 160, z = 0, where the front face was.
    group->setAnimations({
        utilityHeldAnimation("sublayerTransform.rotation.y", 0.0, sign * std::numbers::pi / 2, duration),
        utilityHeldAnimation("sublayerTransform.translation.x", 0.0, sign * width / 2, duration),
        utilityHeldAnimation("sublayerTransform.translation.z", 0.0, -width / 2, duration),
    });
    // The group must be held as well, since its children stop having effect when it goes.
    group->setFillMode(pf::kFillModeForwards);
    group->setRemovedOnCompletion(false);
    transformedLayer_->addAnimation(group, kTransitionAnimationKey);
}

// Nests the layers so that rotations add up: the upper hinge carries the upper half and the lower
// hinge, which carries the lower half and the incoming page. At the end the incoming page has
// turned -90 + 180 - 90 = 0 degrees and lies flat at the top, while the old halves stand edge-on
// at -90 and +90.
void VLAnimationUtilityView::buildOrigami(double duration) {
    const double width = bounds().width(), height = bounds().height(), half = height / 2;
    pf::ImagePtr old = captureView(*prevSubview_, false);
    destroyTransformLayer();
    transformedLayer_ = pf::Layer::layer();
    transformedLayer_->setFrame({0, 0, width, 2 * height});
    layer()->addSublayer(transformedLayer_);

    auto foldBase = pf::Layer::layer();
    foldBase->setName("fold base");
    foldBase->setFrame({0, 0, width, height});
    transformedLayer_->addSublayer(foldBase);

    // A transform layer keeps its children in one 3-D space; a plain layer would flatten them and
    // the nested turns would lose their depth.
    auto upperHinge = pf::TransformLayer::layer();
    upperHinge->setName("upper hinge");
    upperHinge->setFrame(bounds());
    foldBase->addSublayer(upperHinge);
    // Moving the anchor after the frame is set shifts the layer, so the position is given again,
    // as the middle of the top edge. The layers below repeat this.
    upperHinge->setAnchorPoint({0.5, 0});
    upperHinge->setPosition({width / 2, 0});

    auto upperHalf = pf::Layer::layer();
    upperHalf->setName("upper half");
    // Reaches one point past the fold, so the halves overlap: with height 480 it covers 0 to 241
    // and the lower half starts at 240.
    upperHalf->setFrame({0, 0, width, half + 1});
    upperHalf->setAnchorPoint({0.5, 0});
    upperHalf->setPosition({width / 2, 0});
    if (old) upperHalf->setContents(old->imageByCroppingToRect({0, 0, width, half + 1}));
    upperHalf->setMasksToBounds(true);
    upperHinge->addSublayer(upperHalf);

    auto lowerHinge = pf::TransformLayer::layer();
    lowerHinge->setName("lower hinge");
    lowerHinge->setFrame({0, 0, width, height});
    lowerHinge->setAnchorPoint({0.5, 0});
    lowerHinge->setPosition({width / 2, half});
    upperHinge->addSublayer(lowerHinge);

    auto lowerHalf = pf::Layer::layer();
    lowerHalf->setName("lower half");
    lowerHalf->setFrame({0, 0, width, half});
    lowerHalf->setAnchorPoint({0.5, 0});
    lowerHalf->setPosition({width / 2, 0});
    // Measured up from the picture's own bottom: an image 480 high with half = 240 is cropped from
    // 240 to 480.
    if (old) lowerHalf->setContents(old->imageByCroppingToRect({0, old->size().height - half, width, half}));
    lowerHalf->setMasksToBounds(true);
    lowerHinge->addSublayer(lowerHalf);

    auto incoming = pf::Layer::layer();
    incoming->setName("incoming page");
    incoming->setFrame({0, half, width, height});
    incoming->setAnchorPoint({0.5, 0});
    incoming->setPosition({width / 2, half});
    if (nextSubview_) incoming->setContents(captureView(*nextSubview_, false));
    lowerHinge->addSublayer(incoming);

    auto shade = [](const std::shared_ptr<pf::Layer>& onto, const char* name) {
        auto s = pf::Layer::layer();
        s->setName(name);
        s->setFrame(onto->bounds());
        s->setBackgroundColor(pf::Color::blackColor());
        s->setOpacity(0);
        onto->addSublayer(s);
        return s;
    };
    auto upperShade = shade(upperHalf, "upper shade");
    auto lowerShade = shade(lowerHalf, "lower shade");

    pf::Transform3D perspective;
    perspective.m34 = kOrigamiPerspective;
    foldBase->setSublayerTransform(perspective);

    // Only the upper hinge reports, so the start and the stop come once each. Each animation
    // has a key of its own on its layer, for the layers' lists to name them.
    auto hinge = utilityHeldAnimation("transform.rotation.x", 0.0, -std::numbers::pi / 2, duration);
    hinge->setDelegate(me());
    upperHinge->addAnimation(hinge, "origami.fold");
    lowerHinge->addAnimation(utilityHeldAnimation("transform.rotation.x", 0.0, std::numbers::pi, duration),
                             "origami.fold");
    incoming->addAnimation(utilityHeldAnimation("transform.rotation.x", 0.0, -std::numbers::pi / 2, duration),
                           "origami.fold");
    // Height and position shrink together, so the top edge stays put while the perspective's
    // centre moves from the middle to the top. Half-way through a height of 480 the position is
    // 120 and the height 240, and 120 - 240 / 2 is still 0.
    foldBase->addAnimation(utilityHeldAnimation("bounds.size.height", foldBase->bounds().height(), 0.0, duration),
                           "origami.height");
    foldBase->addAnimation(utilityHeldAnimation("position.y", foldBase->position().y, 0.0, duration),
                           "origami.position");
    upperShade->addAnimation(utilityHeldAnimation("opacity", 0.0, 0.5, duration), "origami.shade");
    lowerShade->addAnimation(utilityHeldAnimation("opacity", 0.0, 0.5, duration), "origami.shade");
}

void VLAnimationUtilityView::animationDidStart(const std::shared_ptr<pf::Animation>&) {
    transitioning_ = true;
    if (prevSubview_) {
        prevSubview_->removeFromSuperview();
        prevSubview_->setHidden(false);
    }
    // Saved so that the stop restores the caller's setting instead of always enabling touches.
    wasEnabled_ = isUserInteractionEnabled();
    setUserInteractionEnabled(false);
    if (auto d = delegate()) d->animationDidStart(*this);
}

void VLAnimationUtilityView::animationDidStop(const std::shared_ptr<pf::Animation>&, bool finished) {
    // The stop may be the last thing holding this view.
    auto self = me();
    // All state is settled before the delegate hears of the end, so a callback that calls
    // animateToView is not turned away and finds no old tree.
    transitioning_ = false;
    addSubview(prevSubview_);
    destroyTransformLayer();
    setUserInteractionEnabled(wasEnabled_);
    if (auto d = delegate()) {
        if (finished)
            d->animationDidFinish(*this);
        else
            d->animationDidCancel(*this);
    }
}

void VLAnimationUtilityView::destroyTransformLayer() {
    if (!transformedLayer_) return;
    transformedLayer_->removeFromSuperlayer();
    transformedLayer_.reset();
}
