// What the rows of the settings screen do against the simulated device: the
// confirmations before a restart, shut-down, reset or rebuild, the device's
// answers, the power switches, the automatic-upload switches and the
// clear-cache flow.

#include <gtest/gtest.h>

#include "app/content/VLDataManager.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/settings/VLSettingsAdvancedScreenTableViewControlleriPhone.h"
#include "app/settings/VLSettingsDialogTableViewControlleriPhone.h"
#include "app/settings/support/AdminTestSupport.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/UIConstants.h"

namespace {

using admintest::queuedAlerts;
using admintest::queuedTitles;
using admintest::visibleSheet;
using settingstest::call;
using settingstest::Kind;

// Pushes a settings screen, taps a row or moves a switch, answers the sheet or alert that appears,
// then checks what reached the simulated device, the manager, the navigation stack and the stored
// defaults. The tests call adminDrive first, which leaves the service up, no ping pending and the
// request log empty, so the counts they read begin at zero. Progress comes in two ways: idle runs
// and waits let answers arrive, while timers such as the wake-up ping move with the manual clock.
// Calls to the app's other parts are recorded by administration, and their order is compared.
class SettingsActionsTest : public admintest::AdminTest {
protected:
    /// A drive that can also be reset and rebuilt, its service up and secured.
    void adminDrive() {
        // The two extra calls are added to the drive's call list because the reset and rebuild
        // tests send them.
        use(Kind::marrowind, {call("restoreFactory"), call("rebuildDatabase")});
        // The ping result is handed straight to the manager instead of being fetched, so the
        // service state is set before this helper returns.
        pf::Dictionary ping = nettest::goodPing(revisionOf(Kind::marrowind));
        ping.set(kVLPingAPIEncryptionKey, 2);
        manager->startPingRequestFinishedWithResult(ping);
        // Both kinds of ping are cancelled before the log is cleared. A ping still pending could
        // otherwise add a serviceStatus.psp request later and spoil the tests that expect none.
        net->cancelPing();
        net->cancelWakeUpPing();
        device.clearRequests();
    }
    /// The switch of a row, made by the screen's own cell.
    std::shared_ptr<pf::Switch> switchOf(const std::shared_ptr<VLSettingsTableViewControlleriPhone>& screen,
                                         long rowType) {
        // The data source maps a section number, kept as a string, to its list of row types. A row
        // type found at position 2 under "1" becomes the index path row 2, section 1. A row type
        // that isn't listed gives nullptr, so callers assert the result before using it.
        for (const auto& [section, rows] : screen->dataSourceDictionary())
            for (std::size_t r = 0; r < rows.size(); ++r)
                if (rows[r] == rowType) {
                    auto cell = screen->tableView()->cellForRowAtIndexPath(
                        pf::IndexPath::indexPathForRow(static_cast<long>(r), std::stol(section)));
                    if (!cell) return nullptr;
                    std::shared_ptr<pf::Switch> found;
                    // Searches the cell's whole view tree, since the switch may sit at any depth.
                    // It is a std::function captured by reference so that it can call itself. The
                    // tag must equal the row type, and if several switches matched, the last one
                    // visited would be returned.
                    std::function<void(const std::shared_ptr<pf::View>&)> look =
                        [&](const std::shared_ptr<pf::View>& v) {
                            if (auto s = std::dynamic_pointer_cast<pf::Switch>(v); s && s->tag() == rowType) found = s;
                            for (const auto& sub : v->subviews()) look(sub);
                        };
                    look(cell);
                    return found;
                }
        return nullptr;
    }
    // Tells whether the screen holds an activity window at this moment. Tests wait on it turning
    // false to know that an answer has been handled.
    bool activityWindowShown(const std::shared_ptr<VLSettingsTableViewControlleriPhone>& screen) {
        return static_cast<bool>(screen->activityWindow());
    }
};

// Walks the action types through the two static text functions and then through a real sheet, so
// that the texts and the sheet built from them can't drift apart. No button is pressed here: the
// sheets are hidden again, and the last check makes sure that no restart was sent.
TEST_F(SettingsActionsTest, ConfirmationTextsAndTheTabletCancelButton) {
    adminDrive();
    const std::string model = manager->connectedZRVModelName();
    // The expected titles are built from the model name. With an empty name they would still match
    // the screen's own texts and prove little, so the test stops here.
    ASSERT_FALSE(model.empty());
    // Type 9 stands for a type without texts: title and red button are both expected to be empty,
    // yet a sheet must still appear.
    const struct {
        long type;
        std::string title, red;
    } cases[] = {
        {0,
         "This will restart your " + model + ". While restarting, you may lose your wireless connection with " + model +
             ". To reconnect, choose your " + model + " from the list of wireless networks.",
         "Restart"},
        {1, "This will shut down your " + model + ".", "Shut Down"},
        {2,
         "This will reboot your " + model +
             " and return all settings to their original factory defaults. Your data and files will not be erased. "
             "Go to Settings > WiFi to reconnect.",
         "Restore All Settings"},
        {3,
         "We're rebuilding your file database. Some views and thumbnail artwork will be unavailable for as long as "
         "several hours, depending on the number of files.",
         "Rebuild Database"},
        {9, "", ""},
    };
    auto screen = pushed(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(VLSettingsTableViewControlleriPhone::titleForConfirmationType(c.type), c.title);
        EXPECT_EQ(VLSettingsTableViewControlleriPhone::redButtonTitleForConfirmationType(c.type), c.red);
        // The sheet is shown without going through a row, so type 9, which has no tap in this
        // test, takes the same path as types 0 to 3.
        screen->showConfirmationForActionType(c.type);
        pf::UITestDriver::runUntilIdle();
        auto sheet = visibleSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet, screen->confirmationActionSheet());
        // The sheet's tag carries the action type.
        EXPECT_EQ(sheet->tag(), c.type);
        EXPECT_EQ(sheet->title(), c.title);
        // Without a red button only "Cancel" is left.
        EXPECT_EQ(sheet->numberOfButtons(), c.red.empty() ? 1 : 2);
        // The destructive index is read only when a red button is expected, because the sheet for
        // type 9 has none to look up.
        if (!c.red.empty()) {
            EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), c.red);
        }
        EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "Cancel");
        // The sheet must be gone before the next turn of the loop, or visibleSheet could return
        // the previous one and its tag and title would be compared with the wrong case.
        screen->hideActionSheets();
        pf::UITestDriver::runUntilIdle();
        EXPECT_FALSE(visibleSheet());
    }

    // A tablet's sheet: cancel at index 1 and a plain "Cancel" added after it.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    screen->showConfirmationForActionType(0);
    pf::UITestDriver::runUntilIdle();
    auto sheet = visibleSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->cancelButtonIndex(), 1);
    EXPECT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "Cancel");
    screen->hideActionSheets();
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(requestsTo("reboot.psp") == 0);
}

// Goes through the ways out of a sheet in turn: cancel, the app losing its active state, and the
// red button on a phone and on a tablet. The first two must leave both the device and the recorded
// calls untouched, so they come before anything is confirmed.
TEST_F(SettingsActionsTest, OnlyTheRedButtonActsAndLeavingTheAppDismissesTheSheet) {
    adminDrive();
    auto screen = pushed(1);
    // Cancelled: nothing goes to the device.
    ASSERT_TRUE(tapRow(screen, kVLSettingsRowRestart));
    ASSERT_TRUE(visibleSheet());
    ASSERT_TRUE(answer("Cancel"));
    pf::UITestDriver::runUntilIdle();
    // The app about to resign active: the sheet goes as if cancelled.
    ASSERT_TRUE(tapRow(screen, kVLSettingsRowShutDown));
    ASSERT_TRUE(visibleSheet());
    pf::NotificationCenter::defaultCenter()->postNotificationName(pf::kApplicationWillResignActiveNotification);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(visibleSheet());
    EXPECT_FALSE(activityWindowShown(screen));
    EXPECT_TRUE(administration->taken().empty());
    // Makes a round trip to the device before the zero is read, so that the check isn't made at
    // the very instant the sheet goes away.
    device.get("/__marker");
    EXPECT_EQ(requestsTo("reboot.psp") + requestsTo("shutdown.psp"), 0u);

    // Confirmed on a phone: the player pauses and music stops, then the device restarts.
    // Its answer waits a second, so that the overlay is seen before the answer takes it away.
    device.delay("reboot.psp", 1.0);
    ASSERT_TRUE(tapRow(screen, kVLSettingsRowRestart));
    ASSERT_TRUE(answer("Restart"));
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(activityWindowShown(screen));
    EXPECT_EQ(administration->taken(), (std::vector<std::string>{"pause", "stop"}));
    // The request has arrived but its answer is still held back for the second set above. The
    // overlay going away in the next wait is therefore the effect of the answer, not of sending.
    ASSERT_TRUE(until([&] { return requestsTo("reboot.psp") == 1; }));
    ASSERT_TRUE(until([&] { return !activityWindowShown(screen); }));

    // On a tablet a restart only pauses the player; a shut-down pauses it too.
    // The device holds its answers, so that the screen stays for the second sheet.
    administration->calls.clear();
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    // The confirmed restart above ends with the service marked down, so it is put up again before
    // a new screen is pushed.
    manager->setServiceOK(1);
    device.holdUnanswered("reboot.psp");
    device.holdUnanswered("shutdown.psp");
    screen = pushed(1);
    screen->showConfirmationForActionType(0);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(answer("Restart"));
    screen->showConfirmationForActionType(1);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(answer("Shut Down"));
    pf::UITestDriver::runUntilIdle();
    // Two pauses, one for each confirmed sheet, and no "stop": on a phone the same restart gave
    // "pause" followed by "stop".
    EXPECT_EQ(administration->taken(), (std::vector<std::string>{"pause", "pause"}));
    device.reset();
}

// Runs the three actions through one course: the answer arrives, the service is marked down, the
// stack returns to the root, and a single timer leads to the wake-up ping. Each case starts from a
// fresh drive and ends by cancelling that ping, so that the zero counts of the next case hold.
TEST_F(SettingsActionsTest, ARestartShutDownOrResetGoesToTheRootMarksTheServiceDownAndPingsFiveSecondsLater) {
    adminDrive();
    const struct {
        long row;
        const char* button;
        const char* endpoint;
        const char* counter;
    } cases[] = {
        {kVLSettingsRowRestart, "Restart", "reboot.psp", "restarts"},
        {kVLSettingsRowShutDown, "Shut Down", "shutdown.psp", "shutdowns"},
        {kVLSettingsRowFactoryReset, "Restore All Settings", "restoreFactory.psp", "factoryResets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        // The previous wake-up ping may have brought a new call list: start again.
        adminDrive();
        // The answer comes after the sheet has gone, so the 5 s count from a known moment of the manual clock.
        device.delay(c.endpoint, 1.0);
        auto screen = pushed(1);
        ASSERT_TRUE(tapRow(screen, c.row));
        ASSERT_TRUE(answer(c.button));
        // The service must still be up while the answer is delayed. This shows that the answer,
        // and not the tap, marks it down.
        ASSERT_EQ(manager->serviceOK(), 1);
        ASSERT_TRUE(until([&] { return manager->serviceOK() == 0; }));
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(navigation->topViewController(), root);
        EXPECT_FALSE(activityWindowShown(screen));
        // The device's own counter shows that the command was carried out exactly once, which the
        // request log alone wouldn't prove.
        EXPECT_EQ(device.familyControl("settings", {})["state"][c.counter].integerValue(), 1);
        device.familyControl("settings", pf::Dictionary{{"reset", true}});

        // The wake-up ping waits 5 seconds.
        EXPECT_EQ(requestsTo("serviceStatus.psp"), 0u);
        // Brackets the delay: after 4.9 s nothing may have been sent, and the further 0.2 s brings
        // the total to 5.1 s, just past the 5 s mark.
        pf::test::advance(4.9);
        pf::test::runUntilIdle();
        device.get("/__marker");
        EXPECT_EQ(requestsTo("serviceStatus.psp"), 0u);
        pf::test::advance(0.2);
        pf::test::runUntilIdle();
        // At least one request is accepted rather than exactly one, since further tries may follow
        // the first before the loop looks again.
        EXPECT_TRUE(until([&] { return requestsTo("serviceStatus.psp") >= 1; }));
        net->cancelWakeUpPing();
    }
}

TEST_F(SettingsActionsTest, TheDeviceGoesAwayAfterARestartAndIsReachedAgainOnceBack) {
    adminDrive();
    // Makes the simulated device stop taking connections once it has restarted, until refusing is
    // switched off further down.
    device.familyControl("settings", pf::Dictionary{{"goesAway", true}});
    auto screen = pushed(1);
    ASSERT_TRUE(tapRow(screen, kVLSettingsRowRestart));
    ASSERT_TRUE(answer("Restart"));
    ASSERT_TRUE(until([&] { return manager->serviceOK() == 0; }));
    EXPECT_EQ(navigation->topViewController(), root);
    // Empties the log after the restart, so that a status request counted later can only come from
    // the wake-up ping and its tries.
    device.clearRequests();

    // Away: the ping 5 s later, and the tries after it, reach nothing; the service stays down.
    pf::test::advance(5.1);
    // The condition never holds, so the loop runs up to its limit of 20. That gives repeated tries
    // the time to happen and to fail.
    pf::test::runUntil([] { return false; }, 20);
    EXPECT_EQ(manager->serviceOK(), 0);
    EXPECT_EQ(requestsTo("serviceStatus.psp"), 0u);

    // Back: the next wake-up ping reaches the device again.
    device.setRefusing(false);
    // Asks for the ping directly instead of waiting for the next scheduled try, so the test
    // doesn't depend on how the tries are spaced.
    net->wakeUpPing();
    EXPECT_TRUE(until([&] { return requestsTo("serviceStatus.psp") >= 1; }));
    net->cancelWakeUpPing();
    net->cancelPing();
}

// Contrasts two failures on the same screen. A refusal with a code proves that the device is still
// running, so the screen stays and the service remains up. A closed connection proves nothing of
// the kind and is handled like a successful restart.
TEST_F(SettingsActionsTest, ADeviceThatRefusesARestartIsShownAndTheScreenStays) {
    adminDrive();
    device.refuse("reboot.psp", 81, "busy checking the disk");
    auto screen = pushed(1);
    ASSERT_TRUE(tapRow(screen, kVLSettingsRowRestart));
    ASSERT_TRUE(answer("Restart"));
    ASSERT_TRUE(until([&] { return !queuedAlerts().empty(); }));
    pf::UITestDriver::runUntilIdle();
    // The alert's tag carries the device's error code, here 81.
    EXPECT_EQ(queuedAlerts().front().tag, 81);
    EXPECT_FALSE(activityWindowShown(screen));
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(manager->serviceOK(), 1);
    // Six seconds is past the 5 s delay of a wake-up ping, so a ping wrongly scheduled by the
    // refusal would have gone out by the time the count is read.
    pf::test::advance(6);
    pf::test::runUntilIdle();
    device.get("/__marker");
    EXPECT_EQ(requestsTo("serviceStatus.psp"), 0u);

    // No answer at all (the device may already be going down): the specified path.
    device.closeConnection("reboot.psp", -1);
    // The refusal left this screen on top, so its restart row can be tapped a second time without
    // pushing a new one.
    ASSERT_TRUE(tapRow(screen, kVLSettingsRowRestart));
    ASSERT_TRUE(answer("Restart"));
    ASSERT_TRUE(until([&] { return manager->serviceOK() == 0; }));
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_FALSE(activityWindowShown(screen));
    device.reset();
}

// Finished actions are announced by a notification that any open screen can receive. A screen must
// therefore tell its own actions from those of others, or one restart would send every screen back
// to the root. The name being read again is the exception and is acted on by a screen that didn't
// ask for it.
TEST_F(SettingsActionsTest, AScreenActsOnlyOnTheDeviceActionsItSentAndRereadsTheNameOnAction5) {
    adminDrive();
    auto screen = pushed(1);
    // Another screen's restart result.
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        kVLNetManagerActionFinishedNotification, nullptr, pf::Dictionary{{"action", 2L}, {kVLRequestSuccessKey, true}});
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(manager->serviceOK(), 1);

    // The device's name read again: the rows are rebuilt.
    screen->setDataSourceDictionary({});
    manager->getSSID();
    ASSERT_TRUE(until([&] { return !screen->dataSourceDictionary().empty(); }));
    EXPECT_EQ(requestsTo("getSSID.psp"), 1u);
}

// A change takes two requests, the change itself and then a fresh status read, and the overlay has
// to last through both. Holding the second answer makes the gap between them observable. The
// second half of each case refuses the change and expects the screen to be left.
TEST_F(SettingsActionsTest, PowerSwitchesKeepTheOverlayUntilTheEcoStatusAndLeaveOnAFailure) {
    adminDrive();
    VLDataManager::sharedInstance()->setEconoModeOperationStatusItem(
        VLAllEcoModeOperationStatusItem::initWithEcoModeStatus(true, false, true));
    const struct {
        long row;
        const char* endpoint;
    } cases[] = {{kVLSettingsRowEcoMode, "setEconoMode.psp"},
                 {kVLSettingsRowDLNA, "setMiniDlnaStatus.psp"},
                 {kVLSettingsRowSamba, "setSambaStatus.psp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        auto screen = pushed(8);
        // Waits for the screen's first status read to finish. Otherwise its request would be mixed
        // up with the one that follows the change, and the indicator would be animating already.
        ASSERT_TRUE(until([&] { return screen->activityIndicator() && !screen->activityIndicator()->isAnimating(); }));
        device.clearRequests();
        auto control = switchOf(screen, c.row);
        ASSERT_TRUE(control);
        // The status read after the change is held: the overlay must still be up.
        device.holdUnanswered("econoModeStatus.psp");
        // The target is the opposite of what the switch shows, so the case is a real change
        // whatever status the device reported.
        const bool wanted = !control->isOn();
        control->setOn(wanted);
        // The handler is called directly after the switch is set, standing in for the event of a
        // user's touch.
        screen->switchMoved(control);
        EXPECT_TRUE(screen->activityIndicator()->isAnimating());
        // By the time the status read arrives, the change itself must have been sent once, which
        // the next check confirms. This fixes the order of the two.
        ASSERT_TRUE(until([&] { return requestsTo("econoModeStatus.psp") == 1; }));
        EXPECT_EQ(requestsTo(c.endpoint), 1u);
        pf::test::runUntilIdle();
        EXPECT_TRUE(screen->activityIndicator()->isAnimating());
        EXPECT_EQ(navigation->topViewController(), screen);
        // Releases the held status answer, which is what lets the indicator stop in the wait
        // below.
        device.reset();
        ASSERT_TRUE(until([&] { return !screen->activityIndicator()->isAnimating(); }));
        if (c.row == kVLSettingsRowDLNA) {
            EXPECT_EQ(pf::UserDefaults::standardUserDefaults()->boolForKey(kUserDefaultsMiniDLNAStatusEnabledKey),
                      wanted);
        }

        // A refused change: the error, the overlay gone, the screen left.
        admintest::dropAlerts();
        screen = pushed(8);
        ASSERT_TRUE(until([&] { return screen->activityIndicator() && !screen->activityIndicator()->isAnimating(); }));
        device.refuse(c.endpoint, 81, std::nullopt, -1);
        control = switchOf(screen, c.row);
        ASSERT_TRUE(control);
        // The switch isn't moved first this time: its current state is sent as it stands, because
        // the refusal decides the outcome and not the value.
        screen->switchMoved(control);
        ASSERT_TRUE(until([&] { return navigation->topViewController() == root; }));
        EXPECT_FALSE(screen->activityIndicator()->isAnimating());
        // Exactly one alert: the failed change is reported once, with no second message from a
        // status read.
        EXPECT_EQ(queuedAlerts().size(), 1u);
        admintest::dropAlerts();
        device.reset();
    }
}

// Follows one screen from uploads off to on and off again, and the order matters: the background
// and local media rows exist only while uploads are on. The switch handler is called directly, and
// the stored keys are checked next to the switch itself, since a switch could spring back and
// still leave its key set.
TEST_F(SettingsActionsTest, AutomaticUploadSwitchesStoreTheirKeysAndSpringBackWithoutAccess) {
    adminDrive();
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // Starts from a known value, as the stored default decides how many sections the screen builds
    // when it is pushed.
    defaults->setBool(false, userDefaultsAutoUploadEnabledKey());
    auto screen = pushed(13);
    ASSERT_EQ(screen->tableView()->numberOfSections(), 1);
    // The background setting is stored per device, under a key made from the manager's UID, unlike
    // the general upload key.
    const std::string backgroundKey = userDefaultsAutoUploadBackgroundKeyForUID(manager->UID());

    // No photo library access: the switch springs back with the access alert.
    pf::PhotoLibrary::setAuthorizationStatus(pf::PhotoAuthorizationStatus::Denied);
    auto upload = switchOf(screen, kVLSettingsRowAutoUpload);
    ASSERT_TRUE(upload);
    upload->setOn(true);
    screen->switchMoved(upload);
    EXPECT_FALSE(upload->isOn());
    EXPECT_FALSE(defaults->boolForKey(userDefaultsAutoUploadEnabledKey()));
    EXPECT_EQ(queuedAlerts().size(), 1u);
    admintest::dropAlerts();

    // On: the two sections come in through the table's own update (its count check would throw otherwise).
    pf::PhotoLibrary::setAuthorizationStatus(pf::PhotoAuthorizationStatus::Authorized);
    upload->setOn(true);
    screen->switchMoved(upload);
    EXPECT_TRUE(defaults->boolForKey(userDefaultsAutoUploadEnabledKey()));
    // One section before, two inserted, three now.
    EXPECT_EQ(screen->tableView()->numberOfSections(), 3);
    // The upload may start after the handler has returned, so its call is waited for instead of
    // checked at once. Other calls may stand beside it in the list, hence the search.
    ASSERT_TRUE(until([&] {
        const auto calls = administration->taken();
        return std::find(calls.begin(), calls.end(), "autoUploadAllAssetsFromCameraRoll") != calls.end();
    }));

    // Background without location access: back off, the alert naming the app twice, NO stored.
    pf::LocationManager::setLocationServicesEnabled(false);
    auto background = switchOf(screen, kVLSettingsRowAutoUploadBackground);
    ASSERT_TRUE(background);
    background->setOn(true);
    screen->switchMoved(background);
    EXPECT_FALSE(background->isOn());
    EXPECT_FALSE(defaults->boolForKey(backgroundKey));
    const pf::Value name = pf::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleDisplayName");
    // Takes an empty name if the bundle has no display name, so the expected message is still
    // defined. With the name "Demo" the text would begin "Demo needs access" and end "Enable
    // Demo".
    const std::string app = name.isString() ? name.stringValue() : std::string();
    ASSERT_EQ(queuedAlerts().size(), 1u);
    EXPECT_EQ(queuedAlerts().front().message, app +
                                                  " needs access to your location. Go to Settings > Privacy > "
                                                  "Location Services > Enable " +
                                                  app);
    admintest::dropAlerts();
    // With location access the monitoring starts and YES is stored.
    pf::LocationManager::setLocationServicesEnabled(true);
    // Services being enabled and the app being authorised are set separately, and this case
    // provides both.
    pf::LocationManager::setAuthorizationStatus(pf::AuthorizationStatus::AuthorizedAlways);
    background->setOn(true);
    screen->switchMoved(background);
    EXPECT_TRUE(defaults->boolForKey(backgroundKey));

    // Keep local media: the opposite goes under the deletion key.
    auto keep = switchOf(screen, kVLSettingsRowKeepLocalMedia);
    ASSERT_TRUE(keep);
    keep->setOn(true);
    screen->switchMoved(keep);
    // The key stores permission to delete, so the switch is inverted: keep on gives false, keep
    // off gives true. Both directions are tried, because a key that was never written could read
    // as false too.
    EXPECT_FALSE(defaults->boolForKey(screen->cameraRollDeletionAuthorisationKey()));
    keep->setOn(false);
    screen->switchMoved(keep);
    EXPECT_TRUE(defaults->boolForKey(screen->cameraRollDeletionAuthorisationKey()));

    // Off: the sections go again, uploads stop and background upload is NO.
    administration->calls.clear();
    upload->setOn(false);
    screen->switchMoved(upload);
    EXPECT_EQ(screen->tableView()->numberOfSections(), 1);
    EXPECT_FALSE(defaults->boolForKey(backgroundKey));
    // Turning uploads off also undoes the background setting made above, which is why the location
    // monitoring is stopped last. The list is compared whole, so an added, missing or reordered
    // call fails.
    EXPECT_EQ(administration->taken(), (std::vector<std::string>{"cancelAllAutoUploads", "removeAllAutouploadFiles",
                                                                 "stopSignificantLocationChangeUpdates"}));
}

// Takes the same alert twice, first with "Cancel" and then with "Ok". The cancelled round comes
// first so that an empty list of calls proves that nothing ran before the answer.
TEST_F(SettingsActionsTest, ClearingTheCacheRunsItsStepsInOrderOnlyAfterOk) {
    adminDrive();
    auto screen = pushed(0);
    ASSERT_TRUE(tapRow(screen, kVLSettingsRowClearCache));
    ASSERT_EQ(queuedAlerts().size(), 1u);
    EXPECT_EQ(queuedAlerts().front().tag, 1031);
    EXPECT_EQ(queuedAlerts().front().title, "Clear Cache");
    ASSERT_TRUE(answer("Cancel"));
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(administration->taken().empty());

    ASSERT_TRUE(tapRow(screen, kVLSettingsRowClearCache));
    ASSERT_TRUE(answer("Ok"));
    pf::UITestDriver::runUntilIdle();
    // An exact comparison, so the order counts: uploads are cancelled before their files are
    // removed, and the downloaded files go last.
    EXPECT_EQ(administration->taken(),
              (std::vector<std::string>{"deleteAllFirmwareItemsFromLocalContent", "cancelAllAutoUploads",
                                        "removeAllAutouploadFiles", "clearAllCaches", "clearAllIndexes",
                                        "deleteDownloadedFilesExceptForURL -"}));
}

// Covers two separate guards against a rebuild during a scan, the row that takes no taps and the
// handler behind it, and then the normal path once the scan is over.
TEST_F(SettingsActionsTest, ARebuildIsRefusedWhileScanningAndOtherwiseConfirmedAndSent) {
    adminDrive();
    device.familyControl(
        "settings",
        pf::Dictionary{
            {"scannerSteps", pf::Array{pf::Value(pf::Dictionary{
                                 {"count", 4}, {"UIStage", 2}, {"progress", 40}, {"UIStageDesc", "Indexing"}})}}});
    manager->getScannerStatus();
    ASSERT_TRUE(until([&] { return manager->isScanning(); }));
    // Stops further status reads, so that the scanning state just reached can't change while the
    // guards are tested.
    manager->cancelStatusRequests();
    // The row itself takes no taps while scanning; the tap handler refuses too.
    auto screen = pushed(1);
    EXPECT_FALSE(tapRow(screen, kVLSettingsRowRebuildDatabase));
    // Calls the handler past the disabled row; otherwise its own check would never be reached.
    screen->handleTapOnRowType(kVLSettingsRowRebuildDatabase);
    EXPECT_EQ(queuedTitles(), std::vector<std::string>{"Cannot perform requested operation"});
    EXPECT_FALSE(visibleSheet());
    admintest::dropAlerts();

    device.familyControl("settings", pf::Dictionary{{"reset", true}});
    manager->getScannerStatus();
    ASSERT_TRUE(until([&] { return !manager->isScanning(); }));
    manager->cancelStatusRequests();
    device.clearRequests();
    // Whether the row takes taps follows the scanning state, so the table is loaded again now that
    // the scan has ended, before the tap below.
    screen->reloadTableView();
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(tapRow(screen, kVLSettingsRowRebuildDatabase));
    ASSERT_TRUE(answer("Rebuild Database"));
    ASSERT_TRUE(until([&] { return requestsTo("rebuildDatabase.psp") == 1; }));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), root);
}

}  // namespace

namespace {

using admintest::queuedAlerts;

// Needs nothing beyond the shared fixture: a plain drive is enough for a restart, so each case
// sets one up itself instead of using adminDrive.
class SettingsActionsBadRepliesTest : public admintest::AdminTest {};

// Sends the same confirmed restart into five kinds of bad answer. What they share is that the
// activity window must go away, as a window left up would block the screen. They differ in what
// follows: a refusal keeps the screen and the service, while the other four lead to the root with
// the service down.
TEST_F(SettingsActionsBadRepliesTest, EveryBadAnswerToARestartEndsWithTheActivityWindowGone) {
    const struct {
        const char* name;
        std::function<void(pftest::SimDevice&)> impair;
        bool stays;  // a refusal with a code: told and kept; anything else: the device may be going down
        bool silent;
    } cases[] = {
        {"refusal", [](pftest::SimDevice& d) { d.refuse("reboot.psp", 81); }, true, false},
        {"non-JSON", [](pftest::SimDevice& d) { d.answerNonJSON("reboot.psp"); }, false, false},
        {"empty", [](pftest::SimDevice& d) { d.answerRaw("reboot.psp", ""); }, false, false},
        {"closed", [](pftest::SimDevice& d) { d.closeConnection("reboot.psp", -1); }, false, false},
        {"silent", [](pftest::SimDevice& d) { d.holdUnanswered("reboot.psp", -1); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use(settingstest::Kind::marrowind);
        // Drops alerts left by the case before, so that the count of one after a refusal belongs
        // to this restart.
        admintest::dropAlerts();
        c.impair(device);
        auto screen = pushed(1);
        ASSERT_TRUE(tapRow(screen, kVLSettingsRowRestart));
        ASSERT_TRUE(answer("Restart"));
        // Waits until the request has reached the device before the clock is touched, so the
        // silent case times out a request that was really sent.
        ASSERT_TRUE(until([&] { return requestsTo("reboot.psp") >= 1; }));
        if (c.silent) {
            // A silent device is given up at the request's time-out, on the manual clock.
            ASSERT_TRUE(pf::test::runUntil([&] { return !screen->activityWindow(); }, 300));
        } else {
            // The answer is on its way: moving the manual clock now could time the request out first.
            ASSERT_TRUE(pf::test::runUntilWoken([&] { return !screen->activityWindow(); }, 30));
        }
        pf::UITestDriver::runUntilIdle();
        if (c.stays) {
            EXPECT_EQ(navigation->topViewController(), screen);
            EXPECT_EQ(manager->serviceOK(), 1);
            // The refusal is told to the user exactly once.
            EXPECT_EQ(queuedAlerts().size(), 1u);
        } else {
            EXPECT_EQ(navigation->topViewController(), root);
            EXPECT_EQ(manager->serviceOK(), 0);
        }
        device.reset();
        // The cases that mark the service down leave a wake-up ping waiting. It is cancelled here
        // so that it can't fire during the next case, whose silent variant moves the clock far
        // ahead.
        net->cancelWakeUpPing();
    }
}

}  // namespace
