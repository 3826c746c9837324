/*
 * Fills one table cell with two columns, a caption above a bar in each. The static factory
 * constructs the cell and then runs a fixed set-up: create the two bar views, style them, load
 * their first data. After that the update methods can be called separately to refresh the
 * captions, the battery bar or the energy scale, while layoutSubviews recomputes each frame from
 * the content view's size.
 */
#include "app/settings/VLPowerSettingsTableViewHeader.h"

#include <cmath>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/UITableViewCell_Additiions.h"
#include "platform/ui/Label.h"

VLPowerSettingsTableViewHeader::VLPowerSettingsTableViewHeader(pf::TableViewCellStyle style,
                                                               std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {}

// Construction alone leaves both bar views null, and styling, updates and layout use them without
// a check, so initialise must run before the cell is used.
std::shared_ptr<VLPowerSettingsTableViewHeader> VLPowerSettingsTableViewHeader::initWithStyle(
    pf::TableViewCellStyle style, const std::string& reuseIdentifier) {
    auto header = std::make_shared<VLPowerSettingsTableViewHeader>(style, reuseIdentifier);
    header->initialise();
    return header;
}

void VLPowerSettingsTableViewHeader::initialise() {
    createObjectsIfNeeded();
    setupDefaults();
    setupDefaultDataState();
}

void VLPowerSettingsTableViewHeader::createObjectsIfNeeded() {
    // The null checks let this run again without adding a second bar. The 100 by 20 frames only
    // last until layoutSubviews replaces them.
    if (!batteryProgressView_) {
        batteryProgressView_ = VLBatteryProgressView::create({0, 0, 100, 20});
        contentView()->addSubview(batteryProgressView_);
    }
    if (!energyConservationView_) {
        energyConservationView_ = VLEnergyConservationView::create({0, 0, 100, 20});
        contentView()->addSubview(energyConservationView_);
    }
}

void VLPowerSettingsTableViewHeader::setupDefaults() {
    setupDefaultStyle();
}

void VLPowerSettingsTableViewHeader::setupDefaultStyle() {
    ::setupDefaultStyle(*this);
    textLabel()->setFont(defaultCellDetailFont());
    textLabel()->setTextAlignment(pf::TextAlignment::Left);
    // The second label can be absent, so each use of it is guarded; the energy scale below it is
    // still shown.
    if (detailTextLabel()) {
        detailTextLabel()->setFont(defaultCellDetailFont());
        detailTextLabel()->setTextAlignment(pf::TextAlignment::Right);
    }
    batteryProgressView_->smallFontForInfoLabel();
}

void VLPowerSettingsTableViewHeader::setupDefaultDataState() {
    updateStrings();
    updateBatteryView();
    updateEnergyConservationForRunningServices(std::nullopt);
}

void VLPowerSettingsTableViewHeader::updateStrings() {
    textLabel()->setText(VLLocalizedString("Charge"));
    if (detailTextLabel()) detailTextLabel()->setText(VLLocalizedString("Energy Conservation"));
}

void VLPowerSettingsTableViewHeader::updateBatteryView() {
    auto manager = VLPelloranConnectionManager::sharedInstance();
    batteryProgressView_->showBatteryProgressFor(manager->batteryStatusChargedPercentage(),
                                                 manager->batteryStatusCharging());
}

// Starts at 1 and adds one for ECO mode and one for download-and-play, which counts only while the
// third fact is false. {true, true, false} gives 3, {true, true, true} gives 2, and no value gives
// 1.
long VLPowerSettingsTableViewHeader::energyConservationStateForRunningServices(
    const std::optional<std::array<bool, 3>>& services) {
    const std::array<bool, 3> facts = services.value_or(std::array<bool, 3>{false, false, false});
    const bool ecoMode = facts[0], downloadAndPlay = facts[1], notOnAccessPoint = facts[2];
    return 1 + (ecoMode ? 1 : 0) + (downloadAndPlay && !notOnAccessPoint ? 1 : 0);
}

void VLPowerSettingsTableViewHeader::updateEnergyConservationForRunningServices(
    const std::optional<std::array<bool, 3>>& services) {
    energyConservationView_->changeEnergyConservationState(energyConservationStateForRunningServices(services));
}

void VLPowerSettingsTableViewHeader::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    const pf::Rect content = contentView()->bounds();
    // At a content width of 320 a column is 135 wide and the right one starts at 170, leaving a
    // gap of 20. Flooring the label height gives the bar the odd point: 41 splits into 20 and 21.
    const double column = std::floor((content.size.width - 30) / 2 - 10);
    const double inner = content.size.height - 2 * kVerticalMargin;
    const double labelHeight = std::floor(inner / 2);
    const double barHeight = inner - labelHeight;
    const double right = content.size.width - kColumnMargin - column;
    textLabel()->setFrame({kColumnMargin, kVerticalMargin, column, labelHeight});
    batteryProgressView_->setFrame({kColumnMargin, kVerticalMargin + labelHeight, column, barHeight});
    if (detailTextLabel()) detailTextLabel()->setFrame({right, kVerticalMargin, column, labelHeight});
    energyConservationView_->setFrame({right, kVerticalMargin + labelHeight, column, barHeight});
}
