// The music handler's ways to the engine and the cast queue and its
// now-playing screen; the photo handler's slideshow over the selection.

#include "app/playback/PlayHandlerTestSupport.h"

#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/toolkit/VLAlertConstants.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"

namespace {

using playhandlertest::PlayHandlerTest;

class MusicHandlerTest : public PlayHandlerTest {
protected:
    const std::shared_ptr<VLMusicPlayHandler>& music() const { return dispatcher->musicPlayHandler(); }
    long enginePlaylistLength() const { return delegate->playlist ? static_cast<long>(delegate->playlist->size()) : 0; }
};

TEST_F(MusicHandlerTest, SongsGoToTheQueueOrThePhone) {
    EXPECT_FALSE(music()->playMusicSongItems({}));
    cast->connected = true;
    cast->queue = true;
    delegate->currentItemIndex = 1;
    EXPECT_TRUE(music()->playMusicSongItems({song("s00.wav"), song("s01.wav")}));
    EXPECT_EQ(cast->videoCalls, (std::vector<std::string>{"playItems 2 at 1"}));
    EXPECT_EQ(enginePlaylistLength(), 0);

    // A receiver without a queue: the phone plays and the receiver stays.
    cast->queue = false;
    cast->videoCalls.clear();
    screen->showNowPlaying = false;
    EXPECT_TRUE(music()->playMusicSongItems({song("s00.wav"), song("s01.wav")}));
    EXPECT_EQ(enginePlaylistLength(), 2);
    EXPECT_TRUE(cast->videoCalls.empty());
    EXPECT_TRUE(cast->connected);
}

TEST_F(MusicHandlerTest, NowPlayingOnThePhone) {
    delegate->currentItemIndex = 0;
    EXPECT_TRUE(music()->playMusicSongItems({song("s00.wav")}));
    auto shown = screen->presenter->presentedViewController();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, music()->nowPlayingControllerForiPhone());
    EXPECT_TRUE(delegate->playingFirstTappedSong);
    // A second ask while it is presented changes nothing.
    music()->showNowPlayingAnimated(true);
    EXPECT_EQ(screen->presenter->presentedViewController(), shown);
    music()->doneButtonWasPressed();
    EXPECT_EQ(screen->presenter->presentedViewController(), nullptr);
    EXPECT_EQ(music()->nowPlayingControllerForiPhone(), nullptr);

    // A song outside the audio pattern plays without the screen.
    auto odd = VLMusicSongItem::itemWithDictionary(pf::Dictionary{{"url", "/m/tune.ogg"}, {"title", "t"}});
    EXPECT_TRUE(music()->playMusicSongItems({odd}));
    EXPECT_EQ(screen->presenter->presentedViewController(), nullptr);
}

TEST_F(MusicHandlerTest, NowPlayingOnTheTabletIsANotification) {
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    int posted = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLShowNowPlayingViewNotification, nullptr, [&posted](const pf::Notification&) { ++posted; });
    music()->showNowPlayingAnimated(true);
    EXPECT_EQ(posted, delegate->mainViewControllerScreen() ? 1 : 0);
    screen->showNowPlaying = false;
    music()->showNowPlayingAnimated(true);
    EXPECT_EQ(posted, delegate->mainViewControllerScreen() ? 1 : 0);
    EXPECT_EQ(screen->presenter->presentedViewController(), nullptr);
    pf::Device::resetCurrentDevice();
}

TEST_F(MusicHandlerTest, StreamOnlyAlertForPhoneSongs) {
    cast->connected = true;
    cast->queue = true;
    auto d = playbacktest::songNamed("s02.wav");
    d.set("isLocalContentItem", true);
    auto local = VLMusicSongItem::itemWithDictionary(d);
    EXPECT_TRUE(music()->playMusicSongItems({song("s00.wav"), local}));
    EXPECT_TRUE(VLAlertManager::sharedManager()->isQueuingAlertWithTag(kVLAlertTagStreamOnlyRemoteFilesPlayLocally));
    EXPECT_TRUE(cast->videoCalls.empty());
    EXPECT_EQ(enginePlaylistLength(), 0);
    auto alert = pf::AlertView::create("", kVLStreamOnlyRemoteFiles, nullptr, "Play Locally", {"Ok"});
    alert->setTag(kVLAlertTagStreamOnlyRemoteFilesPlayLocally);
    screen->showNowPlaying = false;
    music()->clickedButtonAtIndex(alert, 0);
    EXPECT_EQ(cast->videoCalls, (std::vector<std::string>{"disconnect", "toast"}));
    EXPECT_EQ(enginePlaylistLength(), 2);
}

/// The photo viewer made for the handler.
class RecordingViewers : public VLImageViewerServices {
public:
    std::vector<std::size_t> made;
    std::shared_ptr<pf::ViewController> setupImageViewerWithStyle(long style,
                                                                  const std::vector<std::shared_ptr<VLBaseItem>>& items,
                                                                  const std::shared_ptr<VLBaseItem>& first,
                                                                  bool slideshow) override {
        EXPECT_EQ(style, 0);
        EXPECT_EQ(first, nullptr);
        EXPECT_TRUE(slideshow);
        made.push_back(items.size());
        return std::make_shared<pf::ViewController>();
    }
};

class PhotoHandlerTest : public PlayHandlerTest {
protected:
    void SetUp() override {
        PlayHandlerTest::SetUp();
        VLImageViewerServicesProvider::setCurrent(viewers);
    }
    void TearDown() override {
        VLImageViewerServicesProvider::setCurrent(nullptr);
        PlayHandlerTest::TearDown();
    }
    static std::shared_ptr<VLPhotoItem> photo(const std::string& name) {
        return VLPhotoItem::itemWithDictionary(pf::Dictionary{{"url", "/p/" + name}, {"title", name}, {"size", 10}});
    }
    std::shared_ptr<RecordingViewers> viewers = std::make_shared<RecordingViewers>();
};

TEST_F(PhotoHandlerTest, SlideshowOverTheSelection) {
    auto images = dispatcher->imagePlayHandler();
    EXPECT_FALSE(images->playPicturesFromLocalPlaylist());
    select({photo("a.jpg"), photo("b.png")});
    EXPECT_TRUE(dispatcher->playSelectedItemsForContentType(3, 3, nullptr, false));
    EXPECT_EQ(viewers->made, (std::vector<std::size_t>{2}));
    EXPECT_EQ(screen->presenter->presentedViewController(), images->viewer());
    EXPECT_EQ(selectionCount(), 0u);
    // While the viewer exists another selection is refused, and flushed.
    select({photo("c.jpg")});
    EXPECT_FALSE(images->playPicturesFromLocalPlaylist());
    EXPECT_EQ(selectionCount(), 0u);
}

TEST_F(PhotoHandlerTest, LocalScreensDropPhotosNotDownloaded) {
    screen->local = true;
    select({photo("a.jpg"), photo("b.jpg")});
    EXPECT_FALSE(dispatcher->imagePlayHandler()->playPicturesFromLocalPlaylist());
    EXPECT_TRUE(viewers->made.empty());
    EXPECT_EQ(selectionCount(), 0u);
}

}  // namespace
