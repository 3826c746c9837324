/*
 * Builds the bar's three child views and places them by its height and width. The constructor
 * creates them, layoutSubviews positions them again from the current bounds, and create adds the
 * link from the switch to ecoSwitchMoved, which passes the new state to the delegate.
 */
#include "app/settings/VLBatteryEcoStatusView.h"

#include <cmath>

#include "app/toolkit/UIColor_Additions.h"

VLBatteryEcoStatusView::VLBatteryEcoStatusView(const pf::Rect& frame) : pf::View(frame) {
    setBackgroundColor(batteryIndicatorViewBackgroundColor());
    layer()->setCornerRadius(frame.size.height / 2);
    // The inset is taken off at top and bottom: a bar 37 high gets a badge of 27 by 27.
    const double side = frame.size.height - 2 * kBadgeInset;
    leaf_ = VLLeafCircleView::initWithFrame({kBadgeInset, kBadgeInset, side, side}, kLeafSize);
    addSubview(leaf_);
    ecoInfoLbl_ = pf::Label::create({kInfoLeft, 0, kInfoWidth, frame.size.height});
    ecoInfoLbl_->setTextColor(pf::Color::whiteColor());
    ecoInfoLbl_->setBackgroundColor(pf::Color::clearColor());
    addSubview(ecoInfoLbl_);
    ecoStatusSwitch_ = std::make_shared<pf::Switch>(pf::Rect{{}, kSwitchSize});
    ecoStatusSwitch_->setOnTintColor(highlightColor());
    addSubview(ecoStatusSwitch_);
    layoutSubviews();
}

std::shared_ptr<VLBatteryEcoStatusView> VLBatteryEcoStatusView::create(const pf::Rect& frame) {
    // The action needs a weak pointer to the bar, which exists only once a shared pointer owns it,
    // so the wiring cannot be done in the constructor.
    auto view = std::make_shared<VLBatteryEcoStatusView>(frame);
    std::weak_ptr<VLBatteryEcoStatusView> weak = view;
    view->ecoStatusSwitch_->addTarget(
        [weak] {
            if (auto bar = weak.lock()) bar->ecoSwitchMoved();
        },
        pf::kControlEventValueChanged);
    return view;
}

void VLBatteryEcoStatusView::ecoSwitchMoved() {
    // Locked once into a local, so the delegate stays alive through both calls.
    auto d = delegate();
    if (d && d->respondsToBatteryEcoModeSwitchChangedValue()) d->batteryEcoModeSwitchChangedValue(isEcoSwitchOn());
}

void VLBatteryEcoStatusView::setFrame(const pf::Rect& frame) {
    pf::View::setFrame(frame);
    // Half the height keeps the ends round when the bar is resized.
    layer()->setCornerRadius(frame.size.height / 2);
}

void VLBatteryEcoStatusView::layoutSubviews() {
    pf::View::layoutSubviews();
    const pf::Rect bar = bounds();
    const double side = bar.size.height - 2 * kBadgeInset;
    leaf_->setFrame({kBadgeInset, kBadgeInset, side, side});
    ecoInfoLbl_->setFrame({kInfoLeft, 0, kInfoWidth, bar.size.height});
    ecoStatusSwitch_->setFrame({bar.size.width - kSwitchSize.width - kSwitchRightMargin,
                                std::floor((bar.size.height - kSwitchSize.height) / 2), kSwitchSize.width,
                                kSwitchSize.height});
}
