// How a movie is closed other than by its own end: the overlay with its close
// button and its countdown, the phone joining another device, the
// download-and-play proxy closing the movie or handing over the finished
// file, and the handler going away with its alerts up. Also what every
// dismissal ends with: discovery and uploads again, the getting-started card,
// the connection reset the movie put off.

#include "app/playback/PlayHandlerTestSupport.h"

#include <algorithm>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/content/VLDataManagerServices.h"
#include "app/core/AppDelegateTestSupport.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLNotificationCentreServices.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/toolkit/VLAlertConstants.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/app/ServiceFloorSeamDoubles.h"

namespace {

using playhandlertest::PlayHandlerTest;

/// What the dismissal asks of discovery, casting, uploads and the in-app notices.
class ClosingNeighbours : public VLDeviceDiscovery,
                          public VLCastingServices,
                          public NullDataManagerServices,
                          public VLNotificationCentreServices {
public:
    // The four services write to this one list, so a test can check the order across them as well
    // as which were called. Tests clear it right before the event they measure.
    std::vector<std::string> calls;
    // While this stays false a dismissal finds the card open and marks it, which shows up as "card
    // 9 done".
    bool playCardDone = false;
    void startListening() override { calls.push_back("listen"); }
    void stopListening() override { calls.push_back("stopListening"); }
    bool isConnected() const override { return false; }
    void startDiscovery() override { calls.push_back("castDiscovery"); }
    void stopDiscovery() override { calls.push_back("stopCastDiscovery"); }
    void resumeAllAutoUploadTasks() override { calls.push_back("uploads"); }
    // The flag answers for identifier 9; another identifier gets false whatever the flag says.
    bool checkIfNotificationIsCompleted(long identifierType) const override {
        return identifierType == 9 && playCardDone;
    }
    // Records the request without changing playCardDone, so a later check still gets the answer
    // the test chose. Identifier 9 with completed true is logged as "card 9 done".
    void markNotificationAsCompleted(long identifierType, bool completed) override {
        calls.push_back("card " + std::to_string(identifierType) + (completed ? " done" : " open"));
    }
};

/// The getting-started screens: in their flow or not, counting the lessons they are asked for.
class LessonScreen : public pf::ViewController, public VLGettingStartedScreen {
public:
    bool during = true;
    int lessons = 0;
    bool isDuringGettingStartedFlow() const override { return during; }
    void presentGSLesson() override { ++lessons; }
};

// Hands out the same screen on each request and ignores the argument, so a test can hold that
// screen, set its flow and read its lesson count.
class LessonNeighbours : public delegatetest::TracingNeighbours {
public:
    std::shared_ptr<LessonScreen> screen = std::make_shared<LessonScreen>();
    std::shared_ptr<pf::ViewController> makeGettingStartedController(bool) override { return screen; }
};

class VideoClosingTest : public PlayHandlerTest {
protected:
    // The base fixture is set up first, then one object is installed for the four services. It is
    // a member with an initializer, so it exists before this runs.
    void SetUp() override {
        PlayHandlerTest::SetUp();
        manager->setIsAPMode(true);
        VLDeviceDiscoveryProvider::setCurrent(neighbours);
        VLCastingServicesProvider::setCurrent(neighbours);
        VLDataManagerServicesProvider::setCurrent(neighbours);
        VLNotificationCentreServicesProvider::setCurrent(neighbours);
    }
    // The doubles come out in the reverse order of SetUp and before the base teardown, so what
    // that teardown triggers no longer lands in the recorded calls.
    void TearDown() override {
        VLNotificationCentreServicesProvider::setCurrent(nullptr);
        // What the store's teardown still asks meets answers of nothing known.
        VLDataManagerServicesProvider::setCurrent(std::make_shared<NullDataManagerServices>());
        VLCastingServicesProvider::setCurrent(nullptr);
        VLDeviceDiscoveryProvider::setCurrent(nullptr);
        PlayHandlerTest::TearDown();
    }
    /// Starts the movie and lets the player prepare it (1 s after the start).
    std::shared_ptr<pf::MoviePlayerController> playUntilPrepared(const std::shared_ptr<VLVideoItem>& v) {
        // These checks are EXPECT because the ASSERT macros return without a value and cannot be
        // used in a function that returns one. Callers must therefore check the result for null.
        EXPECT_TRUE(videos()->presentVideoItem(v));
        EXPECT_TRUE(untilStarted());
        if (!videos()->movieplayerVC) return nullptr;
        // The player is taken before the clock moves, so the pointer stays usable even if the
        // controller is let go during that second.
        auto player = videos()->movieplayerVC->moviePlayer();
        advance(1);
        EXPECT_TRUE(player->isPreparedToPlay());
        return player;
    }
    // Goes through the button's own touch event rather than calling the handler, so the wiring of
    // the button is tested too. The overlay must be showing, since topSpinnerView is dereferenced
    // unchecked.
    void tapClose() const {
        videos()->topSpinnerView->closeButton()->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    }
    // With no object given, the notification goes out empty; the proxy test uses that for a
    // finished download that names no file.
    static void post(const std::string& name, const pf::ObjectPtr& object = nullptr) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(name, object);
    }
    // Imitates the report the system player sends when the user leaves: the player is the sender
    // and the reason travels as a long in the user info. It does not itself dismiss the
    // controller, so tests do that afterwards.
    static void userExits(const std::shared_ptr<pf::MoviePlayerController>& player) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            pf::MPMoviePlayerPlaybackDidFinishNotification, player,
            pf::Dictionary{{pf::MPMoviePlayerPlaybackDidFinishReasonUserInfoKey,
                            static_cast<long>(pf::MovieFinishReason::UserExited)}});
    }

    std::shared_ptr<ClosingNeighbours> neighbours = std::make_shared<ClosingNeighbours>();
};

TEST_F(VideoClosingTest, TheOverlayCoversTheScreenWithItsCloseAndTurnsToTheErrorAfterAMinute) {
    auto player = playUntilPrepared(video("long180.mp4"));
    ASSERT_NE(player, nullptr);
    // Held separately because the handler drops its own pointer at the exit, and the test still
    // has to see that the view left its superview.
    auto overlay = videos()->topSpinnerView;
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->superview(), screen->presenter->view());
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_FALSE(overlay->closeButton()->isHidden());
    EXPECT_EQ(overlay->activityOverlayLabel()->text(), kVLVideoBufferingState);
    EXPECT_TRUE(videos()->isDuringVideoPlayingFlow());

    // The countdown runs from the overlay's showing, one second before the player was prepared.
    advance(58.5);
    // One second passed in playUntilPrepared, so this is 1 + 58.5 = 59.5 s after the overlay
    // appeared, just short of the minute.
    EXPECT_EQ(overlay->activityOverlayLabel()->text(), kVLVideoBufferingState);
    advance(1);
    // Now 60.5 s have passed, so the change of text is pinned between 59.5 and 60.5 s.
    EXPECT_EQ(overlay->activityOverlayLabel()->text(), kVLErrorWhileVideoStreaming);
    // The close button has to survive the change to the error text, as it is the overlay's way
    // out.
    EXPECT_FALSE(overlay->closeButton()->isHidden());

    // The user's exit takes it away: the screens may change their display again.
    userExits(player);
    EXPECT_EQ(videos()->topSpinnerView, nullptr);
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_FALSE(videos()->isDuringVideoPlayingFlow());
    screen->presenter->dismissViewControllerAnimated(false);
}

TEST_F(VideoClosingTest, ClosingTheOverlayStopsAndDismissesThePlayerAndEndsThePlaylist) {
    auto first = video("movie.mp4");
    select({first, video("long180.mp4")});
    ASSERT_TRUE(videos()->startPlaylistPlayback());
    ASSERT_TRUE(untilStarted());
    ASSERT_NE(videos()->movieplayerVC, nullptr);
    // Kept so the playback state can still be read after the close has set movieplayerVC to null.
    auto player = videos()->movieplayerVC->moviePlayer();
    advance(1);
    // Without this precondition the later check for no presented controller would pass even if
    // nothing had ever been presented.
    ASSERT_EQ(screen->presenter->presentedViewController(), videos()->movieplayerVC);
    auto overlay = videos()->topSpinnerView;
    ASSERT_NE(overlay, nullptr);

    tapClose();
    EXPECT_TRUE(videos()->userCanceledVideoPlaying);
    EXPECT_EQ(screen->presenter->presentedViewController(), nullptr);
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
    EXPECT_EQ(player->playbackState(), pf::MoviePlaybackState::Stopped);
    // The close must leave no trace of the playlist: no current item or address, the playing flag
    // down and the index back at 0. A leftover would let the second video start later.
    EXPECT_EQ(videos()->currentVideoItem, nullptr);
    EXPECT_EQ(videos()->currentMovieContentURL, nullptr);
    EXPECT_FALSE(videos()->playlistPlay);
    EXPECT_EQ(videos()->playlistCurrent, 0u);
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_FALSE(videos()->isDuringVideoPlayingFlow());
    // A lower bound, because no count was taken before the close; stops made earlier may be
    // included.
    EXPECT_GE(proxy->count("stop"), 1);

    // Past the first movie's end nothing follows: no next video, no alert, no screen change.
    advance(15);
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
    EXPECT_EQ(videos()->topSpinnerView, nullptr);
    EXPECT_EQ(alertsTagged(kVLAlertTagUnsupportedVideoFormat), 0);
    EXPECT_TRUE(screen->calls.empty());
}

TEST_F(VideoClosingTest, AnotherDeviceEndsThePlaylistAndEmptiesTheSelection) {
    select({video("movie.mp4"), video("long180.mp4")});
    ASSERT_TRUE(videos()->startPlaylistPlayback());
    ASSERT_TRUE(untilStarted());
    advance(1);
    ASSERT_NE(videos()->movieplayerVC, nullptr);
    // Taken before the notification for the same reason as in the closing test: the controller is
    // gone afterwards, but the player's state is still checked.
    auto player = videos()->movieplayerVC->moviePlayer();
    ASSERT_EQ(screen->presenter->presentedViewController(), videos()->movieplayerVC);

    post(kConnectedToADifferentPelloranNotification);
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
    EXPECT_EQ(screen->presenter->presentedViewController(), nullptr);
    EXPECT_EQ(player->playbackState(), pf::MoviePlaybackState::Stopped);
    EXPECT_EQ(videos()->topSpinnerView, nullptr);
    // Both the handler's own list and the selection the screens share must be empty, otherwise a
    // new start could pick up items of the previous device.
    EXPECT_TRUE(videos()->selectedPlaylistItems.empty());
    EXPECT_EQ(selectionCount(), 0u);
    EXPECT_FALSE(videos()->playlistPlay);
    EXPECT_FALSE(videos()->isDuringVideoPlayingFlow());
    advance(15);
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
}

TEST_F(VideoClosingTest, TheDownloadAndPlayProxyHandsOverTheFileOrClosesItsOwnMovie) {
    // Big enough for download-and-play on the device's access point.
    pf::UserDefaults::standardUserDefaults()->setBool(true, kVLExtendPelloranBatteryLifeKey);
    // The size is 30 * 1024 * 1024 + 1, one byte above 30 MiB. The battery setting above is
    // switched on before the movie is presented, as the handler chooses its way of playing at that
    // point.
    ASSERT_TRUE(videos()->presentVideoItem(video("movie.mp4", 31457281)));
    ASSERT_TRUE(untilStarted());
    ASSERT_EQ(proxy->count("setPlayer alerts"), 1);
    // Discovery is left off while the proxy fetches the movie.
    EXPECT_EQ(std::count(neighbours->calls.begin(), neighbours->calls.end(), "stopListening"), 1);
    EXPECT_EQ(std::count(neighbours->calls.begin(), neighbours->calls.end(), "stopCastDiscovery"), 1);
    EXPECT_EQ(std::count(remote->calls.begin(), remote->calls.end(), "stopDiscovery"), 1);
    ASSERT_NE(videos()->movieplayerVC, nullptr);
    auto player = videos()->movieplayerVC->moviePlayer();
    // The address is saved while the movie runs, since the close posted below must carry it and
    // the repeated close comes after the handler has let the movie go.
    const auto served = videos()->currentMovieContentURL;
    ASSERT_NE(served, nullptr);

    // Without the finished file nothing changes; with it, the player plays that file.
    post(kVLDownloadAndPlayMovieDownloadFinishNotification);
    // The post without an object must leave the player without a content URL, which also gives the
    // next step a known starting point.
    EXPECT_EQ(player->contentURL(), nullptr);
    const std::string local = pftest::musicFile(playbacktest::SongLibrary::shared().folder.path(), "movie.mp4");
    post(kVLDownloadAndPlayMovieDownloadFinishNotification, pf::URL::fileURLWithPath(local));
    ASSERT_NE(player->contentURL(), nullptr);
    EXPECT_EQ(player->contentURL()->path(), local);

    // A close for another movie is not this one's.
    post(kVLDownloadAndPlayMovieClosedNotification, pf::URL::URLWithString("http://127.0.0.1:1/other.mp4"));
    // The address differs from the one being served, so the movie has to stay open.
    EXPECT_NE(videos()->movieplayerVC, nullptr);
    // A baseline, so that the close is measured as exactly one more stop, whatever the start of
    // the movie has already added.
    const int stops = proxy->count("stop");
    // A new URL object is built from the same text, so the match has to be made on the address and
    // not on the identity of the object.
    post(kVLDownloadAndPlayMovieClosedNotification, pf::URL::URLWithString(served->absoluteString()));
    EXPECT_EQ(videos()->movieplayerVC, nullptr);
    EXPECT_EQ(videos()->currentVideoItem, nullptr);
    EXPECT_EQ(proxy->count("stop"), stops + 1);
    // Observed once: a second close finds nothing to do.
    post(kVLDownloadAndPlayMovieClosedNotification, pf::URL::URLWithString(served->absoluteString()));
    EXPECT_EQ(proxy->count("stop"), stops + 1);
}

TEST_F(VideoClosingTest, TheHandlerTakesItsAlertsAndOverlayWithItWhenItGoes) {
    ASSERT_TRUE(videos()->presentVideoItem(video("cut.mp4")));
    ASSERT_TRUE(untilStarted());
    advance(1);
    ASSERT_EQ(alertsTagged(kVLAlertTagUnsupportedVideoFormat), 1);
    // The failure alert has already taken the overlay down, so it is shown again by hand to have
    // both an alert and an overlay up when the handler goes.
    EXPECT_EQ(videos()->topSpinnerView, nullptr);
    videos()->showActivityIndicator();
    auto overlay = videos()->topSpinnerView;
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->superview(), screen->presenter->view());

    // Releasing the dispatcher ends the handler, so videos() must not be used from here on. The
    // remaining checks rely on the held overlay and the alert count.
    dispatcher.reset();
    EXPECT_EQ(alertsTagged(kVLAlertTagUnsupportedVideoFormat), 0);
    EXPECT_EQ(overlay->superview(), nullptr);
}

TEST_F(VideoClosingTest, EveryDismissalResumesDiscoveryAndUploadsAndCompletesThePlayCard) {
    struct Case {
        const char* name;
        bool local, cardDone, resetSkipped;
        std::vector<std::string> calls;
    };
    // The rows vary the screen, the card and the postponed reset. A local screen drops "listen"
    // and "castDiscovery" but keeps "uploads"; a finished card drops "card 9 done"; a postponed
    // reset changes no call and shows up as an alert instead.
    const Case cases[] = {
        // Discovery was left alone only while the movie streamed from the device.
        {"device content", false, false, false, {"listen", "castDiscovery", "uploads", "card 9 done"}},
        {"a local screen", true, false, false, {"uploads", "card 9 done"}},
        {"the card already done", false, true, false, {"listen", "castDiscovery", "uploads"}},
        {"a connection reset put off", false, true, true, {"listen", "castDiscovery", "uploads"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts outlive a round, and the count of reconnection alerts below is absolute, so each
        // case starts with none.
        VLAlertManager::sharedManager()->discardAllAlerts();
        screen->local = c.local;
        neighbours->playCardDone = c.cardDone;
        auto v = video("movie.mp4");
        if (c.local) {
            // On a local screen the video is a file of the phone.
            const std::string folder = playbacktest::SongLibrary::shared().folder.path();
            v = VLVideoItem::itemWithDictionary(pf::Dictionary{
                {"url", pftest::musicFile(folder, "movie.mp4")}, {"title", "movie.mp4"}, {"size", 1000ULL}});
        }
        auto player = playUntilPrepared(v);
        ASSERT_NE(player, nullptr);
        // Cleared after the movie is prepared, so the calls made at its start, such as stopping
        // discovery, do not mix with those of the dismissal.
        neighbours->calls.clear();
        remote->calls.clear();
        delegate->setResetSkippedByMoviePlayer(c.resetSkipped);
        userExits(player);
        // Compares the whole list, so an extra call, a missing one or a changed order fails.
        EXPECT_EQ(neighbours->calls, c.calls);
        // The relay manager's discovery comes back with the others on device content.
        EXPECT_EQ(std::count(remote->calls.begin(), remote->calls.end(), "startDiscovery"), c.local ? 0 : 1);
        EXPECT_EQ(alertsTagged(kVLAlertTagReestablishingConnection), c.resetSkipped ? 1 : 0);
        // The flag must be down after the dismissal in every case; left up, it would raise the
        // reconnection alert again after the next movie.
        EXPECT_FALSE(delegate->resetSkippedByMoviePlayer());
        screen->presenter->dismissViewControllerAnimated(false);
        screen->calls.clear();
    }
}

TEST_F(VideoClosingTest, APlaylistWaitingForTheWakeUpResumesNothingYet) {
    // Nothing resumes when the playlist waits for the device's wake-up answer either.
    select({video("cut.mp4"), video("movie.mp4")});
    ASSERT_TRUE(videos()->startPlaylistPlayback());
    ASSERT_TRUE(untilStarted());
    // Cleared before the second in which cut.mp4 fails, so what follows comes from that failure
    // and not from the start.
    neighbours->calls.clear();
    advance(1);
    EXPECT_TRUE(videos()->isWaitingToPlayNextVideo);
    // (The wake-up ping's own answer may restart listening; casting and uploads wait for the next video.)
    auto& calls = neighbours->calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "castDiscovery"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "uploads"), 0);
    // The card is not held back by the wait: it is completed once, although casting and uploads
    // stay off.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "card 9 done"), 1);
    // The overlay stays because another video is due; when cut.mp4 is played alone, the failure
    // removes it.
    EXPECT_NE(videos()->topSpinnerView, nullptr);
}

class VideoLessonTest : public VideoClosingTest {
protected:
    void SetUp() override {
        VideoClosingTest::SetUp();
        // The devices' demo video sits in their "Sample" folder.
        const std::string folder = playbacktest::SongLibrary::shared().folder.path();
        pf::FileManager::defaultManager()->createDirectoryAtPath(pftest::musicFile(folder, "Sample"), true);
        const std::string demo = pftest::musicFile(folder, "Sample/demo.mp4");
        // The song folder is shared between tests, so the copy is made once and later set-ups find
        // it there.
        if (!pf::FileManager::defaultManager()->fileExistsAtPath(demo))
            pftest::writeFile(demo, pftest::readFile(pftest::musicFile(folder, "movie.mp4")));
        // The demo name is global to the program. The old one is remembered here and put back in
        // TearDown, so later tests do not take "demo.mp4" for the demo video.
        demoName = mossvaleVideoName();
        setMossvaleVideoName("demo.mp4");
        delegate->setNeighbours(lessonNeighbours);
        // Proves that the delegate uses the double's screen; otherwise the lesson counts would
        // stay at 0 and the tests expecting none would pass for nothing.
        ASSERT_EQ(delegate->gettingStartedViewController(), lessonNeighbours->screen);
    }
    void TearDown() override {
        setMossvaleVideoName(demoName);
        VideoClosingTest::TearDown();
    }
    int lessons() const { return lessonNeighbours->screen->lessons; }

    std::shared_ptr<LessonNeighbours> lessonNeighbours = std::make_shared<LessonNeighbours>();
    std::string demoName;
};

TEST_F(VideoLessonTest, TheNextLessonFollowsTheDemoVideoOnlyInTheFlow) {
    struct Case {
        const char* name;
        const char* file;
        bool inFlow;
        int lessons;
    };
    // A lesson needs both the demo file and the flow. Each of the last two rows takes away one of
    // these conditions.
    const Case cases[] = {
        {"the demo video", "Sample/demo.mp4", true, 1},
        {"another video", "movie.mp4", true, 0},
        {"the demo video out of the flow", "Sample/demo.mp4", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One screen serves all rows, so its flow and its count are set anew for each.
        lessonNeighbours->screen->during = c.inFlow;
        lessonNeighbours->screen->lessons = 0;
        auto player = playUntilPrepared(video(c.file));
        ASSERT_NE(player, nullptr);
        userExits(player);
        advance(1.5);
        // At 1.5 s after the exit the lesson must not have come yet, even in the row that expects
        // it.
        EXPECT_EQ(lessons(), 0);
        advance(0.1);
        // At 1.6 s it is there, which places the delay between 1.5 and 1.6 s.
        EXPECT_EQ(lessons(), c.lessons);
        advance(5);
        // Five more seconds show that the lesson is asked for once and not repeated.
        EXPECT_EQ(lessons(), c.lessons);
        screen->presenter->dismissViewControllerAnimated(false);
        screen->calls.clear();
    }
}

TEST_F(VideoLessonTest, APlaylistGoingOnAfterTheDemoVideoWaitsWithTheLesson) {
    select({video("Sample/demo.mp4"), video("movie.mp4")});
    ASSERT_TRUE(videos()->startPlaylistPlayback());
    ASSERT_TRUE(untilStarted());
    advance(1);
    ASSERT_NE(videos()->movieplayerVC, nullptr);
    auto player = videos()->movieplayerVC->moviePlayer();
    // The reason is PlaybackEnded, not a user's exit, so the playlist moves on instead of ending.
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        pf::MPMoviePlayerPlaybackDidFinishNotification, player,
        pf::Dictionary{{pf::MPMoviePlayerPlaybackDidFinishReasonUserInfoKey,
                        static_cast<long>(pf::MovieFinishReason::PlaybackEnded)}});
    ASSERT_TRUE(videos()->playlistPlay);
    advance(3);
    // Three seconds is well past the 1.6 s by which a lesson follows a single demo video, so the 0
    // means it was withheld and not merely late.
    EXPECT_EQ(lessons(), 0);
}

TEST_F(VideoLessonTest, ClosingTheOverlayOnTheDemoVideoMovesToTheLessonSooner) {
    auto player = playUntilPrepared(video("Sample/demo.mp4"));
    ASSERT_NE(player, nullptr);
    tapClose();
    advance(0.45);
    // After the close button the wait is shorter: nothing at 0.45 s, the lesson by 0.55 s.
    EXPECT_EQ(lessons(), 0);
    advance(0.1);
    EXPECT_EQ(lessons(), 1);
    // The player it closed ends no second time.
    advance(5);
    // The 1.6 s of the ordinary exit have long passed by now, so a second end reported for the
    // closed player would have raised the count to 2.
    EXPECT_EQ(lessons(), 1);
}

}  // namespace
