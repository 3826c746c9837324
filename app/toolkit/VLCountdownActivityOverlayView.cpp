/*
 * An activity overlay that offers a way out when the wait gets long. Showing it with the countdown
 * enabled starts a one-shot timer; when that fires, a close button and a message appear. Hiding
 * the overlay stops the timer and hides both again. A tap on the close button removes the overlay
 * and then tells the delegate.
 */
#include "app/toolkit/VLCountdownActivityOverlayView.h"

#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

VLCountdownActivityOverlayView::VLCountdownActivityOverlayView(const pf::Rect& frame) : VLActivityIOverlayView(frame) {}

std::shared_ptr<VLCountdownActivityOverlayView> VLCountdownActivityOverlayView::create(const pf::Rect& frame) {
    auto view = std::make_shared<VLCountdownActivityOverlayView>(frame);
    // Setup runs after make_shared because the callbacks need a weak pointer to the view, which a
    // constructor cannot supply. Build the view through this factory: layout uses the label and
    // button without a null check.
    view->performInitSetup();
    view->createCountdownObjects();
    return view;
}

VLCountdownActivityOverlayView::~VLCountdownActivityOverlayView() {
    // The timer's callback holds only a weak pointer, so a running countdown does not keep the
    // view alive and may still be pending here.
    if (countdownTimer_) countdownTimer_->invalidate();
}

void VLCountdownActivityOverlayView::createCountdownObjects() {
    errorLabel_ = std::make_shared<pf::Label>(pf::Rect{});
    errorLabel_->setHidden(true);
    errorLabel_->setFont(defaultBodyTextFont());
    errorLabel_->setAdjustsFontSizeToFitWidth(true);
    // It may shrink down to 7 points.
    errorLabel_->setMinimumScaleFactor(7 / errorLabel_->font()->pointSize());
    errorLabel_->setNumberOfLines(0);
    errorLabel_->setBackgroundColor(pf::Color::clearColor());
    errorLabel_->setTextColor(pf::Color::whiteColor());
    errorLabel_->setShadowColor(pf::Color::blackColor());
    errorLabel_->setClipsToBounds(true);
    errorLabel_->setTextAlignment(pf::TextAlignment::Center);
    errorLabel_->setBaselineAdjustment(pf::BaselineAdjustment::AlignCenters);
    errorLabel_->setLineBreakMode(pf::LineBreakMode::TruncatingMiddle);

    closeButton_ = pf::Button::buttonWithType(pf::ButtonType::Custom);
    closeButton_->setHidden(true);
    std::weak_ptr<VLCountdownActivityOverlayView> weak = self<VLCountdownActivityOverlayView>();
    closeButton_->addTarget(
        [weak] {
            if (auto me = weak.lock()) me->didPerformCloseActivityOverlayAction();
        },
        pf::kControlEventTouchUpInside);
    closeButton_->setImage(pf::Image::imageNamed("ico_dialog_close"), pf::kControlStateNormal);
    closeButton_->setImage(pf::Image::imageNamed("ico_dialog_close_down"), pf::kControlStateHighlighted);
    if (closeButton_->imageView()) closeButton_->imageView()->setContentMode(pf::ContentMode::Center);

    addSubview(errorLabel_);
    addSubview(closeButton_);
    // This replaces any interval set earlier, and a later change takes effect at the next start of
    // the countdown.
    countdownInterval_ = kDefaultCountdownInterval;
}

void VLCountdownActivityOverlayView::setHidden(bool hidden) {
    if (hidden || !useCountDown_) {
        stopCountdownTimer();
    } else {
        startCountdownTimer();
    }
    VLActivityIOverlayView::setHidden(hidden);
}

void VLCountdownActivityOverlayView::startCountdownTimer() {
    // Stopping first means at most one timer is pending, and a repeated show begins a full
    // interval with the button and message hidden.
    stopCountdownTimer();
    std::weak_ptr<VLCountdownActivityOverlayView> weak = self<VLCountdownActivityOverlayView>();
    countdownTimer_ = pf::Timer::scheduledTimer(countdownInterval_, false, [weak](pf::Timer&) {
        if (auto me = weak.lock()) me->displayCLoseButton();
    });
}

void VLCountdownActivityOverlayView::stopCountdownTimer() {
    if (countdownTimer_ && countdownTimer_->isValid()) countdownTimer_->invalidate();
    countdownTimer_.reset();
    // Called while the base is set up, before these exist.
    if (closeButton_) closeButton_->setHidden(true);
    if (errorLabel_) errorLabel_->setHidden(true);
}

void VLCountdownActivityOverlayView::displayCLoseButton() {
    closeButton_->setHidden(false);
    errorLabel_->setHidden(false);
    // Only the movie player case sets a text; otherwise the label shows whatever it already holds.
    if (displayedForMoviePlayer_) errorLabel_->setText(VLLocalizedString(kVLErrorWhileVideoStreaming));
}

void VLCountdownActivityOverlayView::didPerformCloseActivityOverlayAction() {
    // Leaving the superview may drop the last other reference, so this one keeps the view alive
    // until the delegate call returns.
    auto keep = self<VLCountdownActivityOverlayView>();
    removeFromSuperview();
    if (auto d = delegate_.lock()) d->countdownActivityOverlayWillClose(*this);
}

void VLCountdownActivityOverlayView::layoutSubviews() {
    VLActivityIOverlayView::layoutSubviews();
    closeButton_->setFrame(pf::Rect(10, 10, 40, 40));
    const double a = pf::Device::currentDevice()->isPad() ? 100 : 10;
    const pf::Rect spinner = activityIndicatorView()->frame();
    // The label starts one spinner height below the spinner: with the spinner at y 200 and 40
    // high, at 280. The base layout has to run first because its spinner frame is read here. On a
    // 320-point phone the label is 300 wide.
    errorLabel_->setFrame(pf::Rect(a, spinner.minY() + 2 * spinner.height(), bounds().width() - 2 * a, 40));
}
