// The movie as the handler plays it: the movie player opens the movie the
// device serves and says it is prepared; the stored position (kept above 5 s,
// removed at exactly 5 s), the resume on the next play, the end and a movie
// the player cannot read.

#include "app/playback/PlayHandlerTestSupport.h"

#include "app/core/VLCacheManager.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/webservice/VLWakeUpPingUtility.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

using playhandlertest::PlayHandlerTest;

class VideoFlowTest : public PlayHandlerTest {
protected:
    void SetUp() override {
        PlayHandlerTest::SetUp();
        manager->setIsAPMode(true);
    }
    /// Plays the movie until the player is prepared: asked 1 s after the
    /// start, it opens the movie itself and the handler presents and plays it.
    std::shared_ptr<pf::MoviePlayerController> startMovie(const std::shared_ptr<VLVideoItem>& v) {
        EXPECT_TRUE(videos()->presentVideoItem(v));
        EXPECT_TRUE(untilStarted());
        auto player = videos()->movieplayerVC ? videos()->movieplayerVC->moviePlayer() : nullptr;
        if (!player) return nullptr;
        EXPECT_FALSE(player->isPreparedToPlay());
        advance(1);
        EXPECT_TRUE(player->isPreparedToPlay());
        return player;
    }
    static void userExits(const std::shared_ptr<pf::MoviePlayerController>& player) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            pf::MPMoviePlayerPlaybackDidFinishNotification, player,
            pf::Dictionary{{pf::MPMoviePlayerPlaybackDidFinishReasonUserInfoKey,
                            static_cast<long>(pf::MovieFinishReason::UserExited)}});
    }
};

TEST_F(VideoFlowTest, PositionKeptAboveFiveSecondsAndResumed) {
    auto v = video("movie.mp4");
    auto player = startMovie(v);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(screen->presenter->presentedViewController(), videos()->movieplayerVC);
    EXPECT_EQ(player->playbackState(), pf::MoviePlaybackState::Playing);
    EXPECT_NEAR(player->duration(), playhandlertest::MovieFiles::kMovieSeconds, 0.1);
    advance(2);
    EXPECT_NEAR(player->currentPlaybackTime(), 2.0, 0.05);
    player->setCurrentPlaybackTime(5.5);
    userExits(player);
    EXPECT_DOUBLE_EQ(VLCacheManager::sharedInstance()->checkForProgressForVideoItem(v.get()), 5.5);
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
    EXPECT_EQ(videos()->currentVideoItem, nullptr);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"returnToDefaultDisplay"}));

    // The next play starts there.
    screen->presenter->dismissViewControllerAnimated(false);
    player = startMovie(v);
    ASSERT_NE(player, nullptr);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 5.5);
    advance(1);
    EXPECT_NEAR(player->currentPlaybackTime(), 6.5, 0.1);

    // Leaving at exactly 5 s forgets the position.
    player->setCurrentPlaybackTime(5);
    userExits(player);
    EXPECT_DOUBLE_EQ(VLCacheManager::sharedInstance()->checkForProgressForVideoItem(v.get()), 0);
}

TEST_F(VideoFlowTest, APreparedMovieIsReportedWithItsExtension) {
    watchAnalytics();
    auto player = startMovie(video("movie.mp4"));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(analyticsEvents(),
              (std::vector<std::string>{"Video/Video Player/.mp4 video file played with native player"}));
    // A movie that never prepares is not reported.
    userExits(player);
    screen->presenter->dismissViewControllerAnimated(false);
    ASSERT_TRUE(videos()->presentVideoItem(video("cut.mp4")));
    ASSERT_TRUE(untilStarted());
    advance(1);
    EXPECT_EQ(analyticsEvents().size(), 1u);
}

TEST_F(VideoFlowTest, TheMoviesOwnEndForgetsThePositionAndClosesThePlayer) {
    auto v = video("movie.mp4");
    VLCacheManager::sharedInstance()->saveProgress(8, v.get());
    auto player = startMovie(v);
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->currentPlaybackTime(), 8.0, 0.1);
    advance(2);
    EXPECT_NE(videos()->movieplayerVC, nullptr);
    advance(4);
    // Ended at 12 s: nothing to resume, the player and the video are gone, no screen change.
    EXPECT_DOUBLE_EQ(VLCacheManager::sharedInstance()->checkForProgressForVideoItem(v.get()), 0);
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
    EXPECT_EQ(videos()->currentVideoItem, nullptr);
    EXPECT_TRUE(screen->calls.empty());
    EXPECT_EQ(player->playbackState(), pf::MoviePlaybackState::Stopped);
}

TEST_F(VideoFlowTest, AMovieThePlayerCannotReadEndsInTheOutsidePlayersAlert) {
    auto v = video("cut.mp4");
    EXPECT_TRUE(videos()->presentVideoItem(v));
    EXPECT_TRUE(untilStarted());
    ASSERT_NE(videos()->movieplayerVC, nullptr);
    advance(1);
    // The player's own error finish: never presented, and the download offer or the outside players follow.
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
    EXPECT_EQ(screen->presenter->presentedViewController(), nullptr);
    EXPECT_EQ(alertsTagged(kVLAlertTagUnsupportedVideoFormat), 1);
}

TEST_F(VideoFlowTest, LongMoviesGetAWakeUpPingNearTheEndAndPauseStopsIt) {
    manager->setWifiUP(true);
    auto* net = VLNetManager::sharedInstance().get();
    struct Case {
        const char* file;
        long pings;
    };
    // A 180 s movie is never kept alive; a 181 s one is, once less than 180 s are left.
    for (const Case& c : {Case{"long180.mp4", 0}, Case{"long181.mp4", 1}}) {
        SCOPED_TRACE(c.file);
        // The last movie's leaving ping answered and its follow-up dropped, so that this movie counts only its own.
        EXPECT_TRUE(wstest::runMainUntil([&] {
            const auto wake = net->wakeUpPingUtility();
            return !wake || !wake->inProgress();
        }));
        net->cancelWakeUpPing();
        pf::test::runUntilIdle();
        device->reset();
        auto player = startMovie(video(c.file));
        ASSERT_NE(player, nullptr);
        ASSERT_GE(player->duration(), 179.9);
        // The first check comes 10 s after playing: 171 s left of the longer movie is inside the window.
        advance(9.5);
        EXPECT_EQ(fileRequests("serviceStatus.psp"), 0);
        advance(1);
        // The ping is on its way: the device records it when it gets there.
        EXPECT_TRUE(wstest::runMainUntil([&] { return fileRequests("serviceStatus.psp") >= c.pings; }));
        EXPECT_EQ(fileRequests("serviceStatus.psp"), c.pings);
        // Its answer is waited for in real time: moving the manual clock while it is on its way
        // could time the ping out, and a failed ping pings again and asks for the next one.
        if (c.pings) {
            EXPECT_TRUE(wstest::runMainUntil([&] {
                const auto wake = net->wakeUpPingUtility();
                return !wake || !wake->inProgress();
            }));
        }
        // One ping only: the checks stop once it went (a wake-up result would ask for the next 20 s after it).
        advance(10);
        EXPECT_EQ(fileRequests("serviceStatus.psp"), c.pings);
        advance(9);
        EXPECT_EQ(fileRequests("serviceStatus.psp"), c.pings);
        if (c.pings) {
            // Each wake-up result asks for the next ping 20 s later, until the movie pauses.
            const std::size_t before = net->pendingDelayedCalls("wakeUpPing");
            pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNetManWakeUpResultNotification, nullptr);
            EXPECT_EQ(net->pendingDelayedCalls("wakeUpPing"), before + 1);
            // In half seconds, each ping answered before the clock goes on: a jump far past a ping
            // on its way would time it out, and the engine would send it again.
            for (int step = 0; step < 41; ++step) {
                advance(0.5);
                EXPECT_TRUE(wstest::runMainUntil([&] {
                    const auto wake = net->wakeUpPingUtility();
                    return !wake || !wake->inProgress();
                }));
            }
            EXPECT_EQ(fileRequests("serviceStatus.psp"), 2);
        }
        player->pause();
        pf::test::runUntilIdle();
        // Paused above 5 s: the position is kept.
        EXPECT_NEAR(VLCacheManager::sharedInstance()->checkForProgressForVideoItem(video(c.file).get()),
                    player->currentPlaybackTime(), 1e-6);
        const std::size_t pending = net->pendingDelayedCalls("wakeUpPing");
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNetManWakeUpResultNotification, nullptr);
        EXPECT_EQ(net->pendingDelayedCalls("wakeUpPing"), pending);
        const long sent = fileRequests("serviceStatus.psp");
        advance(30);
        EXPECT_EQ(fileRequests("serviceStatus.psp"), sent);
        userExits(player);
        // Leaving pings the device and counts the view: both belong to this movie, and the next
        // movie's count starts once the device has them.
        EXPECT_TRUE(wstest::runMainUntil(
            [&] { return fileRequests("serviceStatus.psp") > sent && fileRequests("addToRecentList.psp") > 0; }));
        // The leaving ping answered before the next movie moves the clock: timed out, it would ping again then.
        EXPECT_TRUE(wstest::runMainUntil([&] {
            const auto wake = net->wakeUpPingUtility();
            return !wake || !wake->inProgress();
        }));
        screen->presenter->dismissViewControllerAnimated(false);
        screen->calls.clear();
    }
}

TEST_F(VideoFlowTest, TheKeepAliveWindowIsAShareOfAnHourOrTwoOfMovie) {
    manager->setWifiUP(true);
    const std::string folder = playbacktest::SongLibrary::shared().folder.path();
    struct Case {
        const char* file;
        int seconds;
        double window;
    };
    for (const Case& c : {Case{"hour.mp4", 3600, 180}, Case{"twohours.mp4", 7200, 360}}) {
        SCOPED_TRACE(c.file);
        // One plain tiny frame a second and no sound: long, yet small and quick to make.
        const std::string path = pftest::musicFile(folder, c.file);
        if (!pf::FileManager::defaultManager()->fileExistsAtPath(path))
            pftest::runFFmpeg({"-f", "lavfi", "-i",
                               "color=c=blue:size=32x24:rate=1:duration=" + std::to_string(c.seconds), "-pix_fmt",
                               "yuv420p", "-c:v", "mpeg4", "-g", "30", "-movflags", "+faststart", path});
        device->reset();
        auto player = startMovie(video(c.file));
        ASSERT_NE(player, nullptr);
        ASSERT_NEAR(player->duration(), c.seconds, 1);
        // The first check, 10 s on, finds about 5 s more than the window left; the next one 5 s less.
        player->setCurrentPlaybackTime(player->duration() - c.window - 15);
        advance(9.5);
        advance(1);
        pf::test::runUntilIdle();
        EXPECT_EQ(fileRequests("serviceStatus.psp"), 0);
        advance(10);
        EXPECT_TRUE(wstest::runMainUntil([&] { return fileRequests("serviceStatus.psp") >= 1; }));
        EXPECT_EQ(fileRequests("serviceStatus.psp"), 1);
        const long sent = fileRequests("serviceStatus.psp");
        userExits(player);
        // The leaving movie's ping and view count reach the device before the next movie starts over.
        EXPECT_TRUE(wstest::runMainUntil(
            [&] { return fileRequests("serviceStatus.psp") > sent && fileRequests("addToRecentList.psp") > 0; }));
        screen->presenter->dismissViewControllerAnimated(false);
        screen->calls.clear();
    }
}

TEST_F(VideoFlowTest, APlayedMovieCountsAViewOnTheDevice) {
    struct Case {
        double exitAt;
        long views;
    };
    // The 12 s movie counts as played after 10 s.
    for (const Case& c : {Case{9.5, 0}, Case{10.5, 1}}) {
        SCOPED_TRACE(c.exitAt);
        device->reset();
        auto player = startMovie(video("movie.mp4"));
        ASSERT_NE(player, nullptr);
        advance(c.exitAt);
        userExits(player);
        pf::test::runUntilIdle();
        EXPECT_TRUE(wstest::runMainUntil(
            [&] { return fileRequests("views.psp") + fileRequests("addToRecentList.psp") >= c.views; }));
        EXPECT_EQ(fileRequests("views.psp") + fileRequests("addToRecentList.psp"), c.views);
        screen->presenter->dismissViewControllerAnimated(false);
    }
}

TEST_F(VideoFlowTest, DeviceContentPlaylistSkipsAFailedVideoAndWrapsAroundAfterEachWakeUp) {
    manager->setWifiUP(true);
    auto first = video("movie.mp4");
    auto broken = video("cut.mp4");
    auto last = video("long180.mp4");
    select({first, broken, last});
    ASSERT_TRUE(videos()->startPlaylistPlayback());
    auto nowPlaying = [this](const std::string& file) {
        return wstest::runMainUntil([&] {
            pf::test::runUntilIdle();
            const std::string url = playerURL();
            return url.size() >= file.size() && url.compare(url.size() - file.size(), file.size(), file) == 0;
        });
    };
    // The device's wake-up answer (the connection manager posts it only in
    // some connection states, so the test gives it).
    auto wokeUp = [] {
        pf::test::runUntilIdle();
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            kVLNetManWakeUpResultNotification, nullptr, pf::Dictionary{{kVLNetManWakeUpResultKey, kVLNetManWakeUpOK}});
    };
    auto prepared = [this] {
        advance(1);
        auto vc = videos()->movieplayerVC;
        return vc ? vc->moviePlayer() : nullptr;
    };
    ASSERT_TRUE(nowPlaying("movie.mp4"));
    auto player = prepared();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->isPreparedToPlay());
    // Its end: the next video starts once the device answered the wake-up.
    advance(12.5);
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
    EXPECT_TRUE(videos()->isWaitingToPlayNextVideo);
    wokeUp();
    ASSERT_TRUE(nowPlaying("cut.mp4"));
    // The broken one fails and leaves the playlist and the selection; the one after it is not missed.
    player = prepared();
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
    wokeUp();
    ASSERT_TRUE(nowPlaying("long180.mp4"));
    EXPECT_EQ(videos()->selectedPlaylistItems.size(), 2u);
    EXPECT_EQ(selectionCount(), 2u);
    player = prepared();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->isPreparedToPlay());
    screen->presenter->dismissViewControllerAnimated(false);
    player->setCurrentPlaybackTime(178);
    advance(3);
    wokeUp();
    // After the last one the list starts over.
    ASSERT_TRUE(nowPlaying("movie.mp4"));
    EXPECT_EQ(videos()->currentVideoItem, first);
    EXPECT_TRUE(videos()->playlistPlay);
}

TEST_F(VideoFlowTest, ALocalPlaylistSkipsAFailedFileTwoSecondsLaterAndPlaysOnAtOnceAfterAnEnd) {
    screen->local = true;
    const std::string folder = playbacktest::SongLibrary::shared().folder.path();
    auto file = [&](const std::string& name) {
        return VLVideoItem::itemWithDictionary(
            pf::Dictionary{{"url", pftest::musicFile(folder, name)}, {"title", name}, {"size", 1000ULL}});
    };
    auto broken = file("cut.mp4");
    auto movie = file("movie.mp4");
    select({broken, movie});
    ASSERT_TRUE(videos()->startPlaylistPlayback());
    ASSERT_TRUE(untilStarted());
    EXPECT_EQ(playerURL(), pf::URL::fileURLWithPath(pftest::musicFile(folder, "cut.mp4"))->absoluteString());
    advance(1);
    // The failed file leaves the list; no wake-up is waited for on the phone's own files.
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
    ASSERT_EQ(videos()->selectedPlaylistItems.size(), 1u);
    EXPECT_EQ(videos()->playlistCurrent, 0u);
    EXPECT_FALSE(videos()->isWaitingToPlayNextVideo);
    advance(1.9);
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
    advance(0.2);
    ASSERT_TRUE(untilStarted());
    EXPECT_EQ(videos()->currentVideoItem, movie);
    ASSERT_NE(videos()->movieplayerVC, nullptr);
    auto first = videos()->movieplayerVC;
    advance(1);
    ASSERT_TRUE(first->moviePlayer()->isPreparedToPlay());

    // Its end starts the list over at once: the same file in a new player.
    screen->presenter->dismissViewControllerAnimated(false);
    advance(playhandlertest::MovieFiles::kMovieSeconds + 0.5);
    ASSERT_TRUE(untilStarted());
    ASSERT_NE(videos()->movieplayerVC, nullptr);
    EXPECT_NE(videos()->movieplayerVC, first);
    EXPECT_EQ(videos()->currentVideoItem, movie);
    EXPECT_TRUE(videos()->playlistPlay);
    EXPECT_EQ(alertsTagged(kVLAlertTagUnsupportedVideoFormat), 0);
}

TEST_F(VideoFlowTest, AFailedWakeUpAfterTheEndAlertsWhileAVideoIsCurrent) {
    videos()->currentVideoItem = video("movie.mp4");
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserver(videos(), &VLVideoPlayHandler::wokeUp, kVLNetManWakeUpResultNotification, nullptr);
    center->postNotificationName(kVLNetManWakeUpResultNotification, nullptr,
                                 pf::Dictionary{{kVLNetManWakeUpResultKey, kVLNetManWakeUpFailed}});
    EXPECT_EQ(alertsTagged(kVLAlertTagWakeUpFailed), 1);
    // Answered once: the observation ends, and the next ping comes 5 s later.
    center->postNotificationName(kVLNetManWakeUpResultNotification, nullptr,
                                 pf::Dictionary{{kVLNetManWakeUpResultKey, kVLNetManWakeUpFailed}});
    EXPECT_EQ(alertsTagged(kVLAlertTagWakeUpFailed), 1);
    EXPECT_EQ(VLNetManager::sharedInstance()->pendingDelayedCalls("wakeUpPing"), 1u);
    VLNetManager::sharedInstance()->cancelWakeUpPing();
    videos()->currentVideoItem.reset();
}

}  // namespace
