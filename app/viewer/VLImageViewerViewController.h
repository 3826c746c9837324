#pragma once

// The full-screen photo viewer of both idioms. It pages through an ordered
// list of photos over three page views side by side in a paging scroll view
// (previous, current, next), rotating them after each page change so that
// the current photo is again in a known slot; which photo is which is the
// cache manager's photo feed's decision, and the feed delivers the images
// (ready and failed notifications on its "Image delivery" queue). It asks its
// delegate for further batches near either end of the list.
//
// VLImageViewerViewController.cpp: fields, creation, pages, slots, page
// changes, title, batches, the slideshow steps, ending.
// VLImageViewerViewController+Loading.cpp: filling pages, progress, the
// ready and failed handlers, memory warnings.
// VLImageViewerViewController+Gestures.cpp: toolbar, status bar, taps,
// zoom, pinch-to-close, orientation helpers, rotation.
//
// Main thread, except the two image handlers, which run on the delivery
// queue; they and the page change hold the viewer lock (a decode on the
// delivery queue runs outside it), and every field they share with the main
// thread is read and written under it.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/VLAppDelegateNeighbours.h"
#include "app/playback/VLImagePlayHandler.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "app/playback/VLNowPlayingViewControlleriPhone.h"
#include "app/viewer/VLAnimationUtilityView.h"
#include "app/viewer/VLPhotoSlideView.h"
#include "app/viewer/VLSlideshowOptionViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/PopoverController.h"
#include "platform/foundation/Value.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"

class VLBaseItem;
namespace pf {
class BarButtonItem;
class DispatchQueue;
class KeyValueObservation;
class Label;
class Notification;
class NotificationToken;
class PinchGestureRecognizer;
class ProgressView;
class RotationGestureRecognizer;
class SwipeGestureRecognizer;
class TapGestureRecognizer;
class Toolbar;
class URL;
}  // namespace pf

/// Image names of the toolbar's buttons and the thumbnail placeholder.
inline constexpr char kVLViewerCastOffImage[] = "cast_off_white";
inline constexpr char kVLViewerCastOnImage[] = "cast_on_white";
inline constexpr char kVLViewerSlideshowImage[] = "icon-nav-slideshow";
inline constexpr char kVLViewerNowPlayingImage[] = "icon-nav-now-playing";
inline constexpr char kVLViewerNoThumbnailImage[] = "default-photo-nothumb-thumbnail";

/// The viewer lock: recursive, and it keeps the longest time the main thread
/// waited for it (a page change held up by an image handler shows there).
class VLImageViewerLock {
public:
    void lock();
    void unlock() { mutex_.unlock(); }
    bool try_lock() { return mutex_.try_lock(); }
    /// In seconds, since the viewer was made or the last reset.
    double longestMainThreadWait() const { return longestMainWait_.load(std::memory_order_relaxed); }
    void resetLongestMainThreadWait() { longestMainWait_.store(0, std::memory_order_relaxed); }

private:
    std::recursive_mutex mutex_;
    std::atomic<double> longestMainWait_{0};
};

class VLImageViewerViewController : public VLBackgroundPlaybackViewController,
                                    public pf::ScrollViewDelegate,
                                    public pf::GestureRecognizerDelegate,
                                    public VLPhotoSlideViewDelegate,
                                    public VLImageViewerScreen,
                                    public VLPhotoViewerScreen,
                                    public VLAnimationUtilityViewDelegate,
                                    public VLSlideshowOptionViewControllerDelegate,
                                    public VLNowPlayingViewControlleriPhoneDelegate,
                                    public pf::PopoverControllerDelegate {
public:
    using ItemPtr = std::shared_ptr<VLBaseItem>;
    using Items = std::vector<ItemPtr>;

    static constexpr long kStyleSlideshow = 0;
    static constexpr long kStyleBrowse = 1;
    static constexpr long kSlideshowRunning = 0;
    static constexpr long kSlideshowStopped = 1;
    /// The black gap between neighbouring pages.
    static constexpr double kPageGap = 20;
    static constexpr double kToolbarHeight = 44;
    static constexpr double kStatusBarHeight = 20;
    static constexpr double kToolbarAlpha = 0.8;
    static constexpr double kToolbarFade = 0.5;
    static constexpr double kToolbarsShowTime = 3.0;
    /// Batches are asked at or past these fractions of the list.
    static constexpr double kNextBatchFraction = 0.6;
    static constexpr double kPreviousBatchFraction = 0.3;
    /// Progress bars wait this long before they may show.
    static constexpr double kProgressBarDelay = 0.5;
    /// Relay failures refetched before a reconnect.
    static constexpr long kRelayRefetches = 3;
    static constexpr double kShrinkToCloseScale = 0.65;
    static constexpr double kShrinkAnimationDuration = 0.3;
    static constexpr double kGridCaptureDelay = 1.0;

    VLImageViewerViewController();
    ~VLImageViewerViewController() override;
    /// `initWithStyle:firstItem:dataSource:`.
    static std::shared_ptr<VLImageViewerViewController> create(long style, const ItemPtr& firstItem,
                                                               const Items& dataSource);

    // ---- Public interface (also the play handler's VLImageViewerScreen)
    std::shared_ptr<pf::ViewController> viewController() override;
    void setImageViewerDelegate(const std::shared_ptr<VLImageViewerViewControllerDelegate>& delegate) override {
        delegate_ = delegate;
    }
    std::shared_ptr<VLImageViewerViewControllerDelegate> delegate() const { return delegate_.lock(); }
    Items dataSource() const override;
    void setDataSource(const Items& items) override;
    ItemPtr currentItem() const;
    void setCurrentItem(const ItemPtr& item) override;
    ItemPtr nextItem() const;
    ItemPtr prevItem() const;
    void setStartSlideshowForPlayButton(bool start) override { startSlideshowForPlayButton_ = start; }
    bool startSlideshowForPlayButton() const { return startSlideshowForPlayButton_; }
    void setIsCustomSlideshow(bool custom) override { isCustomSlideshow_ = custom; }
    bool isCustomSlideshow() const { return isCustomSlideshow_; }
    void setStyle(long style) override { style_ = style; }
    long style() const { return style_; }
    long slideShowState() const override { return slideShowState_.load(); }
    void enablePinchGestures() { pinchGestureEnabled_ = true; }
    bool isLocalContent() const { return isLocalContent_; }
    void setIsLocalContent(bool local) { isLocalContent_ = local; }
    bool isAnimating() const { return isAnimating_; }
    bool shouldHideStatusBar() const { return shouldHideStatusBar_; }

    // ---- Views (read by tests and the transitions)
    const std::shared_ptr<pf::ScrollView>& containerView() const { return containerView_; }
    const VLPhotoSlideViewPtr& currentPageView() const { return currentPage_; }
    const VLPhotoSlideViewPtr& nextPageView() const { return nextPage_; }
    const VLPhotoSlideViewPtr& prevPageView() const { return prevPage_; }
    const std::shared_ptr<pf::Toolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<pf::View>& fakeStatusBar() const { return fakeStatusBar_; }
    const std::shared_ptr<pf::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<pf::ProgressView>& downloadPhotoProgressView() const { return downloadPhotoProgressView_; }
    const std::shared_ptr<pf::BarButtonItem>& doneButton() const { return doneButton_; }
    unsigned long indexOfCurrentPage() const { return indexOfCurrentPage_; }
    /// The longest wait of the main thread for the viewer lock, in seconds (and its reset).
    double longestMainThreadLockWait() const { return viewerLock_.longestMainThreadWait(); }
    void resetLongestMainThreadLockWait() { viewerLock_.resetLongestMainThreadWait(); }
    /// The number of photos whose image failed (under the lock).
    std::size_t failedItemsCount() const;
    long imageDownloadFailedCount() const;

    // ---- Pages, slots and moves
    pf::Rect frameForComponent(long component) const;
    pf::Rect frameForComponent(long component, pf::InterfaceOrientation orientation) const;
    pf::Rect frameForPageViewAtIndex(unsigned long slot) const;
    void layoutPages();
    /// The slot the container is scrolled to now.
    long currentPage() const;
    void centerPages();
    void centerPagesForced(bool forced);
    void moveToPage(long slot, bool animated);
    void moveToPage(long slot, bool animated, bool forced);
    void evaluateDrag();
    void initCache();
    void doneButtonPressed(const std::shared_ptr<pf::BarButtonItem>& sender);

    // ---- The slideshow steps the loading and the gestures drive
    void initSlideshow();
    void resumeSlideShow();
    void resumeSlideShowAfterRotate();
    void disableSlideshow();
    void waitAndShowNextImageWithDelay(double delay);
    void scrollToNextPage();

    // ---- Slideshow transitions, options, music and casting (+Slideshow.cpp)
    static constexpr double kCubeDuration = 2.0;
    static constexpr double kCurlDuration = 1.0;
    static constexpr double kDissolveDuration = 1.0;
    static constexpr double kNowPlayingWidth = 490;
    static constexpr double kNowPlayingHeight = 390;
    void scrollToPreviousPage();
    /// The settings' changes reach the feed whether or not the show runs.
    void photoLoopChanged(const pf::Notification& notification);
    void photoShuffleChanged(const pf::Notification& notification);
    void startSlideshow(VLSlideshowOptionViewController& options) override;
    void slideshowButtonPressed(const std::shared_ptr<pf::BarButtonItem>& sender);
    void nowPlayingButtonPressed(const std::shared_ptr<pf::BarButtonItem>& sender);
    void chromecastButtonPressed(const std::shared_ptr<pf::BarButtonItem>& sender);
    void setupNowPlayingViewController();
    void displayNowPlaying();
    void showNowPlayingAnimated(bool animated);
    void hideNowPlayingAnimated(bool animated);
    bool doneButtonWasPressed() override;
    bool isStreamingToRemoteDevice();
    bool isRemoteStreaming() const { return isRemoteStreaming_; }
    void chromecastDeviceConnectionChangedNotification(const pf::Notification& notification);
    void chromecastDeviceListChangedNotification(const pf::Notification& notification);
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;
    void popoverControllerDidDismissPopover(const std::shared_ptr<pf::PopoverController>& popover) override;
    void animationDidStart(VLAnimationUtilityView& view) override;
    void animationDidFinish(VLAnimationUtilityView& view) override;
    void animationDidCancel(VLAnimationUtilityView& view) override;
    void curlAnimationEnded();
    void dissolveAnimationEnded();
    void disposeAnimationView();
    const std::shared_ptr<pf::View>& animationView() const { return animationView_; }
    const std::shared_ptr<pf::PopoverController>& popoverCtrl() const { return popoverCtrl_; }
    const std::shared_ptr<pf::PopoverController>& nowPlayingPopoverController() const {
        return nowPlayingPopoverController_;
    }
    const std::shared_ptr<pf::ViewController>& nowPlayingVC() const { return nowPlayingVC_; }
    const std::shared_ptr<pf::BarButtonItem>& slideshowBarButton() const { return slideshowBarButton_; }
    const std::shared_ptr<pf::BarButtonItem>& nowPlayingBarButton() const { return nowPlayingBarButton_; }
    const std::shared_ptr<pf::BarButtonItem>& chromecastBarButton() const { return chromecastBarButton_; }

    // ---- Loading (+Loading.cpp)
    void updatePage(const VLPhotoSlideViewPtr& page, const ItemPtr& item);
    void updateProgressOfItem(const ItemPtr& item);
    void setImageInCurrentPage(const pf::ImagePtr& image);
    void setImageInNextPage(const pf::ImagePtr& image);
    void setImageInPrevPage(const pf::ImagePtr& image);
    void imageBecameAvailable(const pf::Notification& notification);
    void imageDownloadFailed(const pf::Notification& notification);
    void didReceiveMemoryWarning() override;

    // ---- Gestures, toolbars and rotation (+Gestures.cpp)
    std::vector<std::shared_ptr<pf::BarButtonItem>> toolbarItemsForCurrentState();
    void showAndHideToolbarsAfterDelay(double delay);
    void showToolbarsAnimated(bool animated);
    void hideToolbars();
    void cancelToolbarsAnimations();
    void dismissPopoversAndModals();
    void userTap();
    void userSwipe();
    void userDoubleTap(pf::Point pointInView);
    void pinch(pf::PinchGestureRecognizer& recognizer);
    void rotate(pf::RotationGestureRecognizer& recognizer);
    void transformDidStartAtLocation(pf::Point point);
    void transformsDidFinish();
    void capturePreviousViewControllerImage();
    double angleForDeviceOrientation() const;
    pf::Rect adjustRectAccordingToDeviceOrientation(const pf::Rect& rect) const;
    pf::ImagePtr rotateImage(const pf::ImagePtr& image) const;
    void cancelAllAnimations();
    void updateLayoutForOrientation(pf::InterfaceOrientation orientation);
    const pf::Rect& targetFrame() const { return targetFrame_; }
    double shrinkScale() const { return scale_; }
    const std::shared_ptr<pf::ImageView>& shrinkImageView() const { return imageView_; }
    bool isTransforming() const { return isTransforming_; }

    // ---- Controller
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    unsigned long supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation) const override { return true; }
    void willRotateToInterfaceOrientation(pf::InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(pf::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(pf::InterfaceOrientation from) override;

    // ---- Delegates
    void scrollViewWillBeginDragging(const std::shared_ptr<pf::ScrollView>& scrollView) override;
    void scrollViewDidEndDragging(const std::shared_ptr<pf::ScrollView>& scrollView, bool willDecelerate) override;
    void scrollViewWillBeginDecelerating(const std::shared_ptr<pf::ScrollView>& scrollView) override;
    void scrollViewDidEndDecelerating(const std::shared_ptr<pf::ScrollView>& scrollView) override;
    void scrollViewDidEndScrollingAnimation(const std::shared_ptr<pf::ScrollView>& scrollView) override;
    void viewerDidZoom(const std::shared_ptr<VLPhotoSlideView>& page) override;
    bool gestureRecognizerShouldBegin(const std::shared_ptr<pf::GestureRecognizer>& recognizer) override;
    bool shouldReceiveTouch(const std::shared_ptr<pf::GestureRecognizer>& recognizer,
                            const std::shared_ptr<pf::Touch>& touch) override;
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(
        const std::shared_ptr<pf::GestureRecognizer>& recognizer,
        const std::shared_ptr<pf::GestureRecognizer>& other) override;

    std::string className() const override { return "VLImageViewerViewController"; }

private:
    std::shared_ptr<VLImageViewerViewController> me();
    void logLine(const char* method, const std::string& message) const;
    /// The feed's next and previous photo, taken again.
    void takeNeighboursFromFeed();
    void fillPages();
    void updateTitle();
    std::optional<std::size_t> indexOfItemInDataSource(const ItemPtr& item) const;
    void observeCurrentItem();
    void buildToolbar();
    void buildPinchStage();
    void buildRecognizers();
    void rescheduleGridCapture();
    /// The page whose item has this URL, under the lock.
    VLPhotoSlideViewPtr pageShowing(const VLPhotoSlideViewPtr& page) const;
    static bool sameURL(const ItemPtr& a, const ItemPtr& b);
    /// Takes the URLs of the shown items and the list (main thread, under the lock): the
    /// items are the main thread's objects, which the delivery queue never reads.
    void refreshItemURLs();
    /// The URL of an item the viewer knows (a page's or the list's), by identity; under the lock.
    std::optional<std::string> knownURLOf(const ItemPtr& item) const;
    static pf::ImagePtr loadImageAtPath(const std::string& path);
    /// A photo-library item's picture: its asset's full-screen image, or half its pixels through the photo library.
    static pf::ImagePtr libraryImageOf(const VLBaseItem& item);
    void showLoadedImage(const VLPhotoSlideViewPtr& page, const pf::ImagePtr& image);
    /// The page's thumbnail through the image loader, the spinner going meanwhile.
    void loadThumbnail(const VLPhotoSlideViewPtr& page, const std::shared_ptr<pf::URL>& thumbnailURL);
    /// A neighbour's cached photo decoded on the page decode queue and placed on the main thread.
    void decodeAhead(const VLPhotoSlideViewPtr& page, const std::string& url, const std::string& path);
    /// Under the lock: a page holds the photo of this URL and shows no image yet.
    bool pageWaitsFor(const std::string& url) const;
    /// On the main thread, after a decode ahead (`decoded` false: skipped, no page waited for it):
    /// the image placed, its view counted when the photo is current by then.
    void pageDecodeFinished(const std::string& url, const std::string& path, bool decoded, const pf::ImagePtr& image);
    bool pageHasFullImage(const VLPhotoSlideViewPtr& page) const;
    void setImageInPage(VLPhotoSlideViewPtr VLImageViewerViewController::*which, const pf::ImagePtr& image);
    void nextImageArrived(const pf::ImagePtr& image);
    /// On the main thread: the image goes to the page its photo is on now, if that page waits for one.
    bool placeArrivedImage(const ItemPtr& item, const pf::ImagePtr& image);
    /// `placeArrivedImage`, then the photo's on-its-way mark dropped, under one hold of the lock.
    bool placeAndUnmark(const ItemPtr& item, const pf::ImagePtr& image, const std::string& key);
    void itemFailed(const ItemPtr& item);
    void reconnectAfterFailures();
    void terminateCaching();
    void teardown();
    /// The page change by the chosen transition; false when it is a plain scroll.
    bool runTransitionToPage(long slot);
    /// The real pages back in the container after a transition.
    void finishTransition(bool movesCurrentPage);
    void observeSlideshowServices();
    void dismissPopover(std::shared_ptr<pf::PopoverController>& popover);

    // The viewer lock: the page change and the image handlers.
    mutable VLImageViewerLock viewerLock_;

    std::weak_ptr<VLImageViewerViewControllerDelegate> delegate_;
    Items dataSource_;
    ItemPtr currentItem_, nextItem_, prevItem_;
    std::optional<std::string> currentURL_, nextURL_, prevURL_;
    std::vector<std::optional<std::string>> dataSourceURLs_;
    long style_ = kStyleBrowse;
    std::atomic<long> slideShowState_{kSlideshowStopped};
    bool isCustomSlideshow_ = false;
    bool startSlideshowForPlayButton_ = false;
    bool isLocalContent_ = false;
    bool isAnimating_ = false;
    bool resumeSlideshowAfterRotation_ = false;
    bool shouldHideStatusBar_ = true;
    double waitAndShowNextImageWithDelayCallDate_ = 0;

    std::shared_ptr<pf::ScrollView> containerView_;
    VLPhotoSlideViewPtr prevPage_, currentPage_, nextPage_;
    unsigned long indexOfCurrentPage_ = 0;
    std::set<std::string> failedItems_;
    /// Photos whose image is on its way to the main thread: a second announcement is not taken.
    std::set<std::string> pendingImages_;
    /// The decodes ahead on their way, by URL: false once a memory warning dropped the neighbours' images.
    std::map<std::string, bool> pageDecodes_;
    std::shared_ptr<pf::DispatchQueue> pageDecodeQueue_;
    long imageDownloadFailedCount_ = 0;

    std::shared_ptr<pf::Toolbar> toolbar_;
    std::shared_ptr<pf::View> fakeStatusBar_;
    std::shared_ptr<pf::Label> titleLabel_;
    std::shared_ptr<pf::BarButtonItem> titleBarButton_, doneButton_, slideshowBarButton_, nowPlayingBarButton_,
        chromecastBarButton_;
    std::shared_ptr<pf::ProgressView> downloadPhotoProgressView_;
    std::shared_ptr<pf::TapGestureRecognizer> tapRecognizer_, doubleTapRecognizer_;
    std::shared_ptr<pf::SwipeGestureRecognizer> swipeGestureRecognizer_;
    std::shared_ptr<pf::PinchGestureRecognizer> pinchRecognizer_;
    std::shared_ptr<pf::RotationGestureRecognizer> rotationRecognizer_;
    std::shared_ptr<pf::View> helperView_;
    std::shared_ptr<pf::ImageView> imageView_, placeholder_;
    std::weak_ptr<pf::View> targetImageView_;
    pf::ImagePtr prevViewControllerImage_;
    long firstZoomAction_ = 0;
    pf::Rect originalFrame_, targetFrame_;
    double scale_ = 1;
    bool viewAppeared_ = false;
    bool rotatedWhileAnimating_ = false;
    bool isAnimationPending_ = false;
    bool isTransforming_ = false;
    bool pinchGestureEnabled_ = false;
    bool hasSelectorToPerform_ = false;
    bool slideshowFirstRunInCicle_ = false;
    bool slideshowFirstShuffleRunInCicle_ = false;
    bool slideshowShuffleTurnedOFF_ = false;
    std::atomic<bool> forceScrollToNextPage_{false};
    bool needToHandleViewAppearSetup_ = false;
    bool isRemoteStreaming_ = false;
    bool tornDown_ = false;
    std::shared_ptr<pf::View> animationView_;
    VLPhotoSlideViewPtr animatedPage_;
    std::shared_ptr<pf::PopoverController> popoverCtrl_, nowPlayingPopoverController_;
    std::shared_ptr<pf::ViewController> nowPlayingVC_;
    bool nowPlayingBeingDismissed_ = false;

    std::vector<std::shared_ptr<pf::NotificationToken>> tokens_;
    std::shared_ptr<pf::KeyValueObservation> progressObservation_, downloadingObservation_, mediaItemObservation_;
};
