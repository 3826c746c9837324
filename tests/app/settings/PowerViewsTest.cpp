// The power and battery views: the battery bar's colours and widths, the
// energy-state scale, the "Learn more" width, and the battery gauge popover
// and list, which no screen opens, built and driven on their own against the
// simulated drive.

#include <gtest/gtest.h>

#include <cmath>

#include "app/connection/VLEcoModeOperationStatusItems.h"
#include "app/foundation/VLConstants.h"
#include "app/settings/VLBatteryEcoStatusView.h"
#include "app/settings/VLBatteryGaugeTableViewController.h"
#include "app/settings/VLBatteryGaugeViewController.h"
#include "app/settings/VLBatteryProgressView.h"
#include "app/settings/VLEcoModeImageLabelButtonTableViewCell.h"
#include "app/settings/VLEnergyConservationView.h"
#include "app/settings/VLPowerSettingsTableViewHeader.h"
#include "app/settings/support/SettingsTestSupport.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextMetrics.h"

namespace {

using settingstest::Kind;

// Compares colours by value, so two separate objects of the same colour match. A null on either
// side gives false, which lets a view that has no background fail the check instead of crashing
// the test.
bool samePaint(const pf::ColorPtr& a, const pf::ColorPtr& b) {
    return a && b && a->isEqual(*b);
}

struct RecordingGaugeDelegate : VLBatteryGaugeViewControllerDelegate {
    int opened = 0;
    void openSettingsViewWithPowerViewSelected() override { ++opened; }
};

class PowerViewsTest : public settingstest::SettingsTest {};

TEST_F(PowerViewsTest, TheBatteryBarsColoursAndFilledWidth) {
    auto bar = VLBatteryProgressView::create({0, 0, 300, 40});
    // A bar 300 wide makes one percent exactly 3 wide, so 33 percent gives 99. Green needs the
    // full 100. From 99 down to 11 the bar is yellow, and from 10 down it is red unless the drive
    // is charging, which turns it yellow. The negative level is clamped to 0.
    const struct {
        long level;
        bool charging;
        pf::ColorPtr colour;
        double width;
    } cases[] = {
        {100, false, halvornGreenColor(), 300}, {99, false, halvornYellowColor(), 297},
        {11, false, halvornYellowColor(), 33},  {10, false, halvornRedColor(), 30},
        {10, true, halvornYellowColor(), 30},   {33, false, halvornYellowColor(), 99},
        {0, false, halvornRedColor(), 0},       {-4, true, halvornYellowColor(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // The same bar serves every row, so each call has to replace the colour and width left by
        // the one before.
        bar->showBatteryProgressFor(c.level, c.charging);
        EXPECT_TRUE(samePaint(bar->progressLayer()->backgroundColor(), c.colour));
        EXPECT_EQ(bar->progressLayer()->frame().size.width, c.width);
        EXPECT_EQ(bar->percentage(), std::max(0L, c.level));
    }
    // At 250 wide a percent is 2.5, which brings out the rounding that the whole steps of the
    // wider bar cannot show.
    auto narrow = VLBatteryProgressView::create({0, 0, 250, 40});
    narrow->showBatteryProgressFor(1, false);
    EXPECT_EQ(narrow->progressLayer()->frame().size.width, 3);  // ceil of 2.5

    // It follows the connection manager.
    manager->setBatteryStatusCharging(false);
    // The bar is not told directly this time: the new level reaches it through the manager, and 64
    // percent of 250 is 160.
    manager->setBatteryStatusChargedPercentage(64);
    EXPECT_EQ(narrow->percentage(), 64);
    EXPECT_EQ(narrow->progressLayer()->frame().size.width, 160);
}

TEST_F(PowerViewsTest, TheEnergyStateFromEcoModeTheExtensionSettingAndTheAccessPoint) {
    use(Kind::marrowind);
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // The rows give 3 when all three facts hold, 2 when two of them do, and 1 for a single one or
    // none.
    const struct {
        bool eco, extension, accessPoint;
        long state;
    } cases[] = {
        {true, true, true, 3},   {true, true, false, 2},   {true, false, true, 2},  {false, true, true, 2},
        {false, false, true, 1}, {false, false, false, 1}, {false, true, false, 1},
    };
    auto scale = VLEnergyConservationView::create({0, 0, 150, 30});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.eco) + std::to_string(c.extension) + std::to_string(c.accessPoint));
        // Only the eco mode is passed to the calculation below. The other two facts come from the
        // shared defaults and the manager, so both must be set before it runs.
        defaults->setBool(c.extension, kVLExtendPelloranBatteryLifeKey);
        manager->setIsAPMode(c.accessPoint);
        const auto facts =
            calculateEnergyConservationState(VLAllEcoModeOperationStatusItem::initWithEcoModeStatus(c.eco, true, true));
        EXPECT_EQ(VLPowerSettingsTableViewHeader::energyConservationStateForRunningServices(facts), c.state);
        scale->changeEnergyConservationState(c.state);
        EXPECT_EQ(scale->energyState(), c.state);
        // The good view is painted as segment 0 and the best view as segment 2 of the same state.
        // The expected colours come from the shared colour function, so this checks which segment
        // a view stands for, not the shades.
        EXPECT_TRUE(
            samePaint(scale->energyGoodStateView()->backgroundColor(), energyConservationColorForState(c.state, 0)));
        EXPECT_TRUE(
            samePaint(scale->energyBestStateView()->backgroundColor(), energyConservationColorForState(c.state, 2)));
    }
    // Without any facts the header falls back to the lowest state of the table.
    EXPECT_EQ(VLPowerSettingsTableViewHeader::energyConservationStateForRunningServices(std::nullopt), 1);
    // The last row left the scale in state 1, so a clear background here shows that 0 repaints the
    // segment.
    scale->changeEnergyConservationState(0);
    EXPECT_TRUE(samePaint(scale->energyGoodStateView()->backgroundColor(), pf::Color::clearColor()));
}

TEST_F(PowerViewsTest, ALongLearnMoreWidensItsButtonAShortOneKeepsTheBase) {
    EXPECT_EQ(VLEcoModeImageLabelButtonTableViewCell::learnMoreButtonWidth("Learn more", false), 75);
    EXPECT_EQ(VLEcoModeImageLabelButtonTableViewCell::learnMoreButtonWidth("Learn more", true), 90);
    const std::string longTitle = "Weitere Informationen anzeigen";
    // Measured with the button's own font and rounded up, as the expected widths below start from
    // this number. It must exceed 90, the larger base, or the long title would not widen both
    // variants.
    const double measured = std::ceil(pf::sizeWithFont(longTitle, *defaultButtonTextFont()).width);
    ASSERT_GT(measured, 90);
    const double phone = VLEcoModeImageLabelButtonTableViewCell::learnMoreButtonWidth(longTitle, false);
    EXPECT_GT(phone, 75);
    // A third of what exceeds the base is added, then rounded down. A title measuring 180 would
    // give 75 + 105 / 3 = 110 here and 90 + 90 / 3 = 120 for the other variant.
    EXPECT_EQ(phone, std::floor(75 + (measured - 75) / 3));
    EXPECT_EQ(VLEcoModeImageLabelButtonTableViewCell::learnMoreButtonWidth(longTitle, true),
              std::floor(90 + (measured - 90) / 3));
}

TEST_F(PowerViewsTest, TheGaugePopoverReadsAndWritesEcoModeOnTheDrive) {
    use(Kind::marrowind);
    // Sent before the gauge opens, because the first read is expected to find eco mode off.
    device.familyControl("maintenance", pf::Dictionary{{"reset", true}});
    manager->setBatteryStatusChargedPercentage(80);
    auto gauge = VLBatteryGaugeViewController::create();
    auto delegate = std::make_shared<RecordingGaugeDelegate>();
    gauge->setDelegate(delegate);
    show(gauge);
    // The read: the overlay until the device answers, then the switch follows the stored state.
    ASSERT_TRUE(gauge->activityIndicator());
    ASSERT_TRUE(until([&] { return !gauge->activityIndicator()->isAnimating(); }));
    ASSERT_TRUE(VLDataManager::sharedInstance()->econoModeOperationStatusItem());
    EXPECT_FALSE(gauge->batteryEcoStatusView()->ecoStatusSwitch()->isOn());
    EXPECT_EQ(gauge->batteryProgressView()->percentage(), 80);

    // The write, then a read again.
    device.clearRequests();
    // Setting the switch and calling its handler stand in for a user's flip.
    gauge->batteryEcoStatusView()->ecoStatusSwitch()->setOn(true, false);
    gauge->batteryEcoModeSwitchChangedValue(true);
    EXPECT_TRUE(gauge->activityIndicator()->isAnimating());
    // Both conditions are needed: one status read has been logged since the requests were cleared,
    // and the overlay has gone. The count starts afresh on each poll, since the whole log is
    // walked again.
    ASSERT_TRUE(until([&] {
        std::size_t reads = 0;
        for (const auto& r : device.requests()) reads += r.endpoint == "econoModeStatus.psp" ? 1 : 0;
        return reads == 1 && !gauge->activityIndicator()->isAnimating();
    }));
    const auto requests = device.requests();
    ASSERT_GE(requests.size(), 2u);
    // The write has to come first; a read sent before it could bring back the old state and flip
    // the switch off again.
    EXPECT_EQ(requests[0].endpoint, "setEconoMode.psp");
    EXPECT_TRUE(VLDataManager::sharedInstance()->econoModeOperationStatusItem()->ecoModeOperationStatus);
    EXPECT_TRUE(gauge->batteryEcoStatusView()->ecoStatusSwitch()->isOn());

    gauge->goToSettings(nullptr);
    EXPECT_EQ(delegate->opened, 1);
    EXPECT_EQ(gauge->settingsBtn()->frame().size, VLBatteryGaugeViewController::kSettingsButtonSize);
}

TEST_F(PowerViewsTest, TheGaugeListShowsTheBatteryPercentage) {
    use(Kind::drive);
    manager->setBatteryStatusChargedPercentage(42);
    auto list =
        VLTableViewControlleriPhone::initWithStyle<VLBatteryGaugeTableViewController>(pf::TableViewStyle::Plain);
    show(list);
    auto table = list->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(list->cellForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(0, 0))->textLabel()->text(), "42%");
    EXPECT_EQ(*list->heightForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(0, 0)), 40);
    EXPECT_EQ(list->title(), "Battery Gauge");
    manager->setBatteryStatusChargedPercentage(41);
    // The level is changed first, so that the reload started by the notification finds 41. The
    // text is then taken from the visible row, not from a newly requested cell.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLGetBatteryStatusFinishedNotification, nullptr);
    pf::test::runUntilIdle();
    EXPECT_EQ(pf::UITestDriver::visibleRowsText(table).front().find("41%") != std::string::npos, true);
}

}  // namespace
