#include "BridgeTestSupport.h"

#include "app/foundation/VLConstants.h"
#include "app/remoteaccess/VLRADevice.h"
#include "app/remoteaccess/VLRAIntegration.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/usercred/tqDeviceItem.h"

#include <atomic>

using namespace bridgetest;

namespace {

std::string idText(uint64_t n) {
    std::string s;
    Kesp::DeviceID(0x11, 0x22, n).toString(s);
    return s;
}

std::shared_ptr<VLRADevice> device(uint64_t n, const std::string& name) {
    Kesp::tqDeviceItem item;
    item.deviceIdAsString = idText(n);
    item.deviceFriendlyName = name;
    return VLRADevice::createWithRemoteDevice(item);
}

struct LanItem : pf::Object, VLRANetworkItem {
    explicit LanItem(std::string s) : serial_(std::move(s)) {}
    std::string serial() const override { return serial_; }
    std::string serial_;
};

bool integrationPumpMainUntil(const std::function<bool()>& done) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > bound) return false;
        pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.01));
    }
    return true;
}

/// The two list notifications as they arrive, with the thread they came on.
struct Heard {
    struct Item {
        std::string name;
        bool onMain;
    };
    std::mutex mutex;
    std::vector<Item> items;
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens;
    Heard() {
        for (const char* name : {kVLUpdateRemoteAccessZRVListNotification, "FinishedGettingDevicesFor"}) {
            tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, [this](const pf::Notification& n) {
                    std::lock_guard<std::mutex> l(mutex);
                    items.push_back(
                        {n.name() == "FinishedGettingDevicesFor" ? "Finished" : "ZRV", pf::RunLoop::isMainThread()});
                    if (n.name() == "FinishedGettingDevicesFor") {
                        EXPECT_EQ(n.userInfo()["key"].stringValue(), "RA");
                    }
                }));
        }
    }
    std::vector<std::string> on(bool main) {
        std::lock_guard<std::mutex> l(mutex);
        std::vector<std::string> out;
        for (const auto& i : items)
            if (i.onMain == main) out.push_back(i.name);
        return out;
    }
};

class VLRAIntegrationTest : public BridgeFixture {
protected:
    ~VLRAIntegrationTest() override {
        if (bridge_) bridge_->operationQueueRa()->waitUntilAllOperationsAreFinished();
        bridge_.reset();
        // The start registered this thread with the library; the app keeps it
        // for good, a test lets it go before the library stops.
        if (Kesp::Application::instance() != nullptr && Kesp::Application::isExternalThreadAlreadyRegistered())
            Kesp::Application::UnregisterExternalThread();
    }
    void start() {
        bridge_ = VLRAIntegration::create();
        bridge_->startRemoteAccessService();
        library_ = bridge_->remoteApp();  // the fixture stops it at the end
    }
    bool login(const std::string& email, const std::string& password) {
        Handover<bool> got;
        bridge_->loginWithUserName(email, password, [&](bool ok, std::shared_ptr<pf::Error>) { got.put(ok); });
        EXPECT_TRUE(got.wait());
        bridge_->operationQueueRa()->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(got.values().size(), 1u);
        return !got.values().empty() && got.values()[0];
    }
    std::shared_ptr<VLRAIntegration> bridge_;
};

}  // namespace

TEST_F(VLRAIntegrationTest, SignInBeforeStartIsNoWithNoError) {
    bridge_ = VLRAIntegration::create();
    int calls = 0;
    bool success = true;
    std::shared_ptr<pf::Error> error = pf::Error::create("x", 1);
    bridge_->loginWithUserName("a@example.test", "p", [&](bool ok, std::shared_ptr<pf::Error> e) {
        ++calls;
        success = ok;
        error = e;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(success);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(bridge_->operationQueueRa()->operationCount(), 0u);
}

TEST_F(VLRAIntegrationTest, ASecondStartIsHarmless) {
    start();
    auto first = bridge_->remoteApp();
    ASSERT_TRUE(first);
    bridge_->startRemoteAccessService();
    EXPECT_EQ(bridge_->remoteApp(), first);
    EXPECT_EQ(bridge_->oemConfigurationName(), Kesp::OEMConfiguration::getConfigurationName());
}

TEST_F(VLRAIntegrationTest, MergeKeepsOneEntryPerIdAndUnknownDevicesAndFilterPutsLocalItemsFirst) {
    bridge_ = VLRAIntegration::create();
    bridge_->refreshCurrentDeviceWithNewlyDiscovered(VLRAIntegration::Devices{device(1, "one"), device(2, "two")});
    bridge_->refreshCurrentDeviceWithNewlyDiscovered(
        VLRAIntegration::Devices{device(3, "three"), device(1, "one again"), device(1, "one later")});
    bridge_->refreshCurrentDeviceWithNewlyDiscovered(std::nullopt);
    const auto list = bridge_->currentRemoteDeviceList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->deviceName(), "one later");
    EXPECT_EQ(list[1]->deviceName(), "two");  // missing from the newer list: kept
    EXPECT_EQ(list[2]->deviceName(), "three");

    const auto local = std::make_shared<LanItem>(idText(2));
    const auto other = std::make_shared<LanItem>("SN-elsewhere");
    const struct {
        const char* why;
        std::vector<pf::ObjectPtr> lan;
        std::vector<const pf::Object*> expected;
    } cases[] = {
        {"no local devices", {}, {list[0].get(), list[1].get(), list[2].get()}},
        {"one remote is local", {other, local}, {other.get(), local.get(), list[0].get(), list[2].get()}},
    };
    for (const auto& c : cases) {
        const auto got = bridge_->filterWANDevices(list, c.lan);
        std::vector<const pf::Object*> ptrs;
        for (const auto& o : got) ptrs.push_back(o.get());
        EXPECT_EQ(ptrs, c.expected) << c.why;
    }
}

TEST_F(VLRAIntegrationTest, AFetchMergesThenPostsInOrderOnTheirThreadsAndReturnsTheListAsItWas) {
    start();
    Kesp::tqDeviceItem a, b;
    a.deviceIdAsString = idText(1);
    b.deviceIdAsString = idText(2);
    addAccount("two@example.test", "pass", false, {a, b});
    ASSERT_TRUE(login("two@example.test", "pass"));
    bridge_->refreshCurrentDeviceWithNewlyDiscovered(VLRAIntegration::Devices{device(9, "known")});
    integrationPumpMainUntil([] { return !pf::RunLoop::main().runReadyWork(); });
    Heard heard;
    const auto before = bridge_->getDeviceListShouldFilterOut(false, {});
    ASSERT_EQ(before.size(), 1u);  // as it was before the fetch
    ASSERT_TRUE(integrationPumpMainUntil([&] { return heard.on(true).size() == 4; }));
    EXPECT_EQ(heard.on(true), (std::vector<std::string>{"ZRV", "ZRV", "ZRV", "Finished"}));
    EXPECT_EQ(heard.on(false), std::vector<std::string>{"Finished"});
    EXPECT_EQ(bridge_->currentRemoteDeviceList().size(), 3u);
}

TEST_F(VLRAIntegrationTest, ConnectingTwiceCancelsTheWaitingFirstAndOnlyTheSecondTunnelStays) {
    kesptest::TempDir root;
    root.put("index.txt", kesptest::bytesOf("web\n"));
    HttpServer http(root.path());
    startRelay(http.port());
    start();
    addAccount("user@example.test", "pass", false);
    ASSERT_TRUE(login("user@example.test", "pass"));
    auto queue = bridge_->operationQueueRa();
    queue->setSuspended(true);
    std::atomic<int> firstCalls{0};
    Handover<bool> second;
    auto d1 = device(0x33, "first"), d2 = device(0x33, "second");
    bridge_->connectToDevice(d1, [&](bool) { ++firstCalls; });
    bridge_->connectToDevice(d2, [&](bool ok) { second.put(ok); });
    queue->setSuspended(false);
    ASSERT_TRUE(second.wait());
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(firstCalls.load(), 0);
    EXPECT_EQ(second.values(), std::vector<bool>{true});
    EXPECT_NE(bridge_->remoteDeviceConnection()->mappedPort(), 0);
    EXPECT_EQ(
        kesptest::run({"curl", "-s", "--max-time", "20", "http://" + d2->getIpAddressAndPort() + "/index.txt"}).out,
        "web\n");
    // A third connect replaces the second: its tunnel closes, the new one works.
    Handover<bool> third;
    bridge_->connectToDevice(d1, [&](bool ok) { third.put(ok); });
    ASSERT_TRUE(third.wait());
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(third.values(), std::vector<bool>{true});
    const auto commands = muxDevice_->commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "STRQ"), 2);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "CLSQ"), 1);  // only the second tunnel ended
    EXPECT_EQ(
        kesptest::run({"curl", "-s", "--max-time", "20", "http://" + d1->getIpAddressAndPort() + "/index.txt"}).out,
        "web\n");
}

TEST_F(VLRAIntegrationTest, LogoutEmptiesTheListAndNameAndASignInWorksAgain) {
    start();
    addAccount("user@example.test", "pass", false);
    ASSERT_TRUE(login("user@example.test", "pass"));
    bridge_->refreshCurrentDeviceWithNewlyDiscovered(VLRAIntegration::Devices{device(1, "one")});
    bridge_->logout();
    EXPECT_TRUE(bridge_->currentRemoteDeviceList().empty());
    EXPECT_FALSE(bridge_->oemConfigurationName().has_value());
    EXPECT_EQ(bridge_->user(), nullptr);
    bridge_->disconnect();  // no connection: nothing queued
    EXPECT_EQ(bridge_->operationQueueRa()->operationCount(), 0u);
    EXPECT_TRUE(login("user@example.test", "pass"));
}

TEST_F(VLRAIntegrationTest, APeerThatVanishesMidWayGivesOneFailure) {
    start();
    Kesp::tqDeviceItem a;
    a.deviceIdAsString = idText(1);
    addAccount("user@example.test", "pass", false, {a});
    // Mid sign-in: the server drops the connection on the credentials request.
    credentials_->setDropper([](const kesptest::FakeCredentialsServer::Frame& f) { return f.code == "GCRQ"; });
    EXPECT_FALSE(login("user@example.test", "pass"));
    credentials_->setDropper({});
    ASSERT_TRUE(login("user@example.test", "pass"));
    // Mid list.
    credentials_->setDropper([](const kesptest::FakeCredentialsServer::Frame& f) { return f.code == "GDLQ"; });
    Handover<bool> list;
    bridge_->getDeviceListWithCompletion([&](std::optional<VLRAIntegration::Devices> d) { list.put(d.has_value()); });
    ASSERT_TRUE(integrationPumpMainUntil([&] { return !list.values().empty(); }));
    bridge_->operationQueueRa()->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(list.values(), std::vector<bool>{false});
    // Mid connect: the device server drops the relay request.
    facts_->dropOnRelay = true;
    Handover<bool> connected;
    bridge_->connectToDevice(device(1, "one"), [&](bool ok) { connected.put(ok); });
    ASSERT_TRUE(connected.wait());
    bridge_->operationQueueRa()->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(connected.values(), std::vector<bool>{false});
}
