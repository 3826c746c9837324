/*
 * Drives the search results screen through the real root controller, with a recording network that
 * lets each case count the searches sent and decide when the answer arrives. The fixture's
 * search() shows a fresh root in a window, sets the content type, performs the search and hands
 * back the results screen found on top. Conditions that affect the first search, such as a stored
 * list style or a playing video, must therefore be set up before it is called. Cases that loop
 * over several types detach and drop their windows at the end of a round, since the next round
 * builds a new root.
 */
#include "app/tablet/VLSearchCategoryViewController.h"

#include <gtest/gtest.h>

#include "TabletTestSupport.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLVideoItem.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/tablet/VLMusicCategoryViewController.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "platform/foundation/UserDefaults.h"

namespace {

class VLSearchCategoryViewControllerTest : public tablettest::TabletTest {
protected:
    // Gives null when the screen on top is not a results screen, so callers assert the pointer
    // before using it. Each call replaces root.
    std::shared_ptr<VLSearchCategoryViewController> search(unsigned long type, const std::string& keyword) {
        root = VLMainViewController::create();
        windows.push_back(
            pf::UITestDriver::showRoot(VLNavigationViewControlleriPhone::initWithRootViewController(root)));
        pf::UITestDriver::runUntilIdle();
        // The kind must be on the root first, because performSearchForKey takes only the keyword.
        root->setSearchContentType(type);
        root->performSearchForKey(keyword);
        pf::UITestDriver::advance(1);
        return std::dynamic_pointer_cast<VLSearchCategoryViewController>(
            root->navigationControllerForScreens()->topViewController());
    }
    std::shared_ptr<VLMainViewController> root;
};

// Counts by call name, so other requests in the recording do not disturb the number.
long searchCalls(const contenttest::RecordingNetwork& network) {
    long n = 0;
    for (const auto& call : network.calls) n += call.name == "searchFor" ? 1 : 0;
    return n;
}

// Existence alone proves nothing: an overlay that was taken down is still returned, only without a
// superview. Hence the parent is compared with this screen's own view, and a null overlay gives
// false before anything is read from it.
bool searchingShown(VLSearchCategoryViewController& results) {
    auto overlay = results.activityOverlay();
    return overlay && overlay->superview() == results.view() && overlay->activityLabel()->text() == "Searching..." &&
           overlay->style() == VLSearchCategoryViewController::kSearchingOverlayStyle;
}

TEST_F(VLSearchCategoryViewControllerTest, ResultsHaveNoIndexStripHoweverMany) {
    auto results = search(1, "  holiday ");
    ASSERT_TRUE(results);
    EXPECT_EQ(results->searchKeyword(), std::optional<std::string>("  holiday "));
    EXPECT_TRUE(results->searchContent());
    EXPECT_EQ(root->activeControllerType(), 9);
    // All 400 items arrive as one complete page, so a strip that depended on size or on a finished
    // list would have its chance to appear.
    deliver(*results, tablettest::tabletNumberedItems(400), 400);
    EXPECT_FALSE(results->isTableIndexEnabledTakingPageSizeIntoAccount(false));
    EXPECT_FALSE(results->isTableIndexEnabledTakingPageSizeIntoAccount(true));
}

TEST_F(VLSearchCategoryViewControllerTest, PlaylistResultOpensItsSongs) {
    auto results = search(14, "mix");
    ASSERT_TRUE(results);
    auto playlist = VLMusicPlaylistItem::itemWithDictionary(pf::Dictionary{}, main());
    playlist->setTitle("Mix");
    playlist->setUrl("/playlists/mix");
    deliver(*results, pf::Array{pf::Value(pf::ObjectPtr(playlist))}, 1);
    // Measured with the results screen already on the stack, so the one extra screen expected
    // below is the one the selection pushed.
    const std::size_t before = root->navigationControllerForScreens()->viewControllers().size();
    EXPECT_TRUE(results->handleItemSelection(playlist, pf::IndexPath{0, 0}, nullptr));
    pf::UITestDriver::advance(1);
    auto nav = root->navigationControllerForScreens();
    ASSERT_EQ(nav->viewControllers().size(), before + 1);
    auto songs = std::dynamic_pointer_cast<VLMusicCategoryViewController>(nav->topViewController());
    ASSERT_TRUE(songs);
    EXPECT_EQ(songs->displayProxy()->contentType(), 15u);
    // Compares pointers: the songs screen must refer to the selected playlist object itself, not
    // to an equal one.
    EXPECT_EQ(songs->referenceItem(), playlist);
}

// The results proxy keeps 13 as its own content type and holds the searched kind as its filter.
// For type 3 with thumbnails stored, the proxy reports 13, the filter 3 and the style thumbnails,
// so the style follows the searched kind's key.
TEST_F(VLSearchCategoryViewControllerTest, ResultsTakeTheSearchedKindAndItsListStyleAndSpinUntilThePage) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    struct Case {
        unsigned long type;
        long storedStyle;
    };
    for (const Case c : {Case{1, VLListStyleList}, Case{3, VLListStyleThumbnails}, Case{4, VLListStyleThumbnails},
                         Case{18, VLListStyleList}}) {
        SCOPED_TRACE(c.type);
        // The recording lasts across rounds, and the exact count of one below depends on starting
        // empty.
        network->calls.clear();
        defaults->setInteger(c.storedStyle, listStyleKeyForContentType(c.type));
        auto results = search(c.type, "Night \"Ferry\"");
        ASSERT_TRUE(results);
        EXPECT_EQ(results->displayProxy()->contentType(), 13u);
        EXPECT_EQ(results->displayProxy()->filteringContentType(), c.type);
        EXPECT_EQ(results->displayProxy()->listStyle(), c.storedStyle);
        ASSERT_EQ(searchCalls(*network), 1);
        EXPECT_EQ(network->last().searchKey, "Night \"Ferry\"");
        EXPECT_EQ(network->last().type, c.type);
        EXPECT_TRUE(searchingShown(*results));
        network->answer(contenttest::deviceItems(0, 3), 3, 13);
        ASSERT_TRUE(pump([&] { return results->dataHelper().allCount() == 3; }));
        EXPECT_FALSE(results->activityOverlay()->superview()) << "the page takes the spinner down";
        // These are the shared standard defaults, so a style left behind would reach later tests.
        defaults->removeObjectForKey(listStyleKeyForContentType(c.type));
        for (const auto& w : windows) w->setRootViewController(nullptr);
        windows.clear();
        pf::UITestDriver::runUntilIdle();
    }
}

// Does the steps of search() by hand, because the screen on top has to be captured before the
// results cover it.
TEST_F(VLSearchCategoryViewControllerTest, TheScreenBelowHearsOfPlaylistChanges) {
    root = VLMainViewController::create();
    windows.push_back(pf::UITestDriver::showRoot(VLNavigationViewControlleriPhone::initWithRootViewController(root)));
    pf::UITestDriver::runUntilIdle();
    auto below = std::dynamic_pointer_cast<VLCategoryViewController>(
        root->navigationControllerForScreens()->topViewController());
    ASSERT_TRUE(below);
    root->setSearchContentType(14);
    root->performSearchForKey("mix");
    pf::UITestDriver::advance(1);
    auto results = std::dynamic_pointer_cast<VLSearchCategoryViewController>(
        root->navigationControllerForScreens()->topViewController());
    ASSERT_TRUE(results);
    EXPECT_EQ(results->playlistHandlerDelegate(), std::static_pointer_cast<VLPlaylistOperationHandlerDelegate>(below));
}

// A dispatcher whose video handler may be playing a video.
class VideoPlayingDispatcher : public VLItemPlayDispatcher {
public:
    std::shared_ptr<VLVideoItem> currentVideoItem() const override { return playing; }
    // Null means no video is playing; a case changes it while the screens already hold the
    // dispatcher.
    std::shared_ptr<VLVideoItem> playing;
};

class VideoPlayingNeighbours : public tablettest::RecordingTabletNeighbours {
public:
    // Every request gets the same dispatcher, which is how a case can start or end the video from
    // outside.
    std::shared_ptr<VLItemPlayDispatcher> makePlayDispatcher(
        const std::shared_ptr<VLPlayDisplatcherDelegate>&) override {
        return dispatcher;
    }
    std::shared_ptr<VideoPlayingDispatcher> dispatcher = std::make_shared<VideoPlayingDispatcher>();
};

TEST_F(VLSearchCategoryViewControllerTest, ARefreshWaitsWhileAVideoPlays) {
    auto playing = std::make_shared<VideoPlayingNeighbours>();
    // Has to precede search(), so that the root and its screens are built with these neighbours.
    VLTabletNeighboursProvider::setCurrent(playing);
    playing->dispatcher->playing = VLVideoItem::videoItem(main());
    auto results = search(1, "clip");
    ASSERT_TRUE(results);
    EXPECT_EQ(searchCalls(*network), 0) << "no search under the video";
    // The skipped search is remembered in this flag, which the next appearance acts on and clears.
    EXPECT_TRUE(results->datasourceShouldRefresh());
    EXPECT_FALSE(results->activityOverlay()->superview()) << "no spinner over the video";
    // The video ends; the next appearance searches.
    playing->dispatcher->playing.reset();
    results->viewWillAppear(false);
    EXPECT_TRUE(searchingShown(*results));
    results->viewDidAppear(false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(searchCalls(*network), 1);
    EXPECT_EQ(network->last().searchKey, "clip");
    EXPECT_FALSE(results->datasourceShouldRefresh());
}

// Type 14 on screen searches again at once, type 30 off screen only leaves a refresh due, and type
// 1 does neither.
TEST_F(VLSearchCategoryViewControllerTest, APlaylistChangeSearchesAgainOnlyForPlaylistsAndSlideshows) {
    struct Case {
        unsigned long type;
        bool visible;
        long searchesAfter;  // new searches at once
        bool dueAfter;       // a refresh left for the next appearance
    };
    for (const Case c : {Case{14, true, 1, false}, Case{30, false, 0, true}, Case{1, true, 0, false}}) {
        SCOPED_TRACE(c.type);
        network->calls.clear();
        auto results = search(c.type, "mix");
        ASSERT_TRUE(results);
        network->answer(contenttest::deviceItems(0, 2), 2, 13);
        ASSERT_TRUE(pump([&] { return results->dataHelper().allCount() == 2; }));
        // The opening search is already recorded, so for type 14 the count goes from 1 to 2 and
        // the difference is 1.
        const long before = searchCalls(*network);
        results->setIsVisible(c.visible);
        // Put up by hand so that the type 1 case can show the completion removing it when no
        // search follows.
        results->showSpinner();
        EXPECT_TRUE(results->handlePlaylistOperationCompletion(VLPlaylistOperationEdit));
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(searchCalls(*network) - before, c.searchesAfter);
        EXPECT_EQ(results->datasourceShouldRefresh(), c.dueAfter);
        if (c.searchesAfter == 0 && !c.dueAfter) {
            EXPECT_FALSE(results->activityOverlay()->superview());
        }
        if (c.searchesAfter > 0) {
            EXPECT_TRUE(searchingShown(*results));
        }
        for (const auto& w : windows) w->setRootViewController(nullptr);
        windows.clear();
        pf::UITestDriver::runUntilIdle();
    }
}

}  // namespace
