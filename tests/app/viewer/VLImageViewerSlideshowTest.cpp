// The slideshow's page changes by transition, its option and now-playing
// pop-overs, and casting, on the manual clock.

#include "app/viewer/ViewerTestSupport.h"

#include "app/core/VLCacheManager.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/viewer/VLAnimationUtilityView.h"
#include "app/viewer/VLPhotoSlideshowUtilities.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverController.h"

namespace {

using viewertest::ItemPtr;
using viewertest::ViewerTest;

class VLImageViewerSlideshowTest : public ViewerTest {
protected:
    /// A running slideshow of four photos on a 5-s slide, the first two shown.
    void runningShow(long transition, int count = 4, bool loop = true) {
        setTimingValueIndex(0);
        setTransition(transition);
        setPhotoShouldLoop(loop);
        // Photos of their own, not in the cache from an earlier show.
        list = photos(count, "t" + std::to_string(++shows_) + "-");
        viewer = VLImageViewerViewController::create(VLImageViewerViewController::kStyleSlideshow, list[0], list);
        viewer->setImageViewerDelegate(delegate);
        viewer->setStartSlideshowForPlayButton(true);
        root->presentViewController(viewer, false);
        settle();
        deliver(list[0], fixture("f.jpg"));
        if (count > 1) deliver(list[1], fixture("g.jpg", "64x48", "blue"));
        ASSERT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowRunning);
    }
    static double now() { return pf::Date::now().timeIntervalSince1970(); }
    /// Advances in 10-ms steps until the current photo is `item`; false after `limit` seconds.
    bool settleOn(const ItemPtr& item, double limit = 2) {
        for (double waited = 0; waited < limit; waited += 0.01) {
            if (viewer->currentItem() == item && !viewer->isAnimating()) return true;
            pf::UITestDriver::advance(0.01);
            settle();
        }
        return viewer->currentItem() == item;
    }
    std::vector<ItemPtr> list;
    int shows_ = 0;
};

struct TransitionCase {
    long transition;
    double duration;
    long utilityKind;  // 0: no utility view
};

class VLImageViewerTransitionTest : public VLImageViewerSlideshowTest,
                                    public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(VLImageViewerTransitionTest, RunsForItsTimeAndEndsOnTheNextPhoto) {
    const TransitionCase c = GetParam();
    runningShow(c.transition);
    pf::UITestDriver::advance(4.9);
    settle();
    EXPECT_FALSE(viewer->isAnimating());
    pf::UITestDriver::advance(0.1);
    settle();
    ASSERT_TRUE(viewer->isAnimating());
    auto utility = std::dynamic_pointer_cast<VLAnimationUtilityView>(viewer->animationView());
    if (c.utilityKind) {
        ASSERT_NE(utility, nullptr);
        EXPECT_EQ(utility->transitionAnimation(), c.utilityKind);
        // The incoming page is never added to the utility view.
        EXPECT_NE(viewer->nextPageView()->superview().get(), utility.get());
    } else {
        EXPECT_EQ(utility, nullptr);
        EXPECT_NE(viewer->animationView(), nullptr);
    }
    // Done is refused while the page changes.
    viewer->doneButtonPressed(viewer->doneButton());
    EXPECT_TRUE(delegate->done.empty());
    pf::UITestDriver::advance(c.duration - 0.05);
    EXPECT_TRUE(viewer->isAnimating());
    EXPECT_EQ(viewer->currentItem(), list[0]);
    pf::UITestDriver::advance(0.1);
    settle();
    EXPECT_FALSE(viewer->isAnimating());
    EXPECT_EQ(viewer->animationView(), nullptr);
    EXPECT_EQ(viewer->currentItem(), list[1]);
    // The pages are back in the container, side by side.
    for (const auto& page : {viewer->prevPageView(), viewer->currentPageView(), viewer->nextPageView()}) {
        EXPECT_EQ(page->superview().get(), viewer->containerView().get());
        EXPECT_EQ(page->alpha(), 1);
    }
    EXPECT_EQ(slotOf(viewer->currentPageView()), 1);
    EXPECT_TRUE(viewer->containerView()->isUserInteractionEnabled());
    // The next slide follows on the same transition.
    deliver(list[2], fixture("h.jpg", "64x48", "green"));
    pf::UITestDriver::advance(5.0);
    settle();
    EXPECT_TRUE(viewer->isAnimating());
    pf::UITestDriver::advance(c.duration + 0.1);
    settle();
    EXPECT_EQ(viewer->currentItem(), list[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, VLImageViewerTransitionTest,
    ::testing::Values(TransitionCase{VLSlideshowTransitionCube, 2.0, VLAnimationUtilityView::kCubeRight},
                      TransitionCase{VLSlideshowTransitionOrigami, 2.0, VLAnimationUtilityView::kOrigami},
                      TransitionCase{VLSlideshowTransitionCurl, 1.0, 0},
                      TransitionCase{VLSlideshowTransitionDissolve, 1.0, 0}));

TEST_F(VLImageViewerSlideshowTest, AOnePhotoShowNeverMoves) {
    runningShow(VLSlideshowTransitionCube, 1);
    pf::UITestDriver::advance(60);
    settle();
    EXPECT_EQ(viewer->currentItem(), list[0]);
    EXPECT_FALSE(viewer->isAnimating());
    EXPECT_EQ(viewer->animationView(), nullptr);
    EXPECT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowRunning);
}

TEST_F(VLImageViewerSlideshowTest, ANonLoopingShowStopsAtTheEndAndShowsTheToolbars) {
    runningShow(VLSlideshowTransitionWipe, 2, false);
    pf::UITestDriver::advance(5.1);
    ASSERT_TRUE(settleOn(list[1]));
    // The bars hid for the show; at the end they come back and the show stops.
    pf::UITestDriver::advance(1);
    settle();
    EXPECT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowStopped);
    EXPECT_GT(viewer->toolbar()->alpha(), 0.5);
    pf::UITestDriver::advance(30);
    settle();
    EXPECT_EQ(viewer->currentItem(), list[1]);
}

TEST_F(VLImageViewerSlideshowTest, AHundredStepsChangePagesAtTheirScheduledTimes) {
    constexpr int kSteps = 100;
    runningShow(VLSlideshowTransitionWipe, kSteps + 1, false);
    double settled = now() - 0.0;
    // The first wait began with the view's load, before the photos came.
    for (int k = 0; k < kSteps; ++k) {
        if (k > 0) deliver(list[static_cast<std::size_t>(k + 1)], fixture("g.jpg", "64x48", "blue"));
        const double due = settled + 5.0;
        pf::UITestDriver::advance(std::max(0.0, due - 0.02 - now()));
        settle();
        ASSERT_FALSE(viewer->isAnimating()) << k;
        ASSERT_EQ(viewer->currentItem(), list[static_cast<std::size_t>(k)]) << k;
        pf::UITestDriver::advance(0.03);
        settle();
        ASSERT_TRUE(viewer->isAnimating() || viewer->currentItem() == list[static_cast<std::size_t>(k + 1)]) << k;
        ASSERT_TRUE(settleOn(list[static_cast<std::size_t>(k + 1)])) << k;
        settled = now();
    }
}

TEST_F(VLImageViewerSlideshowTest, LoopAndShuffleChangesReachTheFeedWhetherOrNotTheShowRuns) {
    runningShow(VLSlideshowTransitionWipe);
    auto feed = VLCacheManager::sharedInstance();
    viewer->slideshowButtonPressed(viewer->slideshowBarButton());
    settle();
    ASSERT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowStopped);
    EXPECT_FALSE(feed->photoShuffleEnabled());
    setPhotoShouldShuffle(true);
    EXPECT_TRUE(feed->photoShuffleEnabled());
    setPhotoShouldLoop(false);
    setPhotoShouldLoop(true);
    EXPECT_TRUE(feed->photoSlideshowLoop());
    setPhotoShouldShuffle(false);
    EXPECT_FALSE(feed->photoShuffleEnabled());
    // The options' start runs the show with the settings as they stand.
    setPhotoShouldShuffle(true);
    viewer->startSlideshow(*std::dynamic_pointer_cast<VLSlideshowOptionViewController>(
        std::dynamic_pointer_cast<pf::NavigationController>(viewer->popoverCtrl()->contentViewController())
            ->topViewController()));
    settle();
    EXPECT_TRUE(feed->photoShuffleEnabled());
    EXPECT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowRunning);
}

TEST_F(VLImageViewerSlideshowTest, AStoredKindThatIsNoTransitionScrollsAndDoneStillCloses) {
    runningShow(VLSlideshowTransitionWipe);
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(9LL), kUserDefaultsUserTransitionKey);
    pf::UITestDriver::advance(5.0);
    settle();
    EXPECT_EQ(viewer->animationView(), nullptr);
    pf::UITestDriver::advance(1.0);
    settle();
    EXPECT_EQ(viewer->currentItem(), list[1]);
    EXPECT_FALSE(viewer->isAnimating());
    viewer->doneButtonPressed(viewer->doneButton());
    settle();
    EXPECT_EQ(delegate->done.size(), 1u);
}

TEST_F(VLImageViewerSlideshowTest, ASecondPressClosesTheOptionAndTheNowPlayingPopOvers) {
    runningShow(VLSlideshowTransitionWipe);
    viewer->slideshowButtonPressed(viewer->slideshowBarButton());
    settle();
    ASSERT_NE(viewer->popoverCtrl(), nullptr);
    EXPECT_TRUE(viewer->popoverCtrl()->isPopoverVisible());
    EXPECT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowStopped);
    auto options = viewer->popoverCtrl()->contentViewController();
    viewer->slideshowButtonPressed(viewer->slideshowBarButton());
    settle();
    EXPECT_EQ(viewer->popoverCtrl(), nullptr);

    viewer->nowPlayingButtonPressed(viewer->nowPlayingBarButton());
    settle();
    ASSERT_NE(viewer->nowPlayingPopoverController(), nullptr);
    EXPECT_TRUE(viewer->nowPlayingPopoverController()->isPopoverVisible());
    EXPECT_EQ(viewer->nowPlayingPopoverController()->popoverContentSize(), (pf::Size{490, 390}));
    // The option button closes the now-playing pop-over on its way.
    viewer->slideshowButtonPressed(viewer->slideshowBarButton());
    settle();
    EXPECT_EQ(viewer->nowPlayingPopoverController(), nullptr);
    ASSERT_NE(viewer->popoverCtrl(), nullptr);
    viewer->nowPlayingButtonPressed(viewer->nowPlayingBarButton());
    settle();
    EXPECT_EQ(viewer->popoverCtrl(), nullptr);
    ASSERT_NE(viewer->nowPlayingPopoverController(), nullptr);
    viewer->nowPlayingButtonPressed(viewer->nowPlayingBarButton());
    settle();
    EXPECT_EQ(viewer->nowPlayingPopoverController(), nullptr);
    EXPECT_EQ(neighbours->nowPlayingScreens, 1);
}

TEST_F(VLImageViewerSlideshowTest, StartFromTheOptionsClosesThemAndRunsTheShow) {
    runningShow(VLSlideshowTransitionWipe);
    viewer->slideshowButtonPressed(viewer->slideshowBarButton());
    settle();
    auto nav = std::dynamic_pointer_cast<pf::NavigationController>(viewer->popoverCtrl()->contentViewController());
    ASSERT_NE(nav, nullptr);
    auto options = std::dynamic_pointer_cast<VLSlideshowOptionViewController>(nav->topViewController());
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->displayEnvironment(), 2);
    options->startSlideshow();
    settle();
    EXPECT_EQ(viewer->popoverCtrl(), nullptr);
    EXPECT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowRunning);
    pf::UITestDriver::advance(5.1);
    pf::UITestDriver::advance(0.5);
    settle();
    EXPECT_EQ(viewer->currentItem(), list[1]);
}

TEST_F(VLImageViewerSlideshowTest, AConnectionChangeWhileTheDeviceListIsOpenClosesItAndCasts) {
    runningShow(VLSlideshowTransitionWipe);
    viewer->chromecastButtonPressed(viewer->chromecastBarButton());
    settle();
    EXPECT_EQ(neighbours->deviceLists, 1);
    EXPECT_EQ(viewer->presentedViewController(), neighbours->deviceList);
    EXPECT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowStopped);
    neighbours->cast = true;
    neighbours->streamed.clear();
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLStreamingDeviceConnectionChangedNotification,
                                                                  nullptr, {});
    settle();
    EXPECT_EQ(viewer->presentedViewController(), nullptr);
    EXPECT_TRUE(viewer->isRemoteStreaming());
    ASSERT_FALSE(neighbours->streamed.empty());
    EXPECT_EQ(neighbours->streamed.back(), list[0]);
    // While casting the first timing is 7 s.
    EXPECT_DOUBLE_EQ(selectedSlideTime(true), 7);
    EXPECT_DOUBLE_EQ(selectedSlideTime(false), 5);
}

TEST_F(VLImageViewerSlideshowTest, ALibraryPhotoIsNeverCastAndDontShowAgainIsStored) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setBool(true, kUserDefaultsStreamOnlyRemoteFilesAlertKey);
    runningShow(VLSlideshowTransitionWipe);
    auto localItem = list[2];
    localItem->setIsLocalContentItem(true);
    neighbours->cast = true;
    EXPECT_FALSE(viewer->isStreamingToRemoteDevice());
    settle();
    EXPECT_NE(pf::UITestDriver::screenText().find(VLLocalizedString(kVLStreamOnlyRemoteFiles)), std::string::npos);
    EXPECT_TRUE(pf::UITestDriver::answerAlert(VLLocalizedString(kVLDoNotShowAgain)));
    settle();
    EXPECT_FALSE(defaults->boolForKey(kUserDefaultsStreamOnlyRemoteFilesAlertKey));
    // Asked again, the list is still not cast and no alert comes.
    EXPECT_FALSE(viewer->isStreamingToRemoteDevice());
    settle();
    EXPECT_EQ(pf::UITestDriver::screenText().find(VLLocalizedString(kVLStreamOnlyRemoteFiles)), std::string::npos);
}

}  // namespace
