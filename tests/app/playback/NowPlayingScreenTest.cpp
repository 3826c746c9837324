// The now-playing screen against the music engine playing songs of the
// simulated device on the manual clock: what it shows by key-value
// observation, transport, the position slider, repeat and shuffle, route
// changes, and, while a TV of the in-memory casting network plays the
// engine's songs, the device's progress, volume, buffering bar and finished
// state.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "app/casting/VLStreamingManager.h"
#include "app/core/VLLogSink.h"
#include "app/playback/PlaybackTestSupport.h"
#include "app/playback/VLNowPlayingViewControlleriPhone.h"
#include "app/playback/VLPlaybackScreens.h"
#include "app/toolkit/VLScreenRouterServices.h"
#include "app/toolkit/VLBackgroundPlaybackServices.h"
#include "app/toolkit/VLIndeterminateProgressView.h"
#include "platform/foundation/Timer.h"
#include "platform/media/AudioSession.h"
#include "platform/media/VolumeView.h"
#include "platform/media/casting/CastingDeviceModel.h"
#include "platform/media/casting/DiscoveryManager.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "support/DrawnImages.h"
#include "tests/app/casting/StreamingTestSupport.h"
#include "tests/app/playback/PlaybackScreensTestSupport.h"
#include "tests/app/toolkit/ToolkitSnapshots.h"

namespace {

using namespace playbacktest;

// Takes the place of the app's log sink for a test and keeps the message texts in the order they
// arrive. The two integers are dropped, so tests can check wording but not those values.
class NowPlayingLogLines : public VLLogSink {
public:
    std::vector<std::string> lines;
    void log(int, int, const std::string& message) override { lines.push_back(message); }
};

// Stands in for the screen's owner. It counts the presses and answers true without dismissing
// anything, so a test can tell a press handed to the delegate from one the screen acts on itself.
class NowPlayingDelegate : public VLNowPlayingViewControlleriPhoneDelegate {
public:
    int done = 0;
    bool doneButtonWasPressed() override {
        ++done;
        return true;
    }
};

// Fixture for the tests below. It adds a casting manager, a log sink and a window to the engine
// that EngineTest sets up; a test starts a song or a cast first if it needs one, then calls
// show().
class NowPlayingScreenTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        playscreenstest::registerPlaybackImages();
        // The device model and the discovery manager are shared by the whole process, so devices
        // and calls left by an earlier test are cleared before the casting manager is made.
        pf::CastingDeviceModel::shared().reset();
        pf::DiscoveryManager::shared()->reset();
        cast = VLStreamingManager::create(std::make_shared<streamingtest::RecordingStreamingNeighbours>());
        VLPlaybackStreamingManagerProvider::setCurrent(cast);
        VLServiceProvider<VLLogSink>::setCurrent(log);
        // The root is an empty controller whose only job is to present the now-playing screen, so
        // dismissing that screen leaves the root with nothing presented.
        window = pf::UITestDriver::showRoot(std::make_shared<pf::ViewController>());
    }
    void TearDown() override {
        // The screen goes first, while the engine, the casting manager and the providers it works
        // with are still in place. The window is checked because it is still null if SetUp stopped
        // early.
        if (window && window->rootViewController()->presentedViewController())
            window->rootViewController()->dismissViewControllerAnimated(false);
        pf::test::runUntilIdle();
        screen.reset();
        // Providers outlive the fixture, so each is emptied here. The background and router
        // providers are not set by SetUp; they are cleared too, so that nothing installed during a
        // test reaches the next one.
        VLServiceProvider<VLLogSink>::setCurrent(nullptr);
        VLBackgroundPlaybackServicesProvider::setCurrent(nullptr);
        VLScreenRouterServicesProvider::setCurrent(nullptr);
        VLPlaybackStreamingManagerProvider::setCurrent(nullptr);
        // Discovery is stopped before the last reference held here is dropped and before the
        // shared discovery manager is reset.
        if (cast) cast->stopDiscovery();
        cast.reset();
        pf::DiscoveryManager::shared()->reset();
        pf::CastingDeviceModel::shared().reset();
        window.reset();
        pf::UITestDriver::reset();
        // The base fixture was set up first and is taken down last, after everything that was
        // built on top of it.
        EngineTest::TearDown();
    }

    // Returns with the song settled in the engine. A fatal assertion leaves only this helper, not
    // the test, so callers wrap the call in ASSERT_NO_FATAL_FAILURE; the other helpers that assert
    // need the same.
    void playSong(const pf::Dictionary& song) {
        delegate->shouldResumeMusic = true;
        delegate->playMusicItem(pf::Value(song));
        ASSERT_TRUE(settle());
    }
    // Presents without animation and runs the pending work, so the screen's labels and buttons can
    // be read as soon as this returns.
    void show() {
        screen = VLNowPlayingViewControlleriPhone::create();
        window->rootViewController()->presentViewController(screen, false);
        pf::test::runUntilIdle();
    }
    static std::string text(const std::shared_ptr<pf::Label>& label) { return label ? label->text() : "<none>"; }

    // ---- A TV the engine's songs are cast to
    void answerTV(const std::string& prefix, bool ok = true) {
        // Completing a request fails when none with this prefix is waiting, so this line also
        // proves that the request was sent. The prefix starts with the device name, as in "Den:
        // connect".
        ASSERT_TRUE(pf::CastingDeviceModel::shared().complete(prefix, ok)) << prefix;
        pf::test::runUntilIdle();
    }
    // Goes through the whole connection: the device is added, discovery finds it, the connection
    // is requested and the device answers. Only after that answer is the manager expected to be
    // connected.
    void connectTV(std::set<std::string> caps = pf::CastingDeviceModel::fullCapabilities()) {
        tv = pf::CastingDeviceModel::shared().addDevice("Den", "webOS TV", {pf::kWebOSTVService}, std::move(caps));
        cast->startDiscovery();
        pf::test::runUntilIdle();
        cast->connectToDevice(tv);
        ASSERT_NO_FATAL_FAILURE(answerTV("Den: connect"));
        ASSERT_TRUE(cast->isConnected());
        // The engine hands its songs to casting from now on.
        streaming->connected = true;
    }
    /// The engine's song list set up as casting leaves it, its first song cast to the TV.
    void castSongs(int count) {
        // The list, index and current item are set directly rather than by playing, so the phone's
        // player is not started. The count must be at least 1, because entry 0 is read below.
        delegate->setPlayMode(1);
        delegate->playlist = songList(count);
        delegate->currentItemIndex = 0;
        // An entry that is not a dictionary is replaced by an empty one, so the null pointer is
        // not dereferenced.
        delegate->setMediaItem((*delegate->playlist)[0].dictionary() ? *(*delegate->playlist)[0].dictionary()
                                                                     : pf::Dictionary());
        cast->streamSong(delegate->mediaItem(), 0);
        ASSERT_NO_FATAL_FAILURE(answerTV("Den: playMedia"));
        // The TV reports that it plays only after it has accepted the song, so a test starts from
        // a cast that is under way.
        tv->reportPlayState(pf::MediaControlPlayState::Playing);
        pf::test::runUntilIdle();
        // Connecting and the first cast are wiped from the log, so tvCalls counts only what
        // happens after this set-up. A later count of 1 for playMedia therefore means one new
        // cast.
        pf::CastingDeviceModel::shared().clearLog();
    }
    long tvCalls(const std::string& what) const {
        long n = 0;
        // Searching from position 0 matches only at the start of an entry, and each match adds 1.
        // The match is by prefix: "play" would count a playMedia call as well as a play call.
        for (const auto& c : pf::CastingDeviceModel::shared().callLog()) n += c.rfind("Den: " + what, 0) == 0;
        return n;
    }
    // Answers the progress requests that are waiting with the given values in seconds. It sends no
    // request itself, so the screen must have asked first, which is why callers advance the clock
    // before it.
    void answerProgress(double position, double duration) {
        tv->setReportedPosition(position);
        tv->setReportedDuration(duration);
        auto& model = pf::CastingDeviceModel::shared();
        // Position and duration are separate requests. The loop answers one at a time and runs the
        // pending work, which also catches a request that an answer sets off, and ends when
        // neither kind is waiting.
        while (model.complete("Den: getPosition", true) || model.complete("Den: getDuration", true))
            pf::test::runUntilIdle();
    }

    // Built with the fixture object, so it already exists when SetUp hands it to the provider.
    std::shared_ptr<NowPlayingLogLines> log = std::make_shared<NowPlayingLogLines>();
    std::shared_ptr<VLStreamingManager> cast;
    // Null until a test adds the device, through connectTV or by itself.
    pf::SimulatedConnectableDevicePtr tv;
    std::shared_ptr<pf::Window> window;
    // A strong reference: the screen outlives its dismissal until this is reset, which lets tests
    // look at it after it has gone.
    std::shared_ptr<VLNowPlayingViewControlleriPhone> screen;
};

TEST_F(NowPlayingScreenTest, ItShowsTheEnginesSongAndFollowsItsPlayTime) {
    ASSERT_NO_FATAL_FAILURE(playSong(songNamed("long.wav", 30)));
    ASSERT_NO_FATAL_FAILURE(show());
    EXPECT_EQ(text(screen->titleTextLabel), "long");
    EXPECT_EQ(text(screen->artistNameTextLabel), "Artist");
    EXPECT_EQ(text(screen->albumNameLabel), "Album");
    EXPECT_EQ(screen->title(), "Now Playing");
    EXPECT_EQ(screen->navigationBar->topItem()->title(), "Now Playing");
    // The button shows what a tap would do, so a playing song has the pause image.
    EXPECT_EQ(playscreenstest::imageName(screen->playButton), "media-pauseIcon");
    EXPECT_EQ(playscreenstest::imageName(screen->playButton, pf::kControlStateHighlighted), "media-pauseIcon_h");
    EXPECT_FALSE(screen->volumView->isHidden());
    EXPECT_EQ(screen->volumView->routeButtonImageForState(pf::kControlStateNormal)->name(), "icon-airplay");
    EXPECT_EQ(screen->volumView->routeButtonImageForState(pf::kControlStateSelected)->name(), "icon-airplay-on");
    EXPECT_TRUE(screen->streamingDeviceView->isHidden());
    EXPECT_TRUE(screen->indeterminateProgressView()->isHidden()) << "no device: no buffering bar";
    // A null timer is the normal state here, because progress of a song on the phone comes from
    // observing the engine and not from polling a device.
    EXPECT_FALSE(screen->updateStreamTimer()) << "the progress timer is the casting one";

    advance(4);
    EXPECT_EQ(text(screen->progressTextLabel), "0:04");
    EXPECT_EQ(text(screen->durationTextLabel), "0:30");
    // The slider runs from 0 to 1 as a share of the duration: 4 / 30 is about 0.133. The tolerance
    // of 0.02 allows 0.6 s of this song.
    EXPECT_NEAR(screen->progressSlider->value(), 4.0 / 30, 0.02);

    // A new title from the engine reaches the labels through observation.
    delegate->setMediaTitle(std::string("Renamed"));
    pf::test::runUntilIdle();
    EXPECT_EQ(text(screen->titleTextLabel), "Renamed");
}

TEST_F(NowPlayingScreenTest, TheSliderPreviewsWhileHeldAndTheReleaseSeeksThePlayer) {
    ASSERT_NO_FATAL_FAILURE(playSong(songNamed("long.wav", 30)));
    ASSERT_NO_FATAL_FAILURE(show());
    // Touch down marks the slider as held. The events are sent by hand so that the state can be
    // checked between press, drag and release.
    screen->progressSlider->sendActionsForControlEvents(pf::kControlEventTouchDown);
    EXPECT_TRUE(screen->isSeekSliderMoving());
    screen->progressSlider->setValue(0.5);
    screen->progressSlider->sendActionsForControlEvents(pf::kControlEventValueChanged);
    // Half of 30 s is 15 s, and the label previews it before any seek has taken place.
    EXPECT_EQ(text(screen->progressTextLabel), "0:15");
    advance(1);
    // One second of play would move the slider by 1 / 30, about 0.033, far more than this
    // tolerance, so an update during the hold would be caught.
    EXPECT_NEAR(screen->progressSlider->value(), 0.5, 1e-9) << "held: the play time does not move it";
    screen->progressSlider->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    pf::test::runUntilIdle();
    EXPECT_FALSE(screen->isSeekSliderMoving());
    // Without the seek the player would be at about 1 s, so 15 can only come from the release.
    EXPECT_NEAR(delegate->mediaPlayer()->currentTime().seconds(), 15, 0.5);
    advance(2);
    EXPECT_NEAR(delegate->mediaPlayer()->currentTime().seconds(), 17, 0.5) << "it plays on from there";
}

TEST_F(NowPlayingScreenTest, PlayPausesAndAPausedSongAtItsEndStartsAgainFromZero) {
    ASSERT_NO_FATAL_FAILURE(playSong(songNamed("long.wav", 30)));
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_TRUE(pf::UITestDriver::tap(screen->playButton));
    EXPECT_TRUE(delegate->isPaused());
    EXPECT_FALSE(delegate->shouldResumeMusic);
    EXPECT_EQ(playscreenstest::imageName(screen->playButton), "media-play");
    // The song is already paused, so it stays at its end rather than going on to another one. The
    // play time is then set to the full 30 s as well, which is the state the next tap has to
    // recognise.
    delegate->seekToTime(30);
    pf::test::runUntilIdle();
    delegate->setMediaPlaytime(30);
    ASSERT_TRUE(pf::UITestDriver::tap(screen->playButton));
    pf::test::runUntilIdle();
    EXPECT_TRUE(delegate->isPlaying());
    EXPECT_TRUE(delegate->shouldResumeMusic);
    // Simply resuming would leave the player at 30, so a time near zero shows that it was sent
    // back to the start.
    EXPECT_LT(delegate->mediaPlayer()->currentTime().seconds(), 0.5);
    EXPECT_EQ(playscreenstest::imageName(screen->playButton), "media-pauseIcon");
}

// What a person sees: the transport's glyphs drawn where its buttons stand,
// pause while playing and play once paused, and no button drawing nothing.
TEST_F(NowPlayingScreenTest, TheTransportButtonsShowTheirGlyphs) {
    ASSERT_NO_FATAL_FAILURE(playSong(songNamed("long.wav", 30)));
    ASSERT_NO_FATAL_FAILURE(show());
    // Draws the screen and returns, for each named image found in the drawing, how well it
    // matched. It is used once while playing and once while paused.
    auto glyphs = [&](const char* snapshot) {
        pf::View& root = *screen->view();
        const double scale = pf::Screen::mainScreen()->scale();
        auto drawn = pf::snapshotView(root, scale);
        EXPECT_TRUE(drawn);
        // A fatal assertion cannot be used in a lambda that returns a value, so a failed drawing
        // is reported above and an empty map is returned.
        if (!drawn) return std::map<std::string, double>{};
        toolkit_test::keepImage(*drawn, snapshot);
        std::map<std::string, double> shown;
        // The same image may be found more than once. A new entry starts at 0 and the largest
        // match is kept, so one good drawing is enough.
        for (const auto& image : drawntest::shownNamedImages(root, *drawn, scale))
            shown[image.name] = std::max(shown[image.name], image.matched);
        EXPECT_EQ(drawntest::emptyButtons(root).size(), 0u) << snapshot << ": buttons that draw nothing";
        return shown;
    };
    auto playing = glyphs("now-playing-playing");
    // Looking up a name that was not found gives 0, so a missing glyph fails the 0.9 limit just as
    // a badly drawn one does.
    for (const char* name : {"media-pauseIcon", "media-previous", "media-next"})
        EXPECT_GE(playing[name], 0.9) << name << " is not drawn where its button stands";
    EXPECT_EQ(playing.count("media-play"), 0u);
    ASSERT_TRUE(pf::UITestDriver::tap(screen->playButton));
    pf::test::runUntilIdle();
    auto paused = glyphs("now-playing-paused");
    EXPECT_GE(paused["media-play"], 0.9);
    EXPECT_EQ(paused.count("media-pauseIcon"), 0u);
}

TEST_F(NowPlayingScreenTest, RepeatCyclesOffAllOneOffAndShuffleIsHiddenForGroups) {
    ASSERT_NO_FATAL_FAILURE(playSong(songNamed("long.wav", 30)));
    ASSERT_NO_FATAL_FAILURE(show());
    EXPECT_EQ(playscreenstest::imageName(screen->repeatButton), "media-repeat");
    // Each row is the state after one more tap, starting from mode 0: the taps give 1, 2 and then
    // 0 again, so the last row checks that the cycle wraps round.
    const struct {
        long mode;
        const char* normal;
        const char* highlighted;
    } cycle[] = {{1, "media-repeat_h", "media-repeat_tapped"},
                 {2, "media-repeat_one_h", "media-repeat_one_tapped"},
                 {0, "media-repeat", "media-repeat_tapped"}};
    for (const auto& step : cycle) {
        ASSERT_TRUE(pf::UITestDriver::tap(screen->repeatButton));
        EXPECT_EQ(delegate->repeatMode(), step.mode);
        EXPECT_EQ(playscreenstest::imageName(screen->repeatButton), step.normal);
        EXPECT_EQ(playscreenstest::imageName(screen->repeatButton, pf::kControlStateHighlighted), step.highlighted);
    }

    EXPECT_FALSE(screen->shufleButton->isHidden());
    EXPECT_EQ(playscreenstest::imageName(screen->shufleButton), "media-shuffle");
    ASSERT_TRUE(pf::UITestDriver::tap(screen->shufleButton));
    EXPECT_TRUE(delegate->shuffleMode);
    EXPECT_EQ(playscreenstest::imageName(screen->shufleButton), "media-shuffle_h");
    EXPECT_EQ(playscreenstest::imageName(screen->shufleButton, pf::kControlStateHighlighted), "media-shuffle_tapped");
    // Modes 0 and 1 keep the button and 2 to 5 hide it. The button is refreshed by a direct call
    // after each change, so this checks the rule itself and not how the screen learns of a new
    // mode.
    for (long mode : {0L, 1L, 2L, 3L, 4L, 5L}) {
        delegate->setPlayMode(mode);
        screen->updateShuffleButton();
        EXPECT_EQ(screen->shufleButton->isHidden(), mode >= 2) << "play mode " << mode;
    }
}

TEST_F(NowPlayingScreenTest, RouteChangesAreLoggedAndALostOutputShowsThePlayImage) {
    // The base screen's audio handling reaches the engine, as at launch.
    delegate->installScreenServices();
    ASSERT_NO_FATAL_FAILURE(playSong(songNamed("long.wav", 30)));
    ASSERT_NO_FATAL_FAILURE(show());
    // Pairs each reason code with its log line. Code 2, the lost output, has to stay last: the
    // checks after the loop read the paused state it leaves behind.
    const std::pair<long, const char*> reasons[] = {
        {1, "A preferred new audio output path is now available."},
        {3, "The category of the session object changed."},
        {4, "The output route was overridden by the app."},
        {6, "The route changed when the device woke up from sleep."},
        {7, "The route changed because no suitable route is now available for the specified category."},
        {0, "The reason for the change is unknown."},
        {2, "The previous audio output path is no longer available."},
    };
    for (const auto& [reason, line] : reasons) {
        // Cleared for every reason, so a line logged for an earlier one cannot satisfy the search
        // below. The search accepts other lines around the expected one.
        log->lines.clear();
        pf::AudioSession::sharedInstance()->postRouteChange(reason);
        pf::test::runUntilIdle();
        EXPECT_NE(std::find(log->lines.begin(), log->lines.end(), line), log->lines.end()) << reason;
    }
    // The lost output paused the engine (the base screen's doing); the play image shows.
    EXPECT_TRUE(delegate->isPaused());
    EXPECT_EQ(playscreenstest::imageName(screen->playButton), "media-play");

    // Off screen the screen does not listen.
    window->rootViewController()->dismissViewControllerAnimated(false);
    pf::test::runUntilIdle();
    // The loop has already posted reason 1 once, so the log is emptied before it is posted again;
    // a count of zero then speaks only for the time off screen.
    log->lines.clear();
    pf::AudioSession::sharedInstance()->postRouteChange(1);
    pf::test::runUntilIdle();
    EXPECT_EQ(std::count(log->lines.begin(), log->lines.end(), "A preferred new audio output path is now available."),
              0);
}

TEST_F(NowPlayingScreenTest, DoneAsksTheDelegateOrDismissesTheScreen) {
    ASSERT_NO_FATAL_FAILURE(playSong(songNamed("long.wav", 30)));
    ASSERT_NO_FATAL_FAILURE(show());
    auto owner = std::make_shared<NowPlayingDelegate>();
    screen->setDelegate(owner);
    screen->doneButtonPressed();
    // The delegate took the press, so the screen must stay presented; closing it is left to the
    // delegate.
    EXPECT_EQ(owner->done, 1);
    EXPECT_TRUE(window->rootViewController()->presentedViewController());
    // With no delegate the screen dismisses itself. The clock is advanced before the check to give
    // the dismissal time to finish.
    screen->setDelegate(nullptr);
    screen->doneButtonPressed();
    advance(1);
    EXPECT_FALSE(window->rootViewController()->presentedViewController());
}

TEST_F(NowPlayingScreenTest, ADurationOfZeroOrNotANumberReadsZero) {
    ASSERT_NO_FATAL_FAILURE(show());
    // NaN is tested beside zero because it is not equal to zero and fails every ordering
    // comparison, so a plain test for zero would let it through into the division and the time
    // text.
    for (double duration : {0.0, std::numeric_limits<double>::quiet_NaN()}) {
        delegate->setMediaDuration(duration);
        delegate->setMediaPlaytime(0);
        pf::test::runUntilIdle();
        EXPECT_EQ(text(screen->progressTextLabel), "0:00");
        EXPECT_EQ(text(screen->durationTextLabel), "0:00");
        EXPECT_EQ(screen->progressSlider->value(), 0);
    }
    // The engine reports a play time beyond a duration it does not know.
    delegate->setMediaDuration(std::numeric_limits<double>::quiet_NaN());
    // Dividing 12 by NaN gives NaN, which must not reach the slider; it is expected at exactly 0.
    delegate->setMediaPlaytime(12);
    pf::test::runUntilIdle();
    EXPECT_EQ(screen->progressSlider->value(), 0);
    EXPECT_EQ(text(screen->durationTextLabel), "0:00");
}

TEST_F(NowPlayingScreenTest, TheCastButtonShowsWhileDevicesAreAroundAndTellsTheConnection) {
    ASSERT_NO_FATAL_FAILURE(playSong(songNamed("long.wav", 30)));
    ASSERT_NO_FATAL_FAILURE(show());
    // Discovery has not run yet and no device is known, so the bar has no button.
    EXPECT_TRUE(screen->navigationBar->topItem()->rightBarButtonItems().empty());
    tv = pf::CastingDeviceModel::shared().addDevice("Den", "webOS TV", {pf::kWebOSTVService},
                                                    pf::CastingDeviceModel::fullCapabilities());
    cast->startDiscovery();
    pf::test::runUntilIdle();
    ASSERT_EQ(screen->navigationBar->topItem()->rightBarButtonItems().size(), 1u);
    EXPECT_EQ(screen->chromecastBarButton->image()->name(), "cast_off");
    // Asking to connect is not enough: the device has to answer before the image is expected to
    // change to the connected one.
    cast->connectToDevice(tv);
    ASSERT_NO_FATAL_FAILURE(answerTV("Den: connect"));
    EXPECT_EQ(screen->chromecastBarButton->image()->name(), "cast_on");
    // The casting panel and the phone's volume view trade places: one is shown while the other is
    // hidden.
    EXPECT_FALSE(screen->streamingDeviceView->isHidden()) << "the casting panel";
    EXPECT_TRUE(screen->volumView->isHidden());
    EXPECT_EQ(text(screen->streamingDeviceLabel), "Now Streaming");
}

// ---- Casting to a TV

TEST_F(NowPlayingScreenTest, WhileCastingTheTimerShowsTheDevicesProgressAndTheBufferingBar) {
    ASSERT_NO_FATAL_FAILURE(connectTV());
    ASSERT_NO_FATAL_FAILURE(castSongs(3));
    ASSERT_NO_FATAL_FAILURE(show());
    EXPECT_FALSE(screen->streamingDeviceView->isHidden());
    EXPECT_TRUE(screen->volumView->isHidden());
    EXPECT_FALSE(screen->streamingVolumeSlider->isHidden());
    EXPECT_FALSE(screen->streamingVolumeSlider->isContinuous());
    EXPECT_EQ(text(screen->hintUserToUseRemoteControlerLabel), "Use your Den remote to control playback");
    ASSERT_TRUE(screen->updateStreamTimer());

    // One second lets the timer ask the device, the answers are then given, and a further second
    // lets the screen show them.
    advance(1);
    answerProgress(64.9, 3725);
    advance(1);
    // A reported 64.9 s reads 1:05. The duration of 3725 s is 3600 + 120 + 5, so it gains an hours
    // field and reads 1:02:05.
    EXPECT_EQ(text(screen->progressTextLabel), "1:05");
    EXPECT_EQ(text(screen->durationTextLabel), "1:02:05");
    EXPECT_FALSE(screen->indeterminateProgressView()->isHidden() && screen->progressSlider->isHidden());

    // The device stalls: the bar replaces the slider until it plays again.
    tv->reportPlayState(pf::MediaControlPlayState::Buffering);
    pf::test::runUntilIdle();
    advance(1);
    EXPECT_FALSE(screen->indeterminateProgressView()->isHidden());
    EXPECT_TRUE(screen->progressSlider->isHidden());
    tv->reportPlayState(pf::MediaControlPlayState::Playing);
    pf::test::runUntilIdle();
    advance(1);
    EXPECT_TRUE(screen->indeterminateProgressView()->isHidden());
    EXPECT_FALSE(screen->progressSlider->isHidden());

    // Paused on the device: the play image and no timer.
    tv->reportPlayState(pf::MediaControlPlayState::Paused);
    pf::test::runUntilIdle();
    EXPECT_EQ(playscreenstest::imageName(screen->playButton), "media-play");
    // A paused device makes no progress, so the polling timer is dropped until it plays again.
    EXPECT_FALSE(screen->updateStreamTimer());
    ASSERT_TRUE(pf::UITestDriver::tap(screen->playButton));
    EXPECT_EQ(tvCalls("play"), 1) << "resumed on the device, not on the phone";
    // The phone's own player must stay silent; the tap resumes the song on the TV only.
    EXPECT_FALSE(delegate->isPlaying());
}

TEST_F(NowPlayingScreenTest, TheDeviceVolumeSliderSetsTheVolumeAndFollowsTheDevice) {
    ASSERT_NO_FATAL_FAILURE(connectTV());
    ASSERT_NO_FATAL_FAILURE(castSongs(1));
    ASSERT_NO_FATAL_FAILURE(show());
    screen->streamingVolumeSlider->setValue(0.4);
    // The event is sent by hand after the value is set, as a finger letting go would do, and must
    // lead to exactly one request to the TV.
    screen->streamingVolumeSlider->sendActionsForControlEvents(pf::kControlEventValueChanged);
    EXPECT_EQ(tvCalls("setVolume"), 1);
    // The reported 0.8 differs from the 0.4 set above, so the slider can only get there by
    // following the device.
    tv->reportVolume(0.8);
    pf::test::runUntilIdle();
    EXPECT_NEAR(screen->streamingVolumeSlider->value(), 0.8, 1e-6);
}

TEST_F(NowPlayingScreenTest, AFinishedSongIsCastAgainWithRepeatOneAndOtherwiseTheNextIsCast) {
    ASSERT_NO_FATAL_FAILURE(connectTV());
    ASSERT_NO_FATAL_FAILURE(castSongs(3));
    ASSERT_NO_FATAL_FAILURE(show());
    // Mode 2 is repeat one, the state behind the "one" images in the repeat test.
    delegate->setRepeatMode(2);
    tv->reportPlayState(pf::MediaControlPlayState::Finished);
    pf::test::runUntilIdle();
    EXPECT_EQ(tvCalls("playMedia"), 1) << "the same song again";
    // The last call must name the file of song 0, the one that has just ended, and not that of
    // song 1.
    EXPECT_NE(pf::CastingDeviceModel::shared().callLog().back().find(songFile(0)), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(answerTV("Den: playMedia"));

    delegate->setRepeatMode(0);
    // The next song is looked for in the engine's own casting calls, not in the TV's log, so this
    // record is emptied first.
    streaming->calls.clear();
    // The TV plays again before it reports a second end, so that end is a new change of state and
    // not a repeat of the first.
    tv->reportPlayState(pf::MediaControlPlayState::Playing);
    pf::test::runUntilIdle();
    tv->reportPlayState(pf::MediaControlPlayState::Finished);
    pf::test::runUntilIdle();
    ASSERT_FALSE(streaming->calls.empty()) << "the engine casts its next song";
    // The index was 0, so with repeat off the engine must move on to song 1 of the three.
    EXPECT_NE(streaming->calls.back().find(songFile(1)), std::string::npos) << streaming->calls.back();
    EXPECT_EQ(playscreenstest::imageName(screen->playButton), "media-play");
    EXPECT_TRUE(screen->streamingDeviceHasFinishedSinceLastUpdate());
}

TEST_F(NowPlayingScreenTest, TheTimerLetsTheScreenGo) {
    ASSERT_NO_FATAL_FAILURE(connectTV());
    ASSERT_NO_FATAL_FAILURE(castSongs(1));
    ASSERT_NO_FATAL_FAILURE(show());
    // Both the timer and the screen are watched through weak pointers, so the test does not itself
    // keep alive what it expects to go.
    std::weak_ptr<pf::Timer> timer = screen->updateStreamTimer();
    ASSERT_TRUE(timer.lock());
    std::weak_ptr<VLNowPlayingViewControlleriPhone> weak = screen;
    window->rootViewController()->dismissViewControllerAnimated(false);
    pf::test::runUntilIdle();
    EXPECT_FALSE(screen->updateStreamTimer()) << "stopped when the screen went";
    // Drops the fixture's own reference. Anything that still holds the screen now, such as a timer
    // callback, would keep it alive.
    screen.reset();
    // Two seconds give a timer that was still running the chance to fire before the screen is
    // checked.
    advance(2);
    EXPECT_FALSE(weak.lock());
}

}  // namespace
