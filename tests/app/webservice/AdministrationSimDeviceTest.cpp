// The administration requests on the request engine against the simulated
// device: a join with its access-point checks, the captive portal, settings
// and the firmware log archive; and, with every log, analytics and error sink
// captured, that Wi-Fi passwords travel on the wire (the device takes them
// only so) and nowhere else, retries and final failures included.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLApplicationDelegateServices.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/webservice/VLClientModeAPI.h"
#include "app/webservice/VLEconoModeStatusAPI.h"
#include "app/webservice/VLFirmwareLoggingAPI.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/system/CrashReporter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "support/AdminTestSupport.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

using Calls = std::vector<std::string>;
using wstest::network;
using wstest::runMainUntil;

// Letters, digits and hyphens need no URL encoding, so this password reads the same on the wire as
// in plain text, and the join test can compare the raw parameter with it. The next two hold &, =,
// $ and spaces, which makes their encoded form differ from the plain one.
constexpr char kHomePassword[] = "home-secret-9";
constexpr char kOfficePassword[] = "office&pass=1";
constexpr char kNewPassword[] = "n3w Pa$$ word";

/// The application delegate with logging to the file on.
class FileLoggingDelegate : public pf::ApplicationDelegate, public VLApplicationDelegateServices {
public:
    bool shouldLogToFile() const override { return true; }
    bool canCloseReestablishingConnectionAlert() const override { return true; }
    std::shared_ptr<pf::QueuedAlert> customViewAlert() const override { return nullptr; }
    void setCustomViewAlert(std::shared_ptr<pf::QueuedAlert>) override {}
    std::shared_ptr<pf::OperationQueue> sharedOperationQueue() const override { return queue; }
    std::shared_ptr<VLRedirectionHandler> redirectionHandler() override { return nullptr; }
    std::shared_ptr<pf::OperationQueue> queue = pf::OperationQueue::create();
};

struct FakeBuilderServices : VLRequestBuilderServices {};

// Runs the real request engine against the simulated device, while the manager, alerts, delegate
// and notifications are recorders. A test calls an API object, runs the main loop until the
// notification or callback arrives, then reads both ends. Requests, notes and counts pile up
// through a test, so later steps expect totals.
class AdministrationSimDeviceTest : public wstest::AdminTest {
protected:
    void SetUp() override {
        // The base fixture goes first, so that the engine factory set below is the one in force
        // when a test starts its first call.
        wstest::AdminTest::SetUp();
        ASSERT_TRUE(device.running());
        connection->address = device.address();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        VLRequestBuilderServicesProvider::setCurrent(std::make_shared<FakeBuilderServices>());
        pf::Application::sharedApplication()->setDelegate(appDelegate);
        std::filesystem::create_directories(std::filesystem::path(LogFileName()).parent_path());
        // The crash reporter's lines are held for the whole process; without this, sinks() could
        // also return lines from tests that ran before.
        pf::CrashReporter::clearLog();
    }
    void TearDown() override {
        pf::Application::sharedApplication()->setDelegate(nullptr);
        VLRequestBuilderServicesProvider::setCurrent(nullptr);
        // This count belongs to the class and not to an object, so it would otherwise carry over
        // into the next test.
        VLFirmwareLoggingAPI::resetLogsRetryCount();
        wstest::AdminTest::TearDown();
    }

    std::shared_ptr<VLClientModeAPI> clientMode() { return made<VLClientModeAPI>(); }
    // Counts the notifications of that name since the start of the test. After an earlier one of
    // the same name the default count is met at once, so a second wait has to ask for 2.
    bool notified(const std::string& name, std::size_t count = 1) {
        return runMainUntil([&] { return notes.named(name).size() >= count; });
    }

    /// Every text that left the objects: log lines (system log, crash
    /// reporter, the log file), analytics texts and events, and the user info
    /// of every notification with the errors in it.
    std::vector<std::string> sinks() const {
        std::vector<std::string> out = logs();
        for (const std::string& l : pf::CrashReporter::recentLines()) out.push_back("crash: " + l);
        // If the file is missing the text stays empty and the entry is just "file: ", so a caller
        // that wants proof of file logging must look at the length.
        std::ifstream file(LogFileName());
        std::stringstream text;
        text << file.rdbuf();
        out.push_back("file: " + text.str());
        for (const std::string& f : analytics->failures) out.push_back("analytics: " + f);
        for (const auto& e : analytics->events) out.push_back("event: " + e.action + " " + e.label);
        for (const auto& p : notes.posted)
            out.push_back("notification: " + p.name + " " + pf::Value(p.userInfo).description());
        return out;
    }
    // Looks for the plain and the URL-encoded form, because a log line built from request
    // parameters would hold the encoded one and a plain search would miss it. The checks are not
    // fatal, so one run reports every match.
    void expectNoSecretIn(const std::vector<std::string>& texts, const std::vector<std::string>& secrets) {
        for (const std::string& secret : secrets) {
            for (const std::string& form : {secret, encodedURLParameterString(secret)}) {
                for (const std::string& t : texts) EXPECT_EQ(t.find(form), std::string::npos) << form << " in " << t;
            }
        }
    }
    int requestsTo(const std::string& endpoint) {
        int n = 0;
        for (const auto& r : device.requests()) n += r.endpoint == endpoint ? 1 : 0;
        return n;
    }
    // With no transition checks the first access-point check after the join already gives the
    // outcome. A failed ASSERT here leaves just this helper; the test that called it goes on.
    void joinHomeNet() {
        device.familyControl("wireless", {{"transitionChecks", 0}});
        clientMode()->joinWIFINetwork(network("HomeNet", kHomePassword));
        ASSERT_TRUE(notified(VLJoinWIFINetworkFinishedNotification));
    }

    pftest::TempHome home;
    pftest::SimDevice device;
    std::shared_ptr<FileLoggingDelegate> appDelegate = std::make_shared<FileLoggingDelegate>();
};

TEST_F(AdministrationSimDeviceTest, AJoinIsFollowedByChecksUntilTheDeviceLeftAccessPointMode) {
    manager->operation = "";
    clientMode()->joinWIFINetwork(network("HomeNet", kHomePassword));
    ASSERT_TRUE(notified(VLJoinWIFINetworkFinishedNotification));
    EXPECT_EQ(manager->operation, "connect");
    const auto wire = device.requests();
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(wire[0].rawParams(),
              (Calls{"ssid=HomeNet", "encryptionMode=4", std::string("password=") + kHomePassword, "preferred=1"}));

    // Two checks while the device joins, then the outcome.
    for (int check = 0; check < 2; ++check) {
        clientMode()->checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(true);
        // A check that finds the device still joining tells the delegate but posts nothing, so the
        // wait is on the delegate's count: 1 after the first pass, 2 after the second.
        ASSERT_TRUE(runMainUntil([&] { return delegate->count("clientModeIsAPAPIFinished") == check + 1; }));
        EXPECT_TRUE(notes.named(VLIsAccessPointFinishedNotification).empty());
    }
    clientMode()->checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(true);
    ASSERT_TRUE(notified(VLIsAccessPointFinishedNotification));
    // The third check ends the join. The true passed above asks for the network name, which shows
    // as one getConnectedNetwork call on the manager; the manager just records it, so the test
    // sends that request itself next.
    EXPECT_EQ(deviceNetwork->apMode, false);
    EXPECT_EQ(deviceNetwork->count("stopJoinNetworkMonitoring"), 1);
    EXPECT_EQ(app->calls, Calls{"button(1)"});
    EXPECT_EQ(manager->count("getConnectedNetwork"), 1);

    clientMode()->getConnectedNetwork();
    ASSERT_TRUE(notified(VLGetConnectedNetworkFinishedNotification));
    EXPECT_EQ(notes.named(VLGetConnectedNetworkFinishedNotification)[0].userInfo["data"]["network"].stringValue(),
              "HomeNet");
    EXPECT_EQ(manager->count("isNetworkAccessPoint"), 1) << "the captive-portal check is due";
}

TEST_F(AdministrationSimDeviceTest, AWrongPasswordEndsTheJoinWithTheRouterAlert) {
    device.familyControl("wireless", {{"transitionChecks", 0}});
    manager->operation = "connect";
    clientMode()->joinWIFINetwork(network("HomeNet", "not-it"));
    ASSERT_TRUE(notified(VLJoinWIFINetworkFinishedNotification));
    // The join's notification is posted for a reply and for a final failure alike, so it does not
    // tell whether the password was right. The access-point check shows the outcome: the device is
    // still in access-point mode, which gives the router alert and button(0), where a good join
    // gives button(1).
    clientMode()->isNetworkAccessPoint();
    ASSERT_TRUE(notified(VLIsAccessPointFinishedNotification));
    EXPECT_EQ(alerts->calls, Calls{"routerFailed"});
    EXPECT_EQ(app->calls, Calls{"button(0)"});
    EXPECT_EQ(deviceNetwork->apMode, true);
}

TEST_F(AdministrationSimDeviceTest, ACaptivePortalFoundAfterTheJoinShowsItsAlert) {
    device.familyControl("wireless", {{"captivePortal", true}, {"detectionChecks", 1}});
    // Settings for the same family add up: joinHomeNet sets transitionChecks, and the two
    // captive-portal values stay in force.
    joinHomeNet();
    clientMode()->isNetworkAccessPoint();
    ASSERT_TRUE(notified(VLIsAccessPointFinishedNotification));
    EXPECT_TRUE(alerts->calls.empty()) << "detection still running";
    // No value yet, which is neither true nor false: an unfinished detection posts its
    // notification but settles nothing. That is why the next wait asks for 2.
    EXPECT_FALSE(deviceNetwork->apMode.has_value());
    clientMode()->isNetworkAccessPoint();
    ASSERT_TRUE(notified(VLIsAccessPointFinishedNotification, 2));
    EXPECT_EQ(alerts->calls, Calls{"captivePortal"});
}

TEST_F(AdministrationSimDeviceTest, NoPasswordLeavesThroughAnySinkDuringJoinSetDetailsAndGetPassword) {
    // Join: retried after dropped connections and refusals, then a success and
    // a final failure.
    device.closeConnection("join-network.psp", 2);
    device.refuse("join-network.psp", 9, std::string("busy"), 1);
    joinHomeNet();
    // The engine repeats a dropped request by itself, so the two drops use up one attempt, the
    // refusal a second, and the third succeeds: 2 + 1 + 1 = 4 requests.
    EXPECT_EQ(device.requests().size(), 4u);
    // A dropped connection is tried once more on a new one by the engine: eight drops fail four attempts.
    device.closeConnection("join-network.psp", 8);
    clientMode()->joinWIFINetwork(network("Back Office", kOfficePassword, true));
    ASSERT_TRUE(notified(VLJoinWIFINetworkFinishedNotification, 2));
    EXPECT_EQ(delegate->count("clientModeAPIFailed"), 1);

    // Set details: a refusal and a retry, then a final failure.
    device.refuse("setNetworkDetails.psp", 5, std::string("try again"), 1);
    clientMode()->setNetworkDetails(network("HomeNet", kNewPassword));
    ASSERT_TRUE(notified(kVLSetNetworkDetailsFinishedNotification));
    device.refuse("setNetworkDetails.psp", 5, std::string("no"), 4);
    clientMode()->setNetworkDetails(network("HomeNet", kHomePassword));
    ASSERT_TRUE(notified(kVLSetNetworkDetailsFinishedNotification, 2));
    EXPECT_TRUE(notes.named(kVLSetNetworkDetailsFinishedNotification)[1].userInfo.contains(kVLFetchContentErrorKey));

    // Get password: the reply holds it; then a dropped connection on every attempt.
    clientMode()->getPasswordForNetwork("HomeNet");
    ASSERT_TRUE(notified(VLGetPasswordForNetworkFinishedNotification));
    const pf::Value answer = notes.named(VLGetPasswordForNetworkFinishedNotification)[0].userInfo["data"];
    EXPECT_FALSE(answer["password"].stringValue().empty()) << "the observer gets the password";
    device.closeConnection("get-password.psp", 8);
    clientMode()->getPasswordForNetwork("HomeNet");
    ASSERT_TRUE(notified(VLGetPasswordForNetworkFinishedNotification, 2));
    EXPECT_EQ(delegate->count("clientModeAPIFailed"), 3);

    // The wire carried each password, as the device needs.
    int carried = 0;
    for (const auto& r : device.requests()) carried += r.param("password") ? 1 : 0;
    EXPECT_EQ(carried, requestsTo("join-network.psp") + requestsTo("setNetworkDetails.psp"));
    // A lower bound that takes one request per attempt: 4 for the first join, 4 for the failed
    // one, then 2 and 4 for set details, 14 in all. It keeps the equality above from passing on
    // zero.
    EXPECT_GE(carried, 4 + 4 + 2 + 4);

    std::vector<std::string> texts = sinks();
    // The user info of the get-password reply is the device's answer for its observer, not a sink.
    std::erase_if(texts, [](const std::string& t) {
        // rfind from position 0 can match at the start only, so this is a prefix test. It drops
        // both get-password notifications, the failed one included.
        return t.rfind(std::string("notification: ") + VLGetPasswordForNetworkFinishedNotification, 0) == 0;
    });
    EXPECT_GT(texts.size(), 30u);
    EXPECT_EQ(analytics->failures.size(), 3u);
    expectNoSecretIn(texts, {kHomePassword, kOfficePassword, kNewPassword});
    // Each kind of sink was written to.
    for (const char* prefix : {"crash: ", "file: ", "analytics: ", "notification: "}) {
        int seen = 0;
        // An entry has to be longer than 40 characters, since "file: " is listed even when nothing
        // was logged.
        for (const std::string& t : texts) seen += t.rfind(prefix, 0) == 0 && t.size() > 40 ? 1 : 0;
        EXPECT_GT(seen, 0) << prefix;
    }
    // The log file is one text however many lines it holds, so it adds at most 1. Finding the
    // join's parameters shows that the password is left out of lines that are written, not that
    // the lines are missing.
    int joinLines = 0;
    for (const std::string& t : texts)
        joinLines += t.find("joinWIFINetwork: ssid=HomeNet&encryptionMode=4") != std::string::npos;
    EXPECT_GE(joinLines, 3) << "system log, crash reporter and file";
}

TEST_F(AdministrationSimDeviceTest, SwitchToAccessPointModeGoesToTheGivenDevice) {
    connection->address = "127.0.0.1:1";  // the current device is not this one
    clientMode()->swithNetworkToAccessPointMode(device.address());
    ASSERT_TRUE(notified(VLSwitchToAccessPointFinishedNotification));
    ASSERT_EQ(device.requests().size(), 1u);
    EXPECT_EQ(device.requests()[0].endpoint, "switch-to-ap.psp");
    EXPECT_EQ(deviceNetwork->apMode, true);
}

TEST_F(AdministrationSimDeviceTest, TheEngineRequestAndItsRetryCopyKeepQueuePriorityAndQueue) {
    VLWebServiceEngineLink link{std::weak_ptr<VLBaseWebServiceAPI>()};
    VLWebServiceCall call;
    call.endpoint = "getConnectedNetwork.psp";
    call.queuePriority = pf::OperationQueuePriorityVeryHigh;
    call.firmwareDownloadQueue = true;
    link.start(call);
    ASSERT_NE(link.request(), nullptr);
    EXPECT_EQ(link.request()->queuePriority(), pf::OperationQueuePriorityVeryHigh);
    EXPECT_TRUE(link.request()->isFirmwareDownloadRequest());
    // Kept to show that retry makes a new request object; priority and queue therefore have to be
    // carried over to it.
    const auto first = link.request();
    link.retry();
    ASSERT_NE(link.request(), first);
    EXPECT_EQ(link.request()->queuePriority(), pf::OperationQueuePriorityVeryHigh);
    EXPECT_TRUE(link.request()->isFirmwareDownloadRequest());
    ASSERT_TRUE(runMainUntil([&] { return device.requests().size() == 2; }));
    link.cancel();
}

TEST_F(AdministrationSimDeviceTest, SettingsRepliesReachTheDelegateAndTheEconomyObject) {
    made<VLEconoModeStatusAPI>()->setEconoModeStatus(true);
    ASSERT_TRUE(notified(kVLSetEconoModeStatusFinishedNotification));
    made<VLEconoModeStatusAPI>()->econoModeStatus();
    ASSERT_TRUE(notified(kVLEconoModeStatusFinishedNotification));
    ASSERT_TRUE(delegate->ecoItem.has_value());
    EXPECT_EQ(*delegate->ecoItem, VLAllEcoModeOperationStatusItem::initWithEcoModeStatus(true, false, false));
    EXPECT_EQ(device.requests()[0].rawParams(), Calls{"status=1"});
}

TEST_F(AdministrationSimDeviceTest, TheLogArchiveIsDownloadedOnceTheDeviceHasBuiltIt) {
    // The clock has to be in place before getLogs starts a poll timer, so that the wait between
    // polls takes no real time.
    pf::test::ManualClockScope clock;
    device.familyControl("maintenance", {{"archivePolls", 2}, {"fileSize", "4096"}});
    auto api = made<VLFirmwareLoggingAPI>();
    api->getLogs();
    // The passes match the expected requests: one that starts the archive, two polls that find it
    // unfinished, and a third that finds it ready. The upper limit ends the loop if the download
    // does not come.
    for (std::size_t fetches = 0; fetches <= 3; ++fetches) {
        ASSERT_TRUE(runMainUntil([&] { return !api->isLogsRequestRunning(); }));
        if (!manager->calls.empty()) break;
        clock.advance(VLFirmwareLoggingAPI::kArchivePollInterval);
    }
    EXPECT_EQ(manager->calls, Calls{"download(/static/Data/Logs/A1.tar.gz)"});
    Calls targets;
    for (const auto& r : device.requests()) targets.push_back(r.target);
    EXPECT_EQ(targets, (Calls{"/getLogs.psp?", "/getLogs.psp?arch_id=A1", "/getLogs.psp?arch_id=A1",
                              "/getLogs.psp?arch_id=A1"}));
}

}  // namespace
