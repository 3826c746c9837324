// The relay streaming proxy as the application composes it: a request of the
// player's that the device cannot answer, with no relay device to reconnect,
// stops the proxy and shows the connection-failed alert, whose "Close Player"
// closes the movie that plays.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "app/composition/VLComposeApplication.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLAlertManager.h"
#include "app/playback/VLVideoPlayHandler.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "support/MediaFixtures.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace {

/// A connection of the player's to the proxy on a thread of its own: one
/// request, then it reads until the proxy closes the connection.
class ClosePlayerProxyClient {
public:
    ClosePlayerProxyClient(int port, std::string request)
        : thread_([this, port, request = std::move(request)] { run(port, request); }) {}
    ~ClosePlayerProxyClient() {
        if (thread_.joinable()) thread_.join();
    }
    bool closed() const { return closed_; }

private:
    void run(int port, const std::string& request) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval bound{60, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
        }
        ::close(fd);
        closed_ = true;
        pf::RunLoop::main().wakeUp();
    }
    std::atomic<bool> closed_{false};
    std::thread thread_;
};

class RelayProxyClosePlayerTest : public pftest::HomeTest {};

TEST_F(RelayProxyClosePlayerTest, ClosePlayerOnTheConnectionFailedAlertClosesThePlayingMovie) {
    auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
    ASSERT_TRUE(delegate);
    // The device's address refuses: every forwarded request fails.
    VLPelloranConnectionManager::sharedInstance()->updateIP("127.0.0.1:" + std::to_string(pftest::freeLoopbackPort()));

    // A movie plays in the movie player screen.
    pftest::TempDir folder;
    const std::string movie = folder.file("clip.mp4");
    pftest::makeMovie(movie, 30);
    auto root = pf::ViewController::create();
    pf::UITestDriver::showRoot(root);
    auto player = pf::MoviePlayerViewController::create(pf::URL::fileURLWithPath(movie));
    root->presentViewController(player, false, nullptr);
    player->moviePlayer()->play();
    ASSERT_TRUE(pf::test::runUntilWoken(
        [&] { return player->moviePlayer()->playbackState() == pf::MoviePlaybackState::Playing; }, 60));
    ASSERT_EQ(player->presentingViewController(), root);

    // The composed proxy feeds that player.
    auto factory = VLRelayStreamingProxyFactoryProvider::current();
    ASSERT_TRUE(factory);
    auto proxy = factory->create("Proxy HTTP Server", 0);
    ASSERT_TRUE(proxy);
    proxy->start();
    ASSERT_NE(proxy->port(), 0);
    proxy->setMoviePlayerViewController(player);
    const pf::URLPtr local = pf::URL::URLWithString(proxy->localURLForPath("/static/Data/Videos/clip.mp4"));
    ASSERT_TRUE(local);
    ClosePlayerProxyClient client(proxy->port(), "GET " + local->path() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");

    // No relay device is selected: the proxy stops and the alert shows.
    const auto alertOnScreen = [] { return pf::UITestDriver::screenText().find("Close Player") != std::string::npos; };
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return client.closed() && alertOnScreen(); }, 60))
        << pf::UITestDriver::screenText();
    const std::string shown = pf::UITestDriver::screenText();
    EXPECT_NE(shown.find("Connection failed."), std::string::npos) << shown;
    EXPECT_EQ(player->moviePlayer()->playbackState(), pf::MoviePlaybackState::Playing)
        << "the movie plays on until the person chooses";

    ASSERT_TRUE(pf::UITestDriver::answerAlert("Close Player")) << pf::UITestDriver::screenText();
    // At once: the movie (30 s) has long to play, so only the button can have closed it.
    EXPECT_FALSE(player->presentingViewController()) << "the movie player screen stays:\n"
                                                     << pf::UITestDriver::screenText();
    EXPECT_EQ(player->moviePlayer()->playbackState(), pf::MoviePlaybackState::Stopped);
    proxy->stop();
    VLAlertManager::sharedManager()->discardAllAlerts();
}

}  // namespace
