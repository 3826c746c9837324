// The extensions' discovery over real multicast DNS: the manager in a
// "phone" namespace finds the simulated device announcing itself from a
// "device" namespace and reads its TXT record, and its probe of the phone's
// gateway reaches the device standing at that address. Skipped where the
// process may not make namespaces.
#include <gtest/gtest.h>

#include "app/foundation/VLConstants.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEZRVOperationPerformer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/ServiceDiscovery.h"
#include "platform/system/NetworkInterfaces.h"
#include "support/NetworkNamespaces.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace {

// Real network exchanges: a generous bound that only a failure reaches.
constexpr double kExtFindBound = 40;

// The real discovery manager runs here on a backend bound to the phone side's interface. SetUp
// builds namespace, backend and manager in that order, since each needs the one before. A case
// then starts the simulated device and listens, and TearDown takes everything apart while the
// process is still in the phone namespace.
class VLEDiscoveryEndToEndTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        std::string whyNot;
        // When no pair can be made the result is null and whyNot holds the reason, which becomes
        // the skip message.
        namespaces = pftest::NamespacePair::make(&whyNot);
        if (!namespaces) GTEST_SKIP() << whyNot;
        // Entered before the backend is made, because a socket belongs to the network namespace in
        // which it is opened.
        ASSERT_TRUE(namespaces->enterPhone());
        pf::ErrorPtr error;
        backend = pf::makeMulticastServiceDiscovery({{namespaces->phoneInterface()}}, &error);
        ASSERT_TRUE(backend) << (error ? error->description() : "");
        // Installed before the shared manager is first asked for, so that the manager finds this
        // backend in place.
        pf::setServiceDiscoveryBackend(backend);
        discovery = VLEBonjourDiscoveryManager::sharedInstance();
    }
    void TearDown() override {
        // TearDown runs after a skip in SetUp too. Then there are no namespaces and nothing below
        // was set up.
        if (!namespaces) return;
        // Only the gateway case replaces the address source, but clearing it here covers that case
        // even when an assertion ends it early.
        pf::setInterfaceAddressSource(nullptr);
        // The observer block refers to a local of the test body, which is gone by now. It must be
        // dropped before the loop runs again and could deliver a notification to it.
        tokens.clear();
        if (discovery) discovery->stopListening();
        forwarder.reset();
        announcer.reset();
        // Work already queued on the main loop gets its turn while the manager and the backend
        // still exist.
        pf::test::runUntilIdle();
        discovery.reset();
        // The next case must get a new manager, not one tied to the backend that is dropped below.
        VLEBonjourDiscoveryManager::resetSharedInstance();
        pf::setServiceDiscoveryBackend(nullptr);
        backend.reset();
        pf::test::runUntilIdle();
        // The process leaves the phone namespace before the object that stands for the pair is
        // destroyed.
        namespaces->leave();
        namespaces.reset();
    }

    std::unique_ptr<pftest::NamespacePair> namespaces;
    std::shared_ptr<pf::ServiceDiscoveryBackend> backend;
    std::unique_ptr<pftest::AnnouncingSimDevice> announcer;
    std::unique_ptr<pftest::ChildProcess> forwarder;
    std::shared_ptr<VLEBonjourDiscoveryManager> discovery;
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens;
};

TEST_F(VLEDiscoveryEndToEndTest, TheAnnouncedDeviceIsListedWithItsTXTFields) {
    announcer = std::make_unique<pftest::AnnouncingSimDevice>(
        *namespaces, "Ext Drive",
        std::vector<std::string>{"--txt", "pelloranSSID=HomeNet", "--txt", "pelloranSerial=SIM-EXT", "--txt",
                                 "pelloranModel=Skellan", "--txt", "hardwired=yes", "--txt", "netInterfaces=3", "--txt",
                                 "pelloranVersion=4.2"},
        "simdevice-ext");
    ASSERT_TRUE(announcer->running()) << "the device did not start or announce";
    std::vector<pf::Dictionary> resolved;
    // Registered before listening starts, so the first notification cannot be missed.
    tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForName(
        VLResolvedABonjourServicesNotification, nullptr,
        [&](const pf::Notification& n) { resolved.push_back(n.userInfo()); }));
    discovery->startListening();
    ASSERT_TRUE(pf::test::runUntil([&] { return discovery->pellorans().count("Ext Drive") == 1; }, kExtFindBound));
    // The device can be in the list before its notification has been delivered. This lets queued
    // deliveries finish before resolved is read.
    pf::test::runUntilIdle();
    const auto device = discovery->pellorans().at("Ext Drive");
    EXPECT_EQ(device->ssid, "HomeNet");
    EXPECT_EQ(device->serial, "SIM-EXT");
    EXPECT_EQ(device->model, "Skellan");
    EXPECT_EQ(device->version, "4.2");
    // TXT values arrive as text: hardwired=yes has to become true and netInterfaces=3 the number
    // 3.
    EXPECT_TRUE(device->isHardwired);
    EXPECT_EQ(device->netInterfaces, 3);
    EXPECT_EQ(device->reachabilityStatus, 1);
    ASSERT_TRUE(device->ipAddress.has_value());
    // Looked for as a part of the address, since the host name is the only piece of it that the
    // test chooses.
    EXPECT_NE(device->ipAddress->find("simdevice-ext"), std::string::npos) << *device->ipAddress;
    ASSERT_FALSE(resolved.empty());
    // The first notification already has to carry a one-entry array, with the fields of the device
    // in a dictionary.
    const pf::Array* entries = resolved[0][kVLPellorans].array();
    ASSERT_TRUE(entries != nullptr && entries->size() == 1);
    EXPECT_EQ((*(*entries)[0].dictionary())[kVLPelloranSerial], pf::Value("SIM-EXT"));
}

TEST_F(VLEDiscoveryEndToEndTest, TheGatewayProbeReachesTheDeviceStandingAtTheAccessPointAddress) {
    // A second subnet on the pair where the device is the ".1" of the phone's
    // Wi-Fi address, as a drive in access-point mode is.
    constexpr const char* kGateway = "10.78.0.1";
    constexpr const char* kPhoneWiFi = "10.78.0.2";
    std::string errors;
    ASSERT_EQ(pftest::runCommand({"ip", "-n", namespaces->deviceNamespace(), "address", "add",
                                  std::string(kGateway) + "/24", "dev", namespaces->deviceInterface()},
                                 &errors),
              0)
        << errors;
    ASSERT_EQ(pftest::runCommand({"ip", "-n", namespaces->phoneNamespace(), "address", "add",
                                  std::string(kPhoneWiFi) + "/24", "dev", namespaces->phoneInterface()},
                                 &errors),
              0)
        << errors;
    pf::setInterfaceAddressSource([=] {
        pf::InterfaceAddress wifi;
        wifi.name = "en0";
        wifi.flags = 1;
        wifi.hasAddress = true;
        wifi.family = pf::AddressFamily::IPv4;
        wifi.address = kPhoneWiFi;
        return std::optional(std::vector<pf::InterfaceAddress>{wifi});
    });

    pftest::TempDir library;
    // SIM-GW is written nowhere but in this library file, so seeing it later as a serial shows
    // that the answer came from this device.
    pftest::writeFile(library.file("library.json"),
                      std::string(R"({"videos": [], "photos": [], "documents": [], "songs": [], "playlists": [],
                                      "device": {"UID": "SIM-GW", "ap-interface-ip": ")") +
                          kGateway + R"("}})");
    announcer = std::make_unique<pftest::AnnouncingSimDevice>(
        *namespaces, "Gateway Drive", std::vector<std::string>{"--library", library.path()}, "simdevice-gw");
    ASSERT_TRUE(announcer->running()) << "the device did not start or announce";
    // The device answers on port 80 of the gateway address; the forwarder's first line says it listens.
    forwarder = std::make_unique<pftest::ChildProcess>(
        namespaces->inDevice({"sh", "-c",
                              std::string("exec socat -d -d TCP-LISTEN:80,bind=") + kGateway +
                                  ",reuseaddr,fork TCP:127.0.0.1:" + std::to_string(announcer->port()) + " 2>&1"}),
        true);
    // socat writes its log to standard error, which the command joins to standard output so that
    // it can be read here. Waiting for this line keeps the probe from arriving before port 80 is
    // open.
    ASSERT_NE(forwarder->readLine().find("listening"), std::string::npos);

    // Kept in a local until the case ends, and set as the delegate before listening starts,
    // because the probe comes ahead of the browser.
    auto performer = VLEZRVOperationPerformer::create();
    discovery->setServiceStatusDelegate(performer);
    discovery->startListening();
    ASSERT_TRUE(pf::test::runUntil([&] { return discovery->serviceBrowser() != nullptr; }, kExtFindBound))
        << "the browser starts once the probe has its answer";
    // The UID from library.json, fetched through the forwarder at the gateway address.
    EXPECT_EQ(discovery->apSerial(), std::optional<std::string>("SIM-GW"));
    ASSERT_TRUE(pf::test::runUntil([&] { return discovery->pellorans().count("Gateway Drive") == 1; }, kExtFindBound));
    // No TXT fields are passed to the announcer in this case, yet the listed device must carry the
    // same serial as the probe's answer.
    EXPECT_EQ(discovery->pellorans().at("Gateway Drive")->serial, "SIM-GW");
}

}  // namespace
