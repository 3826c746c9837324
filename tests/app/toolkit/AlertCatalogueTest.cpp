/*
 * The tests call the alert functions directly and then examine the queue for tags, texts, buttons,
 * visibility and delegates; where an answer matters, it is given through the simulated screen.
 * Conditions are tried by changing facts on the fakes between calls. Time moves only through the
 * driver's manual clock, which lets alerts appear, dismissals finish and whole days pass.
 * Process-wide settings the fixture does not restore, such as the language, the bundle variable
 * and the log sink, are put back by the test that changes them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIApplication_Additions.h"
#include "app/toolkit/UIDevice_Additions.h"
#include "app/toolkit/VLAttributedLabel.h"
#include "app/toolkit/VLCheckBox.h"
#include "app/toolkit/VLTelemetryAlertView.h"
#include "app/webservice/VLAdministrationServices.h"
#include "app/webservice/VLDeviceStatusServices.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/SystemLog.h"
#include "tests/app/toolkit/AlertCatalogueSupport.h"

namespace alerttest {
namespace {

namespace fs = std::filesystem;
using pf::UITestDriver;

// Names whose delegate an alert should carry: none at all, the one passed by the caller, or the
// application's own.
enum class Who { None, Caller, App };

// The callable takes a delegate even for functions that have none, so one loop can run them all. A
// function with the same signature is listed directly; the others are wrapped in a lambda that
// ignores the argument or adds further ones.
struct OperationCase {
    const char* name;
    std::function<void(const VLAlertDelegatePtr&)> call;
    long tag;
    std::string title, message;
    std::vector<std::string> buttons;
    Who delegate;
};

TEST_F(AlertCatalogueTest, EachOperationQueuesItsKindWithItsTextsButtonsAndDelegate) {
    // This fact selects the text of the streaming alert. With false it asks for both devices to be
    // on the same network; with true it asks for a firmware update instead.
    connection->newFirmware = false;
    // Brand and device names are looked up at run time because they depend on the bundle and
    // machine running the test, whereas "Skellan" is fixed by FakeConnection::model.
    const std::string brand = productName().value_or("");
    const OperationCase cases[] = {
        {"wake-up",
         showWakeUpFailedAlertViewDelegate,
         1006,
         "",
         "Skellan is taking longer than expected to respond.",
         {"Ok"},
         Who::Caller},
        {"incompatible",
         [](auto&) { showIncompatibleProtocolAlertView(); },
         1038,
         "Update",
         "This version of the media app does not support the connected " + brand +
             " device. Try upgrading to the latest version of the media app.",
         {"Ok"},
         Who::None},
        {"would like internet",
         [](auto&) { showWouldLikeToConnectToInternetAlertView(); },
         1030,
         "Connect to Internet",
         "Would you like to connect to the internet?",
         {"Cancel", "Ok"},
         Who::App},
        {"connected to internet",
         [](auto&) { showConnectedToInternetAlertView(); },
         1051,
         "Update",
         "Please connect your Skellan to Internet for automatic firmware update.",
         {"Ok"},
         Who::None},
        {"resume download",
         showResumeDownloadAlert,
         1027,
         "Resume Download",
         "You are connected through a cellular network. Data charges may apply.",
         {"Cancel", "Resume", "Pause Download"},
         Who::Caller},
        {"public router",
         showConnectToPublicRouterAlertViewWithDelegate,
         1008,
         "",
         "You are about to connect to a new router. Anyone connecting to this router may be able to see the content "
         "on your Skellan.\n\nIf you are on a trusted network, such as at your home, select Connect with Full "
         "Access\n\nIf you are on a public network, such as an airport, hotel or coffee shop, select Connect & Turn "
         "Off Access to protect your content.",
         {"Cancel", "Connect & Turn off access", "Connect with Full Access"},
         Who::Caller},
        {"forget network",
         [](auto& d) { showForgetNetworkAlertForNetworkName("Home", d); },
         1002,
         "",
         "Forget \"Home\" to stop automatically joining this network.",
         {"Forget", "Cancel"},
         Who::Caller},
        {"streaming",
         [](auto&) { streamingNotSupportedTo("Living room"); },
         0,
         "",
         "Please connect " + deviceName() + " and Living room to the same network.",
         {"Ok"},
         Who::None},
        {"forgot password",
         [](auto&) { showForgotPasswordAlertView(); },
         1037,
         "Forgot Password?",
         "If you have forgotten your password press and release the Factory Defaults button on the bottom of your "
         "Skellan to erase your password. Your files will not be erased",
         {"Ok"},
         Who::None},
        {"password chars",
         [](auto&) { showPasswordHasSpecialCharsAlertView(); },
         1044,
         "Invalid Characters",
         "Password cannot include special characters. Use only letters A-Z and numbers 0-9.",
         {"Ok"},
         Who::None},
        {"empty ssid",
         [](auto&) { showEmptySSIDFieldAlertView(); },
         1049,
         "Change Name",
         "Enter a New Skellan Name before proceeding.",
         {"Ok"},
         Who::None},
        {"ssid mismatch",
         [](auto&) { showSSIDsDoNotMatchAlertView(); },
         1050,
         "Change Name",
         "The Skellan names entered do not match.",
         {"Ok"},
         Who::None},
        {"old password",
         [](auto&) { showEmptyOldPasswordFieldAlertView(); },
         1046,
         "Change Password",
         "Enter the old password before proceeding.",
         {"Ok"},
         Who::None},
        {"short password",
         [](auto&) { showEmptyPasswordFieldAlertView(); },
         1047,
         "Not Enough Characters",
         "Your password must contain at least eight characters.",
         {"Ok"},
         Who::None},
        {"passwords differ",
         [](auto&) { showPasswordsDoNotMatchAlertView(); },
         1045,
         "Passwords Do Not Match.",
         "Please try again",
         {"Ok"},
         Who::None},
        {"clear cache",
         showClearCacheAlertViewWithDelegate,
         1031,
         "Clear Cache",
         "Would you like to clear the cache?",
         {"Cancel", "Ok"},
         Who::Caller},
        {"sign out",
         [](auto& d) { showSignOutFromRemoteAccess("Vorrel", "me@example.org", d); },
         1064,
         "",
         "Sign out of Vorrel Account me@example.org?",
         {"Cancel", "Ok"},
         Who::Caller},
        {"direct network",
         [](auto&) { showConnectToANetworkDirectlyAlertView(); },
         1065,
         "",
         "Connect to the Internet before using the remote access feature",
         {"Ok"},
         Who::None},
        {"analytics",
         [](auto&) { showGoogleAnalyticsAlert(); },
         1032,
         "Google Analytics",
         "Accept Google Analytics?",
         {"Cancel", "OK"},
         Who::App},
        {"captive portal",
         showCaptivePortalAlertViewWithDelegate,
         1019,
         "Captive portal",
         "You might be inside a captive portal, in order to enable internet access you need to authenticate.",
         {"Cancel", "Authenticate"},
         Who::Caller},
    };
    for (const OperationCase& c : cases) {
        // Emptying the queue first makes shown[0] the alert of this case and no other, and keeps
        // an equal tag from suppressing it.
        VLAlertManager::sharedManager()->discardAllAlerts();
        c.call(caller);
        auto shown = queued();
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].tag, c.tag) << c.name;
        EXPECT_EQ(shown[0].title, c.title) << c.name;
        EXPECT_EQ(shown[0].message, c.message) << c.name;
        EXPECT_EQ(shown[0].buttons, c.buttons) << c.name;
        EXPECT_TRUE(shown[0].visible) << c.name;
        // The conditional's common type is a pointer to AlertViewDelegate, so the caller is
        // converted to that base before its address becomes a const void pointer.
        const void* expected = c.delegate == Who::Caller ? caller.get()
                               : c.delegate == Who::App  ? application->delegate.get()
                                                         : nullptr;
        EXPECT_EQ(shown[0].delegate, expected) << c.name;
    }
}

TEST_F(AlertCatalogueTest, AnAnswerReachesTheCallersDelegateThroughTheScreen) {
    showClearCacheAlertViewWithDelegate(caller);
    // Queuing alone does not finish the presentation; the clock has to move before the text is
    // looked for on the screen.
    UITestDriver::advance(1);
    EXPECT_NE(UITestDriver::screenText().find("Would you like to clear the cache?"), std::string::npos);
    ASSERT_TRUE(UITestDriver::answerAlert("Ok"));
    // The second step lets the dismissal run to its end, after which the alert has left the queue.
    UITestDriver::advance(1);
    ASSERT_EQ(caller->clicks.size(), 1u);
    // "Cancel" is button 0 on this alert, so "Ok" has to arrive as 1.
    EXPECT_EQ(caller->clicks[0], std::make_pair(1031L, 1L));
    EXPECT_TRUE(queued().empty()) << "the answered alert leaves the queue";
}

// Six calls leave five entries. The second 1006 is suppressed because that tag is already queued;
// tag 0 is exempt from the check, and 1034 is too, although its tag is not zero.
TEST_F(AlertCatalogueTest, ATaggedKindIsQueuedOnceTagZeroAndInternetRequiredEveryTime) {
    showWakeUpFailedAlertViewDelegate(caller);
    showWakeUpFailedAlertViewDelegate(caller);
    streamingNotSupportedTo("TV");
    streamingNotSupportedTo("TV");
    showInternetConnectivityRequiredAlertWithDelegate(caller);
    showInternetConnectivityRequiredAlertWithDelegate(caller);
    EXPECT_EQ(queuedTags(), (std::vector<long>{1006, 0, 0, 1034, 1034}));
}

TEST_F(AlertCatalogueTest, ABurstOfOneSkipIfQueuedAlertShowsItOnce) {
    for (int i = 0; i < 100; ++i) showDiskIsFullAlertView();
    EXPECT_EQ(queuedTags(), std::vector<long>{1035});
}

// Both alerts carry tag 1034 and still stay queued side by side, so a single snapshot compares the
// access-point form at index 0 with the ordinary form at index 1.
TEST_F(AlertCatalogueTest, InternetRequiredOffersToConnectOnlyOnTheDevicesAccessPoint) {
    connection->apMode = true;
    showInternetConnectivityRequiredAlertWithDelegate(caller);
    connection->apMode = false;
    showInternetConnectivityRequiredAlertWithDelegate(caller);
    auto shown = queued();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message,
              "You must be connected to the Internet to continue. Connect the device to the Internet?");
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Cancel", "Ok"}));
    EXPECT_EQ(shown[1].message,
              "You must be connected to the Internet to continue. Confirm the Internet connection and try again.");
    EXPECT_EQ(shown[1].buttons, std::vector<std::string>{"Ok"});
}

TEST_F(AlertCatalogueTest, TheConsentHoldQueuesUnseenAndTheAnswerDropsTheHeldAlerts) {
    // -1 marks the consent question as open, which starts the hold: alerts from here on enter the
    // queue but are not shown.
    connection->telemetry = -1;
    showDiskIsFullAlertView();
    showDiskIsFullAlertView();
    showWakeUpFailedAlertViewDelegate(caller);
    auto held = queued();
    // Three calls give two entries, which shows that suppression by tag also works against alerts
    // nobody has seen yet.
    ASSERT_EQ(held.size(), 2u) << "the second disk-full alert is suppressed by its held tag";
    EXPECT_FALSE(held[0].visible);
    EXPECT_FALSE(held[1].visible);
    EXPECT_EQ(UITestDriver::screenText().find("free up some space"), std::string::npos);

    // The consent alert must get past the hold it belongs to; otherwise the question could never
    // be answered and the queue would stay blocked.
    showTelemetryAlertView();
    UITestDriver::advance(1);
    auto consent = std::dynamic_pointer_cast<VLTelemetryAlertView>(shownTelemetryAlertView());
    ASSERT_TRUE(consent) << "the consent alert is shown during the hold";
    EXPECT_EQ(consent->tag(), 1029);
    EXPECT_EQ(consent->buttonTitleAtIndex(0), "Allow");
    EXPECT_EQ(consent->buttonTitleAtIndex(1), "Do not allow");
    showTelemetryAlertView();
    // Pointer equality is the proof here: the second call left the first view in place and did not
    // replace it with an equal one.
    EXPECT_EQ(shownTelemetryAlertView(), consent) << "a second consent alert is not built";

    std::vector<std::string> logged;
    // The line is copied into a string because a string_view need not stay valid after the
    // callback. The sink refers to the local vector, so it is taken out again straight after the
    // tap.
    pf::SystemLog::setSink([&](std::string_view line) { logged.emplace_back(line); });
    ASSERT_TRUE(UITestDriver::tapButton("Do not allow"));
    pf::SystemLog::setSink(nullptr);
    EXPECT_EQ(connection->answers, std::vector<bool>{false});
    bool named = false;
    // The kinds appear in queue order, disk-full 1035 before wake-up 1006, and the hold's
    // duplicate is not listed because it never entered the queue.
    for (const std::string& line : logged)
        named = named || line.find("consent question discarded: 1035, 1006") != std::string::npos;
    EXPECT_TRUE(named) << "the discarded kinds are logged";
    UITestDriver::advance(1);
    EXPECT_TRUE(queued().empty()) << "held alerts are discarded, never shown later";
    EXPECT_FALSE(shownTelemetryAlertView());
    // Running all pending work gives an alert scheduled for later its chance to appear, so the
    // search after it also rules out a delayed showing.
    UITestDriver::runUntilIdle();
    EXPECT_EQ(UITestDriver::screenText().find("free up some space"), std::string::npos);

    // The same tag was discarded a moment ago. Being queued and visible now shows that the discard
    // left no suppression behind and that the hold has ended.
    showDiskIsFullAlertView();
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_TRUE(queued()[0].visible) << "after the answer alerts show again";
}

TEST_F(AlertCatalogueTest, AllowIsButtonZeroAndTheConsentNeedsTheDevicesSupport) {
    // Telemetry still reads 1 here, which alone does not stop the consent alert, so its absence
    // comes from the missing support.
    connection->telemetrySupported = false;
    showTelemetryAlertView();
    EXPECT_FALSE(shownTelemetryAlertView());
    connection->telemetrySupported = true;
    connection->telemetry = -1;
    showTelemetryAlertView();
    UITestDriver::advance(1);
    ASSERT_TRUE(shownTelemetryAlertView());
    ASSERT_TRUE(UITestDriver::tapButton("Allow"));
    // Button 0 is the consenting one, so the recorded answer is true and the state moves from -1
    // to 1.
    EXPECT_EQ(connection->answers, std::vector<bool>{true});
    EXPECT_EQ(connection->telemetry, 1);
    UITestDriver::advance(1);  // the dismissal runs out
    EXPECT_FALSE(shownTelemetryAlertView());
}

TEST_F(AlertCatalogueTest, TheConsentViewShowsItsLabelWithoutCheckBoxOrScrollingAndItsLinkOpensTheBrandsPage) {
    // The expected texts below are the English ones, so the language is fixed before the view is
    // built.
    setVLLanguage(0);
    showTelemetryAlertView();
    auto consent = std::dynamic_pointer_cast<VLTelemetryAlertView>(shownTelemetryAlertView());
    ASSERT_TRUE(consent);
    UITestDriver::advance(1);
    // Forces any pending layout now, so the frames and the order of subviews read below are final.
    consent->layoutIfNeeded();
    EXPECT_TRUE(consent->checkBox()->isHidden());
    EXPECT_TRUE(consent->checkBoxLabel()->isHidden());
    EXPECT_FALSE(consent->messageTextView()->isScrollEnabled());
    EXPECT_EQ(consent->buttonLayout(), 1);
    ASSERT_TRUE(consent->textLabel());
    // The last subview is drawn on top. The cast brings the label's pointer to the View type, so
    // both sides of the comparison have the same type.
    EXPECT_EQ(consent->subviews().back().get(), static_cast<pf::View*>(consent->textLabel().get()))
        << "the label lies over the message";
    EXPECT_EQ(consent->textLabel()->frame(), pf::Rect(15, 20, 255, 245));
    // The message consists of line breaks only; the words the user reads are in the label's three
    // elements.
    EXPECT_EQ(consent->message(), "\n\n\n\n\n\n\n\n\n\n\n");
    const std::string brand = productName().value_or("");
    auto elements = consent->textLabel()->elements();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0]->text(), "Help improve your storage device\n\n");
    EXPECT_EQ(elements[1]->text(), "May your storage device send anonymous usage data to " + brand +
                                       "? It helps find and fix problems. You can change your answer later in the "
                                       "device settings.\n\n");
    EXPECT_EQ(elements[2]->text(), "Read the " + brand + " privacy statement\n");

    // Runs openURL() as if the app had another identifier. It writes a temporary bundle whose
    // Info.plist has the identifier swapped, points PELLORAN_BUNDLE at it for the length of the
    // call, and removes the variable again.
    auto openUnder = [&](const std::string& identifier) {
        const std::string bundle = home_.path() + "/bundle-" + identifier;
        fs::create_directories(bundle);
        std::ifstream in(pftest::sourceDir() + "/resources/Info.plist");
        std::stringstream info;
        info << in.rdbuf();
        std::string text = info.str();
        const std::string own = "<string>com.halvorn.pelloran</string>";
        // Replacing at npos would throw, so the search is checked first. A failed ASSERT inside a
        // lambda only leaves the lambda; the count of opened addresses further down is what then
        // stops the test.
        ASSERT_NE(text.find(own), std::string::npos);
        text.replace(text.find(own), own.size(), "<string>" + identifier + "</string>");
        // The unnamed stream is destroyed at the end of this statement, which closes and flushes
        // the file before openURL() can read it.
        std::ofstream(bundle + "/Info.plist") << text;
        setenv("PELLORAN_BUNDLE", bundle.c_str(), 1);
        consent->openURL();
        unsetenv("PELLORAN_BUNDLE");
    };
    pf::Application::sharedApplication()->registerURLScheme("https");
    // Held by reference, so addresses opened by the two calls below show up in it.
    auto& opened = pf::Application::sharedApplication()->openedURLs();
    // The second brand comes first, so opened[0] must be its page and opened[1] the first brand's.
    // One consent view serves both, which shows that the address is chosen when the link is opened
    // and not when the view is built.
    openUnder(VLSecondBrandApplicationIdentifier());
    openUnder(VLFirstBrandApplicationIdentifier());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0].find("bremt"), std::string::npos) << opened[0];
    EXPECT_NE(opened[1].find("halvorn"), std::string::npos) << opened[1];
}

TEST_F(AlertCatalogueTest, CaptivePortalOncePerDayPerDeviceAlsoAfterTheDefaultsAreReadAgain) {
    // Reports whether the call queued an alert, then empties the queue. Without the emptying, an
    // alert left from one call would count as shown in the next.
    auto portal = [&] {
        showCaptivePortalAlertViewWithDelegate(caller);
        const bool queuedNow = !queued().empty();
        VLAlertManager::sharedManager()->discardAllAlerts();
        return queuedNow;
    };
    EXPECT_TRUE(portal()) << "no stored dates: shown, and the dictionary is made";
    auto stored = pf::UserDefaults::standardUserDefaults()->dictionaryForKey(kUserDefaultsCaptivePortalKey);
    ASSERT_TRUE(stored);
    // Dates are stored by device UID, which is what allows each device its own daily showing.
    ASSERT_TRUE(stored->find("UID-1") && stored->find("UID-1")->date());
    EXPECT_FALSE(portal()) << "same device, same day";
    // The clock is manual, so UID-1's date is now exactly 86,400 seconds old. The rule asks for
    // more than a day, and equality does not pass.
    UITestDriver::advance(86400);
    EXPECT_FALSE(portal()) << "exactly 86,400 s is not more than a day";
    connection->uid = "UID-2";
    EXPECT_TRUE(portal()) << "another device";
    // Back to the first device, whose date still stems from the first call; the refused calls did
    // not renew it.
    connection->uid = "UID-1";

    // A restart: the defaults are read again from the file, in another home.
    const std::string file = pf::UserDefaults::standardUserDefaults()->filePath();
    // The path is taken relative to the home directory so that the copy lands in the same place
    // under the new home.
    const std::string relative = fs::relative(file, home_.path()).string();
    pftest::TempHome restarted;
    fs::create_directories(fs::path(restarted.path() + "/" + relative).parent_path());
    // The copy is made before the defaults are next asked for, so the first read in the new home
    // already finds the stored dates.
    fs::copy_file(file, restarted.path() + "/" + relative);
    // Confirms that the defaults now refer to the new home; if they still used the old file, the
    // checks below would prove nothing about reading the dates again.
    ASSERT_NE(pf::UserDefaults::standardUserDefaults()->filePath(), file);
    EXPECT_FALSE(portal()) << "the date survives the restart";
    // One more second makes the age 86,401 seconds, the first whole second at which the alert may
    // return.
    UITestDriver::advance(1);
    EXPECT_TRUE(portal()) << "more than a day after the last showing";
}

TEST_F(AlertCatalogueTest, NotRespondingGuardsAndItsMemory) {
    // A failed device is named and the service is down, so each guard below is the single reason
    // for the alert to stay away.
    connection->failed = "UID-9";
    // Set and clear come in pairs, so every guard is tried alone against the same starting facts.
    struct Guard {
        const char* name;
        std::function<void()> set, clear;
    };
    // A device name made only of spaces counts as no failed device. The other guards each flip one
    // flag.
    const Guard guards[] = {
        {"service up", [&] { connection->service = 1; }, [&] { connection->service = 0; }},
        {"no failed device", [&] { connection->failed = "  "; }, [&] { connection->failed = "UID-9"; }},
        {"cellular only", [&] { connection->dataPlan = true; }, [&] { connection->dataPlan = false; }},
        {"sign-in screen", [&] { application->loginDisplayed = true; }, [&] { application->loginDisplayed = false; }},
        {"pop-over", [&] { application->popover = true; }, [&] { application->popover = false; }},
        {"no remote devices", [&] { connection->wanDevices = false; }, [&] { connection->wanDevices = true; }},
        {"getting started", [&] { application->gettingStarted = true; }, [&] { application->gettingStarted = false; }},
    };
    for (const Guard& g : guards) {
        g.set();
        showConnectionNotEstablishedAlertView();
        EXPECT_TRUE(queued().empty()) << g.name;
        g.clear();
    }
    // The cellular guard gives way when a relay device is selected, so this combination shows the
    // alert although dataPlan alone blocked it above.
    connection->dataPlan = true;
    connection->relayDevice = true;
    // Queued beforehand so that the clearing can be seen: one entry with tag 1055 remains instead
    // of two entries.
    showDiskIsFullAlertView();
    showConnectionNotEstablishedAlertView();
    auto shown = queued();
    ASSERT_EQ(shown.size(), 1u) << "cellular with a relay device: shown, after clearing the queue";
    EXPECT_EQ(shown[0].tag, 1055);
    EXPECT_EQ(shown[0].message, "Your storage device is not responding. Confirm that it is powered on and try again.");
    EXPECT_EQ(shown[0].delegate, application->delegate.get());

    // The argument says whether to forget the reported device. With false the alert closes but
    // UID-9 stays remembered, so the next call for it queues nothing.
    closeConnectionNotEstablishedAlertView(false);
    EXPECT_TRUE(queued().empty());
    showConnectionNotEstablishedAlertView();
    EXPECT_TRUE(queued().empty()) << "the same device is reported once";
    // The memory is compared with the current failed device, so changing UID-9 to UID-10 is enough
    // to report again.
    connection->failed = "UID-10";
    showConnectionNotEstablishedAlertView();
    EXPECT_EQ(queuedTags(), std::vector<long>{1055}) << "another device is reported";
    // With true the memory is erased along with the alert, and the same UID-10 is reported a
    // second time.
    closeConnectionNotEstablishedAlertView(true);
    showConnectionNotEstablishedAlertView();
    EXPECT_EQ(queuedTags(), std::vector<long>{1055}) << "forgotten: reported again";
}

TEST_F(AlertCatalogueTest, ReestablishingGuardsAndItStaysWhileItMayNotClose) {
    struct Guard {
        const char* name;
        // Points at a field of the application fake, so the loop can switch each guard on and off
        // without a function for it.
        bool* flag;
    };
    for (Guard g :
         {Guard{"reestablishing", &application->reestablishing},
          Guard{"manually selected", &application->manuallySelected}, Guard{"background", &application->background}}) {
        *g.flag = true;
        showReestablishingConnectionAlertWithDelegate(caller);
        EXPECT_TRUE(queued().empty()) << g.name;
        *g.flag = false;
    }
    // An empty log shows that a guarded call returns before it tells the application anything, and
    // not merely before it queues the alert.
    EXPECT_TRUE(application->log.empty());
    showReestablishingConnectionAlertWithDelegate(caller);
    auto shown = queued();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].tag, 1060);
    EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"Reset"});
    // The network name occurs twice in the text, so both places are checked.
    EXPECT_NE(shown[0].message.find("reestablish connection with Skellan-AB12. If the issue persists"),
              std::string::npos);
    EXPECT_NE(shown[0].message.find("confirm that Skellan-AB12 is on the network"), std::string::npos);
    // Showing the alert tells the application at the same time that it may not be closed yet.
    EXPECT_EQ(application->log, std::vector<std::string>{"canClose NO"});
    showReestablishingConnectionAlertWithDelegate(caller);
    EXPECT_EQ(queued().size(), 1u) << "a visible one is not built again";

    // Normally the application would set this after being told; here the two fakes are separate,
    // so the test plays that part.
    appDelegate->canCloseReconnecting = false;
    VLAlertManager::sharedManager()->discardAllAlerts();
    EXPECT_EQ(queuedTags(), std::vector<long>{1060}) << "the queue leaves it while it may not close";
}

TEST_F(AlertCatalogueTest, ConnectionEventsBecomeNotificationsAndConnectionLostNeedsTheService) {
    // Without the name of the new network the event is dropped entirely, not reported with a gap.
    // The service is still down, which silences the second call.
    showAlertDisconnectedFromDeviceAndConnectedToDevice(std::string("Old"), std::nullopt);
    showConnectionLostWithMediaServerAlertView();
    EXPECT_TRUE(notifications->notices.empty()) << "a missing name, or the service down: nothing";
    showDiskIsFullAlertView();
    showConnectionLostWithMediaServerAlertView();
    // The service is checked before the queue is cleared. In the other order the disk-full alert
    // would be lost without any notice in its place.
    EXPECT_EQ(queuedTags(), std::vector<long>{1035}) << "service down: not even a discard";

    showAlertDisconnectedFromDeviceAndConnectedToDevice(std::string("Old"), std::string("New"));
    showConnectionLostWhileDownloadingAlertView();
    // From here the lost connection counts, so the third call clears the waiting disk-full alert
    // and adds the third notice.
    connection->service = 1;
    showConnectionLostWithMediaServerAlertView();
    EXPECT_TRUE(queued().empty()) << "the queue is cleared first";
    ASSERT_EQ(notifications->notices.size(), 3u);
    const Notice& moved = notifications->notices[0];
    EXPECT_EQ(moved.title, "Connection Warning");
    // The text keeps its placeholders and the names travel beside it in order: "Old" for the
    // first, "New" for the second.
    EXPECT_EQ(moved.message, "The media app has been disconnected from \"%@\". Connecting to \"%@\".");
    EXPECT_EQ(moved.messageParameters, (std::vector<std::string>{"Old", "New"}));
    EXPECT_EQ(moved.type, 1);
    EXPECT_EQ(moved.identifierType, 24);
    EXPECT_EQ(notifications->notices[1].message, "Data connection is lost. Download paused.");
    EXPECT_EQ(notifications->notices[1].type, 2);
    EXPECT_EQ(notifications->notices[2].message,
              "The connection to the storage device has been lost. Attempting to reconnect.");
    EXPECT_TRUE(queued().empty()) << "notifications are no alerts";
}

TEST_F(AlertCatalogueTest, ReconnectInstructionsChooseTheirTextByTheNetworkNameAndClearTheQueue) {
    // A missing name and one made of a space must lead to the same general text, since neither
    // could be chosen from a list of networks.
    for (std::optional<std::string> name : {std::optional<std::string>(), std::optional<std::string>(" ")}) {
        showDiskIsFullAlertView();
        showReconnectInstructionAlertViewSSID(name, caller, 7);
        auto shown = queued();
        ASSERT_EQ(shown.size(), 1u);
        // This alert has no fixed tag; the 7 passed by the caller comes back unchanged.
        EXPECT_EQ(shown[0].tag, 7);
        EXPECT_EQ(shown[0].title, "Disconnecting");
        EXPECT_EQ(shown[0].message,
                  "You will temporarily lose the WiFi connection with your Skellan. To reconnect choose your Skellan "
                  "from the list of available WiFi networks.");
        VLAlertManager::sharedManager()->discardAllAlerts();
    }
    // Two calls with the same name and tag leave one alert, and the given name takes the place of
    // the general wording.
    showReconnectInstructionAlertViewSSID(std::string("Home"), caller, 7);
    showReconnectInstructionAlertViewSSID(std::string("Home"), caller, 7);
    auto shown = queued();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message,
              "You will temporarily lose the WiFi connection with your Skellan. To reconnect choose Home from the "
              "list of available WiFi networks.");
}

// The queue is not emptied between the steps, so each comparison of tags covers all calls made so
// far: a guard that failed to hold would leave an additional tag.
TEST_F(AlertCatalogueTest, GuardedConnectionAlerts) {
    connection->newFirmware = true;
    streamingNotSupportedTo("TV");
    // No network is being joined, so a failed router connection is not reported. The same call
    // near the end does queue 1063, once monitoringJoin is set.
    showConnectionToRouterFailed();
    // Two separate reasons each silence the connect-to-internet alert: first a selected agent,
    // then a current device that is hardwired.
    connection->agent = true;
    showConnectedToInternetAlertView();
    connection->agent = false;
    connection->currentDevice = connection->hardwired = true;
    showConnectedToInternetAlertView();
    // WiFi is still up, so there is no switch to report. The next call has only the data plan, but
    // its use is already allowed, so it stays silent too.
    showSwitchingBetweenWiFiAndDataPlanAlertWithDelegate(caller);
    connection->wifi = false;
    connection->dataPlan = true;
    application->dataPlanAllowed = true;
    showSwitchingBetweenWiFiAndDataPlanAlertWithDelegate(caller);
    // Of the seven calls so far, only the streaming alert with tag 0 got through.
    EXPECT_EQ(queuedTags(), std::vector<long>{0});
    EXPECT_EQ(queued()[0].message, "Please update your Skellan firmware to enable streaming support.");
    application->dataPlanAllowed = false;
    // The facts differ from the previous silent call in one flag only: the data plan is in use and
    // not allowed, which queues 1026.
    showSwitchingBetweenWiFiAndDataPlanAlertWithDelegate(caller);
    connection->monitoringJoin = true;
    showConnectionToRouterFailed();
    EXPECT_EQ(queuedTags(), (std::vector<long>{0, 1026, 1063}));
}

TEST_F(AlertCatalogueTest, DismissingRemovesEveryAlertOfTheTagAndFindsAnAlertShownOutsideTheQueue) {
    showInternetConnectivityRequiredAlertWithDelegate(caller);
    showInternetConnectivityRequiredAlertWithDelegate(caller);
    showDiskIsFullAlertView();
    // One alert is passed, but removal goes by its tag. From 1034, 1034, 1035 both of the first
    // two disappear and the disk-full alert stays.
    dismissOrRemoveFromQueueAlert(VLAlertManager::sharedManager()->alertQueue().front(), 0, true);
    EXPECT_EQ(queuedTags(), std::vector<long>{1035});
    VLAlertManager::sharedManager()->discardAllAlerts();
    // Lets any dismissal finish, so the alert created next is the only one left to find.
    UITestDriver::advance(1);

    // Created and shown without the alert manager, so it is missing from the queue and has to be
    // found and dismissed by another route.
    auto outside = pf::AlertView::create("", "outside", nullptr, "Ok");
    outside->setTag(1034);
    outside->show();
    window->addSubview(outside);
    EXPECT_EQ(getUIAlertViewIfShown(), outside);
    dismissOrRemoveFromQueueAlert(outside, 0, false);
    // The dismissal takes time on the manual clock, so visibility is checked only after a step.
    UITestDriver::advance(1);
    EXPECT_FALSE(outside->isVisible());
}

TEST_F(AlertCatalogueTest, TextsAreLookedUpInTheSelectedLanguageTable) {
    const std::string bundle = home_.path() + "/bundle";
    fs::create_directories(bundle);
    fs::copy_file(pftest::sourceDir() + "/resources/Info.plist", bundle + "/Info.plist");
    // The table leaves out the disk-full texts on purpose for the fallback check. Keys are the
    // English texts with placeholders still in them, so the lookup has to happen before the model
    // name is filled in. Accented letters are written as UTF-8 bytes: C3 A0 for à and C3 A9 for é.
    std::ofstream(bundle + "/fr.strings")
        << "\"Clear Cache\" = \"Vider le cache\";\n"
           "\"Would you like to clear the cache?\" = \"Voulez-vous vider le cache ?\";\n"
           "\"Cancel\" = \"Annuler\";\n\"Ok\" = \"D'accord\";\n"
           "\"%@ is taking longer than expected to respond.\" = \"%@ tarde \xC3\xA0 r\xC3\xA9pondre.\";\n";
    // The bundle variable is set before the language is chosen, so the French table can be found
    // in the temporary bundle.
    setenv("PELLORAN_BUNDLE", bundle.c_str(), 1);
    setVLLanguage(1);
    showClearCacheAlertViewWithDelegate(caller);
    showWakeUpFailedAlertViewDelegate(caller);
    showDiskIsFullAlertView();
    // Language and bundle are restored before the checks. The French texts found below therefore
    // were settled when the alerts were built and do not change with the language afterwards.
    setVLLanguage(0);
    unsetenv("PELLORAN_BUNDLE");
    auto shown = queued();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].title, "Vider le cache");
    EXPECT_EQ(shown[0].message, "Voulez-vous vider le cache ?");
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Annuler", "D'accord"}));
    // The English key's "%@" was translated as a pattern and filled with the model name
    // afterwards.
    EXPECT_EQ(shown[1].message, "Skellan tarde \xC3\xA0 r\xC3\xA9pondre.");
    EXPECT_EQ(shown[2].title, "Device is full") << "a text the table lacks shows its English key";
}

}  // namespace
}  // namespace alerttest

namespace alerttest {
namespace {

TEST_F(AlertCatalogueTest, TheInstalledCatalogueAnswersTheStatusAndAdministrationRequests) {
    // Registers the catalogue with the providers through which the web service and connection code
    // ask for alerts; the requests below go through those objects and not through the free
    // functions.
    installAlertCatalogue();
    auto status = VLWebServiceAlertsProvider::current();
    auto administration = VLAdministrationAlertsProvider::current();
    ASSERT_TRUE(status && administration);
    connection->failed = "UID-9";
    status->showConnectionNotEstablishedAlertView();
    administration->showCaptivePortalAlertViewWithDelegate();
    administration->showAlertWithTitle("Disconnect failed", "Try again");
    // The service comes up only after the not-responding alert was queued, since that alert needs
    // it down, while the connection-lost request below needs it up.
    connection->service = 1;
    EXPECT_EQ(queuedTags(), (std::vector<long>{1055, 1019, 0}));
    status->closeConnectionNotEstablishedAlertView(true);
    // Closing takes out the 1055 alert alone; the captive portal alert and the untagged one keep
    // their places and order.
    EXPECT_EQ(queuedTags(), (std::vector<long>{1019, 0}));
    status->showConnectionLostWithMediaServerAlertView();
    // The connection-lost request clears the two remaining alerts and leaves one notification
    // instead.
    EXPECT_TRUE(queued().empty());
    ASSERT_EQ(notifications->notices.size(), 1u);

    auto app = VLConnectionApplicationProvider::current();
    ASSERT_TRUE(app);
    // With WiFi gone, the data plan up and its use not allowed by default, the switching alert has
    // its reason to appear.
    connection->wifi = false;
    connection->dataPlan = true;
    app->showSwitchingBetweenWiFiAndDataPlanAlert();
    app->showResumeDownloadAlert();
    app->showReestablishingConnectionAlert();
    EXPECT_EQ(queuedTags(), (std::vector<long>{1026, 1027, 1060}));
    EXPECT_TRUE(app->isReestablishingConnectionAlertShown());
    // Only the reconnecting alert is addressed here, and the shown query must follow the change at
    // once, without the clock being moved.
    app->dismissReestablishingConnectionAlert();
    EXPECT_FALSE(app->isReestablishingConnectionAlertShown());

    // A replacement is put in and the installation repeated. Pointer equality shows that a second
    // install keeps what it finds, so a connection application set up earlier is not overwritten.
    auto own = std::make_shared<VLConnectionApplication>();
    VLConnectionApplicationProvider::setCurrent(own);
    installAlertCatalogue();
    EXPECT_EQ(VLConnectionApplicationProvider::current(), own) << "an installed application delegate stays";
    // The fixture's teardown does not cover these three providers, so they are cleared here and
    // later tests do not meet the installed catalogue.
    VLConnectionApplicationProvider::setCurrent(nullptr);
    VLWebServiceAlertsProvider::setCurrent(nullptr);
    VLAdministrationAlertsProvider::setCurrent(nullptr);
}

}  // namespace
}  // namespace alerttest

namespace alerttest {
namespace {

TEST_F(AlertCatalogueTest, EachButtonReachesTheCallersDelegateWithItsIndex) {
    // The position of a title in the list is also the index the delegate is expected to receive.
    struct Case {
        std::function<void(const VLAlertDelegatePtr&)> call;
        long tag;
        std::vector<std::string> buttons;
    };
    // The order of the buttons is no common rule: "Ok" is button 0 on the unsupported-media alert
    // but 1 on several others, so an index guessed from a title would be wrong. That alert also
    // takes its tag, 77, from the caller.
    const Case cases[] = {
        {showResumeDownloadAlert, 1027, {"Cancel", "Resume", "Pause Download"}},
        {showConnectToPublicRouterAlertViewWithDelegate,
         1008,
         {"Cancel", "Connect & Turn off access", "Connect with Full Access"}},
        {[](auto& d) { showForgetNetworkAlertForNetworkName("Home", d); }, 1002, {"Forget", "Cancel"}},
        {showStreamOnlyRemoteFilesPlayLocallyAlertViewWithDelegate, 1061, {"Play Locally", "Ok"}},
        {showStreamOnlyRemoteFilesAlertViewWithDelegate, 1062, {"Don't show again", "Ok"}},
        {[](auto& d) { showPlayerNotInstalledAlertViewForPlayer("VLC", d); },
         1025,
         {"Cancel", "Continue", "Do not display this again"}},
        {[](auto& d) { showUnsupportedMediaAlertViewWithDelegate(d, 77); }, 77, {"Ok", "Download"}},
        {showFavoritesViewItemNoLongerAvailableAlertViewWithDelegate, 1068, {"Cancel", "Ok"}},
    };
    for (const Case& c : cases) {
        // Answering removes the alert, so it is queued anew for each button. The resume-download
        // case runs three times, and its last round, "Pause Download", must record {1027, 2}.
        for (std::size_t i = 0; i < c.buttons.size(); ++i) {
            SCOPED_TRACE(c.tag);
            // The recorder is shared by all rounds; emptying it makes the comparison below mean
            // exactly one click in this round.
            caller->clicks.clear();
            c.call(caller);
            UITestDriver::advance(1);
            ASSERT_TRUE(UITestDriver::answerAlert(c.buttons[i])) << c.buttons[i];
            // The dismissal has to end before the next round, because an alert still in the queue
            // would suppress the next one with its tag.
            UITestDriver::advance(1);
            EXPECT_EQ(caller->clicks, (std::vector<std::pair<long, long>>{{c.tag, static_cast<long>(i)}}));
            EXPECT_TRUE(queued().empty());
        }
    }
}

}  // namespace
}  // namespace alerttest
