// The redirection of a notification's action: every action type from 1 to
// 37 through the application's handler, the screen it opens under its tag
// (or the help page, the rating, the lessons and the offer), the way cleared
// first, the idioms and moments mode, the help topics local, online or
// opened outside, and the application delegate's notification actions
// reaching the same handler.

#include "GettingStartedTestSupport.h"
#include "RatingTestSupport.h"
#include "app/cloudsync/VLCloudStorageViewController.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLNotificationActionServices.h"
#include "app/moments/VLMomentsViewController.h"
#include "app/notifications/VLAutoUploadFilePicker.h"
#include "app/notifications/VLGSConnectDeviceToDriveViewController.h"
#include "app/notifications/VLGettingStartedDRMContentCard.h"
#include "app/notifications/VLGettingStartedLessonsInstall.h"
#include "app/notifications/VLOpenNotificationsLessonViewController.h"
#include "app/notifications/VLRedirectionHandler.h"
#include "app/notifications/VLSecureWirelessNetworkController.h"
#include "app/notifications/VLStreamingServiceController.h"
#include "app/actionbar/VLActionBarButton.h"
#include "app/actionbar/VLActionBarController.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/settings/VLConnectToViewControlleriPhone.h"
#include "app/settings/VLRemoteAccessLoginViewController.h"
#include "app/settings/VLScannerStatusTableViewController.h"
#include "app/settings/VLSettingsTableViewControlleriPhone.h"
#include "app/settings/VLWebStaticContentViewControlleriPhone.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/toolkit/VLScreenRouterServices.h"
#include "app/webservice/VLWebServiceServices.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationItem.h"
#include "support/app/ServiceSeamDoubles.h"

using pf::UITestDriver;

namespace redirection_test {

/// A root screen that records being asked to clear the way.
class RecordingRoot : public pf::ViewController, public VLRootScreen {
public:
    // Kept in call order, with the flag spelled out: an animated request is stored as "hide modals
    // YES".
    std::vector<std::string> calls;
    void hideModalsAndMenues(bool animated) override {
        calls.push_back(std::string("hide modals ") + (animated ? "YES" : "NO"));
    }
};

/// A sender that can hear an alert's answer, as the panel can.
class AlertHearingSender : public pf::ViewController, public pf::AlertViewDelegate {};

/// The connection manager's and the API list's facts, as the router and the
/// help pages read them.
class Connection : public NullScreenRouterServices, public VLWebServiceConnection {
public:
    // These defaults are the conditions the 37-action table expects: service up, Wi-Fi with
    // internet, eco mode and scanner supported. Changing one changes the results of that table.
    long service = 1;
    bool brisola = false;
    bool ap = false;
    bool wifi = true;
    bool internet = true;
    bool router = false;
    bool econo = true;
    bool scanner = true;
    bool flow = false;
    // Held in a field so that the test of action 27 can compare the presented screen by identity.
    std::shared_ptr<pf::ViewController> welcome = pf::ViewController::create();

    long serviceOK() const override { return service; }
    bool isBrisolaDevice() const override { return brisola; }
    bool isAPMode() const override { return ap; }
    bool wifiMode() const override { return wifi; }
    bool internetReachable() const override { return internet; }
    // One field answers this and isConnectedToRouter, so the two cannot disagree in these tests.
    bool isConnectedThroughRouter() const override { return router; }
    bool isConnectedToRouter() const override { return router; }
    bool isEconoModeStatusSupported() const override { return econo; }
    bool isScannerStatusSupported() const override { return scanner; }
    bool isRevisionOfAPI(const std::string&, const std::string&) const override { return true; }
    bool isDuringGettingStartedFlow() const override { return flow; }
    std::shared_ptr<pf::ViewController> gettingStartedViewController() const override { return welcome; }
};

/// The open-notifications lesson over the test's root screen; the cut-outs it was given.
class LessonQueries : public VLGettingStartedLessonQueries {
public:
    Controller root;
    std::vector<pf::Rect> cutOuts;
    Controller lastLesson;
    Controller currentViewController() const override { return root; }
    // Records the rectangle, then lets the base class build the real lesson, so a test can check
    // both the input and the resulting screen.
    Controller makeOpenNotificationsLessonViewController(const pf::Rect& cutOut) override {
        cutOuts.push_back(cutOut);
        lastLesson = VLGettingStartedLessonQueries::makeOpenNotificationsLessonViewController(cutOut);
        return lastLesson;
    }
};

const char kOnlineManual[] = "https://manual.halvorn.com/pelloran/";

// Tests change the fields of connection, call redirect and then look at four places: the root
// screen, the neighbours' calls, the opened addresses and the reachability model. Objects not
// declared here, such as app and gs, come from the base fixture.
class RedirectionHandlerTest : public gstest::GettingStartedFixture {
protected:
    void SetUp() override {
        // The base is set up first and torn down last, so everything this class installs lives
        // within its lifetime.
        gstest::GettingStartedFixture::SetUp();
        // The idiom belongs to the shared device object, so it is saved for TearDown. It must be
        // set before showRoot, which picks the root's slot by it.
        savedIdiom = pf::Device::currentDevice()->userInterfaceIdiom();
        pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
        // The same object also serves as the web service connection below, so one changed field is
        // seen by the router and by the help pages alike.
        VLScreenRouterServicesProvider::setCurrent(connection);
        savedConnection = VLWebServiceConnectionProvider::current();
        VLWebServiceConnectionProvider::setCurrent(connection);
        VLControllerQueryServicesProvider::setCurrent(lessons);
        savedReachability = pf::NetworkReachability::model();
        // The rating's network check stops at unreadable flags: no probe leaves the test.
        reachability->flags = std::nullopt;
        pf::NetworkReachability::setModel(reachability);
        VLRatewellNeighboursProvider::setCurrent(ratingNeighbours);
        Ratewell::resetSharedInstanceForTesting();
        // The online manual's pages are https addresses, which the application is to open outside.
        pf::Application::sharedApplication()->registerURLScheme("https");
        // Supplies the handler that redirect uses and the notification action service; the
        // uninstall in TearDown removes that service again. It runs after the doubles are
        // installed.
        VLInstallRedirectionHandler();
        showRoot();
    }
    void TearDown() override {
        // Queued alerts go before the screens are dismissed, so none can come up over the cleared
        // root.
        VLAlertManager::sharedManager()->discardAllAlerts();
        dismissAll();
        VLUninstallRedirectionHandler();
        app->setBrowseScreen(nullptr);
        app->setMainViewControllerScreen(nullptr);
        Ratewell::resetSharedInstanceForTesting();
        // Runs while the rating fakes are still installed, so work left over from the reset
        // reaches them and not the real neighbours.
        pf::test::runUntilIdle();
        VLRatewellNeighboursProvider::setCurrent(std::make_shared<VLRatewellAppNeighbours>());
        pf::NetworkReachability::setModel(savedReachability);
        VLControllerQueryServicesProvider::setCurrent(nullptr);
        lessons->root.reset();
        lessons->lastLesson.reset();
        VLWebServiceConnectionProvider::setCurrent(savedConnection);
        VLScreenRouterServicesProvider::setCurrent(nullptr);
        pf::Device::currentDevice()->setUserInterfaceIdiom(savedIdiom);
        gstest::GettingStartedFixture::TearDown();
    }

    // Makes a new root with an empty record and hands it to the application, the neighbours and
    // the lessons, which must agree on the current screen. A test that changes the idiom has to
    // call this again.
    void showRoot() {
        rootScreen = std::make_shared<RecordingRoot>();
        UITestDriver::showRoot(rootScreen);
        UITestDriver::runUntilIdle();
        // Both slots are emptied first; otherwise a switch from phone to tablet would leave the
        // old root registered as the browse screen.
        app->setBrowseScreen(nullptr);
        app->setMainViewControllerScreen(nullptr);
        if (pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad)
            app->setMainViewControllerScreen(rootScreen);
        else
            app->setBrowseScreen(rootScreen);
        gs->root = rootScreen;
        lessons->root = rootScreen;
    }
    void dismissAll() {
        if (rootScreen && rootScreen->presentedViewController()) rootScreen->dismissViewControllerAnimated(false);
        // The open-notifications lesson lies in the root's view as a subview and is not a
        // presented screen, so dismissing alone would leave it there.
        if (rootScreen)
            for (const auto& view : rootScreen->view()->subviews()) view->removeFromSuperview();
        UITestDriver::advance(1);
    }
    // Returns the handler's own answer, taken before time moves on: true when the task is done,
    // false when it stays open. Advancing afterwards lets presentations finish before the caller
    // looks at the screens.
    bool redirect(long action, const pf::ObjectPtr& sender = nullptr) {
        const bool done = app->redirectionHandler()->redirectForNotificationAction(action, sender);
        UITestDriver::advance(1);
        return done;
    }
    // Null when nothing is presented and also when the presented screen is no navigation
    // controller, as with the alert of action 31.
    std::shared_ptr<pf::ViewController> presentedTop() const {
        auto nav = std::dynamic_pointer_cast<pf::NavigationController>(rootScreen->presentedViewController());
        return nav ? nav->topViewController() : nullptr;
    }
    // The list is not emptied between redirects, so tests compare its size before and after.
    const std::vector<std::string>& opened() const { return pf::Application::sharedApplication()->openedURLs(); }

    std::shared_ptr<Connection> connection = std::make_shared<Connection>();
    std::shared_ptr<LessonQueries> lessons = std::make_shared<LessonQueries>();
    std::shared_ptr<ratingtest::FakeReachabilityModel> reachability =
        std::make_shared<ratingtest::FakeReachabilityModel>();
    std::shared_ptr<ratingtest::FakeRatewellNeighbours> ratingNeighbours =
        std::make_shared<ratingtest::FakeRatewellNeighbours>();
    std::shared_ptr<RecordingRoot> rootScreen;
    std::shared_ptr<VLWebServiceConnection> savedConnection;
    std::shared_ptr<pf::NetworkReachabilityModel> savedReachability;
    pf::UserInterfaceIdiom savedIdiom = pf::UserInterfaceIdiom::Phone;
};

// Used by name as a predicate in the action table. It accepts subclasses of T, and a null screen
// gives false.
template <class T>
bool redirIs(const std::shared_ptr<pf::ViewController>& screen) {
    return bool(std::dynamic_pointer_cast<T>(screen));
}

/// What one action does on a phone with the service up, the internet reachable over the device's Wi-Fi,
/// a first-kind device that supports eco mode and the scanner status.
struct ActionCase {
    long action;
    // True when the action counts as done, false when its task stays open. It is independent of
    // what is shown: action 31 gives false and still brings up an alert.
    bool result;
    long tag;  // the presented screen's tag; 0: nothing presented
    // Called only when tag is not 0, which is why rows without a screen may hold an empty
    // function; calling that would throw.
    std::function<bool(const std::shared_ptr<pf::ViewController>&)> screen;
    // Holds only the page's endpoint; manualPage turns it into the full address.
    const char* openedOutside;  // the help page opened by the platform, or null
    // The exact calls in order. An empty list means that the neighbours must not be called at all.
    std::vector<std::string> neighbourCalls;
};

// For "settings" the result is the manual's base address followed by "settings/".
std::string manualPage(const char* endpoint) {
    return std::string(kOnlineManual) + endpoint + "/";
}

// The rows share one fixture, so each pass clears the records first and dismisses the screens
// last. A screen left over from one action would otherwise count for the next.
TEST_F(RedirectionHandlerTest, EveryActionFromOneTo37OpensItsScreenUnderItsTagWithItsResult) {
    const auto none = std::function<bool(const std::shared_ptr<pf::ViewController>&)>();
    auto settingsOfType = [](long type) {
        // Settings screens share one class, so the type number tells them apart: action 11 expects
        // type 8 and action 20 type 13. The number is captured by value because the outer call has
        // returned by the time the predicate runs.
        return [type](const std::shared_ptr<pf::ViewController>& s) {
            auto settings = std::dynamic_pointer_cast<VLSettingsTableViewControlleriPhone>(s);
            return settings && settings->type() == type;
        };
    };
    const std::vector<ActionCase> cases = {
        {1, true, 0, none, nullptr, {}},
        {2, true, 0, none, nullptr, {}},
        {3, true, 10, redirIs<VLRemoteAccessLoginViewController>, nullptr, {}},
        // Topic 12 is not in the help list: no address, nothing shown, still open.
        {4, false, 0, none, nullptr, {}},
        {5, true, 8, redirIs<VLCloudStorageViewController>, nullptr, {}},
        {6, true, 0, none, "getting-started", {}},
        {7, true, 8, redirIs<VLCloudStorageViewController>, nullptr, {}},
        {8, true, 0, none, "getting-started", {}},
        {9, true, 8, redirIs<VLCloudStorageViewController>, nullptr, {}},
        {10, true, 0, none, "getting-started", {}},
        {11, true, 2, settingsOfType(8), nullptr, {}},
        {12, true, 0, none, "battery-life", {}},
        {13, true, 0, none, nullptr, {}},
        {14, true, 0, none, "getting-started", {}},
        {15, true, 0, none, "update-software", {}},
        // The rating flow starts (its network check runs) and the task stays open.
        {16, false, 0, none, nullptr, {}},
        {17, true, 0, none, "settings", {}},
        {18, true, 0, none, "playing", {}},
        {19, true, 0, none, "transfers", {}},
        {20, true, 19, settingsOfType(13), nullptr, {}},
        {21, true, 0, none, "casting", {}},
        {22, true, 0, none, nullptr, {"root's navigation reset", "root's video screen for lesson YES NO"}},
        {23, true, 0, none, nullptr, {"button frame 14"}},
        {24, true, 3, redirIs<VLConnectToViewControlleriPhone>, nullptr, {}},
        {25, true, 18, redirIs<VLGSConnectDeviceToDriveViewController>, nullptr, {}},
        {26, true, 17, redirIs<VLStreamingServiceController>, nullptr, {}},
        {27, true, 16, [this](const auto& s) { return s == connection->welcome; }, nullptr, {}},
        {28, true, 21, redirIs<VLGettingStartedDRMContentCard>, nullptr, {}},
        // Only on the second NAS kind.
        {29, false, 0, none, nullptr, {}},
        {30, false, 0, none, nullptr, {}},
        {31, false, 0, none, nullptr, {}},
        {32, true, 11, redirIs<VLScannerStatusTableViewController>, nullptr, {}},
        {33, true, 20, redirIs<VLAutoUploadFilePicker>, nullptr, {}},
        {34, true, 3, redirIs<VLSecureWirelessNetworkController>, nullptr, {}},
        {35, true, 3, redirIs<VLConnectToViewControlleriPhone>, nullptr, {}},
        {36, true, 0, none, nullptr, {}},
        {37, true, 0, none, nullptr, {}},
    };
    // Without this a dropped row would go unnoticed, as the loop checks only what the table holds.
    ASSERT_EQ(cases.size(), 37u);
    for (const auto& c : cases) {
        SCOPED_TRACE("action " + std::to_string(c.action));
        rootScreen->calls.clear();
        gs->calls.clear();
        reachability->lastAddress.reset();
        const std::size_t openedBefore = opened().size();
        EXPECT_EQ(redirect(c.action), c.result);
        // Has to stop the test here, because front() on an empty vector is undefined.
        ASSERT_FALSE(rootScreen->calls.empty());
        EXPECT_EQ(rootScreen->calls.front(), "hide modals YES") << "the way cleared first";
        // There are three outcomes: a tagged screen, the alert of action 31, or nothing presented.
        // Action 31 has tag 0, so it needs its own branch ahead of the last one.
        if (c.tag) {
            EXPECT_TRUE(modallyPresentedViewWithTagAlreadyOnScreen(rootScreen, c.tag));
            EXPECT_TRUE(c.screen(presentedTop()));
        } else if (c.action == 31) {
            // The offer's alert, over the acting screen.
            EXPECT_TRUE(std::dynamic_pointer_cast<pf::AlertController>(rootScreen->presentedViewController()));
        } else {
            EXPECT_EQ(rootScreen->presentedViewController(), nullptr);
        }
        if (c.openedOutside) {
            // Exactly one new address is expected. For action 12 the list grows by one and its
            // last entry is the "battery-life" page.
            ASSERT_EQ(opened().size(), openedBefore + 1);
            EXPECT_EQ(opened().back(), manualPage(c.openedOutside));
        } else {
            EXPECT_EQ(opened().size(), openedBefore);
        }
        EXPECT_EQ(gs->calls, c.neighbourCalls);
        // The fake notes the address before it returns its unreadable flags, so the started check
        // is visible even though it goes no further.
        EXPECT_EQ(reachability->lastAddress.has_value(), c.action == 16) << "only the rating checks the network";
        // Only action 23 builds the lesson. The list is cleared right after this check, since the
        // top of the loop leaves it alone.
        EXPECT_EQ(lessons->cutOuts.size(), c.action == 23 ? 1u : 0u);
        lessons->cutOuts.clear();
        dismissAll();
    }
}

TEST_F(RedirectionHandlerTest, TheOpenNotificationsLessonCutsOutTheNotificationsButtonAndNeedsTheService) {
    // A frame chosen by the test, so the equality below shows that the neighbours' rectangle
    // reaches the lesson unchanged.
    gs->buttonFrame = pf::Rect{250, 520, 40, 40};
    ASSERT_TRUE(redirect(23));
    ASSERT_EQ(lessons->cutOuts.size(), 1u);
    EXPECT_EQ(lessons->cutOuts.front(), gs->buttonFrame);
    ASSERT_TRUE(redirIs<VLOpenNotificationsLessonViewController>(lessons->lastLesson));
    EXPECT_EQ(lessons->lastLesson->view()->superview(), rootScreen->view())
        << "the lesson's view lies over the current screen";
    dismissAll();
    // The first lesson's cut-out stays in the list, so a count of still 1 proves that the refused
    // action made no second lesson.
    connection->service = 0;
    EXPECT_FALSE(redirect(23));
    EXPECT_EQ(lessons->cutOuts.size(), 1u) << "no lesson without the service";
}

TEST_F(RedirectionHandlerTest, PlayAVideoOnATabletLoadsTheMainScreensVideosAndOnTheSecondKindShowsItsCards) {
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    // The fixture registered its root as the phone's browse screen; this makes a new one and
    // registers it as the tablet's main screen.
    showRoot();
    EXPECT_TRUE(redirect(22));
    EXPECT_EQ(gs->calls, std::vector<std::string>{"root's video screen for lesson YES NO"}) << "no reset on a tablet";
    // On a tablet this one action asks the root twice to clear the way. The root is new, so both
    // entries come from the redirect above.
    EXPECT_EQ(rootScreen->calls, (std::vector<std::string>{"hide modals YES", "hide modals YES"}));
    gs->calls.clear();
    // With the second device kind the same action leads to the cards call in place of the video
    // screen.
    connection->brisola = true;
    EXPECT_TRUE(redirect(22));
    EXPECT_EQ(gs->calls, std::vector<std::string>{"Ferrowyn cards after 1.0"});
}

TEST_F(RedirectionHandlerTest, TheRatingOpensWithTheInternetElseTheNoInternetAlertForASenderThatCanHearIt) {
    struct Case {
        const char* name;
        bool ap, wifi, router, internet;
        // Chooses between a sender that implements pf::AlertViewDelegate and a plain view
        // controller.
        bool alertSender;
        // False both when the rating starts and when the alert comes up, since the task stays open
        // in either case. Only the plain sender, which gets neither, ends with true.
        bool result;
        bool rated;
        bool alert;
    };
    // The internet flag alone does not decide. With access point, Wi-Fi and router all false, the
    // check passes although internet is false; on the access point it fails although internet is
    // true.
    const Case cases[] = {
        {"wi-fi with internet", false, true, false, true, true, false, true, false},
        {"cellular", false, false, false, false, true, false, true, false},
        {"access point", true, false, false, true, true, false, false, true},
        {"wi-fi without internet", false, true, false, false, true, false, false, true},
        {"router without internet", false, false, true, false, true, false, false, true},
        {"router without internet, plain sender", false, false, true, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connection->ap = c.ap, connection->wifi = c.wifi, connection->router = c.router;
        connection->internet = c.internet;
        reachability->lastAddress.reset();
        pf::ObjectPtr sender = c.alertSender ? pf::ObjectPtr(std::make_shared<AlertHearingSender>())
                                             : pf::ObjectPtr(pf::ViewController::create());
        // Asks the check directly as well, so a failing row shows whether the check or the
        // handler's use of it went wrong.
        EXPECT_EQ(VLRedirectionHandler::internetConnectionSeemsOK(), c.rated);
        EXPECT_EQ(redirect(16, sender), c.result);
        // A started rating shows itself by its query to the reachability model, which was reset at
        // the top of the row.
        EXPECT_EQ(reachability->lastAddress.has_value(), c.rated);
        // The alert may still be waiting or already be on screen after the redirect; either
        // counts.
        EXPECT_EQ(VLAlertManager::sharedManager()->isQueuingAlertWithTag(1034) ||
                      VLAlertManager::sharedManager()->isDisplayingAlertWithTag(1034),
                  c.alert);
        // An alert left under this tag would make the next row's check true for the wrong reason.
        VLAlertManager::sharedManager()->discardAllAlerts();
        UITestDriver::advance(1);
    }
}

TEST_F(RedirectionHandlerTest, HelpTopicsOpenOutsideWithTheInternetElseTheLocalOrOnlinePageInTheApp) {
    struct Case {
        const char* name;
        bool ap, wifi, router, internet;
        // A row sets either outside or page, not both: the address handed to the platform, or the
        // one loaded by the help screen in the app.
        const char* outside;
        const char* page;
        bool dismissButton;
    };
    // Must outlive the table, because two rows keep pointers into this string.
    const std::string online = manualPage("update-software");
    const Case cases[] = {
        {"internet: the online page outside the app", false, true, false, true, online.c_str(), nullptr, false},
        {"device's access point: the local page", true, false, false, false, nullptr, "en/Update_Software.html", false},
        {"wi-fi without internet: the local page", false, true, false, false, nullptr, "en/Update_Software.html",
         false},
        // Neither on the device nor behind a router: the online page, in the app while no internet was found.
        {"cellular without internet: the online page in the app", false, false, false, false, nullptr, online.c_str(),
         true},
        // On the device's access point with internet the address is the local page: never handed outside.
        {"access point with internet: the local page in the app", true, false, false, true, nullptr,
         "en/Update_Software.html", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connection->ap = c.ap, connection->wifi = c.wifi, connection->router = c.router;
        connection->internet = c.internet;
        const std::size_t openedBefore = opened().size();
        // Action 15 counts as done whichever way its page is opened.
        EXPECT_TRUE(redirect(15));
        if (c.outside) {
            ASSERT_EQ(opened().size(), openedBefore + 1);
            EXPECT_EQ(opened().back(), c.outside);
            EXPECT_EQ(rootScreen->presentedViewController(), nullptr);
        } else {
            EXPECT_EQ(opened().size(), openedBefore);
            // In the app the help page comes up under the help tag, whether its address is local
            // or online.
            EXPECT_TRUE(modallyPresentedViewWithTagAlreadyOnScreen(rootScreen, kVLScreenTagHelp));
            auto page = std::dynamic_pointer_cast<VLWebStaticContentViewControlleriPhone>(presentedTop());
            ASSERT_TRUE(page);
            // Local pages are given as a path that starts with the language folder, online ones as
            // the full address.
            EXPECT_EQ(page->urlString, c.page);
            EXPECT_EQ(page->titleString, "Update Software");
            // The button is looked for on both sides of the bar, so the test does not depend on
            // which side holds it.
            bool hasDismiss = false;
            for (const auto& item : page->navigationItem()->rightBarButtonItems())
                hasDismiss = hasDismiss || isDismissButton(item);
            for (const auto& item : page->navigationItem()->leftBarButtonItems())
                hasDismiss = hasDismiss || isDismissButton(item);
            EXPECT_EQ(hasDismiss, c.dismissButton);
        }
        dismissAll();
    }
}

TEST_F(RedirectionHandlerTest, TwoTapsOnTheWiFiTaskLeaveOneWiFiList) {
    ASSERT_TRUE(redirect(24));
    // Kept to compare by identity: a list that was closed and opened again would look the same but
    // be another object.
    const auto shown = rootScreen->presentedViewController();
    ASSERT_TRUE(redirIs<VLConnectToViewControlleriPhone>(presentedTop()));
    // Actions 24 and 35 open the same kind of screen under the same tag, 3. Repeating either still
    // returns true although nothing new is shown.
    EXPECT_TRUE(redirect(35));
    EXPECT_TRUE(redirect(24));
    EXPECT_EQ(rootScreen->presentedViewController(), shown);
    // Catches a second list stacked on top of the first, which the identity check above would
    // miss.
    EXPECT_EQ(shown->presentedViewController(), nullptr);
}

TEST_F(RedirectionHandlerTest, WithoutServiceOrSupportTheGuardedScreensStayOpen) {
    struct Case {
        const char* name;
        long service;
        bool econo, scanner;
        // Names the refused actions among the eight tried below; the remaining ones must succeed
        // under the same conditions.
        std::vector<long> refused;
    };
    const Case cases[] = {
        {"service down", 0, true, true, {20, 23, 24, 32, 33, 34, 35}},
        {"no eco mode status", 1, false, true, {11}},
        {"no scanner status", 1, true, false, {32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connection->service = c.service, connection->econo = c.econo, connection->scanner = c.scanner;
        // All eight run in each case, so a guard that refuses too much is caught too. With the
        // service down 11 still opens, and without scanner status only 32 is refused.
        for (long action : {11L, 20L, 23L, 24L, 32L, 33L, 34L, 35L}) {
            SCOPED_TRACE(action);
            const bool refused = std::find(c.refused.begin(), c.refused.end(), action) != c.refused.end();
            EXPECT_EQ(redirect(action), !refused);
            if (refused) {
                EXPECT_EQ(rootScreen->presentedViewController(), nullptr);
            }
            dismissAll();
        }
    }
}

TEST_F(RedirectionHandlerTest, InMomentsModeSettingsOpenOverTheMomentsPlayerAndHelpOverTheCurrentScreen) {
    // A real browse list takes the place of the recording root, because moments mode is read from
    // the browse screen itself.
    auto browse = VLBrowseTableViewControlleriPhone::create();
    UITestDriver::showRoot(browse);
    UITestDriver::runUntilIdle();
    app->setBrowseScreen(browse);
    auto player = pf::ViewController::create();
    auto moments = std::make_shared<pf::NavigationController>(player);
    browse->presentViewController(moments, false, {});
    UITestDriver::runUntilIdle();
    // With this content type isMomentsScreen holds for the browse list; the test puts it back to 0
    // at the end.
    browse->setSearchContentType(5);
    EXPECT_TRUE(VLRedirectionHandler::isMomentsScreen(browse));
    ASSERT_TRUE(app->redirectionHandler());
    // The base stays the browse list although the moments screens cover it. The handler has to
    // find the player from there.
    EXPECT_EQ(app->redirectionHandler()->currentBaseViewController(), browse);
    for (long action : {3L, 5L, 11L, 32L}) {
        SCOPED_TRACE(action);
        ASSERT_TRUE(redirect(action));
        EXPECT_EQ(browse->presentedViewController(), moments) << "the moments screens stay";
        auto nav = std::dynamic_pointer_cast<pf::NavigationController>(player->presentedViewController());
        EXPECT_TRUE(nav) << "presented from the moments player";
        // The player is cleared after each action, so the next one has to present its own screen.
        if (player->presentedViewController()) player->dismissViewControllerAnimated(false);
        UITestDriver::advance(1);
    }
    // Help goes from the current screen: the router's help clears the moments screens for its page.
    connection->internet = false;
    // Without internet on the device's Wi-Fi the help page is a local one shown in the app. With
    // internet it would open outside and leave no screen to check.
    EXPECT_TRUE(redirect(15));
    EXPECT_EQ(player->presentedViewController(), nullptr);
    EXPECT_TRUE(modallyPresentedViewWithTagAlreadyOnScreen(browse, kVLScreenTagHelp));
    // The browse list is local to this test, and the fixture's dismissAll clears rootScreen only,
    // so the cleanup is done here.
    browse->setSearchContentType(0);
    if (browse->presentedViewController()) browse->dismissViewControllerAnimated(false);
    UITestDriver::advance(1);
    app->setBrowseScreen(nullptr);
}

TEST_F(RedirectionHandlerTest, TheDelegatesNotificationActionReachesTheHandler) {
    // The action arrives by two routes: first through the service provider, then through the
    // application delegate's neighbours.
    auto actions = VLNotificationActionServicesProvider::current();
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->performNotificationAction(24, nullptr));
    EXPECT_TRUE(redirIs<VLConnectToViewControlleriPhone>(presentedTop()));
    dismissAll();
    auto neighbours = makeLandedAppDelegateNeighbours();
    neighbours->performNotificationAction(26);
    UITestDriver::advance(1);
    // The delegate's call is not checked for a result, so the presented screen is the evidence
    // that it reached the handler.
    EXPECT_TRUE(redirIs<VLStreamingServiceController>(presentedTop()));
    dismissAll();
    VLUninstallRedirectionHandler();
    EXPECT_FALSE(VLNotificationActionServicesProvider::current());
    // With the handler gone the same call must pass quietly and present nothing.
    neighbours->performNotificationAction(26);
    UITestDriver::advance(1);
    EXPECT_EQ(rootScreen->presentedViewController(), nullptr);
    // Installed again so that the uninstall in TearDown finds a handler, as after the other tests.
    VLInstallRedirectionHandler();
}

}  // namespace redirection_test

namespace redirection_test {

TEST_F(RedirectionHandlerTest, TheCutOutIsTheBrowseListsNotificationsButtonInItsOwnView) {
    auto browse = VLBrowseTableViewControlleriPhone::create();
    UITestDriver::showRoot(browse);
    UITestDriver::runUntilIdle();
    auto proxy = browse->browseActionBarProxy();
    ASSERT_TRUE(proxy && proxy->actionBarController());
    auto button = proxy->actionBarController()->actionBarButtonForType(14);
    ASSERT_TRUE(button) << "the browse list's bar has the notifications button";
    // The expected frame is worked out from the button itself: its bounds converted into the
    // browse list's view, the coordinates the cut-out is given in.
    const pf::Rect expected = button->convertRectToView(button->bounds(), browse->view().get());
    // Uses the real neighbours and not the recording double. Type 14 is the button that action 23
    // asks for, as the "button frame 14" entry in the action table shows.
    const pf::Rect cutOut = VLGettingStartedAppNeighbours().notificationsButtonFrameInRoot(browse, 14);
    EXPECT_EQ(cutOut, expected);
    // Two empty rectangles would also compare equal, so the width shows that a laid-out button was
    // found.
    EXPECT_GT(cutOut.size.width, 0);
    EXPECT_EQ(VLGettingStartedAppNeighbours().notificationsButtonFrameInRoot(pf::ViewController::create(), 14),
              pf::Rect())
        << "a screen without an action bar gives no cut-out";
}

}  // namespace redirection_test
