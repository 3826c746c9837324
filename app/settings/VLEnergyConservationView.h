#pragma once

// The three-step energy-conservation scale (Good, Better, Best) as a rounded
// bar of three equal segments; one segment is lit for the state given.

#include <array>
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class VLEnergyConservationView : public pf::View {
public:
    static constexpr double kBorderWidth = 2;
    static constexpr double kLabelFontSize = 8;

    explicit VLEnergyConservationView(const pf::Rect& frame = {});
    static std::shared_ptr<VLEnergyConservationView> create(const pf::Rect& frame = {}) {
        return std::make_shared<VLEnergyConservationView>(frame);
    }

    const std::shared_ptr<pf::View>& energyGoodStateView() const { return segments_[0]; }
    const std::shared_ptr<pf::View>& energyBetterStateView() const { return segments_[1]; }
    const std::shared_ptr<pf::View>& energyBestStateView() const { return segments_[2]; }
    const std::shared_ptr<pf::Label>& energyGoodStateLbl() const { return labels_[0]; }
    const std::shared_ptr<pf::Label>& energyBetterStateLbl() const { return labels_[1]; }
    const std::shared_ptr<pf::Label>& energyBestStateLbl() const { return labels_[2]; }
    /// The state last given (1 to 3), 0 before any.
    long energyState() const { return state_; }

    /// 1 lights Good, 2 Better, 3 Best; any other value clears every segment.
    void changeEnergyConservationState(long state);

    void setFrame(const pf::Rect& frame) override;
    void layoutSubviews() override;

private:
    std::array<std::shared_ptr<pf::View>, 3> segments_;
    std::array<std::shared_ptr<pf::Label>, 3> labels_;
    long state_ = 0;
};
