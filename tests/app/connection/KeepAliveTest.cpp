// The keep-alive: the next-delay table over recording links, and against the
// simulated device on loopback under the manual clock the service flag's
// transitions, another device answering at the address, and a day of a
// flapping device with exactly one ping or wake-up pending throughout.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "platform/foundation/ClockListener.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/ConnectionTestSupport.h"
#include "support/SimDevice.h"

// gcc names the sanitizers with macros of its own, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KEEPALIVE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KEEPALIVE_TEST_SANITIZED 1
#endif
#endif

namespace {

pf::Dictionary good(const std::string& uid) {
    return pf::Dictionary{{kVLPingAPIResultKey, kAPI_PING_OK}, {kVLPingAPIUIDKey, uid}, {kVLPingAPIRevisionKey, "2.1"}};
}
pf::Dictionary failed() {
    return pf::Dictionary{{kVLPingAPIResultKey, kAPI_PING_FAILED}};
}

struct Proxy : VLMovieProxy {
    bool working = false;
    bool isWorking() const override { return working; }
};

/// Addresses the request classes' discovery seam lists (so a failed ping keeps its address).
struct ListedDiscovery : VLWebServiceDiscovery {
    std::vector<std::optional<std::string>> addresses;
    std::vector<std::optional<std::string>> filteredZRVDeviceAddresses() const override { return addresses; }
};

class KeepAliveScheduleTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        VLWebServiceLinkFactoryProvider::setCurrent(links);
        VLNetManager::setProxyManagerFactory([this] { return proxy; });
        net->getProxyManagerOrCreate(true);
        manager->setWifiUP(true);
    }
    void TearDown() override {
        VLNetManager::setProxyManagerFactory(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        conntest::ConnectionTest::TearDown();
    }
    /// Seconds until the next keep-alive request starts; none when nothing is scheduled.
    std::optional<double> nextDelay(const std::string& selector) {
        if (net->pendingDelayedCalls(selector) == 0) return std::nullopt;
        const double start = clock->clock().now();
        for (int i = 0; i < 400 && net->pendingDelayedCalls(selector) != 0; ++i) pf::test::advance(1);
        return clock->clock().now() - start;
    }
    std::shared_ptr<wstest::FakeLinkFactory> links = std::make_shared<wstest::FakeLinkFactory>();
    std::shared_ptr<Proxy> proxy = std::make_shared<Proxy>();
};

TEST_F(KeepAliveScheduleTest, TheNextDelayByReplyAndSituation) {
    enum Reply { Good, Failed, Silent };
    const struct {
        const char* name;
        bool wakeUp;
        Reply reply;
        bool agent, canClose, streaming;
        std::optional<double> delay;
    } cases[] = {
        {"ping good", false, Good, false, true, false, 180},
        {"ping failed", false, Failed, false, true, false, 5},
        {"ping silent", false, Silent, false, true, false, 5},
        {"ping good, streaming", false, Good, false, true, true, std::nullopt},
        {"ping failed, streaming", false, Failed, false, true, true, std::nullopt},
        {"wake-up good", true, Good, false, true, false, 180},
        {"wake-up failed", true, Failed, false, true, false, 5},
        {"wake-up failed, agent", true, Failed, true, true, false, 180},
        {"wake-up failed, alert may not close", true, Failed, false, false, false, 180},
        {"wake-up good, streaming", true, Good, false, true, true, std::nullopt},
        {"wake-up failed, streaming", true, Failed, false, true, true, std::nullopt},
    };
    for (const auto& c : cases) {
        net->cancelPing();
        net->cancelWakeUpPing();
        remote->agent = c.agent ? std::optional(conntest::remoteDevice("N")) : std::nullopt;
        application->canClose = c.canClose;
        proxy->working = c.streaming;
        const std::string selector = c.wakeUp ? "wakeUpPing" : "ping";
        if (c.wakeUp) {
            net->wakeUpPing();
            manager->wakeUpFinishedWithResult(c.reply == Good ? good("U") : failed());
        } else {
            proxy->working = false;
            net->ping();
            ASSERT_TRUE(net->pingAPI()) << c.name;
            if (c.reply == Silent) net->pingAPI()->setSilentReport(true);
            proxy->working = c.streaming;
            manager->startPingRequestFinishedWithResult(c.reply == Good ? good("U") : failed());
        }
        EXPECT_FALSE(c.wakeUp ? bool(net->wakeUpPingUtility()) : bool(net->pingAPI())) << c.name;
        EXPECT_EQ(nextDelay(selector), c.delay) << c.name;
        proxy->working = false;
    }
}

TEST_F(KeepAliveScheduleTest, ASilentlyCancelledPingKeepsTheStateAndPostsNothing) {
    manager->startPingRequestFinishedWithResult(good("UID-1"));
    ASSERT_EQ(manager->serviceOK(), 1);
    wstest::NotificationRecorder posted({kVLNetManPingResultNotification});
    net->ping();
    net->pingAPI()->setSilentReport(true);
    manager->startPingRequestFinishedWithResult(failed());
    EXPECT_EQ(manager->serviceOK(), 0);
    EXPECT_EQ(manager->UID(), "UID-1");
    EXPECT_EQ(manager->pelloranRevision(), "2.1");
    EXPECT_TRUE(posted.posted.empty());
    EXPECT_EQ(work->count("flushPartitions"), 1);
}

TEST_F(KeepAliveScheduleTest, AForeignWakeUpReplyAsksTheUserAndDoesNothingElse) {
    manager->wakeUpFinishedWithResult(good("UID-1"));
    net->cancelWakeUpPing();
    wstest::NotificationRecorder posted({kVLNetManWakeUpResultNotification});
    work->clear();
    net->wakeUpPing();
    manager->wakeUpFinishedWithResult(good("UID-2"));
    EXPECT_EQ(application->count("show1060"), 1);
    EXPECT_EQ(manager->UID(), "UID-1");
    EXPECT_TRUE(posted.posted.empty());
    EXPECT_EQ(net->pendingDelayedCalls("wakeUpPing"), 0u);
    EXPECT_TRUE(work->calls.empty());
    EXPECT_EQ(remote->count("autoLogin"), 1);  // only from the first reply

    // Asked for by the user: taken over, back to the root screen.
    application->manuallySelected = true;
    manager->wakeUpFinishedWithResult(good("UID-2"));
    EXPECT_EQ(manager->UID(), "UID-2");
    EXPECT_EQ(application->count("popToRoot"), 1);
    EXPECT_EQ(work->count("cancelAutoUploads"), 1);
    EXPECT_EQ(posted.posted.size(), 1u);
}

TEST_F(KeepAliveScheduleTest, TheSameDeviceAfterATemporaryLossIsAnnounced) {
    manager->wakeUpFinishedWithResult(good("UID-1"));
    wstest::NotificationRecorder posted({kVLRestablishConnectionWithSameDeviceFinishedNotification});
    application->lostTemporarily = true;
    application->reestablishing = true;
    manager->wakeUpFinishedWithResult(good("UID-1"));
    EXPECT_EQ(posted.posted.size(), 1u);
    EXPECT_FALSE(application->reestablishing);
    EXPECT_FALSE(application->lostTemporarily);
    // A failed wake-up while the preferred device is listed marks it.
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value("SER-P"), kUserDefaultsPrefferedZRVDevice);
    discovery->devices = {conntest::drive("SER-P", "10.0.0.5")};
    remote->available = 1;
    manager->wakeUpFinishedWithResult(failed());
    EXPECT_EQ(manager->failedToConnectNetwork(), "SER-P");
    manager->setPelloranIPAddress("10.0.0.5");
    EXPECT_FALSE(manager->failedToConnectNetwork());
}

TEST_F(KeepAliveScheduleTest, ALostDeviceStopsItsBackgroundUploadWatch) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    const std::string key = userDefaultsAutoUploadBackgroundKeyForUID("UID-1");
    defaults->setBool(true, key);
    manager->wakeUpFinishedWithResult(good("UID-1"));
    EXPECT_EQ(application->count("startLocation"), 1);
    manager->wakeUpFinishedWithResult(failed());
    EXPECT_EQ(application->count("stopLocation"), 1);
    EXPECT_FALSE(defaults->objectForKey(key).hasValue());
    EXPECT_FALSE(manager->UID());
    EXPECT_EQ(manager->serviceOK(), 0);
}

/// Against the simulated device: real exchanges on loopback, virtual time in between.
class KeepAliveDeviceTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        ASSERT_TRUE(device.running());
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        listed->addresses = {device.address()};
        VLWebServiceDiscoveryProvider::setCurrent(listed);
        manager->installServices();
        manager->setWifiUP(true);
    }
    void TearDown() override {
        net->cancelPing();
        net->cancelWakeUpPing();
        device.setRefusing(false);
        device.setSilent(false);
        pf::test::runUntilIdle();
        VLWebServiceDiscoveryProvider::setCurrent(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        conntest::ConnectionTest::TearDown();
    }

    static bool running(const std::shared_ptr<VLBaseWebServiceAPI>& api) {
        const std::shared_ptr<RQEHTTPRequest> r = api ? api->request() : nullptr;
        return r && !r->isFinished();
    }
    bool inFlight() const { return running(net->pingAPI()) || running(net->wakeUpPingUtility()); }
    /// Keep-alive calls pending: scheduled ones and the live request objects.
    std::size_t pendingKeepAlive() const {
        return net->pendingDelayedCalls("ping") + net->pendingDelayedCalls("wakeUpPing") + (net->pingAPI() ? 1 : 0) +
               (net->wakeUpPingUtility() ? 1 : 0);
    }
    /// Runs `seconds` of virtual time: replies are waited for in real time,
    /// and the clock moves only while no request is on its way.
    void runFor(double seconds, const std::function<void()>& atEachStep = {}) {
        const double end = clock->clock().now() + seconds;
        while (clock->clock().now() < end) {
            ASSERT_TRUE(wstest::runMainUntil([&] { return !inFlight(); }, 30));
            pf::test::runUntilIdle();
            if (inFlight()) continue;
            if (atEachStep) atEachStep();
            const double next = std::min(end, pf::ClockListener::earliestDeadlineAfter(clock->clock().now()));
            clock->clock().advanceTo(std::max(next, clock->clock().now()));
        }
    }
    pf::Dictionary statusWithUID(const std::string& uid) {
        return pf::Dictionary{
            {"info", pf::Dictionary{{"version", "2.1"}, {"revision", "2.1.7"}, {"picVersion", "14"}, {"UID", uid}}},
            {"status", pf::Dictionary{{"clients", 1},
                                      {"clients_ip", pf::Array{"127.0.0.1"}},
                                      {"uptime", 3600.0},
                                      {"encryption", "WPA"},
                                      {"ap-interface-ip", "127.0.0.1"}}},
            {"scanner-status", pf::Dictionary{{"scanner", 0}, {"indexing", 0}, {"id3", 0}, {"thumb-generation", 0}}}};
    }
    std::size_t statusRequests() {
        std::size_t n = 0;
        for (const auto& r : device.requests()) n += r.endpoint == "serviceStatus.psp" ? 1 : 0;
        return n;
    }

    pftest::SimDevice device;
    std::shared_ptr<ListedDiscovery> listed = std::make_shared<ListedDiscovery>();
};

TEST_F(KeepAliveDeviceTest, TheServiceFlagFollowsTheDevicesReplies) {
    wstest::NotificationRecorder wakeUps({kVLNetManWakeUpResultNotification});
    device.setRefusing(true);
    manager->updateIP(device.address());
    runFor(20);
    EXPECT_EQ(manager->serviceOK(), 0);
    device.setRefusing(false);
    runFor(100);  // the wake-up's next attempt answers
    EXPECT_EQ(manager->serviceOK(), 1);
    EXPECT_EQ(manager->UID(), "SIM-0001");
    EXPECT_EQ(manager->pelloranRevision(), "2.1.7");
    EXPECT_EQ(work->count("getAPIVersions"), 1);
    EXPECT_EQ(application->count("popToRoot"), 0);

    // Polled every 180 s while it answers.
    device.clearRequests();
    runFor(540);
    EXPECT_EQ(statusRequests(), 3u);

    // It stops answering: the flag drops, and the wake-up retries every 5 s.
    device.setRefusing(true);
    runFor(180 + 100);
    EXPECT_EQ(manager->serviceOK(), 0);
    EXPECT_FALSE(manager->UID());
}

TEST_F(KeepAliveDeviceTest, AnotherDeviceAtTheSameAddressClearsTheDeviceState) {
    manager->updateIP(device.address());
    runFor(1);
    ASSERT_EQ(manager->UID(), "SIM-0001");
    work->clear();
    device.replaceData("serviceStatus.psp", statusWithUID("SIM-0002"), -1);
    net->cancelWakeUpPing();
    net->ping();
    runFor(1);
    EXPECT_EQ(manager->UID(), "SIM-0002");
    EXPECT_EQ(manager->serviceOK(), 1);
    EXPECT_EQ(application->count("popToRoot"), 1);
    EXPECT_EQ(work->count("clearAPIs"), 1);
    EXPECT_EQ(work->count("getAPIVersions"), 1);
    EXPECT_EQ(net->pendingDelayedCalls("ping"), 1u);
}

TEST_F(KeepAliveDeviceTest, ADayOfAFlappingDeviceKeepsOneKeepAlivePending) {
    manager->updateIP(device.address());
    runFor(1);
    ASSERT_EQ(manager->serviceOK(), 1);
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    int recovered = 0, lost = 0;
    auto watch = manager->observe(kVLServiceOK, pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld,
                                  [&](pf::Observable*, const pf::Dictionary& change) {
                                      const long was = change[pf::kKeyValueChangeOldKey].integerValue();
                                      const long now = change[pf::kKeyValueChangeNewKey].integerValue();
                                      recovered += was == 0 && now == 1;
                                      lost += was == 1 && now == 0;
                                  });
    std::size_t worst = 0, least = 99;
    bool down = false;
    int flips = 0, ups = 0;
    double lastFlip = clock->clock().now();
    std::vector<std::weak_ptr<VLBaseWebServiceAPI>> requestObjects;
    auto remember = [&](const std::shared_ptr<VLBaseWebServiceAPI>& api) {
        if (!api) return;
        for (const auto& w : requestObjects) {
            if (w.lock() == api) return;
        }
        requestObjects.push_back(api);
    };
    runFor(24 * 3600, [&] {
        remember(net->pingAPI());
        remember(net->wakeUpPingUtility());
        const std::size_t pending = pendingKeepAlive();
        worst = std::max(worst, pending);
        least = std::min(least, pending);
        // The device goes away for 7 minutes every 40 minutes.
        const double since = clock->clock().now() - lastFlip;
        if ((!down && since >= 33 * 60) || (down && since >= 7 * 60)) {
            down = !down;
            device.setRefusing(down);
            lastFlip = clock->clock().now();
            ++flips;
            if (!down) ++ups;
        }
        if (flips % 8 == 0) device.clearRequests();
    });
    EXPECT_EQ(worst, 1u);
    EXPECT_EQ(least, 1u);
    EXPECT_GE(flips, 60);
    // Every loss was noticed and every return found again.
    EXPECT_GE(lost, flips / 2 - 1);
    EXPECT_GE(recovered, ups - 1);
    // A day of keep-alive leaves nothing behind: of the request objects only the live one remains ...
    std::size_t alive = 0;
    for (const auto& w : requestObjects) alive += w.expired() ? 0 : 1;
    EXPECT_GE(requestObjects.size(), 100u);
    EXPECT_LE(alive, 1u);
#if !defined(KEEPALIVE_TEST_SANITIZED)
    // ... and peak resident memory stays flat (kilobytes; sanitizers keep freed memory aside).
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024);
#endif
    ASSERT_TRUE(wstest::runMainUntil([&] { return !inFlight(); }, 30));
    if (!down) {
        runFor(200);
        EXPECT_EQ(manager->serviceOK(), 1);
    }
}

}  // namespace
