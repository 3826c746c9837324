// The movie's end as the handler answers it: the stored position (kept
// above 5 s, removed at exactly 5 s) and the resume on the next play.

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
    /// Plays the movie up to its prepared notification.
    std::shared_ptr<pf::MoviePlayerController> startMovie(const std::shared_ptr<VLVideoItem>& v) {
        EXPECT_TRUE(videos()->presentVideoItem(v));
        EXPECT_TRUE(untilStarted());
        auto player = videos()->movieplayerVC ? videos()->movieplayerVC->moviePlayer() : nullptr;
        if (!player) return nullptr;
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            pf::MPMediaPlaybackIsPreparedToPlayDidChangeNotification, player);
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

    // Leaving at exactly 5 s forgets the position.
    player->setCurrentPlaybackTime(5);
    userExits(player);
    EXPECT_DOUBLE_EQ(VLCacheManager::sharedInstance()->checkForProgressForVideoItem(v.get()), 0);
}

}  // namespace
