#pragma once

// The music engine under test: the application delegate's player over real
// songs (WAV files made by ffmpeg) that the simulated device serves, the
// connection and network managers reaching it on loopback, and recording
// fakes of casting, the rating prompt, the download-and-play proxy and the
// playback fetches. Each test has its own home, cache and manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/content/ContentHandlerTestSupport.h"
#include "app/core/AppDelegateTestSupport.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLAlertManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/ProxyManager.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/playback/VLMediaPlayerInstall.h"
#include "app/playback/VLMusicPlayState.h"
#include "app/playback/VLRatingServices.h"
#include "app/playback/VLSongCacheContentHandler.h"
#include "app/playback/VLStreamingServices.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/URLAsset.h"
#include "support/ImageFixtures.h"
#include "support/MediaFixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/app/ScreenSeamDoubles.h"

namespace playbacktest {

/// Casting as the engine sees it: connected or not, every call recorded,
/// the hand-over's completions kept for the test to fire.
class FakeStreaming : public NullStreamingServices {
public:
    bool connected = false;
    std::vector<std::string> calls;
    std::vector<std::size_t> enqueued;
    std::function<void()> success, failure;

    bool isConnected() const override { return connected; }
    void streamSong(const pf::Dictionary& song, double startTime) override {
        calls.push_back("streamSong " + song["url"].stringValue() + " " + std::to_string(static_cast<int>(startTime)));
    }
    void enqueueItems(const std::vector<std::shared_ptr<VLBaseItem>>& items, std::function<void()> ok,
                      std::function<void()> failed) override {
        calls.push_back("enqueueItems " + std::to_string(items.size()));
        enqueued.push_back(items.size());
        success = std::move(ok);
        failure = std::move(failed);
    }
};

class FakeRating : public VLRatingServices {
public:
    std::vector<std::string> calls;
    void userDidSignificantEvent(long weight, bool showRating) override {
        calls.push_back("significant " + std::to_string(weight) + (showRating ? " prompt" : " quiet"));
    }
    void resetSignificantEventCount() override { calls.push_back("reset"); }
};

/// The download-and-play proxy: records what the engine asks and, when told
/// to, answers as its player manager would with a URL the test chose.
class FakeProxy : public ProxyManager {
public:
    std::vector<std::string> calls;
    std::weak_ptr<ProxyManagerCallback> music;
    std::shared_ptr<ProxyManagerDownloadCallback> download;
    pf::URLPtr downloadURL;
    long long askedSize = -2;
    /// Where the proxy "serves" a song added with play-now, and its length.
    std::function<pf::URLPtr(const pf::URLPtr&)> localURLFor;
    long long contentLength = -1;

    bool isWorking() const override { return false; }
    void initPlayerAndThread() override { calls.push_back("initPlayerAndThread"); }
    void setPlayer(const std::shared_ptr<pf::MoviePlayerViewController>&, const std::shared_ptr<pf::ViewController>&,
                   const std::shared_ptr<pf::Player>& avplayer, const std::shared_ptr<ProxyManagerCallback>& callback,
                   const std::shared_ptr<pf::View>&, bool showTimeoutAlerts) override {
        calls.push_back(std::string("setPlayer") + (avplayer ? " player" : "") + (showTimeoutAlerts ? " alerts" : ""));
        music = callback;
    }
    void addDownloadAndPlayURL(const pf::URLPtr& url, bool deleteOthers, bool vorrel, bool playNow,
                               bool isMusic) override {
        calls.push_back("add " + url->absoluteString() + (deleteOthers ? " deleteOthers" : "") +
                        (vorrel ? " vorrel" : "") + (playNow ? " playNow" : "") + (isMusic ? " music" : ""));
        if (!playNow || !localURLFor) return;
        const pf::URLPtr local = localURLFor(url);
        const long long length = contentLength;
        const std::weak_ptr<ProxyManagerCallback> weak = music;
        pf::DispatchQueue::main().async([weak, local, length] {
            if (auto cb = weak.lock()) cb->playMediaAtURL(local, length);
        });
    }
    void stopDownloadAndPlayURL(const pf::URLPtr&, bool) override { calls.push_back("stop"); }
    void deleteDownloadedFilesExceptForURL(const pf::URLPtr&) override { calls.push_back("deleteExcept"); }
    void deleteDownloadedFileForURL(const pf::URLPtr& url) override {
        calls.push_back("delete " + url->absoluteString());
    }
    bool seenRecentActivity() const override { return false; }
    bool isRestartPending() const override { return false; }
    bool isIgnorePlayerDismissed() const override { return false; }
    void onApplicationWillResignActive() override {}
    void onApplicationDidBecomeActive() override {}
    void onApplicationWillTerminate() override {}
    void onMemoryWarning() override {}
    void onMusicStatusChanged(long status, const pf::URLPtr&) override {
        calls.push_back("status " + std::to_string(status));
    }
    void onMusicPausedForURL(const pf::URLPtr&) override { calls.push_back("paused"); }
    void onMusicResumedForURL(const pf::URLPtr&) override { calls.push_back("resumed"); }
    void onMusicSeekForURL(const pf::URLPtr&) override { calls.push_back("seek"); }
    void onMusicPlayEndedForURL(const pf::URLPtr& url) override { calls.push_back("ended " + url->absoluteString()); }
    void setDownloadCallback(const std::shared_ptr<ProxyManagerDownloadCallback>& callback, const pf::URLPtr& url,
                             long long size) override {
        calls.push_back("setDownloadCallback " + std::to_string(size));
        download = callback;
        downloadURL = url;
        askedSize = size;
    }
    void deleteAllDownloadAndPlayFilesFromTempFolder() override {}
    void onTimer() override {}

    int count(const std::string& prefix) const {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

/// One playback fetch as the content handler made it.
struct PlaybackCall {
    std::string name;
    std::optional<pf::Range> range;
    long ordered = 0;
    long criteria = 0;
    std::shared_ptr<VLBaseItem> group;
    pf::Dictionary userInfo;
};

/// The content handlers' recording network with the four playback fetches,
/// answered on their own notifications.
class PlaybackNetwork : public contenttest::RecordingNetwork {
public:
    std::vector<PlaybackCall> playback;

    void fetchDetailsOfAlbumForPlayback(const std::shared_ptr<VLMusicAlbumItem>& album, long ordered, long criteria,
                                        const UserInfo& u) override {
        playback.push_back({"album", std::nullopt, ordered, criteria, album, u});
    }
    void fetchDetailsOfArtistForPlayback(const std::shared_ptr<VLMusicArtistItem>& artist, pf::Range r, long ordered,
                                         long criteria, const UserInfo& u) override {
        playback.push_back({"artist", r, ordered, criteria, artist, u});
    }
    void fetchDetailsOfGenreForPlayback(const std::shared_ptr<VLMusicGenreItem>& genre, pf::Range r, long ordered,
                                        long criteria, const UserInfo& u) override {
        playback.push_back({"genre", r, ordered, criteria, genre, u});
    }
    void fetchPlaylistForPlayback(const std::shared_ptr<VLMusicPlaylistItem>& playlist, pf::Range r,
                                  const UserInfo& u) override {
        playback.push_back({"playlist", r, 0, 0, playlist, u});
    }

    static const char* notificationFor(const std::string& kind) {
        if (kind == "album") return kVLAlbumsFetchFinishedNotification;
        if (kind == "artist") return kVLArtistsFetchFinishedNotification;
        if (kind == "genre") return kVLGenreFetchFinishedNotification;
        return kVLPlaylistFetchFinishedNotification;
    }
    /// The content type the network manager reports for each kind.
    static unsigned long typeFor(const std::string& kind) {
        if (kind == "album") return 19;
        if (kind == "artist") return 17;
        if (kind == "genre") return 21;
        return 15;
    }
    /// Answers the last playback fetch with these items of the total.
    void answerPlayback(const pf::Array& items, long total) const {
        const PlaybackCall& call = playback.back();
        post(notificationFor(call.name), typeFor(call.name), true, pf::Value(items), total, call.userInfo);
    }
};

/// The song dictionary of a library file, as the song items give it.
inline pf::Dictionary songNamed(const std::string& file, double duration = 3) {
    return pf::Dictionary{
        {"url", pftest::musicPath(file)},
        {"title", file.substr(0, file.rfind('.'))},
        {"fileName", file},
        {"album", "Album"},
        {"artist", "Artist"},
        {"duration", duration},
        {"contentType", 2},
        {"thumbUrl", ""},
        {"size", static_cast<long long>(pftest::kWavSongHeader + duration * pftest::kWavSongBytesPerSecond)},
        {"isLocalContentItem", false},
        {"isLibraryAsset", false}};
}

/// "s00.wav", "s01.wav", ...
inline std::string songFile(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "s%02d.wav", index);
    return name;
}

inline pf::Array songList(int count, int first = 0) {
    pf::Array out;
    for (int i = first; i < first + count; ++i) out.emplace_back(songNamed(songFile(i)));
    return out;
}

/// The library the device serves, made once for a test program: 20 songs of
/// 3 s, songs of 6, 10, 30 and 100 s, an encrypted song, songs nothing
/// decodes, bytes that are no media and a cover image.
struct SongLibrary {
    pftest::TempDir folder;
    static constexpr int kSongs = 20;

    SongLibrary() {
        pftest::writeSongLibrary(folder.path(), {});
        for (int i = 0; i < kSongs; ++i)
            pftest::makeWavSong(pftest::musicFile(folder.path(), songFile(i)), 3, 300 + 20 * i);
        pftest::makeWavSong(pftest::musicFile(folder.path(), "long.wav"), 30);
        pftest::makeWavSong(pftest::musicFile(folder.path(), "short.wav"), 6);
        pftest::makeWavSong(pftest::musicFile(folder.path(), "ten.wav"), 10);
        pftest::makeWavSong(pftest::musicFile(folder.path(), "hundred.wav"), 100);
        // Songs whose header gives a duration but whose codec nothing decodes: their items fail.
        for (const char* name : {"nocodec.wav", "nocodec2.wav"}) {
            std::string bytes = pftest::readFile(pftest::musicFile(folder.path(), songFile(0)));
            bytes[20] = '\x34';
            bytes[21] = '\x12';
            pftest::writeFile(pftest::musicFile(folder.path(), name), bytes);
        }
        pftest::makeSolidImage("48x48", "red", pftest::musicFile(folder.path(), "cover.png"));
        pftest::makeEncryptedSong(pftest::musicFile(folder.path(), "locked.m4a"), 2);
        pftest::writeFile(pftest::musicFile(folder.path(), "noise.wav"), pftest::patternBytes(40000));
        pftest::writeFile(pftest::musicFile(folder.path(), "noise2.wav"), pftest::patternBytes(40000));
    }
    static SongLibrary& shared() {
        static SongLibrary* library = new SongLibrary;
        return *library;
    }
};

/// The engine on a delegate, the device on loopback with its service up.
class EngineTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        device = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{SongLibrary::shared().folder.path()});
        ASSERT_TRUE(device->running());
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        VLWebServiceFeatureGatesProvider::setCurrent(gates);
        manager->installServices();
        manager->updateIP(device->address());
        manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        net->cancelPing();
        net->cancelWakeUpPing();
        ASSERT_EQ(manager->serviceOK(), 1);
        VLCacheManager::setSharedInstance(VLCacheManager::create());
        VLLocalContentManager::setSharedInstance(nullptr);

        VLStreamingServicesProvider::setCurrent(streaming);
        VLRatingServicesProvider::setCurrent(rating);
        VLContentRequestsProvider::setCurrent(network);
        VLNetManager::setProxyManagerFactory([this]() -> std::shared_ptr<VLMovieProxy> { return proxy; });
        pf::Application::resetSharedApplication();
        app = pf::Application::sharedApplication();
        delegate = std::make_shared<VLPelloranAppDelegate>();
        neighbours = std::make_shared<delegatetest::TracingNeighbours>();
        delegate->setNeighbours(neighbours);
        delegate->setWindow(pf::Window::create());
        app->setDelegate(delegate);
        VLAppDelegateProvider::setCurrent(delegate);
        itemServices = itemtest::RecordingServices::install();
        VLContentHandler::resetContentHandlerManagedObjectContext();
        installMediaPlayer(delegate);
        // As the launch does: the player first, then the empty song lists.
        delegate->initMediaPlayer();
        delegate->playlist = pf::Array();
        delegate->shuffledPlaylist = pf::Array();
        VLAlertManager::sharedManager()->discardAllAlerts();
    }
    void TearDown() override {
        if (delegate) {
            delegate->stopMusicCaching();
            delegate->stop();
        }
        device->reset();
        pf::test::runUntilIdle();
        if (delegate && delegate->songCacheHandler) delegate->songCacheHandler->queue()->sync([] {});
        net->cancelAllButPing();
        net->cancelWakeUpPing();
        pf::test::runUntilIdle();
        VLAlertManager::sharedManager()->discardAllAlerts();
        app->setDelegate(nullptr);
        VLContentHandler::resetContentHandlerManagedObjectContext();
        VLItemServicesProvider::setCurrent(nullptr);
        VLAppDelegateProvider::setCurrent(nullptr);
        delegate.reset();
        pf::Application::resetSharedApplication();
        uninstallMediaPlayer();
        VLNetManager::setProxyManagerFactory({});
        VLContentRequestsProvider::setCurrent(nullptr);
        VLRatingServicesProvider::setCurrent(nullptr);
        VLStreamingServicesProvider::setCurrent(nullptr);
        VLCacheManager::setSharedInstance(nullptr);
        VLLocalContentManager::setSharedInstance(nullptr);
        VLWebServiceFeatureGatesProvider::setCurrent(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        device.reset();
        conntest::ConnectionTest::TearDown();
    }

    std::shared_ptr<VLMusicPlayState> state() const { return delegate->musicPlayerState; }
    /// The sequence has nothing waiting: no pending song, no check or load
    /// running, and an item it installed has its status.
    bool sequenceSettled() const {
        auto s = state();
        if (!s) return true;
        if (s->contentURLPending || s->hasProtectedContentPending || s->getDurationPending) return false;
        if (!s->playing) return true;
        auto item = delegate->playerItem;
        return item && item->status() != pf::PlayerItemStatus::Unknown;
    }
    /// Runs the main loop (in real time, bounded) until the sequence settled and what it posted ran.
    bool settle(double bound = 20) {
        const bool settled = wstest::runMainUntil(
            [this] {
                pf::test::runUntilIdle();
                return sequenceSettled();
            },
            bound);
        pf::test::runUntilIdle();
        return settled;
    }
    /// Answers the last playback fetch and waits until the engine has the songs (the
    /// handler stores them on its context's queue first).
    bool answerGroup(const pf::Array& items, long total) {
        network->answerPlayback(items, total);
        contenttest::settle(delegate->threadedContext());
        return settle();
    }
    /// The file name of the song the engine plays ("" when none).
    std::string playing() const {
        const auto& item = delegate->mediaItem();
        if (!item) return "";
        const std::string url = (*item)["url"].stringValue();
        return url.substr(url.rfind('/') + 1);
    }
    /// The file name of the song whose item the player holds ("" when none).
    std::string itemSong() const {
        auto player = delegate->mediaPlayer();
        auto item = player ? player->currentItem() : nullptr;
        if (!item || !item->asset() || !item->asset()->URL()) return "";
        const std::string url = item->asset()->URL()->absoluteString();
        std::string name = url.substr(url.rfind('/') + 1);
        // A song from the music cache: its name behind the URL's hash.
        if (url.find("/Caches/") != std::string::npos && name.find('-') != std::string::npos)
            name = name.substr(name.find('-') + 1);
        return name;
    }
    /// The device's GETs of one library file.
    long fileRequests(const std::string& file) {
        long n = 0;
        for (const auto& r : device->requests())
            if (r.path.size() >= file.size() && r.path.compare(r.path.size() - file.size(), file.size(), file) == 0)
                ++n;
        return n;
    }
    /// Alerts with this tag in the alert queue.
    static long alertsTagged(long tag) {
        long n = 0;
        for (const auto& a : VLAlertManager::sharedManager()->alertQueue())
            if (a && a->alertTag() == tag) ++n;
        return n;
    }
    /// Advances the manual clock once what is ready ran (see the players' tests).
    void advance(double seconds) {
        pf::test::runUntilIdle();
        clock->clock().advance(seconds);
        pf::test::runUntilIdle();
    }

    std::unique_ptr<pftest::SimDevice> device;
    std::shared_ptr<wstest::FakeGates> gates = std::make_shared<wstest::FakeGates>();
    std::shared_ptr<FakeStreaming> streaming = std::make_shared<FakeStreaming>();
    std::shared_ptr<FakeRating> rating = std::make_shared<FakeRating>();
    std::shared_ptr<FakeProxy> proxy = std::make_shared<FakeProxy>();
    std::shared_ptr<PlaybackNetwork> network = std::make_shared<PlaybackNetwork>();
    std::shared_ptr<pf::Application> app;
    std::shared_ptr<VLPelloranAppDelegate> delegate;
    std::shared_ptr<delegatetest::TracingNeighbours> neighbours;
    std::shared_ptr<itemtest::RecordingServices> itemServices;
};

}  // namespace playbacktest
