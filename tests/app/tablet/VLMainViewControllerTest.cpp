// The tablet root screen: the action bar and the category container, the
// start on local content, the loaders' switch and already-showing paths, the
// video loader's service gate, search pushes, the presentation rules of
// hideModalsAndMenues over a table of presented screens, and rotation.

#include <gtest/gtest.h>

#include <map>

#include "app/content/VLDisplayProxy.h"
#include "app/content/VLPlaylistOperationHandler.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/tablet/VLTabletAppNeighbours.h"
#include "app/tablet/VLTabletInstall.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/toolkit/VLNoGradientNavigationBar.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/foundation/URL.h"
#include "platform/ui/PreviewController.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLMomentsNavigationController.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/moments/VLMomentsProxy.h"
#include "app/moments/VLMomentsViewController.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

using tablettest::TabletTest;

// Carries no behaviour of its own: the added VLPhotoViewerScreen base is all that sets it apart
// from the plain modal in the hideModalsAndMenues table.
class FakePhotoViewer : public pf::ViewController, public VLPhotoViewerScreen {};

/// Counts its refreshes.
class CountingCategory : public VLCategoryViewController {
public:
    // Counts first and then forwards to the base, so the screen still lists its content as usual.
    // The number is of calls made, not of refreshes that finished.
    void refreshView() override {
        ++refreshes;
        VLCategoryViewController::refreshView();
    }
    int refreshes = 0;
};

/// Makes counting category screens for the loaders.
class CountingNeighbours : public tablettest::RecordingTabletNeighbours {
public:
    // Notes the call, as "makeCategoryScreen 2" for music, because this override replaces the
    // recording one. Without the note, a check that the call list is empty could pass although a
    // screen had been made.
    std::shared_ptr<pf::ViewController> makeCategoryScreen(long type) override {
        note("makeCategoryScreen " + std::to_string(type));
        auto screen = VLCategoryViewController::create<CountingCategory>();
        // Category types and display content types are separate numberings that agree up to 4 and
        // then part: type 5 shows content 7, type 6 shows 8 and type 8 shows 12. A type without an
        // entry, such as 7, keeps the content type its proxy was created with.
        const std::map<long, unsigned long> contentTypes = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 7}, {6, 8}, {8, 12}};
        if (auto found = contentTypes.find(type); found != contentTypes.end()) {
            screen->displayProxy()->setContentType(found->second);
        }
        // Shares ownership, so a screen can still be inspected after the container has dropped it.
        made.push_back(screen);
        return screen;
    }
    std::vector<std::shared_ptr<CountingCategory>> made;
};

// Runs a real root screen against counting neighbours. The provider is global, so a test that
// needs other neighbours must replace both the member and the provider's current object before it
// calls showRoot().
class VLMainViewControllerTest : public TabletTest {
protected:
    void SetUp() override {
        TabletTest::SetUp();
        // Follows the base set-up, so these neighbours are the ones in force when a root is
        // created.
        counting = std::make_shared<CountingNeighbours>();
        VLTabletNeighboursProvider::setCurrent(counting);
    }
    // Builds the root inside a navigation controller, shows it in a window and drains pending
    // work. On return the first category screen, local content, is already in the container, and
    // the neighbours have already recorded the calls made on the way.
    std::shared_ptr<VLMainViewController> showRoot() {
        auto root = VLMainViewController::create();
        // The fixture's list keeps the window after this function returns. Clearing the list is
        // how the table tests let go of a root before showing the next one.
        windows.push_back(
            pf::UITestDriver::showRoot(VLNavigationViewControlleriPhone::initWithRootViewController(root)));
        pf::UITestDriver::runUntilIdle();
        return root;
    }
    // The same object the provider hands out, so what the root asked for can be read back here.
    std::shared_ptr<CountingNeighbours> counting;
};

TEST_F(VLMainViewControllerTest, TheShellStartsOnLocalContentUnderTheActionBar) {
    auto root = showRoot();
    EXPECT_DOUBLE_EQ(root->dy(), 20);
    auto container = root->navigationControllerForScreens();
    ASSERT_TRUE(container);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLNoGradientNavigationBar>(container->navigationBar()));
    const pf::Rect frame = container->view()->frame();
    const pf::Rect bounds = root->view()->bounds();
    EXPECT_DOUBLE_EQ(frame.origin.y, 70);
    // The container takes all the height under its top edge: in bounds 768 high it would be 698
    // high.
    EXPECT_DOUBLE_EQ(frame.size.height, bounds.size.height - 70);
    EXPECT_DOUBLE_EQ(frame.size.width, bounds.size.width);
    ASSERT_TRUE(root->actionBarProxy());
    EXPECT_EQ(root->activeControllerType(), VLMainViewController::kActiveLocalContent);
    ASSERT_EQ(container->viewControllers().size(), 1u);
    auto local = std::dynamic_pointer_cast<VLCategoryViewController>(container->viewControllers().front());
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->isLocalContent());
    EXPECT_EQ(local->delegate(), root);
    EXPECT_EQ(local->sharedActionBarProxy(), root->actionBarProxy()) << "category screens share the root's bar";
    EXPECT_TRUE(counting->called("loadGettingStartedController"));
}

// Runs every row twice on one root: first from another category, which must make exactly one
// screen, then with that category already showing, which must reuse it.
TEST_F(VLMainViewControllerTest, EachLoaderSwitchesOrPopsAndRefreshesTheScreenShown) {
    struct Case {
        const char* name;
        std::function<void(VLMainViewController&)> load;
        // The root's own number for the category. It differs from the search type in the later
        // rows: device folders are type 5 but search with 7.
        long type;
        unsigned long searchType;  // after the screen appeared and set its own
        bool refreshes;            // when already shown
    };
    const Case cases[] = {
        {"music", [](VLMainViewController& r) { r.loadMusicCategoryAndAutoNavigate(false); }, 2, 2, true},
        {"photos", [](VLMainViewController& r) { r.loadPhotosCategoryAndAutoNavigate(false); }, 3, 3, true},
        {"documents", [](VLMainViewController& r) { r.loadDocumentsCategoryAndAutoNavigate(false); }, 4, 4, true},
        {"device folders", [](VLMainViewController& r) { r.loadOnHalvornWirelessCategoryAndAutoNavigate(false); }, 5, 7,
         true},
        {"recently viewed", [](VLMainViewController& r) { r.loadRecentlyViewedCategory(); }, 8, 12, true},
        {"local content", [](VLMainViewController& r) { r.loadOnDeviceCategoryAndAutoNavigate(false); }, 6, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = showRoot();
        auto container = root->navigationControllerForScreens();
        // A new root already shows local content, so loading it straight away would take the
        // already-showing path. Going to music first gives this row a real switch to test.
        if (c.type == VLMainViewController::kActiveLocalContent) root->loadMusicCategoryAndAutoNavigate(false);
        // The neighbours outlive the rows and their list keeps growing, so the check is against
        // this starting size. It is taken after the detour through music, whose screen must not
        // count.
        const std::size_t madeBefore = counting->made.size();
        c.load(*root);
        EXPECT_EQ(root->activeControllerType(), c.type);
        EXPECT_EQ(root->lastActiveControllerBeforeSearchType(), c.type);
        EXPECT_EQ(root->searchContentType(), c.searchType);
        ASSERT_EQ(counting->made.size(), madeBefore + 1);
        auto shown = counting->made.back();
        EXPECT_EQ(container->viewControllers().size(), 1u);
        EXPECT_EQ(container->viewControllers().front(), shown);
        // Whether or not the loader made the root its delegate, the shared bar's
        // Browse, notifications and search reach the root through the screen.
        EXPECT_EQ(shown->presentationProxy(), std::static_pointer_cast<VLPresentationProxy>(root));
        pf::UITestDriver::runUntilIdle();
        // Again, with a deeper screen on top: pop, and refresh or not, but no new screen.
        container->pushViewController(pf::ViewController::create(), false);
        pf::UITestDriver::runUntilIdle();
        // Read once the queue is idle, so refreshes caused by the first appearance are not charged
        // to the second load.
        const int refreshes = shown->refreshes;
        c.load(*root);
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(counting->made.size(), madeBefore + 1);
        EXPECT_EQ(container->viewControllers().size(), 1u);
        // With a count of 1 before the second load, music must reach 2, while local content must
        // stay at 1.
        EXPECT_EQ(shown->refreshes, refreshes + (c.refreshes ? 1 : 0));
        windows.clear();
    }
}

TEST_F(VLMainViewControllerTest, TheVideoLoaderDoesNothingWhileTheServiceIsNotOK) {
    auto root = showRoot();
    auto connection = VLPelloranConnectionManager::sharedInstance();
    // The service counts as OK at exactly 1 here: 2 blocks the loader just as 0 does, so a plain
    // non-zero test in the loader would fail this.
    for (long serviceOK : {0L, 2L}) {
        connection->setServiceOK(serviceOK);
        // Showing the root has already recorded calls. Emptying the list makes the check below
        // speak for the loader alone.
        counting->calls.clear();
        root->loadVideoCategoryForPlayAVideoLesson(true, true);
        EXPECT_EQ(root->activeControllerType(), VLMainViewController::kActiveLocalContent);
        EXPECT_TRUE(counting->calls.empty()) << "not even the menus are hidden";
    }
    connection->setServiceOK(1);
    // Enters by the other video loader, with the auto-navigate flag set, and the flag must arrive
    // on the screen that was made.
    root->loadVideoCategoryAndAutoNavigate(true);
    EXPECT_EQ(root->activeControllerType(), VLMainViewController::kActiveVideos);
    ASSERT_FALSE(counting->made.empty());
    EXPECT_TRUE(counting->made.back()->shouldAutoNavigate());
    EXPECT_TRUE(counting->called("dismissMomentsScreen NO"));
}

// Follows one timeline through four steps: opened, asked for again while up, covered by the browse
// menu, and closed by another category and reopened.
TEST_F(VLMainViewControllerTest, MomentsOpenOverTheRootWithOneKeptTimelineAndTheNextCategoryClosesThem) {
    auto root = showRoot();
    // Walks the chain of presented screens from the newest window's root and returns null when no
    // moments module is in it. It looks the module up afresh at each call, so it also shows
    // whether the module has closed.
    const auto presentedMoments = [&]() -> std::shared_ptr<VLMomentsNavigationController> {
        for (auto shown = windows.back()->rootViewController(); shown; shown = shown->presentedViewController())
            if (auto moments = std::dynamic_pointer_cast<VLMomentsNavigationController>(shown)) return moments;
        return nullptr;
    };
    root->loadMomentsScreenAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(root->activeControllerType(), VLMainViewController::kActiveMoments);
    auto moments = presentedMoments();
    ASSERT_TRUE(moments);
    ASSERT_EQ(moments->viewControllers().size(), 1u);
    auto timeline = std::dynamic_pointer_cast<VLMomentsViewController>(moments->topViewController());
    ASSERT_TRUE(timeline);
    // The timeline's link to its presenter is weak, so it has to be locked before it can be
    // compared.
    EXPECT_EQ(timeline->presenterController.lock(), root);
    ASSERT_TRUE(timeline->momentsProxy);
    EXPECT_EQ(timeline->momentsProxy->zrvDeviceUniqueID, "SERIAL-1");
    EXPECT_EQ(timeline->momentsProxy->zrvDeviceBaseURL, quillonBaseURL()->absoluteString());
    // Holding the first proxy keeps its address from being reused, so the later inequality proves
    // that a new object was made.
    const auto firstProxy = timeline->momentsProxy;

    // Asked again while it is up: the same timeline, a new entry object, back to the top, nothing presented twice.
    timeline->setShouldScrollToTop(false);
    // The scroll flag was cleared just before this call, so finding it true afterwards means this
    // load set it.
    root->loadMomentsScreenAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(presentedMoments(), moments);
    EXPECT_EQ(moments->topViewController(), timeline);
    EXPECT_NE(timeline->momentsProxy, firstProxy);
    EXPECT_TRUE(timeline->shouldScrollToTop);

    // Back on the timeline shows the main screen's browse menu over the module and clears the search type.
    EXPECT_EQ(root->searchContentType(), 5u);
    timeline->backButtonAction(timeline->browseMenuButton);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(root->fauxPopover());
    EXPECT_TRUE(root->fauxPopover()->displayViewController());
    EXPECT_TRUE(counting->called("makeBrowseMenu"));
    // The search type was 5 while the timeline was in front, so the back action is what brought it
    // to 0.
    EXPECT_EQ(root->searchContentType(), 0u);
    EXPECT_EQ(presentedMoments(), moments) << "the module stays under the menu";

    // Another category closes the module; opening it again shows the kept timeline.
    root->loadOnDeviceCategory(true, false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(presentedMoments());
    root->loadMomentsScreenAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(presentedMoments());
    // Comparing pointers shows the root kept the timeline itself and did not build an equal one.
    EXPECT_EQ(presentedMoments()->topViewController(), timeline);
    // Closes the module again so that the test does not end with it still presented.
    root->loadOnDeviceCategory(true, false);
    pf::UITestDriver::runUntilIdle();
}

TEST_F(VLMainViewControllerTest, ASearchPushesResultsAndRemembersTheScreenBefore) {
    auto root = showRoot();
    // Starts the search from music rather than from the first screen, so the remembered type below
    // cannot be a value left over from start-up.
    root->loadMusicCategoryAndAutoNavigate(false);
    auto container = root->navigationControllerForScreens();
    root->performSearchForKey("holiday");
    // Moves the driver's clock on by a second, so that a push that takes time is over before the
    // stack is read.
    pf::UITestDriver::advance(1);
    // The results take over the favourites type as the active one, while the type before the
    // search stays at music.
    EXPECT_EQ(root->activeControllerType(), VLMainViewController::kActiveFavorites);
    EXPECT_EQ(root->lastActiveControllerBeforeSearchType(), VLMainViewController::kActiveMusic);
    ASSERT_EQ(container->viewControllers().size(), 2u);
    auto results = std::dynamic_pointer_cast<VLCategoryViewController>(container->topViewController());
    ASSERT_TRUE(results);
    EXPECT_EQ(results->searchKeyword(), "holiday");
    // The keyword belongs to the results screen; after the search the root holds none.
    EXPECT_FALSE(root->searchKeyword());
    // The results' playlist outcomes go to the screen the search started from.
    EXPECT_EQ(results->playlistHandlerDelegate(),
              std::dynamic_pointer_cast<VLPlaylistOperationHandlerDelegate>(container->viewControllers().front()));
    // A second search from the results replaces them.
    root->performSearchForKey("summer");
    pf::UITestDriver::advance(1);
    // The stack stays at the starting screen plus one results screen. Pushing the second results
    // on top of the first would give 3.
    EXPECT_EQ(container->viewControllers().size(), 2u);
}

// Puts eight kinds of presented screen through an unforced and a forced closing, sixteen fresh
// roots in all, and then checks the two cases outside the table: nothing presented, and a moments
// modal that is up.
TEST_F(VLMainViewControllerTest, HideModalsAndMenuesClosesWhatTheRulesAllow) {
    struct Case {
        const char* name;
        // A maker rather than a screen, because each row runs twice and needs a new controller for
        // each run.
        std::function<std::shared_ptr<pf::ViewController>()> make;
        // Zero leaves the view's tag as it is.
        long tag;
        long activeType;  // 0: leave
        bool unforced;    // closed by hideModalsAndMenues:NO
    };
    // Shared by the rows that differ by a tag or by the active type alone, so a different outcome
    // can come from nothing else.
    auto plainScreen = [] { return pf::ViewController::create(); };
    const Case cases[] = {
        {"plain modal", plainScreen, 0, 0, true},
        {"movie player", [] { return std::make_shared<pf::MoviePlayerViewController>(); }, 0, 0, false},
        {"photo viewer", [] { return std::make_shared<FakePhotoViewer>(); }, 0, 0, false},
        {"document preview",
         [] { return std::make_shared<pf::PreviewController>(pf::URL::fileURLWithPath("/tmp/a.pdf"), "a.pdf"); }, 0, 0,
         false},
        {"getting started (tag 9)", plainScreen, kVLScreenTagGettingStarted, 0, false},
        {"filters (tag 25)", plainScreen, kVLScreenTagMetadataFilters, 0, false},
        {"router screen",
         [] { return VLNavigationViewControlleriPhone::initWithRootViewController(pf::ViewController::create()); }, 0,
         0, false},
        {"over moments (type 10)", plainScreen, 0, VLMainViewController::kActiveMoments, false},
    };
    for (bool force : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (force ? " forced" : " unforced"));
            auto root = showRoot();
            // Sets the number without loading moments, so this row tests the type by itself with
            // no module on screen.
            if (c.activeType) root->setActiveControllerType(c.activeType);
            auto presented = c.make();
            // The tag goes on before the screen is presented, so the rules see it from the start.
            if (c.tag) presented->view()->setTag(c.tag);
            root->presentViewController(presented, false);
            pf::UITestDriver::advance(1);
            ASSERT_EQ(root->presentedViewController(), presented);
            // The question takes no force argument, so its answer is the same in both passes;
            // force comes in when hideModalsAndMenues acts.
            EXPECT_EQ(root->shouldDismissPresentingViewController(), c.unforced);
            root->hideModalsAndMenues(force);
            pf::UITestDriver::advance(1);
            const bool closed = root->presentedViewController() == nullptr;
            // Force overrides every rule in the table. The movie player stays up with NO and
            // closes with YES, while the plain modal closes with both.
            EXPECT_EQ(closed, force || c.unforced);
            // Lets go of this row's window and then drains the queue, so that work left over from
            // it does not run during the next row.
            windows.clear();
            pf::UITestDriver::runUntilIdle();
        }
    }
    // With nothing presented there is nothing to close.
    auto root = showRoot();
    EXPECT_FALSE(root->shouldDismissPresentingViewController());
    // A moments modal of its own stops the closing.
    counting->facts.momentsModalUp = true;
    root->presentViewController(pf::ViewController::create(), false);
    pf::UITestDriver::advance(1);
    // Even a forced call leaves the screen up. It is the same plain modal that closed in both
    // passes above, so the moments modal is what makes the difference.
    root->hideModalsAndMenues(true);
    pf::UITestDriver::advance(1);
    EXPECT_TRUE(root->presentedViewController());
}

TEST_F(VLMainViewControllerTest, TheRootTurnsInLandscapeOnlyAndShowsNowPlayingAgainAfterATurn) {
    auto root = showRoot();
    // 24 is 8 + 16, the two landscape bits of UIKit's orientation mask. The portrait bits, 2 and
    // 4, are clear.
    EXPECT_EQ(root->supportedInterfaceOrientations(), 24u);
    EXPECT_FALSE(root->shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation::Portrait));
    EXPECT_FALSE(root->shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation::PortraitUpsideDown));
    EXPECT_TRUE(root->shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation::LandscapeLeft));
    root->showNowPlaying(nullptr);
    ASSERT_TRUE(root->isNowPlayingVisible());
    // Kept so that the pop-over shown after the turn can be told apart from this one.
    const auto before = root->nowPlayingPopoverController();
    // The two rotation calls work as a pair: this one takes the pop-over down, and the one after
    // the turn brings it back.
    root->willRotateToInterfaceOrientation(pf::InterfaceOrientation::LandscapeRight, 0.3);
    EXPECT_FALSE(root->isNowPlayingVisible());
    root->didRotateFromInterfaceOrientation(pf::InterfaceOrientation::LandscapeLeft);
    EXPECT_TRUE(root->isNowPlayingVisible());
    EXPECT_NE(root->nowPlayingPopoverController(), before) << "shown again in a new pop-over";
    // Read after both showings, so a count of 1 means the second pop-over was given the screen
    // already made.
    EXPECT_EQ(counting->count("makeLocalNowPlaying"), 1) << "the now-playing screen is made once";
    // Without now playing up, a turn shows nothing.
    root->dismissAllPopovers(false);
    // The pop-over was dismissed before this turn began, so the root has nothing to bring back
    // when the turn ends.
    root->willRotateToInterfaceOrientation(pf::InterfaceOrientation::LandscapeLeft, 0.3);
    root->didRotateFromInterfaceOrientation(pf::InterfaceOrientation::LandscapeRight);
    EXPECT_FALSE(root->isNowPlayingVisible());
}

}  // namespace

namespace {

// Uses no fixture, so it has to restore the global providers itself.
TEST(TabletRootScreenFactoryTest, TheDelegateGetsTheTabletRootScreenOnceInstalled) {
    auto neighbours = makeLandedAppDelegateNeighbours();
    EXPECT_FALSE(std::dynamic_pointer_cast<VLMainViewController>(neighbours->makeRootScreen(true)));
    // The neighbours object was made before this call and still answers differently after it, so
    // the installed factory is looked up when a root is asked for and not when the neighbours are
    // built.
    installTabletRootScreen();
    auto tablet = neighbours->makeRootScreen(true);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLMainViewController>(tablet));
    EXPECT_TRUE(std::dynamic_pointer_cast<VLRootScreen>(tablet));
    // Installing the tablet screen must leave the phone's answer alone: a root still comes back,
    // but not the tablet one.
    auto phone = neighbours->makeRootScreen(false);
    ASSERT_TRUE(phone);
    EXPECT_FALSE(std::dynamic_pointer_cast<VLMainViewController>(phone));
    EXPECT_TRUE(std::dynamic_pointer_cast<VLTabletAppNeighbours>(VLTabletNeighboursProvider::current()))
        << "the running application's neighbours come with the root screen";
    // Both providers are global. Left set, they would carry the installed factory and neighbours
    // into later tests.
    VLRootScreenFactoryProvider::setCurrent(nullptr);
    VLTabletNeighboursProvider::setCurrent(nullptr);
}

/// Every category screen's videos have a download screen.
class DownloadScreenDispatcher : public VLItemPlayDispatcher {
public:
    // Ignores the video and the flag and returns a new empty screen at each call, which is enough
    // for a download screen to be presented.
    std::shared_ptr<pf::ViewController> videoDownloadScreen(const std::shared_ptr<VLVideoItem>&, bool) override {
        return pf::ViewController::create();
    }
};

class DownloadScreenNeighbours : public CountingNeighbours {
public:
    std::shared_ptr<VLItemPlayDispatcher> makePlayDispatcher(
        const std::shared_ptr<VLPlayDisplatcherDelegate>&) override {
        return std::make_shared<DownloadScreenDispatcher>();
    }
};

TEST_F(VLMainViewControllerTest, ClosingThePopoversClosesTheDownloadScreenOfTheScreenShown) {
    // Both replacements come before showRoot(), because the first category screen is made there
    // and must get this dispatcher.
    counting = std::make_shared<DownloadScreenNeighbours>();
    VLTabletNeighboursProvider::setCurrent(counting);
    auto root = showRoot();
    pf::UITestDriver::advance(1);
    auto shown = std::dynamic_pointer_cast<VLCategoryViewController>(
        root->navigationControllerForScreens()->visibleViewController());
    ASSERT_TRUE(shown);
    // The starting state, so that the true answer below can be put down to the download screen.
    EXPECT_FALSE(root->isVorrelVideoDownloadViewDisplayed());
    auto video = VLVideoItem::itemWithDictionary(pf::Dictionary{{"title", "Far"}, {"url", "/v/far.mp4"}});
    ASSERT_TRUE(shown->presentTalmetVideoDownloadController(video));
    ASSERT_TRUE(shown->talmetVideoDownloadController());
    // The download was started on the category screen and nothing was set on the root, so the root
    // must find this out from the screen it shows.
    EXPECT_TRUE(root->isVorrelVideoDownloadViewDisplayed());
    root->dismissAllPopovers(false);
    // Gives the closing time to finish before the screen and the root are asked again.
    pf::UITestDriver::advance(0.25);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(shown->talmetVideoDownloadController());
    EXPECT_FALSE(root->isVorrelVideoDownloadViewDisplayed());
}

TEST_F(VLMainViewControllerTest, NowPlayingAskedByThePlayersIsShownAndRemembered) {
    auto root = showRoot();
    // As the video handler asks it, through the root-screen seam.
    std::shared_ptr<VLRootScreen> seam = root;
    // Called through the base type, so this passes only if the root overrides the seam's method
    // and does not merely offer one of the same name.
    seam->showNowPlaying(nullptr);
    EXPECT_EQ(counting->count("makeLocalNowPlaying"), 1);
    EXPECT_TRUE(root->isNowPlayingVisible());
}

/// A play dispatcher whose video handler is or is not in its playing flow.
class FlowDispatcher : public VLItemPlayDispatcher {
public:
    bool hasVideoPlayHandler() const override { return true; }
    // Reads the shared flag at each call, so a test can change the answer long after the
    // dispatcher was made. The pointer must be set first, as it is dereferenced without a check.
    bool isDuringVideoPlayingFlow() const override { return *inFlow; }
    std::shared_ptr<bool> inFlow;
};

// Gives all the dispatchers it makes one flag, so a single write changes the answer for every
// category screen at once.
class FlowNeighbours : public CountingNeighbours {
public:
    std::shared_ptr<VLItemPlayDispatcher> makePlayDispatcher(
        const std::shared_ptr<VLPlayDisplatcherDelegate>&) override {
        auto dispatcher = std::make_shared<FlowDispatcher>();
        // Set before the dispatcher is handed out, so that its flow question never meets an empty
        // pointer.
        dispatcher->inFlow = inFlow;
        return dispatcher;
    }
    std::shared_ptr<bool> inFlow = std::make_shared<bool>(false);
};

TEST_F(VLMainViewControllerTest, TheApplicationReachesTheCategoryScreenOnTopAsAContentScreen) {
    // Kept under its own type as well, because the fixture's member does not expose the flag.
    auto flow = std::make_shared<FlowNeighbours>();
    counting = flow;
    VLTabletNeighboursProvider::setCurrent(counting);
    auto root = showRoot();
    auto app = VLAppDelegateProvider::current();
    ASSERT_TRUE(app);
    // The application's handlers below act on the screen registered here, so this must come before
    // them.
    app->setMainViewControllerScreen(root);
    root->loadOnHalvornWirelessCategoryAndAutoNavigate(false);
    auto container = root->navigationControllerForScreens();
    // Made directly and not through the neighbours, so its content type has to be set by hand. 7
    // is the content the table at the top gives to device folders.
    auto deeper = VLCategoryViewController::create<CountingCategory>();
    deeper->displayProxy()->setContentType(7);
    deeper->displayProxy()->setListStyle(VLListStyleList);
    container->pushViewController(deeper, false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(container->topViewController(), deeper);

    // The application works with this view of the screen instead of the category class. The checks
    // read the screen's state through it, and the rectangle is written through it and read back
    // from the screen.
    auto content = VLContentScreenOf(deeper);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->screenKind(), VLContentScreen::Kind::tabletCategory);
    EXPECT_EQ(content->displayContentType(), 7);
    EXPECT_EQ(content->listStyle(), VLListStyleList);
    EXPECT_EQ(content->tableView(), deeper->tableView());
    EXPECT_FALSE(content->isLocalContent());
    EXPECT_FALSE(content->hasDataSource());
    EXPECT_TRUE(content->hasActionBarProxy());
    EXPECT_EQ(content->actionBarState(), 0);
    content->setLastContentRect({1, 2, 3, 4});
    // The height is the fourth number of the rectangle, so finding 4 shows that the values arrived
    // in order.
    EXPECT_DOUBLE_EQ(deeper->lastContentRect().size.height, 4);

    // Coming back active with nothing listed lists again; new partitions take
    // the device folders back to their first screen and list again.
    int refreshes = deeper->refreshes;
    app->handleApplicationDidBecomeActive();
    EXPECT_EQ(deeper->refreshes, refreshes + 1);
    // Taken again so that the refresh from coming back active is not counted for the partition
    // change.
    refreshes = deeper->refreshes;
    app->handlePartitionChangesAtFetchComplete(true);
    EXPECT_EQ(container->topViewController(), container->viewControllers().front());
    // The refresh is counted on the deeper screen although it has left the stack by now; the
    // test's own pointer keeps it alive to be read.
    EXPECT_EQ(deeper->refreshes, refreshes + 1);

    // The delegate's movie question is the shown screen's video flow.
    EXPECT_FALSE(app->isDuringMoviePlaying());
    *flow->inFlow = true;
    // The answer is optional, and an empty one is read as not playing, so this passes only on a
    // definite yes.
    EXPECT_TRUE(root->isDuringVideoPlayingFlow().value_or(false));
    EXPECT_TRUE(app->isDuringMoviePlaying());
    // The delegate is shared, so the root is taken off it before the test ends and later tests do
    // not meet it there.
    app->setMainViewControllerScreen(nullptr);
}

}  // namespace
