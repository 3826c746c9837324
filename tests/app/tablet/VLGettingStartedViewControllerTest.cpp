// The getting-started pages: pages only for page steps, forward-only drags
// with the container's tap switched off, the Wi-Fi gate on the connect page
// and its skip when Wi-Fi is up, any wake-up result moving the connect page
// on, the lessons handed over in order by service and hosted agent, and the
// app-wide flag the application delegate reads, cleared at the end.

#include <gtest/gtest.h>

#include <set>

#include "app/core/VLAppDelegateProvider.h"
#include "app/tablet/VLGettingStartedViewController.h"
#include "app/tablet/VLTabletInstall.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

using tablettest::TabletTest;

/// The notifications' side of the flow: the due steps and the lessons done.
class GettingStartedNeighbours : public tablettest::RecordingTabletNeighbours {
public:
    std::vector<long> gettingStartedSteps() override { return steps; }
    // The answer comes from a plain set, so an empty `completed` means that no lesson has been
    // done yet.
    bool isNotificationCompleted(long type) override { return completed.count(type) != 0; }
    // Only the action number is recorded, as text such as "redirect 22"; the controller passed
    // along is dropped, so no test here can tell which screen asked.
    void redirectForNotificationAction(long action, const std::shared_ptr<pf::ViewController>&) override {
        note("redirect " + std::to_string(action));
    }
    std::vector<long> steps;
    std::set<long> completed;
};

// The connection manager is a shared instance that outlives each test, so its Wi-Fi state is saved
// before a test changes it and put back afterwards. `gs` takes the place of the neighbours for the
// length of the test.
class VLGettingStartedViewControllerTest : public TabletTest {
protected:
    void SetUp() override {
        TabletTest::SetUp();
        gs = std::make_shared<GettingStartedNeighbours>();
        // Comes after the base set-up, so it replaces whatever neighbours that step leaves in
        // place.
        VLTabletNeighboursProvider::setCurrent(gs);
        connection = VLPelloranConnectionManager::sharedInstance();
        savedWifi = connection->wifiUP();
    }
    void TearDown() override {
        pf::test::advance(2);  // animated presentations end before the store goes
        pf::UITestDriver::runUntilIdle();
        connection->setWifiUP(savedWifi);
        // The provider is global: a factory left here by one test would still be there for the
        // next.
        VLRootScreenFactoryProvider::setCurrent(nullptr);
        TabletTest::TearDown();
    }
    // The steps are stored before the screen is created, so it finds them however early it asks.
    // `windows` keeps the window alive; a test that shows several screens in turn clears it
    // between them.
    std::shared_ptr<VLGettingStartedViewController> showPages(std::vector<long> steps) {
        gs->steps = std::move(steps);
        auto screen = VLGettingStartedViewController::create();
        windows.push_back(pf::UITestDriver::showRoot(pf::NavigationController::create(screen)));
        pf::UITestDriver::runUntilIdle();
        return screen;
    }
    /// The step of the page shown (the pages are made in the order of the steps).
    long shownStep(const VLGettingStartedViewController& screen) const {
        // Pages are compared by pointer and the index is looked up in `pageSteps`, which the test
        // fills by hand. It must list the page steps only, in order: steps {1, 2, 9, 3} give three
        // pages, so `pageSteps` is {1, 2, 3}. A shorter list would be read past its end.
        const auto& pages = screen.modelArray();
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i] == screen.shownPage()) return pageSteps[i];
        }
        // The shown page is none of the model's. No step has this number, so a comparison with a
        // real step fails instead of matching by chance.
        return -1;
    }
    void settle() {
        pf::test::advance(2);  // the page curl
        pf::UITestDriver::runUntilIdle();
    }
    std::shared_ptr<GettingStartedNeighbours> gs;
    std::shared_ptr<VLPelloranConnectionManager> connection;
    bool savedWifi = false;
    // Filled by each test that calls `shownStep`; `showPages` doesn't touch it.
    std::vector<long> pageSteps;
};

TEST_F(VLGettingStartedViewControllerTest, OnlyPageStepsHavePagesAndADragTurnsForwardOnly) {
    auto empty = showPages({9, 10});
    EXPECT_TRUE(empty->modelArray().empty()) << "the lessons have no pages";
    ASSERT_TRUE(empty->isViewLoaded());
    ASSERT_TRUE(empty->pageViewController());
    // With no pages the container is still made, but it is not put under any parent.
    EXPECT_FALSE(empty->pageViewController()->parentViewController());
    windows.clear();

    connection->setWifiUP(true);
    pageSteps = {1, 2, 3};
    auto screen = showPages({1, 2, 9, 3});
    ASSERT_EQ(screen->modelArray().size(), 3u);
    EXPECT_EQ(screen->shownPage(), screen->modelArray()[0]);
    EXPECT_EQ(screen->pageViewController()->transitionStyle(), pf::PageViewControllerTransitionStyle::PageCurl);
    // The container's recognisers work from the screen's view; its tap is off.
    long taps = 0, enabledTaps = 0;
    for (const auto& r : screen->view()->gestureRecognizers()) {
        if (std::dynamic_pointer_cast<pf::TapGestureRecognizer>(r)) {
            ++taps;
            enabledTaps += r->isEnabled() ? 1 : 0;
        }
    }
    EXPECT_GE(taps, 1);
    // Exactly one tap recogniser is off. Any others on the view must stay enabled, which is why
    // the count is compared with `taps - 1` and not with zero.
    EXPECT_EQ(enabledTaps, taps - 1);
    EXPECT_FALSE(screen->pageViewController()->userTurnPage(pf::PageViewControllerNavigationDirection::Reverse));
    ASSERT_TRUE(screen->pageViewController()->userTurnPage(pf::PageViewControllerNavigationDirection::Forward));
    // The turn is animated, so the shown page is read only after the curl has had time to end.
    settle();
    EXPECT_EQ(screen->shownPage(), screen->modelArray()[1]);
    EXPECT_EQ(screen->lastSwipedIndex(), 1u);
    // The refusal on the first page could simply mean that nothing lies before it. Here page 0
    // does exist behind page 1, so this one shows that backward drags are refused as such.
    EXPECT_FALSE(screen->pageViewController()->userTurnPage(pf::PageViewControllerNavigationDirection::Reverse));
}

TEST_F(VLGettingStartedViewControllerTest, TheConnectPageHoldsUntilWiFiAndIsSkippedWhenWiFiIsUp) {
    // Step 7 is the connect page, with one page before it and one after, so both holding on it and
    // skipping it can be seen.
    pageSteps = {1, 7, 8};
    struct Case {
        const char* name;
        bool wifi;
        long afterDrag;      // from the first page
        long afterContinue;  // the continue button on the first page
        bool dragOffConnect;
    };
    const Case cases[] = {
        {"Wi-Fi down", false, 7, 7, false},
        {"Wi-Fi up", true, 8, 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        connection->setWifiUP(c.wifi);
        auto screen = showPages(pageSteps);
        ASSERT_EQ(screen->modelArray().size(), 3u);
        ASSERT_TRUE(screen->pageViewController()->userTurnPage(pf::PageViewControllerNavigationDirection::Forward));
        settle();
        EXPECT_EQ(shownStep(*screen), c.afterDrag);
        // Only the row without Wi-Fi stops on the connect page; with Wi-Fi up the drag has already
        // gone from 1 past 7 to 8.
        if (!c.wifi) {
            EXPECT_FALSE(screen->pageViewController()->userTurnPage(pf::PageViewControllerNavigationDirection::Forward))
                << "no dragging off the connect page without Wi-Fi";
        }
        windows.clear();
        pf::UITestDriver::runUntilIdle();
        // A fresh screen starts at the first page again, so the continue button is measured from
        // the same place as the drag.
        auto again = showPages(pageSteps);
        again->jumpToNextLessonInPageViewController();
        settle();
        EXPECT_EQ(shownStep(*again), c.afterContinue);
        windows.clear();
        pf::UITestDriver::runUntilIdle();
    }
    // With Wi-Fi up and the connect page last, the continue button before it does nothing.
    connection->setWifiUP(true);
    pageSteps = {1, 7};
    // Skipping 7 leaves no later page to go to, so the screen stays on step 1.
    auto last = showPages(pageSteps);
    last->jumpToNextLessonInPageViewController();
    settle();
    EXPECT_EQ(shownStep(*last), 1);
}

TEST_F(VLGettingStartedViewControllerTest, AnyWakeUpResultMovesTheConnectPageOn) {
    // Without Wi-Fi the connect page isn't skipped and holds the user, so a move from 7 to 8 can
    // only come from the posted result.
    connection->setWifiUP(false);
    pageSteps = {1, 7, 8};
    const std::pair<const char*, pf::Dictionary> results[] = {
        {"OK", pf::Dictionary{{"result", true}}},
        {"failed", pf::Dictionary{{"result", false}}},
        {"none", pf::Dictionary{}},
    };
    for (const auto& [name, info] : results) {
        SCOPED_TRACE(name);
        auto screen = showPages(pageSteps);
        // Not on the connect page: the result moves nothing.
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNetManWakeUpResultNotification, nullptr, info);
        settle();
        EXPECT_EQ(shownStep(*screen), 1);
        screen->jumpToNextLessonInPageViewController();
        settle();
        ASSERT_EQ(shownStep(*screen), 7);
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNetManWakeUpResultNotification, nullptr, info);
        settle();
        EXPECT_EQ(shownStep(*screen), 8);
        // The default centre is shared, so this screen is taken down before the next round posts
        // its own result.
        windows.clear();
        pf::UITestDriver::runUntilIdle();
    }
}

TEST_F(VLGettingStartedViewControllerTest, TheLessonsFollowInOrderByServiceAndAgentAndTheFlowEnds) {
    struct Case {
        const char* name;
        long serviceOK;
        bool hostedAgent;
        std::set<long> completed;
        const char* next;  // the redirection, or nullptr: the flow ends
    };
    // Lesson 9 leads to action 22 and lesson 10 to action 23. With the service up and nothing
    // done, 22 comes first; with 9 done, or with the service down, 23 is next. Service down with a
    // hosted agent gives neither, although no lesson is completed, and the flow ends.
    const Case cases[] = {
        {"service up", 1, false, {}, "redirect 22"},  {"service down", 0, false, {}, "redirect 23"},
        {"video done", 1, false, {9}, "redirect 23"}, {"service down, hosted agent", 0, true, {}, nullptr},
        {"both done", 1, false, {9, 10}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // `gs` serves all the rows, so a redirection left from the row before would satisfy
        // `called`.
        gs->calls.clear();
        gs->completed = c.completed;
        gs->facts.hostedAgentSelected = c.hostedAgent;
        connection->setServiceOK(c.serviceOK);
        pageSteps = {1};
        auto screen = showPages({1});
        ASSERT_TRUE(screen->isDuringGettingStartedFlow());
        screen->presentGSLesson();
        if (c.next) {
            EXPECT_TRUE(gs->called(c.next));
            EXPECT_TRUE(screen->isDuringGettingStartedFlow()) << "the lessons run in the flow";
        } else {
            EXPECT_FALSE(gs->called("redirect 22"));
            EXPECT_FALSE(gs->called("redirect 23"));
            EXPECT_FALSE(screen->isDuringGettingStartedFlow());
        }
        windows.clear();
        pf::UITestDriver::runUntilIdle();
    }
}

TEST_F(VLGettingStartedViewControllerTest, TheAppWideFlagIsTheHeldScreensAndIsClearedAtTheEnd) {
    installTabletRootScreen();
    // The case's steps over the application's neighbours the install put in.
    VLTabletNeighboursProvider::setCurrent(gs);
    gs->steps = {1};
    // With both lessons done, `presentGSLesson` has nothing to hand over and ends the flow at
    // once.
    gs->completed = {9, 10};
    auto app = VLAppDelegateProvider::current();
    auto held = std::dynamic_pointer_cast<VLGettingStartedViewController>(app->gettingStartedViewController());
    ASSERT_TRUE(held) << "the delegate holds the tablet's getting-started screen";
    EXPECT_FALSE(app->isDuringGettingStartedFlow());
    // The held screen itself is shown, not a new one from `showPages`, because the application's
    // flag follows the screen the delegate holds.
    windows.push_back(pf::UITestDriver::showRoot(pf::NavigationController::create(held)));
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(app->isDuringGettingStartedFlow());
    held->presentGSLesson();
    EXPECT_FALSE(held->isDuringGettingStartedFlow());
    EXPECT_FALSE(app->isDuringGettingStartedFlow());
    EXPECT_TRUE(app->firstRunDoneForGettingStartedView());
}

}  // namespace
