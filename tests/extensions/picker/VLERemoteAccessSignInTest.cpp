// The extensions' remote-access screens driven as a user would: the options
// screen over a device choice screen, the sign-in screen it opens, the relay
// sign-in against the relay kit's credentials server and the pass-through one
// against the hosted service's HTTPS fake; what is stored is read back by
// another extension process with an access group of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "PickerLoopbackWiFi.h"
#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "extensions/picker/VLEFolderContentViewController.h"
#include "extensions/picker/VLEPickerStoryboard.h"
#include "extensions/picker/VLERemoteAccessLoginController.h"
#include "extensions/picker/VLERemoteAccessOptionsController.h"
#include "extensions/picker/VLERemoteAccessStoryboard.h"
#include "extensions/shared/ExtRelayTestSupport.h"
#include "extensions/shared/PassThroughServiceSupport.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEDeviceManager+Relay.h"
#include "extensions/shared/VLEVorrelConnectivity.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/net/ServiceDiscovery.h"
#include "platform/system/Keychain.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/UITestDriver.h"

using namespace extrelaytest;

namespace {

// Opens the encrypted keychain file in this process and in the probe process; both must be given
// the same key.
constexpr char kSignInKeychainKey[] = "0123456789abcdef0123456789abcdef";
// The user and the password both pass the sign-in screen's format checks, so typing them enables
// the button.
constexpr char kSignInUser[] = "user@example.test";
constexpr char kSignInPassword[] = "secret-pass";
// showOptions registers its storyboard under this name and looks it up by the same name.
constexpr char kSignInMainStoryboard[] = "SignInTestMain";

/// The device choice screen's part in the flow: it opens the options and takes the way back.
class SignInChoiceScreen : public VLEBaseViewController {
public:
    std::shared_ptr<VLEDeviceManager> manager;
    int unwinds = 0;
    // Hands the manager on while the segue is prepared, before the options screen is shown. For
    // any other destination the cast gives null and nothing is set.
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override {
        VLEBaseViewController::prepareForSegue(segue, sender);
        if (auto options =
                std::dynamic_pointer_cast<VLERemoteAccessOptionsController>(segue->destinationViewController()))
            options->deviceManager = manager;
    }
    bool canPerformUnwindSegueAction(const std::string& action, const std::shared_ptr<pf::ViewController>&,
                                     const pf::ObjectPtr&) override {
        // Accepts the sign-in screen's way back and no other unwind action.
        return action == kVLEUnwindFromRemoteAccessLoginAction;
    }
    void performUnwindSegueAction(const std::string&, const std::shared_ptr<pf::StoryboardSegue>&) override {
        // A count and not a flag, so that going back twice for one sign-in would be seen.
        ++unwinds;
    }
};

/// What another extension process reads back: "<user or -> <password or ->".
std::string readBackInAnotherProcess(const std::string& kind) {
    // The probe is given the same home folder, keychain file and key, and the kind to read. It
    // shares no memory with this process, so its answer proves that the credentials were written
    // out and not merely cached.
    pftest::ChildProcess probe(
        std::vector<std::string>{PELLORAN_EXT_STORAGE_PROBE, "read-credentials", pf::Home::root(),
                                 pf::Home::root() + "-Keychain/keychain", kSignInKeychainKey, kind},
        true);
    return probe.readLine();
}

// Joins the relay kit's credentials server with an HTTPS service for the pass-through kind, and
// gives both one device manager with the relay installed on it. Each case walks the screens from
// the device choice on.
class RemoteAccessScreensTest : public ExtRelayFixture {
protected:
    void SetUp() override {
        ExtRelayFixture::SetUp();
        // A skip or a fatal failure in the base's SetUp returns from that function alone, so this
        // one has to check and stop by itself.
        if (IsSkipped() || HasFatalFailure()) return;
        // In the kit's network, which the case runs in; a case per process, so the
        // trust store is named before any transfer thread reads it.
        service_ = std::make_unique<passthroughtest::PassThroughService>("hosted");
        ::setenv("SSL_CERT_FILE", service_->certificatePath().c_str(), 1);
        ASSERT_TRUE(service().running());
        pf::UITestDriver::reset();
        service().useAsService();
        // A file and not memory, since the probe process has to open the same keychain. It lies
        // beside the home folder, at the path readBackInAnotherProcess passes on.
        ASSERT_TRUE(pf::Keychain::useEncryptedFile(pf::Home::root() + "-Keychain/keychain", kSignInKeychainKey));
        // The picker has a group of its own and the shared one. The probe's own group is a
        // different one, so it can read just what was stored for the shared group.
        pf::Keychain::setAccessGroups({"PICK3.com.halvorn.pelloran.picker", KeychainItemWrapper::sharedAccessGroup()});
        manager = VLEDeviceManager::create();
        // A change of the current device has no effect here, which keeps the cases to signing in.
        manager->setCurrentDeviceReaction([](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
        // Installed on the manager and therefore released before it in TearDown.
        relay = VLEDeviceManagerRelay::install(*manager);
    }
    void TearDown() override {
        // A case that ends early may leave a sign-in held at the server. The override uses this
        // fixture's mutex and flag, so it is taken out and the waiting thread let go before
        // anything else is taken down.
        credentials_->setOverride(nullptr);
        release();
        navigation.reset();
        choice.reset();
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
        relay.reset();
        manager.reset();
        // Turns the keychain back to memory once the manager and the relay are gone, so nothing
        // more goes to this case's file.
        pf::Keychain::useInMemoryStorage();
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kUserDefaultsTalmetProductionBaseURL);
        ExtRelayFixture::TearDown();
        // Destroyed last, after the base fixture and everything that could still send it a
        // request.
        service_.reset();
    }
    // Valid once SetUp has passed its skip check and until TearDown; outside that time the pointer
    // is null.
    passthroughtest::PassThroughService& service() { return *service_; }

    /// The device choice screen with the options screen pushed over it.
    std::shared_ptr<VLERemoteAccessOptionsController> showOptions() {
        // Builds a small storyboard with the choice screen as its first scene and one segue to the
        // options. A second call in the same case replaces choice and navigation, so the unwind
        // count starts at 0 again.
        pf::Storyboard::Definition d;
        d.initialScene = "Choice";
        d.scenes = {{"Choice", [] { return std::make_shared<SignInChoiceScreen>(); }}};
        d.segues = {{"Choice",
                     kVLShareExtensionSegueIdentifierGoToLoginFlow,
                     kVLERemoteAccessOptionsSceneIdentifier,
                     pf::SegueKind::Show,
                     {}}};
        // The remote-access scenes are added before the definition is moved into the registry.
        addRemoteAccessScenes(d);
        pf::Storyboard::registerStoryboard(kSignInMainStoryboard, std::move(d));
        choice = std::dynamic_pointer_cast<SignInChoiceScreen>(
            pf::Storyboard::storyboardWithName(kSignInMainStoryboard)->instantiateInitialViewController());
        EXPECT_TRUE(choice);
        // ASSERT needs a function that returns void, so here a failed EXPECT is followed by a null
        // return, and the callers assert on the result.
        if (!choice) return nullptr;
        // The manager must be set before the segue runs, because prepareForSegue passes on
        // whatever the choice screen holds then.
        choice->manager = manager;
        navigation = pf::NavigationController::create(choice);
        pf::UITestDriver::showRoot(navigation);
        pf::UITestDriver::runUntilIdle();
        choice->performSegueWithIdentifier(kVLShareExtensionSegueIdentifierGoToLoginFlow, nullptr);
        pf::UITestDriver::advance(1);
        return std::dynamic_pointer_cast<VLERemoteAccessOptionsController>(navigation->topViewController());
    }
    /// The sign-in screen of a kind, opened by a tap on the kind's row.
    std::shared_ptr<VLERemoteAccessLoginController> openLogin(unsigned long kind) {
        auto options = showOptions();
        EXPECT_TRUE(options);
        if (!options) return nullptr;
        // The title labels lead to the rows: the tap goes to the label's superview, not to the
        // label.
        auto row = kind == kVLERemoteAccessRelay ? options->brisolaDisplayTitleLabel : options->talmetDisplayTitleLabel;
        EXPECT_TRUE(pf::UITestDriver::tap(row->superview()));
        pf::UITestDriver::advance(1);
        return std::dynamic_pointer_cast<VLERemoteAccessLoginController>(navigation->topViewController());
    }
    // typeText adds to what is there, so the field is emptied first. The text is typed and not
    // set, which lets the screen's checks run as they do for a user.
    static void retype(const std::shared_ptr<pf::TextField>& field, const std::string& text) {
        field->setText("");
        EXPECT_TRUE(pf::UITestDriver::typeText(field, text));
    }
    /// The sign-in requests the credentials server has had.
    size_t signInRequests() {
        size_t n = 0;
        // The comparison adds 1 for each GCRQ frame; frames with other codes do not count as
        // sign-ins.
        for (const auto& frame : credentials_->requests()) n += frame.code == "GCRQ";
        return n;
    }
    /// Holds every sign-in request at the server until `release`.
    void holdSignIns() {
        // Blocks the server's handling of a sign-in and not the main loop, so the screens can be
        // used meanwhile. The empty bytes returned leave the server to give its usual answer.
        credentials_->setOverride([this](const kesptest::FakeCredentialsServer::Frame& frame) {
            if (frame.code == "GCRQ") {
                std::unique_lock<std::mutex> l(holdMutex_);
                // Waiting on the flag means that a release that comes first is not missed. The
                // 30-second limit keeps a forgotten release from hanging the server.
                holdCv_.wait_for(l, std::chrono::seconds(30), [&] { return released_; });
            }
            return kesptest::Bytes{};
        });
    }
    void release() {
        {
            std::lock_guard<std::mutex> l(holdMutex_);
            // The flag is set under the lock that the waiting side checks it with. It is not
            // cleared again, so a fixture can hold sign-ins once; later ones pass straight
            // through.
            released_ = true;
        }
        holdCv_.notify_all();
    }
    // False when the limit passes without a way back, which is also how a failed sign-in shows
    // here.
    bool waitForUnwind() {
        return pf::test::runUntilWoken([this] { return choice->unwinds > 0; }, 60);
    }
    // Says just that no sign-in is running, which is equally true before one starts and after one
    // succeeds. Call it after the press and check the outcome separately.
    bool waitForFailure(const std::shared_ptr<VLERemoteAccessLoginController>& login) {
        return pf::test::runUntilWoken([&] { return !login->isSigningIn(); }, 60);
    }
    // The two kinds keep their user names under separate entries, and an absent name comes back as
    // none. The shared defaults are asked for anew at each call.
    static std::optional<std::string> storedUser(unsigned long kind) {
        auto shared = sharedUserDefaults();
        return kind == kVLERemoteAccessRelay ? remoteAccessUsername(*shared) : vorrelUsername(*shared);
    }

    std::shared_ptr<VLEDeviceManager> manager;
    std::shared_ptr<VLEDeviceManagerRelay> relay;
    std::shared_ptr<SignInChoiceScreen> choice;
    std::shared_ptr<pf::NavigationController> navigation;

private:
    std::unique_ptr<passthroughtest::PassThroughService> service_;
    // Guards released_, which the test sets and the held sign-in waits on.
    std::mutex holdMutex_;
    std::condition_variable holdCv_;
    bool released_ = false;
};

}  // namespace

TEST_F(RemoteAccessScreensTest, TheOptionsExplainRemoteAccessAndShowTheKindsSignInState) {
    auto options = showOptions();
    ASSERT_TRUE(options);
    // Three paragraphs with a blank line between them and three line breaks after the last one.
    EXPECT_EQ(options->infoTextView->text(), std::string(kVLERemoteAccessInfoFirstParagraph) + "\n\n" +
                                                 kVLERemoteAccessInfoSecondParagraph + "\n\n" +
                                                 kVLERemoteAccessInfoThirdParagraph + "\n\n\n");
    EXPECT_TRUE(options->infoTextView->isScrollEnabled());
    EXPECT_EQ(options->backBarView->alpha(), 0) << "the navigation bar's back button is shown";
    EXPECT_EQ(options->spaceToTopConstraint->constant(), 64 - 44);
    const std::string screen = pf::UITestDriver::screenText();
    for (const char* text : {"Halvorn Fenwold", "Halvorn Ostrel", "Sign in"})
        EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    // With no kind signed in, both rows offer the sign-in instead of a user name.
    EXPECT_EQ(options->brisolaSignInLabel->text(), "Sign in");
    EXPECT_EQ(options->talmetSignInLabel->text(), "Sign in");
}

// Checks the rules of the two fields at their edges, and that a press with bad input says so
// without reaching the server.
TEST_F(RemoteAccessScreensTest, TheFormatChecksDecideWhileTypingWhetherSignInCanStart) {
    auto login = openLogin(kVLERemoteAccessRelay);
    ASSERT_TRUE(login);
    EXPECT_NE(pf::UITestDriver::screenText().find("navigation bar: <\"\" \"Remote Access\""), std::string::npos)
        << "the back button without a title\n"
        << pf::UITestDriver::screenText();
    EXPECT_EQ(login->backBarView->alpha(), 0) << "its own back bar gives way to the navigation bar's";
    EXPECT_TRUE(login->passwordTextField->isSecureTextEntry());
    EXPECT_EQ(login->usernameTextField->placeholder(), "User name");
    EXPECT_EQ(login->passwordTextField->placeholder(), "Password");
    ASSERT_TRUE(login->usernameTextField->leftView());
    EXPECT_EQ(login->usernameTextField->leftView()->frame().size, (pf::Size{10, 40}));
    EXPECT_EQ(login->usernameTextField->leftViewMode(), pf::TextFieldViewMode::Always);
    EXPECT_FALSE(login->signInButton->isEnabled());

    const struct {
        const char* user;
        const char* password;
        bool valid;
    } cases[] = {
        {"a@b.cd", "abcd", true},        {"a@b.c", "abcd", false},     // five characters, e-mail form or not
        {"ab@c.de", "abc", false},       {"ab@c.de", "ab cd", false},  // three characters; a space
        {"not-an-email", "abcd", false}, {"ab@c.de", "secret", true},
    };
    // Each row is judged after both fields have been typed again, so what a half-typed row shows
    // in between does not matter.
    for (const auto& c : cases) {
        retype(login->usernameTextField, c.user);
        retype(login->passwordTextField, c.password);
        EXPECT_EQ(login->signInButton->isEnabled(), c.valid) << c.user << " / " << c.password;
        EXPECT_TRUE(login->usernameTextField->textColor()->isEqual(
            *(c.valid ? pf::Color::blackColor() : pf::Color::darkGrayColor())))
            << c.user << " / " << c.password;
    }

    // Valid as soon as the fourth character of the password is typed.
    retype(login->usernameTextField, "ab@c.de");
    retype(login->passwordTextField, "abc");
    EXPECT_FALSE(login->signInButton->isEnabled());
    // "abc" plus "d" makes four characters and enables the button; deleting one brings it back to
    // three and disables it.
    ASSERT_TRUE(pf::UITestDriver::typeText(login->passwordTextField, "d"));
    EXPECT_TRUE(login->signInButton->isEnabled());
    ASSERT_TRUE(login->passwordTextField->deleteBackward());
    EXPECT_FALSE(login->signInButton->isEnabled());

    // Sign in with what does not pass: the status asks for valid credentials, nothing starts.
    login->signInButtonAction();
    // The action was called directly, since the button is disabled and a tap would not get this
    // far.
    EXPECT_EQ(login->loginStatusLabel->text(), login->signInValidCredString);
    EXPECT_EQ(login->signInValidCredString, "Sign In to access your " + login->title());
    EXPECT_FALSE(login->isSigningIn());
    login->usernameTextField->setText("");
    login->passwordTextField->setText("");
    // Two empty fields are a case of their own: the status is cleared and the message from the
    // press before does not stay.
    login->signInButtonAction();
    EXPECT_EQ(login->loginStatusLabel->text(), "") << "both fields empty";
    // Covers the whole case: neither the typing nor the two presses sent a sign-in.
    EXPECT_EQ(signInRequests(), 0u);
}

// Follows one relay sign-in from the press to the stored credentials and checks the half-way
// state, which is over too soon to be looked at from outside.
TEST_F(RemoteAccessScreensTest, ARelaySignInStartsOnceStoresTheUserAndThePasswordForTheOtherExtensions) {
    addAccount(kSignInUser, kSignInPassword, false);
    auto login = openLogin(kVLERemoteAccessRelay);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->usernameTextField->text(), "") << "nothing stored yet";
    retype(login->usernameTextField, kSignInUser);
    retype(login->passwordTextField, kSignInPassword);
    // As the sign-in starts: the screen shows it, and a second press starts nothing.
    struct Seen {
        // A copy of what the screen showed at the moment the sign-in started, taken in the
        // observer and checked after the sign-in is over.
        bool signingIn = false, buttonEnabled = true, spinning = false;
        std::string status;
    };
    // Stays empty if the signing-in state was never reported, which the check after the wait would
    // catch.
    std::optional<Seen> seen;
    auto observation = relay->remoteLogin()->observe(
        kPNXERemoteConnectionLoginStateKey, pf::KeyValueObservingOptionNew,
        [&](pf::Observable*, const pf::Dictionary& change) {
            // The observer also hears of the later states; they are skipped, so the snapshot keeps
            // the values from the start.
            if (change[pf::kKeyValueChangeNewKey].integerValue() != PNXERemoteConnectionLogin::kSigningIn) return;
            seen = Seen{login->isSigningIn(), login->signInButton->isEnabled(),
                        login->signInActivityIndicator->isAnimating(), login->loginStatusLabel->text()};
            // The second press comes from inside the notification, while the first sign-in is
            // under way. The snapshot is taken before it, so it shows the effect of the first
            // press alone.
            login->signInButtonAction();
        });
    ASSERT_TRUE(pf::UITestDriver::tap(login->signInButton));
    ASSERT_TRUE(waitForUnwind());
    // The observer refers to local variables and is not needed past this point.
    observation.reset();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->signingIn);
    EXPECT_EQ(seen->status, "Signing in to your Halvorn Fenwold");
    EXPECT_FALSE(seen->buttonEnabled);
    EXPECT_TRUE(seen->spinning);
    // Time for a second sign-in or a second way back to show up before both are counted.
    pf::UITestDriver::advance(1);
    EXPECT_EQ(signInRequests(), 1u);
    EXPECT_EQ(choice->unwinds, 1);
    EXPECT_EQ(navigation->topViewController(), choice);
    EXPECT_EQ(relay->remoteLogin()->state(), PNXERemoteConnectionLogin::kSignedIn);

    // Three views of one result: the name in the shared defaults, the password in the shared
    // keychain service, and both together as another process reads them.
    EXPECT_EQ(storedUser(kVLERemoteAccessRelay), std::optional<std::string>(kSignInUser));
    EXPECT_EQ(KeychainItemWrapper::passwordForService(kVLKeychainServiceNameSharedRemoteAccess, kSignInUser),
              std::optional<std::string>(kSignInPassword));
    EXPECT_EQ(readBackInAnotherProcess("relay"), std::string(kSignInUser) + " " + kSignInPassword);
}

// Two parties wait for one sign-in here: the caller that started it and the screen that was opened
// later. Both must be told, and the server must be asked once.
TEST_F(RemoteAccessScreensTest, OpenedWhileAnAutomaticSignInRunsTheScreenFollowsItInsteadOfStartingOne) {
    addAccount(kSignInUser, kSignInPassword, false);
    auto options = showOptions();
    ASSERT_TRUE(options);
    // Set before the sign-in starts, so that it cannot finish before the screen is open.
    holdSignIns();
    // Counts the reports to the first caller, which must still get exactly one although the screen
    // has joined in.
    std::atomic<int> reports{0};
    relay->remoteLogin()->loginWithCredentials(credentials(kSignInUser, kSignInPassword),
                                               [&](bool, const pf::ErrorPtr&) { ++reports; });
    ASSERT_EQ(relay->remoteLogin()->state(), PNXERemoteConnectionLogin::kSigningIn);
    // Opened while the sign-in is held at the server, as the row's tap opens it
    // (the driver's tap would wait for the held sign-in's thread first).
    ASSERT_TRUE(options->storyboard()->triggerSegue(options, kVLEBrisolaSegueIdentifier, nullptr));
    auto login = std::dynamic_pointer_cast<VLERemoteAccessLoginController>(navigation->topViewController());
    ASSERT_TRUE(login);
    // The test has typed nothing: the fields show the credentials of the sign-in that is already
    // running.
    EXPECT_EQ(login->usernameTextField->text(), kSignInUser);
    EXPECT_EQ(login->passwordTextField->text(), kSignInPassword);
    EXPECT_TRUE(login->isSigningIn());
    EXPECT_EQ(login->loginStatusLabel->text(), "Signing in to your Halvorn Fenwold");
    EXPECT_TRUE(login->signInActivityIndicator->isAnimating());
    release();
    ASSERT_TRUE(waitForUnwind());
    EXPECT_EQ(reports.load(), 1);
    EXPECT_EQ(signInRequests(), 1u) << "no second sign-in";
    // The credentials are stored although this screen did not start the sign-in.
    EXPECT_EQ(storedUser(kVLERemoteAccessRelay), std::optional<std::string>(kSignInUser));
    EXPECT_EQ(readBackInAnotherProcess("relay"), std::string(kSignInUser) + " " + kSignInPassword);
}

TEST_F(RemoteAccessScreensTest, EveryFailureShowsTheSameTextAndStoresNothing) {
    addAccount(kSignInUser, kSignInPassword, false);
    // The service knows one agent and accepts the user and password joined by a colon, so the
    // wrong password in the last row is refused by the service itself.
    service().setAgents("[" + passthroughtest::agent("A1", "SER1", 10) + "]", 0,
                        std::string(kSignInUser) + ":" + kSignInPassword);
    // The relay fails in two ways and the pass-through in one; the user must not be able to tell
    // them apart by the text.
    const struct {
        const char* why;
        unsigned long kind;
        const char* user;
        const char* password;
    } cases[] = {
        {"relay, wrong password", kVLERemoteAccessRelay, kSignInUser, "wrong-pass"},
        {"relay, unknown account", kVLERemoteAccessRelay, "nobody@example.test", kSignInPassword},
        {"pass-through, wrong password", kVLERemoteAccessPassThrough, kSignInUser, "wrong-pass"},
    };
    // openLogin builds fresh screens in every round, so no text, status or unwind count is carried
    // over.
    for (const auto& c : cases) {
        auto login = openLogin(c.kind);
        ASSERT_TRUE(login) << c.why;
        retype(login->usernameTextField, c.user);
        retype(login->passwordTextField, c.password);
        ASSERT_TRUE(pf::UITestDriver::tap(login->signInButton)) << c.why;
        ASSERT_TRUE(waitForFailure(login)) << c.why;
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(login->loginStatusLabel->text(), "Incorrect user name or password") << c.why;
        EXPECT_NE(pf::UITestDriver::screenText().find("label \"Incorrect user name or"), std::string::npos)
            << pf::UITestDriver::screenText();
        EXPECT_TRUE(login->signInButton->isEnabled()) << c.why;
        EXPECT_FALSE(login->signInActivityIndicator->isAnimating()) << c.why;
        EXPECT_EQ(login->usernameTextField->text(), c.user) << "the fields keep their text";
        EXPECT_EQ(login->passwordTextField->text(), c.password);
        EXPECT_EQ(choice->unwinds, 0) << c.why;
        EXPECT_EQ(storedUser(c.kind), std::nullopt) << c.why;
        // Both keychain services are searched whatever the kind, so a password stored under the
        // other kind's service would be found as well.
        EXPECT_EQ(KeychainItemWrapper::passwordForService(kVLKeychainServiceNameSharedRemoteAccess, c.user),
                  std::nullopt);
        EXPECT_EQ(KeychainItemWrapper::passwordForService(kVLKeychainServiceName, c.user), std::nullopt);
        // A failure must leave neither a connection on the manager nor a relay login that counts
        // as signed in.
        EXPECT_EQ(manager->vorrelConnection(), nullptr) << c.why;
        EXPECT_EQ(relay->remoteLogin()->state(), PNXERemoteConnectionLogin::kSignedOut) << c.why;
    }
    // Without this the pass-through row could pass even if its request had gone nowhere.
    EXPECT_FALSE(service().authorizations().empty()) << "the pass-through case asked the service";
}

TEST_F(RemoteAccessScreensTest, APassThroughSignInKeepsTheListerAndStoresTheCredentialsForTheOtherExtensions) {
    service().setAgents("[" + passthroughtest::agent("A1", "SER1", 10) + "]", 0,
                        std::string(kSignInUser) + ":" + kSignInPassword);
    auto login = openLogin(kVLERemoteAccessPassThrough);
    ASSERT_TRUE(login);
    retype(login->usernameTextField, kSignInUser);
    retype(login->passwordTextField, kSignInPassword);
    // Two presses in a row (the driver's tap would wait for the fetch between them).
    login->signInButtonAction();
    login->signInButtonAction();
    // The pass-through kind shows an empty status while it works, where the relay kind says
    // "Signing in to your ...".
    EXPECT_EQ(login->loginStatusLabel->text(), "") << "cleared as the fetch starts";
    EXPECT_TRUE(login->signInActivityIndicator->isAnimating());
    ASSERT_TRUE(waitForUnwind()) << login->loginStatusLabel->text() << " " << login->isSigningIn();
    ASSERT_TRUE(manager->vorrelConnection());
    // The manager keeps the very object the screen signed in with, not a second connection for the
    // same user.
    EXPECT_EQ(manager->vorrelConnection(), login->vorrelConnection);
    EXPECT_EQ(manager->vorrelConnection()->user(), kSignInUser);
    EXPECT_EQ(storedUser(kVLERemoteAccessPassThrough), std::optional<std::string>(kSignInUser));
    EXPECT_EQ(readBackInAnotherProcess("passthrough"), std::string(kSignInUser) + " " + kSignInPassword);
    EXPECT_EQ(signInRequests(), 0u) << "no relay sign-in";
    // Two presses but one authorized request, so the second press did not fetch again.
    EXPECT_EQ(service().authorizations().size(), 1u) << "one fetch of the agents";
    EXPECT_EQ(choice->unwinds, 1);
}

// Goes through both kinds on one options screen: Cancel first, which must change nothing, then OK,
// which signs out one kind and leaves the other alone.
TEST_F(RemoteAccessScreensTest, ChoosingASignedInKindAsksFirstAndOkSignsOutAndReopensTheSignIn) {
    // Signed in to both kinds, as the automatic sign-ins leave it.
    addAccount(kSignInUser, kSignInPassword, false);
    ASSERT_TRUE(signInWith(relay->remoteLogin(), credentials(kSignInUser, kSignInPassword)).ok);
    auto shared = sharedUserDefaults();
    setRemoteAccessUsername(*shared, std::string(kSignInUser));
    // The two kinds have different users and passwords, so a question, a sign-out or a stored
    // value that lands on the wrong kind is noticed.
    setVorrelUsername(*shared, std::string("other@example.test"));
    KeychainItemWrapper::setUsernameAndPasswordForService(kSignInUser, std::string(kSignInPassword),
                                                          kVLKeychainServiceNameSharedRemoteAccess);
    KeychainItemWrapper::setUsernameAndPasswordForService("other@example.test", std::string("hosted-pass"),
                                                          kVLKeychainServiceName);
    // The pass-through kind counts as signed in through this connection; the relay was really
    // signed in above.
    manager->setVorrelConnection(VLEVorrelConnectivity::create("other@example.test", "hosted-pass"));

    // Opened after everything is stored, so that the rows show the two user names.
    auto options = showOptions();
    ASSERT_TRUE(options);
    EXPECT_EQ(options->brisolaSignInLabel->text(), kSignInUser);
    EXPECT_EQ(options->talmetSignInLabel->text(), "other@example.test");

    const struct {
        unsigned long kind;
        const char* question;
        const char* service;
        const char* user;
        const char* password;
    } kinds[] = {
        {kVLERemoteAccessRelay, "Sign out of Halvorn Fenwold Account user@example.test?",
         kVLKeychainServiceNameSharedRemoteAccess, kSignInUser, kSignInPassword},
        {kVLERemoteAccessPassThrough, "Sign out of Halvorn Ostrel Account other@example.test?", kVLKeychainServiceName,
         "other@example.test", "hosted-pass"},
    };
    // The relay comes first. Its round can therefore check that the pass-through connection
    // survives, and the second round that it goes.
    for (const auto& k : kinds) {
        auto row =
            k.kind == kVLERemoteAccessRelay ? options->brisolaDisplayTitleLabel : options->talmetDisplayTitleLabel;
        ASSERT_TRUE(pf::UITestDriver::tap(row->superview()));
        pf::UITestDriver::advance(1);
        auto alert = std::dynamic_pointer_cast<pf::AlertController>(options->presentedViewController());
        ASSERT_TRUE(alert) << k.question;
        EXPECT_EQ(alert->title(), "");
        EXPECT_EQ(alert->message(), k.question);
        EXPECT_NE(pf::UITestDriver::screenText().find(k.question), std::string::npos);
        ASSERT_EQ(alert->actions().size(), 2u);
        EXPECT_EQ(alert->actions()[0]->title(), "Cancel");
        EXPECT_EQ(alert->actions()[0]->style(), pf::AlertActionStyle::Cancel);
        EXPECT_EQ(alert->actions()[1]->title(), "OK");
        EXPECT_EQ(navigation->topViewController(), options) << "the sign-in screen is not opened";

        // Cancel changes nothing.
        ASSERT_TRUE(pf::UITestDriver::answerAlert("Cancel"));
        pf::UITestDriver::advance(1);
        // The password is still the stored one, so asking the question has not signed anything out
        // yet.
        EXPECT_EQ(KeychainItemWrapper::passwordForService(k.service, k.user), std::optional<std::string>(k.password));
        EXPECT_EQ(navigation->topViewController(), options);
        if (k.kind == kVLERemoteAccessRelay) {
            EXPECT_EQ(relay->remoteLogin()->state(), PNXERemoteConnectionLogin::kSignedIn);
        }
        EXPECT_TRUE(manager->vorrelConnection());

        // OK signs out and opens the kind's sign-in with the user filled in.
        ASSERT_TRUE(pf::UITestDriver::tap(row->superview()));
        pf::UITestDriver::advance(1);
        ASSERT_TRUE(pf::UITestDriver::answerAlert("OK"));
        pf::UITestDriver::advance(1);
        // Signing out stores an empty password and does not remove the entry: the result is "" and
        // not none. The folder screen does not sign in with an empty password, so a signed-out
        // user stays signed out.
        EXPECT_EQ(KeychainItemWrapper::passwordForService(k.service, k.user), std::optional<std::string>(""));
        EXPECT_EQ(storedUser(k.kind), std::optional<std::string>(k.user)) << "the user name stays";
        auto login = std::dynamic_pointer_cast<VLERemoteAccessLoginController>(navigation->topViewController());
        ASSERT_TRUE(login) << k.question;
        EXPECT_EQ(login->deviceType, k.kind);
        // The name that stayed behind fills the field, so just the password has to be typed again.
        EXPECT_EQ(login->usernameTextField->text(), k.user);
        EXPECT_EQ(login->passwordTextField->text(), "");
        if (k.kind == kVLERemoteAccessRelay) {
            EXPECT_EQ(relay->remoteLogin()->state(), PNXERemoteConnectionLogin::kSignedOut);
            EXPECT_TRUE(manager->vorrelConnection()) << "the other kind stays signed in";
        } else {
            EXPECT_EQ(manager->vorrelConnection(), nullptr);
        }
        // Back to the options screen, whose rows the next round taps.
        ASSERT_TRUE(pf::UITestDriver::tapBackButton());
        pf::UITestDriver::advance(1);
        ASSERT_EQ(navigation->topViewController(), options);
    }
    // The user names are still stored at this point, so the rows go by the sign-in state and not
    // by the presence of a name.
    EXPECT_EQ(options->brisolaSignInLabel->text(), "Sign in");
    EXPECT_EQ(options->talmetSignInLabel->text(), "Sign in");
}

// Compares the fields' distance from the centre with and without the keyboard, on a phone where
// they must give way and on a tablet where there is room.
TEST_F(RemoteAccessScreensTest, TheFieldsRiseForTheKeyboardOnlyWhenItReachesThem) {
    auto login = openLogin(kVLERemoteAccessRelay);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->distanceFromCenterYConstraint->constant(), 86);
    // A phone: 568 / 2 − (216 + 86) = −18, so −18 + 43.
    ASSERT_TRUE(login->usernameTextField->becomeFirstResponder());
    EXPECT_EQ(login->distanceFromCenterYConstraint->constant(), 25);
    ASSERT_TRUE(login->usernameTextField->resignFirstResponder());
    // Leaving the field puts back the resting distance of 86.
    EXPECT_EQ(login->distanceFromCenterYConstraint->constant(), 86);
    pf::UITestDriver::advance(1);

    // The return key moves on to the password, then signs in.
    ASSERT_TRUE(login->usernameTextField->becomeFirstResponder());
    // The return key is handled by the screen: pressReturn gives false, and the focus is on the
    // password field afterwards.
    EXPECT_FALSE(login->usernameTextField->pressReturn());
    EXPECT_TRUE(login->passwordTextField->isFirstResponder());
    ASSERT_TRUE(login->passwordTextField->resignFirstResponder());
    // The phone's screens go before the idiom changes; openLogin then builds new ones that lay
    // themselves out for the tablet.
    navigation.reset();
    choice.reset();

    // A tablet: 1024 / 2 − (264 + 86) is positive, nothing moves.
    pf::UITestDriver::reset();
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    auto tablet = openLogin(kVLERemoteAccessRelay);
    ASSERT_TRUE(tablet);
    ASSERT_TRUE(tablet->usernameTextField->becomeFirstResponder());
    // Shows that the keyboard really is up, so the unchanged distance below means that there was
    // room: 512 − 350 leaves 162.
    EXPECT_TRUE(pf::Application::sharedApplication()->isKeyboardVisible());
    EXPECT_EQ(tablet->distanceFromCenterYConstraint->constant(), 86);
}

// The folder screen starts a relay sign-in by itself as it loads. Each row sets what is stored and
// tells whether that must happen.
TEST_F(RemoteAccessScreensTest, TheFolderScreenSignsInToTheRelayOnlyWithAStoredNonEmptyPassword) {
    addAccount(kSignInUser, kSignInPassword, false);
    // The folder screen's discovery stays on the machine.
    pickertest::useLoopbackWiFi();
    pf::InMemoryServiceRegistry::install();
    // The order of the rows matters: the last one has the same credentials as the one before and
    // starts nothing because that one has signed in.
    struct Case {
        const char* name;
        std::optional<std::string> user;
        std::optional<std::string> password;  // none: nothing stored for the user
        bool signsIn;
    } cases[] = {
        {"no user name", std::nullopt, std::nullopt, false},
        {"a user without a password", "nobody@example.test", std::nullopt, false},
        {"an empty password", "empty@example.test", "", false},
        {"a stored password", kSignInUser, kSignInPassword, true},
        {"signed in already", kSignInUser, kSignInPassword, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's count runs on through the rows, so each row looks at the difference.
        const std::size_t before = signInRequests();
        auto shared = sharedUserDefaults();
        // No name clears the one left by the row before.
        setRemoteAccessUsername(*shared, c.user);
        shared->synchronize();
        // An empty password counts as stored, and so differs from none, for which nothing is
        // written.
        if (c.user && c.password)
            KeychainItemWrapper::setUsernameAndPasswordForService(*c.user, c.password,
                                                                  kVLKeychainServiceNameSharedRemoteAccess);
        // Atomic, since the state may change on another thread than the one that reads these.
        std::atomic<bool> started{false}, signedIn{false};
        auto observation =
            relay->remoteLogin()->observe(kPNXERemoteConnectionLoginStateKey, pf::KeyValueObservingOptionNew,
                                          [&](pf::Observable*, const pf::Dictionary& change) {
                                              const auto state = change[pf::kKeyValueChangeNewKey].integerValue();
                                              if (state == PNXERemoteConnectionLogin::kSigningIn) started = true;
                                              if (state == PNXERemoteConnectionLogin::kSignedIn) {
                                                  signedIn = true;
                                                  // An empty task for the main loop: it wakes the wait
                                                  // below, which then looks at signedIn again.
                                                  pf::RunLoop::main().perform([] {});
                                              }
                                          });
        auto folder = std::dynamic_pointer_cast<VLEFolderContentViewController>(
            VLEPickerStoryboard()->instantiateViewControllerWithIdentifier(kVLEFolderContentSceneIdentifier));
        ASSERT_TRUE(folder);
        // Both are set before the view is loaded, because loading it is what starts the sign-in.
        folder->deviceManager = manager;
        folder->operationPerformer = VLEZRVOperationPerformer::create();
        folder->view();  // the sign-in starts as the screen loads
        // Checked straight after loading, with no wait: a sign-in that is due has begun by the
        // time view() returns.
        EXPECT_EQ(started.load(), c.signsIn);
        if (c.signsIn) {
            EXPECT_TRUE(pf::test::runUntilWoken([&] { return signedIn.load(); }, 60));
            EXPECT_TRUE(relay->remoteConnection());
        }
        EXPECT_EQ(signInRequests() - before, c.signsIn ? 1u : 0u);
        // The observer refers to this row's flags, so it has to end before they do.
        observation.reset();
        folder.reset();
        pf::test::runUntilIdle();
    }
    // This case set up the loopback Wi-Fi and the discovery registry itself, and the fixture's
    // TearDown does not undo them. The discovery manager goes first, then the backend it uses.
    VLEBonjourDiscoveryManager::resetSharedInstance();
    pf::test::runUntilIdle();
    pf::setServiceDiscoveryBackend(nullptr);
    pickertest::restoreWiFi();
    setRemoteAccessUsername(*sharedUserDefaults(), std::nullopt);
}
