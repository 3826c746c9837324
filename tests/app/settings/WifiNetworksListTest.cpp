// The drive's Wi-Fi networks list against the simulated drive: what it
// shows in each state, its rows and their flags, the scan cycle, the switch
// and access-point mode, pings and join results, and the overlay's time-out.

#include "app/settings/VLNetworkDetailsViewController.h"
#include "app/settings/VLOtherNetworkTableViewController.h"
#include "app/settings/support/WifiTestSupport.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"

namespace {

using wifitest::WifiTest;

// Adds a scan counter to the Wi-Fi fixture, whose simulated drive, manager and list the tests
// share. Most tests prepare the drive first, then present the list and wait for it to settle,
// because opening the list can itself start a scan.
class WifiNetworksListTest : public WifiTest {
protected:
    // Counts the scan requests that reached the drive since its record was last cleared; tests
    // clear it just before the step they measure.
    std::size_t scans() { return requestsTo("get-scanned-networks.psp"); }
};

TEST_F(WifiNetworksListTest, WhatIsShownFollowsTheServiceAndTheSwitch) {
    drive();
    // The service outranks the switch: with the service down only the hint to go to the settings
    // is shown, although retrieval is on. With the service up, the switch decides between the
    // explaining text and the table.
    const struct {
        const char* name;
        long serviceOK;
        bool on;
        bool switchShown, goToSettingsShown, enableTextShown, tableShown;
    } cases[] = {
        {"service down", 0, true, false, true, false, false},
        {"retrieval off", 1, false, true, false, true, false},
        {"retrieval on", 1, true, true, false, false, true},
    };
    // Presented once and then taken through the three states, so each row also proves that what
    // the previous one showed is hidden again.
    presentList();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setServiceOK(c.serviceOK);
        setNetworkListRetrievalEnabled(c.on);
        pf::UITestDriver::runUntilIdle();
        // Called directly after the state is set, so the check does not depend on which
        // notification would have caused the redraw.
        list->handleDataDisplay();
        EXPECT_EQ(!list->enableNetworkConnectionView()->isHidden(), c.switchShown);
        EXPECT_EQ(!list->noDeviceConnectionLabel()->isHidden(), c.goToSettingsShown);
        EXPECT_EQ(!list->noNetworkConnectionEnabledLabel()->isHidden(), c.enableTextShown);
        EXPECT_EQ(!list->tableView()->isHidden(), c.tableShown);
        EXPECT_EQ(list->enableNetworkConnectionView()->enableSwitch()->isOn(), c.on);
    }
    // Both placeholders of the enable text take the drive's name.
    EXPECT_NE(list->noNetworkConnectionEnabledLabel()->text().find("connect the MyDrive to"), std::string::npos);
    EXPECT_NE(list->noNetworkConnectionEnabledLabel()->text().find("Connecting your MyDrive to"), std::string::npos);
}

TEST_F(WifiNetworksListTest, RowsCountTheNetworksAndTheOtherRowFromFirmwareTwo) {
    // The plain drive offers two networks. Firmware 1.9.2 lists just those, while 2.1.7 adds a
    // row, giving three. With no networks the old firmware has no row at all, and the added row of
    // the new one turns into the retry text.
    const struct {
        const char* revision;
        bool empty;
        long rows;
        const char* lastText;
    } cases[] = {
        {"1.9.2", false, 2, "Cafe Free"},
        {"2.1.7", false, 3, "Other..."},
        {"1.9.2", true, 0, nullptr},
        {"2.1.7", true, 1, "No public networks found. Tap to retry."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.revision) + (c.empty ? " empty" : ""));
        drive({}, c.revision);
        // The drive's networks must be replaced before the list is presented, since its first scan
        // reads them.
        if (c.empty) networks(pf::Array{});
        setNetworkListRetrievalEnabled(true);
        presentList();
        ASSERT_TRUE(listSettled());
        EXPECT_EQ(rows(), c.rows);
        if (c.lastText) {
            EXPECT_EQ(rowCell(c.rows - 1)->textLabel()->text(), c.lastText);
        }
        root->dismissViewControllerAnimated(false, nullptr);
        pf::UITestDriver::runUntilIdle();
        // The emptied network list belongs to the simulated drive and would outlast this pass, so
        // the drive is reset before the next row is set up.
        device.familyControl("wireless", pf::Dictionary{{"reset", true}, {"transitionChecks", 0}});
    }
}

TEST_F(WifiNetworksListTest, TheRetryRowScansAgainAndTheOtherRowOpensTheJoinScreen) {
    drive();
    networks(pf::Array{});
    setNetworkListRetrievalEnabled(true);
    presentList();
    ASSERT_TRUE(listSettled());
    ASSERT_EQ(scans(), 1u);
    // Only the drive knows of the new network. The list still shows its empty result, so row 0 is
    // the retry row when it is selected below.
    networks(pf::Array{network("Garden")});
    list->didSelectRowAtIndexPath(list->tableView(), pf::IndexPath::indexPathForRow(0, 0));
    EXPECT_TRUE(overlayShown(list->activityOverlay()));
    EXPECT_EQ(rows(), 0) << "no rows while the overlay shows";
    ASSERT_TRUE(listSettled());
    EXPECT_EQ(scans(), 2u);
    // One network and the row for another network make two, so row 1 is the one that opens the
    // join screen.
    ASSERT_EQ(rows(), 2);
    list->didSelectRowAtIndexPath(list->tableView(), pf::IndexPath::indexPathForRow(1, 0));
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(std::dynamic_pointer_cast<VLOtherNetworkTableViewController>(navigation->topViewController()));
}

TEST_F(WifiNetworksListTest, CellsShowTheJoinedNetworkTheJoiningOneLocksAndBars) {
    drive();
    // The numbers after each name decide the lock and the bars. A first number of 1 gives no lock,
    // and 2, 3 and 4 do. A second number of 0 gives no image, 1 to 4 give their own, and both 7
    // and -3 fall to the image for 4.
    networks(pf::Array{network("Zero", 4, 0), network("One", 1, 1), network("Two", 2, 2), network("Three", 3, 3),
                       network("Four", 4, 4), network("Seven", 4, 7), network("Minus", 4, -3)});
    setNetworkListRetrievalEnabled(true);
    presentList();
    ASSERT_TRUE(listSettled());
    ASSERT_EQ(list->networks().size(), 7u);
    // Set after the scan has settled, so that the scan's own handling of the joined network cannot
    // overwrite it before the cells are read.
    manager->setConnectedNetwork("Two");
    manager->setJoinNetworkName("Three");
    const struct {
        long row;
        bool check, spinner, lock;
        const char* bars;
    } cases[] = {
        {0, false, false, true, ""},
        {1, false, false, false, "Selected-Sig-Strngth-1"},
        {2, true, false, true, "Selected-Sig-Strngth-2"},
        {3, false, true, true, "Selected-Sig-Strngth-3"},
        {4, false, false, true, "Selected-Sig-Strngth-4"},
        {5, false, false, true, "Selected-Sig-Strngth-4"},
        {6, false, false, true, "Selected-Sig-Strngth-4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        auto cell = rowCell(c.row);
        ASSERT_TRUE(cell);
        // The widths checked below are results of the layout, so the cell needs a real size and a
        // finished layout pass first.
        cell->setFrame(pf::Rect{0, 0, 320, 44});
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->isDefaultNetwork(), c.check);
        EXPECT_EQ(cell->spinner()->isAnimating(), c.spinner);
        EXPECT_EQ(cell->isSecureNetwork(), c.lock);
        EXPECT_EQ(VLNetworkTableViewCelliPhone::imageNameForSignalStrength(cell->signalStrength()), c.bars);
        EXPECT_EQ(cell->signalView()->isHidden(), std::string(c.bars).empty());
        // An absent check mark or lock is narrowed to zero width rather than merely hidden, so it
        // leaves no gap in the row.
        EXPECT_EQ(cell->checkMarkView()->frame().size.width, c.check ? 15 : 0);
        EXPECT_EQ(cell->lockView()->frame().size.width, c.lock ? 15 : 0);
        EXPECT_EQ(cell->textLabel()->textColor()->isEqual(*halvornBlueColor()), c.check);
    }
}

TEST_F(WifiNetworksListTest, AChangedJoinedNetworkScansOnceMoreAndTheSameNoneDoesNot) {
    drive();
    setNetworkListRetrievalEnabled(true);
    // Not joined, nothing stored: absent against absent.
    presentList();
    ASSERT_TRUE(listSettled());
    // A second scan would start only after the first has settled. The extra second gives it the
    // chance, so that a count of one means something.
    pf::UITestDriver::advance(1);
    EXPECT_EQ(scans(), 1u);
    EXPECT_EQ(manager->connectedNetwork(), std::nullopt);

    // The drive is on a router now: one more scan, then the name is kept.
    device.familyControl("wireless", pf::Dictionary{{"joined", "HomeNet"}});
    // Clears the scan made on opening, so the two counted below both come from the retrieval that
    // follows.
    device.clearRequests();
    list->retrieveData();
    ASSERT_TRUE(listSettled());
    // The first wait may end between the two scans. The clock is moved on to let the second one
    // start, and the list is waited for again.
    pf::UITestDriver::advance(1);
    ASSERT_TRUE(listSettled());
    EXPECT_EQ(scans(), 2u);
    EXPECT_EQ(manager->connectedNetwork(), "HomeNet");
    ASSERT_EQ(list->networks().size(), 2u);
    EXPECT_TRUE(rowCell(0)->isDefaultNetwork());
}

TEST_F(WifiNetworksListTest, TurningTheSwitchOffSendsTheDriveBackOrOnlyRedrawsInAccessPointMode) {
    drive();
    setNetworkListRetrievalEnabled(true);
    presentList();
    ASSERT_TRUE(listSettled());
    // In access-point mode already: nothing is sent.
    device.clearRequests();
    // The drive is its own access point here, so there is no router to leave: the list is emptied
    // and redrawn without any request.
    list->enableNetworkListDetection(false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(isNetworkListRetrievalEnabled());
    EXPECT_TRUE(list->networks().empty());
    EXPECT_EQ(list->connectivityView()->connectivityType(), 2);
    EXPECT_EQ(requestsTo("switch-to-ap.psp"), 0u);

    // On a router: the drive is asked to leave it.
    list->enableNetworkListDetection(true);
    ASSERT_TRUE(listSettled());
    // Only the manager is told that the drive is on a router, which is enough to make switching
    // off take the other path.
    manager->setIsAPMode(false);
    device.clearRequests();
    list->enableNetworkListDetection(false);
    // The manager counts as being in access-point mode at once, before the drive's request has
    // been seen.
    EXPECT_TRUE(manager->isAPMode());
    EXPECT_TRUE(until([&] { return requestsTo("switch-to-ap.psp") == 1; }));
    EXPECT_TRUE(until([&] { return requestsTo("isAP.psp") >= 1; })) << "the joined network is asked again";
}

TEST_F(WifiNetworksListTest, PingResultsScanOnlyAsTheSwitchAllowsAndOnlyWhileShown) {
    drive();
    presentList();
    ASSERT_TRUE(listSettled());
    // Posts a ping result as a notification, so the list's reaction can be tested without a real
    // ping.
    auto ping = [&](const char* result) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNetManPingResultNotification, nullptr,
                                                                      pf::Dictionary{{kVLNetManPingResultKey, result}});
    };
    device.clearRequests();
    ping(kVLNetManPingOK);
    ASSERT_TRUE(listSettled());
    EXPECT_EQ(scans(), 0u) << "the switch is off";

    // The same result as before, with only the switch changed, now leads to one scan.
    setNetworkListRetrievalEnabled(true);
    ping(kVLNetManPingOK);
    ASSERT_TRUE(listSettled());
    EXPECT_EQ(scans(), 1u);

    // Covered by the details screen: no scan, one due on return.
    list->showNetworkDetailsForNetwork(list->networks().front());
    // Lets the push finish, after which the list no longer counts as visible.
    pf::UITestDriver::advance(1);
    ASSERT_FALSE(list->isVisible());
    device.clearRequests();
    ping(kVLNetManPingOK);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(scans(), 0u);
    EXPECT_TRUE(list->shouldRefreshFromScratch());
    // Returning to the list must make up for the skipped scan exactly once.
    navigation->popToRootViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(listSettled());
    EXPECT_EQ(scans(), 1u);
}

TEST_F(WifiNetworksListTest, AJoinDismissesTheListOnAPhoneAndStartsTheWatch) {
    // Both devices go through the same steps in one test. The differences are whether the list
    // closes and when the watch starts: on a phone it waits for the dismissal, and on a tablet the
    // list stays open.
    for (const bool tablet : {false, true}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        drive();
        // Chosen before the list is presented, so the whole pass runs as that device.
        pf::Device::currentDevice()->setUserInterfaceIdiom(tablet ? pf::UserInterfaceIdiom::Pad
                                                                  : pf::UserInterfaceIdiom::Phone);
        presentList();
        ASSERT_TRUE(listSettled());
        // A failed join only redraws.
        pf::NotificationCenter::defaultCenter()->postNotificationName(VLJoinWIFINetworkFinishedNotification);
        pf::UITestDriver::advance(1);
        EXPECT_FALSE(manager->isMonitoringJoinNetwork());
        EXPECT_TRUE(root->presentedViewController());

        pf::NotificationCenter::defaultCenter()->postNotificationName(
            VLJoinWIFINetworkFinishedNotification, nullptr, pf::Dictionary{{"reply", pf::Dictionary{{"stat", "OK"}}}});
        if (!tablet) {
            EXPECT_FALSE(manager->isMonitoringJoinNetwork()) << "only once dismissed";
        }
        pf::UITestDriver::advance(1);
        EXPECT_TRUE(manager->isMonitoringJoinNetwork());
        EXPECT_EQ(root->presentedViewController() == nullptr, !tablet);
        // The manager is shared by both passes. A watch left running would break the next pass,
        // which expects none after a failed join.
        manager->stopJoinNetworkMonitoring();
        root->dismissViewControllerAnimated(false, nullptr);
        pf::UITestDriver::runUntilIdle();
        pf::Device::resetCurrentDevice();
    }
}

TEST_F(WifiNetworksListTest, ASilentScanEndsWithTheOverlayHiddenAfterThirtyFiveSeconds) {
    drive();
    setNetworkListRetrievalEnabled(true);
    // The drive receives the scan request but gives no answer, so only the overlay's own time-out
    // can end the wait.
    device.holdUnanswered("get-scanned-networks.psp", -1);
    presentList();
    ASSERT_TRUE(until([&] { return scans() == 1; }));
    ASSERT_TRUE(overlayShown(list->activityOverlay()));
    // The time-out is approached from both sides: at 34 s the overlay still shows, and at 34 + 1.5
    // = 35.5 s it is gone. The list is then no longer updating and its table is back.
    pf::UITestDriver::advance(34);
    EXPECT_TRUE(overlayShown(list->activityOverlay()));
    pf::UITestDriver::advance(1.5);
    EXPECT_FALSE(overlayShown(list->activityOverlay()));
    EXPECT_FALSE(list->isUpdatingAvailableNetworks());
    EXPECT_FALSE(list->tableView()->isHidden());
}

TEST_F(WifiNetworksListTest, ARefusedScanForAServiceGoneDownHidesTheOverlayAtTheTimeOut) {
    drive();
    setNetworkListRetrievalEnabled(true);
    presentList();
    ASSERT_TRUE(listSettled());
    // The network manager refuses without posting while the service is down.
    manager->setServiceOK(0);
    // The change of service is handled first, so that the overlay checked below comes from the
    // retrieval and not from this change.
    pf::UITestDriver::runUntilIdle();
    list->retrieveNetworkList();
    EXPECT_TRUE(overlayShown(list->activityOverlay()));
    // Past the 35 seconds of the time-out. Unlike after a silent scan, the table stays hidden and
    // the hint to go to the settings appears, because the service is still down.
    pf::UITestDriver::advance(36);
    EXPECT_FALSE(overlayShown(list->activityOverlay()));
    EXPECT_TRUE(list->tableView()->isHidden());
    EXPECT_FALSE(list->noDeviceConnectionLabel()->isHidden());
}

TEST_F(WifiNetworksListTest, OpeningTheListWhileTheDriveIsOnARouterTurnsTheSwitchOn) {
    drive();
    device.familyControl("wireless", pf::Dictionary{{"joined", "HomeNet"}});
    // The manager already knows the name the drive will report. The scan therefore finds no change
    // and is not repeated, which is why exactly one is expected.
    manager->setConnectedNetwork("HomeNet");
    presentList();
    // Checked before waiting for the list to settle: the switch is turned on by the presenting
    // itself, not by the result of the scan.
    EXPECT_TRUE(isNetworkListRetrievalEnabled());
    ASSERT_TRUE(listSettled());
    EXPECT_EQ(scans(), 1u);
    EXPECT_EQ(list->title(), "Wi-Fi Networks");
    EXPECT_EQ(navigation->topViewController()->navigationItem()->rightBarButtonItem()->title(), "Done");
}

}  // namespace
