// The once-a-second supervision, the stall handling, the self-test and the
// player manager's alert and seek rules, on the manual clock.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

#include "DownloadAndPlayTestSupport.h"
#include "app/transfers/downloadandplay/DownloadAndPlayServices.h"
#include "app/transfers/downloadandplay/PlayerManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

using dnptest::Client;

// What the proxy asked of the player, in order.
class DnpRecordingPlayer : public PlayerManager {
public:
    // Sets the manager and thread before anyone gets the object. The fixtures return it from the
    // makePlayerManager option and keep a pointer to it, so the proxy and the test share one
    // player.
    static std::shared_ptr<DnpRecordingPlayer> make(const std::shared_ptr<ProxyManagerImpl>& m,
                                                    const std::shared_ptr<pf::Thread>& t) {
        std::shared_ptr<DnpRecordingPlayer> p(new DnpRecordingPlayer);
        p->setManagerAndThread(m, t);
        return p;
    }
    // Notes only which way was chosen, through the proxy or directly, and starts nothing. One URL
    // is kept for each start.
    void startPlayURL(const pf::URLPtr& url, bool withProxy, long long, const std::shared_ptr<DownloadAndPlayFile>&,
                      bool) override {
        note(withProxy ? "start proxy" : "start remote");
        startedURLs.push_back(url);
    }
    void restartPlayOnMainThreadWithURL(const pf::URLPtr&) override { note("restart"); }
    // Noted first and then passed on, so that the base class's own state moves on as it would with
    // a real player; pausing and restarting are only noted.
    void callPlayOnMainThread() override {
        note("play");
        PlayerManager::callPlayOnMainThread();
    }
    void pausePlayerOnMainThread() override { note("pause"); }
    void closePlayerOnMainThreadBeforeNewPlay(bool newPlay) override {
        note("close");
        PlayerManager::closePlayerOnMainThreadBeforeNewPlay(newPlay);
    }
    // Each timeout is noted, but the base class, which shows the alert or tells the music
    // callback, gets it only when passTimeouts is set. The supervision tests can thus count
    // timeouts without an alert getting in the way.
    void onDownloadTimeoutOnMainThread(const std::shared_ptr<DownloadAndPlayFile>& file) override {
        note("timeout");
        if (passTimeouts) PlayerManager::onDownloadTimeoutOnMainThread(file);
    }
    // Stands in for a playing player: the manager's rules read the duration and position published
    // here.
    void setPublished(double duration, double position) { publish(duration, position); }
    long count(const std::string& what) const { return std::count(calls.begin(), calls.end(), what); }
    // calls and times grow together, so the same index belongs to the same call. Whoever clears
    // calls and goes on reading times has to clear both.
    void note(const std::string& what) {
        calls.push_back(what);
        times.push_back(DownloadAndPlayNow());
    }

    bool passTimeouts = false;
    std::vector<std::string> calls;
    std::vector<double> times;
    std::vector<pf::URLPtr> startedURLs;
};

class DnpServicesRecorder : public NullDownloadAndPlayNeighbours {
public:
    int enabled = 0, idleTimer = 0;
    void enableDownloadAndPlay() override { ++enabled; }
    void enableSystemIdleTimer() override { ++idleTimer; }
};

// A file with no peers: the state the rules read is set by the test.
class DnpSuperviseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProxyManagerImpl::Options options{pf::Thread::current(), folder.path(), {}, {}};
        // The option has to be in place before the manager is created; the manager makes its
        // player through it, and that is also how the fixture gets hold of it.
        options.makePlayerManager = [this](const std::shared_ptr<ProxyManagerImpl>& m,
                                           const std::shared_ptr<pf::Thread>& t) {
            player = DnpRecordingPlayer::make(m, t);
            return player;
        };
        manager = ProxyManagerImpl::create(options);
        manager->initPlayerAndThread();
        file = DownloadAndPlayFile::create(manager);
        file->remoteURLOriginal = file->remoteURLCurrent = pf::URL::URLWithString("http://127.0.0.1:9/movie.mp4");
        file->resetStats();
        // No server hands out an address here, so the local one is filled in by hand.
        file->localURL = "http://localhost:1/token/ProxyFile_0.mov";
        file->localURLPath = "ProxyFile_0.mov";
    }
    void TearDown() override {
        // The services are shared by the whole process; left in place, a test's recorder would
        // serve the tests after it.
        DownloadAndPlayServicesProvider::setCurrent(nullptr);
        file.reset();
        manager.reset();
        pf::test::runUntilIdle();
    }
    /// One timer tick a second later, the player at `position`.
    void tick(double position, bool dataFlows) {
        // The clock moves first and the activity is stamped afterwards, so with dataFlows the file
        // sees no silence at all, and without it one second more per tick. The timer's method is
        // called by hand, and the queue is then run so that what it asks of the player has been
        // noted on return.
        clock.advance(1.0);
        if (dataFlows) file->lastDownloadActivityTime = DownloadAndPlayNow();
        OnTimerInfo info;
        info.playbackTime = position;
        file->onTimerWithInfo(info);
        pf::test::runUntilIdle();
    }

    pf::test::ManualClockScope clock;
    pftest::TempDir folder;
    std::shared_ptr<ProxyManagerImpl> manager;
    std::shared_ptr<DnpRecordingPlayer> player;
    DownloadAndPlayFilePtr file;
};

TEST_F(DnpSuperviseTest, AStillPlayerGetsPlayTwiceThenARestartAfterMoreThanTwentySeconds) {
    clock.advance(1.0);
    file->downloadStatus = kDownloadAndPlayStarted;
    file->moviePlaybackStateDidChangeOnThread(1);
    EXPECT_EQ(file->downloadStatus, kDownloadAndPlayPlaying);
    // The position stays at 12 while data keeps coming, so lack of data can't be the reason for
    // the calls. Fifty seconds leave room for two rounds, each ending in a restart more than 20 s
    // after the previous mark.
    for (int i = 0; i < 50; ++i) tick(12.0, true);
    ASSERT_GE(player->calls.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(player->calls.begin(), player->calls.begin() + 6),
              (std::vector<std::string>{"play", "play", "restart", "play", "play", "restart"}));
    EXPECT_GT(player->times[0], 2.0) << "only once the position stood still for more than a second";
    EXPECT_GT(player->times[2], 20.0) << "no restart within 20 s of the start";
    EXPECT_GT(player->times[5] - player->times[2], 20.0) << "nor within 20 s of the last one";

    // A moving player gets nothing.
    player->calls.clear();
    // The position now moves one second per tick, in step with the clock.
    for (int i = 0; i < 10; ++i) tick(100.0 + i, true);
    EXPECT_TRUE(player->calls.empty());
}

TEST_F(DnpSuperviseTest, TheTimeOutAlertNeedsNinetySecondsWithoutDataAndStartsInTwoWindows) {
    // All three cases have the same hundred seconds of silence and differ only in the download
    // starts. Starts at 10 and 50 bring the alert; one at 50 or none does not, so silence alone is
    // not enough.
    struct Case {
        std::vector<int> startsAt;
        bool alert;
    } cases[] = {{{10, 50}, true}, {{50}, false}, {{}, false}};
    for (const auto& c : cases) {
        file->resetStats();
        file->downloadStatus = kDownloadAndPlayPlaying;
        file->playPausedBecauseDataNotAvailable = true;
        // The silence is counted from here, as the ticks below leave the stamp alone.
        file->lastDownloadActivityTime = DownloadAndPlayNow();
        player->calls.clear();
        player->times.clear();
        const double start = DownloadAndPlayNow();
        for (int t = 1; t <= 100; ++t) {
            // Counted before the tick, so that the tick of that second already sees the start.
            if (std::find(c.startsAt.begin(), c.startsAt.end(), t) != c.startsAt.end()) ++file->statDownloadStartCount;
            tick(5.0, false);
        }
        EXPECT_EQ(player->count("timeout") > 0, c.alert) << c.startsAt.size();
        if (c.alert) {
            // The first entry is the first call of whatever kind in this case, so the player must
            // have been left alone for the whole 90 seconds.
            EXPECT_GT(player->times[0] - start, 90.0);
        }
    }
}

TEST_F(DnpSuperviseTest, ASeekPausesTheMovieAndPlayResumesMoreThanASecondAfterTheLastSeek) {
    // States 4 and 5 both count as seeking: the first one pauses the movie, and each sets the
    // start of the wait anew.
    player->moviePlaybackStateDidChangeTo(5);
    EXPECT_EQ(player->calls, std::vector<std::string>{"pause"});
    EXPECT_TRUE(player->pausedAfterSeek());
    OnTimerInfo info;
    clock.advance(0.6);
    // The check for resuming sits in the filling of the timer info, so without this call no amount
    // of time would bring the play.
    player->fillOnTimerInfo(info);
    player->moviePlaybackStateDidChangeTo(4);  // seeking on: the wait starts again
    clock.advance(0.6);
    // 1.2 s after the first seek but only 0.6 s after the second, so it is too early.
    player->fillOnTimerInfo(info);
    EXPECT_EQ(player->count("play"), 0);
    clock.advance(0.5);
    // 1.1 s after the last seek, just over the one second needed.
    player->fillOnTimerInfo(info);
    EXPECT_EQ(player->count("play"), 1);
    EXPECT_FALSE(player->pausedAfterSeek());
    clock.advance(2);
    player->fillOnTimerInfo(info);
    EXPECT_EQ(player->count("play"), 1) << "once";
}

TEST_F(DnpSuperviseTest, TheAlertWaitsFifteenSecondsAfterAnAnswerAndContinueSilencesIt) {
    // The alert is the base class's work, so here the timeouts have to reach it.
    player->passTimeouts = true;
    player->setPlayer(nullptr, nullptr, nullptr, nullptr, nullptr, true);
    player->onDownloadTimeoutOnMainThread(file);
    auto alert = player->timeoutAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), kPlayerManagerTimeoutAlertTag);
    EXPECT_EQ(alert->title(), "Connection failed.");
    EXPECT_EQ(player->count("pause"), 1);
    // A second timeout with the alert still open neither replaces it nor pauses again.
    player->onDownloadTimeoutOnMainThread(file);
    EXPECT_EQ(player->timeoutAlert(), alert) << "one at a time";
    EXPECT_EQ(player->count("pause"), 1);

    player->clickedButtonAtIndex(alert, 1);  // "Close Player"
    EXPECT_FALSE(player->timeoutAlert());
    clock.advance(10);
    player->onDownloadTimeoutOnMainThread(file);
    EXPECT_FALSE(player->timeoutAlert()) << "within 15 s of the answer";
    // Ten and six make 16 s since the answer, just over the limit of fifteen.
    clock.advance(6);
    player->onDownloadTimeoutOnMainThread(file);
    ASSERT_TRUE(player->timeoutAlert());

    player->clickedButtonAtIndex(player->timeoutAlert(), 0);  // "Continue"
    // A minute is far beyond the fifteen seconds, so it is the answer "Continue" and not the wait
    // that keeps the alert away.
    clock.advance(60);
    player->onDownloadTimeoutOnMainThread(file);
    EXPECT_FALSE(player->timeoutAlert()) << "silenced for this player";
    // Called with no alert showing, which must do no harm.
    player->dismissTimeoutAlertOnMainThread();
}

class DnpMusicCallback : public ProxyManagerCallback {
public:
    int timeouts = 0;
    void playMediaAtURL(const pf::URLPtr&, long long) override {}
    void onDownloadTimeout() override { ++timeouts; }
};

TEST_F(DnpSuperviseTest, ASongsTimeOutIsToldOncePerPlayer) {
    player->passTimeouts = true;
    auto music = std::make_shared<DnpMusicCallback>();
    // With a music callback and no movie, the time-out goes to the callback and no alert is shown.
    player->setPlayer(nullptr, nullptr, nullptr, music, nullptr, false);
    player->onDownloadTimeoutOnMainThread(file);
    player->onDownloadTimeoutOnMainThread(file);
    EXPECT_EQ(music->timeouts, 1);
    EXPECT_FALSE(player->timeoutAlert());
    // Setting the player again, even with the same callback, allows one more report.
    player->setPlayer(nullptr, nullptr, nullptr, music, nullptr, false);
    player->onDownloadTimeoutOnMainThread(file);
    EXPECT_EQ(music->timeouts, 2);
}

TEST_F(DnpSuperviseTest, TheDevicesOwnModeIsTurnedOnOnlyWithMoreThanThreeMinutesLeft) {
    auto services = std::make_shared<DnpServicesRecorder>();
    DownloadAndPlayServicesProvider::setCurrent(services);
    // What counts is the duration less the position, and it must be more than 180 s. 300 at 100
    // leaves 200 and turns the mode on; at 200 only 100 are left. 181 from the start is enough,
    // exactly 180 is not. An unknown duration is NAN and must not turn it on.
    struct Case {
        double duration, position;
        int enabled;
    } cases[] = {{300, 100, 1}, {300, 200, 0}, {NAN, 0, 0}, {181, 0, 1}, {180, 0, 0}};
    for (const auto& c : cases) {
        services->enabled = services->idleTimer = 0;
        player->setPublished(c.duration, c.position);
        // The mode is considered when the manager looks for the next download after this file, so
        // this call sets the rule off.
        manager->startNextDownloadAfter(file);
        pf::test::runUntilIdle();
        EXPECT_EQ(services->enabled, c.enabled) << c.duration << " " << c.position;
        // The two services are called together or not at all.
        EXPECT_EQ(services->idleTimer, c.enabled);
    }
}

// The prefix must stand at the very start of the name and in the same case. The bare "ProxyFile_"
// goes as well, since nothing has to follow it.
TEST_F(DnpSuperviseTest, LeftoverFilesGoByTheirPrefixOnly) {
    for (const char* name :
         {"ProxyFile_1.mov", "ProxyFile_", "ProxyFile_22.mov", "XProxyFile_2.mov", "proxyfile_3.mov", "other.mov"})
        pftest::writeFile(folder.file(name), "x");
    manager->deleteAllDownloadAndPlayFilesFromTempFolder();
    auto left = pf::FileManager::defaultManager()->contentsOfDirectoryAtPath(folder.path());
    ASSERT_TRUE(left);
    // A directory is listed in no particular order; sorted by bytes, the capital X comes before
    // the small letters.
    std::sort(left->begin(), left->end());
    EXPECT_EQ(*left, (std::vector<std::string>{"XProxyFile_2.mov", "other.mov", "proxyfile_3.mov"}));
}

// ---- against the simulated device, on the manual clock ----

class DnpSuperviseDeviceTest : public dnptest::ProxyFixture {
protected:
    // Runs before the manager is made, so wrongToken must be set by then. With it the server gets
    // another path token, and the self-test requests go unseen.
    void customize(ProxyManagerImpl::Options& options) override {
        options.makePlayerManager = [this](const std::shared_ptr<ProxyManagerImpl>& m,
                                           const std::shared_ptr<pf::Thread>& t) {
            player = DnpRecordingPlayer::make(m, t);
            return player;
        };
        if (wrongToken) options.serverPathToken = "not-the-launch-token";
    }
    // Goes second by second and runs the queue in between, so that the work of one tick is
    // finished before the next; one long jump would not show on which second something happened.
    void advanceTicks(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            clock.advance(1.0);
            pf::test::runUntilIdle();
        }
    }

    pf::test::ManualClockScope clock;
    std::shared_ptr<DnpRecordingPlayer> player;
    bool wrongToken = false;
};

TEST_F(DnpSuperviseDeviceTest, AStarvedPlayerIsPausedAfterTwoSecondsAndASilentConnectionClosedAfterTen) {
    // More than the sockets' buffers hold, so that a player that does not read holds its answer up.
    const std::string origin = addDeviceFile("stall.mp4", 9000000);
    device.impairFile("stall.mp4", pftest::SimDevice::FileImpairment::stalling(6000000), 1);
    // Any later download of the file is held from its first byte, so that the starved player stays starved
    // however fast the loopback answers.
    device.impairFile("stall.mp4", pftest::SimDevice::FileImpairment::stalling(0), -1);
    auto f = startFile(deviceURL("stall.mp4"), true);
    ASSERT_TRUE(f);
    f->moviePlaybackStateDidChangeOnThread(1);
    f->moviePreparedToPlayOnThread();  // no playing event since: the stall handling stays out of it
    // From here on nothing more arrives: bytes 0 to 5999999 are there, and 7000000 is not. The
    // starved client waits for the device, while the silent one could have its whole answer and is
    // held up only by not reading.
    ASSERT_TRUE(dnptest::waitUntil([&] { return f->contiguousPrefix() >= 6000000; }, 20));
    Client starved(port());
    starved.send(get(f, "Range: bytes=7000000-7000999\r\n"));
    // A player that asks and never reads.
    Client silent(port(), 4096);
    silent.send(get(f, "Range: bytes=0-5999999\r\n"));
    // Both requests taken (a self-test request may still be on its way out).
    ASSERT_TRUE(dnptest::waitUntil(
        [&] {
            // Both requests are recognised by their ranges, since the list may hold others.
            int taken = 0;
            for (const auto& u : f->uploadRequests) {
                if (u->pendingRequestRangeStart == 7000000 ||
                    (u->pendingRequestRangeStart == 0 && u->pendingRequestRangeEnd == 5999999))
                    ++taken;
            }
            return taken == 2;
        },
        10));
    // One second of waiting is still allowed; the next two ticks pass the two-second limit.
    advanceTicks(1);
    EXPECT_EQ(player->count("pause"), 0);
    advanceTicks(2);
    EXPECT_EQ(player->count("pause"), 1);
    EXPECT_TRUE(f->playPausedBecauseDataNotAvailable);
    advanceTicks(3);
    EXPECT_EQ(player->count("pause"), 1) << "once while it stays paused";
    // Twelve seconds in all, so the silent connection has gone more than ten without progress.
    advanceTicks(6);
    EXPECT_TRUE(dnptest::waitUntil(
        [&] {
            // The client has to read what is still buffered before it can see that the connection
            // was closed.
            silent.pump();
            return silent.closed;
        },
        10))
        << "no progress for 10 s: closed";
    device.reset();
    device.releaseStalled();
    std::string head, body;
    // The starved connection was not closed along with the silent one: once the bytes are let go,
    // it still gets exactly the thousand it asked for.
    EXPECT_TRUE(starved.takeAnswer(&head, &body, 20));
    EXPECT_TRUE(body == origin.substr(7000000, 1000));
}

TEST_F(DnpSuperviseDeviceTest, BackgroundCancelsTheDownloadsAndPingsAndActiveAgainReopensTheFile) {
    const std::size_t size = 3000000;
    addDeviceFile("bg.mp4", size);
    // Slowed down so that the download is still under way when the app leaves the foreground.
    device.impairFile("bg.mp4", pftest::SimDevice::FileImpairment::throttled(300000), 1);
    auto f = startFile(deviceURL("bg.mp4"), true);
    ASSERT_TRUE(f);
    f->moviePlaybackStateDidChangeOnThread(1);
    ASSERT_TRUE(dnptest::waitUntil([&] { return f->contiguousPrefix() > 0; }, 20));
    manager->prepareForBackgroundAndWaitUntilDone(true);
    EXPECT_EQ(player->count("pause"), 1);
    EXPECT_TRUE(manager->notActive());
    EXPECT_FALSE(f->fileHandle) << "cut to its prefix and closed";
    // The cancelled downloads may take a moment to leave the list; the prefix is read only
    // afterwards, when it can't grow any more.
    ASSERT_TRUE(dnptest::waitUntil([&] { return f->activeDownloads().empty(); }, 10));
    const auto prefix = f->contiguousPrefix();
    EXPECT_EQ(static_cast<std::int64_t>(pftest::readFile(f->downloadedPath).size()), prefix);
    // Pings while nothing else happens, each seen by the server.
    const auto attempts = f->lastInternalRequestStartTime;
    advanceTicks(2);
    // The stamp comes from the manual clock, so it moves only if a ping was sent during the two
    // ticks.
    EXPECT_GT(f->lastInternalRequestStartTime, attempts);
    EXPECT_TRUE(dnptest::waitUntil([&] { return f->gotInternalRequest; }, 10));
    EXPECT_TRUE(f->activeDownloads().empty()) << "no device download in the background";

    manager->onApplicationDidBecomeActive();
    pf::test::runUntilIdle();
    EXPECT_FALSE(manager->notActive());
    ASSERT_TRUE(f->fileHandle);
    struct stat st {};
    ASSERT_EQ(::stat(f->downloadedPath.c_str(), &st), 0);
    // Open again, the file has its full length on disk although most of its bytes may be missing.
    // Its size therefore says nothing about what was downloaded; the ranges do.
    EXPECT_EQ(static_cast<std::size_t>(st.st_size), size);
    Client player2(port());
    player2.send(get(f, "Range: bytes=2000000-2000009\r\n"));
    std::string head, body;
    EXPECT_TRUE(player2.takeAnswer(&head, &body));
}

TEST_F(DnpSuperviseDeviceTest, ASelfTestRequestTheServerSeesAndThatFailsIsSentAgainWithoutARestart) {
    addDeviceFile("held.mp4", 100000);
    // The device leaves the download unanswered, so the file stays in its starting state and the
    // self-test request stays open at the server.
    device.holdUnanswered("held.mp4", 1);
    manager->addDownloadAndPlayURL(deviceURL("held.mp4"), false, false, true, false);
    DownloadAndPlayFilePtr f;
    ASSERT_TRUE(dnptest::waitUntil(
        [&] {
            // The file appears in the manager's list only after the URL has been taken up, so it
            // is looked for on every round.
            if (!manager->downloadAndPlayFiles().empty()) f = manager->downloadAndPlayFiles()[0];
            return f && f->gotInternalRequest && !f->uploadRequests.empty();
        },
        20));
    auto server = manager->httpServer();
    EXPECT_EQ(f->numInternalRequestAttempts, 1);
    // Closing the incoming connections makes the self-test fail after the server has seen it. It
    // must then be sent a second time to the same server, because a restart is meant for requests
    // that never arrived.
    f->examineAllConnectionsAndCloseAllIncoming(true, false, false);
    ASSERT_TRUE(dnptest::waitUntil([&] { return f->numInternalRequestAttempts == 2; }, 10));
    EXPECT_EQ(manager->httpServer(), server) << "seen: no restart";
    EXPECT_EQ(f->downloadStatus, kDownloadAndPlayStarting);
}

TEST_F(DnpSuperviseDeviceTest, ARestartOnceThePlayerHasTheURLKeepsThePort) {
    addDeviceFile("keep.mp4", 100000);
    auto f = startFile(deviceURL("keep.mp4"), true);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->startPlayCalled);
    EXPECT_EQ(player->count("start proxy"), 1);
    auto server = manager->httpServer();
    const auto before = port();
    server->setPathToken(std::string("changed"));  // the next ping goes unseen
    // The count starts again, so that the unseen ping is taken as a first attempt and leads to a
    // restart and not to giving up the proxy.
    f->numInternalRequestAttempts = 0;
    f->sendInternalRequestType(kInternalDownloadPing);
    // Both are needed: another server in place, and a ping that this one has seen.
    ASSERT_TRUE(dnptest::waitUntil([&] { return manager->httpServer() != server && f->gotInternalRequest; }, 10));
    // The player already holds a URL with this port, and on another one its requests would reach
    // nobody.
    EXPECT_EQ(port(), before);
}

class DnpSelfTestUnseenTest : public DnpSuperviseDeviceTest {
protected:
    void customize(ProxyManagerImpl::Options& options) override {
        // Set before the base class's version runs, as that is where it is read.
        wrongToken = true;
        DnpSuperviseDeviceTest::customize(options);
    }
};

TEST_F(DnpSelfTestUnseenTest, TwoUnseenSelfTestsGiveUpTheProxyAndOnlyALocalDeviceIsPlayedDirectly) {
    addDeviceFile("unseen.mp4", 100000);
    for (bool vorrel : {false, true}) {
        player->calls.clear();
        player->startedURLs.clear();
        manager->addDownloadAndPlayURL(deviceURL("unseen.mp4"), false, vorrel, true, false);
        // Waits for both the closed player and the emptied list, so that the second round starts
        // without the first one's file.
        ASSERT_TRUE(dnptest::waitUntil(
            [&] { return player->count("close") > 0 && manager->downloadAndPlayFiles().empty(); }, 20))
            << vorrel;
        if (!vorrel) {
            ASSERT_EQ(player->startedURLs.size(), 1u);
            // The direct start comes last, after the player was closed; the other order would
            // close what had just been started.
            EXPECT_EQ(player->calls.back(), "start remote");
            EXPECT_EQ(player->startedURLs[0]->absoluteString(), deviceURL("unseen.mp4")->absoluteString());
        } else {
            EXPECT_TRUE(player->startedURLs.empty()) << "over remote access the device's URL is not played";
        }
        // The self-test comes before any transfer, so a proxy that fails it must not have asked
        // the device for the movie in either round.
        for (const auto& r : device.requests())
            EXPECT_EQ(r.path.find("unseen.mp4"), std::string::npos) << "nothing fetched";
    }
}

}  // namespace
