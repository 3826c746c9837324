// The web file-manager requests against the simulated NAS and a fake of the
// hosted service's web-access server over TLS (a certificate made for the
// test, trusted through SSL_CERT_FILE): presence and mobile friendliness,
// the NAS firmware version, and the token-then-link sequence with two
// redirects, stored cookies and an encoded query.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLFerrowynNeighbours.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/HTTPCookie.h"
#include "support/ConnectionTestSupport.h"
#include "support/Fixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"

namespace {

// Stands in for the application's remote-access side, which the manager under test asks for the
// user name, the device's ID and the signature. The tests change its fields between requests.
// Several default values hold reserved characters ("+", "@", "&", "/", "="), so a value put into a
// query without encoding would show up in the server's record.
struct FakeFerrowynServices : VLFerrowynServices {
    std::optional<std::string> user = std::string("anna+1@example.test");
    // These flags steer where the link's PUID comes from: relayID when throughRelay is set, lanID
    // for a NAS on the local network, an empty value when nas is false. The defaults describe the
    // NAS on the local network.
    bool throughRelay = false, nas = true, brisola = true;
    std::optional<std::string> relayID = std::string("relay-7");
    std::optional<std::string> lanID = std::string("lan&9");
    std::optional<std::string> signature = std::string("c2ln+/==");
    // One "token|uid" entry per signature asked for, so a test sees both what was signed and how
    // often.
    std::vector<std::string> signedArguments;
    int agentFetches = 0;

    std::optional<std::string> remoteAccessUsername() const override { return user; }
    bool isCommunicatingWithRemoteNAS() const override { return throughRelay; }
    std::optional<std::string> selectedRelayDeviceID() const override { return relayID; }
    // Knows one name only, the one currentDeviceSSID() returns. A lookup by another name gives no
    // ID, just as a reset lanID does.
    std::optional<std::string> getUIDForLANRADeviceWithName(const std::string& name) const override {
        return name == "MyNAS" ? lanID : std::nullopt;
    }
    std::optional<std::string> didGenerateSignatureWithToken(const std::string& token,
                                                             const std::string& uid) const override {
        // The interface declares the method const, so the record is written through a cast. The
        // fixture creates the object non-const, which is what makes that write defined.
        const_cast<FakeFerrowynServices*>(this)->signedArguments.push_back(token + "|" + uid);
        return signature;
    }
    void getAgents() override { ++agentFetches; }
    bool isConnectedToNASDevice() const override { return nas; }
    bool isBrisolaDevice() const override { return brisola; }
    std::optional<std::string> currentDeviceSSID() const override { return std::string("MyNAS"); }
};

// Keeps each link in order instead of the last one only, so the tests can wait for a count and
// would notice a second notification for one sequence.
struct RecordingLinkDelegate : VLLinkToFerrowynDelegate {
    std::vector<std::string> links;
    void ferrowynLinkChanged(const std::string& link) override { links.push_back(link); }
};

/// The web-access fake, with its record of requests.
class WebAccessServer {
public:
    // The two statuses go to the script as its replies to the token and the link request: 200 and
    // 302 give the full sequence, 404 a refused token, 500 a failed link. Each server gets a log
    // of its own, so several can share one directory within a test.
    WebAccessServer(const pftest::SelfSignedCertificate& certificate, const pftest::TempDir& dir, int tokenStatus,
                    int linkStatus)
        : log_(dir.file("webaccess-" + std::to_string(++count_) + ".log")),
          process_({"/usr/bin/python3", pftest::fixturePath("http/webaccess_server.py"), certificate.certificatePath,
                    certificate.keyPath, log_, std::to_string(tokenStatus), std::to_string(linkStatus)},
                   true) {
        // Waits for the child's first output line, its port. After that host() is valid; std::stoi
        // throws when the line does not begin with a number.
        port_ = std::stoi(process_.readLine());
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    /// {"path", "query", "cookie", "host"} per request, in order.
    std::vector<pf::Value> requests() const {
        // Reads the whole log again on each call, so it can be polled while the server runs.
        // Entries keep their index as more arrive.
        std::vector<pf::Value> out;
        std::istringstream lines(pftest::readFile(log_));
        for (std::string line; std::getline(lines, line);) out.push_back(pf::JSON::JSONObjectWithString(line));
        return out;
    }

private:
    static inline int count_ = 0;
    // Must stay declared before process_: members are initialised in declaration order, and the
    // child's arguments include this path.
    std::string log_;
    pftest::ChildProcess process_;
    int port_ = 0;
};

// Points the connection manager at the simulated device and leaves the web-access server to each
// test, since its statuses differ. It runs on the base fixture's manual clock.
class WebFileManagerTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        // The base comes first because it creates `manager` and `net`, which the lines below use.
        conntest::ConnectionTest::SetUp();
        ASSERT_TRUE(device.running());
        ::setenv("SSL_CERT_FILE", certificate.certificatePath.c_str(), 1);
        VLFerrowynServicesProvider::setCurrent(services);
        manager->installServices();
        manager->updateIP(device.address());
        // The new address starts a wake-up ping. It is cancelled because these tests count the
        // device's requests.
        net->cancelWakeUpPing();
        apis = VLAPIVersionsManager::sharedInstance();
        apis->setFerrowynDelegate(delegate);
        // The cookie storage is shared by the whole process, so cookies of an earlier test would
        // otherwise appear among the stored names checked after the redirects.
        pf::HTTPCookieStorage::sharedHTTPCookieStorage().removeAllCookies();
    }
    // Cancels first, then drains the main loop while the manager and its fakes still exist, so a
    // late callback does not meet a dismantled fixture. The base comes last because it releases
    // the managers.
    void TearDown() override {
        apis->cancelFerrowynRequests();
        pf::test::runUntilIdle();
        VLAPIVersionsManager::resetSharedInstance();
        apis.reset();
        VLFerrowynServicesProvider::setCurrent(nullptr);
        conntest::ConnectionTest::TearDown();
    }
    // Compares the whole path, so "/apps/ferrowyn/info" does not count for "/apps/ferrowyn". It
    // covers the requests since the last clearRequests().
    std::size_t requestsTo(const std::string& path) {
        std::size_t n = 0;
        for (const auto& r : device.requests()) n += r.path == path ? 1 : 0;
        return n;
    }
    // Must run before the request it is meant for. A later call replaces the host, which is how
    // one test moves from server to server.
    void useServer(WebAccessServer& server) {
        pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(server.host()), kVLWebAccessHostKey);
    }
    static std::vector<std::string> paths(const std::vector<pf::Value>& requests) {
        std::vector<std::string> out;
        for (const auto& r : requests) out.push_back(r["path"].stringValue());
        return out;
    }

    pftest::SimDevice device;
    // Declared before `certificate`, whose initialiser uses the directory.
    pftest::TempDir dir;
    pftest::SelfSignedCertificate certificate{dir};
    std::shared_ptr<FakeFerrowynServices> services = std::make_shared<FakeFerrowynServices>();
    std::shared_ptr<RecordingLinkDelegate> delegate = std::make_shared<RecordingLinkDelegate>();
    std::shared_ptr<VLAPIVersionsManager> apis;
};

// What makes the app mobile friendly is that the key is there, not its value: the first case sends
// false and still expects true. The info page is asked for only after the app was found, hence no
// info request after the 404.
TEST_F(WebFileManagerTest, PresenceAndMobileFriendliness) {
    const struct {
        const char* name;
        pf::Dictionary family;
        bool installed, friendly;
        std::size_t infoRequests;
    } cases[] = {
        {"installed, the key present with false", {{"ferrowynInfo", "{\"is_mobilefriendly\": false}"}}, true, true, 1},
        {"installed, no key", {{"ferrowynInfo", "{\"version\": \"2\"}"}}, true, false, 1},
        {"installed, info not JSON", {{"ferrowynInfo", "<html>"}}, true, false, 1},
        {"not installed (404)", {{"ferrowynStatus", 404}}, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Dictionary settings = c.family;
        settings.set("reset", true);
        device.familyControl("external", settings);
        // All cases share one device, so the record is emptied for the counts to start from 0 each
        // time.
        device.clearRequests();
        apis->isFerrowynAppInstalledRequest();
        ASSERT_TRUE(wstest::runMainUntil([&] { return requestsTo("/apps/ferrowyn") == 1; }));
        if (c.infoRequests) {
            // Where `friendly` is false, this may already hold before the info reply is handled,
            // so it does not replace the marker request below.
            ASSERT_TRUE(wstest::runMainUntil([&] {
                return apis->isFerrowynAppMobileFriendly() == c.friendly && requestsTo("/apps/ferrowyn/info") == 1;
            }));
        }
        // The answers are in once a marker request behind them came back.
        device.get("/__marker");
        pf::test::runUntilIdle();
        ASSERT_TRUE(wstest::runMainUntil([&] { return apis->isFerrowynAppInstalled() == c.installed; }));
        EXPECT_EQ(apis->isFerrowynAppMobileFriendly(), c.friendly);
        EXPECT_EQ(requestsTo("/apps/ferrowyn/info"), c.infoRequests);
    }
}

// A version needs both a Brisola device and an opening tag followed by its closing tag. The
// successful case runs first, so a version left over from it would fail the cases after it.
TEST_F(WebFileManagerTest, TheNASFirmwareVersionOnlyFromABrisolaWithTagsInOrder) {
    const struct {
        const char* name;
        bool brisola;
        std::string page;
        std::optional<std::string> version;
    } cases[] = {
        {"Brisola", true, "<info><soft_version>5.2.0.1234</soft_version></info>", "5.2.0.1234"},
        {"another kind", false, "<info><soft_version>5.2.0.1234</soft_version></info>", std::nullopt},
        {"closing tag first", true, "<info></soft_version>x<soft_version></info>", std::nullopt},
        {"no closing tag", true, "<info><soft_version>5.2</info>", std::nullopt},
        {"empty page", true, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services->brisola = c.brisola;
        device.familyControl("external", pf::Dictionary{{"info", c.page}});
        device.clearRequests();
        apis->getBrisolaFWVersionRequest();
        EXPECT_FALSE(apis->brisolaFWVersion()) << "cleared when asked";
        // The page is requested for the other kind of device as well: the kind decides what
        // becomes of the answer, not whether the request is sent.
        ASSERT_TRUE(wstest::runMainUntil([&] { return requestsTo("/info") == 1; }));
        // A value can be waited for, its absence cannot. The cases without a version therefore
        // need proof that the reply was handled.
        if (c.version) {
            ASSERT_TRUE(wstest::runMainUntil([&] { return apis->brisolaFWVersion().has_value(); }));
            EXPECT_EQ(apis->brisolaFWVersion(), c.version);
        } else {
            // A second request behind it: once its answer is in, the first one's was handled.
            apis->getBrisolaFWVersionRequest();
            ASSERT_TRUE(wstest::runMainUntil([&] { return requestsTo("/info") == 2; }));
            device.get("/__marker");
            pf::test::runUntilIdle();
            EXPECT_FALSE(apis->brisolaFWVersion());
        }
    }
}

// Follows one sequence from the token to the final page and checks what was signed, sent, stored
// and logged on the way.
TEST_F(WebFileManagerTest, TheTokenThenTheLinkThroughTwoRedirects) {
    WebAccessServer server(certificate, dir, 200, 302);
    useServer(server);
    // Being connected through the relay puts relayID into PUID and adds bypassLanConnection=true,
    // which the local-network test does not get.
    services->throughRelay = true;
    // Created before the request so that the lines of the whole sequence are caught.
    wstest::LogCapture log;
    apis->requestForFerrowynAuthToken();
    ASSERT_TRUE(wstest::runMainUntil([&] { return delegate->links.size() == 1; }, 30));
    // The token, the signature and the account name identify the user: no log line names them.
    for (const std::string& line : log.lines()) {
        // "c2ln" and "anna" end before the first character that encoding changes, so they match
        // the plain and the encoded form. The token needs two entries, because its "/" comes
        // second: "t/k" turns into "t%2Fk".
        for (const char* secret : {"t/k+n=1", "t%2Fk", "c2ln", "anna"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    // The reported link is the address after the last redirect, with its query, not the address
    // first asked for.
    const std::string landing = "https://" + server.host() + "/nas/landing?session=s1";
    EXPECT_EQ(delegate->links, std::vector<std::string>{landing});
    EXPECT_EQ(apis->getFerrowynLink(), landing);
    EXPECT_EQ(apis->ferrowynToken(), "t/k+n=1");
    EXPECT_EQ(services->agentFetches, 2);
    // The token is signed as it was received, before any encoding, and only once.
    EXPECT_EQ(services->signedArguments, std::vector<std::string>{"t/k+n=1|relay-7"});

    const std::vector<pf::Value> seen = server.requests();
    // An ASSERT because the checks below index up to seen[3]: 0 is the token request, 1 the link
    // request, 2 and 3 the redirects.
    ASSERT_EQ(paths(seen), (std::vector<std::string>{"/frontend/api/v1/pnx/getToken", "/frontend/api/v1/pnx/goToNas",
                                                     "/hop", "/nas/landing"}));
    // The user name and the arguments keep their "+", "@", "&" and "=" inside their values.
    EXPECT_EQ(seen[0]["query"].stringValue(), "UID=anna%2B1%40example%2Etest");
    // Traced for SIG: "c2ln+/==" becomes "c2ln%2B%2F%3D%3D", with "+" as %2B, "/" as %2F and "="
    // as %3D.
    EXPECT_EQ(seen[1]["query"].stringValue(),
              "UID=anna%2B1%40example%2Etest&PUID=relay-7&SIG=c2ln%2B%2F%3D%3D&bypassLanConnection=true");
    // The cookies of the redirects travel on and stay for the web page.
    EXPECT_NE(seen[3]["cookie"].stringValue().find("second=2"), std::string::npos);
    std::vector<std::string> stored;
    for (const auto& cookie :
         pf::HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(*pf::URL::URLWithString(landing)))
        stored.push_back(cookie->name());
    // Sorted so that the check does not depend on the order in which the storage returns cookies.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"first", "second"}));

    // A new device's reset forgets the token and the link.
    apis->resetFerrowynInfo();
    // After a reset both are absent, which differs from the empty string a refused request leaves.
    EXPECT_FALSE(apis->getFerrowynLink());
    EXPECT_FALSE(apis->ferrowynToken());
}

// One server takes both sequences and its record goes on: the first fills indexes 0 to 3, the
// second 4 to 7. The link requests are therefore at 1 and 5.
TEST_F(WebFileManagerTest, TheDeviceUIDOnTheLocalNetwork) {
    WebAccessServer server(certificate, dir, 200, 302);
    useServer(server);
    // A wireless drive (not a NAS): the link goes with an empty PUID.
    services->nas = false;
    apis->requestForFerrowynAuthToken();
    ASSERT_TRUE(wstest::runMainUntil([&] { return delegate->links.size() == 1; }, 30));
    EXPECT_EQ(server.requests()[1]["query"].stringValue(), "UID=anna%2B1%40example%2Etest&PUID=&SIG=c2ln%2B%2F%3D%3D");
    // A NAS on the local network: the relay's ID for its name.
    services->nas = true;
    apis->resetFerrowynInfo();
    apis->requestForFerrowynAuthToken();
    ASSERT_TRUE(wstest::runMainUntil([&] { return delegate->links.size() == 2; }, 30));
    // "lan&9" must arrive as "lan%269"; a bare "&" would end PUID after "lan" and begin another
    // argument.
    EXPECT_EQ(server.requests()[5]["query"].stringValue(),
              "UID=anna%2B1%40example%2Etest&PUID=lan%269&SIG=c2ln%2B%2F%3D%3D");
}

// Each block stops the sequence at another point: before anything is sent, at the token, at the
// link. An absent value means never answered, an empty string means asked and refused.
TEST_F(WebFileManagerTest, MissingArgumentsAndRefusalsEndTheSequence) {
    // Does not fail when the count is not reached; the checks after each call do that.
    const auto settle = [&](WebAccessServer& server, std::size_t expected) {
        // The server's record is written before it answers: wait for the count, then for the reply's handling.
        wstest::runMainUntil([&] { return server.requests().size() >= expected; }, 30);
        pf::test::runUntilIdle();
    };
    {
        WebAccessServer server(certificate, dir, 200, 302);
        useServer(server);
        services->user.reset();
        apis->requestForFerrowynAuthToken();
        // The link is also asked for directly, with neither a user name nor a token.
        apis->requestForFerrowynLink();
        pf::test::runUntilIdle();
        EXPECT_TRUE(server.requests().empty()) << "no user name: nothing is sent";
        services->user = "anna";
        // A NAS whose name the relay does not know: the token comes, the link is not asked for.
        services->lanID.reset();
        apis->requestForFerrowynAuthToken();
        ASSERT_TRUE(
            wstest::runMainUntil([&] { return apis->ferrowynToken() == std::optional<std::string>("t/k+n=1"); }, 30));
        settle(server, 1);
        EXPECT_EQ(paths(server.requests()), std::vector<std::string>{"/frontend/api/v1/pnx/getToken"});
        // Without a device ID the sequence ends before a signature is requested.
        EXPECT_TRUE(services->signedArguments.empty());
    }
    {
        WebAccessServer server(certificate, dir, 404, 302);
        useServer(server);
        // Forgets the first block's token, so the wait below can only be met by this server's
        // refusal.
        apis->resetFerrowynInfo();
        apis->requestForFerrowynAuthToken();
        ASSERT_TRUE(wstest::runMainUntil([&] { return apis->ferrowynToken() == std::optional<std::string>(""); }, 30));
        settle(server, 1);
        EXPECT_EQ(server.requests().size(), 1u);
        EXPECT_FALSE(apis->getFerrowynLink());
    }
    {
        WebAccessServer server(certificate, dir, 200, 500);
        useServer(server);
        // The first block removed the ID; without it the link would not be requested and the 500
        // never reached.
        services->lanID = "lan-1";
        apis->resetFerrowynInfo();
        apis->requestForFerrowynAuthToken();
        ASSERT_TRUE(
            wstest::runMainUntil([&] { return apis->getFerrowynLink() == std::optional<std::string>(""); }, 30));
        // The delegate is not cleared between blocks, so this covers the whole test: an empty link
        // is stored but not announced.
        EXPECT_TRUE(delegate->links.empty());
    }
}

// With no host stored, the built-in one is used with an explicit port 443, and the query passes
// unchanged.
TEST_F(WebFileManagerTest, TheWebAccessAddressIsBuiltFromItsHost) {
    pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kVLWebAccessHostKey);
    EXPECT_EQ(VLAPIVersionsManager::webAccessURL("frontend/api/v1/pnx/getToken?UID=a")->absoluteString(),
              std::string("https://") + kVLDefaultWebAccessHost + ":443/frontend/api/v1/pnx/getToken?UID=a");
    // Even with a hosted agent selected, nothing of the agent's pass-through path goes into it.
    remote->agent = conntest::remoteDevice("NAS-1");
    EXPECT_EQ(VLAPIVersionsManager::webAccessURL("x")->path(), "/x");
}

}  // namespace
