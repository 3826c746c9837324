/*
 * Places a count bubble at the button's top right corner and turns a tap on it into the button's
 * own touch-up-inside event. The bubble is made hidden during the default setup; showing it
 * requests a layout pass, which positions it from its current size.
 */
#include "app/toolkit/VLBadgeButton.h"

#include <cmath>

#include "app/toolkit/VLBadge.h"
#include "platform/ui/TapGestureRecognizer.h"

void VLBadgeButton::setupDefaults() {
    VLActionBarButton::setupDefaults();
    setClipsToBounds(false);
    if (!badge_) {
        makeBadge();
        badge_->setHidden(true);
    }
}

void VLBadgeButton::makeBadge() {
    badge_ = VLBadge::customBadgeWithString("");
    addSubview(badge_);
    badge_->setUserInteractionEnabled(true);
    // The button owns the badge and so its recogniser; a strong capture would be a cycle.
    // shared_from_this needs a button already held by a shared_ptr, so this cannot run in a
    // constructor.
    std::weak_ptr<VLBadgeButton> weak = std::static_pointer_cast<VLBadgeButton>(shared_from_this());
    badge_->addGestureRecognizer(pf::TapGestureRecognizer::create([weak](pf::GestureRecognizer& recognizer) {
        if (auto button = weak.lock()) button->didPerformBadgeTap(recognizer);
    }));
}

void VLBadgeButton::showBadge(bool show) {
    if (!show) {
        if (badge_) badge_->setHidden(true);
        return;
    }
    if (!badge_) makeBadge();
    badge_->setHidden(false);
    setNeedsLayout();
}

void VLBadgeButton::didPerformBadgeTap(pf::GestureRecognizer& recognizer) {
    if (recognizer.state() != pf::GestureRecognizer::State::Ended) return;
    sendActionsForControlEvents(pf::kControlEventTouchUpInside);
}

void VLBadgeButton::layoutSubviews() {
    VLActionBarButton::layoutSubviews();
    if (!badge_) return;
    const pf::Rect b = bounds();
    const pf::Size size = badge_->frame().size;
    // For a button 40 wide and a 25 x 25 badge, x is floor(40 - 22.5) = 17 and y is floor(2.5) =
    // 2.
    badge_->setFrame(pf::Rect(std::floor(b.origin.x + b.width() - 0.9 * size.width),
                              std::floor(b.origin.y + 0.1 * size.height), size.width, size.height));
}

std::string VLBadgeButton::screenText() const {
    std::string text = VLActionBarButton::screenText();
    if (badge_ && !badge_->isHidden()) text += (text.empty() ? "" : " ") + badge_->screenText();
    return text;
}
