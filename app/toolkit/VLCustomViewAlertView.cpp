#include "app/toolkit/VLCustomViewAlertView.h"

#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"

VLCustomViewAlertView::VLCustomViewAlertView() : pf::View(pf::Rect(0, 0, 284, 358)) {
    titleLabel_ = std::make_shared<pf::Label>(pf::Rect{});
    titleLabel_->setTextAlignment(pf::TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    messageLabel_ = std::make_shared<pf::Label>(pf::Rect{});
    messageLabel_->setTextAlignment(pf::TextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    addSubview(titleLabel_);
    addSubview(messageLabel_);
}

std::shared_ptr<VLCustomViewAlertView> VLCustomViewAlertView::create(
    std::string title, std::string message, const std::shared_ptr<VLAlertViewDelegate>& delegate,
    const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles) {
    auto alert = std::make_shared<VLCustomViewAlertView>();
    alert->setTitle(std::move(title));
    alert->setMessage(std::move(message));
    alert->delegate_ = delegate;
    if (!cancelButtonTitle.empty()) alert->setCancelButtonIndex(alert->addButtonWithTitle(cancelButtonTitle));
    for (const auto& other : otherButtonTitles) {
        const long index = alert->addButtonWithTitle(other);
        if (alert->firstOtherIndex_ < 0) alert->firstOtherIndex_ = index;
    }
    return alert;
}

long VLCustomViewAlertView::addButtonWithTitle(const std::string& title, long tag) {
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    button->setTitle(title);
    button->setTitleColor(UIControlsDefaultTextColor());
    button->setTag(tag);
    const long index = static_cast<long>(buttons_.size());
    std::weak_ptr<VLCustomViewAlertView> weak = self<VLCustomViewAlertView>();
    button->addTarget(
        [weak, index] {
            if (auto me = weak.lock()) me->onButtonPress(index);
        },
        pf::kControlEventTouchUpInside);
    buttons_.push_back(button);
    addSubview(button);
    button->setFrame(pf::Rect(0, 300 - 44.0 * static_cast<double>(index), 284, 44));
    return index;
}

std::string VLCustomViewAlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<std::size_t>(index)]->titleForState(pf::kControlStateNormal);
}

void VLCustomViewAlertView::setCancelButtonIndex(long index) {
    if (index < 0 || index >= numberOfButtons()) return;
    cancelIndex_ = index;
    buttons_[static_cast<std::size_t>(index)]->setTitleColor(UIControlsDefaultTextColor());
}

void VLCustomViewAlertView::show() {
    if (isVisible()) return;
    auto screen = pf::Screen::mainScreen();
    const pf::Rect area = screen ? screen->bounds() : pf::Rect(0, 0, 320, 568);
    ow_ = std::make_shared<VLAlertOverlayWindow>(area);
    ow_->oldKeyWindow = pf::Application::sharedApplication()->keyWindow();
    ow_->setWindowLevel(pf::kWindowLevelAlert);
    ow_->setBackgroundColor(pf::Color::colorWithWhite(0, 0.4));
    setCenter({area.midX(), area.midY()});
    ow_->addSubview(self<VLCustomViewAlertView>());
    ow_->makeKeyAndVisible();
}

void VLCustomViewAlertView::releaseWindow() {
    if (!ow_) return;
    auto window = ow_;
    ow_.reset();
    removeFromSuperview();
    window->setHidden(true);
    // The key goes back to the window that had it.
    if (window->oldKeyWindow) window->oldKeyWindow->makeKeyWindow();
    window->oldKeyWindow.reset();
}

void VLCustomViewAlertView::dismissWithClickedButtonIndex(long index, bool) {
    auto keep = self<VLCustomViewAlertView>();
    auto d = delegate_.lock();
    if (d) d->willDismissWithButtonIndex(*this, index);
    releaseWindow();
    if (d) d->didDismissWithButtonIndex(*this, index);
}

void VLCustomViewAlertView::dismissCustomAlertWithAnimation(bool animated) {
    reportAlertButtonClicked(0);
    dismissWithClickedButtonIndex(0, animated);
}

void VLCustomViewAlertView::cancelBySystem() {
    auto keep = self<VLCustomViewAlertView>();
    if (auto d = delegate_.lock()) {
        d->clickedButtonAtIndex(*this, cancelIndex_);
        d->alertViewCancel(*this);
    }
    dismissWithClickedButtonIndex(cancelIndex_, false);
}

void VLCustomViewAlertView::onButtonPress(long index) {
    auto keep = self<VLCustomViewAlertView>();
    reportAlertButtonClicked(index);
    dismissWithClickedButtonIndex(index, true);
}

bool VLCustomViewAlertView::isAlertDelegatedTo(const void* identity) const {
    auto d = delegate_.lock();
    return d && dynamic_cast<const void*>(d.get()) == identity;
}

void VLCustomViewAlertView::reportAlertButtonClicked(long index) {
    if (auto d = delegate_.lock()) d->clickedButtonAtIndex(*this, index);
}
