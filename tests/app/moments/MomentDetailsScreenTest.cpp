// The day grid against the simulated device: the cached items at once and
// the missing ones fetched from where the cache ends, failures that keep
// what the cache holds, pull to refresh, and the refetch after a delete.

#include <gtest/gtest.h>

#include "MomentsScreensSupport.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/RefreshControl.h"

namespace {

using momentstest::waitOnMain;

// Each test first sets how much of a day the device has and how much the cache holds, then shows
// the grid and reads from the recorded requests what it asked for. Network answers need real
// waiting on the main loop, while animations need the driver's clock to be advanced, so many tests
// do both.
class MomentDetailsScreenTest : public momentstest::MomentsScreensTest {
protected:
    /// `count` photos of one day on the device, `held` of them in the cache (the same UIDs).
    VLMomentsDateSummaryPtr dayOnDevice(long count, long held) {
        pf::Array add;
        for (long i = 0; i < count; ++i)
            add.push_back(pf::Dictionary{{"kind", "photos"},
                                         {"title", "D" + std::to_string(i)},
                                         {"uid", "A" + std::to_string(i)},
                                         {"date", "2030-01-06"}});
        // The device gets all the photos, but its list of days brings only `held` items. With 25
        // and 7 the device has A0 to A24, and storing its answer puts 7 of them in the cache.
        momentsControl({{"add", add}, {"summaryItems", held}});
        // The cache holds what the device's list of days brought: the day's first `held`.
        std::optional<VLMomentsSummaryAnswer> answer;
        // Kept apart from the answer, because the completion can also bring an empty one; the flag
        // tells a failed request from one still under way.
        bool done = false;
        proxy->getMomentsSummaryWithcompletion([&](const std::optional<VLMomentsSummaryAnswer>& a) {
            answer = a;
            done = true;
        });
        EXPECT_TRUE(waitOnMain([&] { return done; }));
        EXPECT_TRUE(answer);
        // An EXPECT does not end the function when it fails, so the answer has to be checked again
        // before it is used.
        if (answer) storeAnswer(answer->data, key());
        // Forgets the requests made while preparing, so that a test sees only what the grid itself
        // asks for.
        device.clearRequests();
        auto d = day("2030-01-06");
        EXPECT_TRUE(d && static_cast<long>(d->dateItems().size()) == held);
        return d;
    }
    std::vector<pftest::SimDeviceRequest> pages() { return requestsTo("getMomentDetails.psp"); }
    static std::string param(const pftest::SimDeviceRequest& r, const char* name) {
        const pftest::SimDeviceParam* p = r.param(name);
        // A missing parameter yields a text that no expected number equals, so the comparison
        // fails readably and nothing dereferences null.
        return p ? p->value : "<none>";
    }
};

TEST_F(MomentDetailsScreenTest, SevenOfTwentyFiveHeldShowAtOnceAndTheRestComesFromTheSixth) {
    auto d = dayOnDevice(25, 7);
    // The rest comes late enough that the held items are seen alone first.
    device.delay("getMomentDetails.psp", 3.0);
    auto grid = showGrid(d);
    EXPECT_EQ(grid->titleLabel->text(), "2030-01-06");
    ASSERT_TRUE(grid->managedObjectItems);
    EXPECT_EQ(grid->managedObjectItems->size(), 7u) << "the cached items at once";
    ASSERT_TRUE(waitOnMain([&] { return grid->managedObjectItems->size() == 25u; }));
    ASSERT_EQ(pages().size(), 1u);
    // The held items are 0 to 6, and the page begins at the last of them, so that one item is
    // fetched again. The 19 items from 6 to 24 join the 7 held ones with one overlap, giving 25
    // and not 26.
    EXPECT_EQ(param(pages()[0], "offset"), "6");
    // Far more than the 19 items left, which is why a single request completes the day.
    EXPECT_EQ(param(pages()[0], "count"), "180");
    EXPECT_EQ(grid->collectionView->numberOfItemsInSection(0), 25);
    EXPECT_FALSE(grid->loadingMoreIndicator->isAnimating());
}

TEST_F(MomentDetailsScreenTest, TheGridsOwnMoreButtonIsOnTheBarAndATapOpensTheMoreMenuThere) {
    auto grid = showGrid(dayOnDevice(3, 3));
    // Forces the layout now, so that the frames read below are the final ones.
    grid->view()->layoutIfNeeded();
    const pf::Rect frame = grid->moreMenuDetailButton->frame();
    EXPECT_GT(frame.size.width, 0);
    for (const auto& other : {grid->notificationsButton, grid->searchButton, grid->castButton})
        EXPECT_FALSE(frame.intersects(other->frame()));
    ASSERT_TRUE(pf::UITestDriver::tap(grid->moreMenuDetailButton));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(neighbours->count("displayMoreMenu"), 1);
    // The menu must hang from the grid's own button, not from one belonging to another screen.
    EXPECT_EQ(neighbours->moreMenuAnchor, grid->moreMenuDetailButton);
}

TEST_F(MomentDetailsScreenTest, ADayHeldWholeAsksNothing) {
    auto d = dayOnDevice(5, 5);
    auto grid = showGrid(d);
    // The condition never holds, so this simply runs the main loop for half a second. Without that
    // time, a request sent late would go unnoticed by the check below.
    waitOnMain([] { return false; }, 0.5);
    EXPECT_TRUE(pages().empty());
    EXPECT_EQ(grid->managedObjectItems->size(), 5u);
}

TEST_F(MomentDetailsScreenTest, AFailedPageKeepsTheCachedItems) {
    auto d = dayOnDevice(25, 7);
    device.refuse("getMomentDetails.psp", std::nullopt, std::nullopt, 10);
    auto grid = showGrid(d);
    // The request is awaited before the indicator: an indicator that has not yet started is also
    // not animating, and would end the second wait too early.
    ASSERT_TRUE(waitOnMain([&] { return !pages().empty(); }));
    ASSERT_TRUE(waitOnMain([&] { return !grid->loadingMoreIndicator->isAnimating(); }));
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(grid->managedObjectItems);
    EXPECT_EQ(grid->managedObjectItems->size(), 7u) << "a failure does not empty the grid";
}

TEST_F(MomentDetailsScreenTest, AFailedRefetchAfterADeleteDoesNotCloseTheGrid) {
    auto d = dayOnDevice(5, 5);
    auto timelineRoot = std::make_shared<pf::ViewController>();
    auto grid = std::make_shared<VLMomentDetailsController>();
    grid->momentsProxy = proxy;
    grid->dateSummary = d;
    // The grid needs a screen beneath it here, because only then would a wrong close show as a
    // change of the top screen.
    nav = std::make_shared<VLMomentsNavigationController>(timelineRoot);
    pf::UITestDriver::showRoot(nav);
    nav->pushViewController(grid, false);
    pf::UITestDriver::runUntilIdle();
    // The day is held whole, so opening the grid asked for nothing, and the first page seen below
    // is the one the refetch asked for.
    device.refuse("getMomentDetails.psp", std::nullopt, std::nullopt, 10);
    grid->refetchDataAfterDelete();
    ASSERT_TRUE(waitOnMain([&] { return !pages().empty(); }));
    // Gives a wrongly started close the time to happen, first on the main loop and then on the
    // driver's clock for its animation.
    waitOnMain([] { return false; }, 0.5);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(nav->topViewController(), grid) << "the cache still holds the day";
    EXPECT_EQ(grid->managedObjectItems->size(), 5u);
}

TEST_F(MomentDetailsScreenTest, PullToRefreshEndsWithoutChangingTheShownItems) {
    auto d = dayOnDevice(6, 6);
    auto grid = showGrid(d);
    // A copy and not a reference, as otherwise the last check would compare the list with itself.
    const auto shown = *grid->managedObjectItems;
    // The device now has four of the six items, so an answer put straight into the grid would be
    // visible.
    momentsControl({{"remove", pf::Array{"A0", "A1"}}});
    auto refresh = grid->collectionView->refreshControl();
    ASSERT_TRUE(refresh);
    // Calling the refresh action directly does not start the control. It is started by hand, or
    // the wait for its end would be over at once.
    refresh->beginRefreshing();
    grid->collectionViewRefresh(nullptr);
    ASSERT_TRUE(waitOnMain([&] { return !refresh->isRefreshing(); }));
    ASSERT_EQ(pages().size(), 1u);
    // The day is held whole, yet a refresh asks again from its beginning and not from where the
    // cache ends.
    EXPECT_EQ(param(pages()[0], "offset"), "0");
    EXPECT_EQ(*grid->managedObjectItems, shown) << "the answer only reaches the cache";
}

TEST_F(MomentDetailsScreenTest, DeletingTheLastItemsPopsTheGridAndTheTimelineAsksAgain) {
    pf::Array add;
    for (long i = 0; i < 2; ++i)
        add.push_back(pf::Dictionary{{"kind", "photos"}, {"title", "L" + std::to_string(i)}, {"date", "2030-01-06"}});
    momentsControl({{"add", add}});
    showTimeline();
    ASSERT_EQ(timeline->managedObjectDates.front()->dateString(), "2030-01-06");
    // Opened through the timeline's header, so that the grid lies on the real navigation stack
    // with the timeline under it.
    timeline->didTapHeaderWithDateSummary(timeline->managedObjectDates.front());
    pf::UITestDriver::advance(1);
    auto grid = std::dynamic_pointer_cast<VLMomentDetailsController>(nav->topViewController());
    ASSERT_TRUE(grid);
    ASSERT_TRUE(waitOnMain([&] { return grid->managedObjectItems && grid->managedObjectItems->size() == 2u; }));

    // The device deleted both; the cache lets them go.
    momentsControl({{"remove", pf::Array{"A0", "A1"}}});
    // Deleted and saved in the main context before the refetch, which must find neither the cache
    // nor the device holding anything for the day.
    for (const auto& item : *grid->managedObjectItems) main()->deleteObject(item);
    (void)main()->save();
    // Cleared here so that the checksum request awaited at the end can only have come after the
    // refetch.
    device.clearRequests();
    grid->refetchDataAfterDelete();
    ASSERT_TRUE(waitOnMain([&] {
        // The answer arrives in real time but the pop runs on the driver's clock, so each look
        // moves that clock on by a tenth of a second.
        pf::UITestDriver::advance(0.1);
        return nav->topViewController() == timeline;
    }));
    ASSERT_TRUE(waitOnMain([&] { return !requestsTo("getMomentsChecksum.psp").empty(); }))
        << "the timeline asks the device again";
}

TEST_F(MomentDetailsScreenTest, TheGridsOwnNowPlayingObserverOutlivesTheSlideshow) {
    auto d = dayOnDevice(3, 3);
    auto grid = showGrid(d);
    ASSERT_TRUE(pf::UITestDriver::selectItem(grid->collectionView, pf::IndexPath::indexPathForItem(0, 0)));
    pf::UITestDriver::advance(1);
    auto slideshow = std::dynamic_pointer_cast<VLMomentSlideshowController>(grid->presentedViewController());
    ASSERT_TRUE(slideshow);
    slideshow->doneButtonAction(nullptr);
    pf::UITestDriver::advance(1);
    // The slideshow must be gone before the notification is posted, or the last checks could not
    // tell its view from one the grid presents.
    ASSERT_FALSE(grid->presentedViewController());
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLShowNowPlayingViewNotification);
    pf::UITestDriver::advance(1);
    EXPECT_TRUE(grid->presentedViewController()) << "now playing opens from the grid";
    // Exactly one: the closed slideshow, still kept alive by the local pointer, must not answer
    // the notification as well.
    EXPECT_EQ(neighbours->nowPlayingMade, 1);
}

}  // namespace
