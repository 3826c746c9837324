// The document picker's folder screen shown in the kit against the
// simulated device: picking a file downloads it into the picker's storage,
// choosing a folder uploads the host's file, folders are made and listed
// again, and failures and cancels end as the user expects.
#include <gtest/gtest.h>

#include <filesystem>

#include "PickerLoopbackWiFi.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "extensions/picker/VLEFolderContentViewController.h"
#include "extensions/picker/VLENoWirelessViewController.h"
#include "extensions/picker/VLEPickerStoryboard.h"
#include "extensions/shared/VLEAPIVersionsManager.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "extensions/shared/VLENewFolderAlertController.h"
#include "extensions/shared/VLEUTIUtilities.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/net/ServiceDiscovery.h"
#include "platform/system/NetworkReachability.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UITestDriver.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

/// The internet is there.
class TransfersReachableModel final : public pf::NetworkReachabilityModel {
public:
    // The target is ignored, so every host asked about counts as reachable, whatever network the
    // test machine has.
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget&) override {
        return std::uint32_t{pf::kNetworkReachabilityFlagsReachable};
    }
};

/// The picker's part: what it was handed.
class TransfersPicker final : public VLEFolderContentDelegate {
public:
    // Both callbacks just record, so a case can check how often the picker was called as well as
    // with what.
    void downloadFinishedAtPath(const std::string& path, const pf::URLPtr& url) override {
        downloads.emplace_back(path, url);
    }
    void uploadFinishedAtPath(const std::string& path, const pf::URLPtr& url) override {
        uploads.emplace_back(path, url);
    }
    // In order of arrival: the device path as first, the local file's URL as second. A case that
    // runs several transfers has to clear the list between them.
    std::vector<std::pair<std::string, pf::URLPtr>> downloads, uploads;
};

// A fixed pattern, so that a file can be compared byte for byte without keeping a sample. The
// first bytes are 0, 131 and 6 (262 & 0xff). The 131 step alone would repeat every 256 bytes; i /
// 977 shifts the pattern by one more every 977 bytes, so a block that is lost, doubled or out of
// place shows up in the comparison.
std::string transfersBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
    return bytes;
}

// Runs the real folder screen and operation performer against a simulated device on this machine.
// The device's library is an ordinary folder on disk, so a case can prepare files and check
// uploads there directly.
class FolderTransfersTest : public pftest::HomeTest {
protected:
    // The loopback Wi-Fi, the reachability model and the service registry are in place before the
    // shared device manager is asked for and before any screen exists.
    void SetUp() override {
        ASSERT_TRUE(device_.running());
        pf::UITestDriver::reset();
        pickertest::useLoopbackWiFi();
        pf::NetworkReachability::setModel(std::make_shared<TransfersReachableModel>());
        registry_ = pf::InMemoryServiceRegistry::install();
        VLEAPIVersionsManager::resetSharedInstance();
        // The performer's requests go to the process's manager's device.
        manager = VLEDeviceManager::sharedManager();
        storage_ = pf::Home::root() + "/storage";
        utilities = VLEFileOperationUtils::create(std::nullopt);
        // createStorageFolder takes no path, so the storage URL has to be set before it is called.
        utilities->setStorageURL(pf::URL::fileURLWithPath(storage_, true));
        utilities->createStorageFolder();
        performer = VLEZRVOperationPerformer::create();
        performer->fileOperationUtility = utilities;
        performer->utiUtility = std::make_shared<VLEUTIUtilities>();
        // This folder on disk is what the device serves as /static/Data; put and the upload checks
        // rely on that pairing.
        library_ = device_.library()["folder"].stringValue() + "/Data";
    }
    // Transfers are stopped first and the screens released next; the loop then runs dry so that
    // work still queued finds the manager in place. The discovery backend goes after the discovery
    // manager has been reset.
    void TearDown() override {
        if (performer) performer->cancelTransfers();
        navigation.reset();
        screen.reset();
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
        // The manager is the process's shared one and outlives this fixture's pointer, so its
        // device and connection are cleared explicitly.
        manager->setCurrentDevice(nullptr);
        manager->setVorrelConnection(nullptr);
        manager.reset();
        VLEBonjourDiscoveryManager::resetSharedInstance();
        VLEAPIVersionsManager::resetSharedInstance();
        pf::test::runUntilIdle();
        pf::setServiceDiscoveryBackend(nullptr);
        pf::NetworkReachability::setModel(nullptr);
        pickertest::restoreWiFi();
    }
    /// A file of the device's library, with its device path.
    std::string put(const std::string& relative, const std::string& bytes) {
        // The relative path may go several folders deep, as in "Trip 2016/Day 1/.keep". An empty
        // .keep file is how the cases make a folder that holds nothing else.
        std::filesystem::create_directories(std::filesystem::path(library_ + "/" + relative).parent_path());
        pftest::writeFile(library_ + "/" + relative, bytes);
        // The path comes back unescaped, with plain spaces, while the listing URLs in the cases
        // are percent-escaped.
        return "/static/Data/" + relative;
    }
    /// A file of the host app, outside the picker's storage.
    pf::URLPtr hostFile(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(pf::Home::root() + "/host");
        pftest::writeFile(pf::Home::root() + "/host/" + name, bytes);
        return pf::URL::fileURLWithPath(pf::Home::root() + "/host/" + name);
    }
    /// The screen in a mode, shown, with the device chosen and its top level listed.
    void show(unsigned long mode, pf::URLPtr source = nullptr) {
        // An ASSERT inside present leaves present alone. Without this wrapper a failed scene
        // lookup would go on here and reach waitForListing with a null screen.
        ASSERT_NO_FATAL_FAILURE(present(mode, std::move(source)));
        auto drive = VLPelloranNetworkItem::create();
        // The drive is filled in before it becomes the current device. Its serial turns up in the
        // storage path as DEVICES/CUR-1, and its ssid is the name in the table's first row.
        drive->ipAddress = device_.address();
        drive->serial = "CUR-1";
        drive->ssid = "Den Drive";
        manager->setCurrentDevice(drive);
        waitForListing();
    }
    /// The screen in a mode, shown, before any device is chosen.
    void present(unsigned long mode, pf::URLPtr source = nullptr) {
        screen = std::dynamic_pointer_cast<VLEFolderContentViewController>(
            VLEPickerStoryboard()->instantiateViewControllerWithIdentifier(kVLEFolderContentSceneIdentifier));
        ASSERT_TRUE(screen);
        // Everything the screen works with is assigned before showRoot puts it on display. The
        // utilities are the same object the performer uses, so both work on one storage folder.
        screen->deviceManager = manager;
        screen->controllerMode = mode;
        screen->exportSourceURL = std::move(source);
        // Images are the one accepted type, which is why a text file in a listed folder cannot be
        // picked for import.
        screen->acceptanceUTIList = {"public.image"};
        screen->fileOperationUtils = utilities;
        screen->operationPerformer = performer;
        screen->delegate = picker;
        navigation = pf::NavigationController::create(screen);
        pf::UITestDriver::showRoot(navigation);
        pf::UITestDriver::runUntilIdle();
    }
    // Ends when the overlay goes or when something is presented over the screen, so a failed
    // listing ends the wait as well. A caller that needs a successful one must check for an alert
    // itself.
    void waitForListing() {
        ASSERT_TRUE(pf::test::runUntilWoken(
            [&] { return screen->activityOverlay->isHidden() || screen->presentedViewController(); }, 30));
        pf::UITestDriver::runUntilIdle();
    }
    // Opens a folder by its URL instead of tapping down to it. The URL must be percent-escaped, as
    // in "/static/Data/Holiday%202019".
    void list(const std::string& url) {
        screen->fetchHierarchyInFolder(
            VLEFolderItem::create({{"url", url}, {"name", pf::lastPathComponent(url)}, {"parentdirId", "1"}}));
        waitForListing();
    }
    // The index in the current listing, which the cases use as the row in section 1, or -1 when no
    // title matches exactly.
    long rowTitled(const std::string& title) {
        for (std::size_t i = 0; i < screen->currentFolderContent.size(); ++i)
            if (screen->currentFolderContent[i]->title == title) return static_cast<long>(i);
        return -1;
    }
    // Returns whether the driver could select the row; the screen's reaction has run by then, as
    // far as it needs no answer from the device.
    bool tapRow(long section, long row) {
        const bool tapped =
            pf::UITestDriver::selectRow(screen->tableView, pf::IndexPath::indexPathForRow(row, section));
        pf::UITestDriver::runUntilIdle();
        return tapped;
    }
    // Counts from the last clearRequests, or from the device's start if there was none.
    std::size_t requestsTo(const std::string& endpoint) {
        std::size_t count = 0;
        for (const auto& request : device_.requests())
            if (request.endpoint == endpoint) ++count;
        return count;
    }
    // Null both when nothing is presented and when what is presented is not an alert controller.
    std::shared_ptr<pf::AlertController> alert() {
        return std::dynamic_pointer_cast<pf::AlertController>(screen->presentedViewController());
    }
    // Looks for the button object itself: whether it is in the toolbar is a separate question from
    // whether it is enabled.
    bool toolbarHasNewFolder() const {
        const auto& items = screen->optionsToolbar->items();
        return std::find(items.begin(), items.end(), screen->createFolderButton) != items.end();
    }

    // Declared first and so destroyed last: the device outlives the performer and the screen that
    // send it requests.
    pftest::SimDevice device_;
    std::shared_ptr<pf::InMemoryServiceRegistry> registry_;
    std::string storage_, library_;
    std::shared_ptr<VLEDeviceManager> manager;
    std::shared_ptr<VLEFileOperationUtils> utilities;
    std::shared_ptr<VLEZRVOperationPerformer> performer;
    // Made with the fixture, so it is there before present hands it to a screen, and one recorder
    // serves all the screens of a case.
    std::shared_ptr<TransfersPicker> picker = std::make_shared<TransfersPicker>();
    std::shared_ptr<VLEFolderContentViewController> screen;
    std::shared_ptr<pf::NavigationController> navigation;
};

TEST_F(FolderTransfersTest, APickedPhotoIsDownloadedIntoTheStorageAndHandedToThePicker) {
    const std::string bytes = transfersBytes(300 * 1024);
    const std::string devicePath = put("Holiday 2019/beach.jpg", bytes);
    put("Holiday 2019/notes.txt", "not asked for");
    show(kVLEDocumentPickerModeImport);
    list("/static/Data/Holiday%202019");
    const long note = rowTitled("notes.txt"), photo = rowTitled("beach.jpg");
    ASSERT_GE(note, 0);
    ASSERT_GE(photo, 0);

    // A type the host did not ask for cannot be picked.
    device_.clearRequests();
    // The tap's result is not checked. What counts is that no overlay appeared and that no request
    // reached the device.
    tapRow(1, note);
    EXPECT_TRUE(screen->transferProgressOverlay->isHidden());
    EXPECT_EQ(device_.requests().size(), 0u);

    // The photo held part-way, so that the overlay is seen while it comes (over loopback it could be done first).
    device_.impairFile("beach.jpg", pftest::SimDevice::FileImpairment::stalling(64 * 1024));
    ASSERT_TRUE(tapRow(1, photo));
    // One stalled transfer means that the download has begun and cannot finish, so the overlay
    // checks below do not race with it.
    ASSERT_EQ(device_.waitStalled(1), 1);
    EXPECT_FALSE(screen->transferProgressOverlay->isHidden());
    // The wording takes the device's side: a download into the picker says "Exporting...", and the
    // upload case expects "Importing...".
    EXPECT_EQ(screen->transferProgressOverlay->overlayMessage(), "Exporting...");
    device_.releaseStalled();
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return !picker->downloads.empty(); }, 30));
    ASSERT_EQ(picker->downloads.size(), 1u);
    const auto& [path, url] = picker->downloads[0];
    EXPECT_EQ(path, devicePath);
    ASSERT_TRUE(url);
    // The local path repeats the whole device path below the serial: storage, then /DEVICES/CUR-1,
    // then /static/Data/Holiday 2019/beach.jpg, with the space unescaped.
    EXPECT_EQ(url->path(), storage_ + "/DEVICES/CUR-1" + devicePath);
    EXPECT_EQ(pftest::readFile(url->path()), bytes);
    EXPECT_TRUE(screen->transferProgressOverlay->isHidden());
    // The progress overlay is hidden but keeps its last value of 100, and the final overlay takes
    // its place.
    EXPECT_EQ(screen->transferProgressOverlay->progressValue(), 100);
    EXPECT_FALSE(screen->finalActivityOverlayView->isHidden());
}

// Both modes upload in the same way, so one body runs for each, with a new screen per round.
TEST_F(FolderTransfersTest, ExportAndMoveUploadAndGrantACopyInTheStorageEqualToTheHostFile) {
    for (unsigned long mode : {kVLEDocumentPickerModeExportToService, kVLEDocumentPickerModeMoveToService}) {
        SCOPED_TRACE(mode);
        const std::string name = "report " + std::to_string(mode) + ".pdf";
        // The mode goes into the name and the size, so a file left by the first round cannot pass
        // for the second round's.
        const std::string bytes = transfersBytes(70 * 1024 + mode);
        put("Trip 2016/Day 1/.keep", "");
        picker->uploads.clear();
        show(mode, hostFile(name, bytes));
        // The partition is set by hand. The folder listed next, Day 1, lies beneath its URL, and
        // Choose is expected to be enabled there.
        screen->partitionsList = std::vector<std::shared_ptr<VLEFolderItem>>{
            VLEFolderItem::create({{"url", "/static/Data/Trip%202016"}, {"name", "Trip 2016"}})};
        list("/static/Data/Trip%202016/Day%201");
        ASSERT_TRUE(screen->chooseFolderButton->isEnabled());
        ASSERT_TRUE(pf::UITestDriver::tapBarItem("Choose"));
        EXPECT_EQ(screen->transferProgressOverlay->overlayMessage(), "Importing...");
        // An alert ends the wait too, so a refused upload fails at the next assertion instead of
        // after the full limit.
        ASSERT_TRUE(pf::test::runUntilWoken([&] { return !picker->uploads.empty() || alert(); }, 30));
        ASSERT_EQ(picker->uploads.size(), 1u);
        EXPECT_EQ(pftest::readFile(library_ + "/Trip 2016/Day 1/" + name), bytes) << "the file is on the device";
        const pf::URLPtr granted = picker->uploads[0].second;
        ASSERT_TRUE(granted);
        // rfind with position 0 tests for a prefix: the granted copy must lie under the device's
        // storage folder, while the rest of its path is left open.
        EXPECT_EQ(granted->path().rfind(storage_ + "/DEVICES/CUR-1/", 0), 0u) << granted->path();
        EXPECT_EQ(pftest::readFile(granted->path()), bytes) << "the document itself, not the form body";
        EXPECT_FALSE(screen->finalActivityOverlayView->isHidden());
        // The next round shows a screen of its own, so this one is taken down here; TearDown would
        // reach just the last.
        navigation.reset();
        screen.reset();
        pf::UITestDriver::reset();
    }
}

TEST_F(FolderTransfersTest, AFailedMoveIsRetriedWithTheCopyMadeTheFirstTime) {
    const std::string bytes = transfersBytes(20 * 1024);
    put("Inbox/.keep", "");
    show(kVLEDocumentPickerModeMoveToService, hostFile("scan.pdf", bytes));
    screen->partitionsList =
        std::vector<std::shared_ptr<VLEFolderItem>>{VLEFolderItem::create({{"url", "/static/Data"}, {"name", "Data"}})};
    list("/static/Data/Inbox");
    // The refusal holds for one request: the first upload fails and the retry gets through, which
    // makes the two counted at the end.
    device_.refuse("upload.psp", 5, "no", 1);
    ASSERT_TRUE(pf::UITestDriver::tapBarItem("Choose"));
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return alert() != nullptr; }, 30));
    EXPECT_EQ(alert()->message(), "Failed to upload file.");
    EXPECT_TRUE(screen->transferProgressOverlay->isHidden());
    // The host's file goes away meanwhile: the retry needs only the copy.
    std::filesystem::remove(pf::Home::root() + "/host/scan.pdf");
    ASSERT_TRUE(pf::UITestDriver::answerAlert("Retry"));
    // The answered alert has to be gone before the next wait, whose condition would otherwise be
    // met by it at once.
    pf::UITestDriver::advance(1);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return !picker->uploads.empty() || alert(); }, 30));
    ASSERT_FALSE(picker->uploads.empty());
    EXPECT_EQ(pftest::readFile(library_ + "/Inbox/scan.pdf"), bytes);
    // With the host's file deleted, these bytes can come from nothing but the copy made before the
    // first attempt.
    EXPECT_EQ(pftest::readFile(picker->uploads[0].second->path()), bytes);
    EXPECT_EQ(requestsTo("upload.psp"), 2u);
}

// The cancel has to land in the middle of a transfer, so the file is held at 64 KiB of its 512
// KiB.
TEST_F(FolderTransfersTest, ACancelledDownloadShowsNoAlertAndHandsNothingOver) {
    put("Big/movie.jpg", transfersBytes(512 * 1024));
    show(kVLEDocumentPickerModeOpen);
    list("/static/Data/Big");
    device_.impairFile("movie.jpg", pftest::SimDevice::FileImpairment::stalling(64 * 1024));
    ASSERT_TRUE(tapRow(1, rowTitled("movie.jpg")));
    ASSERT_EQ(device_.waitStalled(1), 1);
    screen->transferProgressOverlay->cancelAction();
    // Let go after the cancel, so that the remaining bytes may still arrive and have to be
    // ignored.
    device_.releaseStalled();
    pf::UITestDriver::advance(1);
    // The condition is never true, so the loop runs for the full 0.5. This gives a late callback
    // the chance to show itself before the checks that nothing happened.
    pf::test::runUntilWoken([] { return false; }, 0.5);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(alert());
    EXPECT_TRUE(picker->downloads.empty());
    EXPECT_TRUE(screen->transferProgressOverlay->isHidden());
}

TEST_F(FolderTransfersTest, ANewFolderIsListedFiveSecondsLaterAndATakenNameIsAskedAgain) {
    put("Work/.keep", "");
    // The list of calls is fetched before the screen is shown, because the toolbar offers a new
    // folder just when that list is there.
    VLEAPIVersionsManager::sharedInstance()->getAPIVersionsForZRVWithAddress(device_.baseURL());
    ASSERT_TRUE(pf::test::runUntilWoken(
        [] { return VLEAPIVersionsManager::sharedInstance()->availableAPIs() != nullptr; }, 30));
    show(kVLEDocumentPickerModeExportToService, hostFile("a.txt", "a"));
    screen->partitionsList =
        std::vector<std::shared_ptr<VLEFolderItem>>{VLEFolderItem::create({{"url", "/static/Data"}, {"name", "Data"}})};
    list("/static/Data/Work");
    ASSERT_TRUE(toolbarHasNewFolder());
    EXPECT_TRUE(screen->createFolderButton->isEnabled());

    device_.clearRequests();
    // Called directly, as when the name alert is saved; the alert itself is not driven here.
    screen->controllerDidSaveWithFolderName("New A");
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return requestsTo("createFolder.psp") == 1; }, 30));
    // Gives the device's answer time to come in before the clock is moved, and shows that no
    // listing follows it straight away.
    pf::test::runUntilWoken([] { return false; }, 0.3);
    EXPECT_EQ(requestsTo("directoryList.psp"), 0u);
    // 4.9 and then 0.2 more make 5.1, so the two checks enclose the five-second mark closely from
    // both sides.
    pf::UITestDriver::advance(4.9);
    EXPECT_EQ(requestsTo("directoryList.psp"), 0u);
    pf::UITestDriver::advance(0.2);
    // Two requests since clearRequests: the folder's creation and the one listing after it.
    ASSERT_EQ(device_.waitForRequests(2).size(), 2u);
    waitForListing();
    const auto requests = device_.requests();
    EXPECT_EQ(requests[1].target, "/directoryList.psp?url=%2Fstatic%2FData%2FWork") << "the same folder again";
    const auto created = requests[0].params;
    ASSERT_EQ(created.size(), 1u);
    // The single parameter is a JSON array holding the new folder's full path, with its space
    // unescaped although the screen was given an escaped URL.
    EXPECT_EQ(created[0].value, "[\"/static/Data/Work/New A\"]");

    // The device has it now: its "exists" code opens the alert again, naming the folder.
    screen->controllerDidSaveWithFolderName("New A");
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return screen->presentedViewController() != nullptr; }, 30));
    auto again = std::dynamic_pointer_cast<VLENewFolderAlertController>(screen->presentedViewController());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->duplicateFolderName(), "New A");
    screen->controllerDidCancel();
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(screen->activityOverlay->isHidden());

    // Any other refusal: not left covered, and said.
    device_.replaceData(kVLECreateFolderAPI,
                        pf::Dictionary{{"failed", 1}, {"failedFolders", pf::Array{pf::Dictionary{{"failCode", 4}}}}});
    // The reply now reports one failed folder with code 4, which is not the "exists" code, so a
    // plain alert is expected in place of the name alert.
    screen->controllerDidSaveWithFolderName("Other");
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return alert() != nullptr; }, 30));
    EXPECT_EQ(alert()->message(), kVLShareExtensionUnexpectedErrorTitle);
    EXPECT_TRUE(screen->activityOverlay->isHidden());
}

TEST_F(FolderTransfersTest, NewFolderNeedsTheDeviceCallAndAFailedListingOffersRetry) {
    put("Music/.keep", "");
    // The device's list of calls never comes.
    device_.closeConnection("getAPIVersions.psp", -1);
    show(kVLEDocumentPickerModeMoveToService, hostFile("a.txt", "a"));
    list("/static/Data/Music");
    EXPECT_FALSE(toolbarHasNewFolder()) << "no API list: not offered";
    // Even without the new-folder button the toolbar's lower edge must stay inside the view.
    EXPECT_TRUE(screen->optionsToolbar->frame().maxY() <= screen->view()->bounds().height());

    device_.clearRequests();
    // One refusal, so that the first listing fails and the retry is answered.
    device_.refuse("directoryList.psp", std::nullopt, std::nullopt, 1);
    list("/static/Data/Music");
    // The wait inside list ended because this alert came up.
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), "Can't load the folder list from the storage device.");
    EXPECT_TRUE(screen->activityOverlay->isHidden());
    ASSERT_TRUE(pf::UITestDriver::answerAlert("Retry"));
    pf::UITestDriver::advance(1);
    device_.waitForRequests(2);
    waitForListing();
    const auto requests = device_.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The target includes the query with the folder's URL, so equal targets mean that the same
    // folder was asked for.
    EXPECT_EQ(requests[0].target, requests[1].target) << "the same folder again";
    EXPECT_FALSE(alert());
}

// A device that never answers its top level: the user hears of it once the
// whole call's limit has passed, after one listing, not after a second one.
TEST_F(FolderTransfersTest, AStalledDeviceBringsTheAlertAtTheCallLimitAfterOneListing) {
    // Set before the screen sends anything. With 3 per attempt, the whole call is expected to end
    // between 5.5 and 6.5 on the driver's clock.
    pf::UserDefaults::standardUserDefaults()->setDouble(3, kVLWebServiceAttemptTimeLimitKey);
    device_.holdUnanswered("folderViewAllFiles.psp", -1);
    // present and not show, since show would wait for a listing that does not come.
    ASSERT_NO_FATAL_FAILURE(present(kVLEDocumentPickerModeImport));
    auto drive = VLPelloranNetworkItem::create();
    drive->ipAddress = device_.address();
    drive->serial = "CUR-1";
    manager->setCurrentDevice(drive);
    // The request must have reached the device before the clock moves, so that the time passing
    // counts against a call really under way.
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return requestsTo("folderViewAllFiles.psp") == 1; }, 30));
    pf::UITestDriver::advance(5.5);
    EXPECT_FALSE(alert());
    pf::UITestDriver::advance(1);
    ASSERT_TRUE(pf::test::runUntilWoken(
        [&] {
            // The alert is presented through the driver's queue, so the condition itself keeps
            // that queue moving.
            pf::UITestDriver::runUntilIdle();
            return alert() != nullptr;
        },
        30));
    EXPECT_EQ(alert()->message(), "Can't load the folder list from the storage device.");
    EXPECT_TRUE(screen->activityOverlay->isHidden());
    EXPECT_EQ(requestsTo("folderViewAllFiles.psp"), 1u);
    pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kVLWebServiceAttemptTimeLimitKey);
    device_.reset();
}

TEST_F(FolderTransfersTest, LosingTheInternetOpensTheNoWifiScreenWhileTheFolderShows) {
    show(kVLEDocumentPickerModeImport);
    EXPECT_EQ(screen->tableView->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(0, 0))->textLabel()->text(),
              "Den Drive");
    // The change is announced by hand. A status of true while the folder shows must leave the
    // screen where it is.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLExtensionNetworkReachabilityChangedNotification,
                                                                  nullptr, {{kVLExtensionInternetStatusKey, true}});
    pf::UITestDriver::advance(1);
    EXPECT_EQ(navigation->topViewController(), screen);
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLExtensionNetworkReachabilityChangedNotification,
                                                                  nullptr, {{kVLExtensionInternetStatusKey, false}});
    pf::UITestDriver::advance(1);
    // The no-wireless screen goes on top of the same navigation stack, which is why the return of
    // the internet can uncover the folder screen again.
    auto noWifi = std::dynamic_pointer_cast<VLENoWirelessViewController>(navigation->topViewController());
    ASSERT_TRUE(noWifi);
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLExtensionNetworkReachabilityChangedNotification,
                                                                  nullptr, {{kVLExtensionInternetStatusKey, true}});
    pf::UITestDriver::advance(1);
    EXPECT_EQ(navigation->topViewController(), screen);
}

}  // namespace
