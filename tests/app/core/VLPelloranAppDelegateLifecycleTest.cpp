// The life cycle: what resigning active stores for the location upload, the
// background task off a NAS, the wake-up on the second become-active and its
// answer, the background URL-session handlers, and the cookie policy.

#include <gtest/gtest.h>

#include "AppDelegateTestSupport.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace {

using delegatetest::DelegateTest;
using delegatetest::PartitionListing;

std::shared_ptr<pf::UserDefaults> lifecycleDefaults() {
    return pf::UserDefaults::standardUserDefaults();
}

// The first row meets every condition and is stored; each later row spoils a single one. Because
// the stored row runs first, the empty keys in the later rows also show that its three values do
// not linger.
TEST_F(DelegateTest, ResigningActiveKeepsTheDeviceForTheLocationUploadOnlyWhenItCanServeIt) {
    const struct {
        const char* name;
        long serviceOK;
        bool supported;
        bool setting;
        bool relayAddress;
        bool stored;
    } cases[] = {
        {"all hold", 1, true, true, false, true},
        {"no service", 0, true, true, false, false},
        {"not supported", 1, false, true, false, false},
        {"switched off", 1, true, false, false, false},
        {"relay library address", 1, true, true, true, false},
    };
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& f = neighbours->facts;
        f.serviceOK = c.serviceOK;
        f.autoUploadSupported = c.supported;
        f.deviceUID = "UID-7";
        f.deviceBaseURL = "http://10.0.0.1/";
        f.externalLibraryAddress = c.relayAddress;
        // The partition name goes in percent-encoded and is expected back decoded: "Storage%20One"
        // is stored as "Storage One".
        f.selectedPartition = "Storage%20One";
        // The switch is kept per device, so the UID in the key has to match the deviceUID set
        // above, or the row would set a switch for some other device.
        lifecycleDefaults()->setBool(c.setting, userDefaultsAutoUploadBackgroundKeyForUID(std::string("UID-7")));
        app->resignActive();
        if (c.stored) {
            EXPECT_EQ(lifecycleDefaults()->stringForKey(kUserDefaultsLastConnectedDeviceAddressKey),
                      "http://10.0.0.1/");
            EXPECT_EQ(lifecycleDefaults()->stringForKey(kUserDefaultsLastConnectedDeviceUIDKey), "UID-7");
            EXPECT_EQ(lifecycleDefaults()->stringForKey(kUserDefaultAutoUploadDefaultPartitionKey), "Storage One");
        } else {
            EXPECT_TRUE(lifecycleDefaults()->objectForKey(kUserDefaultsLastConnectedDeviceAddressKey).isNone());
            EXPECT_TRUE(lifecycleDefaults()->objectForKey(kUserDefaultsLastConnectedDeviceUIDKey).isNone());
            EXPECT_TRUE(lifecycleDefaults()->objectForKey(kUserDefaultAutoUploadDefaultPartitionKey).isNone());
        }
        // The application has to be active again before the next pass, so that its resignActive is
        // a real change of state.
        app->becomeActive();
        pf::test::runUntilIdle();
    }
    // The root screen drops its work before the screens hear about the background.
    EXPECT_LT(neighbours->indexOf("root.dropSelectionsAndCurrentActions"), neighbours->indexOf("discardAllAlerts"));
}

// The NAS row also asks for the bounce, which shows that being a NAS outweighs it: neither the
// ping nor the bounce goes out. For a wireless drive the ping goes out either way, and the bounce
// comes on top when it was asked for.
TEST_F(DelegateTest, TheBackgroundTaskKeepsAWirelessDriveAwakeButNotANAS) {
    const struct {
        const char* name;
        bool nas;
        bool bounce;
        bool wakeUp;
    } cases[] = {
        {"NAS", true, true, false},
        {"wireless drive", false, false, true},
        {"wireless drive to bounce", false, true, true},
    };
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        neighbours->facts.connectedToNASDevice = c.nas;
        neighbours->facts.serviceOK = 1;
        neighbours->facts.documentSortAvailable = true;
        delegate->setShouldBounce(c.bounce);
        // Calls left from the launch or the pass before would spoil the exact counts below.
        neighbours->clear();
        app->enterBackground();
        // This is checked before the loop runs, because the work ends its own task once the loop
        // gets to it. For a NAS the test leaves open whether a task exists at this moment.
        if (!c.nas) {
            EXPECT_NE(delegate->bgTask(), pf::kBackgroundTaskInvalid);
        }
        pf::test::runUntilIdle();
        EXPECT_EQ(neighbours->count("wakeUpPingAsync NO"), c.wakeUp ? 1 : 0);
        EXPECT_EQ(neighbours->count("bounceWirelessClientAsync NO"), c.wakeUp && c.bounce ? 1 : 0);
        EXPECT_EQ(neighbours->count("stopNetworkActivity"), c.nas ? 0 : 1);
        // The work ends its task.
        EXPECT_EQ(delegate->bgTask(), pf::kBackgroundTaskInvalid);
        EXPECT_TRUE(app->backgroundTaskNames().empty());
        // Listening stops in all three rows, so it does not depend on the kind of device.
        EXPECT_EQ(neighbours->count("stopBonjourListening"), 1);
        app->becomeActive();
        pf::test::runUntilIdle();
        // Coming back uses up the request to bounce, even in the NAS row, where no bounce was
        // sent. A later trip to the background has to ask again.
        EXPECT_FALSE(delegate->shouldBounce());
    }
}

// The tasks expire before the loop has run, while the work is still pending. Whichever of the two
// ends the task, no identifier and no open task may be left once the loop is idle.
TEST_F(DelegateTest, AnExpiringBackgroundTaskIsEnded) {
    launch();
    neighbours->facts.serviceOK = 1;
    app->enterBackground();
    ASSERT_NE(delegate->bgTask(), pf::kBackgroundTaskInvalid);
    app->expireBackgroundTasks();
    pf::test::runUntilIdle();
    EXPECT_EQ(delegate->bgTask(), pf::kBackgroundTaskInvalid);
    EXPECT_TRUE(app->backgroundTaskNames().empty());
}

// The launch is the first become-active and sends no ping. The second one sends the ping and
// starts waiting for its answer, and a good answer leads to one partition request. That wait is
// over after the good answer and begins again with the next become-active.
TEST_F(DelegateTest, TheWakeUpWaitsForTheSecondBecomeActiveAndForAGoodAnswer) {
    ASSERT_TRUE(delegate->persistentStoreCoordinator());
    launch();
    PartitionListing listing(delegate);
    EXPECT_EQ(neighbours->count("wakeUpPing"), 0);
    app->resignActive();
    app->becomeActive();
    pf::test::runUntilIdle();
    EXPECT_EQ(neighbours->count("wakeUpPing"), 1);
    EXPECT_EQ(neighbours->count("manageRAAutologin"), 1);

    auto center = pf::NotificationCenter::defaultCenter();
    const struct {
        const char* name;
        pf::Dictionary userInfo;
        // This is the running total, not the number for one answer. The last row posts a good ping
        // result, yet the total stays at 1 because the row before it has ended the wait.
        int fetches;
    } answers[] = {
        {"failed ping", {{kVLNetManPingResultKey, "NETMAN_PING_FAILED"}}, 0},
        {"nothing", {}, 0},
        {"wake-up answer", {{kVLNetManWakeUpResultKey, kVLNetManWakeUpOK}}, 1},
        {"after the observer went", {{kVLNetManPingResultKey, kVLNetManPingOK}}, 1},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.name);
        center->postNotificationName(kVLNetManWakeUpResultNotification, nullptr, a.userInfo);
        pf::test::runUntilIdle();
        EXPECT_EQ(listing.asked(), static_cast<std::size_t>(a.fetches));
    }
    // The ping form counts as well.
    app->resignActive();
    // Becoming active once more renews the wait, so the same ping result that was ignored in the
    // last row now raises the total from 1 to 2.
    app->becomeActive();
    pf::test::runUntilIdle();
    center->postNotificationName(kVLNetManWakeUpResultNotification, nullptr,
                                 pf::Dictionary{{kVLNetManPingResultKey, kVLNetManPingOK}});
    pf::test::runUntilIdle();
    EXPECT_EQ(listing.asked(), 2u);
}

// The two known identifiers have places of their own, while others share the upload session's
// place. That is why "another" gets the handler stored under the third identifier. Taking a
// handler removes it, and the small-files one is untouched by the other two being taken.
TEST_F(DelegateTest, BackgroundSessionHandlersAreKeptByIdentifier) {
    launch();
    std::vector<std::string> called;
    const std::string ids[] = {kBackgroundSessionSmallFilesIdentifier, kBackgroundSessionLargeFilesIdentifier,
                               "com.halvorn.some.upload.session"};
    for (const std::string& id : ids)
        app->handleEventsForBackgroundURLSession(id, [&called, id] { called.push_back(id); });
    // Kept, not called: the session owners call them.
    EXPECT_TRUE(called.empty());
    for (const std::string& id : ids) EXPECT_TRUE(delegate->hasBackgroundSessionCompletionHandler(id)) << id;
    auto large = delegate->takeBackgroundSessionCompletionHandler(kBackgroundSessionLargeFilesIdentifier);
    ASSERT_TRUE(large);
    large();
    EXPECT_EQ(called, std::vector<std::string>{kBackgroundSessionLargeFilesIdentifier});
    EXPECT_FALSE(delegate->hasBackgroundSessionCompletionHandler(kBackgroundSessionLargeFilesIdentifier));
    // Any unknown identifier is the plain upload session's.
    EXPECT_TRUE(delegate->takeBackgroundSessionCompletionHandler("another"));
    EXPECT_TRUE(delegate->hasBackgroundSessionCompletionHandler(kBackgroundSessionSmallFilesIdentifier));
}

TEST_F(DelegateTest, TheBackgroundFetchRunsTheFirmwareCheckWithThePlatformsHandler) {
    launch();
    std::optional<pf::BackgroundFetchResult> result;
    app->performBackgroundFetch([&](pf::BackgroundFetchResult r) { result = r; });
    ASSERT_TRUE(neighbours->fetchCompletion);
    // The platform must not hear a result before the check is done. The stored completion is then
    // called with 0, which has to reach the platform as NewData.
    EXPECT_FALSE(result);
    neighbours->fetchCompletion(0);
    EXPECT_EQ(result, pf::BackgroundFetchResult::NewData);
}

TEST_F(DelegateTest, TheSessionFlowIsReportedWhenTheApplicationLeaves) {
    launch();
    delegate->addAppFlowStep("Settings");
    app->enterBackground();
    pf::test::runUntilIdle();
    auto hits = delegate->googleDataFormatTracker()->sentHits();
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.back().category, "Activity");
    // The steps are joined in the order they were added, with the launch in front and the
    // departure at the end.
    EXPECT_EQ(hits.back().action, "App Fresh Start -> Settings -> App sent to background");
    EXPECT_EQ(hits.back().label, "ApplicationSessionFlowInfo");
    app->becomeActive();
    // The reported steps are gone after the return; the list starts over with the resume as its
    // single entry.
    EXPECT_EQ(delegate->appFlowForGoogleAnalytics(), std::vector<std::string>{"App Resumed from background"});
}

TEST_F(DelegateTest, BecomingActiveAcceptsCookiesOnlyFromTheRequestsOwnDomain) {
    // Starting from the most open policy makes the change visible, whatever the storage's default
    // is.
    pf::HTTPCookieStorage::sharedHTTPCookieStorage().setCookieAcceptPolicy(pf::HTTPCookieAcceptPolicy::Always);
    launch();
    EXPECT_EQ(pf::HTTPCookieStorage::sharedHTTPCookieStorage().cookieAcceptPolicy(),
              pf::HTTPCookieAcceptPolicy::OnlyFromMainDocumentDomain);
}

TEST_F(DelegateTest, TerminationPersistsTheStores) {
    launch();
    neighbours->clear();
    // The loop is not run after this call, so both stores have to be persisted before terminate
    // returns; work put off to a later turn would fail the counts.
    app->terminate();
    EXPECT_EQ(neighbours->count("persistCachedInformation"), 1);
    EXPECT_EQ(neighbours->count("persistLocalContentInformation"), 1);
}

}  // namespace
