// Which device the import works with, the device list, and the switch of the
// application's connection when the import starts, against a recording
// stand-in for the application's devices and connection.

#include "ImportTestSupport.h"
#include "extensions/shared/VLEOnlineDeviceTableViewCell.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/moments/VLDevicesListViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "app/moments/VLDocumentPickerUploaderViewController.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "support/TestSupport.h"

namespace {

using importtest::lanDevice;
using importtest::remoteDevice;

class ImportDevicesTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        VLImportEnvironment::install(environment);
        VLImportWidgets::install(std::make_shared<importtest::RecordingImportWidgets>());
        manager = VLEDeviceManager::create();
        // No device of these tests is asked anything.
        manager->setCurrentDeviceReaction([](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
        screen = VLDocumentPickerUploaderViewController::create(manager);
    }
    void TearDown() override {
        screen.reset();
        manager.reset();
        pf::test::runUntilIdle();
        VLImportEnvironment::install(std::make_shared<VLImportAppEnvironment>());
        VLImportWidgets::install(std::make_shared<VLImportAppWidgets>());
        // The status source is process-wide, and the device list test installs one that lives no
        // longer than that test.
        VLRemoteAccessDevice::setStatusSource(nullptr);
    }
    // Gives "none" without a current device and "?" for a device that has no serial, so the two
    // can be told apart in a failure message.
    std::string currentSerial() const {
        const auto device = manager->currentDevice();
        return device ? device->zrvDeviceSerial().value_or("?") : "none";
    }

    // Kept here as well as installed, so a test can change the answers and read the calls while
    // the screen is using the same object.
    std::shared_ptr<importtest::RecordingImportEnvironment> environment =
        std::make_shared<importtest::RecordingImportEnvironment>();
    std::shared_ptr<VLEDeviceManager> manager;
    std::shared_ptr<VLDocumentPickerUploaderViewController> screen;
};

// Runs the choice through its order of preference. The preferred serial picks among the remembered
// devices, and otherwise the first is taken. A chosen device without an address is then replaced
// by one with the same serial that is online, looked for on the local network before the remote
// devices. The application's device is used when nothing is remembered.
TEST_F(ImportDevicesTest, TheCurrentDeviceIsChosenFromTheRememberedDevicesTheApplicationAndThoseOnline) {
    const auto s1 = lanDevice("S1", "10.0.0.1");
    const auto s2 = lanDevice("S2", "10.0.0.2");
    // Shares its serial with s2 but has no address, which is what makes the choice go on to look
    // for the device online.
    const auto bare = lanDevice("S2");
    const auto onlineS1 = lanDevice("S1", "10.0.0.11");
    const auto onlineS2 = lanDevice("S2", "10.0.0.12");
    const auto remoteS2 = remoteDevice("S2", "R2", 1);
    const auto application = lanDevice("S5", "10.0.0.5");
    // Has the serial of the bare device, so it can stand in for it when the application is
    // connected through the drive's own access point.
    const auto accessPoint = lanDevice("S2", "192.168.1.1");
    struct Case {
        const char* label;
        std::optional<std::string> preferred;
        std::vector<VLEZRVDevicePtr> remembered;
        VLEZRVDevicePtr application;
        long connectionType;
        std::vector<VLEZRVDevicePtr> lan;
        std::vector<VLEZRVDevicePtr> wan;
        VLEZRVDevicePtr chosen;
    };
    // In the fourth case the bare S2 is remembered and S1, S2 and a remote S2 are online. The
    // first local device has the wrong serial and is passed over, and the local S2 wins over the
    // remote one. In the fifth only S1 is local, so the remote S2 is taken; in the seventh nothing
    // online matches, so the bare device itself stays.
    const std::vector<Case> cases{
        {"the preferred serial later in the list wins", std::string("S2"), {s1, s2}, nullptr, 1, {}, {}, s2},
        {"no match: the first", std::string("S9"), {s1, s2}, nullptr, 1, {}, {}, s1},
        {"none remembered: the application's device", std::nullopt, {}, application, 1, {}, {}, application},
        {"no address: the device online on the local network first",
         std::string("S2"),
         {bare},
         nullptr,
         1,
         {onlineS1, onlineS2},
         {remoteS2},
         onlineS2},
        {"no address: a remote device", std::string("S2"), {bare}, nullptr, 1, {onlineS1}, {remoteS2}, remoteS2},
        {"no address, on the drive's access point: the drive, not the remote one",
         std::string("S2"),
         {bare},
         accessPoint,
         3,
         {},
         {remoteS2},
         accessPoint},
        {"no address and nothing online: itself", std::string("S2"), {bare}, nullptr, 1, {onlineS1}, {}, bare},
        {"nothing at all: none", std::nullopt, {}, nullptr, 1, {}, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the choice of the case before, which could otherwise pass for this one's result.
        manager->setCurrentDevice(nullptr);
        environment->preferred = c.preferred;
        environment->applicationDevice = c.application;
        environment->type = c.connectionType;
        environment->lan = c.lan;
        environment->wan = c.wan;
        screen->chooseCurrentDeviceFromDevices(c.remembered);
        // Compares pointers, not serials: s2, bare, onlineS2, remoteS2 and accessPoint all have
        // the serial S2, and only the object tells which source was used.
        EXPECT_EQ(manager->currentDevice(), c.chosen) << currentSerial();
    }
}

// Covers both ways the end of discovery reaches the screen, by a direct call and by the
// notification, and shows that a device already chosen is kept.
TEST_F(ImportDevicesTest, TheEndOfDiscoveryPicksTheFirstDeviceOnlyWhenNoneIsCurrent) {
    // The overlay and the table rows checked below belong to the loaded view.
    screen->loadViewIfNeeded();
    pf::test::runUntilIdle();
    // Nothing found and nothing current: the overlay goes and the row asks for a device.
    screen->bonjourDiscoveryFinishedNotification();
    EXPECT_EQ(currentSerial(), "none");
    EXPECT_TRUE(screen->activityOverlayView->isHidden());
    EXPECT_EQ(importtest::rowTexts(*screen, screen->contentTableView, 0), std::vector<std::string>{"Select Device"});

    environment->discovered = {lanDevice("D1", "10.0.0.1"), lanDevice("D2", "10.0.0.2")};
    // Goes through the notification centre instead of calling the screen, so this also checks that
    // the screen observes the notification once its view is loaded.
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLResolvingBonjourServicesFinishedNotification);
    EXPECT_EQ(currentSerial(), "D1");
    EXPECT_EQ(importtest::rowTexts(*screen, screen->contentTableView, 0), std::vector<std::string>{"Drive D1"});

    // A device is current now: a later end of discovery changes nothing.
    environment->discovered = {lanDevice("D2", "10.0.0.2")};
    screen->bonjourDiscoveryFinishedNotification();
    // D1 stays current although the last discovery found only D2.
    EXPECT_EQ(currentSerial(), "D1");
}

// Each way of connecting has its own sequence of calls, and the whole list is compared, so a
// missing, additional or reordered step fails. A device the application is already connected to
// produces no calls at all.
TEST_F(ImportDevicesTest, ImportSwitchesTheApplicationsConnectionInTheOrderOfEachWay) {
    // The local way stores the serial first, in the application's defaults and in the shared ones,
    // and disconnects last, once the new address and device are set. It is the only one of the
    // three that does not reset the item queue.
    const std::vector<std::string> lanSteps{"storePreferredSerial L1",
                                            "storeSharedPreferredSerial L1",
                                            "setServiceOK 0",
                                            "closeConnectionNotEstablishedAlertView YES",
                                            "setIsReestablishingConnection NO",
                                            "setIsServerManuallySelected YES",
                                            "setPelloranIPAddress '10.0.0.7'",
                                            "setCurrentDevice L1",
                                            "setSelectedAgent nil",
                                            "disconnect"};
    // The relay way clears the address and the agent and disconnects before it connects to the
    // relay device, and stores the serial only afterwards.
    const std::vector<std::string> relaySteps{"setServiceOK 0",
                                              "closeConnectionNotEstablishedAlertView YES",
                                              "setPelloranIPAddress ''",
                                              "setSelectedAgent nil",
                                              "disconnect",
                                              "connectToDevice R1",
                                              "storePreferredSerial S-R1",
                                              "resetItemQueue"};
    // The agent way selects the new agent before it disconnects, then sends a wake-up ping where
    // the relay way connects to the device.
    const std::vector<std::string> agentSteps{"setPelloranIPAddress ''",
                                              "setSelectedAgent A1",
                                              "storePreferredSerial S-A1",
                                              "setServiceOK 0",
                                              "closeConnectionNotEstablishedAlertView YES",
                                              "disconnect",
                                              "wakeUpPingAsync YES",
                                              "resetItemQueue"};
    // The device is the one tapped; remoteNAS, ipAddress, agentID and relayID describe the
    // connection the application already has, and steps is what the switch must do from there.
    struct Case {
        const char* label;
        VLEZRVDevicePtr device;
        bool remoteNAS;
        std::optional<std::string> ipAddress;
        std::optional<std::string> agentID;
        std::optional<std::string> relayID;
        std::vector<std::string> steps;
    };
    // What counts as "already connected" depends on the way: the address for a local device, the
    // relay ID or the agent ID for a remote one. The local case with a remote NAS runs all the
    // steps although the address is equal. The last argument of remoteDevice separates the remote
    // ways here: devices made with 1 take the relay steps, those with 0 the agent steps.
    const std::vector<Case> cases{
        {"LAN, the same address, not remote: unchanged",
         lanDevice("L1", "10.0.0.7"),
         false,
         std::string("10.0.0.7"),
         std::nullopt,
         std::nullopt,
         {}},
        {"LAN, another address", lanDevice("L1", "10.0.0.7"), false, std::string("10.0.0.8"), std::nullopt,
         std::nullopt, lanSteps},
        {"LAN, the same address through a remote NAS", lanDevice("L1", "10.0.0.7", true), true, std::string("10.0.0.7"),
         std::nullopt, std::nullopt, lanSteps},
        {"relay device already selected: no reconnection",
         remoteDevice("S-R1", "R1", 1),
         false,
         std::nullopt,
         std::nullopt,
         std::string("R1"),
         {}},
        {"another relay device", remoteDevice("S-R1", "R1", 1), false, std::nullopt, std::nullopt, std::string("R0"),
         relaySteps},
        {"agent with the same ID: nothing",
         remoteDevice("S-A1", "A1", 0),
         false,
         std::nullopt,
         std::string("A1"),
         std::nullopt,
         {}},
        {"another agent", remoteDevice("S-A1", "A1", 0), false, std::nullopt, std::string("A0"), std::nullopt,
         agentSteps},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The recorder keeps adding to one list, so the calls of the previous case have to go
        // first.
        environment->calls.clear();
        environment->remoteNAS = c.remoteNAS;
        environment->ipAddress = c.ipAddress;
        environment->agentID = c.agentID;
        environment->relayID = c.relayID;
        screen->connectToSelectedDevice(c.device);
        EXPECT_EQ(environment->calls, c.steps);
    }
}

// Complements the recorded sequences: here the steps act on the real connection managers, and the
// state they leave behind is checked.
TEST_F(ImportDevicesTest, TheLANSwitchLeavesTheApplicationsOwnManagersOnTheChosenDevice) {
    // The landed managers take the steps; only discovery stays quiet.
    class ManagersEnvironment : public VLImportAppEnvironment {
    public:
        void startExtensionDiscovery(const std::shared_ptr<VLEServiceStatusDelegate>&) override {}
        void restartExtensionDiscovery(double) override {}
        void stopExtensionDiscovery() override {}
    };
    // Takes the place of the recording environment from SetUp. TearDown installs a fresh
    // application environment, so this one does not outlast the test.
    VLImportEnvironment::install(std::make_shared<ManagersEnvironment>());
    auto app = std::make_shared<VLPelloranAppDelegate>();
    VLAppDelegateProvider::setCurrent(app);
    // Starts as true so that the step which clears it can be seen.
    app->setIsReestablishingConnection(true);
    auto connection = VLPelloranConnectionManager::sharedInstance();
    // The two connection managers are shared instances that outlive the test, so what it
    // overwrites is saved here and put back at the end.
    const auto savedAddress = connection->pelloranIPAddress();
    const long savedService = connection->serviceOK();
    const auto savedDevice = connection->currentDeviceItem();
    // The address, the service state and the agent below all start different from what the switch
    // should leave, so a skipped step shows up as an old value.
    connection->setPelloranIPAddress("10.0.0.8");
    connection->setServiceOK(1);
    auto vorrel = VLVorrelConnectionManager::sharedInstance();
    const auto savedAgent = vorrel->selectedAgent();
    vorrel->setSelectedAgent(remoteDevice("S-A0", "A0", 0));

    auto drive = lanDevice("L1", "10.0.0.7");
    screen->connectToSelectedDevice(drive);
    // Lets work the switch has queued on the main loop finish before the state is read.
    pf::test::runUntilIdle();
    EXPECT_EQ(connection->pelloranIPAddress(), std::optional<std::string>("10.0.0.7"));
    EXPECT_EQ(connection->currentDeviceItem(), drive);
    EXPECT_EQ(connection->serviceOK(), 0);
    EXPECT_EQ(vorrel->selectedAgent(), nullptr) << "the hosted agent is let go";
    EXPECT_TRUE(app->isServerManuallySelected());
    EXPECT_FALSE(app->isReestablishingConnection());
    EXPECT_EQ(pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice),
              std::optional<std::string>("L1"));
    // The serial has to be in both stores, the application's own defaults and the shared ones.
    EXPECT_EQ(sharedUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), std::optional<std::string>("L1"));

    vorrel->setSelectedAgent(savedAgent);
    connection->setCurrentDevice(savedDevice);
    // The setter takes a plain string, so an absent address goes back as an empty one.
    connection->setPelloranIPAddress(savedAddress.value_or(""));
    connection->setServiceOK(savedService);
    VLAppDelegateProvider::setCurrent(nullptr);
    pf::test::runUntilIdle();
}

// Follows the device list from the rows it shows, through the status query and the look of an
// offline device, to a tap, the rescan row and the drive's access point.
TEST_F(ImportDevicesTest, TheDeviceListShowsTheOnlineDevicesAndLetsARememberedOneOnlyExplain) {
    // Records who is asked and accepts the query but never calls back, so the status of the device
    // asked stays unread for the whole test.
    struct Source final : VLRemoteAccessDeviceStatusSource {
        std::vector<std::string> asked;
        bool getDeviceStatus(const std::string& ID, std::function<void(long)>) override {
            asked.push_back(ID);
            return true;
        }
    };
    auto source = std::make_shared<Source>();
    VLRemoteAccessDevice::setStatusSource(source);
    // The two remote devices differ only in their history: the first has never had a status, while
    // the second gets one stamped with the current time and therefore is not asked again.
    auto untested = remoteDevice("S-R1", "R1", 1);
    auto offline = remoteDevice("S-R2", "R2", 1);
    offline->setStatus(1, pf::Date::now().timeIntervalSince1970());
    // Answers for every network item at once, so no real probe goes out.
    VLPelloranNetworkItem::setReachabilityProbe([](const auto&, std::function<void(long)> done) { done(1); });
    environment->lan = {lanDevice("L1", "10.0.0.1")};
    environment->wan = {untested, offline};

    // The icon is looked up by name, so it has to be registered before the rows are built.
    pf::Image::registerNamed("icon-net", {24, 24});
    auto list = VLDevicesListViewController::create(manager);
    list->loadViewIfNeeded();
    EXPECT_EQ(importtest::rowTexts(*list, list->deviceListTableView, 0),
              (std::vector<std::string>{"Drive L1", "Remote S-R1", "Remote S-R2"}));
    EXPECT_EQ(importtest::rowTexts(*list, list->deviceListTableView, 1), std::vector<std::string>{"Rescan network"});
    // Only the remote device whose status was never read is asked for it.
    EXPECT_EQ(source->asked, std::vector<std::string>{"R1"});
    // A device whose status is not known yet reports 2, and one known to be offline reports 0.
    EXPECT_EQ(untested->zrvDeviceReachability(), 2u);
    EXPECT_EQ(offline->zrvDeviceReachability(), 0u);
    // Row 2 of section 0 is the offline device: it is listed, but its row cannot be highlighted.
    EXPECT_FALSE(list->shouldHighlightRowAtIndexPath(list->deviceListTableView, pf::IndexPath::indexPathForRow(2, 0)));

    // Device rows are the extension core's online-device cells, following the device from then on.
    auto row = std::dynamic_pointer_cast<VLEOnlineDeviceTableViewCell>(
        list->cellForRowAtIndexPath(list->deviceListTableView, pf::IndexPath::indexPathForRow(2, 0)));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->currentDevice(), offline);
    // An offline device's name is drawn at half strength; the same row object is used below to see
    // it change.
    EXPECT_DOUBLE_EQ(row->textLabel()->alpha(), 0.5);
    auto icon = std::dynamic_pointer_cast<pf::ImageView>(row->accessoryView());
    ASSERT_TRUE(icon && icon->image());
    EXPECT_EQ(icon->image()->name(), "icon-net");
    // Status 0 makes the device reachable and status 1 makes it offline again. The row follows
    // once the main loop has run, without the table asking for a new cell.
    offline->setStatus(0, pf::Date::now().timeIntervalSince1970());
    pf::test::runUntilIdle();
    EXPECT_DOUBLE_EQ(row->textLabel()->alpha(), 1.0) << "reachable now, without a reload";
    offline->setStatus(1, pf::Date::now().timeIntervalSince1970());
    pf::test::runUntilIdle();
    pf::Image::unregisterNamed("icon-net");

    // A tap makes the device the import's one.
    list->didSelectRowAtIndexPath(list->deviceListTableView, pf::IndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(currentSerial(), "L1");

    // The rescan restarts the extension's discovery a second later.
    environment->calls.clear();
    list->didSelectRowAtIndexPath(list->deviceListTableView, pf::IndexPath::indexPathForRow(0, 1));
    // The delay is checked as the recorded argument, 1 second, so the test does not have to wait
    // for it.
    EXPECT_EQ(environment->calls, (std::vector<std::string>{"stopDiscovery", "restartDiscovery 1"}));

    // On the drive's own access point only the drive is online.
    environment->type = 3;
    environment->applicationDevice = lanDevice("AP", "192.168.1.1");
    // The local and remote devices set earlier are still in the environment, so a list with only
    // the drive shows that they are left out on the access point.
    auto onDrive = VLDevicesListViewController::create(manager);
    onDrive->loadViewIfNeeded();
    EXPECT_EQ(importtest::rowTexts(*onDrive, onDrive->deviceListTableView, 0), std::vector<std::string>{"Drive AP"});
    // The probe is process-wide and TearDown does not reset it, so it is removed here.
    VLPelloranNetworkItem::setReachabilityProbe(nullptr);
}

// The cancel passes along a chain: the list tells its delegate, the screen, which gives up the
// current device and tells its own delegate that the activity is over.
TEST_F(ImportDevicesTest, TheListsCancelEndsTheImport) {
    auto browse = std::make_shared<importtest::RecordingUploaderDelegate>();
    screen->setDelegate(browse);
    // A device is made current first, so that the "none" at the end shows it was cleared.
    manager->setCurrentDevice(lanDevice("L1", "10.0.0.1"));
    auto list = VLDevicesListViewController::create(manager);
    list->delegate = screen;
    list->loadViewIfNeeded();
    list->onCancel();
    EXPECT_EQ(browse->calls, std::vector<std::string>{"didFinishActivity"});
    EXPECT_EQ(currentSerial(), "none");
}

}  // namespace
