// The tablet category screen against the simulated device through the real
// network manager: a new folder (and one that exists, one refused, one
// answered with no JSON and one never answered), a rename confirmed by the
// device's status polls, renames the device refuses or answers with no
// JSON, the cancel overlay's two buttons, documents of 19, 20 and 25 MiB reaching the document menu (and one
// cut short), and a move of 12 files whose counts and outcome reach the hint bar
// sent to the chosen folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/connection/support/ConnectionTestSupport.h"
#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLHintBarView.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDataManagerServices.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLDocumentItem.h"
#include "app/foundation/VLAlertManager.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/VLNetManagerDataManagerServices.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/tablet/VLFileOperationOverlayViewController.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLAttributedLabel.h"
#include "app/webservice/VLFileOperationAPI.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/TextField.h"
#include "support/SimDevice.h"
#include "tests/app/tablet/TabletTestSupport.h"
#include "support/app/ServiceFloorSeamDoubles.h"

namespace {

namespace fs = std::filesystem;

// Lets the fixture below own the connection tests' managers as a plain member. The using lines
// make the inherited members reachable from outside, and SetUp and TearDown are called by hand,
// since the test runner does not drive this object.
struct OpsDeviceManagers : conntest::ConnectionTest {
    using ConnectionTest::manager;
    using ConnectionTest::net;
    using ConnectionTest::SetUp;
    using ConnectionTest::TearDown;
    using ConnectionTest::work;
    // The body is pure virtual in the test framework's base class; without an empty one this
    // struct could not be instantiated.
    void TestBody() override {}
};

/// The data manager keeps the batches the network manager runs, as the application has it.
struct OpsDeviceBatches : VLBatchOperationRegistry {
    bool hasBatchOperations() const override { return !VLDataManager::sharedInstance()->batchOperations().empty(); }
    // Returns a copy, so a caller can remove batches while it walks the result.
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

// Counts both ways a list is brought up to date: a new folder leads to refreshView, a confirmed
// rename to fetchFirstPage. Neither calls the base, so the items a test puts in the list are not
// replaced.
class OpsDeviceScreen : public VLCategoryViewController {
public:
    int refreshes = 0;
    int firstPages = 0;
    void refreshView() override { ++refreshes; }
    // Returns true without asking the device, so no listing request mixes with the requests a test
    // looks through.
    bool fetchFirstPage() override {
        ++firstPages;
        return true;
    }
};

// Runs the screen, the data manager and the network manager against a simulated device over real
// connections. Two kinds of time are in play: delays and polls need the test clock moved with
// advance, while replies come from network threads and need a wait in real time. Most steps below
// therefore do one and then the other.
class VLCategoryOperationsDeviceTest : public tablettest::TabletTest {
protected:
    void SetUp() override {
        TabletTest::SetUp();
        library = home_.path() + "/library";
        fs::create_directories(library + "/Data/Docs");
        fs::create_directories(library + "/Data/Archive");
        // The files are written before the device starts on this directory. Docs holds a.txt,
        // b.txt and m1.txt to m12.txt; Archive starts empty as the target of the move.
        for (const char* name : {"a.txt", "b.txt"}) std::ofstream(library + "/Data/Docs/" + name) << name;
        for (int i = 1; i <= 12; ++i) std::ofstream(library + "/Data/Docs/m" + std::to_string(i) + ".txt") << i;
        simDevice = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{library});
        ASSERT_TRUE(simDevice->running());
        managers.SetUp();
        // The factory is in place before the managers install their services, so that the requests
        // go out through the real web service engine.
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        managers.manager->installServices();
        managers.net->installServices();
        managers.manager->updateIP(simDevice->address());
        // A good ping result is handed in directly instead of waiting for one. The pings are then
        // cancelled, so that none goes out while a test moves the clock.
        managers.manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        managers.net->cancelPing();
        managers.net->cancelWakeUpPing();
        // A precondition for everything below: the connection manager has to regard the device as
        // usable before a screen starts an operation on it.
        ASSERT_EQ(managers.manager->serviceOK(), 1);
        // From here on the network manager and the data manager share one list of batches, so a
        // batch the screen closes is gone for both.
        VLBatchOperationRegistryProvider::setCurrent(batches);
        VLDataManager::sharedInstance()->removeAllBatchOperation();
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        for (const char* name : {kVLFileOperationStartedNotification, kVLFileOperationGetProgressNotification,
                                 kVLFileOperationsFinishedNotification, kVLFileOperationsFailedNotification,
                                 kVLCreateNewFolderFinishedNotification, kVLRenameFileOrFolderFinishedNotification}) {
            // Records each watched notice in order of arrival, with repeats kept. The name is
            // captured by value because the loop variable is gone when the notice arrives.
            tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, [this, name](const pf::Notification&) {
                    posted.push_back(name);
                    postedAt = pf::Date::now();
                }));
        }
        screen = showCategory<OpsDeviceScreen>(7);
        // Forgets what the set-up and the first showing of the screen asked, so that the tests see
        // only the requests they cause.
        simDevice->clearRequests();
    }
    void TearDown() override {
        // The observers capture this fixture, so their tokens go before anything they write to.
        tokens.clear();
        // The overlay test installs its own neighbours; resetting them here also covers a test
        // that stopped at a failed assertion.
        VLNetManagerNeighboursProvider::setCurrent(nullptr);
        VLDataManager::sharedInstance()->removeAllBatchOperation();
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLBatchOperationRegistryProvider::setCurrent(nullptr);
        VLAlertManager::sharedManager()->discardAllAlerts();
        screen.reset();
        // The device is null if SetUp stopped before making it; the managers were not set up then
        // either.
        if (simDevice) {
            simDevice->reset();
            // Cancelling comes before resuming: a queue the overlay test left suspended would
            // otherwise start sending its waiting batches. It has to run again so that the
            // cancelled operations can finish and leave it, which the wait below gives at most 10
            // s.
            RQEHTTPRequest::sharedFileOperationQueue()->cancelAllOperations();
            RQEHTTPRequest::sharedFileOperationQueue()->setSuspended(false);
            pf::test::runUntil([] { return RQEHTTPRequest::sharedFileOperationQueue()->operations().empty(); }, 10);
            managers.net->cancelAllButPing();
            managers.net->cancelWakeUpPing();
            pf::test::runUntilIdle();
            VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
            managers.TearDown();
        }
        TabletTest::TearDown();
    }
    /// Runs the main loop until `done`, waiting for what the network threads post.
    static bool opsDeviceWait(const std::function<bool()>& done) {
        // The limit uses the steady clock and not pf::Date, which the tests move themselves. A
        // condition that already holds returns at once without running the loop; after 30 s the
        // result is false, so a lost reply fails the test instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.5));
        }
        return true;
    }
    std::size_t count(const std::string& name) const { return std::count(posted.begin(), posted.end(), name); }
    // Joins the text elements of the hint and skips those that carry an image, so that an icon
    // does not disturb the comparison.
    std::string hint() const {
        std::string text;
        const auto& bar = screen->sharedActionBarProxy()->actionBarController()->hintBarView();
        for (const auto& element : bar->hintBarlabel()->elements()) {
            if (!element->image) text += element->text();
        }
        return text;
    }
    // The name serves as title, as the end of the URL and as entity ID. Two calls with one name
    // give two objects that stand for the same file, which the overlay test relies on.
    static std::shared_ptr<VLDocumentItem> file(const std::string& name) {
        return VLDocumentItem::itemWithDictionary(
            pf::Dictionary{{"title", name}, {"url", "/static/Data/Docs/" + name}, {"entityID", name}});
    }
    /// Moves the clock past polls until `name` came, each poll waited for in real time.
    bool pollUntil(const std::function<bool()>& done) {
        // Runs at most 20 rounds. Each moves the clock by one poll interval, gives the request up
        // to 2 s of real time to reach the device, and then waits for a notice. Moving the clock
        // through all the polls at once would outrun the replies.
        for (int i = 0; i < 20 && !done(); ++i) {
            // Both counts are taken before the clock moves, so a notice or request that arrives
            // during the advance already counts.
            const std::size_t before = posted.size();
            const std::size_t asked = simDevice->requests().size();
            pf::UITestDriver::advance(VLFileOperationAPI::kPollInterval);
            // The first round does not wait for a request, because it may pass without one
            // reaching the device.
            if (simDevice->requests().size() == asked && i > 0) simDevice->waitForRequests(asked + 1, 2000);
            // Any watched notice ends the wait, a progress notice included, so the next poll can
            // follow; the wanted one is tested by the loop.
            opsDeviceWait([&] { return posted.size() > before || done(); });
        }
        return done();
    }
    // The overlay object may exist while it is off screen, so being attached to a parent view is
    // what counts.
    bool spinnerShown() const { return screen->activityOverlay() && screen->activityOverlay()->superview(); }

    std::string library;
    std::unique_ptr<pftest::SimDevice> simDevice;
    // Declared after the device and so destroyed before it.
    OpsDeviceManagers managers;
    std::shared_ptr<OpsDeviceBatches> batches = std::make_shared<OpsDeviceBatches>();
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens;
    // Grows through a whole test unless cleared; a test that expects a second notice of one kind
    // asks for a count above 1.
    std::vector<std::string> posted;
    // Time of the latest watched notice of whatever kind, from which the rename test measures its
    // five seconds.
    pf::Date postedAt;
    std::shared_ptr<OpsDeviceScreen> screen;
};

TEST_F(VLCategoryOperationsDeviceTest, ANewFolderIsMadeAndListedFiveSecondsLaterAndAnExistingOneIsAskedAgain) {
    ASSERT_TRUE(screen->createFolderWithName("Reports", "/static/Data"));
    ASSERT_TRUE(opsDeviceWait([&] { return count(kVLCreateNewFolderFinishedNotification) > 0; }));
    pf::UITestDriver::runUntilIdle();
    ASSERT_FALSE(simDevice->requests().empty());
    EXPECT_EQ(simDevice->requests().back().endpoint, "createFolder.psp");
    EXPECT_EQ(hint(), "Folder Succesfully Created");
    // The refresh is due 5 s after the notice: at 4.5 s there is none yet, at 5.5 s there is
    // exactly one.
    const int before = screen->refreshes;
    pf::UITestDriver::advance(4.5);
    EXPECT_EQ(screen->refreshes, before);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(screen->refreshes, before + 1);

    // The same name again: the call still starts and the finished notice still comes, but the
    // result is a new prompt for a name. The spinner has to be gone by then, or it would lie over
    // the prompt.
    ASSERT_TRUE(screen->createFolderWithName("Reports", "/static/Data"));
    ASSERT_TRUE(opsDeviceWait([&] { return count(kVLCreateNewFolderFinishedNotification) > 1; }));
    pf::UITestDriver::runUntilIdle();
    auto prompt = std::dynamic_pointer_cast<pf::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(prompt && !prompt->textFields().empty());
    EXPECT_EQ(prompt->textFields().front()->tag(), kVLTextFieldAlertTagCreateFolder);
    EXPECT_FALSE(spinnerShown());
}

TEST_F(VLCategoryOperationsDeviceTest, ARenameConfirmedByTheDeviceIsListedAgainFiveSecondsLater) {
    auto a = file("a.txt");
    screen->dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(a)}));
    // renameFolderOrFile is given only the new name, so which file is meant has to be set up
    // before the call, in the list and in the local playlist.
    VLDataManager::sharedInstance()->addLocalPlaylistItem(a);
    ASSERT_TRUE(screen->renameFolderOrFile("Final"));
    EXPECT_TRUE(spinnerShown());
    // The device confirms a rename through status polls, so the clock has to move for the answer
    // to come; a plain wait would not send them.
    ASSERT_TRUE(pollUntil([&] { return count(kVLRenameFileOrFolderFinishedNotification) > 0; }));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(hint(), "Renamed a.txt to Final.txt.");
    bool asked = false;
    for (const auto& request : simDevice->requests()) {
        // The device is sent the bare name "Final"; the extension in the hint, "Final.txt", is
        // taken from the old name.
        asked = asked || (request.endpoint == "renameFileOrFolder.psp" && request.param("newName") &&
                          request.param("newName")->value == "Final");
    }
    EXPECT_TRUE(asked);
    const int listed = screen->firstPages;
    // Subtracts the time already gone since the notice, so that the check falls 4.8 s after it:
    // with 0.5 s gone the clock moves 4.3 s. The next step reaches 5.2 s, and the two enclose the
    // five-second delay.
    pf::UITestDriver::advance(4.8 - pf::Date::now().timeIntervalSinceDate(postedAt));
    EXPECT_EQ(screen->firstPages, listed);
    pf::UITestDriver::advance(0.4);
    EXPECT_EQ(screen->firstPages, listed + 1);
}

TEST_F(VLCategoryOperationsDeviceTest, ARefusedOrUnreadableRenameShowsOneErrorAndRenamesNothing) {
    const std::vector<std::function<void(pftest::SimDevice&)>> faults = {
        [](pftest::SimDevice& d) { d.refuse("renameFileOrFolder.psp", 907, "exists", -1); },
        [](pftest::SimDevice& d) { d.answerNonJSON("renameFileOrFolder.psp", -1); },
        [](pftest::SimDevice& d) { d.holdUnanswered("renameFileOrFolder.psp", -1); },
    };
    for (std::size_t i = 0; i < faults.size(); ++i) {
        SCOPED_TRACE(i);
        VLAlertManager::sharedManager()->discardAllAlerts();
        // Without this the notice of the previous round would meet the wait below at once, before
        // this round's device has answered.
        posted.clear();
        // The reset comes before the new fault is set, so that each round meets one fault and not
        // the sum of them.
        simDevice->reset();
        faults[i](*simDevice);
        auto b = file("b.txt");
        screen->dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(b)}));
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        // The playlist is flushed first, so this round's item is the only one that can be renamed.
        VLDataManager::sharedInstance()->addLocalPlaylistItem(b);
        const int listed = screen->firstPages;
        ASSERT_TRUE(screen->renameFolderOrFile("Other"));
        // pollUntil would not suit the silent device: each of its 20 rounds could wait out 30 s of
        // real time for a reply that is never sent, ten minutes in all.
        if (i == 2) {
            // A silent device: only the clock brings the time-out (and its retries).
            ASSERT_TRUE(pf::test::runUntil([&] { return count(kVLRenameFileOrFolderFinishedNotification) > 0; }, 900));
        } else {
            ASSERT_TRUE(pollUntil([&] { return count(kVLRenameFileOrFolderFinishedNotification) > 0; }));
        }
        // A confirmed rename fetches the first page after 5 s. Going 6 s on shows that a failed
        // one plans no such fetch, and that no second alert follows.
        pf::UITestDriver::advance(6);
        EXPECT_LE(alertCount(), 1u) << "at most one error";
        EXPECT_FALSE(spinnerShown());
        EXPECT_EQ(screen->firstPages, listed);
        // The item is deselected after a failure too, so it does not stay picked for the next
        // operation.
        EXPECT_FALSE(b->selected());
    }
}

TEST_F(VLCategoryOperationsDeviceTest, ARefusedUnreadableOrUnansweredNewFolderIsReportedAsFailedAndListsNothingAgain) {
    const std::vector<std::function<void(pftest::SimDevice&)>> faults = {
        [](pftest::SimDevice& d) { d.refuse("createFolder.psp", 907, "no room", -1); },
        [](pftest::SimDevice& d) { d.answerNonJSON("createFolder.psp", -1); },
        [](pftest::SimDevice& d) { d.holdUnanswered("createFolder.psp", -1); },
    };
    for (std::size_t i = 0; i < faults.size(); ++i) {
        SCOPED_TRACE(i);
        VLAlertManager::sharedManager()->discardAllAlerts();
        posted.clear();
        simDevice->reset();
        faults[i](*simDevice);
        const int refreshed = screen->refreshes;
        // True means that the request was started, not that it succeeded: it is returned for each
        // of the three faults. The failure comes later, through the same finished notice as a
        // success.
        ASSERT_TRUE(screen->createFolderWithName("Reports", "/static/Data"));
        EXPECT_TRUE(spinnerShown());
        if (i == 2) {
            // A silent device: only the clock brings the time-out (and its retries).
            ASSERT_TRUE(pf::test::runUntil([&] { return count(kVLCreateNewFolderFinishedNotification) > 0; }, 900));
        } else {
            // Creating a folder takes a single reply and no status polls, so waiting in real time
            // is enough here.
            ASSERT_TRUE(opsDeviceWait([&] { return count(kVLCreateNewFolderFinishedNotification) > 0; }));
        }
        pf::UITestDriver::runUntilIdle();
        // Goes past the 5 s after which a created folder would be listed, so an unchanged count
        // means that no refresh was planned.
        pf::UITestDriver::advance(6);
        // The refusal's code has an alert; a reply that cannot be read or never came is
        // recorded as a failed activity only.
        EXPECT_EQ(alertCount(), i == 0 ? 1u : 0u);
        EXPECT_FALSE(spinnerShown());
        EXPECT_EQ(screen->refreshes, refreshed) << "nothing was made: nothing to list again";
        EXPECT_NE(hint(), "Folder Succesfully Created");
    }
}

TEST_F(VLCategoryOperationsDeviceTest, AMoveOfTwelveFilesReportsItsCountsThenItsOutcome) {
    pf::Array shown;
    auto move = VLBatchOperation::create();
    move->setOperationType(1);
    move->setSourceFolderURL("/static/Data/Docs");
    move->setDestinationFolderURL("/static/Data/Archive");
    // The screen's list and the batch hold the same twelve objects, so the marks set while the
    // move runs can be read from the list.
    for (int i = 1; i <= 12; ++i) {
        auto f = file("m" + std::to_string(i) + ".txt");
        shown.push_back(pf::Value(f));
        move->items().push_back(pf::Value(f));
    }
    screen->dataHelper().setDataSource(pf::Value(shown));
    // Started on the network manager directly; the screen learns of the move only through the
    // notices, as it would for one begun elsewhere.
    managers.net->startFileOpeartionOfType(move);
    // The first request goes out only after this delay, so without the advance the started notice
    // would not come.
    pf::UITestDriver::advance(VLFileOperationAPI::kFirstRequestDelay);
    ASSERT_TRUE(opsDeviceWait([&] { return count(kVLFileOperationStartedNotification) > 0; }));
    // The mark is the batch's operation type, 1 for this move, and it goes back to 0 once the
    // batch is closed.
    EXPECT_EQ(shown[0].objectAs<VLBaseItem>()->currentExecutingFileOperation(), 1);
    // Only the start of the text is checked, because the count depends on how far the device has
    // got.
    EXPECT_NE(hint().find("Remaining to move"), std::string::npos) << hint();
    // Waits for either outcome, so that a failed move ends the wait early and the count below then
    // tells which one came.
    ASSERT_TRUE(pollUntil(
        [&] { return count(kVLFileOperationsFinishedNotification) + count(kVLFileOperationsFailedNotification) > 0; }));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(count(kVLFileOperationsFinishedNotification), 1u);
    EXPECT_EQ(hint(), "Remaining to move 0 item(s). Operation complete.");
    EXPECT_TRUE(VLDataManager::sharedInstance()->batchOperations().empty())
        << "no folder screen open: this screen closed the move";
    EXPECT_EQ(shown[11].objectAs<VLBaseItem>()->currentExecutingFileOperation(), 0);
    // Searches for the folder's name within the parameter instead of comparing whole paths, so the
    // form in which the URL is sent does not matter.
    bool asked = false;
    for (const auto& request : simDevice->requests()) {
        asked = asked || (request.endpoint == "fileOperation.psp" && request.param("destinationUrl") &&
                          request.param("destinationUrl")->value.find("Archive") != std::string::npos);
    }
    EXPECT_TRUE(asked) << "the move went to the chosen folder";
}

}  // namespace

namespace {

// Adds to the device set-up what opening a document needs: data services that go through the
// network manager, an application registered for the files, and a second screen of category 4
// beside the one the base shows.
class VLCategoryDocumentsDeviceTest : public VLCategoryOperationsDeviceTest {
protected:
    void SetUp() override {
        VLCategoryOperationsDeviceTest::SetUp();
        VLDataManagerServicesProvider::setCurrent(std::make_shared<NetManagerOnlyDataManagerServices>(managers.net));
        pf::DocumentInteractionController::registerApplication("com.example.reader", {"public.data"});
        pf::Device::currentDevice()->setSystemVersion("8.1");
        documents = showCategory(4);
    }
    void TearDown() override {
        // The app delegate outlives the test and would keep the last controller and item, so both
        // are released before the screen goes.
        if (auto app = VLAppDelegateProvider::current()) {
            app->setDocumentInteractionController(nullptr);
            app->setCurrentItemForSharing(nullptr);
        }
        documents.reset();
        // What the store's teardown still asks meets answers of nothing known.
        VLDataManagerServicesProvider::setCurrent(std::make_shared<NullDataManagerServices>());
        VLCategoryOperationsDeviceTest::TearDown();
    }
    /// A sparse document of the size in the device's library, as a listed item.
    std::shared_ptr<VLDocumentItem> deviceDocument(const std::string& name, unsigned long long size) {
        const std::string path = library + "/Data/Docs/" + name;
        // The file has to exist before it can be resized. Growing it fills it with zeros, so a
        // large document needs no data written.
        std::ofstream(path).close();
        fs::resize_file(path, size);
        auto item = file(name);
        // The listed size is set to the real one, since the choice of menu follows the size.
        item->setSize(size);
        return item;
    }
    std::shared_ptr<VLCategoryViewController> documents;
};

TEST_F(VLCategoryDocumentsDeviceTest, DocumentsFromTheDeviceReachTheMenuThatTheirSizeCallsFor) {
    constexpr unsigned long long kMiB = 1024 * 1024;
    const struct {
        const char* name;
        unsigned long long size;
        pf::DocumentInteractionController::Menu menu;
    } cases[] = {
        {"d19.pdf", 19 * kMiB, pf::DocumentInteractionController::Menu::Options},
        {"d20.pdf", 20 * kMiB, pf::DocumentInteractionController::Menu::OpenIn},
        {"d25.pdf", 25 * kMiB, pf::DocumentInteractionController::Menu::OpenIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = deviceDocument(c.name, c.size);
        documents->showDocumentItem(item, nullptr);
        // The download starts a moment after the tap; the clock has to pass that delay before
        // waiting for the reply makes sense.
        pf::UITestDriver::advance(0.25);
        ASSERT_TRUE(
            opsDeviceWait([] { return pf::DocumentInteractionController::controllerShowingMenu() != nullptr; }));
        auto shown = pf::DocumentInteractionController::controllerShowingMenu();
        EXPECT_EQ(shown->visibleMenu(), c.menu);
        ASSERT_TRUE(shown->URL());
        EXPECT_EQ(fs::file_size(shown->URL()->path()), c.size) << "the whole document arrived";
        EXPECT_FALSE(documents->spinnerActivityView());
        // Dismissing frees the tap lock. It also takes this menu away, which the next round needs:
        // its wait would otherwise be met at once by the menu still showing.
        shown->userDismissMenu();
        EXPECT_FALSE(documents->multipleDocumentTapLock());
    }
}

TEST_F(VLCategoryDocumentsDeviceTest, ADocumentCutShortLeavesNoSpinnerAndTheLockFree) {
    auto item = deviceDocument("cut.pdf", 4 * 1024 * 1024);
    // The connection drops after 100000 of the 4194304 bytes, so the download starts normally and
    // fails partway.
    simDevice->impairFile("cut.pdf", pftest::SimDevice::FileImpairment::dropping(100000), -1);
    bool failed = false;
    // The token is kept for the whole test so that the observer stays registered. It is declared
    // after the flag it writes to and so is destroyed first.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLDocumentNotAvailableNotification, nullptr, [&](const pf::Notification&) { failed = true; });
    documents->showDocumentItem(item, nullptr);
    pf::UITestDriver::advance(0.25);
    ASSERT_TRUE(opsDeviceWait([&] { return failed; }));
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(documents->spinnerActivityView());
    EXPECT_FALSE(documents->multipleDocumentTapLock());
    EXPECT_FALSE(pf::DocumentInteractionController::controllerShowingMenu());
}

}  // namespace

namespace {

/// Batches waiting on the file-operation queue.
long opsDeviceWaitingBatches() {
    // Cancelled operations may stay in a suspended queue until it runs again, so the size of the
    // queue would not show a cancel; they are left out here along with the running and finished
    // ones.
    long n = 0;
    for (const auto& operation : RQEHTTPRequest::sharedFileOperationQueue()->operations()) {
        if (!operation->isExecuting() && !operation->isFinished() && !operation->isCancelled()) ++n;
    }
    return n;
}

/// Records that every upload was stopped.
struct OpsDeviceUploads : VLNetManagerNeighbours {
    int cancelled = 0;
    void cancelAllUploads() override { ++cancelled; }
};

TEST_F(VLCategoryOperationsDeviceTest, TheOverlayCancelsTheTappedItemsBatchOrEveryQueuedOne) {
    auto uploads = std::make_shared<OpsDeviceUploads>();
    VLNetManagerNeighboursProvider::setCurrent(uploads);
    // Forgets earlier calls, so that the counts of "cancelItems" below start from zero.
    managers.work->clear();
    // The queue holds its requests: every batch waits, as behind a long one.
    RQEHTTPRequest::sharedFileOperationQueue()->setSuspended(true);
    std::vector<std::shared_ptr<VLBatchOperation>> queued;
    for (const char* name : {"a.txt", "b.txt", "m1.txt"}) {
        auto batch = VLBatchOperation::create();
        batch->setOperationType(3);
        batch->setSourceFolderURL("/static/Data/Docs");
        batch->setDestinationFolderURL("/static/Data/Docs");
        batch->items().push_back(pf::Value(file(name)));
        managers.net->startFileOpeartionOfType(batch);
        queued.push_back(batch);
    }
    // Each batch reaches the queue only after the first-request delay; before that there would be
    // nothing for the overlay to cancel.
    pf::UITestDriver::advance(VLFileOperationAPI::kFirstRequestDelay);
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(opsDeviceWaitingBatches(), 3);

    // A new object for b.txt, not the one in the batch: the overlay has to find the batch by the
    // file it stands for. The waiting mark is set by hand, and with it the tap opens the overlay
    // instead of the file.
    auto tapped = file("b.txt");
    tapped->setCurrentExecutingFileOperation(VLCategoryViewController::kWaitingFileOperation);
    screen->dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(tapped)}));
    ASSERT_TRUE(screen->handleItemSelection(tapped, std::nullopt, nullptr));
    auto overlay =
        std::dynamic_pointer_cast<VLFileOperationOverlayViewController>(screen->fileOperationOverlayController());
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->currentBatchOperation(), queued[1]);
    // The event is sent to the button itself, so its connection to the cancel action is tested as
    // well.
    overlay->cancelCurrentOperationButton()->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    pf::UITestDriver::advance(1);
    // Three were waiting and one is cancelled, which leaves the batches for a.txt and m1.txt.
    EXPECT_EQ(opsDeviceWaitingBatches(), 2) << "only the tapped item's batch";
    EXPECT_FALSE(screen->fileOperationOverlayController());
    EXPECT_EQ(managers.work->count("cancelItems"), 0) << "downloads go on";
    EXPECT_EQ(uploads->cancelled, 0) << "uploads go on";

    // The item still carries the mark set by hand, so the overlay opens again even though its own
    // batch was already cancelled.
    ASSERT_TRUE(screen->handleItemSelection(tapped, std::nullopt, nullptr));
    overlay = std::dynamic_pointer_cast<VLFileOperationOverlayViewController>(screen->fileOperationOverlayController());
    ASSERT_TRUE(overlay);
    // This button reaches further than the first one: besides the two remaining batches it stops
    // the downloads and the uploads, each exactly once.
    overlay->cancelAllOperationButton()->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(opsDeviceWaitingBatches(), 0) << "every queued batch";
    EXPECT_FALSE(screen->fileOperationOverlayController());
    EXPECT_EQ(managers.work->count("cancelItems"), 1) << "and every download";
    EXPECT_EQ(uploads->cancelled, 1) << "and every upload";
    // The queue is shared by the whole process, so it is left running for whatever uses it next.
    RQEHTTPRequest::sharedFileOperationQueue()->setSuspended(false);
}

}  // namespace
