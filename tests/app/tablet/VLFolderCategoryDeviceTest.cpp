// The folder screen end to end: the real network manager and web-service
// client against the simulated device serving a folder tree of its own (two
// partitions, folders three deep), browsed from the partition chooser by
// tapping rows; a move into a destination chosen across three pushed
// screens reaching the device; twelve files selected, moved through the action
// bar into a folder chosen that way, counted down in the hint bar and then
// listed there (the device moving them for real); a device folder of 100
// files paged to its end, each page asked once; and a local folder of 5,000
// real files listed whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/actionbar/VLActionBarButton.h"
#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLHintBarView.h"
#include "app/actionbar/VLMenuCatalogue.h"
#include "app/connection/support/ConnectionTestSupport.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFolderContentHandler.h"
#include "app/content/VLOperationPerformer.h"
#include "app/content/VLOperationServices.h"
#include "app/core/VLFolderItem.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/phone/VLListStyleTableViewCell.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/tablet/VLFolderCategoryViewController.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLAttributedLabel.h"
#include "app/webservice/VLFileOperationAPI.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/SimDevice.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

/// The connection and network managers of the connection tests, driven from this fixture.
struct FolderDeviceManagers : conntest::ConnectionTest {
    using ConnectionTest::manager;
    using ConnectionTest::net;
    using ConnectionTest::SetUp;
    using ConnectionTest::TearDown;
    // A gtest fixture is abstract until it has a test body. The empty one lets this struct be a
    // plain member of the fixture below, which calls its SetUp and TearDown by hand.
    void TestBody() override {}
};

/// The running batches, as the data manager lists them.
struct FolderDeviceBatches : VLBatchOperationRegistry {
    // Open to the tests, which take an empty list as one half of the sign that a move has ended.
    std::vector<VLBatchOperationPtr> list;
    bool hasBatchOperations() const override { return !list.empty(); }
    std::vector<VLBatchOperationPtr> batchOperations() const override { return list; }
    void addBatchOperation(const VLBatchOperationPtr& b) override { list.push_back(b); }
    // Erases by pointer; a batch that is not in the list changes nothing.
    void removeBatchOperation(const VLBatchOperationPtr& b) override { std::erase(list, b); }
    void removeAllBatchOperation() override { list.clear(); }
};

/// A device with file control.
struct FolderDeviceOperations : VLOperationServices {
    bool isFileControlOperationSupported() const override { return true; }
    // Answers yes for any pair of strings, without comparing them.
    bool isRevisionOfAPI(const std::string&, const std::string&) const override { return true; }
};

// Titles come in listing order, one per entry: an item without a title gives an empty string and
// an entry that is no item gives "?", so the count still matches the listing. With no array behind
// the data source the result is empty.
std::vector<std::string> folderRowTitles(const VLCategoryViewController& screen) {
    std::vector<std::string> out;
    if (const pf::Array* rows = screen.dataHelper().dataSource().array()) {
        for (const auto& v : *rows) {
            auto item = v.objectAs<VLBaseItem>();
            out.push_back(item ? item->title().value_or("") : "?");
        }
    }
    return out;
}

// Makes the missing parent folders first, and replaces a file that is already there. The stream is
// a temporary, closed at the end of its statement, so the text is written out before the function
// returns.
void folderWriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// SetUp only writes the folder tree. A test that needs the device calls start() itself, after
// changing the tree as it likes; one that never calls it has a null simDevice, and TearDown then
// skips the network part.
class VLFolderCategoryDeviceTest : public tablettest::TabletTest {
protected:
    void SetUp() override {
        TabletTest::SetUp();
        // The data manager is shared by the whole process, so partitions and selected items left
        // by another test are dropped here, and again in TearDown.
        VLDataManager::sharedInstance()->removeAllPartitions();
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        library = std::filesystem::path(home_.path()) / "DeviceLibrary";
        const auto data = library / "Data";
        folderWriteFile(data / "Share" / "notes.txt", "notes");
        folderWriteFile(data / "Share" / "move.txt", "moved across three screens");
        folderWriteFile(data / "Share" / "A" / "a.txt", "a");
        folderWriteFile(data / "Share" / "A" / "B" / "b.txt", "b");
        std::filesystem::create_directories(data / "Share" / "A" / "B" / "C");
        // An empty second partition, there so that the chooser has two to offer: with a single
        // partition the screen goes straight to its contents.
        std::filesystem::create_directories(data / "Second");
        folderWriteFile(library / "library.json", "{}");
    }
    // Order matters. The device runs first because its address is needed further down, the
    // providers are set before the managers install their services, and the recorded requests are
    // cleared last.
    void start() {
        simDevice = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{library.string()});
        ASSERT_TRUE(simDevice->running());
        managers.SetUp();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        // The registry handed over is the fixture's own member, so a test can watch batches come
        // and go in its list.
        VLBatchOperationRegistryProvider::setCurrent(batches);
        VLOperationServicesProvider::setCurrent(std::make_shared<FolderDeviceOperations>());
        managers.manager->installServices();
        managers.net->installServices();
        managers.manager->updateIP(simDevice->address());
        // A good ping result is handed in directly instead of being waited for. The pings are then
        // cancelled, so the requests a test looks at are not mixed with theirs.
        managers.manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        managers.net->cancelPing();
        managers.net->cancelWakeUpPing();
        ASSERT_EQ(managers.manager->serviceOK(), 1);
        managers.manager->setCurrentDevice(device);
        // The queue is shared between tests, and a suspended queue would not start the file
        // operations added to it.
        RQEHTTPRequest::sharedFileOperationQueue()->setSuspended(false);
        // Forgets the traffic of the set-up, so that tests counting requests start from none.
        simDevice->clearRequests();
    }
    // Takes things down in the reverse sense of start(): screens first, then requests under way,
    // then the providers and managers, and the base fixture last.
    void TearDown() override {
        pf::test::advance(2);  // animated pushes and pops end before the store goes
        pf::UITestDriver::runUntilIdle();
        // Screens are detached from their windows while the services they may still call are
        // installed.
        for (const auto& window : pf::Application::sharedApplication()->windows())
            window->setRootViewController(nullptr);
        windows.clear();
        if (simDevice) {
            simDevice->reset();
            RQEHTTPRequest::sharedFileOperationQueue()->cancelAllOperations();
            // Cancelling does not empty the queue at once: an operation leaves it when it has
            // finished, so the loop runs until none is left.
            pf::test::runUntil([] { return RQEHTTPRequest::sharedFileOperationQueue()->operations().empty(); }, 10);
            managers.net->cancelAllButPing();
            managers.net->cancelWakeUpPing();
            pf::test::runUntilIdle();
            // The providers are global; left set, they would hand this fixture's objects to the
            // next test.
            VLOperationServicesProvider::setCurrent(nullptr);
            VLBatchOperationRegistryProvider::setCurrent(nullptr);
            VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
            managers.TearDown();
        }
        VLDataManager::sharedInstance()->removeAllPartitions();
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        TabletTest::TearDown();
    }
    /// Runs the main loop until the screen has its listing, woken by the device's answers.
    bool listed(VLCategoryViewController& screen) {
        // Both conditions are needed: a screen that has not begun fetching is not fetching either,
        // so there must be rows as well. An empty folder therefore never counts as listed and runs
        // into the time limit, giving false. Rows from an earlier listing would satisfy the count,
        // so callers clear them before fetching again.
        const bool done = pf::test::runUntilWoken(
            [&] {
                return !screen.fetchContentHandler()->fetchingContent() &&
                       screen.dataHelper().totalNumberOfDataSourceItems() > 0;
            },
            60);
        // The outcome is already kept in done; settling lets remaining background and main-loop
        // work finish, so callers read a screen at rest.
        contenttest::settle(threaded());
        pf::UITestDriver::runUntilIdle();
        return done;
    }
    std::shared_ptr<VLFolderCategoryViewController> showFolders(bool localContent,
                                                                std::shared_ptr<VLFolderItem> folder = nullptr) {
        // The content kind and the folder are set before the screen goes into a window, because
        // showing it is what starts the first listing. With no folder given, a device screen
        // starts at the partitions. It sits in a navigation controller so that tap() has somewhere
        // to push.
        auto screen = VLFolderCategoryViewController::create();
        screen->setIsLocalContent(localContent);
        if (folder) screen->fileOperationProxy()->setCurrentFolder(folder);
        windows.push_back(pf::UITestDriver::showRoot(pf::NavigationController::create(screen)));
        pf::UITestDriver::runUntilIdle();
        return screen;
    }
    /// Taps the row titled `title` and returns the screen it pushed.
    std::shared_ptr<VLFolderCategoryViewController> tap(VLFolderCategoryViewController& screen,
                                                        const std::string& title) {
        auto table = screen.tableView();
        // The search below recognises list-style cells alone; in another style the cast would give
        // null and the row would be passed over. The reload makes the table build its cells in
        // this style.
        screen.displayProxy()->setListStyle(VLListStyleList);
        table->reloadData();
        for (long section = 0; section < table->numberOfSections(); ++section) {
            for (long row = 0; row < table->numberOfRowsInSection(section); ++row) {
                const auto path = pf::IndexPath::indexPathForRow(row, section);
                auto cell = std::dynamic_pointer_cast<VLListStyleTableViewCell>(table->cellForRowAtIndexPath(path));
                if (!cell || !cell->representedItem() || cell->representedItem()->title() != title) continue;
                // Calls the table's selection handler directly, with the path of the matching row,
                // in place of a touch.
                screen.didSelectRowAtIndexPath(table, path);
                pf::test::advance(1);  // the push animation
                pf::UITestDriver::runUntilIdle();
                // Returns whatever is on top after the push time has passed. If nothing was pushed
                // that is the same screen again, which is why callers compare the result with the
                // screen they tapped; it is null if the top is no folder screen.
                return std::dynamic_pointer_cast<VLFolderCategoryViewController>(
                    screen.navigationController()->topViewController());
            }
        }
        // Records the failure and returns null, so callers assert on the result before using it.
        ADD_FAILURE() << "no row " << title;
        return nullptr;
    }
    std::filesystem::path library;
    std::unique_ptr<pftest::SimDevice> simDevice;
    FolderDeviceManagers managers;
    std::shared_ptr<FolderDeviceBatches> batches = std::make_shared<FolderDeviceBatches>();
};

TEST_F(VLFolderCategoryDeviceTest, ThePartitionsAndFoldersOfTheDeviceAreBrowsedByTappingRows) {
    start();
    auto chooser = showFolders(false);
    ASSERT_TRUE(listed(*chooser));
    ASSERT_EQ(VLDataManager::sharedInstance()->partitions().size(), 2u);
    EXPECT_TRUE(chooser->isInPartitionSelectionScreen());
    EXPECT_FALSE(chooser->referenceItem());
    auto rows = folderRowTitles(*chooser);
    // Sorted first, so the check does not depend on the order in which the chooser lists
    // partitions.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"Second", "Share"}));
    EXPECT_FALSE(chooser->activityOverlay()->superview());

    auto share = tap(*chooser, "Share");
    ASSERT_TRUE(share && share != chooser);
    ASSERT_TRUE(listed(*share));
    EXPECT_EQ(folderRowTitles(*share), (std::vector<std::string>{"A", "move.txt", "notes.txt"}))
        << "folders first, then files";
    auto a = tap(*share, "A");
    ASSERT_TRUE(a && a != share);
    ASSERT_TRUE(listed(*a));
    EXPECT_EQ(folderRowTitles(*a), (std::vector<std::string>{"B", "a.txt"}));
    // The chooser, "Share" and "A": a tap adds one screen and leaves those below in place.
    EXPECT_EQ(chooser->navigationController()->viewControllers().size(), 3u);
    EXPECT_FALSE(a->activityOverlay()->superview());
}

TEST_F(VLFolderCategoryDeviceTest, AMoveGoesIntoTheDestinationChosenAcrossThreePushedScreens) {
    start();
    auto chooser = showFolders(false);
    ASSERT_TRUE(listed(*chooser));
    auto share = tap(*chooser, "Share");
    ASSERT_TRUE(share);
    ASSERT_TRUE(listed(*share));
    // "move.txt" selected, then Move: the destination is chosen from here on.
    std::shared_ptr<VLBaseItem> file;
    // The item is taken from the screen's own data source, so the selection marks the very object
    // the screen lists.
    for (const auto& v : *share->dataHelper().dataSource().array()) {
        auto item = v.objectAs<VLBaseItem>();
        if (item && item->title() == std::string("move.txt")) file = item;
    }
    ASSERT_TRUE(file);
    file->setSelected(true);
    // The data manager's local playlist holds the selection. With this file as its one entry, the
    // request checked at the end must name one file.
    VLDataManager::sharedInstance()->addLocalPlaylistItem(file);
    // The proxy is put into move mode by hand here, without the action bar, and before the new
    // fetch, since it is this mode that leaves files out of the listing.
    share->fileOperationProxy()->setFileOperationType(VLFileOperationProxyMove);
    share->fileOperationProxy()->setSourceFolder(share->fileOperationProxy()->currentFolder());
    // The old rows must go before the fetch, or listed() could be satisfied by them.
    share->clearPersistentDataShowingActivity(true);
    share->fetchFirstPage();
    ASSERT_TRUE(listed(*share));
    auto up = VLFolderContentHandler::reusableNavigationFolderItem();
    ASSERT_TRUE(up);
    EXPECT_EQ(folderRowTitles(*share), (std::vector<std::string>{*up->title(), "A"}))
        << "the way up, then only folders while choosing";

    auto a = tap(*share, "A");
    ASSERT_TRUE(a);
    ASSERT_TRUE(listed(*a));
    // Outside a move "A" lists "B" and then "a.txt". With files left out, "B" comes last, after
    // the way up.
    EXPECT_EQ(folderRowTitles(*a).back(), "B");
    auto b = tap(*a, "B");
    ASSERT_TRUE(b);
    ASSERT_TRUE(listed(*b));
    // "C" is empty, and listed() waits for rows, so this screen is not waited for that way.
    auto c = tap(*b, "C");
    ASSERT_TRUE(c);
    const auto stack = chooser->navigationController()->viewControllers();
    ASSERT_EQ(stack.size(), 5u) << "chooser, the source and three pushed screens";
    // The mode and the source were set on the proxy of "Share"; finding them here shows that they
    // travel along with the pushed screens, while the destination follows the folder opened last.
    auto proxy = c->fileOperationProxy();
    EXPECT_TRUE(proxy->isMoveFileOperation());
    ASSERT_TRUE(proxy->destinationFolder());
    EXPECT_EQ(proxy->destinationFolder()->folderAbsUrl(), std::optional<std::string>("/static/Data/Share/A/B/C"));
    EXPECT_EQ(proxy->sourceFolder()->folderAbsUrl(), std::optional<std::string>("/static/Data/Share"));

    c->operationPerformer()->handleStateConfirmation();
    // The device's status polls wait on the clock: it moves on between real waits.
    auto ended = [&] {
        bool asked = false;
        for (const auto& r : simDevice->requests()) asked = asked || r.endpoint == "getOperationStatus.psp";
        return asked && batches->list.empty();
    };
    bool done = false;
    // Real waiting lets the device answer and the clock step lets the next poll fall due; neither
    // alone would get the move to its end. The loop is bounded: 120 waits of up to 0.5 make 60 at
    // most.
    for (int step = 0; step < 120 && !done; ++step) {
        done = pf::test::runUntilWoken(ended, 0.5);
        if (!done) pf::test::advance(1);
    }
    ASSERT_TRUE(done) << "the move ran on the device and ended";
    std::vector<const pftest::SimDeviceRequest*> sent;
    // This copy has to outlive sent, which holds pointers to its elements.
    const auto requests = simDevice->requests();
    for (const auto& r : requests) {
        if (r.endpoint == "fileOperation.psp") sent.push_back(&r);
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->param("operation")->value, "MOVE");
    EXPECT_EQ(sent[0]->param("destinationUrl")->value, "/static/Data/Share/A/B/C");
    // The url parameter is JSON text with the paths nested in it, here
    // {"data":{"files":["/static/Data/Share/move.txt"]}}.
    const pf::Value files = pf::JSON::JSONObjectWithString(sent[0]->param("url")->value)["data"]["files"];
    ASSERT_EQ(files.count(), 1u);
    EXPECT_EQ(files[0].stringValue(), "/static/Data/Share/move.txt");
}

/// The device moves the files for real; twelve of them wait in "Share".
class VLCategoryMoveDeviceTest : public VLFolderCategoryDeviceTest {
protected:
    void SetUp() override {
        VLFolderCategoryDeviceTest::SetUp();
        // Written before start(), next to "move.txt" and "notes.txt", so "Share" holds 14 files of
        // which the test selects these twelve.
        for (int i = 1; i <= 12; ++i) {
            folderWriteFile(library / "Data" / "Share" / ("m" + std::to_string(i) + ".txt"), std::to_string(i));
        }
    }
    // Joins the text pieces of the hint label and passes over its images, so the result can be
    // compared as plain text. It is empty while there is no text.
    static std::string moveHint(VLCategoryViewController& screen) {
        std::string text;
        const auto& bar = screen.sharedActionBarProxy()->actionBarController()->hintBarView();
        for (const auto& element : bar->hintBarlabel()->elements()) {
            if (!element->image) text += element->text();
        }
        return text;
    }
    // Keeps titles that begin with "m" and contain ".txt", which drops folders and the way up.
    // "move.txt" would match too, but it stays in "Share" and this is used on the destination. The
    // result is sorted as text for comparison with a list sorted the same way.
    static std::vector<std::string> movedTitles(const VLCategoryViewController& screen) {
        std::vector<std::string> out;
        for (const auto& title : folderRowTitles(screen)) {
            if (title.size() > 1 && title[0] == 'm' && title.find(".txt") != std::string::npos) out.push_back(title);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(VLCategoryMoveDeviceTest, TwelveFilesMovedIntoAFolderChosenAcrossPushedScreensAreListedThere) {
    start();
    // Possible only after start(), which makes the device. The checks on disk at the end depend on
    // this setting.
    simDevice->familyControl("operations", pf::Dictionary{{"apply", true}});
    auto chooser = showFolders(false);
    ASSERT_TRUE(listed(*chooser));
    auto share = tap(*chooser, "Share");
    ASSERT_TRUE(share);
    ASSERT_TRUE(listed(*share));
    std::vector<std::shared_ptr<VLBaseItem>> files;
    for (const auto& v : *share->dataHelper().dataSource().array()) {
        auto item = v.objectAs<VLBaseItem>();
        const std::string title = item ? item->title().value_or("") : "";
        // "A" and "notes.txt" fail on the first letter and "move.txt" is left out by name, leaving
        // m1 to m12.
        if (title.size() > 1 && title[0] == 'm' && title != "move.txt") files.push_back(item);
    }
    ASSERT_EQ(files.size(), 12u);
    // A long press starts the selection, taps add the rest, then Move on the action bar.
    auto bar = share->sharedActionBarProxy();
    // The long press selects the item it lands on, so the loop below starts at index 1: one
    // pressed and eleven tapped make the twelve counted after it.
    share->longPressInViewRemoteItemPressed(nullptr, files[0]);
    ASSERT_EQ(bar->actionBarState(), 1);
    for (std::size_t i = 1; i < files.size(); ++i) {
        ASSERT_TRUE(share->handleItemSelection(files[i], std::nullopt, nullptr));
    }
    ASSERT_EQ(VLDataManager::sharedInstance()->localPlaylists().size(), 12u);
    // Move is an entry of one of the bar's menus: picked there as a finger would.
    long moveMenu = -1;
    // The menu holding Move is looked up instead of being written down. The search stops at the
    // first match, and the limit of 40 ends it if there is none, leaving -1 for the assertion.
    for (long menu = 0; menu < 40 && moveMenu < 0; ++menu) {
        const auto entries = bar->retrieveMenuItemsForMenuType(menu);
        // A menu type that yields no entries is treated as an empty menu.
        for (const pf::Value& entry : entries ? *entries : pf::Array{}) {
            const pf::Dictionary* d = entry.dictionary();
            // Entries that are no dictionary, or carry no numeric type, are skipped rather than
            // read.
            const pf::Value* type = d ? d->find(kVLActionBarMenuItemTypeKey) : nullptr;
            if (type && type->isNumber() && type->integerValue() == 46) moveMenu = menu;
        }
    }
    ASSERT_GE(moveMenu, 0) << "a menu offers Move while selecting";
    // The action below is called directly, which would not show whether the entry can be picked,
    // so that is asserted first.
    ASSERT_TRUE(bar->enableMenuItemForType(46, moveMenu));
    bar->actionBarController()->didPerformActionForMenuType(46, moveMenu);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(share->fileOperationProxy()->isMoveFileOperation());
    EXPECT_EQ(bar->actionBarState(), 2) << "choosing the destination";

    // The destination: three screens down, each pushed by tapping its row.
    auto a = tap(*share, "A");
    ASSERT_TRUE(a && a != share);
    ASSERT_TRUE(listed(*a));
    auto b = tap(*a, "B");
    ASSERT_TRUE(b && b != a);
    ASSERT_TRUE(listed(*b));
    auto c = tap(*b, "C");
    ASSERT_TRUE(c && c != b);
    ASSERT_EQ(chooser->navigationController()->viewControllers().size(), 5u);
    ASSERT_TRUE(c->fileOperationProxy()->isMoveFileOperation());
    ASSERT_TRUE(c->fileOperationProxy()->destinationFolder());
    EXPECT_EQ(c->fileOperationProxy()->destinationFolder()->folderAbsUrl(),
              std::optional<std::string>("/static/Data/Share/A/B/C"));
    auto confirm = c->sharedActionBarProxy()->actionBarController()->actionBarButtonForType(53);
    ASSERT_TRUE(confirm) << "the destination screen offers the confirmation";
    // Confirmed on the action bar of the destination screen, the last one pushed, not on that of
    // "Share", where the move was started.
    c->sharedActionBarProxy()->actionBarController()->didPerformAction(confirm);

    // The device completes one file per status poll, which waits on the clock.
    std::vector<std::string> hints;
    // Records a text only when it is not empty and differs from the last one noted, so hints
    // becomes the sequence of changes however often this runs.
    auto note = [&] {
        const std::string text = moveHint(*c);
        if (!text.empty() && (hints.empty() || hints.back() != text)) hints.push_back(text);
    };
    auto ended = [&] {
        bool polled = false;
        for (const auto& r : simDevice->requests()) polled = polled || r.endpoint == "getOperationStatus.psp";
        return polled && batches->list.empty();
    };
    bool done = false;
    for (int step = 0; step < 60 && !done; ++step) {
        // Each step ends with the reply of its poll, seen in the hint bar.
        const std::string before = moveHint(*c);
        // Waits for the hint to change before the clock moves on by one poll interval. Taking one
        // reply at a time lets a count be noted before the next replaces it. The wait also ends
        // with the move itself, when no further change may come.
        pf::test::runUntilWoken([&] { return moveHint(*c) != before || ended(); }, 2);
        note();
        done = ended();
        if (!done) pf::test::advance(VLFileOperationAPI::kPollInterval);
    }
    ASSERT_TRUE(done) << "the move ran on the device and ended";
    pf::UITestDriver::runUntilIdle();
    // The closing text may arrive after the loop's last note, while the main loop runs idle, so it
    // is noted once more.
    note();
    ASSERT_GE(hints.size(), 3u);
    // Searching backwards from position 0 can match at the start alone, so this is a "begins with"
    // test on the hint before the closing one.
    EXPECT_EQ(hints[hints.size() - 2].rfind("Remaining to move", 0), 0u) << "the running count came first";
    EXPECT_NE(std::find(hints.begin(), hints.end(), "Remaining to move 12 item(s)."), hints.end());
    EXPECT_EQ(hints.back(), "Remaining to move 0 item(s). Operation complete.");

    // The finished move refreshes the destination, which now lists the twelve.
    std::vector<std::string> expected;
    for (int i = 1; i <= 12; ++i) expected.push_back("m" + std::to_string(i) + ".txt");
    // Text order, not number order: m1, m10, m11, m12, m2 and so on, as movedTitles() also gives.
    std::sort(expected.begin(), expected.end());
    bool shown = false;
    for (int step = 0; step < 30 && !shown; ++step) {
        shown = pf::test::runUntilWoken([&] { return movedTitles(*c) == expected; }, 0.5);
        if (!shown) pf::test::advance(1);
    }
    EXPECT_TRUE(shown) << "the destination lists the moved files";
    // Checks the same thing as the line above, but a failure here prints the titles found.
    EXPECT_EQ(movedTitles(*c), expected);
    for (const auto& name : expected) {
        EXPECT_TRUE(std::filesystem::exists(library / "Data" / "Share" / "A" / "B" / "C" / name)) << name;
        // Being gone from the source is what tells a move from a copy.
        EXPECT_FALSE(std::filesystem::exists(library / "Data" / "Share" / name)) << name;
    }
}

// A local folder needs no device, so start() is not called. Nothing here asks for a further page
// either: the full count must arrive from showing the screen alone.
TEST_F(VLFolderCategoryDeviceTest, AFiveThousandFileLocalFolderIsListedWhole) {
    const auto big = std::filesystem::path(home_.path()) / "Documents" / "Big";
    std::filesystem::create_directories(big);
    constexpr int kFiles = 5000;
    for (int i = 0; i < kFiles; ++i) std::ofstream(big / ("file" + std::to_string(i) + ".txt")) << i;
    auto folder = VLFolderItem::folderWithName(std::string("Big"), big.string());
    auto screen = showFolders(true, folder);
    ASSERT_TRUE(pump([&] { return screen->dataHelper().totalNumberOfDataSourceItems() == kFiles; }));
    EXPECT_EQ(screen->dataHelper().allCount(), kFiles);
    EXPECT_FALSE(screen->activityOverlay()->superview());
    EXPECT_GT(screen->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(VLFolderCategoryDeviceTest, ADeviceFolderLongerThanAPageIsPagedToItsEnd) {
    constexpr int kFiles = 100;
    // Removes the tree SetUp wrote, so that "Long" is the single partition and the screen opens on
    // its contents. This has to happen before start().
    std::filesystem::remove_all(library / "Data");
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        // Three digits with leading zeros make text order equal number order, so the first and
        // last rows can be checked as file000 and file099.
        std::snprintf(name, sizeof name, "file%03d.txt", i);
        folderWriteFile(library / "Data" / "Long" / name, std::to_string(i));
    }
    start();
    auto screen = showFolders(false);
    ASSERT_TRUE(listed(*screen));
    ASSERT_EQ(VLDataManager::sharedInstance()->partitions().size(), 1u) << "the one partition shows its contents";
    // The count is already 100 with further pages still to fetch: it is the size of the folder,
    // not the number of rows loaded so far.
    ASSERT_EQ(screen->dataHelper().allCount(), kFiles);
    // The limit of 20 pages keeps a screen that always offers another page from looping for ever;
    // the check after the loop would then fail.
    for (int page = 0; page < 20 && screen->nextPageAvailable(); ++page) {
        ASSERT_TRUE(screen->getNextPage());
        // Fetching until the page is in: a second ask would replace the first.
        EXPECT_TRUE(screen->fetchContentHandler()->fetchingContent());
        ASSERT_TRUE(pf::test::runUntilWoken([&] { return !screen->fetchContentHandler()->fetchingContent(); }, 60));
        contenttest::settle(threaded());
        pf::UITestDriver::runUntilIdle();
    }
    EXPECT_FALSE(screen->nextPageAvailable());
    const auto rows = folderRowTitles(*screen);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kFiles));
    EXPECT_EQ(rows.front(), "file000.txt");
    EXPECT_EQ(rows.back(), "file099.txt");
    long pages = 0;
    for (const auto& r : simDevice->requests()) {
        // Matches the folder's path in its encoded form, where the slash is %2F, so listings of
        // other folders are not counted.
        pages += r.endpoint == "folderViewAllFiles.psp" && r.target.find("Data%2FLong") != std::string::npos ? 1 : 0;
    }
    // Division rounded up: with 30 to a page, for example, (100 + 29) / 30 = 4. The first page,
    // fetched on showing the screen, is among those counted.
    EXPECT_EQ(pages, (kFiles + screen->pageSize() - 1) / screen->pageSize()) << "each page asked once";
}

/// Pages a listing to its end, each page waited for.
void folderPageToEnd(VLCategoryViewController& screen, const std::function<void()>& settle) {
    for (int page = 0; page < 20 && screen.nextPageAvailable(); ++page) {
        ASSERT_TRUE(screen.getNextPage());
        ASSERT_TRUE(pf::test::runUntilWoken([&] { return !screen.fetchContentHandler()->fetchingContent(); }, 60));
        // Handed in by the caller because threaded() belongs to the fixture and a free function
        // cannot reach it.
        settle();
    }
    EXPECT_FALSE(screen.nextPageAvailable());
}

// The listing kept between pages is the one the screen showed: a move started
// on it lists the way up and the folders alone, and the move left lists every
// folder and file once, with no way up, however often the folders come along.
TEST_F(VLFolderCategoryDeviceTest, AMoveChosenOnAPagedFolderListsTheWayUpThenTheWholeFolderAgain) {
    // With the two files and the folder "A" from SetUp and "Z" below, "Share" has 44 entries,
    // enough to need a second page.
    constexpr int kExtra = 40;
    for (int i = 0; i < kExtra; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%02d.txt", i);
        folderWriteFile(library / "Data" / "Share" / name, name);
    }
    // Ignoring case, "Z" comes after the file names, so finding it second shows that folders are
    // put ahead of files and not merely sorted among them.
    std::filesystem::create_directories(library / "Data" / "Share" / "Z");
    start();
    auto settle = [&] {
        contenttest::settle(threaded());
        pf::UITestDriver::runUntilIdle();
    };
    auto chooser = showFolders(false);
    ASSERT_TRUE(listed(*chooser));
    auto share = tap(*chooser, "Share");
    ASSERT_TRUE(share);
    ASSERT_TRUE(listed(*share));
    folderPageToEnd(*share, settle);
    // The expected order: both folders, f00 to f39, then the two files from SetUp. It is used
    // before the move and again after it.
    std::vector<std::string> whole{"A", "Z"};
    for (int i = 0; i < kExtra; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%02d.txt", i);
        whole.push_back(name);
    }
    whole.push_back("move.txt");
    whole.push_back("notes.txt");
    EXPECT_EQ(folderRowTitles(*share), whole) << "two pages, the folders once";

    std::shared_ptr<VLBaseItem> file;
    for (const auto& v : *share->dataHelper().dataSource().array()) {
        auto item = v.objectAs<VLBaseItem>();
        if (item && item->title() == std::string("move.txt")) file = item;
    }
    ASSERT_TRUE(file);
    file->setSelected(true);
    VLDataManager::sharedInstance()->addLocalPlaylistItem(file);
    share->fileOperationProxy()->setFileOperationType(VLFileOperationProxyMove);
    share->fileOperationProxy()->setSourceFolder(share->fileOperationProxy()->currentFolder());
    share->clearPersistentDataShowingActivity(true);
    share->fetchFirstPage();
    ASSERT_TRUE(listed(*share));
    auto up = VLFolderContentHandler::reusableNavigationFolderItem();
    ASSERT_TRUE(up);
    EXPECT_EQ(folderRowTitles(*share), (std::vector<std::string>{*up->title(), "A", "Z"}));
    // The folders and the way up fit in one listing, so the paging state left from the full
    // listing must not offer more.
    EXPECT_FALSE(share->nextPageAvailable());

    // Leaving the mode makes the screen fetch again by itself; the test does not ask for a first
    // page here, it only waits for one.
    share->dropFileOperationMode();
    ASSERT_TRUE(listed(*share));
    // Paged to the end once more, since a folder repeated by a later page would show up only then.
    folderPageToEnd(*share, settle);
    EXPECT_EQ(folderRowTitles(*share), whole) << "no way up, nothing twice";
}

}  // namespace
