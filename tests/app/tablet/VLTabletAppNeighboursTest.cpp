// The tablet root screen with the running application's neighbours: the
// device's last category reached through the real browse menu, the
// getting-started screens at the first appearance, now playing in its three
// cast states, the moments timeline opened, closed by the next loader and
// made again for another device, and a category screen's screen view.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLMomentsNavigationController.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLCastingServices.h"
#include "app/moments/VLMediaLibraryAlbums.h"
#include "app/moments/VLMomentsViewController.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/playback/VLChromecastPlayingViewController.h"
#include "app/playback/VLNowPlayingViewControlleriPhone.h"
#include "app/playback/VLVideoRemoteStreamingViewController.h"
#include "app/tablet/VLFavoritesCollectionViewController.h"
#include "app/tablet/VLMusicCategoryViewController.h"
#include "app/tablet/VLTabletAppNeighbours.h"
#include "platform/system/Analytics.h"
#include "platform/ui/PopoverController.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

using tablettest::TabletTest;

/// A cast receiver whose state a case sets.
class AppNeighboursCasting : public VLCastingServices {
public:
    bool isConnected() const override { return connected; }
    bool hasQueueCapabilities() const override { return queue; }
    bool isStreamingMediaVideoContent() const override { return video; }
    // The flags are independent and read afresh on each query, so a case can change the cast state
    // between two openings of now playing. All false means that nothing is cast.
    bool connected = false;
    bool queue = false;
    bool video = false;
};

class VLTabletAppNeighboursTest : public TabletTest {
protected:
    void SetUp() override {
        TabletTest::SetUp();
        app = std::make_shared<VLTabletAppNeighbours>();
        // Installed before any root is created, so that the screens are built by the application's
        // neighbours and not by the recording ones other tests use.
        VLTabletNeighboursProvider::setCurrent(app);
        casting = std::make_shared<AppNeighboursCasting>();
        VLCastingServicesProvider::setCurrent(casting);
        // The getting-started screens were gone through: the root's appearance opens none.
        VLAppDelegateProvider::current()->setFirstRunDoneForGettingStartedView(true);
    }
    void TearDown() override {
        // The delegate lets go of the root first, then anything still presented is dismissed
        // without animation, and only then is the root released. The casting provider is global
        // and is cleared so that its state does not reach another test.
        if (auto delegate = VLAppDelegateProvider::current()) delegate->setMainViewControllerScreen(nullptr);
        if (root) root->dismissViewControllerAnimated(false);
        root.reset();
        VLCastingServicesProvider::setCurrent(nullptr);
        TabletTest::TearDown();
    }
    std::shared_ptr<VLMainViewController> showRoot() {
        root = VLMainViewController::create();
        // The delegate has to know the root before a menu selection is handled, because
        // handleSelectionWithTag is called on the delegate and receives only the tag.
        VLAppDelegateProvider::current()->setMainViewControllerScreen(root);
        windows.push_back(
            pf::UITestDriver::showRoot(VLNavigationViewControlleriPhone::initWithRootViewController(root)));
        pf::UITestDriver::runUntilIdle();
        return root;
    }
    // Gives null unless the container holds exactly one screen. A loader that pushed on top of the
    // old category instead of replacing it therefore fails the caller's check.
    std::shared_ptr<pf::ViewController> shownCategory() const {
        auto stack = root->navigationControllerForScreens()->viewControllers();
        return stack.size() == 1 ? stack.front() : nullptr;
    }

    // Kept under its concrete type because the moments case asks it for the timeline it holds.
    std::shared_ptr<VLTabletAppNeighbours> app;
    std::shared_ptr<AppNeighboursCasting> casting;
    std::shared_ptr<VLMainViewController> root;
};

// Each round builds a root, selects a tag through the application delegate and checks the type the
// root ends on. The videos tag appears twice: with the service it leads to the videos type, and
// without it the root stays on local content.
TEST_F(VLTabletAppNeighboursTest, AutoNavigationRunsTheLoaderOfTheDevicesLastCategoryThroughTheBrowseMenu) {
    using Menu = VLBrowseTableViewControlleriPhone;
    struct Case {
        const char* name;
        long tag;
        long serviceOK;
        long type;  // the root's active type afterwards
    };
    const Case cases[] = {
        {"music", Menu::kTagMusic, 1, VLMainViewController::kActiveMusic},
        {"photos", Menu::kTagPhotos, 1, VLMainViewController::kActivePhotos},
        {"documents", Menu::kTagDocuments, 1, VLMainViewController::kActiveDocuments},
        {"recently viewed", Menu::kTagRecent, 1, VLMainViewController::kActiveRecentlyViewed},
        {"device folders", Menu::kTagDeviceFolders, 1, VLMainViewController::kActiveDeviceFolders},
        {"videos", Menu::kTagVideos, 1, VLMainViewController::kActiveVideos},
        {"videos without the service", Menu::kTagVideos, 0, VLMainViewController::kActiveLocalContent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the root is shown, since the manager is shared and still holds the previous
        // round's value.
        VLPelloranConnectionManager::sharedInstance()->setServiceOK(c.serviceOK);
        showRoot();
        // Fixes the starting point, so that a different type afterwards comes from the selection.
        ASSERT_EQ(root->activeControllerType(), VLMainViewController::kActiveLocalContent);
        VLAppDelegateProvider::current()->handleSelectionWithTag(c.tag, true);
        pf::UITestDriver::runUntilIdle();
        auto menu = std::dynamic_pointer_cast<Menu>(root->browseMenu());
        ASSERT_TRUE(menu) << "the phone's browse menu is the tablet's menu";
        // The menu needs a delegate to pass its selection on to the root.
        EXPECT_TRUE(menu->delegate());
        EXPECT_EQ(root->activeControllerType(), c.type);
        auto shown = std::dynamic_pointer_cast<VLCategoryViewController>(shownCategory());
        ASSERT_TRUE(shown) << "one category screen in the container, none pushed by the menu";
        // Recently viewed has no walk to take.
        if (c.type != VLMainViewController::kActiveLocalContent &&
            c.type != VLMainViewController::kActiveRecentlyViewed) {
            EXPECT_TRUE(shown->shouldAutoNavigate());
        }
        if (c.tag == Menu::kTagMusic) {
            EXPECT_TRUE(std::dynamic_pointer_cast<VLMusicCategoryViewController>(shown));
        }
        // The device is expected to hold the menu tag, not the root's active type; the two are
        // separate numberings.
        EXPECT_EQ(device->lastAccessedMainScreenType, c.tag);
        // The old window and root go before the next round, which shows a new root of its own.
        windows.clear();
        root.reset();
        pf::UITestDriver::runUntilIdle();
    }
}

TEST_F(VLTabletAppNeighboursTest, TheRootsAppearanceOpensTheGettingStartedScreensAndAnUnforcedCloseKeepsThem) {
    auto delegate = VLAppDelegateProvider::current();
    // Undoes what SetUp marked as done, and must come before showRoot because the root's
    // appearance is what checks it.
    delegate->setFirstRunDoneForGettingStartedView(false);
    showRoot();
    pf::UITestDriver::runUntilIdle();
    auto shown = root->presentedViewController();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown, delegate->gettingStartedViewController());
    // False is the unforced close: the presented screen has to survive it, as the comparison with
    // the same pointer shows.
    root->hideModalsAndMenues(false);
    EXPECT_EQ(root->presentedViewController(), shown);
}

// Walks one root through three cast states. No receiver gives the local screen in the pop-over, a
// connected one with a queue gives its remote in the pop-over, and a connected one without a queue
// that streams video gives a presented remote. Each pop-over is dismissed before the next state is
// opened.
TEST_F(VLTabletAppNeighboursTest, NowPlayingIsTheLandedScreenOfTheCastState) {
    showRoot();
    // Nothing cast: the local now-playing screen in the pop-over, made once.
    root->showNowPlaying(nullptr);
    ASSERT_TRUE(root->nowPlayingPopoverController());
    auto local = root->nowPlayingPopoverController()->contentViewController();
    EXPECT_TRUE(std::dynamic_pointer_cast<VLNowPlayingViewControlleriPhone>(local));
    root->dismissAllPopovers(false);
    root->showNowPlaying(nullptr);
    // The same pointer after a dismissal shows that the local screen is reused and not built
    // again.
    EXPECT_EQ(root->nowPlayingPopoverController()->contentViewController(), local);
    root->dismissAllPopovers(false);

    // A receiver with a queue: its remote, a navigation container on the playing screen.
    casting->connected = true;
    casting->queue = true;
    root->showNowPlaying(nullptr);
    ASSERT_TRUE(root->nowPlayingPopoverController());
    auto remote = std::dynamic_pointer_cast<pf::NavigationController>(
        root->nowPlayingPopoverController()->contentViewController());
    ASSERT_TRUE(remote);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLChromecastPlayingViewController>(remote->topViewController()));
    root->dismissAllPopovers(false);

    // A queue-less receiver playing a video: the video remote over the whole
    // screen, which only a forced close takes down.
    casting->queue = false;
    casting->video = true;
    root->showNowPlaying(nullptr);
    pf::UITestDriver::runUntilIdle();
    // The video remote is presented by the root and not placed in the pop-over, so this answers
    // false although a playing screen is up.
    EXPECT_FALSE(root->isNowPlayingVisible());
    ASSERT_TRUE(std::dynamic_pointer_cast<VLVideoRemoteStreamingViewController>(root->presentedViewController()));
    // Refusing the dismissal is what keeps the remote through the unforced close; the forced one
    // below takes it down regardless.
    EXPECT_FALSE(root->shouldDismissPresentingViewController());
    root->hideModalsAndMenues(false);
    EXPECT_TRUE(root->presentedViewController());
    root->hideModalsAndMenues(true);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());
}

// Follows one timeline through opening, leaving by its own navigation, reopening, closing by a
// category loader, and replacement after a change of device. The root stays the same throughout.
TEST_F(VLTabletAppNeighboursTest, MomentsOpenOverTheRootAndTheNextLoaderClosesThem) {
    VLPelloranConnectionManager::sharedInstance()->setServiceOK(1);
    showRoot();
    // Taken before the timeline opens, to prove later that the container was left alone.
    auto before = shownCategory();
    root->loadMomentsScreenAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(root->activeControllerType(), VLMainViewController::kActiveMoments);
    EXPECT_EQ(root->searchContentType(), 5u);
    // The type that was active before moments is remembered, here local content, the one a new
    // root starts with.
    EXPECT_EQ(root->lastActiveControllerBeforeSearchType(), VLMainViewController::kActiveLocalContent);
    EXPECT_EQ(shownCategory(), before) << "the container keeps its screen";
    auto navigation = std::dynamic_pointer_cast<VLMomentsNavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    auto timeline = std::dynamic_pointer_cast<VLMomentsViewController>(navigation->topViewController());
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline, app->momentsViewController());
    // The timeline holds its presenter weakly, so it does not keep the root alive.
    EXPECT_EQ(timeline->presenterController.lock(), root);
    ASSERT_TRUE(timeline->momentsProxy);
    EXPECT_EQ(timeline->momentsProxy->zrvDeviceUniqueID, "SERIAL-1");
    std::shared_ptr<pf::AnalyticsTracker> tracker;
    // Looks at the delegate's tracker first and falls back to the shared default, so that the hits
    // are read from the tracker in use.
    if (auto delegate = VLAppDelegateProvider::current()) tracker = delegate->googleDataFormatTracker();
    if (!tracker) tracker = pf::Analytics::defaultTracker();
    long opened = 0;
    // Each comparison adds 0 or 1, so the sum counts the matching hits and a second sending would
    // fail the check for one. Action and label must both match letter for letter.
    for (const auto& hit : tracker->sentHits())
        opened += hit.action == "Operation Type: Open Moements Module from menu" && hit.label == "MomentsFeature";
    EXPECT_EQ(opened, 1) << "the phone's event, sent by the tablet too";

    // The moments' search navigation reaches the root as its search delegate, the module gone first.
    timeline->performNavigation(pf::Value(502));
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(root->activeControllerType(), VLMainViewController::kActiveAdvancedSearch);
    // Opened again because the navigation closed it, and the category loader below needs a
    // timeline to close.
    root->loadMomentsScreenAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(root->presentedViewController());

    // A category loader closes the timeline; opening again shows the same one.
    root->loadMusicCategoryAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(root->activeControllerType(), VLMainViewController::kActiveMusic);
    root->loadMomentsScreenAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(app->momentsViewController(), timeline);

    // Another device's opening gets a timeline of its own.
    root->loadMusicCategoryAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    // The device is exchanged while the timeline is closed, so the difference shows at the next
    // opening. Only the serial is set, as that is what the timeline's proxy is checked against.
    auto other = std::make_shared<VLPelloranNetworkItem>();
    other->serial = "SERIAL-2";
    VLPelloranConnectionManager::sharedInstance()->setCurrentDevice(other);
    root->loadMomentsScreenAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(app->momentsViewController());
    // The old timeline is still held by this test, so its address cannot have been reused and
    // unequal pointers do mean a second object.
    EXPECT_NE(app->momentsViewController(), timeline);
    auto second = std::dynamic_pointer_cast<VLMomentsViewController>(app->momentsViewController());
    ASSERT_TRUE(second && second->momentsProxy);
    EXPECT_EQ(second->momentsProxy->zrvDeviceUniqueID, "SERIAL-2");
}

// The reported name belongs to the kind of category loaded: the device folders loader, for
// example, must report Folder View. One root serves all the cases, so each load replaces the
// screen of the one before.
TEST_F(VLTabletAppNeighboursTest, ACategoryScreenComingOnScreenReportsItsScreenViewUnderTheRootsType) {
    struct Case {
        const char* name;
        std::function<void(VLMainViewController&)> load;
        const char* screenName;
    };
    const Case cases[] = {
        {"music", [](VLMainViewController& r) { r.loadMusicCategoryAndAutoNavigate(false); }, "Music"},
        {"documents", [](VLMainViewController& r) { r.loadDocumentsCategoryAndAutoNavigate(false); }, "Documents"},
        {"device folders", [](VLMainViewController& r) { r.loadOnHalvornWirelessCategoryAndAutoNavigate(false); },
         "Folder View"},
    };
    VLPelloranConnectionManager::sharedInstance()->setServiceOK(1);
    showRoot();
    std::shared_ptr<pf::AnalyticsTracker> tracker;
    if (auto delegate = VLAppDelegateProvider::current()) tracker = delegate->googleDataFormatTracker();
    if (!tracker) tracker = pf::Analytics::defaultTracker();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the hits from showing the root and from earlier cases, leaving only those this
        // load causes.
        tracker->clearSentHits();
        c.load(*root);
        pf::UITestDriver::runUntilIdle();
        std::vector<std::string> views;
        // Events and screen views share one list, so the type is checked first. A view without a
        // name is kept as an empty string, which makes the comparison fail instead of passing
        // unnoticed.
        for (const auto& hit : tracker->sentHits()) {
            if (hit.type == pf::AnalyticsHit::Type::ScreenView)
                views.push_back(hit.field(pf::kAnalyticsScreenName).value_or(""));
        }
        // Comparing whole lists demands exactly one screen view, so a screen that reported twice
        // would fail as surely as a wrong name.
        EXPECT_EQ(views, std::vector<std::string>{c.screenName});
    }
}

TEST_F(VLTabletAppNeighboursTest, FavouritesAndThePhotoLibraryAreTheirLandedScreens) {
    showRoot();
    root->loadPinsCategory();
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(root->activeControllerType(), VLMainViewController::kActiveFavorites);
    auto pins = std::dynamic_pointer_cast<VLFavoritesCollectionViewController>(shownCategory());
    // Held for the second selection, which is judged by whether the same object is shown.
    ASSERT_TRUE(pins);
    // Chosen again: the same screen, popped to.
    root->loadPinsCategory();
    // shownCategory also requires a stack of one, so this rules out a second copy pushed on top as
    // well as a replacement.
    EXPECT_EQ(shownCategory(), pins);

    // Opened from the favourites screen, and the library has to take its place as the only screen
    // in the container.
    root->openMediaLibraryBrowser();
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(root->activeControllerType(), VLMainViewController::kActiveMediaLibrary);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLMediaLibraryAlbums>(shownCategory()));
}

}  // namespace
