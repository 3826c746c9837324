// The viewer's fields and creation, its three pages and their slots, the
// page change, the title, the batches asked of the delegate, the slideshow
// steps, and how the viewer ends.

#include "app/viewer/VLImageViewerViewController.h"

#include <chrono>
#include <cmath>

#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLPhotoFeedServices.h"
#include "app/core/VLPhotoItem.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLRedaction.h"
#include "app/http/UIImageView+WebCache.h"
#include "app/toolkit/UIDevice_Additions.h"
#include "app/viewer/VLImageViewerNeighbours.h"
#include "app/viewer/VLPhotoSlideshowUtilities.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Toolbar.h"

namespace {

// Delayed calls are queued and cancelled by these names, so the text must match on both sides.
// scrollToPreviousPage spells "scrollToNextPage" out itself and has to change along with the
// constant.
constexpr char kViewerScrollToNextPage[] = "scrollToNextPage";
constexpr char kViewerWaitAndShowNext[] = "waitAndShowNextImageWithDelay:";
constexpr char kViewerCaptureGrid[] = "capturePreviousViewControllerImage";

bool viewerOnPad() {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

double viewerNow() {
    return pf::Date::now().timeIntervalSince1970();
}

}  // namespace

// ---- The lock

void VLImageViewerLock::lock() {
    // A free lock is taken without reading the clock. Methods of the viewer nest it, as
    // evaluateDrag holds it while calling setCurrentItem, so the mutex must be one that its owner
    // can take again.
    if (mutex_.try_lock()) return;
    if (!pf::RunLoop::isMainThread()) {
        mutex_.lock();
        return;
    }
    // Waits on the main thread hold up the interface, so these are timed and the longest is kept;
    // other threads just wait. Relaxed ordering is enough because the figure guards no other data.
    const auto start = std::chrono::steady_clock::now();
    mutex_.lock();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Only the main thread writes the figure.
    if (waited > longestMainWait_.load(std::memory_order_relaxed))
        longestMainWait_.store(waited, std::memory_order_relaxed);
}

// ---- Creation

VLImageViewerViewController::VLImageViewerViewController()
    : pageDecodeQueue_(pf::DispatchQueue::create("Page decode")) {}

VLImageViewerViewController::~VLImageViewerViewController() {
    teardown();
}

std::shared_ptr<VLImageViewerViewController> VLImageViewerViewController::create(long style, const ItemPtr& firstItem,
                                                                                 const Items& dataSource) {
    auto viewer = std::make_shared<VLImageViewerViewController>();
    // setDataSource already seeds the feed, at a point where neither the style nor the first photo
    // is set. viewDidAppear runs initCache again on the first appearance, by then with both. No
    // pages exist yet, so the layout steps are skipped.
    viewer->setDataSource(dataSource);
    viewer->setStyle(style);
    viewer->setCurrentItem(firstItem);
    viewer->slideshowFirstRunInCicle_ = true;
    viewer->slideshowFirstShuffleRunInCicle_ = photoShouldShuffle();
    viewer->slideshowShuffleTurnedOFF_ = false;
    return viewer;
}

std::shared_ptr<VLImageViewerViewController> VLImageViewerViewController::me() {
    // shared_from_this needs an owning shared_ptr and throws without one, so this must not be
    // called from the constructor or the destructor. The cast is there because the base class
    // hands back its own type.
    return std::dynamic_pointer_cast<VLImageViewerViewController>(shared_from_this());
}

std::shared_ptr<pf::ViewController> VLImageViewerViewController::viewController() {
    return me();
}

void VLImageViewerViewController::logLine(const char* method, const std::string& message) const {
    // The message goes in as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    VLFileLogFrom(className(), method, VLLogLevelInfo, VLLogContextShowC, "%@", message);
}

// ---- Items

VLImageViewerViewController::Items VLImageViewerViewController::dataSource() const {
    // Callers get a copy of the list, so they can loop over it without the lock while another
    // thread replaces the original. The items themselves are shared.
    std::lock_guard lock(viewerLock_);
    return dataSource_;
}

VLImageViewerViewController::ItemPtr VLImageViewerViewController::currentItem() const {
    std::lock_guard lock(viewerLock_);
    return currentItem_;
}

VLImageViewerViewController::ItemPtr VLImageViewerViewController::nextItem() const {
    std::lock_guard lock(viewerLock_);
    return nextItem_;
}

VLImageViewerViewController::ItemPtr VLImageViewerViewController::prevItem() const {
    std::lock_guard lock(viewerLock_);
    return prevItem_;
}

std::size_t VLImageViewerViewController::failedItemsCount() const {
    std::lock_guard lock(viewerLock_);
    return failedItems_.size();
}

long VLImageViewerViewController::imageDownloadFailedCount() const {
    std::lock_guard lock(viewerLock_);
    return imageDownloadFailedCount_;
}

bool VLImageViewerViewController::sameURL(const ItemPtr& a, const ItemPtr& b) {
    if (!a || !b) return false;
    // Two photos without a URL are not the same photo, although two empty optionals would compare
    // equal; hence the test of the first one.
    const auto ua = a->itemUrl();
    return ua && ua == b->itemUrl();
}

void VLImageViewerViewController::refreshItemURLs() {
    // Called after the items change, to keep the stored URLs in step with them. The lock may
    // already be held by the caller.
    std::lock_guard lock(viewerLock_);
    auto urlOf = [](const ItemPtr& item) { return item ? item->itemUrl() : std::nullopt; };
    currentURL_ = urlOf(currentItem_);
    nextURL_ = urlOf(nextItem_);
    prevURL_ = urlOf(prevItem_);
    // Reading a URL from each item is left out while the lengths agree. Replacing 40 photos with
    // 40 others would therefore keep the old URLs, which is why setDataSource clears this list
    // first.
    if (dataSourceURLs_.size() != dataSource_.size()) {
        dataSourceURLs_.clear();
        for (const auto& item : dataSource_) dataSourceURLs_.push_back(urlOf(item));
    }
}

std::optional<std::string> VLImageViewerViewController::knownURLOf(const ItemPtr& item) const {
    std::lock_guard lock(viewerLock_);
    // Answers from the stored URLs without asking the item. Items are matched by identity, the
    // three on the pages first and then the list; a null or unknown item gives no URL.
    if (!item) return std::nullopt;
    if (item == currentItem_) return currentURL_;
    if (item == nextItem_) return nextURL_;
    if (item == prevItem_) return prevURL_;
    for (std::size_t i = 0; i < dataSource_.size() && i < dataSourceURLs_.size(); ++i)
        if (dataSource_[i] == item) return dataSourceURLs_[i];
    return std::nullopt;
}

void VLImageViewerViewController::takeNeighboursFromFeed() {
    auto feed = VLCacheManager::sharedInstance();
    // The feed decides what comes next, since it knows about shuffle and loop; the neighbours are
    // not simply the adjacent entries of dataSource_. Either may be null, and layoutPages chooses
    // the slots by that.
    std::lock_guard lock(viewerLock_);
    nextItem_ = feed->nextImageItem();
    prevItem_ = feed->prevImageItem();
    refreshItemURLs();
}

void VLImageViewerViewController::fillPages() {
    // The three pages are made together in viewDidLoad, so testing one is enough. Before that
    // there is nothing to fill.
    if (!currentPage_) return;
    updatePage(currentPage_, currentItem());
    updatePage(nextPage_, nextItem());
    updatePage(prevPage_, prevItem());
}

void VLImageViewerViewController::setDataSource(const Items& items) {
    {
        // The order matters: initCache reads the stored list, the neighbours come from the feed it
        // sets up, and the pages are filled from those neighbours.
        std::lock_guard lock(viewerLock_);
        dataSource_ = items;
        dataSourceURLs_.clear();
        refreshItemURLs();
    }
    initCache();
    takeNeighboursFromFeed();
    fillPages();
    if (!currentPage_) return;
    layoutPages();
    centerPages();
}

void VLImageViewerViewController::observeCurrentItem() {
    // The old observations go before the null test, so that with no current item the viewer stops
    // following the previous one.
    progressObservation_.reset();
    downloadingObservation_.reset();
    ItemPtr item = currentItem();
    if (!item) return;
    std::weak_ptr<VLImageViewerViewController> weak = me();
    auto onChange = [weak](pf::Observable*, const pf::Dictionary&) {
        pf::DispatchQueue::main().async([weak] {
            // By the time this runs the photo may have changed or finished. It therefore asks for
            // the current item afresh, and leaves a page alone that already shows the full image.
            auto self = weak.lock();
            if (!self || !self->currentPage_) return;
            if (!self->pageHasFullImage(self->currentPage_)) self->updateProgressOfItem(self->currentItem());
        });
    };
    progressObservation_ = item->observe(kVLBaseItemProgress, 0, onChange);
    downloadingObservation_ = item->observe(kVLBaseItemDownloading, 0, onChange);
}

void VLImageViewerViewController::setCurrentItem(const ItemPtr& item) {
    {
        std::lock_guard lock(viewerLock_);
        // Setting the same object again is a no-op: it restarts no timing, counts no event and
        // streams nothing.
        if (item == currentItem_) return;
        currentItem_ = item;
        refreshItemURLs();
    }
    if (currentPage_) currentPage_->setPhotoDownloadStartTime(viewerNow());
    if (item) photoFeedServices()->updateImageProgressDelegateWithItem(item);
    // observeCurrentItem calls me(), which throws while no shared_ptr owns the viewer. Through
    // create the viewer is already owned at this point.
    if (!weak_from_this().expired()) observeCurrentItem();
    auto neighbours = imageViewerNeighbours();
    neighbours->userDidSignificantEvent();
    // While a device is connected, each new photo is sent to it, except local and library ones.
    if (item && neighbours->isCastConnected() && !item->isLocalContentItem() && !item->isLibraryAsset())
        neighbours->streamPhoto(item);
}

std::optional<std::size_t> VLImageViewerViewController::indexOfItemInDataSource(const ItemPtr& item) const {
    if (!item) return std::nullopt;
    std::lock_guard lock(viewerLock_);
    // Compares by URL, so a different object for the same photo is still found. With duplicates
    // the first position wins, and null entries are skipped.
    for (std::size_t i = 0; i < dataSource_.size(); ++i)
        if (dataSource_[i] && dataSource_[i]->isUrlEqualToItemUrl(*item)) return i;
    return std::nullopt;
}

void VLImageViewerViewController::updateTitle() {
    // A photo not in the list leaves the title as it was.
    const auto index = indexOfItemInDataSource(currentItem());
    if (!index || !titleLabel_) return;
    // Positions are shown from 1: index 4 in a list of 20 reads "5-20". It is the place in the
    // list, so under shuffle the number can jump.
    titleLabel_->setText(
        pf::format("%lu-%lu", static_cast<unsigned long>(*index + 1), static_cast<unsigned long>(dataSource().size())));
}

// ---- View

void VLImageViewerViewController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    {
        std::lock_guard lock(viewerLock_);
        imageDownloadFailedCount_ = 0;
        failedItems_.clear();
    }
    // Leaves one more setup of the feed and pages to the first viewDidAppear; later appearances
    // skip it.
    needToHandleViewAppearSetup_ = true;
    forceScrollToNextPage_ = false;

    auto self = me();
    containerView_ = pf::ScrollView::create(frameForComponent(0));
    containerView_->setPagingEnabled(true);
    containerView_->setShowsHorizontalScrollIndicator(false);
    containerView_->setShowsVerticalScrollIndicator(false);
    const pf::Rect frame = containerView_->frame();
    // Three pages side by side. If the screen were 320 wide and the gap 20, the container would be
    // 340 wide, its content 1020, and the slots would start at 0, 340 and 680.
    containerView_->setContentSize({3 * frame.width(), frame.height()});
    containerView_->setAutoresizingMask(0);
    containerView_->setDelegate(self);
    containerView_->setBackgroundColor(pf::Color::blackColor());
    containerView_->setScrollEnabled(dataSource().size() > 1);
    view()->addSubview(containerView_);

    {
        std::lock_guard lock(viewerLock_);
        nextPage_ = VLPhotoSlideView::create();
        prevPage_ = VLPhotoSlideView::create();
        currentPage_ = VLPhotoSlideView::create();
    }
    for (const auto& page : {nextPage_, prevPage_, currentPage_}) {
        page->setViewerDelegate(self);
        containerView_->addSubview(page);
    }
    // The first photo is waited for from now, as every later one is from its page change.
    currentPage_->setPhotoDownloadStartTime(viewerNow());

    auto application = pf::Application::sharedApplication();
    application->setIdleTimerDisabled(true);
    if (auto delegate = VLPelloranAppDelegate::sharedInstance()) delegate->isShowingSlideShow = true;
    application->setStatusBarStyle(pf::StatusBarStyle::LightContent);

    buildToolbar();
    buildPinchStage();
    toolbar_->setItems(toolbarItemsForCurrentState());
    buildRecognizers();

    std::weak_ptr<VLImageViewerViewController> weak = self;
    auto center = pf::NotificationCenter::defaultCenter();
    tokens_.push_back(
        center->addObserverForName(kVLCacheManagerImageReadyNotification, nullptr, [weak](const pf::Notification& n) {
            if (auto s = weak.lock()) s->imageBecameAvailable(n);
        }));
    tokens_.push_back(
        center->addObserverForName(kVLCacheManagerImageFailedNotification, nullptr, [weak](const pf::Notification& n) {
            if (auto s = weak.lock()) s->imageDownloadFailed(n);
        }));
    showAndHideToolbarsAfterDelay(kToolbarsShowTime);

    // Opening in slideshow style counts as running from here on. The initCache call in
    // viewDidAppear reads this state and gives the feed its shuffle and loop settings accordingly.
    slideShowState_ = style_ == kStyleSlideshow ? kSlideshowRunning : kSlideshowStopped;

    takeNeighboursFromFeed();
    fillPages();
    layoutPages();
    centerPages();

    viewAppeared_ = false;
    // A change of the playing media alters which toolbar items apply. They are rebuilt on the main
    // queue, as this touches views and the change may be reported elsewhere.
    if (auto delegate = VLPelloranAppDelegate::sharedInstance())
        mediaItemObservation_ = delegate->observe(kVLMediaItem, 0, [weak](pf::Observable*, const pf::Dictionary&) {
            pf::DispatchQueue::main().async([weak] {
                if (auto s = weak.lock(); s && s->toolbar_) s->toolbar_->setItems(s->toolbarItemsForCurrentState());
            });
        });
    tokens_.push_back(
        center->addObserverForName(kVLPhotoLoopChangedNotification, nullptr, [weak](const pf::Notification& n) {
            if (auto s = weak.lock()) s->photoLoopChanged(n);
        }));
    tokens_.push_back(
        center->addObserverForName(kVLPhotoShuffleChangedNotification, nullptr, [weak](const pf::Notification& n) {
            if (auto s = weak.lock()) s->photoShuffleChanged(n);
        }));
    observeSlideshowServices();
    view()->addSubview(fakeStatusBar_);
    view()->bringSubviewToFront(downloadPhotoProgressView_);
}

// ---- Slots and frames

pf::Rect VLImageViewerViewController::frameForComponent(long component) const {
    return frameForComponent(component, pf::Application::sharedApplication()->statusBarOrientation());
}

pf::Rect VLImageViewerViewController::frameForComponent(long component, pf::InterfaceOrientation orientation) const {
    pf::Rect screen = pf::Screen::mainScreen()->bounds();
    const bool landscape = orientation == pf::InterfaceOrientation::LandscapeLeft ||
                           orientation == pf::InterfaceOrientation::LandscapeRight;
    if (landscape && !systemVersionGreaterOrEqualTo("10.0"))
        screen = {screen.origin.x, screen.origin.y, screen.height(), screen.width()};
    // Component 0 is the scrolling container, wider than the screen by the gap, so that paging
    // moves by a photo plus its gap. Component 1 is the toolbar along the bottom, and other
    // numbers give an empty rectangle.
    if (component == 0) return {screen.origin.x, screen.origin.y, screen.width() + kPageGap, screen.height()};
    if (component == 1) {
        // Without a loaded view the bounds count as zero and view() is not called. The cast is
        // needed because this method is const.
        const pf::Rect bounds =
            isViewLoaded() ? const_cast<VLImageViewerViewController*>(this)->view()->bounds() : pf::Rect{};
        return {0, bounds.height() - kToolbarHeight, bounds.width(), kToolbarHeight};
    }
    return {};
}

pf::Rect VLImageViewerViewController::frameForPageViewAtIndex(unsigned long slot) const {
    const pf::Rect frame = containerView_ ? containerView_->frame() : pf::Rect{};
    // A slot is as wide as the container, but the page in it is narrower by the gap, which stays
    // empty on its right. The first term is the offset that centerPagesForced and moveToPage
    // scroll to.
    return {slot * frame.width(), frame.origin.y, frame.width() - kPageGap, frame.height()};
}

void VLImageViewerViewController::layoutPages() {
    if (!currentPage_) return;
    const bool hasPrev = prevItem() != nullptr;
    const bool hasNext = nextItem() != nullptr;
    // The first photo sits in slot 0 with the next in 1, a photo between two others in slot 1, and
    // the last in slot 2 with the previous in 1. A page without an item is parked two slots from
    // the current one when the other neighbour exists. centerPagesForced works out the same slots,
    // so the two must change together.
    unsigned long current = 0, next = 1, prev = 2;
    if (hasPrev && hasNext) {
        current = 1, next = 2, prev = 0;
    } else if (hasPrev) {
        current = 2, next = 0, prev = 1;
    }
    currentPage_->setFrame(frameForPageViewAtIndex(current));
    nextPage_->setFrame(frameForPageViewAtIndex(next));
    prevPage_->setFrame(frameForPageViewAtIndex(prev));
    std::lock_guard lock(viewerLock_);
    // evaluateDrag compares the scrolled-to slot with this value to tell a move forward from a
    // move back.
    indexOfCurrentPage_ = current;
}

long VLImageViewerViewController::currentPage() const {
    if (!containerView_) return 0;
    const double width = containerView_->frame().width();
    // Guards the division below, as the width can be zero before layout.
    if (width <= 0) return 0;
    // Rounds to the nearest slot. At a width of 340, an offset of 169 gives 0, 170 gives 1 and 680
    // gives 2, so a page counts as reached from its halfway point.
    return static_cast<long>(std::floor((containerView_->contentOffset().x - width / 2) / width)) + 1;
}

void VLImageViewerViewController::centerPages() {
    centerPagesForced(false);
}

void VLImageViewerViewController::centerPagesForced(bool forced) {
    if (!containerView_) return;
    // Slot 0 with no previous photo, 1 with both neighbours, 2 with just a previous one, matching
    // layoutPages.
    long slot = 0;
    if (prevItem()) slot = nextItem() ? 1 : 2;
    // currentPage rounds, so an offset slightly off the slot passes this test and is left alone.
    // Forcing sets the exact position even then.
    if (!forced && currentPage() == slot) return;
    containerView_->setContentOffset(
        {std::floor(frameForPageViewAtIndex(slot).origin.x), containerView_->contentOffset().y}, false);
}

void VLImageViewerViewController::moveToPage(long slot, bool animated) {
    moveToPage(slot, animated, false);
}

void VLImageViewerViewController::moveToPage(long slot, bool animated, bool forced) {
    if (!containerView_) return;
    // Being there already ends the call, and no scroll callback or item change follows from it.
    // Forcing repeats the scroll regardless.
    if (currentPage() == slot && !forced) return;
    if (slot != 1 && dataSource().size() <= 1 && animated) return;
    // The transitions other than Wipe are the slideshow's.
    if (animated && slideShowState() == kSlideshowRunning && runTransitionToPage(slot)) return;
    containerView_->setContentOffset(
        {std::floor(frameForPageViewAtIndex(slot).origin.x), containerView_->contentOffset().y}, animated);
    // An animated scroll stays marked until scrollViewDidEndScrollingAnimation calls evaluateDrag,
    // which clears the flag.
    isAnimating_ = animated;
}

// ---- Page change

void VLImageViewerViewController::evaluateDrag() {
    // Turns the scroll position into a change of photo. Drags, animated scrolls and transitions
    // all end here. The lock is held throughout, so other threads don't see the pages and the
    // items out of step, and the calls below take it again.
    std::lock_guard lock(viewerLock_);
    logLine("evaluateDrag", "Slideshow - evaluate drag");
    const long p = currentPage();
    isAnimating_ = false;
    auto feed = VLCacheManager::sharedInstance();
    bool forward = false, changed = false;
    // Both conditions must hold: the container rests on a higher slot than the remembered one, and
    // there is a photo to go to. From slot 1 to slot 2 counts as forward; a drag that springs back
    // changes nothing.
    if (p > static_cast<long>(indexOfCurrentPage_) && nextItem_) {
        // The feed has to move first, since nextImageItem and prevImageItem answer relative to its
        // current position. setCurrentItem stored the URLs while the neighbours were still the old
        // ones, hence the further refresh below.
        setCurrentItem(feed->moveToNextImageItem());
        nextItem_ = feed->nextImageItem();
        prevItem_ = feed->prevImageItem();
        refreshItemURLs();
        // A page left zoomed would come back zoomed with another photo in it, so all three are
        // reset before they change roles.
        for (const auto& page : {prevPage_, currentPage_, nextPage_}) page->zoomToFitInAnimated(false);
        // The page objects rotate, not their contents: the next page, already filled, becomes the
        // current one, and the page two steps behind is reused. That leaves a single page to fill.
        auto oldPrev = prevPage_;
        prevPage_ = currentPage_;
        currentPage_ = nextPage_;
        nextPage_ = oldPrev;
        layoutPages();
        centerPages();
        if (nextItem_) updatePage(nextPage_, nextItem_);
        forward = changed = true;
    } else if (p < static_cast<long>(indexOfCurrentPage_) && prevItem_) {
        setCurrentItem(feed->moveToPreviousImageItem());
        prevItem_ = feed->prevImageItem();
        nextItem_ = feed->nextImageItem();
        refreshItemURLs();
        for (const auto& page : {prevPage_, currentPage_, nextPage_}) page->zoomToFitInAnimated(false);
        // The mirror image of the forward case: the previous page becomes current, and the old
        // next page is refilled as the new previous one.
        auto oldNext = nextPage_;
        nextPage_ = currentPage_;
        currentPage_ = prevPage_;
        prevPage_ = oldNext;
        centerPages();
        layoutPages();
        if (prevItem_) updatePage(prevPage_, prevItem_);
        changed = true;
    }
    if (changed) {
        // A view counts once the full photo is on screen. Otherwise the waiting time starts now,
        // on the new current page; setCurrentItem ran before the rotation and set it on the old
        // one.
        if (pageHasFullImage(currentPage_)) {
            imageViewerNeighbours()->incViewCountOfItem(currentItem_);
        } else {
            currentPage_->setPhotoDownloadStartTime(viewerNow());
            if (currentItem_) photoFeedServices()->updateImageProgressDelegateWithItem(currentItem_);
        }
        updateTitle();
        const auto index = indexOfItemInDataSource(currentItem_);
        auto d = delegate();
        // A photo not in the list asks for no batch.
        if (!isCustomSlideshow_ && index && d) {
            // Near either end of the list the delegate is asked for more. If the next fraction
            // were 0.8, a list of 50 would ask from index 40 on when moving forward. Moving back
            // asks for the earlier batch, so standing near an end without moving asks for nothing.
            const double count = static_cast<double>(dataSource_.size());
            const double at = static_cast<double>(*index);
            if (forward && at >= kNextBatchFraction * count)
                d->refreshDataSourceWithNextBatch(true);
            else if (!forward && at <= kPreviousBatchFraction * count)
                d->refreshDataSourceWithNextBatch(false);
        }
    }
    if (slideShowState() == kSlideshowRunning) {
        // The show moves on from a photo that is in the cache or in the library. For one still
        // missing, the queued calls are cancelled and no new wait starts here, so the photo isn't
        // left before it has arrived.
        const auto url = currentItem_ ? currentItem_->itemUrl() : std::nullopt;
        const bool cached = url && feed->pathForCachedImageAtUrl(*url);
        if (!cached && !(currentItem_ && currentItem_->isLibraryAsset())) {
            pf::RunLoop::main().cancelPreviousPerformRequests(this);
            return;
        }
        waitAndShowNextImageWithDelay(selectedSlideTime(imageViewerNeighbours()->isCastConnected()));
    }
}

void VLImageViewerViewController::rescheduleGridCapture() {
    auto& loop = pf::RunLoop::main();
    // Cancelling first means that quick page changes lead to one capture, kGridCaptureDelay after
    // the last of them.
    loop.cancelPreviousPerformRequests(this, kViewerCaptureGrid, pf::Value());
    hasSelectorToPerform_ = true;
    std::weak_ptr<VLImageViewerViewController> weak = me();
    loop.after(kGridCaptureDelay, this, kViewerCaptureGrid, pf::Value(), [weak] {
        if (auto s = weak.lock()) s->capturePreviousViewControllerImage();
    });
}

// ---- Scroll view

void VLImageViewerViewController::scrollViewWillBeginDragging(const std::shared_ptr<pf::ScrollView>& scrollView) {
    if (scrollView != containerView_) return;
    // Touching the photos ends the show. disableSlideshow leaves queued calls in place, so the
    // page step, the wait and the grid capture are cancelled by name; otherwise a page could turn
    // under the finger.
    hasSelectorToPerform_ = false;
    disableSlideshow();
    auto& loop = pf::RunLoop::main();
    loop.cancelPreviousPerformRequests(this, kViewerScrollToNextPage, pf::Value());
    loop.cancelPreviousPerformRequests(this, kViewerWaitAndShowNext, pf::Value());
    loop.cancelPreviousPerformRequests(this, kViewerCaptureGrid, pf::Value());
}

void VLImageViewerViewController::scrollViewDidEndDragging(const std::shared_ptr<pf::ScrollView>& scrollView,
                                                           bool willDecelerate) {
    if (scrollView != containerView_) return;
    logLine("scrollViewDidEndDragging:willDecelerate:", "Slideshow - drag end");
    // A drag that still glides is handled by scrollViewDidEndDecelerating, so that evaluateDrag
    // sees the final offset.
    if (willDecelerate) return;
    // Touches are off while the pages trade places, so no new drag starts halfway through.
    containerView_->setUserInteractionEnabled(false);
    evaluateDrag();
    containerView_->setUserInteractionEnabled(true);
}

void VLImageViewerViewController::scrollViewWillBeginDecelerating(const std::shared_ptr<pf::ScrollView>& scrollView) {
    if (scrollView == containerView_) containerView_->setUserInteractionEnabled(true);
}

void VLImageViewerViewController::scrollViewDidEndDecelerating(const std::shared_ptr<pf::ScrollView>& scrollView) {
    if (scrollView != containerView_) return;
    logLine("scrollViewDidEndDecelerating:", "Slideshow - decelerate end");
    containerView_->setUserInteractionEnabled(true);
    evaluateDrag();
    rescheduleGridCapture();
}

void VLImageViewerViewController::scrollViewDidEndScrollingAnimation(
    const std::shared_ptr<pf::ScrollView>& scrollView) {
    if (scrollView != containerView_) return;
    // Scrolls started by moveToPage with animation end here, not in the drag callbacks. This is
    // where a Wipe step changes its photo.
    evaluateDrag();
    containerView_->setUserInteractionEnabled(true);
}

// ---- Feed

void VLImageViewerViewController::initCache() {
    // Shuffle and loop belong to a running show. When it is stopped the feed gets both as off, so
    // browsing by hand follows the plain list.
    const bool running = slideShowState() == kSlideshowRunning;
    pf::Array list;
    for (const auto& item : dataSource()) list.emplace_back(pf::Value(item));
    auto feed = VLCacheManager::sharedInstance();
    feed->initImageCacheWithDataSource(list, currentItem(), running && photoShouldShuffle(), style_ == kStyleSlideshow);
    feed->setPhotoSlideshowLoop(running && photoShouldLoop());
}

// ---- Appearance

void VLImageViewerViewController::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    if (currentPage_) currentPage_->zoomToFitInAnimated(false);
    shouldHideStatusBar_ = true;
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    pf::Application::sharedApplication()->setStatusBarStyle(pf::StatusBarStyle::LightContent);
    if (!viewerOnPad()) updateLayoutForOrientation(pf::Application::sharedApplication()->statusBarOrientation());
}

void VLImageViewerViewController::viewDidAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidAppear(animated);
    viewAppeared_ = true;
    updateTitle();
    // On the first appearance alone: the feed is seeded again with the state set in viewDidLoad.
    // Coming back from a presented screen keeps the position reached.
    if (needToHandleViewAppearSetup_) {
        needToHandleViewAppearSetup_ = false;
        initCache();
        takeNeighboursFromFeed();
        fillPages();
        layoutPages();
        centerPages();
    }
    ItemPtr item = currentItem();
    // Starts the show at once for a library photo or when it was asked for by the play button. The
    // state must already be running, as set in viewDidLoad or initSlideshow.
    if (((item && item->isLibraryAsset()) || startSlideshowForPlayButton_) && slideShowState() == kSlideshowRunning) {
        initSlideshow();
        resumeSlideShow();
    }
    if (item && imageViewerNeighbours()->isCastConnected() && !item->isLocalContentItem() && !item->isLibraryAsset())
        currentPage_->thumbnailImageView()->setImage(pf::Image::imageNamed(kVLViewerNoThumbnailImage));
}

void VLImageViewerViewController::terminateCaching() {
    VLCacheManager::sharedInstance()->terminateImageCaching();
}

void VLImageViewerViewController::doneButtonPressed(const std::shared_ptr<pf::BarButtonItem>& sender) {
    // Refused during an animated page change, whose completion would otherwise run on a viewer
    // that is closing.
    if (!sender || sender != doneButton_ || isAnimating_) return;
    logLine("doneButtonPressed:", "Slideshow - Done");
    // Observers, queued calls, the feed and open screens are ended in turn, and the delegate is
    // told last, so nothing is pending when it takes the viewer away.
    tokens_.clear();
    pf::Application::sharedApplication()->setStatusBarStyle(pf::StatusBarStyle::Default);
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    terminateCaching();
    dismissPopoversAndModals();
    cancelAllAnimations();
    if (auto d = delegate()) d->viewerViewControllerDone(*this, true);
}

void VLImageViewerViewController::viewWillDisappear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillDisappear(animated);
    shouldHideStatusBar_ = false;
    // The view also disappears when another screen covers it, such as the options on the phone.
    // The feed must survive that, so it is ended just when nothing is presented.
    if (!presentedViewController()) {
        terminateCaching();
        dismissPopoversAndModals();
    }
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void VLImageViewerViewController::viewDidDisappear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidDisappear(animated);
    auto neighbours = imageViewerNeighbours();
    if (!neighbours->isDuringMailPresentation()) neighbours->rateApp();
}

void VLImageViewerViewController::teardown() {
    // The destructor calls this, and a second call does nothing. No owner exists by then, so
    // nothing in here may use me().
    if (tornDown_) return;
    tornDown_ = true;
    tokens_.clear();
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    if (isViewLoaded()) terminateCaching();
    if (auto delegate = VLPelloranAppDelegate::sharedInstance()) {
        delegate->enableSystemIdleTimer();
        delegate->isShowingSlideShow = false;
    }
    progressObservation_.reset();
    downloadingObservation_.reset();
    mediaItemObservation_.reset();
    for (const auto& recognizer : std::initializer_list<std::shared_ptr<pf::GestureRecognizer>>{
             tapRecognizer_, doubleTapRecognizer_, swipeGestureRecognizer_, pinchRecognizer_, rotationRecognizer_})
        if (recognizer) recognizer->setDelegate(nullptr);
    delegate_.reset();
}

// ---- Slideshow steps

void VLImageViewerViewController::initSlideshow() {
    auto feed = VLCacheManager::sharedInstance();
    // The settings reach the feed before the neighbours are read, because shuffle and loop decide
    // which photos those are. The current page is left as it is.
    feed->setPhotoSlideshowLoop(photoShouldLoop());
    feed->setPhotoShuffleEnabled(photoShouldShuffle());
    takeNeighboursFromFeed();
    if (nextPage_) {
        updatePage(nextPage_, nextItem());
        updatePage(prevPage_, prevItem());
    }
    centerPages();
    layoutPages();
    // resumeSlideShow depends on this, as the wait it starts gives up unless the state is running.
    slideShowState_ = kSlideshowRunning;
}

void VLImageViewerViewController::resumeSlideShow() {
    pf::Application::sharedApplication()->setIdleTimerDisabled(true);
    if (auto delegate = VLPelloranAppDelegate::sharedInstance()) delegate->isShowingSlideShow = true;
    hideToolbars();
    waitAndShowNextImageWithDelay(selectedSlideTime(imageViewerNeighbours()->isCastConnected()));
}

void VLImageViewerViewController::resumeSlideShowAfterRotate() {
    pf::Application::sharedApplication()->setIdleTimerDisabled(true);
    if (auto delegate = VLPelloranAppDelegate::sharedInstance()) delegate->isShowingSlideShow = true;
    hideToolbars();
    // A zero delay queues the next step for as soon as the run loop gets to it, provided the next
    // photo is ready.
    waitAndShowNextImageWithDelay(0);
}

void VLImageViewerViewController::disableSlideshow() {
    // Just a running show has changed the feed's order. Turning shuffle and loop off changes the
    // neighbours, so they are read again and both side pages refilled while the shown photo stays.
    // Failure counts belong to the show and end with it.
    if (slideShowState() == kSlideshowRunning) {
        auto feed = VLCacheManager::sharedInstance();
        feed->setPhotoShuffleEnabled(false);
        feed->setPhotoSlideshowLoop(false);
        takeNeighboursFromFeed();
        if (nextPage_) {
            updatePage(nextPage_, nextItem());
            updatePage(prevPage_, prevItem());
        }
        layoutPages();
        centerPages();
        std::lock_guard lock(viewerLock_);
        failedItems_.clear();
        imageDownloadFailedCount_ = 0;
    }
    // Done even if no show was running, so the idle timer set aside in viewDidLoad is handed back
    // too. Queued calls are not cancelled here; callers that need that do it themselves.
    slideShowState_ = kSlideshowStopped;
    if (auto delegate = VLPelloranAppDelegate::sharedInstance()) {
        delegate->isShowingSlideShow = false;
        delegate->enableSystemIdleTimer();
    }
}

void VLImageViewerViewController::waitAndShowNextImageWithDelay(double delay) {
    // Arranges one step of the show: either the scroll is queued after the delay, or the feed is
    // told to fetch because the next photo isn't there yet. With fewer than two photos there is no
    // step to take.
    if (slideShowState() != kSlideshowRunning || dataSource().size() < 2) return;
    auto& loop = pf::RunLoop::main();
    // At most one step may be queued, or two calls close together would skip a photo.
    loop.cancelPreviousPerformRequests(this, kViewerScrollToNextPage, pf::Value());
    // No next photo means the end of the order the feed follows. The show stops and the toolbars
    // return.
    if (!nextItem()) {
        disableSlideshow();
        showToolbarsAnimated(true);
        return;
    }
    std::weak_ptr<VLImageViewerViewController> weak = me();
    // The next page shows the thumbnail while its photo is on its way.
    if (auto thumb = nextItem()->thumbUrl(); thumb && nextPage_) {
        if (pf::URLPtr thumbnailURL = quillonAbsoluteURLForRelativePath(*thumb)) {
            nextPage_->spinner()->startAnimating();
            std::weak_ptr<VLPhotoSlideView> weakPage = nextPage_;
            setImageWithURL(nextPage_->thumbnailImageView(), thumbnailURL, nullptr, 0, nullptr,
                            [weak, weakPage, thumb](const pf::ImagePtr& image, const pf::ErrorPtr&, IMXCacheSource) {
                                pf::DispatchQueue::main().async([weak, weakPage, thumb, image] {
                                    auto s = weak.lock();
                                    auto page = weakPage.lock();
                                    if (!s || !page) return;
                                    auto next = s->nextItem();
                                    // The page may have been given another photo while the
                                    // thumbnail loaded. Comparing the thumbnail URL with that of
                                    // the present next item keeps a late image off the wrong
                                    // photo.
                                    if (!next || next->thumbUrl() != thumb) return;
                                    page->spinner()->stopAnimating();
                                    if (image) page->thumbnailImageView()->setImage(image);
                                });
                            });
        }
    }
    // The outer lambda captures by reference, which is fine as it is called before this method
    // returns. The inner one runs later and so takes just the weak pointer.
    auto scheduleScroll = [&] {
        loop.after(delay, this, kViewerScrollToNextPage, pf::Value(), [weak] {
            if (auto s = weak.lock()) s->scrollToNextPage();
        });
        slideshowShuffleTurnedOFF_ = false;
    };
    auto feed = VLCacheManager::sharedInstance();
    const bool nextShown = pageHasFullImage(nextPage_);
    // A next photo already shown in full needs only the delay. If it isn't there and shuffle was
    // just turned off, the feed fetches, and the flag stays set until a scroll is finally queued.
    if (nextShown || slideshowShuffleTurnedOFF_) {
        if (nextShown)
            scheduleScroll();
        else
            feed->startFetchForLocalItems();
        return;
    }
    waitAndShowNextImageWithDelayCallDate_ = viewerNow();
    // Here the next photo is missing. The first run over local content fetches, and so does a
    // first shuffled run unless a step is forced. A forced step queues the scroll without the
    // photo; with no flag set, the feed fetches.
    if (slideshowFirstRunInCicle_ && isLocalContent_) {
        feed->startFetchForLocalItems();
        slideshowFirstRunInCicle_ = false;
    } else if (feed->photoShuffleEnabled() && slideshowFirstShuffleRunInCicle_ && !forceScrollToNextPage_) {
        feed->startFetchForLocalItems();
    } else if (forceScrollToNextPage_) {
        scheduleScroll();
    } else {
        feed->startFetchForLocalItems();
    }
    // A forced step holds for one pass. The early return above doesn't reach this line, so there
    // the flag is kept.
    forceScrollToNextPage_ = false;
}

void VLImageViewerViewController::scrollToNextPage() {
    // Views may be touched on the main thread alone, so a call from elsewhere is posted there and
    // runs this method again from the top.
    if (!pf::RunLoop::isMainThread()) {
        std::weak_ptr<VLImageViewerViewController> weak = me();
        pf::DispatchQueue::main().async([weak] {
            if (auto s = weak.lock()) s->scrollToNextPage();
        });
        return;
    }
    // If this was called directly while a step was queued, that step would turn a second page soon
    // after.
    pf::RunLoop::main().cancelPreviousPerformRequests(this, kViewerScrollToNextPage, pf::Value());
    // With the show running, moveToPage may hand this to a transition; otherwise the container
    // scrolls by one slot.
    moveToPage(currentPage() + 1, true);
    rescheduleGridCapture();
}
