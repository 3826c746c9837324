// The battery button: its geometry, the fill colour by level, the charging
// and eco-mode marks as drawn, and the redraws on the connection manager's
// charging change and on the battery-status notification.

#include "app/actionbar/VLBatteryButton.h"

#include <gtest/gtest.h>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/GraphicsContext.h"
#include "tests/app/actionbar/ActionBarTestSupport.h"
#include "support/Fixtures.h"
#include "tests/app/toolkit/ToolkitSnapshots.h"

namespace {

using actionbartest::ActionBarTest;

// Compares the four numbers of a frame within 1e-4, because the button's frames are fractions of
// its side (46 * 0.6 = 27.6) that a double holds only roughly. `what` names the frame in a
// failure, as several are checked in a row.
void expectNear(const pf::Rect& r, double x, double y, double w, double h, const char* what) {
    EXPECT_NEAR(r.origin.x, x, 1e-4) << what;
    EXPECT_NEAR(r.origin.y, y, 1e-4) << what;
    EXPECT_NEAR(r.width(), w, 1e-4) << what;
    EXPECT_NEAR(r.height(), h, 1e-4) << what;
}

class BatteryButtonTest : public ActionBarTest {
protected:
    // The base SetUp has to come first: it drops all named images, so icons registered before it
    // would be gone. The charge is set to -1, unknown, and charging to false, so that a test
    // starts from an empty battery unless it says otherwise.
    void SetUp() override {
        ActionBarTest::SetUp();
        pf::Image::registerNamed("icon-battery-empty", pf::Size{46, 46});
        pf::Image::registerNamed("icon-charging", pf::Size{12, 24});
        pf::Image::registerNamed("icon-leaf", pf::Size{20, 20});
        connection()->setBatteryStatusCharging(false);
        connection()->setBatteryStatusChargedPercentage(-1);
    }
    // Asked for anew at each use and not kept, because the base TearDown resets the shared manager
    // between tests.
    static std::shared_ptr<VLPelloranConnectionManager> connection() {
        return VLPelloranConnectionManager::sharedInstance();
    }
    /// What drawRect draws, one line a call.
    static std::vector<std::string> drawn(VLBatteryButton& button) {
        auto context = pf::GraphicsContext::createImageContext(button.bounds().size, false, 1);
        // The pushed context is the one drawRect draws into; the pop must follow before returning,
        // or later drawing would land in this context too.
        pf::GraphicsPushContext(context);
        button.drawRect(button.bounds());
        pf::GraphicsPopContext();
        return context->operations();
    }
    // rfind with position 0 can match only at the start of a line, so "fill rect 14.72" finds the
    // fill without spelling out its other numbers. Neither the order nor the number of matching
    // lines is checked.
    static bool drew(const std::vector<std::string>& operations, const std::string& prefix) {
        for (const std::string& line : operations)
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

TEST_F(BatteryButtonTest, GeometryOfASquareButton) {
    // Set before the button is made: a percentage changed afterwards would not reach it without an
    // update or a status notification.
    connection()->setBatteryStatusChargedPercentage(50);
    auto button = VLBatteryButton::batteryButton();
    EXPECT_EQ(button->actionBarButtonType(), 24);
    EXPECT_EQ(button->tag(), 24);
    button->setFrame(pf::Rect(100, 2, 60, 46));
    // The side is the smaller of 60 and 46, and the spare width is halved: x = 100 + (60 - 46) / 2
    // = 107.
    EXPECT_EQ(button->frame(), pf::Rect(107, 2, 46, 46)) << "squared in the frame given";
    expectNear(button->batteryDisplayFrame(), 0, 0, 46, 46, "display");
    // The 12 x 24 icon keeps its own size and is centred: (46 - 12) / 2 = 17 and (46 - 24) / 2 =
    // 11.
    expectNear(button->chargingIndicatorFrame(), 17, 11, 12, 24, "charging");
    // The leaf takes 0.6 of the side, 27.6, and sits in the lower right corner: 46 - 27.6 = 18.4.
    expectNear(button->ecomodeImageFrame(), 18.4, 18.4, 27.6, 27.6, "eco");
    // The full fill is 0.36 of the side wide and 0.66 high, centred both ways: 14.72 + 16.56 +
    // 14.72 = 46.
    expectNear(button->batteryFillFrame(), 14.72, 7.82, 16.56, 30.36, "fill");
    // At 50 % the height is 30.36 / 2 = 15.18 and the top moves down by the same amount, so the
    // bottom edge stays at 38.18 and the charge grows upwards.
    expectNear(button->chargedFillFrame(), 14.72, 7.82 + 15.18, 16.56, 15.18, "the lower half");
}

TEST_F(BatteryButtonTest, FillColourByLevelAndCharging) {
    auto button = VLBatteryButton::batteryButton();
    // Three different colours tell the bands apart. They must be set before the table below, which
    // takes its expected values from these fields.
    button->lowBatteryColor = pf::Color::redColor();
    button->mediuBatteryColor = pf::Color::yellowColor();
    button->highBatteryColor = pf::Color::greenColor();
    // Charging lifts a low battery to the medium colour (9 %) but leaves a full one high. The rows
    // at 9, 10 and 11 hold the border between low and medium.
    const struct {
        long percentage;
        bool charging;
        pf::ColorPtr expected;
    } cases[] = {{100, false, button->highBatteryColor},
                 {100, true, button->highBatteryColor},
                 {9, false, button->lowBatteryColor},
                 {9, true, button->mediuBatteryColor},
                 // The level is a single-precision 0.1, a little above the double 0.1 it is held against.
                 {10, false, button->mediuBatteryColor},
                 {11, false, button->mediuBatteryColor},
                 {0, false, button->lowBatteryColor},
                 {-1, false, button->lowBatteryColor}};
    button->setFrame(pf::Rect(0, 0, 46, 46));
    for (const auto& c : cases) {
        connection()->setBatteryStatusChargedPercentage(c.percentage);
        connection()->setBatteryStatusCharging(c.charging);
        // Needed because the percentage setter is not observed; the update reads both values again
        // before the colour is compared.
        button->updateBatteryState();
        EXPECT_EQ(button->currentFillColor(), c.expected) << c.percentage << "% charging " << c.charging;
    }
    // An unknown charge draws an empty battery.
    connection()->setBatteryStatusChargedPercentage(-1);
    button->updateBatteryState();
    // The manager's -1 becomes a level of 0, not a negative one, which would give the fill a
    // negative height.
    EXPECT_EQ(button->batteryPercentage(), 0);
    EXPECT_EQ(button->chargedFillFrame().height(), 0);
}

TEST_F(BatteryButtonTest, ChargingAndEcoModeMarksAreDrawn) {
    connection()->setBatteryStatusChargedPercentage(80);
    auto button = VLBatteryButton::batteryButton();
    button->setFrame(pf::Rect(0, 0, 46, 46));
    auto operations = drawn(*button);
    EXPECT_TRUE(drew(operations, "image icon-battery-empty 0 0 46 46"));
    EXPECT_TRUE(drew(operations, "fill rect 14.72"));
    // Both icons are registered, so their absence here comes from the button's state and not from
    // a missing image.
    EXPECT_FALSE(drew(operations, "image icon-charging"));
    EXPECT_FALSE(drew(operations, "image icon-leaf"));

    // No update call is needed before drawing, as the button observes the charging flag itself.
    connection()->setBatteryStatusCharging(true);
    EXPECT_TRUE(drew(drawn(*button), "image icon-charging 17 11 12 24"));

    // The leaf needs both the device's eco mode operating and the API to report it.
    VLAllEcoModeOperationStatusItem eco;
    eco.ecoModeOperationStatus = true;
    VLDataManager::sharedInstance()->setEconoModeOperationStatusItem(eco);
    button->updateBatteryState();
    // The status item says eco mode is on, but the "econo" gate is still closed, so the leaf stays
    // off until the gate opens below.
    EXPECT_FALSE(button->ecomodeState());
    env->gates.insert("econo");
    button->updateBatteryState();
    EXPECT_TRUE(button->ecomodeState());
    operations = drawn(*button);
    EXPECT_TRUE(drew(operations, "image icon-leaf 18.4 18.4 27.6 27.6"));
    eco.ecoModeOperationStatus = false;
    VLDataManager::sharedInstance()->setEconoModeOperationStatusItem(eco);
    button->updateBatteryState();
    EXPECT_FALSE(button->ecomodeState());

    // Kept for people to look at: charging, at 80 %, with the leaf.
    VLDataManager::sharedInstance()->setEconoModeOperationStatusItem(
        std::optional<VLAllEcoModeOperationStatusItem>(VLAllEcoModeOperationStatusItem{true, false, false}));
    button->updateBatteryState();
    // With both colours green the picture shows a green fill whichever of the two bands 80 % falls
    // in.
    button->highBatteryColor = button->mediuBatteryColor = pf::Color::greenColor();
    // Nothing has to put this variable back: TearDown unsets it as well, and the next SetUp sets
    // it again.
    unsetenv("PELLORAN_DRAWN_IMAGES");  // the drawn icons, for people to look at
    button->batteryFrameImage = pf::Image::imageNamed("icon-battery-empty");
    button->chargingIndicatorImage = pf::Image::imageNamed("icon-charging");
    button->ecomodeStateImage = pf::Image::imageNamed("icon-leaf");
    ASSERT_TRUE(button->batteryFrameImage && button->chargingIndicatorImage && button->ecomodeStateImage);
    toolkit_test::keepSnapshot(*button, "battery-button-charging-eco");
}

TEST_F(BatteryButtonTest, RedrawsOnTheChargingChangeAndTheStatusNotification) {
    auto button = VLBatteryButton::batteryButton();
    button->setFrame(pf::Rect(0, 0, 46, 46));
    // Lets the first drawing finish, so that needsDisplay below can be put down to the charging
    // change.
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(button->isCharging());
    connection()->setBatteryStatusCharging(true);
    EXPECT_TRUE(button->isCharging()) << "the observed change is read at once";
    EXPECT_TRUE(button->needsDisplay());

    auto center = pf::NotificationCenter::defaultCenter();
    connection()->setBatteryStatusChargedPercentage(40);
    EXPECT_EQ(button->batteryPercentage(), 0) << "the percentage alone is not observed";
    // The error key in the user info marks the request as failed. The button keeps its old level
    // although the manager already holds 40.
    center->postNotificationName(kVLGetBatteryStatusFinishedNotification, nullptr,
                                 pf::Dictionary{{kVLFetchContentErrorKey, pf::Value("timed out")}});
    EXPECT_EQ(button->batteryPercentage(), 0) << "a failed status changes nothing";
    center->postNotificationName(kVLGetBatteryStatusFinishedNotification, nullptr, pf::Dictionary());
    // The tolerance allows for the single-precision level: 0.4 as a float is off by about 6e-9.
    EXPECT_NEAR(button->batteryPercentage(), 0.4, 1e-6);
    // The empty 60 % lies on top: the charge starts at 7.82 + 18.216 = 26.036, is 12.144 high and
    // again ends at 38.18.
    expectNear(button->chargedFillFrame(), 14.72, 7.82 + 30.36 * 0.6, 16.56, 30.36 * 0.4, "charge at 40 %");

    // Released, the button no longer follows the manager.
    std::weak_ptr<VLBatteryButton> weak = button;
    button.reset();
    // Expiry shows that neither the manager nor the notification center owns the button. The two
    // calls after it would reach a dead button if its registrations had outlived it.
    EXPECT_TRUE(weak.expired());
    connection()->setBatteryStatusCharging(false);
    center->postNotificationName(kVLGetBatteryStatusFinishedNotification, nullptr, pf::Dictionary());
}

TEST_F(BatteryButtonTest, NeverTakesCatalogueImages) {
    pf::Image::registerNamed("icon-battery", pf::Size{30, 30});
    auto button = VLBatteryButton::batteryButton();
    button->updateButtonImagesForType(7);
    // Handing over an image directly is ignored just like the lookup by type: the button paints
    // itself in drawRect, and an image set for a state would be a second picture.
    button->setImage(pf::Image::registerNamed("icon-menu", pf::Size{30, 30}), pf::kControlStateNormal);
    EXPECT_FALSE(button->imageForState(pf::kControlStateNormal));
    EXPECT_FALSE(button->imageForState(pf::kControlStateSelected));
}

}  // namespace
