/*
 * Turns pinch and rotation events on a gestures view into the moves of a floating copy of one
 * thumbnail, laid over the parent's view. Whichever recognizer begins first asks the delegate for
 * the thumbnail and sets up the copy; after that both recognizers multiply their small steps into
 * the same two transforms. The first one to end starts a release animation, and isAnimating_ makes
 * the other's ending do nothing. scale_, compared with scaleThreshold_, picks the way home or the
 * way to targetFrame_. Both ways end in restoreGrid, which shows the thumbnail again and takes the
 * overlay down.
 */
#include "app/viewer/VLPinchAndZoomImageController.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

std::shared_ptr<VLPinchAndZoomImageController> VLPinchAndZoomImageController::create(
    const std::shared_ptr<pf::ViewController>& parent, const std::shared_ptr<pf::View>& gesturesView) {
    // The object must already be owned by a shared_ptr when build runs, since build calls
    // weak_from_this and shared_from_this; that is why the work isn't done in the constructor.
    std::shared_ptr<VLPinchAndZoomImageController> controller(new VLPinchAndZoomImageController());
    controller->build(parent, gesturesView);
    return controller;
}

void VLPinchAndZoomImageController::build(const std::shared_ptr<pf::ViewController>& parent,
                                          const std::shared_ptr<pf::View>& gesturesView) {
    parent_ = parent;
    const pf::Rect bounds = parent ? parent->view()->bounds() : pf::Rect{};
    helperView_ = pf::View::create(bounds);
    helperView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    helperView_->setBackgroundColor(pf::Color::clearColor());
    helperView_->setHidden(true);
    // The dark box and the image copy are siblings in helperView_, with the image added later and
    // so on top. Each transform therefore has to be applied to both.
    imageContainer_ = pf::View::create(helperView_->bounds());
    imageContainer_->setBackgroundColor(pf::Color::colorWithWhite(0, kContainerAlpha));
    helperView_->addSubview(imageContainer_);
    imageView_ = std::make_shared<pf::ImageView>(helperView_->bounds());
    imageView_->setContentMode(pf::ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    helperView_->addSubview(imageView_);
    gesturesView_ = gesturesView;
    // The controller holds the recognizers, so their callbacks keep only a weak pointer; a strong
    // one would form a cycle and the destructor would not run.
    std::weak_ptr<VLPinchAndZoomImageController> weak = weak_from_this();
    rotationRecognizer_ = pf::RotationGestureRecognizer::create([weak](pf::GestureRecognizer& r) {
        if (auto s = weak.lock()) s->rotate(r);
    });
    pinchRecognizer_ = pf::PinchGestureRecognizer::create([weak](pf::GestureRecognizer& r) {
        if (auto s = weak.lock()) s->pinch(r);
    });
    for (const std::shared_ptr<pf::GestureRecognizer>& r : {std::shared_ptr<pf::GestureRecognizer>(rotationRecognizer_),
                                                            std::shared_ptr<pf::GestureRecognizer>(pinchRecognizer_)}) {
        r->setDelegate(shared_from_this());
        if (gesturesView) gesturesView->addGestureRecognizer(r);
    }
}

VLPinchAndZoomImageController::~VLPinchAndZoomImageController() {
    // The gestures view can outlive the controller, so both recognizers are taken off it here.
    if (auto view = gesturesView_.lock()) {
        view->removeGestureRecognizer(pinchRecognizer_);
        view->removeGestureRecognizer(rotationRecognizer_);
    }
    parent_.reset();
    gesturesView_.reset();
    delegate_.reset();
}

std::shared_ptr<pf::View> VLPinchAndZoomImageController::parentView() const {
    auto parent = parent_.lock();
    return parent ? parent->view() : nullptr;
}

void VLPinchAndZoomImageController::cancelPinchAndZoom() {
    for (const std::shared_ptr<pf::GestureRecognizer>& r :
         {std::shared_ptr<pf::GestureRecognizer>(pinchRecognizer_),
          std::shared_ptr<pf::GestureRecognizer>(rotationRecognizer_)}) {
        // Switching a recognizer off cancels the gesture it is following, and switching it on
        // again at once leaves it ready for the next touch.
        r->setEnabled(false);
        r->setEnabled(true);
    }
}

void VLPinchAndZoomImageController::transformDidBeginAtLocation(pf::Point location) {
    // Pinch and rotation can both begin within one gesture. The second to arrive stops here, so
    // the delegate is asked once and the copy isn't placed again.
    if (isTransforming_) return;
    originalImageView_.reset();
    if (auto d = delegate()) originalImageView_ = d->pinchAndZoomControllerDidStart(*this, location);
    auto parent = parentView();
    auto gestures = gesturesView();
    // A refusal by the delegate, or a parent or gestures view that is gone, cancels both
    // recognizers. With originalImageView_ null, later Changed and Ended events fall through in
    // pinch and rotate.
    if (!originalImageView_ || !parent || !gestures) {
        originalImageView_.reset();
        cancelPinchAndZoom();
        return;
    }
    isTransforming_ = true;
    // Each gesture is judged by its own scale, not by what an earlier pinch left behind.
    scale_ = 1;
    parent->addSubview(helperView_);
    imageView_->setImage(originalImageView_->image());
    imageView_->setBounds(originalImageView_->bounds());
    // The location arrives in the gestures view's coordinates and is converted, as the overlay
    // lies in the parent's view.
    imageView_->setCenter(gestures->convertPointToView(location, parent.get()));
    imageContainer_->setFrame(imageView_->frame());
    // The thumbnail is hidden only after the copy has its image, size and place, so that the photo
    // seems to lift out of the grid. restoreGrid reverses this.
    originalImageView_->setHidden(true);
    helperView_->setHidden(false);
    helperView_->setBackgroundColor(pf::Color::clearColor());
}

void VLPinchAndZoomImageController::follow(pf::GestureRecognizer& recognizer) {
    auto parent = parentView();
    if (!parent) return;
    // The point is measured in the parent's view but used as a centre inside helperView_, so the
    // two must share an origin; build gives helperView_ the parent's bounds for this.
    imageView_->setCenter(recognizer.locationInView(parent.get()));
    imageContainer_->setCenter(imageView_->center());
}

void VLPinchAndZoomImageController::pinch(pf::GestureRecognizer& recognizer) {
    auto* pinch = dynamic_cast<pf::PinchGestureRecognizer*>(&recognizer);
    if (!pinch) return;
    auto state = recognizer.state();
    // A finger lifted mid-gesture cancels it, which releases the copy; a gesture already over
    // (its fingers lifted) is released as it ends.
    if (recognizer.numberOfTouches() < 2 && state != pf::GestureRecognizer::State::Ended &&
        state != pf::GestureRecognizer::State::Cancelled) {
        cancelPinchAndZoom();
        state = recognizer.state();
    }
    if (state == pf::GestureRecognizer::State::Began) {
        auto gestures = gesturesView();
        transformDidBeginAtLocation(recognizer.locationInView(gestures.get()));
    } else if (state == pf::GestureRecognizer::State::Changed && originalImageView_) {
        const double s = pinch->scale();
        // The recognizer's scale is applied as a step and then set back to 1. Steps of 1.2 and 1.1
        // give 1.32 in all; without the reset, earlier growth would be multiplied in again on each
        // event.
        imageView_->setTransform(imageView_->transform().scale(s, s));
        imageContainer_->setTransform(imageContainer_->transform().scale(s, s));
        pinch->setScale(1);
        const pf::AffineTransform t = imageContainer_->transform();
        // The length of (a, c) is the scale whatever the rotation. At scale 2 turned by 90
        // degrees, a is 0 and c has size 2, so the result is still 2, where reading a alone would
        // give 0.
        scale_ = std::sqrt(t.a * t.a + t.c * t.c);
        follow(recognizer);
        const double overlayWidth = helperView_->bounds().width();
        // Darkness is the copy's scaled width as a share of the overlay's width. A thumbnail 200
        // wide at scale 3 over an overlay 1000 wide gives 0.6, and from scale 5 on it stays at 1.
        // A zero-width overlay gives 0 instead of a division by zero.
        const double darkness =
            overlayWidth > 0 ? std::clamp(scale_ * originalImageView_->bounds().width() / overlayWidth, 0.0, 1.0) : 0;
        helperView_->setBackgroundColor(pf::Color::colorWithWhite(0, darkness));
    } else if ((state == pf::GestureRecognizer::State::Ended || state == pf::GestureRecognizer::State::Cancelled) &&
               originalImageView_) {
        transformsDidFinish();
    }
}

void VLPinchAndZoomImageController::rotate(pf::GestureRecognizer& recognizer) {
    auto* rotation = dynamic_cast<pf::RotationGestureRecognizer*>(&recognizer);
    if (!rotation) return;
    const auto state = recognizer.state();
    if (state == pf::GestureRecognizer::State::Began) {
        auto gestures = gesturesView();
        transformDidBeginAtLocation(recognizer.locationInView(gestures.get()));
    } else if (state == pf::GestureRecognizer::State::Changed && originalImageView_) {
        const double r = rotation->rotation();
        // Like the scale, the angle is applied as a step and zeroed afterwards, so the next event
        // brings only the further turn. scale_ is left alone, since turning doesn't change it.
        imageView_->setTransform(imageView_->transform().rotate(r));
        imageContainer_->setTransform(imageContainer_->transform().rotate(r));
        rotation->setRotation(0);
        follow(recognizer);
    } else if ((state == pf::GestureRecognizer::State::Ended || state == pf::GestureRecognizer::State::Cancelled) &&
               originalImageView_) {
        transformsDidFinish();
    }
}

void VLPinchAndZoomImageController::restoreGrid() {
    if (originalImageView_) originalImageView_->setHidden(false);
    helperView_->setHidden(true);
    helperView_->removeFromSuperview();
    isAnimating_ = false;
}

void VLPinchAndZoomImageController::transformsDidFinish() {
    if (isAnimating_) return;
    isAnimating_ = true;
    isTransforming_ = false;
    auto parent = parentView();
    auto original = originalImageView_;
    std::weak_ptr<VLPinchAndZoomImageController> weak = weak_from_this();
    auto copy = imageView_;
    auto box = imageContainer_;
    auto overlay = helperView_;
    // scaleThreshold_ starts at 0, and scale_ is never below that, so until a host sets a
    // threshold each release takes the opening path further down.
    if (scale_ < scaleThreshold_) {
        // Home is worked out at release, in the parent's coordinates. If the thumbnail has left
        // its superview in the meantime, the copy settles where it is.
        pf::Rect home = original && original->superview() && parent
                            ? original->superview()->convertRectToView(original->frame(), parent.get())
                            : copy->frame();
        pf::View::animateWithDuration(
            kReleaseDuration,
            [copy, box, overlay, home] {
                // The transforms go back to identity before the frames are set, so the home
                // rectangle applies to views that are neither turned nor scaled.
                copy->setTransform(pf::AffineTransform::identity());
                box->setTransform(pf::AffineTransform::identity());
                copy->setFrame(home);
                box->setFrame(copy->frame());
                overlay->setBackgroundColor(pf::Color::clearColor());
            },
            [weak](bool) {
                if (auto s = weak.lock()) s->restoreGrid();
            });
        return;
    }
    pf::Size size = copy->image() ? copy->image()->size() : copy->bounds().size;
    // An image exceeding the target in either direction takes the target's size and is fitted
    // whole: 4000 by 3000 against 1024 by 768 becomes 1024 by 768. One of 640 by 480 keeps its own
    // size and the fill mode.
    if (size.width > targetFrame_.width() || size.height > targetFrame_.height()) {
        size = targetFrame_.size;
        copy->setContentMode(pf::ContentMode::ScaleAspectFit);
    }
    // With no delegate, the angle from the last release is used, which is 0 at first.
    if (auto d = delegate()) targetOrientationAngle_ = d->pinchAndZoomControllerTargetOrientationAngle(*this);
    const double angle = targetOrientationAngle_;
    const pf::Rect target = targetFrame_;
    pf::View::animateWithDuration(
        kReleaseDuration,
        [copy, box, overlay, size, angle, target] {
            box->setTransform(pf::AffineTransform::makeRotation(angle));
            copy->setTransform(box->transform());
            copy->setBounds({0, 0, size.width, size.height});
            // The box takes the target frame after its rotation is set, and the copy ends with the
            // box's transform and frame, so both land together.
            box->setFrame(target);
            copy->setCenter(overlay->center());
            copy->setFrame(box->frame());
            overlay->setBackgroundColor(pf::Color::clearColor());
        },
        [weak](bool finished) {
            auto s = weak.lock();
            if (!s) return;
            // An opening cut short gives the grid back as it was, with no viewer.
            s->imageView_->setTransform(pf::AffineTransform::identity());
            // restoreGrid doesn't touch transforms, and the next gesture sets only bounds and
            // centre, so a rotation left here would show up in that gesture.
            s->imageContainer_->setTransform(pf::AffineTransform::identity());
            s->restoreGrid();
            // The delegate is told last, when the thumbnail is visible again and isAnimating_ is
            // false, so it may change the screen from this call.
            if (finished)
                if (auto d = s->delegate()) d->pinchAndZoomControllerDidFinish(*s);
        });
}

bool VLPinchAndZoomImageController::gestureRecognizerShouldBegin(
    const std::shared_ptr<pf::GestureRecognizer>& recognizer) {
    // Other kinds of recognizer that use this object as their delegate are kept from beginning.
    return std::dynamic_pointer_cast<pf::PinchGestureRecognizer>(recognizer) ||
           std::dynamic_pointer_cast<pf::RotationGestureRecognizer>(recognizer);
}

bool VLPinchAndZoomImageController::shouldRecognizeSimultaneouslyWithGestureRecognizer(
    const std::shared_ptr<pf::GestureRecognizer>& recognizer, const std::shared_ptr<pf::GestureRecognizer>& other) {
    // The pair is tested in both orders because either recognizer may be the one asking. Any other
    // pairing, such as pinch with pan, gets false.
    const bool pinchFirst = std::dynamic_pointer_cast<pf::PinchGestureRecognizer>(recognizer) &&
                            std::dynamic_pointer_cast<pf::RotationGestureRecognizer>(other);
    const bool rotationFirst = std::dynamic_pointer_cast<pf::RotationGestureRecognizer>(recognizer) &&
                               std::dynamic_pointer_cast<pf::PinchGestureRecognizer>(other);
    return pinchFirst || rotationFirst;
}
