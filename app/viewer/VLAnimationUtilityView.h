#pragma once

// The slideshow's two 3-D page changes, Cube and Origami. The viewer lays a
// fresh utility view over its pages, adds the outgoing page, then hands it
// the incoming one: the view takes still snapshots of both (one pixel a
// point), builds a layer tree from them, animates the tree and drops it at
// the end. The live pages are never animated, and the incoming page is never
// added here: the delegate puts the pages back. UI thread.

#include <memory>

#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

class VLAnimationUtilityView;

class VLAnimationUtilityViewDelegate {
public:
    virtual ~VLAnimationUtilityViewDelegate() = default;
    virtual void animationDidStart(VLAnimationUtilityView& view) { (void)view; }
    virtual void animationDidFinish(VLAnimationUtilityView& view) { (void)view; }
    virtual void animationDidCancel(VLAnimationUtilityView& view) { (void)view; }
};

class VLAnimationUtilityView : public pf::View, public pf::AnimationDelegate {
public:
    /// A cube face standing on the left edge (moving back), on the right edge (moving on), the fold.
    static constexpr long kCubeLeft = 1;
    static constexpr long kCubeRight = 2;
    static constexpr long kOrigami = 3;
    static constexpr double kCubePerspective = -0.001;
    static constexpr double kOrigamiPerspective = -1.0 / 700;
    static constexpr char kTransitionAnimationKey[] = "com.halvorn.animationview.TransitionViewAnimationKey";

    explicit VLAnimationUtilityView(const pf::Rect& frame);
    ~VLAnimationUtilityView() override;
    static std::shared_ptr<VLAnimationUtilityView> create(const pf::Rect& frame);

    /// A null view is ignored; otherwise it becomes the outgoing view.
    void addSubview(const std::shared_ptr<pf::View>& view);
    void animateToView(const std::shared_ptr<pf::View>& view, long animation, double duration);
    void animateToView(const std::shared_ptr<pf::View>& view, long animation, double duration, bool isMasked);
    /// Removes the animations of this view's own layer (the transition's run on the tree below it).
    void cancelTransition();

    const std::shared_ptr<pf::View>& prevSubview() const { return prevSubview_; }
    void setPrevSubview(std::shared_ptr<pf::View> view) { prevSubview_ = std::move(view); }
    const std::shared_ptr<pf::View>& nextSubview() const { return nextSubview_; }
    void setNextSubview(std::shared_ptr<pf::View> view) { nextSubview_ = std::move(view); }
    bool isTransitioning() const { return transitioning_; }
    long transitionAnimation() const { return transitionAnimation_; }
    void setTransitionAnimation(long kind) { transitionAnimation_ = kind; }
    std::shared_ptr<VLAnimationUtilityViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLAnimationUtilityViewDelegate>& d) { delegate_ = d; }
    /// The root of the running transition's layers; null when none is built.
    const std::shared_ptr<pf::Layer>& transformedLayer() const { return transformedLayer_; }

    /// The visible part of a view at one pixel a point.
    static pf::ImagePtr captureView(pf::View& view, bool isMasked);

    // Layer callbacks.
    void animationDidStart(const std::shared_ptr<pf::Animation>& animation) override;
    void animationDidStop(const std::shared_ptr<pf::Animation>& animation, bool finished) override;

    std::string className() const override { return "VLAnimationUtilityView"; }

private:
    std::shared_ptr<pf::Layer> makeSurface(const pf::Transform3D& transform, pf::View& view, bool isMasked);
    void constuctRotateLayer(const std::shared_ptr<pf::View>& view, long direction, bool isMasked);
    void animate(long kind, double duration);
    void buildOrigami(double duration);
    void destroyTransformLayer();
    std::shared_ptr<VLAnimationUtilityView> me();

    std::shared_ptr<pf::View> prevSubview_, nextSubview_;
    std::shared_ptr<pf::Layer> transformedLayer_;
    bool transitioning_ = false;
    bool wasEnabled_ = true;
    long transitionAnimation_ = 0;
    std::weak_ptr<VLAnimationUtilityViewDelegate> delegate_;
};

using VLAnimationUtilityViewPtr = std::shared_ptr<VLAnimationUtilityView>;
