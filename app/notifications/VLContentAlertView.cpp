#include "app/notifications/VLContentAlertView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kContentAlertSideBySideHeight = 44;

}  // namespace

VLContentAlertView::VLContentAlertView() = default;

VLContentAlertView::~VLContentAlertView() = default;

std::shared_ptr<VLContentAlertView> VLContentAlertView::create() {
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

void VLContentAlertView::show() {
    // The buttons side by side in one row under the content.
    if (!containerView_) containerView_ = pf::View::create(pf::Rect(0, 0, 300, 150));
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    const double rowHeight = buttonTitles_.empty() ? 0 : kContentAlertSideBySideHeight;
    const pf::Size dialogSize{containerView_->frame().size.width, containerView_->frame().size.height + rowHeight};
    setFrame(pf::Rect(0, 0, screen.width, screen.height));
    dialogView_ = pf::View::create(pf::Rect((screen.width - dialogSize.width) / 2,
                                            (screen.height - dialogSize.height) / 2, dialogSize.width,
                                            dialogSize.height));
    dialogView_->setBackgroundColor(pf::Color::colorWithWhite(233.0 / 255, 1));
    dialogView_->layer()->setCornerRadius(kCornerRadius);
    dialogView_->addSubview(containerView_);
    buttons_.clear();
    const double width = buttonTitles_.empty() ? 0 : dialogSize.width / static_cast<double>(buttonTitles_.size());
    for (std::size_t i = 0; i < buttonTitles_.size(); ++i) {
        auto button = makeDialogButton(buttonTitles_[i], static_cast<long>(i));
        button->setFrame(pf::Rect(static_cast<double>(i) * width, containerView_->frame().size.height, width, rowHeight));
        dialogView_->addSubview(button);
    }
    addSubview(dialogView_);
    if (auto parent = parentView()) {
        parent->addSubview(std::static_pointer_cast<pf::View>(shared_from_this()));
    } else {
        auto windows = pf::Application::sharedApplication()->windows();
        if (!windows.empty()) windows.front()->addSubview(std::static_pointer_cast<pf::View>(shared_from_this()));
    }
    setBackgroundColor(pf::Color::colorWithRed(0, 0, 0, 0.4));
}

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
