// The lessons: the two overlays laid over the root screen by the landed
// presentation calls (only taps inside the cut-out count, the video played or
// not, the close buttons, the fixed widths and the banner), their
// notifications completed in the store, and the connect-to-internet page
// switching between the Wi-Fi list and the device list on wake-up answers.

#include "GettingStartedTestSupport.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLWebServiceServices.h"
#include "app/notifications/VLConnectToInternetLessonsViewController.h"
#include "app/notifications/VLGettingStartedLessonsInstall.h"
#include "app/notifications/VLOpenNotificationsLessonViewController.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "platform/ui/NavigationController.h"
#include "app/notifications/VLPlayAVideoLessonViewController.h"
#include "app/settings/VLConnectToViewControlleriPhone.h"
#include "app/settings/VLZRVConnectionsTableViewController.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "app/toolkit/VLGrayOverlayWithCutOutZone.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "support/app/ScreenSeamDoubles.h"

// Declared by hand for the store test below, which installs the centre at its start and uninstalls
// it at its end.
void VLInstallNotificationCentre();
void VLUninstallNotificationCentre();

using pf::UITestDriver;

namespace gs_lessons_test {

/// The lesson queries with the test's root screen; they keep the lessons they make.
class RootLessonQueries : public VLGettingStartedLessonQueries {
public:
    // The screen the lessons are laid over. It must be the same controller as the fixture's root,
    // because isUp compares against that one's view.
    Controller root;
    // Holds strong references, so a closed lesson can still be inspected, for example for its
    // cleared delegate. The last entry is the lesson made most recently.
    std::vector<std::shared_ptr<VLGettingStartedLessonsViewController>> made;
    Controller currentViewController() const override { return root; }
    // The base class still makes the lesson, so the tests run the real controller; this override
    // only records it.
    Controller makePlayAVideoLessonViewController(const pf::Rect& cutOut) override {
        return keep(VLGettingStartedLessonQueries::makePlayAVideoLessonViewController(cutOut));
    }
    Controller makeOpenNotificationsLessonViewController(const pf::Rect& cutOut) override {
        return keep(VLGettingStartedLessonQueries::makeOpenNotificationsLessonViewController(cutOut));
    }

private:
    // The record is cast to the common lesson type, while the caller gets the controller back
    // unchanged.
    Controller keep(const Controller& lesson) {
        made.push_back(std::dynamic_pointer_cast<VLGettingStartedLessonsViewController>(lesson));
        return lesson;
    }
};

// Points the presentation calls at the test's root screen and makes the shared connection answer
// as the web service. Everything shared that it changes is put back in TearDown.
class GettingStartedLessonsTest : public gstest::GettingStartedFixture {
protected:
    void SetUp() override {
        // The base goes first because the next line reads the root it sets up.
        gstest::GettingStartedFixture::SetUp();
        queries->root = root;
        VLControllerQueryServicesProvider::setCurrent(queries);
        auto connection = VLPelloranConnectionManager::sharedInstance();
        // Both values are read before serviceOK is overwritten below, so TearDown restores what
        // was there before the test.
        savedService = connection->serviceOK();
        savedWifi = connection->wifiUP();
        connection->setServiceOK(1);
        savedProvider = VLWebServiceConnectionProvider::current();
        // With the shared connection as provider, a test steers what the application sees simply
        // by setting serviceOK and wifiUP on it.
        VLWebServiceConnectionProvider::setCurrent(connection);
    }
    void TearDown() override {
        VLWebServiceConnectionProvider::setCurrent(savedProvider);
        savedProvider.reset();
        auto connection = VLPelloranConnectionManager::sharedInstance();
        connection->setServiceOK(savedService);
        connection->setWifiUP(savedWifi);
        VLControllerQueryServicesProvider::setCurrent(nullptr);
        // The queries object holds strong references to the root and the lessons; they are let go
        // before the base fixture tears down its own state.
        queries->root.reset();
        queries->made.clear();
        gstest::GettingStartedFixture::TearDown();
    }

    /// Lays a lesson over the root through the landed presentation call.
    std::shared_ptr<VLGettingStartedLessonsViewController> presentLesson(bool playAVideo, const pf::Rect& cutOut) {
        const bool shown = playAVideo ? presentPlayAVideoControllerWithFrameOfCutOut(root, cutOut)
                                      : presentOpenNotificationsControllerWithFrameOfCutOut(root, cutOut);
        UITestDriver::runUntilIdle();
        // Null stands both for a refused presentation and for one that made no lesson, so callers
        // assert the result before using it.
        if (!shown || queries->made.empty()) return nullptr;
        return queries->made.back();
    }
    // Asks viewIfLoaded, since calling view would load the view just by checking. A lesson counts
    // as up only while its view is a direct subview of the root's view; it is an overlay, not a
    // presented controller.
    bool isUp(const std::shared_ptr<VLGettingStartedLessonsViewController>& lesson) const {
        return lesson->viewIfLoaded() && lesson->viewIfLoaded()->superview() == root->view();
    }
    /// A point of the root screen, tapped as the user would.
    static bool tapAt(double x, double y) { return UITestDriver::tapAt(pf::Point{x, y}); }

    std::shared_ptr<RootLessonQueries> queries = std::make_shared<RootLessonQueries>();
    long savedService = 0;
    bool savedWifi = false;
    std::shared_ptr<VLWebServiceConnection> savedProvider;
};

// Covers x from 20 to 140 and y from 200 to 280 in the root's coordinates. The tap points in the
// tests below are worked out from it.
const pf::Rect kCutOut{20, 200, 120, 80};

// Runs the same taps over both lessons: two outside, which must change nothing, then one inside,
// which must close the lesson and make its calls.
TEST_F(GettingStartedLessonsTest, OnlyTapsInsideTheCutOutCount) {
    struct Case {
        bool playAVideo;
        long style;
        std::vector<std::string> afterInsideTap;
    };
    for (const Case& c :
         {Case{true, VLGrayOverlayWithCutOutZone::kVLCutOutStyleRectangle, {"hide modals NO"}},
          Case{false, VLGrayOverlayWithCutOutZone::kVLCutOutStyleCircle, {"notifications panel", "end flow"}}}) {
        SCOPED_TRACE(c.playAVideo ? "play a video" : "open notifications");
        gs->calls.clear();
        auto lesson = presentLesson(c.playAVideo, kCutOut);
        ASSERT_TRUE(lesson);
        ASSERT_TRUE(isUp(lesson));
        EXPECT_EQ(lesson->greyBackground()->cutOutStyle(), c.style);
        EXPECT_EQ(lesson->greyBackground()->cutOutFrame(), kCutOut);
        // When false, a recognized tap does not cancel the touches sent to the view that was hit,
        // so controls on the overlay, such as the close button, still receive theirs.
        EXPECT_FALSE(lesson->tapRecognizer()->cancelsTouchesInView());
        // Taken after presenting, because showing the lesson may itself record calls; only what
        // the outside taps add matters here.
        const auto before = gs->calls;
        EXPECT_TRUE(tapAt(200, 400));
        // The point (19, 210) is one point left of the cut-out at a height within it, so it tests
        // the edge itself and not just a distant spot.
        EXPECT_TRUE(tapAt(kCutOut.origin.x - 1, kCutOut.origin.y + 10));
        UITestDriver::advance(1);
        EXPECT_EQ(gs->calls, before) << "taps outside do nothing";
        EXPECT_TRUE(isUp(lesson));
        // The point (80, 240) is the centre of the cut-out, inside both the rectangle and the
        // circle.
        EXPECT_TRUE(tapAt(kCutOut.origin.x + 60, kCutOut.origin.y + 40));
        UITestDriver::advance(1);
        EXPECT_FALSE(isUp(lesson)) << "the lesson closed";
        EXPECT_EQ(lesson->delegate(), nullptr);
        // Compares everything since the list was cleared before presenting, so calls made while
        // showing the lesson would count too.
        EXPECT_EQ(gs->calls, c.afterInsideTap);
    }
}

// The lesson takes the first item that is a video, not the first item. With folder, clip and
// second it plays "Clip"; with only a folder, or with no items, it closes and plays nothing.
TEST_F(GettingStartedLessonsTest, TheCutOutPlaysTheFirstVideoOfTheListOrJustCloses) {
    auto clip = VLVideoItem::itemWithDictionary(pf::Dictionary{{"title", "Clip"}, {"url", "/v/clip.mp4"}});
    auto second = VLVideoItem::itemWithDictionary(pf::Dictionary{{"title", "Second"}, {"url", "/v/second.mp4"}});
    // Made as a base item, so it is not a video although it has a title and a url like the other
    // two.
    auto folder = VLBaseItem::itemWithDictionary(pf::Dictionary{{"title", "Folder"}, {"url", "/f"}});
    struct Case {
        std::vector<pf::ObjectPtr> items;
        std::vector<std::string> calls;
    };
    for (const Case& c : {Case{{folder, clip, second}, {"hide modals NO", "play Clip"}},
                          Case{{folder}, {"hide modals NO"}}, Case{{}, {"hide modals NO"}}}) {
        SCOPED_TRACE(c.items.size());
        gs->calls.clear();
        // The list is in place before the lesson is shown and tapped, as the video is chosen from
        // it.
        gs->items = c.items;
        auto lesson = presentLesson(true, kCutOut);
        ASSERT_TRUE(lesson);
        EXPECT_TRUE(tapAt(kCutOut.origin.x + 5, kCutOut.origin.y + 5));
        UITestDriver::advance(1);
        EXPECT_EQ(gs->calls, c.calls);
        EXPECT_FALSE(isUp(lesson));
    }
}

/// Records what the lesson asks of the top list screen's play dispatcher.
class RecordingPlayDispatcher : public VLItemPlayDispatcher {
public:
    // What hasVideoPlayHandler answers. A test sets it to false to stand for a list that cannot
    // play videos.
    bool handler = true;
    std::vector<std::string> played;
    // Stays true once any call has passed a view. It is not reset between cases, so a single such
    // call fails the check from then on.
    bool viewGiven = false;
    bool hasVideoPlayHandler() const override { return handler; }
    void playThroughVorrelVideo(const std::shared_ptr<VLVideoItem>& video,
                                const std::shared_ptr<pf::View>& view) override {
        // The title is optional; a video without one is recorded as "?" so that the call still
        // shows in the list.
        played.push_back(video->title().value_or("?"));
        viewGiven = viewGiven || view != nullptr;
    }
};

// Hands out one and the same dispatcher on every request, so the test can set its handler flag and
// read what was played without reaching into the list screen.
class DispatcherListNeighbours : public NullItemListNeighbours {
public:
    std::shared_ptr<RecordingPlayDispatcher> dispatcher = std::make_shared<RecordingPlayDispatcher>();
    std::shared_ptr<VLItemPlayDispatcher> makePlayDispatcher(const std::shared_ptr<void>&) override {
        return dispatcher;
    }
};

/// A root screen whose content navigation holds the list screens.
class ListRoot : public pf::ViewController, public VLRootScreen {
public:
    // Returned as the navigation for the list screens; its top controller is where the lesson
    // should find its videos.
    std::shared_ptr<pf::NavigationController> screens;
    std::shared_ptr<pf::NavigationController> navigationControllerForScreens() const override { return screens; }
};

// Same choice of video as above, but taken from a real list screen and played through its
// dispatcher. The case without a play handler shows that having a video is not enough: nothing is
// played, yet the lesson closes.
TEST_F(GettingStartedLessonsTest, TheCutOutPlaysTheFirstVideoOfTheTopListScreenThroughItsDispatcher) {
    // The application's own neighbours: the lesson reads the root screen's top list.
    VLGettingStartedNeighboursProvider::setCurrent(std::make_shared<VLGettingStartedAppNeighbours>());
    auto listNeighbours = std::make_shared<DispatcherListNeighbours>();
    // Installed before any list screen is created, so that each list gets the recording
    // dispatcher.
    VLItemListNeighboursProvider::setCurrent(listNeighbours);
    auto clip = VLVideoItem::itemWithDictionary(pf::Dictionary{{"title", "Clip"}, {"url", "/v/clip.mp4"}});
    auto second = VLVideoItem::itemWithDictionary(pf::Dictionary{{"title", "Second"}, {"url", "/v/second.mp4"}});
    auto folder = VLBaseItem::itemWithDictionary(pf::Dictionary{{"title", "Folder"}, {"url", "/f"}});
    struct Case {
        const char* name;
        pf::Array items;
        bool handler;
        std::vector<std::string> played;
    };
    for (const Case& c : {Case{"videos after a folder", {folder, clip, second}, true, {"Clip"}},
                          Case{"no video", {folder}, true, {}}, Case{"no play handler", {clip}, false, {}}}) {
        SCOPED_TRACE(c.name);
        // A new root, navigation and list for each case, so that no list from the previous case
        // can be found.
        auto listRoot = std::make_shared<ListRoot>();
        auto list = VLItemBaseViewControlleriPhone::create();
        list->dataHelper().setDataSource(c.items);
        listRoot->screens = std::make_shared<pf::NavigationController>(pf::ViewController::create());
        // Pushed over a plain controller, which makes the list the top screen of the navigation.
        listRoot->screens->pushViewController(list, false);
        root = listRoot;
        // The fixture's root and the queries' root must change together: the lesson is laid over
        // the first, and the application asks the second for the current screen.
        queries->root = listRoot;
        UITestDriver::showRoot(listRoot);
        UITestDriver::runUntilIdle();
        // The dispatcher is shared by all cases, so the titles played in the previous one are
        // cleared.
        listNeighbours->dispatcher->played.clear();
        listNeighbours->dispatcher->handler = c.handler;
        auto lesson = presentLesson(true, kCutOut);
        ASSERT_TRUE(lesson);
        EXPECT_TRUE(tapAt(kCutOut.origin.x + 5, kCutOut.origin.y + 5));
        UITestDriver::advance(1);
        EXPECT_EQ(listNeighbours->dispatcher->played, c.played);
        EXPECT_FALSE(listNeighbours->dispatcher->viewGiven) << "played in no view";
        EXPECT_FALSE(isUp(lesson));
    }
    // Puts the application's list neighbours back, so the recording ones do not outlive the test.
    VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
}

// Closing the first lesson by its button leads on to the second; closing the second ends the flow.
// Neither may make the calls of a tap in the cut-out.
TEST_F(GettingStartedLessonsTest, TheCloseButtonsLeadToTheNextLessonOrEndTheFlow) {
    auto play = presentLesson(true, kCutOut);
    ASSERT_TRUE(play);
    // Cleared after presenting, unlike in the tap tests, so the list holds only what the close
    // button causes.
    gs->calls.clear();
    ASSERT_TRUE(UITestDriver::tap(play->dismissLessonButton()));
    UITestDriver::advance(1);
    EXPECT_FALSE(isUp(play));
    EXPECT_EQ(gs->calls, std::vector<std::string>{"redirect 23"}) << "on to open notifications";

    auto notifications = presentLesson(false, kCutOut);
    ASSERT_TRUE(notifications);
    gs->calls.clear();
    ASSERT_TRUE(UITestDriver::tap(notifications->dismissLessonButton()));
    UITestDriver::advance(1);
    EXPECT_FALSE(isUp(notifications));
    EXPECT_EQ(gs->calls, std::vector<std::string>{"end flow"});
}

TEST_F(GettingStartedLessonsTest, BannersHaveTheFixedWidthsAndTheirPlaces) {
    for (const bool tablet : {false, true}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        gs->tablet = tablet;
        // The width depends on the device kind alone. On the phone the button starts at 320 - 65 =
        // 255 and the label runs from 15 to 15 + 240 = 255, so they meet without overlapping; on
        // the tablet both edges are at 959.
        const double width = tablet ? 1024 : 320;
        auto play = presentLesson(true, kCutOut);
        ASSERT_TRUE(play);
        EXPECT_EQ(play->blueTextBackgroundView()->frame(), pf::Rect(0, 0, width, 88));
        EXPECT_EQ(play->dismissLessonButton()->frame(), pf::Rect(width - 65, 15, 50, 50));
        EXPECT_EQ(play->textLabel()->frame(), pf::Rect(15, 15, width - 80, 58));
        EXPECT_EQ(play->textLabel()->text(), "Tap the video to play it.");
        auto notifications = presentLesson(false, kCutOut);
        ASSERT_TRUE(notifications);
        // The second banner sits at the bottom, so its top is worked out from the lesson's own
        // height: on a view 568 points high it would be 568 - 88 = 480.
        const double height = notifications->view()->frame().size.height;
        EXPECT_EQ(notifications->blueTextBackgroundView()->frame(), pf::Rect(0, height - 88, width, 88));
        // The 19 centres a 50-point button in an 88-point banner, (88 - 50) / 2, while the first
        // lesson's button sits at 15.
        EXPECT_EQ(notifications->dismissLessonButton()->frame(), pf::Rect(width - 65, 19, 50, 50));
        EXPECT_EQ(notifications->textLabel()->text(),
                  "Tap the bell to see app notifications, active file operations and downloads, new features and "
                  "more.");
        // At 1024 points the tablet's button may lie past a smaller screen's edge.
        notifications->dismissLesson(nullptr);
        // Both lessons were up at the same time; the one shown last was closed first. They are
        // closed by direct calls, so it does not matter whether the button can be reached.
        play->dismissLesson(nullptr);
        UITestDriver::advance(1);
    }
    // The hits are not cleared between the two rounds, so one report per lesson and round gives
    // four, in the order of presentation.
    EXPECT_EQ(screenViews(),
              (std::vector<std::string>{"Getting Started: Play a Video", "Getting Started: Open Notifications",
                                        "Getting Started: Play a Video", "Getting Started: Open Notifications"}));
}

// The two lessons complete at different moments: type 9 as soon as it is shown, type 10 only when
// it is closed.
TEST_F(GettingStartedLessonsTest, ALessonOverTheRootCompletesItsNotificationInTheStore) {
    // Installed before any lesson is shown, so that the completions have a centre to carry them to
    // the store.
    VLInstallNotificationCentre();
    storeNotification(9);
    storeNotification(10);
    auto play = presentLesson(true, kCutOut);
    ASSERT_TRUE(play);
    pf::test::runUntilIdle();
    EXPECT_TRUE(completed(9)) << "marked when shown";
    auto notifications = presentLesson(false, kCutOut);
    ASSERT_TRUE(notifications);
    // presentLesson has already run until idle, so a completion on showing would be visible by
    // now.
    EXPECT_FALSE(completed(10));
    ASSERT_TRUE(UITestDriver::tap(notifications->dismissLessonButton()));
    pf::test::runUntilIdle();
    EXPECT_TRUE(completed(10)) << "closing completes it";
    // Across a restart of the store stack.
    openStore();
    // Read again after the store was reopened, which shows that the completions were saved and not
    // only held in memory.
    EXPECT_TRUE(completed(9));
    EXPECT_TRUE(completed(10));
    VLUninstallNotificationCentre();
    // Registers the notification entities again after the uninstall, so that stores opened later
    // still know them.
    VLAddObjectModelEntityAdder(VLAddNotificationModelEntities);
}

// Each answer is judged by two flags. With Wi-Fi up, serviceOK 1 shows the Wi-Fi list and 0 the
// device list; with Wi-Fi down the shown screen stays, or none if there was none yet.
TEST_F(GettingStartedLessonsTest, ConnectToInternetSwitchesScreensOnWakeUpAnswers) {
    auto connection = VLPelloranConnectionManager::sharedInstance();
    auto pages = std::make_shared<gstest::RecordingPages>();
    auto lesson = VLConnectToInternetLessonsViewController::create();
    lesson->setDelegate(pages);
    std::vector<pf::Dictionary> finished;
    // The token keeps the observer registered. The block writes to finished by reference, so the
    // token must not outlive that vector.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        "FinishedGettingDevicesFor", nullptr,
        [&finished](const pf::Notification& n) { finished.push_back(n.userInfo()); });
    // Carries no payload: the answer is whatever the shared connection holds at that moment, so
    // the flags are set before each call.
    auto wakeUp = [] {
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNetManWakeUpResultNotification);
    };
    connection->setWifiUP(false);
    ASSERT_FALSE(connection->wifiUP());
    (void)lesson->view();
    // The page is not presented here; its view is loaded and its appearance is called by hand.
    lesson->viewWillAppear(false);
    EXPECT_EQ(lesson->currentDisplayedController(), nullptr) << "nothing while Wi-Fi is down";

    connection->setWifiUP(true);
    connection->setServiceOK(1);
    wakeUp();
    auto wifiList = std::dynamic_pointer_cast<VLConnectToViewControlleriPhone>(lesson->currentDisplayedController());
    ASSERT_TRUE(wifiList);
    EXPECT_EQ(lesson->viewControllers(), std::vector<std::shared_ptr<pf::ViewController>>{wifiList});
    EXPECT_EQ(wifiList->navigationItem()->rightBarButtonItem()->tag(), 3);
    EXPECT_EQ(lesson->modalPresentationStyle(), pf::ModalPresentationStyle::FormSheet);
    wakeUp();
    // The same object, not merely the same kind, so an unchanged answer does not rebuild the
    // screen and lose its state.
    EXPECT_EQ(lesson->currentDisplayedController(), wifiList) << "the same answer keeps the shown screen";
    EXPECT_TRUE(finished.empty());

    connection->setServiceOK(0);
    wakeUp();
    auto devices = std::dynamic_pointer_cast<VLZRVConnectionsTableViewController>(lesson->currentDisplayedController());
    ASSERT_TRUE(devices);
    EXPECT_EQ(devices->navigationItem()->rightBarButtonItem()->tag(), 4);
    // Exactly one, posted on the switch to the device list; the two wake-ups before it posted
    // none.
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], (pf::Dictionary{{"key", "GettingStartedDone"}}));
    EXPECT_EQ(lesson->title(), devices->title());

    // With Wi-Fi down the page keeps what it shows, whatever the service.
    connection->setWifiUP(false);
    ASSERT_FALSE(connection->wifiUP());
    connection->setServiceOK(1);
    wakeUp();
    // Service 1 alone would ask for the Wi-Fi list, so keeping the device list shows that Wi-Fi is
    // checked first.
    EXPECT_EQ(lesson->currentDisplayedController(), devices);
    connection->setWifiUP(true);
    // serviceOK is still 1 from the step before, so with Wi-Fi up again this answer brings the
    // Wi-Fi list back.
    wakeUp();
    auto back = lesson->currentDisplayedController();
    EXPECT_TRUE(std::dynamic_pointer_cast<VLConnectToViewControlleriPhone>(back)) << "and follows again once it is up";

    // The lesson appears, so the shown screen has too: its own Done keeps the Close's tag.
    EXPECT_EQ(back->navigationItem()->rightBarButtonItem()->tag(), 3);
    lesson->dismissModals(pf::ObjectPtr());
    EXPECT_EQ(pages->closes, 1) << "Close asks the page screen to close the modals";

    storeNotification(8);
    // Disappearing completes the notification of type 8, which was stored only just before, so no
    // earlier step can have marked it.
    lesson->viewDidDisappear(false);
    EXPECT_TRUE(completed(8));
    token.reset();
}

}  // namespace gs_lessons_test
