// The streaming manager against a real DLNA renderer (gmediarender, with
// GStreamer's fake sinks) in the device namespace of a namespace pair, beside
// the simulated storage device; the phone side searches from the phone
// namespace. The renderer's state is read independently by a few lines of
// Python (tests/fixtures/casting/renderer_check.py), not by the app's client.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/casting/ConnectableDevice+VLStreamingDeviceType.h"
#include "app/core/VLPhotoItem.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/system/SystemLog.h"
#include "support/Fixtures.h"
#include "platform/media/casting/DLNARendererService.h"
#include "support/NetworkNamespaces.h"
#include "support/Peers.h"
#include "support/ResidentMemory.h"
#include "tests/app/casting/StreamingTestSupport.h"

namespace {

using streamingtest::StreamingTest;

constexpr char kRendererName[] = "Test Renderer";
// Only a guard against a hang: the renderer fetches and decodes on its own
// pace, which a loaded machine running sanitized builds slows a lot.
constexpr double kNetworkWait = 90;

/// A WAV of `seconds` of a square tone, 8 kHz mono 8-bit: long enough to be caught playing.
void writeToneWAV(const std::string& path, int seconds) {
    const std::uint32_t rate = 8000, frames = rate * static_cast<std::uint32_t>(seconds);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    out.write("data", 4);
    u32(frames);
    for (std::uint32_t i = 0; i < frames; ++i) out.put(static_cast<char>((i / 10) % 2 ? 200 : 56));
}

class StreamingDLNAEndToEndTest : public StreamingTest {
protected:
    void SetUp() override {
        StreamingTest::SetUp();
        // The renderer answers over real sockets: time is the real clock's.
        pf::Clock::setCurrent(nullptr);
        std::string why;
        pair = pftest::NamespacePair::make(&why);
        if (!pair) GTEST_SKIP() << "the renderer needs a namespace pair: " << why;
        sim = std::make_unique<pftest::AnnouncingSimDevice>(*pair, "Casting Sim",
                                                            std::vector<std::string>{"--library", library.path()});
        ASSERT_TRUE(sim->running());
        writeToneWAV(library.file("Data/Music/Long Tone.wav"), 30);
        // The renderer is beside the storage device, which it reaches on its own loopback.
        connection->address = "127.0.0.1:" + std::to_string(sim->port());
        if (withRenderer_) {
            ASSERT_NO_FATAL_FAILURE(startRenderer());
        }
        pf::DiscoveryManager::setNetworkDiscoveryEnabled(true);
        // The phone's Wi-Fi is its end of the pair: the only interface casting binds.
        pf::DLNARendererService::setNetworkInterface(pair->phoneInterface());
        ASSERT_TRUE(pair->enterPhone());
        manager->startDiscovery();
        pair->leave();
    }
    void TearDown() override {
        if (manager) manager->stopDiscovery();
        manager.reset();
        pf::DiscoveryManager::shared()->reset();
        pf::DiscoveryManager::setNetworkDiscoveryEnabled(false);
        pf::DLNARendererService::setNetworkInterface(std::nullopt);
        renderer.reset();
        sim.reset();
        pair.reset();
        StreamingTest::TearDown();
        pf::Clock::setCurrent(nullptr);
    }

    /// Starts the renderer and waits until it says it is ready. It answers on the
    /// network a moment before: an action that comes then may fail or kill it
    /// (its event bookkeeping is not set up yet), and its log misses the change.
    void startRenderer() {
        // Its log to a file; its standard error, where the ready line goes, to the pipe.
        renderer = std::make_unique<pftest::ChildProcess>(
            pair->inDevice({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", "gmediarender", "-f", kRendererName, "-I",
                            pair->deviceInterface(), "-u", "5a1e7c2e-0d4b-4c8e-9a57-2f6d8c1b0e41", "--gstout-audiopipe",
                            "fakesink sync=true", "--gstout-videosink", "fakesink", "--gstout-buffer-duration", "0",
                            "--logfile", library.file("renderer.log")}),
            true);
        std::string line, said;
        // An empty line at the end of its output, when it ended first.
        for (int i = 0; i < 1000 && line != "Ready for rendering."; ++i) {
            line = renderer->readLine();
            said += line + "\n";
            if (line.empty() && !renderer->running()) break;
        }
        ASSERT_EQ(line, "Ready for rendering.") << "the renderer did not start: " << said;
    }

    pf::ConnectableDevicePtr findRenderer() {
        pf::ConnectableDevicePtr found;
        pf::test::runUntil(
            [&] {
                for (const auto& d : manager->availableDevices())
                    if (d->friendlyName() == kRendererName) found = d;
                return found != nullptr;
            },
            kNetworkWait);
        return found;
    }

    void connectRenderer() {
        auto device = findRenderer();
        ASSERT_TRUE(device) << "the renderer was not found";
        manager->connectToDevice(device);
        ASSERT_TRUE(pf::test::runUntil([&] { return manager->isConnected(); }, kNetworkWait));
    }

    /// The Python look at the renderer and the storage device's record.
    pf::Value check() {
        pftest::ChildProcess checker(
            pair->inDevice({"/usr/bin/python3", pftest::fixturePath("casting/renderer_check.py"), kRendererName,
                            "--device", "http://" + connection->address}),
            true);
        const std::string line = checker.readLine();
        pf::Value value = pf::JSON::JSONObjectWithString(line);
        EXPECT_TRUE(value.isDictionary()) << line;
        return value;
    }

    /// Waits for the cast media's control to report `state`.
    bool waitForPlayState(pf::MediaControlPlayState wanted) {
        if (!manager->mediaControl()) return false;
        bool reached = false;
        auto subscription = manager->mediaControl()->subscribePlayState(
            [&](pf::MediaControlPlayState s) { reached |= s == wanted; }, {});
        return pf::test::runUntil([&] { return reached; }, kNetworkWait);
    }

    bool withRenderer_ = true;
    pftest::TempDir library;
    std::unique_ptr<pftest::NamespacePair> pair;
    std::unique_ptr<pftest::AnnouncingSimDevice> sim;
    std::unique_ptr<pftest::ChildProcess> renderer;
};

TEST_F(StreamingDLNAEndToEndTest, TheRendererIsFoundUnderItsNameAsAnOtherDeviceThatPlaysAllMedia) {
    auto device = findRenderer();
    ASSERT_TRUE(device) << "the renderer was not found";
    EXPECT_EQ(streamingDeviceType(*device), VLStreamingDeviceTypeOther);
    EXPECT_EQ(device->connectedServiceNames(), "DLNA");
    EXPECT_TRUE(
        device->hasCapabilities({pf::kMediaPlayerPlayAudio, pf::kMediaPlayerPlayVideo, pf::kMediaPlayerDisplayImage}));
    EXPECT_TRUE(device->hasCapability(pf::kVolumeControlGet));
    EXPECT_GE(listNotifications, 1);

    manager->connectToDevice(device);
    EXPECT_FALSE(manager->isConnected()) << "not before it reports ready";
    ASSERT_TRUE(pf::test::runUntil([&] { return connectionNotifications == 1; }, kNetworkWait));
    EXPECT_EQ(manager->getConnectedDeviceName(), kRendererName);
}

TEST_F(StreamingDLNAEndToEndTest, ASongOfTheDeviceIsFetchedAndPlayedByTheRendererItself) {
    connectRenderer();
    manager->streamSong(song("/static/Data/Music/Long%20Tone.wav", "Artist", "Album"), 0);
    ASSERT_TRUE(pf::test::runUntil([&] { return !playStates.empty(); }, kNetworkWait)) << "the cast never started";
    ASSERT_TRUE(manager->streamingMediaInfo());
    ASSERT_TRUE(waitForPlayState(pf::MediaControlPlayState::Playing));

    auto seen = check();
    EXPECT_EQ(seen["state"].stringValue(), "PLAYING") << seen["error"].stringValue();
    EXPECT_EQ(seen["currentURI"].stringValue(), "http://" + connection->address + "/static/Data/Music/Long%20Tone.wav");
    bool fetchedByRenderer = false;
    const pf::Array* requests = seen["requests"].array();
    ASSERT_TRUE(requests) << seen["error"].stringValue();
    for (const auto& r : *requests) {
        if (r[0].stringValue() != "/static/Data/Music/Long Tone.wav") continue;
        // The renderer's own HTTP client fetched it, not the phone.
        fetchedByRenderer = r[1].stringValue().find("GStreamer") != std::string::npos;
    }
    EXPECT_TRUE(fetchedByRenderer) << pf::JSON::stringWithJSONObject(seen["requests"]).value_or("");
}

/// Seconds of the renderer's "H:MM:SS" (fractions ignored); -1 for anything else.
double rendererSecondsOf(const std::string& hms) {
    int h = 0, m = 0, sec = 0;
    if (std::sscanf(hms.c_str(), "%d:%d:%d", &h, &m, &sec) != 3) return -1;
    return h * 3600.0 + m * 60.0 + sec;
}

TEST_F(StreamingDLNAEndToEndTest, PauseResumeSeekVolumeAndStopReachTheRendererAndItsEventsComeBack) {
    connectRenderer();
    // The play states announced, without the buffering between them and without repeats.
    auto announced = [&] {
        std::vector<long> out;
        for (const auto& n : playStates) {
            if (!n.userInfo().contains(kVLStreamingDevicePlayState)) continue;
            const long code = n.userInfo()[kVLStreamingDevicePlayState].integerValue();
            if (code != VLStreamingPlayStateBuffering && (out.empty() || out.back() != code)) out.push_back(code);
        }
        return out;
    };
    auto lastAnnounced = [&] {
        auto codes = announced();
        return codes.empty() ? -1L : codes.back();
    };
    manager->streamSong(song("/static/Data/Music/Long%20Tone.wav"), 0);
    auto codesText = [&] {
        std::string text;
        for (const auto& n : playStates)
            text += n.userInfo().contains(kVLStreamingDevicePlayState)
                        ? std::to_string(n.userInfo()[kVLStreamingDevicePlayState].integerValue()) + " "
                        : "cast ";
        return text;
    };
    ASSERT_TRUE(pf::test::runUntil([&] { return lastAnnounced() == VLStreamingPlayStatePlaying; }, kNetworkWait))
        << "the renderer's PLAYING never came back: " << codesText()
        << "; the renderer: " << pf::JSON::stringWithJSONObject(check()).value_or("");

    manager->pauseCastMedia(true);
    ASSERT_TRUE(pf::test::runUntil([&] { return lastAnnounced() == VLStreamingPlayStatePaused; }, kNetworkWait));
    auto seen = check();
    EXPECT_EQ(seen["state"].stringValue(), "PAUSED_PLAYBACK") << seen["error"].stringValue();

    manager->pauseCastMedia(false);
    ASSERT_TRUE(pf::test::runUntil([&] { return lastAnnounced() == VLStreamingPlayStatePlaying; }, kNetworkWait));
    EXPECT_EQ(check()["state"].stringValue(), "PLAYING");

    double duration = -1;
    manager->syncStreamDurationWithSuccess([&](double d) { duration = d; }, nullptr);
    ASSERT_TRUE(pf::test::runUntil([&] { return duration >= 0; }, kNetworkWait));
    EXPECT_NEAR(duration, 30, 1);
    EXPECT_DOUBLE_EQ(manager->LGDeviceDuration(), duration);

    bool sought = false;
    pf::ErrorPtr seekError;
    manager->seekToPosition(
        0.5, [&] { sought = true; }, [&](const pf::ErrorPtr& e) { seekError = e; });
    ASSERT_TRUE(pf::test::runUntil([&] { return sought || seekError; }, kNetworkWait));
    ASSERT_TRUE(sought) << (seekError ? seekError->localizedDescription() : "");
    EXPECT_DOUBLE_EQ(manager->LGDeviceStreamPosition(), duration * 0.5);
    seen = check();
    const double position = rendererSecondsOf(seen["position"].stringValue());
    EXPECT_GE(position, 14) << seen["position"].stringValue();
    EXPECT_LE(position, 20) << "it went on playing from the middle";

    ASSERT_TRUE(manager->hasVolumeControllingCapabilities());
    volumes.clear();
    manager->setDeviceVolumeValue(0.4);
    ASSERT_TRUE(pf::test::runUntil(
        [&] {
            for (const auto& n : volumes)
                if (std::abs(n.userInfo()[kVLStreamingDeviceVolume].doubleValue() - 0.4) < 1e-9) return true;
            return false;
        },
        kNetworkWait))
        << "the renderer tells the new volume";
    EXPECT_DOUBLE_EQ(manager->deviceVolumeValue(), 0.4);
    EXPECT_EQ(check()["volume"].stringValue(), "40");

    manager->stopCastMedia();
    ASSERT_TRUE(pf::test::runUntil([&] { return lastAnnounced() == VLStreamingPlayStateIdle; }, kNetworkWait));
    EXPECT_EQ(check()["state"].stringValue(), "STOPPED");
    EXPECT_FALSE(manager->streamingMediaInfo());
    // The renderer's own events, in order: before the cast its STOPPED may come first, and
    // its pipeline may pause for a moment while it seeks.
    auto codes = announced();
    std::string text;
    for (long c : codes) text += std::to_string(c) + " ";
    auto firstPlaying = std::find(codes.begin(), codes.end(), VLStreamingPlayStatePlaying);
    ASSERT_NE(firstPlaying, codes.end()) << text;
    const std::vector<long> fromCast(firstPlaying, codes.end());
    ASSERT_GE(fromCast.size(), 4u) << text;
    EXPECT_EQ(std::vector<long>(fromCast.begin(), fromCast.begin() + 3),
              (std::vector<long>{VLStreamingPlayStatePlaying, VLStreamingPlayStatePaused, VLStreamingPlayStatePlaying}))
        << text;
    EXPECT_EQ(fromCast.back(), VLStreamingPlayStateIdle) << text;
    for (long c : fromCast)
        EXPECT_TRUE(c == VLStreamingPlayStatePlaying || c == VLStreamingPlayStatePaused ||
                    c == VLStreamingPlayStateIdle)
            << text;
}

TEST_F(StreamingDLNAEndToEndTest, ASongThatPlaysToItsEndIsFinished) {
    writeToneWAV(library.file("Data/Music/Short Tone.wav"), 2);
    connectRenderer();
    manager->streamSong(song("/static/Data/Music/Short%20Tone.wav"), 0);
    std::vector<long> codes;
    ASSERT_TRUE(pf::test::runUntil(
        [&] {
            codes.clear();
            for (const auto& n : playStates)
                if (n.userInfo().contains(kVLStreamingDevicePlayState))
                    codes.push_back(n.userInfo()[kVLStreamingDevicePlayState].integerValue());
            return !codes.empty() && codes.back() == VLStreamingPlayStateFinished;
        },
        kNetworkWait))
        << "the renderer stopped by itself and that is the song's end";
    EXPECT_NE(std::find(codes.begin(), codes.end(), VLStreamingPlayStatePlaying), codes.end()) << "it played first";
    EXPECT_FALSE(manager->streamingMediaInfo());
    EXPECT_FALSE(manager->isPlayingMedia());
    EXPECT_EQ(check()["state"].stringValue(), "STOPPED");
}

TEST_F(StreamingDLNAEndToEndTest, APhotoGoesWithItsTitleInTheDIDLLiteDescription) {
    connectRenderer();
    auto photo = VLPhotoItem::photoItem(main());
    photo->setUrl("/static/Data/Photos/Beach.png");
    photo->setTitle("Beach at Noon");
    photo->setExtensionName("png");
    manager->streamPhoto(photo);
    ASSERT_TRUE(pf::test::runUntil([&] { return !playStates.empty(); }, kNetworkWait));
    // The renderer's own record of the SetAVTransportURI it was sent. It writes
    // its log at its own pace, which may be after it has answered.
    std::string uri, metadata;
    auto readRendererLog = [&] {
        std::ifstream log(library.file("renderer.log"));
        for (std::string line; std::getline(log, line);) {
            if (auto at = line.find("AVTransportURI: "); at != std::string::npos) uri = line.substr(at + 16);
            if (auto at = line.find("AVTransportURIMetaData: "); at != std::string::npos)
                metadata = line.substr(at + 24);
        }
        return !uri.empty() && !metadata.empty();
    };
    EXPECT_TRUE(pf::test::runUntil(readRendererLog, kNetworkWait)) << "the renderer never logged the request";
    EXPECT_EQ(uri, "http://" + connection->address + "/static/Data/Photos/Beach.png");
    EXPECT_NE(metadata.find("<dc:title>Beach at Noon</dc:title>"), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("object.item.imageItem"), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("image/png"), std::string::npos) << metadata;
}

TEST_F(StreamingDLNAEndToEndTest, ARendererKilledMidCastIsOneDisconnectionAndNoHang) {
    connectRenderer();
    manager->streamSong(song("/static/Data/Music/Long%20Tone.wav"), 0);
    ASSERT_TRUE(pf::test::runUntil([&] { return !playStates.empty(); }, kNetworkWait));
    connectionNotifications = 0;
    renderer.reset();  // killed

    // The next cast finds it gone.
    manager->streamSong(song("/static/Data/Music/Coastline.wav"), 0);
    ASSERT_TRUE(pf::test::runUntil([&] { return connectionNotifications > 0; }, kNetworkWait));
    pf::test::runUntilIdle();
    EXPECT_EQ(connectionNotifications, 1);
    EXPECT_FALSE(manager->isConnected());
    EXPECT_FALSE(manager->streamingMediaInfo());
    EXPECT_EQ(manager->playState(), VLStreamingPlayStateUnknown);
}

// Run only by the next case, in a copy of this program: set up as every case
// here is (the namespaces, the storage device, the renderer, discovery), it
// names what it made and waits, as a test in the middle of its run, to be
// signalled.
TEST_F(StreamingDLNAEndToEndTest, DISABLED_HeldUntilSignalled) {
    std::string pids;
    for (const auto& ns : {pair->phoneNamespace(), pair->deviceNamespace()}) {
        std::FILE* listing = ::popen(("ip netns pids " + ns).c_str(), "r");
        ASSERT_NE(listing, nullptr);
        char buffer[64];
        while (std::fgets(buffer, sizeof buffer, listing)) pids += " " + std::to_string(std::atol(buffer));
        ::pclose(listing);
    }
    std::printf("HELD %s %s %d%s\n", pair->phoneNamespace().c_str(), pair->deviceNamespace().c_str(),
                pair->watchdogPid(), pids.c_str());
    std::fflush(stdout);
    // Its standard input is a pipe nobody writes to.
    char c;
    while (::read(0, &c, 1) > 0) {
    }
}

}  // namespace

namespace {

/// Waits, without polling, until process `pid` has ended; false if it still
/// runs after `seconds`.
bool waitForEnd(pid_t pid, int seconds) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return errno == ESRCH;
    pollfd ended{fd, POLLIN, 0};
    const int ready = ::poll(&ended, 1, seconds * 1000);
    ::close(fd);
    return ready == 1;
}

TEST(StreamingDLNATermination, ATestEndedBySIGTERMLeavesNoRendererOrNamespaceBehind) {
    {
        std::string why;
        if (!pftest::NamespacePair::make(&why)) GTEST_SKIP() << "the renderer needs a namespace pair: " << why;
    }
    pftest::ChildProcess test({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                               "--gtest_filter=StreamingDLNAEndToEndTest.DISABLED_HeldUntilSignalled"},
                              true);
    std::string line;
    while (line.rfind("HELD ", 0) != 0) {
        line = test.readLine();
        if (line.empty() && !test.running()) break;
    }
    ASSERT_EQ(line.rfind("HELD ", 0), 0u) << "the held test did not set up: " << line;
    std::istringstream held(line.substr(5));
    std::string phone, device;
    int watchdog = -1;
    held >> phone >> device >> watchdog;
    std::vector<pid_t> inside;
    for (long pid; held >> pid;) inside.push_back(static_cast<pid_t>(pid));
    ASSERT_GT(watchdog, 0);
    ASSERT_GE(inside.size(), 2u) << "the storage device and the renderer run in the device namespace: " << line;
    ASSERT_TRUE(std::filesystem::exists("/run/netns/" + device));

    ASSERT_EQ(::kill(test.pid(), SIGTERM), 0);
    EXPECT_TRUE(waitForEnd(test.pid(), 30)) << "the test outlived its SIGTERM";
    for (pid_t pid : inside) EXPECT_TRUE(waitForEnd(pid, 30)) << "process " << pid << " outlived the test";
    EXPECT_TRUE(waitForEnd(watchdog, 30)) << "the namespaces' watchdog did not finish";
    EXPECT_FALSE(std::filesystem::exists("/run/netns/" + phone));
    EXPECT_FALSE(std::filesystem::exists("/run/netns/" + device));
}

}  // namespace

namespace {

/// Renderers that answer badly (tests/fixtures/casting/hostile_renderer.py) instead of gmediarender.
class StreamingDLNAHostileTest : public StreamingDLNAEndToEndTest {
protected:
    StreamingDLNAHostileTest() { withRenderer_ = false; }
    void SetUp() override {
        StreamingDLNAEndToEndTest::SetUp();
        if (!pair) return;
        ASSERT_NO_FATAL_FAILURE(startHostile("fault"));
    }
    /// The responder whose renderer answers as `mode` says (hostile_renderer.py), searched for anew.
    void startHostile(const std::string& mode) {
        hostile.reset();
        hostile = std::make_unique<pftest::ChildProcess>(
            pair->inDevice({"/usr/bin/python3", pftest::fixturePath("casting/hostile_renderer.py"),
                            pftest::NamespacePair::kDeviceAddress, mode}),
            true);
        ASSERT_GT(std::atoi(hostile->readLine().c_str()), 0);
        // Searched for again now that the responder listens.
        manager->stopDiscovery();
        ASSERT_TRUE(pair->enterPhone());
        manager->startDiscovery();
        pair->leave();
    }
    /// The song of the storage device as the renderer is to fetch it.
    pf::MediaInfoPtr songMedia() const {
        return std::make_shared<pf::MediaInfo>(
            pf::URL::URLWithString("http://" + connection->address + "/static/Data/Music/Coastline.wav"), "audio/wav");
    }
    /// The song cast to the renderer, which takes it: the medium's control.
    std::shared_ptr<pf::MediaControl> castSongTo(const pf::ConnectableDevicePtr& renderer) {
        std::shared_ptr<pf::MediaControl> control;
        renderer->mediaPlayer()->playMedia(
            songMedia(), false,
            [&](const pf::LaunchSessionPtr&, const std::shared_ptr<pf::MediaControl>& c) { control = c; },
            [](const pf::ErrorPtr& e) { ADD_FAILURE() << "the cast failed: " << e->description(); });
        EXPECT_TRUE(pf::test::runUntil([&] { return control != nullptr; }, kNetworkWait));
        return control;
    }
    /// The well-described renderer as the latest search found it (not `before`, of an earlier responder).
    pf::ConnectableDevicePtr findFaulty(const pf::ConnectableDevicePtr& before = nullptr) {
        pf::ConnectableDevicePtr faulty;
        pf::test::runUntil(
            [&] {
                for (const auto& d : manager->availableDevices())
                    if (d->friendlyName() == "Faulty Renderer" && d != before) faulty = d;
                return faulty != nullptr;
            },
            kNetworkWait);
        return faulty;
    }
    void TearDown() override {
        hostile.reset();
        StreamingDLNAEndToEndTest::TearDown();
    }
    std::unique_ptr<pftest::ChildProcess> hostile;
};

TEST_F(StreamingDLNAHostileTest, BadDescriptionsAreSkippedAndSOAPFaultsFailTheCall) {
    pf::ConnectableDevicePtr faulty;
    ASSERT_TRUE(pf::test::runUntil(
        [&] {
            for (const auto& d : manager->availableDevices())
                if (d->friendlyName() == "Faulty Renderer") faulty = d;
            return faulty != nullptr;
        },
        kNetworkWait));
    // The others had their chance: their descriptions were fetched with the good one's.
    pf::test::runUntilIdle();
    std::vector<std::string> names;
    for (const auto& d : manager->availableDevices()) names.push_back(d->friendlyName());
    EXPECT_EQ(names, (std::vector<std::string>{"Faulty Renderer"}));
    EXPECT_FALSE(faulty->hasCapability(pf::kVolumeControlGet)) << "it has no rendering control";
    EXPECT_FALSE(faulty->hasCapability(pf::kMediaControlPause)) << "its transport names no Pause";

    manager->connectToDevice(faulty);
    ASSERT_TRUE(pf::test::runUntil([&] { return manager->isConnected(); }, kNetworkWait));
    std::vector<std::string> console;
    pf::SystemLog::setSink([&](std::string_view line) { console.emplace_back(line); });
    manager->streamSong(song("/static/Data/Music/Coastline.wav"), 0);
    const bool retried = pf::test::runUntil(
        [&] { return VLStreamingManager::castRetryCount(VLCastMediaKind::Song) == 1; }, kNetworkWait);
    pf::SystemLog::setSink({});
    EXPECT_TRUE(retried) << "the fault failed the cast through its fail callback";
    EXPECT_TRUE(manager->isConnected()) << "a fault is an answer, not a lost renderer";
    EXPECT_FALSE(manager->streamingMediaInfo());
}

// A renderer gone wrong: an action whose answer is far too large, without
// end, trickling or garbage fails within a bound of time and memory, with an
// error, and the renderer stays connected (an answer is no loss).
TEST_F(StreamingDLNAHostileTest, AnAnswerTooLargeEndlessTricklingOrGarbageFailsTheActionInTimeWithMemoryBounded) {
    const struct {
        const char* mode;
        double seconds;  // the most it may take
    } cases[] = {{"huge", 10}, {"endless", 10}, {"trickle", 30}, {"garbage", 10}};
    pf::ConnectableDevicePtr before = findFaulty();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_NO_FATAL_FAILURE(startHostile(c.mode));
        auto faulty = findFaulty(before);
        ASSERT_TRUE(faulty);
        before = faulty;
        faulty->connect();
        const auto media = songMedia();
        const pftest::PeakResidentSinceNow peak;
        const auto started = std::chrono::steady_clock::now();
        bool played = false;
        pf::ErrorPtr failure;
        bool ended = false;
        faulty->mediaPlayer()->playMedia(
            media, false,
            [&](const pf::LaunchSessionPtr&, const std::shared_ptr<pf::MediaControl>&) { played = ended = true; },
            [&](const pf::ErrorPtr& e) {
                failure = e;
                ended = true;
            });
        ASSERT_TRUE(pf::test::runUntil([&] { return ended; }, c.seconds + 5));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), c.seconds);
        EXPECT_FALSE(played);
        ASSERT_TRUE(failure);
        EXPECT_FALSE(failure->localizedDescription().empty());
        EXPECT_LT(peak.riseMiB(), pftest::allowedRiseMiB(8));
        EXPECT_TRUE(faulty->isConnected()) << "a bad answer is no lost renderer";
        faulty->disconnect();
    }
}

// Answers of the right shape whose values are of no use are the renderer's
// failure: a negative duration, a position past it; a state no renderer has
// changes nothing; asked with nothing cast, position and duration fail.
TEST_F(StreamingDLNAHostileTest, ValuesOfNoUseAreTheRenderersFailureAndAskingWithNothingCastFails) {
    const pf::ConnectableDevicePtr before = findFaulty();
    ASSERT_NO_FATAL_FAILURE(startHostile("wrongtypes"));
    auto faulty = findFaulty(before);
    ASSERT_TRUE(faulty);
    manager->connectToDevice(faulty);
    ASSERT_TRUE(pf::test::runUntil([&] { return manager->isConnected(); }, kNetworkWait));

    int noMedia = 0;
    manager->syncStreamPositionWithSuccess([](double) { ADD_FAILURE() << "a position with nothing cast"; },
                                           [&](const pf::ErrorPtr& e) { noMedia += e != nullptr; });
    manager->syncStreamDurationWithSuccess([](double) { ADD_FAILURE() << "a duration with nothing cast"; },
                                           [&](const pf::ErrorPtr& e) { noMedia += e != nullptr; });
    EXPECT_EQ(noMedia, 2) << "both called back at once, with an error";

    const auto control = castSongTo(faulty);
    ASSERT_TRUE(control);
    std::vector<std::string> told;
    bool valueGiven = false;
    control->getDuration([&](double) { valueGiven = true; },
                         [&](const pf::ErrorPtr& e) { told.push_back(e->localizedDescription()); });
    control->getPosition([&](double) { valueGiven = true; },
                         [&](const pf::ErrorPtr& e) { told.push_back(e->localizedDescription()); });
    ASSERT_TRUE(pf::test::runUntil([&] { return told.size() + valueGiven == 2; }, kNetworkWait));
    EXPECT_FALSE(valueGiven);
    EXPECT_EQ(told, (std::vector<std::string>(2, "The renderer told a time that cannot be.")));
    // Its state "DANCING", asked after the start, was no state: none was told.
    std::optional<pf::MediaControlPlayState> state;
    auto subscription = control->subscribePlayState([&](pf::MediaControlPlayState s) { state = s; }, {});
    pf::test::runUntilIdle();
    EXPECT_FALSE(state);
    faulty->disconnect();
}

// A renderer whose events go wrong: a NOTIFY far too large and one that
// trickles are cut off without the memory they claim; a state no renderer
// has is not told; the good event that follows is.
TEST_F(StreamingDLNAHostileTest, AnEventTooLargeOrTricklingIsCutOffAndTheNextOneIsHeard) {
    const pf::ConnectableDevicePtr before = findFaulty();
    ASSERT_NO_FATAL_FAILURE(startHostile("events"));
    auto faulty = findFaulty(before);
    ASSERT_TRUE(faulty);
    faulty->connect();
    const auto control = castSongTo(faulty);
    ASSERT_TRUE(control);
    std::vector<pf::MediaControlPlayState> states;
    auto subscription = control->subscribePlayState([&](pf::MediaControlPlayState s) { states.push_back(s); }, {});
    const pftest::PeakResidentSinceNow peak;
    // The trickling one is cut at its limit, 15 s.
    ASSERT_TRUE(pf::test::runUntil(
        [&] { return std::find(states.begin(), states.end(), pf::MediaControlPlayState::Playing) != states.end(); },
        60));
    EXPECT_EQ(std::count(states.begin(), states.end(), pf::MediaControlPlayState::Unknown), 0);
    EXPECT_LT(peak.riseMiB(), pftest::allowedRiseMiB(8));
    faulty->disconnect();
}

}  // namespace
