// Network details against the simulated drive: the rows and first queries
// each combination of the drive's API list gives, live enabling of Join,
// the Join, Save and Forget chains as the drive records them, the failure
// alerts and late replies after the screen has gone.

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationModel.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLNotificationsPersistenceHandler.h"
#include "app/settings/VLNetworkDetailsViewController.h"
#include "app/settings/support/WifiTestSupport.h"

namespace {

using Details = VLNetworkDetailsViewController;

// Gives "-" for a parameter that was not sent, so that it cannot be mistaken for an empty value.
std::string detailsParam(const pftest::SimDeviceRequest& request, const char* name) {
    const auto* p = request.param(name);
    return p ? p->value : std::string("-");
}

/// Records the list's refresh requests.
struct DetailsRecordingList : VLConnnectionsDelegate {
    void connectionsRequireRefresh() override { ++refreshes; }
    int refreshes = 0;
};

class NetworkDetailsTest : public wifitest::WifiTest {
protected:
    // Fills in only what the cases vary. A test that needs another field, such as the automatic
    // connection, sets it on the returned item before opening the screen.
    static std::shared_ptr<VLNetworkItem> item(const std::string& ssid, long long encryption, bool trusted) {
        auto n = std::make_shared<VLNetworkItem>();
        n->ssid = ssid;
        n->encryption = encryption;
        n->trusted = trusted;
        return n;
    }
    /// The drive keeps the network with its password.
    void store(const std::string& ssid, const std::string& password, bool secure = false, bool preferred = false) {
        // The stored networks are keyed by name. The one preferred flag fills both "autoConnect"
        // and "preferred", so the two cannot disagree in these tests.
        device.familyControl(
            "wireless", pf::Dictionary{{"stored", pf::Dictionary{{ssid, pf::Dictionary{{"password", password},
                                                                                       {"autoConnect", preferred},
                                                                                       {"secure", secure},
                                                                                       {"preferred", preferred}}}}}});
    }
    std::shared_ptr<Details> open(const std::shared_ptr<VLNetworkItem>& network, bool connected) {
        root = VLTableViewControlleriPhone::initWithStyle(pf::TableViewStyle::Plain);
        navigation = show(root);
        details = VLTableViewControlleriPhone::initWithStyle<Details>(pf::TableViewStyle::Plain);
        // The network, the connected state and the delegate are all set before the push, because
        // showing the screen builds its rows and sends its first queries from them.
        details->setSelectedNetwork(network);
        details->setNetworkConnected(connected);
        // The same recorder serves each screen a test opens, so its count adds up over several
        // calls of open().
        details->setConnectionsDelegate(recorder);
        navigation->pushViewController(details, false);
        pf::UITestDriver::runUntilIdle();
        return details;
    }
    bool overlayUp() { return overlayShown(details->activityOverlay()); }
    // Waits until no overlay is shown. It also succeeds at once for a screen that never showed
    // one, so a test that expects queries has to check them itself.
    bool settled() {
        return until([&] {
            pf::test::runUntilIdle();
            return !overlayUp();
        });
    }
    // The root on top again means that the details screen has been popped. Pending work runs on
    // each poll so that replies can reach the screen.
    bool closed() {
        return until([&] {
            pf::test::runUntilIdle();
            return navigation->topViewController() == root;
        });
    }
    // Each entry of the data source is a section with a single row, so the position of the type is
    // the section number: with rows {1, 2, 7}, type 7 is section 2, row 0. A type that is not
    // listed gives null, which callers must check.
    std::shared_ptr<VLNetworkDetailsCell> cellOfType(long type) {
        const auto& rows = details->dataSourceArray();
        for (std::size_t s = 0; s < rows.size(); ++s)
            if (rows[s] == type)
                return std::dynamic_pointer_cast<VLNetworkDetailsCell>(details->cellForRowAtIndexPath(
                    details->tableView(), pf::IndexPath::indexPathForRow(0, static_cast<long>(s))));
        return nullptr;
    }
    void press(long type) {
        auto cell = std::dynamic_pointer_cast<VLNetworkDetailsButtonCell>(cellOfType(type));
        ASSERT_TRUE(cell);
        // Calls the handler with the cell's button instead of tapping it, so press() says nothing
        // about whether the button is enabled. The tests check that separately.
        details->didPressCellButton(cell->actionButton());
    }
    void typePassword(const std::string& text) {
        auto cell = std::dynamic_pointer_cast<VLNetworkDetailsPasswordCell>(cellOfType(Details::kCellPassword));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(pf::UITestDriver::typeText(cell->passwordTextField(), text));
        // Ends the editing as a user leaving the field would, before a button is pressed.
        cell->passwordTextField()->resignFirstResponder();
    }

    std::shared_ptr<Details> details;
    std::shared_ptr<DetailsRecordingList> recorder = std::make_shared<DetailsRecordingList>();
};

TEST_F(NetworkDetailsTest, RowsAndFirstQueriesFollowTheDrivesCalls) {
    const struct {
        const char* name;
        // The optional calls the simulated drive offers in this case, handed to drive(). An empty
        // list leaves just the basic ones.
        std::vector<std::string> gates;
        long long encryption;
        bool trusted, connected;
        // Cell types from top to bottom. Across the table 2 is absent only for the open network, 6
        // comes only with a trusted one, and the joined network has 5 where the others have 7.
        std::vector<long> rows;
        // The exact requests in order, not a subset: an additional query fails the case as much as
        // a missing one.
        std::vector<std::string> queries;
        bool joinEnabled;
    } cases[] = {
        {"an open unknown network, no optional calls", {}, 1, false, false, {1, 7}, {}, true},
        {"a secured unknown network", {}, 4, false, false, {1, 2, 7}, {}, false},
        {"the joined, stored network with details",
         {"details", "change"},
         4,
         true,
         true,
         {1, 2, 3, 4, 5, 6},
         {"getNetworkDetails.psp"},
         true},
        {"a stored network without details: password, security, preferred",
         {"status", "getPref"},
         4,
         true,
         false,
         {1, 2, 3, 4, 7, 6},
         {"get-password.psp", "networkSecurityStatus.psp", "isPreferred.psp"},
         true},
        {"the per-network security call is asked in place of the drive's",
         {"status", "getSecure"},
         3,
         false,
         false,
         {1, 2, 4, 7},
         {"getSecure.psp"},
         false},
        {"an unknown network with only the preferred call",
         {"getPref"},
         4,
         false,
         false,
         {1, 2, 3, 7},
         {"isPreferred.psp"},
         false},
        {"an unknown network with only the per-network security",
         {"getSecure"},
         2,
         false,
         false,
         {1, 2, 4, 7},
         {"getSecure.psp"},
         false},
        {"the joined network without details but with status",
         {"status"},
         4,
         false,
         true,
         {1, 2, 4, 5},
         {"networkSecurityStatus.psp"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drive(c.gates);
        // The drive stores the same network in each case, so differences in rows and queries come
        // only from the offered calls and from the item given to the screen.
        store("HomeNet", "home-secret-9", true, true);
        // Clears what the preparation sent, so endpoints() holds only the queries of the screen
        // about to open.
        device.clearRequests();
        open(item("HomeNet", c.encryption, c.trusted), c.connected);
        EXPECT_EQ(details->dataSourceArray(), c.rows);
        // The overlay is made when first shown: only a screen that asked showed one.
        EXPECT_EQ(details->activityOverlay() != nullptr, !c.queries.empty());
        ASSERT_TRUE(settled());
        EXPECT_FALSE(details->onWaitingForNotifications());
        EXPECT_EQ(endpoints(), c.queries);
        EXPECT_EQ(details->title(), c.connected ? "Connect to" : "Join Network");
        const long action = c.connected ? Details::kCellSave : Details::kCellJoin;
        // cellOfType gives null for a type that is not listed, and its result is used directly
        // below, so the action row must be known to exist first.
        if (std::find(c.rows.begin(), c.rows.end(), action) != c.rows.end()) {
            auto button = std::dynamic_pointer_cast<VLNetworkDetailsButtonCell>(cellOfType(action))->actionButton();
            EXPECT_EQ(button->isEnabled(), c.joinEnabled);
        }
        // The item starts without a password, so this shows that the reply was written back into
        // it. One case gets it with the details, the other from the separate password and security
        // queries.
        if (c.trusted && !c.queries.empty()) {
            EXPECT_EQ(details->selectedNetwork()->password, "home-secret-9");
            EXPECT_TRUE(details->selectedNetwork()->shouldSecureConnection);
        }
        // The screen is left and released before the driver is reset, so that nothing of this case
        // listens during the next one.
        navigation->popToRootViewControllerAnimated(false);
        pf::UITestDriver::runUntilIdle();
        details.reset();
        pf::UITestDriver::reset();
    }
}

TEST_F(NetworkDetailsTest, TypingAPasswordEnablesJoinWithoutAReload) {
    drive();
    open(item("HomeNet", 4, false), false);
    ASSERT_TRUE(details->joinNetworkCellButton());
    auto cell = std::dynamic_pointer_cast<VLNetworkDetailsPasswordCell>(cellOfType(Details::kCellPassword));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->passwordTextField()->isSecureTextEntry());
    // Held on to for the rest of the test: a reload could put another button in its place, and the
    // later comparison would notice.
    const auto button = details->joinNetworkCellButton();
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(pf::UITestDriver::typeText(cell->passwordTextField(), "   "));
    EXPECT_FALSE(button->isEnabled()) << "spaces are no password";
    ASSERT_TRUE(pf::UITestDriver::typeText(cell->passwordTextField(), "k"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(cell->passwordTextField()->isFirstResponder()) << "no reload took the keyboard";
    EXPECT_EQ(details->joinNetworkCellButton(), button);
    // Four deletions take away the "k" and the three spaces before it, leaving the field empty.
    for (int i = 0; i < 4; ++i) cell->passwordTextField()->deleteBackward();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(cell->passwordTextField()->isFirstResponder());
}

TEST_F(NetworkDetailsTest, JoinSaveAndForgetReachTheDriveInTheirOrder) {
    drive({"details", "change"});
    open(item("HomeNet", 4, false), false);
    ASSERT_TRUE(settled());
    typePassword("home-secret-9");
    // Cleared after the opening query has been answered, so the list compared below is the Join
    // chain alone.
    device.clearRequests();
    press(Details::kCellJoin);
    // The name is checked as soon as the join request is out, before the screen closes.
    ASSERT_TRUE(until([&] { return requestsTo("join-network.psp") == 1; }));
    EXPECT_EQ(manager->joinNetworkName(), "HomeNet") << "the list's spinner row";
    ASSERT_TRUE(closed());
    EXPECT_EQ(endpoints(),
              (std::vector<std::string>{"changeNetworkSecurity.psp", "join-network.psp", "setNetworkDetails.psp"}));
    // A new network starts secured; the typed password went as the drive's parameter.
    const auto recorded = device.requests();
    // The indexes follow the order just compared: 0 is the security change, 1 the join, 2 the
    // details.
    EXPECT_EQ(detailsParam(recorded[0], "security"), "1");
    EXPECT_EQ(detailsParam(recorded[1], "password"), "home-secret-9");
    EXPECT_EQ(detailsParam(recorded[1], "encryptionMode"), "4");
    EXPECT_GE(recorder->refreshes, 2);
    EXPECT_TRUE(admintest::queuedAlerts().empty());

    // Saved, it is the joined network: Save sends the security, then the details.
    store("HomeNet", "home-secret-9");
    // Cleared before opening this time, which is why the expected list starts with the details
    // query.
    device.clearRequests();
    open(item("HomeNet", 4, true), true);
    ASSERT_TRUE(settled());
    auto secure = std::dynamic_pointer_cast<VLNetworkDetailsDetailedCheckboxCell>(cellOfType(Details::kCellSecure));
    ASSERT_TRUE(secure);
    // The test stands in for the tap: the box is marked first and infoChanged is called after it,
    // so the cell reports the new state.
    secure->checkBox()->markAsChecked(true);
    secure->infoChanged();
    press(Details::kCellSave);
    ASSERT_TRUE(closed());
    EXPECT_EQ(endpoints(), (std::vector<std::string>{"getNetworkDetails.psp", "changeNetworkSecurity.psp",
                                                     "setNetworkDetails.psp"}));
    EXPECT_EQ(detailsParam(device.requests().back(), "secure"), "1");

    // Forget: "Cancel" sends nothing, "Forget" forgets and closes.
    device.clearRequests();
    open(item("HomeNet", 4, true), true);
    ASSERT_TRUE(settled());
    // A second clearing, now that the details query has been answered. Without it the empty list
    // expected after "Cancel" would hold that query.
    device.clearRequests();
    press(Details::kCellForget);
    ASSERT_TRUE(admintest::AdminTest::answer("Cancel"));
    EXPECT_TRUE(endpoints().empty());
    // Pressed again on the same screen, which shows that "Cancel" left it open and working.
    press(Details::kCellForget);
    ASSERT_TRUE(admintest::AdminTest::answer("Forget"));
    ASSERT_TRUE(closed());
    EXPECT_EQ(endpoints(), (std::vector<std::string>{"forget-network.psp"}));
}

TEST_F(NetworkDetailsTest, EachFailedStepShowsItsAlertAndCloses) {
    const struct {
        const char* name;
        std::vector<std::string> gates;
        const char* refused;
        bool connected;
        // 0 means that no button is pressed, because the failure comes from a query sent on
        // opening.
        long button;
        const char* title;
    } cases[] = {
        {"details query", {"details"}, "getNetworkDetails.psp", true, 0, "Getting the connected network failed"},
        {"security query", {"status"}, "networkSecurityStatus.psp", false, 0, "Getting the connected network failed"},
        {"join", {}, "join-network.psp", false, Details::kCellJoin, "Joining WIFI network failed"},
        // The request layer posts the error, not an absent user info: still a failure.
        {"save details",
         {"details"},
         "setNetworkDetails.psp",
         true,
         Details::kCellSave,
         "Saving network details failed"},
        {"preferred change", {"setPref"}, "add-preferred.psp", false, Details::kCellJoin, "Preferred Network"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drive(c.gates);
        store("Cafe Free", "");
        admintest::dropAlerts();
        device.refuse(c.refused, 400, std::string("refused"), -1);
        // The connected flag also serves as the trusted flag, so the joined cases are stored
        // networks and the others are new ones.
        auto network = item("Cafe Free", 1, c.connected);
        // Gives the last case a preferred change to send, which its drive then refuses.
        network->shouldAutomaticallyConnect = true;
        open(network, c.connected);
        // Only the cases with a button wait for the opening queries to settle. In the others the
        // refused query itself has to close the screen.
        if (c.button) {
            ASSERT_TRUE(settled());
            press(c.button);
        }
        ASSERT_TRUE(closed());
        ASSERT_TRUE(until([] { return !admintest::queuedTitles().empty(); }));
        EXPECT_EQ(admintest::queuedTitles().front(), c.title);
        // Takes back the refusal, which would otherwise also meet the next case's requests.
        device.reset();
        pf::UITestDriver::reset();
    }
}

TEST_F(NetworkDetailsTest, RepliesAfterLeavingAreIgnored) {
    drive({"details"});
    // The request is recorded but never answered, so the screen is certain to be waiting when it
    // is left.
    device.holdUnanswered("getNetworkDetails.psp", -1);
    open(item("HomeNet", 4, true), true);
    ASSERT_TRUE(until([&] { return requestsTo("getNetworkDetails.psp") == 1; }));
    EXPECT_TRUE(overlayUp());
    // Leaving has to take down the overlay at once, without the reply it was waiting for.
    navigation->popToRootViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(overlayUp());
    // The failure the held request would bring, and a success: heard by nobody.
    auto center = pf::NotificationCenter::defaultCenter();
    // Posted by hand because the held request brings nothing: first without user info, as a
    // failure, then with data, as a success. A screen still listening would raise an alert, pop or
    // ask for a refresh.
    center->postNotificationName(kVLGetNetworkDetailsFinishedNotification);
    center->postNotificationName(kVLGetNetworkDetailsFinishedNotification, nullptr,
                                 pf::Dictionary{{"data", pf::Dictionary{{"ssid", "HomeNet"}}}});
    pf::UITestDriver::advance(1);
    EXPECT_TRUE(admintest::queuedAlerts().empty());
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_EQ(recorder->refreshes, 0);
}

TEST_F(NetworkDetailsTest, AnUntrustedNetworkWithoutOptionalQueriesNeverWaits) {
    // "setPref" only allows a change and gives nothing to ask, so it adds neither a query nor the
    // row 3 that "getPref" brings in the table above.
    drive({"setPref"});
    open(item("HomeNet", 4, false), false);
    EXPECT_EQ(details->dataSourceArray(), (std::vector<long>{1, 2, 7}));
    EXPECT_FALSE(overlayUp());
    EXPECT_FALSE(details->onWaitingForNotifications());
}

TEST_F(NetworkDetailsTest, AnOverlayWhoseRequestWasRefusedWithoutAReplyHidesAtTheTimeOut) {
    drive({"details"});
    device.holdUnanswered("getNetworkDetails.psp", -1);
    open(item("HomeNet", 4, true), true);
    ASSERT_TRUE(until([&] { return requestsTo("getNetworkDetails.psp") == 1; }));
    // The two steps enclose the time-out: the overlay is still up after 34 simulated seconds and
    // gone after 35.5.
    pf::UITestDriver::advance(34);
    EXPECT_TRUE(overlayUp());
    pf::UITestDriver::advance(1.5);
    EXPECT_FALSE(overlayUp());
    EXPECT_FALSE(details->onWaitingForNotifications());
    // Hiding the overlay is not enough; the rows must take touches again, or the user would be
    // stuck on a screen that looks ready.
    EXPECT_TRUE(cellOfType(Details::kCellForget)->isUserInteractionEnabled());
}

/// Network details over the notification store.
class NetworkDetailsNotificationsTest : public NetworkDetailsTest {
protected:
    void SetUp() override {
        NetworkDetailsTest::SetUp();
        VLNotificationsManager::resetSharedInstance();
        // The notification entities are added before the store coordinator is asked for below, so
        // that the object model it works with knows them.
        VLAddObjectModelEntityAdder(VLAddNotificationModelEntities);
        storeDelegate = std::make_shared<VLPelloranAppDelegate>();
        VLAppDelegateProvider::setCurrent(storeDelegate);
        ASSERT_TRUE(storeDelegate->persistentStoreCoordinator());
    }
    // Undoes SetUp from the inside out: the manager goes first, work already queued runs while the
    // store's delegate still exists, and only then are the delegate and the entities removed.
    void TearDown() override {
        VLNotificationsManager::resetSharedInstance();
        pf::test::runUntilIdle();
        VLAppDelegateProvider::setCurrent(nullptr);
        storeDelegate.reset();
        VLRemoveObjectModelEntityAdder(VLAddNotificationModelEntities);
        NetworkDetailsTest::TearDown();
    }
    std::size_t unsecuredRouterNotices() {
        // Notices may be written or deleted by queued work, so that has to finish before the store
        // is read.
        pf::test::runUntilIdle();
        VLNotificationsPersistenceHandler handler;
        auto found = handler.fetchNotificationsForIdentifierType(kVLNotificationIdentifierTypeSecureRouterConnection,
                                                                 storeDelegate->managedObjectContext());
        // A fetch without a result counts as no notices, so the tests can compare plain numbers.
        return found ? found->size() : 0;
    }
    /// Save on the joined network with the secure box as given.
    void saveWithSecure(bool secure) {
        open(item("HomeNet", 4, true), true);
        // The details reply must be in before the box is marked, as it could otherwise overwrite
        // the new state.
        ASSERT_TRUE(settled());
        auto box = std::dynamic_pointer_cast<VLNetworkDetailsDetailedCheckboxCell>(cellOfType(Details::kCellSecure));
        ASSERT_TRUE(box);
        box->checkBox()->markAsChecked(secure);
        box->infoChanged();
        press(Details::kCellSave);
        ASSERT_TRUE(closed());
    }

    std::shared_ptr<VLPelloranAppDelegate> storeDelegate;
};

TEST_F(NetworkDetailsNotificationsTest, TheUnsecuredRouterNoticeFollowsOnlyASecurityChangeThatTook) {
    drive({"details", "change"});
    store("HomeNet", "home-secret-9");
    // Refused: the drive is as it was, so is the notice.
    device.refuse("changeNetworkSecurity.psp", 400, std::string("no"), -1);
    // The box is off here just as in the next save, so the refusal is the only thing that can keep
    // the notice away.
    saveWithSecure(false);
    EXPECT_EQ(unsecuredRouterNotices(), 0u);
    // Ends the refusal. The alert of the failed save is dropped as well, so the saves that follow
    // start with none waiting.
    device.reset();
    admintest::dropAlerts();

    saveWithSecure(false);
    EXPECT_EQ(unsecuredRouterNotices(), 1u);
    // Turning security on must remove the existing notice, so the count goes from 1 back to 0 and
    // does not merely stop growing.
    saveWithSecure(true);
    EXPECT_EQ(unsecuredRouterNotices(), 0u);
}

}  // namespace
