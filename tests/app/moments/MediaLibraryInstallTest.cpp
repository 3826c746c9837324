// The photo library's screens as the running program installs them: they
// take the action bar of the phone's browse screen or of the tablet's main
// screen, present on that screen, and a tap reaches the real play handlers
// (while casting, through the stream-only alert and its play-locally answer);
// a tapped library video plays in the real movie player.

#include <gtest/gtest.h>

#include "app/content/VLDataManager.h"
#include "app/core/ItemTestSupport.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLAlertManager.h"
#include "app/moments/VLMediaLibraryAlbumDetails.h"
#include "app/moments/VLMediaLibraryInstall.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/playback/VLImagePlayHandler.h"
#include "app/playback/VLStreamingServices.h"
#include "app/playback/VLVideoPlayHandler.h"
#include "app/tablet/VLMainViewController.h"
#include "app/viewer/VLImageViewerInstall.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "support/MediaFixtures.h"
#include "support/Peers.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

/// A receiver that is connected or not, and records what is cast.
class InstallCasting : public NullStreamingServices {
public:
    // The tap test flips this after the screen is already pushed. isConnected() reads it afresh on
    // each call, so the change counts from the very next tap.
    bool connected = false;
    int disconnects = 0;
    bool isConnected() const override { return connected; }
    void streamSong(const pf::Dictionary&, double) override {}
    void enqueueItems(const std::vector<std::shared_ptr<VLBaseItem>>&, std::function<void()>,
                      std::function<void()> failure) override {
        // Fails synchronously, so nothing sent to the receiver's queue can seem to have worked.
        // The success callback has no name because it is never run. The check is needed because
        // calling an empty std::function throws.
        if (failure) failure();
    }
    void disconnectFromDevice() override {
        // The count lets a test demand exactly one disconnect. Clearing the flag makes code that
        // asks isConnected() afterwards take the local path.
        ++disconnects;
        connected = false;
    }
};

// The state under these tests is process-wide: clock, asset library, local playlist, alert queue,
// current streaming services and installed screen services. SetUp brings it to a known start and
// TearDown undoes it. A test adds its assets first, then shows a host screen, then pushes the
// contents screen on that host's navigation controller, because it reads the listed items straight
// after the push.
class MediaLibraryInstallTest : public itemtest::ItemStoreTest {
protected:
    void SetUp() override {
        itemtest::ItemStoreTest::SetUp();
        // Remembered before the driver is reset, so that TearDown can put back the clock that was
        // current when the test began.
        previousClock_ = pf::Clock::currentShared();
        pf::UITestDriver::reset();
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLAlertManager::sharedManager()->discardAllAlerts();
        // Made anew for each test, so it starts unconnected with no disconnects counted. The
        // fixture keeps its own pointer to the object handed to the provider and steers the cast
        // state through it.
        casting = std::make_shared<InstallCasting>();
        VLStreamingServicesProvider::setCurrent(casting);
        VLInstallImageViewer();
        VLInstallMediaLibraryServices();
    }
    void TearDown() override {
        screen.reset();
        for (const auto& window : pf::Application::sharedApplication()->windows()) {
            // A viewer or player still presented on the root is dismissed before the root is taken
            // off the window. A window without a root skips this but is still hidden.
            if (auto root = window->rootViewController()) root->dismissViewControllerAnimated(false);
            window->setRootViewController(nullptr);
            window->setHidden(true);
        }
        // Work the screens have scheduled must come due while the services are still installed,
        // not in the next test. The video handler's prepare call, for example, comes one second
        // after the tap and so falls within these two.
        pf::UITestDriver::advance(2);
        pf::UITestDriver::reset();
        pf::AssetsLibrary::waitUntilIdle();
        pf::test::runUntilIdle();
        // Uninstalled in the reverse order of SetUp, and only after the library and the main loop
        // have gone idle.
        VLUninstallMediaLibraryServices();
        VLUninstallImageViewer();
        VLStreamingServicesProvider::setCurrent(nullptr);
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLAlertManager::sharedManager()->discardAllAlerts();
        // Put back here and not at the end of the tablet test, because a failed ASSERT returns
        // from a test body early and would leave later tests running as a tablet.
        pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
        pf::PhotoLibrary::reset();
        pf::AssetsLibrary::reset();
        pf::Clock::setCurrent(previousClock_);
        itemtest::ItemStoreTest::TearDown();
    }
    static pf::AssetPtr asset(double modified, const char* type = pf::kAssetTypePhoto) {
        // The two bytes are no real picture; they are enough where a test looks only at listing
        // and routing. A test that plays something uses libraryMovie(). The date decides the place
        // in the list, with the newest asset first.
        auto a = pf::AssetsLibrary::addSavedPhoto(pf::Data{1, 2}, std::nullopt, pf::Date(modified));
        a->setType(type);
        return a;
    }
    /// The contents screen pushed on `navigation`.
    std::shared_ptr<VLMediaLibraryAlbumDetails> push(const std::shared_ptr<pf::NavigationController>& navigation) {
        screen = std::make_shared<VLMediaLibraryAlbumDetails>();
        // The screen is constructed directly and not loaded from a nib, so this call has to be
        // made by hand before it is pushed.
        screen->awakeFromNib();
        navigation->pushViewController(screen, false);
        pf::UITestDriver::runUntilIdle();
        // A second call replaces `screen`, so a test that needs both screens must keep the pointer
        // returned by the first.
        return screen;
    }
    /// The phone's browse screen, the application delegate's, on the window.
    std::shared_ptr<VLBrowseTableViewControlleriPhone> showBrowseScreen() {
        auto browse = VLBrowseTableViewControlleriPhone::create();
        // Registered before it goes on the window, so that code asking the application delegate
        // for the browse screen finds the same one the test looks at.
        delegate_->setBrowseScreen(browse);
        pf::UITestDriver::showRoot(VLNavigationViewControlleriPhone::initWithRootViewController(browse));
        pf::UITestDriver::runUntilIdle();
        return browse;
    }
    static pf::IndexPath at(long item) { return pf::IndexPath::indexPathForItem(item, 0); }
    /// A movie of kInstallMovieSeconds as the photo library keeps it.
    static pf::AssetPtr libraryMovie() {
        // The static makes the movie once per run, on the first call, and later calls reuse the
        // bytes. They are read into the string before the lambda returns, so nothing depends on
        // the temporary folder after that.
        static const std::string bytes = [] {
            pftest::TempDir folder;
            const std::string path = folder.path() + "/movie.mp4";
            pftest::makeMovie(path, kInstallMovieSeconds);
            return pftest::readFile(path);
        }();
        auto a = pf::AssetsLibrary::addSavedPhoto(pf::Data(bytes.begin(), bytes.end()), std::nullopt, pf::Date(5));
        a->setType(pf::kAssetTypeVideo);
        // Set by hand to the length the movie was made with. The duration test does not rest on
        // this value alone: it asks the player, which has the movie's bytes to go by.
        a->setDuration(kInstallMovieSeconds);
        return a;
    }
    // Must stay longer than the stretch the playback test watches. That test expects the position
    // to move on by 2 seconds, which a movie of 2 seconds or less could not show once it had
    // started.
    static constexpr double kInstallMovieSeconds = 4;

    std::shared_ptr<InstallCasting> casting;
    std::shared_ptr<VLMediaLibraryAlbumDetails> screen;
    std::shared_ptr<pf::Clock> previousClock_;
};

TEST_F(MediaLibraryInstallTest, OnAPhoneTheScreenTakesTheBrowseScreensBarAndPresentsThere) {
    asset(1);
    auto browse = showBrowseScreen();
    const auto proxy = browse->browseActionBarProxy();
    ASSERT_TRUE(proxy);
    // Cleared first, so that the check for true below passes only if the push itself switched the
    // bar to its small display.
    proxy->setSmallDisplay(false);
    auto s = push(browse->navigationControllerForScreens());
    ASSERT_EQ(s->itemsForProxyDelegates.size(), 1u);

    // Both sides are brought to the interface type, since the screen has several bases and the
    // comparison needs one common pointer type. The cast also adjusts the address to the right
    // base.
    EXPECT_EQ(proxy->actionBarProxyDelegate(), std::static_pointer_cast<VLActionBarProxyDelegate>(s));
    EXPECT_EQ(browse->activeControllerType(), kVLMediaLibraryActiveControllerType);
    EXPECT_TRUE(proxy->smallDisplay());
    EXPECT_EQ(s->actionBarProxy(), std::static_pointer_cast<VLActionBarProxyInterface>(proxy));
    EXPECT_EQ(s->presentationProxy(), std::static_pointer_cast<VLPresentationProxy>(browse));
    EXPECT_EQ(s->displayWindow(), browse->view());
    EXPECT_EQ(s->defaultPresentationController().value_or(nullptr), std::dynamic_pointer_cast<pf::Object>(browse));

    // A long press enters the bar's selecting state; the bar then counts the pick.
    s->longPressOnItemAtIndexPath(at(0));
    EXPECT_EQ(proxy->actionBarState(), 1);
    EXPECT_TRUE(s->editMode());
    // The pick is checked from both sides: the data manager's shared list, which the bar counts,
    // and the screen's own selection. A count of exactly 1 relies on SetUp having emptied the
    // shared list.
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylistsCount(), 1u);
    EXPECT_EQ(s->selectedDataItems().size(), 1u);
}

TEST_F(MediaLibraryInstallTest, OnATabletTheScreenTakesTheMainScreensBarAndLeavesTheBrowseScreenAlone) {
    // Set before any screen is built, so that the main screen and the contents screen are both
    // created on a tablet.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    asset(1);
    auto main = VLMainViewController::create();
    delegate_->setMainViewControllerScreen(main);
    pf::UITestDriver::showRoot(main);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(main->actionBarProxy());
    auto s = push(main->navigationControllerForScreens());

    EXPECT_EQ(main->actionBarProxy()->actionBarProxyDelegate(), std::static_pointer_cast<VLActionBarProxyDelegate>(s));
    // The same push turns the small display on for the phone's bar; here it has to stay off.
    EXPECT_FALSE(main->actionBarProxy()->smallDisplay());
    EXPECT_EQ(s->presentationProxy(), std::static_pointer_cast<VLPresentationProxy>(main));
    EXPECT_EQ(s->displayWindow(), main->view());
    EXPECT_EQ(s->defaultPresentationController().value_or(nullptr), std::dynamic_pointer_cast<pf::Object>(main));
}

TEST_F(MediaLibraryInstallTest, ATapReachesTheRealHandlersAndWhileCastingTheAlertsPlayLocallyAnswer) {
    // The video is dated 1 and the photo 2. With the newest first, the photo is item 0 and the
    // video item 1, which the casts and taps below depend on.
    asset(1, pf::kAssetTypeVideo);
    asset(2);
    auto browse = showBrowseScreen();
    auto s = push(browse->navigationControllerForScreens());
    ASSERT_EQ(s->itemsForProxyDelegates.size(), 2u);
    const auto photo = std::dynamic_pointer_cast<VLPhotoItem>(s->itemsForProxyDelegates[0]);
    const auto video = std::dynamic_pointer_cast<VLVideoItem>(s->itemsForProxyDelegates[1]);
    ASSERT_TRUE(photo && video);
    ASSERT_TRUE(s->playback());
    // The cast to the concrete class is itself the check that the real handlers are installed, as
    // any other handler would give null. The pointers are kept to read the handlers' state after
    // the taps, which works because the screen's dispatcher hands a tap to these same objects.
    const auto images = std::dynamic_pointer_cast<VLImagePlayHandler>(s->playback()->playHandlerForItem(photo));
    const auto videos = std::dynamic_pointer_cast<VLVideoPlayHandler>(s->playback()->playHandlerForItem(video));
    ASSERT_TRUE(images && videos);

    // A photo opens the viewer on the browse screen, paging through the screen's items.
    s->didSelectItemAtIndexPath(s->collectionView(), at(0));
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(images->imageViewerVC);
    EXPECT_EQ(images->imageViewerVC->dataSource().size(), 2u);
    EXPECT_EQ(browse->presentedViewController(), images->imageViewerVC->viewController());
    browse->dismissViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();

    // While casting a video asks first; its play-locally answer disconnects and plays the listed video here.
    casting->connected = true;
    s->didSelectItemAtIndexPath(s->collectionView(), at(1));
    // The driver is not run between the tap and these checks, so the alert must already be queued
    // when the tap returns.
    EXPECT_FALSE(videos->currentVideoItem) << "no playback by itself";
    const auto& alerts = VLAlertManager::sharedManager()->alertQueue();
    ASSERT_EQ(alerts.size(), 1u);
    // The alert's answer goes to its delegate. This shows that the video handler itself will
    // receive the button, so the click below takes the real path.
    EXPECT_TRUE(alerts[0]->isAlertDelegatedTo(videos.get()));
    alerts[0]->reportAlertButtonClicked(0);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(casting->disconnects, 1);
    // Compares pointers: the handler must play the very item the screen lists, not another item
    // made for the same asset.
    EXPECT_EQ(videos->currentVideoItem, video);
}

TEST_F(MediaLibraryInstallTest, ATappedLibraryVideoPlaysInTheRealMoviePlayer) {
    libraryMovie();
    auto browse = showBrowseScreen();
    auto s = push(browse->navigationControllerForScreens());
    ASSERT_EQ(s->itemsForProxyDelegates.size(), 1u);
    const auto video = std::dynamic_pointer_cast<VLVideoItem>(s->itemsForProxyDelegates[0]);
    ASSERT_TRUE(video && s->playback());
    const auto videos = std::dynamic_pointer_cast<VLVideoPlayHandler>(s->playback()->playHandlerForItem(video));
    ASSERT_TRUE(videos);

    s->didSelectItemAtIndexPath(s->collectionView(), at(0));
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(videos->movieplayerVC) << "the protection check read the asset and let it play here";
    const auto player = videos->movieplayerVC->moviePlayer();
    ASSERT_TRUE(player->contentURL());
    // The player gets the library item's own URL, which the scheme check below confirms, and not
    // the path of an exported file.
    EXPECT_EQ(player->contentURL()->absoluteString(), video->url().value_or(""));
    EXPECT_EQ(player->contentURL()->scheme(), "assets-library");
    // The handler asks the player to prepare a second later.
    pf::UITestDriver::advance(1);
    // The message prints the player's error if there is one; the test for null keeps a failure
    // without an error from dereferencing it.
    ASSERT_TRUE(player->isPreparedToPlay()) << (player->error() ? player->error()->description() : "no error");
    EXPECT_NEAR(player->duration(), kInstallMovieSeconds, 0.1);
    EXPECT_EQ(browse->presentedViewController(), std::static_pointer_cast<pf::ViewController>(videos->movieplayerVC));
    EXPECT_EQ(player->playbackState(), pf::MoviePlaybackState::Playing);
    // Playback may already have moved a little when the player is found prepared, so progress is
    // measured from this position and not from zero.
    const double start = player->currentPlaybackTime();
    pf::UITestDriver::advance(2);
    EXPECT_NEAR(player->currentPlaybackTime(), start + 2, 0.05);
    ASSERT_TRUE(player->currentItem());
    // Frames are counted from the beginning of the movie, hence start + 2 and not 2. With start at
    // 0 and 30 frames a second, 60 frames are expected, give or take 2.
    EXPECT_NEAR(static_cast<double>(player->currentItem()->framesRendered()), 30 * (start + 2), 2.0);
    // Closed within the test and given a second to finish, so TearDown does not meet a player that
    // is still running.
    videos->dismissMoviePlayer();
    pf::UITestDriver::advance(1);
}

TEST_F(MediaLibraryInstallTest, EachScreenPlaysThroughItsOwnDispatcher) {
    asset(1);
    auto browse = showBrowseScreen();
    auto first = push(browse->navigationControllerForScreens());
    // Read before the second screen exists. The last check reads it again after the second push,
    // so it would catch a dispatcher that is shared between screens or made anew on each read.
    auto firstPlayback = first->playback();
    auto second = push(browse->navigationControllerForScreens());
    ASSERT_TRUE(firstPlayback && second->playback());
    EXPECT_NE(firstPlayback, second->playback());
    EXPECT_EQ(first->playback(), firstPlayback) << "made once";
}

}  // namespace
