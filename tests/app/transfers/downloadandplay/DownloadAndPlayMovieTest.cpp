// The movie player plays a three-minute H.264 movie of the simulated
// device through the download-and-play proxy, on the manual clock: it
// starts, stalls while the device holds its bytes and goes on when they
// come, seeks ahead and back, and ends.

#include <gtest/gtest.h>

#include <filesystem>

#include "DownloadAndPlayTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "support/MediaFixtures.h"

namespace {

// What the suite's tests share: the library folder, the simulated device that serves it, and the
// movie's size in bytes. It is filled once per suite, so the movie is encoded once and not before
// each test. Members go in reverse order, so the device is gone before the folder it serves is
// removed.
struct DnpMoviePeers {
    pftest::TempDir library;
    std::unique_ptr<pftest::SimDevice> device;
    long size = 0;
};
// Null outside the suite's run; SetUp checks it before it asks the device anything.
DnpMoviePeers* gDnpMovie = nullptr;

class DnpMovieTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gDnpMovie = new DnpMoviePeers;
        std::filesystem::create_directories(gDnpMovie->library.file("Data"));
        const std::string movie = gDnpMovie->library.file("Data/long.mp4");
        // At 15 frames a second, "-g 30" puts a key frame at least every two seconds, so a seek
        // finds one close by. "+faststart" moves the index in front of the media data; with it at
        // the end, the movie could not start from its first bytes while the device holds the rest.
        pftest::runFFmpeg({"-f", "lavfi", "-i", "testsrc=duration=180:size=160x120:rate=15", "-c:v", "libx264",
                           "-preset", "ultrafast", "-g", "30", "-pix_fmt", "yuv420p", "-movflags", "+faststart",
                           movie});
        // The size turns seconds into byte offsets: five of 180 seconds is size * 5 / 180, so
        // 3600000 bytes would give 100000.
        gDnpMovie->size = static_cast<long>(pftest::readFile(movie).size());
        gDnpMovie->device = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{gDnpMovie->library.path()});
    }
    static void TearDownTestSuite() {
        delete gDnpMovie;
        gDnpMovie = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(gDnpMovie && gDnpMovie->device->running());
        manager = ProxyManagerImpl::create({nullptr, folder.path(), {}, {}});
    }
    // Stops the transfers first, then waits until the manager has no work left, and only then lets
    // it go. The last run handles what was still queued, so that nothing is carried into the next
    // test.
    void TearDown() override {
        manager->stopDownloadAndPlayURL(nullptr, true);
        pf::test::runUntilWoken([&] { return !manager->isWorking(); }, 10);
        manager.reset();
        pf::test::runUntilIdle();
    }
    // Moves the clock in half-second steps and runs the queued work before each step and after the
    // last, so that what falls due at one step is done before the next. advance(1) makes two
    // steps; a length that is no multiple of 0.5 is rounded up.
    void advance(double seconds) {
        for (double t = 0; t < seconds; t += 0.5) {
            pf::test::runUntilIdle();
            clock.advance(0.5);
        }
        pf::test::runUntilIdle();
    }
    // False if the player has no item yet or its reader was not fed within the 30 given to the
    // wait. The queue is run in both cases, so the caller sees the state after the news has been
    // handled.
    bool fed(const pf::MoviePlayerControllerPtr& player) {
        auto item = player->currentItem();
        const bool ok = item && item->waitUntilFed(30);
        pf::test::runUntilIdle();
        return ok;
    }

    // Declared first, so the manual clock is in force before the folder and the manager exist and
    // stays so until both are gone.
    pf::test::ManualClockScope clock;
    pftest::TempDir folder;
    std::shared_ptr<ProxyManagerImpl> manager;
};

TEST_F(DnpMovieTest, TheMoviePlayerStartsStallsGoesOnSeeksAheadAndBackAndEnds) {
    // Held after about five seconds of the movie.
    gDnpMovie->device->impairFile("long.mp4", pftest::SimDevice::FileImpairment::stalling(gDnpMovie->size * 5 / 180),
                                  1);
    auto url = pf::URL::URLWithString(gDnpMovie->device->baseURL() + "/static/Data/long.mp4");
    auto controller = pf::MoviePlayerViewController::create();
    auto player = controller->moviePlayer();
    int finished = 0;
    // The observer is bound to this player, so another player's end would not be counted.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        pf::MPMoviePlayerPlaybackDidFinishNotification, player, [&](const pf::Notification&) { ++finished; });
    // The player is handed over before the URL is added, since the manager answers the URL by
    // giving this player an address of its own.
    manager->setPlayer(controller, nullptr, nullptr, nullptr, nullptr, true);
    manager->addDownloadAndPlayURL(url, false, false, true, false);
    ASSERT_TRUE(pf::test::runUntilWoken(
        [&] {
            // rfind with position 0 matches at the very start only, so a device URL that merely
            // contains the text would not pass.
            return player->contentURL() && player->contentURL()->absoluteString().rfind("http://localhost:", 0) == 0;
        },
        20))
        << "the player is given the proxy's URL";
    EXPECT_NE(player->contentURL()->absoluteString().find("/ProxyFile_"), std::string::npos);
    player->play();
    ASSERT_TRUE(fed(player));
    ASSERT_TRUE(player->isPreparedToPlay());
    EXPECT_NEAR(player->duration(), 180.0, 1.0);

    // It plays until the held bytes are needed, then stands.
    double last = -1;
    int still = 0;
    // Three readings in a row equal to the one before mean a stall: with 4, 5, 5, 5, 5 the loop
    // ends with still at 3 and last at 5. A single moved reading sets the count back to 0. Exact
    // comparison is enough, because a standing player reports the same number again.
    for (int i = 0; i < 20 && still < 3; ++i) {
        advance(1);
        const double now = player->currentPlaybackTime();
        still = now == last ? still + 1 : 0;
        last = now;
    }
    ASSERT_EQ(still, 3) << "stalled at " << last;
    // The bounds are wide because the hold was placed by the average byte rate, and the movie's
    // bytes are not spread evenly over its seconds.
    EXPECT_GT(last, 2.0);
    EXPECT_LT(last, 9.0);
    gDnpMovie->device->releaseStalled();
    ASSERT_TRUE(fed(player));
    advance(4);
    // Four seconds have passed on the clock, but only more than one of progress is asked for,
    // which leaves room for the restart.
    EXPECT_GT(player->currentPlaybackTime(), last + 1) << "goes on once the bytes come";

    // After a seek the bytes of the new place travel in real time while the
    // clock waits: it moves on a second at a time, each once the reader is fed.
    const auto playsOnFrom = [&](double from) {
        // True once the position is two seconds past the target, provided it is still less than
        // six past it. The upper bound catches a seek back that did nothing: near 150, a seek to
        // 30 would pass 32 at once but fail against 36. A seek ahead that did nothing would not
        // reach 152 in twenty steps.
        for (int i = 0; i < 20; ++i) {
            if (!fed(player)) return false;
            advance(1);
            if (player->currentPlaybackTime() >= from + 2) return player->currentPlaybackTime() < from + 6;
        }
        return false;
    };
    player->setCurrentPlaybackTime(150);
    EXPECT_TRUE(playsOnFrom(150)) << "at " << player->currentPlaybackTime();
    player->setCurrentPlaybackTime(30);
    EXPECT_TRUE(playsOnFrom(30)) << "at " << player->currentPlaybackTime();
    // Neither the stall nor the seeks may be reported as the end of playback.
    EXPECT_EQ(finished, 0);

    player->setCurrentPlaybackTime(176);
    ASSERT_TRUE(fed(player));
    // From 176 about four seconds are left, so eight are enough to run past the end.
    advance(8);
    EXPECT_EQ(finished, 1) << "it ends";
}

}  // namespace

namespace {

// Takes both kinds of news in one object: the local URL for the player and the size told by the
// download callback. A length of -2 means that playMediaAtURL has not been called.
class DnpSongCallbacks : public ProxyManagerCallback, public ProxyManagerDownloadCallback {
public:
    pf::URLPtr localURL;
    long long length = -2;
    std::vector<long long> sizes;
    void playMediaAtURL(const pf::URLPtr& url, long long contentLength) override {
        localURL = url;
        length = contentLength;
    }
    void onDownloadTimeout() override {}
    void downloadedSize(long long size, const pf::URLPtr&) override { sizes.push_back(size); }
};

TEST_F(DnpMovieTest, TheAudioPlayerPlaysAProxiedSongOnceItsFirstSecondsAreOnThePhone) {
    const std::string song = gDnpMovie->library.file("Data/song.wav");
    pftest::makeWavSong(song, 30);
    const long long total = static_cast<long long>(pftest::readFile(song).size());
    // The song is slowed down so that the callback comes while part of it is still missing; the
    // check against the total below depends on that.
    gDnpMovie->device->impairFile("song.wav", pftest::SimDevice::FileImpairment::throttled(64000), 1);
    auto url = pf::URL::URLWithString(gDnpMovie->device->baseURL() + "/static/Data/song.wav");
    auto callbacks = std::make_shared<DnpSongCallbacks>();
    auto audio = pf::Player::create();
    // Without a movie player the proxy's URL is not set on a player but told through
    // playMediaAtURL, and the test gives it to the audio player itself.
    manager->setPlayer(nullptr, nullptr, audio, callbacks, nullptr, false);
    manager->addDownloadAndPlayURL(url, false, true, true, true);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return callbacks->localURL != nullptr; }, 20));
    EXPECT_EQ(callbacks->length, total);
    // The engine waits for fifteen seconds of the song.
    const long long wanted = pftest::kWavSongHeader + 15 * pftest::kWavSongBytesPerSecond;
    manager->setDownloadCallback(callbacks, url, wanted);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return !callbacks->sizes.empty(); }, 30));
    ASSERT_EQ(callbacks->sizes.size(), 1u);
    // The size told is what has arrived, which may be past the one asked for, since bytes come in
    // blocks.
    EXPECT_GE(callbacks->sizes[0], wanted);
    EXPECT_LT(callbacks->sizes[0], total) << "told while the song still downloads";
    audio->replaceCurrentItemWithPlayerItem(pf::PlayerItem::playerItemWithURL(callbacks->localURL));
    audio->play();
    ASSERT_TRUE(pf::test::runUntilWoken(
        [&] { return audio->currentItem() && audio->currentItem()->status() != pf::PlayerItemStatus::Unknown; }, 20));
    ASSERT_EQ(audio->currentItem()->status(), pf::PlayerItemStatus::ReadyToPlay);
    manager->onMusicStatusChanged(1, url);
    advance(5);
    // The tolerance is a little more than one half-second step of advance().
    EXPECT_NEAR(audio->currentTime().seconds(), 5.0, 0.6);
}

}  // namespace
