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

#include "PassThroughServiceSupport.h"

namespace {

using passthroughtest::agent;
using passthroughtest::PassThroughService;

// Runs the lister against a local HTTPS service and checks the device lists, notifications and
// history that follow from its reply. A test sets the reply, creates a lister with a user and
// password, and calls fetch(), which turns the asynchronous refresh into a plain result by running
// the main loop. The service is shared by the whole suite, while its log, the observer and the
// notice count are set up for each test. start() is used alone where two refreshes must overlap.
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
        // The service outlives each test, so its log is emptied first. Otherwise the check of the
        // recorded authorizations would also see requests from earlier tests.
        service_.clearLog();
        service_.useAsService();
        token_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLEVorrelDevicesFetchFinishedNotification, nullptr, [this](const pf::Notification&) { ++notices_; });
    }
    void TearDown() override {
        // The observer captures this fixture, so it is dropped before the work still waiting on
        // the main loop is run. The base URL default goes last, so that the next test does not
        // inherit it.
        token_.reset();
        pf::test::runUntilIdle();
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kUserDefaultsTalmetProductionBaseURL);
    }
    // Returns without waiting. The completion writes through the reference later, so out has to
    // live until it has run.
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
        // The completion may not be the last thing the refresh puts on the main loop. Running it
        // until idle lets the notification arrive too, so that tests can check notices_ straight
        // after this call.
        pf::test::runUntilIdle();
        return out;
    }

    static inline PassThroughService* suiteService_ = nullptr;
    // Bound when the fixture is constructed, which the test framework does after SetUpTestSuite,
    // so the pointer is already set.
    PassThroughService& service_ = *suiteService_;
    std::shared_ptr<pf::NotificationToken> token_;
    int notices_ = 0;
};

TEST_F(PassThroughListerTest, TheAgentsBecomeDevicesRecordedInTheHistory) {
    service_.setAgents("[" + agent("AG 1", "SER-1", 5) + ", 7, " + agent("AG2", "SER-2", 600) + "]");
    // The password has a colon, a space and a non-ASCII letter, each of which could go wrong on
    // the way into the authorization header. The description must not show it.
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
    // Ages of 5 and 600 fall on either side of the online limit, so one of the two retrieved
    // devices remains.
    ASSERT_TRUE(lister->onlineDevices().has_value());
    ASSERT_EQ(lister->onlineDevices()->size(), 1u);
    EXPECT_EQ(lister->onlineDevices()->front()->serialNumber, "SER-1");

    // Each returned device is looked up, including the one that is not online: the history records
    // what was retrieved, not only what can be reached now.
    for (const auto& device : *got.devices) {
        const std::optional<pf::Dictionary> record = deviceInfoForDeviceId(device->serialNumber);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(*record, (pf::Dictionary{{kVLEDeviceInfoDictionaryVorrelUserKey, "ann@example.test"},
                                           {kVLEDeviceInfoDictionaryVorrelAddressKey, *device->zrvDeviceAddress()},
                                           {kVLEDeviceInfoDictionaryRemote, false}}));
    }
    // The space in "AG 1" is percent-encoded in the address, and the history holds the same
    // encoded form.
    EXPECT_EQ(*got.devices->at(0)->zrvDeviceAddress(), "https://relay1.vorrel.test/vorrel/passthrough/AG%201");
}

TEST_F(PassThroughListerTest, RepliesThatAreNoListTable) {
    struct ReplyCase {
        const char* name;
        std::string body;
        // A missing list and an error are separate outcomes. A JSON object is readable but is no
        // list, so it yields neither, as does an empty body; only text that cannot be parsed gives
        // an error.
        bool list, error;
        int notices;
    } cases[] = {
        {"an empty array", "[]", true, false, 1},
        {"an object", R"({"error":"denied"})", false, false, 0},
        {"not JSON", "<html>", false, true, 0},
        {"an empty body", "", false, false, 0},
    };
    // One lister serves all the cases, so a bad reply must also leave it able to refresh again.
    auto lister = VLEVorrelConnectivity::create("ann", "pw");
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's counter adds up over the whole test, so it is reset to count this case
        // alone.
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
        // After a reply without devices the list is present and empty. nullopt is kept for a
        // refresh that is still under way.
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
    // Checked before the main loop has run, so the lists are cleared within the call itself and
    // not when the reply arrives.
    EXPECT_EQ(lister->retrievedDevices(), std::nullopt);
    EXPECT_EQ(lister->onlineDevices(), std::nullopt);
    start(lister, second);
    // Both completions write into locals of this test, so both are awaited. The replaced refresh
    // is not dropped silently: it completes with the cancelled error and no devices, and posts no
    // notification.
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
    // The failed connection leaves no trace in the history either, although the service had a
    // valid agent to offer.
    EXPECT_EQ(deviceInfoForDeviceId("SER-1"), std::nullopt);
}

TEST_F(PassThroughListerTest, LocalDevicesFilterOutTheirSerials) {
    service_.setAgents("[" + agent("AG1", "SER-1", 5) + "," + agent("AG2", "SER-2", 5) + "]");
    auto lister = VLEVorrelConnectivity::create("ann", "pw");
    ASSERT_TRUE(fetch(lister).devices.has_value());
    auto local = VLPelloranNetworkItem::create();
    // Only the serial is set, so that alone decides the match. SER-2 is online as well but drops
    // out because it is already known locally.
    local->serial = "SER-2";
    const auto filtered = lister->onlineFilteredDevicesWithLocalDevices({local});
    ASSERT_TRUE(filtered.has_value());
    ASSERT_EQ(filtered->size(), 1u);
    EXPECT_EQ(filtered->front()->serialNumber, "SER-1");
}

}  // namespace
