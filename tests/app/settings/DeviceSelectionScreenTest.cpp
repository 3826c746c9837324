// The device selection screen against simulated devices discovered through
// the in-memory registry, the relay bridge fake and the hosted-service
// manager: the table, the row states, the three ways of switching device,
// pull to refresh, Disconnect, and the observers that keep the list current.

#include <gtest/gtest.h>

#include <thread>

#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/settings/VLZRVConnectionsTableViewController.h"
#include "app/settings/support/DeviceChoiceTestSupport.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLRoutedScreens.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"

namespace {

using Screen = VLZRVConnectionsTableViewController;

// The application fake with a switch for the getting-started answer, which one test turns on and
// off while the screen is open.
struct GettingStartedApplication : conntest::FakeApplication {
    bool gettingStarted = false;
    bool isDuringGettingStartedFlow() const override { return gettingStarted; }
};

class DeviceSelectionScreenTest : public choicetest::DeviceChoiceTest {
protected:
    // The provider is set after the base class has done its setup, so that this fake is the one in
    // place when the screen asks for the application.
    void SetUp() override {
        choicetest::DeviceChoiceTest::SetUp();
        VLConnectionApplicationProvider::setCurrent(gsApplication);
    }
    void TearDown() override {
        // The diagram in the header may have a re-check waiting on the run loop. It is cancelled
        // while the view can still be reached through the screen; a test that never presented one
        // has nothing to cancel.
        if (screen) pf::RunLoop::main().cancelPreviousPerformRequests(screen->headerConnectivityView().get());
        screen.reset();
        navigation.reset();
        root.reset();
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
        choicetest::DeviceChoiceTest::TearDown();
    }

    /// The three simulated devices on the registry: this test's own device
    /// (the current one once `use` ran), then two more.
    void announceAll() {
        // The first device keeps the serial and SSID that the other tests expect of the current
        // device, so its entry and the current device are recognised as one. The other two differ
        // in port, serial and SSID.
        announce("Drive A", device.port(), "S-2.1.7", "MyNAS");
        announce("Drive B", second.port(), "SER-B", "Kitchen");
        announce("Drive C", third.port(), "SER-C", "Attic");
        ASSERT_TRUE(discover(3));
    }
    /// The screen presented in a navigation controller over a root screen.
    void present() {
        root = pf::ViewController::create();
        show(root);
        screen = Screen::create();
        navigation = pf::NavigationController::create(screen);
        // Presented over a root instead of being shown as the root, because closing the screen
        // means dismissing it. closed() then only has to ask whether the root still presents
        // something.
        root->presentViewController(navigation, false, nullptr);
        pf::UITestDriver::runUntilIdle();
        ASSERT_TRUE(screen->isViewLoaded());
    }
    bool closed() const { return !root->presentedViewController(); }
    std::shared_ptr<pf::TableView> table() { return screen->tableView(); }
    long rows(long section) { return table()->numberOfRowsInSection(section); }
    // Asks the screen for the cell directly instead of taking one already on display. The cell is
    // thus filled from the state at the moment of the call, and a test can change the manager and
    // look again without a reload.
    std::shared_ptr<pf::TableViewCell> cell(long section, long row) {
        return screen->cellForRowAtIndexPath(table(), pf::IndexPath::indexPathForRow(row, section));
    }
    std::shared_ptr<VLZRVDeviceTableViewCell> deviceCell(long row) {
        return std::dynamic_pointer_cast<VLZRVDeviceTableViewCell>(cell(2, row));
    }
    std::string text(long section, long row) { return cell(section, row)->textLabel()->text(); }
    // Selects the row as a user would and then runs the work this queued, so a test sees the
    // finished result of the tap.
    void tap(long section, long row) {
        pf::UITestDriver::selectRow(table(), pf::IndexPath::indexPathForRow(row, section));
        pf::UITestDriver::runUntilIdle();
    }
    /// The row of the list entry whose LAN address or remote ID is `key`.
    long rowOf(const std::string& key) {
        // The order of discovered devices is not fixed, so tests look rows up by address or remote
        // ID. A position in dataSource is also the row in section 2. A key that is not there
        // records a failure and returns -1.
        const auto& list = screen->dataSource();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].lan && list[i].lan->ipAddress == key) return static_cast<long>(i);
            if (list[i].remote && list[i].remote->ID == key) return static_cast<long>(i);
        }
        ADD_FAILURE() << "no row for " << key;
        return -1;
    }
    /// The drive's ping names an access-point interface on its own network:
    /// it is reached directly, not through a router.
    void reachDirectly() {
        // The result is handed to the manager as if a ping had just finished. Pings still under
        // way are then cancelled, because a real reply from the simulated device could replace
        // this made-up state in the middle of a test.
        pf::Dictionary ping = nettest::goodPing(revisionOf(settingstest::Kind::drive));
        ping.set(kVLPingAPIAPInterfaceIPKey, std::string("127.0.0.9"));
        manager->startPingRequestFinishedWithResult(ping);
        net->cancelPing();
        net->cancelWakeUpPing();
    }
    void relayAccount() {
        // Signs in with two relay devices, which get the IDs relay-1 and relay-2 and the serials
        // SER1 and SER2 in the order of these names. The tests refer to them by those values.
        signIn({"Cellar", "Loft"});
        VLConnectionRemoteAccessProvider::setCurrent(std::make_shared<VLRemoteAccessServices>());
    }

    std::size_t requestsTo(const std::string& endpoint) {
        // Counts what the first device received; requests to the second and third are not
        // included.
        std::size_t n = 0;
        for (const auto& r : device.requests()) n += r.endpoint == endpoint ? 1 : 0;
        return n;
    }

    pftest::SimDevice second, third;
    std::shared_ptr<GettingStartedApplication> gsApplication = std::make_shared<GettingStartedApplication>();
    std::shared_ptr<pf::ViewController> root;
    std::shared_ptr<pf::NavigationController> navigation;
    std::shared_ptr<Screen> screen;
};

TEST_F(DeviceSelectionScreenTest, WithoutDevicesOnlyTheDiagramTheHintAndTheActionsShow) {
    present();
    EXPECT_EQ(screen->pf::ViewController::title(), "Connect to a device");
    // The device section exists only while there is something to list. Without devices the table
    // ends after the hint and the actions.
    EXPECT_EQ(table()->numberOfSections(), 2);
    ASSERT_EQ(rows(0), 1);
    const auto hint = cell(0, 0);
    EXPECT_EQ(hint->textLabel()->text(), "Select an Action to connect to your storage device");
    EXPECT_EQ(hint->textLabel()->alpha(), 0.7);
    EXPECT_EQ(hint->imageView()->image(), pf::Image::imageNamed("icon_info_connectivity_screen"));
    EXPECT_EQ(hint->textLabel()->numberOfLines(), 0);
    EXPECT_EQ(screen->heightForRowAtIndexPath(table(), pf::IndexPath::indexPathForRow(0, 0)), 54);
    EXPECT_EQ(screen->heightForHeaderInSection(table(), 0), 90);
    EXPECT_EQ(screen->heightForHeaderInSection(table(), 1), 44);
    // The diagram is the first header, loaded once, in the dark theme.
    auto diagram = std::dynamic_pointer_cast<VLConnectivityView>(screen->viewForHeaderInSection(table(), 0));
    ASSERT_TRUE(diagram);
    EXPECT_EQ(diagram->themeStyle(), 1);
    // Asking twice must return the same view. A new diagram at each reload would lose its running
    // dots and the flag for a connection in progress.
    EXPECT_EQ(diagram, screen->viewForHeaderInSection(table(), 0));
    EXPECT_EQ(
        std::dynamic_pointer_cast<VLGenericHeader>(screen->viewForHeaderInSection(table(), 1))->textLabel()->text(),
        "ACTIONS");
    // A reused action cell is back at full alpha.
    EXPECT_EQ(cell(1, 0)->textLabel()->alpha(), 1);
}

TEST_F(DeviceSelectionScreenTest, TheWiFiActionShowsOnlyOffWiFiAndOpensTheSettingsOrRescans) {
    struct Case {
        long status;
        std::vector<std::string> actions;
    };
    // Status 1 is the phone on Wi-Fi, where offering to join a network makes no sense. With 0 and
    // 2 the extra action appears as the second row.
    for (const Case& c : {Case{1, {"Remote Accounts"}}, Case{2, {"Remote Accounts", "Connect to a Wi-Fi network"}},
                          Case{0, {"Remote Accounts", "Connect to a Wi-Fi network"}}}) {
        SCOPED_TRACE(c.status);
        phoneNetwork(c.status);
        present();
        std::vector<std::string> shown;
        for (long r = 0; r < rows(1); ++r) shown.push_back(text(1, r));
        EXPECT_EQ(shown, c.actions);
        screen.reset();
        pf::UITestDriver::reset();
    }
    phoneNetwork(2);
    present();
    // The scheme is registered so that the application accepts the settings link and records it.
    pf::Application::sharedApplication()->registerURLScheme("prefs");
    tap(1, 1);
    ASSERT_EQ(pf::Application::sharedApplication()->openedURLs().size(), 1u);
    EXPECT_EQ(pf::Application::sharedApplication()->openedURLs().back(), "prefs:root=WIFI");
    EXPECT_TRUE(gsApplication->manuallySelected);
    // Joined Wi-Fi since the row was drawn: the tap rescans instead.
    phoneNetwork(1);
    const auto opened = pf::Application::sharedApplication()->openedURLs().size();
    // The table was not reloaded, so the Wi-Fi row is still there although the phone has joined by
    // now. The tap must judge by the network of this moment and not by the one the row was drawn
    // for.
    tap(1, 1);
    EXPECT_EQ(pf::Application::sharedApplication()->openedURLs().size(), opened);
    EXPECT_FALSE(bonjour->isListeningForServices());
    // A rescan stops listening and begins again 5 s later, so 5.1 s on the manual clock is just
    // past the restart.
    pf::UITestDriver::advance(5.1);
    EXPECT_TRUE(bonjour->isListeningForServices());
}

TEST_F(DeviceSelectionScreenTest, LocalDevicesAreListedWithTheCurrentOneCheckedAndDisconnectOnlyWhenReachedDirectly) {
    use(settingstest::Kind::drive);
    announceAll();
    present();
    ASSERT_EQ(table()->numberOfSections(), 3);
    // With devices to choose from, the hint row disappears while its section stays, so the section
    // numbers do not shift.
    EXPECT_EQ(rows(0), 0);
    EXPECT_EQ(
        std::dynamic_pointer_cast<VLGenericHeader>(screen->viewForHeaderInSection(table(), 2))->textLabel()->text(),
        "SELECT A DEVICE TO CONNECT TO...");
    // Through a router: no Disconnect row.
    ASSERT_EQ(rows(2), 3);
    const long current = rowOf(device.address());
    const auto checked = deviceCell(current);
    EXPECT_EQ(checked->textLabel()->text(), "MyNAS");
    EXPECT_EQ(checked->imageView()->image(), pf::Image::imageNamed("_checkbox_checkOnly"));
    EXPECT_FALSE(checked->isTryingToConnect());
    EXPECT_EQ(checked->accessoryImageName(), "icon-wifi");
    const auto other = deviceCell(rowOf(second.address()));
    EXPECT_EQ(other->textLabel()->text(), "Kitchen");
    EXPECT_FALSE(other->imageView()->image());

    // The same drive is now reached on its own network, where leaving it is possible. Disconnect
    // is added after the three devices, as row 3.
    reachDirectly();
    table()->reloadData();
    ASSERT_EQ(rows(2), 4);
    EXPECT_EQ(text(2, 3), "Disconnect");
    EXPECT_FALSE(deviceCell(3)->accessoryView());
    // A wired current device is not disconnected.
    manager->storedCurrentDevice()->isHardwired = true;
    table()->reloadData();
    EXPECT_EQ(rows(2), 3);
}

TEST_F(DeviceSelectionScreenTest, RowStatesNeverShowTheCheckMarkWithTheSpinnerAndAFailedRowShowsNeither) {
    use(settingstest::Kind::drive);
    announceAll();
    present();
    const long row = rowOf(device.address());
    struct Case {
        const char* name;
        long service;
        bool failed;
        bool check, spinner;
        const char* text;
        const char* icon;
    };
    // The failed case comes last because the failure is recorded in the manager and would colour
    // the cases after it. In that case service is 0, just as while connecting, so only the failure
    // mark suppresses the spinner.
    const Case cases[] = {
        {"current, up", 1, false, true, false, "MyNAS", "icon-wifi"},
        {"current, connecting", 0, false, false, true, "MyNAS", "icon-wifi"},
        {"failed while connecting", 0, true, false, false, "MyNAS (failed to connect)", "icon-wifi-error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failed) {
            // The wake-up ping that cannot reach the preferred device marks it failed.
            pf::UserDefaults::standardUserDefaults()->setObject(std::string("S-2.1.7"),
                                                                kUserDefaultsPrefferedZRVDevice);
            // The device stops answering so that the ping runs into its failure, and it answers
            // again as soon as the manager has recorded it. The preferred serial was set above
            // because it decides which device gets marked.
            device.setSilent(true);
            net->wakeUpPingAsync(true);
            ASSERT_TRUE(pf::test::runUntil([&] { return manager->failedToConnectNetwork().has_value(); }, 400));
            device.setSilent(false);
            net->cancelWakeUpPing();
        }
        manager->setServiceOK(c.service);
        // Raised before the cell is built, because building the failed row is what lowers it. The
        // last check of the loop therefore expects it to survive in the first two cases only.
        screen->headerConnectivityView()->setRouterToDeviceConnectionInProgress(true);
        const auto shown = deviceCell(row);
        EXPECT_EQ(shown->imageView()->image() != nullptr, c.check);
        EXPECT_EQ(shown->isTryingToConnect(), c.spinner);
        EXPECT_EQ(shown->activityIndicatorView()->isAnimating(), c.spinner);
        EXPECT_EQ(shown->imageView()->isHidden(), c.spinner);
        EXPECT_EQ(shown->textLabel()->text(), c.text);
        EXPECT_EQ(shown->accessoryImageName(), c.icon);
        EXPECT_EQ(shown->textLabel()->textColor()->isEqual(*halvornRedColor()), c.failed);
        EXPECT_EQ(screen->headerConnectivityView()->routerToDeviceConnectionInProgress(), !c.failed);
    }
}

TEST_F(DeviceSelectionScreenTest, ATapOnAnotherLocalDeviceMakesItCurrentInBothDefaults) {
    use(settingstest::Kind::drive);
    announceAll();
    present();
    // Raised so that the check after the tap can see it cleared; a choice by hand ends the attempt
    // to get the old connection back.
    gsApplication->reestablishing = true;
    const long row = rowOf(second.address());
    tap(2, row);
    EXPECT_EQ(manager->pelloranIPAddress(), second.address());
    ASSERT_TRUE(manager->storedCurrentDevice());
    EXPECT_EQ(manager->storedCurrentDevice()->serial, "SER-B");
    EXPECT_EQ(pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "SER-B");
    EXPECT_EQ(sharedUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "SER-B");
    EXPECT_FALSE(gsApplication->reestablishing);
    EXPECT_TRUE(gsApplication->manuallySelected);
    EXPECT_TRUE(screen->headerConnectivityView()->routerToDeviceConnectionInProgress());
    EXPECT_TRUE(screen->headerConnectivityView()->connectionAnimationDotsRight()->isAnimating());
    // Switching to a local drive also ends a relay connection, once per tap.
    EXPECT_EQ(bridge->count("disconnect"), 1);

    // The wake-up ping to the new address reaches the new device (which nothing
    // asked before) and raises the service.
    net->wakeUpPingAsync(true);
    ASSERT_TRUE(until([&] { return manager->serviceOK() == 1; }));
    bool asked = false;
    for (const auto& r : second.requests()) asked = asked || r.endpoint == "serviceStatus.psp";
    EXPECT_TRUE(asked);
    net->cancelWakeUpPing();
    net->cancelPing();

    // A tap on the device in use changes nothing but the diagram's animation.
    screen->headerConnectivityView()->setRouterToDeviceConnectionInProgress(false);
    // No device has this serial. If the tap went through the whole switch again it would overwrite
    // the value, so finding it unchanged shows that the choice was skipped.
    pf::UserDefaults::standardUserDefaults()->setObject(std::string("marker"), kUserDefaultsPrefferedZRVDevice);
    tap(2, rowOf(second.address()));
    EXPECT_EQ(pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "marker");
    EXPECT_EQ(manager->serviceOK(), 1);
    EXPECT_TRUE(screen->headerConnectivityView()->routerToDeviceConnectionInProgress());
}

TEST_F(DeviceSelectionScreenTest, RelayDevicesAndAgentsFollowTheLocalOnesUnlessJoinedToTheDriveDirectly) {
    use(settingstest::Kind::drive);
    announceAll();
    relayAccount();
    present();
    // Three local devices and two relay devices, with the local ones first, so index 3 is the
    // first relay row.
    ASSERT_EQ(screen->dataSource().size(), 5u);
    EXPECT_TRUE(screen->dataSource()[3].remote);
    const auto relayRow = deviceCell(3);
    EXPECT_EQ(relayRow->textLabel()->text(), "Cellar (Remote)");
    EXPECT_EQ(relayRow->accessoryImageName(), "icon-net");
    // Grey until its status is known.
    EXPECT_TRUE(relayRow->textLabel()->textColor()->isEqual(*disabledTextColor()));

    // On the drive's own network the phone has no way out to the relay. The connection type
    // becomes 3 and a refresh cuts the list from five entries to the three local ones.
    reachDirectly();
    ASSERT_EQ(manager->connectionType(), 3);
    screen->refreshDataSource();
    EXPECT_EQ(screen->dataSource().size(), 3u);
}

TEST_F(DeviceSelectionScreenTest, ARelayDeviceIsChosenOnlyWhenActiveAndAFailureGoesBackToTheStart) {
    use(settingstest::Kind::drive);
    relayAccount();
    present();
    // The current drive was never announced, so the list holds just the two relay devices and row
    // 0 is relay-1.
    ASSERT_EQ(screen->dataSource().size(), 2u);
    const auto& relay = screen->dataSource()[0].remote;
    // Unknown, offline: nothing at all, not even the animation.
    for (long long status : {-1LL, 1LL, 3LL}) {
        relay->setStatus(status, pf::Date::now().timeIntervalSince1970());
        tap(2, 0);
        EXPECT_EQ(bridge->count("connect relay-1"), 0) << status;
        EXPECT_FALSE(screen->headerConnectivityView()->routerToDeviceConnectionInProgress());
    }
    // Status 2 counts as active.
    relay->setStatus(2, pf::Date::now().timeIntervalSince1970());
    // The same value goes into both stores so that they can be told apart afterwards. Starting a
    // relay connection writes SER1 to the standard defaults and leaves the shared ones alone,
    // unlike the choice of a local drive.
    pf::UserDefaults::standardUserDefaults()->setObject(std::string("kept"), kUserDefaultsPrefferedZRVDevice);
    sharedUserDefaults()->setObject(std::string("kept"), kUserDefaultsPrefferedZRVDevice);
    gsApplication->reestablishing = true;
    tap(2, 0);
    ASSERT_EQ(bridge->count("connect relay-1"), 1);
    EXPECT_EQ(pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "SER1");
    EXPECT_EQ(sharedUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "kept");
    // The old drive's address and service state are dropped as soon as the attempt begins, before
    // the tunnel has answered.
    EXPECT_EQ(manager->pelloranIPAddress(), "");
    EXPECT_EQ(manager->serviceOK(), 0);
    EXPECT_FALSE(gsApplication->reestablishing);
    EXPECT_TRUE(screen->headerConnectivityView()->routerToDeviceConnectionInProgress());

    // The tunnel fails: a fresh list is asked and the phone goes back to its root.
    ratest::Heard heard({kVLUpdateRemoteAccessZRVListNotification});
    // The bridge fake keeps the completion of each connect call. Calling the newest one with false
    // plays a tunnel that could not be built; the listener above has to exist by then to hear the
    // notice.
    bridge->connections.back()(false);
    pf::test::runUntilIdle();
    EXPECT_EQ(heard.order.size(), 1u);
    EXPECT_EQ(gsApplication->count("popToRoot"), 1);
    EXPECT_EQ(screen->dataSource().size(), 2u);
}

TEST_F(DeviceSelectionScreenTest, AConnectedRelayDeviceBecomesTheCurrentDevice) {
    use(settingstest::Kind::drive);
    relayAccount();
    present();
    // Status 0 counts as active just as 2 does in the test before, while -1, 1 and 3 do not.
    screen->dataSource()[1].remote->setStatus(0, pf::Date::now().timeIntervalSince1970());
    tap(2, 1);
    ASSERT_EQ(bridge->count("connect relay-2"), 1);
    // Only now, with the tunnel up, does the relay device become the current one. The tap alone
    // had merely started the attempt.
    bridge->connections.back()(true);
    pf::test::runUntilIdle();
    ASSERT_TRUE(manager->storedCurrentDevice());
    EXPECT_EQ(manager->storedCurrentDevice()->serial, "SER2");
    EXPECT_EQ(gsApplication->count("popToRoot"), 0);
    net->cancelWakeUpPing();
}

TEST_F(DeviceSelectionScreenTest, PullToRefreshRescansAndEndsAtOnce) {
    present();
    screen->refreshControl()->userDidPull();
    // The pull indicator does not wait for the scan, which lasts longer. The dots in the diagram
    // show the progress instead.
    EXPECT_FALSE(screen->refreshControl()->isRefreshing());
    EXPECT_TRUE(screen->headerConnectivityView()->routerToDeviceConnectionInProgress());
    EXPECT_TRUE(screen->headerConnectivityView()->connectionAnimationDotsRight()->isAnimating());
    EXPECT_FALSE(bonjour->isListeningForServices());
    // The list follows once the resolutions have finished.
    announce("Drive B", second.port(), "SER-B", "Kitchen");
    pf::UITestDriver::advance(5.1);
    EXPECT_TRUE(bonjour->isListeningForServices());
    ASSERT_TRUE(until([&] { return screen->dataSource().size() == 1; }));
    EXPECT_EQ(table()->numberOfSections(), 3);
}

TEST_F(DeviceSelectionScreenTest, DisconnectSwitchesTheDriveToItsAccessPointAndCloses) {
    use(settingstest::Kind::drive);
    announceAll();
    // Done before the screen is presented, so that the Disconnect row is part of the first load.
    reachDirectly();
    present();
    ASSERT_EQ(rows(2), 4);
    // Forgets the requests made while the device was set up. The counts below then concern only
    // what the tap caused.
    device.clearRequests();
    tap(2, 3);
    // Shown over the screen (the reply on loopback may have hidden it already).
    EXPECT_EQ(screen->activityOverlay()->superview(), screen->view());
    ASSERT_TRUE(until([&] { return screen->activityOverlay()->isHidden(); }));
    // The reply arrives in real time, but closing also needs the manual clock to move on.
    pf::UITestDriver::advance(1);
    EXPECT_TRUE(closed());
    EXPECT_EQ(requestsTo("switch-to-ap.psp"), 1u);
    EXPECT_TRUE(screen->activityOverlay()->isHidden());
    // The wake-up ping after the switch.
    EXPECT_TRUE(until([&] { return requestsTo("serviceStatus.psp") >= 1; }));
    net->cancelWakeUpPing();
}

TEST_F(DeviceSelectionScreenTest, AFailedDisconnectReloadsAndStays) {
    use(settingstest::Kind::drive);
    announceAll();
    reachDirectly();
    present();
    // The HTTP status is 200, so the failure has to be read from the stat field in the body.
    device.answerRaw("switch-to-ap.psp", R"({"stat": "FAIL", "message": "busy"})", 200, 10);
    tap(2, 3);
    // The request's retries come a little apart.
    for (int i = 0; i < 100 && !screen->activityOverlay()->isHidden(); ++i) {
        // Two clocks are at work: the replies travel over real sockets and need the main loop to
        // run, while the pauses between retries follow the manual clock. Each turn serves both,
        // and 100 turns of 0.5 s allow at most 50 s of manual time.
        wstest::runMainUntil([&] { return screen->activityOverlay()->isHidden(); }, 0.1);
        pf::UITestDriver::advance(0.5);
    }
    ASSERT_TRUE(screen->activityOverlay()->isHidden());
    pf::UITestDriver::advance(1);
    EXPECT_FALSE(closed());
    EXPECT_FALSE(manager->isAPMode());
    // The Disconnect row is still offered, so the user can try again.
    EXPECT_EQ(rows(2), 4);
}

TEST_F(DeviceSelectionScreenTest, AnSSIDChangeClosesTheScreenExceptDuringGettingStartedThroughARouter) {
    present();
    // Setting the value that is already there must not count as a change, or the screen would
    // close for no reason.
    manager->setPelloranSSID(manager->pelloranSSID());
    EXPECT_FALSE(closed()) << "the same value again";
    gsApplication->gettingStarted = true;
    manager->setPelloranSSID(std::string("Elsewhere"));
    EXPECT_FALSE(closed()) << "getting started through a router";
    gsApplication->gettingStarted = false;
    // A third value is needed because repeating "Elsewhere" would be no change. The only other
    // difference from the step before is the getting-started flag.
    manager->setPelloranSSID(std::string("Somewhere"));
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(closed());
}

TEST_F(DeviceSelectionScreenTest, TheListStillFollowsTheManagersAfterAVisitToRemoteAccounts) {
    present();
    tap(1, 0);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto accounts = navigation->topViewController();
    // Both screens share the same bar button object, so the visit must leave it usable for the
    // screen underneath.
    EXPECT_EQ(accounts->navigationItem()->rightBarButtonItem(), screen->navigationItem()->rightBarButtonItem());
    navigation->popViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();

    // The relay account's list arrives: the number of devices changes on another queue.
    relayAccount();
    // The change is announced by hand from another thread, with no new value behind it. The
    // observer has to fetch the list itself, and it must do so on the main thread: the list is
    // still empty after join and holds two entries once the main loop has run.
    std::thread([] {
        auto hosted = VLVorrelConnectionManager::sharedInstance();
        hosted->willChangeValueForKey(kVLNumberOfAvailableDevices);
        hosted->didChangeValueForKey(kVLNumberOfAvailableDevices);
    }).join();
    EXPECT_TRUE(screen->dataSource().empty());
    pf::test::runUntilIdle();
    EXPECT_EQ(screen->dataSource().size(), 2u);
    // The SSID observation is still there too.
    manager->setPelloranSSID(std::string("Elsewhere"));
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(closed());
}

}  // namespace
