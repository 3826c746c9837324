/*
 * Shows a running spinner on a translucent view and, in the variant with a close button, lets the
 * user dismiss it after a delay. Visibility drives the countdown: showing starts it, while hiding
 * or leaving the superview stops it. When the timer fires, the button appears; a tap on it removes
 * the view and tells the delegate. The variant made with a colour has no button, which is why the
 * methods check for one before using it.
 */
#include "app/toolkit/VLActivityView.h"

#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"

namespace {

// Compared as a version number: "10.3" is not before "5".
bool spinnerTakesAColour() {
    return pf::Device::currentDevice()->compareSystemVersion("5") >= 0;
}

}  // namespace

VLActivityView::VLActivityView(const pf::Rect& frame) : pf::View(frame) {}

std::shared_ptr<VLActivityView> VLActivityView::create(const pf::Rect& frame, pf::ColorPtr color,
                                                       pf::ActivityIndicatorViewStyle style) {
    auto view = std::make_shared<VLActivityView>(frame);
    view->setAlpha(0.6);
    view->setBackgroundColor(std::move(color));
    view->spinner_ = pf::ActivityIndicatorView::create(style);
    view->spinner_->setCenter({frame.width() / 2, frame.height() / 2});
    view->spinner_->startAnimating();
    view->addSubview(view->spinner_);
    return view;
}

std::shared_ptr<VLActivityView> VLActivityView::create(const pf::Rect& frame) {
    // Builds the plain variant first and then adds the button, so the button lies above the
    // spinner.
    auto view = create(frame, pf::Color::blackColor(), pf::ActivityIndicatorViewStyle::WhiteLarge);
    view->closeButton_ = pf::Button::buttonWithType(pf::ButtonType::Custom);
    // The view owns the button and the button keeps this action. A strong capture would close a
    // cycle and the view would never be freed.
    std::weak_ptr<VLActivityView> weak = view->self<VLActivityView>();
    view->closeButton_->addTarget(
        [weak] {
            if (auto me = weak.lock()) me->closeSpinnerView();
        },
        pf::kControlEventTouchUpInside);
    view->closeButton_->setBackgroundImage(pf::Image::imageNamed("ico_download_overlay"), pf::kControlStateNormal);
    view->closeButton_->setBackgroundImage(pf::Image::imageNamed("ico_download_overlay_down"),
                                           pf::kControlStateHighlighted);
    // Stays hidden until the countdown ends. Creating the view does not start a countdown here;
    // setHidden(false) or startCountdownTimer does.
    view->closeButton_->setHidden(true);
    view->addSubview(view->closeButton_);
    return view;
}

std::shared_ptr<VLActivityView> VLActivityView::activityView() {
    return create(pf::Rect(0, 0, 320, 480));
}

VLActivityView::~VLActivityView() {
    delegate_.reset();
    if (countdownTimer_) countdownTimer_->invalidate();
}

void VLActivityView::startCountdownTimer() {
    // Leaves at most one timer pending and hides the button again. A restart 15 s into a countdown
    // therefore brings the button 35 s after the first start, not 20.
    stopCountdownTimer();
    // Held weakly, so a pending timer does not keep a discarded view alive.
    std::weak_ptr<VLActivityView> weak = self<VLActivityView>();
    countdownTimer_ = pf::Timer::scheduledTimer(kCloseButtonDelay, false, [weak](pf::Timer&) {
        if (auto me = weak.lock()) me->presentCloseButtonInSpinnerView();
    });
}

void VLActivityView::stopCountdownTimer() {
    // A timer that has already fired is no longer valid and is just dropped.
    if (countdownTimer_ && countdownTimer_->isValid()) countdownTimer_->invalidate();
    countdownTimer_.reset();
    if (closeButton_) closeButton_->setHidden(true);
}

void VLActivityView::presentCloseButtonInSpinnerView() {
    if (closeButton_) closeButton_->setHidden(false);
}

void VLActivityView::closeSpinnerView() {
    // Kept alive while it leaves: the superview may hold the last reference.
    auto keep = self<VLActivityView>();
    removeFromSuperview();
    // Told after the view has left its superview. The delegate is held weakly, so one that is gone
    // is skipped.
    if (auto d = delegate_.lock()) d->hideActivityOverlay();
}

void VLActivityView::changeSpinnerForListView() {
    if (spinnerTakesAColour()) {
        spinner_->setColor(pf::Color::blackColor());
    } else {
        spinner_->setActivityIndicatorViewStyle(pf::ActivityIndicatorViewStyle::Gray);
    }
}

void VLActivityView::changeSpinnerForThumbnailView() {
    if (spinnerTakesAColour()) {
        spinner_->setColor(pf::Color::whiteColor());
    } else {
        spinner_->setActivityIndicatorViewStyle(pf::ActivityIndicatorViewStyle::WhiteLarge);
    }
}

// The timer follows each call, not a change of state: setHidden(false) on a view already showing
// restarts the countdown and hides a button that was out.
void VLActivityView::setHidden(bool hidden) {
    if (hidden) {
        stopCountdownTimer();
    } else {
        startCountdownTimer();
    }
    pf::View::setHidden(hidden);
}

void VLActivityView::willMoveToSuperview(const std::shared_ptr<pf::View>& newSuperview) {
    // Only removal ends the countdown; a move to another superview lets it run on.
    if (!newSuperview) stopCountdownTimer();
    pf::View::willMoveToSuperview(newSuperview);
}

void VLActivityView::layoutSubviews() {
    if (closeButton_) closeButton_->setFrame(pf::Rect(0, 20, 40, 40));
    // Keeps the spinner's size and centres it again after a resize: 37 by 37 in a 320 by 480 view
    // lands at (141.5, 221.5).
    const pf::Rect s = spinner_->frame();
    spinner_->setFrame(
        pf::Rect((frame().width() - s.width()) / 2, (frame().height() - s.height()) / 2, s.width(), s.height()));
}
