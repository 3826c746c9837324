// The video remote over the streaming manager and a TV of the in-memory
// casting network: capability gating, the progress timer and the seek by
// slider, rewind and fast-forward, the finished state, the saved position
// and a change of device, on the manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/core/VLCacheManager.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageEffects.h"
#include "platform/ui/ImageView.h"
#include "app/playback/VLVideoRemoteStreamingViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UITestDriver.h"
#include "tests/app/playback/PlaybackScreensTestSupport.h"

namespace {

using namespace playscreenstest;
using streamingtest::devices;

// Works on a copy of the full set, so a test names just what its device lacks. A name that is not
// in the set is ignored by the erase.
std::set<std::string> videoRemoteCapsWithout(std::initializer_list<const char*> names) {
    auto caps = pf::CastingDeviceModel::fullCapabilities();
    for (const char* n : names) caps.erase(n);
    return caps;
}

// Tests call tvPlaying() before open(), because open() hands the screen the video that tvPlaying()
// cast. What the TV was asked stays pending until a test answers it, so a test decides when a
// command succeeds and can look at the state in between.
class VideoRemoteScreenTest : public PlaybackScreensTest {
protected:
    // The fixture's own reference goes first, so it cannot keep the screen alive past the base
    // fixture's teardown.
    void TearDown() override {
        remote.reset();
        PlaybackScreensTest::TearDown();
    }
    // Title and extension are set separately and the screen joins them to "Holiday.mp4". The
    // thumbnail is a percent-encoded path without a host, which the finished-state test later
    // matches against a full URL.
    std::shared_ptr<VLVideoItem> holidayVideo() {
        auto v = VLVideoItem::videoItem(main());
        v->setUrl("/v/holiday.mp4");
        v->setThumbUrl("/v/holiday%20cover.jpg");
        v->setTitle("Holiday");
        v->setExtensionName(".mp4");
        return v;
    }
    /// A TV of these capabilities playing the video cast to it.
    void tvPlaying(std::set<std::string> caps = pf::CastingDeviceModel::fullCapabilities()) {
        // The order matters: the TV must be discovered and connected before the cast, and the cast
        // stays open until playMedia is answered. The log is cleared at the end so that calls()
        // counts what the screen caused, not the setup.
        tv = devices().addDevice("Den", "webOS TV", {pf::kWebOSTVService}, std::move(caps));
        discover();
        connectTV(tv);
        video = holidayVideo();
        manager->streamVideo(video);
        answer("Den: playMedia", true);
        tv->reportPlayState(pf::MediaControlPlayState::Playing);
        settle();
        devices().clearLog();
    }
    // The item is set before the screen is presented, so it is in place when the view appears;
    // without it the screen knows just the device. A failed ASSERT leaves this helper but not its
    // caller, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void open(bool withItem = true) {
        auto board = pf::Storyboard::storyboardWithName(kVLRemoteStreamingStoryboardiPhone);
        ASSERT_TRUE(board);
        remote = std::dynamic_pointer_cast<VLVideoRemoteStreamingViewController>(
            board->instantiateViewControllerWithIdentifier(kVLVideoRemoteStreamingViewControllerStoryboardID));
        ASSERT_TRUE(remote);
        if (withItem) remote->setVideoItem(video);
        window->rootViewController()->presentViewController(remote, false);
        settle();
    }
    // Counts log entries that begin with the label, so "seek" also matches an entry with arguments
    // behind it. For the same reason "play" would match a playMedia entry; tvPlaying() has cleared
    // that one away. Calls to a device other than Den are not counted.
    long calls(const std::string& what) const {
        const std::string label = "Den: " + what;
        return std::count_if(devices().callLog().begin(), devices().callLog().end(),
                             [&](const std::string& c) { return c.rfind(label, 0) == 0; });
    }
    /// Answers what the TV was asked for the position and duration.
    void answerProgress(double position, double duration) {
        // Both values are set before any request is completed, so an answer never carries the
        // previous ones. The loop then goes on until neither kind of request is pending, which
        // also covers requests made while settling.
        tv->setReportedPosition(position);
        tv->setReportedDuration(duration);
        while (devices().complete("Den: getPosition", true) || devices().complete("Den: getDuration", true)) settle();
    }
    // Compares identity, so it needs a screen in remote: with none held and none presented, the
    // two null pointers would compare equal.
    bool remoteOpen() const { return window->rootViewController()->presentedViewController() == remote; }
    // Posts the notification directly instead of letting the TV report the state, because title
    // and thumbnail must be free to differ from the video that was cast. The clock then moves on
    // to give the screen time to close.
    void postFinished(const std::string& title, const std::string& thumbnail) {
        auto info = std::make_shared<VLStreamingMediaInfo>(title, std::nullopt, pf::URL::URLWithString(thumbnail),
                                                           std::vector<pf::ObjectPtr>{}, "video/mp4");
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            kVLStreamingDevicePlayStateChanged, info, pf::Dictionary{{kVLStreamingDevicePlayState, 5L}});
        pf::UITestDriver::advance(1.0);
    }

    pf::SimulatedConnectableDevicePtr tv;
    std::shared_ptr<VLVideoItem> video;
    // A strong reference, so tests can still read the screen's state after it was dismissed. The
    // test of the screen's lifetime has to reset it first.
    std::shared_ptr<VLVideoRemoteStreamingViewController> remote;
};

// One row of the capability table: what the TV lacks and what the screen must then look like.
struct VideoRemoteCapsCase {
    // Also becomes the suffix of the generated test name, so it must be unique and free of spaces
    // and punctuation.
    const char* name;
    std::vector<const char*> without;
    // Filled by position in the table, so a change of order here silently changes the meaning of
    // the rows. The seek, rewind and fast-forward flags speak of enabled controls, the others of
    // hidden ones.
    bool volumeHidden, seekEnabled, rewindEnabled, fastForwardEnabled, progressHidden, transportHidden;
};

class VideoRemoteCapsTest : public VideoRemoteScreenTest, public ::testing::WithParamInterface<VideoRemoteCapsCase> {};

// The capabilities are fixed when the TV is added, before the screen exists, so this covers the
// state a screen starts with. A change while it is open is covered by the device change test.
TEST_P(VideoRemoteCapsTest, TheDevicesCapabilitiesGateTheControls) {
    const auto& c = GetParam();
    auto caps = pf::CastingDeviceModel::fullCapabilities();
    for (const char* n : c.without) caps.erase(n);
    ASSERT_NO_FATAL_FAILURE(tvPlaying(caps));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(remote->movieFilenameLabel->text(), "Holiday.mp4");
    EXPECT_EQ(remote->volumeSlider->isHidden(), c.volumeHidden);
    EXPECT_EQ(remote->movieProgressSlider->isUserInteractionEnabled(), c.seekEnabled);
    EXPECT_EQ(remote->rewindButton->isEnabled(), c.rewindEnabled);
    EXPECT_EQ(remote->fastForwardButton->isEnabled(), c.fastForwardEnabled);
    EXPECT_EQ(remote->movieProgressSlider->isHidden(), c.progressHidden);
    EXPECT_EQ(remote->movieProgressLabel->isHidden(), c.progressHidden);
    EXPECT_EQ(remote->playButton->isHidden(), c.transportHidden);
    EXPECT_EQ(remote->rewindButton->isHidden(), c.transportHidden);
    // The hint takes the place of the transport buttons: it shows exactly when they are hidden.
    EXPECT_EQ(remote->hintUserToUseRemoteControlerLabel->isHidden(), !c.transportHidden);
    EXPECT_EQ(remote->streamingDeviceLabel->text(), "Playing on streaming device");
    EXPECT_EQ(remote->hintUserToUseRemoteControlerLabel->text(), "Use your Den remote to control playback");
    // Compares two truths rather than expecting a timer: where progress cannot be shown, as
    // without the duration capability, there must be no timer either.
    EXPECT_EQ(remote->updateStreamTimer() != nullptr, remote->canShowProgressInfo());
}

// GoogleTest finds this overload by the argument's type and prints the row's name in a failure
// message instead of the raw bytes of the struct.
void PrintTo(const VideoRemoteCapsCase& c, std::ostream* os) {
    *os << c.name;
}

// Hidden and enabled are independent. Without duration the progress slider is hidden yet still
// enabled, since seeking itself is supported. Without seek it stays visible but does not react,
// and rewind and fast-forward keep working. Without play state both the progress and the buttons
// go.
const VideoRemoteCapsCase kVideoRemoteCaps[] = {
    {"Everything", {}, false, true, true, true, false, false},
    {"NoVolume", {pf::kVolumeControlSet}, true, true, true, true, false, false},
    {"NoSeek", {pf::kMediaControlSeek}, false, false, true, true, false, false},
    {"NoSkipping", {pf::kMediaControlRewind, pf::kMediaControlFastForward}, false, true, false, false, false, false},
    {"NoDuration", {pf::kMediaControlDuration}, false, true, true, true, true, false},
    {"NoPlayState", {pf::kMediaControlPlayState}, false, true, true, true, true, true},
};
// Replaces the default numbering, so a failing row can be recognised and run by its name.
INSTANTIATE_TEST_SUITE_P(Caps, VideoRemoteCapsTest, ::testing::ValuesIn(kVideoRemoteCaps),
                         [](const auto& info) { return std::string(info.param.name); });

// Without an item the screen has no title of its own to compare, and progress is shown. The label
// is then changed by hand and the capabilities are evaluated again, as the visibility is not
// recomputed by the text change itself.
TEST_F(VideoRemoteScreenTest, AnotherVideosTitleKeepsTheProgressHidden) {
    ASSERT_NO_FATAL_FAILURE(tvPlaying());
    ASSERT_NO_FATAL_FAILURE(open(false));
    EXPECT_FALSE(remote->movieProgressSlider->isHidden()) << "the device's own media";
    remote->movieFilenameLabel->setText("Another.mp4");
    remote->updatePlayerCapabilities();
    EXPECT_TRUE(remote->movieProgressSlider->isHidden());
}

TEST_F(VideoRemoteScreenTest, TheTimesFollowTheDeviceAndStandStillAfterASeekUntilItFinished) {
    ASSERT_NO_FATAL_FAILURE(tvPlaying());
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(remote->movieProgressLabel->text(), "") << "cleared when shown";
    // Lets the screen's requests become pending; answerProgress() can complete only what has been
    // asked.
    pf::UITestDriver::advance(1.0);
    // Playing: a second after the answer the estimate is 65.9 s.
    answerProgress(64.9, 3725);
    pf::UITestDriver::advance(1.0);
    // 65.9 s is cut down to 65, one minute and five seconds, not rounded up to 1:06.
    EXPECT_EQ(remote->movieProgressLabel->text(), "1:05");
    // Despite the label's name this is the whole length: 3725 = 3600 + 2 * 60 + 5, hence 1:02:05,
    // whatever the position.
    EXPECT_EQ(remote->movieRemainingProgressLabel->text(), "1:02:05");
    EXPECT_NEAR(remote->movieProgressSlider->value(), 65.9 / 3725, 1e-3);

    // The three events come in the order of a real drag: touch, change of value, release. The
    // preview belongs to the change, the command to the release.
    remote->movieProgressSlider->sendActionsForControlEvents(pf::kControlEventTouchDown);
    remote->movieProgressSlider->setValue(0.5);
    remote->movieProgressSlider->sendActionsForControlEvents(pf::kControlEventValueChanged);
    // Half of 3725 s is 1862.5 s; 31 minutes are 1860 s, which leaves 2 whole seconds.
    EXPECT_EQ(remote->movieProgressLabel->text(), "31:02") << "the preview";
    remote->movieProgressSlider->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    // One seek for the whole drag; a command per change of value would flood the device.
    EXPECT_EQ(calls("seek"), 1);
    EXPECT_FALSE(remote->updateStreamTimer()) << "stopped until the seek finished";
    // The seek is still unanswered. A running estimate would have reached 31:05 by now, so an
    // unchanged label shows that the timer really stopped.
    pf::UITestDriver::advance(3.0);
    EXPECT_EQ(remote->movieProgressLabel->text(), "31:02") << "the times stand still";
    answer("Den: seek", true);
    ASSERT_TRUE(remote->updateStreamTimer()) << "the seek-finished notification restarts it";
}

TEST_F(VideoRemoteScreenTest, RewindAndFastForwardRepeatWhileHeldAndExcludeEachOther) {
    ASSERT_NO_FATAL_FAILURE(tvPlaying());
    ASSERT_NO_FATAL_FAILURE(open());
    remote->rewindButton->sendActionsForControlEvents(pf::kControlEventTouchDown);
    // The first command goes out on touch-down, without waiting for the repeat interval.
    EXPECT_EQ(calls("rewind"), 1);
    // Fast-forward while rewind is held does nothing.
    remote->fastForwardButton->sendActionsForControlEvents(pf::kControlEventTouchDown);
    // The release of the ignored button must not end the rewind either, so both halves of the
    // touch are sent before the state is checked.
    remote->fastForwardButton->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    EXPECT_EQ(calls("fastForward"), 0);
    EXPECT_TRUE(remote->isRewindButtonPressed());
    // Repeats fall due at 0.7, 1.4 and 2.1 s, which makes four calls with the first. The extra
    // 0.05 s keeps the check clear of the third tick, where rounding could decide.
    pf::UITestDriver::advance(0.7 * 3 + 0.05);
    EXPECT_EQ(calls("rewind"), 4) << "once, then every 0.7 s";
    remote->rewindButton->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    // Long enough for two more repeats, had the release left the timer running.
    pf::UITestDriver::advance(2.0);
    EXPECT_EQ(calls("rewind"), 4);
    EXPECT_FALSE(remote->isRewindButtonPressed());

    // The same exclusion the other way round: fast-forward is held and rewind is the one ignored.
    remote->fastForwardButton->sendActionsForControlEvents(pf::kControlEventTouchDown);
    remote->rewindButton->sendActionsForControlEvents(pf::kControlEventTouchDown);
    EXPECT_EQ(calls("fastForward"), 1);
    EXPECT_EQ(calls("rewind"), 4);
    pf::UITestDriver::advance(0.75);
    EXPECT_EQ(calls("fastForward"), 2);
    // Lifting the finger beside the button must end the repeat as well, or it would go on with no
    // finger down.
    remote->fastForwardButton->sendActionsForControlEvents(pf::kControlEventTouchUpOutside);
    EXPECT_FALSE(remote->seekingTimer());
}

TEST_F(VideoRemoteScreenTest, PlayStatesDriveThePlayButtonAndTheTimer) {
    ASSERT_NO_FATAL_FAILURE(tvPlaying());
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(imageName(remote->playButton), "media-pause-white");
    tv->reportPlayState(pf::MediaControlPlayState::Paused);
    settle();
    EXPECT_EQ(imageName(remote->playButton), "media-play-white");
    EXPECT_FALSE(remote->isMoviePlaying());
    EXPECT_FALSE(remote->updateStreamTimer());
    // The tap sends the command that fits the last reported state: play while paused here, pause
    // while playing at the end of the test.
    ASSERT_TRUE(pf::UITestDriver::tap(remote->playButton));
    EXPECT_EQ(calls("play"), 1) << "resumed";
    // Buffering counts as playing, so the button does not fall back to play, while the spinner
    // shows that the picture is waiting.
    tv->reportPlayState(pf::MediaControlPlayState::Buffering);
    settle();
    EXPECT_TRUE(remote->isMoviePlaying());
    EXPECT_TRUE(remote->castActivityIndicator->isAnimating());
    tv->reportPlayState(pf::MediaControlPlayState::Playing);
    settle();
    EXPECT_TRUE(remote->updateStreamTimer());
    ASSERT_TRUE(pf::UITestDriver::tap(remote->playButton));
    EXPECT_EQ(calls("pause"), 1);
}

// Title and thumbnail must both match. The first two posts get one of them wrong each; the third
// has both right, and its full URL is matched with the item's path alone.
TEST_F(VideoRemoteScreenTest, OnlyTheFinishedStateOfItsOwnVideoClosesTheScreen) {
    ASSERT_NO_FATAL_FAILURE(tvPlaying());
    ASSERT_NO_FATAL_FAILURE(open());
    postFinished("Another", "http://10.0.0.5/v/holiday%20cover.jpg");
    EXPECT_TRUE(remoteOpen()) << "another title";
    postFinished("Holiday", "http://10.0.0.5/v/other.jpg");
    EXPECT_TRUE(remoteOpen()) << "another thumbnail";
    postFinished("Holiday", "http://10.0.0.5/v/holiday%20cover.jpg");
    EXPECT_FALSE(remoteOpen());
}

TEST_F(VideoRemoteScreenTest, ThePositionIsSavedForTheVideoWhenTheScreenGoes) {
    ASSERT_NO_FATAL_FAILURE(tvPlaying());
    ASSERT_NO_FATAL_FAILURE(open());
    pf::UITestDriver::advance(1.0);
    answerProgress(42, 600);
    pf::UITestDriver::advance(1.0);
    // The tolerance allows for the estimate, which runs on from the answered 42 s while the movie
    // plays.
    ASSERT_NEAR(remote->moviePosition(), 42, 1.5);
    // Read directly before the tap, as the saved value is compared exactly below: no time may pass
    // between this reading and the saving.
    const double position = remote->moviePosition();
    ASSERT_TRUE(pf::UITestDriver::tapButton("Done"));
    pf::UITestDriver::advance(1.0);
    EXPECT_FALSE(remoteOpen());
    EXPECT_FALSE(remote->updateStreamTimer());
    EXPECT_DOUBLE_EQ(VLCacheManager::sharedInstance()->checkForProgressForVideoItem(video.get()), position);
}

// The first round has a video item and must close, since its video is not playing on the new
// device. The second has none and stays, showing the new device instead.
TEST_F(VideoRemoteScreenTest, ADeviceChangeClosesTheScreenOfAVideoItemAndKeepsTheOneWithout) {
    for (bool withItem : {true, false}) {
        SCOPED_TRACE(withItem ? "with a video item" : "without one");
        ASSERT_NO_FATAL_FAILURE(tvPlaying());
        ASSERT_NO_FATAL_FAILURE(open(withItem));
        // The device list, on top of the remote.
        remote->presentViewController(std::make_shared<pf::ViewController>(), false);
        settle();
        // Differs from Den in the volume control, so a hidden volume slider can come only from the
        // new device's capabilities.
        auto other = devices().addDevice("Loft", "webOS TV", {pf::kWebOSTVService},
                                         videoRemoteCapsWithout({pf::kVolumeControlSet}));
        discover();
        manager->connectToDevice(other);
        answer("Loft: connect", true);
        pf::UITestDriver::advance(1.0);
        EXPECT_EQ(remoteOpen(), !withItem);
        if (!withItem) {
            EXPECT_TRUE(remote->volumeSlider->isHidden()) << "the new device's capabilities";
            EXPECT_EQ(remote->movieProgressLabel->text(), "");
            // Only the round without an item still has a screen to dismiss.
            window->rootViewController()->dismissViewControllerAnimated(false);
        }
        // The next round adds a TV called Den again, so connection, network and discovery all have
        // to be emptied first.
        manager->disconnectFromDevice();
        settle();
        devices().reset();
        pf::DiscoveryManager::shared()->reset();
    }
}

TEST_F(VideoRemoteScreenTest, TheTimerLetsTheScreenGo) {
    ASSERT_NO_FATAL_FAILURE(tvPlaying());
    ASSERT_NO_FATAL_FAILURE(open());
    std::weak_ptr<VLVideoRemoteStreamingViewController> weak = remote;
    // Leaves the rewind held, so the repeat timer is running when the screen is dismissed. A timer
    // that owned its target would keep the screen alive.
    remote->rewindButton->sendActionsForControlEvents(pf::kControlEventTouchDown);
    window->rootViewController()->dismissViewControllerAnimated(false);
    settle();
    remote.reset();
    // Four repeats would fall due in these 3 s. The screen must be gone and the count must still
    // be the single call of the touch-down.
    pf::UITestDriver::advance(3.0);
    EXPECT_FALSE(weak.lock());
    EXPECT_EQ(calls("rewind"), 1) << "the repeat stopped with the screen";
}

// ---- The cover, from nginx

class VideoRemoteCoverTest : public VideoRemoteScreenTest {
protected:
    // The second file has an image's name but holds text, so its download succeeds and its
    // decoding fails. The connection's address is pointed at the local server after the base
    // set-up, and cover paths are resolved against it.
    void SetUp() override {
        VideoRemoteScreenTest::SetUp();
        pftest::makeSolidImage("32x18", "teal", server.root() + "/cover.png");
        pftest::writeFile(server.root() + "/noimage.png", "no image in here");
        connection->address = "127.0.0.1:" + std::to_string(server.port());
    }
    // The cover is changed after the cast but before the screen opens, so the screen loads this
    // path and not the one the video was cast with.
    void openFor(const std::string& thumb) {
        ASSERT_NO_FATAL_FAILURE(tvPlaying());
        video->setThumbUrl(thumb);
        ASSERT_NO_FATAL_FAILURE(open());
    }
    // An image view without a background colour counts as not blue, so a waiting test simply goes
    // on waiting.
    bool brandBlue() const {
        auto colour = remote->movieThumbnailImageView->backgroundColor();
        return colour && colour->isEqual(*halvornBlueColor());
    }
    pftest::Nginx server;
};

TEST_F(VideoRemoteCoverTest, TheCoverIsBlurredAndFadesIn) {
    ASSERT_NO_FATAL_FAILURE(openFor("/cover.png"));
    // The cover comes over a real connection, which the manual clock does not drive, hence the
    // wait on the main loop with a limit.
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return remote->movieThumbnailImageView->image() != nullptr; }, 20));
    auto original = pf::Image::imageWithContentsOfFile(server.root() + "/cover.png");
    ASSERT_TRUE(original);
    auto tint = pf::Color::colorWithWhite(0.11, 0.2);
    // The same blur is applied here to the served file. Comparing pixel by pixel therefore pins
    // the radius, the tint and the fact that the blur was applied once.
    auto expected = pf::applyBlurWithRadius(*original, 6, tint.get(), 1);
    auto shown = remote->movieThumbnailImageView->image()->bitmap();
    ASSERT_TRUE(shown && expected && expected->bitmap());
    ASSERT_EQ(shown->width(), expected->bitmap()->width());
    for (long y = 0; y < shown->height(); ++y)
        for (long x = 0; x < shown->width(); ++x)
            ASSERT_EQ(shown->pixel(x, y), expected->bitmap()->pixel(x, y)) << x << "," << y;
    // The fade runs on the manual clock, so full opacity is reached only once it has been moved
    // on.
    pf::UITestDriver::advance(0.7);
    EXPECT_EQ(remote->movieThumbnailImageView->alpha(), 1);
    EXPECT_FALSE(brandBlue());
}

TEST_F(VideoRemoteCoverTest, AMissingOrBrokenCoverOrNoneTurnsTheBackgroundBrandBlue) {
    // The server does not have the first file; it delivers the second, which then fails to decode.
    // Both must end in the same background.
    for (const char* thumb : {"/missing.png", "/noimage.png", ""}) {
        SCOPED_TRACE(thumb);
        ASSERT_NO_FATAL_FAILURE(openFor(thumb));
        // The colour is set when loading has failed, so waiting for it also makes the check for a
        // missing image meaningful; before that the view would have none anyway.
        ASSERT_TRUE(pf::test::runUntilWoken([&] { return brandBlue(); }, 20));
        EXPECT_FALSE(remote->movieThumbnailImageView->image());
        window->rootViewController()->dismissViewControllerAnimated(false);
        settle();
        // Each round casts to a newly added Den, so the old one is disconnected and forgotten
        // first.
        manager->disconnectFromDevice();
        settle();
        devices().reset();
        pf::DiscoveryManager::shared()->reset();
    }
}

}  // namespace
