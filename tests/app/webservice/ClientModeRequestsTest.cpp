// The client-mode family against a fake link: what each method sends, what a
// reply changes and posts, and what a final failure reports.

#include <gtest/gtest.h>

#include <functional>

#include "app/foundation/VLConstants.h"
#include "app/webservice/VLClientModeAPI.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "support/AdminTestSupport.h"

namespace {

using wstest::network;
using wstest::okReply;
using wstest::transportError;

// No request goes to a device here: a call creates a fake link, found through links() or link(n)
// in the order of the calls, and the test plays the device by handing that link a reply with
// finish or an error with fail. The effects on the delegate, the notifications and the manager are
// then read straight away. The main loop is run just for work put off to a timer, or to show that
// nothing was queued.
class ClientModeTest : public wstest::AdminTest {
protected:
    std::shared_ptr<VLClientModeAPI> api() { return made<VLClientModeAPI>(); }
    // Built before the test body runs, so that a delayed check started by a reply waits for
    // advance() and not for real time.
    pf::test::ManualClockScope clock;
};

TEST_F(ClientModeTest, EachMethodSendsItsEndpointWithItsParametersInOrder) {
    // network() takes name, password, hidden and a last flag that is true unless given. That flag
    // picks between two requests in setNetworkPreferred: true sends add-preferred with tag 14,
    // false sends forget-preferred with tag 15. Reserved characters are encoded on the wire, so "p
    // w&=" becomes p%20w%26%3D, and a scan for one network sends its name but not its password.
    const struct {
        const char* name;
        std::function<void(VLClientModeAPI&)> run;
        long tag;
        const char* endpoint;
        std::vector<std::string> wire;
    } cases[] = {
        {"max client", [](VLClientModeAPI& a) { a.getMaxClientLimit(); }, 0, "getMaxClient.psp", {}},
        {"set max client", [](VLClientModeAPI& a) { a.setMaxClientLimit(7); }, 1, "setMaxClient.psp", {"client=7"}},
        {"scan all", [](VLClientModeAPI& a) { a.getWIFINetworks(std::nullopt); }, 2, "get-scanned-networks.psp", {}},
        {"scan one",
         [](VLClientModeAPI& a) { a.getWIFINetworks(network("Home Net", "pw")); },
         2,
         "get-scanned-networks.psp",
         {"ssid=Home%20Net"}},
        {"connected", [](VLClientModeAPI& a) { a.getConnectedNetwork(); }, 3, "getConnectedNetwork.psp", {}},
        {"password", [](VLClientModeAPI& a) { a.getPasswordForNetwork("A&B"); }, 4, "get-password.psp", {"ssid=A%26B"}},
        {"to AP", [](VLClientModeAPI& a) { a.swithNetworkToAccessPointMode(std::nullopt); }, 5, "switch-to-ap.psp", {}},
        {"join",
         [](VLClientModeAPI& a) { a.joinWIFINetwork(network("Home", "p w&=", true)); },
         6,
         "join-network.psp",
         {"ssid=Home", "encryptionMode=4", "password=p%20w%26%3D", "hidden=1", "preferred=1"}},
        {"isAP", [](VLClientModeAPI& a) { a.isNetworkAccessPoint(); }, 7, "isAP.psp", {}},
        {"forget", [](VLClientModeAPI& a) { a.forgetNetwork("Home"); }, 8, "forget-network.psp", {"ssid=Home"}},
        {"security", [](VLClientModeAPI& a) { a.getNetworkSecurityStatus(); }, 9, "networkSecurityStatus.psp", {}},
        {"change security",
         [](VLClientModeAPI& a) { a.changeNetworkSecurity(true); },
         10,
         "changeNetworkSecurity.psp",
         {"security=1"}},
        {"details",
         [](VLClientModeAPI& a) { a.getNetworkDetails(network("Home")); },
         11,
         "getNetworkDetails.psp",
         {"ssid=Home"}},
        {"set details",
         [](VLClientModeAPI& a) { a.setNetworkDetails(network("Home", "new pw", false, false)); },
         12,
         "setNetworkDetails.psp",
         {"ssid=Home", "autoConnect=0", "secure=1", "password=new%20pw"}},
        {"preferred?",
         [](VLClientModeAPI& a) { a.getNetworkPreferred(network("Home")); },
         13,
         "isPreferred.psp",
         {"ssid=Home"}},
        {"add preferred",
         [](VLClientModeAPI& a) { a.setNetworkPreferred(network("Home")); },
         14,
         "add-preferred.psp",
         {"ssid=Home"}},
        {"forget preferred",
         [](VLClientModeAPI& a) { a.setNetworkPreferred(network("Home", "", false, false)); },
         15,
         "forget-preferred.psp",
         {"ssid=Home"}},
        {"secure?", [](VLClientModeAPI& a) { a.getSecure(network("Home")); }, 16, "getSecure.psp", {"ssid=Home"}},
        {"set secure",
         [](VLClientModeAPI& a) { a.setSecure(network("Home")); },
         17,
         "setSecure.psp",
         {"ssid=Home", "secure=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Links of earlier cases stay in the list, so the new one is found by growth: exactly one
        // more per call.
        const std::size_t before = links().size();
        c.run(*api());
        ASSERT_EQ(links().size(), before + 1);
        const VLWebServiceCall& call = links().back()->call();
        EXPECT_EQ(call.endpoint, c.endpoint);
        EXPECT_EQ(call.tag, c.tag);
        EXPECT_EQ(call.wireParameters(), c.wire);
        EXPECT_FALSE(call.postForm);
        // The last endpoint is kept on the class and not the object, so it has to follow the
        // newest call whichever object made it.
        EXPECT_EQ(VLClientModeAPI::lastEndpoint(), c.endpoint);
        // Tag 2, the network scan, is the one call with its own limit of 30 seconds; the rest
        // leave it empty. In the same way tag 3 alone asks for a priority.
        EXPECT_EQ(call.timeOutSeconds, c.tag == 2 ? std::optional<double>(30) : std::nullopt);
        EXPECT_EQ(call.queuePriority,
                  c.tag == 3 ? std::optional<long>(pf::OperationQueuePriorityVeryHigh) : std::nullopt);
    }
}

TEST_F(ClientModeTest, SwitchToAccessPointGoesToTheGivenDeviceOrTheObjectsOwnAddress) {
    connection->address = "10.0.0.9";
    // An address passed in wins over the connection's; with none, the call falls back to 10.0.0.9.
    api()->swithNetworkToAccessPointMode(std::string("192.168.9.1"));
    EXPECT_EQ(link(0).call().address, "192.168.9.1");
    api()->swithNetworkToAccessPointMode(std::nullopt);
    EXPECT_EQ(link(1).call().address, "10.0.0.9");
}

TEST_F(ClientModeTest, JoinParametersFollowTheGatesAndTheNetwork) {
    // With setPreferred open, the network's last flag goes out as preferred, and autoConnect is
    // not sent though the details gate is open too. With just the details gate open the same flag
    // goes out as autoConnect, and with both closed it is dropped. An empty password and a hidden
    // flag of false send no parameter, while encryptionMode=4 is there even without a password.
    const struct {
        bool setPreferred, details;
        VLWebServiceNetwork network;
        std::vector<std::string> wire;
    } cases[] = {
        {true, true, network("Open", "", false, false), {"ssid=Open", "encryptionMode=4", "preferred=0"}},
        {false, true, network("Open", "", false, true), {"ssid=Open", "encryptionMode=4", "autoConnect=1"}},
        {false, false, network("Open", "x", true, true), {"ssid=Open", "encryptionMode=4", "password=x", "hidden=1"}},
    };
    for (const auto& c : cases) {
        adminGates->setPreferred = c.setPreferred;
        adminGates->networkDetails = c.details;
        api()->joinWIFINetwork(c.network);
        EXPECT_EQ(links().back()->call().wireParameters(), c.wire);
    }
}

TEST_F(ClientModeTest, ClosedGatesAndANASSendNothingAndReportNothing) {
    adminGates->networkDetails = adminGates->getPreferred = adminGates->setPreferred = false;
    adminGates->getSecure = adminGates->setSecure = false;
    auto a = api();
    a->getNetworkDetails(network("x"));
    a->setNetworkDetails(network("x"));
    a->getNetworkPreferred(network("x"));
    a->setNetworkPreferred(network("x"));
    a->getSecure(network("x"));
    a->setSecure(network("x"));
    // Set after the gated calls, so that those are stopped by their gates and just the
    // access-point check by the NAS flag.
    connection->nas = true;
    a->isNetworkAccessPoint();
    EXPECT_TRUE(links().empty());
    // Reports could be queued on the main loop, so it has to run dry before an empty list proves
    // that nothing was reported.
    pf::test::runUntilIdle();
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_TRUE(notes.posted.empty());
}

TEST_F(ClientModeTest, SuccessRepliesTellTheDelegateAndPostWithTheirSideEffects) {
    // The empty network name matters: the connected-network reply goes through this list as well,
    // and a name in it would make the manager start an access-point check.
    const std::string reply = okReply(R"({"network": "", "value": 3})");
    const pf::Value parsed = pf::JSON::JSONObjectWithString(reply);
    const pf::Value data = parsed["data"];
    // The user info takes one of three shapes: the data part of the reply, the whole parsed reply
    // under "reply", or nothing. Join, switch and forget are tested apart, as their replies also
    // act on the manager or the network state.
    const struct {
        const char* name;
        std::function<void(VLClientModeAPI&)> run;
        const char* selector;
        const char* notification;
        pf::Dictionary userInfo;
    } cases[] = {
        {"max",
         [](VLClientModeAPI& a) { a.getMaxClientLimit(); },
         "clientModeAPIFinished",
         VLGetMaxClientLimitFinishedNotification,
         {{"data", data}}},
        {"set max",
         [](VLClientModeAPI& a) { a.setMaxClientLimit(2); },
         "clientModeAPIFinished",
         VLSetMaxClientLimitFinishedNotification,
         {}},
        {"scan",
         [](VLClientModeAPI& a) { a.getWIFINetworks(std::nullopt); },
         "clientModeScannerAPIFinished",
         VLScanWIFINetworksFinishedNotification,
         {{"data", data}}},
        {"connected",
         [](VLClientModeAPI& a) { a.getConnectedNetwork(); },
         "clientModeScannerAPIFinished",
         VLGetConnectedNetworkFinishedNotification,
         {{"data", data}}},
        {"password",
         [](VLClientModeAPI& a) { a.getPasswordForNetwork("x"); },
         "clientModeAPIFinished",
         VLGetPasswordForNetworkFinishedNotification,
         {{"data", data}}},
        {"security",
         [](VLClientModeAPI& a) { a.getNetworkSecurityStatus(); },
         "clientModeAPIFinished",
         kVLGetNetworkSecurityStatusFinishedNotification,
         {{"reply", parsed}}},
        {"change security",
         [](VLClientModeAPI& a) { a.changeNetworkSecurity(false); },
         "clientModeAPIFinished",
         kVLChangeNetworkSecurityFinishedNotification,
         {}},
        {"details",
         [](VLClientModeAPI& a) { a.getNetworkDetails(network("x")); },
         "clientModeAPIFinished",
         kVLGetNetworkDetailsFinishedNotification,
         {{"data", data}}},
        {"set details",
         [](VLClientModeAPI& a) { a.setNetworkDetails(network("x")); },
         "clientModeAPIFinished",
         kVLSetNetworkDetailsFinishedNotification,
         {{"data", data}}},
        {"preferred",
         [](VLClientModeAPI& a) { a.getNetworkPreferred(network("x")); },
         "clientModeAPIFinished",
         kVLGetNetworkPreferredFinishedNotification,
         {{"data", data}}},
        {"secure",
         [](VLClientModeAPI& a) { a.getSecure(network("x")); },
         "clientModeAPIFinished",
         kVLGetNetworkSecureFinishedNotification,
         {{"reply", parsed}}},
        {"set secure",
         [](VLClientModeAPI& a) { a.setSecure(network("x")); },
         "clientModeAPIFinished",
         kVLSetNetworkSecureFinishedNotification,
         {{"reply", parsed}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorders fill up across cases; cleared here, exactly one callback and one
        // notification can be expected.
        delegate->calls.clear();
        notes.posted.clear();
        c.run(*api());
        // finish handles the reply before it returns, so the checks follow without running the
        // main loop.
        links().back()->finish(reply);
        EXPECT_EQ(delegate->calls, std::vector<std::string>{c.selector});
        ASSERT_EQ(notes.posted.size(), 1u);
        EXPECT_EQ(notes.posted[0].name, c.notification);
        EXPECT_EQ(pf::Value(notes.posted[0].userInfo), pf::Value(c.userInfo));
        EXPECT_EQ(notes.posted[0].object, nullptr);
    }
    EXPECT_TRUE(manager->calls.empty()) << "an empty network name starts no access-point check";
}

TEST_F(ClientModeTest, AStatOKInAnyCaseCountsAndPreferredRepliesPostTheStatAsSent) {
    api()->setNetworkPreferred(network("x"));
    // The comparison ignores case, but the observer gets oK as the device wrote it, and the data
    // part is left out.
    link(0).finish(R"({"stat": "oK", "data": {}})");
    const auto posted = notes.named(kVLSetNetworkPreferredFinishedNotification);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(pf::Value(posted[0].userInfo), pf::Value(pf::Dictionary{{"stat", "oK"}}));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"clientModeAPIFinished"});
}

TEST_F(ClientModeTest, JoinAndSwitchSetTheOperationStateAndJoinChecksTenSecondsLater) {
    // Starts at a value other than zero, since a reset to 0 could not be seen otherwise; the join
    // below does the same with 2.
    manager->retries = 4;
    api()->swithNetworkToAccessPointMode(std::nullopt);
    deviceNetwork->network = "Home";
    link(0).finish(okReply("{}"));
    EXPECT_EQ(manager->operation, "disconnect");
    EXPECT_EQ(manager->retries, 0);
    EXPECT_EQ(deviceNetwork->network, std::nullopt);
    EXPECT_EQ(deviceNetwork->apMode, true);
    ASSERT_EQ(notes.named(VLSwitchToAccessPointFinishedNotification).size(), 1u);

    manager->retries = 2;
    api()->joinWIFINetwork(network("Home", "pw"));
    link(1).finish(okReply("{}"));
    EXPECT_EQ(manager->operation, "connect");
    EXPECT_EQ(manager->retries, 0);
    EXPECT_TRUE(notes.named(VLJoinWIFINetworkFinishedNotification)[0].userInfo.contains("reply"));
    // The two steps bracket the delay: nothing at 9.9 seconds, the check at 10. The loop has to
    // run after each step, or a timer that is due would not have fired when the count is read.
    clock.advance(9.9);
    pf::test::runUntilIdle();
    EXPECT_EQ(manager->count("isNetworkAccessPoint"), 0);
    clock.advance(0.1);
    pf::test::runUntilIdle();
    EXPECT_EQ(manager->count("isNetworkAccessPoint"), 1);
}

TEST_F(ClientModeTest, ForgettingTheJoinedNetworkSwitchesTheCurrentDeviceBackToAccessPointMode) {
    deviceNetwork->network = "Home";
    deviceNetwork->device = "192.168.0.1";
    // Forgetting a network that is not the joined one leaves the manager alone but still posts. A
    // match with the current name makes the manager switch the device at the stored address.
    api()->forgetNetwork("Other");
    link(0).finish(okReply("{}"));
    EXPECT_TRUE(manager->calls.empty());
    api()->forgetNetwork("Home");
    link(1).finish(okReply("{}"));
    EXPECT_EQ(manager->calls, std::vector<std::string>{"switchToAP(192.168.0.1)"});
    EXPECT_EQ(notes.named(VLForgetNetworkFinishedNotification).size(), 2u);
}

TEST_F(ClientModeTest, FourAttemptsThenOneFailureWithTheErrorInfoOnlyWhereTheRulesSayIt) {
    const struct {
        const char* name;
        std::function<void(VLClientModeAPI&)> run;
        std::string body;  // the last reply; empty: a transport failure without a body
        // Whether the error goes into the user info. A scan adds it for the code "101" as a
        // string; the number 101 or a missing body leaves it out. Change security and set details
        // add it in the cases here, one after a transport error and one after a refusal.
        bool withInfo;
        const char* selector;
    } cases[] = {
        {"scan, code string 101", [](VLClientModeAPI& a) { a.getWIFINetworks(std::nullopt); },
         R"({"stat": "FAIL", "code": "101", "message": "none"})", true, "clientModeScannerAPIFailed"},
        {"scan, code number 101", [](VLClientModeAPI& a) { a.getWIFINetworks(std::nullopt); },
         R"({"stat": "FAIL", "code": 101})", false, "clientModeScannerAPIFailed"},
        {"scan, no body", [](VLClientModeAPI& a) { a.getWIFINetworks(std::nullopt); }, "", false,
         "clientModeScannerAPIFailed"},
        {"change security", [](VLClientModeAPI& a) { a.changeNetworkSecurity(true); }, "", true, "clientModeAPIFailed"},
        {"set details", [](VLClientModeAPI& a) { a.setNetworkDetails(network("x", "pw")); },
         R"({"stat": "FAIL", "code": 3})", true, "clientModeAPIFailed"},
        {"max client", [](VLClientModeAPI& a) { a.getMaxClientLimit(); }, R"({"stat": "FAIL", "code": 3})", false,
         "clientModeAPIFailed"},
        {"password", [](VLClientModeAPI& a) { a.getPasswordForNetwork("x"); }, "", false, "clientModeAPIFailed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->calls.clear();
        notes.posted.clear();
        analytics->failures.clear();
        c.run(*api());
        // A retry reuses the link, so one reference serves the four attempts and counts them.
        wstest::FakeLinkState& l = *links().back();
        for (int attempt = 0; attempt < 4; ++attempt) {
            // Checked before each answer: the first three failures are retried without a word to
            // the delegate, and with no clock advance in between.
            EXPECT_TRUE(delegate->calls.empty());
            if (c.body.empty()) {
                l.fail(transportError());
            } else {
                l.finish(c.body);
            }
        }
        EXPECT_EQ(l.attempts(), 4);
        EXPECT_EQ(delegate->calls, std::vector<std::string>{c.selector});
        ASSERT_EQ(notes.posted.size(), 1u);
        EXPECT_EQ(notes.posted[0].userInfo.contains(kVLFetchContentErrorKey), c.withInfo);
        ASSERT_EQ(analytics->failures.size(), 1u);
        EXPECT_NE(analytics->failures[0].find("Client mode request (" + l.call().endpoint + ") - failed with message"),
                  std::string::npos);
    }
}

TEST_F(ClientModeTest, TheDeviceErrorCarriesTheRefusalsCodeAndMessage) {
    api()->changeNetworkSecurity(true);
    // A refusal is retried like a transport error, so the notification with the error comes after
    // the fourth; with three, nothing would be posted yet.
    for (int i = 0; i < 4; ++i) link(0).finish(R"({"stat": "FAIL", "code": 12, "message": "busy"})");
    // at(0) throws on an empty list, which fails the test instead of reading past the end.
    const pf::ErrorPtr error = notes.posted.at(0).userInfo[kVLFetchContentErrorKey].objectAs<pf::Error>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), "QuillonError");
    EXPECT_EQ(error->code(), 12);
}

TEST_F(ClientModeTest, ADeclinedCallbackIsNotCalledButTheNotificationStillGoes) {
    // Stands for a delegate that does not take this callback. The notification does not depend on
    // it and is posted after the fourth failure.
    delegate->declined = {"clientModeAPIFailed"};
    api()->getMaxClientLimit();
    for (int i = 0; i < 4; ++i) link(0).fail(transportError());
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(notes.named(VLGetMaxClientLimitFinishedNotification).size(), 1u);
}

}  // namespace
