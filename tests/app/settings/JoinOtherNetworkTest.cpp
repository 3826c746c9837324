// Joining a network by name against the simulated drive: when Join is
// enabled, the security picker's stored row and its reset, the router-access
// alert, the directed scan searched whole, and failures reported also after
// the screen has closed.

#include "app/settings/VLOtherNetworkTableViewController.h"
#include "app/settings/support/WifiTestSupport.h"

namespace {

using Other = VLOtherNetworkTableViewController;

// Gives "-" for a parameter the request does not carry, which keeps a missing one apart from one
// sent with an empty value.
std::string joinParam(const pftest::SimDeviceRequest& request, const char* name) {
    const auto* p = request.param(name);
    return p ? p->value : std::string("-");
}

class JoinOtherNetworkTest : public wifitest::WifiTest {
protected:
    // Puts a plain root screen under the tested one, so that closed() can recognise the end of the
    // screen by the root being on top again. The idle run lets the appearance work finish before a
    // test looks at focus, rows or buttons.
    std::shared_ptr<Other> openOther() {
        root = VLTableViewControlleriPhone::initWithStyle(pf::TableViewStyle::Plain);
        navigation = show(root);
        other = VLTableViewControlleriPhone::initWithStyle<Other>(pf::TableViewStyle::Grouped);
        navigation->pushViewController(other, false);
        pf::UITestDriver::runUntilIdle();
        return other;
    }
    // Writes the shared user default that the screen and the picker use for the chosen row. Called
    // before openOther it sets the starting choice; called on an open screen it needs a reload of
    // the table to change the number of rows.
    static void storeRow(long row) {
        auto defaults = pf::UserDefaults::standardUserDefaults();
        defaults->setInteger(row, kUserDefaultsNetworkEncryptionKey);
        defaults->synchronize();
    }
    void type(const std::shared_ptr<VLLabelAndTextFieldCell>& cell, const std::string& text) {
        // A failed ASSERT leaves only this helper, not the test that called it, so a failure here
        // may be followed by others further down.
        ASSERT_TRUE(pf::UITestDriver::typeText(cell->textField(), text));
    }
    // Runs pending work on each poll, since the pop may hang on a reply from the drive that still
    // has to be delivered.
    bool closed() {
        return until([&] {
            pf::test::runUntilIdle();
            return navigation->topViewController() == root;
        });
    }
    /// Name, password, the alert's answer: up to the join request.
    void join(const std::string& name, const std::string& password, const std::string& button) {
        type(other->networkNameCell(), name);
        // An open network has no password row, so an empty password means there is nothing to type
        // into.
        if (!password.empty()) type(other->passwordCell(), password);
        ASSERT_TRUE(other->joinButton()->isEnabled());
        // The handler is called directly and not through a tap, which is why the line above checks
        // that the button is enabled.
        other->onJoin();
        // onJoin stops at the router-access alert. The button chosen here decides whether any
        // request goes out.
        ASSERT_TRUE(admintest::AdminTest::answer(button));
    }

    std::shared_ptr<Other> other;
};

TEST_F(JoinOtherNetworkTest, JoinNeedsANameAndForASecuredNetworkAPassword) {
    drive();
    openOther();
    EXPECT_EQ(other->title(), "Other Network");
    EXPECT_TRUE(other->networkNameCell()->textField()->isFirstResponder());
    EXPECT_EQ(other->numberOfRowsInSection(other->tableView(), 1), 1) << "no password row for None";
    EXPECT_FALSE(other->joinButton()->isEnabled());
    // Two spaces do not count as a name. The "x" typed next is added behind them, and one visible
    // character is enough.
    type(other->networkNameCell(), "  ");
    EXPECT_FALSE(other->joinButton()->isEnabled());
    type(other->networkNameCell(), "x");
    EXPECT_TRUE(other->joinButton()->isEnabled());

    storeRow(3);
    other->tableView()->reloadData();
    EXPECT_EQ(other->numberOfRowsInSection(other->tableView(), 1), 2);
    // Another letter in the name makes the screen judge the button again, this time against stored
    // row 3, which asks for a password.
    type(other->networkNameCell(), "y");
    EXPECT_FALSE(other->joinButton()->isEnabled()) << "WPA2 without a password";
    type(other->passwordCell(), "p");
    EXPECT_TRUE(other->joinButton()->isEnabled());
    // Takes away the only character of the password, so the button has to go back to disabled and
    // not just switch on once.
    other->passwordCell()->textField()->deleteBackward();
    EXPECT_FALSE(other->joinButton()->isEnabled());
    EXPECT_TRUE(other->passwordCell()->textField()->isSecureTextEntry());
}

TEST_F(JoinOtherNetworkTest, ThePickersRowIsStoredShownAndResetWhenTheScreenIsLeft) {
    drive();
    openOther();
    type(other->networkNameCell(), "Garden");
    other->didSelectRowAtIndexPath(other->tableView(), pf::IndexPath::indexPathForRow(0, 1));
    pf::UITestDriver::runUntilIdle();
    auto picker = std::dynamic_pointer_cast<VLNetworkSecurityTableViewController>(navigation->topViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "Security");
    picker->didSelectRowAtIndexPath(picker->tableView(), pf::IndexPath::indexPathForRow(1, 0));
    // The row is stored at the moment of selection, before the picker is left.
    EXPECT_EQ(Other::storedSecurityRow(), 1);
    // The cells are asked for again after the selection, so they show the new choice: an accessory
    // view on row 1 and none on row 0.
    auto chosen = picker->cellForRowAtIndexPath(picker->tableView(), pf::IndexPath::indexPathForRow(1, 0));
    EXPECT_EQ(chosen->textLabel()->text(), "WEP");
    EXPECT_TRUE(chosen->accessoryView());
    EXPECT_FALSE(
        picker->cellForRowAtIndexPath(picker->tableView(), pf::IndexPath::indexPathForRow(0, 0))->accessoryView());

    // Two pops with different effects: this one uncovers the screen and must keep the row, while
    // the second leaves the screen itself and must put the row back to 0.
    navigation->popViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(Other::storedSecurityRow(), 1) << "covered by the picker, not left";
    EXPECT_EQ(other->securityCell()->detailTextLabel()->text(), "WEP");
    EXPECT_EQ(other->numberOfRowsInSection(other->tableView(), 1), 2);
    EXPECT_TRUE(other->passwordCell()->textField()->isFirstResponder()) << "a name and no password yet";

    navigation->popViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(Other::storedSecurityRow(), 0);
}

TEST_F(JoinOtherNetworkTest, TheRouterAlertsButtonsChooseTheDrivesSecurity) {
    // A null security marks the case in which the alert is cancelled and nothing may be sent.
    const struct {
        const char* button;
        const char* security;
    } cases[] = {{"Connect & Turn off access", "1"}, {"Connect with Full Access", "0"}, {"Cancel", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        drive();
        openOther();
        // Drops whatever opening the screen sent, so that the front of the list below is the first
        // request of the join itself.
        device.clearRequests();
        join("Cafe Free", "", c.button);
        if (!c.security) {
            ASSERT_TRUE(closed());
            // The screen closes on Cancel as well, so closing proves nothing; a second of
            // simulated time gives a wrongly sent request the chance to turn up.
            pf::UITestDriver::advance(1);
            EXPECT_TRUE(endpoints().empty());
        } else {
            ASSERT_TRUE(until([&] { return requestsTo("changeNetworkSecurity.psp") == 1; }));
            EXPECT_EQ(joinParam(device.requests().front(), "security"), c.security);
            // Checked between the security request and the closing of the screen, the stretch in
            // which the name must not be edited.
            EXPECT_FALSE(other->networkNameCell()->textField()->isEnabled());
            ASSERT_TRUE(closed());
        }
        // SetUp and TearDown run once for the whole test, so each case has to clear its own alerts
        // and screens before the next one.
        admintest::dropAlerts();
        pf::UITestDriver::reset();
    }
}

TEST_F(JoinOtherNetworkTest, AStoredRowOutOfRangeJoinsAsAnOpenNetwork) {
    drive();
    // Stored before the screen opens. Row 7 has no name to show, yet it is not row 0, so the
    // password row still appears.
    storeRow(7);
    openOther();
    EXPECT_EQ(other->securityCell()->detailTextLabel()->text(), "");
    EXPECT_EQ(other->numberOfRowsInSection(other->tableView(), 1), 2);
    // Row 3 gives type 4, while rows outside the list fall back to 1: -1 here, and 7 by way of the
    // join below.
    EXPECT_EQ(Other::encryptionTypeForSelectedRow(-1), 1);
    EXPECT_EQ(Other::encryptionTypeForSelectedRow(3), 4);
    join("Cafe Free", "secret-x", "Connect with Full Access");
    ASSERT_TRUE(until([&] { return requestsTo("get-scanned-networks.psp") == 1; }));
    // The network is looked at only after the scan has been requested; by then the security change
    // is through and the stored row is back at 0.
    ASSERT_TRUE(other->currentNetwork());
    EXPECT_EQ(other->currentNetwork()->encryption, 1);
    EXPECT_EQ(Other::storedSecurityRow(), 0) << "reset once the security changed";
}

TEST_F(JoinOtherNetworkTest, TheNamedNetworkIsFoundAnywhereInTheScanAndJoinedHidden) {
    drive();
    device.familyControl("wireless", pf::Dictionary{{"directedScan", "all"}});
    storeRow(2);
    openOther();
    device.clearRequests();
    // The password holds "&" and "=", which separate parameters in a request. Sent unescaped it
    // would arrive as "office" with an extra parameter "pass" of value 1.
    join("Back Office", "office&pass=1", "Connect with Full Access");
    ASSERT_TRUE(closed());
    ASSERT_TRUE(until([&] { return requestsTo("join-network.psp") == 1; }));
    // Kept in one local list, so that begin(), end() and back() below all refer to the same
    // requests.
    const auto requests = device.requests();
    // The scan is looked up by its endpoint because other requests may come before it, while the
    // join has to be the very last one.
    const auto scan = std::find_if(requests.begin(), requests.end(),
                                   [](const auto& r) { return r.endpoint == "get-scanned-networks.psp"; });
    ASSERT_NE(scan, requests.end());
    EXPECT_EQ(joinParam(*scan, "ssid"), "Back Office");
    const auto& joined = requests.back();
    EXPECT_EQ(joined.endpoint, "join-network.psp");
    EXPECT_EQ(joinParam(joined, "ssid"), "Back Office");
    EXPECT_EQ(joinParam(joined, "hidden"), "1");
    EXPECT_EQ(joinParam(joined, "password"), "office&pass=1");
    EXPECT_EQ(joinParam(joined, "encryptionMode"), "3") << "the drive's type, not the one picked";
    EXPECT_EQ(manager->joinNetworkName(), "Back Office");
    pf::UITestDriver::advance(1);
    EXPECT_TRUE(admintest::queuedAlerts().empty());
}

TEST_F(JoinOtherNetworkTest, ANameTheDriveDoesNotSeeIsReportedAndNothingJoined) {
    drive();
    device.familyControl("wireless", pf::Dictionary{{"directedScan", "all"}});
    openOther();
    device.clearRequests();
    join("Nowhere", "", "Connect with Full Access");
    ASSERT_TRUE(closed());
    // Waited for separately, because the alert may come only after the screen has closed.
    ASSERT_TRUE(until([] { return !admintest::queuedTitles().empty(); }));
    EXPECT_EQ(admintest::queuedTitles().front(), "Joining WIFI network failed");
    EXPECT_EQ(requestsTo("join-network.psp"), 0u);
}

TEST_F(JoinOtherNetworkTest, AJoinThatFailsAfterTheScreenClosedIsStillReported) {
    drive();
    openOther();
    device.refuse("join-network.psp", 400, std::string("no"), -1);
    device.clearRequests();
    join("Cafe Free", "", "Connect with Full Access");
    ASSERT_TRUE(closed());
    // Gives up the test's own reference after the screen has closed, so the report cannot depend
    // on this test keeping the screen alive.
    other.reset();
    ASSERT_TRUE(until([&] { return requestsTo("join-network.psp") >= 1; }));
    ASSERT_TRUE(until([] { return !admintest::queuedTitles().empty(); }));
    // Compares the whole list, so a second alert for the same failure would show. The watch must
    // also have ended, or it would carry over into a later join.
    EXPECT_EQ(admintest::queuedTitles(), std::vector<std::string>{"Joining WIFI network failed"});
    EXPECT_FALSE(VLJoinResultWatch::sharedInstance()->isWatching());
}

}  // namespace
