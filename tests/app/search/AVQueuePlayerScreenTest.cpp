// The full-screen queue player against the simulated device's WAVs: no
// player without a valid address, the labels before and after the item is
// ready, the buffer bar, scrubbing paused and playing, a scrub during a seek,
// the end of the queue, and items that cannot play. Playback time is the
// manual clock's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/search/VLAVPlayerController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateComponentsFormatter.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/UITestDriver.h"
#include "support/MediaFixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"

namespace {

using namespace pftest;

// One simulated device and the music folder it serves, shared by the whole suite because the
// device is a separate process. Members are destroyed in reverse order of declaration, so the
// device object goes before its folder; swapping the two would take the folder away while the
// device still stands.
struct AVScreenPeers {
    TempDir library;
    std::unique_ptr<SimDevice> device;
};
// Null outside the suite's run. SetUp tests it before it asks the device whether it is running.
AVScreenPeers* gAVPeers = nullptr;

class AVQueuePlayerScreenTest : public ::testing::Test {
protected:
    // The folder is filled before the device is started on it. The fixtures are a 10 s song, a 2 s
    // song, and 50000 patterned bytes that carry a sound's name but hold no sound.
    static void SetUpTestSuite() {
        gAVPeers = new AVScreenPeers;
        const std::string folder = gAVPeers->library.path();
        writeSongLibrary(folder, {{"Ten", "ten.wav"}});
        makeWavSong(musicFile(folder, "ten.wav"), 10);
        makeWavSong(musicFile(folder, "two.wav"), 2, 880);
        writeFile(musicFile(folder, "noise.wav"), patternBytes(50000));
        gAVPeers->device = std::make_unique<SimDevice>(SimDevice::Options{folder});
    }
    static void TearDownTestSuite() {
        delete gAVPeers;
        gAVPeers = nullptr;
    }
    void SetUp() override {
        // A fatal failure here skips the test body but still runs TearDown, which therefore has to
        // cope with a screen that was not made.
        ASSERT_TRUE(gAVPeers && gAVPeers->device->running());
        // Taken before the driver is reset, so that TearDown can put back whatever clock was
        // current before the test.
        previousClock_ = pf::Clock::currentShared();
        pf::UITestDriver::reset();
    }
    void TearDown() override {
        // Playback is stopped while the screen still exists. The screen is null if SetUp failed,
        // and its player is null when no address was valid.
        if (screen && screen->queuePlayer) screen->queuePlayer->pause();
        screen.reset();
        root.reset();
        pf::UITestDriver::advance(1);
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
        // Comes last: the driver's final second and the idle run above still have to happen on the
        // test's clock.
        pf::Clock::setCurrent(previousClock_);
    }
    static std::string onDevice(const std::string& name) { return gAVPeers->device->baseURL() + musicPath(name); }

    /// The screen presented over a root, its addresses set and the queue built.
    std::shared_ptr<VLAVPlayerController> present(std::vector<std::string> urls) {
        root = std::make_shared<pf::ViewController>();
        pf::UITestDriver::showRoot(root);
        screen = std::make_shared<VLAVPlayerController>();
        screen->setItemsURLArray(std::move(urls));
        root->presentViewController(screen, false);
        pf::UITestDriver::runUntilIdle();
        // Needs the addresses set and the presentation settled. Afterwards queuePlayer is still
        // null if none of the addresses was valid.
        screen->attemptToPlay();
        return screen;
    }
    /// Waits (real time: the device is another process) until the current item has opened.
    bool ready() {
        // A failed item counts as opened too, so a test that needs playback must look at the
        // status or the rate itself. The limit of 30 turns a device that does not answer into a
        // false result instead of a hang.
        return pf::test::runUntilWoken(
            [&] {
                auto item = screen->queuePlayer ? screen->queuePlayer->currentItem() : nullptr;
                return item && item->status() != pf::PlayerItemStatus::Unknown;
            },
            30);
    }
    // Dereferences the player, so it may be called only after present() was given at least one
    // valid address.
    double now() const { return screen->queuePlayer->currentTime().seconds(); }
    /// Lets the reader catch up, then moves the manual clock.
    static void advance(double seconds) {
        pf::test::runUntilIdle();
        pf::test::advance(seconds);
        // Runs what the clock's move made due, such as the periodic observer's update of the
        // labels, before the caller reads the screen.
        pf::test::runUntilIdle();
    }

    std::shared_ptr<pf::ViewController> root;
    std::shared_ptr<VLAVPlayerController> screen;
    std::shared_ptr<pf::Clock> previousClock_;
};

// The hours field appears strictly above 3600 s: 3600 still reads 60:00 and 3601 reads 01:00:01.
// Fractions are cut, not rounded, so 5.9 gives 00:05.
TEST(AVQueuePlayerTimes, LabelsShowHoursOnlyAboveAnHour) {
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case& c : {Case{0, "00:00"}, Case{5.9, "00:05"}, Case{59 * 60, "59:00"}, Case{3600, "60:00"},
                          Case{3601, "01:00:01"}, Case{61 * 60, "01:01:00"}, Case{10 * 3600 + 62, "10:01:02"}})
        EXPECT_EQ(VLAVPlayerController::getTimeStringFromSeconds(c.seconds), c.text) << c.seconds;
    // With just its units set, the platform's formatter leaves the first field unpadded, so the
    // labels' leading zero has to be arranged on top of it. An infinite interval gives no string
    // at all.
    pf::DateComponentsFormatter plain;
    plain.setAllowedUnits(pf::CalendarUnitMinute | pf::CalendarUnitSecond);
    EXPECT_EQ(plain.stringFromTimeInterval(65), "1:05") << "unpadded first field";
    EXPECT_FALSE(plain.stringFromTimeInterval(INFINITY));
}

// The interval is 0.5 * duration / width, so 10 s over 250 points gives 0.02 s. A duration that is
// infinite or not a number cannot be divided up and falls back to 0.1 s.
TEST(AVQueuePlayerTimes, ThePeriodicIntervalIsHalfTheDurationPerPointOfTheSlider) {
    EXPECT_DOUBLE_EQ(VLAVPlayerController::scrubberIntervalForDuration(200, 200), 0.5);
    EXPECT_DOUBLE_EQ(VLAVPlayerController::scrubberIntervalForDuration(10, 250), 0.02);
    EXPECT_DOUBLE_EQ(VLAVPlayerController::scrubberIntervalForDuration(INFINITY, 200), 0.1);
    EXPECT_DOUBLE_EQ(VLAVPlayerController::scrubberIntervalForDuration(NAN, 200), 0.1);
}

TEST_F(AVQueuePlayerScreenTest, NoValidAddressMakesNoPlayer) {
    // An empty string and a host with a space in it are both rejected. The embedded player
    // controller is still created, but with no player, no controls and no time observer.
    auto s = present({"", "http://bad host/x.wav"});
    EXPECT_FALSE(s->queuePlayer);
    ASSERT_TRUE(s->playerController);
    EXPECT_FALSE(s->playerController->player());
    EXPECT_FALSE(s->playerController->showsPlaybackControls());
    EXPECT_FALSE(s->mTimeObserver);
}

TEST_F(AVQueuePlayerScreenTest, LabelsWaitForTheItemThenPlaybackStartsWithItsDuration) {
    auto s = present({"not a url", onDevice("ten.wav")});
    ASSERT_TRUE(s->queuePlayer);
    EXPECT_EQ(s->queuePlayer->items().size(), 1u) << "the invalid address skipped";
    // Called by hand before ready(), while the item has no duration yet. Both labels must show the
    // placeholder and the slider must rest at its minimum.
    s->syncScrubber();
    EXPECT_EQ(s->currentTimeLabel->text(), kVLAVPlayerUnknownTime);
    EXPECT_EQ(s->totalTimeLabel->text(), kVLAVPlayerUnknownTime);
    EXPECT_EQ(s->movieScrubberSlider->value(), s->movieScrubberSlider->minimumValue());
    ASSERT_TRUE(ready());
    EXPECT_EQ(s->queuePlayer->currentItem()->status(), pf::PlayerItemStatus::ReadyToPlay);
    EXPECT_EQ(s->queuePlayer->rate(), 1.0) << "ready starts playing";
    EXPECT_EQ(s->playButtonView->titleForState(pf::kControlStateNormal), kVLAVPlayerPauseTitle);
    EXPECT_TRUE(s->mTimeObserver);
    // currentlyPlaying follows the queue's current item; the test of the queue's end checks that
    // it moves on and is finally cleared.
    EXPECT_EQ(s->currentlyPlaying, s->queuePlayer->currentItem());
    advance(4);
    EXPECT_EQ(s->totalTimeLabel->text(), "00:10");
    EXPECT_EQ(s->currentTimeLabel->text(), "00:04") << "the periodic observer keeps them in step";
    // 4 s of 10 s is 0.4 on the slider. The tolerance of 0.02 stands for 0.2 s, room for the
    // observer's last tick to lag behind the clock.
    EXPECT_NEAR(s->movieScrubberSlider->value(), 0.4, 0.02);
    // The one button toggles: pressed while playing it pauses, and its title changes to the action
    // the next press would take.
    s->playButton(nullptr);
    EXPECT_EQ(s->queuePlayer->rate(), 0.0);
    EXPECT_EQ(s->playButtonView->titleForState(pf::kControlStateNormal), kVLAVPlayerPlayTitle);
}

TEST_F(AVQueuePlayerScreenTest, TheBufferBarLeadsTheSliderByWhatIsReadAhead) {
    auto s = present({onDevice("ten.wav")});
    s->syncScrubber();
    EXPECT_EQ(s->bufferProgressView->progress(), 0.0) << "nothing before the item is ready";
    ASSERT_TRUE(ready());
    s->queuePlayer->pause();
    // The bar is the end of the first loaded range over the duration, plus its lead of 0.1.
    auto expectBar = [&](double loadedStart, double lowEnd, double highEnd) {
        // The bytes come from another process: a reader still waiting for them is waited for.
        const auto item = s->queuePlayer->currentItem();
        // At most 20 turns: run the loop, look whether the first range reaches lowEnd, and if not
        // wait for the reader. Running out of turns is not reported here; the checks after the
        // loop fail instead.
        for (int turn = 0; turn < 20; ++turn) {
            pf::test::runUntilIdle();
            const auto r = item->loadedTimeRanges();
            if (!r.empty() && r[0].endSeconds() >= lowEnd) break;
            item->waitUntilFed();
        }
        const auto ranges = item->loadedTimeRanges();
        // A fatal assertion in a lambda leaves only the lambda, so the test goes on after it. It
        // does protect the reads of ranges[0] that follow.
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_NEAR(ranges[0].start.seconds(), loadedStart, 1e-3);
        const double end = ranges[0].endSeconds();
        EXPECT_GE(end, lowEnd);
        EXPECT_LE(end, highEnd);
        s->syncScrubber();
        // With 3.2 s loaded of 10 s the bar is at 0.42. With 10 s loaded the sum would be 1.1,
        // which is capped at 1.
        EXPECT_NEAR(s->bufferProgressView->progress(), std::min(1.0, end / 10 + 0.1), 1e-6);
    };
    // Paused at the start the reader holds its lead of about three seconds.
    expectBar(0, 3, 3.5);
    s->queuePlayer->play();
    // After 4 s of playing, a lead of about three seconds puts the loaded end near 7 s, hence the
    // range of 6 to 7.5 that follows.
    advance(4);
    expectBar(0, 6, 7.5);
    EXPECT_GT(s->bufferProgressView->progress(), s->movieScrubberSlider->value() + 0.2) << "ahead of the time";
    s->beginScrubbing(s->movieScrubberSlider);
    EXPECT_EQ(s->bufferProgressView->progress(), 0.0) << "scrubbing empties it";
    s->movieScrubberSlider->setValue(0.8);
    // The slider's 0.8 of 10 s seeks to 8 s, which is where the next loaded range has to start.
    s->scrub(s->movieScrubberSlider);
    // The seek ends when bytes arrive from the other process, so this waits in real time instead
    // of moving the manual clock.
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return !s->isSeeking; }, 30));
    // Read anew from the seek's target to the end: the bar is full.
    expectBar(8, 10, 10.01);
    EXPECT_EQ(s->bufferProgressView->progress(), 1.0);
}

TEST_F(AVQueuePlayerScreenTest, AScrubWhilePausedStaysPausedAndWhilePlayingResumes) {
    auto s = present({onDevice("ten.wav")});
    ASSERT_TRUE(ready());
    // The paused pass runs first and the playing pass follows on the same screen, so the second
    // also shows that a finished scrub leaves nothing behind to disturb the next.
    for (bool playing : {false, true}) {
        if (playing)
            s->queuePlayer->play();
        else
            s->queuePlayer->pause();
        s->beginScrubbing(s->movieScrubberSlider);
        EXPECT_EQ(s->queuePlayer->rate(), 0.0);
        // The periodic observer is taken off for the length of the scrub, so no tick moves the
        // slider while it is being dragged.
        EXPECT_FALSE(s->mTimeObserver);
        // isScrubbing() is true only if the item was playing when the drag began: it reports a
        // rate to be restored, not the drag itself.
        EXPECT_EQ(s->isScrubbing(), playing);
        // The targets are 5 s in the paused pass and 2 s in the playing one.
        s->movieScrubberSlider->setValue(playing ? 0.2 : 0.5);
        s->scrub(s->movieScrubberSlider);
        s->endScrubbing(s->movieScrubberSlider);
        advance(1);
        EXPECT_EQ(s->queuePlayer->rate(), 0.0) << "not before the 2 s";
        // Together with the step above this makes 2.1 s, just past the delay of 2 s. The resumed
        // item has then played for only about 0.1 s, which the tolerance of the position check
        // allows.
        advance(1.1);
        EXPECT_EQ(s->queuePlayer->rate(), playing ? 1.0 : 0.0) << playing;
        EXPECT_FALSE(s->isScrubbing());
        EXPECT_TRUE(s->mTimeObserver) << "the observer is back";
        EXPECT_NEAR(now(), playing ? 2.0 : 5.0, 0.2) << playing;
    }
}

TEST_F(AVQueuePlayerScreenTest, ASecondScrubDuringASeekIsIgnored) {
    auto s = present({onDevice("ten.wav")});
    ASSERT_TRUE(ready());
    s->queuePlayer->pause();
    s->movieScrubberSlider->setValue(0.6);
    s->scrub(s->movieScrubberSlider);
    // Proves that the first seek is still under way; otherwise the second scrub would not be
    // tested against a running seek.
    EXPECT_TRUE(s->isSeeking);
    s->movieScrubberSlider->setValue(0.1);
    s->scrub(s->movieScrubberSlider);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return !s->isSeeking; }, 30));
    // The first target, 0.6 of 10 s, wins. Had the second scrub been taken, the time would be near
    // 1 s.
    EXPECT_NEAR(now(), 6.0, 0.05);
}

TEST_F(AVQueuePlayerScreenTest, TheEndOfTheLastItemDismissesTheScreen) {
    // The same address twice still makes two separate items, so the comparison further down can
    // tell them apart by identity.
    auto s = present({onDevice("two.wav"), onDevice("two.wav")});
    ASSERT_TRUE(ready());
    auto first = s->queuePlayer->currentItem();
    advance(2.5);
    // The second item opens on its own and needs its own wait; moving the clock before that would
    // not play it through.
    ASSERT_TRUE(ready());
    EXPECT_NE(s->queuePlayer->currentItem(), first) << "the queue moved on by itself";
    EXPECT_EQ(s->currentlyPlaying, s->queuePlayer->currentItem());
    EXPECT_EQ(root->presentedViewController(), s);
    advance(2.5);
    EXPECT_FALSE(s->queuePlayer->currentItem());
    // Gives the dismissal time to finish before the presenter is asked.
    pf::UITestDriver::advance(1);
    EXPECT_FALSE(root->presentedViewController()) << "dismissed";
    EXPECT_FALSE(s->currentlyPlaying);
}

TEST_F(AVQueuePlayerScreenTest, AMissingFileAndBytesThatAreNoMediaFail) {
    for (const std::string& name : {std::string("missing.wav"), std::string("noise.wav")}) {
        auto s = present({onDevice(name)});
        // Opening ends in failure here, which ready() also accepts. The failed item stays current,
        // so its status and error can be read.
        ASSERT_TRUE(ready()) << name;
        auto item = s->queuePlayer->currentItem();
        ASSERT_TRUE(item) << name;
        EXPECT_EQ(item->status(), pf::PlayerItemStatus::Failed) << name;
        EXPECT_TRUE(item->error()) << name;
        EXPECT_EQ(s->queuePlayer->rate(), 0.0) << "nothing plays: " << name;
        s->syncScrubber();
        EXPECT_EQ(s->totalTimeLabel->text(), kVLAVPlayerUnknownTime) << name;
        // Leaves through the Done button, so the next name starts from a closed screen and the
        // button is shown to work after a failure.
        s->doneButton(nullptr);
        pf::UITestDriver::advance(1);
        EXPECT_FALSE(root->presentedViewController()) << name;
    }
}

}  // namespace
