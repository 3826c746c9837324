// The administration screens on a phone redraw their navigation bar in the
// phone theme each time they come on screen; inside the tablet's
// presentation (or as a pop-over) they leave the bar alone.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/settings/VLSelectorTableViewControlleriPhone.h"
#include "app/settings/VLServiceStatusViewController.h"
#include "app/settings/VLSettingsAdvancedScreenTableViewControlleriPhone.h"
#include "app/settings/VLSettingsDialogTableViewControlleriPhone.h"
#include "app/settings/support/AdminTestSupport.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIImage_Halvorn.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"

namespace {

using settingstest::Kind;

// SetUp registers a 20 x 44 image under this name and TearDown removes it. Both must use the same
// name, or the registration would outlive the test.
constexpr char kThemedBarImage[] = "iOS7StyleSmallNavigation";

class SettingsNavigationBarThemeTest : public admintest::AdminTest {
protected:
    // The base fixture is set up first and torn down last, so the image is registered only while
    // the rest of the fixture stands.
    void SetUp() override {
        admintest::AdminTest::SetUp();
        pf::Image::registerNamed(kThemedBarImage, {20, 44});
    }
    void TearDown() override {
        pf::Image::unregisterNamed(kThemedBarImage);
        admintest::AdminTest::TearDown();
    }
};

/// A screen of the table, made for the phone (true) or not.
struct ThemedScreenCase {
    // Goes into the trace message, so a failure says which screen it was and whether it ran as on
    // a phone.
    std::string name;
    // Builds a new screen on each call, so the phone pass and the other pass share no screen
    // state. The common base type lets the loop treat all four screens alike.
    std::function<std::shared_ptr<VLTableViewControlleriPhone>(bool onPhone)> make;
};

TEST_F(SettingsNavigationBarThemeTest, OnAPhoneEachScreenRedrawsItsBarInThePhoneTheme) {
    use(Kind::marrowind);
    // Three of the screens take a display environment number, 0 for the phone and 1 here for
    // elsewhere.
    const auto environment = [](bool onPhone) { return onPhone ? 0L : 1L; };
    const ThemedScreenCase cases[] = {
        {"dialog",
         [&](bool onPhone) {
             auto stage = VLSettingsDialogTableViewControlleriPhone::initWithDialogType(
                 VLSettingsDialogTableViewControlleriPhone::kDialogTurnOn);
             stage->setDisplayEnvironment(environment(onPhone));
             return std::static_pointer_cast<VLTableViewControlleriPhone>(stage);
         }},
        {"advanced",
         [&](bool onPhone) {
             auto screen =
                 VLTableViewControlleriPhone::initWithStyle<VLSettingsAdvancedScreenTableViewControlleriPhone>(
                     pf::TableViewStyle::Plain);
             screen->setDisplayEnvironment(environment(onPhone));
             return std::static_pointer_cast<VLTableViewControlleriPhone>(screen);
         }},
        {"selector",
         [&](bool onPhone) {
             auto screen = VLSelectorTableViewControlleriPhone::initWithStyle(
                 pf::TableViewStyle::Plain, VLSelectorTableViewControlleriPhone::kSelectorTypeLanguage);
             screen->setDisplayEnvironment(environment(onPhone));
             return std::static_pointer_cast<VLTableViewControlleriPhone>(screen);
         }},
        {"service status",
         [&](bool onPhone) {
             auto screen =
                 VLTableViewControlleriPhone::initWithStyle<VLServiceStatusViewController>(pf::TableViewStyle::Plain);
             // This screen is told by a flag, not by a display environment, so it takes onPhone as
             // it is.
             screen->setStartedForiPhone(onPhone);
             return std::static_pointer_cast<VLTableViewControlleriPhone>(screen);
         }},
    };
    const auto flat = navigationBarBackgroundImageFlatStyleTheme();
    // Must not be null: a bar whose image was cleared would otherwise equal it, and the phone
    // check below would pass without any theme.
    ASSERT_TRUE(flat);
    for (const auto& c : cases) {
        for (bool onPhone : {true, false}) {
            SCOPED_TRACE(c.name + (onPhone ? " on a phone" : " elsewhere"));
            auto screen = c.make(onPhone);
            auto shown = show(screen);
            const auto& bar = shown->navigationBar();
            ASSERT_TRUE(bar);
            // A bar already drawn and without its theme, then the screen comes on screen again.
            bar->setBackgroundImage(nullptr, pf::BarMetrics::Default);
            bar->setBackgroundColor(nullptr);
            // Clears the redraw mark that showing the screen or the two setters may have left.
            // Without it needsDisplay() could already be true before the screen does anything.
            bar->displayIfNeeded();
            ASSERT_FALSE(bar->needsDisplay());
            screen->viewWillAppear(false);
            // Elsewhere than on a phone this is the whole check: no new redraw mark means that the
            // bar was left alone.
            EXPECT_EQ(bar->needsDisplay(), onPhone);
            if (onPhone) {
                EXPECT_EQ(bar->backgroundImageForBarMetrics(pf::BarMetrics::Default), flat);
                ASSERT_TRUE(bar->backgroundColor());
                EXPECT_TRUE(bar->backgroundColor()->isEqual(*navigationTintColor()));
            }
            // Eight passes run in one test on the same net object, so pending work is run and the
            // data rate polling stopped before the next screen is made.
            pf::UITestDriver::runUntilIdle();
            net->cancelDataRatesPooling();
        }
    }
}

}  // namespace
