// The hosted remote-access manager against an HTTPS fake of the service:
// the agent-list sign-in and its failures, where the user's credentials may
// go, the agent domain, choosing the path and selecting an agent.

#include <gtest/gtest.h>

#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/Base64.h"
#include "app/connection/support/RemoteAccessTestSupport.h"

namespace {

using ratest::RemoteAccessTest;

const char* const kTwoAgents =
    R"([{"AgentId": "A1", "Name": "Office", "DeviceSerialNumber": "SN1", "DeviceName": "NAS one",
         "CloudServerBaseUrl": "https://relay1.vorrel.test/", "LastMessageTime": "2026-12-16 10:20:30Z"},
        {"AgentId": "A2", "Name": "Home", "DeviceSerialNumber": "SN2", "DeviceName": "NAS two",
         "CloudServerBaseUrl": "https://relay1.vorrel.test/", "RemoteAccessType": null}])";

std::string agentsRoute(const std::string& body, int status = 200) {
    std::string escaped;
    for (char c : body) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += (c == '\n') ? ' ' : c;
    }
    return R"({"/agents": {"auth": true, "status": )" + std::to_string(status) + R"(, "body": ")" + escaped + R"("}})";
}

class HostedManagerTest : public RemoteAccessTest {
protected:
    /// Asks the agent list and runs until its outcome is handled.
    void signIn(const std::optional<std::string>& user = "anna",
                const std::optional<std::string>& password = "pässwörd", bool autoSelect = false) {
        const auto manager = hosted();
        manager->getVorrelAgentsForUsername(user, password, autoSelect);
        ASSERT_TRUE(ratest::runMainUntil([&] { return !VLVorrelConnectionManager::runningRequest(); }));
        pf::test::runUntilIdle();
    }
    static std::string basic(const std::string& user, const std::string& password) {
        return "Basic " + pf::Base64::encode(user + ":" + password);
    }
    std::vector<std::string> ids(const std::vector<VLRemoteAccessDevicePtr>& devices) {
        std::vector<std::string> out;
        for (const auto& d : devices) out.push_back(d->ID.value_or("(none)"));
        return out;
    }
    /// Sends a request made by the builder to `url` and gives what the service saw of it.
    std::optional<std::string> authorizationSeenFor(const std::string& url) {
        auto request = VLRequestBuilder(pf::URL::URLWithString(url)).makeRQEHTTPRequest();
        request->startSynchronous();
        for (const auto& seen : service.requests()) {
            if (url.find(seen.host) != std::string::npos && url.find(seen.path) != std::string::npos &&
                seen.authorization)
                return seen.authorization;
        }
        return std::nullopt;
    }

    ratest::HostedService service;
};

TEST_F(HostedManagerTest, TheAgentListSignsInAndOnlyThenStoresTheCredentials) {
    service.setRoutes(agentsRoute(kTwoAgents));
    ratest::Heard heard({kVLRemoteAccessSignInNotificationFinished, kVLFinishedGettingDevicesForNotification});
    ratest::CapturedLog log;
    const auto manager = hosted();
    manager->getVorrelAgentsForUsername("anna", "pässwörd", false);
    EXPECT_EQ(manager->state(), VLVorrelConnectionManager::Requested);
    EXPECT_FALSE(KeychainItemWrapper::passwordForService(kVLKeychainServiceName, "anna")) << "nothing before the reply";
    ASSERT_TRUE(ratest::runMainUntil([] { return !VLVorrelConnectionManager::runningRequest(); }));

    EXPECT_EQ(manager->state(), VLVorrelConnectionManager::Replied);
    EXPECT_EQ(ids(manager->agents()), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(manager->agents()[0]->deviceName, "Office");
    EXPECT_EQ(manager->agents()[0]->name, "NAS one");
    EXPECT_EQ(manager->agents()[1]->remoteAccessType, 0);
    EXPECT_EQ(heard.order, (std::vector<std::string>{kVLRemoteAccessSignInNotificationFinished,
                                                     kVLFinishedGettingDevicesForNotification}));
    EXPECT_TRUE(heard.infos[0].empty());
    EXPECT_EQ(heard.infos[1]["key"].stringValue(), "Vorrel");
    EXPECT_EQ(KeychainItemWrapper::passwordForService(kVLKeychainServiceName, "anna"), "pässwörd");
    EXPECT_EQ(defaults()->stringForKey(kUserDefaultsTalmetUserName), "anna");
    EXPECT_EQ(vorrelUsername(*sharedUserDefaults()), "anna");

    // The service asked for the credentials and got them, over HTTPS, from its own host.
    const auto seen = service.requests();
    ASSERT_FALSE(seen.empty());
    for (const auto& r : seen) {
        EXPECT_EQ(r.scheme, "https");
        EXPECT_EQ(r.host, "service.vorrel.test");
        EXPECT_EQ(r.path, "/agents");
    }
    EXPECT_EQ(seen.back().authorization, basic("anna", "pässwörd"));
    EXPECT_FALSE(log.lines().empty());
    EXPECT_FALSE(log.contains("pässwörd"));
    EXPECT_FALSE(log.contains(pf::Base64::encode(std::string("anna:pässwörd"))));
}

TEST_F(HostedManagerTest, AnEmptyListSignsInWithNoAgentsAndTheChoiceFallsToTheDeviceCount) {
    service.setRoutes(agentsRoute("[]"));
    ratest::Heard heard({kVLRemoteAccessSignInNotificationFinished});
    signIn("anna", "pw", true);
    EXPECT_EQ(hosted()->state(), VLVorrelConnectionManager::Replied);
    EXPECT_TRUE(hosted()->agents().empty());
    ASSERT_EQ(heard.infos.size(), 1u);
    EXPECT_FALSE(heard.infos[0].contains(kVLErrorKey));
    EXPECT_EQ(environment->count("onDevice"), 1);
    EXPECT_EQ(environment->count("wakeUp"), 1);
}

TEST_F(HostedManagerTest, AReplyThatIsNoListFailsAsTheServiceNotAvailable) {
    for (const std::string& body :
         {std::string(R"({"AgentId": "A1"})"), std::string("agents: none"), std::string(), std::string("\"[]\"")}) {
        service.setRoutes(agentsRoute(body));
        environment->clear();
        ratest::Heard heard({kVLRemoteAccessSignInNotificationFinished, kVLFinishedGettingDevicesForNotification});
        // The keychain outlives a test's home: a user of its own.
        const std::string user = "bert" + std::to_string(body.size());
        signIn(user, "pw");
        const auto manager = hosted();
        EXPECT_EQ(manager->state(), VLVorrelConnectionManager::Failed) << body;
        ASSERT_EQ(heard.order.size(), 2u) << body;
        const auto error = heard.infos[0][kVLErrorKey].objectAs<pf::Error>();
        ASSERT_TRUE(error) << body;
        EXPECT_EQ(error->domain(), "VorrelError");
        EXPECT_EQ(error->code(), 503);
        EXPECT_EQ(environment->count("loginScreen"), 1) << body;
        EXPECT_FALSE(manager->vorrelUsername());
        EXPECT_FALSE(manager->vorrelPassword());
        EXPECT_FALSE(manager->hasAgentList());
        EXPECT_FALSE(KeychainItemWrapper::passwordForService(kVLKeychainServiceName, user));
        EXPECT_FALSE(defaults()->stringForKey(kUserDefaultsTalmetUserName));
    }
}

TEST_F(HostedManagerTest, AnUnreachableOrSilentServiceKeepsTheCredentialsForALaterTry) {
    // Nothing listens: a connection failure.
    defaults()->setObject("https://127.0.0.1:" + std::to_string(pftest::freeLoopbackPort()) + "/",
                          kUserDefaultsTalmetProductionBaseURL);
    ratest::Heard heard({kVLRemoteAccessSignInNotificationFinished});
    signIn("anna", "pw");
    const auto manager = hosted();
    EXPECT_EQ(manager->state(), VLVorrelConnectionManager::Idle);
    EXPECT_EQ(manager->vorrelUsername(), "anna");
    EXPECT_EQ(manager->vorrelPassword(), "pw");
    ASSERT_EQ(heard.infos.size(), 1u);
    EXPECT_EQ(heard.infos[0][kVLErrorKey].objectAs<pf::Error>()->code(), 1);

    // The service never answers: the engine's time-out, on the manual clock.
    defaults()->setObject(std::string("https://service.vorrel.test/"), kUserDefaultsTalmetProductionBaseURL);
    service.setRoutes(R"({"/agents": {"hang": 60, "body": "[]"}})");
    manager->getVorrelAgentsForUsername("anna", "pw", false);
    ASSERT_TRUE(ratest::runMainUntil([&] { return !service.requests().empty(); }));
    ASSERT_TRUE(pf::test::runUntil([] { return !VLVorrelConnectionManager::runningRequest(); }, 120));
    EXPECT_EQ(manager->state(), VLVorrelConnectionManager::Idle);
    EXPECT_EQ(manager->vorrelPassword(), "pw");
    ASSERT_EQ(heard.infos.size(), 2u);
    EXPECT_EQ(heard.infos[1][kVLErrorKey].objectAs<pf::Error>()->code(), 2);
    EXPECT_EQ(environment->count("loginScreen"), 0);
}

TEST_F(HostedManagerTest, NoRequestWithoutAnAllowedNetworkCredentialsOrWhileOneRuns) {
    service.setRoutes(agentsRoute("[]"));
    struct Case {
        bool wifi, dataPlan, allowed;
        std::optional<std::string> user, password;
        bool asks;
    };
    for (const Case& c : std::vector<Case>{
             {false, true, false, "anna", "pw", false},
             {false, true, true, "anna", "pw", true},
             {true, false, false, std::nullopt, "pw", false},
             {true, false, false, "anna", "", false},
             {true, false, false, "  ", "pw", false},
         }) {
        environment->wifi = c.wifi;
        environment->dataPlan = c.dataPlan;
        environment->dataPlanAllowed = c.allowed;
        ratest::Heard heard({kVLRemoteAccessSignInNotificationFinished, kVLFinishedGettingDevicesForNotification});
        const long before = hosted()->state();
        hosted()->getVorrelAgentsForUsername(c.user, c.password, false);
        EXPECT_EQ(VLVorrelConnectionManager::runningRequest() != nullptr, c.asks) << c.user.value_or("(none)");
        if (!c.asks) {
            EXPECT_EQ(heard.order, (std::vector<std::string>{kVLFinishedGettingDevicesForNotification}));
            EXPECT_EQ(hosted()->state(), before);
        }
        ASSERT_TRUE(ratest::runMainUntil([] { return !VLVorrelConnectionManager::runningRequest(); }));
    }

    // Twice in a row: one request; the second call only ends its attempt.
    ratest::Heard heard({kVLRemoteAccessSignInNotificationFinished, kVLFinishedGettingDevicesForNotification});
    hosted()->getVorrelAgentsForUsername("anna", "pw", false);
    hosted()->getVorrelAgentsForUsername("anna", "pw", false);
    EXPECT_EQ(heard.order, (std::vector<std::string>{kVLFinishedGettingDevicesForNotification}));
    ASSERT_TRUE(ratest::runMainUntil([] { return !VLVorrelConnectionManager::runningRequest(); }));
    pf::test::runUntilIdle();
    EXPECT_EQ(heard.order, (std::vector<std::string>{kVLFinishedGettingDevicesForNotification,
                                                     kVLRemoteAccessSignInNotificationFinished,
                                                     kVLFinishedGettingDevicesForNotification}));
}

TEST_F(HostedManagerTest, CredentialsNeverLeaveTheServicesHTTPSHostsNorFollowARedirectAway) {
    struct Case {
        std::string route;
        std::string landsOn;  // host + path of the last hop
    };
    for (const Case& c : std::vector<Case>{
             {R"({"/agents": {"auth": true, "status": 302, "location": "https://other.test/agents"},
                  "other.test/agents": {"body": "[]"}})",
              "other.test/agents"},
             {R"({"/agents": {"auth": true, "status": 302, "location": "http://service.vorrel.test/plain"},
                  "/plain": {"body": "[]"}})",
              "service.vorrel.test/plain"},
             {R"({"/agents": {"auth": true, "status": 302, "location": "https://evilvorrel.test/agents"},
                  "evilvorrel.test/agents": {"body": "[]"}})",
              "evilvorrel.test/agents"},
         }) {
        service.setRoutes(c.route);
        signIn("anna", "pw");
        bool landed = false;
        for (const auto& r : service.requests()) {
            const bool own = r.scheme == "https" && r.host == "service.vorrel.test";
            if (!own) {
                EXPECT_FALSE(r.authorization) << r.scheme << "://" << r.host << r.path;
            }
            landed |= r.host + r.path == c.landsOn;
        }
        EXPECT_TRUE(landed) << c.landsOn;
    }

    // A base URL over plain HTTP gets no credentials, even on the service's host.
    defaults()->setBool(true, kUserDefaultsTalmetDevelopementEnabled);
    defaults()->setObject(std::string("http://service.vorrel.test/"), kUserDefaultsTalmetDevelopmentBaseURL);
    service.setRoutes(agentsRoute("[]"));
    signIn("anna", "pw");
    for (const auto& r : service.requests()) {
        if (r.scheme == "http") {
            EXPECT_FALSE(r.authorization) << r.host << r.path;
        }
    }
}

TEST_F(HostedManagerTest, TheSelectedAgentsDomainGetsTheCredentialsOnLabelBoundariesOnly) {
    service.setRoutes(agentsRoute(kTwoAgents));
    signIn("anna", "pw");
    hosted()->setSelectedAgent(hosted()->agents()[0]);
    service.setRoutes(
        R"({"/ping": {"auth": true, "body": "{}"}, "/vorrel/passthrough/A1/ping": {"auth": true, "body": "{}"}})");
    EXPECT_EQ(authorizationSeenFor("https://relay1.vorrel.test/vorrel/passthrough/A1/ping"), basic("anna", "pw"));
    EXPECT_EQ(authorizationSeenFor("https://service.vorrel.test/ping"), basic("anna", "pw"));
    EXPECT_FALSE(authorizationSeenFor("https://evilvorrel.test/ping"));
    EXPECT_FALSE(authorizationSeenFor("https://other.test/ping"));
    EXPECT_FALSE(authorizationSeenFor("http://relay1.vorrel.test/ping"));
}

TEST_F(HostedManagerTest, TheServicesURLsByDefaultHostAndAgentDomain) {
    struct DomainCase {
        const char* url;
        std::optional<std::string> domain;
    };
    for (const DomainCase& c : std::vector<DomainCase>{{"https://vorrel.test/", "vorrel.test"},
                                                       {"https://localhost/", "localhost"},
                                                       {"https://relay1.vorrel.test/x", ".vorrel.test"},
                                                       {"https://a.b.c.test/", ".b.c.test"},
                                                       {"file:///tmp/x", std::nullopt}}) {
        EXPECT_EQ(VLVorrelConnectionManager::vorrelAgentDomainFromURL(*pf::URL::URLWithString(c.url)), c.domain)
            << c.url;
    }

    const auto manager = hosted();
    auto is = [&](const char* url) { return manager->isVorrelURL(*pf::URL::URLWithString(url)); };
    // Before any agent: the default host only, and exactly.
    EXPECT_TRUE(is("https://service.vorrel.test/agents"));
    EXPECT_FALSE(is("https://SERVICE.vorrel.test/agents"));
    EXPECT_FALSE(is("https://relay1.vorrel.test/"));

    struct Case {
        const char* agentBase;
        const char* url;
        bool vorrel;
    };
    for (const Case& c : std::vector<Case>{
             {"https://relay1.vorrel.test/", "https://relay7.vorrel.test/x", true},
             {"https://relay1.vorrel.test/", "https://RELAY7.Vorrel.TEST/x", true},
             {"https://relay1.vorrel.test/", "https://vorrel.test/", true},
             {"https://relay1.vorrel.test/", "https://a.b.vorrel.test/", true},
             {"https://relay1.vorrel.test/", "https://evilvorrel.test/", false},
             {"https://relay1.vorrel.test/", "https://vorrel.test.evil.test/", false},
             {"https://vendor.test/", "https://evilvendor.test/", false},
             {"https://vendor.test/", "https://eu.vendor.test/", true},
             {"https://vendor.test/", "https://vendor.test/", true},
             {"https://vendor.test/", "https://other.test/", false},
         }) {
        manager->prepareAgentDomain(c.agentBase);
        EXPECT_EQ(is(c.url), c.vorrel) << c.agentBase << " " << c.url;
    }
}

TEST_F(HostedManagerTest, ChoosingThePathPrefersTheLocalDeviceThenTheRemoteOnes) {
    service.setRoutes(agentsRoute(kTwoAgents));
    signIn("anna", "pw");
    bridge->setList({ratest::relayDevice("R1", "SN-R")});
    environment->local = {ratest::localDevice("SN1", "192.168.0.20")};
    pf::test::runUntilIdle();
    const auto manager = hosted();
    EXPECT_EQ(ids(relay()->filteredWANDevices()), (std::vector<std::string>{"R1", "A1", "A2"}))
        << "relay devices first, then every agent, including one on the local network";
    EXPECT_EQ(ids(manager->filteredAgents()), (std::vector<std::string>{"A2"}));
    EXPECT_EQ(manager->numberOfAvailableDevices(), 4);

    struct Case {
        std::optional<std::string> preferred;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{{"SN1", "current SN1"}, {"SN-R", "connect R1"}, {"SN2", "agent A2"}}) {
        manager->setSelectedAgent(nullptr);
        environment->clear();
        bridge->clear();
        defaults()->setObject(*c.preferred, kUserDefaultsPrefferedZRVDevice);
        manager->selectPrefferedCommunication();
        std::vector<std::string> calls = environment->snapshot();
        for (const auto& b : bridge->snapshot()) calls.push_back(b);
        if (manager->selectedAgent()) calls.push_back("agent " + manager->selectedAgent()->ID.value_or(""));
        EXPECT_NE(std::find(calls.begin(), calls.end(), c.expected), calls.end()) << *c.preferred;
    }
    // The local device wins although it is also listed remotely (A1 has serial SN1).
    defaults()->setObject(std::string("SN1"), kUserDefaultsPrefferedZRVDevice);
    manager->setSelectedAgent(manager->agents()[0]);
    bridge->clear();
    manager->selectPrefferedCommunication();
    EXPECT_FALSE(manager->selectedAgent());
    EXPECT_EQ(bridge->count("disconnect"), 1);
    EXPECT_EQ(sharedUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "SN1");

    // No preference and several devices: the user picks, unless a device answers already.
    defaults()->removeObjectForKey(kUserDefaultsPrefferedZRVDevice);
    environment->clear();
    manager->selectPrefferedCommunication();
    EXPECT_EQ(environment->count("pick"), 1);
    environment->service = 1;
    environment->clear();
    manager->selectPrefferedCommunication();
    EXPECT_TRUE(environment->snapshot().empty());
}

TEST_F(HostedManagerTest, SelectingAnAgentOnceSetsItsCredentialAndTellsAnalyticsHalfAMinuteLater) {
    service.setRoutes(agentsRoute(kTwoAgents));
    signIn("anna", "pw");
    const auto manager = hosted();
    const auto a1 = manager->agents()[0];
    environment->clear();
    manager->setSelectedAgent(a1);
    EXPECT_EQ(manager->vorrelDomainAgent(), ".vorrel.test");
    ASSERT_TRUE(manager->protectionSpace());
    EXPECT_EQ(manager->protectionSpace()->host, ".vorrel.test");
    EXPECT_EQ(manager->protectionSpace()->protocol, "https");
    EXPECT_EQ(manager->protectionSpace()->port, 0);
    EXPECT_EQ(manager->credential()->user, "anna");
    EXPECT_EQ(environment->count("clearAll"), 1);
    EXPECT_EQ(environment->count("wakeUp"), 1);
    EXPECT_EQ(environment->count("clearFailed"), 1);

    // The same agent (another object with its ID) changes nothing.
    manager->setSelectedAgent(ratest::agent("A1", "SN1"));
    EXPECT_EQ(manager->selectedAgent(), a1);
    EXPECT_EQ(environment->count("clearAll"), 1);
    EXPECT_EQ(environment->count("wakeUp"), 1);

    const std::string event = "event Activity/Connect to remote ZRV device/Vorrel_Connect/0";
    clock.advance(29);
    pf::test::runUntilIdle();
    EXPECT_EQ(environment->count(event), 0);
    clock.advance(1);
    pf::test::runUntilIdle();
    EXPECT_TRUE(ratest::runMainUntil([&] { return environment->count(event) == 1; }));

    // A refreshed list keeps the selected object and takes its new base URL.
    service.setRoutes(agentsRoute(R"([{"AgentId": "A1", "DeviceSerialNumber": "SN1",
                                      "CloudServerBaseUrl": "https://relay2.vorrel.test/"}])"));
    signIn("anna", "pw");
    EXPECT_EQ(manager->selectedAgent(), a1);
    EXPECT_EQ(a1->storedCloudServerBaseUrl(), "https://relay2.vorrel.test/vorrel/passthrough/");

    // Clearing reads the base URL again; the last agent domain still counts.
    defaults()->setBool(true, kUserDefaultsTalmetDevelopementEnabled);
    manager->setSelectedAgent(nullptr);
    EXPECT_EQ(manager->vorrelDefaultURL(), "https://dev.vorrel.test/");
    EXPECT_EQ(manager->vorrelDomainDefault(), "dev.vorrel.test");
    EXPECT_TRUE(manager->isVorrelURL(*pf::URL::URLWithString("https://relay9.vorrel.test/")));
}

TEST_F(HostedManagerTest, SigningOutEmptiesThePasswordAndStopsPlaybackOnlyWithAnAgent) {
    service.setRoutes(agentsRoute(kTwoAgents));
    signIn("anna", "pw");
    const auto manager = hosted();
    environment->clear();
    manager->logout();
    EXPECT_EQ(environment->count("deviceChange"), 0);
    EXPECT_EQ(environment->count("validate"), 0);
    EXPECT_EQ(KeychainItemWrapper::passwordForService(kVLKeychainServiceName, "anna").value_or(""), "");
    EXPECT_EQ(manager->vorrelUsername(), "anna");
    EXPECT_EQ(manager->vorrelPassword(), "");

    signIn("anna", "pw");
    manager->setSelectedAgent(manager->agents()[1]);
    environment->clear();
    manager->logout();
    EXPECT_EQ(environment->snapshot().front(), "deviceChange");
    EXPECT_EQ(environment->count("serviceOK0"), 1);
    EXPECT_EQ(environment->count("validate"), 1);
    EXPECT_FALSE(manager->selectedAgent());
    EXPECT_TRUE(manager->agents().empty());
    EXPECT_EQ(manager->state(), VLVorrelConnectionManager::Idle);
}

}  // namespace

namespace {

TEST_F(HostedManagerTest, TheOnlyRemoteAgentIsSelectedUnlessItsDeviceIsOnTheLocalNetwork) {
    service.setRoutes(agentsRoute(R"([{"AgentId": "A1", "DeviceSerialNumber": "SN1",
                                      "CloudServerBaseUrl": "https://relay1.vorrel.test/"}])"));
    struct Case {
        bool onLocalNetwork;
        std::optional<std::string> selected;
    };
    for (const Case& c : std::vector<Case>{{true, std::nullopt}, {false, "A1"}}) {
        environment->local.clear();
        if (c.onLocalNetwork) environment->local.push_back(ratest::localDevice("SN1", "192.168.0.20"));
        signIn("anna", "pw");
        hosted()->setSelectedAgent(nullptr);
        hosted()->selectPrefferedCommunication();
        const auto selected = hosted()->selectedAgent();
        EXPECT_EQ(selected ? selected->ID : std::nullopt, c.selected) << c.onLocalNetwork;
    }
}

}  // namespace
