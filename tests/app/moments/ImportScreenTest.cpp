// The "Open File" import screen against the simulated device: the device's
// real folders below its single partition, going down and up, new folders
// (made, refused as existing, refused otherwise), and the import of a picked
// file into the shown folder through the application's import upload.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>

#include "ImportTestSupport.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLUtils.h"
#include "app/moments/VLDocumentPickerConstants.h"
#include "app/moments/VLDocumentPickerNavigationController.h"
#include "app/moments/VLImportPresentation.h"
#include "app/moments/VLNewFolderAlertControllerOrientation.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/tablet/VLMainViewController.h"
#include "app/toolkit/VLToastNotificationView.h"
#include "app/transfers/PNXOperationsPerformer.h"
#include "app/transfers/VLNetManager+Import.h"
#include "app/transfers/VLUploadOperation.h"
#include "app/transfers/VLZRVOperationsPerformer.h"
#include "extensions/shared/VLEAPIVersionsManager.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEFolderItem.h"
#include "extensions/shared/VLEParentTableViewCell.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ClockListener.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/system/Analytics.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

/// A real-time bound on waiting for the simulated device: a guard against hangs only.
constexpr double kImportPeerBound = 30;

/// The device's library: one partition, "Drive", holding two folders and a file.
struct ImportDeviceLibrary {
    // Holds the files the simulated device serves. SetUp hands its path to the device, so it has
    // to stay in place for as long as the device runs.
    pftest::TempDir folder;
    // Builds the whole tree before any device starts. create_directories makes the missing parents
    // too, so Drive exists when readme.txt is written into it. The tests rely on this exact
    // content: Drive lists as Alpha, Docs, readme.txt, Alpha holds just Beta, and Beta is empty.
    // Another entry here changes the row numbers that the tests pass to select.
    ImportDeviceLibrary() {
        pftest::writeFile(folder.path() + "/library.json", R"({"songs": []})");
        fs::create_directories(folder.path() + "/Data/Drive/Alpha/Beta");
        fs::create_directories(folder.path() + "/Data/Drive/Docs");
        pftest::writeFile(folder.path() + "/Data/Drive/readme.txt", "read me");
    }
    // Turns a path below the device's data folder into the path on the host's disk, so a test can
    // read what an upload stored. The argument has no leading slash: "Drive/Alpha/x.pdf" becomes
    // the folder's path followed by /Data/Drive/Alpha/x.pdf.
    std::string stored(const std::string& devicePath) const { return folder.path() + "/Data/" + devicePath; }
};

/// A device whose web service asks for credentials, reached on the local network.
class ImportProtectedDevice final : public pf::Observable, public VLEZRVAccessProtocol {
public:
    explicit ImportProtectedDevice(std::string address) : address_(std::move(address)) {}
    std::optional<std::string> zrvDeviceName() const override { return std::string("Guarded"); }
    std::optional<std::string> zrvDeviceAddress() const override { return address_; }
    std::optional<std::string> zrvDeviceSerial() const override { return std::string("GUARD-1"); }
    std::optional<std::string> zrvDeviceSSID() const override { return std::string("Guarded"); }
    unsigned long zrvDeviceNetworkType() const override { return kVLEZRVDeviceNetworkTypeWired; }
    // Builds a new object on every call. The user and password have to match the pair given to
    // requireBasicAuth in the credentials test, and the header expected there is made from the
    // same pair.
    std::shared_ptr<VLEZRVAuthenticationInfo> zrvAuthenticationInfo() const override {
        auto info = std::make_shared<VLEZRVAuthenticationInfo>();
        info->setUser(std::string("admin"));
        info->setPassword(std::string("pa55"));
        return info;
    }
    void saveItemToUserDefaults() override {}
    // The reachability is constant and the setter below discards its argument, so nothing written
    // during a test changes what is read back.
    unsigned long zrvDeviceReachability() const override { return 1; }
    void setZrvDeviceReachability(unsigned long) override {}
    // The item is its own observable, which is why the class also derives from pf::Observable.
    pf::Observable& zrvObservable() override { return *this; }

private:
    std::string address_;
};

// Runs one simulated device per test, together with the screen that talks to it. Much of what
// SetUp installs is process-wide (reachability model, upload manager, disk space reader,
// environment, widgets, API versions), so each addition there needs its counterpart in TearDown,
// or later tests in the same process inherit it.
class ImportScreenTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        pf::NetworkReachability::setModel(std::make_shared<importtest::ReachableModel>());
        // The library member has already written its files by now, because members are constructed
        // before SetUp runs, so the first listing finds the complete tree.
        device = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{library.folder.path()});
        // A failure here ends SetUp early and skips the test body, but TearDown still runs. That
        // is why TearDown tests manager for null before using it.
        ASSERT_TRUE(device->running());
        VLEAPIVersionsManager::resetSharedInstance();
        VLNetManagerImport::setSharedInstance(VLNetManagerImport::create());
        // Reports 1 << 40 bytes (1,099,511,627,776, one tebibyte) as free, so the uploads' view of
        // the disk does not depend on the machine running the tests.
        VLUploadOperation::setFreeDiskSpaceReader([] { return std::uint64_t(1) << 40; });
        // Needs the running device, since the item is built from the address the device listens
        // on. The name given here is what the device row shows after the partition's title.
        drive = importtest::lanDevice("SIM-93", device->address());
        environment->applicationDevice = drive;
        // The application already talks to this device: Import switches nothing.
        environment->ipAddress = device->address();
        VLImportEnvironment::install(environment);
        VLImportWidgets::install(widgets);
        // The tests drive this manager and not VLEDeviceManager::sharedManager(). The tests that
        // reach the shared one have to clear it themselves, as TearDown knows just this one.
        manager = VLEDeviceManager::create();
        VLInstallPNXOperationsPerformer(*manager);
    }
    // The order matters: the screen and its container go first, then the current device is
    // cleared, then the main loop runs dry while the manager and the simulated device still exist.
    // Work that was already queued therefore still finds both. The device is stopped last.
    void TearDown() override {
        screen.reset();
        navigation.reset();
        if (manager) manager->setCurrentDevice(nullptr);
        pf::test::runUntilIdle();
        manager.reset();
        VLNetManagerImport::setSharedInstance(nullptr);
        VLUploadOperation::setFreeDiskSpaceReader(nullptr);
        // Puts new default objects in place of the recorders, which the fixture's members would
        // otherwise share with the process after the test has ended.
        VLImportEnvironment::install(std::make_shared<VLImportAppEnvironment>());
        VLImportWidgets::install(std::make_shared<VLImportAppWidgets>());
        VLEAPIVersionsManager::resetSharedInstance();
        pf::NetworkReachability::setModel(nullptr);
        device.reset();
    }

    /// Shows the screen as the browse screen does and waits for the partition's listing.
    void showScreen() {
        // Replaces the screen and container of an earlier call, so a test can call showScreen
        // again to start over with the same manager, as the toolbar test does for each of its
        // cases.
        screen = VLDocumentPickerUploaderViewController::create(manager);
        screen->setDelegate(browse);
        navigation = VLDocumentPickerNavigationController::create(screen);
        pf::UITestDriver::showRoot(navigation);
        // A fatal assertion leaves just this helper, not the calling test. After a timeout the
        // failure is recorded and the caller's next lines still run.
        ASSERT_TRUE(waitForListing());
    }
    // Returns false when the bound runs out, so callers have to assert the result. It can follow
    // select directly: choosing a folder clears isContentLoaded before select returns, so the
    // previous listing cannot satisfy the wait.
    bool waitForListing() {
        return pf::test::runUntilWoken([&] { return screen->isContentLoaded() && screen->hasNavigationItems(); },
                                       kImportPeerBound);
    }
    // Section 1 holds the folder's contents, with "Up" as the first row below the partition.
    // Section 0 holds the device row.
    std::vector<std::string> folderRows() { return importtest::rowTexts(*screen, screen->contentTableView, 1); }
    // The row counts what is shown at the moment of the call. On the partition row 0 is "Alpha";
    // inside Alpha row 0 is "Up" and "Beta" is row 1.
    void select(long row) {
        screen->didSelectRowAtIndexPath(screen->contentTableView, pf::IndexPath::indexPathForRow(row, 1));
    }
    // Titles from the outermost folder inwards, without the partition itself: inside Beta this
    // gives Alpha, Beta, and on the partition an empty list.
    std::vector<std::string> hierarchy() {
        std::vector<std::string> out;
        for (const auto& folder : screen->parentHierarchy()) out.push_back(folder->title);
        return out;
    }
    // Counts over the device's whole request log, which starts with the test. To check a single
    // step, take the count before it and compare the difference afterwards. Each comparison adds 1
    // or 0.
    long count(const std::string& endpoint) {
        long n = 0;
        for (const auto& r : device->requests()) n += r.endpoint == endpoint;
        return n;
    }
    // Looks at the top level of the temporary directory and keeps names ending in exactly ".pdf".
    // Import copies keep the extension of their source, so this finds them as long as a test picks
    // a .pdf file.
    std::vector<std::string> temporaryImportCopies() {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(pf::Home::temporaryDirectory()))
            if (entry.path().extension() == ".pdf") out.push_back(entry.path().filename().string());
        return out;
    }
    // Null means either that nothing is presented or that the presented controller is of another
    // kind. The screen must exist when this is called.
    std::shared_ptr<pf::AlertController> presentedAlert() {
        return std::dynamic_pointer_cast<pf::AlertController>(screen->presentedViewController());
    }

    // Declared before the device so that it is destroyed after it, and the served folder outlasts
    // the server even if TearDown did not get to reset the device.
    ImportDeviceLibrary library;
    std::unique_ptr<pftest::SimDevice> device;
    // Kept as a member because an import lets the manager's device go, and a test that imports
    // more than once has to set it again.
    std::shared_ptr<VLPelloranNetworkItem> drive;
    // This recorder and the widgets below are shared with the process-wide slots that SetUp fills,
    // so what the screen does through those slots can be read here.
    std::shared_ptr<importtest::RecordingImportEnvironment> environment =
        std::make_shared<importtest::RecordingImportEnvironment>();
    std::shared_ptr<importtest::RecordingImportWidgets> widgets =
        std::make_shared<importtest::RecordingImportWidgets>();
    std::shared_ptr<importtest::RecordingUploaderDelegate> browse =
        std::make_shared<importtest::RecordingUploaderDelegate>();
    std::shared_ptr<VLEDeviceManager> manager;
    std::shared_ptr<VLDocumentPickerUploaderViewController> screen;
    std::shared_ptr<VLDocumentPickerNavigationController> navigation;
};

// Walks the tree with a table of steps. Each step starts where the one before it ended, so the
// steps cannot be reordered or run alone.
TEST_F(ImportScreenTest, FoldersAreWalkedDownAndUpBelowThePartitionWithTheButtonsFollowing) {
    showScreen();
    ASSERT_TRUE(manager->rootPartition());
    EXPECT_EQ(manager->rootPartition()->title, "Drive");
    EXPECT_EQ(importtest::rowTexts(*screen, screen->contentTableView, 0), std::vector<std::string>{"Drive SIM-93"});
    EXPECT_EQ(folderRows(), (std::vector<std::string>{"Alpha", "Docs", "readme.txt"}));
    EXPECT_TRUE(screen->isCurrentLocationRootPartition());
    // Nothing can be imported into the partition itself, but a folder can be made there. Import
    // becomes available one level down.
    EXPECT_FALSE(screen->importButton->isEnabled());
    EXPECT_TRUE(screen->createFolderButton->isEnabled());
    EXPECT_TRUE(screen->activityOverlayView->isHidden());

    // The row is an index into the rows of the previous step, while rows, parents and
    // importEnabled describe the screen after it. Step two picks row 1 because row 0 is "Up" by
    // then, and both ways up pick row 0.
    struct Step {
        const char* label;
        long row;
        std::vector<std::string> rows;
        std::vector<std::string> parents;
        bool importEnabled;
    };
    const std::vector<Step> steps{
        {"down into Alpha", 0, {"Up", "Beta"}, {"Alpha"}, true},
        {"down into Beta, which is empty", 1, {"Up", "No contents available"}, {"Alpha", "Beta"}, true},
        {"up: Alpha, the parent list cut after it", 0, {"Up", "Beta"}, {"Alpha"}, true},
        {"up: the partition again", 0, {"Alpha", "Docs", "readme.txt"}, {}, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        select(step.row);
        // Checked before the main loop turns: the tap itself has to drop the loaded state, or the
        // wait below would accept the old rows.
        EXPECT_FALSE(screen->isContentLoaded());
        ASSERT_TRUE(waitForListing());
        EXPECT_EQ(folderRows(), step.rows);
        EXPECT_EQ(hierarchy(), step.parents);
        EXPECT_EQ(screen->importButton->isEnabled(), step.importEnabled);
        EXPECT_TRUE(screen->createFolderButton->isEnabled());
    }
    // The listings asked for the folders by their device paths.
    std::vector<std::string> asked;
    // The log holds five listings, one for showing the screen and one per step. Alpha and Drive
    // each appear twice, so going up asks the device again and does not reuse the earlier answer.
    for (const auto& r : device->requests())
        if (r.endpoint == "directoryList.psp" && r.param("url")) asked.push_back(r.param("url")->value);
    EXPECT_EQ(asked, (std::vector<std::string>{"/static/Data/Drive", "/static/Data/Drive/Alpha",
                                               "/static/Data/Drive/Alpha/Beta", "/static/Data/Drive/Alpha",
                                               "/static/Data/Drive"}));
    // A file's row leads nowhere.
    const long before = count("directoryList.psp");
    // The walk ended on the partition, where there is no "Up" row, so row 2 is readme.txt. A
    // folder's tap clears isContentLoaded at once, so the flag staying true shows without waiting
    // that no listing began.
    select(2);
    EXPECT_TRUE(screen->isContentLoaded());
    EXPECT_EQ(count("directoryList.psp"), before);
}

// A missing colour equals nothing, not even another missing one, so a label without a colour fails
// the check and does not pass by accident.
bool importSameColor(const pf::ColorPtr& a, const pf::ColorPtr& b) {
    return a && b && a->isEqual(*b);
}

TEST_F(ImportScreenTest, TheRowsAreTheExtensionCoresCellsFilledByKind) {
    // Named images are registered for the process, so the name is taken out again once the folder
    // cells have been checked.
    pf::Image::registerNamed("default-folder-sq", {32, 32});
    showScreen();
    // Asks the screen for the cell as the table would, so each call returns a freshly filled cell
    // whether or not the row is visible.
    auto row = [&](long index) {
        return screen->cellForRowAtIndexPath(screen->contentTableView, pf::IndexPath::indexPathForRow(index, 1));
    };
    struct Case {
        long row;
        const char* name;
        bool folder;
    };
    for (const Case c : {Case{0, "Alpha", true}, Case{1, "Docs", true}, Case{2, "readme.txt", false}}) {
        SCOPED_TRACE(c.name);
        auto cell = std::dynamic_pointer_cast<VLEContentTableViewCell>(row(c.row));
        ASSERT_TRUE(cell);
        // The cell hands out weak references to its subviews. Locking them once gives the checks
        // below plain pointers, and the assertion after it stops the test if one of them is
        // missing.
        auto name = cell->contentNameLabel.lock();
        auto type = cell->contentTypeLabel.lock();
        auto size = cell->contentSizeLabel.lock();
        auto thumbnail = cell->thumbnailImageView.lock();
        ASSERT_TRUE(name && type && size && thumbnail);
        EXPECT_EQ(name->text(), c.name);
        EXPECT_FALSE(type->text().empty());
        // The size belongs to files: the label is hidden for Alpha and Docs and shown for
        // readme.txt.
        EXPECT_EQ(size->isHidden(), c.folder);
        if (c.folder) {
            ASSERT_TRUE(thumbnail->image());
            EXPECT_EQ(thumbnail->image()->name(), "default-folder-sq");
            EXPECT_TRUE(importSameColor(name->textColor(), shareExtensionBlueColor()));
            EXPECT_TRUE(importSameColor(type->textColor(), shareExtensionGreyColor()));
            EXPECT_EQ(cell->accessoryType(), pf::TableViewCellAccessoryType::DisclosureIndicator);
        } else {
            // A file is listed but cannot be chosen, so all three labels are greyed out and the
            // cell has neither a selection style nor a disclosure arrow.
            for (const auto& label : {name, type, size})
                EXPECT_TRUE(importSameColor(label->textColor(), disabledTextColor()));
            EXPECT_EQ(cell->selectionStyle(), pf::TableViewCellSelectionStyle::None);
            EXPECT_EQ(cell->accessoryType(), pf::TableViewCellAccessoryType::None);
        }
    }
    // A file's row reused for a folder: the size goes, the folder's colours come back.
    auto file = row(2);
    // A second table whose factory returns the already filled file cell, which forces the screen
    // to fill Alpha's row over a file's leftovers.
    auto pool = pf::TableView::create();
    pool->registerCellFactory([file](const std::string&) { return file; }, kVLImportContentBrowsingCellIdentifier);
    auto reused = std::dynamic_pointer_cast<VLEContentTableViewCell>(
        screen->cellForRowAtIndexPath(pool, pf::IndexPath::indexPathForRow(0, 1)));
    // Without this the checks below could pass on a new cell that never held a file.
    ASSERT_EQ(reused, file);
    EXPECT_EQ(reused->contentNameLabel.lock()->text(), "Alpha");
    EXPECT_TRUE(reused->contentSizeLabel.lock()->isHidden());
    EXPECT_TRUE(importSameColor(reused->contentNameLabel.lock()->textColor(), shareExtensionBlueColor()));

    select(0);
    ASSERT_TRUE(waitForListing());
    // Below the partition the first row is a different cell class, so casting it to the content
    // cell would give null.
    auto up = std::dynamic_pointer_cast<VLEParentTableViewCell>(row(0));
    ASSERT_TRUE(up);
    EXPECT_EQ(up->title(), "Up");
    pf::Image::unregisterNamed("default-folder-sq");

    // A file's size as the listing gives it.
    auto report = VLEFileItem::create(pf::Dictionary{
        {"title", "Report.pdf"}, {"url", "/static/Data/Drive/Report.pdf"}, {"approxFileSize", "1.2 MB"}});
    // Calls the application's widgets directly, without a table. The size text is passed on
    // exactly as the listing wrote it, and the type shows the file's extension in capitals:
    // Report.pdf gives .PDF.
    auto cell = std::dynamic_pointer_cast<VLEContentTableViewCell>(VLImportAppWidgets().contentCell(nullptr, *report));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->contentSizeLabel.lock()->text(), "1.2 MB");
    EXPECT_FALSE(cell->contentSizeLabel.lock()->isHidden());
    EXPECT_EQ(cell->contentTypeLabel.lock()->text(), ".PDF");
}

// Compares two kinds of failure. A broken connection brings an alert and keeps the old rows; an
// answer that says FAIL empties the rows and brings no alert.
TEST_F(ImportScreenTest, AFailedListingOffersRetryAndARefusedOneShowsNoRows) {
    showScreen();
    // Set after the first listing has arrived, so it hits the request for Alpha. The retry further
    // down gets a normal answer.
    device->closeConnection("directoryList.psp");
    select(0);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return presentedAlert() != nullptr; }, kImportPeerBound));
    EXPECT_EQ(presentedAlert()->message(), "Can't load the folder list from the storage device.");
    EXPECT_TRUE(screen->activityOverlayView->isHidden());
    // The rows of the partition stay until an answer replaces them.
    EXPECT_EQ(folderRows(), (std::vector<std::string>{"Alpha", "Docs", "readme.txt"}));
    // Retry asks again, and the folder shows.
    ASSERT_TRUE(pf::UITestDriver::answerAlert("Retry"));
    // The alert's way out takes its animation.
    pf::UITestDriver::advance(1);
    // Waits on the rows themselves, since the partition's three rows stay in place until the
    // answer for Alpha replaces them.
    ASSERT_TRUE(pf::test::runUntilWoken(
        [&] {
            return folderRows() == std::vector<std::string>{"Up", "Beta"};
        },
        kImportPeerBound));

    device->replyWithStat("directoryList.psp", std::string("FAIL"));
    // Row 1 is Beta, because the retry left the screen inside Alpha with "Up" above it.
    select(1);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return screen->isContentLoaded(); }, kImportPeerBound));
    // Neither "Up" nor "No contents available".
    EXPECT_EQ(folderRows(), std::vector<std::string>{});
    EXPECT_FALSE(presentedAlert());
}

// The toolbar follows the list of calls the device says it supports. Both cases are alike except
// for createFolder in that list.
TEST_F(ImportScreenTest, TheToolbarOffersNewFolderOnlyWhenTheDeviceMakesFolders) {
    struct Case {
        const char* label;
        std::vector<std::string> calls;
        std::size_t items;
    };
    const std::vector<Case> cases{
        {"createFolder listed", {"upload", "createFolder", "fileOperation"}, 3},
        {"createFolder missing", {"upload", "fileOperation"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Drops the list of calls learned from the device, and the line below drops the device, so
        // that the second case has to ask again and does not see the first case's answer.
        VLEAPIVersionsManager::resetSharedInstance();
        manager->setCurrentDevice(nullptr);
        pf::Array items;
        for (const auto& call : c.calls)
            items.push_back(pf::Dictionary{{"name", call}, {"compatibleRevision", "1"}, {"revisionAPI", "1"}});
        // Has to be in place before the screen is shown, so that the answer it gets is this case's
        // list.
        device->replaceData("getAPIVersions.psp", pf::Dictionary{{"items", items}});
        showScreen();
        // The list of calls is a separate request from the folder listing that showScreen waits
        // for. Once it has arrived, the main loop runs dry so that the toolbar can take it up
        // before it is examined.
        ASSERT_TRUE(pf::test::runUntilWoken(
            [] { return VLEAPIVersionsManager::sharedInstance()->availableAPIs() != nullptr; }, kImportPeerBound));
        pf::test::runUntilIdle();
        const auto& toolbar = screen->toolbarComponent->items();
        EXPECT_EQ(toolbar.size(), c.items);
        // The button has to be there in the case with three items and absent in the one with two.
        // Import is the last item either way.
        EXPECT_EQ(std::find(toolbar.begin(), toolbar.end(), screen->createFolderButton) != toolbar.end(), c.items == 3);
        EXPECT_EQ(toolbar.back(), screen->importButton);
    }
}

// The recording widgets do not wait for a user: each alert the screen asks for is added to
// widgets->alerts, and the test answers it by calling the alert's delegate.
TEST_F(ImportScreenTest, ANewFolderIsMadeThenListedFiveSecondsLaterAndAnExistingNameIsAskedAgain) {
    showScreen();
    screen->onCreateFolder();
    ASSERT_EQ(widgets->alerts.size(), 1u);
    EXPECT_EQ(screen->presentedViewController(), widgets->alerts[0]->controller);
    EXPECT_FALSE(widgets->alerts[0]->duplicate);

    const long listings = count("directoryList.psp");
    // The alert goes, the content counts as not loaded and both buttons go off within this call,
    // before the device has answered, so the checks below need no wait.
    widgets->alerts[0]->delegate.lock()->controllerDidSaveWithFolderName("Fresh Start");
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(screen->isContentLoaded());
    EXPECT_FALSE(screen->importButton->isEnabled());
    EXPECT_FALSE(screen->createFolderButton->isEnabled());
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return count("createFolder.psp") == 1; }, kImportPeerBound));
    // The device's answer is in once the relisting waits on the clock.
    const double madeAt = pf::Clock::current().now();
    ASSERT_TRUE(pf::test::runUntilWoken(
        [&] { return pf::ClockListener::earliestDeadlineAfter(madeAt) <= madeAt + kVLImportRelistAfterNewFolderDelay; },
        kImportPeerBound));
    // One copy of the log, so that the iterators passed to find_if and the comparison with end()
    // belong to the same list.
    const auto made = device->requests();
    const auto create =
        std::find_if(made.begin(), made.end(), [](const auto& r) { return r.endpoint == "createFolder.psp"; });
    ASSERT_NE(create, made.end());
    ASSERT_TRUE(create->param("folders"));
    // The request carries a JSON array of full device paths: the shown folder, a slash and the
    // typed name.
    EXPECT_EQ(create->param("folders")->value, R"(["/static/Data/Drive/Fresh Start"])");
    // Not listed again before the device had its five seconds.
    EXPECT_EQ(count("directoryList.psp"), listings);
    // Closes in on the delay from both sides: after 4.9 seconds there is no new request, and the
    // last 0.1 completes the five.
    pf::UITestDriver::advance(4.9);
    EXPECT_EQ(count("directoryList.psp"), listings);
    pf::UITestDriver::advance(0.1);
    // Checked before the wait, so New Folder comes back when the delay ends and not when the new
    // listing arrives.
    EXPECT_TRUE(screen->createFolderButton->isEnabled());
    ASSERT_TRUE(waitForListing());
    EXPECT_EQ(count("directoryList.psp"), listings + 1);

    // The device already has "Docs": the alert comes back with the name (the device records it as code 2).
    screen->onCreateFolder();
    ASSERT_EQ(widgets->alerts.size(), 2u);
    widgets->alerts[1]->delegate.lock()->controllerDidSaveWithFolderName("Docs");
    // The second alert is the one answered above. The third is opened by the screen itself once
    // the device has refused the name, and it carries that name as its duplicate.
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return widgets->alerts.size() == 3; }, kImportPeerBound));
    EXPECT_EQ(widgets->alerts[2]->duplicate, std::optional<std::string>("Docs"));
    EXPECT_EQ(screen->presentedViewController(), widgets->alerts[2]->controller);
    // Sends the same folder to the device directly, past the screen, to show which answer led to
    // the third alert.
    const pf::Value answer = device->post("/createFolder.psp", R"(folders=["/static/Data/Drive/Docs"])").json();
    EXPECT_EQ(answer["data"]["failedFolders"][0]["failCode"].integerValue(), 2);

    // Cancel lists the folder again.
    const long beforeCancel = count("directoryList.psp");
    // The count is taken before cancelling, so exactly one more listing has to follow.
    widgets->alerts[2]->delegate.lock()->controllerDidCancel();
    ASSERT_TRUE(
        pf::test::runUntilWoken([&] { return count("directoryList.psp") == beforeCancel + 1; }, kImportPeerBound));
}

TEST_F(ImportScreenTest, TheApplicationsOwnNewFolderAlertMakesTheFolderAndComesBackWithATakenName) {
    VLImportWidgets::install(std::make_shared<VLImportAppWidgets>());  // the real alert of the interface file
    showScreen();
    screen->onCreateFolder();
    // The fixture's recorder is no longer installed in this test, so the alert is found through
    // the screen that presents it.
    auto alert = std::dynamic_pointer_cast<VLNewFolderAlertControllerOrientation>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->duplicateFolderName());
    // Goes through the text field and the save action, so the way from the typed text to the
    // delegate is covered too, which the recorded alerts skip.
    alert->folderNameTextField->setText("Trip Photos");
    alert->saveAction();
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return count("createFolder.psp") == 1; }, kImportPeerBound));
    const auto made = device->requests();
    const auto create =
        std::find_if(made.begin(), made.end(), [](const auto& r) { return r.endpoint == "createFolder.psp"; });
    ASSERT_NE(create, made.end());
    ASSERT_TRUE(create->param("folders"));
    EXPECT_EQ(create->param("folders")->value, R"(["/static/Data/Drive/Trip Photos"])");
    pf::UITestDriver::advance(kVLImportRelistAfterNewFolderDelay);
    ASSERT_TRUE(waitForListing());

    // A name the device has: the alert is shown again holding it.
    screen->onCreateFolder();
    alert = std::dynamic_pointer_cast<VLNewFolderAlertControllerOrientation>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    alert->folderNameTextField->setText("Docs");
    alert->saveAction();
    std::shared_ptr<VLNewFolderAlertControllerOrientation> again;
    ASSERT_TRUE(pf::test::runUntilWoken(
        [&] {
            // Until the refusal arrives the first alert may still be the presented one, and it has
            // the same type. Comparing the pointers tells the new alert from the old. The variable
            // lives outside the lambda so the alert found here can be examined after the wait.
            again = std::dynamic_pointer_cast<VLNewFolderAlertControllerOrientation>(screen->presentedViewController());
            return again && again != alert;
        },
        kImportPeerBound));
    EXPECT_EQ(again->duplicateFolderName(), std::optional<std::string>("Docs"));
    // The taken name is also put into the text field, ready to be edited.
    EXPECT_EQ(again->folderNameTextField->text(), "Docs");
    // Cancel lists the folder again.
    const long beforeCancel = count("directoryList.psp");
    again->cancelAction();
    ASSERT_TRUE(
        pf::test::runUntilWoken([&] { return count("directoryList.psp") == beforeCancel + 1; }, kImportPeerBound));
}

TEST_F(ImportScreenTest, ADeviceThatAsksForCredentialsGetsThemWithEveryListingAndNewFolder) {
    // Switched on before the screen exists, so the very first listing already has to carry the
    // credentials.
    device->requireBasicAuth(std::make_pair(std::string("admin"), std::string("pa55")));
    // Replaces the fixture's drive before showScreen, so the screen works with the item that has
    // credentials.
    environment->applicationDevice = std::make_shared<ImportProtectedDevice>(device->baseURL());
    showScreen();
    EXPECT_EQ(folderRows(), (std::vector<std::string>{"Alpha", "Docs", "readme.txt"}));
    screen->onCreateFolder();
    widgets->alerts.back()->delegate.lock()->controllerDidSaveWithFolderName("Locked");
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return count("createFolder.psp") == 1; }, kImportPeerBound));
    // The Basic scheme's header: the word Basic and the base64 form of user, colon and password.
    const std::string expected = "Basic YWRtaW46cGE1NQ==";
    long asked = 0;
    for (const auto& r : device->requests()) {
        // Requests to other endpoints are passed over; the test makes no statement about them.
        if (r.endpoint != "directoryList.psp" && r.endpoint != "createFolder.psp") continue;
        ++asked;
        EXPECT_EQ(r.header("Authorization"), std::optional<std::string>(expected)) << r.endpoint;
    }
    // One listing and one new folder are the least that must have been seen. Without this, a log
    // with no matching request would pass the loop unchecked.
    EXPECT_GE(asked, 2);
}

TEST_F(ImportScreenTest, AnotherRefusalOfANewFolderListsTheFolderAgainAndGivesTheButtonsBack) {
    showScreen();
    // Goes into Alpha first because Import is off on the partition, which would hide whether the
    // refusal gives that button back.
    select(0);
    ASSERT_TRUE(waitForListing());
    const long listings = count("directoryList.psp");
    // A plain error 500 has no list of failed folders, so the screen cannot treat it as a taken
    // name and shows the general message instead.
    device->answerRaw("createFolder.psp", "no", 500);
    screen->onCreateFolder();
    widgets->alerts.back()->delegate.lock()->controllerDidSaveWithFolderName("Gamma");
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return presentedAlert() != nullptr; }, kImportPeerBound));
    EXPECT_EQ(presentedAlert()->message(), "Can't load the folder list from the storage device.");
    EXPECT_TRUE(screen->createFolderButton->isEnabled());
    EXPECT_TRUE(screen->importButton->isEnabled());
    // No clock advance is needed here: the five seconds belong to a folder that was made, while a
    // refusal lists again right away.
    ASSERT_TRUE(waitForListing());
    EXPECT_EQ(count("directoryList.psp"), listings + 1);
    EXPECT_EQ(folderRows(), (std::vector<std::string>{"Up", "Beta"}));
}

TEST_F(ImportScreenTest, TheCopyIsNamedByANewUUIDWithTheFilesExtension) {
    pftest::TempDir picked;
    const std::string source = picked.file("Report 2.pdf");
    pftest::writeFile(source, "%PDF-1.4 report");
    const auto copy = VLDocumentPickerUploaderViewController::copyToTemporaryFolder(source);
    ASSERT_FALSE(copy.path.empty());
    // Both sides go through parent_path because the temporary directory's path ends in a slash:
    // "/x/tmp/" and "/x/tmp/ID.pdf" both give "/x/tmp".
    EXPECT_EQ(fs::path(copy.path).parent_path(), fs::path(pf::Home::temporaryDirectory()).parent_path());
    // Capital hexadecimal digits in groups of 8, 4, 4, 4 and 12, then the source's extension.
    // Nothing of the name "Report 2" remains, so the upload has to get the file's real name from
    // elsewhere.
    EXPECT_TRUE(std::regex_match(fs::path(copy.path).filename().string(),
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.pdf")));
    EXPECT_EQ(pftest::readFile(copy.path), "%PDF-1.4 report");
    // The same source gives a different path each time, so two imports of one file do not
    // overwrite each other's copy.
    const auto second = VLDocumentPickerUploaderViewController::copyToTemporaryFolder(source);
    EXPECT_NE(second.path, copy.path);
}

// Follows one import to its end: the hand-over to the browse screen, the upload in the background,
// the removal of the temporary copy and the release of the screen.
TEST_F(ImportScreenTest, ThePickedFileArrivesInTheShownFolderUnderItsNameAndItsCopyGoes) {
    showScreen();
    select(0);
    ASSERT_TRUE(waitForListing());
    pftest::TempDir picked;
    const std::string source = picked.file("Report 2.pdf");
    // 300,009 bytes in all, nine for the header and the rest filler. The stored file is later
    // compared with it byte for byte.
    const std::string bytes = "%PDF-1.4 " + std::string(300000, 'r');
    pftest::writeFile(source, bytes);
    screen->setSourceFileURL(pf::URL::fileURLWithPath(source));

    // Atomic because the notification may be posted from a thread other than the main one, where
    // the waiting test reads it.
    std::atomic<int> finished{0};
    // The block refers to the local counter, so the token must not outlive it. Declared after the
    // counter, it is destroyed first even when an assertion leaves the test early.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLImportOperationFinishedNotification, nullptr, [&](const pf::Notification&) {
            ++finished;
            pf::DispatchQueue::main().async([] {});  // wakes the waiting test
        });
    // Current just around onImport, so the tracker records what starting the import sends and
    // nothing from before or after it.
    auto app = std::make_shared<VLPelloranAppDelegate>();
    app->configureAnalytics();
    app->googleDataFormatTracker()->clearSentHits();
    VLAppDelegateProvider::setCurrent(app);
    // Does not keep the screen alive, so it can show at the end that nothing else does either.
    std::weak_ptr<VLDocumentPickerUploaderViewController> weak = screen;
    screen->onImport();
    VLAppDelegateProvider::setCurrent(nullptr);
    std::vector<std::string> events;
    for (const auto& hit : app->googleDataFormatTracker()->sentHits())
        events.push_back(hit.category + "|" + hit.action + "|" + hit.label);
    EXPECT_EQ(events, std::vector<std::string>{"Activity|Document Picker import started|Document Picker"});
    // The screen is done with at once: the browse screen restores the root, the device is let go.
    EXPECT_EQ(browse->calls, std::vector<std::string>{"didFinishActivity"});
    // Checked straight after onImport returns: the manager gives the device up before the upload
    // has finished.
    EXPECT_FALSE(manager->currentDevice());
    // The application already talked to this device.
    EXPECT_EQ(environment->calls, std::vector<std::string>{"startDiscovery"});
    // As the browse screen's answer does: the application's root screen is back.
    pf::UITestDriver::keyWindow()->setRootViewController(std::make_shared<pf::ViewController>());
    // The test gives up its own references while the upload may still be running, so from here on
    // the import has to manage without them.
    navigation.reset();
    screen.reset();

    ASSERT_TRUE(pf::test::runUntilWoken([&] { return finished.load() == 1; }, kImportPeerBound));
    // The copy was sent from a file named by a UUID, yet it arrives as "Report 2.pdf", and in
    // Alpha, the folder shown when Import was pressed.
    EXPECT_EQ(pftest::readFile(library.stored("Drive/Alpha/Report 2.pdf")), bytes);
    EXPECT_EQ(temporaryImportCopies(), std::vector<std::string>{});
    EXPECT_TRUE(VLNetManagerImport::sharedInstance()->failedImports().empty());
    // The work kept the screen until the browse screen heard of the chosen folder, a second after the hand-over.
    pf::UITestDriver::advance(1);
    EXPECT_EQ(browse->calls, (std::vector<std::string>{"didFinishActivity", "didChooseAFolder"}));
    pf::test::runUntilIdle();
    // Looked at after the main loop has run dry, since queued blocks may still hold the screen
    // until they have run.
    EXPECT_FALSE(weak.lock());
    token.reset();
}

TEST_F(ImportScreenTest, ACopyThatCannotBeMadeUploadsNothingAndIsReported) {
    pftest::TempDir picked;
    const std::string large = picked.file("Huge.pdf");
    // resize_file needs an existing file, so an empty one is made first. Its size is then set to
    // twice the free space plus 1 GiB: with 10 GiB free that is 21 GiB, still too much if some
    // space is freed in the meantime.
    std::ofstream(large).close();
    // Sparse: its size counts, not its blocks.
    fs::resize_file(large, VLUtils::getFreeDiskSpace() * 2 + (std::uint64_t(1) << 30));
    struct Case {
        const char* label;
        std::string source;
        std::string title;
        std::string message;
    };
    // The second path is named but no file is written there, so copying fails for a reason other
    // than space and gives the general message without a title.
    const std::vector<Case> cases{
        {"the phone is full", large, "Mobile device is full",
         "Please free up some space on your mobile device in order to continue upload for some files."},
        {"the file is gone", picked.file("Gone.pdf"), "", "An unexpected error has occurred. Please try again."},
    };
    showScreen();
    select(0);
    ASSERT_TRUE(waitForListing());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The recorder serves both cases. An alert left from the first would end the second case's
        // wait at once.
        browse->calls.clear();
        browse->alert.reset();
        // Each case gets its own screen on the same manager, because a screen is done with once it
        // has imported.
        auto again = VLDocumentPickerUploaderViewController::create(manager);
        again->setDelegate(browse);
        again->setSourceFileURL(pf::URL::fileURLWithPath(c.source));
        // An import lets the manager's device go, so it has to be set again before each one.
        manager->setCurrentDevice(drive);
        again->onImport();
        // The alert reaches the delegate and is not looked for on the importing screen, which has
        // already handed over by then.
        ASSERT_TRUE(pf::test::runUntilWoken([&] { return browse->alert != nullptr; }, kImportPeerBound));
        EXPECT_EQ(browse->alert->title(), c.title);
        EXPECT_EQ(browse->alert->message(), c.message);
        ASSERT_EQ(browse->alert->actions().size(), 1u);
        EXPECT_EQ(browse->alert->actions()[0]->title(), "Dismiss");
        EXPECT_EQ(temporaryImportCopies(), std::vector<std::string>{});
    }
    // Neither case got as far as the device, and nothing is left waiting in the upload queue.
    EXPECT_EQ(count("upload.psp"), 0);
    EXPECT_EQ(VLNetManagerImport::sharedInstance()->operationsPerformer()->uploadOperationsCount(), 0u);
}

// No source file is set, so onImport returns before handing over: the delegate hears nothing and
// the manager keeps its device, unlike after a real import.
TEST_F(ImportScreenTest, ImportWithoutAPickedFileDoesNothing) {
    showScreen();
    screen->onImport();
    EXPECT_EQ(browse->calls, std::vector<std::string>{});
    EXPECT_TRUE(manager->currentDevice());
}

TEST_F(ImportScreenTest, TheBrowseScreensControllerComesFromTheStoryboardWithTheFileAndTheListBehindTheDeviceRow) {
    pftest::TempDir picked;
    // The path is enough here, as the test opens the import but does not start it.
    const auto url = pf::URL::fileURLWithPath(picked.file("Report 2.pdf"));
    auto controller = VLMakeImportController(url, browse);
    auto container = std::dynamic_pointer_cast<VLDocumentPickerNavigationController>(controller);
    ASSERT_TRUE(container);
    auto uploader = std::dynamic_pointer_cast<VLDocumentPickerUploaderViewController>(container->topViewController());
    ASSERT_TRUE(uploader);
    EXPECT_EQ(uploader->sourceFileURL(), url);
    EXPECT_EQ(uploader->delegate(), browse);
    // The device row opens the device list, which answers to the screen.
    pf::UITestDriver::showRoot(container);
    // Row 0 of section 0 is the device row. The second advanced afterwards gives the push of the
    // device list time to finish.
    uploader->didSelectRowAtIndexPath(uploader->contentTableView, pf::IndexPath::indexPathForRow(0, 0));
    pf::UITestDriver::advance(1);
    auto list = std::dynamic_pointer_cast<VLDevicesListViewController>(container->topViewController());
    ASSERT_TRUE(list);
    // The cast brings the screen to the delegate's type, so that both sides compare as the same
    // kind of pointer.
    EXPECT_EQ(list->delegate.lock(), std::static_pointer_cast<VLDevicesListViewControllerDelegate>(uploader));
    uploader->setDelegate({});

    struct Case {
        pf::UserInterfaceIdiom idiom;
        unsigned long orientations;
    };
    // Portrait applies to everything but the pad: an unspecified idiom is treated like a phone.
    for (const Case& c : std::vector<Case>{
             {pf::UserInterfaceIdiom::Phone, pf::kInterfaceOrientationMaskPortrait},
             {pf::UserInterfaceIdiom::Unspecified, pf::kInterfaceOrientationMaskPortrait},
             {pf::UserInterfaceIdiom::Pad, pf::kInterfaceOrientationMaskLandscape},
         }) {
        pf::Device::currentDevice()->setUserInterfaceIdiom(c.idiom);
        EXPECT_EQ(container->supportedInterfaceOrientations(), c.orientations);
    }
    // The idiom belongs to the process-wide device object, so it does not stay at Pad for the
    // tests that follow.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
    // The process's device manager as it was.
    const auto shared = VLEDeviceManager::sharedManager();
    // The controller made here works with the shared manager, which TearDown does not touch, so
    // its device and its reaction are cleared by hand.
    shared->setCurrentDevice(nullptr);
    shared->setCurrentDeviceReaction({});
}

TEST_F(ImportScreenTest, TheBrowseScreensOpenTheImportOfAPickedFileAndAnswerIt) {
    // The two browse screens, as the import's delegate and as picker delegates.
    struct Browse {
        // The same object fills screen and delegate, once as a view controller and once as the
        // import's delegate. The pick function hides the concrete class, so one loop serves phone
        // and tablet.
        const char* name;
        std::shared_ptr<pf::ViewController> screen;
        std::shared_ptr<VLDocumentPickerUploaderViewControllerDelegate> delegate;
        std::function<void(const pf::URLPtr&)> pick;
    };
    auto phone = VLBrowseTableViewControlleriPhone::create();
    auto tablet = VLMainViewController::create();
    const std::vector<Browse> screens{
        {"phone", phone, phone, [phone](const pf::URLPtr& url) { phone->didPickDocumentAtURL(nullptr, url); }},
        {"tablet", tablet, tablet, [tablet](const pf::URLPtr& url) { tablet->didPickDocumentAtURL(nullptr, url); }},
    };
    pftest::TempDir picked;
    const std::string path = picked.file("Report 2.pdf");
    pftest::writeFile(path, "%PDF-1.4 report");
    const auto url = pf::URL::fileURLWithPath(path);
    for (const Browse& browse : screens) {
        SCOPED_TRACE(browse.name);
        auto app = std::make_shared<VLPelloranAppDelegate>();
        VLAppDelegateProvider::setCurrent(app);
        // The picked file's import takes the place of this window's root, so the application needs
        // a window that shows the browse screen first.
        app->setWindow(pf::UITestDriver::showRoot(browse.screen));
        pf::UITestDriver::runUntilIdle();

        browse.pick(url);
        pf::UITestDriver::runUntilIdle();
        auto container =
            std::dynamic_pointer_cast<VLDocumentPickerNavigationController>(app->window()->rootViewController());
        ASSERT_TRUE(container) << "the import is the window's root";
        auto uploader =
            std::dynamic_pointer_cast<VLDocumentPickerUploaderViewController>(container->visibleViewController());
        ASSERT_TRUE(uploader);
        ASSERT_TRUE(uploader->sourceFileURL());
        // Compares the address text, as the browse screen need not pass on the very same URL
        // object.
        EXPECT_EQ(uploader->sourceFileURL()->absoluteString(), url->absoluteString());
        EXPECT_EQ(uploader->delegate(), browse.delegate);

        // Back on the browse screen, the import's space alert is presented there and the toast covers its host.
        uploader->setDelegate({});
        pf::UITestDriver::showRoot(browse.screen);
        pf::UITestDriver::runUntilIdle();
        auto alert = pf::AlertController::alertControllerWithTitle("No space", "", pf::AlertControllerStyle::Alert);
        browse.delegate->didEncounterSpaceProblemWithAlert(alert);
        pf::UITestDriver::advance(1);
        EXPECT_EQ(browse.screen->presentedViewController(), alert);
        browse.screen->dismissViewControllerAnimated(false);
        pf::UITestDriver::advance(1);
        // The toast goes into the view that contains the browse screen's view, not into that view
        // itself, so this is where the new subview is counted.
        auto host = browse.screen->view()->superview();
        ASSERT_TRUE(host);
        // The host already holds at least the browse screen's view, so the check is for one more
        // subview and not for a fixed number. The last subview is the topmost one.
        const std::size_t before = host->subviews().size();
        browse.delegate->didChooseAFolder();
        ASSERT_EQ(host->subviews().size(), before + 1);
        EXPECT_TRUE(std::dynamic_pointer_cast<VLToastNotificationView>(host->subviews().back()));
        pf::UITestDriver::advance(10);
        app->setWindow(nullptr);
        VLAppDelegateProvider::setCurrent(nullptr);
    }
    // The screens go with the test, not with the process's windows at exit.
    pf::UITestDriver::reset();
    const auto shared = VLEDeviceManager::sharedManager();
    // The browse screens also open the import with the shared manager, so it is cleared here as in
    // the storyboard test.
    shared->setCurrentDevice(nullptr);
    shared->setCurrentDeviceReaction({});
}

// Checks the toast alone on a bare host view, where it is the single subview and its removal
// leaves the host empty.
TEST_F(ImportScreenTest, TheToastOfAStartedImportCoversTheHostAndGoesAfterItsTime) {
    auto host = pf::View::create(pf::Rect(0, 0, 320, 480));
    VLShowImportToast(host);
    ASSERT_EQ(host->subviews().size(), 1u);
    auto toast = std::dynamic_pointer_cast<VLToastNotificationView>(host->subviews()[0]);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->toastTitle(), "Importing files...");
    EXPECT_EQ(toast->toastMessage(), "Go to notifications to view progress");
    EXPECT_EQ(toast->frame(), host->bounds());
    // Advances by exactly the toast's own interval, so the toast has to be gone when that time is
    // reached, with no extra time for it to leave.
    pf::UITestDriver::advance(VLToastNotificationView::kDefaultDismissInterval);
    EXPECT_TRUE(host->subviews().empty());
}

}  // namespace
