#include "extensions/shared/VLEProgressView.h"

#include "platform/ui/Animation.h"

void VLEProgressView::layoutSubviews() {
    pf::View::layoutSubviews();
    if (!backgroundLayer_) {
        backgroundLayer_ = pf::Layer::layer();
        layer()->addSublayer(backgroundLayer_);
    }
    if (!fillLayer_) {
        fillLayer_ = pf::Layer::layer();
        layer()->addSublayer(fillLayer_);
    }
    fillLayer_->setBackgroundColor(progressFillColor);
    backgroundLayer_->setBackgroundColor(backgroundFillColor);
    pf::Rect fill = bounds();
    fill.size.width = progress_ * bounds().width() / 100;
    fillLayer_->setFrame(fill);
    backgroundLayer_->setFrame(bounds());
}

void VLEProgressView::setProgress(double progress) {
    if (progress == progress_) return;
    progress_ = progress;
    setNeedsLayout();
    if (progress == 100) {
        layoutIfNeeded();  // the layers exist before they fade
        for (const auto& l : {fillLayer_, backgroundLayer_}) {
            auto fade = pf::BasicAnimation::animationWithKeyPath("opacity");
            fade->setFromValue(1.0);
            fade->setToValue(0.0);
            fade->setDuration(static_cast<double>(0.35f));
            fade->setFillMode(pf::kFillModeForwards);
            fade->setRemovedOnCompletion(false);
            l->addAnimation(fade, kVLEProgressViewFadeAnimationKey);
        }
        return;
    }
    for (const auto& l : {fillLayer_, backgroundLayer_})
        if (l && !l->animationKeys().empty()) l->removeAllAnimations();
}
