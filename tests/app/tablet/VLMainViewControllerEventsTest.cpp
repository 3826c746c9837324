// The tablet root screen's events: a service that comes up during a
// reconnection, the file-from-another-app flag that holds auto-navigation
// back once, service loss per shown screen, the paused-download notice of a
// hosted agent, the scan end's refresh after 2 s and its cancellation by
// going to the background, the first playing item, an unchanged SSID, the
// database-rebuild purge and the two alerts' answers.

#include <gtest/gtest.h>

#include "app/cloudsync/VLCloudServiceConnectionManager.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/content/VLContentConstants.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFetchKeys.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/netmanager/VLNetManager.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/tablet/VLFolderCategoryViewController.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "tests/app/tablet/TabletTestSupport.h"
#include "support/app/ServiceSeamDoubles.h"

namespace {

using tablettest::TabletTest;

/// Counts the notices the alerts leave in the in-app notifications.
class EventsCountingNotices : public NullAlertNotifications {
public:
    // Only the message is kept, since the paused-download test looks for one exact text among
    // whatever notices arrive.
    void addNotification(const std::string&, const std::string& message, const std::vector<std::string>&,
                         const std::vector<std::string>&, long, long) override {
        messages.push_back(message);
    }
    std::vector<std::string> messages;
};

/// Counts the refreshes of the category screens it makes.
class EventsCountingCategory : public VLCategoryViewController {
public:
    // The refresh is counted and then really carried out, so what it does to the stored pages can
    // be checked as well.
    void refreshView() override {
        ++refreshes;
        VLCategoryViewController::refreshView();
    }
    int refreshes = 0;
};

class EventsNeighbours : public tablettest::RecordingTabletNeighbours {
public:
    std::shared_ptr<pf::ViewController> makeCategoryScreen(long type) override {
        note("makeCategoryScreen " + std::to_string(type));
        // Types 5 and 6 share the folder screen and differ only in where the content lies: 6 is
        // local, 5 is the device's. These screens are not counted and leave `made` as it was.
        if (type == 5 || type == 6) {
            auto folders = VLFolderCategoryViewController::create();
            folders->setIsLocalContent(type == 6);
            return folders;
        }
        auto screen = VLCategoryViewController::create<EventsCountingCategory>();
        screen->displayProxy()->setContentType(static_cast<unsigned long>(type));
        // Holds the latest counted category only; loading another one replaces it.
        made = screen;
        return screen;
    }
    std::shared_ptr<EventsCountingCategory> made;
};

// Starts each test with the service down, no scan running and no file waiting from another app.
// Much of what the tests change lives in shared instances, so the tear-down sets it back even when
// a fatal assertion ends a test early.
class VLMainViewControllerEventsTest : public TabletTest {
protected:
    void SetUp() override {
        TabletTest::SetUp();
        events = std::make_shared<EventsNeighbours>();
        VLTabletNeighboursProvider::setCurrent(events);
        connection = VLPelloranConnectionManager::sharedInstance();
        // A service value that doesn't change has no effect on the root screen, so starting from 0
        // makes a test's first `setServiceOK(1)` a real service-up.
        connection->setServiceOK(0);
        connection->setIsScanning(false);
        savedQueue = VLNetManager::sharedInstance()->itemQueue;
        // The flag lives in the user defaults; left set, it would hold back auto-navigation at the
        // first service-up of a test that never asked for it.
        pf::UserDefaults::standardUserDefaults()->setBool(false, kVLFileFromExternalSourceReceived);
    }
    void TearDown() override {
        if (auto app = VLAppDelegateProvider::current()) {
            app->setIsReestablishingConnection(false);
            app->setMediaItem(std::nullopt);
        }
        // Repeats what the paused-download test does at its own end, for the case where that test
        // stops early.
        VLNetManager::sharedInstance()->itemQueue = savedQueue;
        VLAlertNotificationsProvider::setCurrent(nullptr);
        connection->setIsScanning(false);
        VLDataManager::sharedInstance()->removeAllPartitions();
        pf::test::advance(2);  // animated pushes and pops end before the store goes
        pf::UITestDriver::runUntilIdle();
        TabletTest::TearDown();
    }
    // Hosts the root screen in the phone's navigation controller. The category screens are stacked
    // elsewhere, in the controller that `navigationControllerForScreens` returns, and that is the
    // stack the tests inspect.
    std::shared_ptr<VLMainViewController> showRoot() {
        auto root = VLMainViewController::create();
        windows.push_back(
            pf::UITestDriver::showRoot(VLNavigationViewControlleriPhone::initWithRootViewController(root)));
        pf::UITestDriver::runUntilIdle();
        return root;
    }
    std::shared_ptr<EventsNeighbours> events;
    std::shared_ptr<VLPelloranConnectionManager> connection;
    std::shared_ptr<pf::OperationQueue> savedQueue;
};

TEST_F(VLMainViewControllerEventsTest, AServiceThatComesBackDuringAReconnectionTouchesNothing) {
    auto root = showRoot();
    auto app = VLAppDelegateProvider::current();
    // Set before the service comes up, because the root screen reacts inside `setServiceOK`; the
    // checks below follow with no turn of the main loop.
    app->setIsReestablishingConnection(true);
    // Starts as NO, so that a service-up which did allow auto-navigation would show.
    connection->setShouldAutoNavigate(false);
    connection->setServiceOK(1);
    EXPECT_FALSE(root->browseMenu()) << "no browse menu made";
    EXPECT_FALSE(connection->shouldAutoNavigate()) << "auto-navigation untouched";
    // Once the reconnection is over, the next service-up makes the menu and allows auto-navigation.
    app->setIsReestablishingConnection(false);
    // Down first: another 1 on top of 1 would be no change and nothing would react.
    connection->setServiceOK(0);
    connection->setServiceOK(1);
    EXPECT_TRUE(root->browseMenu());
    EXPECT_TRUE(connection->shouldAutoNavigate());
}

TEST_F(VLMainViewControllerEventsTest, AFileFromAnotherAppHoldsAutoNavigationBackOnce) {
    auto root = showRoot();
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setBool(true, kVLFileFromExternalSourceReceived);
    connection->setServiceOK(1);
    EXPECT_FALSE(connection->shouldAutoNavigate());
    EXPECT_FALSE(defaults->boolForKey(kVLFileFromExternalSourceReceived)) << "the flag is consumed";
    // The second service-up finds the flag already consumed, so auto-navigation is allowed again.
    // The file holds it back for one service-up only.
    connection->setServiceOK(0);
    connection->setServiceOK(1);
    EXPECT_TRUE(connection->shouldAutoNavigate());
    // The same value again is no change.
    connection->setShouldAutoNavigate(false);
    connection->setServiceOK(1);
    EXPECT_FALSE(connection->shouldAutoNavigate());
}

TEST_F(VLMainViewControllerEventsTest, LosingTheServiceFallsBackToLocalContentExceptOnDeviceFolders) {
    struct Case {
        const char* name;
        // Loads the screen to be shown, in most rows with auto-navigation off so that the category
        // itself stays in front.
        std::function<void(VLMainViewController&)> load;
        long shownType;
        long afterLoss;
    };
    const Case cases[] = {
        {"videos", [](VLMainViewController& r) { r.loadVideoCategoryAndAutoNavigate(false); }, 1, 6},
        {"music", [](VLMainViewController& r) { r.loadMusicCategoryAndAutoNavigate(false); }, 2, 6},
        {"favourites", [](VLMainViewController& r) { r.loadPinsCategory(); }, 9, 6},
        {"device folders", [](VLMainViewController& r) { r.loadOnHalvornWirelessCategoryAndAutoNavigate(false); }, 5,
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before ended with the service down, so it has to come up again before the next
        // root screen is made.
        connection->setServiceOK(1);
        auto root = showRoot();
        c.load(*root);
        pf::UITestDriver::runUntilIdle();
        ASSERT_EQ(root->activeControllerType(), c.shownType);
        // Kept to tell "the same screen stayed" from "a new screen of the same type was loaded",
        // which the type number alone can't show.
        auto shown = root->navigationControllerForScreens()->topViewController();
        connection->setServiceOK(0);
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(root->activeControllerType(), c.afterLoss);
        // True for the device folders only, where the type is 5 before and after; the other rows
        // move to 6 and so to another screen.
        if (c.afterLoss == c.shownType) {
            EXPECT_EQ(root->navigationControllerForScreens()->topViewController(), shown) << "the screen stays";
        }
        windows.clear();
        pf::UITestDriver::runUntilIdle();
    }
}

TEST_F(VLMainViewControllerEventsTest, LosingTheServiceWithAHostedAgentAndQueuedDownloadsPausesThemWithANotice) {
    auto notices = std::make_shared<EventsCountingNotices>();
    VLAlertNotificationsProvider::setCurrent(notices);
    auto queue = pf::OperationQueue::create();
    // Suspended before the block is added, so the block stays queued and stands for a download
    // that is still waiting.
    queue->setSuspended(true);
    queue->addOperationWithBlock([] {});
    VLNetManager::sharedInstance()->itemQueue = queue;
    auto root = showRoot();
    struct Case {
        bool hosted;
        std::size_t notices;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.hosted);
        notices->messages.clear();
        // Each round begins with no messages and no open alerts, so what is counted belongs to its
        // own loss of service.
        VLAlertManager::sharedManager()->discardAllAlerts();
        events->facts.hostedAgentSelected = c.hosted;
        connection->setServiceOK(1);
        connection->setServiceOK(0);
        std::size_t paused = 0;
        // Other notices may come with the loss; only this exact text is counted, once for a hosted
        // agent and not at all without one.
        for (const auto& m : notices->messages) paused += m == "Data connection is lost. Download paused." ? 1 : 0;
        EXPECT_EQ(paused, c.notices);
    }
    queue->cancelAllOperations();
    // The queue has to run again before the wait below: a suspended queue starts nothing, so its
    // operations would never finish.
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    VLNetManager::sharedInstance()->itemQueue = savedQueue;
}

TEST_F(VLMainViewControllerEventsTest, AScanEndOnDeviceFoldersRefreshesTwoSecondsLaterUnlessTheAppGoesToTheBackground) {
    connection->setServiceOK(1);
    auto root = showRoot();
    root->loadOnHalvornWirelessCategoryAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(root->activeControllerType(), 5);
    auto folders = std::dynamic_pointer_cast<VLFolderCategoryViewController>(
        root->navigationControllerForScreens()->viewControllers().front());
    ASSERT_TRUE(folders);
    // Puts a second screen on the stack, so that the scan end's pop to the first one can be seen
    // as 2 going down to 1.
    folders->browseRemoteFolder(VLFolderItem::folderWithName(std::string("A"), "/static/Data/A"));
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(root->navigationControllerForScreens()->viewControllers().size(), 2u);

    // A scan end is a turn from YES to NO, so scanning is switched on first. The pop comes at
    // once; only the refresh waits.
    connection->setIsScanning(true);
    connection->setIsScanning(false);
    EXPECT_EQ(root->navigationControllerForScreens()->viewControllers().size(), 1u) << "popped to the root";
    EXPECT_TRUE(root->isScanRefreshPending());
    // The partitions are read again; the device answers with one.
    const contenttest::ListingCall* asked = nullptr;
    for (const auto& call : network->calls) {
        if (call.name == "fetchPartitionsForUserInfo") asked = &call;
    }
    ASSERT_TRUE(asked) << "the scan end re-reads the partitions";
    // The answer carries the request's own user info, as a reply to that very request.
    contenttest::RecordingNetwork::post(kVLNetManPartitionFetchedNotification, 7, true,
                                        pf::Value(pf::Array{pf::Value("/static/Data/Part1")}), 1, asked->userInfo);
    ASSERT_TRUE(pump([] { return VLDataManager::sharedInstance()->partitions().size() == 1; }));
    // Drops the listings made so far, so that one found after the timer fires comes from the
    // refresh.
    network->calls.clear();
    // The two steps fall on either side of the 2 s: after 1.9 s the refresh is still waiting, and
    // another 0.2 s takes it past the mark.
    pf::test::advance(1.9);
    EXPECT_TRUE(root->isScanRefreshPending());
    pf::test::advance(0.2);
    EXPECT_FALSE(root->isScanRefreshPending());
    bool listed = false;
    for (const auto& call : network->calls) listed = listed || call.name == "fetchContentsOfFolderItem";
    EXPECT_TRUE(listed) << "the shown folders were asked again";

    // Sent to the background within the 2 s: no refresh.
    connection->setIsScanning(true);
    connection->setIsScanning(false);
    ASSERT_TRUE(root->isScanRefreshPending());
    pf::test::advance(1);
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLPrepareForBackgroundNotification);
    // Cleared after the background notice, so only listings made from then on count.
    network->calls.clear();
    // Well beyond the second that was left, so a refresh that had only been put off for a moment
    // would still be caught.
    pf::test::advance(5);
    EXPECT_FALSE(root->isScanRefreshPending());
    for (const auto& call : network->calls) EXPECT_NE(call.name, "fetchContentsOfFolderItem");
}

TEST_F(VLMainViewControllerEventsTest, OnlyTheFirstPlayingItemAfterNoneOpensNowPlaying) {
    auto root = showRoot();
    auto app = VLAppDelegateProvider::current();
    app->setMediaItem(pf::Dictionary{{"url", "/static/a.mp3"}});
    EXPECT_TRUE(root->isAnyPopoverVisible());
    // Closed without animation, so that the next check starts from no open pop-over and any new
    // one is the second item's doing.
    root->dismissAllPopovers(false);
    app->setMediaItem(pf::Dictionary{{"url", "/static/b.mp3"}});
    EXPECT_FALSE(root->isAnyPopoverVisible()) << "one item replacing another";
    // Going back to no item makes the third one a first item again.
    app->setMediaItem(std::nullopt);
    app->setMediaItem(pf::Dictionary{{"url", "/static/c.mp3"}});
    EXPECT_TRUE(root->isAnyPopoverVisible());
}

TEST_F(VLMainViewControllerEventsTest, AnUnchangedDeviceDoesNothingAndAChangedOneUpdatesTheNotices) {
    connection->setServiceOK(1);
    auto root = showRoot();
    connection->setPelloranSSID(std::string("Drive"));
    // The first "Drive" was itself a change of device; its calls are dropped so that the repeated
    // name is judged alone.
    events->calls.clear();
    connection->setPelloranSSID(std::string("Drive"));
    EXPECT_FALSE(events->called("updateDeviceNotifications"));
    connection->setPelloranSSID(std::string("Other"));
    EXPECT_TRUE(events->called("updateDeviceNotifications"));
}

TEST_F(VLMainViewControllerEventsTest, ADatabaseRebuildPurgesTheStoredPagesAndRefreshesTheShownScreen) {
    connection->setServiceOK(1);
    auto root = showRoot();
    root->loadVideoCategoryAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(events->made);
    // Loading the category may refresh it too, so the tests compare with the count at this point
    // and not with a fixed number.
    const int before = events->made->refreshes;
    storeOverallPersistentFetchCount(5);
    // The rebuild refreshes the screen in front; this makes sure that it is the one being counted.
    ASSERT_EQ(root->navigationControllerForScreens()->visibleViewController(), events->made);
    root->prepareForDatabaseRebuild();
    EXPECT_EQ(events->made->refreshes, before + 1);
    // The 21 stored made the refresh's first page purge the stored pages and count afresh.
    EXPECT_LE(pf::UserDefaults::standardUserDefaults()->integerForKey(kVLOverallPersistentFetchCountKey), 1);
}

TEST_F(VLMainViewControllerEventsTest, TheReestablishingAlertsResetRefreshesAndPingsTheDevice) {
    connection->setServiceOK(1);
    auto root = showRoot();
    root->loadVideoCategoryAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(events->made);
    const int before = events->made->refreshes;
    // Tag 1060 with button 0 marks the reconnection as running and refreshes the shown screen
    // once, both before the call returns. The flag belongs to the application and is cleared in
    // the tear-down.
    root->alertViewClickedButtonAtIndex(1060, 0, 1);
    EXPECT_TRUE(VLAppDelegateProvider::current()->isReestablishingConnection());
    EXPECT_EQ(events->made->refreshes, before + 1);
    // Other tags do nothing.
    root->alertViewClickedButtonAtIndex(4242, 0, 1);
    EXPECT_EQ(events->made->refreshes, before + 1);
}

TEST_F(VLMainViewControllerEventsTest, CloudSyncActivityRefreshesAndASyncStartRestartsThePoll) {
    // A device whose API offers the cloud calls, so the manager keeps a record of each kind.
    auto apis = std::make_shared<VLAPIVersionsManager::APIList>();
    for (const char* call : {"getCloudsStatus", "getCloudsSyncStatus"}) {
        apis->push_back(VLAPIItem::itemWithDictionary(pf::Dictionary{{"name", call}, {"revisionAPI", "1"}}));
    }
    auto versions = VLAPIVersionsManager::sharedInstance();
    // The API list belongs to a shared instance, so the old one is kept and put back at the end.
    const auto savedAPIs = versions->availableAPIs();
    versions->setAvailableAPIs(apis);
    // Done after the new list is in place, so that the manager made on the next line starts with
    // both cloud calls on offer.
    VLCloudServiceConnectionManager::resetSharedInstance();
    auto cloud = VLCloudServiceConnectionManager::sharedInstance();
    ASSERT_TRUE(cloud->isCloudServiceSupported(0));
    ASSERT_TRUE(cloud->isCloudServiceSupported(1));

    connection->setServiceOK(1);
    auto root = showRoot();
    root->loadVideoCategoryAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(events->made);
    int refreshes = events->made->refreshes;

    // New activity: only a turn from NO to YES refreshes, whichever record has it.
    cloud->dropboxService()->setNewSyncActivity(true);
    // The expected count is raised in the same step as the check. Over this block it goes +1 for
    // the first YES, 0 for the second record's YES, 0 for both turns to NO and +1 for the next
    // YES.
    EXPECT_EQ(events->made->refreshes, ++refreshes);
    cloud->googleDriveService()->setNewSyncActivity(true);
    EXPECT_EQ(events->made->refreshes, refreshes) << "still YES";
    // Both records have to go back to NO; with either still at YES, the next YES would be no turn.
    cloud->dropboxService()->setNewSyncActivity(false);
    cloud->googleDriveService()->setNewSyncActivity(false);
    EXPECT_EQ(events->made->refreshes, refreshes) << "a turn to NO";
    cloud->googleDriveService()->setNewSyncActivity(true);
    EXPECT_EQ(events->made->refreshes, ++refreshes);

    // A sync that starts restarts the poll: a new timer, due 90 s from now.
    cloud->startGetCloudSyncStatusTimer();
    const auto first = cloud->getCloudSyncStatusTimer();
    ASSERT_TRUE(first);
    // Without a restart the first timer would now be due in 60 s. Measuring the full 90 s below
    // shows that the poll really began again.
    pf::test::advance(30);
    cloud->googleDriveService()->setSyncInProgress(true);
    const auto second = cloud->getCloudSyncStatusTimer();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_FALSE(first->isValid()) << "the old poll is invalidated";
    EXPECT_TRUE(second->isValid());
    // Counted from the current date, so it is the time still to wait and not the interval the
    // timer was made with.
    const double due = second->fireDate().timeIntervalSinceDate(pf::Date::now());
    EXPECT_NEAR(due, VLCloudServiceConnectionManager::kSyncStatusPollInterval, 0.01);
    // One record is already syncing, so a second one joining in starts nothing new and the timer
    // stays the same object.
    cloud->dropboxService()->setSyncInProgress(true);
    EXPECT_EQ(cloud->getCloudSyncStatusTimer(), second) << "still in progress";
    EXPECT_EQ(events->made->refreshes, refreshes) << "a sync by itself refreshes nothing";

    // Drops the manager that was made for the two cloud calls, so later users get one of their
    // own.
    VLCloudServiceConnectionManager::resetSharedInstance();
    versions->setAvailableAPIs(savedAPIs);
}

}  // namespace
