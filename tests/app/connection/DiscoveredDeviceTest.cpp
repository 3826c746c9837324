// The spine end to end on loopback: the simulated device announced through
// the in-memory registry with the phone's network becomes current, its first
// good wake-up reply raises the service flag, it is polled every 180 s of
// virtual time, remembered in its network's slot, and a device that goes
// silent or answers nonsense drops the flag without losing the remembered device.

#include <gtest/gtest.h>

#include "app/connection/VLBonjourManager.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "platform/foundation/ClockListener.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/net/ServiceDiscovery.h"
#include "support/ConnectionTestSupport.h"
#include "support/SimDevice.h"

namespace {

class DiscoveredDeviceTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        ASSERT_TRUE(device.running());
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        registry = pf::InMemoryServiceRegistry::install();
        VLPelloranNetworkItem::setReachabilityProbe([](const auto&, std::function<void(long)> done) { done(1); });
        bonjour = VLBonjourManager::sharedInstance();
        bonjour->installServices();
        manager->installServices();
        net->installServices();
        manager->setWifiUP(true);
    }
    void TearDown() override {
        net->cancelPing();
        net->cancelWakeUpPing();
        bonjour->stopListening();
        device.setSilent(false);
        pf::test::runUntilIdle();
        bonjour.reset();
        VLBonjourManager::resetSharedInstance();
        pf::setServiceDiscoveryBackend(nullptr);
        VLPelloranNetworkItem::setReachabilityProbe(nullptr);
        VLWebServiceDiscoveryProvider::setCurrent(nullptr);
        VLWebServiceNetManagerProvider::setCurrent(nullptr);
        VLNetworkManagerStateProvider::setCurrent(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        conntest::ConnectionTest::TearDown();
    }
    static bool running(const std::shared_ptr<VLBaseWebServiceAPI>& api) {
        const std::shared_ptr<RQEHTTPRequest> r = api ? api->request() : nullptr;
        return r && !r->isFinished();
    }
    bool inFlight() const { return running(net->pingAPI()) || running(net->wakeUpPingUtility()); }
    /// Virtual time in which the device's replies are waited for in real time.
    void runFor(double seconds) {
        const double end = clock->clock().now() + seconds;
        while (clock->clock().now() < end) {
            ASSERT_TRUE(wstest::runMainUntil([&] { return !inFlight(); }, 30));
            pf::test::runUntilIdle();
            if (inFlight()) continue;
            const double next = std::min(end, pf::ClockListener::earliestDeadlineAfter(clock->clock().now()));
            clock->clock().advanceTo(std::max(next, clock->clock().now()));
        }
    }
    void announce() {
        pf::InMemoryServiceRegistry::Announcement a;
        a.name = "Sim Drive";
        a.hostName = "127.0.0.1";
        a.port = device.port();
        a.withTXT({{"pelloranSSID", "HomeNet"}, {"pelloranSerial", "SIM-SERIAL"}, {"pelloranModel", "Skellan"}});
        registry->announce(a);
    }
    std::size_t statusRequests() {
        std::size_t n = 0;
        for (const auto& r : device.requests()) n += r.endpoint == "serviceStatus.psp" ? 1 : 0;
        return n;
    }

    pftest::SimDevice device;
    std::shared_ptr<pf::InMemoryServiceRegistry> registry;
    std::shared_ptr<VLBonjourManager> bonjour;
};

TEST_F(DiscoveredDeviceTest, AnAnnouncedDeviceOnThePhonesNetworkBecomesCurrentAndIsKeptAlive) {
    announce();
    bonjour->startListening();
    runFor(2);
    ASSERT_TRUE(manager->storedCurrentDevice());
    EXPECT_EQ(manager->storedCurrentDevice()->serial, "SIM-SERIAL");
    EXPECT_EQ(manager->pelloranIPAddress(), device.address());
    EXPECT_EQ(manager->serviceOK(), 1);
    EXPECT_EQ(manager->UID(), "SIM-0001");
    EXPECT_EQ(sharedUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "SIM-SERIAL");

    // Remembered in the slot of the phone's network.
    manager->storedCurrentDevice()->storeNetworkItemToPersistentStack();
    auto stored = VLPelloranNetworkItem::fetchSharedItemsSavedToPersistentStackAndCheckForReachability(false);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->front()->serial, "SIM-SERIAL");

    device.clearRequests();
    runFor(360);
    EXPECT_EQ(statusRequests(), 2u);
    EXPECT_EQ(manager->serviceOK(), 1);
    EXPECT_EQ(net->pendingDelayedCalls("wakeUpPing"), 1u);

    // Nonsense from the device drops the flag after the wake-up's retries; the
    // remembered device stays.
    device.answerNonJSON("serviceStatus.psp", -1);
    runFor(180 + 100);
    EXPECT_EQ(manager->serviceOK(), 0);
    stored = VLPelloranNetworkItem::fetchSharedItemsSavedToPersistentStackAndCheckForReachability(false);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 1u);

    // Back to normal: found again by the next wake-up.
    device.reset();
    runFor(120);
    EXPECT_EQ(manager->serviceOK(), 1);
}

TEST_F(DiscoveredDeviceTest, ASilentDeviceDropsTheServiceFlag) {
    announce();
    bonjour->startListening();
    runFor(2);
    ASSERT_EQ(manager->serviceOK(), 1);
    device.setSilent(true);
    // Silent: every attempt runs into its time-out, here on the manual clock.
    EXPECT_TRUE(pf::test::runUntil([&] { return manager->serviceOK() == 0; }, 180 + 200));
    EXPECT_EQ(net->pendingDelayedCalls("wakeUpPing") + (net->wakeUpPingUtility() ? 1 : 0), 1u);
}

}  // namespace
