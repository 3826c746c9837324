// The phone's item list screen following the simulated device's file
// operations through the real network manager: a new folder (and one that
// already exists), and a batch delete whose start, progress and finish mark
// and clear the rows.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLHintBarView.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLDocumentItem.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/toolkit/VLAttributedLabel.h"
#include "app/webservice/VLFileOperationAPI.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UITestDriver.h"
#include "support/SimDevice.h"
#include "tests/app/content/ContentHandlerTestSupport.h"

namespace {

// Drives one item list screen through folder creation, a batch delete and a rename, and compares
// what it shows with what the simulated device was asked. SetUp serves a small library, connects
// the managers to it, records six notifications in `posted` and then shows the screen; a test
// starts an operation and waits on `posted`. Two times are at work: UITestDriver::advance moves
// the kit's clock for delays and polls, while opsWaitUntil runs the main loop in real time for
// network answers. The data manager, alert manager and providers are shared between tests, so both
// ends of the fixture put them in order.
struct DeviceOpsManagers : conntest::ConnectionTest {
    using ConnectionTest::manager;
    using ConnectionTest::net;
    using ConnectionTest::SetUp;
    using ConnectionTest::TearDown;
    // GoogleTest leaves TestBody pure virtual. The empty override lets this fixture be an ordinary
    // member of another one, which then calls its SetUp and TearDown by hand.
    void TestBody() override {}
};

/// The data manager keeps the batches the network manager runs, as the application has it.
struct DataManagerBatches : VLBatchOperationRegistry {
    // The registry keeps no list of its own; every call goes to the shared data manager. That is
    // why the tests can ask VLDataManager directly whether a finished batch has gone.
    bool hasBatchOperations() const override { return !VLDataManager::sharedInstance()->batchOperations().empty(); }
    std::vector<VLBatchOperationPtr> batchOperations() const override {
        return VLDataManager::sharedInstance()->batchOperations();
    }
    void addBatchOperation(const VLBatchOperationPtr& b) override {
        VLDataManager::sharedInstance()->addBatchOperation(b);
    }
    void removeBatchOperation(const VLBatchOperationPtr& b) override {
        VLDataManager::sharedInstance()->removeBatchOperation(b);
    }
    void removeAllBatchOperation() override { VLDataManager::sharedInstance()->removeAllBatchOperation(); }
};

// Reports each page fetch as started but does nothing, so no page request mixes with the file
// operation requests a test counts, and no fetched page replaces the rows it put into the data
// source.
class DeviceOpsStillPages : public VLContentHandler {
public:
    bool fetchPageWithRange(pf::Range, long, long, const std::optional<std::string>&, const std::optional<std::string>&,
                            const std::shared_ptr<VLBaseItem>&, long) override {
        return true;
    }
};

// Counts the two ways the screen brings its list up to date. refreshView is counted and goes no
// further, while fetchFirstPage is counted and then runs the real code.
class DeviceOpsList : public VLItemBaseViewControlleriPhone {
public:
    int refreshes = 0;
    int firstPages = 0;
    void refreshView() override { ++refreshes; }
    void fetchFirstPage() override {
        ++firstPages;
        VLItemBaseViewControlleriPhone::fetchFirstPage();
    }
};

class DeviceFileOperationsTest : public contenttest::ContentHandlerTest {
protected:
    void SetUp() override {
        contenttest::ContentHandlerTest::SetUp();
        pf::UITestDriver::reset();
        library = home_.path() + "/library";
        std::filesystem::create_directories(library + "/Data/Docs");
        // Each file holds its own name as its content. The tests name these same files again
        // through file(), so the two lists have to agree.
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) std::ofstream(library + "/Data/Docs/" + name) << name;
        device = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{library});
        ASSERT_TRUE(device->running());
        managers.SetUp();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        managers.manager->installServices();
        managers.net->installServices();
        managers.manager->updateIP(device->address());
        // The ping result is handed over directly instead of being waited for. Real pings are
        // called off right after, so none of them adds to the device's request list during a test.
        managers.manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        managers.net->cancelPing();
        managers.net->cancelWakeUpPing();
        ASSERT_EQ(managers.manager->serviceOK(), 1);
        // From here on the batches of the network manager land in the data manager, which is
        // emptied next because it is shared and may still hold a batch from an earlier test.
        VLBatchOperationRegistryProvider::setCurrent(batches);
        VLDataManager::sharedInstance()->removeAllBatchOperation();
        for (const char* name : {kVLFileOperationStartedNotification, kVLFileOperationGetProgressNotification,
                                 kVLFileOperationsFinishedNotification, kVLFileOperationsFailedNotification,
                                 kVLCreateNewFolderFinishedNotification, kVLRenameFileOrFolderFinishedNotification}) {
            // The observer captures `this`, so its token must be dropped before the fixture's
            // members go; TearDown clears the tokens first.
            tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, [this, name](const pf::Notification&) {
                    posted.push_back(name);
                    postedAt = pf::Date::now();
                }));
        }
        screen = VLItemBaseViewControlleriPhone::create<DeviceOpsList>();
        screen->displayProxy()->setContentType(7);
        screen->displayProxy()->setListStyle(2);
        // The still handler has to be in place before the screen is shown, or appearing could
        // already ask the device for a page.
        screen->setFetchContentHandler(std::make_shared<DeviceOpsStillPages>());
        pf::UITestDriver::showRoot(screen);
        screen->viewWillAppear(false);
        screen->viewDidAppear(false);
        // Drops whatever connecting and appearing asked of the device, so that device->requests()
        // afterwards describes the test's own operation.
        device->clearRequests();
    }
    void TearDown() override {
        // Observers go first, then the screen, while the managers it works with still exist.
        tokens.clear();
        screen.reset();
        VLDataManager::sharedInstance()->removeAllBatchOperation();
        VLBatchOperationRegistryProvider::setCurrent(nullptr);
        VLAlertManager::sharedManager()->discardAllAlerts();
        // Without a device SetUp stopped before it reached the managers, so there is nothing of
        // theirs to cancel or tear down.
        if (device) {
            device->reset();
            managers.net->cancelAllButPing();
            managers.net->cancelWakeUpPing();
            // Lets the main loop finish what the cancelled requests left queued before the
            // managers are taken down.
            pf::test::runUntilIdle();
            VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
            managers.TearDown();
        }
        pf::UITestDriver::reset();
        contenttest::ContentHandlerTest::TearDown();
    }
    /// Runs the main loop until `done`, waiting for what the network threads post.
    static bool opsWaitUntil(const std::function<bool()>& done) {
        // The deadline is in real time because the network threads do not follow the kit's clock.
        // The condition is tested before the loop runs, so one that already holds returns at once;
        // after 30 seconds the answer is false.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.5));
        }
        return true;
    }
    // Counts since SetUp, or since the test last cleared `posted`. A second notification of the
    // same kind therefore has to be awaited with "> 1".
    std::size_t count(const std::string& name) const { return std::count(posted.begin(), posted.end(), name); }
    // Joins the words of the hint bar in order and leaves out elements that carry an image, so
    // that the result can be compared with a whole sentence.
    std::string hint() const {
        std::string text;
        const auto& bar = screen->sharedOrOwnActionBarProxy()->actionBarController()->hintBarView();
        for (const auto& element : bar->hintBarlabel()->elements())
            if (!element->image) text += element->text();
        return text;
    }
    // Builds a row by hand, since the page handler fetches none. file("a.txt") gets the URL
    // "/static/Data/Docs/a.txt", which matches the file Data/Docs/a.txt that SetUp wrote into the
    // library.
    std::shared_ptr<VLDocumentItem> file(const std::string& name) {
        return VLDocumentItem::itemWithDictionary(
            pf::Dictionary{{"title", name}, {"url", "/static/Data/Docs/" + name}, {"entityID", name}});
    }
    /// Starts a delete of the three files shown on the screen.
    std::shared_ptr<VLBatchOperation> deleteAll(const std::vector<std::shared_ptr<VLDocumentItem>>& files) {
        // Each file goes into both the screen's list and the batch, so every item the batch works
        // on has a row on the screen.
        pf::Array shown;
        auto batch = VLBatchOperation::create();
        batch->setOperationType(3);
        batch->setSourceFolderURL("/static/Data/Docs");
        batch->setDestinationFolderURL("/static/Data/Docs");
        for (const auto& f : files) {
            shown.push_back(pf::Value(f));
            batch->items().push_back(pf::Value(f));
        }
        // The rows must be in the list before the batch starts, because its notifications are what
        // mark them.
        screen->dataHelper().setDataSource(pf::Value(shown));
        managers.net->startFileOpeartionOfType(batch);
        // The first request of a series waits a moment before it goes.
        pf::UITestDriver::advance(VLFileOperationAPI::kFirstRequestDelay);
        return batch;
    }
    /// Moves the clock past polls until the batch's finish or failure came.
    bool pollToTheEnd() {
        // Goes one poll at a time, since each poll needs the clock moved and then real time for
        // its answer. Either ending counts as the end, so the caller still has to check which one
        // came. After ten rounds the last line looks once more, for an ending brought by the
        // tenth.
        for (int i = 0; i < 10; ++i) {
            if (count(kVLFileOperationsFinishedNotification) + count(kVLFileOperationsFailedNotification) > 0)
                return true;
            // Taken before the clock moves, because a notification may already arrive during the
            // advance and would otherwise be waited for in vain.
            const std::size_t before = posted.size();
            pf::UITestDriver::advance(VLFileOperationAPI::kPollInterval);
            if (!opsWaitUntil([&] { return posted.size() > before; })) return false;
        }
        return count(kVLFileOperationsFinishedNotification) + count(kVLFileOperationsFailedNotification) > 0;
    }

    std::string library;
    std::unique_ptr<pftest::SimDevice> device;
    DeviceOpsManagers managers;
    std::shared_ptr<DataManagerBatches> batches = std::make_shared<DataManagerBatches>();
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens;
    // Names in order of arrival with repeats kept: count() needs the repeats, and the polling
    // loops watch the size grow.
    std::vector<std::string> posted;
    /// The kit's clock when the last of them came.
    pf::Date postedAt;
    std::shared_ptr<DeviceOpsList> screen;
};

// Creates the same folder twice. Both attempts end in the "finished" notification, so the outcome
// is read from the screen: a hint and a later refresh the first time, a prompt with a text field
// the second.
TEST_F(DeviceFileOperationsTest, ANewFolderIsMadeAndTheListRefreshedFiveSecondsLater) {
    ASSERT_TRUE(screen->createFolderWithName("Reports", "/static/Data"));
    ASSERT_TRUE(opsWaitUntil([&] { return count(kVLCreateNewFolderFinishedNotification) > 0; }));
    // The wait ends as soon as the observer has recorded the name; this runs whatever the
    // notification left queued before the hint is read.
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(hint(), "Folder Succesfully Created");
    ASSERT_FALSE(device->requests().empty());
    EXPECT_EQ(device->requests().back().endpoint, "createFolder.psp");
    const int before = screen->refreshes;
    // The two steps enclose the five seconds: nothing at 4.5 s, exactly one refresh by 5.5 s.
    pf::UITestDriver::advance(4.5);
    EXPECT_EQ(screen->refreshes, before);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(screen->refreshes, before + 1);

    // The same name again: the device refuses it and the name is asked for again.
    ASSERT_TRUE(screen->createFolderWithName("Reports", "/static/Data"));
    ASSERT_TRUE(opsWaitUntil([&] { return count(kVLCreateNewFolderFinishedNotification) > 1; }));
    pf::UITestDriver::runUntilIdle();
    auto prompt = std::dynamic_pointer_cast<pf::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(prompt);
    ASSERT_FALSE(prompt->textFields().empty());
    EXPECT_EQ(prompt->textFields().front()->tag(), 1016);
}

// Follows one delete of three files from its start to its end. The rows carry the batch's
// operation type, 3, while it runs and 0 afterwards; the screen's operation state goes from 2 back
// to 0.
TEST_F(DeviceFileOperationsTest, ABatchDeleteMarksItsRowsUntilItsFinishAndTellsTheOutcome) {
    auto a = file("a.txt"), b = file("b.txt"), c = file("c.txt");
    auto batch = deleteAll({a, b, c});
    ASSERT_TRUE(opsWaitUntil([&] { return count(kVLFileOperationStartedNotification) > 0; }));
    EXPECT_EQ(a->currentExecutingFileOperation(), 3);
    EXPECT_EQ(c->currentExecutingFileOperation(), 3);
    EXPECT_EQ(screen->fileOperationProxy()->fileOperationState(), 2);

    ASSERT_TRUE(pollToTheEnd());
    EXPECT_EQ(count(kVLFileOperationsFinishedNotification), 1u);
    // At least one, not an exact number, because the number of polls before the end is left to the
    // device.
    EXPECT_GE(count(kVLFileOperationGetProgressNotification), 1u);
    EXPECT_EQ(a->currentExecutingFileOperation(), 0);
    EXPECT_TRUE(VLDataManager::sharedInstance()->batchOperations().empty()) << "the finished batch is gone";
    EXPECT_EQ(screen->fileOperationProxy()->fileOperationState(), 0);
    EXPECT_EQ(hint(), "Remaining to delete 0 item(s). Operation complete.");
    // Read after the finish, so refreshes during the delete do not count; exactly one more has to
    // come within 3.5 s.
    const int before = screen->refreshes;
    pf::UITestDriver::advance(3.5);
    EXPECT_EQ(screen->refreshes, before + 1);
}

TEST_F(DeviceFileOperationsTest, ARenamedFileIsListedAgainFiveSecondsAfterTheDeviceConfirmedIt) {
    auto a = file("a.txt");
    screen->dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(a)}));
    // renameFolderOrFile is given the new name alone, so the file it applies to must already be in
    // place. The shared playlist is emptied first to leave a.txt as its single entry.
    VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    VLDataManager::sharedInstance()->addLocalPlaylistItem(a);
    ASSERT_TRUE(screen->renameFolderOrFile("Final"));
    EXPECT_TRUE(screen->activityOverlay()->superview()) << "the spinner shows while the device renames";
    // The device's status is polled until it confirms the rename.
    for (int i = 0; i < 10 && count(kVLRenameFileOrFolderFinishedNotification) == 0; ++i) {
        // Both sizes are read before the clock moves, so a request or notification that arrives
        // during the advance counts as progress for this round.
        const std::size_t before = posted.size();
        const std::size_t asked = device->requests().size();
        pf::UITestDriver::advance(VLFileOperationAPI::kPollInterval);
        // From the second round on, a poll that has not reached the device yet is waited for, so
        // the clock does not run ahead of the requests.
        if (device->requests().size() == asked && i > 0) device->waitForRequests(asked + 1, 2000);
        // The result is not used here; the count after the loop decides whether the rename was
        // confirmed.
        opsWaitUntil([&] { return posted.size() > before || count(kVLRenameFileOrFolderFinishedNotification) > 0; });
    }
    ASSERT_EQ(count(kVLRenameFileOrFolderFinishedNotification), 1u);
    pf::UITestDriver::runUntilIdle();
    // The new name is given without an extension. The device is sent "Final", while the hint shows
    // "Final.txt" with the old file's extension kept.
    EXPECT_EQ(hint(), "Renamed a.txt to Final.txt.");
    bool renamedOnDevice = false;
    for (const auto& request : device->requests())
        if (request.endpoint == "renameFileOrFolder.psp" && request.param("newName") &&
            request.param("newName")->value == "Final")
            renamedOnDevice = true;
    EXPECT_TRUE(renamedOnDevice);
    // The confirmation may have come while the clock was moved on for a poll: 5 s from its coming.
    const int listed = screen->firstPages;
    // Subtracts the time already gone since the confirmation. If it came 0.3 s ago the clock moves
    // 4.5 s, to 4.8 s after it; the next 0.4 s lead to 5.2 s, so the listing must fall between the
    // two.
    pf::UITestDriver::advance(4.8 - pf::Date::now().timeIntervalSinceDate(postedAt));
    EXPECT_EQ(screen->firstPages, listed);
    pf::UITestDriver::advance(0.4);
    EXPECT_EQ(screen->firstPages, listed + 1) << "listed again 5 s after the confirmation";
}

// Runs the same three-file delete against three kinds of bad answer and expects the same end each
// time: one failure, no finish, rows cleared, batch gone and at most one alert.
TEST_F(DeviceFileOperationsTest, ABatchTheDeviceAnswersBadlyOrNeverEndsAsOneFailure) {
    struct Fault {
        const char* name;
        std::function<void(pftest::SimDevice&)> script;
        /// The device accepts the batch before it fails (the rows were marked).
        bool accepted;
        /// Only the clock brings the end (a silent device).
        bool silent;
    };
    const std::vector<Fault> faults = {
        {"an unreadable acceptance", [](pftest::SimDevice& d) { d.answerNonJSON("fileOperation.psp", -1); }, false,
         false},
        {"an unreadable status", [](pftest::SimDevice& d) { d.answerNonJSON("getOperationStatus.psp", -1); }, true,
         false},
        {"a status never answered", [](pftest::SimDevice& d) { d.holdUnanswered("getOperationStatus.psp", -1); }, true,
         true},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        // The rounds share one screen, device and alert manager. Old alerts, notifications and
        // scripted answers are cleared so that each round's counts start from zero.
        VLAlertManager::sharedManager()->discardAllAlerts();
        posted.clear();
        device->reset();
        fault.script(*device);
        auto a = file("a.txt"), b = file("b.txt"), c = file("c.txt");
        deleteAll({a, b, c});
        if (fault.accepted) {
            ASSERT_TRUE(opsWaitUntil([&] { return count(kVLFileOperationStartedNotification) > 0; }));
            EXPECT_EQ(b->currentExecutingFileOperation(), 3);
        }
        // The failure comes in three ways. A silent device needs the clock moved until the request
        // is given up, a bad status needs the polls driven, and a bad acceptance fails on the
        // first answer with no poll at all.
        if (fault.silent) {
            ASSERT_TRUE(pf::test::runUntil([&] { return count(kVLFileOperationsFailedNotification) > 0; }, 900));
        } else if (fault.accepted) {
            ASSERT_TRUE(pollToTheEnd());
        } else {
            ASSERT_TRUE(opsWaitUntil([&] { return count(kVLFileOperationsFailedNotification) > 0; }));
        }
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(count(kVLFileOperationsFailedNotification), 1u);
        EXPECT_EQ(count(kVLFileOperationsFinishedNotification), 0u);
        // All three files are reported as failed, even where the device had accepted the batch.
        EXPECT_NE(hint().find("failed to delete 3."), std::string::npos) << hint();
        for (const auto& item : {a, b, c}) EXPECT_EQ(item->currentExecutingFileOperation(), 0);
        EXPECT_TRUE(VLDataManager::sharedInstance()->batchOperations().empty());
        EXPECT_EQ(screen->fileOperationProxy()->fileOperationState(), 0);
        const std::size_t alerts = VLAlertManager::sharedManager()->alertQueue().size();
        EXPECT_LE(alerts, 1u);
        // Nothing more comes of it: no second failure, no second alert, no further poll.
        const std::size_t asked = device->requests().size();
        // Two poll intervals are long enough for a poll that was still scheduled to go out, which
        // would show as an extra request.
        pf::UITestDriver::advance(2 * VLFileOperationAPI::kPollInterval);
        EXPECT_EQ(count(kVLFileOperationsFailedNotification), 1u);
        EXPECT_EQ(VLAlertManager::sharedManager()->alertQueue().size(), alerts);
        EXPECT_EQ(device->requests().size(), asked);
    }
}

}  // namespace
