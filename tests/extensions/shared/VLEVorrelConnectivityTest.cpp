// The pass-through lister against the hosted service's fake over TLS
// (tests/fixtures/hosted/hosted_service.py serving HTTPS itself, its
// certificate trusted through SSL_CERT_FILE).
#include "extensions/shared/VLEVorrelConnectivity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/foundation/VLConstants.h"
#include "extensions/shared/NSUserDefaults+ZRVDevicePersistence.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/URLErrors.h"
#include "support/Fixtures.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace {

/// One hosted-service fake serving HTTPS itself, with a certificate of its own.
class PassThroughService {
public:
    explicit PassThroughService(const std::string& name) : certificate_(dir_, name) {
        pftest::writeFile(routes(), "{}");
        pftest::writeFile(log(), "");
        process_ = std::make_unique<pftest::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", pftest::fixturePath("hosted/hosted_service.py"),
                                     certificate_.certificatePath, certificate_.keyPath, routes(), log(), "--tls"},
            true);
        const std::string line = process_->readLine();
        port_ = line.empty() ? 0 : static_cast<long long>(std::stoi(line));
    }
    /// The service's host setting names this server.
    void useAsService() const {
        pf::UserDefaults::standardUserDefaults()->setObject(
            pf::Value("https://localhost:" + std::to_string(port_) + "/"), kUserDefaultsTalmetProductionBaseURL);
    }
    std::string agentsURL() const { return "https://localhost:" + std::to_string(port_) + kVLEVorrelAgentsPath; }
    void setAgents(const std::string& body, double hang = 0) const {
        pf::Dictionary route{{"status", 200LL}, {"body", body}};
        if (hang > 0) route.set("hang", hang);
        pftest::writeFile(routes(), *pf::JSON::stringWithJSONObject(pf::Dictionary{{kVLEVorrelAgentsPath, route}}));
    }
    /// The Authorization headers of the requests so far.
    std::vector<std::string> authorizations() const {
        std::vector<std::string> out;
        const std::string text = pftest::readFile(log());
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const pf::Value line = pf::JSON::JSONObjectWithString(text.substr(start, end - start));
            start = end + 1;
            if (line["path"].stringValue() == kVLEVorrelAgentsPath) out.push_back(line["authorization"].stringValue());
        }
        return out;
    }
    bool running() const { return port_ != 0; }
    void clearLog() const { pftest::writeFile(log(), ""); }
    const std::string& certificatePath() const { return certificate_.certificatePath; }

private:
    std::string routes() const { return dir_.file("routes.json"); }
    std::string log() const { return dir_.file("requests.log"); }

    pftest::TempDir dir_;
    pftest::SelfSignedCertificate certificate_;
    std::unique_ptr<pftest::ChildProcess> process_;
    long long port_ = 0;
};

std::string agentTime(long secondsAgo) {
    const std::time_t at = std::time(nullptr) - secondsAgo;
    std::tm parts{};
    ::gmtime_r(&at, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%SZ", &parts);
    return text;
}

std::string agent(const std::string& id, const std::string& serial, long secondsAgo) {
    return *pf::JSON::stringWithJSONObject(pf::Dictionary{{"AgentId", id},
                                                          {"DeviceName", "Drive " + id},
                                                          {"DeviceSerialNumber", serial},
                                                          {"Name", "Home"},
                                                          {"CloudServerBaseUrl", "https://relay1.vorrel.test/"},
                                                          {"LastMessageTime", agentTime(secondsAgo)},
                                                          {"Extra", "ignored"}});
}

struct ListerFetch {
    bool done = false;
    bool onMain = false;
    std::optional<VLEVorrelConnectivity::Devices> devices;
    pf::ErrorPtr error;
};

class PassThroughListerTest : public pftest::HomeTest {
protected:
    // One service for the suite: the trust store is named once, before any
    // transfer thread of the process reads the environment.
    static void SetUpTestSuite() {
        suiteService_ = new PassThroughService("hosted");
        ::setenv("SSL_CERT_FILE", suiteService_->certificatePath().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete suiteService_;
        suiteService_ = nullptr;
        ::unsetenv("SSL_CERT_FILE");
    }
    void SetUp() override {
        ASSERT_TRUE(service_.running());
        service_.clearLog();
        service_.useAsService();
        token_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLEVorrelDevicesFetchFinishedNotification, nullptr, [this](const pf::Notification&) { ++notices_; });
    }
    void TearDown() override {
        token_.reset();
        pf::test::runUntilIdle();
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kUserDefaultsTalmetProductionBaseURL);
    }
    void start(const std::shared_ptr<VLEVorrelConnectivity>& lister, ListerFetch& out) {
        lister->updateDevicesListWithCompletion(
            [&out](const std::optional<VLEVorrelConnectivity::Devices>& devices, const pf::ErrorPtr& error) {
                out = {true, pf::RunLoop::isMainThread(), devices, error};
            });
    }
    ListerFetch fetch(const std::shared_ptr<VLEVorrelConnectivity>& lister) {
        ListerFetch out;
        start(lister, out);
        EXPECT_TRUE(pf::test::runUntil([&out] { return out.done; }, 60));
        pf::test::runUntilIdle();
        return out;
    }

    static inline PassThroughService* suiteService_ = nullptr;
    PassThroughService& service_ = *suiteService_;
    std::shared_ptr<pf::NotificationToken> token_;
    int notices_ = 0;
};

TEST_F(PassThroughListerTest, TheAgentsBecomeDevicesRecordedInTheHistory) {
    service_.setAgents("[" + agent("AG 1", "SER-1", 5) + ", 7, " + agent("AG2", "SER-2", 600) + "]");
    auto lister = VLEVorrelConnectivity::create("ann@example.test", "p:ss wörd");
    EXPECT_EQ(lister->connectionAPIPath(), service_.agentsURL());
    EXPECT_EQ(lister->description().find("wörd"), std::string::npos);
    const ListerFetch got = fetch(lister);
    ASSERT_TRUE(got.done);
    EXPECT_TRUE(got.onMain);
    EXPECT_EQ(got.error, nullptr);
    ASSERT_TRUE(got.devices.has_value());
    ASSERT_EQ(got.devices->size(), 2u);  // the element that is no object is skipped
    EXPECT_EQ(got.devices->at(0)->serialNumber, "SER-1");
    EXPECT_EQ(got.devices->at(0)->user, "ann@example.test");
    EXPECT_EQ(got.devices->at(0)->password, "p:ss wörd");
    EXPECT_EQ(notices_, 1);
    // The Basic header: UTF-8 user ":" password, standard Base64.
    EXPECT_EQ(service_.authorizations(),
              std::vector<std::string>{"Basic " + pf::Base64::encode(std::string("ann@example.test:p:ss wörd"))});

    // The 10-minute-old one is retrieved but not online.
    ASSERT_TRUE(lister->retrievedDevices().has_value());
    EXPECT_EQ(lister->retrievedDevices()->size(), 2u);
    ASSERT_TRUE(lister->onlineDevices().has_value());
    ASSERT_EQ(lister->onlineDevices()->size(), 1u);
    EXPECT_EQ(lister->onlineDevices()->front()->serialNumber, "SER-1");

    for (const auto& device : *got.devices) {
        const std::optional<pf::Dictionary> record = deviceInfoForDeviceId(device->serialNumber);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(*record, (pf::Dictionary{{kVLEDeviceInfoDictionaryVorrelUserKey, "ann@example.test"},
                                           {kVLEDeviceInfoDictionaryVorrelAddressKey, *device->zrvDeviceAddress()},
                                           {kVLEDeviceInfoDictionaryRemote, false}}));
    }
    EXPECT_EQ(*got.devices->at(0)->zrvDeviceAddress(), "https://relay1.vorrel.test/vorrel/passthrough/AG%201");
}

TEST_F(PassThroughListerTest, RepliesThatAreNoListTable) {
    struct ReplyCase {
        const char* name;
        std::string body;
        bool list, error;
        int notices;
    } cases[] = {
        {"an empty array", "[]", true, false, 1},
        {"an object", R"({"error":"denied"})", false, false, 0},
        {"not JSON", "<html>", false, true, 0},
        {"an empty body", "", false, false, 0},
    };
    auto lister = VLEVorrelConnectivity::create("ann", "pw");
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        notices_ = 0;
        service_.setAgents(c.body);
        const ListerFetch got = fetch(lister);
        EXPECT_EQ(got.devices.has_value(), c.list);
        if (c.list) {
            EXPECT_TRUE(got.devices->empty());
        }
        EXPECT_EQ(got.error != nullptr, c.error);
        EXPECT_EQ(notices_, c.notices);
        EXPECT_TRUE(lister->devices().empty());
        EXPECT_EQ(lister->retrievedDevices(), VLEVorrelConnectivity::Devices{});
    }
    EXPECT_EQ(availableDeviceHistory(), std::nullopt);  // nothing recorded
}

TEST_F(PassThroughListerTest, ASecondRefreshCancelsTheFirstAndTheListsAreNoneMeanwhile) {
    service_.setAgents("[" + agent("AG1", "SER-1", 5) + "]", 0.5);
    auto lister = VLEVorrelConnectivity::create("ann", "pw");
    int devicesChanges = 0;
    auto observation = lister->observe(kVLEVorrelConnectivityRetrievedDevicesKey, 0,
                                       [&devicesChanges](pf::Observable*, const pf::Dictionary&) { ++devicesChanges; });
    ListerFetch first, second;
    start(lister, first);
    EXPECT_EQ(lister->retrievedDevices(), std::nullopt);
    EXPECT_EQ(lister->onlineDevices(), std::nullopt);
    start(lister, second);
    ASSERT_TRUE(pf::test::runUntil([&] { return first.done && second.done; }, 60));
    pf::test::runUntilIdle();
    ASSERT_NE(first.error, nullptr);
    EXPECT_EQ(first.error->code(), pf::kURLErrorCancelled);
    EXPECT_FALSE(first.devices.has_value());
    EXPECT_EQ(second.error, nullptr);
    ASSERT_TRUE(second.devices.has_value());
    EXPECT_EQ(second.devices->size(), 1u);
    EXPECT_EQ(lister->retrievedDevices()->size(), 1u);
    EXPECT_EQ(notices_, 1);
    EXPECT_EQ(devicesChanges, 3);  // emptied twice, filled once
    EXPECT_EQ(lister->fetchDevicesTask(), nullptr);
}

TEST_F(PassThroughListerTest, AnUntrustedCertificateFailsTheFetch) {
    PassThroughService untrusted("untrusted");
    ASSERT_TRUE(untrusted.running());
    untrusted.setAgents("[" + agent("AG1", "SER-1", 5) + "]");
    untrusted.useAsService();  // SSL_CERT_FILE still names the first service's certificate
    auto lister = VLEVorrelConnectivity::create("ann", "pw");
    const ListerFetch got = fetch(lister);
    EXPECT_NE(got.error, nullptr);
    EXPECT_FALSE(got.devices.has_value());
    EXPECT_EQ(notices_, 0);
    EXPECT_EQ(deviceInfoForDeviceId("SER-1"), std::nullopt);
}

TEST_F(PassThroughListerTest, LocalDevicesFilterOutTheirSerials) {
    service_.setAgents("[" + agent("AG1", "SER-1", 5) + "," + agent("AG2", "SER-2", 5) + "]");
    auto lister = VLEVorrelConnectivity::create("ann", "pw");
    ASSERT_TRUE(fetch(lister).devices.has_value());
    auto local = VLPelloranNetworkItem::create();
    local->serial = "SER-2";
    const auto filtered = lister->onlineFilteredDevicesWithLocalDevices({local});
    ASSERT_TRUE(filtered.has_value());
    ASSERT_EQ(filtered->size(), 1u);
    EXPECT_EQ(filtered->front()->serialNumber, "SER-1");
}

}  // namespace
