/*
 * Builds one slideshow page and turns its taps into delegate calls. Setup has two stages: the
 * constructor creates and stacks the views, and awakeFromNib wires the gestures, the button and
 * the zoom delegate. Taps go to cellDelegate, held weakly, so a page whose screen is gone drops
 * them.
 */
#include "app/moments/VLMomentSlideCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"

VLMomentSlideCell::VLMomentSlideCell() {
    scrollView = std::make_shared<pf::ScrollView>(bounds());
    imageViewHolder = std::make_shared<pf::ImageView>(bounds());
    playOverlayImage = pf::ImageView::create();
    photoOverlayImage = pf::ImageView::create();
    playOverlayButton = std::make_shared<pf::Button>(pf::ButtonType::Custom);
    scrollView->addSubview(imageViewHolder);
    contentView()->addSubview(scrollView);
    contentView()->addSubview(photoOverlayImage);
    contentView()->addSubview(playOverlayImage);
    // Added last so that it lies above both overlay images and gets the touch first.
    contentView()->addSubview(playOverlayButton);
}

void VLMomentSlideCell::awakeFromNib() {
    // Both the data source and didMoveToSuperview call this; without the guard the second call
    // would add the recognizers again and each tap would fire twice.
    if (awoken_) return;
    awoken_ = true;
    std::weak_ptr<VLMomentSlideCell> weak = self<VLMomentSlideCell>();
    scrollView->setDelegate(std::static_pointer_cast<pf::ScrollViewDelegate>(self<VLMomentSlideCell>()));
    scrollView->setMinimumZoomScale(1);
    scrollView->setMaximumZoomScale(4);
    auto single = pf::TapGestureRecognizer::create([weak](pf::GestureRecognizer&) {
        if (auto me = weak.lock()) me->singleTap();
    });
    single->setNumberOfTapsRequired(1);
    single->setCancelsTouchesInView(false);
    auto twice = pf::TapGestureRecognizer::create([weak](pf::GestureRecognizer&) {
        if (auto me = weak.lock()) me->doubleTap();
    });
    twice->setNumberOfTapsRequired(2);
    twice->setCancelsTouchesInView(false);
    scrollView->addGestureRecognizer(single);
    scrollView->addGestureRecognizer(twice);
    playOverlayButton->addTarget(
        [weak] {
            if (auto me = weak.lock()) me->playAction();
        },
        pf::kControlEventTouchUpInside);
}

void VLMomentSlideCell::singleTap() {
    auto d = cellDelegate.lock();
    if (d && d->answersDidTapCell()) d->didTapCell();
}

void VLMomentSlideCell::doubleTap() {
    // Any scale other than 1 goes back to 1: a page pinched to 3 returns to 1, not to 2.
    scrollView->setZoomScale(scrollView->zoomScale() == 1 ? kDoubleTapZoom : 1, true);
    auto d = cellDelegate.lock();
    if (d && d->answersStartSlideshow()) d->startSlideshow(self<VLMomentSlideCell>());
}

void VLMomentSlideCell::playAction() {
    auto d = cellDelegate.lock();
    if (d && d->answersDidTapPlayVideo()) d->didTapPlayVideo();
}

std::shared_ptr<pf::View> VLMomentSlideCell::viewForZoomingInScrollView(const std::shared_ptr<pf::ScrollView>&) {
    return imageViewHolder;
}

void VLMomentSlideCell::didMoveToSuperview() {
    pf::CollectionViewCell::didMoveToSuperview();
    awakeFromNib();
    layoutIfNeeded();
}

void VLMomentSlideCell::layoutSubviews() {
    pf::CollectionViewCell::layoutSubviews();
    const pf::Rect b = contentView()->bounds();
    scrollView->setFrame(b);
    // A zoomed image has its frame scaled by the scroll view, so it is refitted only at scale 1;
    // otherwise a layout pass would undo the zoom.
    if (scrollView->zoomScale() == 1) imageViewHolder->setFrame(b);
    photoOverlayImage->setFrame(b);
    // Centres a 60 by 60 button: bounds of 320 by 480 put its origin at 130, 210.
    playOverlayButton->setFrame(pf::Rect{{b.size.width / 2 - 30, b.size.height / 2 - 30}, {60, 60}});
    playOverlayImage->setFrame(playOverlayButton->frame());
}
