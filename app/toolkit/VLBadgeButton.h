#pragma once

// An action-bar button with a count badge overhanging its top right corner;
// a tap on the badge is a tap on the button.

#include <memory>
#include <string>

#include "app/actionbar/VLActionBarButton.h"

class VLBadge;

class VLBadgeButton : public VLActionBarButton {
public:
    void setupDefaults() override;
    const std::shared_ptr<VLBadge>& badge() const { return badge_; }
    void showBadge(bool show);
    /// A tap on the badge, once its recogniser has ended.
    void didPerformBadgeTap(pf::GestureRecognizer& recognizer);
    void layoutSubviews() override;
    /// The button's own text, then the badge while it shows.
    std::string screenText() const override;

private:
    void makeBadge();
    std::shared_ptr<VLBadge> badge_;
};
