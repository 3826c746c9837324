// One song at a time into sound: quick taps, the same song again, a failed
// item's retry and skip, failing lists, protected songs, the proxied song's
// start size, the view count, the safety timer, a change of device, casting
// and back, the lock screen, and the base screen's remote-control events.

#include <gtest/gtest.h>

#include <thread>

#include "app/playback/PlaybackTestSupport.h"
#include "app/playback/VLMediaPlayerInternals.h"
#include "app/toolkit/VLBackgroundPlaybackServices.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/ui/UITestDriver.h"
#include "support/ImageFixtures.h"

namespace {

using namespace playbacktest;

// Drives the engine itself, without a dispatcher. Most tests start a song, let settle() bring the
// loading to rest, and then move the playback clock with advance(). They compare the engine's
// state with what the simulated device was asked for.
class PlaySequenceTest : public EngineTest {
protected:
    void playOne(const pf::Dictionary& song) {
        // Set again before each song, because stopping or clearing the playing data may have
        // switched it off.
        delegate->shouldResumeMusic = true;
        delegate->playMusicItem(pf::Value(song));
    }
    // Adds up the requests to both endpoints. An expected value of 1 therefore means one request
    // in total, not one to each.
    long viewCounts() {
        long n = 0;
        for (const auto& r : device->requests())
            if (r.endpoint == "views.psp" || r.endpoint == "addToRecentList.psp") ++n;
        return n;
    }
    // The player's own clock, as opposed to the engine's mediaPlaytime(). It needs a player, so
    // call it after a song has started.
    double playedTime() const { return delegate->mediaPlayer()->currentTime().seconds(); }

    // A member, so it listens from the moment the fixture is built and also catches the
    // notification of the first song.
    wstest::NotificationRecorder prepared{{kVLAppDelegateMoviePreparedToPlayNotification}};
};

TEST_F(PlaySequenceTest, ThreeQuickTapsPlayOnlyTheLast) {
    playOne(songNamed(songFile(5)));
    playOne(songNamed(songFile(6)));
    // The first song is already loading and there is a single pending place. The second tap takes
    // it and the third replaces the second, which is why song 6 is never asked for.
    playOne(songNamed(songFile(7)));
    ASSERT_TRUE(state()->contentURLPending);
    EXPECT_NE(state()->contentURLPending->absoluteString().find(songFile(7)), std::string::npos);
    ASSERT_TRUE(settle());
    EXPECT_EQ(itemSong(), songFile(7));
    EXPECT_EQ(playing(), songFile(7));
    EXPECT_EQ(fileRequests(songFile(6)), 0) << "the middle tap is never read";
    EXPECT_TRUE(delegate->isPlaying());
    EXPECT_FALSE(state()->timer) << "the safety timer went with the sequence";
}

TEST_F(PlaySequenceTest, TheSameSongRestartsWhenPausedAndIsLeftAloneWhilePlaying) {
    playOne(songNamed("long.wav", 30));
    ASSERT_TRUE(settle());
    ASSERT_EQ(prepared.posted.size(), 1u);
    advance(4);
    EXPECT_NEAR(playedTime(), 4, 0.3);
    // Kept to compare identities: the same pointer later on means that the song was not loaded
    // again.
    const auto item = delegate->playerItem;

    // Tapped again while it plays: nothing changes.
    playOne(songNamed("long.wav", 30));
    pf::test::runUntilIdle();
    EXPECT_EQ(delegate->playerItem, item);
    EXPECT_EQ(prepared.posted.size(), 1u);
    EXPECT_NEAR(playedTime(), 4, 0.3);

    // Paused, then tapped: from its start, playing, with the prepared notification.
    delegate->pause();
    EXPECT_TRUE(delegate->isPaused());
    playOne(songNamed("long.wav", 30));
    // Running the main loop until idle is enough here, as the item exists and no file has to be
    // loaded.
    pf::test::runUntilIdle();
    EXPECT_EQ(delegate->playerItem, item) << "the same item, sought";
    EXPECT_EQ(prepared.posted.size(), 2u);
    EXPECT_TRUE(delegate->isPlaying());
    // The clock stood near 4 s before the pause, so a value under 0.3 shows the jump back to the
    // start.
    EXPECT_LT(playedTime(), 0.3);
}

TEST_F(PlaySequenceTest, AFailedItemIsRetriedOnceWithAFreshPlayerThenSkippedInTheLastDirection) {
    pf::Array list{songNamed(songFile(9)), songNamed("nocodec.wav"), songNamed(songFile(10))};
    delegate->playMusicPlaylist(list);
    ASSERT_TRUE(settle());
    // Kept because the retry replaces the player: the song that plays after the failure must run
    // on another one.
    const auto firstPlayer = delegate->mediaPlayer();
    // From index 0 to 1, where the song fails, is tried again and fails again, and so on to 2.
    delegate->playNext();
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->currentItemIndex, 2) << "skipped forward";
    EXPECT_EQ(itemSong(), songFile(10));
    EXPECT_NE(delegate->mediaPlayer(), firstPlayer) << "a fresh player after the failure";
    EXPECT_GT(fileRequests("nocodec.wav"), 0);
    ASSERT_TRUE(delegate->musicFailedItems);
    EXPECT_EQ(delegate->musicFailedItems->size(), 1u);

    // After previous, the skip goes backwards.
    delegate->playPrev();
    // The way back from 2 leads over the same bad song at 1 and has to end at 0. Had the direction
    // stayed forward, the skip would have led back to 2.
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->currentItemIndex, 0);
    EXPECT_EQ(itemSong(), songFile(9));
    EXPECT_EQ(alertsTagged(1024), 0);
}

TEST_F(PlaySequenceTest, AListWhoseSongsAllFailEndsWithOneAlert) {
    // Two ways to fail: files that yield no duration, and files whose item fails in the player.
    // Both have to end in the same state, with two songs in the failed list, one alert and no item
    // left.
    const struct {
        const char* what;
        pf::Array list;
    } cases[] = {
        {"no duration", pf::Array{songNamed("noise.wav"), songNamed("noise2.wav")}},
        {"failed items", pf::Array{songNamed("nocodec.wav"), songNamed("nocodec2.wav")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The alerts outlive a round of the loop, so without this the second case would also count
        // the alert of the first.
        VLAlertManager::sharedManager()->discardAllAlerts();
        delegate->playMusicPlaylist(c.list);
        ASSERT_TRUE(settle());
        EXPECT_EQ(alertsTagged(1024), 1);
        ASSERT_TRUE(delegate->musicFailedItems);
        EXPECT_EQ(delegate->musicFailedItems->size(), 2u);
        EXPECT_EQ(itemSong(), "");
        delegate->stop();
    }
    // A single tapped song that cannot be played goes to the failure handling: the
    // offer to download it (it is not on the phone) and no skip.
    VLAlertManager::sharedManager()->discardAllAlerts();
    // Marks the song as one that was tapped by itself, which chooses the failure handling over the
    // skip to a next song.
    delegate->playingFirstTappedSong = true;
    playOne(songNamed("noise.wav"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(alertsTagged(1024), 1);
    // Compares the whole record since the start of the test, so the failing lists above must not
    // have added anything to it.
    EXPECT_EQ(rating->calls, std::vector<std::string>{"reset"});
}

TEST_F(PlaySequenceTest, AProtectedSongGoesToTheSystemAndNeverToThePlayer) {
    // No URL scheme is registered yet, so the system cannot take the song and the alert appears
    // instead.
    playOne(songNamed("locked.m4a"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(itemSong(), "");
    EXPECT_FALSE(state()->contentURL);
    EXPECT_EQ(alertsTagged(kVLAlertTagMobileSafariDRM), 1) << "nothing could open it";

    VLAlertManager::sharedManager()->discardAllAlerts();
    // Now an http address can be opened, so the same song has to leave the app without an alert.
    app->registerURLScheme("http");
    delegate->stop();
    playOne(songNamed("locked.m4a"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(alertsTagged(kVLAlertTagMobileSafariDRM), 0);
    ASSERT_EQ(app->openedURLs().size(), 1u);
    // The system gets the full address, the device's base URL plus the song's path, since a bare
    // path would mean nothing outside the app.
    EXPECT_EQ(app->openedURLs()[0], device->baseURL() + pftest::musicPath("locked.m4a"));
    EXPECT_EQ(itemSong(), "");
}

TEST_F(PlaySequenceTest, AProxiedSongStartsOnceItsFirstSecondsAreOnThePhone) {
    // 1600000 bytes over 100 s are 16000 bytes a second, and 240000 bytes are 15 seconds of that.
    EXPECT_EQ(proxiedSongStartSize(1600000, 100), 240000);
    // 50000 bytes a second would make 750000 for 15 seconds, which is more than the song has, so
    // its whole length is the answer.
    EXPECT_EQ(proxiedSongStartSize(500000, 10), 500000) << "never more than the song";
    EXPECT_EQ(proxiedSongStartSize(-1, 100), 1048576) << "unknown length";
    EXPECT_EQ(proxiedSongStartSize(3000000, 0), 1048576) << "no duration";
    // The fixed size for an unknown rate is capped by the song's length as well.
    EXPECT_EQ(proxiedSongStartSize(500, 0), 500);
    // Fifteen seconds of this song would be less than one byte. The result is the whole song and
    // never 0, which would start playback with nothing on the phone.
    EXPECT_EQ(proxiedSongStartSize(5, 100), 5);

    // A remote NAS: songs go through the proxy, which serves them from "the phone".
    remote->relayDevice = conntest::remoteDevice("NAS-7");
    // The same arithmetic, now seen through the engine. Here asked is the size that the engine
    // must request from the proxy; a length of -1 means the proxy does not know it, and the fixed
    // size is used.
    const struct {
        const char* file;
        double seconds;
        long long length;
        long long asked;
    } cases[] = {
        {"hundred.wav", 100, 1600000, 240000},
        {"ten.wav", 10, 500000, 500000},
        {"ten.wav", 10, -1, 1048576},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        proxy->calls.clear();
        // Neither a size nor the -1 for an unknown length, so a value left over from the previous
        // round cannot pass for a new request.
        proxy->askedSize = -2;
        proxy->contentLength = c.length;
        const std::string file = c.file;
        // Whatever address is asked for, the answer is this round's file on the simulated device.
        // The name is captured by value because the function stays installed after the round ends.
        proxy->localURLFor = [this, file](const pf::URLPtr&) {
            return pf::URL::URLWithString(device->baseURL() + pftest::musicPath(file));
        };
        playOne(songNamed(c.file, c.seconds));
        ASSERT_TRUE(settle());
        EXPECT_EQ(proxy->askedSize, c.asked);
        EXPECT_EQ(itemSong(), "") << "no item before the bytes are there";
        EXPECT_EQ(proxy->count("setPlayer player"), 1);
        // Asserted, not just expected, because the search below dereferences its result and needs
        // an entry to find.
        ASSERT_EQ(proxy->count("add "), 1);
        const auto add = std::find_if(proxy->calls.begin(), proxy->calls.end(),
                                      [](const std::string& s) { return s.rfind("add ", 0) == 0; });
        EXPECT_NE(add->find("deleteOthers vorrel playNow music"), std::string::npos) << *add;
        EXPECT_NEAR(delegate->mediaDuration(), c.seconds, 0.1);
        ASSERT_TRUE(proxy->download);
        // Plays the part of the download: reports that exactly the requested bytes have arrived.
        // This is what lets the engine create the item.
        proxy->download->downloadedSize(c.asked, proxy->downloadURL);
        ASSERT_TRUE(settle());
        EXPECT_EQ(itemSong(), file);
        EXPECT_TRUE(delegate->isPlaying());
        EXPECT_GE(proxy->count("status 1"), 1);
        // Paused and resumed, the proxy hears of it; a new song ends this one's download.
        const int resumed = proxy->count("resumed");
        delegate->pause();
        delegate->play();
        EXPECT_EQ(proxy->count("paused"), 1);
        EXPECT_EQ(proxy->count("resumed"), resumed + 1);
        delegate->stop();
        EXPECT_EQ(proxy->count("ended "), 1);
    }
    // The proxy's time-out drops the song's file.
    proxy->calls.clear();
    proxy->localURLFor = nullptr;
    playOne(songNamed("ten.wav", 10));
    ASSERT_TRUE(settle());
    // Called directly, so the test doesn't have to wait for the time-out. The download is ended as
    // in a normal stop, and the partly loaded file is deleted too.
    delegate->onDownloadTimeout();
    EXPECT_EQ(proxy->count("ended "), 1);
    EXPECT_EQ(proxy->count("delete "), 1);
}

TEST_F(PlaySequenceTest, WithoutAProxyASongOfARemoteNASStreamsFromTheDevice) {
    // The factory may return null, which means that there is no proxy. The device is still a
    // remote one, so the engine has to fall back to the device's own address.
    VLNetManager::setProxyManagerFactory([]() -> std::shared_ptr<VLMovieProxy> { return nullptr; });
    remote->relayDevice = conntest::remoteDevice("NAS-7");
    playOne(songNamed(songFile(15)));
    ASSERT_TRUE(settle());
    EXPECT_EQ(itemSong(), songFile(15));
    EXPECT_TRUE(delegate->isPlaying());
    EXPECT_TRUE(proxy->calls.empty());
}

TEST_F(PlaySequenceTest, AViewIsCountedOnceAfterTenSecondsOrHalfAShortSong) {
    playOne(songNamed("long.wav", 30));
    ASSERT_TRUE(settle());
    // Time moves in half-second steps, as the engine follows the song through repeated time
    // updates and not through one jump. Nineteen steps are 9.5 s.
    for (int i = 0; i < 19; ++i) advance(0.5);
    EXPECT_EQ(viewCounts(), 0) << "9.5 s";
    for (int i = 0; i < 3; ++i) advance(0.5);
    // After 22 steps, or 11 s, the limit is passed. The request goes out in the background, so the
    // test waits for it to reach the device.
    ASSERT_TRUE(wstest::runMainUntil([&] { return viewCounts() == 1; }));
    EXPECT_GT(delegate->timeWhenViewCountWasIncreased, 10);
    // Ten more steps bring the song to 16 s, time enough for a wrong second count to show.
    for (int i = 0; i < 10; ++i) advance(0.5);
    pf::test::runUntilIdle();
    EXPECT_EQ(viewCounts(), 1) << "once per song";
    EXPECT_NEAR(delegate->mediaPlaytime(), 16, 0.6);
    EXPECT_NEAR(delegate->mediaDuration(), 30, 0.1);

    // A song of 6 s: counted after 3 s.
    device->clearRequests();
    playOne(songNamed("short.wav", 6));
    ASSERT_TRUE(settle());
    // A new song starts its own count. Without the return to 0 the second song would pass as
    // already counted.
    EXPECT_EQ(delegate->timeWhenViewCountWasIncreased, 0);
    // Five steps are 2.5 s, just short of half the song; the two below make 3.5 s and pass it.
    for (int i = 0; i < 5; ++i) advance(0.5);
    pf::test::runUntilIdle();
    EXPECT_EQ(viewCounts(), 0) << "2.5 s";
    for (int i = 0; i < 2; ++i) advance(0.5);
    ASSERT_TRUE(wstest::runMainUntil([&] { return viewCounts() == 1; }));

    // A song read from a file on the phone is never counted.
    device->clearRequests();
    pftest::TempDir here;
    const std::string path = here.file("own.wav");
    pftest::writeFile(path, pftest::readFile(pftest::musicFile(SongLibrary::shared().folder.path(), "long.wav")));
    pf::Dictionary own = songNamed("long.wav", 30);
    // The same song data with a path on the phone in place of the device's address, so the source
    // is the only difference from the first case.
    own.set("url", path);
    playOne(own);
    ASSERT_TRUE(settle());
    // Twelve seconds, beyond the limit at which the first song was counted.
    for (int i = 0; i < 24; ++i) advance(0.5);
    pf::test::runUntilIdle();
    EXPECT_EQ(viewCounts(), 0);
    EXPECT_EQ(fileRequests("long.wav"), 0);
}

TEST_F(PlaySequenceTest, ACancelledLoadThatNeverAnswersEndsAfterTenSeconds) {
    device->impairFile(songFile(11), pftest::SimDevice::FileImpairment::stalling(100), 20);
    playOne(songNamed(songFile(11)));
    // The read has to be stuck before the next tap. Otherwise the first load might end by itself
    // and there would be nothing to cancel.
    ASSERT_EQ(device->waitStalled(1), 1);
    playOne(songNamed(songFile(12)));
    // The first load was told to stop but has not answered, so the second song waits and the
    // safety timer runs.
    ASSERT_TRUE(state()->cancelPending);
    ASSERT_TRUE(state()->timer);
    advance(9);
    // After 9 s the stuck song is still the current one and the new one still waits.
    EXPECT_NE(state()->contentURL->absoluteString().find(songFile(11)), std::string::npos);
    EXPECT_TRUE(state()->contentURLPending);
    // 10.5 s in all, so the timer has fired and the pending song moves into the current place
    // without the old load's answer.
    advance(1.5);
    ASSERT_TRUE(state()->contentURL);
    EXPECT_NE(state()->contentURL->absoluteString().find(songFile(12)), std::string::npos)
        << "the pending song started";
    EXPECT_FALSE(state()->contentURLPending);
    // The stuck read lets go; its late answer changes nothing.
    device->reset();
    // The old read finishes now, long after it was given up. Its answer must not replace the song
    // that has since started.
    device->releaseStalled();
    ASSERT_TRUE(settle());
    EXPECT_EQ(itemSong(), songFile(12));
    EXPECT_TRUE(delegate->isPlaying());
}

TEST_F(PlaySequenceTest, ASongOnThePhoneSurvivesAChangeOfDevice) {
    pftest::TempDir here;
    const std::string path = here.file("mine.wav");
    pftest::writeFile(path, pftest::readFile(pftest::musicFile(SongLibrary::shared().folder.path(), "long.wav")));
    pf::Dictionary mine = songNamed("long.wav", 30);
    mine.set("url", path);
    // Marks the copy as content of the phone. Its path alone already points to a file here, and
    // the change of device has to leave the player and the queue as they are.
    mine.set("isLocalContentItem", true);
    delegate->playMusicPlaylist(pf::Array{mine});
    ASSERT_TRUE(settle());
    ASSERT_TRUE(delegate->isPlaying());
    delegate->handleDeviceChangeEvent();
    pf::test::runUntilIdle();
    EXPECT_TRUE(delegate->isPlaying());
    EXPECT_TRUE(delegate->mediaItem());
    EXPECT_TRUE(delegate->playlist);

    // A song of the device stops and the queue goes, also when told from another thread.
    delegate->playMusicPlaylist(songList(3));
    ASSERT_TRUE(settle());
    // The thread holds its own copy of the delegate, and the join makes sure that the call has
    // returned before the next check. Since the main loop has not run in between, the item must
    // still be there.
    std::thread([d = delegate] { d->pauseAndClearPlayingData(); }).join();
    EXPECT_TRUE(delegate->mediaItem()) << "forwarded to the main thread";
    // Runs the work that was forwarded to the main thread; the clearing becomes visible only after
    // this.
    pf::test::runUntilIdle();
    EXPECT_FALSE(delegate->mediaItem());
    EXPECT_FALSE(delegate->playlist);
    EXPECT_FALSE(delegate->isPlaying());
    // Left on, this would let the engine start playing again after the queue is gone.
    EXPECT_FALSE(delegate->shouldResumeMusic);
}

TEST_F(PlaySequenceTest, ACastHandOverTakesTheListAndThePhonePlaysAgainAfterIt) {
    delegate->playMusicPlaylist(songList(3));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(delegate->isPlaying());
    // The state changes before the notification is posted, since the engine has to find the
    // receiver connected when it reacts.
    streaming->connected = true;
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLStreamingDeviceConnectionChangedNotification,
                                                                  nullptr, pf::Dictionary{});
    EXPECT_FALSE(delegate->isPlaying());
    // One hand-over holding all three songs, not three separate ones.
    ASSERT_EQ(streaming->enqueued, std::vector<std::size_t>{3});
    // Plays the receiver's answer that it took the list. The phone's player, its item and the lock
    // screen data are cleared after that.
    streaming->success();
    delegate->pauseAndClearPlayingDataForCast();
    EXPECT_FALSE(delegate->mediaPlayer()) << "the player goes with the hand-over";
    EXPECT_FALSE(delegate->mediaItem());
    EXPECT_FALSE(pf::NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo());

    // While the receiver is connected a song is cast, not played here.
    playOne(songNamed(songFile(3)));
    ASSERT_TRUE(settle());
    EXPECT_EQ(streaming->calls.back(), "streamSong " + pftest::musicPath(songFile(3)) + " 0");
    EXPECT_EQ(itemSong(), "");
    delegate->stop();

    // The receiver gone, the phone plays again: a player, its time observer and its end observation.
    streaming->connected = false;
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLStreamingDeviceConnectionChangedNotification,
                                                                  nullptr, pf::Dictionary{});
    // The hand-over removed the player, so what was attached to it has to be set up again. The
    // play time below proves the time observer, and the move to the second song proves the end
    // observation.
    delegate->playMusicPlaylist(songList(2));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(delegate->mediaPlayer());
    EXPECT_EQ(itemSong(), songFile(0));
    EXPECT_TRUE(delegate->isPlaying());
    advance(1);
    EXPECT_NEAR(delegate->mediaPlaytime(), 1, 0.6);
    // 3.5 s in all, past the end of the first song.
    advance(2.5);
    ASSERT_TRUE(settle());
    EXPECT_EQ(itemSong(), songFile(1)) << "the end of the first song went on to the next";
}

TEST_F(PlaySequenceTest, TheLockScreenShowsTheSongAndItsCoverAndIsClearedForCasting) {
    pf::Dictionary song = songNamed(songFile(13));
    song.set("thumbUrl", pftest::musicPath("cover.png"));
    playOne(song);
    ASSERT_TRUE(settle());
    auto center = pf::NowPlayingInfoCenter::defaultCenter();
    // The cover is loaded separately and may come later than the title, so the test waits for the
    // artwork and not merely for some info.
    ASSERT_TRUE(wstest::runMainUntil([&] {
        auto info = center->nowPlayingInfo();
        return info && info->contains(pf::kMediaItemPropertyArtwork);
    }));
    auto info = *center->nowPlayingInfo();
    EXPECT_EQ(info[pf::kMediaItemPropertyTitle].stringValue(), "s13");
    EXPECT_NEAR(info[pf::kMediaItemPropertyPlaybackDuration].doubleValue(), 3, 0.01);
    EXPECT_EQ(delegate->mediaTitle(), std::optional<std::string>("s13"));
    EXPECT_EQ(delegate->mediaArtist(), std::optional<std::string>("Artist"));
    EXPECT_EQ(delegate->mediaAlbum(), std::optional<std::string>("Album"));

    // Without a title the file name is shown.
    pf::Dictionary untitled = songNamed(songFile(14));
    untitled.remove("title");
    // The info of the previous song is still there, so waiting for any info would succeed at once.
    // A higher count shows that it was written again.
    const long before = center->setCount();
    playOne(untitled);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(wstest::runMainUntil([&] { return center->setCount() > before; }));
    EXPECT_EQ((*center->nowPlayingInfo())[pf::kMediaItemPropertyTitle].stringValue(), songFile(14));
    EXPECT_EQ(delegate->mediaTitle(), std::optional<std::string>(songFile(14)));

    delegate->pauseAndClearPlayingDataForCast();
    EXPECT_FALSE(center->nowPlayingInfo());
}

TEST_F(PlaySequenceTest, TheBaseScreensRemoteControlEventsDriveTheEngine) {
    // Connects the screen layer with the engine; the screen created next reaches playback through
    // these services.
    delegate->installScreenServices();
    auto screen = VLBackgroundPlaybackViewController::create();
    auto window = pf::UITestDriver::showRoot(screen);
    // The app has to ask for remote-control events before the ones sent below can arrive at the
    // screen.
    app->beginReceivingRemoteControlEvents();
    delegate->playMusicPlaylist(songList(3));
    ASSERT_TRUE(settle());

    app->sendRemoteControlEvent(pf::Event::Subtype::RemoteControlNextTrack);
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->currentItemIndex, 1);
    EXPECT_EQ(itemSong(), songFile(1));
    app->sendRemoteControlEvent(pf::Event::Subtype::RemoteControlPause);
    EXPECT_TRUE(delegate->isPaused());
    // The song is paused at this point, so the toggle has to start it again.
    app->sendRemoteControlEvent(pf::Event::Subtype::RemoteControlTogglePlayPause);
    EXPECT_TRUE(delegate->isPlaying());
    app->sendRemoteControlEvent(pf::Event::Subtype::RemoteControlPreviousTrack);
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->currentItemIndex, 0);
    EXPECT_EQ(itemSong(), songFile(0));
    // Repeat one: the remote's next behaves like the end of the song.
    delegate->setRepeatMode(2);
    // With one song repeating, next must neither move the index nor load anything, so the item has
    // to stay the same object.
    const auto item = delegate->playerItem;
    app->sendRemoteControlEvent(pf::Event::Subtype::RemoteControlNextTrack);
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->currentItemIndex, 0);
    EXPECT_EQ(delegate->playerItem, item);
    // The window goes first, while the services that its screen uses still exist. The providers
    // are process-wide and are emptied last, so that no later test meets this engine through them.
    window.reset();
    pf::UITestDriver::reset();
    VLBackgroundPlaybackServicesProvider::setCurrent(nullptr);
    VLScreenRouterServicesProvider::setCurrent(nullptr);
}

}  // namespace
