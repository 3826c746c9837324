// The slideshow's page changes by transition (Cube and Origami through the
// utility view, Curl, Dissolve), the option and now-playing screens beside
// the show, and casting the shown photo. Main thread.

#include <numbers>

#include "app/core/VLBaseItem.h"
#include "app/core/VLCacheManager.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/viewer/VLImageViewerNeighbours.h"
#include "app/viewer/VLImageViewerViewController.h"
#include "app/viewer/VLPhotoSlideshowUtilities.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Toolbar.h"

namespace {

bool slideshowOnPad() {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

}  // namespace

// ---- Transitions

bool VLImageViewerViewController::runTransitionToPage(long slot) {
    // True means a transition has taken over the page change and finishTransition will complete
    // it; false leaves moveToPage to scroll there itself. Wipe is that plain scroll, so it returns
    // before anything is touched.
    const long kind = selectedTransition();
    if (kind == VLSlideshowTransitionWipe) return false;
    if (popoverCtrl_) dismissPopover(popoverCtrl_);
    const bool forward = currentPage() < slot;
    // The slot serves here as a direction. With the shown photo in slot 1, a change to slot 2
    // brings in the next page and a change to slot 0 the previous one.
    VLPhotoSlideViewPtr incoming = forward ? nextPage_ : prevPage_;
    if (!incoming || !currentPage_) return false;
    // While this is set, the Done, slideshow and cast buttons do nothing. The incoming page
    // carries its target slot in its tag, because finishTransition runs later and reads the
    // destination from there.
    isAnimating_ = true;
    animatedPage_ = incoming;
    incoming->setTag(slot);
    // An overlay left from an earlier transition goes first. Its delegate is cleared on the way
    // out, so a late callback from it can't finish the new transition.
    disposeAnimationView();
    const pf::Rect bounds = view()->bounds();
    // The completion blocks hold the viewer weakly: a running animation must not keep a closed
    // viewer alive, and once the viewer is gone they do nothing.
    std::weak_ptr<VLImageViewerViewController> weak = me();
    switch (kind) {
        case VLSlideshowTransitionCube:
        case VLSlideshowTransitionOrigami: {
            auto utility = VLAnimationUtilityView::create(bounds);
            utility->setBackgroundColor(pf::Color::blackColor());
            view()->addSubview(utility);
            view()->bringSubviewToFront(utility);
            // A view has one parent, so this takes the current page out of the container. That is
            // why animationDidFinish calls finishTransition(true), which puts it back.
            utility->addSubview(currentPage_);
            currentPage_->setFrame(utility->frame());
            incoming->setFrame(bounds);
            incoming->removeFromSuperview();
            // Cube turns by direction, right for a forward change and left for a backward one.
            // Origami uses one animation for both.
            const long animation = kind == VLSlideshowTransitionOrigami ? VLAnimationUtilityView::kOrigami
                                                                        : (forward ? VLAnimationUtilityView::kCubeRight
                                                                                   : VLAnimationUtilityView::kCubeLeft);
            utility->animateToView(incoming, animation, kCubeDuration);
            utility->setDelegate(me());
            animationView_ = utility;
            return true;
        }
        case VLSlideshowTransitionCurl: {
            animationView_ = pf::View::create(bounds);
            animationView_->setUserInteractionEnabled(false);
            animationView_->setBackgroundColor(pf::Color::clearColor());
            incoming->removeFromSuperview();
            // The incoming page starts directly beneath the container. Raising it inside the
            // animation block is the change of hierarchy that the curl animates, so it must not be
            // on top before the transition begins.
            view()->addSubview(incoming);
            view()->bringSubviewToFront(incoming);
            view()->bringSubviewToFront(containerView_);
            incoming->setFrame(bounds);
            currentPage_->setFrame(bounds);
            auto host = view();
            pf::View::transitionWithView(
                host, kCurlDuration,
                pf::kViewAnimationOptionTransitionCurlUp | pf::kViewAnimationOptionCurveLinear |
                    pf::kViewAnimationOptionAllowAnimatedContent,
                [host, incoming] { host->bringSubviewToFront(incoming); },
                [weak](bool) {
                    if (auto s = weak.lock()) s->curlAnimationEnded();
                });
            return true;
        }
        case VLSlideshowTransitionDissolve: {
            animationView_ = pf::View::create(bounds);
            animationView_->setUserInteractionEnabled(false);
            view()->addSubview(animationView_);
            view()->bringSubviewToFront(animationView_);
            // Both pages move into the overlay, the incoming one first and so underneath. Opposite
            // alpha changes over the same duration then make the cross-fade, and
            // dissolveAnimationEnded restores the alphas.
            animationView_->addSubview(incoming);
            animationView_->addSubview(currentPage_);
            incoming->setFrame(animationView_->frame());
            currentPage_->setFrame(animationView_->frame());
            currentPage_->setAlpha(1);
            incoming->setAlpha(0);
            auto outgoing = currentPage_;
            pf::View::animateWithDuration(
                kDissolveDuration,
                [outgoing, incoming] {
                    outgoing->setAlpha(0);
                    incoming->setAlpha(1);
                },
                [weak](bool) {
                    if (auto s = weak.lock()) s->dissolveAnimationEnded();
                });
            return true;
        }
        default:
            // No kind of transition: the flag must not stay set, or Done is refused for good.
            isAnimating_ = false;
            animatedPage_.reset();
            return false;
    }
}

void VLImageViewerViewController::finishTransition(bool movesCurrentPage) {
    // Shared end of the transitions: the pages go back into the container, the scroll offset jumps
    // to the target slot, and evaluateDrag turns that offset into a change of item. Taking the
    // page out of the field first leaves nothing for a second call to move.
    auto incoming = std::exchange(animatedPage_, nullptr);
    const long slot = incoming ? incoming->tag() : currentPage();
    if (incoming) {
        incoming->removeFromSuperview();
        incoming->setFrame(frameForPageViewAtIndex(static_cast<unsigned long>(slot)));
        containerView_->addSubview(incoming);
    }
    if (movesCurrentPage && currentPage_) {
        // Cube, Origami and Dissolve moved the current page out of the container; Curl left it
        // there and passes false. Slot 1 is provisional, as layoutPages places the pages again
        // once evaluateDrag has changed the item.
        currentPage_->removeFromSuperview();
        currentPage_->setFrame(frameForPageViewAtIndex(1));
        containerView_->addSubview(currentPage_);
    }
    // By now both pages have the container as their parent again, so removing the overlay takes
    // neither of them with it.
    disposeAnimationView();
    // The order sets the stacking: the container is raised first and each later view goes above
    // it, which keeps the toolbar, status bar and download progress visible over the photo. Views
    // not yet made are skipped.
    for (const auto& v : std::initializer_list<std::shared_ptr<pf::View>>{containerView_, toolbar_, fakeStatusBar_,
                                                                          downloadPhotoProgressView_})
        if (v) view()->bringSubviewToFront(v);
    // The jump is not animated, so moveToPage can't start another transition. It doesn't change
    // the item either; evaluateDrag does. Going from slot 1 to slot 2, evaluateDrag finds 2 above
    // the remembered 1, takes the next item and, if that one has neighbours on both sides, centres
    // on slot 1 again.
    moveToPage(slot, false);
    evaluateDrag();
    isAnimating_ = false;
}

void VLImageViewerViewController::animationDidStart(VLAnimationUtilityView&) {
    // A drag begun during the animation would stop the slideshow and scroll a container whose
    // pages are elsewhere, so touches stay off until the animation reports its end.
    containerView_->setUserInteractionEnabled(false);
}

void VLImageViewerViewController::animationDidFinish(VLAnimationUtilityView&) {
    // The pages are back in their slots before touches return, so a new drag meets a settled
    // container.
    finishTransition(true);
    containerView_->setUserInteractionEnabled(true);
}

void VLImageViewerViewController::animationDidCancel(VLAnimationUtilityView&) {
    containerView_->setUserInteractionEnabled(true);
}

void VLImageViewerViewController::dissolveAnimationEnded() {
    // The three pages are reused in turn, so the one faded to 0 would come back invisible. Both
    // alphas are restored before finishTransition, which clears animatedPage_ and lets
    // evaluateDrag give currentPage_ to another page.
    if (animatedPage_) animatedPage_->setAlpha(1);
    if (currentPage_) currentPage_->setAlpha(1);
    finishTransition(true);
}

void VLImageViewerViewController::curlAnimationEnded() {
    finishTransition(false);
}

void VLImageViewerViewController::disposeAnimationView() {
    if (!animationView_) return;
    // The utility view may outlive this call if something else still holds it, so it loses its
    // delegate before the field is dropped.
    if (auto utility = std::dynamic_pointer_cast<VLAnimationUtilityView>(animationView_)) utility->setDelegate(nullptr);
    animationView_->removeFromSuperview();
    animationView_.reset();
}

void VLImageViewerViewController::scrollToPreviousPage() {
    // A step forward already queued would undo this step back. The name must equal
    // kViewerScrollToNextPage, under which waitAndShowNextImageWithDelay queues it.
    pf::RunLoop::main().cancelPreviousPerformRequests(this, "scrollToNextPage", pf::Value());
    moveToPage(currentPage() - 1, true);
    rescheduleGridCapture();
}

void VLImageViewerViewController::photoLoopChanged(const pf::Notification&) {
    VLCacheManager::sharedInstance()->setPhotoSlideshowLoop(photoShouldLoop());
}

void VLImageViewerViewController::photoShuffleChanged(const pf::Notification&) {
    auto feed = VLCacheManager::sharedInstance();
    feed->setPhotoShuffleEnabled(photoShouldShuffle());
    // waitAndShowNextImageWithDelay reads both flags. The second is taken from the feed after the
    // change, so it is true exactly when the feed reports shuffle as off.
    slideshowFirstShuffleRunInCicle_ = true;
    slideshowShuffleTurnedOFF_ = !feed->photoShuffleEnabled();
}

// ---- Options

void VLImageViewerViewController::dismissPopover(std::shared_ptr<pf::PopoverController>& popover) {
    // The parameter refers to popoverCtrl_ or nowPlayingPopoverController_ itself, and the call
    // below resets that field. The local copy keeps the controller alive and non-null until both
    // comparisons there are done. An empty field makes this a no-op, so callers needn't test
    // first.
    auto held = popover;
    if (!held) return;
    held->dismissPopoverAnimated(true);
    popoverControllerDidDismissPopover(held);
}

void VLImageViewerViewController::popoverControllerDidDismissPopover(
    const std::shared_ptr<pf::PopoverController>& popover) {
    // Serves both popovers: whichever field holds the dismissed controller is emptied. An empty
    // field is what the buttons take to mean that the popover is closed.
    if (popover == popoverCtrl_) popoverCtrl_.reset();
    if (popover == nowPlayingPopoverController_) nowPlayingPopoverController_.reset();
}

void VLImageViewerViewController::slideshowButtonPressed(const std::shared_ptr<pf::BarButtonItem>&) {
    if (isAnimating_) return;
    if (nowPlayingPopoverController_ && nowPlayingPopoverController_->isPopoverVisible())
        dismissPopover(nowPlayingPopoverController_);
    // The button is a toggle: with the options open, a press closes them and returns, without
    // starting the show again.
    if (popoverCtrl_) {
        dismissPopover(popoverCtrl_);
        return;
    }
    // disableSlideshow changes the state but cancels no delayed calls, so a queued
    // scrollToNextPage would still turn the page behind the options screen.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    showToolbarsAnimated(true);
    disableSlideshow();
    auto options = VLViewControlleriPhone::create<VLSlideshowOptionViewController>();
    options->setDelegate(me());
    options->setIsStreamingOnChromecast(isRemoteStreaming_);
    if (slideshowOnPad()) {
        options->setDisplayEnvironment(2);
        auto nav = std::make_shared<pf::NavigationController>(options);
        popoverCtrl_ = std::make_shared<pf::PopoverController>(nav);
        popoverCtrl_->setDelegate(me());
        // Touches on the viewer go through to it while the options are open, which lets the same
        // toolbar button close them.
        popoverCtrl_->setPassthroughViews({view()});
        popoverCtrl_->presentPopoverFromBarButtonItem(slideshowBarButton_, pf::kPopoverArrowDirectionUp, true);
    } else {
        options->setDisplayEnvironment(0);
        presentViewController(VLNavigationViewControlleriPhone::initWithRootViewController(options), true);
    }
}

void VLImageViewerViewController::startSlideshow(VLSlideshowOptionViewController&) {
    // The options are a modal screen on the phone and a popover on the pad. Each is closed in its
    // own way before the show starts, and dismissPopover ignores an empty field.
    if (!slideshowOnPad() && presentedViewController()) dismissViewControllerAnimated(true);
    dismissPopover(popoverCtrl_);
    dismissPopover(nowPlayingPopoverController_);
    // initSlideshow must come first: it sets the running state, without which the wait started by
    // resumeSlideShow returns at once. The first-run flag is cleared last, so that this first wait
    // can still see it.
    initSlideshow();
    resumeSlideShow();
    slideshowFirstRunInCicle_ = false;
}

// ---- Music

void VLImageViewerViewController::nowPlayingButtonPressed(const std::shared_ptr<pf::BarButtonItem>&) {
    if (popoverCtrl_) dismissPopover(popoverCtrl_);
    // On the pad a second press closes the popover. The phone never has one, so there the press
    // goes on to stop the show and present the screen.
    if (nowPlayingPopoverController_) {
        nowPlayingPopoverController_->setDelegate(me());
        dismissPopover(nowPlayingPopoverController_);
        return;
    }
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    disableSlideshow();
    showToolbarsAnimated(true);
    displayNowPlaying();
}

void VLImageViewerViewController::setupNowPlayingViewController() {
    // The screen is made once and kept, while its popover is built again after dismissPopover has
    // emptied the field. If no screen comes back, displayNowPlaying shows nothing.
    if (!nowPlayingVC_) nowPlayingVC_ = imageViewerNeighbours()->makeNowPlayingScreen(me());
    if (slideshowOnPad() && !nowPlayingPopoverController_ && nowPlayingVC_) {
        nowPlayingPopoverController_ = std::make_shared<pf::PopoverController>(nowPlayingVC_);
        nowPlayingPopoverController_->setDelegate(me());
        nowPlayingPopoverController_->setPopoverContentSize({kNowPlayingWidth, kNowPlayingHeight});
        // The toolbar stays live beside the popover, so the now-playing button can be pressed
        // again to close it.
        nowPlayingPopoverController_->setPassthroughViews({toolbar_});
    }
}

void VLImageViewerViewController::displayNowPlaying() {
    setupNowPlayingViewController();
    if (!nowPlayingVC_) return;
    if (slideshowOnPad()) {
        if (nowPlayingPopoverController_)
            nowPlayingPopoverController_->presentPopoverFromBarButtonItem(nowPlayingBarButton_,
                                                                          pf::kPopoverArrowDirectionUp, true);
        return;
    }
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    presentViewController(nowPlayingVC_, true);
}

void VLImageViewerViewController::showNowPlayingAnimated(bool) {
    displayNowPlaying();
}

void VLImageViewerViewController::hideNowPlayingAnimated(bool animated) {
    // A phone dismissal sets this flag until its completion block runs, so a repeated call can't
    // dismiss the screen a second time while the first is under way.
    if (nowPlayingBeingDismissed_) return;
    if (slideshowOnPad()) {
        if (nowPlayingPopoverController_) nowPlayingPopoverController_->dismissPopoverAnimated(animated);
        return;
    }
    if (!nowPlayingVC_) return;
    if (auto presenter = nowPlayingVC_->presentingViewController()) {
        nowPlayingBeingDismissed_ = true;
        std::weak_ptr<VLImageViewerViewController> weak = me();
        presenter->dismissViewControllerAnimated(animated, [weak] {
            if (auto s = weak.lock()) s->nowPlayingBeingDismissed_ = false;
        });
    }
}

bool VLImageViewerViewController::doneButtonWasPressed() {
    if (slideshowOnPad()) {
        hideNowPlayingAnimated(true);
    } else {
        dismissViewControllerAnimated(true);
        shouldHideStatusBar_ = true;
    }
    return true;
}

// ---- Casting

bool VLImageViewerViewController::isStreamingToRemoteDevice() {
    // The answer is for the whole list: one library or local photo among fifty remote ones makes
    // it false, even while connected. Null entries are passed over, and an empty list with a
    // connection gives true.
    if (!imageViewerNeighbours()->isCastConnected()) return false;
    for (const auto& item : dataSource()) {
        if (!item || !(item->isLibraryAsset() || item->isLocalContentItem())) continue;
        // The variant whose answer the viewer acts on: "Don't show again" is stored.
        if (pf::UserDefaults::standardUserDefaults()->boolForKey(kUserDefaultsStreamOnlyRemoteFilesAlertKey))
            showStreamOnlyRemoteFilesAlertViewWithDelegate(me());
        return false;
    }
    return true;
}

void VLImageViewerViewController::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView,
                                                       long buttonIndex) {
    // The viewer may be the delegate of other alerts, hence the test of the tag. Button 0 stores
    // false under the key isStreamingToRemoteDevice reads, and the alert stays away from then on.
    if (!alertView || alertView->tag() != kVLAlertTagStreamOnlyRemoteFiles || buttonIndex != 0) return;
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setBool(false, kUserDefaultsStreamOnlyRemoteFilesAlertKey);
    defaults->synchronize();
}

void VLImageViewerViewController::chromecastButtonPressed(const std::shared_ptr<pf::BarButtonItem>&) {
    if (isAnimating_) return;
    // The popovers close and the queued steps are cancelled before the show stops, as in
    // slideshowButtonPressed, so that no page turns behind the device list.
    dismissPopover(popoverCtrl_);
    dismissPopover(nowPlayingPopoverController_);
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    showToolbarsAnimated(true);
    disableSlideshow();
    imageViewerNeighbours()->showStreamingDeviceList(me());
}

void VLImageViewerViewController::chromecastDeviceConnectionChangedNotification(const pf::Notification&) {
    // Whatever is presented goes at once and without animation; the toolbar and streaming state
    // follow in a later turn of the main queue, if the viewer still exists by then.
    if (presentedViewController()) dismissViewControllerAnimated(false);
    std::weak_ptr<VLImageViewerViewController> weak = me();
    pf::DispatchQueue::main().async([weak] {
        auto s = weak.lock();
        if (!s) return;
        if (s->toolbar_) s->toolbar_->setItems(s->toolbarItemsForCurrentState());
        // setCurrentItem streams a photo when the item changes. The one already on screen when a
        // device connects would be missed, so it is sent from here.
        s->isRemoteStreaming_ = s->isStreamingToRemoteDevice();
        if (s->isRemoteStreaming_)
            if (auto item = s->currentItem()) imageViewerNeighbours()->streamPhoto(item);
    });
}

void VLImageViewerViewController::chromecastDeviceListChangedNotification(const pf::Notification&) {
    std::weak_ptr<VLImageViewerViewController> weak = me();
    pf::DispatchQueue::main().async([weak] {
        if (auto s = weak.lock(); s && s->toolbar_) s->toolbar_->setItems(s->toolbarItemsForCurrentState());
    });
}

void VLImageViewerViewController::observeSlideshowServices() {
    // The tokens keep these observers registered until doneButtonPressed or teardown clears them.
    // The blocks hold the viewer weakly, as a strong reference stored through its own tokens would
    // keep it from being destroyed.
    std::weak_ptr<VLImageViewerViewController> weak = me();
    auto center = pf::NotificationCenter::defaultCenter();
    tokens_.push_back(center->addObserverForName(kVLStreamingDeviceConnectionChangedNotification, nullptr,
                                                 [weak](const pf::Notification& n) {
                                                     if (auto s = weak.lock())
                                                         s->chromecastDeviceConnectionChangedNotification(n);
                                                 }));
    tokens_.push_back(center->addObserverForName(kVLAvailableStreamingDeviceListChangedNotification, nullptr,
                                                 [weak](const pf::Notification& n) {
                                                     if (auto s = weak.lock())
                                                         s->chromecastDeviceListChangedNotification(n);
                                                 }));
    // A device may have been connected before the viewer opened, in which case no notification
    // comes, so the first value is worked out here.
    isRemoteStreaming_ = isStreamingToRemoteDevice();
}
