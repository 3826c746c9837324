// The movie as the handler plays it: the movie player opens the movie the
// device serves and says it is prepared; the stored position (kept above 5 s,
// removed at exactly 5 s), the resume on the next play, the end and a movie
// the player cannot read.

#include "app/playback/PlayHandlerTestSupport.h"

#include "app/core/VLCacheManager.h"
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

}  // namespace
