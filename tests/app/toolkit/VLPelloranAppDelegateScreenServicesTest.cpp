// What the launch installs behind the base screens and the screen router:
// the launched root screen takes the audio session, the audio events drive
// the music player and casting through the delegate, and the router reads
// the connection manager and the delegate's presentation state.

#include <gtest/gtest.h>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "app/toolkit/VLRoutedScreens.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/core/AppDelegateTestSupport.h"

namespace {

using delegatetest::DelegateTest;
using delegatetest::TracingNeighbours;

/// The trace of the delegate's calls, with the installed factory's root screen (or a bare one).
class LaunchedRootNeighbours : public TracingNeighbours {
public:
    std::shared_ptr<pf::ViewController> makeRootScreen(bool tablet) override {
        return RecordingAppDelegateNeighbours::makeRootScreen(tablet);
    }
};

class ScreenServicesLaunchTest : public DelegateTest {
protected:
    void SetUp() override {
        DelegateTest::SetUp();
        pf::AudioSession::resetForTesting();
        VLBackgroundPlaybackViewController::setIsMusicPausedByInterruption(false);
        neighbours = std::make_shared<LaunchedRootNeighbours>();
        delegate->setNeighbours(neighbours);
    }
    void TearDown() override {
        DelegateTest::TearDown();
        VLPelloranConnectionManager::resetSharedInstance();
        pf::AudioSession::resetForTesting();
    }
    std::shared_ptr<VLBackgroundPlaybackViewController> rootScreen() const {
        return std::dynamic_pointer_cast<VLBackgroundPlaybackViewController>(delegate->browseScreen());
    }
    /// The trace from the first call of the player or casting on.
    std::vector<std::string> playerCalls() const {
        std::vector<std::string> out;
        for (const std::string& c : neighbours->calls())
            if (c == "play" || c == "pause" || c == "playNext" || c == "playPrev" || c.rfind("seekToTime", 0) == 0 ||
                c.rfind("pauseCastMedia", 0) == 0)
                out.push_back(c);
        return out;
    }
    static std::shared_ptr<pf::AudioSession> session() { return pf::AudioSession::sharedInstance(); }
};

TEST_F(ScreenServicesLaunchTest, TheLaunchedRootScreenTakesTheAudioSessionForThePlayer) {
    launch();
    auto root = rootScreen();
    ASSERT_TRUE(root) << "the root screen is a base screen";
    EXPECT_EQ(session()->category(), pf::kAudioSessionCategoryPlayback);
    EXPECT_TRUE(session()->isActive());
    EXPECT_TRUE(app->isReceivingRemoteControlEvents());

    // A song at its end, music cast to a receiver: a lost output pauses both,
    // a new output resumes both from the start.
    delegate->setMediaDuration(180);
    delegate->setMediaPlaytime(180);
    neighbours->facts.streamingContent = true;
    neighbours->clear();
    session()->postRouteChange(2);
    session()->postRouteChange(1);
    EXPECT_EQ(playerCalls(),
              (std::vector<std::string>{"pause", "pauseCastMedia YES", "seekToTime 0", "play", "pauseCastMedia NO"}));

    // The launch wants the music back after an interruption; without that wish it stays paused.
    neighbours->facts.streamingContent = false;
    delegate->setMediaPlaytime(20);
    ASSERT_TRUE(delegate->shouldResumeMusic);
    neighbours->clear();
    session()->postInterruption(pf::AudioSessionInterruptionType::Began);
    session()->postInterruption(pf::AudioSessionInterruptionType::Ended);
    EXPECT_EQ(playerCalls(), (std::vector<std::string>{"pause", "play"}));
    EXPECT_FALSE(VLBackgroundPlaybackViewController::isMusicPausedByInterruption());
    delegate->shouldResumeMusic = false;
    neighbours->clear();
    session()->postInterruption(pf::AudioSessionInterruptionType::Began);
    session()->postInterruption(pf::AudioSessionInterruptionType::Ended);
    EXPECT_EQ(playerCalls(), std::vector<std::string>{"pause"});
    EXPECT_TRUE(VLBackgroundPlaybackViewController::isMusicPausedByInterruption());

    // Other audio plays while the player is idle: the session steps aside on the next appearance.
    session()->setOtherAudioPlaying(true);
    root->audioSessionSetup();
    EXPECT_FALSE(session()->isActive());
    neighbours->facts.musicPlaying = true;
    root->audioSessionSetup();
    EXPECT_TRUE(session()->isActive()) << "the app's own music keeps the session";
}

TEST_F(ScreenServicesLaunchTest, TheRouterReadsTheConnectionAndTheDelegate) {
    launch();
    auto root = rootScreen();
    ASSERT_TRUE(root);
    auto connection = VLPelloranConnectionManager::sharedInstance();

    EXPECT_FALSE(displayWifiConnections(root)) << "the service is not up";
    connection->setServiceOK(1);
    ASSERT_TRUE(displayWifiConnections(root));
    pf::test::runUntilIdle();
    auto container = std::dynamic_pointer_cast<pf::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(container);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLConnectToViewControlleriPhone>(container->topViewController()));
    dismissModals(root, nullptr, false, nullptr);
    pf::test::runUntilIdle();
    ASSERT_FALSE(root->presentedViewController());

    // Modals wait while a movie plays.
    delegate->setIsVideoMediaAssetPlaying(true);
    EXPECT_FALSE(displayDeviceSelection(root));
    delegate->setIsVideoMediaAssetPlaying(false);

    // Joined to the drive's own access point, the cloud needs another network first.
    connection->setIsAPMode(true);
    EXPECT_FALSE(showCloudScreenForCloudType(root, 0));
    pf::test::runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());

    // The welcome screen is the delegate's getting-started screens.
    ASSERT_TRUE(displayWelcomeScreen(root));
    pf::test::runUntilIdle();
    container = std::dynamic_pointer_cast<pf::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(container);
    EXPECT_EQ(container->topViewController(), delegate->gettingStartedViewController());
    EXPECT_TRUE(delegate->isDuringGettingStartedFlow());
}

}  // namespace
