#pragma once

// The power section's header row: "Charge" over the battery bar on the
// left, "Energy Conservation" over the energy scale on the right.

#include <array>
#include <memory>
#include <optional>

#include "app/settings/VLBatteryProgressView.h"
#include "app/settings/VLEnergyConservationView.h"
#include "platform/ui/TableViewCell.h"

class VLPowerSettingsTableViewHeader : public pf::TableViewCell {
public:
    /// Each column's distance to its outer edge, and the margins above and below.
    static constexpr double kColumnMargin = 15;
    static constexpr double kVerticalMargin = 10;

    explicit VLPowerSettingsTableViewHeader(pf::TableViewCellStyle style = pf::TableViewCellStyle::Subtitle,
                                            std::string reuseIdentifier = {});
    /// Made and initialised (`initialise`).
    static std::shared_ptr<VLPowerSettingsTableViewHeader> initWithStyle(pf::TableViewCellStyle style,
                                                                         const std::string& reuseIdentifier);

    const std::shared_ptr<VLBatteryProgressView>& batteryProgressView() const { return batteryProgressView_; }
    const std::shared_ptr<VLEnergyConservationView>& energyConservationView() const { return energyConservationView_; }

    void initialise();
    void createObjectsIfNeeded();
    void setupDefaults();
    void setupDefaultStyle();
    void setupDefaultDataState();
    void updateStrings();
    /// The connection manager's level and charging flag to the battery bar.
    void updateBatteryView();
    /// ECO mode on, download-and-play allowed in ECO mode, the phone not on
    /// the drive's access point; none counts as three NO.
    void updateEnergyConservationForRunningServices(const std::optional<std::array<bool, 3>>& services);
    /// The scale's state for those three facts (1 to 3).
    static long energyConservationStateForRunningServices(const std::optional<std::array<bool, 3>>& services);

    void layoutSubviews() override;

private:
    std::shared_ptr<VLBatteryProgressView> batteryProgressView_;
    std::shared_ptr<VLEnergyConservationView> energyConservationView_;
};
