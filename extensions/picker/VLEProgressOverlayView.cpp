#include "extensions/picker/VLEProgressOverlayView.h"

#include <algorithm>
#include <cmath>

#include "app/foundation/VLLanguageSettings.h"
#include "extensions/picker/UIColor+VLEAdditions.h"
#include "extensions/shared/VLENewFolderAlertController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Nib.h"

namespace {

constexpr double kOverlayBoxWidth = 260;
constexpr double kOverlayBoxHeight = 130;
constexpr double kOverlayBarInset = 20;

}  // namespace

std::shared_ptr<VLEProgressOverlayView> VLEProgressOverlayView::overlayWithFrame(const pf::Rect& frame) {
    auto overlay = std::make_shared<VLEProgressOverlayView>(frame);
    overlay->setBackgroundColor(pf::Color::colorWithWhite(0, 0.5));
    overlay->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    auto box = pf::View::create(pf::Rect(0, 0, kOverlayBoxWidth, kOverlayBoxHeight));
    box->setBackgroundColor(pf::Color::whiteColor());
    auto label = pf::Label::create(pf::Rect(10, 14, kOverlayBoxWidth - 20, 40));
    label->setTextAlignment(pf::TextAlignment::Center);
    label->setNumberOfLines(2);
    auto track = pf::View::create(pf::Rect(kOverlayBarInset, 62, kOverlayBoxWidth - 2 * kOverlayBarInset, 6));
    track->setBackgroundColor(vle::halvornLightGrayColor());
    auto fill = pf::View::create(pf::Rect(0, 0, 0, 6));
    fill->setBackgroundColor(vle::halvornLightBlueColor());
    track->addSubview(fill);
    auto cancel = pf::Button::buttonWithType(pf::ButtonType::System);
    cancel->setFrame(pf::Rect(0, kOverlayBoxHeight - 44, kOverlayBoxWidth, 44));
    for (const auto& v : std::vector<std::shared_ptr<pf::View>>{label, track, cancel}) box->addSubview(v);
    overlay->addSubview(box);
    cancel->addTarget(
        [weak = std::weak_ptr<VLEProgressOverlayView>(overlay)] {
            if (auto o = weak.lock()) o->cancelAction();
        },
        pf::kControlEventTouchUpInside);

    overlay->overlayContentView = box;
    overlay->overlayLabel = label;
    overlay->overlayCancelButton = cancel;
    overlay->progressBackgroundView = track;
    overlay->progressDisplayView = fill;
    overlay->progressWidthConstraint = pf::LayoutConstraint::create(0, overlay);
    pf::Nib::awake({overlay});
    return overlay;
}

void VLEProgressOverlayView::awakeFromNib() {
    pf::View::awakeFromNib();
    overlayContentView->layer()->setCornerRadius(10);
    overlayContentView->layer()->setMasksToBounds(true);
    setOverlayButtonText(VLLocalizedString(kVLENewFolderAlertCancelButton));
}

void VLEProgressOverlayView::layoutSubviews() {
    pf::View::layoutSubviews();
    if (overlayContentView) {
        const pf::Rect b = bounds();
        overlayContentView->setFrame(pf::Rect((b.width() - kOverlayBoxWidth) / 2, (b.height() - kOverlayBoxHeight) / 2,
                                              kOverlayBoxWidth, kOverlayBoxHeight));
    }
    if (progressDisplayView && progressWidthConstraint) {
        pf::Rect fill = progressDisplayView->frame();
        fill.size.width = progressWidthConstraint->constant();
        progressDisplayView->setFrame(fill);
    }
}

void VLEProgressOverlayView::setOverlayMessage(std::string message) {
    overlayMessage_ = std::move(message);
    if (overlayLabel) overlayLabel->setText(overlayMessage_);
}

void VLEProgressOverlayView::setOverlayButtonText(std::string text) {
    overlayButtonText_ = std::move(text);
    if (overlayCancelButton) overlayCancelButton->setTitle(overlayButtonText_, pf::kControlStateNormal);
}

void VLEProgressOverlayView::setProgressValue(double percent) {
    progressValue_ = percent;
    updateProgressWithValue(percent);
}

void VLEProgressOverlayView::updateProgressWithValue(double percent) {
    std::weak_ptr<VLEProgressOverlayView> weak = std::static_pointer_cast<VLEProgressOverlayView>(shared_from_this());
    pf::DispatchQueue::main().async([weak, percent] {
        auto me = weak.lock();
        if (!me || !me->progressWidthConstraint || !me->progressBackgroundView) return;
        const double value = std::clamp(percent, 0.0, 100.0);
        const float width = std::floor(static_cast<float>(value) *
                                       static_cast<float>(me->progressBackgroundView->frame().width()) / 100.0f);
        me->progressWidthConstraint->setConstant(width);
        me->setNeedsLayout();
    });
}

void VLEProgressOverlayView::cancelAction() {
    if (auto d = delegate.lock()) d->didDissmissOverlay();
    setHidden(true);
}
