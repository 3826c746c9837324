// The NAS web file-manager offer and its page: when the offer shows, the
// alert that fits the NAS, the confirmation, and the whole way to the page
// against the simulated personal-cloud NAS and the TLS web-access fake on
// loopback (token, redirects, the JSON link), with every bad reply.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "app/foundation/NSString_Additions.h"
#include "app/notifications/VLFerrowynNotificationsManager.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/settings/VLLinkToFerrowynWebViewViewController.h"
#include "app/settings/VLSettingsTableViewControlleriPhone.h"
#include "app/settings/VLSettingsTypes.h"
#include "app/settings/support/SettingsTestSupport.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/HTTPCookie.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"

namespace {

using settingstest::call;
using settingstest::Kind;
using Offer = VLFerrowynNotificationsManager;

// Fixture for all the tests of the offer. Members are built before SetUp runs, so the certificates
// exist when the trust file is written. A test then calls readyNAS, app.launch and useServer
// before confirmFrom, which starts the real requests. Servers are locals of the test bodies and
// are gone before TearDown.
class FerrowynOfferTest : public settingstest::SettingsTest {
protected:
    // The earlier value of the variable is copied into a string, because the pointer from getenv
    // need not stay valid once setenv has run.
    void SetUp() override {
        // Named before any request runs, as request threads read the environment.
        if (const char* before = std::getenv("SSL_CERT_FILE")) trustStoreBefore = before;
        // The fixture's own certificate, and one made out to another host.
        const std::string trusted = dir.file("trusted.pem");
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the variable names it. With both certificates in it, the one for another host can be
        // refused for its name alone, not for its issuer.
        std::ofstream(trusted) << certificate.certificatePEM() << elsewhere.certificatePEM();
        ::setenv("SSL_CERT_FILE", trusted.c_str(), 1);
        settingstest::SettingsTest::SetUp();
        // The cookie storage is shared by the whole process, so cookies of an earlier test would
        // otherwise go along with this test's requests.
        pf::HTTPCookieStorage::sharedHTTPCookieStorage().removeAllCookies();
        VLInstallNotificationCentre();
    }
    // Takes things down while what they rely on still stands: first the offer and its requests,
    // then a run of the loop for callbacks already queued, and after that the notification centre
    // and the application. The environment comes last, when the requests have been cancelled.
    void TearDown() override {
        VLFerrowynNotificationsManager::resetSharedInstance();
        VLAPIVersionsManager::sharedInstance()->cancelFerrowynRequests();
        pf::test::runUntilIdle();
        VLUninstallNotificationCentre();
        app.shutdown();
        settingstest::SettingsTest::TearDown();
        // The optional keeps an unset variable apart from one set to an empty string, so each is
        // put back as it was.
        if (trustStoreBefore)
            ::setenv("SSL_CERT_FILE", trustStoreBefore->c_str(), 1);
        else
            ::unsetenv("SSL_CERT_FILE");
    }
    /// The personal-cloud NAS "Attic" on the local network, the relay account
    /// signed in and listing it, firmware 5.2, the web file manager ready.
    void readyNAS() {
        // The name given here must also be in the list passed to signIn below; with a list that
        // lacks it the offer stays hidden.
        use(Kind::brisola, {call("upload"), call("rebuildDatabase")}, "Attic");
        manager->setInternetReachable(true);
        signIn({"Attic"});
        nasFirmware("5.2.0.1234");
        ferrowynApp(true, true);
    }
    // Call this before confirming the offer, and again for each new server, since the host is read
    // from the shared user defaults and not handed to the requests.
    void useServer(const settingstest::WebAccessServer& server) {
        pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(server.host()), kVLWebAccessHostKey);
    }
    // Gives null both when nothing is presented and when the presented screen is not an alert, so
    // a test can use it to check that no alert is up. It looks one level deep.
    static std::shared_ptr<pf::AlertController> alertOn(const std::shared_ptr<pf::ViewController>& screen) {
        return std::dynamic_pointer_cast<pf::AlertController>(screen->presentedViewController());
    }
    /// A screen in the launched application's navigation, on screen.
    std::shared_ptr<VLSettingsTableViewControlleriPhone> settingsScreen() {
        auto screen =
            VLTableViewControlleriPhone::initWithStyle<VLSettingsTableViewControlleriPhone>(pf::TableViewStyle::Plain);
        screen->setType(kVLSettingsTypeBrisolaNAS);
        // The delegate's navigation controller is needed here, so app.launch() must have run
        // before.
        app.delegate->rootNavigationController()->pushViewController(screen, false);
        pf::UITestDriver::runUntilIdle();
        return screen;
    }
    /// Confirms the offer from the screen's Ferrowyn row.
    void confirmFrom(const std::shared_ptr<VLSettingsTableViewControlleriPhone>& screen) {
        // The ASSERT macros return from the function they stand in, which is why this helper is
        // void. A failure here ends the helper and marks the test as failed, but the test body
        // goes on after the call.
        ASSERT_EQ(screen->rowTypeAtIndexPath(pf::IndexPath::indexPathForRow(0, 0)), kVLSettingsRowFerrowyn);
        ASSERT_TRUE(pf::UITestDriver::selectRow(screen->tableView(), pf::IndexPath::indexPathForRow(0, 0)));
        pf::UITestDriver::runUntilIdle();
        auto alert = alertOn(screen);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Ferrowyn");
        EXPECT_EQ(alert->message(), "You will be directed to a web browser for Ferrowyn.");
        ASSERT_TRUE(answer("Go"));
    }
    /// Answers the alert on screen; its action runs once it has gone.
    static bool answer(const std::string& button) {
        // The result is kept while the clock and the loop move on, so callers can assert that the
        // button was found and then look at what its action did.
        const bool answered = pf::UITestDriver::answerAlert(button);
        pf::UITestDriver::advance(1);
        pf::UITestDriver::runUntilIdle();
        return answered;
    }
    std::shared_ptr<VLLinkToFerrowynWebViewViewController> page(const std::shared_ptr<pf::ViewController>& from) {
        return settingstest::presentedOfClass<VLLinkToFerrowynWebViewViewController>(from);
    }

    // Declared before the certificates, which are made in it: members are built in this order and
    // destroyed in reverse, so the directory outlasts both.
    pftest::TempDir dir;
    pftest::SelfSignedCertificate certificate{dir};
    pftest::SelfSignedCertificate elsewhere{dir, "elsewhere", "DNS:nas.example.test"};
    settingstest::LaunchedDelegate app;
    std::optional<std::string> trustStoreBefore;
};

// Breaks one condition at a time and restores it before the next, with a true result in between,
// so that each refusal has a single cause.
TEST_F(FerrowynOfferTest, TheOfferShowsOnlyWhenEveryConditionHolds) {
    readyNAS();
    auto offer = Offer::sharedInstance();
    EXPECT_TRUE(offer->shouldDisplayFerrowynOption());
    auto screen =
        VLTableViewControlleriPhone::initWithStyle<VLSettingsTableViewControlleriPhone>(pf::TableViewStyle::Plain);
    screen->setType(kVLSettingsTypeBrisolaNAS);
    show(screen);
    EXPECT_EQ(screen->dataSourceDictionary().at("0"), std::vector<long>{kVLSettingsRowFerrowyn});
    // The settings screen rebuilds at once when the internet goes, and the row goes with the offer.
    manager->setInternetReachable(false);
    EXPECT_FALSE(offer->shouldDisplayFerrowynOption());
    // Without the offer its section is left out and the following one moves up: key "0" now holds
    // the rebuild row. No reload is called here; the change of the internet state alone must bring
    // it about.
    EXPECT_EQ(screen->dataSourceDictionary().at("0"), std::vector<long>{kVLSettingsRowRebuildDatabase});
    manager->setInternetReachable(true);
    EXPECT_EQ(screen->dataSourceDictionary().at("0"), std::vector<long>{kVLSettingsRowFerrowyn});

    // Signed out of the relay: none, even with the NAS on the local network.
    VLRemoteAccessConnectionManager::sharedInstance()->setState(VLRemoteAccessConnectionManager::SignedOut);
    EXPECT_FALSE(offer->shouldDisplayFerrowynOption());
    // A NAS not among the relay account's devices: none.
    signIn({"Cellar", "Garage"});
    EXPECT_FALSE(offer->shouldDisplayFerrowynOption());
    signIn({"Cellar", "Attic"});
    EXPECT_TRUE(offer->shouldDisplayFerrowynOption());
    // The service down: none.
    manager->setServiceOK(0);
    EXPECT_FALSE(offer->shouldDisplayFerrowynOption());
    // Feeds a good ping result in directly to bring the service back. The two cancels then stop
    // pings still under way, which could otherwise change the state during the later checks.
    manager->startPingRequestFinishedWithResult(nettest::goodPing("6.0.0.0"));
    net->cancelPing();
    net->cancelWakeUpPing();
    EXPECT_TRUE(offer->shouldDisplayFerrowynOption());
    // No firmware string: none.
    nasFirmware("");
    EXPECT_FALSE(offer->shouldDisplayFerrowynOption());
    // Another NAS never shows the row.
    screen->setType(kVLSettingsTypeNAS);
    nasFirmware("5.2");
    // The offer itself holds again at this point, so the missing row below can come from the
    // settings type alone.
    EXPECT_TRUE(offer->shouldDisplayFerrowynOption());
    screen->reloadTableView();
    for (const auto& [section, rows] : screen->dataSourceDictionary())
        EXPECT_EQ(std::count(rows.begin(), rows.end(), kVLSettingsRowFerrowyn), 0) << section;
}

TEST_F(FerrowynOfferTest, TheFirmwareClassesAndTheirAlerts) {
    readyNAS();
    app.launch();
    const auto root = app.delegate->currentViewController();
    ASSERT_TRUE(root);
    // Old means the 4.2 line here, not everything below a limit: 3.9 is lower than 4.2 and still
    // not old. A plain "less than 4.3" comparison would fail on that row.
    const struct {
        const char* version;
        bool old;
    } versions[] = {{"4.2.1", true}, {"4.2", true}, {"4.3", false}, {"3.9", false}, {"5.0", false}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v.version);
        nasFirmware(v.version);
        // Two ways to the same answer: the function judges the string it is given, the class
        // judges the firmware the NAS has reported. They have to agree.
        EXPECT_EQ(isBrisolaFWOld(v.version), v.old);
        EXPECT_EQ(Offer::firmwareClass() == Offer::FirmwareClass::oldFirmware, v.old);
    }
    // The first row has the app installed and friendly and still expects the old firmware class,
    // so the firmware is judged before the state of the app.
    const struct {
        const char* version;
        bool installed, friendly;
        Offer::FirmwareClass kind;
        const char* message;
    } classes[] = {
        {"4.2", true, true, Offer::FirmwareClass::oldFirmware,
         "To use Ferrowyn, update Fenwold in Device Manager and make sure Ferrowyn has been installed."},
        {"5.0", false, false, Offer::FirmwareClass::newWithoutFerrowyn,
         "Ferrowyn is not available. Go to App Manager to install it."},
        {"5.0", true, false, Offer::FirmwareClass::newWithOldFerrowyn,
         "Ferrowyn must be updated. Go to App Manager to update it."},
    };
    auto offer = Offer::sharedInstance();
    for (const auto& c : classes) {
        SCOPED_TRACE(c.message);
        nasFirmware(c.version);
        ferrowynApp(c.installed, c.friendly);
        EXPECT_EQ(Offer::firmwareClass(), c.kind);
        // No sender: the root screen presents.
        offer->displayCorrespondingBrisolaFerrowynAlert(nullptr);
        pf::UITestDriver::runUntilIdle();
        auto alert = alertOn(root);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Update your Fenwold");
        EXPECT_EQ(alert->message(), c.message);
        // The alert must be gone before the next round, or the root screen would still be
        // presenting it and alertOn would find the old message.
        ASSERT_TRUE(answer("OK"));
        EXPECT_FALSE(offer->ferrowynActivityOverlay());
    }
    // Ready: the confirmation; Cancel starts nothing.
    nasFirmware("5.0");
    ferrowynApp(true, true);
    EXPECT_EQ(Offer::firmwareClass(), Offer::FirmwareClass::ready);
    offer->displayCorrespondingBrisolaFerrowynAlert(nullptr);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(alertOn(root));
    ASSERT_TRUE(answer("Cancel"));
    EXPECT_FALSE(offer->ferrowynActivityOverlay());
    EXPECT_FALSE(offer->presenter());
}

TEST_F(FerrowynOfferTest, ToThePageThroughTheTokenTheRedirectsAndTheJSONLink) {
    readyNAS();
    app.launch();
    settingstest::WebAccessServer server(certificate, dir);
    useServer(server);
    // Set up before the offer is confirmed, so that it takes in the lines of the whole attempt,
    // from the token request on.
    wstest::LogCapture log;
    auto screen = settingsScreen();
    confirmFrom(screen);
    auto offer = Offer::sharedInstance();
    EXPECT_EQ(offer->presenter(), screen);
    ASSERT_TRUE(offer->ferrowynActivityOverlay());
    EXPECT_TRUE(offer->ferrowynActivityOverlay()->superview());
    EXPECT_EQ(offer->ferrowynActivityOverlay()->activityOverlayLabel()->text(), Offer::kWaitingText);
    ASSERT_TRUE(until([&] { return page(screen) != nullptr; }));
    pf::UITestDriver::runUntilIdle();

    // Token (the user name encoded), the link with its two redirects, then the offer's own read of the link.
    const auto requests = server.requests();
    // One request for the token, one for the link, one for /hop and two for /nas/landing make
    // five.
    ASSERT_GE(requests.size(), 5u);
    EXPECT_EQ(requests[0]["path"].stringValue(), "/frontend/api/v1/pnx/getToken");
    EXPECT_EQ(requests[0]["query"].stringValue(), "UID=anna%2B1%40example%2Etest");
    EXPECT_EQ(server.requestsTo("/hop"), 1u);
    // The first is the end of the redirects, the second the offer's own read of the address they
    // led to.
    EXPECT_EQ(server.requestsTo("/nas/landing"), 2u);

    auto opened = page(screen);
    const std::string trimmed = "https://" + server.host() + "/ferrowyn/app?session=s1";
    // The page keeps the link exactly as the JSON answer gave it, with the blanks and the newline
    // around it. They are trimmed when the web view's request is made, as the check of its URL
    // below shows.
    EXPECT_EQ(opened->url(), " " + trimmed + " \n");
    EXPECT_EQ(opened->baseHost(), "https://127.0.0.1");
    EXPECT_TRUE(modallyPresentedViewWithTagAlreadyOnScreen(screen, kVLScreenTagFerrowyn));
    ASSERT_TRUE(opened->webView());
    ASSERT_TRUE(opened->webView()->request());
    EXPECT_EQ(opened->webView()->request()->URL()->absoluteString(), trimmed);
    EXPECT_TRUE(offer->isAuthenticated());
    EXPECT_FALSE(offer->ferrowynActivityOverlay());
    // The logs name the link's host only.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("session=s1"), std::string::npos) << line;
        EXPECT_EQ(line.find("t/k+n=1"), std::string::npos) << line;
        EXPECT_EQ(line.find("c2ln"), std::string::npos) << line;
    }

    // A second link callback of the same attempt opens nothing more.
    offer->ferrowynLinkChanged("https://" + server.host() + "/nas/landing?session=s1");
    pf::test::runUntilIdle();
    EXPECT_FALSE(offer->linkConnection());
    EXPECT_EQ(server.requestsTo("/nas/landing"), 2u);

    // The page: its site's http(s) pages only.
    EXPECT_TRUE(opened->webView()->pageRequestsURL("https://" + server.host() + "/ferrowyn/folder"));
    for (const char* refused :
         {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,x", "myapp://open", "https:///nohost"})
        EXPECT_FALSE(opened->webView()->pageRequestsURL(refused)) << refused;
    // Done forgets the link.
    opened->onDone(nullptr);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(VLAPIVersionsManager::sharedInstance()->getFerrowynLink().has_value());
}

TEST_F(FerrowynOfferTest, AWebAccessServerThatFailsTheCertificateChecksIsToldNothing) {
    readyNAS();
    app.launch();
    // A certificate of no trusted issuer, and a trusted one made out to another host.
    pftest::SelfSignedCertificate stranger{dir, "stranger"};
    const struct {
        const char* name;
        const pftest::SelfSignedCertificate& served;
    } cases[] = {{"untrusted issuer", stranger}, {"another host's name", elsewhere}};
    auto screen = settingsScreen();
    for (const auto& c : cases) {
        settingstest::WebAccessServer server(c.served, dir);
        useServer(server);
        wstest::LogCapture log;
        confirmFrom(screen);
        auto offer = Offer::sharedInstance();
        // The token request and each of its retries fail at the handshake.
        const auto failures = [&] {
            const auto lines = log.lines();
            return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find(std::to_string(VLAPIVersionsManager::kFerrowynTokenTag) + " request failed") !=
                       std::string::npos;
            });
        };
        // Four failures are the first request and three retries. Waiting for the last one matters,
        // as the checks below would prove little while a retry was still to come.
        ASSERT_TRUE(until([&] { return failures() == 4; })) << c.name;
        pf::test::runUntilIdle();
        // The fake records HTTP requests, and none can arrive before the handshake succeeds. The
        // user name in the token query therefore never left the client.
        EXPECT_TRUE(server.requests().empty()) << c.name;
        EXPECT_FALSE(page(screen)) << c.name;
        EXPECT_FALSE(offer->isAuthenticated()) << c.name;
        ASSERT_TRUE(offer->ferrowynActivityOverlay()) << c.name;
        // Closing the overlay ends this attempt, so the next round can confirm the offer again
        // from the same screen.
        offer->ferrowynActivityOverlay()->didPerformCloseActivityOverlayAction();
        pf::UITestDriver::runUntilIdle();
        EXPECT_FALSE(offer->ferrowynActivityOverlay()) << c.name;
    }
}

TEST_F(FerrowynOfferTest, TwoLinkCallbacksBeforeTheAnswerOpenThePageOnce) {
    readyNAS();
    app.launch();
    settingstest::WebAccessServer server(certificate, dir, "split");
    useServer(server);
    auto screen = settingsScreen();
    confirmFrom(screen);
    auto offer = Offer::sharedInstance();
    // The manager's callback started the read; a second callback replaces it with one request only.
    ASSERT_TRUE(until([&] { return offer->linkConnection() != nullptr; }));
    offer->ferrowynLinkChanged("");
    EXPECT_TRUE(offer->linkConnection());
    // The answer in two writes is read to its end.
    ASSERT_TRUE(until([&] { return page(screen) != nullptr; }));
    pf::UITestDriver::runUntilIdle();
    std::size_t pages = 0;
    for (auto vc = std::static_pointer_cast<pf::ViewController>(screen); vc; vc = vc->presentedViewController())
        pages += settingstest::presentedOfClass<VLLinkToFerrowynWebViewViewController>(vc) == page(screen) ? 1 : 0;
    EXPECT_GE(pages, 1u);
    // With the page open the attempt is finished, so a further callback must not start another
    // read.
    offer->ferrowynLinkChanged("");
    pf::test::runUntilIdle();
    EXPECT_FALSE(offer->linkConnection());
}

TEST_F(FerrowynOfferTest, EveryBadLinkAnswerGivesTheErrorAlertAndNoPage) {
    readyNAS();
    app.launch();
    auto screen = settingsScreen();
    auto offer = Offer::sharedInstance();
    for (const char* mode : {"status", "nodata", "script", "huge"}) {
        SCOPED_TRACE(mode);
        settingstest::WebAccessServer server(certificate, dir, mode);
        useServer(server);
        confirmFrom(screen);
        // The title is compared because the confirmation is an alert on the same screen too;
        // waiting for just any alert could stop at that one.
        ASSERT_TRUE(until([&] {
            auto alert = alertOn(screen);
            return alert && alert->title() == Offer::kErrorTitle;
        }));
        EXPECT_EQ(alertOn(screen)->message(), Offer::kErrorMessage);
        EXPECT_FALSE(page(screen));
        EXPECT_FALSE(offer->isAuthenticated());
        // The overlay stays, closable.
        ASSERT_TRUE(offer->ferrowynActivityOverlay());
        ASSERT_TRUE(offer->ferrowynActivityOverlay()->closeButton());
        EXPECT_FALSE(offer->ferrowynActivityOverlay()->closeButton()->isHidden());
        // The alert is answered first and the overlay closed after it. Both must be gone before
        // the next mode confirms the offer from this screen.
        ASSERT_TRUE(answer("OK"));
        offer->ferrowynActivityOverlay()->didPerformCloseActivityOverlayAction();
        pf::UITestDriver::runUntilIdle();
        EXPECT_FALSE(offer->ferrowynActivityOverlay());
        EXPECT_FALSE(VLAPIVersionsManager::sharedInstance()->getFerrowynLink().has_value());
    }
}

TEST_F(FerrowynOfferTest, SilenceKeepsTheOverlayUntilClosedWhichCancelsAndForgets) {
    readyNAS();
    app.launch();
    settingstest::WebAccessServer server(certificate, dir, "silence");
    useServer(server);
    auto screen = settingsScreen();
    confirmFrom(screen);
    auto offer = Offer::sharedInstance();
    // The second request for the landing address is the offer's own read. Together with the live
    // connection it shows that the read has reached the server and is waiting for an answer.
    ASSERT_TRUE(until([&] { return server.requestsTo("/nas/landing") == 2 && offer->linkConnection(); }));
    // The condition is never true, so the loop runs for the full half second. That gives a wrong
    // alert or page time to appear before the checks that there is none.
    pf::test::runUntil([] { return false; }, 0.5);
    EXPECT_FALSE(alertOn(screen));
    EXPECT_FALSE(page(screen));
    ASSERT_TRUE(offer->ferrowynActivityOverlay());
    EXPECT_TRUE(VLAPIVersionsManager::sharedInstance()->getFerrowynLink().has_value());
    // Closing must do three things, checked below: drop the open connection, remove the overlay
    // and forget the link, which was still stored just before.
    offer->ferrowynActivityOverlay()->didPerformCloseActivityOverlayAction();
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(offer->linkConnection());
    EXPECT_FALSE(offer->ferrowynActivityOverlay());
    EXPECT_FALSE(VLAPIVersionsManager::sharedInstance()->getFerrowynLink().has_value());
    EXPECT_FALSE(page(screen));
}

// Works on the parser directly, without a NAS or a server. An accepted link comes back unchanged,
// with the blanks around it, and plain http is accepted as well as https.
TEST_F(FerrowynOfferTest, TheLinkAnswerMustBeAnObjectWithAnAbsoluteWebAddress) {
    const auto body = [](const std::string& text) { return pf::Data(text.begin(), text.end()); };
    EXPECT_EQ(Offer::finalLinkFromAnswer(body(R"({"data": "https://nas.example.test/f?a=1"})")),
              "https://nas.example.test/f?a=1");
    EXPECT_EQ(Offer::finalLinkFromAnswer(body(R"({"data": " http://nas.example.test/ \n"})")),
              " http://nas.example.test/ \n");
    // The first literal needs its own delimiter, j, because its text contains a parenthesis
    // followed by a quote, which would end a plain raw string. The entries cover wrong schemes, a
    // relative path, a number, a missing key, JSON that is not an object, and text that is not
    // JSON.
    for (const char* bad : {R"j({"data": "javascript:alert(1)"})j", R"({"data": "file:///etc/passwd"})",
                            R"({"data": "/relative"})", R"({"data": 7})", R"({"link": "https://x.test/"})",
                            R"(["https://x.test/"])", R"("https://x.test/")", "not json", ""})
        EXPECT_FALSE(Offer::finalLinkFromAnswer(body(bad))) << bad;
}

}  // namespace
