// The rename and Wi-Fi password dialogs against the simulated device: the
// local checks, the two-stage flows, the device's answers (its "71" for a
// wrong password), the reconnection, and that no password is ever logged,
// stored or sent anywhere but to the device.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/connection/VLVorrelConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLConstants.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationModel.h"
#include "app/notifications/VLNotificationUtils.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLNotificationsPersistenceHandler.h"
#include "app/settings/VLLabelAndTextFieldCell.h"
#include "app/settings/VLSettingsDialogTableViewControlleriPhone.h"
#include "app/settings/support/AdminTestSupport.h"
#include "app/toolkit/VLAlertConstants.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Analytics.h"

namespace {

using admintest::queuedAlerts;
using admintest::queuedTitles;
using settingstest::Kind;
using Dialog = VLSettingsDialogTableViewControlleriPhone;

// Both have twelve letters and digits, so each passes the local checks by itself and only a
// comparison or the device can refuse it. They also differ from ordinary text, as the last test of
// this fixture searches logs and files for them.
constexpr char kDialogsSecret[] = "Zq7Wm4Kp9Tx2";
constexpr char kDialogsOtherSecret[] = "Lr5Nc8Vb3Hy6";

class SettingsDialogsTest : public admintest::AdminTest {
protected:
    // The record is cleared after connecting, so the requests counted later leave out those of the
    // connection itself.
    void drive(const std::string& ssid = "MyNAS") {
        use(Kind::marrowind, {}, ssid);
        device.clearRequests();
    }
    /// The settings screen with the dialog of the row opened on top.
    std::shared_ptr<Dialog> open(long rowType) {
        // The screen is kept in the fixture because tests compare it with the place a flow returns
        // to. The result is null when the tap opened no dialog, so callers check it or use it at
        // once.
        settings = pushed(1);
        EXPECT_TRUE(tapRow(settings, rowType));
        pf::UITestDriver::advance(0.5);
        return std::dynamic_pointer_cast<Dialog>(navigation->topViewController());
    }
    // Null when the top screen is not a dialog, for instance after a flow has closed.
    std::shared_ptr<Dialog> top() { return std::dynamic_pointer_cast<Dialog>(navigation->topViewController()); }
    /// The text entered, then the right button.
    static void enter(const std::shared_ptr<Dialog>& stage, const std::string& text) {
        // Setting the text from code is followed by an explicit update of the button. The click
        // handler is then called directly, not through a tap, so it runs even while the button is
        // disabled; that is how entries that are too short reach the check and its alert.
        stage->textField()->setText(text);
        stage->handleConfirmationButtonEnabling();
        stage->rightBarButtonClicked();
        pf::UITestDriver::advance(0.5);
    }
    /// The device's answer to the stage's request has come and been taken.
    bool answered(const std::shared_ptr<Dialog>& stage) {
        // Waits for the overlay to go. Without an overlay it is true at once, so it does not show
        // that anything was sent; tests count the requests for that.
        return until([&] { return !stage->activityWindow(); });
    }

    std::shared_ptr<VLSettingsTableViewControlleriPhone> settings;
};

TEST_F(SettingsDialogsTest, TheNameIsCheckedBeforeItIsSent) {
    const std::string thirtyTwo(32, 'a');
    // The cases mark the limits: four characters pass and three fail, 32 pass and 33 fail. Outer
    // spaces do not count, as seven characters with three letters are too few. The accented name
    // is also too long, yet it is refused for its characters, so that check comes before the upper
    // limit.
    const struct {
        std::string name;
        std::string refusal;  // the alert's title, or its message for the same name; empty: sent
    } cases[] = {
        {"Loft", ""},
        {"Abc", "Not Enough Characters"},
        {"  Abc  ", "Not Enough Characters"},
        {thirtyTwo, ""},
        {thirtyTwo + "b", "Too Many Characters"},
        {"A-b", "Invalid Characters"},
        {std::string("Caf\xC3\xA9 Loft") + thirtyTwo, "Invalid Characters"},
        {"MyNAS", kVLSameSSIDMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case connects anew, as an accepted name changes the device, and this also sets the
        // request count back to zero.
        drive();
        admintest::dropAlerts();
        auto stage = open(kVLSettingsRowChangeName);
        ASSERT_TRUE(stage);
        // The field starts with the current name, so confirming it unchanged is the last case of
        // the table.
        EXPECT_EQ(stage->textField()->text(), "MyNAS");
        enter(stage, c.name);
        if (c.refusal.empty()) {
            ASSERT_TRUE(answered(stage));
            const auto sent = device.requests();
            ASSERT_EQ(requestsTo("changeSSID.psp"), 1u);
            // The record also holds requests to other endpoints, so the rename is picked out by
            // name. The count above has shown that there is exactly one.
            for (const auto& r : sent) {
                if (r.endpoint == "changeSSID.psp") {
                    EXPECT_EQ(r.param("ssid")->value, c.name);
                }
            }
            continue;
        }
        const auto shown = queuedAlerts();
        ASSERT_EQ(shown.size(), 1u);
        // The refusal of an unchanged name is recognised by its message, the others by their
        // title, so either may match.
        EXPECT_TRUE(shown.front().title == c.refusal || shown.front().message == c.refusal) << shown.front().title;
        EXPECT_EQ(stage->textField()->text(), "");
        EXPECT_EQ(top(), stage);
        // A request of the test's own goes to the device before the count, so the zero is read
        // after a round trip and not straight after the click.
        device.get("/__marker");
        EXPECT_EQ(requestsTo("changeSSID.psp"), 0u);
    }
}

TEST_F(SettingsDialogsTest, ANewPasswordIsCheckedThenItsReentryMustMatch) {
    // The second password has eight characters and fails for its space alone; the third has seven
    // valid ones and fails for its length alone.
    const struct {
        std::string password;
        std::string refusal;
    } cases[] = {{"abcd1234", ""}, {"abcd 123", "Invalid Characters"}, {"abc1234", "Not Enough Characters"}};
    drive();
    secureDrive();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        // Alerts stay queued between cases, so they are dropped for the title comparison below to
        // see this case's alert only.
        admintest::dropAlerts();
        auto first = open(kVLSettingsRowChangeWifiPassword);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->dialogType(), Dialog::kDialogNewPassword);
        EXPECT_TRUE(first->textField()->isSecureTextEntry());
        enter(first, c.password);
        // An accepted entry sends nothing yet. It opens a second stage that knows the first, to go
        // back to after a mismatch, and the settings screen, to return to when the flow is over.
        if (c.refusal.empty()) {
            auto again = top();
            ASSERT_TRUE(again && again != first);
            EXPECT_EQ(again->dialogType(), Dialog::kDialogNewPasswordAgain);
            EXPECT_EQ(again->previousDialogStageViewCtrl(), first);
            EXPECT_EQ(again->popToViewController(), settings);
        } else {
            EXPECT_EQ(queuedTitles(), std::vector<std::string>{c.refusal});
            EXPECT_EQ(top(), first);
            EXPECT_EQ(first->textField()->text(), "");
        }
    }

    // A re-entry that differs: both fields empty, back on the first stage.
    admintest::dropAlerts();
    auto first = open(kVLSettingsRowChangeWifiPassword);
    enter(first, kDialogsSecret);
    auto again = top();
    ASSERT_NE(again, first);
    // Both entries pass the single checks, so only the comparison with the first stage can refuse
    // this one.
    enter(again, kDialogsOtherSecret);
    EXPECT_EQ(queuedTitles(), std::vector<std::string>{kVLPasswordsDoNotMatch});
    EXPECT_EQ(top(), first);
    EXPECT_EQ(first->textField()->text(), "");
    EXPECT_EQ(again->textField()->text(), "");
    device.get("/__marker");
    // The requests were cleared once, at the start, so this zero covers the whole test, including
    // the entry that the first stage accepted.
    EXPECT_EQ(requestsTo("changepwd.psp"), 0u);
}

TEST_F(SettingsDialogsTest, TheDoneButtonNeedsEightCharactersButTheReturnKeyComparesAnyEntry) {
    drive();
    secureDrive();
    auto first = open(kVLSettingsRowChangeWifiPassword);
    // The first stage's return key is always on, its button only from eight characters.
    ASSERT_TRUE(pf::UITestDriver::typeText(first->textField(), "abc1234"));
    EXPECT_FALSE(first->rightButton()->isEnabled());
    EXPECT_TRUE(first->isReturnKeyEnabled());
    // Typing appends to what is there: the eighth character turns abc1234 into abc12345, and the
    // button comes on.
    ASSERT_TRUE(pf::UITestDriver::typeText(first->textField(), "5"));
    EXPECT_TRUE(first->rightButton()->isEnabled());
    first->textField()->pressReturn();
    pf::UITestDriver::advance(0.5);
    auto again = top();
    ASSERT_NE(again, first);

    // Seven characters on the re-entry: Done is off, the return key still compares.
    EXPECT_FALSE(again->isReturnKeyEnabled());
    ASSERT_TRUE(pf::UITestDriver::typeText(again->textField(), "abc1234"));
    EXPECT_FALSE(again->rightButton()->isEnabled());
    // A real tap, unlike the handler call in enter, respects the disabled state: it returns false
    // and no alert follows.
    EXPECT_FALSE(again->rightButton()->tap());
    EXPECT_TRUE(queuedAlerts().empty());
    EXPECT_TRUE(again->isReturnKeyEnabled());
    again->textField()->pressReturn();
    pf::UITestDriver::advance(0.5);
    // Seven characters get the mismatch alert and not the one about length, so this path compares
    // the two entries without a length check first.
    EXPECT_EQ(queuedTitles(), std::vector<std::string>{kVLPasswordsDoNotMatch});
    EXPECT_EQ(top(), first);
}

TEST_F(SettingsDialogsTest, EveryThirdWrongPasswordOffersHelpAndTheCountStartsAgain) {
    drive();
    secureDrive();
    auto stage = open(kVLSettingsRowWifiPassword);
    ASSERT_TRUE(stage);
    // The same row opens different dialogs: with security on it asks for the password to turn it
    // off, on an open network it asks for a new one.
    ASSERT_EQ(stage->dialogType(), Dialog::kDialogTurnOff);
    const std::string hint = "Your password must contain at least eight characters; A-Z and 0-9 only.";
    EXPECT_EQ(stage->footerText(), hint);
    for (long attempt = 1; attempt <= 4; ++attempt) {
        SCOPED_TRACE(attempt);
        enter(stage, kDialogsOtherSecret);
        ASSERT_TRUE(answered(stage));
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(top(), stage);
        EXPECT_EQ(stage->textField()->text(), "");
        // The count after attempts 1 to 4 is 1, 2, 0, 1. The third resets it, brings the hint back
        // into the footer and queues the help alert; the others show the error in the footer and
        // queue nothing.
        EXPECT_EQ(stage->failedCount(), attempt == 3 ? 0 : attempt % 3);
        EXPECT_EQ(stage->footerText(), attempt == 3 ? hint : "Incorrect Password");
        const auto titles = queuedTitles();
        EXPECT_EQ(titles, attempt == 3 ? std::vector<std::string>{"Forgot Password?"} : std::vector<std::string>{});
        admintest::dropAlerts();
    }
    // The password has a valid form, so the dialog cannot tell that it is wrong; the device judged
    // all four attempts.
    EXPECT_EQ(requestsTo("disablePelloranEncryption.psp"), 4u);
    EXPECT_EQ(manager->serviceOK(), 1);

    // Another refusal is shown and the stage stays, the count untouched.
    device.refuse("disablePelloranEncryption.psp", 81);
    enter(stage, kDialogsOtherSecret);
    ASSERT_TRUE(answered(stage));
    EXPECT_EQ(queuedAlerts().size(), 1u);
    EXPECT_EQ(queuedAlerts().front().tag, 81);
    // Still the 1 left by the fourth attempt. Only the device's answer for a wrong password adds
    // to the count; code 81 is shown as an alert that carries it as its tag.
    EXPECT_EQ(stage->failedCount(), 1);
    EXPECT_EQ(top(), stage);
    // Too short: the alert, the text kept, nothing sent.
    admintest::dropAlerts();
    // The count so far is kept and compared again below, as earlier entries of this test did reach
    // the device.
    const std::size_t sent = requestsTo("disablePelloranEncryption.psp");
    enter(stage, "abc");
    EXPECT_EQ(queuedTitles(), std::vector<std::string>{"Not Enough Characters"});
    // Here the short entry stays in the field, whereas the dialogs for a name or a new password
    // empty it on a refusal.
    EXPECT_EQ(stage->textField()->text(), "abc");
    device.get("/__marker");
    EXPECT_EQ(requestsTo("disablePelloranEncryption.psp"), sent);
}

TEST_F(SettingsDialogsTest, TheRightPasswordTurnsSecurityOffAndTheDeviceIsPingedFiveSecondsLater) {
    drive();
    secureDrive();
    // Gives the simulated device the password that will be entered, so it accepts the request.
    device.familyControl("settings", pf::Dictionary{{"password", kDialogsSecret}});
    // The answer comes after the entry is done, so the 5 s count from a known moment of the manual clock.
    device.delay("disablePelloranEncryption.psp", 1.0);
    auto stage = open(kVLSettingsRowWifiPassword);
    ASSERT_TRUE(stage);
    enter(stage, kDialogsSecret);
    // Sending alone changes nothing: the service counts as up until the device has confirmed.
    ASSERT_EQ(manager->serviceOK(), 1);
    ASSERT_TRUE(answered(stage));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(manager->serviceOK(), 0);
    EXPECT_EQ(navigation->topViewController(), root);
    ASSERT_EQ(queuedAlerts().size(), 1u);
    // Clears the record so that a status request found below can only have been made after the
    // confirmation.
    device.clearRequests();
    // The two steps enclose the five seconds: at 4.9 there must be no ping, and at 4.9 + 0.2 = 5.1
    // it must be on its way.
    pf::test::advance(4.9);
    pf::test::runUntilIdle();
    device.get("/__marker");
    EXPECT_EQ(requestsTo("serviceStatus.psp"), 0u);
    pf::test::advance(0.2);
    pf::test::runUntilIdle();
    EXPECT_TRUE(until([&] { return requestsTo("serviceStatus.psp") >= 1; }));
    // The pings would otherwise go on after the test has what it needs.
    net->cancelPing();
    net->cancelWakeUpPing();
}

TEST_F(SettingsDialogsTest, ARefusedChangeIsShownThenTheFlowCloses) {
    drive();
    secureDrive();
    // The rename: the device's error, then back to the settings screen, no ping.
    device.refuse("changeSSID.psp", 81);
    auto rename = open(kVLSettingsRowChangeName);
    enter(rename, "Attic Loft");
    ASSERT_TRUE(answered(rename));
    pf::UITestDriver::advance(0.5);
    EXPECT_EQ(navigation->topViewController(), settings);
    EXPECT_EQ(manager->serviceOK(), 1);
    // Looks for the code among all queued alerts, so other alerts of the flow do not matter here.
    bool shown = false;
    for (const auto& q : queuedAlerts()) shown = shown || q.tag == 81;
    EXPECT_TRUE(shown);
    admintest::dropAlerts();

    // A password change with a code the device chose.
    device.familyControl("settings", pf::Dictionary{{"changepwdRefusal", 81}});
    auto first = open(kVLSettingsRowChangeWifiPassword);
    enter(first, kDialogsSecret);
    auto again = top();
    // The same text passes the comparison, which is what finally sends the change to the device
    // and lets it refuse.
    enter(again, kDialogsSecret);
    ASSERT_TRUE(answered(again));
    pf::UITestDriver::advance(0.5);
    EXPECT_EQ(navigation->topViewController(), settings);
    // A refused change leaves the connection as it was; compare the accepted one, after which the
    // service counts as lost.
    EXPECT_EQ(manager->serviceOK(), 1);
    shown = false;
    for (const auto& q : queuedAlerts()) shown = shown || q.tag == 81;
    EXPECT_TRUE(shown);
}

TEST_F(SettingsDialogsTest, OnlyTheStageThatSentTakesTheAnswer) {
    drive();
    secureDrive();
    auto stage = open(kVLSettingsRowWifiPassword);
    ASSERT_TRUE(stage);
    // Its own answer waits a second, so that the others are seen to leave the overlay up.
    device.delay("disablePelloranEncryption.psp", 1.0);
    enter(stage, kDialogsOtherSecret);
    // A rename's and a password change's answers are not this stage's.
    for (long action : {3L, 4L}) {
        // Posted by hand and marked as successful. If the stage took it for its own, it would
        // remove the overlay and treat the service as lost.
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            kVLNetManagerActionFinishedNotification, nullptr,
            pf::Dictionary{{"action", action}, {kVLRequestSuccessKey, true}});
        pf::UITestDriver::runUntilIdle();
        EXPECT_TRUE(stage->activityWindow());
        EXPECT_EQ(manager->serviceOK(), 1);
    }
    ASSERT_TRUE(answered(stage));
    // The stage still handles its own answer afterwards, and the wrong password is counted once.
    EXPECT_EQ(stage->failedCount(), 1);
}

TEST_F(SettingsDialogsTest, TheNameTravelsUrlEncoded) {
    drive();
    // Goes straight to the manager, so the dialog's checks on characters play no part and the
    // encoding is tested alone.
    manager->setNewSSID("Attic & Loft");
    ASSERT_TRUE(until([&] { return requestsTo("changeSSID.psp") == 1; }));
    for (const auto& r : device.requests()) {
        if (r.endpoint == "changeSSID.psp") {
            // The space becomes %20 and the ampersand %26. An ampersand sent as it is would end
            // the parameter and cut the name off after its first word.
            EXPECT_EQ(r.param("ssid")->raw, "Attic%20%26%20Loft");
            EXPECT_EQ(r.param("ssid")->value, "Attic & Loft");
        }
    }
}

TEST_F(SettingsDialogsTest, TheBaseUrlRowTakesOnlyAnHttpsAddressWithAHost) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // A value from elsewhere would spoil the comparison with the empty text that stands for
    // nothing stored.
    defaults->removeObjectForKey(kUserDefaultsTalmetDevelopmentBaseURL);
    auto cell = VLLabelAndTextFieldCell::initWithStyle(pf::TableViewCellStyle::Default, "Cell");
    cell->setIsVorrelURLCell(true);
    const struct {
        std::string text;
        bool taken;
    } cases[] = {
        {"https://dev.example.test/api/", true}, {"http://dev.example.test/", false}, {"https:///nohost", false},
        {"javascript:alert(1)", false},          {"file:///etc/passwd", false},       {"not a url", false}};
    // The address expected at any moment. As the first case is accepted, the refused ones after it
    // show that a bad entry leaves the earlier address in place. The third case has the right
    // scheme and fails for its empty host.
    std::string stored;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cell->textField()->setText(c.text);
        EXPECT_FALSE(cell->textFieldShouldReturn(cell->textField()));
        if (c.taken) stored = c.text;
        // An accepted address must reach both the stored defaults and the shared manager, so both
        // are compared after each entry.
        EXPECT_EQ(defaults->stringForKey(kUserDefaultsTalmetDevelopmentBaseURL).value_or(""), stored);
        EXPECT_EQ(VLVorrelConnectionManager::sharedInstance()->vorrelDefaultURL().value_or(""), stored);
    }
    // The defaults and the shared manager outlive this test, so the address is taken out of both.
    defaults->removeObjectForKey(kUserDefaultsTalmetDevelopmentBaseURL);
    VLVorrelConnectionManager::sharedInstance()->setVorrelDefaultURL(std::nullopt);
}

TEST_F(SettingsDialogsTest, NoPasswordIsLoggedStoredOrSentToAnalytics) {
    drive();
    secureDrive();
    device.familyControl("settings", pf::Dictionary{{"password", kDialogsSecret}});
    // A password change to kDialogsOtherSecret, then switching security off with kDialogsSecret.
    auto first = open(kVLSettingsRowChangeWifiPassword);
    enter(first, kDialogsOtherSecret);
    enter(top(), kDialogsOtherSecret);
    ASSERT_TRUE(until([&] { return requestsTo("changepwd.psp") == 1; }));
    // An accepted password change ends the service, so the second half has to connect again. This
    // also waits until the first flow is over.
    ASSERT_TRUE(until([&] { return manager->serviceOK() == 0; }));
    net->cancelPing();
    // Connecting again clears the request record, so the check at the end sees the second flow
    // only. The device's password is set anew after it.
    drive();
    secureDrive();
    device.familyControl("settings", pf::Dictionary{{"password", kDialogsSecret}});
    auto off = open(kVLSettingsRowWifiPassword);
    enter(off, kDialogsSecret);
    ASSERT_TRUE(answered(off));
    net->cancelPing();
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // Writes the defaults out before the preference files are read below.
    defaults->synchronize();

    // Collects every text to be searched: log lines, alerts, analytics hits with their fields, the
    // defaults as JSON, and the files on disk. A new channel that could carry a password belongs
    // in this list.
    std::vector<std::string> places = loggedLines();
    for (const auto& q : queuedAlerts()) places.push_back(q.title + q.message);
    for (const auto& hit : pf::Analytics::defaultTracker()->sentHits()) {
        places.push_back(hit.category + hit.action + hit.label);
        for (const auto& [k, v] : hit.fields) places.push_back(k + v);
    }
    places.push_back(
        pf::JSON::stringWithJSONObject(pf::Value(defaults->dictionaryRepresentation())).value_or("unwritable"));
    std::vector<std::string> files = {pf::Home::caches() + "/Local Content/Other/Media_App.txt"};
    // With an error code the iterator does not throw when the directory is missing; the loop then
    // has no entries.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(pf::Home::library() + "/Preferences", ec))
        files.push_back(entry.path().string());
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        places.push_back(text.str());
    }
    // Searches for each password in each text, as a part of it, so one embedded in a longer line
    // or an address is found too.
    for (const char* secret : {kDialogsSecret, kDialogsOtherSecret})
        for (const auto& place : places) EXPECT_EQ(place.find(secret), std::string::npos) << place;
    // They did reach the device.
    bool sent = false;
    // The search above would also succeed if no password had been used. This finds the one entered
    // to switch security off in a request, checking that the parameter exists before reading it.
    for (const auto& r : device.requests())
        sent = sent || (r.param("oldPassword") && r.param("oldPassword")->value == kDialogsSecret);
    EXPECT_TRUE(sent);
}

/// The dialogs over the notification store: an application delegate on a
/// temporary Model.sqlite that holds the notification entities.
class SettingsDialogsNotificationsTest : public SettingsDialogsTest {
protected:
    void SetUp() override {
        // The order matters: the entity adder must be registered before the delegate builds its
        // store, which the last line asks for, or the model would lack the notification entities.
        // The shared manager is reset first so that none from an earlier test stays in use.
        SettingsDialogsTest::SetUp();
        VLNotificationsManager::resetSharedInstance();
        VLAddObjectModelEntityAdder(VLAddNotificationModelEntities);
        storeDelegate = std::make_shared<VLPelloranAppDelegate>();
        VLAppDelegateProvider::setCurrent(storeDelegate);
        ASSERT_TRUE(storeDelegate->persistentStoreCoordinator());
    }
    void TearDown() override {
        // The shared manager goes first and pending work is run while the delegate is still
        // current; only then are the delegate and the entity adder removed, and the base fixture
        // last.
        VLNotificationsManager::resetSharedInstance();
        pf::test::runUntilIdle();
        VLAppDelegateProvider::setCurrent(nullptr);
        storeDelegate.reset();
        VLRemoveObjectModelEntityAdder(VLAddNotificationModelEntities);
        SettingsDialogsTest::TearDown();
    }
    /// Stores a message notification of the identifier type for the device.
    static void storeNotice(long identifierType, const std::string& deviceID) {
        // A failed assertion in a helper leaves only the helper. The test's own count of the
        // stored notices then stops it.
        ASSERT_TRUE(VLNotificationsManager::sharedInstance()->addNotificationWithData(
            pf::Dictionary{{kVLNotificationIdentifierTypeKey, stringFromNotificationIdentifierType(identifierType)},
                           {kVLNotificationTypeKey, stringFromNotificationType(kVLNotificationTypeAlert)},
                           {kVLNotificationDeviceIDKey, deviceID},
                           {kVLNotificationTitleKey, "Notice " + std::to_string(identifierType)},
                           {kVLNotificationMessageKey, "Message"}}));
    }
    // A fetch that fails counts as zero, just like an empty store, so the test first asserts that
    // the notices are there before it expects them to be gone.
    std::size_t storedNotices(long identifierType) {
        VLNotificationsPersistenceHandler handler;
        auto found = handler.fetchNotificationsForIdentifierType(identifierType, storeDelegate->managedObjectContext());
        return found ? found->size() : 0;
    }

    std::shared_ptr<VLPelloranAppDelegate> storeDelegate;
};

TEST_F(SettingsDialogsNotificationsTest, TurningThePasswordOnRemovesTheUnsecuredNetworkNotices) {
    // The network stays unsecured here, without secureDrive, so the password row opens the dialog
    // that turns security on.
    drive();
    // Two unsecured-network notices (this device's and another's) and one of another kind.
    storeNotice(kVLNotificationIdentifierTypeSecureWirelessNetwork, "UID-1");
    storeNotice(kVLNotificationIdentifierTypeSecureWirelessNetwork, "UID-OTHER");
    storeNotice(kVLNotificationIdentifierTypeSecureRouterConnection, "UID-1");
    ASSERT_EQ(storedNotices(kVLNotificationIdentifierTypeSecureWirelessNetwork), 2u);

    // Opened from the settings screen, not from the unsecured-network card.
    auto first = open(kVLSettingsRowWifiPassword);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->dialogType(), Dialog::kDialogTurnOn);
    EXPECT_FALSE(first->presentedByUnprotectedWiFiDialogSetPassword());
    enter(first, kDialogsSecret);
    auto again = top();
    ASSERT_TRUE(again && again != first);
    ASSERT_EQ(again->dialogType(), Dialog::kDialogTurnOnAgain);

    // A mismatch removes nothing.
    enter(again, kDialogsOtherSecret);
    EXPECT_EQ(top(), first);
    EXPECT_EQ(storedNotices(kVLNotificationIdentifierTypeSecureWirelessNetwork), 2u);
    admintest::dropAlerts();

    // The match: removed as the password is sent, before the device answers.
    device.delay("changepwd.psp", 1.0);
    enter(first, kDialogsSecret);
    again = top();
    ASSERT_TRUE(again && again != first);
    enter(again, kDialogsSecret);
    EXPECT_TRUE(again->activityWindow());
    // Two notices become none, including the one for another device: the removal goes by the kind
    // of notice and not by the device. The router notice stays, though it belongs to this device.
    EXPECT_EQ(storedNotices(kVLNotificationIdentifierTypeSecureWirelessNetwork), 0u);
    EXPECT_EQ(storedNotices(kVLNotificationIdentifierTypeSecureRouterConnection), 1u);
    ASSERT_TRUE(answered(again));
    // One request for the whole test, so the mismatch before it sent nothing.
    EXPECT_EQ(requestsTo("changepwd.psp"), 1u);
    net->cancelPing();
    net->cancelWakeUpPing();
}

}  // namespace

namespace {

class SettingsDialogsBadRepliesTest : public admintest::AdminTest {};

TEST_F(SettingsDialogsBadRepliesTest, EveryBadAnswerToATurnOffLeavesTheStageUsable) {
    // Each case gives a way to spoil the answer, the number of alerts it should queue and whether
    // the device stays silent. Only a proper refusal is shown as an alert.
    const struct {
        const char* name;
        std::function<void(pftest::SimDevice&)> impair;
        std::size_t alerts;
        bool silent;
    } cases[] = {
        {"refusal", [](pftest::SimDevice& d) { d.refuse("disablePelloranEncryption.psp", 81); }, 1, false},
        {"non-JSON", [](pftest::SimDevice& d) { d.answerNonJSON("disablePelloranEncryption.psp"); }, 0, false},
        {"closed", [](pftest::SimDevice& d) { d.closeConnection("disablePelloranEncryption.psp", -1); }, 0, false},
        {"silent", [](pftest::SimDevice& d) { d.holdUnanswered("disablePelloranEncryption.psp", -1); }, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use(settingstest::Kind::marrowind);
        secureDrive();
        admintest::dropAlerts();
        // The device is impaired once the connection stands, and only for the turn-off request, so
        // the way to the dialog is not affected.
        c.impair(device);
        auto settings = pushed(1);
        ASSERT_TRUE(tapRow(settings, kVLSettingsRowWifiPassword));
        pf::UITestDriver::advance(0.5);
        auto stage =
            std::dynamic_pointer_cast<VLSettingsDialogTableViewControlleriPhone>(navigation->topViewController());
        ASSERT_TRUE(stage);
        stage->textField()->setText(kDialogsOtherSecret);
        stage->rightBarButtonClicked();
        // The wait below ends when the overlay is gone, so it must be seen first; otherwise the
        // wait could succeed before anything was sent.
        ASSERT_TRUE(stage->activityWindow());
        ASSERT_TRUE(until([&] { return requestsTo("disablePelloranEncryption.psp") >= 1; }));
        // Only a silent device needs the manual clock to reach the time-out; moving it while an answer is on
        // its way could time the request out first.
        ASSERT_TRUE(c.silent ? pf::test::runUntil([&] { return !stage->activityWindow(); }, 300)
                             : pf::test::runUntilWoken([&] { return !stage->activityWindow(); }, 30));
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(navigation->topViewController(), stage);
        EXPECT_EQ(manager->serviceOK(), 1);
        // None of these answers says that the password was wrong, so none counts towards the offer
        // of help.
        EXPECT_EQ(stage->failedCount(), 0);
        EXPECT_EQ(admintest::queuedAlerts().size(), c.alerts);
        // Removes the impairment, so that the next case can connect as usual.
        device.reset();
    }
}

}  // namespace

namespace {

class SettingsDialogsFlowTest : public admintest::AdminTest {};

TEST_F(SettingsDialogsFlowTest, ALostServiceClosesAPresentedFlowButNotAPushedOne) {
    use(settingstest::Kind::marrowind);
    secureDrive();
    auto settings = pushed(1);
    ASSERT_TRUE(tapRow(settings, kVLSettingsRowWifiPassword));
    pf::UITestDriver::advance(0.5);
    // Kept to compare with after the loss. This stage lies on the settings screen in the main
    // navigation and must stay there when the service goes.
    auto pushedStage = navigation->topViewController();
    manager->setServiceOK(0);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(navigation->topViewController(), pushedStage);

    secureDrive();
    auto stage = VLSettingsDialogTableViewControlleriPhone::initWithDialogType(
        VLSettingsDialogTableViewControlleriPhone::kDialogTurnOff);
    // The same kind of dialog, now the first screen of its own navigation controller and presented
    // over the root. This way of opening it is what makes the lost service close it.
    auto container = pf::NavigationController::create(stage);
    root->presentViewController(container, false);
    pf::UITestDriver::advance(1);
    // The presentation is confirmed first, so that its absence at the end can only come from the
    // lost service.
    ASSERT_EQ(root->presentedViewController(), container);
    manager->setServiceOK(0);
    pf::UITestDriver::advance(1);
    EXPECT_FALSE(root->presentedViewController());
}

}  // namespace
