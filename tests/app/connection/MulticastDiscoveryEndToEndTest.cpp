// Discovery end to end over real multicast DNS: the Bonjour manager in a
// "phone" network namespace finds the simulated device announcing itself
// (python3-zeroconf) from a "device" namespace, reads its TXT record and
// makes it the current device of the phone's network. Skipped where the
// process may not make namespaces.

#include <gtest/gtest.h>

#include "app/connection/VLBonjourManager.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/ServiceDiscovery.h"
#include "support/ConnectionTestSupport.h"
#include "support/NetworkNamespaces.h"

namespace {

// Real network exchanges: a generous bound that only a failure reaches.
constexpr double kFindBound = 40;

class MulticastDiscoveryEndToEndTest : public conntest::ConnectionTest {
protected:
    MulticastDiscoveryEndToEndTest() : conntest::ConnectionTest(false) {}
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
        VLWebServiceLinkFactoryProvider::setCurrent(links);
        VLPelloranNetworkItem::setReachabilityProbe([](const auto&, std::function<void(long)> done) { done(0); });
        bonjour = VLBonjourManager::sharedInstance();
        bonjour->installServices();
        // The device's host name as the phone's resolver would give it.
        bonjour->setHostResolver([](const std::string& host) -> std::optional<std::vector<std::string>> {
            if (host != "simdevice-spine.local." && host != "simdevice-spine.local") return std::nullopt;
            return std::vector<std::string>{host, pftest::NamespacePair::kDeviceAddress};
        });
        manager->setWifiUP(true);
    }
    void TearDown() override {
        if (!namespaces) return;
        if (bonjour) bonjour->stopListening();
        announcer.reset();
        pf::test::runUntilIdle();
        bonjour.reset();
        VLBonjourManager::resetSharedInstance();
        pf::setServiceDiscoveryBackend(nullptr);
        backend.reset();
        VLPelloranNetworkItem::setReachabilityProbe(nullptr);
        VLWebServiceDiscoveryProvider::setCurrent(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        conntest::ConnectionTest::TearDown();
        pf::test::runUntilIdle();
        namespaces.reset();
    }

    std::unique_ptr<pftest::NamespacePair> namespaces;
    std::shared_ptr<pf::ServiceDiscoveryBackend> backend;
    std::unique_ptr<pftest::AnnouncingSimDevice> announcer;
    std::shared_ptr<wstest::FakeLinkFactory> links = std::make_shared<wstest::FakeLinkFactory>();
    std::shared_ptr<VLBonjourManager> bonjour;
};

TEST_F(MulticastDiscoveryEndToEndTest, TheAnnouncedDeviceIsReadAndBecomesCurrent) {
    announcer = std::make_unique<pftest::AnnouncingSimDevice>(
        *namespaces, "Spine Drive",
        std::vector<std::string>{"--txt", "pelloranSSID=HomeNet", "--txt", "pelloranSerial=SIM-SPINE", "--txt",
                                 "pelloranModel=Skellan", "--txt", "hardwired=no", "--txt", "netInterfaces=2", "--txt",
                                 "pelloranVersion="},
        "simdevice-spine");
    ASSERT_TRUE(announcer->running()) << "the device did not start or announce";
    wstest::NotificationRecorder finished({VLResolvingBonjourServicesFinishedNotification});
    bonjour->startListening();
    ASSERT_TRUE(pf::test::runUntil([&] { return bonjour->pellorans().count("Spine Drive") == 1; }, kFindBound));
    pf::test::runUntilIdle();
    const auto device = bonjour->pellorans().at("Spine Drive");
    EXPECT_EQ(device->ssid, "HomeNet");
    EXPECT_EQ(device->serial, "SIM-SPINE");
    EXPECT_EQ(device->model, "Skellan");
    EXPECT_FALSE(device->version);  // announced empty
    EXPECT_FALSE(device->isHardwired);
    EXPECT_EQ(device->netInterfaces, 2);
    const std::string address =
        std::string(pftest::NamespacePair::kDeviceAddress) + ":" + std::to_string(announcer->port());
    EXPECT_EQ(device->ipAddress, address);
    ASSERT_TRUE(pf::test::runUntil([&] { return manager->storedCurrentDevice() != nullptr; }, kFindBound));
    EXPECT_EQ(manager->storedCurrentDevice(), device);
    EXPECT_EQ(manager->pelloranIPAddress(), address);
    EXPECT_TRUE(pf::test::runUntil([&] { return !finished.posted.empty(); }, kFindBound));
}

}  // namespace
