// The share extension's device choice, pushed over the share screen in the
// extension's storyboard: local devices from the in-memory service registry,
// pass-through devices from the hosted service's HTTPS fake, remembered
// devices from the app group.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "extensions/picker/VLEDeviceViewController.h"
#include "extensions/share/VLENoDevicesViewController.h"
#include "extensions/share/VLEShExtDeviceViewController.h"
#include "extensions/share/VLEShareStoryboard.h"
#include "extensions/share/VLEShareViewController.h"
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
#include "platform/system/NetworkReachability.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/UITestDriver.h"
#include "ShareLoopbackWiFi.h"
#include "support/TestSupport.h"

namespace {

class ShExtChoiceReachability final : public pf::NetworkReachabilityModel {
public:
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget&) override {
        return std::uint32_t{pf::kNetworkReachabilityFlagsReachable};
    }
};

pf::InMemoryServiceRegistry::Announcement shExtChoiceLanDevice(const std::string& name, const std::string& serial,
                                                               const std::string& host) {
    pf::InMemoryServiceRegistry::Announcement a;
    a.name = name;
    a.hostName = host;
    a.withTXT(pf::Dictionary{{"pelloranSerial", serial}});
    return a;
}

std::vector<std::string> shExtChoiceSerials(const std::vector<VLEZRVDevicePtr>& devices) {
    std::vector<std::string> serials;
    for (const auto& device : devices) serials.push_back(device ? device->zrvDeviceSerial().value_or("-") : "-");
    return serials;
}

class ShExtDeviceScreenTest : public pftest::HomeTest {
protected:
    static void SetUpTestSuite() {
        suiteService_ = new passthroughtest::PassThroughService("hosted");
        ::setenv("SSL_CERT_FILE", suiteService_->certificatePath().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete suiteService_;
        suiteService_ = nullptr;
        ::unsetenv("SSL_CERT_FILE");
    }
    void SetUp() override {
        ASSERT_TRUE(suiteService_->running());
        suiteService_->clearLog();
        suiteService_->useAsService();
        pf::UITestDriver::reset();
        sharetest::useLoopbackWiFi();
        pf::NetworkReachability::setModel(reachability_);
        pf::NetworkReachability::flagsMayHaveChanged();
        ASSERT_TRUE(
            pf::test::runUntilWoken([] { return VLEDeviceManager::sharedManager()->hasInternetConnection(); }, 30));
        registry_ = pf::InMemoryServiceRegistry::install();
        VLPelloranNetworkItem::setReachabilityProbe(
            [](const std::shared_ptr<VLPelloranNetworkItem>&, std::function<void(long)> done) { done(0); });
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(
            [](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
        discovery_ = VLEBonjourDiscoveryManager::sharedInstance();
    }
    void TearDown() override {
        navigation_.reset();
        share_.reset();
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
        auto manager = VLEDeviceManager::sharedManager();
        manager->setCurrentDevice(nullptr);
        manager->setVorrelConnection(nullptr);
        manager->setCurrentDeviceReaction(nullptr);
        VLPelloranNetworkItem::setReachabilityProbe(nullptr);
        discovery_.reset();
        VLEBonjourDiscoveryManager::resetSharedInstance();
        pf::test::runUntilIdle();
        pf::setServiceDiscoveryBackend(nullptr);
        pf::NetworkReachability::setModel(nullptr);
        sharetest::restoreWiFi();
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kUserDefaultsTalmetProductionBaseURL);
    }
    void announce(const std::vector<pf::InMemoryServiceRegistry::Announcement>& devices) {
        registry_->announce(devices);
        discovery_->startListening();
        pf::UITestDriver::advance(1);
        ASSERT_EQ(discovery_->filteredZRVDevices().size(), devices.size());
    }
    /// A signed-in pass-through lister with its agents fetched, as the manager's.
    void passThrough(const std::string& agents) {
        suiteService_->setAgents(agents);
        auto lister = VLEVorrelConnectivity::create("ann@example.test", "pw");
        bool done = false;
        lister->updateDevicesListWithCompletion([&done](const auto&, const auto&) { done = true; });
        ASSERT_TRUE(pf::test::runUntilWoken([&done] { return done; }, 60));
        VLEDeviceManager::sharedManager()->setVorrelConnection(lister);
    }
    /// The share screen, then its device row tapped.
    std::shared_ptr<VLEShExtDeviceViewController> showChoice(std::size_t lanDevices = 0) {
        navigation_ = std::dynamic_pointer_cast<pf::NavigationController>(
            VLEShareStoryboard()->instantiateInitialViewController());
        share_ = std::dynamic_pointer_cast<VLEShareViewController>(navigation_->viewControllers().front());
        pf::UITestDriver::showRoot(navigation_);
        pf::UITestDriver::advance(1);
        // Loading restarted the discovery, which asks the gateway first (a
        // real answer): what the registry holds is found again after it.
        EXPECT_TRUE(pf::test::runUntilWoken([&] { return discovery_->filteredZRVDevices().size() == lanDevices; }, 30));
        pf::UITestDriver::advance(1);
        if (!pf::UITestDriver::selectRow(share_->shareTableView,
                                         pf::IndexPath::indexPathForRow(0, kVLEShareDeviceSection)))
            return nullptr;
        pf::UITestDriver::advance(1);
        return std::dynamic_pointer_cast<VLEShExtDeviceViewController>(navigation_->topViewController());
    }
    std::shared_ptr<pf::TableViewCell> cell(const std::shared_ptr<VLEShExtDeviceViewController>& choice, long section,
                                            long row) {
        return choice->deviceListTableView->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(row, section));
    }

    static inline passthroughtest::PassThroughService* suiteService_ = nullptr;
    std::shared_ptr<ShExtChoiceReachability> reachability_ = std::make_shared<ShExtChoiceReachability>();
    std::shared_ptr<pf::InMemoryServiceRegistry> registry_;
    std::shared_ptr<VLEBonjourDiscoveryManager> discovery_;
    std::shared_ptr<pf::NavigationController> navigation_;
    std::shared_ptr<VLEShareViewController> share_;
};

TEST_F(ShExtDeviceScreenTest, TheCheckGoesBySerialAndOnlyReachableRowsHighlight) {
    registry_->announce(
        {shExtChoiceLanDevice("Drive A", "A1", "10.0.0.5"), shExtChoiceLanDevice("Drive B", "B1", "10.0.0.6")});
    auto choice = showChoice(2);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->title(), "Select Device");
    EXPECT_EQ(choice->onlineSectionLabel->text(), "ONLINE DEVICES");
    ASSERT_EQ(shExtChoiceSerials(choice->deviceList()), (std::vector<std::string>{"A1", "B1"}));
    // The current device is another object, at another address, with the second drive's serial.
    auto chosen = VLPelloranNetworkItem::create();
    chosen->serial = "B1";
    chosen->ipAddress = "10.9.9.9";
    VLEDeviceManager::sharedManager()->setCurrentDevice(chosen);
    choice->deviceListTableView->reloadData();
    EXPECT_FALSE(cell(choice, kVLEDeviceChoiceOnlineSection, 0)->imageView()->image());
    EXPECT_TRUE(cell(choice, kVLEDeviceChoiceOnlineSection, 1)->imageView()->image());

    choice->deviceList()[0]->setZrvDeviceReachability(1);
    choice->deviceList()[1]->setZrvDeviceReachability(0);
    const auto& table = choice->deviceListTableView;
    EXPECT_TRUE(
        choice->shouldHighlightRowAtIndexPath(table, pf::IndexPath::indexPathForRow(0, kVLEDeviceChoiceOnlineSection)));
    EXPECT_FALSE(
        choice->shouldHighlightRowAtIndexPath(table, pf::IndexPath::indexPathForRow(1, kVLEDeviceChoiceOnlineSection)));
    EXPECT_TRUE(
        choice->shouldHighlightRowAtIndexPath(table, pf::IndexPath::indexPathForRow(0, kVLEDeviceChoiceRescanSection)));

    // A tap makes the drive current and remembered, and goes back to the share screen.
    ASSERT_TRUE(pf::UITestDriver::selectRow(table, pf::IndexPath::indexPathForRow(0, kVLEDeviceChoiceOnlineSection)));
    pf::UITestDriver::advance(1);
    ASSERT_TRUE(VLEDeviceManager::sharedManager()->currentDevice());
    EXPECT_EQ(VLEDeviceManager::sharedManager()->currentDevice()->zrvDeviceSerial(), "A1");
    EXPECT_EQ(sharedUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "A1");
    EXPECT_EQ(navigation_->topViewController(), share_);
}

TEST_F(ShExtDeviceScreenTest, RememberedDevicesOnlineAnyWayAreLeftOutBySerial) {
    for (auto [serial, address, ssid] :
         {std::tuple{"P2", "10.0.0.8", "Cellar"}, std::tuple{"Z9", "10.0.0.9", "Attic"}}) {
        auto item = VLPelloranNetworkItem::create();
        item->serial = serial;
        item->ipAddress = address;
        item->name = ssid;
        item->ssid = ssid;
        item->storeNetworkItemToPersistentStack();
    }
    // P2 is online through the pass-through service only, at another address.
    passThrough("[" + passthroughtest::agent("AG2", "P2", 5) + "]");
    registry_->announce(shExtChoiceLanDevice("Drive A", "A1", "10.0.0.5"));
    auto choice = showChoice(1);
    ASSERT_TRUE(choice);
    ASSERT_EQ(shExtChoiceSerials(choice->deviceList()), (std::vector<std::string>{"A1", "P2"}));
    choice->reloadSection(kVLEDeviceChoiceRememberedSection);
    EXPECT_EQ(shExtChoiceSerials(choice->rememberedDevicesArray()), (std::vector<std::string>{"Z9"}));
    EXPECT_EQ(choice->titleForHeaderInSection(choice->deviceListTableView, kVLEDeviceChoiceRememberedSection),
              "Remembered devices");
}

TEST_F(ShExtDeviceScreenTest, AScanWithoutLocalDevicesKeepsARemoteChoiceAndOpensNoDevicesOnlyWhenNothingIsOnline) {
    passThrough("[" + passthroughtest::agent("AG2", "P2", 5) + "]");
    auto choice = showChoice();
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->onlineSectionActivityIndicator->isAnimating()) << "no local device known yet";
    ASSERT_EQ(shExtChoiceSerials(choice->deviceList()), (std::vector<std::string>{"P2"}));
    const VLEZRVDevicePtr remote = choice->deviceList()[0];
    VLEDeviceManager::sharedManager()->setCurrentDevice(remote);
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLResolvingBonjourServicesFinishedNotification,
                                                                  nullptr);
    pf::UITestDriver::advance(1);
    EXPECT_FALSE(choice->onlineSectionActivityIndicator->isAnimating());
    EXPECT_EQ(VLEDeviceManager::sharedManager()->currentDevice(), remote) << "a pass-through choice stays";
    EXPECT_FALSE(choice->presentedViewController()) << "a device is online";

    // Nothing online at all: a local choice goes and the no-devices screen opens.
    VLEDeviceManager::sharedManager()->setVorrelConnection(nullptr);
    choice->setDeviceList({});
    auto lan = VLPelloranNetworkItem::create();
    lan->serial = "GONE";
    lan->ipAddress = "10.0.0.9";
    VLEDeviceManager::sharedManager()->setCurrentDevice(lan);
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLResolvingBonjourServicesFinishedNotification,
                                                                  nullptr);
    pf::UITestDriver::advance(1);
    EXPECT_FALSE(VLEDeviceManager::sharedManager()->currentDevice());
    auto noDevices = std::dynamic_pointer_cast<VLENoDevicesViewController>(choice->presentedViewController());
    ASSERT_TRUE(noDevices);
    // A second end of a scan while it shows opens nothing more.
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLResolvedABonjourServicesNotification, nullptr);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(choice->presentedViewController(), noDevices);

    // Cancel there goes back to the share screen.
    noDevices->onCancel();
    pf::UITestDriver::advance(1);
    EXPECT_EQ(navigation_->topViewController(), share_);
}

TEST_F(ShExtDeviceScreenTest, APassThroughListFetchedAfterTheScreenShowsJoinsTheOnlineList) {
    auto choice = showChoice();
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->deviceList().empty());
    // The share screen's silent sign-in: the lister is the manager's before its fetch ends.
    suiteService_->setAgents("[" + passthroughtest::agent("AG3", "P3", 5) + "]");
    int heard = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLEVorrelDevicesFetchFinishedNotification, nullptr, [&heard](const pf::Notification&) { ++heard; });
    auto lister = VLEVorrelConnectivity::create("ann@example.test", "pw");
    VLEDeviceManager::sharedManager()->setVorrelConnection(lister);
    lister->updateDevicesListWithCompletion(nullptr);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return !choice->deviceList().empty(); }, 30))
        << "retrieving " << lister->isRetrieving() << ", devices " << lister->devices().size() << ", online "
        << choice->getFilteredDevices().size() << ", heard " << heard;
    EXPECT_EQ(shExtChoiceSerials(choice->deviceList()), (std::vector<std::string>{"P3"}));
}

}  // namespace
