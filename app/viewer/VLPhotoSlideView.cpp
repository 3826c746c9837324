/*
 * Shows one photo in a zooming scroll view and keeps its zoom limits and position matched to the
 * page. displayImage swaps in a new image view, updateFitRatio derives the limits from image and
 * bounds, and layoutSubviews places the photo for the current zoom. The page is its own
 * scroll-view delegate, so zoom steps come back to scrollViewDidZoom, which requests another
 * layout. manualZoom_ tells a gesture from a zoom set by code.
 */
#include "app/viewer/VLPhotoSlideView.h"

#include <algorithm>
#include <cmath>

#include "app/toolkit/UIColor_Additions.h"
#include "platform/ui/Color.h"

VLPhotoSlideView::VLPhotoSlideView() : pf::ScrollView(pf::Rect{}) {
    setBackgroundColor(pf::Color::blackColor());
    setBouncesZoom(true);
    setShowsVerticalScrollIndicator(false);
    setShowsHorizontalScrollIndicator(false);
    setDecelerationRate(pf::kScrollViewDecelerationRateFast);
    // Both limits are only starting values; updateFitRatio replaces them with fitRatio_ and its
    // multiple.
    setMaximumZoomScale(kMaximumZoomOverFit);
    setMinimumZoomScale(0.1);
    setContentMode(pf::ContentMode::Redraw);
    setMultipleTouchEnabled(true);

    bigImageView_ = std::make_shared<pf::ImageView>(pf::Rect{});
    thumbnailImageView_ = std::make_shared<pf::ImageView>(pf::Rect{});
    thumbnailImageView_->setContentMode(pf::ContentMode::ScaleAspectFit);
    thumbnailImageView_->setBackgroundColor(pf::Color::clearColor());
    progressView_ = pf::ProgressView::create(pf::ProgressViewStyle::Bar);
    progressView_->setBackgroundColor(pf::Color::clearColor());
    progressView_->setTintColor(halvornBlueColor());
    progressView_->setProgressTintColor(halvornBlueColor());
    progressView_->setFrame({0, 0, 0, kProgressViewHeight});
    progressView_->setAutoresizingMask(pf::kAutoresizingFlexibleLeftMargin | pf::kAutoresizingFlexibleRightMargin);
    spinner_ = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::WhiteLarge);
    spinner_->setAutoresizingMask(pf::kAutoresizingFlexibleLeftMargin | pf::kAutoresizingFlexibleRightMargin |
                                  pf::kAutoresizingFlexibleTopMargin | pf::kAutoresizingFlexibleBottomMargin);
}

VLPhotoSlideView::~VLPhotoSlideView() = default;

std::shared_ptr<VLPhotoSlideView> VLPhotoSlideView::create() {
    auto page = std::make_shared<VLPhotoSlideView>();
    // The delegate is the page itself, which needs a shared_ptr that does not exist yet inside the
    // constructor.
    page->setDelegate(page);
    page->addSubview(page->bigImageView_);
    page->addSubview(page->thumbnailImageView_);
    page->addSubview(page->progressView_);
    page->addSubview(page->spinner_);
    page->setZoomScale(1.0);
    return page;
}

void VLPhotoSlideView::displayImage(const pf::ImagePtr& image) {
    if (bigImageView_) bigImageView_->removeFromSuperview();
    spinner_->stopAnimating();
    // The new view starts unscaled: the zoom of the old one goes with it.
    bigImageView_ = pf::ImageView::create(image);
    // Reads the image through bigImageView_, so it must follow the swap and come before the zoom
    // that uses fitRatio_.
    updateFitRatio();
    addSubview(bigImageView_);
    // Keeps the thumbnail, progress bar and spinner above the photo just added.
    sendSubviewToBack(bigImageView_);
    zoomToFitInAnimated(false);
    setNeedsLayout();
}

void VLPhotoSlideView::zoomToFitInAnimated(bool animated) {
    // Cleared before the scale changes, so that scrollViewDidZoom does not report this zoom to the
    // viewer.
    manualZoom_ = false;
    setZoomScale(fitRatio_, animated);
    setContentScaleFactor(1.0);
}

void VLPhotoSlideView::setFrame(const pf::Rect& frame) {
    // The base call goes first because updateFitRatio reads bounds().
    pf::ScrollView::setFrame(frame);
    updateFitRatio();
}

void VLPhotoSlideView::updateFitRatio() {
    const pf::ImagePtr image = fullImage();
    const double iw = image ? image->size().width : 0;
    const double ih = image ? image->size().height : 0;
    const pf::Size page = bounds().size;
    // The smaller ratio wins so that the whole image fits: 1600 by 1200 on a 400 by 600 page gives
    // 0.25 and 0.5, so the fit is 0.25 and the upper limit 1.0. A zero dimension counts as ratio
    // 1, which avoids a division by zero and gives a page without an image a fit of 1.
    const double widthRatio = page.width != 0 && iw != 0 ? page.width / iw : 1;
    const double heightRatio = page.height != 0 && ih != 0 ? page.height / ih : 1;
    fitRatio_ = std::min(widthRatio, heightRatio);
    setMinimumZoomScale(fitRatio_);
    setMaximumZoomScale(kMaximumZoomOverFit * fitRatio_);
    setMinimumZoomScale(fitRatio_);
}

void VLPhotoSlideView::layoutSubviews() {
    pf::ScrollView::layoutSubviews();
    const pf::Size page = bounds().size;
    updateFitRatio();
    const pf::ImagePtr image = fullImage();
    const double iw = image ? image->size().width : 0;
    const double ih = image ? image->size().height : 0;
    const pf::Rect current = bigImageView_->frame();
    const double x = current.origin.x, y = current.origin.y;
    const double zw = std::round(iw * zoomScale());
    const double zh = std::round(ih * zoomScale());
    // On a 400 wide page with zw 800, an x of 50 gives cx 450, pulled back to 400 so the left edge
    // lands on 0. An x of -500 leaves the right edge at 300, so cx moves from -100 to 0 and that
    // edge reaches 400.
    double cx = x + zw / 2, cy = y + zh / 2;
    // Smaller than the page on an axis: centred; larger: no gap before its leading or after its trailing edge.
    if (zw <= page.width)
        cx = page.width / 2;
    else if (x > 0)
        cx -= x;
    else if (x + zw < page.width)
        cx += page.width - (x + zw);
    if (zh <= page.height)
        cy = page.height / 2;
    else if (y > 0)
        cy -= y;
    else if (y + zh < page.height)
        cy += page.height - (y + zh);
    thumbnailImageView_->setFrame({0, 0, page.width, page.height});
    // The zoom is the view's transform: its bounds stay the image's size and its centre places it.
    bigImageView_->setCenter({cx, cy});
    progressView_->setFrame({0, 0, page.width, kProgressViewHeight});
    spinner_->setCenter({page.width / 2, page.height / 2});
}

std::shared_ptr<pf::View> VLPhotoSlideView::viewForZoomingInScrollView(const std::shared_ptr<pf::ScrollView>&) {
    return bigImageView_;
}

void VLPhotoSlideView::scrollViewWillBeginZooming(const std::shared_ptr<pf::ScrollView>&,
                                                  const std::shared_ptr<pf::View>&) {
    manualZoom_ = true;
}

void VLPhotoSlideView::scrollViewDidZoom(const std::shared_ptr<pf::ScrollView>&) {
    if (!ignoreZoomCallbacks_ && manualZoom_)
        if (auto delegate = viewerDelegate())
            if (auto me = self<VLPhotoSlideView>()) delegate->viewerDidZoom(me);
    // Dropped even when callbacks are ignored, so the later steps of the same gesture stay silent.
    manualZoom_ = false;
    setNeedsLayout();
}
