// The players decode for real: media made by ffmpeg, read over ranged GETs
// from the simulated device and from nginx, played on the manual clock into a
// sink that plays nowhere.

#include "platform/media/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/media/URLAsset.h"
#include "platform/net/URLErrors.h"
#include "support/MediaFixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"

namespace {

using namespace pftest;

/// One 44.1 kHz sample frame in seconds, and the slack of one decoded packet.
constexpr double kOneSample = 1.0 / 44100;
// Reading goes by whole packets, so a loaded range or a stopping time can miss its mark by up to
// this much.
constexpr double kPacket = 0.3;

// Shared by all tests of a suite, so the media is made and the servers are started once. Members
// are destroyed in reverse order: both servers go before the folder the device serves from.
struct MediaPeers {
    TempDir library;
    std::unique_ptr<SimDevice> device;
    std::unique_ptr<Nginx> nginx;
};

// Set only between SetUpTestSuite and TearDownTestSuite. PlayerPeersTest inherits those two, so as
// a suite of its own it builds and deletes its own set.
MediaPeers* gPeers = nullptr;

// Players under test run on the manual clock, so playback time passes only when a test advances
// it. The network and the decoding are real, which is why the helpers let pending work settle
// before they move the clock or hand out a player.
class PlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gPeers = new MediaPeers;
        const std::string folder = gPeers->library.path();
        // The song library lists only thirty.wav. The other files just lie in its music folder and
        // are reached by their paths.
        writeSongLibrary(folder, {{"Thirty", "thirty.wav"}});
        makeWavSong(musicFile(folder, "thirty.wav"), 30);
        makeWavSong(musicFile(folder, "three.wav"), 3);
        makeWavSong(musicFile(folder, "two.wav"), 2, 880);
        makeAACSong(musicFile(folder, "four.m4a"), 4);
        makeMP3Song(musicFile(folder, "three.mp3"), 3);
        makeEncryptedSong(musicFile(folder, "locked.m4a"), 3);
        makeMovie(musicFile(folder, "movie.mp4"), 2);
        // An MP4 whose index (at its end) is cut off, and bytes that are no media.
        writeFile(musicFile(folder, "cut.m4a"), readFile(musicFile(folder, "four.m4a")).substr(0, 12000));
        writeFile(musicFile(folder, "noise.wav"), patternBytes(50000));
        gPeers->device = std::make_unique<SimDevice>(SimDevice::Options{folder});
        // nginx serves from its own root, not from the device's folder, so it has only the four
        // files copied next.
        gPeers->nginx = std::make_unique<Nginx>();
        for (const char* name : {"thirty.wav", "three.wav", "four.m4a", "three.mp3"})
            writeFile(gPeers->nginx->root() + "/" + name, readFile(musicFile(folder, name)));
    }
    static void TearDownTestSuite() {
        delete gPeers;
        gPeers = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(gPeers && gPeers->device->running());
        // The device outlives the test, so what one test sets on it, such as an impaired
        // thirty.wav, must not reach the next.
        gPeers->device->reset();
    }
    void TearDown() override {
        // Players go before the clock does, and what they posted runs.
        players_.clear();
        pf::test::runUntilIdle();
    }

    // This and the next two functions share one signature so that the Peer table can point at
    // them; a test then runs unchanged against either server or the plain file.
    static pf::URLPtr onDevice(const std::string& name) {
        return pf::URL::URLWithString(gPeers->device->baseURL() + musicPath(name));
    }
    static pf::URLPtr onNginx(const std::string& name) {
        return pf::URL::URLWithString(gPeers->nginx->url("/" + name));
    }
    static pf::URLPtr onDisk(const std::string& name) {
        return pf::URL::fileURLWithPath(musicFile(gPeers->library.path(), name));
    }
    /// A player of the URL that is told to play, once its item has opened.
    pf::PlayerPtr playing(const pf::URLPtr& url, bool play = true) {
        auto player = pf::Player::playerWithURL(url);
        // Told to play before the item has opened, so playback has to begin by itself once the
        // item is ready.
        if (play) player->play();
        // Keeps the player alive until TearDown, also in the loops where the test's own pointer
        // goes at the end of each pass.
        players_.push_back(player);
        settleItem(player->currentItem());
        return player;
    }
    /// The item's opening done and told (the reader is counted busy meanwhile).
    static void settleItem(const pf::PlayerItemPtr&) { pf::test::runUntilIdle(); }
    static double now(const pf::PlayerPtr& p) { return p->currentTime().seconds(); }
    /// A player told something wakes its reader, whose next deadline the
    /// clock only knows once that has run: so what is ready runs first.
    void advance(double seconds) {
        pf::test::runUntilIdle();
        clock_.advance(seconds);
    }

    // Declared before players_, so that members destroyed in reverse order also let the players go
    // before the clock.
    pf::test::ManualClockScope clock_;
    std::vector<pf::PlayerPtr> players_;
};

/// Where the time went, by kind of peer: the simulated device, nginx, the file.
struct Peer {
    const char* name;
    // A function and not a finished URL, since the servers' addresses are known only once gPeers
    // has been set up.
    pf::URLPtr (*url)(const std::string&);
};

class PlayerPeersTest : public PlayerTest, public ::testing::WithParamInterface<int> {
protected:
    static Peer peer() {
        // The test parameter is an index into this table. Its order must match the names in
        // playerPeerName and its length the values given to INSTANTIATE_TEST_SUITE_P.
        static const Peer peers[] = {
            {"device", &PlayerTest::onDevice}, {"nginx", &PlayerTest::onNginx}, {"file", &PlayerTest::onDisk}};
        return peers[GetParam()];
    }
};

TEST_P(PlayerPeersTest, TimeFollowsTheClockSamplesMatchAndPauseHoldsIt) {
    auto player = playing(peer().url("thirty.wav"));
    auto item = player->currentItem();
    ASSERT_EQ(item->status(), pf::PlayerItemStatus::ReadyToPlay) << (item->error() ? item->error()->description() : "");
    EXPECT_NEAR(item->duration().seconds(), 30.0, 0.01);
    EXPECT_NEAR(now(player), 0.0, kOneSample);
    advance(10);
    // Two sample frames are about 45 microseconds, so time has to follow the clock itself and not
    // whole packets.
    EXPECT_NEAR(now(player), 10.0, 2 * kOneSample);
    // What the sink took: 10 s at 44.1 kHz, give or take the resampler's delay.
    EXPECT_NEAR(static_cast<double>(item->samplesRendered()), 441000.0, 64.0);
    player->pause();
    advance(5);
    EXPECT_NEAR(now(player), 10.0, 2 * kOneSample);
    EXPECT_NEAR(static_cast<double>(item->samplesRendered()), 441000.0, 64.0);
    player->play();
    advance(2.5);
    // 10 s before the pause and 2.5 s after it; the 5 s that passed while paused do not count.
    EXPECT_NEAR(now(player), 12.5, 2 * kOneSample);
    // Read ahead of the time, not the whole song at once.
    EXPECT_LT(item->bytesRead(), static_cast<std::uint64_t>(kWavSongHeader + 28 * kWavSongBytesPerSecond));
}

TEST_P(PlayerPeersTest, CompressedSongsPlayToTheirTime) {
    for (const char* name : {"four.m4a", "three.mp3"}) {
        auto player = playing(peer().url(name));
        ASSERT_EQ(player->currentItem()->status(), pf::PlayerItemStatus::ReadyToPlay) << name;
        advance(2);
        EXPECT_NEAR(now(player), 2.0, 2 * kOneSample) << name;
        // 2 s at 44.1 kHz are 88200 samples. The slack is wider than for WAV because compressed
        // audio is decoded in whole frames, 1024 samples each in AAC and 1152 in MP3.
        EXPECT_NEAR(static_cast<double>(player->currentItem()->samplesRendered()), 88200.0, 2048.0) << name;
    }
}

// The names follow the order of the peers table; if the two differed, a failure would be reported
// under the wrong peer.
std::string playerPeerName(const ::testing::TestParamInfo<int>& info) {
    static const char* const names[] = {"Device", "Nginx", "File"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Peers, PlayerPeersTest, ::testing::Values(0, 1, 2), playerPeerName);

TEST_F(PlayerTest, ASeekAsksARangeWhereTheTimeIsAndPlaysOnFromThere) {
    auto player = playing(onDevice("thirty.wav"));
    auto item = player->currentItem();
    advance(1);
    // A copy of the offsets asked for so far, so the list fetched after the seek can be compared
    // with it.
    const auto before = item->rangeRequests();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.front(), 0);
    bool done = false;
    player->seekToTime(pf::MediaTime::makeWithSeconds(20, 600), [&](bool finished) { done = finished; });
    pf::test::runUntilIdle();
    EXPECT_TRUE(done);
    const auto after = item->rangeRequests();
    // Exactly one new request: the seek neither reads its way forward to the target nor asks
    // twice.
    ASSERT_EQ(after.size(), before.size() + 1);
    // The byte of 20 s, within one read block of the demuxer.
    const double wanted = kWavSongHeader + 20.0 * kWavSongBytesPerSecond;
    EXPECT_NEAR(static_cast<double>(after.back()), wanted, 4096.0);
    EXPECT_NEAR(now(player), 20.0, 2 * kOneSample);
    advance(3);
    EXPECT_NEAR(now(player), 23.0, 2 * kOneSample);
    // The item's own account is checked against what the device received: an open-ended range that
    // starts at the last offset, with no end given.
    const auto& requests = gPeers->device->requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().header("Range"), "bytes=" + std::to_string(after.back()) + "-");
}

TEST_F(PlayerTest, TheEndIsToldWhateverTheClockReadWhenPlayStarted) {
    // Woken at the end's clock time, the time must be at the end, not a rounding error short of it.
    for (double offset : {5.5, 1000.0 / 3, 86400.1}) {
        clock_.advance(offset);
        auto player = playing(onDisk("two.wav"));
        auto item = player->currentItem();
        int ends = 0;
        // Bound to this item, so the players of earlier passes, still held in players_, cannot add
        // to the count.
        auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
            pf::kPlayerItemDidPlayToEndTimeNotification, item, [&](const pf::Notification&) { ++ends; });
        advance(0.7);
        // Goes back from 0.7 s to 0.3 s in a song of 2 s, so the end falls due 1.7 s later, at a
        // clock time that is not round. The advance of 3 s passes it with 1.3 s to spare.
        player->seekToTime(pf::MediaTime::makeWithSeconds(0.3, 600));
        advance(3);
        pf::test::runUntilIdle();
        EXPECT_EQ(ends, 1) << offset;
        EXPECT_EQ(player->rate(), 0.0) << offset;
        EXPECT_NEAR(now(player), 2.0, 0.01) << offset;
    }
}

TEST_F(PlayerTest, TheLoadedRangeRunsFromWhereReadingBeganToWhereTheDecodedFramesEnd) {
    // Made without playing(), which would let the item open before its empty range could be seen.
    auto player = pf::Player::playerWithURL(onDisk("thirty.wav"));
    players_.push_back(player);
    auto item = player->currentItem();
    EXPECT_TRUE(item->loadedTimeRanges().empty()) << "nothing before the item is ready";
    settleItem(item);
    ASSERT_EQ(item->status(), pf::PlayerItemStatus::ReadyToPlay);
    // The start must be exact to a millisecond, while the end may lie anywhere between two bounds,
    // since the lead is filled by whole packets and runs down before it is refilled.
    auto expectLoaded = [&](double start, double lowEnd, double highEnd) {
        const auto ranges = item->loadedTimeRanges();
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_NEAR(ranges[0].start.seconds(), start, 1e-3);
        EXPECT_GE(ranges[0].endSeconds(), lowEnd - 1e-3);
        EXPECT_LE(ranges[0].endSeconds(), highEnd + 1e-3);
    };
    // Paused, the reader fills its lead and stops there.
    expectLoaded(0, 3, 3 + kPacket);
    pf::test::runUntilIdle();
    expectLoaded(0, 3, 3 + kPacket);
    player->play();
    advance(10);
    pf::test::runUntilIdle();
    // With 10 s played the frames reach 2 to 3 s ahead, give or take a packet.
    expectLoaded(0, 12, 13 + kPacket);
    // A seek reads anew from its target.
    player->pause();
    bool done = false;
    player->seekToTime(pf::MediaTime::makeWithSeconds(20, 600), [&](bool finished) { done = finished; });
    pf::test::runUntilIdle();
    ASSERT_TRUE(done);
    expectLoaded(20, 23, 23 + kPacket);
    player->play();
    // 20 s and 15 s more would be 35 s, past the end of the song, so the range has to stop at 30.
    advance(15);
    pf::test::runUntilIdle();
    expectLoaded(20, 30, 30);
    player->replaceCurrentItemWithPlayerItem(nullptr);
    EXPECT_TRUE(item->loadedTimeRanges().empty()) << "no player holds it";
}

TEST_F(PlayerTest, TheEndIsToldOnceAndThePlayerPauses) {
    auto player = playing(onDevice("three.wav"));
    auto item = player->currentItem();
    int ends = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        pf::kPlayerItemDidPlayToEndTimeNotification, item, [&](const pf::Notification&) { ++ends; });
    advance(2);
    EXPECT_EQ(ends, 0);
    // 7 s on the clock for a song of 3 s: the time stays at the end and does not run on with the
    // clock.
    advance(5);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->rate(), 0.0);
    EXPECT_NEAR(now(player), 3.0, 0.01);
    // More clock time after the end must not tell it a second time.
    advance(5);
    EXPECT_EQ(ends, 1);
}

TEST_F(PlayerTest, WhatCannotBePlayedEndsInStatusFailedWithAnError) {
    struct Case {
        const char* what;
        pf::URLPtr url;
    };
    const Case cases[] = {
        {"missing on the device", onDevice("nothing-here.wav")},
        {"missing on nginx", onNginx("nothing-here.wav")},
        {"an MP4 cut short", onDevice("cut.m4a")},
        {"bytes that are no media", onDevice("noise.wav")},
        {"no media on disk", onDisk("noise.wav")},
    };
    for (const Case& c : cases) {
        auto player = playing(c.url);
        auto item = player->currentItem();
        EXPECT_EQ(item->status(), pf::PlayerItemStatus::Failed) << c.what;
        EXPECT_NE(item->error(), nullptr) << c.what;
        // The player was told to play, but a failed item must hold the time at exactly 0 however
        // far the clock goes.
        advance(1);
        EXPECT_EQ(now(player), 0.0) << c.what;
    }
}

TEST_F(PlayerTest, AConnectionDroppedMidSongFailsTheItem) {
    // Whichever answer carries the samples is held after 10 s of them and cut
    // once released (the transport drops what it holds when a connection
    // breaks, so the cut comes when everything before it was played). The
    // demuxer reads 128 KiB (8 s) while it opens, then asks from byte 44.
    auto cut = SimDevice::FileImpairment::stalling(10 * kWavSongBytesPerSecond);
    // Held and cut at the same byte, so no sample past the first 10 s ever arrives.
    cut.dropAfter = cut.stallAfter;
    gPeers->device->impairFile("thirty.wav", cut, 3);
    auto player = playing(onDevice("thirty.wav"));
    auto item = player->currentItem();
    ASSERT_EQ(item->status(), pf::PlayerItemStatus::ReadyToPlay);
    int failures = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        pf::kPlayerItemFailedToPlayToEndTimeNotification, item, [&](const pf::Notification&) { ++failures; });
    // 14 s on the clock against 10 s of samples: the buffer is empty before the connection is cut,
    // so the failure comes to a player that has already run dry.
    advance(14);
    EXPECT_TRUE(item->isPlaybackBufferEmpty());
    gPeers->device->releaseStalled();
    // The break comes over a real connection and not on the manual clock, so the reader is waited
    // for before the main loop runs what it posted.
    ASSERT_TRUE(item->waitUntilFed());
    pf::test::runUntilIdle();
    EXPECT_EQ(item->status(), pf::PlayerItemStatus::Failed);
    ASSERT_NE(item->error(), nullptr);
    EXPECT_EQ(item->error()->code(), pf::kURLErrorNetworkConnectionLost);
    EXPECT_EQ(failures, 1);
    const double stopped = now(player);
    EXPECT_NEAR(stopped, 10.0, kPacket);
    advance(5);
    // Compared exactly: after the failure the time may not move at all.
    EXPECT_EQ(now(player), stopped);
}

TEST_F(PlayerTest, AStalledDeviceStopsTheTimeTheItemSaysSoAndPlayGoesOnWhenReleased) {
    // Whichever answer carries the samples stops after 10 s of them (more than the demuxer reads to open).
    gPeers->device->impairFile("thirty.wav", SimDevice::FileImpairment::stalling(10 * kWavSongBytesPerSecond), 3);
    auto player = playing(onDevice("thirty.wav"));
    auto item = player->currentItem();
    ASSERT_EQ(item->status(), pf::PlayerItemStatus::ReadyToPlay);
    std::vector<bool> told;
    auto observation = item->observe("playbackBufferEmpty", 1, [&](pf::Observable*, const pf::Dictionary& change) {
        told.push_back(change["new"].boolValue());
    });
    advance(14);
    EXPECT_TRUE(item->isPlaybackBufferEmpty());
    EXPECT_FALSE(item->isPlaybackLikelyToKeepUp());
    // Only changes are told. The value at the start, not empty, is not reported, so the single
    // entry is the moment the samples ran out.
    EXPECT_EQ(told, std::vector<bool>{true});
    const double stopped = now(player);
    EXPECT_NEAR(stopped, 10.0, kPacket);
    // The time may stop up to a packet short of 10 s but never beyond the samples that came.
    EXPECT_LE(stopped, 10.0);
    advance(3);
    EXPECT_EQ(now(player), stopped);
    gPeers->device->releaseStalled();
    ASSERT_TRUE(item->waitUntilFed());
    pf::test::runUntilIdle();
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_FALSE(item->isPlaybackBufferEmpty());
    // The clock went on for several seconds during the stall. None of that may be made up on
    // release: playback goes on from where it stopped.
    EXPECT_EQ(now(player), stopped);
    advance(4);
    EXPECT_NEAR(now(player), stopped + 4, 2 * kOneSample);
}

TEST_F(PlayerTest, TimeObserversTickWithThePlaybackTimeAndARemovedOneIsNotCalledAgain) {
    // Not yet playing, so the observer is in place before the time starts to move.
    auto player = playing(onDevice("thirty.wav"), false);
    std::vector<double> ticks;
    // 300 units of 1/600 s make an interval of 0.5 s.
    auto token = player->addPeriodicTimeObserverForInterval(pf::MediaTime::make(300, 600), nullptr,
                                                            [&](pf::MediaTime t) { ticks.push_back(t.seconds()); });
    player->play();
    advance(2);
    // At least four, as further ticks besides the half seconds are allowed. The times looked for
    // next are exact in binary, so they can be compared without a tolerance.
    ASSERT_GE(ticks.size(), 4u);
    // One at each half second the time passed.
    for (double t : {0.5, 1.0, 1.5, 2.0}) EXPECT_NE(std::find(ticks.begin(), ticks.end(), t), ticks.end()) << t;
    player->removeTimeObserver(token);
    const std::size_t seen = ticks.size();
    // Pausing and playing again, then 3 s of playback, would bring new ticks if the observer were
    // still held anywhere.
    player->pause();
    player->play();
    advance(3);
    EXPECT_EQ(ticks.size(), seen);
}

TEST_F(PlayerTest, AMovieRendersItsFramesAndSamples) {
    auto player = playing(onDevice("movie.mp4"));
    auto item = player->currentItem();
    ASSERT_EQ(item->status(), pf::PlayerItemStatus::ReadyToPlay);
    advance(1);
    // One second of the movie gives 30 frames, with one frame of slack at the edge.
    EXPECT_NEAR(static_cast<double>(item->framesRendered()), 30.0, 1.0);
    EXPECT_NEAR(static_cast<double>(item->samplesRendered()), 44100.0, 2048.0);
}

TEST_F(PlayerTest, TheQueuePlayerPlaysItsItemsOneAfterAnother) {
    auto first = pf::PlayerItem::playerItemWithURL(onDevice("two.wav"));
    auto second = pf::PlayerItem::playerItemWithURL(onDevice("three.wav"));
    auto queue = pf::QueuePlayer::create({first, second});
    queue->play();
    pf::test::runUntilIdle();
    EXPECT_EQ(queue->currentItem(), first);
    advance(1.5);
    EXPECT_EQ(queue->currentItem(), first);
    // 2.5 s in all, past the 2 s of the first item, so the queue must have moved on.
    advance(1);
    pf::test::runUntilIdle();
    ASSERT_EQ(queue->currentItem(), second);
    // The item being played is still in the list; the finished one has left it.
    EXPECT_EQ(queue->items().size(), 1u);
    // The end of an item does not pause a queue that has another one waiting, unlike the end of a
    // single player's item.
    EXPECT_EQ(queue->rate(), 1.0);
    advance(1);
    // The wide slack leaves open when the second item started. At 3.5 s on the clock it reads 1.5
    // if it began as the first ended at 2 s, or 1.0 if it began at 2.5 s.
    EXPECT_NEAR(queue->currentTime().seconds(), 1.0, 0.6);
    advance(5);
    pf::test::runUntilIdle();
    EXPECT_EQ(queue->currentItem(), nullptr);
    EXPECT_TRUE(queue->items().empty());
}

TEST_F(PlayerTest, TheDurationLoadsInTheBackgroundAndALoadCanBeCancelled) {
    auto asset = pf::URLAsset::create(onDevice("thirty.wav"));
    EXPECT_EQ(asset->statusOfValueForKey("duration"), pf::KeyValueStatus::Unknown);
    // Atomic because the completion handlers may run on a thread other than the test's.
    std::atomic<int> handled{0};
    asset->loadValuesAsynchronouslyForKeys({"duration"}, [&] { ++handled; });
    pf::test::runUntilIdle();
    EXPECT_EQ(handled.load(), 1);
    pf::ErrorPtr error;
    EXPECT_EQ(asset->statusOfValueForKey("duration", &error), pf::KeyValueStatus::Loaded);
    // The message is evaluated only when the check fails, so a null error is not dereferenced
    // here.
    EXPECT_EQ(error, nullptr) << error->description();
    EXPECT_NEAR(asset->duration().seconds(), 30.0, 0.01);

    auto missing = pf::URLAsset::create(onDevice("nothing-here.wav"));
    missing->loadValuesAsynchronouslyForKeys({"duration"}, [&] { ++handled; });
    pf::test::runUntilIdle();
    // The handler is called for a failed load too; whether it worked is told only by the status.
    EXPECT_EQ(handled.load(), 2);
    EXPECT_EQ(missing->statusOfValueForKey("duration", &error), pf::KeyValueStatus::Failed);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(missing->duration().isIndefinite());

    // A device that stops in the middle of the header: the load waits until it is cancelled.
    gPeers->device->impairFile("thirty.wav", SimDevice::FileImpairment::stalling(20));
    auto held = pf::URLAsset::create(onDevice("thirty.wav"));
    held->loadValuesAsynchronouslyForKeys({"duration"}, [&] { ++handled; });
    // Makes sure the device has reached the stall. Without it the checks below might look before
    // the request had even arrived.
    ASSERT_EQ(gPeers->device->waitStalled(1), 1);
    pf::test::runUntilIdle();
    // Still 2: the main loop is idle although this load is unfinished, and its handler has not
    // been called.
    EXPECT_EQ(handled.load(), 2);
    EXPECT_EQ(held->statusOfValueForKey("duration"), pf::KeyValueStatus::Loading);
    held->cancelLoading();
    pf::test::runUntilIdle();
    // Cancelling calls the waiting handler as well, so a caller hears back once whichever way its
    // load ends.
    EXPECT_EQ(handled.load(), 3);
    EXPECT_EQ(held->statusOfValueForKey("duration"), pf::KeyValueStatus::Cancelled);
    EXPECT_TRUE(held->duration().isIndefinite());
}

TEST_F(PlayerTest, EncryptedMediaIsProtectedAndClearMediaIsNot) {
    // Asked without loading any key first, so the answer must come from the call itself, both over
    // the network and from disk.
    EXPECT_TRUE(pf::URLAsset::create(onDevice("locked.m4a"))->hasProtectedContent());
    EXPECT_TRUE(pf::URLAsset::create(onDisk("locked.m4a"))->hasProtectedContent());
    for (const char* name : {"four.m4a", "thirty.wav", "three.mp3"}) {
        EXPECT_FALSE(pf::URLAsset::create(onDevice(name))->hasProtectedContent()) << name;
        EXPECT_FALSE(pf::URLAsset::create(onDisk(name))->hasProtectedContent()) << name;
    }
    // Media that cannot be read counts as not protected, so false does not prove that the file
    // exists or can be played.
    EXPECT_FALSE(pf::URLAsset::create(onDevice("nothing-here.wav"))->hasProtectedContent());
}

}  // namespace
