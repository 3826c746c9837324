// The cast now-playing remote over the streaming manager and a receiver of
// the in-memory Cast model: the play-state table, repeat and shuffle, the
// sliders, the synchronisation timer on the manual clock, the cover from
// nginx, the MIME type, the lock screen and the queue segue.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/playback/VLChromecastPlayingViewController.h"
#include "app/playback/VLChromecastPlaylistViewController.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/cast/CastMediaControlChannel.h"
#include "platform/media/cast/CastMediaInformation.h"
#include "platform/media/cast/CastMediaMetadata.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageEffects.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UITestDriver.h"
#include "tests/app/playback/PlaybackScreensTestSupport.h"

namespace {

using namespace playscreenstest;

// Compares contents, not pointers, because the expected blur is computed separately from the one
// on screen. A missing image or bitmap counts as different, so two nulls are not equal.
bool castRemoteSamePixels(const std::shared_ptr<pf::Image>& a, const std::shared_ptr<pf::Image>& b) {
    auto x = a ? a->bitmap() : nullptr;
    auto y = b ? b->bitmap() : nullptr;
    if (!x || !y || x->width() != y->width() || x->height() != y->height()) return false;
    // Goes row by row and compares only width times 4 bytes, the pixels themselves, so any padding
    // at the end of a row has no influence.
    for (long row = 0; row < x->height(); ++row)
        if (std::memcmp(x->row(row), y->row(row), static_cast<std::size_t>(x->width()) * 4) != 0) return false;
    return true;
}

// Opens the remote from its storyboard and feeds it through the receiver: a queue played by the
// manager, or one medium loaded by loadMedium. What the receiver reports reaches the screen
// through the manager, partly on the one-second timer that tick() drives. Tests can open the
// remote before or after loading, which decides whether they check its first display or a later
// update.
class CastRemoteScreenTest : public PlaybackScreensTest {
protected:
    void TearDown() override {
        // The screen references go before the base class's own teardown.
        remote.reset();
        nav.reset();
        PlaybackScreensTest::TearDown();
    }
    void openRemote() {
        auto board = pf::Storyboard::storyboardWithName(kVLChromecastStreamingStoryboard);
        ASSERT_TRUE(board);
        nav = std::dynamic_pointer_cast<pf::NavigationController>(board->instantiateInitialViewController());
        ASSERT_TRUE(nav);
        // The remote is the navigation controller's first screen. It is now held by both members,
        // so a test that wants it freed must reset both.
        remote = std::dynamic_pointer_cast<VLChromecastPlayingViewController>(nav->topViewController());
        ASSERT_TRUE(remote);
        window->rootViewController()->presentViewController(nav, false);
        settle();
    }
    /// A song medium loaded straight on the receiver, of that content type.
    void loadMedium(const std::string& contentType, double duration = 100) {
        // Goes past the manager's own play calls, so that content type and duration are exactly
        // the ones the test names.
        auto metadata = pf::CastMediaMetadata::create();
        metadata->setString("Holiday", pf::kCastMetadataKeyTitle);
        auto medium = pf::CastMediaInformation::create("http://10.0.0.5/v/a", pf::kCastMediaStreamTypeNone, contentType,
                                                       metadata, duration);
        // An invalid ID means that no load request went out, and the settling below would have no
        // answer to deliver.
        ASSERT_NE(manager->chromecastDeviceController()->mediaControlChannel()->loadMedia(medium, true, 0),
                  pf::kCastInvalidRequestID);
        settleCast();
    }
    /// One tick of the remote's synchronisation timer, which reads the receiver's media.
    void tick() {
        // The clock moves first, so that the timer fires and asks the receiver. Only then is there
        // an answer for settleCast to deliver.
        pf::UITestDriver::advance(1.0);
        settleCast();
    }
    std::vector<pf::Dictionary> requests(const std::string& type) const { return receiver->mediaRequests(type); }

    std::shared_ptr<pf::NavigationController> nav;
    std::shared_ptr<VLChromecastPlayingViewController> remote;
};

// One row of the play-state table: state and start are the input, the fields after them what the
// screen must show. An empty image name means that the button has no image for that control state.
struct CastRemoteStateCase {
    const char* name;
    long state;
    long start;  ///< the current item of a three-item queue
    const char* status;
    const char* play;
    const char* playHighlighted;
    bool controlsEnabled;
    bool nextEnabled;
    bool previousEnabled;
};

class CastRemoteStateTest : public CastRemoteScreenTest, public ::testing::WithParamInterface<CastRemoteStateCase> {};

TEST_P(CastRemoteStateTest, PlayStateAndQueuePositionGiveImagesEnabledControlsAndStatus) {
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    ASSERT_NO_FATAL_FAILURE(playQueue(3, c.start));
    // Queue and state are in place before the remote opens, so this checks the first display,
    // without a timer tick.
    receiverState(c.state);
    ASSERT_EQ(manager->playState(), c.state);
    ASSERT_NO_FATAL_FAILURE(openRemote());
    EXPECT_EQ(remote->statusLabel->text(), c.status);
    EXPECT_EQ(imageName(remote->buttonPlay), c.play);
    EXPECT_EQ(imageName(remote->buttonPlay, pf::kControlStateHighlighted), c.playHighlighted);
    for (const auto& control : remote->controls) EXPECT_EQ(control->isEnabled(), c.controlsEnabled);
    // The bottom view is the counterpart of the controls: hidden while they are enabled, shown
    // while buffering or idle.
    EXPECT_EQ(remote->bottomView->isHidden(), c.controlsEnabled);
    // Next needs enabled controls and a later item, previous an earlier one. At index 2 of three
    // items next is off and previous on.
    EXPECT_EQ(remote->buttonNext->isEnabled(), c.nextEnabled);
    EXPECT_EQ(remote->buttonPrevious->isEnabled(), c.previousEnabled);
    EXPECT_TRUE(remote->buttonShuffle->isHidden()) << "nothing shows the shuffle button";
    EXPECT_FALSE(remote->buttonPlaylist->isHidden());
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of the raw bytes of the struct.
void PrintTo(const CastRemoteStateCase& c, std::ostream* os) {
    *os << c.name;
}

// Buffering and idle use the middle item on purpose of contrast with PlayingMiddle: its position
// allows both next and previous, so there the state alone disables them.
const CastRemoteStateCase kCastRemoteStates[] = {
    {"PlayingFirst", 2, 0, "", "media-pauseIcon", "media-pauseIcon_h", true, true, false},
    {"PlayingMiddle", 2, 1, "", "media-pauseIcon", "media-pauseIcon_h", true, true, true},
    {"PausedLast", 3, 2, "", "media-play", "media-play_h", true, false, true},
    {"BufferingMiddle", 4, 1, "Buffering...", "media-play", "", false, false, false},
    {"IdleMiddle", 1, 1, "", "media-play", "", false, false, false},
};
INSTANTIATE_TEST_SUITE_P(States, CastRemoteStateTest, ::testing::ValuesIn(kCastRemoteStates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CastRemoteScreenTest, RepeatCyclesOffOneAllOffAndShuffleTurnsAllWithShuffleOnAndOff) {
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    ASSERT_NO_FATAL_FAILURE(playQueue(3));
    receiverState(2);
    ASSERT_NO_FATAL_FAILURE(openRemote());
    // Mode 1 is repeat off, the start that the steps below rely on.
    ASSERT_EQ(manager->repeatMode(), 1u);
    EXPECT_EQ(imageName(remote->buttonRepeat), "_control_repeat_off");

    struct Step {
        bool shuffle;
        unsigned long long mode;
        const char* repeatImage;
        const char* shuffleImage;
    };
    // The steps form a chain, each starting from the mode the last one left, so their order
    // matters. Repeat goes 1, 2, 3 and back to 1, and from 4 also to 1. Shuffle goes to 4 from 1
    // or 2, and from 4 to 3, which keeps repeat all.
    const Step steps[] = {
        {false, 2, "_control_repeat_one", "_control_shuffle_off"},
        {false, 3, "_control_repeat_all", "_control_shuffle_off"},
        {false, 1, "_control_repeat_off", "_control_shuffle_off"},
        {true, 4, "_control_repeat_all", "_control_shuffle_on"},
        {false, 1, "_control_repeat_off", "_control_shuffle_off"},
        {false, 2, "_control_repeat_one", "_control_shuffle_off"},
        {true, 4, "_control_repeat_all", "_control_shuffle_on"},
        {true, 3, "_control_repeat_all", "_control_shuffle_off"},
    };
    for (const auto& step : steps) {
        if (step.shuffle)
            remote->didTapShuffleButton();
        else
            remote->didTapRepeatButton();
        // The mode is changed by the receiver's answer, so it must arrive before manager and
        // images are compared.
        settleCast();
        pf::UITestDriver::advance(0.2);
        EXPECT_EQ(manager->repeatMode(), step.mode);
        EXPECT_EQ(imageName(remote->buttonRepeat), step.repeatImage) << "mode " << step.mode;
        EXPECT_EQ(imageName(remote->buttonShuffle), step.shuffleImage) << "mode " << step.mode;
    }
}

TEST_F(CastRemoteScreenTest, TheTimesFollowTheReceiverEverySecondAndTheSliderSeeks) {
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    ASSERT_NO_FATAL_FAILURE(loadMedium("audio/mpeg", 3790.9));
    receiver->setStreamPosition(65.9);
    // Paused, so that the position stays where the receiver put it.
    receiverState(3);
    ASSERT_NO_FATAL_FAILURE(openRemote());
    ASSERT_TRUE(remote->timerMediaTrackUpdate());
    tick();
    // 65.9 seconds is shown as 1:05: the fraction is cut, not rounded.
    EXPECT_EQ(remote->labelElapsedTime->text(), "1:05");
    // 3790.9 - 65.9 leaves 3725 seconds, which is 1 hour, 2 minutes and 5 seconds. The hour
    // appears only when there is one, as the elapsed time shows.
    EXPECT_EQ(remote->labelRemainingTime->text(), "1:02:05");
    // The slider holds the played fraction from 0 to 1, here about 0.017, not seconds.
    EXPECT_NEAR(remote->sliderMediaTrack->value(), 65.9 / 3790.9, 1e-3);

    // Held: the timer stops; released at half: the receiver seeks there, and the timer runs again.
    remote->sliderMediaTrack->sendActionsForControlEvents(pf::kControlEventTouchDown);
    // A timer still running would set the slider back to the receiver's position while the user
    // drags it.
    EXPECT_FALSE(remote->timerMediaTrackUpdate());
    // Only moves the thumb. The seek is asked for by the release event that follows.
    remote->sliderMediaTrack->setValue(0.5);
    remote->sliderMediaTrack->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    settleCast();
    const auto seeks = requests("SEEK");
    ASSERT_EQ(seeks.size(), 1u);
    // Half of 3790.9 is 1895.45 seconds. The tolerance of 1 leaves room for rounding to whole
    // seconds.
    EXPECT_NEAR(pf::Value(seeks[0])["currentTime"].doubleValue(), 3790.9 / 2, 1);
    EXPECT_TRUE(remote->timerMediaTrackUpdate());
}

TEST_F(CastRemoteScreenTest, TheVolumeSliderSetsTheDeviceVolumeAndFollowsItAgainAfterwards) {
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    ASSERT_NO_FATAL_FAILURE(playQueue(2));
    // Reported before the screen opens, so the slider's first value has to come from the device.
    receiver->reportVolume(0.3, false);
    receiverState(2);
    ASSERT_NO_FATAL_FAILURE(openRemote());
    ASSERT_FALSE(remote->sliderVolumeTrack->isHidden());
    EXPECT_NEAR(remote->sliderVolumeTrack->value(), 0.3, 1e-6);

    remote->sliderVolumeTrack->sendActionsForControlEvents(pf::kControlEventTouchDown);
    // While held, the device's reports do not move the slider.
    receiver->reportVolume(0.9, false);
    settleCast();
    // The device already stands at 0.9, yet the slider keeps the value it had when it was touched.
    EXPECT_NEAR(remote->sliderVolumeTrack->value(), 0.3, 1e-6);
    remote->sliderVolumeTrack->setValue(0.6);
    remote->sliderVolumeTrack->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    settleCast();
    EXPECT_NEAR(receiver->volume(), 0.6, 1e-6);
    // The slider listens to the device again only 0.1 s after its release. Without this step the
    // report of 0.2 would come too early to move it.
    pf::UITestDriver::advance(0.1);
    receiver->reportVolume(0.2, false);
    settleCast();
    EXPECT_NEAR(remote->sliderVolumeTrack->value(), 0.2, 1e-6) << "observed again 0.1 s later";
}

// A content type with the media type, cover views and default art it leads to. Media type 1 is
// video and 2 audio.
struct CastMimeCase {
    const char* contentType;
    unsigned long mediaType;
    bool videoShown;
    bool audioShown;
    const char* defaultArt;
};

class CastRemoteMimeTest : public CastRemoteScreenTest, public ::testing::WithParamInterface<CastMimeCase> {};

TEST_P(CastRemoteMimeTest, TheMimeTypeChoosesTheCoverView) {
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    // The remote opens before anything is loaded, so the cover view has to change on a later
    // update, not on first display.
    ASSERT_NO_FATAL_FAILURE(openRemote());
    ASSERT_NO_FATAL_FAILURE(loadMedium(c.contentType));
    tick();
    // Makes sure the manager passes the type on, so that a failure below lies in the remote's
    // choice.
    ASSERT_EQ(manager->mediaStreamMimeType().value_or(""), c.contentType);
    EXPECT_EQ(remote->mediaType(), c.mediaType);
    EXPECT_EQ(!remote->videoCoverView->isHidden(), c.videoShown);
    EXPECT_EQ(!remote->audioCoverView->isHidden(), c.audioShown);
    auto art = remote->imageViewCover->image();
    EXPECT_EQ(art ? art->name() : "", c.defaultArt);
}

const CastMimeCase kCastMimeCases[] = {
    {"audio/mpeg", 2, false, true, "default-music-sq"},
    {"video/mp4", 1, true, false, "default-video-sq"},
    // Neither: both covers hidden, the type as it was (audio: unset at first counts so).
    {"image/jpeg", 2, false, false, "default-music-sq"},
};
INSTANTIATE_TEST_SUITE_P(Types, CastRemoteMimeTest, ::testing::ValuesIn(kCastMimeCases), [](const auto& info) {
    // Test names may not contain a slash, so "audio/mpeg" becomes "audio". The part before the
    // slash must therefore differ between cases.
    std::string n = info.param.contentType;
    return n.substr(0, n.find('/'));
});

TEST_F(CastRemoteScreenTest, TheQueueSegueRunsOnlyWithItems) {
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    ASSERT_NO_FATAL_FAILURE(openRemote());
    // The precondition for the first half: with no items the playlist button leaves the remote as
    // the only screen on the stack.
    ASSERT_EQ(manager->queueItemsCount(), 0u);
    remote->didTapPlaylistButton();
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    ASSERT_NO_FATAL_FAILURE(playQueue(2));
    receiverState(2);
    remote->didTapPlaylistButton();
    settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLChromecastPlaylistViewController>(nav->topViewController()));
}

TEST_F(CastRemoteScreenTest, NextAndPreviousStepTheReceiversQueue) {
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    // Starting at the middle item leaves a neighbour on either side, so both buttons can be
    // tapped.
    ASSERT_NO_FATAL_FAILURE(playQueue(3, 1));
    receiverState(2);
    ASSERT_NO_FATAL_FAILURE(openRemote());
    ASSERT_TRUE(pf::UITestDriver::tap(remote->buttonNext));
    settleCast();
    EXPECT_EQ(manager->currentItemIdx(), 2);
    EXPECT_FALSE(remote->buttonNext->isEnabled()) << "the last item";
    ASSERT_TRUE(pf::UITestDriver::tap(remote->buttonPrevious));
    settleCast();
    EXPECT_EQ(manager->currentItemIdx(), 1);
    ASSERT_TRUE(pf::UITestDriver::tap(remote->buttonPlay));
    settleCast();
    // The receiver is playing, so the play button asks for a pause, and exactly once.
    EXPECT_EQ(requests("PAUSE").size(), 1u);
}

TEST_F(CastRemoteScreenTest, TheTimerLetsTheScreenGo) {
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    ASSERT_NO_FATAL_FAILURE(openRemote());
    // Weak references watch the screen and its timer without keeping either alive.
    std::weak_ptr<VLChromecastPlayingViewController> weak = remote;
    std::weak_ptr<pf::Timer> timer = remote->timerMediaTrackUpdate();
    ASSERT_TRUE(timer.lock());
    window->rootViewController()->dismissViewControllerAnimated(false);
    settle();
    // The fixture's references are strong and have to go as well. If the screen then survives,
    // something else holds it, such as a repeating timer that owns its target.
    remote.reset();
    nav.reset();
    settle();
    EXPECT_FALSE(weak.lock()) << "nothing keeps the dismissed screen";
    auto t = timer.lock();
    // Either outcome will do: the timer is freed, or it still exists but has been invalidated and
    // cannot fire again.
    EXPECT_TRUE(!t || !t->isValid());
}

// ---- Cover and lock screen, from nginx

class CastRemoteCoverTest : public CastRemoteScreenTest {
protected:
    void SetUp() override {
        CastRemoteScreenTest::SetUp();
        pftest::makeSolidImage("40x40", "orange", server.root() + "/cover.png");
        // This file is served normally but cannot be decoded, a different failure from a path that
        // does not exist.
        pftest::writeFile(server.root() + "/noimage.png", "this is not an image");
        // Cover paths such as "/cover.png" are looked up at the connection's address, so it must
        // point to the local server before a test loads a queue.
        connection->address = "127.0.0.1:" + std::to_string(server.port());
    }
    pftest::Nginx server;
};

TEST_F(CastRemoteCoverTest, TheCoverIsDownloadedShownAndBlurredAndTheLockScreenGetsIt) {
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    ASSERT_NO_FATAL_FAILURE(openRemote());
    // Other steps may have set the lock screen already, so only updates beyond this count are
    // accepted as news of the cover.
    const long setsBefore = pf::NowPlayingInfoCenter::defaultCenter()->setCount();
    ASSERT_NO_FATAL_FAILURE(playQueue(2, 0, "/cover.png"));
    receiverState(2);
    tick();
    ASSERT_TRUE(manager->mediaStreamThumbnailURL());
    // The download runs over a real connection and not on the manual clock, so the test waits for
    // the image itself, for up to 20 seconds.
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return remote->image() != nullptr; }, 20));
    EXPECT_EQ(remote->imageViewCover->image(), remote->image());
    // Tint, radius 20 and saturation 1.8 must equal the values the screen uses, since the result
    // is compared pixel by pixel.
    auto tint = pf::Color::colorWithWhite(0.11, 0.73);
    auto expected = pf::applyBlurWithRadius(*remote->image(), 20, tint.get(), 1.8);
    EXPECT_TRUE(castRemoteSamePixels(remote->imageViewBlurredCover->image(), expected));

    // Waits for a new update that also carries artwork, because the title can be published before
    // the cover has arrived.
    ASSERT_TRUE(pf::test::runUntilWoken(
        [&] {
            auto info = pf::NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo();
            return pf::NowPlayingInfoCenter::defaultCenter()->setCount() > setsBefore && info &&
                   (*info)[pf::kMediaItemPropertyArtwork].object();
        },
        20));
    auto info = *pf::NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo();
    EXPECT_EQ(info[pf::kMediaItemPropertyTitle].stringValue(), "Song 0");
}

TEST_F(CastRemoteCoverTest, ACoverThatIsMissingOrNoImageLeavesTheDefaultArt) {
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    ASSERT_NO_FATAL_FAILURE(openRemote());
    // Both paths run on the same open remote, so the counter is read afresh in each pass and the
    // second one needs an update of its own.
    for (const char* path : {"/missing.png", "/noimage.png"}) {
        SCOPED_TRACE(path);
        const long setsBefore = pf::NowPlayingInfoCenter::defaultCenter()->setCount();
        ASSERT_NO_FATAL_FAILURE(playQueue(1, 0, path));
        receiverState(2);
        tick();
        // The lock screen is told without artwork once the bytes failed.
        ASSERT_TRUE(pf::test::runUntilWoken(
            [&] { return pf::NowPlayingInfoCenter::defaultCenter()->setCount() > setsBefore + 0; }, 20));
        // Lets the remaining work finish first, so that an image arriving late would still be
        // caught by the check below.
        pf::test::runUntilIdle();
        settle();
        EXPECT_FALSE(remote->image());
        // Sets the type to audio, so that the placeholder to expect is the music one.
        remote->setMediaType(2);
        auto art = remote->imageViewCover->image();
        EXPECT_EQ(art ? art->name() : "", "default-music-sq");
    }
}

}  // namespace
