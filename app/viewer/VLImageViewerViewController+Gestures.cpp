// The viewer's interaction layer: the toolbar and its fades, the status bar,
// taps, double-tap zoom and swipes, pinch-to-close into the grid cell the
// screen below names, the orientation helpers and interface rotation.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/core/VLBaseItem.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLPhotoItem.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/viewer/VLImageViewerNeighbours.h"
#include "app/viewer/VLImageViewerViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Touch.h"

namespace {

// Names for delayed calls on the main run loop. A queued call is cancelled by owner, name and
// argument together, so the place that queues it and the places that cancel it must use the same
// string.
constexpr char kGesturesHideToolbars[] = "hideToolbars";
constexpr char kGesturesScrollToNextPage[] = "scrollToNextPage";
constexpr char kGesturesWaitAndShowNext[] = "waitAndShowNextImageWithDelay:";
constexpr char kGesturesCaptureGrid[] = "capturePreviousViewControllerImage";
constexpr double kGesturesButtonWidth = 30;
constexpr double kGesturesScaleTolerance = 1e-9;
constexpr double kGesturesTitleWidth = 80;
constexpr double kGesturesLongDoneWidth = 55;
/// Languages whose "Done" needs the wider item on a phone.
constexpr long kGesturesLongDoneLanguages[] = {1, 2, 3, 4, 5, 8, 9, 12};

bool gesturesOnPad() {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

// The switches below work on the plain number. On a phone 1 needs no turn, 2 half a turn, and 3
// and 4 a quarter turn either way.
long gesturesBarOrientation() {
    return static_cast<long>(pf::Application::sharedApplication()->statusBarOrientation());
}

}  // namespace

// ---- Building

void VLImageViewerViewController::buildToolbar() {
    const double width = view()->bounds().width();
    // The controller owns the buttons and the buttons own their handlers, so a strong reference in
    // a handler would form a cycle and keep the viewer alive.
    std::weak_ptr<VLImageViewerViewController> weak = me();
    toolbar_ = pf::Toolbar::create();
    toolbar_->setFrame({0, kStatusBarHeight, width, kToolbarHeight});
    toolbar_->setTranslucent(true);
    toolbar_->setBarTintColor(pf::Color::blackColor());
    view()->addSubview(toolbar_);

    fakeStatusBar_ = pf::View::create({0, 0, width, kStatusBarHeight});
    fakeStatusBar_->setBackgroundColor(pf::Color::blackColor());

    titleLabel_ = pf::Label::create({0, 0, kGesturesTitleWidth, kToolbarHeight});
    titleLabel_->setBackgroundColor(pf::Color::clearColor());
    titleLabel_->setTextColor(pf::Color::whiteColor());
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    titleLabel_->setTextAlignment(pf::TextAlignment::Center);
    titleBarButton_ = pf::BarButtonItem::withCustomView(titleLabel_);
    titleBarButton_->setWidth(kGesturesTitleWidth);

    doneButton_ = pf::BarButtonItem::withTitle(VLLocalizedString("Done"), pf::BarButtonItemStyle::Plain, [weak] {
        if (auto s = weak.lock()) s->doneButtonPressed(s->doneButton_);
    });
    doneButton_->setTintColor(pf::Color::whiteColor());
    const long language = currentVLLanguage();
    if (!gesturesOnPad() && std::find(std::begin(kGesturesLongDoneLanguages), std::end(kGesturesLongDoneLanguages),
                                      language) != std::end(kGesturesLongDoneLanguages))
        doneButton_->setWidth(kGesturesLongDoneWidth);

    // The "off" picture is only a starting value; toolbarItemsForCurrentState chooses again from
    // the cast state.
    chromecastBarButton_ = pf::BarButtonItem::withImage(pf::Image::imageNamed(kVLViewerCastOffImage),
                                                        pf::BarButtonItemStyle::Plain, [weak] {
                                                            if (auto s = weak.lock())
                                                                s->chromecastButtonPressed(s->chromecastBarButton_);
                                                        });
    chromecastBarButton_->setWidth(kGesturesButtonWidth);
    slideshowBarButton_ = pf::BarButtonItem::withImage(pf::Image::imageNamed(kVLViewerSlideshowImage),
                                                       pf::BarButtonItemStyle::Plain, [weak] {
                                                           if (auto s = weak.lock())
                                                               s->slideshowButtonPressed(s->slideshowBarButton_);
                                                       });
    slideshowBarButton_->setWidth(kGesturesButtonWidth);
    slideshowBarButton_->setTintColor(pf::Color::whiteColor());
    nowPlayingBarButton_ = pf::BarButtonItem::withImage(pf::Image::imageNamed(kVLViewerNowPlayingImage),
                                                        pf::BarButtonItemStyle::Plain, [weak] {
                                                            if (auto s = weak.lock())
                                                                s->nowPlayingButtonPressed(s->nowPlayingBarButton_);
                                                        });
    nowPlayingBarButton_->setWidth(kGesturesButtonWidth);
    nowPlayingBarButton_->setTintColor(pf::Color::whiteColor());

    downloadPhotoProgressView_ = pf::ProgressView::create(pf::ProgressViewStyle::Bar);
    downloadPhotoProgressView_->setFrame({0, 0, width, 3});
    downloadPhotoProgressView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth |
                                                    pf::kAutoresizingFlexibleBottomMargin);
    downloadPhotoProgressView_->setHidden(true);
    view()->addSubview(downloadPhotoProgressView_);
}

void VLImageViewerViewController::buildPinchStage() {
    // Prepares the layers of pinch-to-close, from back to front: the placeholder with the picture
    // of the screen below, the helper view as a dimming backdrop, and the photo inside it. The
    // first two stay hidden until transformDidStartAtLocation shows them.
    const pf::Rect bounds = view()->bounds();
    const unsigned long flexible = pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight;
    placeholder_ = std::make_shared<pf::ImageView>(bounds);
    placeholder_->setAutoresizingMask(flexible);
    placeholder_->setBackgroundColor(pf::Color::blackColor());
    placeholder_->setContentMode(pf::ContentMode::BottomRight);
    placeholder_->setHidden(true);
    view()->addSubview(placeholder_);
    helperView_ = pf::View::create(bounds);
    helperView_->setAutoresizingMask(flexible);
    helperView_->setBackgroundColor(pf::Color::clearColor());
    helperView_->setHidden(true);
    view()->addSubview(helperView_);
    imageView_ = std::make_shared<pf::ImageView>(helperView_->bounds());
    imageView_->setContentMode(pf::ContentMode::ScaleAspectFit);
    helperView_->addSubview(imageView_);

    std::weak_ptr<VLImageViewerViewController> weak = me();
    rotationRecognizer_ = pf::RotationGestureRecognizer::create([weak](pf::GestureRecognizer& r) {
        if (auto s = weak.lock()) s->rotate(static_cast<pf::RotationGestureRecognizer&>(r));
    });
    pinchRecognizer_ = pf::PinchGestureRecognizer::create([weak](pf::GestureRecognizer& r) {
        if (auto s = weak.lock()) s->pinch(static_cast<pf::PinchGestureRecognizer&>(r));
    });
    for (const std::shared_ptr<pf::GestureRecognizer>& r : {std::shared_ptr<pf::GestureRecognizer>(rotationRecognizer_),
                                                            std::shared_ptr<pf::GestureRecognizer>(pinchRecognizer_)}) {
        // As their delegate, the controller decides in gestureRecognizerShouldBegin when these two
        // may start, and lets them run at the same time.
        r->setDelegate(me());
        view()->addGestureRecognizer(r);
    }
    // While there is no image here, a pinch that begins before the delayed capture has run makes
    // transformDidStartAtLocation do the capture itself.
    placeholder_->setImage(nullptr);
    rescheduleGridCapture();
}

void VLImageViewerViewController::buildRecognizers() {
    std::weak_ptr<VLImageViewerViewController> weak = me();
    tapRecognizer_ = pf::TapGestureRecognizer::create([weak](pf::GestureRecognizer&) {
        if (auto s = weak.lock()) s->userTap();
    });
    tapRecognizer_->setNumberOfTapsRequired(1);
    doubleTapRecognizer_ = pf::TapGestureRecognizer::create([weak](pf::GestureRecognizer& r) {
        auto s = weak.lock();
        // The page is looked up when the tap happens, not when the recognizer is built, because it
        // changes as the user moves through the photos. The point is given in that page's image
        // coordinates, which userDoubleTap passes on to its zoom.
        if (!s || !s->currentPage_) return;
        s->userDoubleTap(r.locationInView(s->currentPage_->bigImageView().get()));
    });
    doubleTapRecognizer_->setNumberOfTapsRequired(2);
    swipeGestureRecognizer_ = pf::SwipeGestureRecognizer::create([weak](pf::GestureRecognizer&) {
        if (auto s = weak.lock()) s->userSwipe();
    });
    // Vertical swipes only, so sideways movement is left to the paging container.
    swipeGestureRecognizer_->setDirection(pf::kSwipeGestureRecognizerDirectionUp |
                                          pf::kSwipeGestureRecognizerDirectionDown);
    for (const std::shared_ptr<pf::GestureRecognizer>& r :
         {std::shared_ptr<pf::GestureRecognizer>(tapRecognizer_),
          std::shared_ptr<pf::GestureRecognizer>(doubleTapRecognizer_),
          std::shared_ptr<pf::GestureRecognizer>(swipeGestureRecognizer_)}) {
        r->setDelegate(me());
        view()->addGestureRecognizer(r);
    }
}

// ---- Toolbar

std::vector<std::shared_ptr<pf::BarButtonItem>> VLImageViewerViewController::toolbarItemsForCurrentState() {
    // Fresh spaces are made for each list, while the buttons are the ones kept by buildToolbar.
    // The two spaces share the free width and hold the title between Done and the buttons on the
    // right.
    auto flexible = [] { return pf::BarButtonItem::withSystemItem(pf::BarButtonSystemItem::FlexibleSpace, {}); };
    std::vector<std::shared_ptr<pf::BarButtonItem>> items{doneButton_, flexible(), titleBarButton_, flexible()};
    auto neighbours = imageViewerNeighbours();
    // The cast button is left out altogether when casting does not offer it; otherwise its picture
    // is chosen anew, so the list has to be rebuilt after the cast state changes.
    if (neighbours->shouldDisplayStreamingButton()) {
        chromecastBarButton_->setImage(
            pf::Image::imageNamed(neighbours->isCastConnected() ? kVLViewerCastOnImage : kVLViewerCastOffImage));
        chromecastBarButton_->setTintColor(pf::Color::whiteColor());
        items.push_back(chromecastBarButton_);
    }
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    if (delegate && delegate->mediaItem()) items.push_back(nowPlayingBarButton_);
    items.push_back(slideshowBarButton_);
    return items;
}

void VLImageViewerViewController::showAndHideToolbarsAfterDelay(double delay) {
    // Must come before the hide is queued: showing cancels a pending hide and would otherwise
    // cancel the new one.
    showToolbarsAnimated(true);
    std::weak_ptr<VLImageViewerViewController> weak = me();
    // The extra tenth of a second is added to the wait, so a delay of 3 hides the bars after 3.1
    // s.
    pf::RunLoop::main().after(delay + 0.1, this, kGesturesHideToolbars, pf::Value(), [weak] {
        if (auto s = weak.lock()) s->hideToolbars();
    });
}

void VLImageViewerViewController::cancelToolbarsAnimations() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this, kGesturesHideToolbars, pf::Value());
}

void VLImageViewerViewController::showToolbarsAnimated(bool animated) {
    cancelToolbarsAnimations();
    if (!toolbar_) return;
    // The block holds the two views themselves and not the controller, so a running fade does not
    // prolong the viewer's life.
    auto toolbar = toolbar_;
    auto strip = fakeStatusBar_;
    auto show = [toolbar, strip] {
        toolbar->setAlpha(static_cast<float>(kToolbarAlpha));
        strip->setAlpha(1);
    };
    // The immediate form sets the two alphas only and leaves the system status bar as it is.
    if (!animated) {
        show();
        return;
    }
    pf::View::animateWithDuration(kToolbarFade, show);
    pf::Application::sharedApplication()->setStatusBarHidden(false, pf::StatusBarAnimation::Fade);
}

void VLImageViewerViewController::hideToolbars() {
    // Returning before the next hide is queued also ends the repetition when there is no toolbar.
    if (!toolbar_) return;
    // Drops a hide that is still waiting, so that at most one is queued however often this is
    // called.
    cancelToolbarsAnimations();
    // The quiet viewer hides its bars again every 3 s until a show cancels it.
    std::weak_ptr<VLImageViewerViewController> weak = me();
    pf::RunLoop::main().after(kToolbarsShowTime, this, kGesturesHideToolbars, pf::Value(), [weak] {
        if (auto s = weak.lock()) s->hideToolbars();
    });
    if (shouldHideStatusBar_)
        pf::Application::sharedApplication()->setStatusBarHidden(true, pf::StatusBarAnimation::Fade);
    auto toolbar = toolbar_;
    auto strip = fakeStatusBar_;
    pf::View::animateWithDuration(kToolbarFade, [toolbar, strip] {
        toolbar->setAlpha(0);
        strip->setAlpha(0);
    });
}

void VLImageViewerViewController::dismissPopoversAndModals() {
    // Each member is emptied before its popover is dismissed, so code that runs during the
    // dismissal finds null, and a second call has nothing left to dismiss.
    for (auto* popover : {&popoverCtrl_, &nowPlayingPopoverController_})
        if (auto held = std::exchange(*popover, nullptr)) held->dismissPopoverAnimated(false);
    if (presentedViewController()) dismissViewControllerAnimated(false);
}

void VLImageViewerViewController::viewWillLayoutSubviews() {
    VLBackgroundPlaybackViewController::viewWillLayoutSubviews();
    const double width = view()->bounds().width();
    // Layout can run before buildToolbar has made the bars, hence the checks. Only the width
    // follows the view; the heights and the top offsets are fixed.
    if (toolbar_) toolbar_->setFrame({0, kStatusBarHeight, width, kToolbarHeight});
    if (fakeStatusBar_) fakeStatusBar_->setFrame({0, 0, width, kStatusBarHeight});
}

// ---- Touches

bool VLImageViewerViewController::shouldReceiveTouch(const std::shared_ptr<pf::GestureRecognizer>&,
                                                     const std::shared_ptr<pf::Touch>& touch) {
    // A touch on the visible bar belongs to its buttons and must not also count as a tap or swipe
    // on the photo. Once the bar has faded to alpha 0, the same area takes gestures again, so a
    // tap there can bring the bar back.
    if (touch && toolbar_ && toolbar_->alpha() > 0) {
        const pf::Point p = touch->locationInView(view().get());
        if (toolbar_->frame().containsPoint(p)) return false;
    }
    return true;
}

bool VLImageViewerViewController::gestureRecognizerShouldBegin(const std::shared_ptr<pf::GestureRecognizer>& r) {
    // Closing by pinch is offered only when it is enabled and the container itself is not zoomed.
    // Every other recognizer may always begin.
    if (r == pinchRecognizer_ || r == rotationRecognizer_)
        return pinchGestureEnabled_ && containerView_ && containerView_->zoomScale() == 1.0;
    return true;
}

bool VLImageViewerViewController::shouldRecognizeSimultaneouslyWithGestureRecognizer(
    const std::shared_ptr<pf::GestureRecognizer>& r, const std::shared_ptr<pf::GestureRecognizer>&) {
    // Lets the photo be shrunk and turned in one movement; without it, whichever recognizer
    // started first would shut the other out.
    return r == pinchRecognizer_ || r == rotationRecognizer_;
}

void VLImageViewerViewController::userTap() {
    // Stopping the slideshow is not enough by itself: a page step may already be queued on the run
    // loop, so both kinds of queued step are cancelled too.
    disableSlideshow();
    auto& loop = pf::RunLoop::main();
    loop.cancelPreviousPerformRequests(this, kGesturesScrollToNextPage, pf::Value());
    loop.cancelPreviousPerformRequests(this, kGesturesWaitAndShowNext, pf::Value());
    showAndHideToolbarsAfterDelay(kToolbarsShowTime);
}

// Stops the slideshow just as a tap does, but leaves the bars as they are.
void VLImageViewerViewController::userSwipe() {
    disableSlideshow();
    auto& loop = pf::RunLoop::main();
    loop.cancelPreviousPerformRequests(this, kGesturesScrollToNextPage, pf::Value());
    loop.cancelPreviousPerformRequests(this, kGesturesWaitAndShowNext, pf::Value());
}

void VLImageViewerViewController::userDoubleTap(pf::Point point) {
    disableSlideshow();
    pf::RunLoop::main().cancelPreviousPerformRequests(this, kGesturesScrollToNextPage, pf::Value());
    if (!currentPage_) return;
    // Toggles between two states: a page enlarged beyond its fit goes back to it, and a page at or
    // below its fit is enlarged around the tap.
    if (currentPage_->zoomScale() > currentPage_->fitRatio()) {
        currentPage_->zoomToFitInAnimated(true);
        return;
    }
    // A tap at (100, 50) gives the rectangle {99, 49, 2, 2}, which has the tapped spot at its
    // centre.
    currentPage_->zoomToRect({point.x - 1, point.y - 1, 2, 2}, true);
}

void VLImageViewerViewController::viewerDidZoom(const std::shared_ptr<VLPhotoSlideView>& page) {
    // Zooms of the neighbouring pages, and those made before the viewer has appeared, are not the
    // user's doing and must not stop the slideshow.
    if (page != currentPage_ || !viewAppeared_) return;
    disableSlideshow();
    pf::RunLoop::main().cancelPreviousPerformRequests(this, kGesturesScrollToNextPage, pf::Value());
}

// ---- Pinch to close

void VLImageViewerViewController::pinch(pf::PinchGestureRecognizer& r) {
    // When a finger is lifted, switching the recognizer off and on cancels the gesture. The end
    // states are let through because they may come with fewer than two touches and still have to
    // settle the photo.
    if (r.numberOfTouches() < 2 && r.state() != pf::GestureRecognizer::State::Ended &&
        r.state() != pf::GestureRecognizer::State::Cancelled) {
        r.setEnabled(false);
        r.setEnabled(true);
        return;
    }
    switch (r.state()) {
        case pf::GestureRecognizer::State::Began:
            // firstZoomAction_ is 0 while undecided, 1 when the pinch is left to the page's own
            // zoom, and 2 when it closes the viewer. An enlarged page starts at 1, so pinching it
            // smaller does not close the viewer.
            firstZoomAction_ = currentPage_ && currentPage_->zoomScale() > currentPage_->fitRatio() ? 1 : 0;
            break;
        case pf::GestureRecognizer::State::Changed:
            // The first change away from 1 settles the direction for the whole gesture. A scale of
            // exactly 1 leaves it open until the next call.
            if (firstZoomAction_ == 0) {
                if (r.scale() < 1) {
                    firstZoomAction_ = 2;
                    transformDidStartAtLocation(r.locationInView(view().get()));
                } else if (r.scale() > 1) {
                    firstZoomAction_ = 1;
                    return;
                }
            }
            if (firstZoomAction_ == 2) {
                // The recognizer is set back to 1 after each step, so its scale is the change
                // since the last call and is multiplied in: steps of 0.9 and 0.8 leave the photo
                // at 0.72. Without the reset, earlier steps would be counted again.
                const pf::AffineTransform t = imageView_->transform().scale(r.scale(), r.scale());
                imageView_->setTransform(t);
                // Reads the scale out of the matrix regardless of rotation: at scale 0.5 turned by
                // 30 degrees the two terms are about 0.433 and 0.25 in size, and the root of their
                // squares is 0.5.
                scale_ = std::sqrt(t.a * t.a + t.c * t.c);
                r.setScale(1);
                imageView_->setCenter(r.locationInView(view().get()));
                // The backdrop fades with the photo: at scale 0.6 it is 60 percent black and the
                // screen behind begins to show. The clamp covers a photo spread beyond its full
                // size.
                helperView_->setBackgroundColor(pf::Color::colorWithWhite(0, std::clamp(scale_, 0.0, 1.0)));
            }
            break;
        case pf::GestureRecognizer::State::Ended:
        case pf::GestureRecognizer::State::Cancelled:
            if (firstZoomAction_ == 2) transformsDidFinish();
            break;
        default:
            break;
    }
}

void VLImageViewerViewController::rotate(pf::RotationGestureRecognizer& r) {
    // Turning counts only after the pinch has chosen to close; until then the image view is not on
    // show.
    if (firstZoomAction_ != 2) return;
    switch (r.state()) {
        case pf::GestureRecognizer::State::Began:
        case pf::GestureRecognizer::State::Changed:
            imageView_->setTransform(imageView_->transform().rotate(r.rotation()));
            // Reset for the same reason as the pinch's scale: each call adds only the angle turned
            // since the last one.
            r.setRotation(0);
            imageView_->setCenter(r.locationInView(view().get()));
            break;
        case pf::GestureRecognizer::State::Ended:
        case pf::GestureRecognizer::State::Cancelled:
            transformsDidFinish();
            break;
        default:
            break;
    }
}

void VLImageViewerViewController::transformDidStartAtLocation(pf::Point point) {
    // Keeps a second start from resetting the photo's transform in mid-gesture.
    if (isTransforming_) return;
    isTransforming_ = true;
    // If the delayed capture is still waiting, it is done now, because the closing animation needs
    // targetFrame_ from it.
    if (hasSelectorToPerform_ || !placeholder_->image()) {
        pf::RunLoop::main().cancelPreviousPerformRequests(this, kGesturesCaptureGrid, pf::Value());
        capturePreviousViewControllerImage();
    }
    // The screen the viewer covers is drawn behind the shrinking photo, as it
    // stands now, so the photo closes into it rather than into black.
    if (auto below = presentingViewController()) {
        if (auto belowView = below->view(); belowView && !belowView->bounds().isEmpty()) {
            prevViewControllerImage_ = pf::snapshotView(*belowView);
            placeholder_->setImage(prevViewControllerImage_);
        }
    }
    placeholder_->setHidden(false);
    // Two calls in this order leave the helper view on top, with the photo and its backdrop over
    // the picture of the screen below.
    view()->bringSubviewToFront(placeholder_);
    view()->bringSubviewToFront(helperView_);
    helperView_->addSubview(imageView_);
    pf::ImagePtr full = currentPage_ ? currentPage_->fullImage() : nullptr;
    if (full) {
        imageView_->setImage(full);
        imageView_->setContentMode(pf::ContentMode::ScaleAspectFit);
    } else {
        // Without the full picture the thumbnail stands in, or nothing if there is no item. It is
        // centred at its own size instead of being stretched.
        ItemPtr item = currentItem();
        imageView_->setImage(item ? item->thumbImage() : nullptr);
        imageView_->setContentMode(pf::ContentMode::Center);
    }
    // The identity must come before the frame, since a frame set under a leftover rotation or
    // scale would not give the intended bounds.
    imageView_->setTransform(pf::AffineTransform::identity());
    imageView_->setFrame(view()->bounds());
    auto nav = navigationController();
    const pf::View* target = nav ? nav->view().get() : view().get();
    imageView_->setCenter(view()->convertPointToView(point, target));
    helperView_->setHidden(false);
    // Starts fully black, which matches scale 1, so the screen behind appears gradually as pinch
    // lowers the alpha.
    helperView_->setBackgroundColor(pf::Color::blackColor());
}

void VLImageViewerViewController::transformsDidFinish() {
    // Pinch and rotation both end here, one after the other when they were used together; the flag
    // lets only the first one start an animation.
    if (isAnimationPending_) return;
    isAnimationPending_ = true;
    std::weak_ptr<VLImageViewerViewController> weak = me();
    auto imageView = imageView_;
    auto helper = helperView_;
    // The scale is a product of the pinch's steps: one that rounds to the threshold is at it.
    if (scale_ < kShrinkToCloseScale - kGesturesScaleTolerance) {
        // A centred thumbnail keeps its own size and would spill over the edges of the shrinking
        // frame if it were not clipped.
        if (imageView->contentMode() == pf::ContentMode::Center) imageView->setClipsToBounds(true);
        const double angle = angleForDeviceOrientation();
        const pf::Rect target = targetFrame_;
        pf::View::animateWithDuration(
            kShrinkAnimationDuration,
            [imageView, helper, angle, target] {
                imageView->setTransform(pf::AffineTransform::makeRotation(angle));
                imageView->setFrame(target);
                helper->setBackgroundColor(pf::Color::clearColor());
            },
            [weak](bool) {
                auto s = weak.lock();
                if (!s) return;
                s->helperView_->setHidden(true);
                s->placeholder_->setHidden(true);
                s->imageView_->setTransform(pf::AffineTransform::identity());
                s->imageView_->setFrame(s->view()->bounds());
                // Takes the photo out of the helper view; the next transformDidStartAtLocation
                // puts it back there.
                s->view()->addSubview(s->imageView_);
                s->isTransforming_ = false;
                s->isAnimationPending_ = false;
                auto application = pf::Application::sharedApplication();
                application->setStatusBarHidden(false);
                application->setStatusBarStyle(pf::StatusBarStyle::Default);
                // Cancels everything queued for this viewer, including the hide that keeps queuing
                // itself, so no delayed call touches it after it has closed.
                pf::RunLoop::main().cancelPreviousPerformRequests(s.get());
                s->terminateCaching();
                // Told last, because the delegate may let go of the viewer; the local strong
                // reference keeps it alive until this block returns.
                if (auto d = s->delegate()) d->viewerViewControllerDone(*s, false);
            });
        return;
    }
    const pf::Rect bounds = view()->bounds();
    pf::View::animateWithDuration(
        kShrinkAnimationDuration,
        [imageView, helper, bounds] {
            imageView->setTransform(pf::AffineTransform::identity());
            imageView->setFrame(bounds);
            imageView->setCenter({bounds.midX(), bounds.midY()});
            helper->setBackgroundColor(pf::Color::blackColor());
        },
        [weak](bool finished) {
            auto s = weak.lock();
            if (!s || !finished) return;
            // The page underneath is brought to its fit before the stage is hidden, so the photo
            // does not change size when the live page takes over.
            if (s->currentPage_) s->currentPage_->zoomToFitInAnimated(false);
            s->helperView_->setHidden(true);
            s->placeholder_->setHidden(true);
            s->isTransforming_ = false;
            s->isAnimationPending_ = false;
            // The next pinch starts undecided and at full size; an old scale_ would otherwise
            // decide the outcome of a gesture that ends before changing it.
            s->firstZoomAction_ = 0;
            s->scale_ = 1;
        });
}

void VLImageViewerViewController::capturePreviousViewControllerImage() {
    // Cleared before the early returns, so the delayed request counts as used even when nothing
    // could be captured. In those cases the earlier frames stay in force.
    hasSelectorToPerform_ = false;
    if (!pinchGestureEnabled_) return;
    auto d = delegate();
    auto photo = std::dynamic_pointer_cast<VLPhotoItem>(currentItem());
    if (!d || !photo) return;
    const std::optional<pf::Dictionary> info = d->infoDidChangeInViewController(*this, photo);
    if (!info) return;
    if (auto frame = (*info)["frameValue"].objectAs<pf::GeometryValue>()) {
        // The frame is kept as the delegate gave it, so willRotateToInterfaceOrientation can map
        // it afresh instead of mapping an already mapped one.
        originalFrame_ = frame->rectValue();
        targetFrame_ = adjustRectAccordingToDeviceOrientation(originalFrame_);
    }
    targetImageView_ = (*info)["imageView"].objectAs<pf::View>();
}

// ---- Orientation helpers

double VLImageViewerViewController::angleForDeviceOrientation() const {
    // Gives the angle the photo takes as it closes. The phone treats orientation 1 as upright and
    // turns by a quarter in 3 and 4; the pad treats 3 and 4 as upright and turns by a quarter in 1
    // and 2.
    constexpr double half = std::numbers::pi / 2;
    const bool pad = gesturesOnPad();
    switch (gesturesBarOrientation()) {
        case 1:
            return pad ? half : 0;
        case 2:
            return pad ? -half : std::numbers::pi;
        case 3:
            return pad ? 0 : -half;
        case 4:
            return pad ? 0 : half;
        default:
            return 0;
    }
}

pf::Rect VLImageViewerViewController::adjustRectAccordingToDeviceOrientation(const pf::Rect& rect) const {
    const pf::Rect bar = pf::Application::sharedApplication()->statusBarFrame();
    // The shorter side is the bar's thickness whichever way round its frame is reported: 20 for
    // both 320 by 20 and 20 by 320.
    const double s = std::min(bar.width(), bar.height());
    const pf::Size v = helperView_ ? helperView_->bounds().size : pf::Size{};
    const double x = rect.origin.x, y = rect.origin.y, w = rect.width(), h = rect.height();
    // Only the origin is mapped; width and height are returned as they came. On a phone with a 320
    // by 480 helper view, {10, 20, 100, 100} moves to (210, 360) in orientation 2 and to (200, 10)
    // in orientation 3. Any unlisted orientation leaves it where it is.
    pf::Point origin{x, y};
    if (gesturesOnPad()) {
        switch (gesturesBarOrientation()) {
            case 1:
                // The pad's cases also allow for the bar: with a helper view 768 wide and a bar of
                // 20, y = 20 and h = 100 give x = 768 - 120 - 20 = 628.
                origin = {v.width - (y + h) - s, x};
                break;
            case 2:
                origin = {y + s, v.height - (x + w)};
                break;
            case 3:
            case 4:
                origin = {x, y + s};
                break;
            default:
                break;
        }
    } else {
        switch (gesturesBarOrientation()) {
            case 2:
                origin = {v.width - (x + w), v.height - (y + h)};
                break;
            case 3:
                origin = {v.width - (y + h), x};
                break;
            case 4:
                origin = {y, v.height - (x + w)};
                break;
            default:
                break;
        }
    }
    return {origin.x, origin.y, w, h};
}

pf::ImagePtr VLImageViewerViewController::rotateImage(const pf::ImagePtr& image) const {
    // A missing picture gives null, so a rotation before any snapshot simply clears the
    // placeholder.
    if (!image) return nullptr;
    const double W = image->size().width, H = image->size().height;
    constexpr double half = std::numbers::pi / 2;
    double angle = 0;
    bool swap = false;
    const bool pad = gesturesOnPad();
    switch (gesturesBarOrientation()) {
        case 1:
            angle = pad ? -half : 0, swap = pad;
            break;
        case 2:
            angle = pad ? half : std::numbers::pi, swap = pad;
            break;
        case 3:
            angle = pad ? 0 : -half, swap = !pad;
            break;
        case 4:
            angle = pad ? 0 : half, swap = !pad;
            break;
        default:
            break;
    }
    // A quarter turn exchanges the sides: a 320 by 480 picture needs a 480 by 320 canvas, or its
    // ends would be cut off.
    const pf::Size canvas = swap ? pf::Size{H, W} : pf::Size{W, H};
    auto context = pf::GraphicsContext::createImageContext(canvas, false, 1);
    if (!context) return nullptr;
    // The origin goes to the canvas centre first, so the flip and the turn happen about the
    // middle, and the picture is then drawn from -W/2, -H/2 to be centred on it. In another order
    // it would swing off the canvas.
    context->translateCTM(canvas.width / 2, canvas.height / 2);
    context->scaleCTM(1, -1);
    context->rotateCTM(angle);
    context->drawImage(*image, {-W / 2, -H / 2, W, H});
    return context->makeImage();
}

// ---- Rotation

unsigned long VLImageViewerViewController::supportedInterfaceOrientations() const {
    return pf::kInterfaceOrientationMaskAll;
}

void VLImageViewerViewController::cancelAllAnimations() {
    isAnimating_ = false;
    disableSlideshow();
    // Naming only the owner removes all its delayed calls, the toolbar hide among them;
    // willRotateToInterfaceOrientation therefore queues that one again.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    // Ends a half-finished scroll exactly on a page: with a container 320 wide, page 1 is at x =
    // 320.
    if (containerView_)
        containerView_->setContentOffset(
            {containerView_->frame().width() * currentPage(), containerView_->contentOffset().y}, false);
    if (isViewLoaded()) {
        view()->layer()->removeAllAnimations();
        // Goes one level down only; animations on deeper layers are not removed here.
        for (const auto& sub : view()->layer()->sublayers())
            if (sub) sub->removeAllAnimations();
    }
}

void VLImageViewerViewController::willRotateToInterfaceOrientation(pf::InterfaceOrientation, double) {
    // Both states are read before cancelAllAnimations, which stops the slideshow and clears
    // isAnimating_; read afterwards, they could not tell didRotateFromInterfaceOrientation what to
    // resume.
    resumeSlideshowAfterRotation_ = slideShowState() == kSlideshowRunning;
    rotatedWhileAnimating_ = isAnimating_;
    cancelAllAnimations();
    // The neighbours are hidden so that they do not slide across the screen while the container
    // changes its width.
    if (prevPage_) prevPage_->setHidden(true);
    if (nextPage_) nextPage_->setHidden(true);
    // Works from the unrotated snapshot each time, so turns do not pile up over several rotations.
    if (placeholder_) placeholder_->setImage(rotateImage(prevViewControllerImage_));
    targetFrame_ = adjustRectAccordingToDeviceOrientation(originalFrame_);
    // The new layout changes the page's zoom, and that must not be taken for a zoom by the user,
    // which would stop the slideshow.
    if (currentPage_) currentPage_->setIgnoreZoomCallbacks(true);
    std::weak_ptr<VLImageViewerViewController> weak = me();
    pf::RunLoop::main().after(kToolbarsShowTime, this, kGesturesHideToolbars, pf::Value(), [weak] {
        if (auto s = weak.lock()) s->hideToolbars();
    });
}

void VLImageViewerViewController::willAnimateRotationToInterfaceOrientation(pf::InterfaceOrientation orientation,
                                                                            double) {
    updateLayoutForOrientation(orientation);
}

void VLImageViewerViewController::didRotateFromInterfaceOrientation(pf::InterfaceOrientation) {
    if (prevPage_) prevPage_->setHidden(false);
    if (nextPage_) nextPage_->setHidden(false);
    if (currentPage_) currentPage_->setIgnoreZoomCallbacks(false);
    // Resumes only what the rotation interrupted, and only while the viewer is on screen. A
    // rotation that cut into a page change takes the separate path, since that change was left
    // unfinished.
    if (resumeSlideshowAfterRotation_ && viewAppeared_) {
        initSlideshow();
        if (rotatedWhileAnimating_) {
            rotatedWhileAnimating_ = false;
            resumeSlideShowAfterRotate();
        } else {
            resumeSlideShow();
        }
    }
}

void VLImageViewerViewController::updateLayoutForOrientation(pf::InterfaceOrientation orientation) {
    if (!containerView_ || !currentPage_) return;
    // Asked before the frames change, because the fit ratio depends on the page's size and the
    // answer would otherwise refer to the new layout.
    const bool wasAtFit = currentPage_->zoomScale() <= currentPage_->fitRatio();
    const double width = view()->bounds().width();
    toolbar_->setFrame({0, kStatusBarHeight, width, kToolbarHeight});
    fakeStatusBar_->setFrame({0, 0, width, kStatusBarHeight});
    containerView_->setFrame(frameForComponent(0, orientation));
    const pf::Rect frame = containerView_->frame();
    // Room for the previous, current and next page side by side: a frame 320 wide gives a content
    // width of 960. The size is set before the pages are centred, as the middle position depends
    // on it.
    containerView_->setContentSize({3 * frame.width(), frame.height()});
    centerPagesForced(true);
    layoutPages();
    // A page that filled its old frame is fitted to the new one, while one the user had enlarged
    // is not refitted. The neighbours, not being looked at, are always refitted, without
    // animation.
    if (wasAtFit) currentPage_->zoomToFitInAnimated(true);
    nextPage_->zoomToFitInAnimated(false);
    prevPage_->zoomToFitInAnimated(false);
    if (gesturesOnPad()) {
        std::weak_ptr<VLImageViewerViewController> weak = me();
        pf::RunLoop::main().after(kToolbarsShowTime, this, kGesturesHideToolbars, pf::Value(), [weak] {
            if (auto s = weak.lock()) s->hideToolbars();
        });
    } else {
        toolbar_->setItems(toolbarItemsForCurrentState());
    }
}
