/*
 * The bar owns its child views and refers weakly to its delegate, which someone else must keep
 * alive. Bars should come from create, because one made with the constructor alone has a switch
 * that reports nothing.
 */
#pragma once

// The eco-mode bar of the battery gauge: a leaf badge, the "ECO mode" text
// and a switch whose moves go to the delegate.

#include <memory>
#include <string>

#include "app/settings/VLLeafCircleView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/View.h"

// Both methods have defaults, so a delegate overrides just what it needs; returning false from the
// first stops the second from being called.
class VLBatteryEcoStatusViewDelegate {
public:
    virtual ~VLBatteryEcoStatusViewDelegate() = default;
    virtual bool respondsToBatteryEcoModeSwitchChangedValue() const { return true; }
    virtual void batteryEcoModeSwitchChangedValue(bool on) { (void)on; }
};

class VLBatteryEcoStatusView : public pf::View {
public:
    // Gap to the left of, above and below the badge, whose side is therefore the bar's height
    // minus 10.
    static constexpr double kBadgeInset = 5;
    static constexpr pf::Size kLeafSize{20, 20};
    static constexpr double kInfoLeft = 45;
    // The text ends at 45 + 150 = 195 and the switch starts 79 + 5 = 84 before the right edge, so
    // the two stay apart from a bar width of 279 upwards.
    static constexpr double kInfoWidth = 150;
    static constexpr pf::Size kSwitchSize{79, 27};
    static constexpr double kSwitchRightMargin = 5;

    explicit VLBatteryEcoStatusView(const pf::Rect& frame);
    /// The switch wired to `ecoSwitchMoved`.
    static std::shared_ptr<VLBatteryEcoStatusView> create(const pf::Rect& frame);

    const std::shared_ptr<VLLeafCircleView>& leafCircleView() const { return leaf_; }
    const std::shared_ptr<pf::Label>& ecoInfoLbl() const { return ecoInfoLbl_; }
    const std::shared_ptr<pf::Switch>& ecoStatusSwitch() const { return ecoStatusSwitch_; }
    // Null when no delegate was set or it has been destroyed.
    std::shared_ptr<VLBatteryEcoStatusViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLBatteryEcoStatusViewDelegate>& d) { delegate_ = d; }

    bool isEcoSwitchOn() const { return ecoStatusSwitch_->isOn(); }
    /// Without animation.
    void turnEcoSwitch(bool on) { ecoStatusSwitch_->setOn(on, false); }
    void changeEcoInfoText(const std::string& text) { ecoInfoLbl_->setText(text); }
    void ecoSwitchMoved();

    void setFrame(const pf::Rect& frame) override;
    void layoutSubviews() override;

private:
    std::shared_ptr<VLLeafCircleView> leaf_;
    std::shared_ptr<pf::Label> ecoInfoLbl_;
    std::shared_ptr<pf::Switch> ecoStatusSwitch_;
    std::weak_ptr<VLBatteryEcoStatusViewDelegate> delegate_;
};
