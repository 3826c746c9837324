// The extensions' discovery over real multicast DNS: the manager in a
// "phone" namespace finds the simulated device announcing itself from a
// "device" namespace and reads its TXT record. Skipped where the process may
// not make namespaces.
#include <gtest/gtest.h>

#include "app/foundation/VLConstants.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/ServiceDiscovery.h"
#include "support/NetworkNamespaces.h"
#include "support/TestSupport.h"

namespace {

// Real network exchanges: a generous bound that only a failure reaches.
constexpr double kExtFindBound = 40;

class VLEDiscoveryEndToEndTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        std::string whyNot;
        namespaces = pftest::NamespacePair::make(&whyNot);
        if (!namespaces) GTEST_SKIP() << whyNot;
        ASSERT_TRUE(namespaces->enterPhone());
        pf::ErrorPtr error;
        backend = pf::makeMulticastServiceDiscovery({{namespaces->phoneInterface()}}, &error);
        ASSERT_TRUE(backend) << (error ? error->description() : "");
        pf::setServiceDiscoveryBackend(backend);
        discovery = VLEBonjourDiscoveryManager::sharedInstance();
    }
    void TearDown() override {
        if (!namespaces) return;
        tokens.clear();
        if (discovery) discovery->stopListening();
        announcer.reset();
        pf::test::runUntilIdle();
        discovery.reset();
        VLEBonjourDiscoveryManager::resetSharedInstance();
        pf::setServiceDiscoveryBackend(nullptr);
        backend.reset();
        pf::test::runUntilIdle();
        namespaces->leave();
        namespaces.reset();
    }

    std::unique_ptr<pftest::NamespacePair> namespaces;
    std::shared_ptr<pf::ServiceDiscoveryBackend> backend;
    std::unique_ptr<pftest::AnnouncingSimDevice> announcer;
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
    tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForName(
        VLResolvedABonjourServicesNotification, nullptr,
        [&](const pf::Notification& n) { resolved.push_back(n.userInfo()); }));
    discovery->startListening();
    ASSERT_TRUE(pf::test::runUntil([&] { return discovery->pellorans().count("Ext Drive") == 1; }, kExtFindBound));
    pf::test::runUntilIdle();
    const auto device = discovery->pellorans().at("Ext Drive");
    EXPECT_EQ(device->ssid, "HomeNet");
    EXPECT_EQ(device->serial, "SIM-EXT");
    EXPECT_EQ(device->model, "Skellan");
    EXPECT_EQ(device->version, "4.2");
    EXPECT_TRUE(device->isHardwired);
    EXPECT_EQ(device->netInterfaces, 3);
    EXPECT_EQ(device->reachabilityStatus, 1);
    ASSERT_TRUE(device->ipAddress.has_value());
    EXPECT_NE(device->ipAddress->find("simdevice-ext"), std::string::npos) << *device->ipAddress;
    ASSERT_FALSE(resolved.empty());
    const pf::Array* entries = resolved[0][kVLPellorans].array();
    ASSERT_TRUE(entries != nullptr && entries->size() == 1);
    EXPECT_EQ((*(*entries)[0].dictionary())[kVLPelloranSerial], pf::Value("SIM-EXT"));
}

}  // namespace
