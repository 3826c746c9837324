// The document picker's folder screen: its partition and toolbar rules and
// the cells' selectability in process, and how the shown screen keeps its
// current device (the preferred serial among the remembered devices, their
// reachability checks, the end of discovery); browsing, transfers and new
// folders against the simulated device, the screen shown in the kit and time
// on its manual clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "PickerLoopbackWiFi.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "extensions/picker/VLEDocumentPickerViewController.h"
#include "extensions/picker/VLEFolderContentViewController.h"
#include "extensions/picker/VLEItemTableViewCell.h"
#include "extensions/picker/VLEPickerStoryboard.h"
#include "extensions/shared/VLEAPIVersionsManager.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "extensions/shared/VLERemoteDeviceItem.h"
#include "extensions/shared/VLEUTIUtilities.h"
#include "extensions/shared/VLEVorrelConnectivity.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/net/ServiceDiscovery.h"
#include "platform/system/Analytics.h"
#include "platform/system/Keychain.h"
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

// Checks the folder screen at two depths. The rule tests call its methods directly on bare screens
// and compare the rows, the folder stack, the cell settings or the overlay's progress. The device
// tests show the storyboard's screen with a device manager owned by the fixture, hold back the
// reachability checks until a test ends them, and then read the manager's current device and the
// first table row. Remembered devices and the preferred serial must be stored before the screen is
// shown, because it chooses its device while loading. Shared singletons and backends are put back
// after the screens are gone.
std::shared_ptr<VLEFolderItem> folderAt(const std::string& url) {
    return VLEFolderItem::create({{"url", url}, {"name", pf::lastPathComponent(url)}, {"parentdirId", "1"}});
}

// Keeps the row order, so the first title tells whether the "Up" row leads the list.
std::vector<std::string> folderRowTitles(const VLEZRVOperationPerformer::Items& rows) {
    std::vector<std::string> titles;
    for (const auto& row : rows) titles.push_back(row->title);
    return titles;
}

// With one partition its top counts as the start, so there is no "Up" row and the folder cannot be
// chosen, though a new folder can be created. With several, a partition's top lies below the list
// of partitions and has all three. A match must end at a path separator: "/x/USB10" begins with
// "/x/USB1" but is not inside it, so nothing is offered there.
TEST(FolderContentRulesTest, ThePartitionsDecideTheUpRowAndTheToolbar) {
    struct Case {
        const char* name;
        std::vector<std::string> partitions;
        std::optional<std::string> folder;  // none: the device root
        bool up, choose, create;
    } cases[] = {
        {"the root", {}, std::nullopt, false, false, false},
        {"one partition, at its top", {"/x/USB1"}, "/x/USB1", false, false, true},
        {"one partition, a level deeper", {"/x/USB1"}, "/x/USB1/a", true, true, true},
        {"one partition, a name it only starts", {"/x/USB1"}, "/x/USB10", false, false, false},
        {"one partition, deeper in the longer name", {"/x/USB1"}, "/x/USB10/a", false, false, false},
        {"several, at a partition's top", {"/x/USB1", "/x/SD"}, "/x/SD", true, true, true},
        {"several, inside one", {"/x/USB1", "/x/SD"}, "/x/USB1/a/b", true, true, true},
        {"several, inside none", {"/x/USB1", "/x/SD"}, "/x/USB10/b", false, false, false},
        {"none known", {}, "/x/USB1", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = std::make_shared<VLEFolderContentViewController>();
        std::vector<std::shared_ptr<VLEFolderItem>> partitions;
        for (const auto& url : c.partitions) partitions.push_back(folderAt(url));
        screen->partitionsList = partitions;
        // One folder and one file in every case, so the screen has two rows, or three when "Up" is
        // added.
        const VLEZRVOperationPerformer::Items items{folderAt("/x/child"),
                                                    VLEFileItem::create({{"url", "/x/f.txt"}, {"name", "f.txt"}})};
        auto folder = c.folder ? folderAt(*c.folder) : nullptr;
        std::optional<std::pair<bool, bool>> toolbar;
        // A null folder stands for the device root, in which case only the path "/x" is passed.
        // The callback receives the two toolbar permissions, choose first and create second.
        screen->updateHierarchyForFolder(folder, nullptr, c.folder.value_or("/x"), items,
                                         [&](bool choose, bool create) {
                                             toolbar = {choose, create};
                                         });
        // The answer must have arrived before the call returned, since nothing is run in between;
        // the optional also may not be read when empty.
        ASSERT_TRUE(toolbar);
        EXPECT_EQ(toolbar->first, c.choose);
        EXPECT_EQ(toolbar->second, c.create);
        const auto titles = folderRowTitles(screen->currentFolderContent);
        EXPECT_EQ(titles.size(), c.up ? 3u : 2u);
        EXPECT_EQ(!titles.empty() && titles.front() == "Up", c.up);
        EXPECT_EQ(screen->currentFolderURL, c.folder.value_or("/x"));
        // Only the root listing rewrites the partitions. Of its two items the file is left out, so
        // one partition remains where the list was empty before.
        if (!folder) {
            ASSERT_TRUE(screen->partitionsList);
            EXPECT_EQ(screen->partitionsList->size(), 1u) << "the root's folders become the partitions";
        }
    }
}

// The stack holds the walked folders from the top down, and each call returns the element before
// the given folder, or null for the first. Entering a folder already on the stack cuts everything
// after it instead of pushing it again.
TEST(FolderContentRulesTest, WalkingBackCutsTheFolderStackAndUpLeadsToTheWalkedParent) {
    auto screen = std::make_shared<VLEFolderContentViewController>();
    auto a = folderAt("/p/a"), b = folderAt("/p/a/b"), c = folderAt("/p/a/b/c");
    EXPECT_EQ(screen->parentItemForUpdatedHierarchyForFolder(a), nullptr);
    EXPECT_EQ(screen->parentItemForUpdatedHierarchyForFolder(b), a);
    EXPECT_EQ(screen->parentItemForUpdatedHierarchyForFolder(c), b);
    EXPECT_EQ(screen->folderParentHierarchy.size(), 3u);
    // Back to b (an "Up" row carries b's url): c goes, b's parent is a.
    EXPECT_EQ(screen->parentItemForUpdatedHierarchyForFolder(folderAt("/p/a/b")), a);
    // The vectors compare pointers, so this also shows that the original b stays on the stack: the
    // passed folder was a new object with the same url, and matching goes by url.
    EXPECT_EQ(screen->folderParentHierarchy, (std::vector<std::shared_ptr<VLEFolderItem>>{a, b}));
    EXPECT_EQ(screen->parentItemForUpdatedHierarchyForFolder(folderAt("/p/a")), nullptr);
    EXPECT_EQ(screen->folderParentHierarchy.size(), 1u);
    // Null means the device root, which has no parent and empties the stack.
    EXPECT_EQ(screen->parentItemForUpdatedHierarchyForFolder(nullptr), nullptr);
    EXPECT_TRUE(screen->folderParentHierarchy.empty());

    // The "Up" row of a listed folder takes the walked parent's id and url.
    auto parent = VLEFolderItem::create({{"url", "/p/a"}, {"id", "77"}, {"name", "a"}});
    // With "/p" as the only partition, "/p/a/b" lies deeper than its top, which is what makes an
    // "Up" row appear.
    screen->partitionsList = std::vector<std::shared_ptr<VLEFolderItem>>{folderAt("/p")};
    // The item list is empty, so the only row that can result is "Up". The toolbar answer does not
    // matter here.
    screen->updateHierarchyForFolder(b, parent, "/p/a/b", {}, [](bool, bool) {});
    ASSERT_EQ(screen->currentFolderContent.size(), 1u);
    EXPECT_EQ(screen->currentFolderContent[0]->type, kVLEItemTypeParent);
    EXPECT_EQ(screen->currentFolderContent[0]->url, "/p/a");
    // The id "77" exists only on the parent object passed in, so the row must have taken it from
    // there and not derived it from the path.
    EXPECT_EQ(screen->currentFolderContent[0]->itemID, "77");
}

// A file needs both a picking mode and a matching type. The match follows type conformance:
// public.jpeg is accepted for public.image although the strings differ, while public.plain-text is
// not.
TEST(FolderContentRulesTest, OnlyFilesOfTheAskedTypesArePickableAndOnlyInImportAndOpen) {
    auto photo = VLEFileItem::create({{"url", "/p/a.jpg"}, {"name", "a.jpg"}, {"approxFileSize", "2 MB"}});
    // The type is set by hand on each file, so the result does not depend on how a type is found
    // from the name.
    photo->UTIType = "public.jpeg";
    auto text = VLEFileItem::create({{"url", "/p/a.txt"}, {"name", "a.txt"}});
    text->UTIType = "public.plain-text";
    auto folder = folderAt("/p/f");
    for (unsigned long mode : {0ul, 1ul, 2ul, 3ul}) {
        SCOPED_TRACE(mode);
        auto screen = std::make_shared<VLEFolderContentViewController>();
        screen->controllerMode = mode;
        screen->acceptanceUTIList = {"public.image"};
        // Modes 2 and 3 look for a destination folder, so even a matching photo cannot be selected
        // in them.
        const bool picking = mode < 2;
        EXPECT_EQ(screen->customizationDictionaryForItem(*photo)[kVLEItemCellSelectKey].boolValue(), picking);
        EXPECT_FALSE(screen->customizationDictionaryForItem(*text)[kVLEItemCellSelectKey].boolValue());
        // The size is filled in whether or not the file can be selected.
        EXPECT_EQ(screen->customizationDictionaryForItem(*photo)[kVLEItemCellSizeKey].stringValue(), "2 MB");
        const pf::Dictionary folderCell = screen->customizationDictionaryForItem(*folder);
        // Folders stay selectable in all four modes, since selecting one is how the user walks
        // into it.
        EXPECT_TRUE(folderCell[kVLEItemCellSelectKey].boolValue());
        EXPECT_TRUE(folderCell[kVLEItemCellAccessoryKey].boolValue());
        EXPECT_EQ(folderCell[kVLEItemCellSizeKey].stringValue(), "");
    }
}

TEST(FolderContentRulesTest, TheOverlayFollowsTheTransfersPhases) {
    pf::UITestDriver::reset();
    // The load starts the discovery: on an empty registry, after a question to a gateway on loopback.
    auto registry = pf::InMemoryServiceRegistry::install();
    pickertest::useLoopbackWiFi();
    auto screen = std::make_shared<VLEFolderContentViewController>();
    // The manager and the performer must be in place before the view loads, because loading
    // already uses them to start discovery.
    screen->deviceManager = VLEDeviceManager::create();
    screen->operationPerformer = VLEZRVOperationPerformer::create();
    screen->loadViewIfNeeded();
    // A plain reference that does not own the overlay; it is used only while the screen below is
    // still held.
    auto& overlay = *screen->transferProgressOverlay;
    // The steps run in order on one screen, so the fourth also shows that a new upload brings the
    // bar back from 100 to 0.
    struct Step {
        std::function<void()> report;
        double shown;
    } steps[] = {
        {[&] { screen->downloadFromPathDidDownloadData("/p", 0, 0, 1000); }, 0},
        {[&] { screen->downloadFromPathDidDownloadData("/p", 250, 250, 1000); }, 25},
        {[&] { screen->downloadFromPathDidDownloadData("/p", 750, 1000, 1000); }, 100},
        {[&] { screen->multipartUploadToPathDidUploadData("/p", 10, 0, 200, true); }, 0},
        {[&] { screen->multipartUploadToPathDidUploadData("/p", 10, 100, 200, true); }, 12.5},
        {[&] { screen->multipartUploadToPathDidUploadData("/p", 10, 200, 200, true); }, 25},
        {[&] { screen->multipartUploadToPathDidUploadData("/p", 10, 100, 200, false); }, 62.5},
        {[&] { screen->multipartUploadToPathDidUploadData("/p", 10, 200, 200, false); }, 100},
    };
    for (const Step& step : steps) {
        step.report();
        EXPECT_DOUBLE_EQ(overlay.progressValue(), step.shown);
    }
    // The screen goes before the shared discovery manager, and the manager before its backend,
    // with the queued work drained in between while the things it uses still exist.
    screen.reset();
    pf::UITestDriver::reset();
    pf::test::runUntilIdle();
    VLEBonjourDiscoveryManager::resetSharedInstance();
    pf::setServiceDiscoveryBackend(nullptr);
    pickertest::restoreWiFi();
}

// ---- The current device of the shown screen

/// The internet is there (else the screen leaves for the no-Wi-Fi screen).
class FolderDevicesReachableModel final : public pf::NetworkReachabilityModel {
public:
    // Gives the same answer for whatever target is asked about, so the address under test has no
    // influence on it.
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget&) override {
        return std::uint32_t{pf::kNetworkReachabilityFlagsReachable};
    }
};

// Shows the screen with a real device manager but controlled surroundings: an empty service
// registry, a network that reports itself reachable, and device checks that stay pending until
// finishCheck() ends them. The manager belongs to the fixture and outlives a single screen, so a
// test that shows several screens must clear what the manager holds between them.
class FolderDevicesTest : public pftest::HomeTest {
protected:
    struct Remembered {
        const char* serial;
        const char* address;
        // Also used as the device's name, which is why the table row shows "Den" or "Attic".
        const char* ssid;
    };
    // All of this has to be installed before show(), since the screen's load already starts
    // discovery and checks the remembered devices.
    void SetUp() override {
        pf::UITestDriver::reset();
        pickertest::useLoopbackWiFi();
        pf::NetworkReachability::setModel(std::make_shared<FolderDevicesReachableModel>());
        registry_ = pf::InMemoryServiceRegistry::install();
        // The checks of the remembered devices wait for the test to end them.
        VLPelloranNetworkItem::setReachabilityProbe(
            [this](const std::shared_ptr<VLPelloranNetworkItem>& item, std::function<void(long)> done) {
                // Keeps the item along with its callback, so a test can pick a check by serial.
                // The screen sees the check as still running until the callback is called.
                probes.emplace_back(item, std::move(done));
            });
        manager = VLEDeviceManager::create();
        // An empty reaction, so a change of the current device sets off no further work through
        // this hook.
        manager->setCurrentDeviceReaction([](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
    }
    // The order matters: the screens first, then the pending checks, whose callbacks came from
    // them, then the manager and the shared discovery, and the backends last.
    void TearDown() override {
        navigation.reset();
        screen.reset();
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
        probes.clear();
        // The installed probe is global and captures this fixture, so it has to be removed before
        // the fixture is destroyed.
        VLPelloranNetworkItem::setReachabilityProbe(nullptr);
        manager.reset();
        VLEBonjourDiscoveryManager::resetSharedInstance();
        // A second drain, for work queued while the manager and the discovery were being released,
        // with the registry still installed.
        pf::test::runUntilIdle();
        pf::setServiceDiscoveryBackend(nullptr);
        pf::NetworkReachability::setModel(nullptr);
        pickertest::restoreWiFi();
    }
    // Stores in list order, and the tests rely on it: the first one listed becomes the fallback
    // when no preferred serial matches.
    static void remember(const std::vector<Remembered>& devices) {
        for (const Remembered& r : devices) {
            auto item = VLPelloranNetworkItem::create();
            item->serial = r.serial;
            item->ipAddress = r.address;
            item->name = r.ssid;
            item->ssid = r.ssid;
            item->storeNetworkItemToPersistentStack();
        }
    }
    // Slots count from 1 up to and including kNumberOfSlots, and each key ends with the current
    // network's SSID. It must therefore run under the same simulated Wi-Fi as remember(), or it
    // would remove other keys and leave the devices in place. Both the shared and the standard
    // defaults are cleared.
    static void forgetRemembered() {
        const std::string ssid = VLPelloranNetworkItem::currentWifiSSID().value_or("");
        for (unsigned long slot = 1; slot <= VLPelloranNetworkItem::kNumberOfSlots; ++slot)
            for (const auto& defaults : {sharedUserDefaults(), pf::UserDefaults::standardUserDefaults()}) {
                defaults->removeObjectForKey(VLPelloranNetworkItem::slotKey(slot) + ssid);
                defaults->synchronize();
            }
    }
    // No serial removes the key altogether, so the screen meets a missing preference and not an
    // empty one.
    static void prefer(const std::optional<std::string>& serial) {
        auto shared = sharedUserDefaults();
        if (serial)
            shared->setObject(pf::Value(*serial), kUserDefaultsPrefferedZRVDevice);
        else
            shared->removeObjectForKey(kUserDefaultsPrefferedZRVDevice);
        shared->synchronize();
    }
    // Creates the scene from the storyboard so that its outlets, such as the table, are connected.
    // The manager and performer are assigned between creation and showRoot(), which loads the view
    // and starts the choice of device.
    void show() {
        screen = std::dynamic_pointer_cast<VLEFolderContentViewController>(
            VLEPickerStoryboard()->instantiateViewControllerWithIdentifier(kVLEFolderContentSceneIdentifier));
        ASSERT_TRUE(screen);
        screen->deviceManager = manager;
        screen->operationPerformer = VLEZRVOperationPerformer::create();
        navigation = pf::NavigationController::create(screen);
        pf::UITestDriver::showRoot(navigation);
        // Lets the work queued by loading finish, so the current device and the first row can be
        // read straight afterwards.
        pf::UITestDriver::runUntilIdle();
    }
    // "none" means no current device and "?" a device without a serial, so a failed comparison
    // tells the two apart.
    std::string currentSerial() const {
        const auto device = manager->currentDevice();
        return device ? device->zrvDeviceSerial().value_or("?") : "none";
    }
    // Row 0 of section 0 names the current device, or reads "Select Device" when there is none.
    std::string deviceRow() const {
        return screen->tableView->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(0, 0))->textLabel()->text();
    }
    /// Ends the check of the remembered device of that serial.
    void finishCheck(const std::string& serial, long reachable) {
        for (auto& [item, done] : probes)
            if (item->serial == serial && done) {
                // The callback is moved out and the entry emptied before the call, because a
                // moved-from function has no guaranteed state. The empty entry then marks the
                // check as ended, so a second finishCheck() for the same serial skips it.
                auto call = std::move(done);
                done = nullptr;
                call(reachable);
            }
        // The screen's response may be queued, so it is run to completion before the test looks at
        // the result.
        pf::UITestDriver::runUntilIdle();
    }

    std::shared_ptr<pf::InMemoryServiceRegistry> registry_;
    // In the order the checks were started; an entry with an empty function has already been
    // ended.
    std::vector<std::pair<std::shared_ptr<VLPelloranNetworkItem>, std::function<void(long)>>> probes;
    std::shared_ptr<VLEDeviceManager> manager;
    std::shared_ptr<VLEFolderContentViewController> screen;
    std::shared_ptr<pf::NavigationController> navigation;
};

TEST_F(FolderDevicesTest, ThePreferredSerialAmongTheRememberedDevicesIsTheCurrentDevice) {
    struct Case {
        const char* name;
        std::vector<Remembered> remembered;
        std::optional<std::string> preferred;
        const char* current;
        const char* row;
    } cases[] = {
        {"the preferred one", {{"A1", "10.0.0.50", "Den"}, {"B2", "10.0.0.5", "Attic"}}, "B2", "B2", "Attic"},
        {"a serial not remembered: the first",
         {{"A1", "10.0.0.50", "Den"}, {"B2", "10.0.0.5", "Attic"}},
         "Z9",
         "A1",
         "Den"},
        {"none preferred: the first",
         {{"A1", "10.0.0.50", "Den"}, {"B2", "10.0.0.5", "Attic"}},
         std::nullopt,
         "A1",
         "Den"},
        {"nothing remembered", {}, "B2", "none", "Select Device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both stores are filled before show(), because the choice under test is made while the
        // screen loads.
        remember(c.remembered);
        prefer(c.preferred);
        show();
        ASSERT_EQ(screen->storageDeviceArray.size(), c.remembered.size());
        EXPECT_EQ(currentSerial(), c.current);
        EXPECT_EQ(deviceRow(), c.row);
        // The list is emptied after each case, so its size counts only the checks of this screen:
        // two devices give two, none gives zero.
        EXPECT_EQ(probes.size(), c.remembered.size()) << "each remembered device is checked";
        // The next case starts with nothing remembered and no screen.
        navigation.reset();
        screen.reset();
        pf::UITestDriver::reset();
        probes.clear();
        // The manager is shared by the cases. Without this the last case, with nothing remembered,
        // would still find A1 from the one before and not "none".
        manager->setCurrentDevice(nullptr);
        forgetRemembered();
        pf::test::runUntilIdle();
    }
}

TEST_F(FolderDevicesTest, AFinishedCheckTakesTheEntryOfItsOwnAddressAndChoosesByThePreferredSerialAgain) {
    // The first entry's address starts with the second's: only its own entry is the checked device's.
    remember({{"A1", "10.0.0.50", "Den"}, {"B2", "10.0.0.5", "Attic"}});
    prefer("B2");
    show();
    ASSERT_EQ(screen->storageDeviceArray.size(), 2u);
    ASSERT_EQ(currentSerial(), "B2");
    // Kept to show by pointer that the first entry was left alone and not replaced by an equal
    // one.
    const auto first = screen->storageDeviceArray[0];

    // Meanwhile another screen made the other device the preferred one.
    prefer("A1");
    // The 1 is the reachability result and must turn up on the second entry below.
    finishCheck("B2", 1);
    ASSERT_EQ(screen->storageDeviceArray.size(), 2u);
    EXPECT_EQ(screen->storageDeviceArray[0], first) << "not the entry whose address merely holds the checked one";
    EXPECT_EQ(screen->storageDeviceArray[1]->zrvDeviceSerial(), "B2");
    EXPECT_EQ(screen->storageDeviceArray[1]->zrvDeviceReachability(), 1u) << "the checked device itself";
    EXPECT_EQ(currentSerial(), "A1") << "chosen again by the preferred serial";
    EXPECT_EQ(deviceRow(), "Den") << "the table was reloaded";
}

// After discovery a local device stays current only if its serial is among the found ones;
// otherwise the found device takes its place, or none if nothing was found. A pass-through device
// is kept either way, since local discovery says nothing about it.
TEST_F(FolderDevicesTest, TheEndOfDiscoveryReplacesOnlyALocalCurrentDeviceNoLongerFound) {
    auto found = pf::InMemoryServiceRegistry::Announcement{};
    found.name = "Found Drive";
    found.hostName = "10.0.0.7";
    // The serial travels in the TXT record, and it is what the current device is compared by.
    found.withTXT(pf::Dictionary{{"pelloranSerial", "F7"}});
    auto local = [](const char* serial) {
        auto device = VLPelloranNetworkItem::create();
        device->serial = serial;
        device->ipAddress = "10.0.0.99";
        return VLEZRVDevicePtr(device);
    };
    auto remote = [] {
        return VLEZRVDevicePtr(VLERemoteDeviceItem::create(
            {{"AgentId", "AG1"}, {"DeviceSerialNumber", "P1"}, {"CloudServerBaseUrl", "https://service.test/"}}));
    };
    struct Case {
        const char* name;
        std::function<VLEZRVDevicePtr()> current;
        bool announced;
        const char* after;
    } cases[] = {
        {"none, a device found: it", [] { return VLEZRVDevicePtr(); }, true, "F7"},
        {"a local device not found: the found one", [&] { return local("L1"); }, true, "F7"},
        {"a local device not found, none found: none", [&] { return local("L1"); }, false, "none"},
        {"a local device still found: kept", [&] { return local("F7"); }, true, "F7"},
        {"a pass-through device: kept", remote, true, "P1"},
        {"a pass-through device, none found: kept", remote, false, "P1"},
    };
    show();
    auto discovery = VLEBonjourDiscoveryManager::sharedInstance();
    // Browsing at once, without first asking the gateway address whether it is a drive.
    discovery->setServiceStatusDelegate(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stopped before the registry changes, so that the new start browses the new contents and
        // no result of the previous case remains.
        discovery->stopListening();
        registry_->removeAll();
        if (c.announced) registry_->announce(found);
        discovery->startListening();
        pf::UITestDriver::advance(1);
        // Confirms the starting point: one announced drive has been found, or none.
        EXPECT_EQ(discovery->filteredZRVDevices().size(), c.announced ? 1u : 0u);
        const VLEZRVDevicePtr current = c.current();
        // Set only after discovery has run, so nothing that happened during the search can have
        // changed the device before the notification below.
        manager->setCurrentDevice(current);
        // Posted by hand, so the end of discovery comes at a known moment with this case's current
        // device in place.
        pf::NotificationCenter::defaultCenter()->postNotificationName(VLResolvingBonjourServicesFinishedNotification);
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(currentSerial(), c.after);
        // Applies only where the expected serial is the device's own. For F7 the found device has
        // the same serial, so only the pointer comparison shows that the original was kept.
        if (current && std::string(c.after) == *current->zrvDeviceSerial()) {
            EXPECT_EQ(manager->currentDevice(), current) << "the same device, not a replacement";
        }
    }
}

// Covers the steps towards a sign-in one by one: no user, a user with nothing stored, a stored but
// empty password, and a usable one. Only the last may create a connection, whose presence on the
// manager is the sign that sign-in started.
TEST_F(FolderDevicesTest, ThePassThroughSignInStartsOnlyWithAStoredNonEmptyPassword) {
    struct Case {
        const char* name;
        std::optional<std::string> user;
        std::optional<std::string> password;  // none: nothing stored for the user
        bool signsIn;
    } cases[] = {
        {"no user name", std::nullopt, std::nullopt, false},
        {"a user without a password", "nobody@example.test", std::nullopt, false},
        {"an empty password", "empty@example.test", "", false},
        {"a stored password", "ann@example.test", "pw", true},
    };
    // A started sign-in asks for the account's devices: here, of a service on loopback that refuses.
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value("https://127.0.0.1:1/"),
                                                        kUserDefaultsTalmetProductionBaseURL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shared = sharedUserDefaults();
        // No user clears the name, so nothing carries over from an earlier case.
        setVorrelUsername(*shared, c.user);
        shared->synchronize();
        // An empty password is still stored, which keeps that case distinct from the one where the
        // keychain has no entry for the user.
        if (c.user && c.password)
            KeychainItemWrapper::setUsernameAndPasswordForService(*c.user, c.password, kVLKeychainServiceName);
        show();
        // Only the start is checked, not success: the service refuses, yet the connection object
        // exists.
        EXPECT_EQ(manager->vorrelConnection() != nullptr, c.signsIn);
        navigation.reset();
        screen.reset();
        pf::UITestDriver::reset();
        // The manager outlives the screen, so a connection left on it would make a later case look
        // signed in.
        manager->setVorrelConnection(nullptr);
        pf::test::runUntilIdle();
    }
    // The user name, the service address and the keychain lie outside the fixture's own members,
    // so the test puts them back itself.
    setVorrelUsername(*sharedUserDefaults(), std::nullopt);
    pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kUserDefaultsTalmetProductionBaseURL);
    pf::Keychain::useInMemoryStorage();
}

}  // namespace
