/*
 * Shows an endless progress bar by cycling images in a child image view. The constructor prepares
 * that child and its frames, create() attaches it, and startAnimation() and stopAnimation() switch
 * the loop and the view's visibility together.
 */
#include "app/toolkit/VLIndeterminateProgressView.h"

#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"

VLIndeterminateProgressView::VLIndeterminateProgressView(const pf::Rect& frame) : pf::View(frame) {
    backgroundImageView_ = std::make_shared<pf::ImageView>(pf::Rect(0, 0, frame.width(), frame.height()));
    backgroundImageView_->setAnimationDuration(1);
    backgroundImageView_->setAnimationRepeatCount(0);
    std::vector<pf::ImagePtr> frames;
    // Image names carry their time offset, from 0ms to 900ms in steps of 100, which makes ten
    // frames for the one-second cycle.
    for (int ms = 0; ms < 1000; ms += 100) {
        auto image = pf::Image::imageNamed("img_progressBar_small_blue_indeterminate_" + std::to_string(ms) + "ms");
        // A missing image leaves its frame out rather than a hole in the loop.
        if (image) frames.push_back(image->resizableImageWithCapInsets(pf::EdgeInsets{0, 5, 0, 5}));
    }
    backgroundImageView_->setAnimationImages(std::move(frames));
    layer()->setCornerRadius(5);
    // Clipping makes the rounded corners apply to the image view as well.
    setClipsToBounds(true);
}

std::shared_ptr<VLIndeterminateProgressView> VLIndeterminateProgressView::create(const pf::Rect& frame) {
    auto view = std::make_shared<VLIndeterminateProgressView>(frame);
    // Attaching happens here and not in the constructor, so a view made directly with make_shared
    // has no visible bar.
    view->addSubview(view->backgroundImageView_);
    return view;
}

void VLIndeterminateProgressView::startAnimation() {
    backgroundImageView_->startAnimating();
    setHidden(false);
}

void VLIndeterminateProgressView::stopAnimation() {
    backgroundImageView_->stopAnimating();
    setHidden(true);
}

void VLIndeterminateProgressView::layoutSubviews() {
    // The bar follows the view's width but keeps a height of 10, whatever the view's own height.
    backgroundImageView_->setFrame(pf::Rect(0, 0, frame().width(), 10));
}
