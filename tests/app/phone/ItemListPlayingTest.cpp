// The phone's item list screen deciding how a tapped item plays: a phone
// video whole or not, the stream-only alert while casting from the phone's
// own content, the play-or-queue prompt, songs rotated to start at the tapped
// one, songs the phone cannot play, the cast queue's batch, the sheet of an
// item still downloading, the movie position kept on going to the background,
// and tapped songs the list does not hold.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/content/VLContentHandler.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLCastingServices.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/viewer/VLVorrelVideoDownloadViewController.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/playback/VLStreamingServices.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/UITestDriver.h"
#include "tests/app/content/ContentTestSupport.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

using Items = std::vector<std::shared_ptr<VLBaseItem>>;

std::string playingTitles(const Items& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ",") + item->title().value_or("?");
    return out;
}

/// Records what the screen asks of its handlers and the music player.
class RecordingDispatcher : public VLItemPlayDispatcher {
public:
    std::vector<std::string> log;
    Items songs;
    long songIndex = -1;
    std::shared_ptr<VLVideoItem> playingVideo;
    double position = 0;
    bool photoCastable = true;

    bool playSelectedItemsForContentType(unsigned long, unsigned long, const std::shared_ptr<VLFolderItem>&,
                                         bool local) override {
        log.push_back(std::string("play selection") + (local ? " local" : ""));
        return true;
    }
    bool hasVideoPlayHandler() const override { return true; }
    void presentVideoItem(const std::shared_ptr<VLVideoItem>& video) override {
        log.push_back("present video " + video->title().value_or(""));
    }
    void playThroughVorrelVideo(const std::shared_ptr<VLVideoItem>& video, const std::shared_ptr<pf::View>&) override {
        log.push_back("stream video " + video->title().value_or(""));
    }
    std::shared_ptr<VLVideoItem> currentVideoItem() const override { return playingVideo; }
    double currentPlaybackTime() const override { return position; }
    bool isPhotoCompatibleWithCast(const std::shared_ptr<VLBaseItem>&) const override { return photoCastable; }
    void displayPhotoNotSupportedToastNotification() override { log.push_back("photo toast"); }
    void presentPictureItem(const std::shared_ptr<VLBaseItem>& photo, bool autoplay) override {
        log.push_back("present photo " + photo->title().value_or("") + (autoplay ? " autoplay" : ""));
    }
    void playMusicSongItems(const Items& list) override {
        songs = list;
        log.push_back("play songs " + playingTitles(list));
    }
    void showNowPlayingAnimated(bool) override { log.push_back("now playing"); }
    void musicPlayerFailedToPlayTheFirstTappedItem(const std::shared_ptr<VLBaseItem>& song) override {
        log.push_back("cannot play " + song->title().value_or(""));
    }
    void updateCurrentItemIndex(long index) override { songIndex = index; }
    void stopMusicCaching() override { log.push_back("stop caching"); }
    void clearMusicCaching() override { log.push_back("clear caching"); }
};

class PlayingNeighbours : public NullItemListNeighbours {
public:
    std::shared_ptr<RecordingDispatcher> dispatcher = std::make_shared<RecordingDispatcher>();
    std::shared_ptr<VLItemPlayDispatcher> makePlayDispatcher(const std::shared_ptr<void>&) override {
        return dispatcher;
    }
};

class FakeCasting : public VLCastingServices {
public:
    bool connected = false;
    bool queue = false;
    long state = 0;
    bool isConnected() const override { return connected; }
    bool hasQueueCapabilities() const override { return queue; }
    long playState() const override { return state; }
    std::string getConnectedDeviceName() const override { return "Living room"; }
};

/// Takes every request at once and records it.
class FakeStreaming : public NullStreamingServices {
public:
    Items played;
    long playedIndex = -1;
    Items enqueued;
    bool isConnected() const override { return true; }
    void streamSong(const pf::Dictionary&, double) override {}
    void enqueueItems(const Items& items, std::function<void()> success, std::function<void()>) override {
        enqueued = items;
        if (success) success();
    }
    bool hasQueueCapabilities() const override { return true; }
    void playItems(const Items& items, long index, std::function<void()> success, std::function<void()>) override {
        played = items;
        playedIndex = index;
        if (success) success();
    }
};

class StillPlayingPages : public VLContentHandler {
public:
    bool fetchPageWithRange(pf::Range, long, long, const std::optional<std::string>&, const std::optional<std::string>&,
                            const std::shared_ptr<VLBaseItem>&, long) override {
        return true;
    }
};

class PlayingList : public VLItemBaseViewControlleriPhone {
public:
    using VLItemBaseViewControlleriPhone::markDataSourceForRefresh;
    bool local = false;
    bool isLocalContent() const override { return local; }
};

class ItemListPlayingTest : public contenttest::ContentTest {
protected:
    void SetUp() override {
        contenttest::ContentTest::SetUp();
        pf::UITestDriver::reset();
        neighbours = std::make_shared<PlayingNeighbours>();
        VLItemListNeighboursProvider::setCurrent(neighbours);
        casting = std::make_shared<FakeCasting>();
        VLCastingServicesProvider::setCurrent(casting);
        streaming = std::make_shared<FakeStreaming>();
        VLStreamingServicesProvider::setCurrent(streaming);
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        // The positions file lies in this test's home.
        VLCacheManager::setSharedInstance(VLCacheManager::create());
    }
    void TearDown() override {
        screen.reset();
        VLCacheManager::setSharedInstance(nullptr);
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        VLStreamingServicesProvider::setCurrent(nullptr);
        VLCastingServicesProvider::setCurrent(nullptr);
        VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
        VLAlertManager::sharedManager()->discardAllAlerts();
        pf::UITestDriver::runUntilIdle();
        pf::UITestDriver::reset();
        contenttest::ContentTest::TearDown();
    }
    /// A shown list of `type` holding `items`.
    std::shared_ptr<PlayingList> list(unsigned long type, const Items& items, bool local = false) {
        screen = VLItemBaseViewControlleriPhone::create<PlayingList>();
        screen->local = local;
        screen->displayProxy()->setContentType(type);
        screen->displayProxy()->setListStyle(2);
        screen->setFetchContentHandler(std::make_shared<StillPlayingPages>());
        pf::UITestDriver::showRoot(screen);
        pf::Array entries;
        for (const auto& item : items) entries.push_back(pf::Value(item));
        screen->dataHelper().setDataSource(pf::Value(entries));
        return screen;
    }
    static pf::Dictionary playingItem(const std::string& title, const std::string& url) {
        return pf::Dictionary{{"title", title}, {"url", url}, {"entityID", title}};
    }
    static std::shared_ptr<VLVideoItem> video(const std::string& title) {
        return VLVideoItem::itemWithDictionary(playingItem(title, "/v/" + title + ".mp4"));
    }
    static std::shared_ptr<VLMusicSongItem> song(const std::string& title, const std::string& extension = "mp3") {
        return VLMusicSongItem::itemWithDictionary(playingItem(title, "/m/" + title + "." + extension));
    }
    static std::shared_ptr<VLPhotoItem> photo(const std::string& title) {
        return VLPhotoItem::itemWithDictionary(playingItem(title, "/p/" + title + ".jpg"));
    }
    std::shared_ptr<pf::AlertController> presentedAlert() const {
        return std::dynamic_pointer_cast<pf::AlertController>(screen->presentedViewController());
    }
    std::vector<std::string> actionTitles() const {
        std::vector<std::string> out;
        if (auto alert = presentedAlert())
            for (const auto& action : alert->actions()) out.push_back(action->title());
        return out;
    }
    /// Taps the action and lets the alert go; its handler runs once it is gone.
    bool tapAction(const std::string& title) {
        auto alert = presentedAlert();
        if (!alert || !alert->tapActionWithTitle(title)) return false;
        pf::UITestDriver::advance(1);
        return true;
    }
    const std::vector<std::string>& log() const { return neighbours->dispatcher->log; }
    void castTo(bool queue) {
        casting->connected = true;
        casting->queue = queue;
    }

    std::shared_ptr<PlayingNeighbours> neighbours;
    std::shared_ptr<FakeCasting> casting;
    std::shared_ptr<FakeStreaming> streaming;
    std::shared_ptr<PlayingList> screen;
};

TEST_F(ItemListPlayingTest, APhoneVideoPlaysWholeWhenDownloadedElseThroughTheStream) {
    auto whole = video("whole");
    whole->setIsLibraryAsset(true);
    auto partial = video("partial");
    list(7, {whole, partial}, true);
    EXPECT_TRUE(screen->playItem(whole, nullptr));
    EXPECT_TRUE(screen->playItem(partial, nullptr));
    EXPECT_EQ(log(), (std::vector<std::string>{"present video whole", "stream video partial"}));
}

TEST_F(ItemListPlayingTest, CastingFromThePhonesOwnContentShowsTheStreamOnlyAlertAndKeepsTheItem) {
    castTo(false);
    auto clip = video("clip");
    auto picture = photo("picture");
    list(8, {clip, picture});
    for (const auto& item : Items{clip, picture}) {
        EXPECT_TRUE(screen->playItem(item, nullptr));
        const auto held = VLDataManager::sharedInstance()->localPlaylists();
        EXPECT_NE(std::find(held.begin(), held.end(), item), held.end()) << item->title().value_or("");
    }
    EXPECT_TRUE(log().empty()) << "nothing plays until the user answers the alert";
    EXPECT_FALSE(VLAlertManager::sharedManager()->alertQueue().empty());
}

TEST_F(ItemListPlayingTest, QueueCastingAVideoPromptsPlayOrAddToQueue) {
    castTo(true);
    auto clip = video("clip");
    list(1, {clip});
    ASSERT_TRUE(screen->playItem(clip, nullptr));
    auto alert = presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Cast to Living room");
    EXPECT_EQ(alert->message(), "Play now or add to queue?");
    EXPECT_EQ(actionTitles(), (std::vector<std::string>{"Play", "Add to queue", "Cancel"}));
    ASSERT_TRUE(tapAction("Play"));
    EXPECT_EQ(playingTitles(streaming->played), "clip");
    EXPECT_EQ(streaming->playedIndex, 0);
    EXPECT_TRUE(streaming->enqueued.empty());

    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(screen->playItem(clip, nullptr));
    ASSERT_TRUE(tapAction("Add to queue"));
    EXPECT_EQ(playingTitles(streaming->enqueued), "clip");
}

TEST_F(ItemListPlayingTest, ThePromptWithoutCallbacksOnlyCloses) {
    castTo(true);
    list(1, {});
    screen->showAddToQueueMessageWithPlayAction(nullptr, nullptr);
    ASSERT_EQ(actionTitles().size(), 3u);
    ASSERT_TRUE(tapAction("Play"));
    pf::UITestDriver::runUntilIdle();
    screen->showAddToQueueMessageWithPlayAction(nullptr, nullptr);
    ASSERT_TRUE(tapAction("Add to queue"));
    EXPECT_TRUE(streaming->played.empty());
    EXPECT_TRUE(streaming->enqueued.empty());
}

TEST_F(ItemListPlayingTest, ATappedSongOnThePhoneStartsTheRotatedList) {
    auto a = song("a"), b = song("b"), c = song("c");
    list(8, {a, b, c}, true);
    EXPECT_TRUE(screen->playItem(b, nullptr));
    EXPECT_EQ(playingTitles(neighbours->dispatcher->songs), "b,c,a");
}

TEST_F(ItemListPlayingTest, ASongThePhoneCannotPlayFailsUnlessCasting) {
    struct Case {
        const char* name;
        bool local;
        bool casting;
        bool played;
    } cases[] = {
        {"phone content, nothing cast", true, false, false},
        {"device content, nothing cast", false, false, false},
        {"phone content, casting", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        neighbours->dispatcher->log.clear();
        casting->connected = c.casting;
        auto flac = song("lossless", "flac");
        list(c.local ? 8 : 2, {song("other"), flac}, c.local);
        EXPECT_EQ(screen->playItem(flac, nullptr), c.played);
        ASSERT_FALSE(log().empty());
        EXPECT_EQ(log().back().rfind(c.played ? "play songs lossless" : "cannot play lossless", 0), 0u) << log().back();
    }
}

TEST_F(ItemListPlayingTest, QueueCastingPlaysAtMostAHundredSongsFromTheTappedOne) {
    castTo(true);
    Items songs;
    for (int i = 0; i < 150; ++i) songs.push_back(song("s" + std::to_string(i)));
    list(2, songs);
    ASSERT_TRUE(screen->playItem(songs[30], nullptr));
    ASSERT_TRUE(tapAction("Play"));
    ASSERT_EQ(streaming->played.size(), 100u);
    EXPECT_EQ(streaming->played.front(), songs[30]);
    EXPECT_EQ(streaming->played.back(), songs[129]);
    EXPECT_EQ(streaming->playedIndex, 0);
    EXPECT_EQ(log(), (std::vector<std::string>{"now playing"}));

    // Near the end the batch holds what is left, and the tapped song keeps its place in it.
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(screen->playItem(songs[140], nullptr));
    ASSERT_TRUE(tapAction("Play"));
    ASSERT_FALSE(streaming->played.empty());
    EXPECT_EQ(streaming->played[streaming->playedIndex], songs[140]);
    EXPECT_EQ(streaming->played.back(), songs[149]);
}

TEST_F(ItemListPlayingTest, AddingASongOpensNowPlayingOnlyWhenTheReceiverIsNotPlaying) {
    castTo(true);
    auto tune = song("tune");
    list(2, {tune});
    for (long state : {2L, 3L}) {
        SCOPED_TRACE(state);
        neighbours->dispatcher->log.clear();
        casting->state = state;
        ASSERT_TRUE(screen->playItem(tune, nullptr));
        ASSERT_TRUE(tapAction("Add to queue"));
        EXPECT_EQ(playingTitles(streaming->enqueued), "tune");
        EXPECT_EQ(log().size(), state == 2 ? 0u : 1u);
        pf::UITestDriver::runUntilIdle();
    }
}

TEST_F(ItemListPlayingTest, ADownloadingPhotosSheetOpensAndItsPauseAndCancelStopTheDownload) {
    auto picture = photo("beach");
    auto clip = video("clip");
    list(3, {picture, clip});
    screen->showOptionsForDownloadingItem(clip, std::nullopt, nullptr);
    EXPECT_EQ(actionTitles(), (std::vector<std::string>{"Play", "Pause Download", "Cancel Download", "Dismiss"}));
    ASSERT_TRUE(tapAction("Dismiss"));
    pf::UITestDriver::runUntilIdle();

    screen->showOptionsForDownloadingItem(picture, std::nullopt, nullptr);
    ASSERT_TRUE(presentedAlert());
    EXPECT_EQ(presentedAlert()->title(), "Select action for beach");
    EXPECT_EQ(actionTitles(), (std::vector<std::string>{"Open", "Pause Download", "Cancel Download", "Dismiss"}));
    picture->setDownloading(true);
    picture->setProgress(0.5);
    ASSERT_TRUE(tapAction("Pause Download"));
    EXPECT_FALSE(picture->downloading());
    pf::UITestDriver::runUntilIdle();

    screen->showOptionsForDownloadingItem(picture, std::nullopt, nullptr);
    picture->setDownloading(true);
    ASSERT_TRUE(tapAction("Cancel Download"));
    EXPECT_FALSE(picture->downloading());
    EXPECT_DOUBLE_EQ(picture->progress(), 0);
    pf::UITestDriver::runUntilIdle();

    screen->showOptionsForDownloadingItem(picture, std::nullopt, nullptr);
    ASSERT_TRUE(tapAction("Open"));
    EXPECT_EQ(log(), (std::vector<std::string>{"present photo beach"}));
}

TEST_F(ItemListPlayingTest, APhotoACastDeviceCannotShowGetsTheToast) {
    castTo(false);
    neighbours->dispatcher->photoCastable = false;
    auto picture = photo("raw");
    list(3, {picture});
    EXPECT_TRUE(screen->playItem(picture, nullptr));
    EXPECT_EQ(log(), (std::vector<std::string>{"photo toast"}));
}

TEST_F(ItemListPlayingTest, GoingToTheBackgroundKeepsThePlayingMoviesPosition) {
    auto movie = video("movie");
    list(1, {movie});
    neighbours->dispatcher->playingVideo = movie;
    neighbours->dispatcher->position = 754;
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLPrepareForBackgroundNotification);
    EXPECT_DOUBLE_EQ(VLCacheManager::sharedInstance()->checkForProgressForVideoItem(movie.get()), 754);
    EXPECT_EQ(log(), (std::vector<std::string>{"stop caching", "clear caching"}));
}

TEST_F(ItemListPlayingTest, ATappedSongTheListDoesNotHoldPlaysAloneAtTheStart) {
    auto stray = song("stray");
    struct Case {
        const char* name;
        bool local;
        Items shown;
    } cases[] = {
        {"phone content, song not listed", true, {song("a"), song("b")}},
        {"device content, song not listed", false, {song("a"), song("b")}},
        {"device content, empty list", false, {}},
        {"phone content, empty list", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        neighbours->dispatcher->songs.clear();
        neighbours->dispatcher->songIndex = -1;
        list(c.local ? 8 : 2, c.shown, c.local);
        EXPECT_TRUE(screen->playItem(stray, nullptr));
        EXPECT_EQ(playingTitles(neighbours->dispatcher->songs), "stray");
        if (!c.local) {
            EXPECT_EQ(neighbours->dispatcher->songIndex, 0);
        }
    }
}

TEST_F(ItemListPlayingTest, TheSelectionPlaysThroughTheDispatcherAndTheBarReturnsToDefault) {
    auto a = video("a");
    list(1, {a});
    VLDataManager::sharedInstance()->addLocalPlaylistItem(a);
    screen->onPlay(nullptr);
    EXPECT_EQ(log(), (std::vector<std::string>{"play selection"}));
    EXPECT_EQ(screen->sharedOrOwnActionBarProxy()->actionBarState(), 0);

    // Queue casting asks first; adding queues a copy of the selection.
    castTo(true);
    neighbours->dispatcher->log.clear();
    screen->onPlay(nullptr);
    EXPECT_TRUE(log().empty());
    VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    ASSERT_TRUE(tapAction("Add to queue"));
    EXPECT_EQ(playingTitles(streaming->enqueued), "a") << "the selection as it was when Play was pressed";
}

TEST_F(ItemListPlayingTest, AVideosDownloadScreenComesUpOverTheBrowseScreenWithTheVideo) {
    // The application's own dispatcher makes the download screen.
    VLItemListNeighboursProvider::setCurrent(std::make_shared<NullItemListNeighbours>());
    auto movie = video("movie");
    auto picture = photo("picture");
    list(1, {movie, picture}, true);
    auto delegate = VLAppDelegateProvider::current();
    ASSERT_TRUE(delegate);
    delegate->setBrowseScreen(screen);
    screen->markDataSourceForRefresh();
    EXPECT_FALSE(screen->presentTalmetVideoDownloadController(picture)) << "only a video has one";
    EXPECT_FALSE(screen->presentedViewController());

    ASSERT_TRUE(screen->presentTalmetVideoDownloadController(movie));
    pf::UITestDriver::runUntilIdle();
    auto navigation = std::dynamic_pointer_cast<VLNavigationViewControlleriPhone>(screen->presentedViewController());
    ASSERT_TRUE(navigation);
    ASSERT_FALSE(navigation->viewControllers().empty());
    auto download =
        std::dynamic_pointer_cast<VLVorrelVideoDownloadViewController>(navigation->viewControllers().front());
    ASSERT_TRUE(download);
    EXPECT_EQ(download->currentVideoItem(), movie);
    EXPECT_TRUE(download->presentForLocalContent()) << "the list shows the phone's own content";
    EXPECT_FALSE(screen->datasourceShouldRefresh());
    delegate->setBrowseScreen(nullptr);
}

}  // namespace
