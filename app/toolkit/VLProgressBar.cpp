/*
 * Combines a progress track with a cancel button and reports a tap on that button to the delegate.
 * create must be used to make a bar: it adds the two subviews after construction, and the progress
 * setters and layoutSubviews use them without a null check.
 */
#include "app/toolkit/VLProgressBar.h"

#include <algorithm>
#include <cmath>

#include "app/toolkit/UIColor_Additions.h"
#include "platform/ui/Color.h"

namespace {
double clampedProgress(double progress) {
    // NaN is caught first because std::clamp would pass it through. Otherwise 1.7 becomes 1 and
    // -0.2 becomes 0.
    return std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
}
}  // namespace

VLProgressBar::VLProgressBar(const pf::Rect& frame) : pf::View(frame) {}

std::shared_ptr<VLProgressBar> VLProgressBar::create(const pf::Rect& frame) {
    auto bar = std::make_shared<VLProgressBar>(frame);
    bar->setupDefaults();
    bar->createObjects();
    return bar;
}

VLProgressBar::~VLProgressBar() {
    delegate_.reset();
}

void VLProgressBar::setupDefaults() {
    setBackgroundColor(pf::Color::clearColor());
    // layoutSubviews places both children by hand, so automatic resizing is off.
    setAutoresizesSubviews(false);
    setUserInteractionEnabled(true);
}

// Can be called again: existing subviews are kept and the track's tint is refreshed.
void VLProgressBar::createObjects() {
    if (!progressView_) {
        progressView_ = pf::ProgressView::create(pf::ProgressViewStyle::Default);
        addSubview(progressView_);
    }
    progressView_->setProgressTintColor(highlightColor());
    if (!progressCancelButton_) {
        progressCancelButton_ = VLCloseButton::create(pf::Rect{});
        progressCancelButton_->setBackgroundColor(pf::Color::clearColor());
        progressCancelButton_->setStyle(0);
        progressCancelButton_->setExclusiveTouch(true);
        // The bar owns the button that holds this handler, so a strong capture would form a cycle.
        std::weak_ptr<VLProgressBar> weak = self<VLProgressBar>();
        progressCancelButton_->addTarget(
            [weak](pf::Control& sender) {
                if (auto me = weak.lock()) me->didPerformAction(sender);
            },
            pf::kControlEventTouchUpInside);
        addSubview(progressCancelButton_);
    }
}

void VLProgressBar::setProgress(double progress) {
    // Stored as the single-precision value the bar shows.
    progressView_->setProgress(static_cast<float>(clampedProgress(progress)));
}

void VLProgressBar::setProgress(double progress, bool animated) {
    progressView_->setProgress(static_cast<float>(clampedProgress(progress)), animated);
}

void VLProgressBar::didPerformAction(const pf::Control& sender) {
    if (&sender != progressCancelButton_.get()) return;
    if (auto delegate = delegate_.lock()) delegate->didPerformProgressCancel();
}

void VLProgressBar::setFrame(const pf::Rect& frame) {
    pf::View::setFrame(frame);
    setNeedsLayout();
}

void VLProgressBar::layoutSubviews() {
    const double w = bounds().width(), h = bounds().height();
    // The button is a square of half the height. For 300 by 40 it is 20 wide and spans 270 to 290,
    // and the track spans 10 to 265. That leaves margins of 10 and a gap of 5.
    const double s = h * 0.5;
    progressView_->setFrame(pf::Rect(10, (h - 8) * 0.5, w - 20 - 5 - s, 8));
    progressCancelButton_->setFrame(pf::Rect(w - 10 - s, (h - s) * 0.5, s, s));
}
