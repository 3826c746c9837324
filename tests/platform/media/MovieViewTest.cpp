// The movie player's view as a person sees it: a movie of ffmpeg's test
// sources (a colour a second, a white box moving across it) read from the
// simulated device, played on the manual clock in the full-screen movie
// screen, and the screen's drawn pixels read back at known times; the
// controls tapped as a finger would.

#include "platform/media/MovieView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationToken.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "support/MediaFixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"

namespace {

using namespace pftest;

// Each channel within this of the colour the movie was made with: H.264's
// 4:2:0 colour and its rounding move a flat colour by a few steps.
constexpr int kMovieColourTolerance = 24;
// Bounds that only turn a hang into a failure.
constexpr double kPictureWaitSeconds = 20;

// Lives for the whole suite, so the movie is encoded once. The device is declared after the folder
// and is therefore destroyed before it.
struct MovieViewPeers {
    TempDir library;
    std::unique_ptr<SimDevice> device;
};
MovieViewPeers* gMovieViewPeers = nullptr;

struct Rgb {
    int r, g, b;
};

Rgb rgbAt(const pf::Bitmap& frame, double x, double y) {
    const double scale = pf::Screen::mainScreen()->scale();
    const std::uint32_t p = frame.pixel(static_cast<long>(x * scale), static_cast<long>(y * scale));
    return {pf::redOf(p), pf::greenOf(p), pf::blueOf(p)};
}

::testing::AssertionResult near(const Rgb& seen, const Rgb& wanted) {
    // Each channel has to be close by itself: a red of 231 still passes for 255, as it is 24 away,
    // and 230 does not.
    if (std::abs(seen.r - wanted.r) <= kMovieColourTolerance && std::abs(seen.g - wanted.g) <= kMovieColourTolerance &&
        std::abs(seen.b - wanted.b) <= kMovieColourTolerance)
        return ::testing::AssertionSuccess();
    // Both colours go into the message, so a failure shows what was drawn without another run.
    return ::testing::AssertionFailure() << "saw (" << seen.r << "," << seen.g << "," << seen.b << "), wanted ("
                                         << wanted.r << "," << wanted.g << "," << wanted.b << ")";
}

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

class MovieViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gMovieViewPeers = new MovieViewPeers;
        const std::string folder = gMovieViewPeers->library.path();
        writeSongLibrary(folder, {});
        // 320x180 at 30 frames a second: red, green, blue, red, green, blue, a
        // second each, with a white 40-pixel box moving 200 pixels a second
        // from the left edge each second; a tone under it.
        std::string colours, inputs;
        // To ffmpeg "lime" is the full green (0, 255, 0) that kGreen expects; its "green" is a
        // darker one.
        const char* names[] = {"red", "lime", "blue"};
        // Builds one source per second and the list of their labels. For i = 3 the index wraps to
        // red, giving "color=c=red:s=320x180:r=30:d=1[c3];" and "[c3]".
        for (int i = 0; i < 6; ++i) {
            colours += std::string("color=c=") + names[i % 3] + ":s=320x180:r=30:d=1[c" + std::to_string(i) + "];";
            inputs += "[c" + std::to_string(i) + "]";
        }
        // The six sources are joined into [back], and the box is laid over it with its left edge
        // at mod(t,1)*200: 50 at 1.25 s, and back to 0 at each full second. boxCentre() repeats
        // this sum, so the two must change together.
        runFFmpeg({"-f", "lavfi", "-i",
                   colours + "color=c=white:s=40x40:r=30:d=6[box];" + inputs + "concat=n=6[back];" +
                       "[back][box]overlay=x='mod(t,1)*200':y=70",
                   "-f", "lavfi", "-i", "sine=frequency=440:duration=6", "-c:v", "libx264", "-preset", "ultrafast",
                   "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", musicFile(folder, "colours.mp4")});
        gMovieViewPeers->device = std::make_unique<SimDevice>(SimDevice::Options{folder});
    }
    static void TearDownTestSuite() {
        delete gMovieViewPeers;
        gMovieViewPeers = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(gMovieViewPeers && gMovieViewPeers->device->running());
        pf::UITestDriver::reset();
        root_ = pf::ViewController::create();
        pf::UITestDriver::showRoot(root_);
    }
    // Stops the player before the screen lets go of it, then runs the loop for what is left, and
    // resets the driver last. The check is for a test that ends before it has presented a screen.
    void TearDown() override {
        if (screen_) screen_->moviePlayer()->stop();
        screen_.reset();
        pf::test::runUntilIdle();
        pf::UITestDriver::reset();
    }

    /// The full-screen movie screen, presented and playing the movie from its start.
    void present(pf::MovieControlStyle style = pf::MovieControlStyle::Fullscreen) {
        screen_ = pf::MoviePlayerViewController::create(
            pf::URL::URLWithString(gMovieViewPeers->device->baseURL() + musicPath("colours.mp4")));
        // Set before the screen is presented, so the view comes up with the controls of that
        // style.
        player()->setControlStyle(style);
        root_->presentViewController(screen_, false);
        pf::UITestDriver::runUntilIdle();
        player()->play();
        pf::test::runUntilIdle();
        ASSERT_TRUE(player()->isPreparedToPlay());
    }
    // Goes through screen_, so it and view() may be used only after present() has made one.
    pf::MoviePlayerControllerPtr player() const { return screen_->moviePlayer(); }
    std::shared_ptr<pf::MovieView> view() const { return player()->view(); }

    /// The clock moved on; once the picture due is in the view, the screen as drawn.
    std::shared_ptr<const pf::Bitmap> after(double seconds, double pictureTime) {
        // The clock moves at once, but decoding takes real time, so the frame is waited for before
        // drawing. Callers pass a picture time a little earlier than the clock's: the picture due
        // at a moment began up to a thirtieth of a second before it. The loops then run so that
        // the view has the picture when it is rendered.
        pf::UIRuntime::advance(seconds);
        EXPECT_TRUE(view()->videoOutput()->waitForPicture(pictureTime, kPictureWaitSeconds)) << pictureTime;
        pf::test::runUntilIdle();
        pf::UITestDriver::runUntilIdle();
        return renderer_.renderFrame();
    }

    /// The picture's box at the moment `t` (its centre), on screen.
    pf::Point boxCentre(double t) const {
        const pf::Rect p = view()->pictureRect();
        // Points on screen per movie pixel, as the movie is 320 wide.
        const double k = p.width() / 320;
        // At 0.25 s the left edge is at 50 and the centre at 70; the box lies from 70 to 110 down
        // the picture, so its middle is at 90. Both are scaled and moved to where the picture
        // stands.
        return {p.minX() + (std::fmod(t, 1.0) * 200 + 20) * k, p.minY() + 90 * k};
    }

    std::shared_ptr<pf::ViewController> root_;
    std::shared_ptr<pf::MoviePlayerViewController> screen_;
    pf::ScreenRenderer renderer_;
};

TEST_F(MovieViewTest, TheScreenShowsThePictureDueAtTheClocksTimeFittedAndMoving) {
    present();
    struct Moment {
        double at;
        Rgb colour;
    };
    // after() takes a step, not a time, so the moment reached is kept: the steps are 0.25, 0.5,
    // 0.75 and 1.0.
    double now = 0;
    for (const Moment& m : {Moment{0.25, kRed}, Moment{0.75, kRed}, Moment{1.5, kGreen}, Moment{2.5, kBlue}}) {
        SCOPED_TRACE(m.at);
        // One frame of the 30 a second is allowed for in the picture time.
        auto frame = after(m.at - now, m.at - 1.0 / 30);
        now = m.at;
        ASSERT_TRUE(frame);
        // 16:9 fitted to the width, centred, black above and below.
        const pf::Rect p = view()->pictureRect();
        const pf::Rect screen = pf::Screen::mainScreen()->bounds();
        EXPECT_NEAR(p.width(), screen.width(), 1);
        // A screen 320 points wide gives a picture 180 high.
        EXPECT_NEAR(p.height(), screen.width() * 9 / 16, 1);
        EXPECT_NEAR(p.midY(), screen.midY(), 1);
        // Near the lower edge the box never passes: it ends at 110 of the picture's 180, so this
        // reads the plain colour of the second.
        EXPECT_TRUE(near(rgbAt(*frame, p.midX(), p.maxY() - 10), m.colour));
        EXPECT_TRUE(near(rgbAt(*frame, screen.midX(), p.minY() - 40), kBlack));
        // The box where the movie has it now, and not where it is half a second on.
        const pf::Point box = boxCentre(m.at);
        EXPECT_TRUE(near(rgbAt(*frame, box.x, box.y), kWhite));
        // Half a second on, the box is 100 movie pixels away, more than its width of 40, so the
        // places do not overlap. For 1.5 s the centre is 120 and the later one has started over at
        // 20.
        const pf::Point later = boxCentre(m.at + 0.5);
        EXPECT_TRUE(near(rgbAt(*frame, later.x, later.y), m.colour));
    }
    EXPECT_NEAR(player()->currentPlaybackTime(), 2.5, 0.01);
}

TEST_F(MovieViewTest, DoneEndsTheMovieAsTheUserLeftAndTheScreenGoes) {
    present();
    std::vector<long long> reasons;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        pf::MPMoviePlayerPlaybackDidFinishNotification, player(), [&](const pf::Notification& n) {
            reasons.push_back(n.userInfo()[pf::MPMoviePlayerPlaybackDidFinishReasonUserInfoKey].integerValue());
        });
    after(1.5, 1.4);
    // The controls show as playback starts.
    ASSERT_TRUE(view()->controlsShown());
    // Found by its title, as a person would, not through doneButton().
    ASSERT_TRUE(pf::UITestDriver::tapButton("Done"));
    pf::test::runUntilIdle();
    // The whole list is compared: leaving posts one finish, and its reason is the user's exit, not
    // the end of the movie.
    EXPECT_EQ(reasons, std::vector<long long>{static_cast<long long>(pf::MovieFinishReason::UserExited)});
    EXPECT_EQ(root_->presentedViewController(), nullptr);
    EXPECT_EQ(player()->playbackState(), pf::MoviePlaybackState::Stopped);
    // Where the user left, for whoever saves the position.
    EXPECT_NEAR(player()->currentPlaybackTime(), 1.5, 0.05);
}

TEST_F(MovieViewTest, PauseHoldsThePictureAndTheTimeAndKeepsTheControls) {
    present();
    after(0.5, 0.45);
    ASSERT_TRUE(view()->controlsShown());
    EXPECT_EQ(view()->playPauseButton()->screenText(), "button \"Pause\"");
    ASSERT_TRUE(pf::UITestDriver::tap(view()->playPauseButton()));
    pf::test::runUntilIdle();
    EXPECT_EQ(player()->playbackState(), pf::MoviePlaybackState::Paused);
    EXPECT_EQ(view()->playPauseButton()->screenText(), "button \"Play\"");
    // Read after the pause has taken effect, to be compared exactly once the clock has moved on.
    const double shown = view()->videoOutput()->pictureTime();
    // Longer than the controls stay up during play, so it shows that the pause holds them as well
    // as the picture.
    pf::UIRuntime::advance(pf::MovieView::kControlsShownSeconds + 1);
    pf::test::runUntilIdle();
    EXPECT_EQ(view()->videoOutput()->pictureTime(), shown);
    EXPECT_NEAR(player()->currentPlaybackTime(), 0.5, 0.01);
    EXPECT_TRUE(view()->controlsShown()) << "a paused movie keeps its controls";
    EXPECT_EQ(view()->elapsedLabel()->text(), "0:00");
    // With 0.5 s played, 5.5 are left but shown as 6: the two labels add up to the movie's length
    // instead of losing a second between them.
    EXPECT_EQ(view()->remainingLabel()->text(), "-0:06");
    // Play goes on from there.
    ASSERT_TRUE(pf::UITestDriver::tap(view()->playPauseButton()));
    pf::test::runUntilIdle();
    // From 0.5 to 1.5, into the green second; the clock time that passed during the pause does not
    // count.
    auto frame = after(1.0, 1.45);
    EXPECT_NEAR(player()->currentPlaybackTime(), 1.5, 0.01);
    const pf::Rect p = view()->pictureRect();
    EXPECT_TRUE(near(rgbAt(*frame, p.midX(), p.maxY() - 10), kGreen));
}

TEST_F(MovieViewTest, ATapOnTheScrubberSeeksThereAndThePictureFollows) {
    present();
    after(0.2, 0.15);
    auto scrubber = view()->scrubber();
    ASSERT_TRUE(scrubber);
    // The slider's range is the movie in seconds, so a place along the track is a time without
    // further scaling.
    EXPECT_NEAR(scrubber->maximumValue(), player()->duration(), 1e-9);
    // Five sixths along the track: 5 s of the 6.
    const pf::Rect track = scrubber->convertRectToView(scrubber->bounds(), nullptr);
    ASSERT_TRUE(pf::UITestDriver::tapAt({track.minX() + track.width() * 5 / 6, track.midY()}));
    // Read before the loop runs: the new time has to show as soon as the tap is made.
    EXPECT_NEAR(player()->currentPlaybackTime(), player()->duration() * 5 / 6, 0.05);
    // The seek may need data that has not been read yet; the picture cannot follow until it is
    // there.
    ASSERT_TRUE(player()->currentItem()->waitUntilFed());
    pf::test::runUntilIdle();
    auto frame = after(0.1, player()->duration() * 5 / 6);
    const pf::Rect p = view()->pictureRect();
    // The second from 5 to 6 is the last of the six colours, blue.
    EXPECT_TRUE(near(rgbAt(*frame, p.midX(), p.maxY() - 10), kBlue));
    EXPECT_EQ(view()->elapsedLabel()->text(), "0:05");
    // At about 5.1 s, 0.9 are left and read as a full second, again adding up to 6 with the
    // elapsed label.
    EXPECT_EQ(view()->remainingLabel()->text(), "-0:01");
}

TEST_F(MovieViewTest, TheControlsHideAFewSecondsAfterShowingAndATapShowsThemAgain) {
    present();
    after(0.1, 0.05);
    ASSERT_TRUE(view()->controlsShown());
    EXPECT_TRUE(pf::UITestDriver::isOnScreen(view()->doneButton()));
    // The 0.1 s above has already passed, so this step goes beyond the time at which the controls
    // are to hide.
    pf::UIRuntime::advance(pf::MovieView::kControlsShownSeconds);
    pf::test::runUntilIdle();
    EXPECT_FALSE(view()->controlsShown());
    EXPECT_FALSE(pf::UITestDriver::isOnScreen(view()->doneButton()));
    // Hidden must also hold for the screen's text, so a search by title does not find the button
    // either.
    EXPECT_EQ(pf::UITestDriver::screenText().find("button \"Done\""), std::string::npos);
    // The tap goes to the movie view itself, and the controls are back before the loop runs.
    ASSERT_TRUE(pf::UITestDriver::tap(view()));
    EXPECT_TRUE(view()->controlsShown());
    EXPECT_TRUE(pf::UITestDriver::isOnScreen(view()->doneButton()));
}

TEST_F(MovieViewTest, EachControlStyleHasItsOwnControls) {
    // What each style should offer: done is the button that leaves, transport stands for both the
    // play button and the scrubber.
    struct Case {
        pf::MovieControlStyle style;
        bool done, transport;
    };
    for (const Case& c :
         {Case{pf::MovieControlStyle::Fullscreen, true, true}, Case{pf::MovieControlStyle::Embedded, false, true},
          Case{pf::MovieControlStyle::None, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.style));
        // Each pass replaces screen_ with a new screen, so the pass has to take its own down at
        // the end; TearDown() stops just the last one.
        present(c.style);
        after(0.1, 0.05);
        // A control a style lacks may be null or merely off the screen. The null check comes
        // first, so isOnScreen() is asked about a real button only.
        EXPECT_EQ(view()->doneButton() != nullptr && pf::UITestDriver::isOnScreen(view()->doneButton()), c.done);
        EXPECT_EQ(view()->playPauseButton() != nullptr && pf::UITestDriver::isOnScreen(view()->playPauseButton()),
                  c.transport);
        EXPECT_EQ(view()->scrubber() != nullptr, c.transport);
        screen_->dismissViewControllerAnimated(false);
        // The player is stopped after its screen is dismissed, and both loops run, so the next
        // pass presents on a root with nothing over it.
        player()->stop();
        pf::test::runUntilIdle();
        pf::UITestDriver::runUntilIdle();
    }
}

TEST(MovieTimeText, MinutesAndHours) {
    EXPECT_EQ(pf::movieTimeText(0), "0:00");
    // Parts of a second are dropped, and the seconds keep two digits.
    EXPECT_EQ(pf::movieTimeText(61.4), "1:01");
    // The sign stands before the whole time, as the label for the remaining time needs it.
    EXPECT_EQ(pf::movieTimeText(-21), "-0:21");
    // 3725 is 3600 + 2 * 60 + 5; once hours show, the minutes are filled up to two digits as well.
    EXPECT_EQ(pf::movieTimeText(3725), "1:02:05");
}

}  // namespace
