// The remote-access accounts list and the sign-in screen: the states the
// field events give, the format checks, the data-charges consent, the
// result of a relay sign-in (the bridge fake) and of a hosted one (the
// HTTPS fake of the service), what is stored where, and the sign-out.

#include <gtest/gtest.h>

#include "app/remoteaccess/VLRAAuthentication.h"

#include <filesystem>

#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/remoteaccess/VLRAAuthentication.h"
#include "app/foundation/VLNotificationCentreServices.h"
#include "app/settings/VLRemoteAccessLoginViewController.h"
#include "app/settings/VLRemoteAccessTableViewController.h"
#include "app/settings/VLZRVConnectionsTableViewController.h"
#include "app/settings/support/AdminTestSupport.h"
#include "app/settings/support/DeviceChoiceTestSupport.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/toolkit/VLBaseScreenRouting.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Analytics.h"
#include "platform/system/Keychain.h"
#include "platform/ui/Color.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "support/app/ServiceSeamDoubles.h"

namespace {

using Login = VLRemoteAccessLoginViewController;

// Keeps the user's answer twice: as a flag for the present state and as an entry in the call list,
// so a test can also count how often a refusal was passed on.
struct ConsentApplication : conntest::FakeApplication {
    void setAllowsCommunicationOverDataPlan(bool on) override {
        dataPlanAllowed = on;
        calls.push_back(on ? "allowDataPlan" : "refuseDataPlan");
    }
};

/// The catalogue's view of the connection: on cellular data, off Wi-Fi.
struct CellularFacts : NullAlertConnectionFacts {
    bool wifiUP() const override { return false; }
    bool dataPlanUP() const override { return true; }
};

// Counts the removals of the one notification that a sign-out is expected to clear.
struct CentreRecorder : VLNotificationCentreServices {
    int ferrowynRemoved = 0;
    void removeFerrowynNotification() override { ++ferrowynRemoved; }
};

class RemoteAccessSignInTest : public choicetest::DeviceChoiceTest {
protected:
    void SetUp() override {
        // The base set-up comes first, since the lines below work on the manager it provides and
        // put this fixture's doubles in place as the current providers.
        choicetest::DeviceChoiceTest::SetUp();
        // Each case starts with an empty keychain, and leaves one.
        pf::Keychain::useInMemoryStorage();
        VLConnectionApplicationProvider::setCurrent(consent);
        VLNotificationCentreServicesProvider::setCurrent(centre);
        // Hits and alerts outlive a single case. The tests compare the whole list of labels and
        // expect exactly one queued alert, so leftovers from an earlier case would break both
        // checks.
        pf::Analytics::defaultTracker()->clearSentHits();
        admintest::dropAlerts();
        // The accounts list opens a sign-in screen only when the internet is reachable; the case
        // that needs it offline switches this off itself.
        manager->setInternetReachable(true);
    }
    void TearDown() override {
        // The order matters. Alerts and screens go first, then the driver is reset and the queued
        // work runs while the doubles are still installed. Only after that are the providers
        // cleared and the base torn down, so a late callback does not meet a half-dismantled
        // fixture.
        admintest::dropAlerts();
        login.reset();
        accounts.reset();
        navigation.reset();
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
        VLNotificationCentreServicesProvider::setCurrent(nullptr);
        VLAlertConnectionFactsProvider::setCurrent(nullptr);
        pf::Keychain::useInMemoryStorage();
        choicetest::DeviceChoiceTest::TearDown();
    }

    /// The sign-in screen of the type pushed over the accounts list.
    void showLogin(long type) {
        // Opens the screen through the list's own method, so it sits on the navigation stack and
        // can pop back to the list. The cast yields null if something else is on top, and the
        // ASSERT reports it. Fatal assertions need a function returning void, which is why the
        // screen is handed over in the login field.
        accounts = VLRemoteAccessTableViewController::initWithNibName("VLRemoteAccessTableViewController");
        navigation = show(accounts);
        accounts->presentRemoteAccessViewControllerForType(type);
        pf::UITestDriver::runUntilIdle();
        login = std::dynamic_pointer_cast<Login>(navigation->topViewController());
        ASSERT_TRUE(login);
        ASSERT_TRUE(login->isViewLoaded());
    }
    void showAccounts() {
        accounts = VLRemoteAccessTableViewController::initWithNibName("VLRemoteAccessTableViewController");
        navigation = show(accounts);
    }
    // Moves the manual clock on after the tap, so that what follows the alert's dismissal has
    // happened when the caller looks. The result tells whether the button was there to tap, and
    // callers assert on it.
    static bool answer(const std::string& button) {
        const bool tapped = pf::UITestDriver::answerAlert(button);
        pf::UITestDriver::advance(0.5);
        return tapped;
    }
    // Typed text is added to what the field already holds: typing ".online" after "user@example"
    // gives the whole address. Use erase first to replace a text.
    void type(const std::shared_ptr<pf::TextField>& field, const std::string& text) {
        ASSERT_TRUE(pf::UITestDriver::typeText(field, text));
    }
    // Deletes one character at a time, as a user would, so the screen sees the edits. The field
    // keeps the focus afterwards; a caller that wants the state after leaving it must resign it.
    void erase(const std::shared_ptr<pf::TextField>& field) {
        field->becomeFirstResponder();
        while (!field->text().empty()) field->deleteBackward();
        pf::UITestDriver::runUntilIdle();
    }
    /// Both fields typed and the password's return key pressed.
    void signInWith(const std::string& user, const std::string& password) {
        // Expects both fields to be empty, since typing appends. The return key starts the sign-in
        // only if both texts pass the format checks; otherwise the screen stays as it is and no
        // login reaches the bridge.
        type(login->usernameTextField(), user);
        type(login->passwordTextField(), password);
        login->passwordTextField()->pressReturn();
        pf::UITestDriver::runUntilIdle();
    }
    // Collects the labels of the sign-in events in the order they were sent and passes over other
    // hits. Relay and hosted sign-ins share the action name, so the label alone tells the service
    // and the result. The category and the absent value are checked here for each event found.
    std::vector<std::string> eventLabels() {
        std::vector<std::string> labels;
        for (const auto& hit : pf::Analytics::defaultTracker()->sentHits())
            if (hit.type == pf::AnalyticsHit::Type::Event && hit.action == "Login to remote access") {
                EXPECT_EQ(hit.category, "Activity");
                EXPECT_FALSE(hit.value);
                labels.push_back(hit.label);
            }
        return labels;
    }
    std::shared_ptr<VLRemoteAccessConnectionManager> relay() {
        return VLRemoteAccessConnectionManager::sharedInstance();
    }
    static std::shared_ptr<pf::UserDefaults> standard() { return pf::UserDefaults::standardUserDefaults(); }
    bool borderIs(const std::shared_ptr<pf::TextField>& field, const std::shared_ptr<pf::Color>& colour) {
        return field->layer()->borderWidth() == 1 && field->layer()->borderColor()->isEqual(*colour);
    }

    std::shared_ptr<ConsentApplication> consent = std::make_shared<ConsentApplication>();
    std::shared_ptr<CentreRecorder> centre = std::make_shared<CentreRecorder>();
    // The three screens are null until showLogin or showAccounts fills them; showAccounts leaves
    // login null, so tests that use it must fetch a pushed sign-in screen themselves.
    std::shared_ptr<VLRemoteAccessTableViewController> accounts;
    std::shared_ptr<pf::NavigationController> navigation;
    std::shared_ptr<Login> login;
};

TEST_F(RemoteAccessSignInTest, FieldEventsWalkTheStatesAndEnableTheButtonOnlyForValidInput) {
    showLogin(Login::kRelayType);
    EXPECT_EQ(login->pf::ViewController::title(), "Halvorn Fenwold");
    EXPECT_EQ(login->signInState(), Login::Empty);
    EXPECT_TRUE(login->passwordTextField()->isSecureTextEntry());
    EXPECT_FALSE(login->signInButton()->isEnabled());
    const auto& user = login->usernameTextField();
    const auto& password = login->passwordTextField();

    struct Step {
        const char* name;
        std::function<void()> event;
        long state;
        bool enabled;
    };
    // The steps build on one another and cannot be reordered. The password grows from "pw1" to
    // "pw12", whose fourth character makes it valid, then to "pw12 x", which the space spoils, and
    // two deletions bring back "pw12". The state follows both the texts and the field that has the
    // focus.
    const Step steps[] = {
        {"begin the user name", [&] { user->becomeFirstResponder(); }, Login::UsernameInvalidEditing, false},
        {"a partial address", [&] { type(user, "user@example"); }, Login::UsernameInvalidEditing, false},
        {"a whole address", [&] { type(user, ".online"); }, Login::UsernameValidEditing, false},
        {"begin the password", [&] { password->becomeFirstResponder(); }, Login::PasswordInvalidEditing, false},
        {"three characters", [&] { type(password, "pw1"); }, Login::PasswordInvalidEditing, false},
        {"the fourth makes both valid", [&] { type(password, "2"); }, Login::Ready, true},
        {"a space never is", [&] { type(password, " x"); }, Login::PasswordInvalidEditing, false},
        {"taken back", [&] { password->deleteBackward(), password->deleteBackward(); }, Login::Ready, true},
        {"leaving the field", [&] { password->resignFirstResponder(); }, Login::Ready, true},
        {"a broken address on leaving",
         [&] {
             user->becomeFirstResponder();
             user->deleteBackward();
             type(user, "@");
             user->resignFirstResponder();
         },
         Login::UsernameRejected, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.event();
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(login->signInState(), s.state);
        EXPECT_EQ(login->signInButton()->isEnabled(), s.enabled);
    }
    EXPECT_TRUE(borderIs(user, halvornRedColor()));
    EXPECT_TRUE(user->textColor()->isEqual(*halvornRedColor()));

    // Ready shows the accepted looks and the product in the status line.
    erase(user);
    // The password field still holds "pw12" from the steps, so a corrected address is enough to
    // bring Ready back.
    type(user, "user@example.online");
    user->resignFirstResponder();
    EXPECT_EQ(login->signInState(), Login::Ready);
    EXPECT_TRUE(borderIs(user, highlightColor()));
    EXPECT_TRUE(borderIs(password, highlightColor()));
    EXPECT_EQ(login->signInInformationLabel()->text(), "Sign In to access your Halvorn Fenwold");
    EXPECT_TRUE(
        login->signInButton()->titleColorForState(pf::kControlStateNormal)->isEqual(*UIControlsHighlightTextColor()));

    // Both emptied and left: back to the start, titled "Sign in".
    erase(user);
    // Erasing the second field moves the focus into it. It has to be resigned as well, because an
    // empty field that is being edited counts as invalid editing and not as the start state.
    erase(password);
    password->resignFirstResponder();
    EXPECT_EQ(login->signInState(), Login::Empty);
    EXPECT_EQ(login->signInButton()->titleForState(pf::kControlStateNormal), "Sign in");
    EXPECT_EQ(login->signInInformationLabel()->text(), "");
    EXPECT_TRUE(borderIs(user, vorrelBorderColor()));
    EXPECT_FALSE(login->signInButton()->isEnabled());
}

TEST_F(RemoteAccessSignInTest, TheFormatChecksDecideWhetherASignInCanStart) {
    struct Case {
        const char* user;
        std::string password;
        bool starts;
    };
    // The lengths sit on both sides of the limits: 3 characters fail and 4 pass, 64 pass and 65
    // fail. A space spoils a password that is long enough, and an address needs a dot in its
    // domain part.
    const Case cases[] = {
        {"user@example.online", "abcd", true},   {"a.b-c+d@mail.example.co", std::string(64, 'p'), true},
        {"user@example", "abcd", false},         {"user@example.online", "abc", false},
        {"user@example.online", "ab cd", false}, {"user@example.online", std::string(65, 'p'), false},
        {"not an address", "abcd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + std::to_string(c.password.size()));
        showLogin(Login::kRelayType);
        // The bridge's record is emptied for each row, so the count below is 0 or 1 for this
        // attempt alone.
        bridge->clear();
        signInWith(c.user, c.password);
        EXPECT_EQ(bridge->count("login"), c.starts ? 1 : 0);
        EXPECT_EQ(login->signInState() == Login::SigningIn, c.starts);
        // Lets go of the screen and resets the driver, so the next row starts on a new screen with
        // nothing typed.
        login.reset();
        pf::UITestDriver::reset();
    }
}

TEST_F(RemoteAccessSignInTest, ARelaySignInStoresTheNameInTheDefaultsAndThePasswordOnlyInTheKeychain) {
    showLogin(Login::kRelayType);
    signInWith("user@example.online", "s3cret-pw");
    ASSERT_EQ(login->signInState(), Login::SigningIn);
    EXPECT_FALSE(login->usernameTextField()->isEnabled());
    EXPECT_TRUE(login->signInSpinner()->isAnimating());
    EXPECT_EQ(login->signInInformationLabel()->text(), "Signing in to your Halvorn Fenwold");
    ASSERT_EQ(bridge->credentials.size(), 1u);
    EXPECT_EQ(bridge->credentials[0], (std::pair<std::string, std::string>{"user@example.online", "s3cret-pw"}));

    // The fake bridge keeps the completion until the test calls it. That holds the screen in
    // SigningIn long enough to check the spinner and the locked field; success is reported only
    // now.
    bridge->logins.back()(true, nullptr);
    pf::test::runUntilIdle();
    EXPECT_EQ(login->signInState(), Login::SignedIn);
    EXPECT_FALSE(login->signInSpinner()->isAnimating());
    // The name is written to the app's own defaults and to the shared ones, and the tests read
    // both. The password lookup below needs this same name, as the keychain item is found by
    // service and user name together.
    EXPECT_EQ(standard()->stringForKey(kUserDefaultsRemoteAccessUsername), "user@example.online");
    EXPECT_EQ(remoteAccessUsername(*sharedUserDefaults()), "user@example.online");
    EXPECT_EQ(KeychainItemWrapper::passwordForService(kVLKeychainServiceNameSharedRemoteAccess, "user@example.online"),
              "s3cret-pw");
    EXPECT_EQ(relay()->state(), VLRemoteAccessConnectionManager::SignedIn);
    EXPECT_EQ(relay()->username(), "user@example.online");
    EXPECT_EQ(eventLabels(), std::vector<std::string>{"BrisolaRA_loginOK"});
    // The screen leaves: popped from the list it was pushed on.
    pf::UITestDriver::advance(1);
    EXPECT_EQ(navigation->topViewController(), accounts);

    // Nowhere in the settings or the log.
    for (const auto& defaults : {standard(), sharedUserDefaults()}) {
        defaults->synchronize();
        // Looks at every stored value instead of a known key, so a password saved under an
        // unexpected name would be found too. The description is searched so that values which are
        // not strings are covered as well.
        for (const auto& [key, value] : defaults->dictionaryRepresentation())
            EXPECT_EQ(value.description().find("s3cret-pw"), std::string::npos) << key;
    }
    EXPECT_EQ(pftest::readFile(LogFileName()).find("s3cret-pw"), std::string::npos);
}

TEST_F(RemoteAccessSignInTest, RefusedCredentialsEmptyThePasswordAndOtherErrorsKeepBoth) {
    // A code means something only together with its domain. 1085 is a refusal when the relay's
    // credentials server reports it, but a connection failure under the default domain, where 3 is
    // the refusal. Within the server's domain 1095 still counts as a connection failure, so the
    // domain alone does not decide either.
    struct Case {
        long code;
        long state;
        const char* status;
        const char* domain = "Kesp";
    };
    const char* relayServer = VLRAAuthentication::kServerFailureDomain;
    for (const Case& c : {Case{3, Login::Refused, "Incorrect user name or password"},
                          Case{-1001, Login::Unreachable, "Unable to connect to Halvorn Fenwold"},
                          Case{503, Login::Unreachable, "Unable to connect to Halvorn Fenwold"},
                          // The relay's credentials server: an unknown user, a wrong password, a mismatch.
                          Case{1000, Login::Refused, "Incorrect user name or password", relayServer},
                          Case{1085, Login::Refused, "Incorrect user name or password", relayServer},
                          Case{1130, Login::Refused, "Incorrect user name or password", relayServer},
                          Case{1095, Login::Unreachable, "Unable to connect to Halvorn Fenwold", relayServer},
                          Case{1085, Login::Unreachable, "Unable to connect to Halvorn Fenwold"}}) {
        SCOPED_TRACE(std::string(c.domain) + " " + std::to_string(c.code));
        const bool refused = c.state == Login::Refused;
        pf::Analytics::defaultTracker()->clearSentHits();
        showLogin(Login::kRelayType);
        signInWith("user@example.online", "s3cret-pw");
        // Calling back() on an empty vector is undefined, so a login that never started must stop
        // the test here. The list grows over the loop, and its last entry belongs to the present
        // case.
        ASSERT_FALSE(bridge->logins.empty());
        bridge->logins.back()(false, pf::Error::create(c.domain, c.code));
        pf::test::runUntilIdle();
        EXPECT_EQ(login->signInState(), c.state);
        EXPECT_EQ(login->signInInformationLabel()->text(), c.status);
        EXPECT_TRUE(login->signInInformationLabel()->textColor()->isEqual(*halvornRedColor()));
        EXPECT_EQ(login->usernameTextField()->text(), "user@example.online");
        // After a refusal the password has to be typed again, while a connection failure keeps it
        // so that the same attempt can be repeated. The user name stays in both cases.
        EXPECT_EQ(login->passwordTextField()->text(), refused ? "" : "s3cret-pw");
        EXPECT_TRUE(login->usernameTextField()->isEnabled());
        EXPECT_TRUE(login->signInButton()->isEnabled());
        EXPECT_EQ(eventLabels(), std::vector<std::string>{"BrisolaRA_loginFAIL"});
        EXPECT_FALSE(standard()->stringForKey(kUserDefaultsRemoteAccessUsername));
        EXPECT_FALSE(
            KeychainItemWrapper::passwordForService(kVLKeychainServiceNameSharedRemoteAccess, "user@example.online"));
        // A failed sign-in does not pop the screen as a successful one does; the user stays to
        // correct the input.
        EXPECT_EQ(navigation->topViewController(), login);
        login.reset();
        pf::UITestDriver::reset();
    }
}

TEST_F(RemoteAccessSignInTest, AReplyWithoutErrorWhileStillSignedOutIsNoSuccess) {
    showLogin(Login::kRelayType);
    signInWith("user@example.online", "s3cret-pw");
    // Neither success nor an error: the screen must treat this as a failed connection and not take
    // the missing error for a success.
    bridge->logins.back()(false, nullptr);
    pf::test::runUntilIdle();
    EXPECT_EQ(login->signInState(), Login::Unreachable);
    EXPECT_FALSE(standard()->stringForKey(kUserDefaultsRemoteAccessUsername));
    // Another screen's sign-in finishing does not move this one.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLRemoteAccessSignInNotificationFinished, nullptr);
    EXPECT_EQ(login->signInState(), Login::Unreachable);
}

TEST_F(RemoteAccessSignInTest, OnCellularDataTheConsentIsAskedAndOkRetriesWhileCancelDropsTheService) {
    // The phone's link-local interface answers over cellular data only.
    manager->stopWifiListen();
    // The flags are changed between stopping and restarting the listener, so that it starts out
    // with the cellular ones. The clock is then moved to let its delayed work run, and the two
    // assertions make sure the switch took place before the test relies on it.
    reachability->linkLocal = conntest::kCellularFlags;
    manager->startWifiListen();
    pf::UITestDriver::advance(3.1);
    pf::UITestDriver::advance(3.1);
    ASSERT_FALSE(manager->wifiUP());
    ASSERT_TRUE(manager->dataPlanUP());
    net->cancelWakeUpPing();
    // Set to 1 by hand so that the drop to 0 after Cancel can be seen. Alerts the network change
    // may have queued are thrown away next, since a single one is expected below.
    manager->setServiceOK(1);
    admintest::dropAlerts();
    // The alert catalogue asks its own provider for the connection facts, not the manager, so it
    // has to be told separately that the phone is on cellular data.
    VLAlertConnectionFactsProvider::setCurrent(std::make_shared<CellularFacts>());

    showLogin(Login::kRelayType);
    signInWith("user@example.online", "s3cret-pw");
    // The question comes before anything is sent: until the user answers, the bridge has seen no
    // login.
    EXPECT_EQ(bridge->count("login"), 0);
    auto queued = admintest::queuedAlerts();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].tag, 1026);
    EXPECT_EQ(queued[0].message, "You are connected through a cellular network. Data charges may apply.");
    ASSERT_TRUE(answer("Cancel"));
    EXPECT_EQ(bridge->count("login"), 0);
    EXPECT_EQ(manager->serviceOK(), 0);
    EXPECT_EQ(consent->count("refuseDataPlan"), 1);

    // Starts a second attempt with the texts still in the fields. This time Ok is enough: the
    // login is sent by the answer itself, without another press of the button.
    login->onLogin();
    ASSERT_TRUE(answer("Ok"));
    EXPECT_TRUE(consent->dataPlanAllowed);
    EXPECT_EQ(bridge->count("login"), 1);
    EXPECT_EQ(login->signInState(), Login::SigningIn);
}

TEST_F(RemoteAccessSignInTest, TheAccountsListShowsTheSignedInUserAndAsksBeforeSigningOut) {
    signIn({"Cellar"});
    // Put in place again after signIn, so that the calls counted below reach this double whatever
    // application the helper left as the current one.
    VLConnectionApplicationProvider::setCurrent(consent);
    setRemoteAccessUsername(*sharedUserDefaults(), std::string("anna@example.online"));
    // As the relay manager reads them at launch.
    relay()->setUsername(std::string("anna@example.online"));
    KeychainItemWrapper::setUsernameAndPasswordForService("anna@example.online", std::string("pw-anna"),
                                                          kVLKeychainServiceNameSharedRemoteAccess);
    // Switched on beforehand, so that the sign-out can be seen to switch it off.
    standard()->setBool(true, kUserDefaultsRemoteAccessSecureMode);
    showAccounts();
    ASSERT_EQ(accounts->tableView()->numberOfRowsInSection(0), 2);
    // Asks the list for a new cell on each call, so the same lambda shows the row's text both
    // before and after the sign-out.
    auto row = [&](long r) {
        return accounts->cellForRowAtIndexPath(accounts->tableView(), pf::IndexPath::indexPathForRow(r, 0));
    };
    EXPECT_EQ(row(0)->textLabel()->text(), "Halvorn Ostrel");
    EXPECT_EQ(row(0)->detailTextLabel()->text(), "Sign in");
    EXPECT_EQ(row(1)->textLabel()->text(), "Halvorn Fenwold");
    EXPECT_EQ(row(1)->detailTextLabel()->text(), "anna@example.online");
    EXPECT_EQ(accounts->heightForRowAtIndexPath(accounts->tableView(), pf::IndexPath::indexPathForRow(1, 0)), 80);

    // Selecting the row of a signed-in account does not open the sign-in screen at once. The list
    // notes which service the question is about and waits for the answer.
    pf::UITestDriver::selectRow(accounts->tableView(), pf::IndexPath::indexPathForRow(1, 0));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(accounts->signOutAlertViewServiceType(), 1);
    auto queued = admintest::queuedAlerts();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].tag, 1064);
    EXPECT_EQ(queued[0].message, "Sign out of Halvorn Fenwold Account anna@example.online?");
    ASSERT_TRUE(answer("Ok"));

    EXPECT_EQ(bridge->count("logout"), 1);
    EXPECT_EQ(relay()->state(), VLRemoteAccessConnectionManager::SignedOut);
    EXPECT_EQ(KeychainItemWrapper::passwordForService(kVLKeychainServiceNameSharedRemoteAccess, "anna@example.online"),
              "");
    EXPECT_FALSE(standard()->boolForKey(kUserDefaultsRemoteAccessSecureMode));
    // The sign-out keeps the user name. The sign-in screen opened afterwards uses it to fill in
    // its first field, so the user has only the password left to type.
    EXPECT_EQ(remoteAccessUsername(*sharedUserDefaults()), "anna@example.online");
    EXPECT_EQ(centre->ferrowynRemoved, 1);
    // No device of the account was in use: nothing more than the sign-in screen of the type.
    EXPECT_EQ(consent->count("popToRoot"), 0);
    auto pushed = std::dynamic_pointer_cast<Login>(navigation->topViewController());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->remoteAccessType(), Login::kRelayType);
    EXPECT_EQ(pushed->usernameTextField()->text(), "anna@example.online");
    navigation->popViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();
    // The row goes by the signed-in state and not by the stored name, which is still there.
    EXPECT_EQ(row(1)->detailTextLabel()->text(), "Sign in");
}

TEST_F(RemoteAccessSignInTest, SigningOutOfTheAccountInUseDropsTheServiceAndGoesBackToTheStart) {
    use(settingstest::Kind::nas);
    signIn({"Cellar"});
    VLConnectionApplicationProvider::setCurrent(consent);
    // The account's device is the one in use.
    bridge->connections.clear();
    // Choosing the device through the relay is what makes it the one in use. The bridge again
    // holds the completion, and once it is answered with true the manager has a selected device.
    // The record was emptied before, so the single entry is this request.
    relay()->connectToDevice(relay()->filteredWANDevices()[0], nullptr);
    ASSERT_EQ(bridge->connections.size(), 1u);
    bridge->connections.back()(true);
    pf::test::runUntilIdle();
    ASSERT_TRUE(relay()->selectedDevice());
    // Set after the connection is made, so that the 0 below can come only from the sign-out. The
    // wake-up ping is cancelled to keep it from working on the service state meanwhile.
    manager->setServiceOK(1);
    net->cancelWakeUpPing();
    showAccounts();
    // Called directly, past the confirming alert, which the accounts list test covers. With the
    // account's device selected, the sign-out also ends the service and returns to the root, where
    // that other test counts no return at all.
    accounts->signOutOfType(Login::kRelayType);
    EXPECT_EQ(manager->serviceOK(), 0);
    EXPECT_EQ(consent->count("popToRoot"), 1);
}

TEST_F(RemoteAccessSignInTest, WithoutTheInternetOrJoinedToTheDriveTheListAsksToConnectFirst) {
    showAccounts();
    // Taken offline after the list is shown: the check belongs to the moment of the tap. The same
    // tap works further down once the internet is back, without the list being opened again.
    manager->setInternetReachable(false);
    // The first row is under the navigation bar: selected as a tap on it would.
    accounts->didSelectRowAtIndexPath(accounts->tableView(), pf::IndexPath::indexPathForRow(0, 0));
    pf::UITestDriver::runUntilIdle();
    auto queued = admintest::queuedAlerts();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].tag, 1065);
    EXPECT_EQ(navigation->topViewController(), accounts);
    admintest::dropAlerts();

    manager->setInternetReachable(true);
    accounts->didSelectRowAtIndexPath(accounts->tableView(), pf::IndexPath::indexPathForRow(0, 0));
    pf::UITestDriver::runUntilIdle();
    auto pushed = std::dynamic_pointer_cast<Login>(navigation->topViewController());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->remoteAccessType(), Login::kHostedType);
    EXPECT_EQ(pushed->pf::ViewController::title(), "Halvorn Ostrel");
}

TEST_F(RemoteAccessSignInTest, SignedInTheScreenRefusesEditingAndItsSignOutAsksFirst) {
    signIn({"Cellar"});
    VLConnectionApplicationProvider::setCurrent(consent);
    setRemoteAccessUsername(*sharedUserDefaults(), std::string("anna@example.online"));
    showLogin(Login::kRelayType);
    EXPECT_EQ(login->signInState(), Login::SignedIn);
    EXPECT_EQ(login->signInInformationLabel()->text(), "Signed in to your Halvorn Fenwold");
    EXPECT_TRUE(login->signInInformationLabel()->textColor()->isEqual(*halvornLightGrayColor()));
    EXPECT_EQ(login->signInButton()->titleForState(pf::kControlStateNormal), "Sign out");
    EXPECT_TRUE(login->signInButton()->isEnabled());
    // While signed in the field turns the focus down, which also keeps the state from moving to an
    // editing one. The last line of the test shows that it accepts the focus again after the
    // sign-out.
    EXPECT_FALSE(login->usernameTextField()->becomeFirstResponder());
    EXPECT_EQ(login->signInState(), Login::SignedIn);

    // The one button both signs in and signs out, according to the state. Cancel must leave the
    // account untouched, and a second tap must ask again before Ok really ends the session.
    ASSERT_TRUE(pf::UITestDriver::tap(login->signInButton()));
    pf::UITestDriver::runUntilIdle();
    auto queued = admintest::queuedAlerts();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].tag, 1064);
    ASSERT_TRUE(answer("Cancel"));
    EXPECT_EQ(relay()->state(), VLRemoteAccessConnectionManager::SignedIn);
    ASSERT_TRUE(pf::UITestDriver::tap(login->signInButton()));
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(answer("Ok"));
    EXPECT_EQ(relay()->state(), VLRemoteAccessConnectionManager::SignedOut);
    EXPECT_EQ(bridge->count("logout"), 1);
    EXPECT_EQ(login->signInState(), Login::Empty);
    EXPECT_EQ(login->signInButton()->titleForState(pf::kControlStateNormal), "Sign in");
    EXPECT_TRUE(login->usernameTextField()->becomeFirstResponder());
}

}  // namespace

namespace {

// Two agents with different identifiers and serial numbers, so a test can tell which one was
// chosen. The line breaks are replaced when hostedRoute puts the text into a route.
const char* const kHostedAgents =
    R"([{"AgentId": "A1", "Name": "Office", "DeviceSerialNumber": "SN1", "DeviceName": "NAS one",
         "CloudServerBaseUrl": "https://relay1.vorrel.test/"},
        {"AgentId": "A2", "Name": "Home", "DeviceSerialNumber": "SN2", "DeviceName": "NAS two",
         "CloudServerBaseUrl": "https://relay1.vorrel.test/"}])";

// Builds the fake's route table as JSON, with the reply body as a string inside it. Quotes and
// backslashes are therefore escaped, so {"Name" becomes {\"Name\", and a line break, which a JSON
// string may not contain, becomes a space. Bodies must hold no other control characters.
std::string hostedRoute(const std::string& body, int status, double hang = 0) {
    std::string escaped;
    for (char c : body) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += (c == '\n') ? ' ' : c;
    }
    std::string route =
        R"({"/agents": {"auth": true, "status": )" + std::to_string(status) + R"(, "body": ")" + escaped + "\"";
    // Written as a whole number and left out when zero, so 3600 adds the entry while the default
    // leaves the route without a delay.
    if (hang > 0) route += R"(, "hang": )" + std::to_string(static_cast<long>(hang));
    return route + "}}";
}

/// The hosted sign-in against the HTTPS fake of the service.
class RemoteAccessHostedSignInTest : public RemoteAccessSignInTest {
protected:
    void SetUp() override {
        RemoteAccessSignInTest::SetUp();
        // The addresses are stored before any sign-in can read them. The two hosts differ, so a
        // request shows which address was used.
        standard()->setObject(std::string("https://service.vorrel.test/"), kUserDefaultsTalmetProductionBaseURL);
        standard()->setObject(std::string("https://dev.vorrel.test/"), kUserDefaultsTalmetDevelopmentBaseURL);
        service = std::make_unique<ratest::HostedService>();
    }
    void TearDown() override {
        // The fake was created last and goes first, before the base takes down the screens and the
        // connection doubles.
        service.reset();
        RemoteAccessSignInTest::TearDown();
    }
    /// Runs until the sign-in has its answer, the manual clock moving meanwhile (for time-outs).
    bool answered() {
        // Replies from the fake arrive in real time, but time-outs run on the manual clock, so
        // each round gives a little of both. At most 400 steps of 0.5 move that clock by 200,
        // which bounds the wait when no answer ever comes. The state is read once more at the end,
        // as the last step may have changed it.
        for (int i = 0; i < 400; ++i) {
            if (login->signInState() != Login::SigningIn) return true;
            wstest::runMainUntil([&] { return login->signInState() != Login::SigningIn; }, 0.05);
            pf::UITestDriver::advance(0.5);
        }
        return login->signInState() != Login::SigningIn;
    }
    /// Every file of the test's home and of the folders beside it that holds `secret`.
    std::vector<std::string> filesHolding(const std::string& secret) {
        std::vector<std::string> found;
        const std::filesystem::path home(home_.path());
        const std::string stem = home.filename().string();
        for (const auto& top : std::filesystem::directory_iterator(home.parent_path())) {
            // A search that must match at position 0 is a test for a prefix: with a home named
            // "case1", a neighbour named "case1-group" is searched too, while "other" is skipped.
            if (top.path().filename().string().rfind(stem, 0) != 0) continue;
            // With an error code the iterator does not throw on a folder it cannot open or
            // continue in; it becomes the end iterator, and the scan goes on with the next folder.
            std::error_code ec;
            for (auto it = std::filesystem::recursive_directory_iterator(top.path(), ec);
                 it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                if (!it->is_regular_file()) continue;
                if (pftest::readFile(it->path().string()).find(secret) != std::string::npos)
                    found.push_back(it->path().string());
            }
        }
        return found;
    }

    std::unique_ptr<ratest::HostedService> service;
};

TEST_F(RemoteAccessHostedSignInTest, AHostedSignInStoresTheNameAndTheKeychainPasswordAndListsTheAgents) {
    service->setRoutes(hostedRoute(kHostedAgents, 200));
    showLogin(Login::kHostedType);
    signInWith("user@example.online", "h0sted-pw");
    ASSERT_EQ(login->signInState(), Login::SigningIn);
    ASSERT_TRUE(answered());
    EXPECT_EQ(login->signInState(), Login::SignedIn);
    // Hosted accounts are kept under a different keychain service name from the relay's, so the
    // same address can have a password for each.
    EXPECT_EQ(KeychainItemWrapper::passwordForService(kVLKeychainServiceName, "user@example.online"), "h0sted-pw");
    EXPECT_EQ(standard()->stringForKey(kUserDefaultsTalmetUserName), "user@example.online");
    EXPECT_EQ(vorrelUsername(*sharedUserDefaults()), "user@example.online");
    EXPECT_EQ(VLVorrelConnectionManager::sharedInstance()->agents().size(), 2u);
    EXPECT_EQ(eventLabels(), std::vector<std::string>{"Vorrel_loginOK"});
    // The credentials went to the service's own host over HTTPS.
    const auto seen = service->requests();
    ASSERT_FALSE(seen.empty());
    // Counted so that the scheme and host checks in the loop cannot pass merely because no agent
    // request was seen.
    std::size_t agentRequests = 0;
    for (const auto& r : seen) {
        if (r.path != "/agents") continue;
        ++agentRequests;
        EXPECT_EQ(r.scheme, "https");
        EXPECT_EQ(r.host, "service.vorrel.test");
    }
    EXPECT_GE(agentRequests, 1u);

    // The password is in the keychain only: not in the settings files nor in the log.
    for (const auto& defaults : {standard(), sharedUserDefaults()}) defaults->synchronize();
    VLFileLog(VLLogLevelInfo, VLLogContextWebS, "flush marker");
    // The two scans belong together: finding no password means something only if the same search
    // does find the user name in the files written just before.
    EXPECT_TRUE(filesHolding("h0sted-pw").empty());
    EXPECT_FALSE(filesHolding("user@example.online").empty()) << "the scan sees the settings files";
}

TEST_F(RemoteAccessHostedSignInTest, RefusedUnavailableAndSilentServicesStoreNothing) {
    struct Case {
        const char* name;
        std::string route;
        long state;
    };
    // Only the refusal counts as wrong credentials. A 503 is an answer and the hanging route gives
    // none in time, yet both leave the user with a service that could not be reached.
    const Case cases[] = {
        {"refused", R"({"/agents": {"refuse": true, "body": "[]"}})", Login::Refused},
        {"503", hostedRoute("busy", 503), Login::Unreachable},
        {"hanging", hostedRoute("[]", 200, 3600), Login::Unreachable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Analytics::defaultTracker()->clearSentHits();
        service->setRoutes(c.route);
        showLogin(Login::kHostedType);
        signInWith("user@example.online", "h0sted-pw");
        ASSERT_EQ(login->signInState(), Login::SigningIn);
        ASSERT_TRUE(answered());
        EXPECT_EQ(login->signInState(), c.state);
        EXPECT_EQ(login->passwordTextField()->text(), c.state == Login::Refused ? "" : "h0sted-pw");
        // The credentials must not be saved when the sign-in starts, only once the service has
        // accepted them; all three failures have to leave both stores without an entry.
        EXPECT_FALSE(KeychainItemWrapper::passwordForService(kVLKeychainServiceName, "user@example.online"));
        EXPECT_FALSE(standard()->stringForKey(kUserDefaultsTalmetUserName));
        EXPECT_EQ(eventLabels(), std::vector<std::string>{"Vorrel_loginFAIL"});
        login.reset();
        pf::UITestDriver::reset();
        // Runs the work the closed screen may have queued, so that it does not spill into the next
        // row's sign-in.
        pf::test::runUntilIdle();
    }
}

TEST_F(RemoteAccessHostedSignInTest, AStoredAccountTheServiceRefusesOpensTheSignInOverTheUsersScreen) {
    installBaseScreenRouting();
    auto delegate = std::make_shared<VLPelloranAppDelegate>();
    auto root = pf::ViewController::create();
    pf::UITestDriver::showRoot(root);
    delegate->setBrowseScreen(root);
    VLAppDelegateProvider::setCurrent(delegate);
    // Looks inside a navigation controller if one was presented. The casts pass null through, so
    // the result is null both when nothing is presented and when it is some other screen.
    const auto presentedLogin = [&]() -> std::shared_ptr<VLRemoteAccessLoginViewController> {
        auto presented = root->presentedViewController();
        if (auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(presented))
            presented = navigation->topViewController();
        return std::dynamic_pointer_cast<VLRemoteAccessLoginViewController>(presented);
    };
    const auto hosted = VLVorrelConnectionManager::sharedInstance();

    // A service that does not answer in time is no refusal: no sign-in screen.
    service->setRoutes(hostedRoute("[]", 200, 3600));
    // The agents are requested straight from the manager, as for a stored account, while no
    // sign-in screen is open.
    hosted->getVorrelAgentsForUsername(std::string("user@example.online"), std::string("h0sted-pw"), false);
    // The same mix of real time and manual clock as in answered(), but it watches the running
    // request, because that helper reads the login field, which is null here.
    for (int i = 0; i < 400 && VLVorrelConnectionManager::runningRequest(); ++i) {
        wstest::runMainUntil([] { return !VLVorrelConnectionManager::runningRequest(); }, 0.05);
        pf::UITestDriver::advance(0.5);
    }
    ASSERT_FALSE(VLVorrelConnectionManager::runningRequest());
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());

    service->setRoutes(R"({"/agents": {"refuse": true, "body": "[]"}})");
    hosted->getVorrelAgentsForUsername(std::string("user@example.online"), std::string("h0sted-pw"), false);
    // A refusal is a real reply, so waiting on the main loop is enough and the manual clock need
    // not move.
    ASSERT_TRUE(wstest::runMainUntil([] { return !VLVorrelConnectionManager::runningRequest(); }));
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(presentedLogin());
    EXPECT_TRUE(hosted->agents().empty());

    // The fixture's own tear-down does not clear these three, so they are cleared here, before the
    // delegate and the root screen go out of scope and a later case could reach them.
    VLAppDelegateProvider::setCurrent(nullptr);
    VLConnectionScreensProvider::setCurrent(nullptr);
    VLBaseScreenRoutingProvider::setCurrent(nullptr);
    pf::UITestDriver::reset();
    pf::test::runUntilIdle();
}

}  // namespace

namespace {

TEST_F(RemoteAccessHostedSignInTest, ChoosingAListedAgentSelectsItWritesOnlyTheStandardDefaultsAndWakesTheDevice) {
    service->setRoutes(hostedRoute(kHostedAgents, 200));
    // The list of agents has to be complete before the screen is created, since the rows below are
    // looked up in its data source.
    VLVorrelConnectionManager::sharedInstance()->getVorrelAgentsForUsername("user@example.online", "h0sted-pw", false);
    ASSERT_TRUE(wstest::runMainUntil([] { return !VLVorrelConnectionManager::runningRequest(); }));
    pf::test::runUntilIdle();
    ASSERT_EQ(VLVorrelConnectionManager::sharedInstance()->agents().size(), 2u);
    // Clears away any ping started so far, so that the one checked after the selection comes from
    // choosing the device.
    net->cancelWakeUpPing();

    auto root = pf::ViewController::create();
    show(root);
    auto screen = VLZRVConnectionsTableViewController::create();
    root->presentViewController(pf::NavigationController::create(screen), false, nullptr);
    pf::UITestDriver::runUntilIdle();
    // The list also holds entries that are not remote, so the row is searched for by the agent's
    // identifier. It stays -1 if nothing matches, and the assertion stops the test before the
    // value is used as an index.
    long row = -1;
    for (std::size_t i = 0; i < screen->dataSource().size(); ++i)
        if (screen->dataSource()[i].remote && screen->dataSource()[i].remote->ID == "A2") row = static_cast<long>(i);
    ASSERT_GE(row, 0);
    EXPECT_EQ(
        screen->cellForRowAtIndexPath(screen->tableView(), pf::IndexPath::indexPathForRow(row, 2))->textLabel()->text(),
        "Home (Remote)");

    // Both stores start with the same marker, so a write to either shows up: the standard one must
    // change to the chosen device's serial number and the shared one must still hold the marker.
    standard()->setObject(std::string("kept"), kUserDefaultsPrefferedZRVDevice);
    sharedUserDefaults()->setObject(std::string("kept"), kUserDefaultsPrefferedZRVDevice);
    consent->reestablishing = true;
    pf::UITestDriver::selectRow(screen->tableView(), pf::IndexPath::indexPathForRow(row, 2));
    pf::UITestDriver::runUntilIdle();
    const auto& selected = VLVorrelConnectionManager::sharedInstance()->selectedAgent();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->ID, "A2");
    EXPECT_EQ(standard()->stringForKey(kUserDefaultsPrefferedZRVDevice), "SN2");
    EXPECT_EQ(sharedUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "kept");
    EXPECT_TRUE(consent->reestablishing) << "the hosted switch leaves the flag alone";
    EXPECT_GE(bridge->count("disconnect"), 1);
    // The ping may already be running or still be waiting for its delay, depending on how far the
    // queued work got; either one shows that the device is being woken.
    EXPECT_TRUE(net->wakeUpPingUtility() || net->pendingDelayedCalls("wakeUpPing") > 0);
    // The ping to the agent ends before it is cancelled (not in the middle of its TLS handshake).
    EXPECT_TRUE(wstest::runMainUntil([&] {
        // Counts as ended when there is no ping, when it has no request yet, or when its request
        // has finished, so the wait also ends if nothing was ever sent.
        const auto ping = net->wakeUpPingUtility();
        const auto request = ping ? ping->request() : nullptr;
        return !request || request->isFinished();
    }));
    net->cancelWakeUpPing();
    screen.reset();
}

}  // namespace
