// The document picker's device choice and its two stand-in screens, driven
// as a user would: local devices from the in-memory service registry,
// pass-through devices from the hosted service's HTTPS fake, remembered
// devices from the app group, time on the kit's manual clock.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "extensions/picker/VLECustomNavigationSegue.h"
#include "extensions/picker/VLEDeviceViewController.h"
#include "extensions/picker/VLENoWirelessViewController.h"
#include "extensions/picker/VLEPickerStoryboard.h"
#include "extensions/picker/VLERemoteAccessStoryboard.h"
#include "extensions/shared/PNXERemoteDevice.h"
#include "extensions/shared/PassThroughServiceSupport.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEVorrelConnectivity.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/net/ServiceDiscovery.h"
#include "platform/system/CaptiveNetwork.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/UITestDriver.h"
#include "support/TestSupport.h"

namespace {

// showChoice registers a storyboard under the first name, with the second as its initial scene and
// the source of both segues. The names have to agree between that table and the calls that look
// them up, since everything is found by string.
constexpr char kChoiceStoryboard[] = "DeviceChoiceTest";
constexpr char kChoiceRootScene[] = "ChoiceRoot";
constexpr char kChoicePushSegue[] = "ToDeviceChoice";
constexpr char kChoiceNoWifiSegue[] = "ToNoWifi";

/// The screen the device choice is pushed over; it also takes the no-Wi-Fi screen's way back.
class ChoiceRootScreen : public VLEBaseViewController {
public:
    // Counted rather than flagged, so the no-Wi-Fi test can tell one way back from two.
    int noWifiUnwinds = 0;
    // Decides by the action name alone; the screen asking and the sender are ignored. For any
    // other unwind action this screen answers no.
    bool canPerformUnwindSegueAction(const std::string& action, const std::shared_ptr<pf::ViewController>&,
                                     const pf::ObjectPtr&) override {
        return action == kVLEUnwindFromNoWiFiAction;
    }
    // Counts without looking at the action, because the check above admits just the one.
    void performUnwindSegueAction(const std::string&, const std::shared_ptr<pf::StoryboardSegue>&) override {
        ++noWifiUnwinds;
    }
};

// The serial travels in the TXT record under "pelloranSerial", not in a field of its own. Tests
// later find the device again by that serial, so two announcements in one test need different
// ones.
pf::InMemoryServiceRegistry::Announcement choiceLanDevice(const std::string& name, const std::string& serial,
                                                          const std::string& host) {
    pf::InMemoryServiceRegistry::Announcement a;
    a.name = name;
    a.hostName = host;
    a.withTXT(pf::Dictionary{{"pelloranSerial", serial}});
    return a;
}

// Keeps the order of the list, which the tests compare. A device without a serial becomes "-"
// instead of being dropped, so the result has one entry per device and positions still match the
// rows.
std::vector<std::string> choiceSerials(const std::vector<VLEZRVDevicePtr>& devices) {
    std::vector<std::string> serials;
    for (const auto& device : devices) serials.push_back(device->zrvDeviceSerial().value_or("-"));
    return serials;
}

// The hosted service lives for the whole suite, while the registry, manager, discovery and screens
// are made anew for each test. A test first prepares devices with announce or passThroughLister,
// then calls showChoice, and then drives the screen through cell and tapRow. Whatever SetUp puts
// into process-wide state, TearDown has to take out again, or the next test starts with it.
class DeviceChoiceScreenTest : public pftest::HomeTest {
protected:
    // One hosted-service fake for the suite: the trust store is named before any transfer thread reads it.
    static void SetUpTestSuite() {
        // The service comes first because the certificate path is asked from it.
        suiteService_ = new passthroughtest::PassThroughService("hosted");
        ::setenv("SSL_CERT_FILE", suiteService_->certificatePath().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete suiteService_;
        suiteService_ = nullptr;
        ::unsetenv("SSL_CERT_FILE");
    }
    void SetUp() override {
        // A service that failed to start ends SetUp here with a fatal failure, and the test body
        // is then not run.
        ASSERT_TRUE(service().running());
        // The service outlives the single test, so its log still holds the requests of the test
        // before.
        service().clearLog();
        service().useAsService();
        pf::UITestDriver::reset();
        // Installed before the shared discovery manager is fetched, so the in-memory registry is
        // in place whether the backend is looked up at creation or at the first listen.
        registry = pf::InMemoryServiceRegistry::install();
        manager = VLEDeviceManager::create();
        // An empty reaction: when a test or a tap changes the current device, this callback adds
        // no work, and the tests look only at the device the manager holds.
        manager->setCurrentDeviceReaction([](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
        discovery = VLEBonjourDiscoveryManager::sharedInstance();
        // Answers a reachability check at once with 0, without touching the network. The
        // remembered-devices test depends on this value: it expects the red label of an
        // unreachable device.
        VLPelloranNetworkItem::setReachabilityProbe(
            [](const std::shared_ptr<VLPelloranNetworkItem>&, std::function<void(long)> done) { done(0); });
    }
    // The order matters. The screens go first, since they hold the manager and the discovery; the
    // loop then runs dry so that work they left queued finishes while the probe and the registry
    // are still in place. The fixture's own reference to the discovery is dropped before the
    // shared instance is reset, and the backend is removed last, after a second idle run.
    void TearDown() override {
        navigation.reset();
        root.reset();
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
        VLPelloranNetworkItem::setReachabilityProbe(nullptr);
        discovery.reset();
        VLEBonjourDiscoveryManager::resetSharedInstance();
        manager.reset();
        pf::test::runUntilIdle();
        pf::setServiceDiscoveryBackend(nullptr);
        // User defaults outlast the test object, so the base URL is removed by hand.
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kUserDefaultsTalmetProductionBaseURL);
    }
    passthroughtest::PassThroughService& service() { return *suiteService_; }

    /// Local devices announced and resolved.
    void announce(const std::vector<pf::InMemoryServiceRegistry::Announcement>& devices) {
        // The clock is manual: nothing is found or resolved until advance is called. The closing
        // assertion compares with the full count, so it expects no devices from an earlier call.
        // Being fatal inside a helper, it ends only announce; the calling test runs on with the
        // failure recorded.
        registry->announce(devices);
        discovery->startListening();
        pf::UITestDriver::advance(1);
        ASSERT_EQ(discovery->filteredZRVDevices().size(), devices.size());
    }
    /// A signed-in pass-through lister with the agents fetched.
    std::shared_ptr<VLEVorrelConnectivity> passThroughLister(const std::string& agents) {
        // The agents are set before the fetch, because the lister gets what the service holds at
        // that time.
        service().setAgents(agents);
        auto lister = VLEVorrelConnectivity::create("ann@example.test", "pw");
        bool done = false;
        lister->updateDevicesListWithCompletion([&done](const auto&, const auto&) { done = true; });
        // EXPECT rather than ASSERT, as a fatal assertion cannot be used in a function that
        // returns a value. After a timeout the lister is still returned, with the failure
        // recorded.
        EXPECT_TRUE(pf::test::runUntilWoken([&done] { return done; }, 60));
        return lister;
    }
    /// The device choice pushed over a root screen, as the folder screen opens it.
    std::shared_ptr<VLEDeviceViewController> showChoice() {
        // Builds everything afresh on each call: the storyboard is registered again under the same
        // name, and root and navigation are replaced. A test may therefore call it twice, but must
        // not keep comparing with a root it read before the second call.
        pf::Storyboard::Definition d;
        d.initialScene = kChoiceRootScene;
        d.scenes.emplace_back(kChoiceRootScene, [] { return std::make_shared<ChoiceRootScreen>(); });
        d.segues.push_back({kChoiceRootScene, kChoicePushSegue, kVLEDeviceSceneIdentifier, pf::SegueKind::Show, {}});
        // A custom segue carries its own perform function, unlike the Show segue above.
        d.segues.push_back({kChoiceRootScene, kChoiceNoWifiSegue, kVLENoWirelessSceneIdentifier, pf::SegueKind::Custom,
                            VLECustomNavigationSegue::perform});
        // Adds the scenes that the two segues name as destinations. It has to run before the
        // definition is moved into the registration below.
        addPickerDeviceScenes(d);
        pf::Storyboard::registerStoryboard(kChoiceStoryboard, std::move(d));
        root = std::dynamic_pointer_cast<ChoiceRootScreen>(
            pf::Storyboard::storyboardWithName(kChoiceStoryboard)->instantiateInitialViewController());
        navigation = pf::NavigationController::create(root);
        pf::UITestDriver::showRoot(navigation);
        pf::UITestDriver::runUntilIdle();
        auto storyboard = pf::Storyboard::storyboardWithName(kChoiceStoryboard);
        auto choice = std::dynamic_pointer_cast<VLEDeviceViewController>(
            storyboard->instantiateViewControllerWithIdentifier(kVLEDeviceSceneIdentifier));
        // The choice is created and pushed by hand instead of through the segue, so that both
        // managers are set before the screen goes onto the stack.
        choice->deviceManager = manager;
        choice->discoveryManager = discovery;
        navigation->pushViewController(choice, false);
        pf::UITestDriver::advance(1);
        return choice;
    }
    // Section comes before row here, while indexPathForRow takes the row first; the same holds for
    // tapRow.
    std::shared_ptr<pf::TableViewCell> cell(const std::shared_ptr<VLEDeviceViewController>& choice, long section,
                                            long row) {
        return choice->deviceListTableView->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(row, section));
    }
    // Returns whether the kit accepted the tap, not what the tap led to. The second that passes
    // lets an alert or a pop finish, so callers can check the outcome straight away.
    bool tapRow(const std::shared_ptr<VLEDeviceViewController>& choice, long section, long row) {
        const bool tapped =
            pf::UITestDriver::selectRow(choice->deviceListTableView, pf::IndexPath::indexPathForRow(row, section));
        pf::UITestDriver::advance(1);
        return tapped;
    }

    static inline passthroughtest::PassThroughService* suiteService_ = nullptr;
    std::shared_ptr<pf::InMemoryServiceRegistry> registry;
    std::shared_ptr<VLEDeviceManager> manager;
    std::shared_ptr<VLEBonjourDiscoveryManager> discovery;
    // Kept beside navigation so that tests can compare it with the top screen and read its unwind
    // count.
    std::shared_ptr<ChoiceRootScreen> root;
    std::shared_ptr<pf::NavigationController> navigation;
};

TEST_F(DeviceChoiceScreenTest, LocalDevicesHideTheirPassThroughTwinsAndTheCheckGoesByAddress) {
    announce({choiceLanDevice("Drive A", "A1", "10.0.0.5"), choiceLanDevice("Drive B", "B1", "10.0.0.6")});
    // Two local devices and two agents make four entries, but agent AG1 has the serial A1 of a
    // local drive. Three rows remain: A1, B1 and P2.
    manager->setVorrelConnection(passThroughLister("[" + passthroughtest::agent("AG1", "A1", 5) + "," +
                                                   passthroughtest::agent("AG2", "P2", 5) + "]"));
    // The current device is another object with the second drive's address.
    auto chosen = VLPelloranNetworkItem::create();
    // No row has this serial, so a comparison by serial would mark nothing. The address alone
    // leads to B1.
    chosen->serial = "OTHER";
    chosen->ipAddress = "10.0.0.6";
    manager->setCurrentDevice(chosen);

    auto choice = showChoice();
    ASSERT_TRUE(choice);
    const auto shown = choiceSerials(choice->deviceList());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 2), (std::vector<std::string>{"A1", "B1"}))
        << "local devices first, in the discovery's order";
    EXPECT_EQ(shown[2], "P2") << "the pass-through twin of A1 is left out";
    EXPECT_EQ(choice->numberOfRowsInSection(choice->deviceListTableView, kVLEDeviceChoiceOnlineSection), 3);
    for (long row = 0; row < 3; ++row) {
        SCOPED_TRACE(shown[static_cast<std::size_t>(row)]);
        const auto image = cell(choice, kVLEDeviceChoiceOnlineSection, row)->imageView()->image();
        EXPECT_EQ(image != nullptr, choice->deviceList()[static_cast<std::size_t>(row)]->zrvDeviceAddress() ==
                                        std::optional<std::string>("http://10.0.0.6"));
    }
    EXPECT_EQ(choice->onlineSectionLabel->text(), "ONLINE DEVICES");
    EXPECT_EQ(cell(choice, kVLEDeviceChoiceRescanSection, 0)->textLabel()->text(), "Rescan network");
    EXPECT_EQ(choice->titleForHeaderInSection(choice->deviceListTableView, kVLEDeviceChoiceActionsSection), "ACTIONS");

    // A newly found device joins the list while the screen shows.
    registry->announce(choiceLanDevice("Drive C", "C1", "10.0.0.7"));
    pf::UITestDriver::advance(1);
    EXPECT_EQ(choice->deviceList().size(), 4u);
}

TEST_F(DeviceChoiceScreenTest, RememberedDevicesOnThisNetworkAreLeftOutAndATapOnlyExplains) {
    announce({choiceLanDevice("Drive A", "A1", "10.0.0.5")});
    // A1 is also announced on this network and must drop out of the remembered list; Z9 is not and
    // must stay. Name and SSID are equal on purpose of the setup, so the checks on "Attic" below
    // do not tell which of the two is shown.
    for (auto [serial, address, ssid] : {std::tuple{"A1", "10.0.0.5", "Den"}, std::tuple{"Z9", "10.0.0.9", "Attic"}}) {
        auto item = VLPelloranNetworkItem::create();
        item->serial = serial;
        item->ipAddress = address;
        item->name = ssid;
        item->ssid = ssid;
        item->storeNetworkItemToPersistentStack();
    }
    auto choice = showChoice();
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->rememberedDevicesArray().size(), 1u);
    EXPECT_EQ(choice->rememberedDevicesArray()[0]->zrvDeviceSerial(), "Z9");
    EXPECT_EQ(choice->titleForHeaderInSection(choice->deviceListTableView, kVLEDeviceChoiceRememberedSection),
              "Remembered devices");
    const auto rememberedCell = cell(choice, kVLEDeviceChoiceRememberedSection, 0);
    EXPECT_EQ(rememberedCell->textLabel()->text(), "Attic");
    const auto color = rememberedCell->textLabel()->textColor();
    ASSERT_TRUE(color);
    EXPECT_EQ(color->red(), 1) << "its check found it unreachable";
    EXPECT_EQ(color->green(), 0);

    ASSERT_TRUE(tapRow(choice, kVLEDeviceChoiceRememberedSection, 0));
    auto alert = std::dynamic_pointer_cast<pf::AlertController>(choice->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "\"Attic\" is not on your current Wi-Fi Network.");
    EXPECT_TRUE(pf::UITestDriver::answerAlert("Dismiss"));
    pf::UITestDriver::advance(1);
    EXPECT_FALSE(choice->presentedViewController());
    EXPECT_EQ(manager->currentDevice(), nullptr);
    EXPECT_EQ(navigation->topViewController(), choice) << "the screen stays";

    // The remembered device found on this network as well: nothing left, no header.
    registry->announce(choiceLanDevice("Attic", "Z9", "10.0.0.9"));
    pf::UITestDriver::advance(1);
    // The section is reloaded by hand, so the check does not depend on the discovery's news
    // refreshing this section by itself.
    choice->reloadSection(kVLEDeviceChoiceRememberedSection);
    EXPECT_TRUE(choice->rememberedDevicesArray().empty());
    EXPECT_EQ(choice->titleForHeaderInSection(choice->deviceListTableView, kVLEDeviceChoiceRememberedSection),
              std::nullopt);
}

TEST_F(DeviceChoiceScreenTest, ATapChoosesALocalDeviceAndAFailedRelayConnectionChangesNothing) {
    announce({choiceLanDevice("Drive A", "A1", "10.0.0.5")});
    auto choice = showChoice();
    ASSERT_TRUE(choice);
    // No relay sign-in in this process: a relay device cannot be connected.
    auto relayDevice = PNXERemoteDevice::createWithDictionary(
        {{"AgentId", "R1"}, {"DeviceSerialNumber", "R1"}, {"DeviceName", "Far"}});
    // The relay device goes at the end, so row 0 is still the local A1 and row 1 is the relay
    // device.
    auto list = choice->deviceList();
    list.push_back(relayDevice);
    choice->setDeviceList(list);

    ASSERT_TRUE(tapRow(choice, kVLEDeviceChoiceOnlineSection, 1));
    EXPECT_EQ(manager->currentDevice(), nullptr);
    EXPECT_EQ(navigation->topViewController(), root) << "closed all the same";

    // The first tap closed the screen, so a new one is shown; it builds its own list, again with
    // A1 in row 0.
    choice = showChoice();
    ASSERT_TRUE(tapRow(choice, kVLEDeviceChoiceOnlineSection, 0));
    ASSERT_TRUE(manager->currentDevice());
    EXPECT_EQ(manager->currentDevice()->zrvDeviceSerial(), "A1");
    EXPECT_EQ(manager->currentDevice()->zrvDeviceReachability(), 1u);
    EXPECT_EQ(sharedUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "A1") << "remembered as the choice";
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(DeviceChoiceScreenTest, ARescanRestartsDiscoveryASecondLaterAndRefreshesThePassThroughList) {
    manager->setVorrelConnection(passThroughLister("[" + passthroughtest::agent("AG1", "P1", 5) + "]"));
    auto choice = showChoice();
    ASSERT_TRUE(choice);
    // Listening is started and confirmed first; otherwise the "not listening" checks after the tap
    // would hold without the rescan having stopped anything.
    discovery->startListening();
    ASSERT_TRUE(discovery->isListeningForServices());
    // The lister has already fetched once during the setup, so the count is taken as a baseline
    // and only the growth is checked.
    const std::size_t fetchesBefore = service().authorizations().size();
    int fetched = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLEVorrelDevicesFetchFinishedNotification, nullptr, [&fetched](const pf::Notification&) { ++fetched; });

    // Not tapRow: that helper lets a full second pass, and the pause between stop and restart
    // would be over before it could be seen. The two advances below split that second into 0.9 and
    // 0.1.
    ASSERT_TRUE(pf::UITestDriver::selectRow(choice->deviceListTableView,
                                            pf::IndexPath::indexPathForRow(0, kVLEDeviceChoiceRescanSection)));
    EXPECT_TRUE(choice->onlineSectionActivityIndicator->isAnimating());
    EXPECT_FALSE(discovery->isListeningForServices());
    pf::UITestDriver::advance(0.9);
    EXPECT_FALSE(discovery->isListeningForServices());
    pf::UITestDriver::advance(0.1);
    EXPECT_TRUE(discovery->isListeningForServices());

    // The answer comes from the HTTPS fake, not from the manual clock, so the test waits for the
    // notification instead of advancing time.
    ASSERT_TRUE(pf::test::runUntilWoken([&fetched] { return fetched > 0; }, 60));
    EXPECT_EQ(service().authorizations().size(), fetchesBefore + 1);
    EXPECT_EQ(choiceSerials(choice->deviceList()), std::vector<std::string>{"P1"});

    // The end of the scan stops the spinner.
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLResolvingBonjourServicesFinishedNotification);
    EXPECT_FALSE(choice->onlineSectionActivityIndicator->isAnimating());
}

TEST_F(DeviceChoiceScreenTest, AScanWithoutDevicesOpensTheNoDeviceScreenOnlyWhileTheChoiceShows) {
    pf::CaptiveNetwork::setCurrentSSID("HomeNet");
    auto choice = showChoice();
    ASSERT_TRUE(choice);
    // Another screen over the choice: nothing opens.
    choice->performSegueWithIdentifier(kVLShareExtensionSegueIdentifierGoToLoginFlow, nullptr);
    pf::UITestDriver::advance(1);
    ASSERT_NE(navigation->topViewController(), choice);
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLResolvingBonjourServicesFinishedNotification);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(std::dynamic_pointer_cast<VLENoZRVViewController>(navigation->topViewController()), nullptr);
    ASSERT_TRUE(pf::UITestDriver::tapBackButton());
    pf::UITestDriver::advance(1);
    ASSERT_EQ(navigation->topViewController(), choice);

    // The same notification as before; what differs is that the choice is now the top screen.
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLResolvingBonjourServicesFinishedNotification);
    pf::UITestDriver::advance(1);
    auto noDevices = std::dynamic_pointer_cast<VLENoZRVViewController>(navigation->topViewController());
    ASSERT_TRUE(noDevices);
    // The trailing space is part of the title.
    EXPECT_EQ(noDevices->rescanButton->titleForState(pf::kControlStateNormal), "Rescan ");

    // Its rescan starts the choice's spinner and goes back; the scan's end stops it.
    ASSERT_TRUE(pf::UITestDriver::tap(noDevices->rescanButton));
    pf::UITestDriver::advance(1);
    EXPECT_EQ(navigation->topViewController(), choice);
    EXPECT_TRUE(choice->onlineSectionActivityIndicator->isAnimating());
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLResolvingBonjourServicesFinishedNotification);
    // Checked without advancing the clock: the spinner has to stop during the post itself.
    EXPECT_FALSE(choice->onlineSectionActivityIndicator->isAnimating());
}

TEST_F(DeviceChoiceScreenTest, BackFromTheSignInTheListIsComputedAgain) {
    auto choice = showChoice();
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->deviceList().empty());
    // A lister handed over without a change the key path follows.
    manager->setVorrelConnection(passThroughLister("[" + passthroughtest::agent("AG1", "P1", 5) + "]"));
    // Emptied explicitly, so that P1 at the end can come only from a new computation.
    choice->setDeviceList({});
    // Both unwinds use the same action and differ only in the segue's identifier. This one must
    // leave the list empty; the next, with the sign-in's identifier, must bring P1.
    auto other = std::make_shared<pf::StoryboardSegue>("somethingElse", choice, choice, pf::SegueKind::Unwind, nullptr);
    choice->performUnwindSegueAction(kVLEUnwindFromRemoteAccessLoginAction, other);
    EXPECT_TRUE(choice->deviceList().empty());
    auto back = std::make_shared<pf::StoryboardSegue>(kVLEUnwindRemoteLoginSegueIdentifier, choice, choice,
                                                      pf::SegueKind::Unwind, nullptr);
    choice->performUnwindSegueAction(kVLEUnwindFromRemoteAccessLoginAction, back);
    EXPECT_EQ(choiceSerials(choice->deviceList()), std::vector<std::string>{"P1"});
}

TEST_F(DeviceChoiceScreenTest, TheNoWifiScreenGoesBackOnceWhenTheConnectionReturns) {
    // Called for the root, the navigation and the registered storyboard; the choice itself is
    // popped at once, so the no-Wi-Fi screen opens directly over the root.
    showChoice();
    navigation->popViewControllerAnimated(false);
    pf::UITestDriver::advance(1);
    root->performSegueWithIdentifier(kChoiceNoWifiSegue, nullptr);
    pf::UITestDriver::advance(1);
    auto noWifi = std::dynamic_pointer_cast<VLENoWirelessViewController>(navigation->topViewController());
    ASSERT_TRUE(noWifi);
    EXPECT_EQ(noWifi->connectToLabel->text(), "No internet connection");
    auto post = [](pf::Dictionary info) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            kVLExtensionNetworkReachabilityChangedNotification, nullptr, std::move(info));
        pf::UITestDriver::advance(1);
    };
    // Three posts that must not count as a connection: the key missing, the value false, and a
    // string in place of a boolean.
    post({});
    post({{kVLExtensionInternetStatusKey, false}});
    post({{kVLExtensionInternetStatusKey, "yes"}});
    EXPECT_EQ(root->noWifiUnwinds, 0);
    EXPECT_EQ(navigation->topViewController(), noWifi);
    post({{kVLExtensionInternetStatusKey, true}});
    EXPECT_EQ(root->noWifiUnwinds, 1);
    EXPECT_EQ(navigation->topViewController(), root);
    // The test still holds noWifi, so the screen object is alive when the second good news
    // arrives; the count must stay at 1.
    post({{kVLExtensionInternetStatusKey, true}});
    EXPECT_EQ(root->noWifiUnwinds, 1);
}

// In the second case the name is also a word of the sentence. "device" first appears at offset 14
// of the tail, in "Make sure the device", and that is the one expected in bold, not the later one
// where the name was put in. For "HomeNet" the first occurrence is the inserted name, at offset
// 64. Without a name the sentence keeps two spaces and nothing is bold.
TEST(NoDeviceScreenTest, TheNetworkNameIsBoldAtItsFirstOccurrence) {
    struct Case {
        std::optional<std::string> name;
        const char* expectedTail;
    } cases[] = {
        {"HomeNet", "Make sure the device you're trying to connect to is also on the HomeNet network."},
        {"device", "Make sure the device you're trying to connect to is also on the device network."},
        {std::nullopt, "Make sure the device you're trying to connect to is also on the  network."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.value_or("(none)"));
        const pf::AttributedString text = VLENoZRVViewController::messageForNetworkName(c.name, 16);
        // Ends in two line breaks; the second one, at head.size() - 1, is the empty gap line whose
        // font is checked at the end of the loop.
        const std::string head = "Choose a storage device from your network to save the selected files on it.\n\n";
        EXPECT_EQ(text.string(), head + c.expectedTail);
        std::vector<std::string> bold;
        for (const auto& run : text.runs())
            if (run.attributes.font && run.attributes.font->fontName() == kVLENoZRVNameFontName) {
                EXPECT_EQ(run.attributes.font->pointSize(), 16);
                // Records text and place together, with the offset counted from the start of the
                // tail, so it can be compared with tail.find below.
                bold.push_back(text.substring(run.range) + "@" + std::to_string(run.range.location - head.size()));
            }
        const std::string tail = c.expectedTail;
        if (c.name)
            EXPECT_EQ(bold, std::vector<std::string>{*c.name + "@" + std::to_string(tail.find(*c.name))});
        else
            EXPECT_TRUE(bold.empty());
        // The gap line is a light font at half the size.
        const auto& gap = text.attributesAtIndex(head.size() - 1);
        ASSERT_TRUE(gap.font);
        EXPECT_EQ(gap.font->fontName(), kVLENoZRVGapFontName);
        EXPECT_EQ(gap.font->pointSize(), 8);
    }
}

// The upright 320 by 480 view gives a width of 275, the wide 480 by 320 view gives 300. The shape
// is read only when the offset differs from the last one: turning the view and passing 12 again
// changes nothing, while -12 brings 300.
TEST(NoDeviceScreenTest, TheMessageWidthFollowsTheShapeOnlyWhenTheOffsetChanges) {
    pf::UITestDriver::reset();
    auto screen = std::make_shared<VLENoZRVViewController>();
    screen->deviceManager = VLEDeviceManager::create();
    screen->loadViewIfNeeded();
    screen->view()->setFrame(pf::Rect(0, 0, 320, 480));
    screen->adjustLayoutWithTopLayoutGuideOffset(12);
    EXPECT_EQ(screen->messageLabelWidthConstraint->constant(), 275);
    screen->view()->setFrame(pf::Rect(0, 0, 480, 320));
    screen->adjustLayoutWithTopLayoutGuideOffset(12);
    EXPECT_EQ(screen->messageLabelWidthConstraint->constant(), 275) << "the same offset: untouched";
    screen->adjustLayoutWithTopLayoutGuideOffset(-12);
    EXPECT_EQ(screen->messageLabelWidthConstraint->constant(), 300);
    EXPECT_EQ(screen->topConstraint->constant(), -12);
    screen->view()->setFrame(pf::Rect(0, 0, 320, 480));
    // The offset goes from -12 to 0, which is a change, so the restored upright shape is read and
    // the width returns to 275.
    screen->adjustLayoutWithTopLayoutGuideOffset(0);
    EXPECT_EQ(screen->messageLabelWidthConstraint->constant(), 275);
    screen.reset();
    pf::UITestDriver::reset();
}

}  // namespace
