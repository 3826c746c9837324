// The Wi-Fi screens end to end against the simulated drive, its joins and
// leaves in transition as its access-point check reports them: a scanned
// WPA2 network joined with its password and then shown as joined, a hidden
// network joined by name, a wrong password and an unknown network
// reported; and none of the passwords in a log, a recorder or the defaults.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/http/InFlightTestSupport.h"
#include "app/settings/VLNetworkDetailsViewController.h"
#include "app/settings/VLOtherNetworkTableViewController.h"
#include "app/settings/support/WifiTestSupport.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/JSON.h"
#include "platform/system/Analytics.h"
#include "support/app/ServiceSeamDoubles.h"

namespace {

constexpr char kE2EHomePassword[] = "home-secret-9";
constexpr char kE2EOfficePassword[] = "office&pass=1";
constexpr char kE2EWrongPassword[] = "not-the-one-42";

/// What the catalogue asks of the connection, read from the connection manager.
struct E2EManagerAlertFacts : NullAlertConnectionFacts {
    long serviceOK() const override { return VLPelloranConnectionManager::sharedInstance()->serviceOK(); }
    bool isMonitoringJoinNetwork() const override {
        return VLPelloranConnectionManager::sharedInstance()->isMonitoringJoinNetwork();
    }
};

class WifiEndToEndTest : public wifitest::WifiTest {
protected:
    void SetUp() override {
        wifitest::WifiTest::SetUp();
        // The access-point check's alerts come from the catalogue, as the application installs it.
        webServiceAlerts = VLWebServiceAlertsProvider::current();
        administrationAlerts = VLAdministrationAlertsProvider::current();
        installAlertCatalogue();
        alertFacts = VLAlertConnectionFactsProvider::current();
        VLAlertConnectionFactsProvider::setCurrent(std::make_shared<E2EManagerAlertFacts>());
    }
    void TearDown() override {
        VLWebServiceAlertsProvider::setCurrent(webServiceAlerts);
        VLAdministrationAlertsProvider::setCurrent(administrationAlerts);
        VLAlertConnectionFactsProvider::setCurrent(alertFacts);
        wifitest::WifiTest::TearDown();
    }
    /// The drive's state as its control reports it.
    pf::Value driveState() { return device.familyControl("wireless", pf::Dictionary{})["state"]; }
    /// Moves the clock on once the drive has answered what is on its way: moved while an
    /// answer is still coming, it could time the request out first.
    static void advanceAnswered(double seconds) {
        EXPECT_TRUE(rqetest::untilAnswered()) << "a request to the drive stays unanswered";
        pf::UITestDriver::advance(seconds);
    }
    /// Moves the clock through the access-point checks until the join watch has an outcome.
    bool throughTransition() {
        return until([&] {
            advanceAnswered(0.5);
            pf::test::runUntilIdle();
            return !manager->isMonitoringJoinNetwork();
        });
    }
    std::shared_ptr<VLNetworkDetailsViewController> detailsOnTop() {
        // The push's animation, after which the screen has appeared.
        pf::UITestDriver::advance(1);
        return std::dynamic_pointer_cast<VLNetworkDetailsViewController>(pageNavigation->topViewController());
    }
    void joinFromTheList(long row, const std::string& password) {
        list->didSelectRowAtIndexPath(list->tableView(), pf::IndexPath::indexPathForRow(row, 0));
        auto details = detailsOnTop();
        ASSERT_TRUE(details);
        ASSERT_TRUE(until([&] {
            pf::test::runUntilIdle();
            return !details->onWaitingForNotifications();
        }));
        const auto& rows = details->dataSourceArray();
        const auto at = std::find(rows.begin(), rows.end(), VLNetworkDetailsViewController::kCellPassword);
        ASSERT_NE(at, rows.end());
        auto cell = std::dynamic_pointer_cast<VLNetworkDetailsPasswordCell>(details->cellForRowAtIndexPath(
            details->tableView(), pf::IndexPath::indexPathForRow(0, static_cast<long>(at - rows.begin()))));
        ASSERT_TRUE(pf::UITestDriver::typeText(cell->passwordTextField(), password));
        cell->passwordTextField()->resignFirstResponder();
        ASSERT_TRUE(details->joinNetworkCellButton() && details->joinNetworkCellButton()->isEnabled());
        details->joinNetwork();
        ASSERT_TRUE(until([&] { return requestsTo("join-network.psp") >= 1; }));
        ASSERT_TRUE(until([&] {
            advanceAnswered(0.25);
            return root->presentedViewController() == nullptr;
        })) << "the list closes after a join on a phone";
    }
    std::shared_ptr<VLConnectToViewControlleriPhone> reopenList() {
        presentList();
        pageNavigation = navigation;
        return list;
    }
    std::vector<std::string> placesThatMustNotHoldPasswords() {
        std::vector<std::string> places = loggedLines();
        for (const auto& q : admintest::queuedAlerts()) places.push_back(q.title + q.message);
        for (const auto& hit : pf::Analytics::defaultTracker()->sentHits()) {
            places.push_back(hit.category + hit.action + hit.label);
            for (const auto& [k, v] : hit.fields) places.push_back(k + v);
        }
        auto defaults = pf::UserDefaults::standardUserDefaults();
        defaults->synchronize();
        places.push_back(
            pf::JSON::stringWithJSONObject(pf::Value(defaults->dictionaryRepresentation())).value_or("unwritable"));
        std::vector<std::string> files = {pf::Home::caches() + "/Local Content/Other/Media_App.txt"};
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(pf::Home::library() + "/Preferences", ec))
            files.push_back(entry.path().string());
        for (const std::string& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            places.push_back(text.str());
        }
        return places;
    }

    std::shared_ptr<pf::NavigationController> pageNavigation;
    std::shared_ptr<VLWebServiceAlerts> webServiceAlerts;
    std::shared_ptr<VLAdministrationAlerts> administrationAlerts;
    std::shared_ptr<VLAlertConnectionFacts> alertFacts;
};

TEST_F(WifiEndToEndTest, ANetworkJoinedWithItsPasswordThenAHiddenOneAndFailuresReported) {
    drive({"details", "change"});
    device.familyControl("wireless", pf::Dictionary{{"transitionChecks", 2}});
    setNetworkListRetrievalEnabled(true);
    reopenList();
    ASSERT_TRUE(listSettled());
    ASSERT_EQ(list->networks().size(), 2u) << "the hidden network is not in a full scan";
    EXPECT_EQ(rowCell(0)->textLabel()->text(), "HomeNet");
    EXPECT_EQ(rowCell(2)->textLabel()->text(), "Other...");

    // A WPA2 network with its password: joined once the drive's transition is over.
    joinFromTheList(0, kE2EHomePassword);
    EXPECT_TRUE(manager->isMonitoringJoinNetwork());
    ASSERT_TRUE(throughTransition());
    EXPECT_EQ(driveState()["joined"].stringValue(), "HomeNet");
    EXPECT_FALSE(manager->isAPMode());
    EXPECT_TRUE(admintest::queuedAlerts().empty());
    reopenList();
    ASSERT_TRUE(listSettled());
    EXPECT_EQ(manager->connectedNetwork(), "HomeNet");
    EXPECT_TRUE(rowCell(0)->isDefaultNetwork());
    EXPECT_EQ(driveState()["stored"]["HomeNet"]["password"].stringValue(), kE2EHomePassword);
    root->dismissViewControllerAnimated(false, nullptr);
    pf::UITestDriver::runUntilIdle();

    // A hidden network by name, with its security.
    device.clearRequests();
    reopenList();
    ASSERT_TRUE(listSettled());
    list->displayHiddenNetworkConnectionScreen();
    pf::UITestDriver::advance(1);
    auto other = std::dynamic_pointer_cast<VLOtherNetworkTableViewController>(navigation->topViewController());
    ASSERT_TRUE(other);
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setInteger(2, kUserDefaultsNetworkEncryptionKey);
    other->tableView()->reloadData();
    ASSERT_TRUE(pf::UITestDriver::typeText(other->networkNameCell()->textField(), "Back Office"));
    ASSERT_TRUE(pf::UITestDriver::typeText(other->passwordCell()->textField(), kE2EOfficePassword));
    other->onJoin();
    ASSERT_TRUE(admintest::AdminTest::answer("Connect & Turn off access"));
    ASSERT_TRUE(until([&] { return requestsTo("join-network.psp") == 1; }));
    ASSERT_TRUE(until([&] {
        advanceAnswered(0.25);
        return root->presentedViewController() == nullptr;
    }));
    ASSERT_TRUE(throughTransition());
    EXPECT_EQ(driveState()["joined"].stringValue(), "Back Office");
    EXPECT_EQ(driveState()["security"].integerValue(), 1);
    EXPECT_TRUE(admintest::queuedAlerts().empty());

    // A wrong password (result 1), then a network the drive does not see (2): both reported.
    const struct {
        const char* ssid;
        const char* password;
    } failures[] = {{"HomeNet", kE2EWrongPassword}, {"Gone Away", kE2EWrongPassword}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.ssid);
        admintest::dropAlerts();
        if (std::string(f.ssid) == "Gone Away") {
            networks(pf::Array{network("Gone Away", 4, 3, false, "x")});
            reopenList();
            ASSERT_TRUE(listSettled());
            networks(pf::Array{});
        } else {
            reopenList();
            ASSERT_TRUE(listSettled());
        }
        device.clearRequests();
        joinFromTheList(0, f.password);
        ASSERT_TRUE(until([&] {
            advanceAnswered(0.5);
            return manager->isMonitoringJoinNetwork();
        })) << "the list started the join watch";
        ASSERT_TRUE(throughTransition());
        pf::test::runUntilIdle();
        ASSERT_FALSE(admintest::queuedTitles().empty()) << "result " << driveState()["lastResultCode"].integerValue()
                                                        << " joined " << driveState()["joined"].stringValue();
        EXPECT_EQ(admintest::queuedTitles().front(), "Connection failed.");
        EXPECT_EQ(driveState()["lastResultCode"].integerValue(), std::string(f.ssid) == "HomeNet" ? 1 : 2);
    }

    // The passwords reached the drive and nowhere else.
    for (const char* secret : {kE2EHomePassword, kE2EOfficePassword, kE2EWrongPassword})
        for (const auto& place : placesThatMustNotHoldPasswords())
            EXPECT_EQ(place.find(secret), std::string::npos) << place;
}

}  // namespace
