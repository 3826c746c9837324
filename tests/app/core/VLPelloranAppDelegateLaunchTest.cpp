// The launch: the order of its steps, the first-run and update work by the
// stored flag and version, the automatic connection's flags, the crash of a
// previous run, and a store file that cannot be opened.

#include <gtest/gtest.h>

#include <optional>

#include <fstream>
#include <set>

#include "AppDelegateTestSupport.h"
#include "app/core/VLFileOperation.h"
#include "app/core/VLItemInProgress.h"
#include "app/core/VLLogSink.h"
#include "app/core/VLOperationConstants.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/FetchRequest.h"
#include "platform/ui/Color.h"
#include "platform/ui/UIConstants.h"

namespace {

using delegatetest::DelegateTest;

std::shared_ptr<pf::UserDefaults> defaults() {
    return pf::UserDefaults::standardUserDefaults();
}

// Binary mode writes the bytes unchanged. The stream is a temporary, so the file is flushed and
// closed by the end of the statement and can be read at once.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A set makes comparisons independent of the order in which the folder is listed; a folder that
// cannot be read gives an empty set.
std::set<std::string> documentsEntries() {
    auto entries = pf::FileManager::defaultManager()->contentsOfDirectoryAtPath(pf::Home::documents());
    return entries ? std::set<std::string>(entries->begin(), entries->end()) : std::set<std::string>();
}

// Fetches through the delegate's own context, so the count reflects the store the launch worked
// on. A fetch without a result counts as 0.
std::size_t countOf(VLPelloranAppDelegate& d, const std::string& entity) {
    auto request = pf::FetchRequest::fetchRequestWithEntityName(entity);
    auto objects = d.managedObjectContext()->executeFetchRequest(*request, nullptr);
    return objects ? objects->size() : 0;
}

TEST_F(DelegateTest, TheLaunchWakesTheServicesInItsOrder) {
    // The location key stands for a launch caused by a location update.
    pf::Dictionary options{{pf::kApplicationLaunchOptionsLocationKey, true}};
    // The location updates start before any service is woken.
    std::optional<bool> monitoringAtFirstCall;
    // The hook hears each service call, but only the first one records the monitoring state; later
    // calls return early because the optional is already filled.
    neighbours->heard = [&](const std::string&) {
        if (monitoringAtFirstCall) return;
        const auto location = delegate->locationManager();
        monitoringAtFirstCall = location && location->isMonitoringSignificantLocationChanges();
    };
    launch(options);
    // The hook captures a local variable by reference, so it is removed before more calls can
    // arrive.
    neighbours->heard = nullptr;
    // Comparing with a filled optional also fails when no service was called at all.
    EXPECT_EQ(monitoringAtFirstCall, std::optional<bool>(true));

    const std::vector<std::string> order{"createConnectionManagers",
                                         "createNetManagerAndBackgroundSession",
                                         "initMediaPlayer",
                                         "installImageProcessDelegate",
                                         "initLanguageSettings",
                                         "makeRootScreen phone",
                                         "makeNavigationContainer",
                                         "createNotificationsManager",
                                         "scheduleStartWifiListen 3",
                                         "rateAppLaunched",
                                         "clearAllCaches",
                                         "clearAllIndexes",
                                         "startMovieProxy"};
    // Starts below the first valid index, so a step found at index 0 passes. Each step must come
    // strictly after the one before it, while other calls may lie between them.
    long previous = -1;
    for (const std::string& step : order) {
        const long at = neighbours->indexOf(step);
        EXPECT_GT(at, previous) << step;
        previous = at;
    }
    // This call is counted but left out of the ordered list, so its position in the launch is not
    // fixed by the test.
    EXPECT_EQ(neighbours->count("removeVideoProgressForOutdatedItems"), 1);
    EXPECT_TRUE(delegate->locationManager()->isMonitoringSignificantLocationChanges());

    // The phone's root: the browse screen titled "Browse" inside the navigation container.
    auto navigation = delegate->rootNavigationController();
    ASSERT_TRUE(navigation);
    EXPECT_EQ(delegate->window()->rootViewController(), navigation);
    ASSERT_FALSE(navigation->viewControllers().empty());
    EXPECT_EQ(navigation->viewControllers().front(), delegate->browseScreen());
    EXPECT_EQ(delegate->browseScreen()->title(), "Browse");
    EXPECT_TRUE(delegate->window()->isKeyWindow());

    EXPECT_EQ(app->minimumBackgroundFetchInterval(), 86400);
    EXPECT_TRUE(defaults()->boolForKey(kUserDefaultsStreamOnlyRemoteFilesAlertKey));
    EXPECT_EQ(defaults()->stringForKey(kVLApplicationVersionKey), "2.15");
    EXPECT_EQ(pf::CrashReporter::startCount(), 1);
    EXPECT_TRUE(delegate->sharedOperationQueue());
    // The first become-active has passed.
    EXPECT_FALSE(delegate->startUp());
    // Launch event, session start.
    auto hits = delegate->googleDataFormatTracker()->sentHits();
    // Stops here when nothing was sent, since reading the front of an empty list would be
    // undefined.
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().category, "UX");
    EXPECT_EQ(hits.front().action, "AppStart");
    EXPECT_EQ(hits.front().field(pf::kAnalyticsSessionControl), "start");
    EXPECT_EQ(hits.front().field(pf::kAnalyticsAnonymizeIp), "1");
    EXPECT_EQ(pf::Analytics::dispatchInterval(), 15);
}

TEST_F(DelegateTest, ATabletLaunchBuildsTheMainScreenOnBlack) {
    // The idiom must be set before the launch, because the root screen is chosen during it.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    launch();
    EXPECT_EQ(neighbours->count("makeRootScreen tablet"), 1);
    // The two root screens exclude each other: a tablet gets the main screen and leaves the browse
    // screen unset.
    EXPECT_TRUE(delegate->mainViewControllerScreen());
    EXPECT_FALSE(delegate->browseScreen());
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->rootNavigationController());
    EXPECT_TRUE(delegate->window()->backgroundColor()->isEqual(*pf::Color::blackColor()));
}

TEST_F(DelegateTest, FirstRunAndUpdateCleanUpByTheStoredFlagAndVersion) {
    // A missing or false flag means a first run. With the flag set, a missing version or one
    // stored as a number asks for the cleanup, while a string does not, even the older "2.14": in
    // these rows the stored type decides, not a comparison. No row is both a first run and a
    // cleanup.
    const struct {
        const char* name;
        pf::Value flag;
        pf::Value version;
        bool cleanUp;
        bool firstRun;
    } cases[] = {
        {"fresh install", pf::Value(), pf::Value(), false, true},
        {"flag NO", false, pf::Value(), false, true},
        {"update from a build without a version", true, pf::Value(), true, false},
        {"version stored as a number", true, 2.14, true, false},
        {"version stored as a string", true, "2.14", false, false},
        {"same version", true, "2.15", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The defaults outlive a delegate, so each case removes both keys left by the previous one
        // before setting its own.
        makeDelegate();
        defaults()->removeObjectForKey(kVLApplicationFirstRunDoneKey);
        defaults()->removeObjectForKey(kVLApplicationVersionKey);
        // An empty value leaves the key absent, which is a different case from storing false.
        if (!c.flag.isNone()) defaults()->setObject(c.flag, kVLApplicationFirstRunDoneKey);
        if (!c.version.isNone()) defaults()->setObject(c.version, kVLApplicationVersionKey);
        // Records a stale build may have left.
        auto context = delegate->managedObjectContext();
        auto operation = context->insertNewObject<VLFileOperation>(kVLFileOperationEntity);
        auto inProgress = context->insertNewObject<VLItemInProgress>(kVLItemInProgressEntity);
        // The records must be in the store before the launch, as that is where the cleanup has to
        // find them.
        delegate->saveContext();
        writeFile(pf::Home::documents() + "/stray.txt", "x");

        launch();

        // Only the cleanup removes the operation records; a first run leaves them alone and clears
        // the documents folder instead.
        EXPECT_EQ(countOf(*delegate, kVLFileOperationEntity), c.cleanUp ? 0u : 1u);
        EXPECT_EQ(countOf(*delegate, kVLItemInProgressEntity), c.cleanUp ? 0u : 1u);
        EXPECT_EQ(neighbours->count("moveItemsFromDocumentsInboxToLocalContent"), c.firstRun ? 1 : 0);
        EXPECT_EQ(documentsEntries().count("stray.txt"), c.firstRun ? 0u : 1u);
        // Reads as an implication: after a first run the flag must be set, and for the other cases
        // the line passes without looking at it.
        EXPECT_TRUE(defaults()->boolForKey(kVLApplicationFirstRunDoneKey) || !c.firstRun);
        // Whatever type the version had before, it is now a string, so the next launch would not
        // clean up again.
        EXPECT_EQ(defaults()->stringForKey(kVLApplicationVersionKey), "2.15");
        // Whatever remains goes, so the next case starts clean.
        context->deleteObject(operation);
        context->deleteObject(inProgress);
        delegate->saveContext();
    }
}

TEST_F(DelegateTest, TheFirstRunKeepsOnlyTheStoreFilesAndTheNextRunDoesNeither) {
    // Asking for the coordinator creates the store file before the launch, so there is something
    // the first run has to spare.
    ASSERT_TRUE(delegate->persistentStoreCoordinator());
    const std::string docs = pf::Home::documents();
    // Existing files are skipped because SQLite may already have made the two side files, and
    // overwriting those would damage the open store. "Model.sqlite.bak" shares the store's prefix
    // and must still go, so the match has to be on exact names.
    for (const char* name : {"Model.sqlite-wal", "Model.sqlite-shm", "notes.txt", "Model.sqlite.bak"})
        if (!pf::FileManager::defaultManager()->fileExistsAtPath(docs + "/" + name)) writeFile(docs + "/" + name, "x");
    // Directories have to be removed as well as plain files, the inbox included.
    ASSERT_TRUE(pf::FileManager::defaultManager()->createDirectoryAtPath(docs + "/Inbox", true));
    ASSERT_TRUE(pf::FileManager::defaultManager()->createDirectoryAtPath(docs + "/Folder", true));

    launch();
    EXPECT_EQ(documentsEntries(), (std::set<std::string>{"Model.sqlite", "Model.sqlite-wal", "Model.sqlite-shm"}));
    EXPECT_EQ(neighbours->count("moveItemsFromDocumentsInboxToLocalContent"), 1);
    EXPECT_TRUE(defaults()->boolForKey(kVLApplicationFirstRunDoneKey));

    // Written after the first run, this file must survive the second launch, which finds the flag
    // set and touches nothing in the folder.
    writeFile(docs + "/later.txt", "x");
    makeDelegate();
    launch();
    EXPECT_EQ(neighbours->count("moveItemsFromDocumentsInboxToLocalContent"), 0);
    EXPECT_EQ(documentsEntries().count("later.txt"), 1u);
    // The queue belongs to the first run only, so a later launch has none.
    EXPECT_FALSE(delegate->firstRunQueue());
}

TEST_F(DelegateTest, TheAutomaticConnectionWaitsForBothListsOrTheLesson) {
    // Both lists must have arrived, in either order, and the same list twice does not count as
    // two. From then on each notification makes an attempt, whatever its key: in the fourth row
    // the second, third and fourth do, giving 3. The finished lesson causes one attempt itself but
    // does not open the way for later unknown keys.
    const struct {
        const char* name;
        std::vector<std::string> keys;
        int attempts;
    } cases[] = {
        {"relay list alone", {"RA"}, 0},
        {"hosted list alone", {"Vorrel", "Vorrel"}, 0},
        {"both lists", {"RA", "Vorrel"}, 1},
        {"both, then any notification", {"Vorrel", "RA", "other", "RA"}, 3},
        {"lesson done alone", {"GettingStartedDone"}, 1},
        {"lesson done, then unknown", {"GettingStartedDone", "other"}, 1},
        {"unknown key", {"something"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeDelegate();
        launch();
        // Forgets the calls made during the launch, so the count covers only the notifications
        // posted below.
        neighbours->clear();
        for (const std::string& key : c.keys)
            pf::NotificationCenter::defaultCenter()->postNotificationName("FinishedGettingDevicesFor", nullptr,
                                                                          pf::Dictionary{{"key", key}});
        // Lets pending work finish before counting, as an attempt need not happen inside the post
        // itself.
        pf::test::runUntilIdle();
        EXPECT_EQ(neighbours->count("autoConnectToTheOneDevice"), c.attempts);
    }
}

TEST_F(DelegateTest, ACrashInThePreviousRunResetsTheRatingCount) {
    pf::CrashReporter::setCrashedInPreviousRun(true);
    launch();
    EXPECT_EQ(neighbours->count("resetSignificantEventCount"), 1);
    // The crash flag is not set again for this second launch, which must therefore leave the
    // rating count alone: one crash resets it once.
    makeDelegate();
    launch();
    EXPECT_EQ(neighbours->count("resetSignificantEventCount"), 0);
}

/// Records the delegate's log lines.
struct LogRecorder : VLLogSink {
    // Guards the list of lines, so messages logged from different threads do not collide.
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> lines;
    // Keeps the level and the text; the second number is not needed here and is dropped.
    void log(int level, int, const std::string& message) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(level, message);
    }
};

TEST_F(DelegateTest, AStoreThatCannotBeOpenedIsSetAsideForAFreshOne) {
    const std::string store = pf::Home::documents() + "/Model.sqlite";
    const std::string garbage = "this is not a database file, just bytes that look nothing like one";
    // The unreadable file must exist before the coordinator is first asked for, because that
    // request is what opens the store.
    writeFile(store, garbage);
    auto sink = std::make_shared<LogRecorder>();
    // Installed just before the store is opened, so the failure is logged to the recorder.
    VLServiceProvider<VLLogSink>::setCurrent(sink);

    auto coordinator = delegate->persistentStoreCoordinator();
    // Removed before the first assertion, since a failing ASSERT leaves the test at once and would
    // otherwise keep the recorder installed for later tests.
    VLServiceProvider<VLLogSink>::setCurrent(nullptr);
    ASSERT_TRUE(coordinator);
    // A coordinator alone would not prove recovery; it must also have a store attached.
    EXPECT_FALSE(coordinator->persistentStores().empty());

    // The old file is kept, unchanged, beside the new store.
    std::ifstream kept(store + ".unopenable", std::ios::binary);
    // The whole content is compared, so a file that was moved but truncated or rewritten would
    // fail.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), garbage);
    bool loggedAsError = false;
    // One line at level 4 is enough; messages at other levels may surround it.
    for (const auto& [level, message] : sink->lines) loggedAsError = loggedAsError || level == 4;
    EXPECT_TRUE(loggedAsError);

    // And it takes records.
    delegate->managedObjectContext()->insertNewObject<VLFileOperation>(kVLFileOperationEntity);
    // Saving and then fetching shows that the replacement store is usable, not merely open.
    delegate->saveContext();
    EXPECT_EQ(countOf(*delegate, kVLFileOperationEntity), 1u);
}

}  // namespace
