// The device list end to end over real multicast DNS: two simulated devices
// announce themselves (python3-zeroconf) from a "device" network namespace,
// the discovery manager in a "phone" namespace finds them, and the device
// selection screen lists them with the relay account's device and the hosted
// service's agents (its HTTPS fake runs in the phone namespace); a tap on the
// other drive makes it the current device, which then answers its status
// across the namespaces. Skipped where the process may not make namespaces.

#include <gtest/gtest.h>

#include "app/connection/VLBonjourManager.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/connection/VLRemoteAccessServices.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/connection/support/ConnectionTestSupport.h"
#include "app/connection/support/RemoteAccessTestSupport.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/settings/VLZRVConnectionsTableViewController.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/ProxySettings.h"
#include "platform/net/ServiceDiscovery.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UITestDriver.h"
#include "support/NetworkNamespaces.h"

namespace {

// Real network exchanges: a generous bound that only a failure reaches.
constexpr double kListBound = 40;

// The reply body is JSON text inside a JSON string, hence the escaped quotes within the raw
// literals, which the compiler joins into one string. It describes a single agent whose serial SN1
// is what the test later looks for among the remote entries.
const char* const kAgentsRoute =
    R"({"/agents": {"auth": true, "status": 200, "body": "[{\"AgentId\": \"A1\", \"Name\": \"Office\", )"
    R"(\"DeviceSerialNumber\": \"SN1\", \"DeviceName\": \"NAS one\", )"
    R"(\"CloudServerBaseUrl\": \"https://relay1.vorrel.test/\"}]"}})";

class DeviceSelectionEndToEndTest : public conntest::ConnectionTest {
protected:
    DeviceSelectionEndToEndTest() : conntest::ConnectionTest(false) {}
    // The phone namespace is entered before discovery and the managers are set up, because on
    // Linux a socket belongs to the network namespace it was created in. One opened earlier would
    // never see the simulated devices. When no namespaces can be made, the test is skipped before
    // the base class has set anything up.
    void SetUp() override {
        std::string whyNot;
        namespaces = pftest::NamespacePair::make(&whyNot);
        if (!namespaces) GTEST_SKIP() << whyNot;
        conntest::ConnectionTest::SetUp();
        ASSERT_TRUE(namespaces->enterPhone());
        pf::ErrorPtr error;
        backend = pf::makeMulticastServiceDiscovery({{namespaces->phoneInterface()}}, &error);
        ASSERT_TRUE(backend) << (error ? error->description() : "");
        pf::setServiceDiscoveryBackend(backend);
        // A clean screen, but on the real clock: the devices answer in real time.
        pf::UITestDriver::reset();
        pf::Clock::setCurrent(realClock);
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        // Answers 0 at once for whichever item asks, so no list entry waits for a real
        // reachability measurement.
        VLPelloranNetworkItem::setReachabilityProbe([](const auto&, std::function<void(long)> done) { done(0); });
        VLConnectionRemoteAccessProvider::setCurrent(std::make_shared<VLRemoteAccessServices>());
        VLVorrelConnectionManager::resetSharedInstance();
        // The factory captures its own shared pointer to the bridge. The remote access manager can
        // therefore use it without holding on to the fixture, and the list is filled before the
        // manager is created.
        auto made = bridge;
        bridge->list = {ratest::relayDevice("relay-1", "SER-RELAY", 57000, "Cellar")};
        VLRemoteAccessConnectionManager::resetSharedInstance([made] { return made; });
        VLRemoteAccessConnectionManager::sharedInstance()->setState(VLRemoteAccessConnectionManager::SignedIn);
        VLBonjourManager::resetSharedInstance();
        bonjour = VLBonjourManager::sharedInstance();
        bonjour->installServices();
        // Only the two simulated host names start with this prefix; rfind with position 0 is a
        // plain starts-with test. They resolve to the device side's address, and for other hosts
        // nullopt says that this resolver has no answer.
        bonjour->setHostResolver([](const std::string& host) -> std::optional<std::vector<std::string>> {
            if (host.rfind("simdevice-list-", 0) != 0) return std::nullopt;
            return std::vector<std::string>{host, pftest::NamespacePair::kDeviceAddress};
        });
        manager->installServices();
        manager->setWifiUP(true);
    }
    void TearDown() override {
        // After a skipped SetUp gtest still calls TearDown. Nothing was set up in that case, so
        // nothing may be undone, the base class included.
        if (!namespaces) return;
        screen.reset();
        pf::UITestDriver::reset();
        pf::Clock::setCurrent(realClock);
        // Things are taken down from the outside in: the screen is already gone, listening stops
        // before the devices do, and queued work is run before the singletons are replaced. The
        // discovery backend is unregistered before its last reference is dropped. The namespaces
        // go last because the devices and the sockets live in them.
        if (bonjour) bonjour->stopListening();
        hosted.reset();
        first.reset();
        second.reset();
        net->cancelWakeUpPing();
        net->cancelPing();
        pf::test::runUntilIdle();
        bonjour.reset();
        VLBonjourManager::resetSharedInstance();
        VLRemoteAccessConnectionManager::resetSharedInstance();
        VLVorrelConnectionManager::resetSharedInstance();
        pf::setServiceDiscoveryBackend(nullptr);
        backend.reset();
        VLPelloranNetworkItem::setReachabilityProbe(nullptr);
        VLWebServiceDiscoveryProvider::setCurrent(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        conntest::ConnectionTest::TearDown();
        pf::test::runUntilIdle();
        namespaces.reset();
    }
    // Starts a device in the device namespace that announces these TXT entries; each "--txt"
    // belongs to the key=value word after it. The SSID passed here matters beyond the label, since
    // it decides which drive becomes current by itself.
    std::unique_ptr<pftest::AnnouncingSimDevice> announced(const std::string& name, const std::string& serial,
                                                           const std::string& ssid, const std::string& host) {
        return std::make_unique<pftest::AnnouncingSimDevice>(
            *namespaces, name,
            std::vector<std::string>{"--txt", "pelloranSSID=" + ssid, "--txt", "pelloranSerial=" + serial, "--txt",
                                     "pelloranModel=Skellan", "--txt", "hardwired=no", "--host",
                                     pftest::NamespacePair::kDeviceAddress},
            host);
    }
    // Builds address:port, the form in which the manager and the list entries give a device's
    // address, so that they can be compared as strings. The port is what tells the two drives
    // apart, since they share one address.
    std::string addressOf(const pftest::AnnouncingSimDevice& d) const {
        return std::string(pftest::NamespacePair::kDeviceAddress) + ":" + std::to_string(d.port());
    }

    // Taken when the fixture is constructed, before SetUp resets the test driver, so that both
    // SetUp and TearDown can put the real clock back.
    std::shared_ptr<pf::Clock> realClock = pf::Clock::currentShared();
    std::unique_ptr<pftest::NamespacePair> namespaces;
    std::shared_ptr<pf::ServiceDiscoveryBackend> backend;
    std::unique_ptr<pftest::AnnouncingSimDevice> first, second;
    std::unique_ptr<ratest::HostedService> hosted;
    std::shared_ptr<ratest::FakeBridge> bridge = std::make_shared<ratest::FakeBridge>();
    std::shared_ptr<VLBonjourManager> bonjour;
    std::shared_ptr<VLZRVConnectionsTableViewController> screen;
};

TEST_F(DeviceSelectionEndToEndTest, TheDiscoveredDrivesAndTheRelayDeviceAreListedAndATapMakesTheOtherCurrent) {
    // HomeNet is the phone's network and Attic is not. The first drive is therefore chosen
    // automatically, which leaves the second for the tap to switch to.
    first = announced("List Drive A", "SIM-LIST-A", "HomeNet", "simdevice-list-a");
    second = announced("List Drive B", "SIM-LIST-B", "Attic", "simdevice-list-b");
    ASSERT_TRUE(first->running() && second->running()) << "a device did not start or announce";
    bonjour->startListening();
    ASSERT_TRUE(pf::test::runUntil([&] { return bonjour->pellorans().size() == 2; }, kListBound));
    // The drive announcing the phone's network became current by itself.
    ASSERT_TRUE(pf::test::runUntil([&] { return manager->storedCurrentDevice() != nullptr; }, kListBound));
    EXPECT_EQ(manager->pelloranIPAddress(), addressOf(*first));

    // The hosted service, reached through its proxy; the drives are not.
    hosted = std::make_unique<ratest::HostedService>();
    hosted->setRoutes(kAgentsRoute);
    // Set only after the drives were found. Both schemes go to the local fake, and the device
    // address is on the exceptions list because that fake cannot answer for the drives.
    pf::ProxySettings::setSystemProxySettings(pf::Dictionary{
        {pf::kProxySettingsHTTPEnable, 1LL},
        {pf::kProxySettingsHTTPProxy, std::string("127.0.0.1")},
        {pf::kProxySettingsHTTPPort, static_cast<long long>(hosted->port())},
        {pf::kProxySettingsHTTPSEnable, 1LL},
        {pf::kProxySettingsHTTPSProxy, std::string("127.0.0.1")},
        {pf::kProxySettingsHTTPSPort, static_cast<long long>(hosted->port())},
        {pf::kProxySettingsExceptionsList, pf::Array{std::string(pftest::NamespacePair::kDeviceAddress)}}});
    // The host ends in .test, a reserved domain that public DNS does not resolve, so the request
    // can succeed only through the proxy set above.
    pf::UserDefaults::standardUserDefaults()->setObject(std::string("https://service.vorrel.test/"),
                                                        kUserDefaultsTalmetProductionBaseURL);
    const auto vorrel = VLVorrelConnectionManager::sharedInstance();
    vorrel->getVorrelAgentsForUsername(std::string("user@example.online"), std::string("h0sted-pw"), false);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return !VLVorrelConnectionManager::runningRequest(); }, kListBound));
    ASSERT_EQ(vorrel->agents().size(), 1u);

    auto root = pf::ViewController::create();
    pf::UITestDriver::showRoot(root);
    screen = VLZRVConnectionsTableViewController::create();
    root->presentViewController(pf::NavigationController::create(screen), false, nullptr);
    pf::UITestDriver::runUntilIdle();
    const auto& list = screen->dataSource();
    // Two drives, one relay device and one agent. The local entries come first, which the two
    // loops below depend on.
    ASSERT_EQ(list.size(), 4u);
    std::vector<std::string> lan;
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(list[i].lan);
        lan.push_back(*list[i].lan->ipAddress);
    }
    // Discovery gives no fixed order, so both lists are sorted before they are compared. The
    // remote serials are treated the same way, and a missing one becomes an empty string that
    // fails the comparison.
    std::sort(lan.begin(), lan.end());
    std::vector<std::string> expected = {addressOf(*first), addressOf(*second)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lan, expected);
    std::vector<std::string> remote;
    for (std::size_t i = 2; i < list.size(); ++i) {
        ASSERT_TRUE(list[i].remote);
        remote.push_back(list[i].remote->serialNumber.value_or(""));
    }
    std::sort(remote.begin(), remote.end());
    EXPECT_EQ(remote, (std::vector<std::string>{"SER-RELAY", "SN1"}));

    // The second drive may be in either of the two local rows, so its row is looked up by address.
    // Section 2 holds the devices, after the hint and the actions.
    const long row = list[0].lan->ipAddress == addressOf(*second) ? 0 : 1;
    pf::UITestDriver::selectRow(screen->tableView(), pf::IndexPath::indexPathForRow(row, 2));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(manager->pelloranIPAddress(), addressOf(*second));
    ASSERT_TRUE(manager->storedCurrentDevice());
    EXPECT_EQ(manager->storedCurrentDevice()->serial, "SIM-LIST-B");
    // The choice has to reach both the shared and the standard defaults, which are separate
    // stores.
    EXPECT_EQ(sharedUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "SIM-LIST-B");
    EXPECT_EQ(pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "SIM-LIST-B");
    // The new drive's status, asked across the namespaces (it listens on its announced address).
    EXPECT_TRUE(pf::test::runUntilWoken([&] { return manager->serviceOK() == 1; }, kListBound));
}

}  // namespace
