/*
 * Drives the shared Application through launch, background work, URL opening, device changes and
 * key windows, and checks the results. The delegate's callbacks and the fixture's notification
 * observers write to one log, so a single list of lines shows the order of both. The fixture
 * installs the delegate and the observers before a test body starts, but launches nothing: a test
 * that needs a running application calls launch itself. Tests move time and the run loop forward
 * through UITestDriver.
 */
#include <gtest/gtest.h>

#include <thread>

#include "UITestFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/UIConstants.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace pf;

namespace {

using Lines = std::vector<std::string>;

// Logs its callbacks as lines of text. The log is a public member so that tests can clear what
// earlier steps wrote and compare only the lines that matter.
struct Delegate : ApplicationDelegate {
    pftest::Log log;
    // Three answers are possible: unset means the newer openURL form does not answer and the older
    // one is asked, while true or false settles the matter there.
    std::optional<bool> answerNewForm;
    bool didFinishLaunchingWithOptions(Application& app, const Dictionary& options) override {
        // The state is logged as a number to show when this runs: the launch test expects 1,
        // before the didBecomeActive line.
        log("didFinishLaunching state " + std::to_string(static_cast<long>(app.applicationState())) +
            (options.contains(kApplicationLaunchOptionsLocationKey) ? " location" : ""));
        return true;
    }
    void applicationWillResignActive(Application&) override { log("willResignActive"); }
    void applicationDidBecomeActive(Application&) override { log("didBecomeActive"); }
    void applicationDidEnterBackground(Application&) override { log("didEnterBackground"); }
    void applicationWillEnterForeground(Application&) override { log("willEnterForeground"); }
    void applicationWillTerminate(Application&) override { log("willTerminate"); }
    void applicationDidReceiveMemoryWarning(Application&) override { log("memoryWarning"); }
    std::optional<bool> openURL(Application&, const URLPtr& url, const Dictionary& options) override {
        // A call that does not answer leaves no line, so the log shows just the form that settled
        // the URL.
        if (answerNewForm)
            log("open " + url->absoluteString() + " from " +
                options[kApplicationOpenURLOptionsSourceApplicationKey].stringValue());
        return answerNewForm;
    }
    std::optional<bool> openURL(Application&, const URLPtr& url, const std::string& source, const Value&) override {
        // This form accepts whatever it is given, so a true result together with this line shows
        // that the fallback was taken.
        log("open (old form) " + url->absoluteString() + " from " + source);
        return true;
    }
};

class ApplicationTest : public pftest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        app = Application::sharedApplication();
        delegate = std::make_shared<Delegate>();
        app->setDelegate(delegate);
        // Each callback reads delegate when a notification arrives, not when it is registered, so
        // the fixture's delegate must stay set while notifications can be posted.
        for (const char* name :
             {kApplicationDidFinishLaunchingNotification, kApplicationWillResignActiveNotification,
              kApplicationDidEnterBackgroundNotification, kApplicationWillEnterForegroundNotification,
              kApplicationDidBecomeActiveNotification, kApplicationWillTerminateNotification})
            tokens.push_back(NotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, [this](const Notification& n) { delegate->log("posted " + n.name()); }));
    }
    std::shared_ptr<Application> app;
    std::shared_ptr<Delegate> delegate;
    // Declared last, so the tokens are released before the delegate that their callbacks log to.
    std::vector<std::shared_ptr<NotificationToken>> tokens;
};

}  // namespace

TEST_F(ApplicationTest, TheLifeCycleDriverTellsTheDelegateThenPosts) {
    Dictionary options{{kApplicationLaunchOptionsLocationKey, true}};
    EXPECT_TRUE(app->launch(options));
    // One call makes two steps here: an active application resigns active before it enters the
    // background. becomeActive likewise enters the foreground first.
    app->enterBackground();
    app->becomeActive();
    app->terminate();
    // Four calls give seven steps (two for launch, two for enterBackground, two for becomeActive,
    // one for terminate), and each step writes the delegate's line and then the posted line,
    // fourteen in all.
    EXPECT_EQ(delegate->log.lines,
              (Lines{"didFinishLaunching state 1 location", "posted UIApplicationDidFinishLaunchingNotification",
                     "didBecomeActive", "posted UIApplicationDidBecomeActiveNotification", "willResignActive",
                     "posted UIApplicationWillResignActiveNotification", "didEnterBackground",
                     "posted UIApplicationDidEnterBackgroundNotification", "willEnterForeground",
                     "posted UIApplicationWillEnterForegroundNotification", "didBecomeActive",
                     "posted UIApplicationDidBecomeActiveNotification", "willTerminate",
                     "posted UIApplicationWillTerminateNotification"}));
    // Steps that do not apply to the current state do nothing.
    delegate->log.clear();
    // The app member still points at the terminated object after the reset, so it is fetched again
    // and given the delegate. This one has not been launched, so it is neither in the background
    // nor active.
    Application::resetSharedApplication();
    app = Application::sharedApplication();
    app->setDelegate(delegate);
    app->enterForeground();
    app->resignActive();
    EXPECT_TRUE(delegate->log.lines.empty());
}

TEST_F(ApplicationTest, BackgroundTasksExpireWhenTheTestSaysSo) {
    app->launch();
    app->enterBackground();
    // The full allowance is there on entering the background, and the clock of the test then takes
    // off exactly the 30 seconds it advances.
    EXPECT_DOUBLE_EQ(app->backgroundTimeRemaining(), Application::kBackgroundTimeAllowed);
    UITestDriver::advance(30);
    EXPECT_DOUBLE_EQ(app->backgroundTimeRemaining(), Application::kBackgroundTimeAllowed - 30);
    // Declared before the task begins because the handler captures it by reference and reads the
    // identifier on expiry, when the assignment has long been made.
    BackgroundTaskIdentifier wakeUp = kBackgroundTaskInvalid;
    wakeUp = app->beginBackgroundTaskWithName("wake-up ping", [&] {
        delegate->log("expired");
        app->endBackgroundTask(wakeUp);
    });
    // This handler logs but does not end its task, which is what brings the warning checked at the
    // end.
    auto careless = app->beginBackgroundTaskWithExpirationHandler([&] { delegate->log("careless expired"); });
    EXPECT_NE(wakeUp, kBackgroundTaskInvalid);
    EXPECT_NE(careless, wakeUp);
    // Names come in the order the tasks were begun, and a task begun without a name is listed as
    // an empty string.
    EXPECT_EQ(app->backgroundTaskNames(), (Lines{"wake-up ping", ""}));
    delegate->log.clear();
    // Handlers run in the order the tasks were begun. A task still open after its handler is
    // dropped all the same, so the list ends up empty.
    app->expireBackgroundTasks();
    EXPECT_EQ(delegate->log.lines, (Lines{"expired", "careless expired"}));
    EXPECT_TRUE(app->backgroundTaskNames().empty());
    EXPECT_NE(UIRuntime::warnings().back().find("was not ended"), std::string::npos);
}

TEST_F(ApplicationTest, BackgroundTasksAreBegunAndEndedFromAnyThread) {
    app->launch();
    app->enterBackground();
    // A queue ends the task its work began while the main thread begins and expires others.
    std::thread worker([&] {
        // The main thread may expire this task between its beginning and its end, so ending an
        // identifier that is already gone must do no harm.
        for (int i = 0; i < 2000; ++i) app->endBackgroundTask(app->beginBackgroundTaskWithName("clean disk", nullptr));
    });
    for (int i = 0; i < 200; ++i) {
        const auto id = app->beginBackgroundTaskWithName("main", nullptr);
        // Even rounds end their own task and odd rounds leave it for a later expiry, in rounds 50,
        // 100 and 150. The 25 tasks left by rounds 151 to 199 wait for the expiry after the join.
        if (i % 2 == 0) app->endBackgroundTask(id);
        if (i % 50 == 0) app->expireBackgroundTasks();
        (void)app->backgroundTaskNames();
    }
    // Joined before the last checks, so that no task of the worker can appear in the list
    // afterwards.
    worker.join();
    // An expiration handler may end its task on another thread and wait for it.
    BackgroundTaskIdentifier handedOver = kBackgroundTaskInvalid;
    // The handler blocks until the other thread has ended the task. If expireBackgroundTasks held
    // a lock that endBackgroundTask needs while it ran handlers, this would never return.
    handedOver = app->beginBackgroundTaskWithName(
        "handed over", [&] { std::thread([&] { app->endBackgroundTask(handedOver); }).join(); });
    app->expireBackgroundTasks();
    EXPECT_TRUE(app->backgroundTaskNames().empty());
}

TEST_F(ApplicationTest, OpeningURLs) {
    // From another application: the newer delegate form first, the older when it does not answer.
    EXPECT_TRUE(app->openURLFromApplication(URL::URLWithString("pelloran://open?file=a"), "com.example.mail"));
    // A false answer is still an answer: the older form is not asked and the result is false.
    delegate->answerNewForm = false;
    EXPECT_FALSE(app->openURLFromApplication(URL::URLWithString("pelloran://x"), "com.example.files"));
    EXPECT_EQ(delegate->log.lines, (Lines{"open (old form) pelloran://open?file=a from com.example.mail",
                                          "open pelloran://x from com.example.files"}));
    // To other applications: only the installed schemes open.
    auto vlc = URL::URLWithString("vlc://video");
    EXPECT_FALSE(app->canOpenURL(vlc));
    app->registerURLScheme("vlc");
    EXPECT_TRUE(app->canOpenURL(vlc));
    // A null URL is answered with false, like an unknown scheme.
    EXPECT_FALSE(app->canOpenURL(nullptr));
    EXPECT_FALSE(app->openURL(URL::URLWithString("infuse://x")));
    EXPECT_TRUE(app->openURL(vlc));
    // The refused infuse URL is not recorded, only the one that opened.
    EXPECT_EQ(app->openedURLs(), (Lines{"vlc://video"}));
    std::optional<bool> opened;
    app->openURL(URL::URLWithString("vlc://other"), {}, [&](bool ok) { opened = ok; });
    // Still unset, not false: the completion waits for the run loop even though the scheme is
    // installed.
    EXPECT_FALSE(opened);
    UITestDriver::runUntilIdle();
    EXPECT_EQ(opened, true);
    // Background work the delegate does not answer still finishes.
    std::optional<BackgroundFetchResult> fetched;
    app->performBackgroundFetch([&](BackgroundFetchResult r) { fetched = r; });
    // The completion has run by the time the call returns, with NoData as the result when the
    // delegate gives none.
    EXPECT_EQ(fetched, BackgroundFetchResult::NoData);
}

TEST_F(ApplicationTest, DeviceAndScreenFollowTheTest) {
    auto device = Device::currentDevice();
    EXPECT_EQ(device->userInterfaceIdiom(), UserInterfaceIdiom::Phone);
    EXPECT_EQ(Screen::mainScreen()->bounds().size, (Size{320, 568}));
    // The application frame leaves out the top 20 points, so its height is 568 - 20 = 548.
    EXPECT_EQ(Screen::mainScreen()->applicationFrame(), Rect(0, 20, 320, 548));
    device->setUserInterfaceIdiom(UserInterfaceIdiom::Pad);
    EXPECT_EQ(Screen::mainScreen()->bounds().size, (Size{768, 1024}));
    device->setUserInterfaceIdiom(UserInterfaceIdiom::Unspecified);
    EXPECT_FALSE(device->isPad());  // counted as a phone
    struct Case {
        const char* version;
        // The sign of the comparison with 8.3. Parts compare as numbers, so 8.10 is later (10 > 3)
        // although it would sort earlier as text, and in 7.1.2 the first part already decides.
        int against83;
    } cases[] = {{"8.2", -1}, {"8.3", 0}, {"8.10", 1}, {"10", 1}, {"7.1.2", -1}};
    for (auto& c : cases) {
        device->setSystemVersion(c.version);
        EXPECT_EQ(device->compareSystemVersion("8.3"), c.against83) << c.version;
    }
    // Before 8 the screen's bounds stay portrait in landscape; from 8 they turn.
    int posted = 0;
    auto token = NotificationCenter::defaultCenter()->addObserverForName(
        kDeviceOrientationDidChangeNotification, nullptr, [&](const Notification&) { ++posted; });
    device->setSystemVersion("7.1");
    device->setOrientation(DeviceOrientation::LandscapeRight);
    EXPECT_EQ(posted, 0);  // only while notifications are generated
    EXPECT_EQ(Screen::mainScreen()->bounds().size, (Size{320, 568}));
    device->beginGeneratingDeviceOrientationNotifications();
    // A different orientation from the one already set, so that there is a change to post.
    device->setOrientation(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(posted, 1);
    // Only the version changes here, yet the bounds turn: they follow the current version and
    // orientation without the orientation being set again.
    device->setSystemVersion("9.0");
    EXPECT_EQ(Screen::mainScreen()->bounds().size, (Size{568, 320}));
}

TEST_F(ApplicationTest, KeyWindowsAndRemoteControlEvents) {
    auto main = Window::create();
    main->makeKeyAndVisible();
    auto activity = Window::create();
    activity->setWindowLevel(kWindowLevelAlert);
    activity->makeKeyAndVisible();
    EXPECT_EQ(app->keyWindow(), activity);
    EXPECT_EQ(app->windows(), (std::vector<std::shared_ptr<Window>>{main, activity}));
    activity->setHidden(true);
    EXPECT_EQ(app->keyWindow(), main);  // the key window passes on when hidden

    struct Player : ViewController {
        std::vector<Event::Subtype> received;
        void remoteControlReceivedWithEvent(const Event& e) override { received.push_back(e.subtype()); }
    };
    auto player = std::make_shared<Player>();
    main->setRootViewController(player);
    app->sendRemoteControlEvent(Event::Subtype::RemoteControlPlay);
    // An event sent too early is dropped, not kept for later: the list below holds only the second
    // one.
    EXPECT_TRUE(player->received.empty());  // not receiving yet
    app->beginReceivingRemoteControlEvents();
    app->sendRemoteControlEvent(Event::Subtype::RemoteControlTogglePlayPause);
    EXPECT_EQ(player->received, (std::vector<Event::Subtype>{Event::Subtype::RemoteControlTogglePlayPause}));
}
