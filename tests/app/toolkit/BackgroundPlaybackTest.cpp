// The base screen controller on a headless window: orientation per idiom,
// the audio session set up on appearance, the audio events of the session
// stand-in and the application's remote-control events driving a recording
// music player, the text-field limit, and the clean-up at release.

#include "app/toolkit/VLBackgroundPlaybackViewController.h"

#include <gtest/gtest.h>

#include <mutex>

#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLBackgroundPlaybackServices.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"
#include "support/app/ServiceSeamDoubles.h"

namespace {

using pf::AudioSession;
using pf::UITestDriver;
using Screen = VLBackgroundPlaybackViewController;

// Stands in for the app's music player. A test sets the state fields directly, sends an event,
// then compares the commands the screen gave. Only commands are recorded; state queries leave no
// trace, so a test does not depend on how often the screen asks.
class RecordingPlayer : public NullBackgroundPlaybackServices {
public:
    // The flags are independent. With both playing and paused false the player counts as having no
    // song, the case in which a toggle must do nothing.
    bool playing = false, paused = false, resumeWanted = false, casting = false;
    // The default position is well short of the end, so a plain resume records no seek. A test
    // that wants the restart sets playtime equal to duration.
    double playtime = 10, duration = 200;
    // Commands in the order received. Tests compare the whole list, so an extra, missing or
    // reordered command fails them.
    std::vector<std::string> calls;

    bool isPlaying() const override { return playing; }
    bool isPaused() const override { return paused; }
    void play() override {
        calls.push_back("play");
        playing = true, paused = false;
        // The flag is static on the screen class, and this double clears it on each play. A test
        // that finds it false after a resume is therefore seeing the effect of this line at least.
        Screen::setIsMusicPausedByInterruption(false);
    }
    void pause() override {
        calls.push_back("pause");
        playing = false, paused = true;
    }
    void playNext() override { calls.push_back("playNext"); }
    void playPrev() override { calls.push_back("playPrev"); }
    void seekToTime(double t) override {
        // The time is cut to whole seconds to keep the text predictable: 0.0 is recorded as
        // "seekToTime 0".
        calls.push_back("seekToTime " + std::to_string(static_cast<int>(t)));
        playtime = t;
    }
    double mediaPlaytime() const override { return playtime; }
    double mediaDuration() const override { return duration; }
    bool shouldResumeMusic() const override { return resumeWanted; }
    bool isStreamingContent() const override { return casting; }
    void pauseCastMedia(bool pause) override { calls.push_back(pause ? "pauseCastMedia YES" : "pauseCastMedia NO"); }
};

class BackgroundPlaybackTest : public pftest::HomeTest {
protected:
    // Runs before each test. The driver is reset first, then the recording player, log sink and
    // observer are put into objects shared by the whole process, which is why TearDown has to take
    // them out again.
    void SetUp() override {
        UITestDriver::reset();
        VLBackgroundPlaybackServicesProvider::setCurrent(player);
        // Static state survives from one test to the next; the remote-control test, for one, ends
        // with this flag true.
        Screen::setIsMusicPausedByInterruption(false);
        // The sink copies each line into its own string, because a string_view does not own its
        // text. It also captures the fixture, so it must be replaced before the fixture is
        // destroyed.
        pf::SystemLog::setSink([this](std::string_view line) {
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        });
        // The token is kept in the fixture so that TearDown can drop it; the callback captures
        // this and must not run after the fixture is gone.
        playButtonToken = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLPlayButtonPressedInBackgroundNotification, nullptr,
            [this](const pf::Notification&) { ++playButtonPosts; });
    }
    void TearDown() override {
        playButtonToken.reset();
        pf::SystemLog::setSink({});
        VLBackgroundPlaybackServicesProvider::setCurrent(nullptr);
        VLAlertManager::sharedManager()->discardAllAlerts();
        UITestDriver::reset();
    }
    // A screen that has appeared as the key window's root.
    std::shared_ptr<Screen> shownScreen() {
        auto screen = Screen::create();
        window = UITestDriver::showRoot(screen);
        return screen;
    }
    // Matches any part of a logged line, so text around the message does not matter. It takes the
    // same lock as the sink.
    bool logged(const std::string& text) {
        std::lock_guard lock(mutex);
        for (auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // The one shared session. Tests use it both to read what the screen did and to post the events
    // a device would send.
    static std::shared_ptr<AudioSession> session() { return AudioSession::sharedInstance(); }
    // Sends the event through the application rather than calling the screen, so the delivery path
    // is tested too.
    void remote(pf::Event::Subtype subtype) { pf::Application::sharedApplication()->sendRemoteControlEvent(subtype); }

    // Created with the fixture, before SetUp runs, so SetUp already has a player to install.
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
    // Held here to keep the window alive after shownScreen returns, and to let tests swap its
    // root. A shown screen is thus owned by both the window and the test.
    std::shared_ptr<pf::Window> window;
    std::shared_ptr<pf::NotificationToken> playButtonToken;
    int playButtonPosts = 0;
    std::mutex mutex;
    std::vector<std::string> lines;
};

using Calls = std::vector<std::string>;

// Checks the mask and the yes-or-no answer for each idiom. An unspecified idiom behaves like a
// phone. The tablet also accepts Unknown, so among the five orientations tried it refuses just the
// two portrait ones.
TEST_F(BackgroundPlaybackTest, OrientationFollowsTheIdiom) {
    struct Case {
        pf::UserInterfaceIdiom idiom;
        unsigned long mask;
        std::vector<pf::InterfaceOrientation> allowed;
    };
    using O = pf::InterfaceOrientation;
    const std::vector<Case> cases = {
        {pf::UserInterfaceIdiom::Phone, 2, {O::Portrait}},
        {pf::UserInterfaceIdiom::Pad, 24, {O::LandscapeLeft, O::LandscapeRight, O::Unknown}},
        {pf::UserInterfaceIdiom::Unspecified, 2, {O::Portrait}},
    };
    // One screen serves all the cases, so its answers must follow the device's idiom at the time
    // of the call, not at creation.
    auto screen = Screen::create();
    for (const auto& c : cases) {
        pf::Device::currentDevice()->setUserInterfaceIdiom(c.idiom);
        EXPECT_EQ(screen->supportedInterfaceOrientations(), c.mask) << static_cast<long>(c.idiom);
        EXPECT_TRUE(screen->shouldAutorotate());
        for (O o : {O::Unknown, O::Portrait, O::PortraitUpsideDown, O::LandscapeLeft, O::LandscapeRight}) {
            const bool expected = std::find(c.allowed.begin(), c.allowed.end(), o) != c.allowed.end();
            EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(o), expected)
                << static_cast<long>(c.idiom) << " orientation " << static_cast<long>(o);
        }
    }
}

// A phone answers Portrait even with a landscape status bar. A tablet repeats a landscape status
// bar, and for a portrait one answers LandscapeLeft.
TEST_F(BackgroundPlaybackTest, PresentationOrientationOnATabletFollowsTheStatusBar) {
    auto screen = Screen::create();
    auto app = pf::Application::sharedApplication();
    app->setStatusBarOrientation(pf::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(screen->preferredInterfaceOrientationForPresentation(), pf::InterfaceOrientation::Portrait) << "phone";
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    EXPECT_EQ(screen->preferredInterfaceOrientationForPresentation(), pf::InterfaceOrientation::LandscapeRight);
    app->setStatusBarOrientation(pf::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(screen->preferredInterfaceOrientationForPresentation(), pf::InterfaceOrientation::LandscapeLeft);
    app->setStatusBarOrientation(pf::InterfaceOrientation::Portrait);
    EXPECT_EQ(screen->preferredInterfaceOrientationForPresentation(), pf::InterfaceOrientation::LandscapeLeft);
}

TEST_F(BackgroundPlaybackTest, AppearingSetsUpThePlaybackSessionAndRemoteControl) {
    auto screen = Screen::create();
    auto nav = std::make_shared<pf::NavigationController>(screen);
    // Creating the screen and placing it in a navigation controller must not start remote control;
    // that waits for the appearance.
    EXPECT_FALSE(pf::Application::sharedApplication()->isReceivingRemoteControlEvents());
    window = UITestDriver::showRoot(nav);
    // The exact list fixes both order and number: category, mode, then activation, once each.
    EXPECT_EQ(session()->calls(), (Calls{"setCategory AVAudioSessionCategoryPlayback",
                                         "setMode AVAudioSessionModeDefault", "setActive YES"}));
    EXPECT_EQ(session()->category(), pf::kAudioSessionCategoryPlayback);
    EXPECT_TRUE(session()->isActive());
    EXPECT_TRUE(pf::Application::sharedApplication()->isReceivingRemoteControlEvents());
    EXPECT_EQ(screen->edgesForExtendedLayout(), pf::kRectEdgeNone);
    EXPECT_TRUE(screen->canBecomeFirstResponder());
}

TEST_F(BackgroundPlaybackTest, OtherAudioKeepsPlayingWhileTheAppsPlayerIsIdle) {
    // Must be set before the screen is shown, since the session is set up during the appearance.
    session()->setOtherAudioPlaying(true);
    auto screen = shownScreen();
    EXPECT_EQ(session()->calls().back(), "setActive NO");
    EXPECT_FALSE(session()->isActive());

    player->playing = true;
    // Clearing the list makes sure the last call checked below comes from the second setup and not
    // from the appearance.
    session()->clearCalls();
    screen->audioSessionSetup();
    EXPECT_EQ(session()->calls().back(), "setActive YES") << "the app's own music takes the session";
}

TEST_F(BackgroundPlaybackTest, SessionErrorsAreLoggedAndTheScreenStillWorks) {
    // The failures are armed before the appearance and are still in force for the interruption
    // further down. Category and mode share one log message; activation has its own.
    for (auto call : {AudioSession::Call::setCategory, AudioSession::Call::setMode, AudioSession::Call::setActive})
        session()->failCall(call, pf::Error::withDescription("NSOSStatusErrorDomain", 560557684, "session busy"));
    auto screen = shownScreen();
    EXPECT_TRUE(logged("AVAudioSession - category & mode: session busy"));
    EXPECT_TRUE(logged("AVAudioSession - activation: session busy"));
    EXPECT_EQ(screen->appearanceState(), pf::ViewController::AppearanceState::Appeared);

    // A failed activation or deactivation stops the interruption's pause and resume.
    player->playing = true;
    // With the wish to resume set, the missing play can only be put down to the failed activation,
    // not to a delegate that declined.
    player->resumeWanted = true;
    session()->postInterruption(pf::AudioSessionInterruptionType::Began);
    session()->postInterruption(pf::AudioSessionInterruptionType::Ended);
    EXPECT_TRUE(player->calls.empty());
    EXPECT_EQ(playButtonPosts, 0);
}

// Follows one interruption through its steps. The pause posts once and the later play once, making
// two posts; the end without a wish to resume and the unknown type add none.
TEST_F(BackgroundPlaybackTest, InterruptionsPauseAndResumeAsTheDelegateWishes) {
    auto screen = shownScreen();
    player->playing = true;
    session()->postInterruption(pf::AudioSessionInterruptionType::Began);
    EXPECT_EQ(player->calls, Calls{"pause"});
    EXPECT_FALSE(session()->isActive());
    EXPECT_TRUE(Screen::isMusicPausedByInterruption());
    EXPECT_EQ(playButtonPosts, 1);

    // Ended without the wish to resume: remote control back on, no play.
    pf::Application::sharedApplication()->endReceivingRemoteControlEvents();
    session()->postInterruption(pf::AudioSessionInterruptionType::Ended);
    EXPECT_TRUE(pf::Application::sharedApplication()->isReceivingRemoteControlEvents());
    EXPECT_TRUE(session()->isActive());
    EXPECT_EQ(player->calls, Calls{"pause"});

    player->resumeWanted = true;
    session()->postInterruptionType(7);
    EXPECT_EQ(player->calls, Calls{"pause"}) << "an unknown type does nothing";
    // No new Began comes before this Ended. The music is still paused by the first interruption,
    // and that is enough for it to resume now that the wish is set.
    session()->postInterruption(pf::AudioSessionInterruptionType::Ended);
    EXPECT_EQ(player->calls, (Calls{"pause", "play"}));
    EXPECT_FALSE(Screen::isMusicPausedByInterruption());
    EXPECT_EQ(playButtonPosts, 2);
}

// Reason 2 is the lost route and reason 1 the new one. A new route may start music only if the
// lost route stopped it, so the screen has to tell that pause from one made by the user.
TEST_F(BackgroundPlaybackTest, ANewRouteResumesOnlyMusicTheLostRouteStopped) {
    auto screen = shownScreen();
    player->playing = true;
    session()->postRouteChange(2);
    EXPECT_EQ(player->calls, Calls{"pause"});
    EXPECT_FALSE(Screen::isMusicPausedByInterruption()) << "a lost route is no interruption";
    session()->postRouteChange(1);
    EXPECT_EQ(player->calls, (Calls{"pause", "play"}));

    // The user pauses (a remote pause); headphones plugged in keep it paused.
    remote(pf::Event::Subtype::RemoteControlPause);
    // The remote pause was the latest stop, so the new route must leave the list at three entries.
    session()->postRouteChange(1);
    EXPECT_EQ(player->calls, (Calls{"pause", "play", "pause"}));

    // Other reasons change nothing.
    for (long reason : {0L, 3L, 4L, 6L, 8L, 42L}) session()->postRouteChange(reason);
    EXPECT_EQ(player->calls, (Calls{"pause", "play", "pause"}));

    // After a route loss the user plays and pauses in the app: no resume either.
    session()->postRouteChange(2);
    // These two calls go straight to the player without passing through the screen. The list is
    // then cleared so that only a play caused by the new route could show up in it.
    player->play();
    player->pause();
    player->calls.clear();
    session()->postRouteChange(1);
    EXPECT_TRUE(player->calls.empty());
}

// Several screens can be alive at once, all sharing one player. If each handled an event, a lost
// route would record two pauses and two posts instead of one.
TEST_F(BackgroundPlaybackTest, EachAudioEventIsHandledOnceForTheApp) {
    auto first = shownScreen();
    auto second = Screen::create();
    auto nav = std::make_shared<pf::NavigationController>(second);
    window->setRootViewController(nav);
    // Lets the pending work of the root change finish, so the second screen has appeared before
    // the first is brought back.
    UITestDriver::runUntilIdle();
    // The first screen appears again: its handlers are not registered twice.
    window->setRootViewController(first);
    UITestDriver::runUntilIdle();
    // Nothing in this test sets playing, so a lost route is expected to send pause even while that
    // flag is false.
    session()->postRouteChange(2);
    EXPECT_EQ(player->calls, Calls{"pause"});
    EXPECT_EQ(playButtonPosts, 1);

    // With the first screen gone the second still answers.
    window->setRootViewController(nav);
    UITestDriver::runUntilIdle();
    // A weak pointer watches the screen without keeping it alive. The window let go of it at the
    // root change, so dropping the test's own pointer must destroy it; the assertion stops the
    // test if something else still holds it.
    std::weak_ptr<Screen> gone = first;
    first.reset();
    ASSERT_TRUE(gone.expired());
    // The pause came while both screens lived and the resume comes after one has gone, so the
    // memory of the lost route must not depend on the first screen.
    session()->postRouteChange(1);
    EXPECT_EQ(player->calls, (Calls{"pause", "play"}));
    EXPECT_EQ(playButtonPosts, 2);
}

// The loss pauses like a lost route and is not marked as an interruption. The reset resumes
// although resumeWanted is false here, so this path does not wait for that wish.
TEST_F(BackgroundPlaybackTest, MediaServicesLostPausesAndResetResumesAndSetsUpAgain) {
    auto screen = shownScreen();
    player->playing = true;
    session()->postMediaServicesWereLost();
    EXPECT_EQ(player->calls, Calls{"pause"});
    EXPECT_FALSE(Screen::isMusicPausedByInterruption());
    // Drops the setup calls made on appearance, so the list checked below shows that the reset
    // configured the session afresh.
    session()->clearCalls();
    session()->postMediaServicesWereReset();
    EXPECT_EQ(player->calls, (Calls{"pause", "play"}));
    EXPECT_EQ(session()->calls(), (Calls{"setCategory AVAudioSessionCategoryPlayback",
                                         "setMode AVAudioSessionModeDefault", "setActive YES"}));
}

TEST_F(BackgroundPlaybackTest, RemoteControlEventsDriveThePlayer) {
    using S = pf::Event::Subtype;
    struct Case {
        const char* name;
        bool playing, paused;
        S subtype;
        Calls calls;
        // Expected posts of the play-button notification. Only the rows that play or pause post;
        // changing track, stop and seeking do not.
        int posts;
    };
    const std::vector<Case> cases = {
        {"play", false, true, S::RemoteControlPlay, {"play"}, 1},
        {"pause", true, false, S::RemoteControlPause, {"pause"}, 1},
        {"toggle while playing", true, false, S::RemoteControlTogglePlayPause, {"pause"}, 1},
        {"toggle while paused", false, true, S::RemoteControlTogglePlayPause, {"play"}, 1},
        {"toggle with no song", false, false, S::RemoteControlTogglePlayPause, {}, 0},
        {"next", true, false, S::RemoteControlNextTrack, {"playNext"}, 0},
        {"previous", true, false, S::RemoteControlPreviousTrack, {"playPrev"}, 0},
        {"stop", true, false, S::RemoteControlStop, {}, 0},
        {"seek backward", true, false, S::RemoteControlBeginSeekingBackward, {}, 0},
    };
    auto screen = shownScreen();
    for (const auto& c : cases) {
        player->calls.clear();
        // Each row sets both flags itself, because the play or pause of an earlier row has changed
        // them.
        player->playing = c.playing, player->paused = c.paused;
        playButtonPosts = 0;
        remote(c.subtype);
        EXPECT_EQ(player->calls, c.calls) << c.name;
        EXPECT_EQ(playButtonPosts, c.posts) << c.name;
    }
    // The last play, in the "toggle while paused" row, cleared the flag and no later row pauses,
    // so this pause is what sets it.
    remote(S::RemoteControlPause);
    EXPECT_TRUE(Screen::isMusicPausedByInterruption()) << "a remote pause counts as an interruption";
}

// With playtime and duration both 200 the song is at its end, so the seek to 0 must come before
// play. While casting, each play or pause of the player is followed by the matching cast command.
TEST_F(BackgroundPlaybackTest, ResumingASongAtItsEndStartsItAgainAndCastFollows) {
    auto screen = shownScreen();
    player->paused = true;
    player->playtime = player->duration;
    player->casting = true;
    remote(pf::Event::Subtype::RemoteControlPlay);
    EXPECT_EQ(player->calls, (Calls{"seekToTime 0", "play", "pauseCastMedia NO"}));
    player->calls.clear();
    session()->postRouteChange(2);
    EXPECT_EQ(player->calls, (Calls{"pause", "pauseCastMedia YES"}));
}

// The limit is 250 minus the tag, compared with the length before the change: tag 50 gives 200, so
// a field of 199 accepts a character and one of 200 refuses it. An empty replacement is a deletion
// and passes even at 300. The replacement's own length is not counted, so 249 plus a paste of 40
// is accepted.
TEST_F(BackgroundPlaybackTest, TextFieldsStopAtTheLimitLessTheirTag) {
    struct Case {
        long tag;
        std::size_t length;
        std::string replacement;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {0, 249, "a", true},   {0, 249, std::string(40, 'p'), true},  // a paste of any length
        {0, 250, "a", false},  {0, 250, "", true},
        {0, 300, "", true},    {50, 199, "a", true},
        {50, 200, "a", false},
    };
    auto screen = Screen::create();
    for (const auto& c : cases) {
        auto field = std::make_shared<pf::TextField>();
        field->setTag(c.tag);
        field->setText(std::string(c.length, 'x'));
        // The range is an empty one at the end of the text, so each case is an insertion that
        // replaces nothing.
        EXPECT_EQ(screen->shouldChangeCharactersInRange(field, pf::Range{c.length, 0}, c.replacement), c.accepted)
            << "tag " << c.tag << " length " << c.length << " '" << c.replacement.size() << "'";
    }
    // Length counts characters as the platform does, not bytes.
    auto field = std::make_shared<pf::TextField>();
    std::string accents;
    // Each accented letter takes two bytes in UTF-8, so the text has 249 characters but 498 bytes.
    // Counting bytes would refuse the next character.
    for (int i = 0; i < 249; ++i) accents += "\xC3\xA9";
    field->setText(accents);
    EXPECT_TRUE(screen->shouldChangeCharactersInRange(field, pf::Range{249, 0}, "a"));
}

// Tests the same limit through a real field: 249 characters plus the 11 of "pasted text" make 260,
// after which typing is refused but deleting still works, leaving 259.
TEST_F(BackgroundPlaybackTest, TypingAndPastingIntoAFieldOfTheScreen) {
    auto screen = shownScreen();
    auto field = std::make_shared<pf::TextField>(pf::Rect(10, 10, 200, 30));
    // As the field's delegate, the screen is asked before each change; this link is what brings
    // the limit into play.
    field->setDelegate(screen);
    screen->view()->addSubview(field);
    ASSERT_TRUE(UITestDriver::typeText(field, std::string(249, 'a')));
    EXPECT_TRUE(field->insertText("pasted text"));
    EXPECT_EQ(field->text().size(), 260u);
    EXPECT_FALSE(field->insertText("b"));
    EXPECT_EQ(field->text().size(), 260u);
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text().size(), 259u);
}

// A queued alert has the screen as its delegate, so it must go when the screen is released. It
// must not keep the screen alive either, or the weak pointer below would not expire.
TEST_F(BackgroundPlaybackTest, ReleaseEndsRegistrationsAndDiscardsTheScreensAlerts) {
    auto screen = shownScreen();
    showAlertWithTitle("Title", "Message", screen, 4242);
    ASSERT_TRUE(VLAlertManager::sharedManager()->isQueuingAlertWithTag(4242));
    // Another root takes the window's reference away from the screen, leaving the test's own
    // pointer as the last one to drop.
    window->setRootViewController(Screen::create());
    UITestDriver::runUntilIdle();
    std::weak_ptr<Screen> gone = screen;
    screen.reset();
    ASSERT_TRUE(gone.expired());
    EXPECT_FALSE(VLAlertManager::sharedManager()->isQueuingAlertWithTag(4242));
}

}  // namespace
