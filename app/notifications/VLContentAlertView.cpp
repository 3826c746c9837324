/*
 * Creates the alert, makes its buttons, forwards their taps and fades the alert out. A tap runs
 * the button's closure, which calls dialogButtonTouchUpInside and so hands the button's tag to the
 * delegate. A tap does not close the alert here; close() is a separate call.
 */
#include "app/notifications/VLContentAlertView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

VLContentAlertView::VLContentAlertView() = default;

VLContentAlertView::~VLContentAlertView() = default;

std::shared_ptr<VLContentAlertView> VLContentAlertView::create() {
    // Uses new because the constructor is protected and std::make_shared could not reach it.
    return std::shared_ptr<VLContentAlertView>(new VLContentAlertView());
}

std::shared_ptr<pf::Button> VLContentAlertView::makeDialogButton(const std::string& title, long tag) {
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    button->setTag(tag);
    button->setTitle(title);
    button->setTitleColor(pf::Color::colorWithRed(0, 0.5, 1, 1));
    button->setTitleColor(pf::Color::colorWithRed(0.2, 0.2, 0.2, 0.5), pf::kControlStateHighlighted);
    button->titleLabel()->setFont(pf::Font::boldSystemFontOfSize(14));
    button->layer()->setCornerRadius(kCornerRadius);
    // The alert owns the button and the button owns this closure, so strong captures would form a
    // cycle and neither would be released.
    std::weak_ptr<VLContentAlertView> weakSelf = std::static_pointer_cast<VLContentAlertView>(shared_from_this());
    std::weak_ptr<pf::Button> weakButton = button;
    button->addTarget(
        [weakSelf, weakButton] {
            auto self = weakSelf.lock();
            auto b = weakButton.lock();
            if (self && b) self->dialogButtonTouchUpInside(b);
        },
        pf::kControlEventTouchUpInside);
    buttons_.push_back(button);
    return button;
}

void VLContentAlertView::dialogButtonTouchUpInside(const std::shared_ptr<pf::Button>& button) {
    if (auto d = delegate()) d->dialogButtonTouchUpInside(*this, button->tag());
}

// Stops observing first, so a device turn cannot lay the dialog out again during the fade. The
// completion block holds a strong pointer, which keeps the alert alive until it has left its
// superview.
void VLContentAlertView::close() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    auto self = std::static_pointer_cast<pf::View>(shared_from_this());
    pf::View::animateWithDuration(
        kAnimationDuration, 0, 0,
        [this] {
            setBackgroundColor(pf::Color::colorWithRed(0, 0, 0, 0));
            if (dialogView_) {
                dialogView_->setTransform(pf::AffineTransform::makeScale(0.6, 0.6));
                dialogView_->setAlpha(0);
            }
        },
        [self](bool) { self->removeFromSuperview(); });
}
