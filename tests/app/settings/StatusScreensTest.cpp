// The firmware notice for cloud services, the media scanner's progress
// screen and the service status list, against the simulated device.

#include <gtest/gtest.h>

#include "app/connection/VLFirmwareUpgradeManager.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/settings/VLScannerStatusTableViewController.h"
#include "app/settings/VLServiceStatusViewController.h"
#include "app/settings/VLSettingsUpdateFWForCloudServicesViewController.h"
#include "app/settings/support/AdminTestSupport.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/VLBarButtonItemiPhone.h"
#include "app/toolkit/VLNavigationTitleView.h"
#include "app/toolkit/VLRoutedScreens.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"

namespace {

using settingstest::Kind;

class FirmwareForCloudTest : public admintest::AdminTest {
protected:
    // The flag is in the standard user defaults, which outlast the fixture, so it is removed here
    // or the next test would start with it. This also runs after the test that never launches the
    // app. The base fixture comes down last.
    void TearDown() override {
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kVLIsFWBinaryUploadedKey);
        app.shutdown();
        admintest::AdminTest::TearDown();
    }
    // Asking for the view is what loads it; the labels, the button and the height constraint are
    // read only after that. The firmware flag has to be set before this call.
    std::shared_ptr<VLSettingsUpdateFWForCloudServicesViewController> loaded() {
        auto screen = VLSettingsUpdateFWForCloudServicesViewController::initWithNibName(
            "VLSettingsUpdateFWForCloudServicesViewController");
        screen->view();
        return screen;
    }
    settingstest::LaunchedDelegate app;
};

TEST_F(FirmwareForCloudTest, TheTextsAndTheButtonFollowTheUploadedFirmware) {
    // The device name is given because the text for firmware that is ready contains it.
    use(Kind::marrowind, {}, "Attic Drive");
    const std::string shortText =
        "In order to continue using Cloud Services and synchronize your content, please "
        "update your storage device firmware.";
    pf::UserDefaults::standardUserDefaults()->setBool(false, kVLIsFWBinaryUploadedKey);
    auto plain = loaded();
    EXPECT_EQ(plain->title(), "Cloud Storage");
    EXPECT_EQ(plain->titleLabel()->text(), "Please update your storage device firmware");
    EXPECT_EQ(plain->descriptionLabel()->text(), shortText);
    // The button is not taken away when there is nothing to install; its height constraint is set
    // to 0.
    EXPECT_EQ(plain->restartButtonHeightConstraint()->constant(), 0);

    pf::UserDefaults::standardUserDefaults()->setBool(true, kVLIsFWBinaryUploadedKey);
    // A second screen is loaded after the flag has changed, and the first is not read again, so
    // this shows what a screen picks up when it loads.
    auto ready = loaded();
    EXPECT_EQ(ready->restartDeviceButton()->titleForState(pf::kControlStateNormal), "Install Update");
    EXPECT_EQ(ready->restartButtonHeightConstraint()->constant(),
              VLSettingsUpdateFWForCloudServicesViewController::kButtonHeight);
    // The second text is the first one with a sentence about the named device added, so both share
    // one constant here.
    EXPECT_EQ(ready->descriptionLabel()->text(),
              shortText +
                  " The update for Attic Drive is ready to install. During installation, the device will be "
                  "restarted and you will be disconnected.");
}

TEST_F(FirmwareForCloudTest, InstallRestartsTheDeviceAndOpensTheWifiList) {
    app.launch();
    use(Kind::marrowind);
    pf::UserDefaults::standardUserDefaults()->setBool(true, kVLIsFWBinaryUploadedKey);
    // The launched app's current screen serves as the root for the presentation, and the result is
    // looked up on it again at the end.
    auto root = app.delegate->currentViewController();
    ASSERT_TRUE(root);
    pf::UITestDriver::showRoot(root);
    auto screen = VLSettingsUpdateFWForCloudServicesViewController::initWithNibName("");
    // Kept by name so that the end of the test can tell this container from the one that takes its
    // place.
    auto container = VLNavigationViewControlleriPhone::initWithRootViewController(screen);
    root->presentViewController(container, false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(pf::UITestDriver::tap(screen->restartDeviceButton()));
    pf::UITestDriver::advance(1);
    // Reads the count of restarts back from the simulated device. The comparison is with exactly
    // 1, so a second restart during the wait would not pass for the first.
    ASSERT_TRUE(until([&] { return device.familyControl("settings", {})["state"]["restarts"].integerValue() == 1; }));
    // Gives the change from the notice to the Wi-Fi list time to finish.
    pf::UITestDriver::advance(1);
    auto shown = std::dynamic_pointer_cast<pf::NavigationController>(root->presentedViewController());
    // Has to come before the comparison with the container, which a null pointer would pass as
    // well.
    ASSERT_TRUE(shown);
    EXPECT_NE(shown, container);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLConnectToViewControlleriPhone>(shown->topViewController()));
    EXPECT_EQ(shown->view()->tag(), 3);
}

class ScannerStatusScreenTest : public admintest::AdminTest {
protected:
    // One answer of the simulated scanner: the stage number, the progress in percent from 0 to 100
    // and the stage's text.
    static pf::Value step(long stage, double progress, const std::string& text) {
        return pf::Value(
            pf::Dictionary{{"count", 4}, {"UIStage", stage}, {"progress", progress}, {"UIStageDesc", text}});
    }
    // Looks the cell up anew each time, since a reload may replace it. The result is null when the
    // table has no such cell, and so the wait loop tests it before reading the label.
    std::shared_ptr<VLScanningTableViewCell> row(const std::shared_ptr<VLScannerStatusTableViewController>& screen) {
        return std::dynamic_pointer_cast<VLScanningTableViewCell>(
            screen->tableView()->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(0, 0)));
    }
    // Stages count from 1 and the vector from 0, so position 0 holds the icon of stage 1.
    static std::vector<bool> icons(const VLScanningTableViewCell& cell) {
        return {cell.isStageActive(1), cell.isStageActive(2), cell.isStageActive(3), cell.isStageActive(4)};
    }
};

TEST_F(ScannerStatusScreenTest, TheRowFollowsTheScannerStagesAndTheScreenClosesWhenItEnds) {
    use(Kind::drive);
    // The device goes one step further with each status request. The five steps cover the four
    // stages, a stage 0 in the middle and a last one at 100 percent.
    device.familyControl("settings",
                         pf::Dictionary{{"scannerSteps", pf::Array{step(1, 10, "a"), step(2, 40, "b"), step(0, 45, "c"),
                                                                   step(3, 70, "d"), step(4, 100, "e")}}});
    // A plain screen to present from: whether it still presents the container tells if the scanner
    // screen has closed.
    auto base = VLTableViewControlleriPhone::initWithStyle(pf::TableViewStyle::Plain);
    pf::UITestDriver::showRoot(base);
    auto screen = VLScannerStatusTableViewController::initWithNibName("");
    EXPECT_EQ(screen->modalPresentationStyle(), pf::ModalPresentationStyle::PageSheet);
    auto container = VLNavigationViewControlleriPhone::initWithRootViewController(screen);
    base->presentViewController(container, false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(screen->title(), "Building Media Library");

    // Four entries for five steps, since the step at 100 percent ends the scan and is checked
    // after the loop. The bar value is the percentage divided by 100.
    const struct {
        std::vector<bool> icons;
        const char* percent;
        double bar;
    } expected[] = {
        {{true, false, false, false}, "10%", 0.1},
        {{false, true, false, false}, "40%", 0.4},
        {{false, true, false, false}, "45%", 0.45},  // stage 0: the icons stay
        {{false, false, true, false}, "70%", 0.7},
    };
    // The first request goes out at once, so the loop moves the clock only from the second entry
    // on.
    manager->startScannerStatusTimer();
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        // Moves the clock by one polling interval, which brings exactly one more request.
        if (i > 0) pf::test::advance(10);
        // Waits for the request count and for the text. The count alone would be reached before
        // the answer is shown in the row, and the exact number also rules out an extra request.
        ASSERT_TRUE(until([&] {
            return requestsTo("scannerStatus.psp") == i + 1 && row(screen) &&
                   row(screen)->percentageLabel()->text() == expected[i].percent;
        }));
        auto cell = row(screen);
        EXPECT_TRUE(manager->isScanning());
        EXPECT_EQ(icons(*cell), expected[i].icons);
        EXPECT_NEAR(cell->progressView()->progress(), expected[i].bar, 1e-6);
        // Compared with the manager's description, not with the texts the device sent, and so it
        // covers stage 0 too.
        EXPECT_EQ(cell->stageLabel()->text(), manager->scanningStageDescriptionForCurrentScanningStage());
        EXPECT_EQ(base->presentedViewController(), container);
    }
    // The same value once more is no end of the scan.
    screen->observeValueForKeyPath(kVLIsScanning, manager.get(),
                                   pf::Dictionary{{pf::kKeyValueChangeNewKey, 1L}, {pf::kKeyValueChangeOldKey, 1L}},
                                   nullptr);
    // A screen that had started to close would need this second to go; only after it does the
    // check mean that the screen stayed.
    pf::UITestDriver::advance(1);
    EXPECT_EQ(base->presentedViewController(), container);

    // 100 %: scanning ends and the screen closes.
    pf::test::advance(10);
    ASSERT_TRUE(until([&] { return !manager->isScanning(); }));
    pf::UITestDriver::advance(1);
    EXPECT_FALSE(base->presentedViewController());
    // The test still holds the closed screen, so its row can be read: ending the scan switches off
    // all four icons.
    EXPECT_EQ(icons(*row(screen)), (std::vector<bool>{false, false, false, false}));
    // The test started the timer itself and stops it here, so no further request goes out during
    // the last check.
    manager->stopScannerStatusTimer();

    // With the service down there is no row.
    manager->setServiceOK(0);
    // The reload is explicit here, as the check is about the section count alone and not about
    // what triggers a reload.
    screen->tableView()->reloadData();
    EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
}

class ServiceStatusScreenTest : public admintest::AdminTest {
protected:
    // The recorder is made before the ping, so the result cannot be posted unseen. The pings are
    // cancelled once it has come, which keeps later answers from changing the figures a test is
    // about to read. It returns nothing, as ASSERT_TRUE requires of the function it stands in.
    void pingDevice() {
        wstest::NotificationRecorder posted({kVLNetManPingResultNotification});
        net->ping();
        ASSERT_TRUE(until([&] { return !posted.named(kVLNetManPingResultNotification).empty(); }));
        net->cancelPing();
        net->cancelWakeUpPing();
    }
    // Takes the second text of each row, the value beside the title, from a static method; no
    // screen is needed, only the last ping result.
    static std::vector<std::string> details() {
        std::vector<std::string> out;
        for (long row = 0; row < VLServiceStatusViewController::kRowCount; ++row)
            out.push_back(VLServiceStatusViewController::textsForRow(row).second);
        return out;
    }
};

TEST_F(ServiceStatusScreenTest, TheFivePingFactsAndTheUptimeAsADuration) {
    use(Kind::drive);
    pingDevice();
    auto screen = VLTableViewControlleriPhone::initWithStyle<VLServiceStatusViewController>(pf::TableViewStyle::Plain);
    // Set before the screen is shown, because the phone's look is put together while it comes up.
    screen->setStartedForiPhone(true);
    auto navigation = show(screen);
    std::vector<std::string> titles;
    for (long row = 0; row < VLServiceStatusViewController::kRowCount; ++row)
        titles.push_back(VLServiceStatusViewController::textsForRow(row).first);
    EXPECT_EQ(titles, (std::vector<std::string>{"API Version", "Firmware Version", "Connected Clients", "Device Uptime",
                                                "Wireless Security"}));
    // The simulated device reports one client and an uptime of one hour at first, written as
    // 1:00:00.
    EXPECT_EQ(details(), (std::vector<std::string>{"2.1", manager->revisionVersionWithPicVersion(), "1", "1:00:00",
                                                   "WPA enabled"}));
    EXPECT_FALSE(manager->revisionVersionWithPicVersion().empty());

    // Each ping result reloads the rows.
    const auto figures = [](double uptime) {
        return pf::Value(pf::Dictionary{
            {"info",
             pf::Dictionary{{"version", "2.1"}, {"revision", "2.1.7"}, {"picVersion", "14"}, {"UID", "SIM-0001"}}},
            {"status", pf::Dictionary{{"clients", 3},
                                      {"clients_ip", pf::Array{pf::Value("127.0.0.1")}},
                                      {"uptime", uptime},
                                      {"encryption", "WPA"},
                                      {"ap-interface-ip", "127.0.0.1"}}}});
    };
    // An uptime under an hour has no hour part, so 0 gives 0:00. 3725 seconds are 3600 + 2 x 60 +
    // 5, written as 1:02:05 with minutes and seconds in two digits.
    for (const auto& [uptime, text] : {std::pair{0.0, "0:00"}, std::pair{3725.0, "1:02:05"}}) {
        SCOPED_TRACE(text);
        // The new answer has to be in place before the ping that fetches it.
        device.replaceData("serviceStatus.psp", figures(uptime));
        pingDevice();
        pf::UITestDriver::runUntilIdle();
        bool shown = false;
        // Reads the text of the visible rows in the table itself. A line can hold the title as
        // well as the value, hence the search within it.
        for (const auto& line : pf::UITestDriver::visibleRowsText(screen->tableView()))
            shown = shown || line.find(text) != std::string::npos;
        EXPECT_TRUE(shown) << text;
        EXPECT_EQ(details()[2], "3");
    }
    // Held until now so that the screen stays in its navigation while the pings come in.
    navigation.reset();
}

TEST_F(ServiceStatusScreenTest, OnAPhoneItHasAThemedDoneButtonAndATitleAsWideAsTheBar) {
    use(Kind::drive);
    const std::string doneLook = "bar_button_item_done_bkgr";
    // The button looks for its background by this name while the screen is set up, so the image
    // has to be registered before the screen is presented.
    pf::Image::registerNamed(doneLook, {20, 20});
    auto host = VLTableViewControlleriPhone::initWithStyle(pf::TableViewStyle::Plain);
    auto hostNavigation = show(host);
    auto screen = VLTableViewControlleriPhone::initWithStyle<VLServiceStatusViewController>(pf::TableViewStyle::Plain);
    screen->setStartedForiPhone(true);
    auto container = pf::NavigationController::create(screen);
    // Presented rather than pushed, since the Done button is there to close a presentation.
    host->presentViewController(container, false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(host->presentedViewController(), container);
    const auto& bar = container->navigationBar();

    EXPECT_TRUE(bar->tintColor()->isEqual(*pf::Color::colorWithWhite(0.4, 1)));
    auto done = std::dynamic_pointer_cast<VLBarButtonItemiPhone>(screen->navigationItem()->leftBarButtonItem());
    // Both the item and its inner button are needed below; a plain bar button item would fail the
    // cast and stop here.
    ASSERT_TRUE(done && done->customButton());
    // The bar places the button across; its size and height on the bar are the screen's.
    EXPECT_EQ(done->customButton()->frame().size, (pf::Size{60, 30}));
    EXPECT_EQ(done->customButton()->frame().origin.y, 7);
    EXPECT_EQ(done->customButton()->titleForState(pf::kControlStateNormal), "Done");
    // Keeps its own hold on the image, so the name can be unregistered at once, before an
    // assertion that could end the test early.
    const auto look = done->customButton()->backgroundImageForState(pf::kControlStateNormal);
    pf::Image::unregisterNamed(doneLook);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->name(), doneLook);

    auto title = std::dynamic_pointer_cast<VLNavigationTitleView>(screen->navigationItem()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Connectivity");
    // The title view is made as wide as the bar of the container that presents the screen.
    EXPECT_EQ(title->frame().size.width, bar->frame().size.width);
    EXPECT_TRUE(title->font()->isEqual(*defaultHeadlineTextFont()));
    EXPECT_EQ(title->textAlignment(), pf::TextAlignment::Center);
    EXPECT_EQ(title->lineBreakMode(), pf::LineBreakMode::TruncatingMiddle);
    // Checked for null first because the next line calls a method on it.
    ASSERT_TRUE(title->shadowColor());
    EXPECT_TRUE(title->shadowColor()->isEqual(*pf::Color::whiteColor()));
    EXPECT_EQ(title->shadowOffset(), (pf::Size{1, 1}));
    EXPECT_EQ(title->autoresizingMask(),
              pf::kAutoresizingFlexibleLeftMargin | pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);

    // Done closes the presentation.
    ASSERT_TRUE(pf::UITestDriver::tap(done->customButton()));
    // Lets the dismissal finish before the host is asked what it presents.
    pf::UITestDriver::advance(1);
    EXPECT_FALSE(host->presentedViewController());

    // As a pop-over: five rows high, no button of its own, the plain title.
    auto popover = VLTableViewControlleriPhone::initWithStyle<VLServiceStatusViewController>(pf::TableViewStyle::Plain);
    auto popoverNavigation = show(popover);
    // The height comes from the row count: five rows, the same five whose titles the other test
    // lists, at a width of 320.
    EXPECT_EQ(popover->preferredContentSize(), (pf::Size{320, 5 * VLServiceStatusViewController::kRowHeight}));
    EXPECT_FALSE(popover->navigationItem()->leftBarButtonItem());
    EXPECT_FALSE(popover->navigationItem()->titleView());
}

}  // namespace
