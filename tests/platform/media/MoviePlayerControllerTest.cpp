// The movie player decodes for real: movies made by ffmpeg, read from the
// simulated device, prepared and played on the manual clock.

#include "platform/media/MoviePlayerController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationToken.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/MediaFixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"

namespace {

using namespace pftest;

// Plays real movie files from a simulated device and checks the player's time, states and posted
// notifications. The suite writes the files and starts the device once; the folder is declared
// first so that it outlives the device serving it. A test gets a player from movie(), attaches
// MovieNotices before it prepares or plays, and then moves on with settle(), which runs the main
// loop, or advance(), which also moves the clock. State is read after one of these unless the test
// means to see an immediate effect. The last test uses no device and posts finish notices by hand
// to watch the movie screen.
struct MovieControllerPeers {
    TempDir library;
    std::unique_ptr<SimDevice> device;
};

MovieControllerPeers* gMoviePeers = nullptr;

/// What a movie player posted, in order, with the finish reasons.
struct MovieNotices {
    // Adds one observer per name, limited to this player, so two players in a test do not mix. The
    // callbacks hold a pointer to this object, which must therefore stay in place while they can
    // still be called.
    explicit MovieNotices(const pf::MoviePlayerControllerPtr& player) {
        for (const char* name :
             {pf::MPMoviePlayerPlaybackStateDidChangeNotification, pf::MPMovieDurationAvailableNotification,
              pf::MPMediaPlaybackIsPreparedToPlayDidChangeNotification, pf::MPMoviePlayerLoadStateDidChangeNotification,
              pf::MPMoviePlayerScalingModeDidChangeNotification, pf::MPMoviePlayerPlaybackDidFinishNotification})
            tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForName(
                name, player, [this](const pf::Notification& n) {
                    names.push_back(n.name());
                    if (n.name() == pf::MPMoviePlayerPlaybackDidFinishNotification) {
                        reasons.push_back(
                            n.userInfo()[pf::MPMoviePlayerPlaybackDidFinishReasonUserInfoKey].integerValue());
                        // Grows together with reasons: the same index in both lists belongs to the
                        // same finish, and true means that the notice carried an error object.
                        errors.push_back(n.userInfo()["error"].object() != nullptr);
                    }
                }));
    }
    long count(const std::string& name) const { return std::count(names.begin(), names.end(), name); }
    // Held for as long as the object lives, since the registrations are made in the constructor
    // and kept nowhere else.
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens;
    std::vector<std::string> names;
    std::vector<long long> reasons;
    std::vector<bool> errors;
};

class MovieControllerTest : public ::testing::Test {
protected:
    // The order matters: the song library lays out the folder, the movies are put into it, and the
    // device is made last, over a folder that is already complete.
    static void SetUpTestSuite() {
        gMoviePeers = new MovieControllerPeers;
        const std::string folder = gMoviePeers->library.path();
        writeSongLibrary(folder, {});
        const std::string movie = musicFile(folder, "ten.mp4");
        makeMovie(movie, 10);
        // The same streams with the index at the end, and in the other container.
        runFFmpeg({"-i", movie, "-c", "copy", musicFile(folder, "indexlast.mp4")});
        runFFmpeg({"-i", movie, "-c", "copy", musicFile(folder, "ten.mov")});
        // The first 6000 bytes of the movie stand for a file broken off early, which must fail to
        // open.
        writeFile(musicFile(folder, "cut.mp4"), readFile(movie).substr(0, 6000));
        gMoviePeers->device = std::make_unique<SimDevice>(SimDevice::Options{folder});
    }
    static void TearDownTestSuite() {
        delete gMoviePeers;
        gMoviePeers = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(gMoviePeers && gMoviePeers->device->running());
        // The device is shared by the suite, and tests hold back its files and read its list of
        // requests, so each one begins with a reset.
        gMoviePeers->device->reset();
    }
    void TearDown() override {
        // The players go before the loop runs, so what their going leaves queued is handled within
        // this test.
        players_.clear();
        pf::test::runUntilIdle();
    }

    static pf::URLPtr movieURL(const std::string& name) {
        return pf::URL::URLWithString(gMoviePeers->device->baseURL() + musicPath(name));
    }
    // The list keeps the player alive until TearDown(). Autoplay is off, so a test that wants it
    // has to switch it on.
    pf::MoviePlayerControllerPtr movie(const std::string& name) {
        auto player = pf::MoviePlayerController::create(movieURL(name));
        player->setShouldAutoplay(false);
        players_.push_back(player);
        return player;
    }
    /// The open (the reader counts as busy meanwhile) done and told.
    static void settle() { pf::test::runUntilIdle(); }
    // The loop runs first so that a pending open or play takes effect at the old time, and again
    // to deliver what the step has made due.
    void advance(double seconds) {
        pf::test::runUntilIdle();
        clock_.advance(seconds);
        pf::test::runUntilIdle();
    }

    pf::test::ManualClockScope clock_;
    std::vector<pf::MoviePlayerControllerPtr> players_;
};

TEST_F(MovieControllerTest, PreparesWithTheMoviesDurationAndPlaysItsFramesOnTheClock) {
    for (const char* name : {"ten.mp4", "indexlast.mp4", "ten.mov"}) {
        SCOPED_TRACE(name);
        auto player = movie(name);
        MovieNotices notices(player);
        // Before the movie is opened its length is not known and reads as zero.
        EXPECT_EQ(player->duration(), 0.0);
        player->prepareToPlay();
        settle();
        ASSERT_TRUE(player->isPreparedToPlay());
        EXPECT_NEAR(player->duration(), 10.0, 0.1);
        // The load state is a set of flags; equality asks for these two and no other.
        EXPECT_EQ(player->loadState(), pf::MovieLoadStatePlayable | pf::MovieLoadStatePlaythroughOK);
        // The exact list fixes the order: the duration is told first, so it can already be read
        // when the player says it is prepared. No playback state change is among them.
        EXPECT_EQ(notices.names, (std::vector<std::string>{pf::MPMovieDurationAvailableNotification,
                                                           pf::MPMediaPlaybackIsPreparedToPlayDidChangeNotification,
                                                           pf::MPMoviePlayerLoadStateDidChangeNotification}));
        // Prepared without autoplay: the time does not move.
        advance(1);
        // Compared exactly, with no tolerance: a second of clock must not move a movie that was
        // not started.
        EXPECT_EQ(player->currentPlaybackTime(), 0.0);
        EXPECT_EQ(player->playbackState(), pf::MoviePlaybackState::Stopped);

        player->play();
        EXPECT_EQ(player->playbackState(), pf::MoviePlaybackState::Playing);
        advance(2);
        EXPECT_NEAR(player->currentPlaybackTime(), 2.0, 0.01);
        // Two seconds at 30 frames a second are 60 frames, give or take one.
        EXPECT_NEAR(static_cast<double>(player->currentItem()->framesRendered()), 60.0, 1.0);
        player->pause();
        advance(2);
        EXPECT_NEAR(player->currentPlaybackTime(), 2.0, 0.01);
        // One change for play and one for pause; preparing and the passing of time add none.
        EXPECT_EQ(notices.count(pf::MPMoviePlayerPlaybackStateDidChangeNotification), 2);
    }
}

TEST_F(MovieControllerTest, AutoplayStartsOncePreparedAndPlayBeforePreparedOpensTheMovie) {
    auto autoplaying = movie("ten.mp4");
    autoplaying->setShouldAutoplay(true);
    autoplaying->prepareToPlay();
    settle();
    EXPECT_EQ(autoplaying->playbackState(), pf::MoviePlaybackState::Playing);

    auto played = movie("ten.mp4");
    // No prepareToPlay() comes before it, so play() has to open the movie itself and start once it
    // is ready.
    played->play();
    settle();
    EXPECT_TRUE(played->isPreparedToPlay());
    // Opening the second player did not move the clock, so one step takes both from 0 to 1.0
    // although they were started one after the other.
    advance(1);
    EXPECT_NEAR(autoplaying->currentPlaybackTime(), 1.0, 0.01);
    EXPECT_NEAR(played->currentPlaybackTime(), 1.0, 0.01);
}

TEST_F(MovieControllerTest, ASeekReadsWhereTheTimeIsAndTheEndFinishesOnceWithReasonEnded) {
    // The first answer is held after a quarter of the movie, so the seek has to ask for a range.
    const long size = static_cast<long>(readFile(musicFile(gMoviePeers->library.path(), "ten.mp4")).size());
    gMoviePeers->device->impairFile("ten.mp4", SimDevice::FileImpairment::stalling(size / 4), 1);
    auto player = movie("ten.mp4");
    MovieNotices notices(player);
    player->play();
    settle();
    advance(1);
    // Kept as a copy from before the seek, to be compared with the longer list after it.
    const auto before = player->currentItem()->rangeRequests();
    ASSERT_FALSE(before.empty());
    player->setCurrentPlaybackTime(8);
    // Read back at once, before the reader got there.
    EXPECT_EQ(player->currentPlaybackTime(), 8.0);
    // Released after the seek was made, so the reader can go on; the wait then makes sure that
    // data for the new time has come before the loop tells of it.
    gMoviePeers->device->releaseStalled();
    ASSERT_TRUE(player->currentItem()->waitUntilFed());
    settle();
    const auto after = player->currentItem()->rangeRequests();
    // The seek must have added a request, and the last one must start past the middle of the file,
    // as 8 s of 10 lies well beyond it.
    ASSERT_GT(after.size(), before.size());
    EXPECT_GT(after.back(), size / 2);
    const auto& requests = gMoviePeers->device->requests();
    ASSERT_FALSE(requests.empty());
    // The device's own record has to agree with the item: an offset of 700000 is asked for as
    // "bytes=700000-", open to the end of the file.
    EXPECT_EQ(requests.back().header("Range"), "bytes=" + std::to_string(after.back()) + "-");
    EXPECT_NEAR(player->currentPlaybackTime(), 8.0, 0.1);
    advance(1);
    EXPECT_NEAR(player->currentPlaybackTime(), 9.0, 0.1);
    EXPECT_TRUE(notices.reasons.empty());
    // From 9 s, three more would read 12, so the step passes the end at 10.
    advance(3);
    EXPECT_EQ(notices.reasons, std::vector<long long>{0});
    EXPECT_EQ(player->playbackState(), pf::MoviePlaybackState::Stopped);
    // The end still reads as the time until the player is stopped.
    EXPECT_NEAR(player->currentPlaybackTime(), player->duration(), 0.1);
    player->stop();
    advance(2);
    // Neither stop() nor more clock after the end may post a second finish, so the list still has
    // its one entry.
    EXPECT_EQ(notices.reasons, std::vector<long long>{0});
}

TEST_F(MovieControllerTest, ATimeSetBeforeTheMovieOpensIsWherePlayStarts) {
    auto player = movie("ten.mp4");
    // No item exists yet, so the player has to keep the time and apply it on opening: 4 set and 1
    // played read as 5.
    player->setCurrentPlaybackTime(4);
    player->play();
    settle();
    advance(1);
    EXPECT_NEAR(player->currentPlaybackTime(), 5.0, 0.1);
    // A longer time than the movie is its end.
    player->setCurrentPlaybackTime(50);
    // 50 s is brought back to the duration at once; the tiny tolerance asks for the end itself,
    // not somewhere near it.
    EXPECT_NEAR(player->currentPlaybackTime(), player->duration(), 1e-9);
}

TEST_F(MovieControllerTest, AStalledDeviceMakesTheLoadStateStalledAndPlayableWhenItGoesOn) {
    const long size = static_cast<long>(readFile(musicFile(gMoviePeers->library.path(), "ten.mp4")).size());
    // With half the bytes held back the movie opens and starts, but cannot play through nine
    // seconds.
    gMoviePeers->device->impairFile("ten.mp4", SimDevice::FileImpairment::stalling(size / 2), 3);
    auto player = movie("ten.mp4");
    MovieNotices notices(player);
    player->play();
    settle();
    ASSERT_TRUE(player->isPreparedToPlay());
    advance(9);
    EXPECT_EQ(player->loadState(), pf::MovieLoadStateStalled);
    // Where exactly the data ran out is not fixed, so the time is remembered and the later checks
    // are made against it.
    const double stopped = player->currentPlaybackTime();
    EXPECT_LT(stopped, 9.0);
    advance(2);
    // Exact again: while stalled, the clock goes on and the movie's time does not.
    EXPECT_EQ(player->currentPlaybackTime(), stopped);
    gMoviePeers->device->releaseStalled();
    ASSERT_TRUE(player->currentItem()->waitUntilFed());
    settle();
    EXPECT_EQ(player->loadState(), pf::MovieLoadStatePlayable | pf::MovieLoadStatePlaythroughOK);
    // Three changes: playable on opening, stalled when the data ran out, playable again after the
    // release.
    EXPECT_EQ(notices.count(pf::MPMoviePlayerLoadStateDidChangeNotification), 3);
    advance(1);
    // Play goes on from where it stopped; the seconds spent stalled are not caught up.
    EXPECT_NEAR(player->currentPlaybackTime(), stopped + 1, 0.01);
    // A stall is a pause in the data, not an end, so no finish is posted.
    EXPECT_TRUE(notices.reasons.empty());
}

TEST_F(MovieControllerTest, WhatCannotBePlayedFinishesWithReasonErrorAndItsError) {
    // Two ways to fail: a file that is there but broken off, and a name with no file behind it.
    for (const char* name : {"cut.mp4", "nothing-here.mp4"}) {
        SCOPED_TRACE(name);
        auto player = movie(name);
        MovieNotices notices(player);
        player->play();
        settle();
        EXPECT_FALSE(player->isPreparedToPlay());
        EXPECT_EQ(notices.reasons, std::vector<long long>{1});
        // The error is carried by the notice and, as checked next, is also kept by the player.
        EXPECT_EQ(notices.errors, std::vector<bool>{true});
        EXPECT_NE(player->error(), nullptr);
        EXPECT_EQ(player->playbackState(), pf::MoviePlaybackState::Stopped);
        EXPECT_EQ(notices.count(pf::MPMediaPlaybackIsPreparedToPlayDidChangeNotification), 0);
    }
}

TEST_F(MovieControllerTest, ANewContentURLLetsTheMovieGoAndTheScalingModeIsTold) {
    auto player = movie("ten.mp4");
    MovieNotices notices(player);
    player->play();
    settle();
    ASSERT_TRUE(player->isPreparedToPlay());
    player->setContentURL(movieURL("ten.mov"));
    // The loop has not run since the new address was set, so letting go of the old movie must
    // happen inside the setter: not prepared, no item, a duration of zero.
    EXPECT_FALSE(player->isPreparedToPlay());
    EXPECT_EQ(player->currentItem(), nullptr);
    EXPECT_EQ(player->duration(), 0.0);
    player->setScalingMode(pf::MovieScalingMode::AspectFill);
    // The same mode a second time changes nothing and must not be told again.
    player->setScalingMode(pf::MovieScalingMode::AspectFill);
    EXPECT_EQ(notices.count(pf::MPMoviePlayerScalingModeDidChangeNotification), 1);
    // Setting the address does not open it; the new movie is prepared when asked for.
    player->prepareToPlay();
    settle();
    EXPECT_TRUE(player->isPreparedToPlay());
}

}  // namespace

// The system's movie screen leaves by itself when its movie finishes, before
// the app hears of it, so the app can present the next movie at once.
TEST(MoviePlayerScreenTest, AFinishedMovieDismissesItsScreenBeforeTheAppHearsOfIt) {
    pf::UITestDriver::reset();
    auto root = std::make_shared<pf::ViewController>();
    auto window = pf::UITestDriver::showRoot(root);
    auto first = pf::MoviePlayerViewController::create();
    auto next = pf::MoviePlayerViewController::create();
    // The app's observer presents the next movie, as a playlist does.
    auto appObserver = pf::NotificationCenter::defaultCenter()->addObserverForName(
        pf::MPMoviePlayerPlaybackDidFinishNotification, first->moviePlayer(), [&](const pf::Notification&) {
            // Reached inside the post of the finish: the screen must already be dismissed, or
            // presenting the next one from here would meet a screen still up.
            EXPECT_EQ(root->presentedViewController(), nullptr);
            root->presentViewController(next, false);
        });
    root->presentViewController(first, false);
    ASSERT_EQ(root->presentedViewController(), first);
    // The presented screen takes the one below out of the window; this makes its return at the end
    // worth checking.
    ASSERT_EQ(root->view()->window(), nullptr);
    // The first finish brings up the next movie through the app's observer. The second is posted
    // for the next player, which that observer does not watch, so nothing follows it.
    for (long reason : {0L, 2L}) {
        SCOPED_TRACE(reason);
        auto& player = reason == 0 ? first : next;
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            pf::MPMoviePlayerPlaybackDidFinishNotification, player->moviePlayer(),
            pf::Dictionary{{pf::MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, reason}});
        if (reason == 0) {
            // Read straight after the post, without a run of the loop: dismissal and the new
            // presentation both happen within it.
            EXPECT_EQ(root->presentedViewController(), next);
            EXPECT_EQ(first->view()->superview(), nullptr);
        } else {
            // The last one gone, the screen below is back in the window.
            EXPECT_EQ(root->presentedViewController(), nullptr);
            EXPECT_EQ(root->view()->window(), window);
        }
    }
    // A screen that is not presented stays as it is.
    auto loose = pf::MoviePlayerViewController::create();
    pf::NotificationCenter::defaultCenter()->postNotificationName(pf::MPMoviePlayerPlaybackDidFinishNotification,
                                                                  loose->moviePlayer(), pf::Dictionary{});
    // It has no presenter to be dismissed from, and its finish notice must not give it one.
    EXPECT_EQ(loose->presentingViewController(), nullptr);
    pf::UITestDriver::reset();
}
