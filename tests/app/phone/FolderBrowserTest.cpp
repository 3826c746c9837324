// The phone's folder browser against the simulated device serving a folder
// tree of its own (one or two partitions, folders under them) through the
// real network manager, and against the real local-content tree in the
// test's home: the partition level, tapping into folders, the move or copy
// destination choice, the upload bar, handed-over paths and the photo
// library's authorisation.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/connection/support/ConnectionTestSupport.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFolderContentHandler.h"
#include "app/content/VLOperationPerformer.h"
#include "app/content/VLOperationServices.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLLocalContentManager.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/phone/VLItemFolderBrowseViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/phone/VLListStyleTableViewCell.h"
#include "app/toolkit/VLProgressBar.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/Application.h"
#include "support/SimDevice.h"
#include "tests/app/content/ContentHandlerTestSupport.h"

namespace {

// Walks folder browser screens through a device's folder tree and through local content, and
// checks the rows, the navigation stack and the state the screens share. For device tests start()
// writes the tree, serves it and connects the managers; show() then puts a screen into a window,
// listed() waits for its rows and tap() opens one of them. Content type 0 is the device and 1 is
// local content, and tests of the latter need no start(). Partitions, playlist and alerts live in
// shared managers, so SetUp and TearDown both clear them. The partitions must have arrived before
// refreshView can list anything useful.
struct FolderBrowserManagers : conntest::ConnectionTest {
    using ConnectionTest::manager;
    using ConnectionTest::net;
    using ConnectionTest::SetUp;
    using ConnectionTest::TearDown;
    // Required because TestBody is pure virtual in GoogleTest's base class; the fixture below owns
    // this object and calls its SetUp and TearDown itself.
    void TestBody() override {}
};

// Answers yes to both questions about what the device supports, so no test here depends on a
// revision check. start() makes it the current provider and TearDown removes it.
struct FolderBrowserOperations : VLOperationServices {
    bool isFileControlOperationSupported() const override { return true; }
    bool isRevisionOfAPI(const std::string&, const std::string&) const override { return true; }
};

// Makes the missing parent folders first, since an output stream creates a file but no
// directories.
void folderBrowserWrite(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Returns the titles in row order, so comparing the result checks the sorting too. A row that is
// no VLBaseItem becomes "?" and an untitled one becomes "", so neither drops out of the comparison
// unseen; a screen without an array gives an empty list.
std::vector<std::string> folderBrowserTitles(const VLItemFolderBrowseViewControlleriPhone& screen) {
    std::vector<std::string> out;
    if (const pf::Array* rows = screen.dataHelper().dataSource().array()) {
        for (const auto& v : *rows) {
            auto item = v.objectAs<VLBaseItem>();
            out.push_back(item ? item->title().value_or("") : "?");
        }
    }
    return out;
}

class FolderBrowserTest : public contenttest::ContentHandlerTest {
protected:
    void SetUp() override {
        ContentHandlerTest::SetUp();
        pf::UITestDriver::reset();
        pf::PhotoLibrary::reset();
        VLAlertManager::sharedManager()->discardAllAlerts();
        // Partitions and playlist belong to a shared manager. A partition left from an earlier
        // test would satisfy the waits for partitions before this device had answered.
        VLDataManager::sharedInstance()->removeAllPartitions();
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        library = std::filesystem::path(home_.path()) / "DeviceLibrary";
        // Also creates the library folder itself, as the parent of this file.
        folderBrowserWrite(library / "library.json", "{}");
    }
    /// The device with the partitions named (each with a file and a folder with a file).
    void start(const std::vector<std::string>& partitions) {
        // start({"Share"}) leaves Data/Share with notes.txt and the folder A, and A with a.txt and
        // the empty folder B. The expected rows in the tests come from this tree.
        for (const auto& p : partitions) {
            folderBrowserWrite(library / "Data" / p / "notes.txt", "notes");
            folderBrowserWrite(library / "Data" / p / "A" / "a.txt", "a");
            std::filesystem::create_directories(library / "Data" / p / "A" / "B");
        }
        simDevice = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{library.string()});
        ASSERT_TRUE(simDevice->running());
        managers.SetUp();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        VLOperationServicesProvider::setCurrent(std::make_shared<FolderBrowserOperations>());
        managers.manager->installServices();
        managers.net->installServices();
        managers.manager->updateIP(simDevice->address());
        // The device counts as reachable from this call on. The pings are cancelled next, so the
        // state asserted below is not changed by a later ping.
        managers.manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        managers.net->cancelPing();
        managers.net->cancelWakeUpPing();
        ASSERT_EQ(managers.manager->serviceOK(), 1);
        managers.manager->setCurrentDevice(std::make_shared<VLPelloranNetworkItem>());
        // This queue is shared, and operations on a suspended queue do not start, so it is set
        // running whatever state it was left in.
        RQEHTTPRequest::sharedFileOperationQueue()->setSuspended(false);
    }
    void TearDown() override {
        // Lets delayed work run out while the screens, the managers and the device are all still
        // there.
        pf::test::advance(2);
        pf::UITestDriver::runUntilIdle();
        // Covers every window of the application, not just those show() kept, so no screen stays
        // attached while the managers go down.
        for (const auto& window : pf::Application::sharedApplication()->windows())
            window->setRootViewController(nullptr);
        windows.clear();
        // The device is missing in tests that never called start(); their managers were not set up
        // either.
        if (simDevice) {
            simDevice->reset();
            managers.net->cancelAllButPing();
            managers.net->cancelWakeUpPing();
            // Cancelling can leave work queued on the main loop; it runs here, before the
            // providers and managers are taken away.
            pf::test::runUntilIdle();
            VLOperationServicesProvider::setCurrent(nullptr);
            VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
            managers.TearDown();
        }
        VLAlertManager::sharedManager()->discardAllAlerts();
        VLDataManager::sharedInstance()->removeAllPartitions();
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        pf::PhotoLibrary::reset();
        pf::UITestDriver::reset();
        ContentHandlerTest::TearDown();
    }
    /// Runs the main loop, woken by the device's answers, until the screen has its listing.
    bool listed(VLItemFolderBrowseViewControlleriPhone& screen) {
        // Asks for two things: the fetch is over and there is at least one row. Not fetching alone
        // would also hold before a fetch began. An empty folder never meets the second condition,
        // so a test that opens one has to wait for the fetch alone.
        const bool done = pf::test::runUntilWoken(
            [&] {
                return !screen.fetchContentHandler()->fetchingContent() &&
                       screen.dataHelper().totalNumberOfDataSourceItems() > 0;
            },
            60);
        contenttest::settle(threaded());
        pf::UITestDriver::runUntilIdle();
        return done;
    }
    std::shared_ptr<VLItemFolderBrowseViewControlleriPhone> show(long location,
                                                                 std::shared_ptr<VLFolderItem> folder = nullptr) {
        auto screen = VLItemFolderBrowseViewControlleriPhone::createWithContentType(location);
        // The folder is set before the screen is shown, because appearing is what starts a
        // listing. Without a folder the screen opens at the top of its location.
        if (folder) screen->fileOperationProxy()->setCurrentFolder(folder);
        // Wraps the screen in a navigation controller, since the tests read its stack, and keeps
        // the window in `windows` until TearDown.
        windows.push_back(pf::UITestDriver::showRoot(pf::NavigationController::create(screen)));
        pf::UITestDriver::runUntilIdle();
        return screen;
    }
    /// Taps the row titled `title`; the screen on top afterwards.
    std::shared_ptr<VLItemFolderBrowseViewControlleriPhone> tap(VLItemFolderBrowseViewControlleriPhone& screen,
                                                                const std::string& title) {
        auto table = screen.tableView();
        // The rows are recognised by their list-style cells, so that style is forced and the table
        // reloaded; with cells of another class the cast below would find nothing.
        screen.displayProxy()->setListStyle(VLListStyleList);
        table->reloadData();
        for (long section = 0; section < table->numberOfSections(); ++section) {
            for (long row = 0; row < table->numberOfRowsInSection(section); ++row) {
                const auto path = pf::IndexPath::indexPathForRow(row, section);
                auto cell = std::dynamic_pointer_cast<VLListStyleTableViewCell>(table->cellForRowAtIndexPath(path));
                // An item without a title never equals the one looked for, so it is passed over
                // like any other row.
                if (!cell || !cell->representedItem() || cell->representedItem()->title() != title) continue;
                // Calls the selection handler directly, then gives the clock a second for whatever
                // the tap sets off before the stack is read.
                screen.didSelectRowAtIndexPath(table, path);
                pf::test::advance(1);
                pf::UITestDriver::runUntilIdle();
                // This is whatever screen is on top now. If the tap pushed nothing it is the same
                // screen again, which is why callers also compare it with the one they tapped; a
                // top screen of another class gives null.
                return std::dynamic_pointer_cast<VLItemFolderBrowseViewControlleriPhone>(
                    screen.navigationController()->topViewController());
            }
        }
        // Records the failure without ending the test; the null returned next stops the caller at
        // its own assertion.
        ADD_FAILURE() << "no row " << title;
        return nullptr;
    }
    // Gives the first item with this title, or null if no row has it. The tests use it to hand a
    // real row's item to the screen without tapping.
    std::shared_ptr<VLBaseItem> shown(const VLItemFolderBrowseViewControlleriPhone& screen, const std::string& title) {
        if (const pf::Array* rows = screen.dataHelper().dataSource().array()) {
            for (const auto& v : *rows)
                if (auto item = v.objectAs<VLBaseItem>(); item && item->title() == title) return item;
        }
        return nullptr;
    }
    // Posts and then lets the main loop settle, so results can be checked on the next line.
    // `object` is the sender, which the cancel test relies on because a screen disregards its own
    // cancel.
    void post(const char* name, pf::Dictionary info = {}, pf::ObjectPtr object = nullptr) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(name, object, std::move(info));
        pf::UITestDriver::runUntilIdle();
    }

    std::filesystem::path library;
    std::unique_ptr<pftest::SimDevice> simDevice;
    FolderBrowserManagers managers;
    std::vector<std::shared_ptr<pf::Window>> windows;
};

// With two partitions the first screen is a chooser that has no reference item, and the folders
// begin one tap further down.
TEST_F(FolderBrowserTest, OnePartitionOpensInsideItAndSeveralAreListed) {
    start({"Share", "Second"});
    auto chooser = show(0);
    // The partitions come first (the application delegate refreshes the screen when they do).
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return VLDataManager::sharedInstance()->partitions().size() == 2; }, 60));
    chooser->refreshView();
    ASSERT_TRUE(listed(*chooser));
    ASSERT_EQ(VLDataManager::sharedInstance()->partitions().size(), 2u);
    EXPECT_TRUE(chooser->isInPartitionSelectionScreen());
    EXPECT_FALSE(chooser->referenceItem());
    auto rows = folderBrowserTitles(*chooser);
    // Sorted here because the order of the partitions is not under test; the folder listings below
    // are compared in the order shown.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"Second", "Share"}));
    auto share = tap(*chooser, "Share");
    ASSERT_TRUE(share && share != chooser);
    ASSERT_TRUE(listed(*share));
    EXPECT_FALSE(share->isInPartitionSelectionScreen());
    EXPECT_EQ(folderBrowserTitles(*share), (std::vector<std::string>{"A", "notes.txt"}));
    auto a = tap(*share, "A");
    ASSERT_TRUE(a && a != share);
    ASSERT_TRUE(listed(*a));
    // The row order matters here: folder B stands before a.txt.
    EXPECT_EQ(folderBrowserTitles(*a), (std::vector<std::string>{"B", "a.txt"}));
}

// Checks the path the network manager keeps as screens are pushed and popped, as well as the
// folder of the live listing. The two are related: with a live listing the path follows its
// folder, and without one an appearing screen moves the path up.
TEST_F(FolderBrowserTest, TheDeviceFolderPathFollowsTheFoldersInAndBackOut) {
    start({"Share"});
    auto first = show(0);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return VLDataManager::sharedInstance()->partitions().size() == 1; }, 60));
    first->refreshView();
    ASSERT_TRUE(listed(*first));
    auto net = VLNetManager::sharedInstance();
    using Path = std::vector<std::string>;
    // This is "/static/Data/Share" cut at its slashes; the leading slash gives the empty first
    // part.
    const Path share = {"", "static", "Data", "Share"};
    // Takes the path by value, so `share` itself stays as it is. below(below(share, "A"), "B")
    // gives "", static, Data, Share, A, B.
    auto below = [](Path path, const std::string& name) {
        path.push_back(name);
        return path;
    };
    // The listing stays the live one after it finished, until its screen goes.
    EXPECT_EQ(VLItemListNeighbours::current()->liveFolderContentsCurrentFolder(),
              std::optional<std::string>("/static/Data/Share"));

    auto a = tap(*first, "A");
    ASSERT_TRUE(a && a != first);
    ASSERT_TRUE(listed(*a));
    EXPECT_EQ(net->pathForCurrentFolderOnZRV, below(share, "A"));
    // The flag is true here, with the path at Share/A, and false at the end of the test, when the
    // path has gone up to /static/Data.
    EXPECT_TRUE(net->isInPartitionScreen());
    auto b = tap(*a, "B");
    ASSERT_TRUE(b && b != a);
    // B is empty, so listed() would use up its whole time limit; the end of the fetch is all there
    // is to wait for.
    pf::test::runUntilWoken([&] { return !b->fetchContentHandler()->fetchingContent(); }, 60);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(net->pathForCurrentFolderOnZRV, below(below(share, "A"), "B"));

    // Back: the screen that goes cancels its listing, the one that comes back
    // lists its own folder again, and the path is that folder's.
    auto nav = first->navigationController();
    nav->popViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(nav->topViewController(), a);
    // Checked once right after the pop and again after the listing: the path must be right as soon
    // as the screen is back, and the arriving page must not move it.
    EXPECT_EQ(net->pathForCurrentFolderOnZRV, below(share, "A"));
    ASSERT_TRUE(listed(*a));
    EXPECT_EQ(net->pathForCurrentFolderOnZRV, below(share, "A")) << "its page changes nothing";

    nav->popViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(nav->topViewController(), first);
    EXPECT_EQ(net->pathForCurrentFolderOnZRV, share);
    EXPECT_EQ(VLItemListNeighbours::current()->liveFolderContentsCurrentFolder(),
              std::optional<std::string>("/static/Data/Share"));
    ASSERT_TRUE(listed(*first));

    // With no live listing (the last one cancelled) an appearing screen takes the path one level up.
    net->cancelGetFolderContents();
    EXPECT_FALSE(VLItemListNeighbours::current()->liveFolderContentsCurrentFolder());
    // Makes sure that appearing will not start a new listing, which would bring back a live folder
    // and hide the step up being tested.
    ASSERT_FALSE(first->datasourceShouldRefresh()) << "it lists nothing on appearing";
    first->viewDidAppear(false);
    // One part was dropped from the end: "", static, Data, Share became "", static, Data.
    EXPECT_EQ(net->pathForCurrentFolderOnZRV, (Path{"", "static", "Data"}));
    EXPECT_FALSE(net->isInPartitionScreen());
}

// Follows a move from choosing its destination to going back up. The stack size is the measure
// throughout: a refused step leaves it as it was, an accepted one pushes or pops a screen.
TEST_F(FolderBrowserTest, TheWayUpOnTheFirstScreenDoesNothingAndAMoveIntoItselfIsRefused) {
    start({"Share"});
    auto first = show(0);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return VLDataManager::sharedInstance()->partitions().size() == 1; }, 60));
    first->refreshView();
    ASSERT_TRUE(listed(*first));
    // One partition: the first screen opens inside it.
    EXPECT_FALSE(first->isInPartitionSelectionScreen());
    ASSERT_TRUE(first->referenceItem());
    EXPECT_EQ(folderBrowserTitles(*first), (std::vector<std::string>{"A", "notes.txt"}));
    auto nav = first->navigationController();
    auto up = VLFolderContentHandler::reusableNavigationFolderItem();
    ASSERT_TRUE(up && up->moveCopyOperationNavigationFolder());
    // The item for going up is used on the only screen of the stack. There is nothing above it, so
    // the stack still holds one screen.
    first->browseRemoteFolder(up);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // "A" selected for a move: its own folder is no destination.
    auto a = std::dynamic_pointer_cast<VLFolderItem>(shown(*first, "A"));
    ASSERT_TRUE(a);
    // Sets up by hand the state a chosen move has: the item selected and in the playlist, the
    // operation type on the screen and the folder the move starts from.
    a->setSelected(true);
    VLDataManager::sharedInstance()->addLocalPlaylistItem(a);
    first->fileOperationProxy()->setFileOperationType(VLFileOperationProxyMove);
    first->fileOperationProxy()->setSourceFolder(std::dynamic_pointer_cast<VLFolderItem>(first->referenceItem()));
    first->browseRemoteFolder(a);
    // Gives a push time to happen, so that a stack of one screen really means the folder was
    // refused.
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "nothing pushed for a move into itself";

    // A file selected instead: the folder is a destination, and the new screen inherits the mode.
    a->setSelected(false);
    VLDataManager::sharedInstance()->flushPlaylistLocal();
    auto notes = shown(*first, "notes.txt");
    ASSERT_TRUE(notes);
    VLDataManager::sharedInstance()->addLocalPlaylistItem(notes);
    first->browseRemoteFolder(a);
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    // The new screen takes over the move: the tapped folder, /static/Data/Share/A, is its
    // destination, while the source stays /static/Data/Share, where the move began.
    auto inside = std::dynamic_pointer_cast<VLItemFolderBrowseViewControlleriPhone>(nav->topViewController());
    ASSERT_TRUE(inside);
    EXPECT_TRUE(inside->fileOperationProxy()->isMoveFileOperation());
    ASSERT_TRUE(inside->fileOperationProxy()->destinationFolder());
    EXPECT_EQ(inside->fileOperationProxy()->destinationFolder()->folderAbsUrl(),
              std::optional<std::string>("/static/Data/Share/A"));
    EXPECT_EQ(inside->fileOperationProxy()->sourceFolder()->folderAbsUrl(),
              std::optional<std::string>("/static/Data/Share"));

    // The way up from the second screen goes back to the first with the destination.
    inside->browseRemoteFolder(up);
    // The pop also needs its moment on the clock before the stack is read.
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // Going up does not end the move; the first screen is still choosing a destination.
    EXPECT_TRUE(first->fileOperationProxy()->isMoveFileOperation());
}

// Uses several screens that are never shown: they hear notifications from their creation on, so
// the mode can be followed without pushing any of them.
TEST_F(FolderBrowserTest, ConfirmedAndCancelledDestinationModesArePassedOn) {
    start({"Share"});
    auto first = show(0);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return VLDataManager::sharedInstance()->partitions().size() == 1; }, 60));
    first->refreshView();
    ASSERT_TRUE(listed(*first));
    auto second = VLItemFolderBrowseViewControlleriPhone::createWithContentType(0);
    auto third = VLItemFolderBrowseViewControlleriPhone::createWithContentType(0);
    // The local screen serves as the counterexample. It is put in the same mode, and both kinds of
    // notification must leave it there.
    auto local = VLItemFolderBrowseViewControlleriPhone::createWithContentType(1);
    for (const auto& s : {first, second, third, local})
        s->fileOperationProxy()->setFileOperationType(VLFileOperationProxyCopy);

    // A cancel from one screen cancels the other device screens in the mode
    // (each one's cancel is heard by the rest in turn), not the local ones.
    auto alone = VLItemFolderBrowseViewControlleriPhone::createWithContentType(0);
    // Sent in the name of `second`, which therefore ignores it. `first` and `third` leave the mode
    // and send cancels of their own, and those are what take `second` out.
    post(kVLFileOperationCancelledNotification, {}, second);
    EXPECT_FALSE(third->fileOperationProxy()->isMoveOrCopyFileOperation());
    EXPECT_FALSE(first->fileOperationProxy()->isMoveOrCopyFileOperation());
    EXPECT_FALSE(second->fileOperationProxy()->isMoveOrCopyFileOperation()) << "by the others' cancels";
    EXPECT_TRUE(local->fileOperationProxy()->isCopyFileOperation()) << "local screens do not hear it";
    // `alone` enters the mode only now, when the other device screens have left it. None of them
    // answers with a cancel, so its own is the only one sent and it stays in copy mode.
    alone->fileOperationProxy()->setFileOperationType(VLFileOperationProxyCopy);
    post(kVLFileOperationCancelledNotification, {}, alone);
    EXPECT_TRUE(alone->fileOperationProxy()->isCopyFileOperation()) << "its own cancel is not its to hear";

    // A confirmation drops the mode on every device screen.
    for (const auto& s : {first, third}) s->fileOperationProxy()->setFileOperationType(VLFileOperationProxyMove);
    // A confirmation is posted without a sender and has to reach every device screen, whether it
    // was in the mode (`first`, `third`) or already out of it (`second`).
    post(kVLFileOperationConfirmedNotification);
    for (const auto& s : {first, second, third}) {
        EXPECT_EQ(s->fileOperationProxy()->fileOperationType(), VLFileOperationProxyNone);
        EXPECT_FALSE(s->fileOperationProxy()->sourceFolder());
    }
    EXPECT_TRUE(local->fileOperationProxy()->isCopyFileOperation());
}

// Feeds upload notifications to a local screen by hand; no upload runs. Whether a cancel closes
// the bar depends on the screen having a folder, so a screen inside one and a screen at the root
// are both tried.
TEST_F(FolderBrowserTest, TheUploadBarOnlyMovesForwardAndACancelAlwaysClosesIt) {
    const auto folderPath = std::filesystem::path(VLLocalContentManager::basePath()) / "Movies";
    // The folder is made on disk first, so that the screen opens on one that exists.
    std::filesystem::create_directories(folderPath);
    auto screen = show(1, VLFolderItem::folderWithName(std::string("Movies"), folderPath.string()));
    auto bar = screen->uploadProgressBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isHidden());
    struct Step {
        double fraction;
        double shown;
    };
    // Posted in turn: 0.5 shows 0.5, the lower 0.3 is ignored and 0.5 stays, 0.8 moves the bar on,
    // and the repeated 0.8 changes nothing. The bar is visible after each of them.
    for (const Step& step : {Step{0.5, 0.5}, Step{0.3, 0.5}, Step{0.8, 0.8}, Step{0.8, 0.8}}) {
        post(kVLUploadProgressNotification, pf::Dictionary{{kProgressKey, step.fraction}});
        EXPECT_FALSE(bar->isHidden());
        EXPECT_NEAR(bar->progressView()->progress(), step.shown, 1e-6) << "after " << step.fraction;
    }
    // The cancel closes the bar while no device answers too.
    VLPelloranConnectionManager::sharedInstance()->setServiceOK(0);
    // Set by hand so that finding it false below shows that the cancel cleared it.
    VLNetManager::sharedInstance()->isUploading = true;
    post(kVLUploadCanceledNotification);
    EXPECT_TRUE(bar->isHidden());
    // The fraction goes back to 0 as well. As the bar only moves forward, a remaining 0.8 would
    // hide the start of the next upload.
    EXPECT_DOUBLE_EQ(bar->progressView()->progress(), 0);
    EXPECT_FALSE(VLNetManager::sharedInstance()->isUploading);

    // At the local root (no folder) the cancel leaves the bar as it is.
    auto root = show(1);
    post(kVLUploadProgressNotification, pf::Dictionary{{kProgressKey, 0.4}});
    ASSERT_FALSE(root->uploadProgressBar()->isHidden());
    post(kVLUploadCanceledNotification);
    EXPECT_FALSE(root->uploadProgressBar()->isHidden());
    // No user info: the upload ended.
    post(kVLUploadProgressNotification);
    EXPECT_TRUE(root->uploadProgressBar()->isHidden());
    // A device screen has no bar.
    EXPECT_FALSE(VLItemFolderBrowseViewControlleriPhone::createWithContentType(0)->uploadProgressBar());
}

// Gives localContentFolderForHandedOverPath good and bad paths, then hands an accepted folder to a
// screen to see it opened.
TEST_F(FolderBrowserTest, AHandedOverPathOpensOnlyAFolderInsideTheLocalContentTree) {
    const std::filesystem::path base = VLLocalContentManager::basePath();
    std::filesystem::create_directories(base / "Documents");
    folderBrowserWrite(base / "Documents" / "report.pdf", "pdf");
    const std::filesystem::path outside = std::filesystem::path(home_.path()) / "Outside";
    folderBrowserWrite(outside / "secret.txt", "secret");
    // The link's own path lies inside the tree, but its target does not, so a check that compared
    // only the text of the path would accept it.
    std::filesystem::create_symlink(outside, base / "Documents" / "link");
    struct Case {
        std::string given;
        std::optional<std::string> opened;  // none: the local-content root
    };
    // The expected value is the resolved path, as the returned folder carries links resolved; the
    // home itself may lie behind one.
    const std::string documents = std::filesystem::canonical(base / "Documents").string();
    // A folder opens itself, a file opens the folder it lies in (report.pdf gives Documents), and
    // a file URL works like a plain path. No folder comes back for paths that leave the tree
    // through ".." or the link, for a web URL, a relative path, a missing folder or the tree's own
    // root.
    const std::vector<Case> cases = {
        {(base / "Documents").string(), documents},
        {(base / "Documents" / "report.pdf").string(), documents},
        {pf::URL::fileURLWithPath((base / "Documents").string())->absoluteString(), documents},
        {(base / "Documents" / ".." / ".." / ".." / ".." / "Outside").string(), std::nullopt},
        {(base / "Documents" / "link").string(), std::nullopt},
        {(base / "Documents" / "link" / "secret.txt").string(), std::nullopt},
        {"http://127.0.0.1/Documents", std::nullopt},
        {"Documents", std::nullopt},
        {(base / "Documents" / "missing").string(), std::nullopt},
        {base.string(), std::nullopt},
    };
    for (const auto& c : cases) {
        auto folder = VLItemFolderBrowseViewControlleriPhone::localContentFolderForHandedOverPath(c.given);
        // A null folder is turned into an empty optional, so accepted and refused paths can be
        // compared with the same line.
        EXPECT_EQ(folder ? folder->folderAbsUrl() : std::nullopt, c.opened) << c.given;
    }

    // The folder opens once, when the screen first shows.
    auto screen = VLItemFolderBrowseViewControlleriPhone::createWithContentType(1);
    // Must be set before the screen is shown, because the folder is opened on that first showing.
    screen->setLocalContentSubfolderForThirdParty(
        VLItemFolderBrowseViewControlleriPhone::localContentFolderForHandedOverPath((base / "Documents").string()));
    auto nav = pf::NavigationController::create(screen);
    windows.push_back(pf::UITestDriver::showRoot(nav));
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    // The local root stays underneath the opened folder, so going back from it leads there.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto opened = std::dynamic_pointer_cast<VLItemFolderBrowseViewControlleriPhone>(nav->topViewController());
    ASSERT_TRUE(opened && opened->isLocalContent());
    EXPECT_EQ(opened->fileOperationProxy()->currentFolder()->folderAbsUrl(), std::optional<std::string>(documents));
    // The stored folder is cleared once it was used, so coming back to this screen does not open
    // it again.
    EXPECT_FALSE(screen->localContentSubfolderForThirdParty());
}

// Browses the photo library twice. The first time the status is undetermined, so a request is made
// and answered with a refusal; the second time the stored refusal decides without a request.
// Nothing is pushed in either case.
TEST_F(FolderBrowserTest, ThePhotoLibraryIsAskedForOnceThenItsRefusalShowsTheAlert) {
    auto screen = show(1);
    auto nav = screen->navigationController();
    auto library = VLFolderItem::folderWithName(std::string("Photo Library"), std::string());
    // The flag, not the name or the empty path, marks this folder as the photo library.
    library->setIsLibraryAsset(true);
    pf::PhotoLibrary::setAuthorizationStatus(pf::PhotoAuthorizationStatus::NotDetermined);
    // Sets in advance what the user will answer, so the request made below completes without a
    // dialog.
    pf::PhotoLibrary::setRequestAnswer(pf::PhotoAuthorizationStatus::Denied);
    // Both counts are read before the first browse and later compared as differences, so they need
    // not start at zero.
    const long before = pf::PhotoLibrary::authorizationRequests();
    const std::size_t alerts = VLAlertManager::sharedManager()->alertQueue().size();
    screen->browseLocalFolder(library);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(pf::PhotoLibrary::authorizationRequests(), before + 1) << "undetermined: the user is asked";
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(pf::PhotoLibrary::authorizationStatus(), pf::PhotoAuthorizationStatus::Denied);
    screen->browseLocalFolder(library);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(pf::PhotoLibrary::authorizationRequests(), before + 1) << "denied: not asked again";
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_GT(VLAlertManager::sharedManager()->alertQueue().size(), alerts) << "the access-denied alert";
}

}  // namespace
