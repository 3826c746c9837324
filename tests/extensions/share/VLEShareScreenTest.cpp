// The share screen in the share extension's storyboard, driven as a user
// would: shared photos from scripted providers, remembered devices from the
// app group, local devices from the in-memory service registry, and the
// device's top level given by a stand-in reaction of the device manager.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "extensions/share/VLENavigationViewController.h"
#include "extensions/share/VLENoWifiViewController.h"
#include "extensions/share/VLESelectedFilesHeaderView.h"
#include "extensions/share/VLEShExtDeviceViewController.h"
#include "extensions/share/VLEShareExtensionContext.h"
#include "extensions/share/VLEShareStoryboard.h"
#include "extensions/share/VLEShareViewController.h"
#include "extensions/share/VLEUploadTableViewCell.h"
#include "extensions/shared/VLEThumbnailManager.h"
#include "extensions/share/VLEUploadViewController.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFolderItem.h"
#include "extensions/shared/VLERemoteDeviceItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/net/ServiceDiscovery.h"
#include "platform/system/Analytics.h"
#include "platform/system/ExtensionContext.h"
#include "platform/system/NetworkReachability.h"
#include "platform/foundation/Home.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/UITestDriver.h"
#include "ShareLoopbackWiFi.h"
#include "support/TestSupport.h"

namespace {

// Shows the share screen from its storyboard on a simulated UI and checks it through table cells,
// headers, the Save button and the shared device manager. The fixture's SetUp replaces the
// network, the discovery backend and the manager's device reaction, and TearDown takes them down
// again, because these are process-wide and outlive a test. A test first stores remembered devices
// and a preferred serial, then builds a request, then calls show(), which hands the request over
// and waits for the files. After that, taps and direct delegate calls change the screen, and the
// results are read back from the screen and the manager.
class ShareScreenReachability final : public pf::NetworkReachabilityModel {
public:
    // With reachable false the answer is 0, which is a known set of flags with none raised, not an
    // empty optional that would mean no answer. The target is ignored, so one switch covers
    // whatever host is asked about.
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget&) override {
        return reachable ? std::uint32_t{pf::kNetworkReachabilityFlagsReachable} : 0u;
    }
    // Read afresh at each query. Changing it alone informs nobody, so tests go through
    // setReachable(), which also announces the change.
    bool reachable = true;
};

// The url keeps its escapes while the name is given in plain form, as in "/static/Data/My%20Trip"
// with "My Trip".
std::shared_ptr<VLEFolderItem> shareScreenFolder(const std::string& url, const std::string& name) {
    return VLEFolderItem::create({{"url", url}, {"name", name}});
}

pf::InMemoryServiceRegistry::Announcement shareScreenLanDevice(const std::string& name, const std::string& serial,
                                                               const std::string& host) {
    pf::InMemoryServiceRegistry::Announcement a;
    a.name = name;
    a.hostName = host;
    // The serial travels in the TXT record, and it is what the discovery test later compares to
    // tell which device became current.
    a.withTXT(pf::Dictionary{{"pelloranSerial", serial}});
    return a;
}

// Stores the device as an earlier session would have left it. The order of calls matters: with no
// matching preferred serial the screen takes the one stored first. The network's name fills both
// name and ssid, so the text shown in the device row is the same whichever of the two is used.
void shareScreenRemember(const std::string& serial, const std::string& address, const std::string& ssid) {
    auto item = VLPelloranNetworkItem::create();
    item->serial = serial;
    item->ipAddress = address;
    item->name = ssid;
    item->ssid = ssid;
    item->storeNetworkItemToPersistentStack();
}

class ShareScreenTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        sharetest::useLoopbackWiFi();
        // The model has to be in place before setReachable(), which has the flags queried again
        // and then waits for the device manager to agree with them.
        pf::NetworkReachability::setModel(reachability_);
        setReachable(true);
        registry_ = pf::InMemoryServiceRegistry::install();
        // Answers before it returns and with the same value for each remembered device, so
        // choosing a device needs no network and no waiting.
        VLPelloranNetworkItem::setReachabilityProbe(
            [](const std::shared_ptr<VLPelloranNetworkItem>&, std::function<void(long)> done) { done(1); });
        // A new device's top level: one root partition, the destination with it.
        auto manager = VLEDeviceManager::sharedManager();
        // Stands in for loading a device's top level. Setting a device gives a "Data" folder as
        // both root partition and destination, which is why Save starts out disabled; setting null
        // clears both.
        manager->setCurrentDeviceReaction(
            [](VLEDeviceManager& m, const VLEZRVDevicePtr&, const VLEZRVDevicePtr& device) {
                m.setRootPartition(device ? shareScreenFolder("/static/Data", "Data") : nullptr);
                // Read back from the manager so that both are the same object, which needs the
                // root partition to be set first.
                m.setUploadDestination(m.rootPartition());
                // Posted last, so an observer that reads the manager finds the new root partition
                // and destination already there.
                pf::NotificationCenter::defaultCenter()->postNotificationName(
                    kVLShareExtensionDeviceManagerRootPartitionChangeNotification, nullptr);
            });
    }
    void TearDown() override {
        // The screen goes first and the main loop is drained, so that nothing of it is left to
        // react while the shared objects below are being cleared.
        navigation_.reset();
        screen_.reset();
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
        auto manager = VLEDeviceManager::sharedManager();
        manager->setCurrentDevice(nullptr);
        manager->setCurrentDeviceReaction(nullptr);
        manager->setRootPartition(nullptr);
        manager->setUploadDestination(nullptr);
        VLPelloranNetworkItem::setReachabilityProbe(nullptr);
        // The discovery manager is dropped, and what it queued is run, before the backend under it
        // is taken away.
        VLEBonjourDiscoveryManager::resetSharedInstance();
        pf::test::runUntilIdle();
        pf::setServiceDiscoveryBackend(nullptr);
        // The device manager outlives the test. A test that went offline brings it back online
        // here, while the model can still answer, so the next test starts from a connected state.
        if (!reachability_->reachable) setReachable(true);
        pf::NetworkReachability::setModel(nullptr);
        sharetest::restoreWiFi();
    }
    // Changes the model, announces it, and returns once the device manager has taken the new value
    // over. Without the wait a screen shown next could still see the old state.
    void setReachable(bool reachable) {
        reachability_->reachable = reachable;
        pf::NetworkReachability::flagsMayHaveChanged();
        ASSERT_TRUE(pf::test::runUntilWoken(
            [&] { return VLEDeviceManager::sharedManager()->hasInternetConnection() == reachable; }, 30));
        pf::test::runUntilIdle();
    }
    /// The request: `count` photos as bytes.
    void request(int count) {
        auto item = std::make_shared<pf::ExtensionItem>();
        for (int i = 0; i < count; ++i) {
            // The photos differ in their bytes: request(3) gives "photo 0", "photo 1" and "photo
            // 2".
            const std::string bytes = "photo " + std::to_string(i);
            // The first field, a file URL in the thumbnail test, is null here, so the photo has to
            // be taken from its bytes. All attachments hang on one extension item.
            item->attachments.push_back(pf::ItemProvider::scripted(
                {"public.jpeg"}, pf::ProvidedItem{nullptr, pf::Data(bytes.begin(), bytes.end()), nullptr}));
        }
        // Kept in the fixture because the Cancel test asks it afterwards how the request ended.
        context_ = std::make_shared<pf::ExtensionContext>(std::vector<pf::ExtensionItemPtr>{item});
    }
    /// The storyboard's first screen with the request, shown; waits for the shared files.
    std::shared_ptr<VLEShareViewController> show(std::size_t files) {
        navigation_ = std::dynamic_pointer_cast<pf::NavigationController>(
            VLEShareStoryboard()->instantiateInitialViewController());
        // A function that returns a value cannot use ASSERT_TRUE, so the failure is recorded with
        // EXPECT_TRUE and null is returned. Callers therefore assert the result before using it.
        EXPECT_TRUE(navigation_);
        if (!navigation_) return nullptr;
        screen_ = std::dynamic_pointer_cast<VLEShareViewController>(navigation_->viewControllers().front());
        // Set before the screen is shown, so the request is there when its view loads and appears.
        // The context stays in the fixture, so show() can be called again with the same request.
        if (context_) screen_->setExtensionContext(std::make_shared<VLEShareExtensionContext>(context_));
        pf::UITestDriver::showRoot(navigation_);
        pf::UITestDriver::advance(1);
        // The providers deliver asynchronously, so the test waits for the exact number of files
        // before it reads the table.
        EXPECT_TRUE(pf::test::runUntilWoken([&] { return screen_->shareItems.size() == files; }, 30));
        pf::UITestDriver::advance(1);
        return screen_;
    }
    std::shared_ptr<pf::TableViewCell> cell(long section, long row) {
        // The helper takes section then row, while indexPathForRow takes row then section;
        // swapping them compiles without complaint.
        return screen_->shareTableView->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(row, section));
    }
    // Asks the screen itself for the header view, so the text is built from the current selection.
    // A missing header, or one of another type, gives an empty string and fails the comparison
    // with a title.
    std::string header(long section) {
        auto view = std::dynamic_pointer_cast<VLESelectedFilesHeaderView>(
            screen_->viewForHeaderInSection(screen_->shareTableView, section));
        return view ? view->sectionTitle->text() : "";
    }
    void tapRow(long section, long row) {
        // Goes through the driver as a touch would, so a row that cannot be selected fails here.
        // The clock is then advanced to let the table take the change in.
        ASSERT_TRUE(pf::UITestDriver::selectRow(screen_->shareTableView, pf::IndexPath::indexPathForRow(row, section)));
        pf::UITestDriver::advance(1);
    }

    std::shared_ptr<ShareScreenReachability> reachability_ = std::make_shared<ShareScreenReachability>();
    std::shared_ptr<pf::InMemoryServiceRegistry> registry_;
    // Null until request() or the test itself fills it; show() then leaves the screen without a
    // context.
    pf::ExtensionContextPtr context_;
    std::shared_ptr<pf::NavigationController> navigation_;
    std::shared_ptr<VLEShareViewController> screen_;
};

TEST_F(ShareScreenTest, EverySharedFileStartsCheckedAndATapTogglesItAndTheHeader) {
    request(3);
    auto screen = show(3);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "Save To");
    // Device, location and files. Offline the same call gives 1.
    EXPECT_EQ(screen->numberOfSectionsInTableView(screen->shareTableView), 3);
    EXPECT_EQ(header(kVLEShareDeviceSection), "STORAGE DEVICE");
    EXPECT_EQ(header(kVLEShareLocationSection), "SAVE LOCATION");
    EXPECT_EQ(header(kVLEShareFilesSection), "FILES (3 OF 3 SELECTED)");
    EXPECT_EQ(screen->heightForHeaderInSection(screen->shareTableView, 2), 34);
    for (long row = 0; row < 3; ++row)
        EXPECT_EQ(cell(kVLEShareFilesSection, row)->accessoryType(), pf::TableViewCellAccessoryType::Checkmark);

    tapRow(kVLEShareFilesSection, 1);
    // The field reads 1 once the file is unchecked. selectedItems() then leaves the file out, so 3
    // shared files give 2 selected, and the header counts the same way.
    EXPECT_EQ(screen->shareItems[1]->itemSelectionStateInformation, 1u);
    EXPECT_EQ(cell(kVLEShareFilesSection, 1)->accessoryType(), pf::TableViewCellAccessoryType::None);
    EXPECT_EQ(header(kVLEShareFilesSection), "FILES (2 OF 3 SELECTED)");
    EXPECT_EQ(screen->selectedItems().size(), 2u);
    tapRow(kVLEShareFilesSection, 1);
    EXPECT_EQ(header(kVLEShareFilesSection), "FILES (3 OF 3 SELECTED)");
}

TEST_F(ShareScreenTest, SaveWantsACheckedFileADeviceAndAFolderBelowTheRootPartition) {
    // Stored before show(), because the screen picks its device while it comes up. The reaction
    // then supplies the "Data" folder.
    shareScreenRemember("A1", "10.0.0.5", "Den");
    request(2);
    auto screen = show(2);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(VLEDeviceManager::sharedManager()->currentDevice());
    EXPECT_EQ(cell(kVLEShareDeviceSection, 0)->textLabel()->text(), "Den");
    // With a device there are two rows, the current folder and the way to another one. Without a
    // device there is one.
    ASSERT_EQ(screen->numberOfRowsInSection(screen->shareTableView, kVLEShareLocationSection), 2);
    EXPECT_EQ(cell(kVLEShareLocationSection, 0)->textLabel()->text(), "Data");
    EXPECT_EQ(cell(kVLEShareLocationSection, 1)->textLabel()->text(), "Choose a Different Folder");
    EXPECT_FALSE(screen->saveButton->isEnabled()) << "the root partition itself";

    // Called directly, as the folder browser would through its delegate. Save now has a checked
    // file, a device and a folder below "/static/Data", so it is enabled.
    screen->userDidPickUploadDestination(shareScreenFolder("/static/Data/My%20Trip", "My Trip"));
    EXPECT_TRUE(screen->saveButton->isEnabled());
    EXPECT_EQ(cell(kVLEShareLocationSection, 0)->textLabel()->text(), "My Trip") << "the name decoded";

    tapRow(kVLEShareFilesSection, 0);
    EXPECT_TRUE(screen->saveButton->isEnabled()) << "one file still checked";
    tapRow(kVLEShareFilesSection, 1);
    EXPECT_FALSE(screen->saveButton->isEnabled()) << "nothing checked";
    // File 1 is checked again and file 0 stays unchecked, which leaves exactly one file for the
    // upload further down.
    tapRow(kVLEShareFilesSection, 1);
    EXPECT_TRUE(screen->saveButton->isEnabled());

    screen->userDidPickUploadDestination(nullptr);
    // Picking nothing does not leave the destination empty: it falls back to the root partition
    // object itself, which Save does not accept.
    EXPECT_EQ(VLEDeviceManager::sharedManager()->uploadDestination(),
              VLEDeviceManager::sharedManager()->rootPartition());
    EXPECT_FALSE(screen->saveButton->isEnabled()) << "none picked: back at the root partition";

    // Save opens the upload screen with the checked files only, and the request to end.
    screen->userDidPickUploadDestination(shareScreenFolder("/static/Data/Photos", "Photos"));
    ASSERT_TRUE(pf::UITestDriver::tapBarItem("Save"));
    pf::UITestDriver::advance(1);
    auto upload = std::dynamic_pointer_cast<VLEUploadViewController>(navigation_->topViewController());
    ASSERT_TRUE(upload);
    ASSERT_EQ(upload->itemsToUpload().size(), 1u);
    // Compares pointers: the single upload is the second shared file, the one still checked, and
    // it is the same object and not a copy.
    EXPECT_EQ(upload->itemsToUpload()[0]->fileItem(), screen->shareItems[1]);
    EXPECT_EQ(upload->extensionContext(), screen->extensionContext());
    upload->uploadOperationQueue()->cancelAllOperations();
}

TEST_F(ShareScreenTest, ThePreferredSerialChoosesItsRememberedDevice) {
    shareScreenRemember("A1", "10.0.0.5", "Den");
    shareScreenRemember("B2", "10.0.0.6", "Attic");
    // Names the device that was stored second. Had the preference been ignored, the fallback would
    // have chosen "A1" and the row would read "Den".
    sharedUserDefaults()->setObject(pf::Value(std::string("B2")), kUserDefaultsPrefferedZRVDevice);
    request(1);
    ASSERT_TRUE(show(1));
    ASSERT_TRUE(VLEDeviceManager::sharedManager()->currentDevice());
    EXPECT_EQ(VLEDeviceManager::sharedManager()->currentDevice()->zrvDeviceSerial(), "B2");
    EXPECT_EQ(cell(kVLEShareDeviceSection, 0)->textLabel()->text(), "Attic");
}

TEST_F(ShareScreenTest, AnUnknownPreferredSerialFallsBackToTheFirstRememberedDeviceAndNoneToNoDevice) {
    // No stored device carries this serial. The first half runs with nothing remembered, the
    // second with two devices, and the preference stays the same throughout.
    sharedUserDefaults()->setObject(pf::Value(std::string("Z9")), kUserDefaultsPrefferedZRVDevice);
    request(1);
    ASSERT_TRUE(show(1));
    EXPECT_FALSE(VLEDeviceManager::sharedManager()->currentDevice()) << "nothing remembered";
    EXPECT_EQ(cell(kVLEShareDeviceSection, 0)->textLabel()->text(), "Select Device");
    EXPECT_EQ(screen_->numberOfRowsInSection(screen_->shareTableView, kVLEShareLocationSection), 1);
    // The first screen is released and the driver reset, so the second show() starts from a new
    // storyboard instance. The request in context_ is used again.
    navigation_.reset();
    screen_.reset();
    pf::UITestDriver::reset();

    shareScreenRemember("A1", "10.0.0.5", "Den");
    shareScreenRemember("B2", "10.0.0.6", "Attic");
    ASSERT_TRUE(show(1));
    ASSERT_TRUE(VLEDeviceManager::sharedManager()->currentDevice());
    EXPECT_EQ(VLEDeviceManager::sharedManager()->currentDevice()->zrvDeviceSerial(), "A1");
}

TEST_F(ShareScreenTest, WithoutInternetOnlyTheDeviceSectionShowsAndTheNoWifiScreenComesEveryTime) {
    // Must come before show(), so that the screen appears for the first time while offline. The
    // shared files still load, as show(1) waits for one.
    setReachable(false);
    request(1);
    auto screen = show(1);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->numberOfSectionsInTableView(screen->shareTableView), 1);
    auto noWifi = std::dynamic_pointer_cast<VLENoWifiViewController>(screen->presentedViewController());
    ASSERT_TRUE(noWifi);
    EXPECT_EQ(noWifi->delegate.lock(), screen);
    // Shown again once the no-Wi-Fi screen goes: the no-Wi-Fi screen again.
    noWifi->dismissViewControllerAnimated(false);
    // Lets the dismissal finish. The share screen then appears again, and this second appearance
    // presents the notice anew.
    pf::UITestDriver::advance(1);
    auto again = std::dynamic_pointer_cast<VLENoWifiViewController>(screen->presentedViewController());
    ASSERT_TRUE(again);
    // The first notice is still held by noWifi, so its address cannot be reused and a different
    // pointer means a new screen.
    EXPECT_NE(again, noWifi);
}

TEST_F(ShareScreenTest, EveryAppearanceIsCountedAndCancelEndsTheRequestWithItsInputItems) {
    request(2);
    auto screen = show(2);
    ASSERT_TRUE(screen);
    auto started = [&] {
        std::size_t count = 0;
        for (const auto& hit : screen->tracker->sentHits())
            if (hit.action == kVLEAnalyticsShareExtensionStarted) ++count;
        return count;
    };
    const std::size_t first = started();
    // How many appearances show() causes is left open, so the test notes the count and checks that
    // one more appearance adds one more hit.
    EXPECT_GE(first, 1u);
    screen->viewDidAppear(false);
    EXPECT_EQ(started(), first + 1) << "every appearance, not only the first";
    shareScreenRemember("A1", "10.0.0.5", "Den");
    // The device was stored after the screen had come up, so the list is fetched again before
    // preferredDevice() can choose from it. This gives Cancel a current device to clear; otherwise
    // the last check would hold without it.
    screen->fetchSharedDeviceList();
    VLEDeviceManager::sharedManager()->setCurrentDevice(screen->preferredDevice());
    pf::UITestDriver::advance(1);
    ASSERT_TRUE(VLEDeviceManager::sharedManager()->currentDevice());

    ASSERT_TRUE(pf::UITestDriver::tapBarItem("Cancel"));
    pf::UITestDriver::advance(1);
    const auto end = context_->requestEnd();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->completed);
    // The request is completed with the same input items it came with, and once, as the count
    // below shows.
    EXPECT_EQ(end->items, context_->inputItems());
    EXPECT_EQ(context_->endRequests(), 1);
    EXPECT_FALSE(VLEDeviceManager::sharedManager()->currentDevice());
}

TEST_F(ShareScreenTest, TheEndOfDiscoveryReplacesALocalDeviceNoLongerFoundButKeepsARemoteOne) {
    request(1);
    auto screen = show(1);
    ASSERT_TRUE(screen);
    auto manager = VLEDeviceManager::sharedManager();
    // A remote device does not show up in local discovery. Nothing has been announced yet, so
    // being absent from the results must not cost it its place.
    auto remote = VLERemoteDeviceItem::create(
        {{"AgentId", "P1"}, {"DeviceSerialNumber", "P1"}, {"Name", "Far"}, {"CloudServerBaseUrl", "https://h.test/"}});
    manager->setCurrentDevice(remote);
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLResolvingBonjourServicesFinishedNotification,
                                                                  nullptr);
    EXPECT_EQ(manager->currentDevice(), remote) << "discovery knows nothing of a pass-through device";

    auto lan = VLPelloranNetworkItem::create();
    // This serial is neither announced nor remembered, so discovery can end without finding it.
    lan->serial = "GONE";
    lan->ipAddress = "10.0.0.9";
    manager->setCurrentDevice(lan);
    registry_->announce(shareScreenLanDevice("Drive B", "B1", "10.0.0.6"));
    auto discovery = VLEBonjourDiscoveryManager::sharedInstance();
    discovery->startListening();
    // The handler compares against the devices found so far, so "B1" has to be in the list before
    // it is called. Otherwise there would be nothing to replace the lost device with.
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return discovery->filteredZRVDevices().size() == 1; }, 30));
    pf::UITestDriver::advance(1);
    // Called directly so the test does not depend on when discovery itself reports its end.
    screen->bonjourDiscoveryFinishedNotification();
    ASSERT_TRUE(manager->currentDevice());
    EXPECT_EQ(manager->currentDevice()->zrvDeviceSerial(), "B1") << "the local device no longer found is replaced";
}

TEST_F(ShareScreenTest, TheRowsOpenTheDeviceChoiceAndTheFolderBrowserWithTheRootPartition) {
    // Without a current device the location section has one row, and the row tapped below would
    // not exist.
    shareScreenRemember("A1", "10.0.0.5", "Den");
    request(1);
    auto screen = show(1);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->numberOfRowsInSection(screen->shareTableView, kVLEShareLocationSection), 2)
        << pf::UITestDriver::screenText();
    tapRow(kVLEShareLocationSection, 1);
    auto browserNavigation = std::dynamic_pointer_cast<pf::NavigationController>(screen->presentedViewController());
    ASSERT_TRUE(browserNavigation);
    auto browser = std::dynamic_pointer_cast<VLENavigationViewController>(browserNavigation->viewControllers().front());
    ASSERT_TRUE(browser);
    // The browser starts at the very object the manager holds as root partition.
    EXPECT_EQ(browser->currentFolder, VLEDeviceManager::sharedManager()->rootPartition());
    EXPECT_EQ(browser->delegate.lock(), screen);
    // Closed from below: the listing of this unreachable device may already have put its error over the
    // browser, where the browser's own Cancel would close only the error.
    screen->dismissViewControllerAnimated(true);
    // The dismissal's slide on the kit's clock, stepped, and what it hands on to the main queue after each step.
    for (int step = 0; step < 100 && screen->presentedViewController(); ++step) {
        // At most 100 steps of 0.1, so 10 on the kit's clock. The loop ends as soon as nothing is
        // presented, and the assertion below catches a dismissal that did not finish.
        pf::UITestDriver::advance(0.1);
        pf::test::runUntilIdle();
    }
    ASSERT_FALSE(screen->presentedViewController()) << pf::UITestDriver::screenText();

    // (Selected as the table tells it: back from the browser, where the table scrolled is the kit's.)
    screen->didSelectRowAtIndexPath(screen->shareTableView, pf::IndexPath::indexPathForRow(0, kVLEShareDeviceSection));
    pf::UITestDriver::advance(1);
    // The device choice is pushed on the share screen's own navigation stack, whereas the folder
    // browser was presented over it.
    EXPECT_TRUE(std::dynamic_pointer_cast<VLEShExtDeviceViewController>(navigation_->topViewController()));
}

TEST_F(ShareScreenTest, APhotoRowShowsThePhotosThumbnailNotThePlaceholder) {
    // Draws a plain blue picture of 300 by 200 at scale 1, so the file is a real image that a
    // thumbnail can be made from.
    pf::GraphicsBeginImageContextWithOptions(pf::Size{300, 200}, false, 1);
    pf::GraphicsGetCurrentContext()->setFillColor(*pf::Color::blueColor());
    pf::GraphicsGetCurrentContext()->fillRect(pf::Rect(0, 0, 300, 200));
    auto drawn = pf::GraphicsGetImageFromCurrentImageContext();
    pf::GraphicsEndImageContext();
    ASSERT_TRUE(drawn);
    const auto png = pf::ImagePNGRepresentation(*drawn);
    ASSERT_TRUE(png);
    const std::string path = pf::Home::root() + "/shared-photo.png";
    // Lies under the test's home folder. The file name matters, since it is what the row must show
    // as its title.
    pftest::writeFile(path, std::string(png->begin(), png->end()));
    auto item = std::make_shared<pf::ExtensionItem>();
    // Offered as a file URL with empty data, the other way round from request().
    item->attachments.push_back(
        pf::ItemProvider::scripted({"public.file-url"}, pf::ProvidedItem{pf::URL::fileURLWithPath(path), {}, nullptr}));
    context_ = std::make_shared<pf::ExtensionContext>(std::vector<pf::ExtensionItemPtr>{item});
    auto screen = show(1);
    ASSERT_TRUE(screen);
    auto row = std::dynamic_pointer_cast<VLEUploadTableViewCell>(cell(kVLEShareFilesSection, 0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->contentTitleLabel->text(), "shared-photo.png");
    // Compared by pointer in the wait below. If it is null, whichever picture the row shows first
    // counts as the thumbnail.
    const pf::ImagePtr placeholder = VLEThumbnailManager::defaultThumbnailForItem(screen->shareItems[0].get());
    // (None when the bundle has no default picture.) Made on the manager's queue, then set on the row the table shows.
    ASSERT_TRUE(pf::test::runUntilWoken(
        [&] {
            // The cell is fetched again at each check, because the picture is set on the row the
            // table shows at that moment, which need not be the one read earlier.
            auto shown = std::dynamic_pointer_cast<VLEUploadTableViewCell>(cell(kVLEShareFilesSection, 0));
            return shown && shown->contentImageView->image() && shown->contentImageView->image() != placeholder;
        },
        30));
    auto shown = std::dynamic_pointer_cast<VLEUploadTableViewCell>(cell(kVLEShareFilesSection, 0));
    // The thumbnail may be smaller than the 300 wide original but not wider.
    EXPECT_LE(shown->contentImageView->image()->size().width, 300);
}

}  // namespace
